// Route set-up: settings boxes, the alignment file, picking the centreline,
// building the route, curve closing, stakes, names, labels and points on the
// route.
#include "route/setup/aline_file.h"
#include "route/setup/alignment_build.h"
#include "route/setup/centreline_pick.h"
#include "route/setup/curve_closing.h"
#include "route/setup/point_on_route.h"
#include "route/setup/route_annotation.h"
#include "route/setup/route_stakes.h"
#include "route/setup/route_unit.h"
#include "route/setup/setup_settings.h"
#include "route/setup/stake_naming.h"

#include "ezdxf_script.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

#include <functional>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

using namespace route_setup;
using platform::cad::CadDocument;

namespace {

const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

Tline line(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2, PlaneDistance(x1, y1, x2, y2)}; }

// Straight 0-100 north, a right-turning arc of radius 100 over 90°, a
// straight 100 m east: built from its pieces.
AlineList straightArcStraight()
{
    PickedPieces p;
    p.ListTline = {line(0, 0, 100, 0), line(200, 100, 200, 200)};
    TArc a;
    a.xb = 100, a.yb = 0, a.xe = 200, a.ye = 100, a.Xtam = 100, a.Ytam = 100, a.r = 100, a.l = 100 * kPi / 2;
    a.xm = 100 + 100 * std::sin(kPi / 4), a.ym = 100 - 100 * std::cos(kPi / 4);
    p.ListTArc = {a};
    return LytrinhdauAliment(p, 0, 0, 0).route;
}

QStringList python(const QString& code)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), code}, {}, 60s);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
    return QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(RouteSetupSettings, BoxesReadTheirNumberOrTheFallback)
{
    const std::vector<std::pair<const char*, double>> cases = {
        {"20m", 20}, {"20 m", 20}, {"20", 20}, {"20,0", 20}, {"abc", 7}, {"1.2.3", 7}, {"-5m", 5}, {"0,3 m", 0.3}, {"", 7}};
    for (const auto& [text, v] : cases)
        EXPECT_DOUBLE_EQ(GetInFValue(QString::fromUtf8(text), 7), v) << text;
    EXPECT_EQ(GetStrFValue(QStringLiteral(" 60 ")), QStringLiteral("60m"));
    EXPECT_EQ(GetStrFValue(QStringLiteral("60M")), QStringLiteral("60M"));
    EXPECT_EQ(GetStrFValue(QString()), QString());
    for (const char* t : {"3", "3m", "3mm"})
        EXPECT_EQ(GetStrFValueMm(QString::fromLatin1(t)), QStringLiteral("3mm")) << t;
    EXPECT_EQ(GetStrFValueMm(QStringLiteral("1.5")), QStringLiteral("1.5mm"));

    RouteSettings s;
    s.SetInFValue();
    EXPECT_DOUBLE_EQ(s.SectionReach, 70);
    s.RGRkieuDL = 1;
    s.SetInFValue();
    EXPECT_DOUBLE_EQ(s.KCT, 150);
    EXPECT_DOUBLE_EQ(s.SectionReach, 150);
}

TEST(RouteSetupSettings, ChangedStakeSettingDropsTheStakes)
{
    RouteSetup u;
    u.applySettings(RouteSettings());
    u.StakesComputed = true;
    RouteSettings s = u.settings;
    s.EditCochu = QStringLiteral("3mm");   // a label setting keeps them
    u.applySettings(s);
    EXPECT_TRUE(u.StakesComputed);
    s.EditKCCoc = QStringLiteral("25m");
    u.applySettings(s);
    EXPECT_FALSE(u.StakesComputed);
}

TEST(RouteSetupAline, StraightArcStraightRoundTrips)
{
    AlineList r = straightArcStraight();
    ASSERT_EQ(r.size(), 3u);
    // a transition with tiny numbers, written in scientific form
    TAline t;
    t.CPl = 1, t.Le = 3, t.Ln() = 3, t.Lt = r.back().endChainage(), t.Xd() = 1, t.Yd() = 2;
    t.Pl() = {t.Lt, 200, 200, 203, 200, 3, {200, 201.5, 203}, {200, 1.5e-6, 200}, {0, 0, 0}};
    t.Pl().y = {200, 200.0000015, 200};
    t.Pl().t = {1.5e-6, 0, 0};
    r.push_back(t);
    const QStringList lines = AlineLines(r);
    EXPECT_EQ(lines.size(), 35 + 11);
    EXPECT_EQ(lines[0], QStringLiteral("LINE"));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("1.5e-06")) || lines.last().contains(QStringLiteral("1.5E-6")))
        << lines.last().toStdString();
    EXPECT_EQ(lines[6], QString());   // a straight without a vertex name

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.Aline"));
    ASSERT_TRUE(SaveAline(r, path));
    AlineList back;
    AlineStart start;
    ASSERT_TRUE(LoadAline(path, &back, &start));
    ASSERT_EQ(back.size(), r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(back[i].Cl, r[i].Cl);
        EXPECT_EQ(back[i].CAc, r[i].CAc);
        EXPECT_EQ(back[i].Di(), r[i].Di());
        EXPECT_NEAR(back[i].Lt, r[i].Lt, 1e-9);
        EXPECT_NEAR(back[i].Le, r[i].Le, 1e-9);
        EXPECT_NEAR(back[i].GocB(), r[i].GocB(), 1e-12);
        EXPECT_NEAR(back[i].AC().Xtam, r[i].AC().Xtam, 1e-9);
        EXPECT_NEAR(back[i].endX(), r[i].endX(), 1e-9);
    }
    EXPECT_EQ(back[3].Pl().x.size(), 3u);
    EXPECT_DOUBLE_EQ(back[3].Pl().t[0], 1.5e-6);
    EXPECT_DOUBLE_EQ(back[3].Ln(), back[3].Le);
    EXPECT_TRUE(start.hasPoint);
    EXPECT_DOUBLE_EQ(start.RouteStartX, 0);

    // an empty route writes no file
    const QString none = dir.filePath(QStringLiteral("none.Aline"));
    EXPECT_TRUE(SaveAline({}, none));
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_FALSE(LoadAline(none, &back));
}

// A route's text read whole is walked as views of it: a flood of empty and
// keyword lines after the route gives its zeroed elements and holds little
// beside them (a list of the lines was some 25 times the text); the text
// reads as its lines do, and the bytes written are the file's.
TEST(RouteSetupAline, ATextFloodedWithEmptyAndKeywordLinesReadsAsItsLines)
{
    const QByteArray bytes = AlineBytes(straightArcStraight());
    QStringList lines = AlineLines(straightArcStraight());
    EXPECT_EQ(bytes, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    QString text = QString::fromLatin1(bytes);
    const int n = 1000000;
    text.reserve(text.size() + n + 6 * (n / 100));
    for (int i = 0; i < n; ++i)
        text += i % 100 ? QStringLiteral("\n") : QStringLiteral("LINE\n");
    AlineStart start;
    AlineList r;
    const double peak = test_support::heapUseOf([&] { r = ParseAline(text, &start); }).peak;
    if (test_support::countedHeapWorks()) {
        EXPECT_LT(peak / (2.0 * double(text.size())), 1.5) << peak / 1048576 << " MB";
    }
    ASSERT_EQ(r.size(), 3u + n / 100);
    EXPECT_NEAR(r[2].Lt, 100 + 50 * kPi, 1e-9);
    EXPECT_EQ(r.back().Lt, 0);
    EXPECT_TRUE(start.hasPoint);
    AlineStart want;
    EXPECT_EQ(r, ParseAline(text.split(QLatin1Char('\n')), &want));
    EXPECT_EQ(start.RouteStartX, want.RouteStartX);
    // a last block cut short, and an empty text
    lines = lines.mid(0, lines.size() - 2);
    EXPECT_EQ(ParseAline(lines.join(QLatin1Char('\n'))), ParseAline(lines));
    EXPECT_TRUE(ParseAline(QStringView()).empty());
}

TEST(RouteSetupAline, KeywordsIndentedCountLowerCaseDoNot)
{
    QStringList lines = AlineLines(straightArcStraight());
    lines[0] = QStringLiteral("  \tLINE ");
    lines.prepend(QStringLiteral("line"));
    const AlineList r = ParseAline(lines);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].Cl, 1);
    EXPECT_NEAR(r[2].Lt, 100 + 50 * kPi, 1e-9);
    // a truncated last block still gives its element, zeroed
    lines = lines.mid(0, lines.size() - 2);
    const AlineList t = ParseAline(lines);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2].Lt, 0);
}

