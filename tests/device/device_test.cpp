// The device link: commands, the answer parser and its response cycle, link supervision and the
// LED test, in virtual time over a scripted line.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

#include "common/Cp1251.h"
#include "device/DeviceLink.h"
#include "device/Protocol.h"
#include "platform/Dialogs.h"
#include "tests/device/FakeLine.h"

namespace {

// Puts the link on a clock that moves when a test advances it. As the fixture's first member it is
// installed before the timers and the link are built and removed after they are destroyed.
struct VirtualTime {
    plat::VirtualClock vc;
    VirtualTime() { plat::setClock(&vc); }
    ~VirtualTime() { plat::setClock(nullptr); }
};

// Stands in for the main form: it counts the calls and keeps the last state set, so a test can
// check what the link asked for. The timers pointer must be set before NextStep runs, which SetUp
// does.
struct Host : lv::DeviceHost {
    lv::MainTimers* timers = nullptr;
    int nextSteps = 0, finishes = 0, resets = 0, redraws = 0, emptyCharts = 0;
    bool panelsEnabled = true;
    // Read with operator[], which adds a missing key as false, so a button the link has not
    // touched also reads as disabled.
    std::map<lv::RunButton, bool> enabled, visible;
    std::vector<std::pair<int, int>> markers;
    int durationMs = 200, windowMs = 2400;
    bool testActive = false, indicator = false;

    void NextStep() override {
        ++nextSteps;
        timers->TimerWorkLamp.setEnabled(false);  // as the step dispatcher does first
    }
    void FinishExamination() override { ++finishes; }
    void ResetCurrentEye() override { ++resets; }
    void ClearReleasePrompt() override {}
    int StimulusDurationMs() override { return durationMs; }
    int ResponseWindowMs() override { return windowMs; }
    void SetButtonEnabled(lv::RunButton b, bool on) override { enabled[b] = on; }
    void SetButtonVisible(lv::RunButton b, bool on) override { visible[b] = on; }
    void EnablePanels() override { panelsEnabled = true; }
    void DisablePanels() override { panelsEnabled = false; }
    void RedrawChart() override { ++redraws; }
    void DrawPointMarkers(bool) override {}
    void DrawPointMarker(int index, int code) override { markers.push_back({index, code}); }
    void DrawEmptyChart() override { ++emptyCharts; }
    bool TestWindowActive() override { return testActive; }
    void SetTestIndicator(bool on) override { indicator = on; }
};

// Builds the two-line port file in code page 1251. The port for the full type is the variable
// part; the short type's line is fixed at 1.
std::string portFile(const std::string& full, const std::string& tail = "\r\n") {
    return cp1251::encode(QStringLiteral("Номер порта для полного Лорвейна = ")) + full + tail +
           cp1251::encode(QStringLiteral("Номер порта для сокращённого Лорвейна = 1")) + "\r\n";
}

class Link : public ::testing::Test {
public:
    VirtualTime time;
    FakeLines lines;
    plat::ScriptedMessages msgs;
    QTemporaryDir dir;
    lv::ExamState s;
    lv::PointStates mask{};
    lv::MainTimers t;
    Host host;
    // Built from the members above it, which must therefore stay declared before it: they are
    // constructed earlier and destroyed later than the link.
    lv::DeviceLink link{s, mask, t, host};
    Wire& wire = *lines.wire;

