// Frames drawn into a drawing, read back by a reference DXF reader, and the
// drawing's content cut into sheets, checked against shapely.
#include "mapsheets/sheet_cut.h"
#include "mapsheets/sheet_frame.h"
#include "print_qstring.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

using namespace mapsheets;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

// GetTextDMS and ProjectBL are given angles in radians here, so degree values are multiplied by
// this first.
constexpr double kDeg = 3.14159265358979323846 / 180;

// Goes through ReadSettings, as the dialog's own texts do, so the spacing is text with its unit.
// Millimetres are measured on paper: "100mm" at 1:2000 gives a grid line every 200 m.
SheetSettings cadastral(int scale, const char* grid, bool crosses = true)
{
    SheetDialogTexts t;
    t.kind = KindCadastral;
    t.frameMode = FrameStandard;
    t.scaleCad = QString::number(scale);
    t.gridSpacing = grid;
    t.crosses = crosses;
    t.drawApart = false;
    return ReadSettings(t);
}

// X is the northing and Y the easting, so the top edge has the larger X. The four corners are (Xt,
// Yt) top left, (XtR, YtR) top right, (Xb, Yb) bottom right and (XbL, YbL) bottom left.
// square(2346000, 567000, 1000, ...) reaches down to X 2345000 and right to Y 568000.
TManhBD square(double xt, double yt, double size, const char* name)
{
    TManhBD m;
    m.Xt = m.XtR = xt;
    m.Xb = m.XbL = xt - size;
    m.Yt = m.YbL = yt;
    m.Yb = m.YtR = yt + size;
    m.Manh = name;
    return m;
}

// The dialog's texts for the standard sheet F-48 at 1:1000000 over an area
// of VN2000 (zone 6, meridian 105°).
SheetDialogTexts f48Texts(const QString& spacing)
{
    SheetDialogTexts t;
    t.kind = KindTopographic;
    t.frameMode = FrameStandard;
    t.scaleTopo = "1000000";
    t.gridSpacing = spacing;
    t.zone = Zone6;
    t.meridianDegrees = "105";
    t.meridianMinutes = "00";
    t.drawApart = false;
    t.areaXtl = "2400000";
    t.areaYtl = "400000";
    t.areaXbr = "2300000";
    t.areaYbr = "500000";
    return t;
}

// A layer holding no entity of the type has no key at all: at() throws for it, count() gives 0,
// and operator[] on a non-const copy gives 0.
std::map<QString, int> countByLayer(const CadDocument& d, EntityType type)
{
    std::map<QString, int> n;
    d.forEachEntity([&](const Entity& e) {
        if (e.type == type)
            ++n[d.LayerGetName(e.layer)];
    });
    return n;
}

// Keeps duplicates, in the order the drawing visits its entities, so callers can count how often a
// label was written.
QStringList textsOn(const CadDocument& d, const QString& layer)
{
    QStringList out;
    d.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Text && d.LayerGetName(e.layer) == layer)
            out << e.shape().text;
    });
    return out;
}

// ok stays false unless the script ended within its time with exit code 0. The lines are filled in
// either case, so a test checks ok before it reads them.
struct OracleRun {
    bool ok = false;
    QStringList lines;
};

// Runs a script from the mapsheets fixtures with one file path as its argument, for at most 120
// seconds. Empty output lines are dropped, so the final newline does not count as a result.
OracleRun python(const QString& script, const QString& arg)
{
    OracleRun o;
    const auto r = platform::runProgram("/usr/bin/python3", {testing_support::fixture("mapsheets/" + script), arg}, {},
                                        std::chrono::seconds(120));
    o.ok = r.finished && r.exitCode == 0;
    if (!o.ok)
        qWarning("%s", r.standardError.constData());
    o.lines = QString::fromUtf8(r.standardOutput).split('\n', Qt::SkipEmptyParts);
    return o;
}

} // namespace

