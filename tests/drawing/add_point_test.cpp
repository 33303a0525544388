/*
 * Checks how a clicked point gets a proposed table row and then becomes a block in the drawing.
 * ProposeAddPointRow builds headers, cells and the start column from the mode and an
 * AddPointState; the cells are copied to an AddPointEntry, which InsertClickedPoint validates and
 * inserts. The state carries the next number, the next height and the last text from one click to
 * the next, so the tests read it again after each insert. The random source is passed in as a
 * function, which lets the tests fix its draws.
 */
#include "drawing/add_point.h"

#include "drawing/point_blocks.h"
#include "platform/cad/document.h"

#include <gtest/gtest.h>

#include <cmath>

using drawing::AddPointEntry;
using drawing::AddPointOutcome;
using drawing::AddPointState;

namespace {

const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

// Takes over only the mode and the cells; block file, scale and decimals keep the defaults of
// AddPointEntry.
AddPointEntry entryOf(int mode, const drawing::AddPointRow& row)
{
    AddPointEntry e;
    e.mode = mode;
    e.cells = row.cells;
    return e;
}

} // namespace

TEST(AddPoint, ControlPointNamesFollowTheNumbers)
{
    for (const auto& [mode, first, second] :
         {std::tuple{4, "DC1", "DC2"}, std::tuple{5, "GPS1", "GPS2"}}) {
        // A fresh state for each mode, so both name series start at 1.
        AddPointState s;
        platform::cad::CadDocument doc;
        drawing::AddPointRow row = drawing::ProposeAddPointRow(mode, s, 1000, 2000, 0, false);
        EXPECT_EQ(row.headers[0], "TT");
        EXPECT_EQ(row.headers[4], QString::fromUtf8("Tên điểm"));
        EXPECT_EQ(row.cells[4], first);
        // no block file here: nothing goes in, the proposals move on all the same
        EXPECT_EQ(drawing::InsertClickedPoint(doc, entryOf(mode, row), s, QStringLiteral("/nonexistent"), {}, nullptr),
                  AddPointOutcome::NoBlock);
        // The second proposal reads the state the failed insert left behind: number 2, and DC2 or
        // GPS2 as the name.
        row = drawing::ProposeAddPointRow(mode, s, 1000, 2000, 0, false);
        EXPECT_EQ(row.cells[0], "2");
        EXPECT_EQ(row.cells[4], second);
    }
}

TEST(AddPoint, RouteVertexAndStakeStartInTheNameColumn)
{
    AddPointState s;
    // A number other than the default shows that D7 and C7 are built from the counter.
    s.AddPointNumber = 7;
    const auto vertex = drawing::ProposeAddPointRow(6, s, 1, 2, 0, false);
    EXPECT_EQ(vertex.cells[4], "D7");
    EXPECT_EQ(vertex.column, 4);
    EXPECT_EQ(vertex.headers[4], QString::fromUtf8("Tên đỉnh"));
    const auto stake = drawing::ProposeAddPointRow(7, s, 1, 2, 0, false);
    EXPECT_EQ(stake.cells[4], "C7");
    // The cells run number, northing, easting, height, name. Mode 1 starts in column 3, the
    // height, while mode 6 starts in column 4, the name.
    const auto plain = drawing::ProposeAddPointRow(1, s, 2345012.5, 545020.25, 0, false);
    EXPECT_EQ(plain.column, 3);
    EXPECT_EQ(plain.headers[0], QString::fromUtf8("Điểm"));
    // All eight digits must survive; the six significant digits QString::number uses by default
    // would give 2.34501e+06.
    EXPECT_EQ(plain.cells[1], "2345012.5");
    EXPECT_EQ(plain.cells[2], "545020.25");
    EXPECT_EQ(plain.cells[3], "0");
}

// The route vertex and the land-clearance stake both have their block in
// the Support folder: a click places the block with its name.
TEST(AddPoint, RouteVertexAndLandStakeBlocksAreInserted)
{
    for (const auto& [mode, file] : {std::pair{6, "dinh1.dwg"}, std::pair{7, "gpmb.dwg"}}) {
        platform::cad::CadDocument doc;
        AddPointState s;
        s.AddPointNumber = 3;
        AddPointEntry e;
        e.mode = mode;
        const auto row = drawing::ProposeAddPointRow(mode, s, 1000, 2000, 0, false);
        for (int i = 0; i < 5; ++i)
            e.cells[size_t(i)] = row.cells[i];
        e.blockFile = QString::fromLatin1(file);
        QString why;
        // The random source is left empty here, and the insert has to work without one.
        ASSERT_EQ(drawing::InsertClickedPoint(doc, e, s, kSupport, {}, &why), AddPointOutcome::Inserted) << file << why.toStdString();
        int inserts = 0;
        doc.forEachEntity([&](const platform::cad::Entity& en) {
            if (en.type == platform::cad::EntityType::Insert) {
                ++inserts;
                // The part before the first dot is the expected block name, dinh1 for dinh1.dwg;
                // lower-casing the drawing's name makes letter case irrelevant.
                EXPECT_EQ(doc.BlockGetName(en.shape().block).toLower(), QString::fromLatin1(file).section(QLatin1Char('.'), 0, 0));
            }
        });
        EXPECT_EQ(inserts, 1) << file;
    }
}