    void SetUp() override {
        plat::setMessages(&msgs);
        host.timers = &t;
        link.SetFolder(dir.path());
        writePortFile(portFile("1"));
        // The timers are connected by hand because no main form exists here. Once a test enables
        // one, advancing the virtual clock runs the matching link method.
        t.AnswerLorvane.setOnTimer([this] { link.ControlLorvane(); });
        t.ActivLorvane.setOnTimer([this] { link.ActivLorvaneTimer(); });
        t.TimerTest.setOnTimer([this] { link.TestLorvane(); });
        t.TimerLight.setOnTimer([this] { link.WorkLamp(); });
        // Acts once per start: it switches itself off, then records that the button was held long
        // enough.
        t.TimerPauseWork.setOnTimer([this] {
            t.TimerPauseWork.setEnabled(false);
            s.holdElapsed = 1;
        });
        s.deviceType = lv::kDeviceFull;
        s.link.receiveEnabled = 1;
    }
    void TearDown() override {
        // Closes the port while the clock, the wire and the message sink are still in place.
        link.ClosePort();
        plat::setMessages(nullptr);
    }
    void writePortFile(const std::string& bytes) {
        QFile f(QDir(dir.path()).filePath("NumberComPort.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // Queues all the bytes at once, then lets time pass. The port reads in cycles of 1 ms, so the
    // default is just enough for one cycle to deliver them.
    void feed(const std::string& bytes, int ms = 1) {
        for (char c : bytes) wire.input.push_back(c);
        time.vc.advance(ms);
    }
    // Leaves the link open in the main phase with an empty write log, so a test sees just the
    // bytes it caused. A failed ASSERT here ends this helper, not the calling test.
    void openAndStartExam() {
        ASSERT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
        s.link.examRunning = 1;
        s.phase = lv::kPhaseMain;
        wire.clearWritten();
    }
    // The 'D' commands in what was written: (position, level).
    std::vector<std::pair<int, int>> stimuli() const {
        std::vector<std::pair<int, int>> out;
        const auto& w = wire.written;
        // The bound drops a command cut off at the end of the log, since position and level must
        // both be there.
        for (size_t i = 0; i + 2 < w.size(); ++i)
            if (w[i].second == 'D') {
                out.push_back({w[i + 1].second, w[i + 2].second});
                // Steps over the two arguments, so a position or level of 68 is not taken for
                // another 'D'. With D, 40, 0 at index 0 the next look is at index 3.
                i += 2;
            }
        return out;
    }
};

TEST(Protocol, LevelZonesFollowTheLedRowsWithTheirExceptions) {
    // Indexed by the top three bits of a point code. The entry for row 0 is a placeholder: that
    // row has no single zone, and its value is replaced below, with slots 1 and 43 as exceptions.
    const int byRow[8] = {-1, 10, 8, 7, 6, 6, 3, 0};
    for (int slot = 0; slot < 53; ++slot) {
        const int row = lv::PointCodes[slot] >> 5;
        int expected = byRow[row];
        if (row == 0) expected = slot == 1 ? 13 : slot == 43 ? 7 : 6;
        EXPECT_EQ(lv::LevelZones[slot], expected) << "slot " << slot;
        EXPECT_EQ(lv::PointCodes[slot] & 0x18, 0) << "bits 4-3 are the sector's";
    }
    std::vector<int> codes(lv::PointCodes.begin(), lv::PointCodes.end());
    // Sorted first because std::unique removes only neighbouring duplicates; it returns the end
    // when there were none.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::unique(codes.begin(), codes.end()), codes.end()) << "the 53 codes are distinct";
}

TEST(Protocol, PositionBytesAndLevelCorrection) {
    EXPECT_EQ(lv::PositionByte(3, 52), 255);
    EXPECT_EQ(lv::PositionByte(1, 1), 0);
    EXPECT_EQ(lv::PositionByte(0, 0), 40);
    // The sent level does not rise evenly with the requested one, so both sides of each step are
    // pinned. In slot 1, 15 goes out as 0 but 14 as 13; in slot 26, 3 becomes 1 while 2 stays 2.
    // Slot 26 also shows the upper limit, as 42 and 255 both give 40.
    struct { int slot, level, sent; } cases[] = {
        {1, 15, 0}, {1, 14, 13}, {26, 42, 40}, {26, 255, 40}, {26, 3, 1}, {26, 2, 2}, {26, 0, 0},
        {7, 4, 3},  // below the step: sent as the step
        {0, 30, 18},
    };
    for (auto c : cases) EXPECT_EQ(lv::CorrectedLevel(c.slot, uint8_t(c.level)), c.sent) << c.slot << "/" << c.level;
}

// Walks through the outcomes in the order OpenLink meets them: no number in the file, a port that
// does not open, then success. The file is read again on each attempt, so rewriting it is enough
// to change the port.
TEST_F(Link, OpeningTheLinkAndItsMessages) {
    writePortFile(portFile("0"));
    EXPECT_EQ(link.OpenLink(true), lv::LinkOpen::NoPortNumber);
    EXPECT_EQ(msgs.texts().back(), QStringLiteral("Не определён порт"));

    // 260 is 256 + 4, so the low byte leaves 4.
    writePortFile(portFile("260"));  // taken as a byte: COM4
    wire.present = false;
    EXPECT_EQ(link.OpenLink(true), lv::LinkOpen::NotOpened);
    EXPECT_EQ(lines.names.back(), "COM4");
    EXPECT_EQ(msgs.texts().back(), QStringLiteral("Порт 4 не открыт. Первое вхождение."));

    wire.present = true;
    EXPECT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
    auto* line = link.Port();
    ASSERT_TRUE(line && line->IsOpen());
    EXPECT_EQ(line->Dcb.baudRate, 4800u);
    EXPECT_EQ(line->Dcb.byteSize, 8);
    EXPECT_EQ(line->Dcb.parity, 0);
    EXPECT_EQ(line->Dcb.stopBits, 2);
    EXPECT_TRUE(line->Dcb.rts);
    EXPECT_FALSE(line->Dcb.dtr);
}

// A refused set-up gives two messages, first the port's own reason and then the link's report with
// the port number. The argument of ReopenPort comes back as the error number in the second text.
TEST_F(Link, ARefusedLineSetUpIsReportedAndTheProgramGoesOn) {
    wire.failSetState = true;
    EXPECT_EQ(link.OpenLink(true), lv::LinkOpen::NotOpened);
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("Не удалось открыть порт RS232"),
                                         QStringLiteral("Порт 1 не открыт. Первое вхождение.")}));
    wire.failSetState = false;
    wire.failGetState = true;
    link.ReopenPort(8);
    EXPECT_EQ(msgs.texts().mid(2), (QStringList{QStringLiteral("Не удалось прочитать структуру"),
                                                QStringLiteral("Порт 1 не открыт. /nОбработка внутри. /nОшибка 8")}));
    // A port whose set-up failed is closed again; were it left open, the shared wire would refuse
    // the next attempt.
    EXPECT_FALSE(wire.open);
}

// A stimulus goes out as 'D', the position byte and the corrected level, followed by the poll 'A'.
// The lamp timer takes the stimulus duration and the work-lamp timer the response window.
TEST_F(Link, StimulusBytesAndTimers) {
    openAndStartExam();
    host.durationMs = 3500;
    host.windowMs = 3500;
    link.ShowStimulus(3, 52, 20);
    // Level 20 is corrected to 18, hex 12. The literal is split before the A because a hex escape
    // would otherwise swallow it as another digit.
    EXPECT_EQ(wire.writtenText(), std::string("D\xFF\x12" "A"));
    EXPECT_EQ(t.TimerLight.interval(), 3500);
    EXPECT_EQ(t.TimerWorkLamp.interval(), 3500);
    EXPECT_TRUE(t.TimerLight.enabled() && t.TimerWorkLamp.enabled());

    wire.clearWritten();
    time.vc.advance(30);  // the first stimulus's poll went unanswered
    s.phase = lv::kPhaseInitial;  // every stimulus of the initial phase lasts 500 ms
    link.ShowStimulus(1, 1, 14);
    // The length is given because position byte 0 would end a plain C string after the 'D'.
    EXPECT_EQ(wire.writtenText(), std::string("D\x00\x0D" "A", 4));
    EXPECT_EQ(t.TimerLight.interval(), 500);

    wire.clearWritten();
    // Switched off so that finding it enabled below proves this call started it.
    t.TimerWorkLamp.setEnabled(false);
    time.vc.advance(30);
    link.ShowStimulus(0, 53, 20);  // no LED there: nothing is lit, the timers still run
    EXPECT_EQ(wire.writtenText(), "A");
    EXPECT_TRUE(t.TimerWorkLamp.enabled() && t.TimerLight.enabled());
    link.ShowStimulus(0, 77, 20);
    EXPECT_EQ(wire.writtenText(), "A") << "the poll already on its way is enough";

    s.phase = lv::kPhaseMain;
    link.ShowStimulus(0, 0, 20);
    time.vc.advance(3500);
    // The lamp timer reaches WorkLamp, which puts out the LED and sets lampOff; nothing may be
    // written after the 'Z'.
    EXPECT_EQ(wire.writtenText().back(), 'Z') << "the lamp goes out when the stimulus time is over";
    EXPECT_EQ(s.link.lampOff, 1);

    wire.clearWritten();
    link.SendFixationMark(2);
    // The mark command is 'B', the mark type and a value with its high byte first: hex 1194 is
    // 4500.
    EXPECT_EQ(wire.writtenText(), std::string("\x42\x02\x11\x94"));
}

// In a status byte bit 0 says the lamp is lit and bit 2 that the button is down, so 5 is both and
// 1 is the lamp alone. The first pressed status records the press, the next one starts the hold
// timer, and the step waits until the hold time has passed and the button is released.
TEST_F(Link, PressHoldReleaseGivesExactlyOneStepAndEveryStatusIsAnswered) {
    openAndStartExam();
    host.durationMs = 3500;  // the lamp stays on through the test
    host.windowMs = 3500;
    link.ShowStimulus(0, 5, 20);
    wire.clearWritten();
    feed("A\x05");
    EXPECT_EQ(s.link.lampOn, 1);
    EXPECT_EQ(s.link.buttonPressed, 1);
    EXPECT_EQ(s.link.holdTimerStarted, 0);
    feed("A\x05");
    EXPECT_EQ(s.link.holdTimerStarted, 1);
    // The timer started in the cycle before. After 499 ms the hold is still too short; the 2 ms
    // that follow complete it.
    feed("A\x05", 499);
    EXPECT_EQ(s.holdElapsed, 0);
    feed("A\x05", 2);
    EXPECT_EQ(s.holdElapsed, 1);
    // A long enough hold does not advance the examination by itself; the release does.
    EXPECT_EQ(host.nextSteps, 0);
    feed("A\x01");
    EXPECT_EQ(s.link.buttonReleased, 1);
    EXPECT_EQ(host.nextSteps, 1);
    feed("A\x01A\x00");
    EXPECT_EQ(host.nextSteps, 1) << "one response, one step";
    EXPECT_EQ(wire.writtenText(), std::string(6, 'A')) << "each status byte answered with a poll";
}

// A press counts from the first status that shows the lamp lit. Status 4 has the button bit
// without the lamp bit, so it is dropped, and it is not remembered when the lamp is reported by
// the next status.
TEST_F(Link, NothingCountsBeforeTheLampIsAcknowledged) {
    openAndStartExam();
    link.ShowStimulus(0, 5, 20);
    feed("A\x04");  // pressed, lamp not yet on
    EXPECT_EQ(s.link.lampOn, 0);
    EXPECT_EQ(s.link.buttonPressed, 0);
    feed("A\x01");
    EXPECT_EQ(s.link.lampOn, 1);
    EXPECT_EQ(s.link.buttonPressed, 0);
    // A poll answer split across two calls still pairs up.
    feed("A");
    // The parser keeps the pending 'A' between read calls, so this lone byte is still taken as its
    // status.
    feed("\x05");
    EXPECT_EQ(s.link.buttonPressed, 1);
    // 0x41 in place of a status byte is a status byte (lamp lit, button released).
    feed("AA");
    EXPECT_EQ(s.link.lastStatus, 0x41);
}

TEST_F(Link, ReactionTimeRunsFromTheLampAcknowledgementToThePress) {
    openAndStartExam();
    link.ShowStimulus(0, 5, 20);
    EXPECT_EQ(link.LastReactionMs(), 2000);
    feed("A\x01", 10);
    feed("A\x01", 300);
    feed("A\x01", 137);
    feed("A\x05");
    // The lamp is acknowledged in the first cycle, leaving 9 ms of that feed. Then come 300 and
    // 137 ms, and the press is read 1 ms into the last feed: 9 + 300 + 137 + 1 = 447. Until a
    // press is measured, the value is 2000.
    EXPECT_EQ(link.LastReactionMs(), 447);
    link.ShowStimulus(0, 6, 20);
    EXPECT_EQ(link.LastReactionMs(), 2000) << "reset by every stimulus";
}

// A reported line error costs the bytes of that read call, and the port is closed and opened anew.
TEST_F(Link, ALineErrorDropsTheCallAndRecreatesThePort) {
    openAndStartExam();
    link.ShowStimulus(0, 5, 20);
    wire.errorsOnce = plat::kErrFrame;
    feed("A\x05");
    EXPECT_EQ(s.link.lampOn, 0) << "the pair in the failed call is lost";
    // One open came from the start of the examination, the second from the re-creation.
    EXPECT_EQ(wire.opens, 2);
    EXPECT_TRUE(wire.open);
    // The link still waits for an answer, so the pair fed next is accepted as usual.
    EXPECT_EQ(s.link.awaitingAnswer, 1);
    feed("A\x05");
    EXPECT_EQ(s.link.lampOn, 1) << "the new port receives";
}

TEST_F(Link, AFailedReadPassesOnOnlyTheBytesRead) {
    ASSERT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
    std::string seen;
    int calls = 0;
    // Listens at the port itself, so the test sees exactly what a read cycle hands over, before
    // any parsing.
    link.Port()->OnRead = [&](const char* b, int n, plat::ComStat, uint32_t, uint32_t) {
        ++calls;
        seen.append(b, size_t(n));
    };
    wire.failReads = 1;
    feed("A\x05", 3);
    // The failed read cost time but no data: both bytes arrive in order within the three cycles.
    EXPECT_EQ(seen, "A\x05");
    EXPECT_EQ(calls, 3) << "one call per cycle, also with nothing";
}

// Uses a port of its own and leaves the fixture's link closed, as the shared wire accepts one open
// line at a time.
TEST_F(Link, PortComponentOpensClosesAndSetsTheLineOnlyWhenItMust) {
    lv::TComPort port;
    EXPECT_EQ(port.PortNumber, 1);
    EXPECT_FALSE(port.Close()) << "closing a closed port";
    // Index 5 stands for 4800 baud, which reaches the line when the port is opened.
    port.SetBaudIndex(5);  // closed: only stored
    EXPECT_EQ(wire.setStates, 0);
    int calls = 0;
    port.OnRead = [&](const char*, int n, plat::ComStat, uint32_t, uint32_t) {
        ++calls;
        EXPECT_EQ(n, 0);
    };
    port.Open();
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Dcb.baudRate, 4800u) << "the stored value applied by the open";
    const int setStates = wire.setStates;
    port.Open();
    port.SetBaudIndex(5);
    // Port 1 is already the default, so this changes nothing and must not reopen.
    port.SetPortNumber(1);
    EXPECT_EQ(wire.opens, 1) << "neither a second open nor a reopen";
    EXPECT_EQ(wire.setStates, setStates) << "the same value does not set the line again";
    time.vc.advance(3);
    EXPECT_EQ(calls, 3) << "one call per cycle, also with nothing waiting";
    port.SetPortNumber(2);  // open: closed and opened again under the new name
    EXPECT_EQ(wire.opens, 2);
    EXPECT_EQ(lines.names.back(), "COM2");
    // A close from inside the read call: no later call.
    port.OnRead = [&](const char*, int, plat::ComStat, uint32_t, uint32_t) {
        ++calls;
        port.Close();
    };
    // No time has passed since the callback was replaced. Five cycles follow, and a count of 1
    // shows that the close inside the first stopped the rest.
    calls = 0;
    time.vc.advance(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.ReadThread, nullptr);
}