TEST(SheetTexts, KilometreLabelsDegreesAndScaleNote)
{
    QString r, s;
    // 2,345,600 m is 2345.6 km, split before the last two whole kilometre digits. The second
    // argument decides the decimals: 1000 rounds 45.6 to 46, 500 keeps one decimal, and 50 keeps
    // two, as in 567.80 km below.
    EXPECT_TRUE(GetTextKm(u',', 1000, 2345600, r, s));
    EXPECT_EQ(r + "|" + s, "23|46");
    GetTextKm(u',', 500, 2345600, r, s);
    EXPECT_EQ(r + "|" + s, "23|45,6");
    GetTextKm(u' ', 50, 567800, r, s);
    EXPECT_EQ(r + "|" + s, "5|67 80");
    // 45 km has no digits in front of its last two, and the function reports that by returning
    // false.
    EXPECT_FALSE(GetTextKm(u',', 1000, 45000, r, s));
    QString km, m;
    KmMetreTexts(2345000, km, m);
    EXPECT_EQ(km + "|" + m, "2345|000");
    KmMetreTexts(2345050, km, m);
    EXPECT_EQ(km + "|" + m, "2345|50");
    // One centimetre on paper times the scale: 1 cm x 1000 is 10 m.
    EXPECT_EQ(ScaleNote(1000), QString::fromUtf8("1 Cm trªn b¶n ®å b»ng 10m ngoµi thùc ®Þa"));
    // 1 cm is 2.5 km at 1:250,000: the note states it exactly
    EXPECT_EQ(ScaleNote(250000), QString::fromUtf8("1 Cm trªn b¶n ®å b»ng 2.5Km ngoµi thùc ®Þa"));
    EXPECT_EQ(ScaleNote(1000000), QString::fromUtf8("1 Cm trªn b¶n ®å b»ng 10Km ngoµi thùc ®Þa"));
    const double b = (21 + 7.0 / 60 + 30.0 / 3600) * kDeg;
    // The angle is 21 degrees 7 minutes 30 seconds. The first argument sets both the split and the
    // precision: whole seconds at 10000, tenths of a second with the minutes moved to the first
    // part at 5000, and no seconds at 50000.
    GetTextDMS(10000, b, r, s);
    EXPECT_EQ(r + "|" + s, "21|07'30\"");
    GetTextDMS(5000, b, r, s);
    EXPECT_EQ(r + "|" + s, "21 07'|30,0\"");
    GetTextDMS(50000, b, r, s);
    EXPECT_EQ(r + "|" + s, "21|07'");
    double e, n;
    EXPECT_TRUE(LineCross(0, 0, 10, 10, 0, 10, 10, 0, e, n));
    EXPECT_DOUBLE_EQ(e, 5);
    EXPECT_DOUBLE_EQ(n, 5);
    // Both segments lie on the same line, so there is no single crossing point to return.
    EXPECT_FALSE(LineCross(0, 0, 1, 1, 2, 2, 3, 3, e, n));
}

