/*
 * Turns one eye's point results into the archive's text and back. Going out, each point is folded
 * into one number, the numbers are strung together and the string is cut into columns; coming
 * back, the columns must already be joined into one string. Encoding takes the examined flags as
 * they stand, so clearing the unsaved points shows in the text only if it runs first. Encoding
 * also changes the set it is given when the eye is unfinished.
 */
#include "archive/ResultText.h"

#include <cstdio>

#include "common/PointGrid.h"

namespace lv {

// Each field is masked to its width before it is shifted, so none reaches its neighbour. Examined
// 1, class 2, value 20 and reaction time 300 give 1 + 4 + 640 + (300 + 2048) * 2048 = 4809349. The
// marker keeps results between 4194304 and 8388607, seven digits each, so the tokens all have the
// same width.
uint32_t packPointResult(const PointResult& p) {
    const uint32_t examined = p.examined & 1u;
    const uint32_t cls = p.resultClass & 15u;
    const uint32_t value = static_cast<uint16_t>(p.value6) & 63u;
    const uint32_t reaction = (static_cast<uint16_t>(p.reactionTime) & 2047u) | 2048u;
    return examined | (cls << 1) | (value << 5) | (reaction << 11);
}

QString encodeResultText(ResultSet& set, bool eyeComplete) {
    QString text;
    text.reserve(kResultTextLength);
    text += QLatin1Char('\'');
    char token[16];
    for (PointResult& p : set) {
        if (!eyeComplete) p.resultClass = 0;
        std::snprintf(token, sizeof token, "%8u+", static_cast<unsigned>(packPointResult(p)));
        text += QLatin1String(token);
    }
    return text;
}

std::array<QString, kResultTextPieces> splitResultText(const QString& text) {
    std::array<QString, kResultTextPieces> pieces;
    // The cuts ignore token borders: the second piece ends with the first character of a token, so
    // a piece cannot be decoded alone. A full text leaves 26 characters for the last piece.
    for (int k = 0; k < kResultTextPieces; ++k) {
        pieces[k] = text.mid(k * kResultTextPieceWidth, kResultTextPieceWidth);
        if (pieces[k].isEmpty()) pieces[k] = QStringLiteral(" ");
    }
    return pieces;
}

namespace {

// Blanks and control characters, as the reader trims them.
bool isTrimmed(QChar c) {
    return c.unicode() <= 0x20;
}

void trimInPlace(QStringView& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    s = s.mid(b, e - b);
}

// A decimal integer of 32 bits with an optional sign.
bool parseDecimal(QStringView s, int32_t& out) {
    if (s.isEmpty()) return false;
    qsizetype i = 0;
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        ++i;
    }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        // Testing inside the loop stops v from overflowing on a long run of digits. The bound lets
        // 2147483648 through because it is valid with a minus sign; the check after the loop
        // rejects it without one.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

DecodeOutcome decodeResultText(const QString& text, ResultSet& set) {
    DecodeOutcome out;
    QStringView rest(text);
    if (!rest.isEmpty() && rest[0] != u' ') rest = rest.mid(1);  // the leading apostrophe
    for (PointResult& p : set) {
        p.examined = 0;
        p.resultClass = 0;
        p.value6 = 0;
        p.reactionTime = 0;
    }
    while (out.decoded < kPoints) {
        trimInPlace(rest);
        if (rest.isEmpty()) break;
        const qsizetype plus = rest.indexOf(u'+');
        // The last token may lack its plus sign. Blanks after the final plus are trimmed and end
        // the loop, but an empty token between two plus signs fails.
        QStringView token = plus < 0 ? rest : rest.left(plus);
        rest = plus < 0 ? QStringView() : rest.mid(plus + 1);
        trimInPlace(token);
        int32_t v = 0;
        if (!parseDecimal(token, v)) {
            // Points before the bad token stay filled and the later ones stay zeroed.
            out.ok = false;
            return out;
        }
        const uint32_t u = static_cast<uint32_t>(v);
        PointResult& p = set[out.decoded++];
        p.examined = u & 1u;
        p.resultClass = (u >> 1) & 15u;
        p.value6 = static_cast<int16_t>((u >> 5) & 63u);
        p.reactionTime = static_cast<int16_t>((u >> 11) & 2047u);
        if (p.examined) out.complete = true;
    }
    return out;
}

void clearUnsavedPoints(uint8_t deviceType, ResultSet& od, ResultSet& os) {
    // The short device stores quadrant 0's flag in the other quadrants too.
    const bool fromFirstQuadrant = deviceType != kDeviceFull;
    for (auto [s, eye] : {std::pair{&od, kEyeOD}, std::pair{&os, kEyeOS}})
        for (int slot = 0; slot < kSlotsPerQuadrant; ++slot) {
            // Read before the inner loop, because its first pass may clear quadrant 0's own flag
            // while the other quadrants still need the stored value.
            const uint8_t first = (*s)[pointIndex(0, slot)].examined;
            for (int q = 0; q < 4; ++q) {
                uint8_t& examined = (*s)[pointIndex(q, slot)].examined;
                if (fromFirstQuadrant) examined = first;
                if (!deviceHasPosition(deviceType, SlotUse::Stored, eye, pointIndex(q, slot))) examined = 0;
            }
        }
}

QString EncodeResults(const ExamState& state, StoredResults& stored, uint8_t eye) {
    const bool complete = eye == kEyeOD ? state.odComplete != 0 : state.osComplete != 0;
    return encodeResultText(stored.of(state.deviceType, eye), complete);
}

void ClearUnsavedPoints(const ExamState& state, StoredResults& stored) {
    clearUnsavedPoints(state.deviceType, stored.of(state.deviceType, kEyeOD), stored.of(state.deviceType, kEyeOS));
}

}  // namespace lv
