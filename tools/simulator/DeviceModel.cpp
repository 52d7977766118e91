/*
 * Plays the device's end of a serial line in simulated time: bytes sent to it arrive one byte time
 * later, are put together into commands, and the answers are queued with the moment each has left.
 * receive() just queues; the work is done in advanceTo(), which takeOutput() runs first and which
 * takes input bytes and periodic garbage in order of time. There process() collects a command byte
 * by byte, and finish() carries it out and records it. All times are microseconds on one clock
 * that the caller supplies, and no real clock is read. Logging is optional and reports bytes,
 * notes and button changes.
 */
#include "tools/simulator/DeviceModel.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace lv::sim {

namespace {

// greeting_ counts the bytes matched so far, which makes it the index of the one expected next.
constexpr uint8_t kGreeting[4] = {'1', 'r', '0', 'k'};

// An index is quadrant times kSlots plus slot, so the division takes it apart again: an index
// equal to kSlots reads q1 s0.
std::string describeIndex(int index) {
    if (index < 0) return "no LED";
    char buf[48];
    std::snprintf(buf, sizeof buf, "q%d s%d (index %d)", index / kSlots, index % kSlots, index);
    return buf;
}

}  // namespace

DeviceModel::DeviceModel(PatientModel& patient, DeviceConfig cfg) : patient_(patient), cfg_(cfg) {}

// The line carries one byte at a time, so a byte starts when it is sent or when the one before is
// through, whichever is later. With byteUs at 2000, two bytes sent at 0 are done at 2000 and 4000.
void DeviceModel::receive(uint8_t b, int64_t sentUs) {
    const int64_t start = std::max(sentUs, inFreeUs_);
    inFreeUs_ = start + cfg_.byteUs;
    in_.push_back({b, inFreeUs_});
}

void DeviceModel::advanceTo(int64_t nowUs) {
    for (;;) {
        // INT64_MAX stands for "nothing due", so an empty queue loses every comparison. An event
        // at exactly nowUs is still handled.
        const int64_t nextIn = in_.empty() ? INT64_MAX : in_.front().doneUs;
        const int64_t next = std::min(nextIn, nextGarbageUs_);
        if (next > nowUs) break;
        // Button changes up to this event are logged before it, which keeps the log in order of
        // time.
        logButtonChanges(next);
        // On a tie the garbage byte goes first. It is the top eight bits of the next random
        // number.
        if (nextGarbageUs_ <= nextIn) {
            send(uint8_t(garbageRng_.next() >> 56), nextGarbageUs_, true);
            nextGarbageUs_ += garbagePeriodUs_;
        } else {
            const InByte ib = in_.front();
            in_.pop_front();
            process(ib.byte, ib.doneUs);
        }
    }
    logButtonChanges(nowUs);
}

std::vector<OutByte> DeviceModel::takeOutput(int64_t nowUs) {
    advanceTo(nowUs);
    std::vector<OutByte> done;
    // send() gives each byte a later time than the one before, so the first byte not yet due ends
    // the search. A byte is logged here, once it has left, and not when it was queued.
    while (!out_.empty() && out_.front().atUs <= nowUs) {
        done.push_back(out_.front());
        out_.pop_front();
        if (log_) {
            LogEvent e;
            e.kind = LogEvent::Sent;
            e.atUs = done.back().atUs;
            e.byte = done.back().byte;
            if (done.back().garbage) e.text = "garbage";
            log_(e);
        }
    }
    return done;
}

// The size of the queue would not do: it can also hold bytes that have arrived but wait for the
// next advanceTo().
size_t DeviceModel::bytesInFlight(int64_t nowUs) const {
    return size_t(std::count_if(in_.begin(), in_.end(), [&](const InByte& b) { return b.doneUs > nowUs; }));
}

void DeviceModel::dropUnsent(int64_t nowUs) {
    while (!in_.empty() && in_.back().doneUs - cfg_.byteUs > nowUs) in_.pop_back();
    // A byte begins one byteUs before it is done, and one already begun is kept. With byteUs 2000,
    // bytes done at 2000, 4000 and 6000 and now at 2500, the last is dropped and the line is free
    // at 4000. If none is left, it is free by now at the latest.
    inFreeUs_ = in_.empty() ? std::min(inFreeUs_, nowUs) : in_.back().doneUs;
}

