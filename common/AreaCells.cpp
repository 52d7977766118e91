/*
 * Turns text rows that describe the area cells into tables of tokens, and the tokens into pixel
 * polygons. The built-in rows are parsed and checked on the first request for a table: the right
 * eye first, the left eye as its mirror image with exceptions, then the printed tables as copies
 * with their own changes. To draw, a caller picks a table by display and eye, fills the radii from
 * ring diameters or from a chart radius, and builds each polygon from these and the normal-field
 * outline. Tokens hold radius indexes, not lengths, so one table serves charts of different sizes.
 */
#include "common/AreaCells.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace lv {

namespace {

// The numbering is relied on elsewhere: parseRow's list of names, the sign tables in
// buildCellPolygon and the exclusive or in mirrorQuadrant use the same order.
enum Q : uint8_t { UL = 0, UR = 1, LR = 2, LL = 3 };

// The right eye's cells in the chart's own notation: position, quadrants, vertex count, vertices.
// R(k) is ring k, M(a,b) the boundary between rings a and b, C the centre, r@a a vertex at local
// angle a, O(a1..a2) a run of outline points from local angle a1 to a2.
const char* const kRightEyeRows[] = {
    "0  |UL UR LR LL|5 |M(20,21)@0 M(19,20)@0 M(19,20)@18.75 M(19,20)@30 M(20,21)@30",
    "1  |UL UR LR LL|5 |C M(20,21)@0 M(20,21)@30 M(20,21)@60 M(20,21)@90",
    "2  |UL UR LR LL|5 |M(20,21)@90 M(20,21)@60 M(18,19)@60 M(18,19)@75 M(18,19)@90",
    "3  |UL UR LR LL|4 |M(18,19)@90 M(18,19)@75 R(17)@75 R(17)@90",
    "4  |UL UR LR LL|4 |R(17)@90 R(17)@75 M(13,14)@75 M(13,14)@90",
    "5  |UL UR LR LL|4 |M(12,13)@90 M(12,13)@75 M(11,12)@75 M(11,12)@90",
    "6  |UL UR LR LL|4 |M(9,10)@90 M(9,10)@75 M(8,9)@75 M(8,9)@90",
    "7  |UL         |33|M(8,9)@75 O(75..90) M(8,9)@90",
    "7  |UR LR LL   |5 |M(8,9)@90 M(8,9)@75 M(8,9)@67.5 R(7)@67.5 R(7)@90",
    "8  |UR LL      |48|R(7)@90 O(90..67.5) R(7)@67.5",
    "8  |LR         |4 |R(7)@90 R(7)@67.5 R(5)@67.5 R(5)@90",
    "9  |UL UR LR LL|6 |M(11,12)@90 M(11,12)@75 M(11,12)@67.5 M(9,10)@67.5 M(9,10)@75 M(9,10)@90",
    "10 |UL UR LR LL|6 |M(13,14)@90 M(13,14)@75 M(13,14)@60 M(12,13)@60 M(12,13)@75 M(12,13)@90",
    "11 |UL UR LR LL|4 |R(17)@75 R(17)@60 M(13,14)@60 M(13,14)@75",
    "12 |UL UR LR LL|6 |M(12,13)@75 M(12,13)@67.5 M(12,13)@60 M(11,12)@60 M(11,12)@67.5 M(11,12)@75",
    "13 |UL         |34|M(9,10)@60 O(60..75) M(9,10)@75 M(9,10)@67.5",
    "13 |UR LR LL   |6 |M(9,10)@75 M(9,10)@67.5 M(9,10)@60 M(8,9)@60 M(8,9)@67.5 M(8,9)@75",
    "14 |UR LL      |34|M(8,9)@67.5 O(67.5..52.5) M(8,9)@52.5 M(8,9)@60",
    "14 |LR         |5 |M(8,9)@67.5 M(8,9)@60 M(8,9)@52.5 R(5)@52.5 R(5)@67.5",
    "15 |UL UR LR LL|6 |M(11,12)@67.5 M(11,12)@60 M(11,12)@52.5 M(9,10)@52.5 M(9,10)@60 M(9,10)@67.5",
    "16 |UL UR LR LL|6 |M(18,19)@75 M(18,19)@60 M(18,19)@45 R(17)@45 R(17)@60 R(17)@75",
    "17 |UL UR LR LL|4 |M(20,21)@30 M(19,20)@30 M(19,20)@60 M(20,21)@60",
    "18 |UL UR LR LL|5 |M(19,20)@30 M(18,19)@30 M(18,19)@45 M(18,19)@60 M(19,20)@60",
    "19 |UL UR LR LL|6 |R(17)@60 R(17)@45 R(17)@30 M(14,16)@30 M(14,16)@45 M(14,16)@60",
    "20 |UL UR LR LL|4 |M(14,16)@60 M(14,16)@45 M(13,14)@45 M(13,14)@60",
    "21 |UL UR LR LL|6 |M(13,14)@60 M(13,14)@45 M(13,14)@30 M(12,13)@30 M(12,13)@45 M(12,13)@60",
    "22 |UL UR LR LL|5 |M(12,13)@60 M(12,13)@45 M(11,12)@45 M(11,12)@52.5 M(11,12)@60",
    "23 |UL UR LR LL|6 |M(11,12)@52.5 M(11,12)@45 M(11,12)@37.5 M(9,10)@37.5 M(9,10)@45 M(9,10)@52.5",
    "24 |UL UR LR LL|6 |M(9,10)@60 M(9,10)@52.5 M(9,10)@45 M(8,9)@45 M(8,9)@52.5 M(8,9)@60",
    "25 |UL         |49|M(8,9)@37.5 O(37.5..60) M(8,9)@60 M(8,9)@45",
    "25 |UR LR      |6 |M(8,9)@52.5 M(8,9)@45 M(8,9)@37.5 R(6)@37.5 R(6)@45 R(6)@52.5",
    "25 |LL         |34|M(8,9)@52.5 O(52.5..37.5) M(8,9)@37.5 M(8,9)@45",
    "26 |UR         |33|R(6)@52.5 O(52.5..37.5) R(6)@37.5",
    "26 |LR         |4 |R(6)@52.5 R(6)@37.5 R(2)@37.5 R(2)@52.5",
    "27 |UL UR LR LL|6 |M(9,10)@45 M(9,10)@37.5 M(9,10)@22.5 M(8,9)@22.5 M(8,9)@37.5 M(8,9)@45",
    "28 |UL UR LR LL|4 |M(12,13)@45 M(12,13)@30 M(11,12)@30 M(11,12)@45",
    "29 |UL UR LR LL|4 |M(14,16)@45 M(14,16)@30 M(13,14)@30 M(13,14)@45",
    "30 |UL UR LR LL|6 |M(18,19)@45 M(18,19)@30 M(18,19)@18.75 R(17)@18.75 R(17)@30 R(17)@45",
    "31 |UL UR LR LL|4 |R(17)@18.75 M(12,13)@18.75 M(12,13)@30 R(17)@30",
    "32 |UL UR LR LL|6 |M(12,13)@30 M(12,13)@18.75 M(12,13)@7.5 M(11,12)@7.5 M(11,12)@22.5 M(11,12)@30",
    "33 |UL UR LR LL|5 |M(11,12)@37.5 M(11,12)@30 M(11,12)@22.5 M(9,10)@22.5 M(9,10)@37.5",
    "34 |UL         |33|M(8,9)@22.5 O(22.5..37.5) M(8,9)@37.5",
    "34 |UR LR      |4 |M(8,9)@37.5 M(8,9)@22.5 R(6)@22.5 R(6)@37.5",
    "34 |LL         |33|M(8,9)@37.5 O(37.5..22.5) M(8,9)@22.5",
    "35 |UR         |33|R(6)@37.5 O(37.5..22.5) R(6)@22.5",
    "35 |LR         |33|R(6)@22.5 O(22.5..37.5) R(6)@37.5",
    "36 |UR         |33|R(5)@22.5 O(22.5..7.5) R(5)@7.5",
    "36 |LR         |33|R(5)@7.5 O(7.5..22.5) R(5)@22.5",
    "37 |UR LR      |4 |R(8)@7.5 R(5)@7.5 R(5)@22.5 R(8)@22.5",
    "38 |UR         |18|R(2)@7.5 O(7.5..0) R(2)@0",
    "38 |LR         |18|R(2)@0 O(0..7.5) R(2)@7.5",
    "39 |UL         |33|R(10)@7.5 O(7.5..22.5) R(10)@22.5",
    "39 |UR LR      |4 |R(10)@7.5 R(8)@7.5 R(8)@22.5 R(10)@22.5",
    "39 |LL         |33|R(10)@22.5 O(22.5..7.5) R(10)@7.5",
    "40 |UL UR LR LL|4 |M(11,12)@7.5 R(10)@7.5 R(10)@22.5 M(11,12)@22.5",
    "41 |UL UR LR LL|5 |M(19,20)@0 M(18,19)@0 M(18,19)@18.75 M(18,19)@30 M(19,20)@30",
    "42 |UL UR LR LL|4 |M(18,19)@0 R(16)@0 R(16)@18.75 M(18,19)@18.75",
    "43 |UL UR LR LL|4 |R(16)@0 M(13,14)@0 M(13,14)@18.75 R(16)@18.75",
    "44 |UL UR LR LL|5 |M(13,14)@0 M(12,13)@0 M(12,13)@7.5 M(12,13)@18.75 M(13,14)@18.75",
    "45 |UL UR LR LL|4 |M(12,13)@0 R(11)@0 R(11)@7.5 M(12,13)@7.5",
    "46 |UL UR LR LL|4 |R(11)@0 M(9,10)@0 M(9,10)@7.5 R(11)@7.5",
    "47 |UL UR LR LL|4 |M(9,10)@0 M(8,9)@0 M(8,9)@7.5 M(9,10)@7.5",
    "48 |UL         |18|M(8,9)@0 O(0..7.5) M(8,9)@7.5",
    "48 |UR LR      |4 |M(8,9)@0 R(6)@0 R(6)@7.5 M(8,9)@7.5",
    "48 |LL         |18|M(8,9)@7.5 O(7.5..0) M(8,9)@0",
    "49 |UR LR      |4 |R(6)@0 R(2)@0 R(2)@7.5 R(6)@7.5",
    "50 |LR         |33|R(5)@52.5 O(52.5..67.5) R(5)@67.5",
    "51 |LR         |48|R(5)@67.5 O(67.5..90) R(5)@90",
    "52 |LR         |33|R(2)@37.5 O(37.5..52.5) R(2)@52.5",
};

// The left eye's cells that do not follow the mirror rule; their runs are on the left eye's outline.
const char* const kLeftEyeExceptions[] = {
    "7  |UR|33|M(8,9)@90 M(8,9)@75 O(75.5..90) R(7)@90",
    "13 |UR|35|M(9,10)@75 M(9,10)@67.5 M(9,10)@60 O(60.5..75.5) M(8,9)@75",
    "25 |UR|50|M(8,9)@60 M(8,9)@45 M(8,9)@37.5 O(38..60.5) R(7)@60",
    "34 |UR|34|M(8,9)@37.5 M(8,9)@22.5 O(23..38) M(8,9)@37.5",
    "39 |UR|34|R(10)@7.5 R(8)@7.5 O(8..23) R(10)@22.5",
    "48 |UR|19|M(8,9)@0 R(6)@0 O(0.5..8) M(8,9)@7.5",
    "26 |LR|4 |R(6)@52.5 R(6)@37.5 R(2)@37.5 R(2)@52.5",
};

// Where the printed area map of the full layout differs from the screen: its left eye has no cell
// at lower right 26, and its upper right 48 runs straight from the boundary onto the outline,
// without the screen's spike out to ring 6.
const char* const kPrintFullLeftEyeRows[] = {
    "26 |LR|0 |",
    "48 |UR|18|M(8,9)@0 O(0.5..8) M(8,9)@7.5",
};

// Outline point number of local angle a in quadrant q. The right eye's outline starts left of the
// centre, the left eye's right of it; both run counter-clockwise on the chart.
int runIndex(uint8_t eye, int q, double a) {
    // The outline has two points per degree and each quadrant covers 180 steps. For the right eye
    // the numbers rise through UL, UR, LR, LL, for the left eye through UR, UL, LL, LR, so the
    // formula alternates between rising and falling with the local angle. Right eye, UR, 67.5
    // degrees: 360 - 135 = 225. Left eye, UR, 75.5 degrees: 151.
    double k = 0;
    if (eye == kEyeOD) {
        switch (q) {
        case UL: k = 2 * a; break;
        case UR: k = 360 - 2 * a; break;
        case LR: k = 360 + 2 * a; break;
        default: k = 720 - 2 * a; break;
        }
    } else {
        switch (q) {
        case UL: k = 360 - 2 * a; break;
        case UR: k = 2 * a; break;
        case LR: k = 720 - 2 * a; break;
        default: k = 360 + 2 * a; break;
        }
    }
    return static_cast<int>(std::lround(k));
}

[[noreturn]] void badRow(const QString& row, const char* why) {
    throw std::logic_error(QStringLiteral("area cell row \"%1\": %2").arg(row, why).toStdString());
}

// The pair must be written in ascending order as listed. An unknown pair gives kCellRadiusCount,
// which callers treat as "no such radius".
uint8_t boundaryOf(int a, int b) {
    static const struct { int a, b; uint8_t r; } kPairs[] = {
        {20, 21, kCellB20_21}, {19, 20, kCellB19_20}, {18, 19, kCellB18_19},
        {14, 16, kCellB14_16}, {13, 14, kCellB13_14}, {12, 13, kCellB12_13},
        {11, 12, kCellB11_12}, {9, 10, kCellB9_10},   {8, 9, kCellB8_9},
    };
    for (const auto& p : kPairs)
        if (p.a == a && p.b == b) return p.r;
    return kCellRadiusCount;
}

// R(k) or Rk is ring k; M(a,b) or Ba/b the boundary between rings a and b.
uint8_t radiusOf(const QString& term) {
    // Two spellings are accepted: the one used in the rows, and the shorter one that
    // cellRadiusName writes. A term that fits neither pattern, or a ring number of kRings or more,
    // yields kCellRadiusCount.
    static const QRegularExpression ring(QStringLiteral("^R\\(?(\\d+)\\)?$"));
    static const QRegularExpression boundary(QStringLiteral("^(?:M\\((\\d+),(\\d+)\\)|B(\\d+)/(\\d+))$"));
    if (const auto m = ring.match(term); m.hasMatch()) {
        const int k = m.captured(1).toInt();
        return k < kRings ? static_cast<uint8_t>(kCellR0 + k) : static_cast<uint8_t>(kCellRadiusCount);
    }
    if (const auto m = boundary.match(term); m.hasMatch()) {
        // Only one alternative of the pattern can match, and the groups of the other stay empty.
        // "M(8,9)" fills groups 1 and 2, "B8/9" fills groups 3 and 4.
        const bool paren = !m.captured(1).isEmpty();
        return boundaryOf(m.captured(paren ? 1 : 3).toInt(), m.captured(paren ? 2 : 4).toInt());
    }
    return kCellRadiusCount;
}

// One row split into its fields, not yet tied to an eye. The count is the number written in the
// row; cellFromTokens compares it with the vertices the tokens really produce.
struct ParsedRow {
    int position = 0;
    std::vector<int> quadrants;
    int count = 0;
    QStringList tokens;
};

ParsedRow parseRow(const char* text) {
    const QString row = QString::fromLatin1(text);
    // Empty fields are kept by this split, so a row such as "26 |LR|0 |" still has four parts. It
    // gives a count of 0 and no tokens, which becomes an empty cell.
    const QStringList parts = row.split(QLatin1Char('|'));
    if (parts.size() != 4) badRow(row, "four fields expected");
    ParsedRow out;
    out.position = parts[0].trimmed().toInt();
    // One row can serve several quadrants: "UR LR LL" gives 1, 2, 3, and the same tokens are then
    // evaluated for each of them.
    for (const QString& q : parts[1].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        static const QStringList names = {"UL", "UR", "LR", "LL"};
        const int qi = names.indexOf(q);
        if (qi < 0) badRow(row, "unknown quadrant");
        out.quadrants.push_back(qi);
    }
    out.count = parts[2].trimmed().toInt();
    out.tokens = parts[3].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return out;
}

// Converts the tokens for one eye and one quadrant. Both matter only for runs given by local
// angle, which become outline point numbers here; vertices keep their local angle and get their
// direction when the polygon is built. The test for "O(" has to come before the test for a plain
// "O", which would match both forms. A malformed token ends in badRow, which throws.
AreaCell cellFromTokens(const ParsedRow& pr, uint8_t eye, int q, const QString& row) {
    AreaCell cell;
    for (const QString& tok : pr.tokens) {
        CellToken t;
        if (tok == QLatin1String("C")) {
            t.kind = CellToken::Centre;
        } else if (tok.startsWith(QLatin1String("O("))) {
            // A run by local angles, turned into the eye's outline point numbers.
            const QStringList ends = tok.mid(2, tok.size() - 3).split(QStringLiteral(".."));
            if (ends.size() != 2 || !tok.endsWith(QLatin1Char(')'))) badRow(row, "bad run");
            t.kind = CellToken::Run;
            t.k1 = static_cast<int16_t>(runIndex(eye, q, ends[0].toDouble()));
            t.k2 = static_cast<int16_t>(runIndex(eye, q, ends[1].toDouble()));
        } else if (tok.startsWith(QLatin1Char('O'))) {
            // A run by point numbers, in either direction.
            const QStringList ends = tok.mid(1).split(QStringLiteral(".."));
            bool ok1 = false, ok2 = false;
            if (ends.size() == 2) {
                t.k1 = static_cast<int16_t>(ends[0].toInt(&ok1));
                t.k2 = static_cast<int16_t>(ends[1].toInt(&ok2));
            }
            // Both ends index the outline directly in buildCellPolygon, so they have to lie in 0
            // .. kOutlinePoints-1.
            if (!ok1 || !ok2 || t.k1 < 0 || t.k2 < 0 || t.k1 >= kOutlinePoints || t.k2 >= kOutlinePoints)
                badRow(row, "bad run");
            t.kind = CellToken::Run;
        } else {
            const int at = tok.indexOf(QLatin1Char('@'));
            if (at < 0) badRow(row, "vertex without angle");
            const QString term = tok.left(at);
            t.kind = CellToken::Vertex;
            bool okAngle = false;
            t.angle = tok.mid(at + 1).toDouble(&okAngle);
            // Angles are local to the quadrant, from the horizontal at 0 to the vertical at 90;
            // the quadrant's signs do the rest.
            if (!okAngle || t.angle < 0 || t.angle > 90) badRow(row, "bad angle");
            t.radius = radiusOf(term);
            if (t.radius == kCellRadiusCount) badRow(row, "unknown radius term");
        }
        cell.push_back(t);
    }
    // Cross-checks the row against its own count. For "R(7)@90 O(90..67.5) R(7)@67.5" in UR the
    // run 180..225 has 46 points, and the two vertices make 48, as the row states.
    if (cellVertexCount(cell) != pr.count) badRow(row, "vertex count differs");
    return cell;
}

}  // namespace