TEST(SheetFrame, CadastralSheetLayersGridAndLabels)
{
    CadDocument d;
    d.FileNew();
    d.AddLine(567100, 2345100, 0, 567200, 2345200, 0);   // content of the first sheet
    // The ids are collected before the frame is drawn. Lines that Vekhung adds are therefore not
    // in the list and do not count as content of the sheet.
    const std::vector<platform::cad::EntityId> ents = GetListEnt(d);
    SheetSettings s = cadastral(2000, "100mm");
    TManhBD m = square(2346000, 567000, 1000, "2346 567-1");
    const SheetDrawResult r = Vekhung(d, s, m, ents);
    ASSERT_TRUE(r.drawn);
    // Vekhung writes the number of plan entities meeting the sheet back into m.
    EXPECT_EQ(m.EntCount, 1);
    for (const QString& part : sheetLayerParts())
        EXPECT_GE(d.layerIndex("Manh_2346 567-1_" + part), 0) << part.toStdString();
    // 200 m spacing: four northings and four eastings inside, none on an edge
    const auto lines = countByLayer(d, EntityType::Line);
    // Four northings and four eastings make 8 grid lines, with two short lines each on this layer:
    // 16.
    EXPECT_EQ(lines.at("Manh_2346 567-1_LuoiN"), 16);
    // The 4 x 4 crossings give 16 crosses of two lines each.
    EXPECT_EQ(lines.at("Manh_2346 567-1_LuoiT"), 2 * 16);   // crosses
    EXPECT_EQ(lines.count("Manh_2346 567-1_KhungN"), 0u);
    const QStringList labels = textsOn(d, "Manh_2346 567-1_TextLuoi");
    EXPECT_EQ(labels.count("200"), 2 + 2);   // 2345200 and 567200, two metre labels each
    // Four corners, each with a northing and an easting, make 8.
    EXPECT_EQ(labels.count("000"), 8);       // the metre texts of the corner labels: whole kilometres
    const QStringList titles = textsOn(d, "Manh_2346 567-1_TextTieuDe");
    EXPECT_TRUE(titles.contains(QString::fromUtf8("B¶n ®å ®Þa chÝnh, tØ lÖ 1/2000, m¶nh: ")));
    EXPECT_TRUE(titles.contains("2346 567-1"));
    EXPECT_EQ(textsOn(d, "Manh_2346 567-1_TextGhichu"), QStringList{QString::fromUtf8("1 Cm trªn b¶n ®å b»ng 20m ngoµi thùc ®Þa")});

    // a sheet without entities draws nothing
    const int before = d.CountEntities();
    // This sheet starts at easting 568000 and the plan's line ends at 567200, so nothing falls
    // inside. Neither entities nor layers may be left behind.
    TManhBD empty = square(2346000, 568000, 1000, "2346 567-2");
    EXPECT_FALSE(Vekhung(d, s, empty, ents).drawn);
    EXPECT_EQ(d.CountEntities(), before);
    EXPECT_LT(d.layerIndex("Manh_2346 567-2_KhungN"), 0);

    // 50 m past a kilometre is labelled 50; lines option draws no cross
    CadDocument d2;
    d2.FileNew();
    d2.AddPoint(567500, 2345500);
    // 25 mm at 1:2000 is 50 m, which divides the 1000 m side into 20 steps and leaves 19 lines
    // inside in each direction.
    SheetSettings s2 = cadastral(2000, "25mm", false);
    TManhBD m2 = square(2346000, 567000, 1000, "S");
    ASSERT_TRUE(Vekhung(d2, s2, m2, GetListEnt(d2)).drawn);
    EXPECT_TRUE(textsOn(d2, "Manh_S_TextLuoi").contains("50"));
    EXPECT_EQ(countByLayer(d2, EntityType::Line).at("Manh_S_LuoiT"), 19 + 19);

    // a tiny spacing stops at the cap and says so
    CadDocument d3;
    d3.FileNew();
    d3.AddPoint(567500, 2345500);
    // 0.01 mm at 1:2000 is 0.02 m, which asks for 49,999 lines in each direction. The cap applies
    // to each direction separately, hence twice kMaxGridLines.
    SheetSettings s3 = cadastral(2000, "0.01mm");
    TManhBD m3 = square(2346000, 567000, 1000, "T");
    s3.crosses = false;
    const SheetDrawResult r3 = Vekhung(d3, s3, m3, GetListEnt(d3));
    EXPECT_TRUE(r3.gridCapped);
    EXPECT_LE(countByLayer(d3, EntityType::Line).at("Manh_T_LuoiT"), 2 * kMaxGridLines);
}

