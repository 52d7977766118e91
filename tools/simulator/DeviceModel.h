#pragma once
// The perimeter's side of the serial protocol, driven by explicit timestamps so that the same
// model runs in virtual time in-process and in real time behind a pseudo-terminal.
//
// Bytes take the line's time in both directions: a byte the host puts on the line at t is
// complete at the device one byte time later (after any byte still on the wire), and each answer
// byte is complete at the host one byte time after the device starts sending it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tools/simulator/PatientModel.h"

namespace lv::sim {

// 11 bits (start, 8 data, 2 stop) at 4800 baud.
constexpr int64_t kByteUs4800 = 2292;

struct DeviceConfig {
    int64_t byteUs = kByteUs4800;
};

enum class Command : uint8_t {
    Poll,          // 'A'
    Stimulus,      // 'D' position level
    LampOff,       // 'Z'
    FixationMark,  // 'B' type high low
    Light,         // 'L' high low
    Greeting,      // '1' 'r' '0' 'k'
    ShutDown,      // '0'
    Unknown,       // any other byte
};

struct CommandRecord {
    int64_t atUs = 0;  // when its last byte was complete at the device
    Command kind = Command::Unknown;
    std::vector<uint8_t> args;  // Unknown: the byte itself
    int index = -1;             // Stimulus: grid index lit, -1 when the position has no LED
    int value = 0;              // FixationMark, Light: the 16-bit value
};

struct OutByte {
    uint8_t byte = 0;
    int64_t atUs = 0;  // when it is complete at the host
    bool garbage = false;
};

struct LogEvent {
    enum Kind { Received, Sent, Note } kind = Note;
    int64_t atUs = 0;
    uint8_t byte = 0;
    std::string text;
};

class DeviceModel {
public:
    explicit DeviceModel(PatientModel& patient, DeviceConfig cfg = {});

    // The host puts b on the line at sentUs (non-decreasing from call to call).
    void receive(uint8_t b, int64_t sentUs);
    // Processes everything due by nowUs: received bytes, patient presses, injected garbage.
    void advanceTo(int64_t nowUs);
    // Answer bytes complete at the host by nowUs, in order (advances to nowUs first).
    std::vector<OutByte> takeOutput(int64_t nowUs);
    // Bytes written by the host that are still on their way to the device.
    size_t bytesInFlight(int64_t nowUs) const;
    // Drops host bytes that have not started on the wire yet (a purge of the host's queue).
    void dropUnsent(int64_t nowUs);
    // Earliest time at which something happens; INT64_MAX when nothing is pending.
    int64_t nextEventUs() const;

    bool lampLit() const { return lamp_; }
    int lampIndex() const { return lampIndex_; }
    int lampLevel() const { return lampLevel_; }
    uint8_t statusAt(int64_t atUs) const;  // bit 0 lamp lit, bit 2 button pressed

    // Faults.
    void setSilent(bool on, int64_t atUs);  // answers nothing from atUs on (commands still act)
    bool silent() const { return silent_; }
    void injectGarbage(const std::vector<uint8_t>& bytes, int64_t atUs);
    // One random byte every periodUs from startUs on; 0 stops it.
    void setGarbageEvery(int64_t periodUs, int64_t startUs, uint64_t seed = 7);

    const std::vector<CommandRecord>& commands() const { return commands_; }
    PatientModel& patient() { return patient_; }
    const DeviceConfig& config() const { return cfg_; }
    void setLog(std::function<void(const LogEvent&)> log) { log_ = std::move(log); }

private:
    struct InByte {
        uint8_t byte;
        int64_t doneUs;
    };
    void process(uint8_t b, int64_t atUs);
    void finish(CommandRecord rec);
    void send(uint8_t b, int64_t atUs, bool garbage = false);
    void note(int64_t atUs, std::string text);
    void logButtonChanges(int64_t uptoUs);

    PatientModel& patient_;
    DeviceConfig cfg_;
    std::deque<InByte> in_;
    int64_t inFreeUs_ = INT64_MIN / 2;   // the host->device wire is busy until then
    int64_t outFreeUs_ = INT64_MIN / 2;  // the device->host wire is busy until then
    std::deque<OutByte> out_;

    // Command being collected.
    Command pending_ = Command::Unknown;
    size_t argsWanted_ = 0;
    std::vector<uint8_t> args_;
    int greeting_ = 0;  // greeting bytes matched so far

    bool lamp_ = false;
    int lampIndex_ = -1;
    int lampLevel_ = 0;

    bool silent_ = false;
    int64_t garbagePeriodUs_ = 0;
    int64_t nextGarbageUs_ = INT64_MAX;
    Rng garbageRng_{7};

    int64_t buttonLoggedUs_ = INT64_MIN / 2;
    std::vector<CommandRecord> commands_;
    std::function<void(const LogEvent&)> log_;
};

const char* commandName(Command c);

}  // namespace lv::sim