// No device answers here, yet no miss is counted: outside an examination the read calls of an open
// port are enough. The polls fall about 400 ms apart, three of them within 1201 ms.
TEST_F(Link, WatchdogWithCallbacksKeepsPolling) {
    ASSERT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
    wire.clearWritten();
    t.AnswerLorvane.setEnabled(true);
    time.vc.advance(1201);
    EXPECT_EQ(s.watchdogMisses, 0);
    EXPECT_TRUE(t.AnswerLorvane.enabled());
    EXPECT_EQ(wire.writtenText(), "AAA");
}

TEST_F(Link, WatchdogOutsideAnExaminationStopsAfterAMiss) {
    // With no device file the port stays closed, so no read call can reach the link and the next
    // tick counts a miss.
    wire.present = false;
    link.OpenLink(true);
    s.link.callbackSeen = 0;
    t.AnswerLorvane.setEnabled(true);
    time.vc.advance(2000);
    // Still 1 after 2000 ms, because the watchdog switched itself off at the first miss.
    EXPECT_EQ(s.watchdogMisses, 1);
    EXPECT_FALSE(t.AnswerLorvane.enabled());
}

// During an examination: the second miss re-creates the port, the third ends the examination.
TEST_F(Link, WatchdogMissesDuringAnExamination) {
    struct Case {
        const char* name;
        std::function<void(Link&)> fault;
    };
    const Case cases[] = {
        {"no reading thread", [](Link& l) { l.wire.present = false; l.link.ReopenPort(1); }},
        {"silent device", [](Link&) {}},
        {"unplugged", [](Link& l) { l.wire.gone = true; }},
    };
    for (const auto& c : cases) {
        wire.present = true;
        wire.gone = false;
        msgs.shown.clear();
        host.finishes = host.resets = 0;
        s.watchdogMisses = 0;
        openAndStartExam();
        c.fault(*this);
        // Lets the fault take effect before the flag is cleared, so the first tick starts from a
        // known state.
        time.vc.advance(1);
        s.link.callbackSeen = 0;
        t.AnswerLorvane.setInterval(400);
        t.AnswerLorvane.setEnabled(true);
        // Counts requests to the factory, not successful opens, because with the device file
        // absent the re-creation is attempted but cannot open.
        const size_t creations = lines.names.size();
        // Cleared again because the fault itself may have shown messages.
        msgs.shown.clear();
        time.vc.advance(400);
        EXPECT_EQ(s.watchdogMisses, 1) << c.name;
        EXPECT_EQ(lines.names.size(), creations) << c.name;
        time.vc.advance(400);
        EXPECT_EQ(s.watchdogMisses, 2) << c.name;
        EXPECT_EQ(lines.names.size(), creations + 1) << c.name << ": the port is re-created";
        EXPECT_EQ(host.finishes, 0) << c.name;
        time.vc.advance(400);
        EXPECT_EQ(host.finishes, 1) << c.name;
        EXPECT_EQ(host.resets, 1) << c.name;
        EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Нет связи с Лорвейном"))) << c.name;
        EXPECT_EQ(s.link.examRunning, 0) << c.name;
        EXPECT_EQ(s.link.receiveEnabled, 1) << c.name;
        EXPECT_TRUE(t.ActivLorvane.enabled()) << c.name;
        EXPECT_FALSE(t.AnswerLorvane.enabled()) << c.name;
        EXPECT_FALSE(host.enabled[lv::RunButton::Start]) << c.name;
        // The ended examination left this timer running; it must not tick into the next case.
        t.ActivLorvane.setEnabled(false);
    }
}