TEST(RouteSetupAline, AMillionBareArcLinesReadAsZeroedArcsThatHoldNoPiece)
{
    // Every "ARC" line starts an element and reads the twelve after it as
    // its block: each a zeroed arc named "ARC" (its name line holds one
    // column). None holds a piece, and all share one name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arcs.Aline"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("ARC\n").repeated(1000000));
    }
    AlineList r;
    AlineStart start;
    ASSERT_TRUE(LoadAline(path, &r, &start));
    ASSERT_EQ(r.size(), 1000000u);
    EXPECT_EQ(r.capacity(), r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        const TAline& e = r[i];
        ASSERT_TRUE(e.CAc == 1 && e.Cl == 0 && e.CPl == 0) << i;
        ASSERT_TRUE(e.Xd() == 0 && e.BK() == 0 && e.Le == 0 && e.Lt == 0 && e.GocA() == 0 && e.GocB() == 0) << i;
        ASSERT_FALSE(e.hasAC() || e.hasL() || e.hasPl()) << i;
        // the last eleven have no whole block (the empty line after the
        // last newline is the file's last), so no name
        ASSERT_EQ(e.Di(), i + 12 <= r.size() ? QStringLiteral("ARC") : QString()) << i;
        ASSERT_EQ(e.AC().r, 0);
    }
    EXPECT_TRUE(r[0].sharesDiWith(r[999]));
    // the vertex values and the name held once by the named elements and
    // once by the last eleven
    EXPECT_TRUE(r[0].sharesVertexWith(r[999988]));
    EXPECT_FALSE(r[999988].sharesVertexWith(r[999989]));
    EXPECT_TRUE(r[999989].sharesVertexWith(r[999999]));
    EXPECT_FALSE(start.hasPoint);
    // the list copied is equal, and holds no shape either
    {
        const AlineList copied = r;
        EXPECT_TRUE(copied == r);
        EXPECT_FALSE(copied[500000].hasAC());
    }

    // Saved, the route goes to the file a block at a time (the file is ten
    // times the one read, 13 lines an element), never held whole; read back
    // (each name "ARC" starts an element of its own there), its elements hold
    // their 32 bytes and a few vertex records between them, as the two kinds
    // of element alternate.
    const QString again = dir.filePath(QStringLiteral("again.Aline"));
    const test_support::HeapUse saved = test_support::heapUseOf([&] { ASSERT_TRUE(SaveAline(r, again)); });
    const qint64 written = QFileInfo(again).size();
    EXPECT_GT(written, 40 * qint64(r.size()));
    AlineList back;
    const test_support::HeapUse read = test_support::heapUseOf([&] { ASSERT_TRUE(LoadAline(again, &back)); });
    ASSERT_EQ(back.size(), 2 * 999989u + 11);
    EXPECT_EQ(back.capacity(), back.size());
    EXPECT_TRUE(back[0].CAc == 1 && back[0].Di() == QStringLiteral("ARC") && back[1].Di().isEmpty());
    EXPECT_TRUE(back[2].sharesVertexWith(back[1000000]) && back[3].sharesVertexWith(back[1000001]));
    if (test_support::countedHeapWorks()) {
        EXPECT_LT(saved.peak, 2 << 20) << "a save of " << written << " bytes held " << saved.peak;
        EXPECT_LT(read.held, 33.0 * double(back.size())) << read.held / double(back.size()) << " bytes an element";
        EXPECT_LT(read.peak, 33.0 * double(back.size()) + (1 << 20));
    }

    // A whole block still makes its piece, and what is read from the file
    // agrees with what is read from its lines.
    AlineList whole = straightArcStraight();
    const QString plan = dir.filePath(QStringLiteral("plan.Aline"));
    ASSERT_TRUE(SaveAline(whole, plan));
    ASSERT_TRUE(LoadAline(plan, &r));
    QFile f(plan);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(r, ParseAline(QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].hasL() && r[1].hasAC() && r[2].hasL());
    EXPECT_FALSE(r[0].hasAC() || r[1].hasL() || r[1].hasPl());
    EXPECT_NEAR(r[1].AC().r, whole[1].AC().r, 1e-9);
    EXPECT_EQ(AlineLines(r), AlineLines(whole));
    // a piece whose values are all 0 but for a sign is kept as read
    const QStringList zeros{"LINE", "-0\t0", "0", "0", "0", "0", "", "0", "0", "-0\t0", "0\t-0"};
    EXPECT_EQ(AlineLines(ParseAline(zeros)), zeros);
}