// A spacing finer than the sheet's coordinates can tell apart (a typed
// 4e-17 minutes, 1e-21 mm) cuts the grid with its notice: no line is stacked
// on another or on the frame, and none is drawn past the cap.
TEST(SheetFrame, ASpacingFinerThanTheCoordinatesCutsTheGridWithItsNotice)
{
    // Twenty zeros after the point and then a 1 make 1e-21.
    const QString zeros(20, u'0');
    // The limit is 0 where adding the spacing to a coordinate leaves the double unchanged: 1e-21
    // mm at 1:2000 is 2e-21 m, while doubles near 2,345,000 lie about 5e-10 apart. A step of 1e-4
    // minutes can still be told apart, so there lines are drawn up to the cap in both directions.
    struct Case {
        const char* what;
        QString spacing;
        int kind;
        const char* layer;   // where the grid lines lie
        int most;            // lines drawn at most
    } cases[] = {
        {"graticule, 4e-17'", "0.00000000000000004'", KindTopographic, "KhungT", 0},
        {"graticule, 1e-21'", "0." + zeros + "1'", KindTopographic, "KhungT", 0},
        {"graticule, 1e-4'", "0.0001'", KindTopographic, "KhungT", 2 * kMaxGridLines},
        {"plane grid, 1e-21 mm", "0." + zeros + "1mm", KindCadastral, "LuoiN", 0},
    };
    for (const Case& c : cases) {
        SheetDialogTexts t = f48Texts(c.spacing);
        t.kind = c.kind;
        t.crosses = false;
        TManhBD m;
        if (c.kind == KindCadastral)
            t.scaleCad = "2000";
        SheetSettings s = ReadSettings(t);
        // The graticule case takes its sheet from Laykhung, which supplies the geographic corners.
        // The plane grid needs just the four plane corners that square() sets.
        if (c.kind == KindTopographic) {
            const SheetList l = Laykhung(s);
            ASSERT_EQ(l.size(), 1u) << c.what;
            m = l[0];
        } else {
            m = square(2346000, 567000, 1000, "T");
        }
        CadDocument d;
        d.FileNew();
        // One point for the topographic sheet and one inside the cadastral square: a standard
        // sheet without content is not drawn, and the cap would go untested.
        d.AddPoint(450000, 2350000);
        d.AddPoint(567500, 2345500);
        const SheetDrawResult r = Vekhung(d, s, m, GetListEnt(d));
        ASSERT_TRUE(r.drawn) << c.what;
        EXPECT_TRUE(r.gridCapped) << c.what;
        // Not const, so that operator[] can give 0 for a layer on which no line was drawn.
        auto lines = countByLayer(d, EntityType::Line);
        EXPECT_LE(lines["Manh_" + m.Manh + "_" + c.layer], c.most) << c.what;
    }
}

// A free frame typed a hundred kilometres wide at 1:1000, its grid of
// crosses every 100 m: a million crosses asked, the first 250,000 drawn and
// the cut said (a frame typed 195,000 km wide asked 10^8, some 12 GB).
TEST(SheetFrame, AFrameTypedFarTooWideDrawsItsCrossesUpToTheCap)
{
    // The frame mode is left at its default, which takes the free corners. 100 mm at 1:1000 is 100
    // m, so 100 km holds 999 inner lines each way and 999 x 999 = 998,001 crosses.
    SheetDialogTexts f;
    f.scaleTopo = "1000";
    f.gridSpacing = "100mm";
    f.crosses = true;
    f.freeXtl = "2340000";
    f.freeYtl = "560000";
    f.freeXbr = "2240000";
    f.freeYbr = "660000";
    SheetSettings s = ReadSettings(f);
    SheetList l = Laykhung(s);
    ASSERT_EQ(l.size(), 1u);
    CadDocument d;
    d.FileNew();
    d.AddPoint(610000, 2290000);
    const SheetDrawResult r = Vekhung(d, s, l[0], GetListEnt(d));
    ASSERT_TRUE(r.drawn);
    EXPECT_TRUE(r.gridCapped);
    // Two lines to a cross. The layers of a free frame carry no sheet name in front.
    EXPECT_EQ(countByLayer(d, EntityType::Line)["LuoiT"], 2 * kMaxGridCrosses);
}