// The scripted device answers each poll with a status of 0 and the link answers each status with a
// poll, so the single 'A' sent below keeps the exchange going for the whole 5000 ms.
TEST_F(Link, AWorkingDeviceDuringAnExaminationIsNoMiss) {
    openAndStartExam();
    wire.onWrite = [&](uint8_t b) {
        if (b == 'A') wire.input.insert(wire.input.end(), {'A', '\x00'});
    };
    s.link.callbackSeen = 1;
    t.AnswerLorvane.setEnabled(true);
    link.Send('A');
    time.vc.advance(5000);
    EXPECT_EQ(s.watchdogMisses, 0);
    EXPECT_EQ(host.finishes, 0);
}

// Follows the answer timer tick by tick. Two ticks without an answer keep the buttons off, the
// third sends a poll that is answered and enables Start, and the fourth enables the device test
// and stops the timer.
TEST_F(Link, FirstAnswerPollGatesTheButtonsAlsoAfterAStartUpLedTest) {
    for (bool ledTestFirst : {false, true}) {
        SCOPED_TRACE(ledTestFirst ? "after an LED test" : "plain");
        // Fresh flags for each pass, since the first one leaves the device marked as answered.
        s.link = lv::LinkFlags{};
        s.link.receiveEnabled = 1;
        s.link.awaitingAnswer = 1;  // as the set-up leaves it
        host.enabled.clear();
        ASSERT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
        if (ledTestFirst) link.ToggleLedTest();  // clears awaitingAnswer
        t.ActivLorvane.setInterval(1000);
        t.ActivLorvane.setEnabled(true);
        time.vc.advance(2001);
        EXPECT_FALSE(host.enabled[lv::RunButton::Start]);
        EXPECT_FALSE(host.enabled[lv::RunButton::DeviceTest]);
        EXPECT_EQ(s.deviceWasSilent, 1);
        wire.onWrite = [&](uint8_t b) {
            if (b == 'A') wire.input.insert(wire.input.end(), {'A', '\x00'});
        };
        time.vc.advance(1000);  // the poll's answer
        EXPECT_EQ(s.link.deviceAnswered, 1);
        EXPECT_TRUE(host.enabled[lv::RunButton::Start] && host.visible[lv::RunButton::Start]);
        time.vc.advance(1000);
        EXPECT_FALSE(t.ActivLorvane.enabled());
        EXPECT_TRUE(host.enabled[lv::RunButton::DeviceTest] && host.enabled[lv::RunButton::Start]);
        if (ledTestFirst) link.ToggleLedTest();
        wire.onWrite = nullptr;
        link.ClosePort();
    }
}

