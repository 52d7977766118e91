// Writes the program's shipped working folder: every configuration file with its default contents
// and an identical ".cpy" backup, the port file naming COM1, and short tones for the sound files.
// The method menu and the default method name the methods the shipped archive holds.
// Usage: lorvane-workdir <folder>
#include "common/Cp1251.h"
#include "config/ConfigFiles.h"
#include "methods/ShippedMethods.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "lorvane-workdir: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

// The installer's two lines, COM number d for both device types.
QByteArray portFile(char d) {
    std::string s = cp1251::encode(QStringLiteral("Номер порта для полного Лорвейна = "));
    s += d;
    s += "\r\n";
    s += cp1251::encode(QStringLiteral("Номер порта для сокращённого Лорвейна = "));
    s += d;
    s += "\r\n";
    return QByteArray(s.data(), qsizetype(s.size()));
}

void le(QByteArray& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.append(char(uint8_t(v >> (8 * i))));
}

// 16-bit mono PCM, a sine tone with short fades so it does not click.
QByteArray tone(double hz, int ms) {
    const int rate = 22050;
    const int n = rate * ms / 1000;
    const int fade = rate / 100;
    QByteArray pcm;
    for (int i = 0; i < n; ++i) {
        double a = 0.4;
        if (i < fade) a *= double(i) / fade;
        if (n - i < fade) a *= double(n - i) / fade;
        const auto v = int16_t(std::lround(32767.0 * a * std::sin(2.0 * M_PI * hz * i / rate)));
        le(pcm, uint16_t(v), 2);
    }
    QByteArray w("RIFF");
    le(w, uint32_t(36 + pcm.size()), 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);         // PCM
    le(w, 1, 2);         // mono
    le(w, rate, 4);
    le(w, rate * 2, 4);  // bytes per second
    le(w, 2, 2);         // block align
    le(w, 16, 2);        // bits per sample
    w += "data";
    le(w, uint32_t(pcm.size()), 4);
    return w + pcm;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lorvane-workdir <folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "lorvane-workdir: cannot create %s\n", argv[1]);
        return 1;
    }
    using namespace lv::cfg;

    // The values the program itself takes when a file gives none.
    lv::ExamState s;
    WindowsSetting w;
    setWindowsSettingDefaults(s, w);
    s.userTimeMs = 0;
    s.ledTestSchedule = 1;  // once a day
    s.lightLevel = 40;
    s.centralPointValue = 5000;
    s.smallCrossValue = 5000;
    s.largeCrossValue = 5000;
    s.displayMode = 0;
    s.printReaction = 1;
    setLorvaneDefaults(s);
    s.deviceType = 0;
    s.cfgSpare = 0;
    s.eyeOrder = 0;
    // The nine buttons name the shipped methods of the archive; the central field is the default.
    const lv::MethodMenuSlots menu = lv::shippedMenu();
    lv::shippedDefaultChoice(menu, s);

    bool ok = true;
    auto check = [&](const WriteResult& r) {
        if (!r.ok) {
            std::fprintf(stderr, "lorvane-workdir: %s\n", qPrintable(r.message()));
            ok = false;
        }
    };
    check(writeActivMeasurment(s, dir));
    check(writeCurrentDate(zeroDate(), dir));
    check(writeDefineEye(s, dir));
    check(writeMenuMeasurment(menu, dir));
    check(writeLorvane(s, dir));
    check(writeScrInfo(s, dir));
    check(writeTestLorvane(s, dir));
    check(writeTimeSizeStimuls(2, s, dir));
    check(writeWindowsSetting(s, w, dir));
    ok = writeFile(pathOf(kNumberComPort, dir), portFile('1')) && ok;
    // Files the program only restores: shipped empty.
    for (const char* name : {kMeasurment, kPointEyeOD, kPointEyeOS, kTimeActivMeasurment})
        ok = writeFile(pathOf(name, dir), QByteArray()) && ok;

    for (const char* name : kAllFiles) {
        QFile f(pathOf(name, dir));
        if (!f.open(QIODevice::ReadOnly)) {
            ok = false;
            continue;
        }
        ok = writeFile(pathOf(backupName(name), dir), f.readAll()) && ok;
    }

    const struct { const char* name; double hz; int ms; } sounds[] = {
        {"Starting.wav", 660, 400},
        {"Finished.wav", 440, 600},
        {"Windows XP - динь.wav", 2000, 150},
        {"Windows XP - всплывающее сообщение.wav", 1700, 200},
        {"Windows XP - критическая ошибка.wav", 300, 400},
    };
    for (const auto& snd : sounds)
        ok = writeFile(QDir(dir).filePath(QString::fromUtf8(snd.name)), tone(snd.hz, snd.ms)) && ok;
    return ok ? 0 : 1;
}