TEST(SheetFrame, GraticuleSheetAndReferenceReader)
{
    SheetDialogTexts t = f48Texts("30'");
    SheetSettings s = ReadSettings(t);
    SheetList l = Laykhung(s);
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(l[0].Manh, "F-48");
    CadDocument d;
    d.FileNew();
    d.AddLine(450000, 2350000, 0, 460000, 2360000, 0);
    const auto ents = GetListEnt(d);
    ASSERT_TRUE(Vekhung(d, s, l[0], ents).drawn);
    // The spacing was typed with the minute sign, so it is an angle and the grid follows meridians
    // and parallels.
    EXPECT_TRUE(s.kcp);
    const auto lines = countByLayer(d, EntityType::Line);
    // The sheet is 6 degrees wide and 4 high. At 30 minutes that is 12 and 8 steps, leaving 11
    // meridians and 7 parallels inside.
    EXPECT_EQ(lines.at("Manh_F-48_KhungT"), 11 + 7);
    // the outer frame lies 6' outside the sheet
    double x, y;
    // 0.1 degree is 6 minutes. The top left corner moves north and west, so latitude grows and
    // longitude shrinks.
    ProjectBL(s, l[0].Bt + 0.1 * kDeg, l[0].Lt - 0.1 * kDeg, x, y);
    bool found = false;
    d.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Polyline && d.LayerGetName(e.layer) == "Manh_F-48_KhungN") {
            found = true;
            // ProjectBL returns the northing in x and the easting in y, while an entity's x is the
            // easting. The two are therefore compared crosswise.
            EXPECT_NEAR(e.v[0].x, y, 1e-6);
            EXPECT_NEAR(e.v[0].y, x, 1e-6);
        }
    });
    // The comparisons sit inside the callback and would pass unseen if the layer had no polyline.
    EXPECT_TRUE(found);

    // a topographic plane sheet and a free frame in the same drawing
    t.scaleTopo = "10000";
    t.gridSpacing = "100mm";
    t.zone = Zone3;
    t.meridianMinutes = "30";
    SheetSettings s2 = ReadSettings(t);
    double x1, y1, x2, y2;
    // An area of 0.01 by 0.01 degree, small enough to fall within one 1:10,000 sheet.
    ProjectBL(s2, 21.2 * kDeg, 105.8 * kDeg, x1, y1);
    ProjectBL(s2, 21.19 * kDeg, 105.81 * kDeg, x2, y2);
    s2.AreaXtl = x1, s2.AreaYtl = y1, s2.AreaXbr = x2, s2.AreaYbr = y2;
    SheetList l2 = Laykhung(s2);
    ASSERT_EQ(l2.size(), 1u);
    // The point is the new sheet's content, given easting first. It was added after ents was
    // taken, so the next line lists the entities again.
    d.AddPoint((y1 + y2) / 2, (x1 + x2) / 2);
    ASSERT_TRUE(Vekhung(d, s2, l2[0], GetListEnt(d)).drawn);
    EXPECT_GT(countByLayer(d, EntityType::Line)["Manh_" + l2[0].Manh + "_LuoiN"], 0);
    SheetDialogTexts f;
    f.freeXtl = "2340500";
    f.freeYtl = "560000";
    f.freeXbr = "2340000";
    f.freeYbr = "560400";
    SheetSettings sf = ReadSettings(f);
    SheetList lf = Laykhung(sf);
    // Unlike a standard sheet, a free frame is drawn even with an empty entity list.
    ASSERT_TRUE(Vekhung(d, sf, lf[0], {}).drawn);
    EXPECT_TRUE(textsOn(d, "TextTieuDe").contains(QString::fromUtf8("B¶n ®å ®Þa h×nh tØ lÖ: 1/1000")));

    QTemporaryDir dir;
    const QString path = dir.filePath("sheets.dxf");
    QString error;
    ASSERT_TRUE(d.FileSaveAs(path, &error)) << error.toStdString();
    const OracleRun o = python("dxf_oracle.py", path);
    ASSERT_TRUE(o.ok);
    ASSERT_FALSE(o.lines.isEmpty());
    EXPECT_EQ(o.lines[0], "audit 0");
    int sheetLayers = 0, fLines = 0;
    for (const QString& line : o.lines) {
        // Fields are separated by tabs, with the kind of record first. The later fields are read
        // after the kind has been tested.
        const QStringList c = line.split('\t');
        if (c[0] == "layer") {
            EXPECT_EQ(c[2], "1") << c[1].toStdString();
            sheetLayers += c[1].startsWith("Manh_");
        }
        if (c[0] == "LINE" && c[1] == "Manh_F-48_KhungT")
            ++fLines;
    }
    // Two standard sheets with seven layers each. The free frame's layers lack the prefix and are
    // not counted.
    EXPECT_EQ(sheetLayers, 14);
    EXPECT_EQ(fLines, 18);
}