TEST(RouteSetupAline, AFileReadFromDiskIsReadAsItsLinesAre)
{
    // the file read a few lines at a time gives what its text split at
    // each '\n' gives: line ends of every kind, no last newline, bytes above
    // ASCII and NUL, a line longer than a read block, and a file cut short
    // in a block
    AlineList whole = straightArcStraight();
    whole[1].setDi(QStringLiteral("D\u00e91"));
    QByteArray plan;
    for (const QString& l : AlineLines(whole))
        plan += l.toLatin1() + "\r\n";
    const QByteArray longName = "LINE\n1 2\n3\n4\n5\n6\n" + QByteArray(3 << 20, 'x') + "\n7\n8\n9 10\n11 12\n";
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"empty", QByteArray()},
        {"CR LF", plan},
        {"LF", QByteArray(plan).replace("\r\n", "\n")},
        {"CR alone", QByteArray(plan).replace("\r\n", "\r")},
        {"no last newline", plan.chopped(2)},
        {"NUL and high bytes", QByteArray(plan).replace("D\xe9" "1", QByteArray("D\0\xff", 3))},
        {"a line of 3 MB", longName + plan},
        {"cut in a block", plan.left(plan.size() / 2)},
        {"bare keywords", QByteArray("ARC\nPLINE\r\nLINE").repeated(50)},
        {"keywords between blanks", QByteArray(" \xa0" "ARC\x85\t\r\n\vPLINE\f\nLINE\x01\nARC\xa1\n").repeated(40)},
    };
    QTemporaryDir dir;
    for (const auto& [what, bytes] : files) {
        const QString path = dir.filePath(QStringLiteral("f.Aline"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        AlineList read;
        AlineStart start, want;
        ASSERT_TRUE(LoadAline(path, &read, &start)) << what;
        const AlineList parsed = ParseAline(QString::fromLatin1(bytes).split(QLatin1Char('\n')), &want);
        EXPECT_TRUE(read == parsed) << what;
        EXPECT_EQ(read.capacity(), read.size()) << what;   // counted before they are read
        EXPECT_EQ(AlineLines(read), AlineLines(parsed)) << what;
        EXPECT_TRUE(start.hasPoint == want.hasPoint && start.RouteStartX == want.RouteStartX
                    && start.RouteStartY == want.RouteStartY && start.RouteStartChainage == want.RouteStartChainage)
            << what;
    }
}

TEST(RouteSetupAline, AnElementsShapeAndVertexReadBackAsWrittenAfterEachKindOfWrite)
{
    // each write, then every accessor: the kind written holds its values,
    // the others read zeros, and a second kind written keeps the first
    const Tline line{1, 2, 3, 4, 5};
    const TArc arc{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const TPline pl{1, 2, 3, 4, 5, 6, {1, 2}, {3, 4}, {0, -0.0}};
    struct Case {
        const char* what;
        std::function<void(TAline&)> write;
        bool l, ac, p;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TAline&) {}, false, false, false},
        {"a straight", [&](TAline& e) { e.l() = line; }, true, false, false},
        {"an arc", [&](TAline& e) { e.AC() = arc; }, false, true, false},
        {"a transition", [&](TAline& e) { e.Pl() = pl; }, false, false, true},
        {"an arc, then a straight", [&](TAline& e) { e.AC() = arc, e.l() = line; }, true, true, false},
        {"a transition, then an arc and a straight", [&](TAline& e) { e.Pl() = pl, e.AC() = arc, e.l() = line; }, true, true, true},
        {"a straight edited in place", [&](TAline& e) { e.l() = line, e.l().x2 = 3; }, true, false, false},
    };
    for (const Case& c : cases) {
        TAline e;
        e.Lt = 12, e.Le = 5, e.Xd() = 7;
        c.write(e);
        EXPECT_EQ(e.hasL(), c.l) << c.what;
        EXPECT_EQ(e.hasAC(), c.ac) << c.what;
        EXPECT_EQ(e.hasPl(), c.p) << c.what;
        const TAline& r = e;
        EXPECT_EQ(r.l(), c.l ? line : Tline{}) << c.what;
        EXPECT_EQ(r.AC(), c.ac ? arc : TArc{}) << c.what;
        EXPECT_EQ(r.Pl(), c.p ? pl : TPline{}) << c.what;
        EXPECT_TRUE(r.Lt == 12 && r.Le == 5 && r.Xd() == 7) << c.what;
        // a copy equal and its own: written, the first stays
        TAline copy = e;
        EXPECT_EQ(copy, e) << c.what;
        copy.l().x1 = -1, copy.AC().r = -1, copy.Pl().x.push_back(9);
        EXPECT_EQ(r.l(), c.l ? line : Tline{}) << c.what;
        EXPECT_EQ(r.AC(), c.ac ? arc : TArc{}) << c.what;
        EXPECT_EQ(r.Pl(), c.p ? pl : TPline{}) << c.what;
        EXPECT_FALSE(copy == e) << c.what;
        copy = e;
        EXPECT_EQ(copy, e) << c.what;
    }
    // a shape written with zeros is made and equals one never written
    TAline a, b;
    a.l() = Tline{};
    EXPECT_TRUE(a.hasL());
    EXPECT_EQ(a, b);

    // the vertex values: each written alone reads back, the others keep
    // their defaults; elements read alike share them, and one written, or
    // a copy written, leaves the others as they were
    const ElementVertex none;
    EXPECT_TRUE(b.vertex().sameBits(none));
    EXPECT_TRUE(b.Xd() == kUnset && b.Yd() == kUnset && b.BK() == 0 && b.Ln() == 0 && b.GocA() == kPi && b.GocB() == kPi);
    const std::vector<std::pair<double& (TAline::*)(), double ElementVertex::*>> fields = {
        {&TAline::Xd, &ElementVertex::Xd}, {&TAline::Yd, &ElementVertex::Yd}, {&TAline::BK, &ElementVertex::BK},
        {&TAline::Ln, &ElementVertex::Ln}, {&TAline::GocA, &ElementVertex::GocA}, {&TAline::GocB, &ElementVertex::GocB}};
    for (const auto& [set, field] : fields) {
        TAline e;
        (e.*set)() = 2.5;
        ElementVertex want;
        want.*field = 2.5;
        EXPECT_TRUE(std::as_const(e).vertex().sameBits(want));
        EXPECT_FALSE(e == b);
        (e.*set)() = -0.0;   // kept to the sign
        want.*field = -0.0;
        EXPECT_TRUE(std::as_const(e).vertex().sameBits(want));
    }
    const QStringList twice = AlineLines(straightArcStraight()) + AlineLines(straightArcStraight());
    AlineList read = ParseAline(twice);
    ASSERT_EQ(read.size(), 6u);
    EXPECT_FALSE(read[0].sharesVertexWith(read[1]));
    read.push_back(read[1]);
    EXPECT_TRUE(read[6].sharesVertexWith(read[1]));
    const AlineList before = read;
    read[6].GocB() = 1;
    EXPECT_EQ(read[6].GocB(), 1);
    EXPECT_EQ(read[1].GocB(), before[1].GocB());
    EXPECT_FALSE(read[6].sharesVertexWith(read[1]));
    EXPECT_TRUE(before[6] == before[1]);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 6, ParseAline(twice).begin()));
}

TEST(RouteSetupPick, PolylineSplitsAtLongSegments)
{
    CadDocument doc;
    doc.ClearVertices();
    for (double n : {0.0, 10.0, 11.0, 12.0, 13.0, 30.0})
        doc.AddVertex(0, n);   // along the northing
    const auto id = doc.AddPolyline(0, false);
    PickedPieces p;
    ASSERT_TRUE(SelectAliment(doc, {id}, 3, &p));
    ASSERT_EQ(p.ListTline.size(), 2u);
    ASSERT_EQ(p.ListTPline.size(), 1u);
    EXPECT_EQ(p.ListTline[0], line(0, 0, 10, 0));
    EXPECT_EQ(p.ListTline[1], line(13, 0, 30, 0));
    EXPECT_EQ(p.ListTPline[0].x, (std::vector<double>{10, 11, 12, 13}));
    EXPECT_DOUBLE_EQ(p.ListTPline[0].l, 3);

    // ending on the short run: the piece ends at 13
    CadDocument d2;
    for (double n : {0.0, 10.0, 11.0, 12.0, 13.0})
        d2.AddVertex(0, n);
    PickedPieces q;
    ASSERT_TRUE(SelectAliment(d2, {d2.AddPolyline(0, false)}, 3, &q));
    ASSERT_EQ(q.ListTPline.size(), 1u);
    EXPECT_DOUBLE_EQ(q.ListTPline[0].xnc, 13);
}

