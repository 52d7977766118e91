/*
 * Turns wav files and tones into sound through ALSA, or only into elapsed time on the program's
 * clock. sound() picks the sink. AlsaSound parses a file with readWav and hands the samples to
 * play, on the caller's thread for a synchronous sound or on worker_ for an asynchronous one;
 * stopAsync must end the old worker before another starts. SilentSound needs just the file's
 * duration, and RecordingSound notes the request before doing the same.
 */
#include "platform/Sound.h"

#include <QFile>
#include <QFileInfo>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace plat {

namespace {

struct WavData {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray pcm;
};

// Little-endian: bytes 44 AC 00 00 give 0xAC44, 44100. The casts to uint8_t keep a byte of 0x80 or
// more from being sign-extended where char is signed.
uint32_t le32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}
uint16_t le16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }

// Reads the format and data chunks of a PCM wav file; false for anything else.
bool readWav(const QString& path, WavData& w, bool withData) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray all = f.readAll();
    const char* p = all.constData();
    const qsizetype n = all.size();
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    qsizetype pos = 12;
    bool haveFmt = false;
    while (pos + 8 <= n) {
        uint32_t size = le32(p + pos + 4);
        qsizetype body = pos + 8;
        if (std::memcmp(p + pos, "fmt ", 4) == 0 && size >= 16 && body + 16 <= n) {
            if (le16(p + body) != 1) return false;  // PCM only
            w.channels = le16(p + body + 2);
            w.rate = int(le32(p + body + 4));
            w.bits = le16(p + body + 14);
            haveFmt = w.channels > 0 && w.rate > 0 && (w.bits == 8 || w.bits == 16);
        } else if (std::memcmp(p + pos, "data", 4) == 0 && haveFmt) {
            // A file cut short can declare more data than it holds, so the length is limited to
            // the bytes present.
            qsizetype len = std::min<qsizetype>(size, n - body);
            // Without withData only the size of pcm is meaningful; durationOf needs no more.
            if (withData) w.pcm = all.mid(body, len);
            else w.pcm.resize(len);
            return true;
        }
        // Chunks are padded to an even length: one at 12 with size 5 has its body at 20 and the
        // next header at 26.
        pos = body + size + (size & 1);
    }
    return false;
}

int durationOf(const WavData& w) {
    const int frameBytes = w.channels * w.bits / 8;
    if (frameBytes <= 0 || w.rate <= 0) return -1;
    // 176400 bytes of 16-bit stereo at 44100 Hz are 44100 frames of 4 bytes, so 1000 ms.
    return int((long long)(w.pcm.size() / frameBytes) * 1000 / w.rate);
}

// ALSA output: one stream for files (a new asynchronous sound cuts off the one playing) and
// blocking beeps.
class AlsaSound : public SoundSink {
public:
    ~AlsaSound() override { stopAsync(); }