// Lines and polylines cut by a topographic sheet's four-corner outline, against shapely.
TEST(SheetCut, PiecesAgreeWithShapely)
{
    // a general quadrilateral, like a projected sheet far from the meridian
    TManhBD m;
    // No side runs along an axis, so clipping to the bounding box would give different pieces. The
    // corners go clockwise from the top left, X being the northing.
    m.Xt = 1000, m.Yt = 0;
    m.XtR = 1010, m.YtR = 1000;
    m.Xb = 10, m.Yb = 1020;
    m.XbL = 0, m.YbL = 20;
    m.Manh = "Q";
    // The pieces are copied with this offset: Dx is added to the northing and Dy to the easting.
    m.Dx = 5000, m.Dy = 7000;
    CadDocument d;
    d.FileNew();
    struct Path {
        std::vector<std::pair<double, double>> pts;   // (easting, northing)
    };
    const std::vector<Path> paths = {
        {{{-100, 500}, {1200, 600}}},            // both ends and every box corner outside
        {{{500, 500}, {-500, -490}}},            // leaves through the bottom-left corner
        {{{200, 200}, {800, 200.0005}, {800, 1500}}},   // near east-west segment, then out at the top
        {{{-50, 100}, {300, 300}, {1500, 400}, {400, 900}, {400, 1300}}},   // out, in, out, in, out
    };
    for (const Path& p : paths) {
        // Two-point paths also gather vertices here but are drawn by AddLine, which takes its
        // coordinates directly. Emptying the list first keeps them out of the next polyline.
        d.ClearVertices();
        for (auto [e, n] : p.pts)
            d.AddVertex(e, n, 3);
        if (p.pts.size() == 2)
            d.AddLine(p.pts[0].first, p.pts[0].second, 10, p.pts[1].first, p.pts[1].second, 30);
        else
            d.AddPolyline(0, false);
    }
    const auto ents = GetListEnt(d);
    // counted: every path meets the sheet
    SheetSettings s;
    s.frameMode = FrameStandard;
    // Counted on a copy, so that CopyEntity below starts from an untouched sheet. The count is of
    // source entities and not of pieces: the last path enters the sheet twice and still counts
    // once.
    TManhBD counted = m;
    CheckEntity(d, s, counted, ents);
    EXPECT_EQ(counted.EntCount, 4);
    CopyEntity(d, m, ents);

    QTemporaryDir dir;
    const QString in = dir.filePath("clip.txt");
    {
        // Leaving this block flushes the stream and closes the file, which must happen before the
        // script reads it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream ts(&f);
        // 17 significant digits bring a double back unchanged from text, so both sides clip the
        // same coordinates.
        ts.setRealNumberPrecision(17);
        ts << m.Yt << ' ' << m.Xt << ' ' << m.YtR << ' ' << m.XtR << ' ' << m.Yb << ' ' << m.Xb << ' ' << m.YbL << ' '
           << m.XbL << '\n';
        for (const Path& p : paths) {
            for (auto [e, n] : p.pts)
                ts << e << ' ' << n << ' ';
            ts << '\n';
        }
    }
    const OracleRun o = python("clip_oracle.py", in);
    ASSERT_TRUE(o.ok);
    // our pieces, moved back by the offset, in source order
    std::vector<std::vector<std::pair<double, double>>> ours;
    std::vector<double> heights;
    d.forEachEntity([&](const Entity& e) {
        // New entities get higher ids than the plan's, so everything up to the last listed id is a
        // source path and is skipped.
        if (e.id <= ents.back())
            return;
        std::vector<std::pair<double, double>> pts;
        for (const auto& v : e.v)
            pts.push_back({v.x - 7000, v.y - 5000});
        if (e.type == EntityType::Line)
            heights.push_back(e.v[0].z), heights.push_back(e.v[1].z);
        ours.push_back(pts);
    });
    // Checked first and fatally, because the loop reads the script's lines by the index of our
    // pieces.
    ASSERT_EQ(ours.size(), size_t(o.lines.size()));
    for (size_t i = 0; i < ours.size(); ++i) {
        const QStringList c = o.lines[int(i)].split('\t');
        const QStringList xy = c[2].split(' ');
        double len = 0;
        for (size_t k = 1; k < ours[i].size(); ++k)
            len += std::hypot(ours[i][k].first - ours[i][k - 1].first, ours[i][k].second - ours[i][k - 1].second);
        // The second field is the piece's length and the third its coordinates. Equal length and
        // equal end points are taken as the same piece.
        EXPECT_NEAR(len, c[1].toDouble(), 1e-6) << i;
        const auto& a = ours[i].front();
        const auto& b = ours[i].back();
        const double ax = xy[0].toDouble(), ay = xy[1].toDouble();
        const double bx = xy[xy.size() - 2].toDouble(), by = xy.back().toDouble();
        // The script may list a piece from its other end, so both directions are accepted.
        const bool same = std::hypot(a.first - ax, a.second - ay) < 1e-6 && std::hypot(b.first - bx, b.second - by) < 1e-6;
        const bool reversed = std::hypot(a.first - bx, a.second - by) < 1e-6 && std::hypot(b.first - ax, b.second - ay) < 1e-6;
        EXPECT_TRUE(same || reversed) << i;
    }
    // the first line's cut ends carry the height interpolated between 10 and 30
    ASSERT_GE(heights.size(), 2u);
    // The line runs from easting -100 to 1200, so t is (easting + 100) / 1300. It enters the sheet
    // near easting 9.8, where t is about 0.084 and the height about 11.69.
    const double t0 = (ours[0].front().first + 100) / 1300, t1 = (ours[0].back().first + 100) / 1300;
    EXPECT_NEAR(heights[0], 10 + 20 * t0, 1e-9);
    EXPECT_NEAR(heights[1], 10 + 20 * t1, 1e-9);
}