int64_t DeviceModel::nextEventUs() const {
    int64_t t = nextGarbageUs_;
    if (!in_.empty()) t = std::min(t, in_.front().doneUs);
    if (!out_.empty()) t = std::min(t, out_.front().atUs);
    // Button changes produce nothing but log entries here, so without a log there is no need to
    // wake for them.
    if (log_) t = std::min(t, patient_.nextButtonChange(buttonLoggedUs_));
    return t;
}

// Bit 0 is the lamp and bit 2 the button, so a lit lamp with the button held gives 0x05.
uint8_t DeviceModel::statusAt(int64_t atUs) const {
    uint8_t s = 0;
    if (lamp_) s |= 0x01;
    if (patient_.buttonDown(atUs)) s |= 0x04;
    return s;
}

// Silence holds back the answer to a poll; commands are still carried out and recorded.
void DeviceModel::setSilent(bool on, int64_t atUs) {
    if (silent_ == on) return;
    silent_ = on;
    note(atUs, on ? "fault: silent from now on" : "fault: answering again");
}

// Passes through the same output queue as the answers, so it waits behind bytes already queued and
// delays later ones.
void DeviceModel::injectGarbage(const std::vector<uint8_t>& bytes, int64_t atUs) {
    for (uint8_t b : bytes) send(b, atUs, true);
}

void DeviceModel::setGarbageEvery(int64_t periodUs, int64_t startUs, uint64_t seed) {
    garbagePeriodUs_ = periodUs;
    // The first byte comes one full period after startUs, and a period of 0 or less turns the
    // garbage off. The same seed gives the same bytes again.
    nextGarbageUs_ = periodUs > 0 ? startUs + periodUs : INT64_MAX;
    garbageRng_ = Rng(seed);
}

void DeviceModel::process(uint8_t b, int64_t atUs) {
    if (log_) {
        LogEvent e;
        e.kind = LogEvent::Received;
        e.atUs = atUs;
        e.byte = b;
        log_(e);
    }
    // Arguments are taken before anything else, because an argument may equal a command letter:
    // after 'D' the byte 'A' is a position, not a poll.
    if (argsWanted_ > 0) {
        args_.push_back(b);
        if (args_.size() == argsWanted_) {
            CommandRecord rec;
            rec.atUs = atUs;
            rec.kind = pending_;
            rec.args = std::move(args_);
            // A vector that has been moved from may hold anything, so it is emptied explicitly
            // before the next command collects into it.
            args_.clear();
            argsWanted_ = 0;
            finish(std::move(rec));
        }
        return;
    }
    if (greeting_ > 0) {
        if (b == kGreeting[greeting_]) {
            if (++greeting_ == 4) {
                greeting_ = 0;
                finish({atUs, Command::Greeting, {}, -1, 0});
            }
            return;
        }
        // The byte that broke the greeting is not lost but goes on to the switch as a new command:
        // '1', 'r', 'A' gives this note and then a poll.
        note(atUs, "greeting broken off");
        greeting_ = 0;
    }
    switch (b) {
        case 'A': finish({atUs, Command::Poll, {}, -1, 0}); break;
        case 'Z': finish({atUs, Command::LampOff, {}, -1, 0}); break;
        case '0': finish({atUs, Command::ShutDown, {}, -1, 0}); break;
        case '1': greeting_ = 1; break;
        case 'D': pending_ = Command::Stimulus; argsWanted_ = 2; break;
        case 'B': pending_ = Command::FixationMark; argsWanted_ = 3; break;
        case 'L': pending_ = Command::Light; argsWanted_ = 2; break;
        default: finish({atUs, Command::Unknown, {b}, -1, 0}); break;
    }
}