TEST(RouteSetupPick, BulgesBecomeArcs)
{
    BulgeArc a;
    // a 20 m chord eastwards, bulge 1: half a circle
    ASSERT_TRUE(Radi_Ang(0, 0, 0, 20, 1, &a));
    EXPECT_NEAR(a.r, 10, 1e-12);
    EXPECT_NEAR(a.l, 10 * kPi, 1e-12);
    EXPECT_NEAR(a.Xtam, 0, 1e-12);
    EXPECT_NEAR(a.Ytam, 10, 1e-12);
    EXPECT_NEAR(PlaneDistance(a.xm, a.ym, 0, 10), 10, 1e-12);
    // counter-clockwise in the drawing from west to east: the arc dips south
    EXPECT_NEAR(a.xm, -10, 1e-12);
    ASSERT_TRUE(Radi_Ang(0, 0, 0, 20, 0.5, &a));
    EXPECT_NEAR(a.r, 12.5, 1e-12);
    EXPECT_NEAR(a.Xtam, 7.5, 1e-12);   // away from the bulge
    EXPECT_NEAR(a.xm, -5, 1e-12);
    EXPECT_FALSE(Radi_Ang(0, 0, 0, 20, 0, &a));

    // the same through a drawn polyline (long segment, bulge 1)
    CadDocument doc;
    doc.AddVertex2(0, 0, 0, 1, 0, 0);
    doc.AddVertex2(20, 0, 0, 0, 0, 0);
    doc.AddVertex2(20, 30, 0, 0, 0, 0);
    PickedPieces p;
    ASSERT_TRUE(SelectAliment(doc, {doc.AddPolyline(0, false)}, 3, &p));
    ASSERT_EQ(p.ListTArc.size(), 1u);
    EXPECT_NEAR(p.ListTArc[0].l, 10 * kPi, 1e-9);
    ASSERT_EQ(p.ListTline.size(), 1u);
}

TEST(RouteSetupPick, BlocksAreExplodedAndLayersTaken)
{
    CadDocument doc;
    platform::cad::Block b;
    b.name = QStringLiteral("TUYEN");
    platform::cad::Entity l;
    l.type = platform::cad::EntityType::Line;
    l.v = {{0, 0}, {10, 0}};   // 10 m east of the base
    b.entities.push_back(l);
    const int bi = doc.addBlock(b);
    const auto ins = doc.AddInsBlock(bi, 2000, 1000, 0, 2, 90);
    PickedPieces p;
    ASSERT_TRUE(SelectAliment(doc, {ins}, 3, &p));
    ASSERT_EQ(p.ListTline.size(), 1u);
    EXPECT_NEAR(p.ListTline[0].x1, 1000, 1e-9);
    EXPECT_NEAR(p.ListTline[0].y1, 2000, 1e-9);
    EXPECT_NEAR(p.ListTline[0].x2, 1020, 1e-9);
    EXPECT_NEAR(p.ListTline[0].y2, 2000, 1e-9);
    EXPECT_NEAR(p.ListTline[0].l, 20, 1e-9);

    doc.AddLayer(QStringLiteral("Tim"));
    doc.SetCurLayerByName(QStringLiteral("Tim"));
    const auto a = doc.AddLine(0, 0, 0, 0, 50, 0);
    doc.AddLine(0, 50, 0, 0, 80, 0);
    doc.AddInsBlock(bi, 0, 0, 0, 1, 0);   // a block on the layer is not exploded
    doc.AddLayer(QStringLiteral("tim"));
    doc.SetCurLayerByName(QStringLiteral("0"));
    doc.AddLine(5, 5, 0, 9, 9, 0);
    ASSERT_TRUE(SelectAlimentLayer(doc, a, QStringLiteral("Tim"), 3, &p));
    EXPECT_EQ(p.ListTline.size(), 2u);
    EXPECT_FALSE(SelectAlimentLayer(doc, a, QString(), 3, &p));
}

TEST(RouteSetupBuild, BendBetweenStraightsIsNamed)
{
    for (bool reversed : {false, true}) {
        PickedPieces p;
        p.ListTline = {line(0, 0, 100, 0), reversed ? line(100, 100, 100, 0) : line(100, 0, 100, 100)};
        const AlineList r = LytrinhdauAliment(p, 0, 0, 0).route;
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].Lt, 100);
        EXPECT_NEAR(r[0].GocB(), 3 * kPi / 2, 1e-12);
        EXPECT_NEAR(r[0].GocA(), kPi / 2, 1e-12);
        EXPECT_EQ(r[0].Di(), QStringLiteral("D1"));
        EXPECT_EQ(r[0].Xd(), 100);
        EXPECT_EQ(r[1].Di(), QString());
        EXPECT_EQ(r[1].GocA(), kPi);
        EXPECT_EQ(r[1].l().x2, 100);
        EXPECT_EQ(r[1].l().y2, 100);
    }
    // the arc route: apex on the first straight, right turn
    const AlineList r = straightArcStraight();
    EXPECT_NEAR(r[1].Xd(), 200, 1e-9);   // where the two tangents meet
    EXPECT_NEAR(r[1].Yd(), 0, 1e-9);
    EXPECT_GT(r[1].GocB(), kPi);
    EXPECT_EQ(r[1].Di(), QStringLiteral("D1"));
    EXPECT_EQ(r[1].BK(), 100);
    EXPECT_TRUE(r[0].Di().isEmpty());
    // nothing at the start point
    PickedPieces far;
    far.ListTline = {line(0, 2e-5, 100, 0)};
    EXPECT_TRUE(LytrinhdauAliment(far, 0, 0, 0).route.empty());
}

TEST(RouteSetupBuild, FirstArcTakesTheTypedTDChainage)
{
    PickedPieces p;
    TArc a;   // left-turning quarter circle, centre west of the start
    a.xb = 0, a.yb = 0, a.Xtam = 0, a.Ytam = -100, a.r = 100, a.l = 50 * kPi;
    a.xe = 100, a.ye = -100, a.xm = 100 * std::sin(kPi / 4), a.ym = -100 + 100 * std::cos(kPi / 4);
    p.ListTArc = {a};
    p.ListTline = {line(100, -100, 100, -200)};
    int asked = 0;
    const BuildResult r = LytrinhdauAliment(p, 0, 0, 1000, [&](double* v) {
        ++asked;
        *v = 990;
        return true;
    });
    ASSERT_EQ(r.route.size(), 2u);
    EXPECT_EQ(asked, 1);
    EXPECT_NEAR(r.route[0].Lt, 990, 1e-9);
    EXPECT_NEAR(r.route[0].Le, 50 * kPi + 10, 1e-9);
    EXPECT_NEAR(r.route[1].Lt, 1000 + 50 * kPi, 1e-9);
    EXPECT_NEAR(PlaneDistance(r.route[0].AC().xb, r.route[0].AC().yb, 0, -100), 100, 1e-9);
    EXPECT_NE(r.route[0].Xd(), kUnset);
    EXPECT_LT(r.route[0].GocB(), kPi);
}

TEST(RouteSetupBuild, ChainMatchesShapelyLinemerge)
{
    // a zig-zag of 60 straights, shuffled, half of them drawn backwards
    std::mt19937 rng(7);
    std::vector<Tline> chain;
    double x = 0, y = 0;
    QString coords;
    for (int i = 0; i < 60; ++i) {
        const double nx = x + 10 + (rng() % 100) / 7.0, ny = y + double(int(rng() % 41) - 20);
        chain.push_back(line(x, y, nx, ny));
        coords += QStringLiteral("((%1,%2),(%3,%4)),").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17).arg(nx, 0, 'g', 17).arg(ny, 0, 'g', 17);
        x = nx, y = ny;
    }
    PickedPieces p;
    p.ListTline = chain;
    std::shuffle(p.ListTline.begin(), p.ListTline.end(), rng);
    for (size_t i = 0; i < p.ListTline.size(); i += 2)
        std::swap(p.ListTline[i].x1, p.ListTline[i].x2), std::swap(p.ListTline[i].y1, p.ListTline[i].y2);
    const AlineList r = LytrinhdauAliment(p, 0, 0, 0).route;
    ASSERT_EQ(r.size(), 60u);
    const QStringList out = python(QStringLiteral("from shapely.geometry import MultiLineString\n"
                                                  "from shapely.ops import linemerge\n"
                                                  "m = linemerge(MultiLineString([%1]))\n"
                                                  "print(repr(m.length)); print(repr(m.coords[-1][0]), repr(m.coords[-1][1]))")
                                   .arg(coords));
    ASSERT_EQ(out.size(), 2);
    EXPECT_NEAR(r.back().endChainage(), out[0].toDouble(), 1e-8);
    const QStringList end = out[1].split(QLatin1Char(' '));
    EXPECT_NEAR(r.back().l().x2, end[0].toDouble(), 1e-9);
    EXPECT_NEAR(r.back().l().y2, end[1].toDouble(), 1e-9);
}

