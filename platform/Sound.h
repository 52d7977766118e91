#pragma once
// Sounds: a wav file played synchronously or asynchronously (a new asynchronous sound cuts off the
// one playing) and a beep that blocks for its duration.
#include <QString>
#include <memory>
#include <vector>

namespace plat {

class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void playFile(const QString& path, bool synchronous) = 0;
    virtual void beep(int frequencyHz, int durationMs) = 0;
};

// The program's sink: ALSA when a device opens, else silent.
SoundSink& sound();
void setSound(SoundSink* s);  // nullptr restores the default

// Duration of a PCM wav file in ms, or -1 when it cannot be read.
int wavDurationMs(const QString& path);

// No device: a synchronous sound or a beep still takes its time on the program's clock.
class SilentSound : public SoundSink {
public:
    void playFile(const QString& path, bool synchronous) override;
    void beep(int frequencyHz, int durationMs) override;
};

// Test sink: records what was asked, and blocks the clock as a real one would.
class RecordingSound : public SilentSound {
public:
    struct Event {
        bool isBeep;
        QString file;  // file name for a play
        bool synchronous;
        int frequencyHz, durationMs;
        long long atMs;
    };
    void playFile(const QString& path, bool synchronous) override;
    void beep(int frequencyHz, int durationMs) override;
    std::vector<Event> events;
};

std::unique_ptr<SoundSink> makeAlsaSound();  // nullptr when no audio device opens

}  // namespace plat