TEST(AddPoint, ElevationProposals)
{
    AddPointState s;
    s.AddPointNextH = 12.31;
    // The stored next height is proposed only when the last argument is true; with false the cell
    // falls back to 0.
    EXPECT_EQ(drawing::ProposeAddPointRow(1, s, 0, 0, 0, true).cells[3], "12.31");
    EXPECT_EQ(drawing::ProposeAddPointRow(1, s, 0, 0, 0, false).cells[3], "0");
    EXPECT_EQ(drawing::ProposeAddPointRow(1, s, 0, 0, 8.5, true).cells[3], "8.5"); // a click with a height wins

    // decimals item, range, H -> the bound the random number stays below and the step
    struct Case {
        int decimals;
        double range, H;
        qint64 bound;
        double step;
    };
    // The bound is the range divided by the step: 0.45 / 0.01 = 45, and 0.45 / 0.00001 = 45000. A
    // decimals item of 0 works with the same 0.01 step as 2.
    for (const Case& c : {Case{2, 0.45, 12.87, 45, 0.01}, Case{0, 0.45, 12.87, 45, 0.01},
                          Case{5, 0.45, 12.87, 45000, 0.00001}, Case{9, 0.45, -3.2, 450000000, 1e-9}}) {
        // No real bound is -1, so a call that never asks for a random number fails the check
        // below.
        qint64 asked = -1;
        // Returns the largest draw allowed. For H 12.87 with two decimals that is 44, giving 12 +
        // 44 * 0.01 = 12.44.
        const auto top = [&](qint64 bound) {
            asked = bound;
            return bound - 1;
        };
        const double high = drawing::NextRandomElevation(c.H, c.decimals, c.range, top);
        EXPECT_EQ(asked, c.bound) << c.decimals;
        EXPECT_NEAR(high, std::trunc(c.H) + (c.bound - 1) * c.step, 1e-9);
        // A draw of 0 gives the whole part alone. It is cut towards zero, so -3.2 becomes -3 and
        // not -4.
        EXPECT_EQ(drawing::NextRandomElevation(c.H, c.decimals, c.range, [](qint64) { return qint64(0); }), std::trunc(c.H));
    }
}

TEST(AddPoint, ABadNumberInsertsNothingAndKeepsTheCounters)
{
    platform::cad::CadDocument doc;
    AddPointState s;
    s.AddPointNumber = 5;
    AddPointEntry e;
    e.cells = {QStringLiteral("A1"), QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("10"), {}};
    QString why;
    EXPECT_EQ(drawing::InsertClickedPoint(doc, e, s, kSupport, {}, &why), AddPointOutcome::BadEntry);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(s.AddPointNumber, 5);
    // With the number made valid, the decimal comma in the scale is what gets the entry refused.
    e.cells[0] = QStringLiteral("5");
    e.scale = QStringLiteral("2,5");
    EXPECT_EQ(drawing::InsertClickedPoint(doc, e, s, kSupport, {}, &why), AddPointOutcome::BadEntry);
    // Counts over both refused calls, so neither left anything in the drawing.
    EXPECT_EQ(doc.CountEntities(), 0);
}

TEST(AddPoint, InsertsTheSurveyPointAtTheClick)
{
    platform::cad::CadDocument doc;
    AddPointState s;
    AddPointEntry e;
    e.cells = {QStringLiteral("12"), QStringLiteral("1000.5"), QStringLiteral("2000.25"), QStringLiteral("15.3"),
               QStringLiteral(" cột điện ")};
    e.decimals = 3;
    e.blockFile = QStringLiteral("Point.dwg");
    // The fixed draw of 7 decides only the next proposed height, not the height of this point.
    ASSERT_EQ(drawing::InsertClickedPoint(doc, e, s, kSupport, [](qint64) { return qint64(7); }, nullptr),
              AddPointOutcome::Inserted);
    drawing::PointReading r;
    platform::cad::EntityId id = 0;
    // Keeps the id of the last entity visited; it stays 0 if the drawing is empty.
    doc.forEachEntity([&](const platform::cad::Entity& en) { id = en.id; });
    ASSERT_TRUE(drawing::ReadPointReading(doc, id, &r));
    EXPECT_EQ(r.Name, "12");
    EXPECT_EQ(r.ElevationText, "15.300");
    EXPECT_EQ(r.Description, QString::fromUtf8("cột điện"));
    // X is the easting from cell 2 and Y the northing from cell 1, the reverse of the cell order.
    EXPECT_DOUBLE_EQ(r.X, 2000.25);
    EXPECT_DOUBLE_EQ(r.Y, 1000.5);
    // The counter follows the typed number, 12 + 1, although the state itself started from its
    // default.
    EXPECT_EQ(s.AddPointNumber, 13);
    EXPECT_EQ(s.AddPointLastText, QString::fromUtf8("cột điện"));
    // The whole part of 15.3 plus the draw of 7 in steps of 0.001, as three decimals were asked
    // for: 15 + 0.007.
    EXPECT_NEAR(s.AddPointNextH, 15.007, 1e-12);
}
