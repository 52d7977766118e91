// The stored form of one eye's results: tokens, length and pieces, the reader, and the points
// that are never stored as examined.
#include "archive/ResultText.h"
#include "common/PointGrid.h"

#include <gtest/gtest.h>
#include <set>

using namespace lv;

namespace {

PointResult point(int examined, int cls, int rt, int value6 = 0) {
    PointResult p;
    p.examined = static_cast<uint8_t>(examined);
    p.resultClass = static_cast<uint8_t>(cls);
    p.reactionTime = static_cast<int16_t>(rt);
    p.value6 = static_cast<int16_t>(value6);
    return p;
}

QString token(const QString& text, int index) {
    return text.mid(1 + 9 * index, 9);
}

}  // namespace

TEST(ResultText, TokensLengthAndPieces) {
    const struct { PointResult p; const char* token; } cases[] = {
        {point(1, 1, 0), " 4194307+"},
        {point(1, 4, 0), " 4194313+"},
        {point(0, 0, 2000), " 8290304+"},
        {point(0, 4, 2000), " 8290312+"},
        {point(1, 1, 2000), " 8290307+"},
        {point(1, 15, 2047, 63), " 8388607+"},
    };
    ResultSet set{};
    for (int i = 0; i < kPoints; ++i) set[i] = cases[i % std::size(cases)].p;
    const QString text = encodeResultText(set, true);
    ASSERT_EQ(text.size(), 2809);
    EXPECT_EQ(text[0], QLatin1Char('\''));
    for (size_t c = 0; c < std::size(cases); ++c) EXPECT_EQ(token(text, int(c)), QLatin1String(cases[c].token)) << c;

    const auto pieces = splitResultText(text);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(pieces[k].size(), 253) << k;
    EXPECT_EQ(pieces[11].size(), 26);
    QString joined;
    for (const QString& p : pieces) joined += p;
    EXPECT_EQ(joined, text);
    // A short text leaves blanks, never empty columns; past 12 x 253 nothing is kept.
    const auto shortPieces = splitResultText(QStringLiteral("'"));
    EXPECT_EQ(shortPieces[0], QStringLiteral("'"));
    for (int k = 1; k < 12; ++k) EXPECT_EQ(shortPieces[k], QStringLiteral(" "));
    EXPECT_EQ(splitResultText(QString(4000, QLatin1Char('x')))[11].size(), 253);
}

TEST(ResultText, IncompleteEyeStoresClassZeroAndKeepsOtherFields) {
    ResultSet set{};
    for (int i = 0; i < kPoints; ++i) set[i] = point(i % 2, 1 + i % 4, i % 3 ? 2000 : 0, i % 64);
    const ResultSet before = set;
    const QString text = encodeResultText(set, false);
    for (int i = 0; i < kPoints; ++i) {
        EXPECT_EQ(set[i].resultClass, 0) << i;
        EXPECT_EQ(set[i].examined, before[i].examined);
        EXPECT_EQ(set[i].value6, before[i].value6);
        EXPECT_EQ(set[i].reactionTime, before[i].reactionTime);
        const uint32_t v = token(text, i).chopped(1).trimmed().toUInt();
        EXPECT_EQ((v >> 1) & 15u, 0u) << i;
    }
}

// A reaction time outside 0..2047 used to spill into the marker bit and above.
TEST(ResultText, ReactionTimeStaysInItsElevenBits) {
    for (int rt : {0, 1, 2000, 2047, 2048, 4095, 4096, 32767, -1, -32768}) {
        ResultSet set{};
        set[0] = point(1, 3, rt, 5);
        const QString text = encodeResultText(set, true);
        ASSERT_EQ(text.size(), 2809) << rt;
        const uint32_t v = token(text, 0).chopped(1).trimmed().toUInt();
        EXPECT_EQ(v >> 22, 1u) << rt;  // marker set, bits 23.. clear
        EXPECT_EQ((v >> 11) & 2047u, static_cast<uint32_t>(static_cast<uint16_t>(rt) & 2047u)) << rt;
        ResultSet back{};
        ASSERT_TRUE(decodeResultText(text, back).ok);
        EXPECT_EQ(back[0].examined, 1);
        EXPECT_EQ(back[0].resultClass, 3);
        EXPECT_EQ(back[0].value6, 5);
    }
}