    static bool available() {
        snd_pcm_t* h = nullptr;
        // Non-blocking, so a busy device fails here at once instead of holding up the caller.
        if (snd_pcm_open(&h, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
        snd_pcm_close(h);
        return true;
    }

    void playFile(const QString& path, bool synchronous) override {
        WavData w;
        // Comes before stopAsync, so an unreadable file leaves the sound now playing alone.
        if (!readWav(path, w, true)) return;
        stopAsync();
        if (synchronous) {
            std::atomic<bool> stop{false};
            play(w, stop);
            return;
        }
        // stopAsync left the flag true; unless it is cleared before the thread starts, play would
        // end before its first chunk.
        stop_ = false;
        worker_ = std::thread([this, w] { play(w, stop_); });
    }

    void beep(int frequencyHz, int durationMs) override {
        WavData w;
        w.channels = 1;
        w.rate = 44100;
        w.bits = 16;
        // 200 ms give 8820 frames, 17640 bytes; a negative duration gives none.
        const int frames = w.rate * std::max(durationMs, 0) / 1000;
        w.pcm.resize(frames * 2);
        auto* s = reinterpret_cast<int16_t*>(w.pcm.data());
        for (int i = 0; i < frames; ++i)
            s[i] = int16_t(8000 * std::sin(2 * M_PI * frequencyHz * i / double(w.rate)));
        std::atomic<bool> stop{false};
        if (!play(w, stop)) clock().blockFor(durationMs);  // no device after all: keep the timing
    }

private:
    // The flag goes up before the join, which would otherwise wait for the whole file. The join
    // also keeps the thread from outliving this object and lets worker_ be assigned again.
    void stopAsync() {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }

    // False means the device could not be opened or set up and nothing was played; beep then waits
    // on the clock instead.
    static bool play(const WavData& w, std::atomic<bool>& stop) {
        snd_pcm_t* h = nullptr;
        if (snd_pcm_open(&h, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
        const snd_pcm_format_t fmt = w.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        if (snd_pcm_set_params(h, fmt, SND_PCM_ACCESS_RW_INTERLEAVED, w.channels, w.rate, 1, 100000) < 0) {
            snd_pcm_close(h);
            return false;
        }
        const int frameBytes = w.channels * w.bits / 8;
        const char* p = w.pcm.constData();
        snd_pcm_uframes_t left = w.pcm.size() / frameBytes;
        const snd_pcm_uframes_t chunk = w.rate / 50;  // 20 ms, so a cut-off is prompt
        while (left > 0 && !stop) {
            snd_pcm_sframes_t n = snd_pcm_writei(h, p, std::min(left, chunk));
            // A successful recovery returns 0, so nothing is advanced and the same chunk is
            // written again.
            if (n < 0) n = snd_pcm_recover(h, int(n), 1);
            if (n < 0) break;
            p += n * frameBytes;
            left -= snd_pcm_uframes_t(n);
        }
        // Drop discards what is still queued, for a prompt cut-off; drain waits until it has been
        // heard.
        if (stop) snd_pcm_drop(h);
        else snd_pcm_drain(h);
        snd_pcm_close(h);
        return true;
    }

    std::thread worker_;
    std::atomic<bool> stop_{false};
};

// Not owned: a sink given to setSound must live as long as it is installed.
SoundSink* g_sink = nullptr;

}  // namespace

int wavDurationMs(const QString& path) {
    WavData w;
    if (!readWav(path, w, false)) return -1;
    return durationOf(w);
}

void SilentSound::playFile(const QString& path, bool synchronous) {
    if (!synchronous) return;
    int ms = wavDurationMs(path);
    if (ms > 0) clock().blockFor(ms);
}

void SilentSound::beep(int, int durationMs) {
    if (durationMs > 0) clock().blockFor(durationMs);
}

void RecordingSound::playFile(const QString& path, bool synchronous) {
    events.push_back({false, QFileInfo(path).fileName(), synchronous, 0, 0, (long long)clock().nowMs()});
    SilentSound::playFile(path, synchronous);
}

void RecordingSound::beep(int frequencyHz, int durationMs) {
    events.push_back({true, QString(), true, frequencyHz, durationMs, (long long)clock().nowMs()});
    SilentSound::beep(frequencyHz, durationMs);
}

std::unique_ptr<SoundSink> makeAlsaSound() {
    if (!AlsaSound::available()) return nullptr;
    return std::make_unique<AlsaSound>();
}

SoundSink& sound() {
    if (g_sink) return *g_sink;
    static SilentSound silent;
    // Checked before the ALSA sink is first made, so a virtual clock never opens the device.
    if (clock().isVirtual()) return silent;
    static std::unique_ptr<SoundSink> alsa = [] {
        // Without an audio device ALSA prints to stderr on every try; ask once.
        return std::getenv("LORVANE_NO_SOUND") ? nullptr : makeAlsaSound();
    }();
    return alsa ? *alsa : silent;
}

void setSound(SoundSink* s) { g_sink = s; }

}  // namespace plat