TEST_F(Link, LedTestFullAndShortTypes) {
    for (int type : {lv::kDeviceShort, lv::kDeviceFull}) {
        SCOPED_TRACE(type);
        s.deviceType = uint8_t(type);
        ASSERT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
        wire.clearWritten();
        link.DeviceTestClick();
        EXPECT_FALSE(host.panelsEnabled);
        EXPECT_EQ(wire.writtenText(), "A") << "the button's only poll";
        // Longer than the whole run: 206 LEDs at 200 ms take 41.2 s. The test must end by itself
        // within this time.
        time.vc.advance(60000);
        auto st = stimuli();
        // The full type has 4 quadrants of 53 slots, 212 in all, less slots 50 to 52 in quadrants
        // 0 and 1, which leaves 206.
        ASSERT_EQ(st.size(), type == lv::kDeviceFull ? 206u : 168u);
        EXPECT_EQ(st.front().first, 40);
        EXPECT_EQ(st.back().first, type == lv::kDeviceFull ? 255 : lv::PositionByte(3, 48));
        for (auto& [pos, level] : st) EXPECT_EQ(level, 0);
        if (type == lv::kDeviceFull) {
            for (int q : {0, 1})
                for (int slot : {50, 51, 52})
                    EXPECT_EQ(std::count(st.begin(), st.end(), std::make_pair(int(lv::PositionByte(q, slot)), 0)), 0);
            // 200 ms apart
            std::vector<int64_t> at;
            const auto& w = wire.written;
            for (size_t i = 0; i + 2 < w.size(); ++i)
                if (w[i].second == 'D') {
                    at.push_back(w[i].first);
                    i += 2;
                }
            for (size_t i = 1; i < at.size(); ++i) ASSERT_EQ(at[i] - at[i - 1], 200);
        }
        // After the last LED: exactly one 'Z' and nothing else.
        const std::string text = wire.writtenText();
        // One poll from the button, three bytes per LED and the final 'Z': 1 + 3 * 206 + 1 = 620
        // for the full type and 506 for the short one.
        EXPECT_EQ(text.size(), 1 + 3 * st.size() + 1);
        EXPECT_EQ(text.back(), 'Z');
        EXPECT_EQ(s.link.ledTestRunning, 0);
        EXPECT_TRUE(host.panelsEnabled);
        link.ClosePort();
    }
}

