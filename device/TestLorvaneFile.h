#pragma once
// TestLorvane.cfg: 17 bytes, little-endian, no header: the LED-test schedule, the illumination
// level and the three fixation-mark values.
#include <QString>

#include "common/ExamState.h"

namespace lv {

constexpr int kTestLorvaneSize = 17;

// Rewrites the file whole; false when it cannot be created (nothing is written then).
bool WriteTestLorvane(const QString& path, const ExamState& s);
// Reads the fields of a file of at least 17 bytes into s; false otherwise (s unchanged).
bool ReadTestLorvane(const QString& path, ExamState& s);

}  // namespace lv