TEST(RouteSetupCurves, CircularClosures)
{
    CurveClosure c;
    c.A[0] = -300, c.D[0] = 0, c.D[1] = 0, c.B[0] = 0, c.B[1] = 300;   // north, then east: 90°
    EXPECT_TRUE(Tinhtoadotam({202, 100, 0, 0, 0}, &c).isEmpty());
    EXPECT_NEAR(c.T, 100, 1e-9);
    EXPECT_NEAR(c.P, 41.421356, 1e-6);
    EXPECT_TRUE(Tinhtoadotam({252, 0, 100, 0, 0}, &c).isEmpty());
    EXPECT_NEAR(c.R, 100, 1e-9);
    EXPECT_TRUE(Tinhtoadotam({253, 0, 0, 41.42135623730950, 0}, &c).isEmpty());
    EXPECT_NEAR(c.R, 100, 1e-9);
    EXPECT_NEAR(PlaneDistance(c.C[0], c.C[1], -100, 100), 0, 1e-9);

    // drawn: the lines go, the curve comes; the quarter arc has radius 100
    CadDocument doc;
    const auto l1 = doc.AddLine(0, -300, 0, 0, 0, 0);
    const auto l2 = doc.AddLine(0, 0, 0, 300, 0, 0);
    PickedLine p1, p2;
    ASSERT_TRUE(GetCoordinateSelect(doc, l1, &p1));
    ASSERT_TRUE(GetCoordinateSelect(doc, l2, &p2));
    EXPECT_TRUE(CloseCurve(doc, p2, p1, {202, 100, 0, 0, 0}, true).isEmpty());
    EXPECT_FALSE(doc.entity(l1));
    EXPECT_FALSE(doc.entity(l2));
    int arcs = 0, lines = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Arc) {
            ++arcs;
            EXPECT_NEAR(e.shape().radius, 100, 1e-6);
            EXPECT_NEAR(std::fabs(e.shape().sweep), 90, 1e-6);
        }
        lines += e.type == platform::cad::EntityType::Line;
    });
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(lines, 4);
}

TEST(RouteSetupCurves, TransitionClosureAgainstFresnel)
{
    CurveClosure c;
    // apex angle 120°: deflection 60°
    c.A[0] = -400, c.D[0] = 0, c.D[1] = 0;
    c.B[0] = 400 * std::cos(kPi / 3), c.B[1] = 400 * std::sin(kPi / 3);
    ASSERT_TRUE(Tinhtoadotam({203, 200, 0, 0, 50}, &c).isEmpty());
    // T, P, K by scipy's Fresnel integrals
    const QStringList o = python(QStringLiteral(
        "import numpy as np\nfrom scipy.special import fresnel\n"
        "R,L,th=200.0,50.0,np.pi/3\nA=np.sqrt(R*L)\ns,c=fresnel(L/(A*np.sqrt(np.pi)))\n"
        "x=A*np.sqrt(np.pi)*c; y=A*np.sqrt(np.pi)*s; tau=L/(2*R)\n"
        "t=x-R*np.sin(tau); p=y-R*(1-np.cos(tau))\n"
        "print(repr(np.tan(th/2)*(R+p)+t), repr((R+p)/np.cos(th/2)-R), repr(R*th+L))"));
    ASSERT_EQ(o.size(), 1);
    const QStringList v = o[0].split(QLatin1Char(' '));
    EXPECT_NEAR(c.T, v[0].toDouble(), 1e-9);
    EXPECT_NEAR(c.P, v[1].toDouble(), 1e-9);
    EXPECT_NEAR(c.K, v[2].toDouble(), 1e-9);
    EXPECT_NEAR(c.T, 140.758, 5e-4);
    EXPECT_NEAR(c.P, 31.541, 5e-4);
    EXPECT_NEAR(c.K, 259.440, 5e-4);

    // drawn: the entry polyline ends on the arc's start
    CadDocument doc;
    PickedLine l1{-400, 0, 0, 0, doc.AddLine(0, -400, 0, 0, 0, 0)};
    PickedLine l2{0, 0, c.B[0], c.B[1], doc.AddLine(0, 0, 0, c.B[1], c.B[0], 0)};
    ASSERT_TRUE(CloseCurve(doc, l1, l2, {203, 200, 0, 0, 50}, false).isEmpty());
    std::vector<const platform::cad::Entity*> polys;
    const platform::cad::Entity* arc = nullptr;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Polyline)
            polys.push_back(&e);
        if (e.type == platform::cad::EntityType::Arc)
            arc = &e;
    });
    ASSERT_EQ(polys.size(), 2u);
    ASSERT_TRUE(arc);
    const auto& last = polys[0]->v.back();
    EXPECT_NEAR(std::hypot(last.x - arc->v[0].x, last.y - arc->v[0].y), 200, 1e-6);
    // the point before TD lies on the clothoid, 0.1 m short of it
    const auto& prev = polys[0]->v[polys[0]->v.size() - 2];
    EXPECT_NEAR(std::hypot(last.x - prev.x, last.y - prev.y), 0.1, 1e-3);
}

TEST(RouteSetupCurves, RefusalLeavesTheLines)
{
    CadDocument doc;
    PickedLine l1{-400, 0, 0, 0, doc.AddLine(0, -400, 0, 0, 0, 0)};
    const double bx = 400 * std::cos(kPi / 3), by = 400 * std::sin(kPi / 3);
    PickedLine l2{0, 0, bx, by, doc.AddLine(0, 0, 0, by, bx, 0)};
    const int before = doc.CountEntities();
    EXPECT_EQ(CloseCurve(doc, l1, l2, {203, 50, 0, 0, 100}, true), QStringLiteral("Không thể đóng cong Clothoid với thông số này"));
    EXPECT_EQ(doc.CountEntities(), before);
    EXPECT_TRUE(doc.entity(l1.id));
    // ends matched on both coordinates: equal northings alone do not join
    PickedLine l3{0, 50, 100, 50, doc.AddLine(50, 0, 0, 50, 100, 0)};
    EXPECT_FALSE(CloseCurve(doc, l1, l3, {202, 100, 0, 0, 0}, true).isEmpty());
    EXPECT_TRUE(doc.entity(l3.id));
}

