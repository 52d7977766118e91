/*
 * Packs five settings into one byte and four 32-bit integers and reads them back by fixed offsets,
 * so the order of the appends and the reader's offsets must change together.
 */
#include "device/TestLorvaneFile.h"

#include <QFile>
#include <QSaveFile>

namespace lv {

namespace {
void put32(QByteArray& b, int32_t v) {
    // Low byte first on any host: 300 is stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) b.append(char(uint32_t(v) >> (8 * i)));
}
int32_t get32(const char* p) {
    // Without the uint8_t step, a signed char from 0x80 up would sign-extend and overwrite the
    // higher bytes.
    return int32_t(uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
                   uint32_t(uint8_t(p[3])) << 24);
}
}  // namespace

bool WriteTestLorvane(const QString& path, const ExamState& s) {
    QByteArray b;
    b.append(char(s.ledTestSchedule));
    put32(b, s.lightLevel);
    put32(b, s.centralPointValue);
    put32(b, s.smallCrossValue);
    put32(b, s.largeCrossValue);
    // Through a temporary file, so a failed write never leaves a truncated settings file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(b);
    // commit also fails after an earlier write error, so write is not checked separately.
    return f.commit();
}

bool ReadTestLorvane(const QString& path, ExamState& s) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray b = f.read(kTestLorvaneSize);
    if (b.size() < kTestLorvaneSize) return false;
    s.ledTestSchedule = uint8_t(b[0]);
    s.lightLevel = get32(b.constData() + 1);
    s.centralPointValue = get32(b.constData() + 5);
    s.smallCrossValue = get32(b.constData() + 9);
    s.largeCrossValue = get32(b.constData() + 13);
    return true;
}

}  // namespace lv