TEST(ResultText, ReaderRoundTripAndEdgeCases) {
    ResultSet set{};
    for (int i = 0; i < kPoints; ++i) set[i] = point((i * 5) % 3 == 0, i % 5, (i * 131) % 2048, (i * 7) % 64);
    const QString text = encodeResultText(set, true);
    ResultSet back{};
    for (PointResult& p : back) p.presented = 9;
    DecodeOutcome r = decodeResultText(text, back);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.decoded, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        EXPECT_EQ(back[i].examined, set[i].examined) << i;
        EXPECT_EQ(back[i].resultClass, set[i].resultClass) << i;
        EXPECT_EQ(back[i].value6, set[i].value6) << i;
        EXPECT_EQ(back[i].reactionTime, set[i].reactionTime) << i;
        EXPECT_EQ(back[i].presented, 9) << i;  // not stored, left alone
    }

    // More than 312 tokens: the rest is ignored. Fewer: the remaining points read as zero.
    r = decodeResultText(text + QStringLiteral(" 4194307+ 4194307+"), back);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.decoded, kPoints);
    r = decodeResultText(QStringLiteral("' 8290307+       0+"), back);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.decoded, 2);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(back[0].examined, 1);
    EXPECT_EQ(back[0].resultClass, 1);
    EXPECT_EQ(back[0].reactionTime, 2000);
    EXPECT_EQ(back[1].examined, 0);
    EXPECT_EQ(back[1].reactionTime, 0);
    EXPECT_EQ(back[2].resultClass, 0);
    EXPECT_EQ(back[311].reactionTime, 0);

    // Nothing examined: the eye is not complete. A text starting with a blank keeps it.
    r = decodeResultText(QStringLiteral(" 8290304+ 8290312+"), back);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.decoded, 2);
    EXPECT_EQ(back[1].resultClass, 4);
    EXPECT_TRUE(decodeResultText(QString(), back).ok);

    // A token that is no number stops the reading; what came before stays.
    r = decodeResultText(QStringLiteral("' 4194313+ 41x4313+ 4194307+"), back);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.decoded, 1);
    EXPECT_EQ(back[0].resultClass, 4);
    EXPECT_EQ(back[1].resultClass, 0);
}

// Only the positions the result text keeps for the device type stay examined; the short device
// takes every quadrant's flag from quadrant 0.
TEST(ResultText, ClearUnsavedPointsKeepsTheStoredPositionsOfEachDeviceType) {
    for (uint8_t type : {kDeviceFull, kDeviceShort}) {
        SCOPED_TRACE(int(type));
        ResultSet od{}, os{};
        for (int i = 0; i < kPoints; ++i) od[i].examined = os[i].examined = 1;
        od[pointIndex(1, 10)].examined = 0;
        os[pointIndex(0, 10)].examined = 0;
        clearUnsavedPoints(type, od, os);
        for (int i = 0; i < kPoints; ++i) {
            const bool odCleared = type == kDeviceFull && i == pointIndex(1, 10);
            const bool osCleared = i == pointIndex(0, 10) || (type == kDeviceShort && slotOf(i) == 10);
            EXPECT_EQ(od[i].examined, !odCleared && deviceHasPosition(type, SlotUse::Stored, kEyeOD, i)) << i;
            EXPECT_EQ(os[i].examined, !osCleared && deviceHasPosition(type, SlotUse::Stored, kEyeOS, i)) << i;
        }
    }
}

TEST(ResultText, EncodeResultsPicksTheDeviceTypesArray) {
    ResultSet fod{}, fos{}, sod{}, sos{};
    sod[0] = point(1, 2, 0);
    fod[0] = point(1, 4, 0);
    StoredResults stored{fod, fos, sod, sos};
    ExamState s;
    s.deviceType = kDeviceShort;
    s.odComplete = 1;
    EXPECT_EQ(token(EncodeResults(s, stored, kEyeOD), 0), QStringLiteral(" 4194309+"));
    s.deviceType = kDeviceFull;
    EXPECT_EQ(token(EncodeResults(s, stored, kEyeOD), 0), QStringLiteral(" 4194313+"));
    // The left eye is not complete: its array loses its classes.
    fos[5] = point(1, 3, 0);
    EncodeResults(s, stored, kEyeOS);
    EXPECT_EQ(fos[5].resultClass, 0);
    EXPECT_EQ(fos[5].examined, 1);
}