TEST(RouteSetupNames, ChainageAndNumberingNames)
{
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "0+0"}, {1050, "1+50"}, {1200, "1+200"}, {1000, "1+0"}, {1234.567, "1+234.57"}, {1999.96, "2+0.00"}};
    for (const auto& [lt, name] : cases)
        EXPECT_EQ(ChainageName(lt), QString::fromLatin1(name)) << lt;

    StakeList st;
    for (int k = 0; k <= 62; ++k) {
        TTD t;
        t.Lt = 20.0 * k;
        st.push_back(t);
    }
    Ganten(st, false);
    const QStringList expect = {"KM0", "1", "2", "3", "4", "H1", "5", "6", "7", "8", "H2"};
    for (int k = 0; k < expect.size(); ++k)
        EXPECT_EQ(st[size_t(k)].Ten(), expect[k]);
    EXPECT_EQ(st[50].Ten(), QStringLiteral("KM1"));
    EXPECT_EQ(st[51].Ten(), QStringLiteral("1"));
}

TEST(RouteSetupNames, MainPointsInBothModes)
{
    for (bool byChainage : {true, false}) {
        StakeList st(9);
        const double lts[] = {0, 20, 25, 40, 50, 60, 75, 80, 100};
        for (int i = 0; i < 9; ++i)
            st[size_t(i)].Lt = lts[i];
        st[2].ND = true, st[3].TD = true, st[4].PG = true, st[5].TC = true, st[6].NC = true;
        st[4].setDi(QStringLiteral("D3"));
        StakeCurve& c = st[4].editCurve();
        c.BK = 200, c.Ln = 15, c.GocB = 4, c.GocA = 2.5;
        const CurveTable t = Ganten(st, byChainage);
        EXPECT_EQ(st[2].Ten(), QStringLiteral("ND3"));
        EXPECT_EQ(st[3].Ten(), QStringLiteral("TD3"));
        EXPECT_EQ(st[4].Ten(), QStringLiteral("P3"));
        EXPECT_EQ(st[5].Ten(), QStringLiteral("TC3"));   // kept in the chainage mode too
        EXPECT_EQ(st[6].Ten(), QStringLiteral("NC3"));
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].Hr, QStringLiteral("P"));
    }
    TYTC row;
    row.gA = (35 + 7 / 60.0 + 5.25 / 3600) * kPi / 180;
    row.r = 200, row.lp = 1045.5;
    TinhTextYTC(row);
    EXPECT_EQ(row.SgA, QStringLiteral("35°07'05.25\""));
    EXPECT_EQ(row.sgA1, QStringLiteral("35 07 05.25"));
    EXPECT_EQ(row.Sltp, QStringLiteral("1045.500"));
}

TEST(RouteSetupStakes, IntervalFromTheStartAndEndStakes)
{
    PickedPieces p;
    p.ListTline = {line(0, 0, 100, 0)};
    AlineList r = LytrinhdauAliment(p, 0, 0, 12.5).route;
    StakeList s = TinhtoadochitietDTM(r, {50, 50, 70, 20, true});
    std::vector<double> lts;
    for (const TTD& t : s)
        lts.push_back(t.Lt);
    EXPECT_EQ(lts, (std::vector<double>{12.5, 32.5, 52.5, 72.5, 92.5, 112.5}));
    EXPECT_TRUE(TinhtoadochitietDTM(r, {50, 50, 70, 0, true}).empty());
    EXPECT_TRUE(TinhtoadochitietDTM(r, {50, 50, 70, -5, true}).empty());

    // ending on an arc: an end stake at TC; one stake per chainage
    r = straightArcStraight();
    r.pop_back();
    s = TinhtoadochitietDTM(r, {50, 50, 70, 20, true});
    EXPECT_NEAR(s.back().Lt, 100 + 50 * kPi, 1e-9);
    EXPECT_TRUE(s.back().TC);
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_GT(s[i].Lt - s[i - 1].Lt, 1e-5);
    // a right turn puts the centre on the right
    const TTD& mid = *std::find_if(s.begin(), s.end(), [](const TTD& t) { return t.PG; });
    EXPECT_NEAR(PlaneDistance(mid.Xcp(), mid.Ycp(), 100, 100), 50, 1e-9);
}

TEST(RouteSetupStakes, TransitionWindingManyTurnsIsStakedInBoundedWork)
{
    // A transition of 19,999 m on a radius of 1 m (some 1,600 turns of the
    // spiral) in a file of some hundred bytes: every stake found, each in
    // the work its precision needs however far along the spiral it lies.
    const QString text = QStringLiteral("PLINE\n0 0\n1\n19999\n0\n4\nD1\n0\n-19999 0\n0 0\n0\n"
                                        "ARC\n0 0\n1\n0\n0\n4\nD1\n0\n19999\n0 0\n0 1\n1 1\n0 1\n"
                                        "PLINE\n0 0\n1\n19999\n0\n4\nD1\n19999\n1 1\n5 5\n0\n");
    const AlineList r = ParseAline(text.split('\n'));
    ASSERT_EQ(r.size(), 3u);
    const StakeList s = TinhtoadochitietDTM(r, {50, 50, 70, 20, true});
    ASSERT_GT(s.size(), 1000u);
    for (const TTD& t : s)
        ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << t.Lt;
}

TEST(RouteSetupStakes, VertexBisectorAtRightTurn)
{
    PickedPieces p;
    p.ListTline = {line(0, 0, 100, 0), line(100, 0, 100, 100)};   // north, then east
    const StakeList s = TinhtoadochitietDTM(LytrinhdauAliment(p, 0, 0, 0).route, {30, 40, 70, 20, true});
    const auto v = std::find_if(s.begin(), s.end(), [](const TTD& t) { return t.Lt == 100; });
    ASSERT_NE(v, s.end());
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const TTD& t) { return t.Lt == 100; }), 1);
    EXPECT_TRUE(v->PG);
    EXPECT_EQ(v->Ten(), QStringLiteral("D1"));
    EXPECT_NEAR(Azimuth(v->x, v->y, v->Xcp(), v->Ycp()), 3 * kPi / 4, 1e-12);   // SE
    EXPECT_NEAR(PlaneDistance(v->x, v->y, v->Xcp(), v->Ycp()), 40, 1e-9);
    EXPECT_NEAR(Azimuth(v->x, v->y, v->Xct(), v->Yct()), 7 * kPi / 4, 1e-12);   // NW
    EXPECT_NEAR(s.back().Lt, 200, 1e-12);
}

TEST(RouteSetupStakes, ArcsOneAfterAnotherShareOneStakeFlaggedAsBothEnds)
{
    // 3,000 arcs of 1 m on a circle of radius 100: where one ends the next
    // begins, one stake that is the end of the one and the start of the next
    AlineList r;
    double L = 0;
    for (int k = 0; k < 3000; ++k) {
        const double a0 = k * 0.01, a1 = (k + 1) * 0.01;
        TAline e;
        e.CAc = 1;
        TArc c;
        c.Xtam = 0, c.Ytam = 0, c.r = 100, c.l = 1;
        c.xb = 100 * std::cos(a0), c.yb = 100 * std::sin(a0);
        c.xm = 100 * std::cos((a0 + a1) / 2), c.ym = 100 * std::sin((a0 + a1) / 2);
        c.xe = 100 * std::cos(a1), c.ye = 100 * std::sin(a1);
        e.AC() = c;
        e.GocB() = 1.5 * kPi;
        e.Lt = L, e.Le = 1;
        L += e.Le;
        r.push_back(std::move(e));
    }
    const StakeList s = TinhtoadochitietDTM(r, StakeGeometry{});
    size_t both = 0;
    for (const TTD& t : s) {
        const bool junction = t.Lt > 0.5 && t.Lt < L - 0.5 && std::fabs(t.Lt - std::round(t.Lt)) < 1e-9;
        EXPECT_EQ(t.TD, junction || t.Lt == 0) << t.Lt;
        EXPECT_EQ(t.TC, junction || t.Lt == L) << t.Lt;
        both += t.TD && t.TC;
    }
    EXPECT_EQ(both, 2999u);
}

