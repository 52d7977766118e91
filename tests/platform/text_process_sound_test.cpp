// Windows-1251 text, the single-instance lock, sounds and the scripted message service.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/Cp1251.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "platform/windows/MessageBoxes.h"

namespace {

// The loop takes all 256 bytes, so 0x98, which Windows-1251 leaves unassigned, must also decode to
// a character that encodes back to the same byte.
TEST(Cp1251, EveryAssignedByteRoundTripsAndKnownTextsEncode) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    EXPECT_EQ(cp1251::encode(cp1251::decode(all)), all);
    EXPECT_EQ(cp1251::encode(QStringLiteral("Ёё№ Жж")), std::string("\xA8\xB8\xB9\x20\xC6\xE6"));
    EXPECT_EQ(cp1251::decode("\xCD\xEE\xEC\xE5\xF0"), QStringLiteral("Номер"));
    // The hex escape ends at '?', which is no hex digit, so two bytes are expected: 0x88 for the
    // euro sign and the substitute for the check mark.
    EXPECT_EQ(cp1251::encode(QStringLiteral("€✓")), std::string("\x88?"));  // no code: '?'
}

TEST(InstanceLock, HeldUntilReleasedAndSeenByOtherProcesses) {
    QTemporaryDir dir;
    const QByteArray before = qgetenv("LORVANE_LOCK_DIR");
    // Set before the lock is taken, so that the lock file lies in the temporary directory and not
    // where a running program would hold its own.
    setenv("LORVANE_LOCK_DIR", dir.path().toUtf8().constData(), 1);
    ASSERT_TRUE(plat::acquireInstanceLock("OneOnly"));
    const std::string path = plat::instanceLockPath("OneOnly");
    EXPECT_NE(path.find(std::to_string(getuid())), std::string::npos) << "per user";
    // Another process cannot take it while we hold it (flock(1) uses a lock of the same kind).
    EXPECT_NE(std::system(("flock -n " + path + " true").c_str()), 0);
    plat::releaseInstanceLock();
    // With -n flock gives up at once instead of waiting, and once it has the lock it returns the
    // status of "true", 0. The command that failed above must now succeed.
    EXPECT_EQ(std::system(("flock -n " + path + " true").c_str()), 0);
    qputenv("LORVANE_LOCK_DIR", before);
}

TEST(Process, ExitAndRestartCanBeObservedInTests) {
    plat::setExitThrows(true);
    try {
        plat::exitNow(7);
        // Reached only if exitNow returns, which it must not do even when exits are turned into
        // exceptions.
        FAIL();
    } catch (const plat::ProcessExit& e) {
        EXPECT_EQ(e.code, 7);
        EXPECT_FALSE(e.restart);
    }
    EXPECT_THROW(plat::restartInPlace(), plat::ProcessExit);
    // The switch outlives this test, so it is turned off again for the tests that follow.
    plat::setExitThrows(false);
}

// Writes a silent mono WAV of 16-bit samples. For 750 ms: 8000 * 750 / 1000 = 6000 frames, 12000
// data bytes and a RIFF size of 36 + 12000 = 12036.
void writeWav(const QString& path, int ms) {
    const int rate = 8000, frames = rate * ms / 1000;
    QByteArray d;
    // RIFF numbers are little-endian, so the low byte goes first: 12036 (0x2F04) becomes 04 2F 00
    // 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.append(char(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { d.append(char(v)); d.append(char(v >> 8)); };
    d.append("RIFF"); u32(36 + frames * 2); d.append("WAVEfmt "); u32(16);
    // PCM format, one channel, the sample rate, bytes per second (two per frame), bytes per frame,
    // bits per sample.
    u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    d.append("data"); u32(frames * 2); d.append(QByteArray(frames * 2, '\0'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d);
}

TEST(Sound, SynchronousSoundsAndBeepsTakeTheirTimeOnTheClock) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("Starting.wav");
    writeWav(wav, 750);
    EXPECT_EQ(plat::wavDurationMs(wav), 750);
    EXPECT_EQ(plat::wavDurationMs(dir.filePath("missing.wav")), -1);

    plat::VirtualClock vc;
    plat::setClock(&vc);
    plat::RecordingSound rec;
    rec.playFile(wav, true);
    EXPECT_EQ(vc.nowMs(), 750);
    rec.playFile(wav, false);  // asynchronous: returns at once
    rec.beep(2000, 50);
    // 750 from the synchronous file, nothing from the asynchronous one, 50 from the beep.
    EXPECT_EQ(vc.nowMs(), 800);
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0].file, "Starting.wav");
    EXPECT_TRUE(rec.events[2].isBeep);
    EXPECT_EQ(rec.events[2].frequencyHz, 2000);
    EXPECT_EQ(&plat::sound() == nullptr, false);
    // vc is local, so the global clock must let go of it before the test returns.
    plat::setClock(nullptr);
}

TEST(Messages, ScriptedAnswersAndYesNoDefaultsToNo) {
    plat::ScriptedMessages m;
    plat::setMessages(&m);
    // The plain message shown first does not use up this answer; it is still there for the first
    // question.
    m.answers = {plat::Answer::Yes};
    plat::showMessage(QStringLiteral("Не определён порт"));
    EXPECT_TRUE(plat::askYesNo(QStringLiteral("Продолжить?")));
    EXPECT_FALSE(plat::askYesNo(QStringLiteral("Ещё?")));  // nothing scripted: No, as Esc
    EXPECT_EQ(m.texts(), (QStringList{QStringLiteral("Не определён порт"), QStringLiteral("Продолжить?"),
                                      QStringLiteral("Ещё?")}));
    // Index 1 is the first question, as the plain message is recorded at index 0.
    EXPECT_EQ(m.shown[1].buttons, plat::Buttons::YesNo);
    m.answers = {plat::Answer::Ok};
    EXPECT_EQ(plat::messageBox(QStringLiteral("Удалить?"), QString(), plat::Buttons::OkCancel), plat::Answer::Ok);
    EXPECT_EQ(plat::messageBox(QStringLiteral("Удалить?"), QString(), plat::Buttons::OkCancel), plat::Answer::Cancel)
        << "nothing scripted: Cancel, as Esc";
    plat::setMessages(nullptr);
}

// A program without windows has no message boxes: its messages go to standard error and are
// answered at once, as a question's Esc.
TEST(Messages, WithoutBoxesGoToStandardErrorAndAreAnsweredAtOnce) {
    plat::setMessageBoxes(nullptr);
    testing::internal::CaptureStderr();
    plat::showMessage(QStringLiteral("Не определён порт"));
    const bool yes = plat::askYesNo(QStringLiteral("Продолжить?"), QStringLiteral("Лорвейн"));
    const plat::Answer ok = plat::messageBox(QStringLiteral("Удалить?"), QString(), plat::Buttons::OkCancel);
    const std::string err = testing::internal::GetCapturedStderr();
    // Boxes are put back before the checks, so the later tests find them whatever the checks say.
    plat::useMessageBoxes();
    EXPECT_FALSE(yes);
    EXPECT_EQ(ok, plat::Answer::Cancel);
    EXPECT_NE(err.find("message: Не определён порт\n"), std::string::npos) << err;
    // A title comes before the text with a colon between; the message above, given none, has only
    // the prefix.
    EXPECT_NE(err.find("message: Лорвейн: Продолжить?\n"), std::string::npos) << err;
}

}  // namespace
