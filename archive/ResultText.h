#pragma once
// One eye's point results as the archive stores them: "'" then, for each of the 312 points in grid
// order, the packed result as "%8u" followed by "+" (2809 characters), cut into twelve columns of
// 253 characters. Also the clearing of points that are never stored as examined.
#include "common/ExamState.h"

#include <QString>
#include <array>
#include <cstdint>

namespace lv {

constexpr int kResultTextLength = 1 + kPoints * 9;  // 2809
constexpr int kResultTextPieces = 12;
constexpr int kResultTextPieceWidth = 253;

// The stored result arrays of the last finished examination, by device type and eye.
struct StoredResults {
    ResultSet& fullOD;
    ResultSet& fullOS;
    ResultSet& shortOD;
    ResultSet& shortOS;
    ResultSet& of(uint8_t deviceType, uint8_t eye) {
        if (deviceType == kDeviceFull) return eye == kEyeOD ? fullOD : fullOS;
        return eye == kEyeOD ? shortOD : shortOS;
    }
};

// Bit 0 examined, 1..4 class, 5..10 the 6-bit value, 11..21 reaction time, 22 the marker.
// The reaction time is kept to its 11 bits: a value outside 0..2047 must not spill into the
// marker or above it.
uint32_t packPointResult(const PointResult& p);

// The text of one set; when the eye is not complete every class is first set to 0 in the set.
QString encodeResultText(ResultSet& set, bool eyeComplete);

// The twelve column values: 253 characters each, the last one short, a single blank for a piece
// that is empty. Characters past 12 x 253 are not stored.
std::array<QString, kResultTextPieces> splitResultText(const QString& text);

struct DecodeOutcome {
    bool ok = true;          // false: a token was not a decimal number; decoding stopped there
    bool complete = false;   // some decoded point has its examined flag
    int decoded = 0;         // points filled from the text
};
// Reads a joined text back into a set: examined, class, value and reaction time of each point
// are zeroed first, then filled token by token; tokens past the 312th are ignored.
DecodeOutcome decodeResultText(const QString& text, ResultSet& set);

// The examined flag of points that are never stored as examined, for the device type.
void clearUnsavedPoints(uint8_t deviceType, ResultSet& od, ResultSet& os);

// The main window's operations on its live records.
QString EncodeResults(const ExamState& state, StoredResults& stored, uint8_t eye);
void ClearUnsavedPoints(const ExamState& state, StoredResults& stored);

}  // namespace lv