TEST(RouteSetupPointOnRoute, ChainageOffsetAndAddedStakes)
{
    PickedPieces p;
    p.ListTline = {line(0, 0, 100, 0)};
    const AlineList r = LytrinhdauAliment(p, 0, 0, 0).route;
    double Lt, Ds;
    GetLytrinhKcOffset(r, 40, 3, 5, &Lt, &Ds);
    EXPECT_DOUBLE_EQ(Lt, 40);
    EXPECT_DOUBLE_EQ(Ds, 3);
    GetLytrinhKcOffset(r, 101, 0, 5, &Lt, &Ds);
    EXPECT_EQ(Lt, -9999);
    EXPECT_EQ(Ds, -9999);
    // on an arc: 1.5 m outside is still on it, 2.5 m not
    const AlineList a = straightArcStraight();
    const double c = std::cos(kPi / 4) * 101.5, s = std::sin(kPi / 4) * 101.5;
    GetLytrinhKcOffset(a, 100 + s, 100 - c, 0.1, &Lt, &Ds);
    EXPECT_NEAR(Lt, 100 + 25 * kPi, 1e-9);
    EXPECT_NEAR(Ds, 1.5, 1e-9);
    GetLytrinhKcOffset(a, 100 + std::sin(kPi / 4) * 102.5, 100 - std::cos(kPi / 4) * 102.5, 0.1, &Lt, &Ds);
    EXPECT_EQ(Lt, -9999);

    StakeList st = TinhtoadochitietDTM(r, {50, 50, 70, 20, true});
    const size_t n = st.size();
    EXPECT_EQ(GetAddpoint(r, st, {50, 50, 70, 20, true}, 30, 0.05), 2);
    EXPECT_EQ(st.size(), n + 1);
    EXPECT_DOUBLE_EQ(st[2].Lt, 30);
    EXPECT_NE(st[2].Xcp(), kUnset);
    EXPECT_EQ(GetAddpoint(r, st, {50, 50, 70, 20, true}, 50, 0.2), -1);
    EXPECT_EQ(GetAddpoint(r, st, {50, 50, 70, 20, true}, 40, 0.0), -1);   // on a stake
}

TEST(RouteSetupPointOnRoute, TdtimLinesAndReadBack)
{
    TTD t;
    t.Lt = 1000, t.x = 2100000.5, t.y = 500000.25, t.setTen(QStringLiteral("KM1"));
    const QStringList l = TdtimLines({t}, true);
    EXPECT_EQ(l[0], QStringLiteral("1\t1000.000\t500000.250\t2100000.500\tKM1"));
    EXPECT_EQ(TdtimLines({t}, false)[0], QStringLiteral("1\t1000.000\t2100000.500\t500000.250\tKM1"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tdtim"));
    ASSERT_TRUE(GhitepToadoTimtuyen({t, t}, false, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rows = ParseTdtim(QString::fromLatin1(f.readAll()));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].no, 2);
    EXPECT_DOUBLE_EQ(rows[1].a, 2100000.5);
    EXPECT_EQ(rows[1].name, QStringLiteral("KM1"));
}

// The fields of a line as the reader parts them: a tab each, the name the
// rest of the line past the fourth (tabs kept), a CR before the LF dropped.
// A flood of one-word lines around the rows is read as views of the text:
// the read holds its rows (a list of the lines was some 30 times the text).
TEST(RouteSetupPointOnRoute, TdtimFieldsAndAFloodOfOneWordLines)
{
    const auto rows = ParseTdtim(QStringLiteral("1\t10\t2\t3\r\n"
                                                "2\t20\t4\t5\tKM1\tx\r\n"
                                                "3\t30\t6\n"
                                                " 4 \t40\t8\t9\t\n"
                                                "5\t5x\t1\t1\tA\n"
                                                "6\t60\t1\t1\tB\r"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].no, 1);
    EXPECT_TRUE(rows[0].name.isEmpty());
    EXPECT_EQ(rows[1].name, QStringLiteral("KM1\tx"));
    EXPECT_DOUBLE_EQ(rows[1].b, 5);
    EXPECT_EQ(rows[2].no, 4);
    EXPECT_TRUE(rows[2].name.isEmpty());
    EXPECT_EQ(rows[3].name, QStringLiteral("B"));

    QString text = QStringLiteral("1\t1000.000\t2100000.500\t500000.250\tKM1\r\n");
    const int n = 1000000;
    text.reserve(text.size() + 3 * n + 64);
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("1\r\n");
    text += QStringLiteral("2\t1020.000\t2100000.500\t500020.250\r\n");
    std::vector<TdtimRow> flood;
    const double peak = test_support::heapUseOf([&] { flood = ParseTdtim(text); }).peak;
    if (test_support::countedHeapWorks()) {
        EXPECT_LT(peak / (2.0 * double(text.size())), 1.0) << peak / 1048576 << " MB";
    }
    ASSERT_EQ(flood.size(), 2u);
    EXPECT_DOUBLE_EQ(flood[1].b, 500020.25);
}

TEST(RouteSetupAnnotation, LabelsNamesAndTicksAuditedByEzdxf)
{
    PickedPieces p;
    p.ListTline = {line(0, 0, 250, 0)};
    const AlineList r = LytrinhdauAliment(p, 0, 0, 0).route;
    StakeList st = TinhtoadochitietDTM(r, {50, 50, 70, 20, true});
    st[3].TD = true, st[3].Lt = 1045.5;   // a main point label
    RouteSettings s;
    s.SetInFValue();
    CadDocument doc;
    Railytrinh(doc, st, s, 2, kSupport);
    QStringList labels, texts;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Insert)
            labels << doc.insertAttribValue(e.id, QStringLiteral("RIGHT"));
        if (e.type == platform::cad::EntityType::Text)
            texts << e.shape().text;
    });
    EXPECT_EQ(labels, (QStringList{"000", "100", "200", "250.00"}));
    EXPECT_EQ(texts, QStringList{QStringLiteral("TD = 1+045.50")});
    Railytrinh(doc, st, s, 2, kSupport);   // a second run replaces the first
    int inserts = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) { inserts += e.type == platform::cad::EntityType::Insert; });
    EXPECT_EQ(inserts, 4);

    // names right, left, right...; a name at 50 m moves out to 70 m
    st[0].setXtenP(st[0].x), st[0].setYtenP(st[0].y + 50);
    st[1].setXtenT(st[1].x), st[1].setYtenT(st[1].y - 69.9995);
    Raitencoc(doc, st, s, kSupport);
    EXPECT_DOUBLE_EQ(st[0].YtenP(), 70);
    EXPECT_DOUBLE_EQ(st[1].YtenT(), -69.9995);
    std::vector<QString> sides;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Insert && doc.LayerGetName(e.layer) == QLatin1String("Tencoc"))
            sides.push_back(doc.BlockGetName(e.shape().block).toUpper());
    });
    ASSERT_GE(sides.size(), 2u);
    EXPECT_EQ(sides[0], QStringLiteral("TIMP"));
    EXPECT_EQ(sides[1], QStringLiteral("TIMT"));

    // curve labels, apex marks and the whole drawing read back by ezdxf
    const AlineList a = straightArcStraight();
    DanYTC(doc, a, s, kSupport);
    RaiDinhtuyen(doc, a, s, kSupport);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(file));
    const QStringList out = RunEzdxf(file, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print(len(a.errors))
for i in doc.modelspace().query('INSERT[name=="YTC-P"]'):
    print(i.get_attrib_text('R'))
)");
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], QStringLiteral("0"));
    EXPECT_EQ(out[1], QStringLiteral("R= 100.000 K= 157.080"));
}