// Each row replaces the cell of its position in the quadrants it names, so later rows win over
// earlier ones and over what the table held before. A row without tokens empties the cell. If a
// row is rejected, the exception leaves the rows before it applied.
void applyCellRows(AreaCellTable& table, const char* const* rows, size_t n, uint8_t eye) {
    for (size_t i = 0; i < n; ++i) {
        const ParsedRow pr = parseRow(rows[i]);
        for (int q : pr.quadrants)
            table.cells[pointIndex(q, pr.position)] =
                cellFromTokens(pr, eye, q, QString::fromLatin1(rows[i]));
    }
}

namespace {

void applyRows(AreaCellTable& table, const char* const* rows, size_t n, uint8_t eye) {
    applyCellRows(table, rows, n, eye);
}

int mirrorQuadrant(int q) { return q ^ 1; }  // UL<->UR (0,1), LR<->LL (2,3)

// Positions that no row names for a quadrant stay empty, for example position 8 in UL.
AreaCellTable buildRightEye() {
    AreaCellTable t;
    applyRows(t, kRightEyeRows, std::size(kRightEyeRows), kEyeOD);
    return t;
}

// The left eye takes, position by position, the right eye's cell of the mirrored quadrant: same
// vertices, same angles, same outline point numbers, drawn with its own quadrant's signs.
AreaCellTable buildLeftEye(const AreaCellTable& right) {
    // Outline numbers can be copied unchanged because the two numberings mirror each other. The
    // right eye's LR cell 36 runs over 360 + 15 = 375 to 360 + 45 = 405, and runIndex gives the
    // same numbers for the left eye's LL quadrant. The exceptions are applied after the copy,
    // which would otherwise overwrite them.
    AreaCellTable t;
    for (int q = 0; q < 4; ++q)
        for (int p = 0; p < kSlotsPerQuadrant; ++p)
            t.cells[pointIndex(q, p)] = right.cells[pointIndex(mirrorQuadrant(q), p)];
    applyRows(t, kLeftEyeExceptions, std::size(kLeftEyeExceptions), kEyeOS);
    return t;
}

// The order of construction matters: the left eye is derived from the finished right eye, and the
// print tables are copied from finished screen tables before the print rows are applied. For the
// right eye, print and screen are identical.
struct Tables {
    AreaCellTable screenOD, screenOS, printOD, printOS;
    Tables() {
        screenOD = buildRightEye();
        screenOS = buildLeftEye(screenOD);
        printOD = screenOD;
        printOS = screenOS;
        applyRows(printOS, kPrintFullLeftEyeRows, std::size(kPrintFullLeftEyeRows), kEyeOS);
    }
};

// Built on the first call and constant afterwards, so references into it stay valid while the
// program runs. If a row is rejected, the exception reaches the caller and the next call tries the
// construction again.
const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

// A run includes both of its ends, hence the + 1, and may go in either direction. 225..180 counts
// 46 points, and a run whose ends are equal counts one. The result is also the number of points
// buildCellPolygon writes.
int cellVertexCount(const AreaCell& cell) {
    int n = 0;
    for (const CellToken& t : cell) n += t.kind == CellToken::Run ? std::abs(t.k2 - t.k1) + 1 : 1;
    return n;
}

int AreaCellTable::cellCount() const {
    int n = 0;
    for (const AreaCell& c : cells) n += c.empty() ? 0 : 1;
    return n;
}

// A buffer of this many points is large enough for buildCellPolygon on every cell of the table. An
// empty table gives 0.
int AreaCellTable::largestCell() const {
    int n = 0;
    for (const AreaCell& c : cells) n = std::max(n, cellVertexCount(c));
    return n;
}

// An eye value other than kEyeOD selects the left eye. The reference points into the shared tables
// and must not be used to change them.
const AreaCellTable& areaCellTable(AreaDisplay display, uint8_t eye) {
    const Tables& t = tables();
    if (display == AreaDisplay::Screen) return eye == kEyeOD ? t.screenOD : t.screenOS;
    return eye == kEyeOD ? t.printOD : t.printOS;
}

namespace {
// The radii halfway between two rings, from the ring radii already in place.
void fillBetweenRingRadii(CellRadii& out) {
    // The ring entries must be filled before this runs. They are read at the plain ring number,
    // while the callers store them at kCellR0 + k, so kCellR0 has to stay 0. The mean is formed in
    // double and then narrowed to float.
    auto mid = [&](int a, int b) {
        return static_cast<float>((static_cast<double>(out.r[a]) + out.r[b]) * 0.5);
    };
    out.r[kCellB20_21] = mid(20, 21);
    out.r[kCellB19_20] = mid(19, 20);
    out.r[kCellB18_19] = mid(18, 19);
    out.r[kCellB14_16] = mid(14, 16);
    out.r[kCellB13_14] = mid(13, 14);
    out.r[kCellB12_13] = mid(12, 13);
    out.r[kCellB11_12] = mid(11, 12);
    out.r[kCellB9_10] = mid(9, 10);
    out.r[kCellB8_9] = mid(8, 9);
}
}  // namespace

// Takes the radii from the rings of an already computed chart geometry, so the cell edges follow
// the rings drawn from it.
CellRadii cellRadiiFromRingDiameters(const ChartGeometry& g) {
    CellRadii out;
    for (int k = 0; k < kRings; ++k) out.r[kCellR0 + k] = static_cast<float>(g.rings[k].diameter * 0.5);
    fillBetweenRingRadii(out);
    return out;
}

CellRadii cellRadiiFromScale(int chartRadius) {
    CellRadii out;
    // The scale is half of the doubled radius less 4: a chart radius of 300 gives (600 - 4) * 0.5
    // = 298. Each ring radius is this value times its entry in RadiusTable.
    const float s = static_cast<float>(static_cast<float>(2 * chartRadius - 4) * 0.5);
    for (int k = 0; k < kRings; ++k)
        out.r[kCellR0 + k] = static_cast<float>(static_cast<double>(s) * RadiusTable[k]);
    fillBetweenRingRadii(out);
    return out;
}

int buildCellPolygon(const AreaCell& cell, int quadrant, int cx, int cy, const CellRadii& radii,
                     const FieldOutline& outline, PixelPoint* buf) {
    static constexpr int kSx[4] = {-1, +1, +1, -1};
    static constexpr int kSy[4] = {-1, -1, +1, +1};  // page y grows downward
    // The quadrant must be 0 to 3, and buf must have room for cellVertexCount(cell) points, since
    // nothing below checks either. The return value is the number of points written; the first
    // point is not repeated to close the polygon.
    const int sx = kSx[quadrant];
    const int sy = kSy[quadrant];
    int n = 0;
    for (const CellToken& t : cell) {
        switch (t.kind) {
        case CellToken::Centre: buf[n++] = {cx, cy}; break;
        case CellToken::Run: {
            // The end test comes after the write, so the last point is included, a falling run
            // works like a rising one, and equal ends give a single point.
            const int step = t.k2 >= t.k1 ? 1 : -1;
            for (int k = t.k1;; k += step) {
                buf[n++] = outline[k];
                if (k == t.k2) break;
            }
            break;
        }
        case CellToken::Vertex: {
            const double r = radii.r[t.radius];
            // On the axes one coordinate is taken straight from the centre, so cells of
            // neighbouring quadrants get exactly the same points along their common axis. The
            // comparison can be exact because 0 and 90 are represented exactly in a double.
            if (t.angle == 0) {
                buf[n++] = {truncToInt(cx + sx * r), cy};
            } else if (t.angle == 90) {
                buf[n++] = {cx, truncToInt(cy + sy * r)};
            } else {
                const double a = degToRad(t.angle);
                // The sum with the centre is truncated, not the offset alone, so the two sides can
                // differ by a pixel. With cx 300, a radius of 101 and 60 degrees the offset is
                // 50.5: the left x is 249.5 and becomes 249, the right x is 350.5 and becomes 350.
                buf[n++] = {truncToInt(cx + sx * r * std::cos(a)), truncToInt(cy + sy * r * std::sin(a))};
            }
            break;
        }
        }
    }
    return n;
}

QString cellRadiusName(int radius) {
    if (radius < kRings) return QStringLiteral("R%1").arg(radius);
    // The names must keep the order of the boundary constants, which follow the rings: the index
    // is the radius number less kRings. The argument must be below kCellRadiusCount.
    static const char* const kNames[] = {"B20/21", "B19/20", "B18/19", "B14/16", "B13/14",
                                         "B12/13", "B11/12", "B9/10",  "B8/9"};
    return QString::fromLatin1(kNames[radius - kRings]);
}

QString cellTokenText(const CellToken& t) {
    switch (t.kind) {
    case CellToken::Centre: return QStringLiteral("C");
    case CellToken::Run: return QStringLiteral("O%1..%2").arg(t.k1).arg(t.k2);
    case CellToken::Vertex: break;
    }
    return cellRadiusName(t.radius) + QLatin1Char('@') + QString::number(t.angle, 'g', 6);
}

QString areaCellTableText(const AreaCellTable& table, uint8_t eye) {
    static const char* const kQuadrants[] = {"UL", "UR", "LR", "LL"};
    QString out;
    for (int i = 0; i < kPoints; ++i) {
        const AreaCell& c = table.cells[i];
        if (c.empty()) continue;
        out += QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(eye == kEyeOD ? "OD" : "OS")
                   .arg(i)
                   .arg(kQuadrants[quadrantOf(i)])
                   .arg(slotOf(i))
                   .arg(cellVertexCount(c));
        for (const CellToken& t : c) out += QLatin1Char(' ') + cellTokenText(t);
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace lv