TEST_F(Link, ASecondPressStopsTheLedTest) {
    ASSERT_EQ(link.OpenLink(true), lv::LinkOpen::Opened);
    link.DeviceTestClick();
    time.vc.advance(1000);
    wire.clearWritten();
    link.DeviceTestClick();
    // Stopping puts the lamp out first and then polls.
    EXPECT_EQ(wire.writtenText(), "ZA");
    EXPECT_EQ(s.link.ledTestRunning, 0);
    EXPECT_TRUE(host.panelsEnabled);
    time.vc.advance(1000);
    EXPECT_EQ(stimuli().size(), 0u) << "a tick after the stop does nothing";
    // One marker per tick: five ticks of 200 ms fit in the 1000 ms before the stop, and the second
    // press adds none.
    EXPECT_EQ(host.markers.size(), 5u);
    EXPECT_EQ(host.markers.front(), std::make_pair(0, 1));
}

}  // namespace

namespace {

TEST_F(Link, OnePollOnItsWayAtATime) {
    openAndStartExam();
    size_t mostWaiting = 0;
    wire.onWrite = [&](uint8_t b) {
        if (b == 'A') wire.input.insert(wire.input.end(), {'A', '\x00'});
        // Measured after the answer is queued. One exchange keeps at most the two bytes of one
        // answer waiting; a second one running beside it would add two more.
        mostWaiting = std::max(mostWaiting, wire.input.size());
    };
    link.Poll();
    link.Poll();  // the first one's answer is still on its way
    link.ShowStimulus(0, 5, 20);
    const std::string first = wire.writtenText();
    EXPECT_EQ(std::count(first.begin(), first.end(), 'A'), 1);
    t.AnswerLorvane.setEnabled(true);  // the watchdog polls too
    time.vc.advance(2000);
    EXPECT_LE(mostWaiting, 2u) << "one chain of answers, not one per extra poll";
    // An answer lost on the line frees the next poll after a short wait.
    wire.onWrite = nullptr;
    wire.clearWritten();
    // The answer still queued draws a poll during these 5 ms, and that one stays unanswered. It
    // holds back the next two calls; 25 ms later the wait is over and the last call goes out,
    // which makes two.
    time.vc.advance(5);
    link.Poll();
    link.Poll();
    time.vc.advance(25);
    link.Poll();
    const std::string text = wire.writtenText();
    EXPECT_EQ(std::count(text.begin(), text.end(), 'A'), 2);
}

// The watchdog's re-creation drops what was on its way: its poll goes out on the new port at once,
// so the chain of answers of a running examination starts again.
TEST_F(Link, TheWatchdogPollsTheRecreatedPortAlsoRightAfterAPoll) {
    openAndStartExam();
    link.Poll();  // no answer yet
    // Makes the coming miss the second, the one that re-creates the port.
    s.watchdogMisses = 1;
    s.link.callbackSeen = 0;
    const int opens = wire.opens;
    wire.clearWritten();
    // Called directly so that no time passes: the poll above is still fresh enough to hold back
    // another one on the same port.
    link.ControlLorvane();
    EXPECT_EQ(wire.opens, opens + 1);
    EXPECT_EQ(wire.writtenText(), "A");
}

}  // namespace