TEST(RouteSetupCurves, ClosedCurveInVn2000CoordinatesIsPickedWhole)
{
    // far from the origin the arc's own ends differ from the computed ones
    // by some 1e-5 m: the transitions are drawn to the arc as it is held
    CadDocument doc;
    const double E0 = 500000, N0 = 2100000;
    PickedLine l1, l2;
    ASSERT_TRUE(GetCoordinateSelect(doc, doc.AddLine(E0, N0, 0, E0 + 150, N0 + 400, 0), &l1));
    ASSERT_TRUE(GetCoordinateSelect(doc, doc.AddLine(E0 + 150, N0 + 400, 0, E0 + 550, N0 + 520, 0), &l2));
    ASSERT_TRUE(CloseCurve(doc, l1, l2, {203, 150, 0, 0, 40}, true).isEmpty());
    std::vector<platform::cad::EntityId> ids;
    const int apexLines = doc.layerIndex(QStringLiteral("Noidinh"));
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.layer != apexLines)
            ids.push_back(e.id);
    });
    PickedPieces p;
    ASSERT_TRUE(SelectAliment(doc, ids, 3, &p));
    const AlineList r = LytrinhdauAliment(p, N0, E0, 0).route;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[2].CAc, 1);
    EXPECT_EQ(r[1].Di(), QStringLiteral("D1"));
    EXPECT_EQ(r[3].Di(), QStringLiteral("D1"));
    EXPECT_NEAR(r[2].Ln(), 40, 0.01);
    EXPECT_NEAR(r[2].Xd(), N0 + 400, 1e-3);   // the apex found again
    EXPECT_NEAR(r[2].Yd(), E0 + 150, 1e-3);
    EXPECT_NEAR(r[4].l().x2, N0 + 520, 1e-9);
    // the stakes on the clothoids lie on the drawn transitions, found again
    // at their chainages
    const StakeList st = TinhtoadochitietDTM(r, {50, 50, 70, 10, true});
    int onTransitions = 0;
    for (const TTD& t : st) {
        double Lt, Ds;
        GetLytrinhKcOffset(r, t.x, t.y, 0.01, &Lt, &Ds);
        EXPECT_NEAR(Lt, t.Lt, 0.005) << t.Lt;
        EXPECT_LT(Ds, 0.005) << t.Lt;
        onTransitions += (t.Lt > r[1].Lt && t.Lt < r[2].Lt) || (t.Lt > r[3].Lt && t.Lt < r[4].Lt);
    }
    EXPECT_GE(onTransitions, 6);
}

TEST(RouteSetupGeometry, CrossingsFarOutAreTheOnesNearTheOrigin)
{
    // the same two lines near the origin and at national coordinates, the
    // points as they stand far out moved back to the origin (exact differences)
    struct Pair {
        double a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
    };
    const Pair pairs[] = {{0, 0, 0.3, 0.1, 0.1, -0.2, 0.12, 0.4}, {-2.5, 1, 7.5, 1.5, 3, -4, 3.5, 6}, {0, 0, 40, 0.02, 20, -3, 20.01, 5}};
    const double origins[][2] = {{2287467.628, 684296.614}, {1e6, 1e6}, {-1e6, 3e6}};
    for (const Pair& p : pairs)
        for (const auto& o : origins) {
            const double f[8] = {o[0] + p.a1x, o[1] + p.a1y, o[0] + p.a2x, o[1] + p.a2y,
                                 o[0] + p.b1x, o[1] + p.b1y, o[0] + p.b2x, o[1] + p.b2y};
            double x0, y0, x, y;
            ASSERT_TRUE(Giaodcatbatky(&x0, &y0, f[0] - o[0], f[1] - o[1], f[2] - o[0], f[3] - o[1], f[4] - o[0], f[5] - o[1],
                                      f[6] - o[0], f[7] - o[1]));
            ASSERT_TRUE(Giaodcatbatky(&x, &y, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
            EXPECT_NEAR(x - o[0], x0, 1e-8) << p.a2x << " at " << o[0];
            EXPECT_NEAR(y - o[1], y0, 1e-8) << p.a2x << " at " << o[0];
        }
}

TEST(RouteSetupAline, AnElementsKindMarksAndNameKeepTheirPlacesThroughShapeWritesAndCopies)
{
    // each set of kind marks stays as set while the shape is written as one
    // kind, then a second, copied, moved and assigned
    for (int m = 0; m < 8; ++m) {
        TAline e;
        e.Cl = m & 1, e.CAc = (m >> 1) & 1, e.CPl = (m >> 2) & 1;
        const auto marks = [](const TAline& a) { return std::array<int, 3>{a.Cl, a.CAc, a.CPl}; };
        const std::array<int, 3> want{m & 1, (m >> 1) & 1, (m >> 2) & 1};
        EXPECT_EQ(marks(e), want) << m;
        e.l() = Tline{1, 2, 3, 4, 5};
        EXPECT_EQ(marks(e), want) << m;
        e.AC().r = 7;
        EXPECT_EQ(marks(e), want) << m;
        EXPECT_TRUE(e.hasL() && e.hasAC() && !e.hasPl()) << m;
        EXPECT_EQ(e.l().x2, 3);
        EXPECT_EQ(e.AC().r, 7);
        TAline c = e;
        EXPECT_EQ(marks(c), want) << m;
        EXPECT_TRUE(c == e);
        TAline moved = std::move(c);
        EXPECT_EQ(marks(moved), want) << m;
        TAline assigned;
        assigned.CPl = 1;
        assigned = moved;
        EXPECT_EQ(marks(assigned), want) << m;
        EXPECT_EQ(assigned.AC().r, 7);
        assigned.Cl = 1 - (m & 1);
        EXPECT_NE(assigned.Cl, e.Cl);
        EXPECT_EQ(e.Cl, m & 1);
        EXPECT_FALSE(assigned == e);
    }
    // the name and the vertex values are one record: a copy renamed keeps
    // the values and leaves the first as it was
    TAline a;
    a.setDi(QStringLiteral("D1"));
    a.Xd() = 5;
    TAline b = a;
    EXPECT_TRUE(b.sharesVertexWith(a) && b.sharesDiWith(a));
    b.setDi(QStringLiteral("D2"));
    EXPECT_EQ(a.Di(), QStringLiteral("D1"));
    EXPECT_EQ(b.Di(), QStringLiteral("D2"));
    EXPECT_EQ(b.Xd(), 5);
    EXPECT_FALSE(b.sharesVertexWith(a));
    b.setDi(QString());
    EXPECT_TRUE(b.Di().isNull());
    EXPECT_EQ(b.Xd(), 5);
    b.shareDi(a);
    EXPECT_TRUE(b.sharesDiWith(a));
    EXPECT_EQ(b.Di(), QStringLiteral("D1"));
    TAline none;
    none.setDi(QStringLiteral(""));
    EXPECT_FALSE(none.Di().isNull());
    none.setDi(QString());
    EXPECT_TRUE(none.Di().isNull());
    EXPECT_TRUE(none == TAline());
}