TEST(SheetCut, EllipseCrossingTwiceBecomesAPolylineAndOthersCopyWhole)
{
    CadDocument d;
    d.FileNew();
    // The centre lies on the sheet's east edge, at easting 1000.
    d.AddEllipse(1000, 500, 0, 300, 0, 0.5);   // sticks out of the east side of the sheet
    d.AddText("X", 500, 500, 0, 2);             // inside
    d.AddText("Y", 5000, 500, 0, 2);            // outside
    const auto ents = GetListEnt(d);
    TManhBD m = square(1000, 0, 1000, "E");
    // The copy moves 3000 east: the east edge comes to 4000, the limit for the polyline's
    // vertices, and the text at 500 comes to 3500.
    m.Dx = 0, m.Dy = 3000;
    CopyEntity(d, m, ents);
    int polylines = 0, texts = 0;
    d.forEachEntity([&](const Entity& e) {
        if (e.id <= ents.back())
            return;
        if (e.type == EntityType::Polyline) {
            ++polylines;
            for (const auto& v : e.v)
                EXPECT_LE(v.x, 4000 + 1e-6);
        }
        if (e.type == EntityType::Text) {
            ++texts;
            EXPECT_EQ(e.shape().text, "X");
            EXPECT_DOUBLE_EQ(e.v[0].x, 3500);
        }
    });
    EXPECT_EQ(polylines, 1);
    EXPECT_EQ(texts, 1);
    // The ellipse and the text inside. CopyEntity fills in the count itself, without an earlier
    // CheckEntity.
    EXPECT_EQ(m.EntCount, 2);
}