void DeviceModel::finish(CommandRecord rec) {
    const int64_t at = rec.atUs;
    char buf[160];
    switch (rec.kind) {
        case Command::Poll:
            if (!silent_) {
                // The status is that of the moment the poll arrived, even when the answer has to
                // wait for the line. send() puts it one byte time after the 'A'.
                const uint8_t status = statusAt(at);
                send('A', at);
                send(status, at);
            }
            break;
        case Command::Stimulus: {
            rec.index = indexForPositionByte(rec.args[0]);
            lamp_ = true;
            lampIndex_ = rec.index;
            lampLevel_ = rec.args[1];
            // stimulus() may change the patient's side, so the old one is kept to notice the
            // change.
            const BlindSpotSide eye = patient_.side();
            const StimulusRecord& s = patient_.stimulus(rec.index, lampLevel_, at);
            if (patient_.side() != eye)
                note(at, patient_.side() == BlindSpotSide::Left ? "patient: the left eye (OS), its blind-spot search began"
                                                                : "patient: the right eye (OD), its blind-spot search began");
            if (s.pressed)
                std::snprintf(buf, sizeof buf, "lamp on %s level %d: %s, press after %lld ms for %lld ms",
                              describeIndex(rec.index).c_str(), lampLevel_, outcomeName(s.outcome),
                              (long long)(s.reactionUs / 1000), (long long)((s.releaseUs - s.pressUs) / 1000));
            else
                std::snprintf(buf, sizeof buf, "lamp on %s level %d: %s", describeIndex(rec.index).c_str(), lampLevel_,
                              outcomeName(s.outcome));
            note(at, buf);
            break;
        }
        case Command::LampOff:
            lamp_ = false;
            note(at, "lamp off");
            break;
        case Command::FixationMark:
            // High byte first: 1 and 44 give 256 + 44 = 300.
            rec.value = rec.args[1] * 256 + rec.args[2];
            std::snprintf(buf, sizeof buf, "fixation mark type %d value %d", rec.args[0], rec.value);
            note(at, buf);
            break;
        case Command::Light:
            rec.value = rec.args[0] * 256 + rec.args[1];
            std::snprintf(buf, sizeof buf, "illumination test level %d", rec.value);
            note(at, buf);
            break;
        case Command::Greeting: note(at, "greeting"); break;
        case Command::ShutDown:
            lamp_ = false;
            note(at, "shut-down");
            break;
        case Command::Unknown:
            std::snprintf(buf, sizeof buf, "unknown byte 0x%02X ignored", rec.args.empty() ? 0 : rec.args[0]);
            note(at, buf);
            break;
    }
    // Every command ends up here, including unknown bytes and polls left unanswered during
    // silence.
    commands_.push_back(std::move(rec));
}

// Works like receive() in the other direction: with a free line and byteUs 2000, two bytes queued
// at 10000 have left at 12000 and 14000.
void DeviceModel::send(uint8_t b, int64_t atUs, bool garbage) {
    const int64_t start = std::max(atUs, outFreeUs_);
    outFreeUs_ = start + cfg_.byteUs;
    out_.push_back({b, outFreeUs_, garbage});
}

void DeviceModel::note(int64_t atUs, std::string text) {
    if (!log_) return;
    LogEvent e;
    e.kind = LogEvent::Note;
    e.atUs = atUs;
    e.text = std::move(text);
    log_(e);
}

void DeviceModel::logButtonChanges(int64_t uptoUs) {
    if (!log_) return;
    // buttonLoggedUs_ is the last change reported, so none is logged twice. The loop ends only if
    // nextButtonChange() returns a time later than the one it is given.
    for (;;) {
        const int64_t t = patient_.nextButtonChange(buttonLoggedUs_);
        if (t > uptoUs) break;
        buttonLoggedUs_ = t;
        note(t, patient_.buttonDown(t) ? "button pressed" : "button released");
    }
}

// The switch has no default, so a compiler with that warning on points out a new command without a
// name. The "?" covers a value outside the enumeration.
const char* commandName(Command c) {
    switch (c) {
        case Command::Poll: return "poll";
        case Command::Stimulus: return "stimulus";
        case Command::LampOff: return "lamp off";
        case Command::FixationMark: return "fixation mark";
        case Command::Light: return "illumination";
        case Command::Greeting: return "greeting";
        case Command::ShutDown: return "shut-down";
        case Command::Unknown: return "unknown";
    }
    return "?";
}

}  // namespace lv::sim
