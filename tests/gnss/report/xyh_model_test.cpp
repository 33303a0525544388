// The height-anomaly model in its archive, and the lists the report from
// coordinates simulates.

#include "gnss/report/anomaly.h"
#include "gnss/report/anomaly_model.h"
#include "gnss/report/xyh_run.h"
#include "gnss/report/xyh_table.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace gnss_report;

namespace {

// An archive of the model made by the zip program, with a password.
QString makeArchive(const QTemporaryDir& dir, const QByteArray& vertices, const QByteArray& triangles, const QString& password)
{
    // The two lists are written to a work folder first, because zip takes its input from files.
    QDir work(dir.filePath(QStringLiteral("src")));
    work.mkpath(QStringLiteral("."));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("VertexGEO"), vertices}, std::pair{QStringLiteral("TriangleGEO"), triangles}}) {
        QFile f(work.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QDir(dir.path()).mkpath(QStringLiteral("Geodata"));
    const QString archive = dir.filePath(QStringLiteral("Geodata/Geodata.dat"));
    // zip adds to an archive that already exists, so an old one has to go first or its entries
    // could remain.
    QFile::remove(archive);
    QProcess zip;
    // Running inside the work folder keeps folder names out of the archive, so the entries are
    // plainly VertexGEO and TriangleGEO.
    zip.setWorkingDirectory(work.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), password, QStringLiteral("-Z"), QStringLiteral("deflate"), archive,
                                      QStringLiteral("VertexGEO"), QStringLiteral("TriangleGEO")});
    zip.waitForFinished();
    // With the loose lists gone, the archive is the only place the model can be read from.
    work.removeRecursively();
    return archive;
}

// A square of two triangles (eastings 500000..500100, northings 2300000..2300100).
const QByteArray kSquareVertices = "dinh\n500000 2300000 -20.0\n500100 2300000 -21.0\nbad line\n500100 2300100 -22.5\n500000 2300100 -20.5\n";
// Triangles name their corners by vertex number, counted from 1 over the readable vertex lines
// only. "bad line" takes no number, so vertex 3 is the corner with -22.5.
const QByteArray kSquareTriangles = "tam giac\n1 2 3 0 0 0 1\n1 3 4 0 0 0 1\n";

// Works out the expected height independently of the model: it solves for the three corner weights
// that sum to 1 and give the point, then weights the heights with them. At easting 500025 on the
// southern edge the weights are 0.75, 0.25 and 0, so the height is -15 - 5.25 = -20.25. The
// argument order is easting, northing, the reverse of lookup. A point in neither triangle prints
// nothing and comes back as 0, far from any height of the square.
double numpyBarycentric(double e, double n)
{
    // Triangle 1 (0-based vertices 0, 1, 2) holds points below the diagonal.
    const QString script = QStringLiteral(
        "import numpy as np\n"
        "P=np.array([[500000,2300000],[500100,2300000],[500100,2300100],[500000,2300100]],float)\n"
        "z=np.array([-20.0,-21.0,-22.5,-20.5])\n"
        "q=np.array([%1,%2])\n"
        "for t in ([0,1,2],[0,2,3]):\n"
        " A=np.vstack([P[t].T,np.ones(3)]);w=np.linalg.solve(A,np.append(q,1))\n"
        " if (w>=-1e-12).all(): print('%.9f'%(w@z[t]));break\n").arg(e, 0, 'f', 6).arg(n, 0, 'f', 6);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

} // namespace

TEST(AnomalyModel, LookupsInsideOnEdgesAndAtVertices)
{
    const TAnomalyModel one = TAnomalyModel::parse(kSquareVertices, "h\n1 2 3 0 0 0 1\n");
    EXPECT_EQ(one.triangleCount(), 1);
    // The point is 50 m east and 10 m north of the first corner, within the outline of the sole
    // triangle, and the expected answer is still MissingValue.
    EXPECT_EQ(one.lookup(2300010, 500050), MissingValue);

    const TAnomalyModel m = TAnomalyModel::parse(kSquareVertices, kSquareTriangles);
    // Four of the five lines after the heading are vertices; the counts are asserted because each
    // lookup below depends on them.
    ASSERT_EQ(m.vertexCount(), 4);
    ASSERT_EQ(m.triangleCount(), 2);
    // The point lies half a micrometre north of the square, so strictly outside it. The exact
    // comparison requires the vertex's own height, not a value interpolated close to it.
    EXPECT_EQ(m.lookup(2300100 + 5e-7, 500100 - 5e-7), -22.5);
    // On the edge from vertex 1 to vertex 2, a quarter of the way.
    EXPECT_NEAR(m.lookup(2300000, 500025), -20.25, 1e-9);
    // Level with vertex 2's northing inside the square: interpolated (the
    // point is not lost for sharing a vertex's coordinate).
    for (const auto& [n, e] : {std::pair{2300000.0 + 1e-8, 500070.0}, std::pair{2300030.0, 500100.0 - 1e-8}, std::pair{2300031.5, 500077.25},
                               std::pair{2300080.0, 500010.0}})
        EXPECT_NEAR(m.lookup(n, e), numpyBarycentric(e, n), 1e-6) << n << " " << e;
    EXPECT_EQ(m.lookup(2300200, 500050), MissingValue);
    // One centimetre outside the eastern edge is already outside, so the tolerance that catches
    // the vertex above has to stay well below that.
    EXPECT_EQ(m.lookup(2300050, 500100.01), MissingValue);
    // A triangle line of the wrong width ends the list; a vertex number the
    // model lacks leaves its triangle out.
    EXPECT_EQ(TAnomalyModel::parse(kSquareVertices, "h\n1 2 3 0 0 0 1\n1 3\n1 3 4 0 0 0 1\n").triangleCount(), 1);
    // Vertex 9 is not among the four, so the first triangle is dropped, but reading goes on and
    // the second one counts. The short line in the case before stops the reading instead, so the
    // good line after it is lost.
    EXPECT_EQ(TAnomalyModel::parse(kSquareVertices, "h\n1 2 9 0 0 0 1\n1 3 4 0 0 0 1\n").triangleCount(), 1);
}

TEST(AnomalyModel, OverlappingTrianglesAreRefusedWithTheReadersMessage)
{
    // A fan of thin triangles: each enters only the cells along its own
    // area, not every cell of its box, and lookups still find the value.
    QByteArray fanV = "dinh\n500000 2300000 1\n", fanT = "tam giac\n";
    // Gives 401 points on an arc of radius 1000 m, the last at 1.56 rad, just short of a quarter
    // circle. The hub is vertex 1, so arc point k is vertex k + 2.
    for (int k = 0; k <= 400; ++k)
        fanV += QByteArray::number(500000 + 1000 * std::cos(k * 0.0039)) + " " + QByteArray::number(2300000 + 1000 * std::sin(k * 0.0039)) + " 1\n";
    // Triangle k joins the hub to arc points k and k + 1; the last one is 1 401 402, which uses up
    // the vertices exactly.
    for (int k = 0; k < 400; ++k)
        fanT += "1 " + QByteArray::number(k + 2) + " " + QByteArray::number(k + 3) + " 0 0 0 1\n";
    const TAnomalyModel fan = TAnomalyModel::parse(fanV, fanT);
    EXPECT_EQ(fan.triangleCount(), 400);
    // The point is about 671 m from the hub, well inside the arc. All heights are 1, so the answer
    // is 1 whichever triangle is found.
    EXPECT_NEAR(fan.lookup(2300300, 500600), 1.0, 1e-9);

    // Thousands of triangles each spanning the whole model: refused before
    // the index takes memory, as the program's loader says it.
    QByteArray v = "dinh\n";
    // Two vertices for each of 200 eastings make numbers 1 to 400, odd ones in the south and even
    // ones in the north. The pair added below becomes 401 and 402.
    for (int k = 0; k < 200; ++k)
        v += QByteArray::number(500000 + k) + " 2300000 1\n" + QByteArray::number(500000 + k) + " 2400000 1\n";
    v += "600000 2300000 1\n600000 2400000 1\n";
    QByteArray t = "tam giac\n";
    // Triangle k starts at southern vertex 1 + 2 * (k % 200) and ends at the far pair, so each is
    // about 100 km wide and high. The 200 different triangles come round 30 times.
    for (int k = 0; k < 6000; ++k)
        t += QByteArray::number(1 + 2 * (k % 200)) + " 401 402 0 0 0 1\n";
    try {
        TAnomalyModel::parse(v, t);
        // Reached only when parse returns normally, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Mô hình dị thường độ cao không dùng được"))) << f.message().toStdString();
    }
    QTemporaryDir dir;
    // The same lists through the archive: here the failure must not get out of LoadFileDATA but
    // come back as text, with the parser's message behind the loader's own opening words.
    const TAnomalyLoad load = LoadFileDATA(makeArchive(dir, v, t, QStringLiteral("k")), "k");
    EXPECT_FALSE(load.loaded);
    EXPECT_FALSE(load.model);
    EXPECT_TRUE(load.error.startsWith(QStringLiteral("Không đọc được mô hình dị thường độ cao: Mô hình"))) << load.error.toStdString();
}

TEST(AnomalyModel, ArchiveReadInMemoryOncePerFileTime)
{
    QTemporaryDir dir;
    const QString archive = makeArchive(dir, kSquareVertices, kSquareTriangles, QStringLiteral("mat-khau"));
    TAnomalyLoad load = LoadFileDATA(archive, "mat-khau");
    ASSERT_TRUE(load.loaded) << load.error.toStdString();
    EXPECT_NEAR(load.model->lookup(2300000, 500025), -20.25, 1e-9);
    // Nothing was extracted beside the archive.
    EXPECT_EQ(QDir(QFileInfo(archive).path()).entryList(QDir::Files), QStringList{"Geodata.dat"});
    // Compares the model pointers, not their contents: with the same file and password the second
    // call has to return the very model already loaded.
    EXPECT_EQ(LoadFileDATA(archive, "mat-khau").model, load.model);

    // A wrong password is said once, and gives no model (never the older one).
    TAnomalyLoad wrong = LoadFileDATA(archive, "sai");
    EXPECT_FALSE(wrong.loaded);
    EXPECT_FALSE(wrong.model);
    // newError marks the first report of a failure. The same call repeated below fails again with
    // newError false, so a caller can show the message just once.
    EXPECT_TRUE(wrong.newError);
    // The message must repeat neither the password tried nor the right one. The first is searched
    // for with a closing quote, since the bare word is also ordinary Vietnamese for "wrong".
    EXPECT_FALSE(wrong.error.contains("sai\""));
    EXPECT_FALSE(wrong.error.contains("mat-khau"));
    EXPECT_FALSE(LoadFileDATA(archive, "sai").newError);

    // A missing archive: no model, no message.
    const TAnomalyLoad none = LoadFileDATA(dir.filePath("khong.dat"), "x");
    // present tells a model that isn't installed from one that can't be read; only the second has
    // an error text.
    EXPECT_FALSE(none.present);
    EXPECT_TRUE(none.error.isEmpty());
}

namespace {

// The two input grids as the form would hold them. Data rows start at 1 in all the tests.
struct Table {
    platform::GridModel points, baselines;
    Table()
    {
        SetupXyhPointGrid(points);
        SetupXyhBaselineGrid(baselines);
    }
    void point(int row, const QString& name, double x, double y, double h, bool fxy = false, bool fh = false)
    {
        // Appends rows until the wanted one exists, so points can be given by row number alone.
        while (points.rowCount() <= row)
            AppendXyhPointRow(points);
        points.setCell(1, row, name);
        // Coordinates go in as text with three decimals, so GetData has to read them from the
        // cells as it would typed values.
        points.setCell(2, row, QString::number(x, 'f', 3));
        points.setCell(3, row, QString::number(y, 'f', 3));
        points.setCell(4, row, QString::number(h, 'f', 3));
        points.setCheckBoxState(5, row, fxy);
        points.setCheckBoxState(6, row, fh);
    }
    // Adds no rows, unlike point(), so it relies on the rows SetupXyhBaselineGrid has made; the
    // tests use up to four.
    void baseline(int row, const QString& a, const QString& b, bool twice = false)
    {
        baselines.setCell(1, row, a);
        baselines.setCell(2, row, b);
        // The box in column 3 marks a baseline measured twice, which gives it two entries in the
        // simulated lists.
        baselines.setCheckBoxState(3, row, twice);
    }
};

// Fills only the zone and leaves the other settings at their defaults, for a test to set those it
// needs.
TXyhInputs inputs()
{
    TXyhInputs in;
    SetZoneSettings("105", "30", 0, false, in.zone);
    return in;
}

} // namespace

TEST(XyhGetData, SameNameAndMissingPointsAreMarked)
{
    Table t;
    t.point(1, "A1", 2300000, 550000, 10);
    t.point(2, "B", 2301000, 550500, 12);
    t.baseline(1, "A1", "A1");
    // A1 and a1 differ only in case and still count as one point, so this row gets the same
    // marking as the row above it.
    t.baseline(2, "A1", "a1");
    t.baseline(3, "B", "C9");
    TGnssResults r;
    // A fixed seed makes the simulated values the same at every run of the test.
    const TXyhData d = GetData(t.points, t.baselines, inputs(), 0, 3, 2, 6, r, SeededXyhDraw(1));
    EXPECT_TRUE(d.XYHTableError);
    // A baseline from a point to itself has both its name cells marked red.
    for (int row : {1, 2})
        for (int col : {1, 2})
            EXPECT_EQ(t.baselines.cellColor(col, row), platform::kGridRed) << row << col;
    EXPECT_EQ(t.baselines.comment(1, 1), QStringLiteral("Cạnh có tên điểm đầu trùng tên điểm cuối: \"A1-A1\""));
    // The comment keeps the names as they were typed, a1 included, although they are compared
    // without regard to case.
    EXPECT_EQ(t.baselines.comment(2, 2), QStringLiteral("Cạnh có tên điểm cuối trùng tên điểm đầu: \"A1-a1\""));
    // B is in the table and keeps its colour; only the end that is missing, C9, gets the comment.
    EXPECT_NE(t.baselines.cellColor(1, 3), platform::kGridRed);
    EXPECT_EQ(t.baselines.comment(2, 3), QStringLiteral("Điểm: \"C9\" không có trong bảng tọa độ"));
}

TEST(XyhGetData, SimulatedListsWithinTheLimits)
{
    Table t;
    t.point(1, "N1", 2300000, 550000, 10);
    t.point(2, "F1", 2301000, 550500, 12, true, true);
    t.point(3, "N2", 2300500, 551000, 11);
    // Both boxes are ticked, so F1 and F2 are fixed in position and in height; N1 and N2 are free.
    t.point(4, "F2", 2299000, 551500, 9, true, true);
    t.baseline(1, "N1", "F1");
    t.baseline(2, "F1", "N2", true);
    t.baseline(3, "N2", "F2");
    t.baseline(4, "F2", "F1");
    TXyhInputs in = inputs();
    // The settings are text, as typed into the form. They set the limits the checks in the loop
    // below go by.
    in.settings.SSMH = "1";
    in.settings.SSPv = "0";
    in.settings.SSRMS = "2";
    TGnssResults r;
    const TXyhData d = GetData(t.points, t.baselines, in, 0, 3, 2, 6, r, SeededXyhDraw(5));
    ASSERT_FALSE(d.XYHTableError);
    ASSERT_EQ(d.XYHBaselineList.size(), 5u);
    // The lists in the results can be absent, so this has to hold before the list is dereferenced.
    ASSERT_TRUE(hasItems(r.ListB1));
    EXPECT_EQ(r.ListB1->size(), 5u); // the repeated baseline twice
    for (const dDistance1& b : d.XYHBaselineList) {
        EXPECT_EQ(b.Mhw, 0);
        EXPECT_GE(b.Mpvw, 0);
        EXPECT_LE(b.Mpvw, 0.019);
        // The setting "2" is in millimetres and the list in metres, hence 0.002.
        EXPECT_EQ(b.rms, 0.002);
        EXPECT_TRUE(isMissing(b.ra));
        // The drawn values are checked by range because they depend on the draw; 1.0 is allowed
        // and 3.99 is not.
        EXPECT_GE(b.pd, 1.0);
        EXPECT_LT(b.pd, 3.99);
        // A few millimetres of displacement on a kilometre line.
        EXPECT_NEAR(b.sw, b.Swbs, 0.02);
        EXPECT_NEAR(b.sf, b.Swbs, 0.3);
    }
    // Fixed points first; their errors are the marker in the point list.
    ASSERT_EQ(r.ListPointGPS->size(), 4u);
    // Each group keeps the order of the table: rows 2 and 4 are fixed and come first, then row 1.
    EXPECT_EQ((*r.ListPointGPS)[0].T1, "F1");
    EXPECT_EQ((*r.ListPointGPS)[1].T1, "F2");
    EXPECT_EQ((*r.ListPointGPS)[2].T1, "N1");
    // A fixed point has no error to print, so the report's list holds the missing marker and an
    // empty height error, while the working list keeps a plain 0.
    EXPECT_TRUE(isMissing((*r.ListPointGPS)[0].Mx));
    EXPECT_TRUE((*r.ListPointGPS)[0].smH.isEmpty());
    EXPECT_EQ(d.XYHPointList[0].Mx, 0);
    // The side of two fixed points: no relative error, "FixH".
    bool found = false;
    // The side is listed in the direction of its table row, F2 to F1, and both its ends are fixed.
    for (const TTridocanhB7& s : *r.ListB7)
        if (s.T1 == "F2" && s.T2 == "F1") {
            found = true;
            EXPECT_EQ(s.Ms, 0);
            EXPECT_TRUE(isMissing(s.Mstd));
            EXPECT_EQ(s.smH, "FixH");
        }
    // Without this, a side missing from the list would skip all the checks in the loop and the
    // test would pass.
    EXPECT_TRUE(found);
    // Sides are counted once and baselines as often as measured: four here against five in ListB1.
    EXPECT_EQ(r.ListB7->size(), 4u); // the repeated side once
    EXPECT_EQ(r.GnssReferenceFactor, "1");
}

TEST(XyhGetData, FigureFileOfNewThenFixedPoints)
{
    std::vector<dPoints1> points;
    const char* names[] = {"F1", "N1", "N2", "F2", "N3", "N4", "N5"};
    for (int i = 0; i < 7; ++i) {
        dPoints1 p;
        p.Ten = names[i];
        // A name beginning with F makes the point fixed, so new and fixed points are mixed in the
        // input and the writer has to sort them.
        p.fxy = names[i][0] == 'F';
        // The values follow the index, so a line of the file can be traced to its point: N1 has i
        // = 1 and so 2300001, 500001.5 and 1.25.
        p.xf = 2300000 + i, p.yf = 500000.5 + i, p.h = 1.25 * i;
        points.push_back(p);
    }
    std::vector<dDistance1> lines(3);
    // Written in lower case to show that ends are matched to the points without regard to case.
    lines[0].T1 = "f1", lines[0].T2 = "n1";
    lines[1].T1 = "N2", lines[1].T2 = "F2";
    // X is not among the points, so this line has to be left out of the file.
    lines[2].T1 = "N5", lines[2].T2 = "X";
    QTemporaryDir dir;
    const QString table = dir.filePath("luoi.slxyh");
    QString error;
    // The path given is that of the table; the figure goes beside it under the same base name with
    // .vel.
    ASSERT_TRUE(Veluoimb_Ghitoado(table, points, lines, &error)) << error.toStdString();
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(dir.filePath("luoi.vel"), &bytes));
    const QStringList l = QString::fromLatin1(bytes).split("\r\n", Qt::SkipEmptyParts);
    // One line of counts, seven points, the number of lines, two lines and a closing 0 make
    // twelve.
    ASSERT_EQ(l.size(), 1 + 7 + 1 + 2 + 1);
    EXPECT_EQ(l[0], "5 2");
    EXPECT_TRUE(l[1].startsWith("N1 2300001 500001.5 1.25"));
    EXPECT_TRUE(l[6].startsWith("F1 "));
    EXPECT_TRUE(l[7].startsWith("F2 "));
    EXPECT_EQ(l[8], "2");
    EXPECT_EQ(l[9], "6 1");
    // F1 is number 6 and N1 number 1. N2 to F2 below becomes 2 7 in the same way.
    EXPECT_EQ(l[10], "2 7");
    EXPECT_EQ(l.last(), "0");
}

TEST(XyhCompile, ANameTheFigureCannotHoldStillGivesTheReport)
{
    Table t;
    // The name has a blank and a letter outside Latin-1, while the figure file parts its fields
    // with blanks.
    t.point(1, "Mốc 1", 2300000, 550000, 10, true, true);
    t.point(2, "B", 2301000, 550500, 12);
    t.point(3, "C", 2300500, 551000, 11);
    t.baseline(1, "Mốc 1", "B");
    t.baseline(2, "B", "C");
    t.baseline(3, "C", "Mốc 1");
    QTemporaryDir dir;
    TXyhInputs in = inputs();
    in.tableFileName = dir.filePath("luoi.slxyh");
    platform::ScriptedDialogs dialogs;
    platform::RunHost host;
    host.questions = &dialogs;
    const TXyhCompile c = XyhCompile(t.points, t.baselines, in, TGnssOptions(), host, SeededXyhDraw(2));
    // The report counts as written although the figure could not be made; the lost figure shows
    // only in the message below.
    EXPECT_TRUE(c.written);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("luoi.rtf")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("luoi.vel")));
    // Asserted first because the next lines index the list. The one message has to name both the
    // file and the point at fault.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("luoi.vel"));
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("Mốc 1")));

    // No baseline whose ends are both in the table: nothing is written.
    Table u;
    u.point(1, "A", 2300000, 550000, 10);
    u.baseline(1, "X", "Y");
    dialogs.clear();
    in.tableFileName = dir.filePath("khong.slxyh");
    const TXyhCompile none = XyhCompile(u.points, u.baselines, in, TGnssOptions(), host, SeededXyhDraw(2));
    // The run stops at the table error, so no report file is left behind.
    EXPECT_TRUE(none.tableError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("khong.rtf")));
}

TEST(AnomalyModel, EveryWritingOfOneModelReadsAlike)
{
    // A jittered grid of 6 x 6 vertices, written as people and programs
    // write it; every writing gives the same model, value for value.
    struct Form {
        const char* name;
        // sep stands between columns and end closes a line. tail follows the last column of a
        // triangle line only, to show that text stuck to that column does no harm.
        QByteArray sep, end, vertexHead, triangleHead, tail;
        bool cp1258 = false;
    };
    // One separator of 300 blanks makes each line longer than 256 characters, and the whole run
    // has to count as a single separator.
    const QByteArray pad(300, ' ');
    const std::vector<Form> forms = {
        {"blanks", " ", "\n", "dinh", "tam giac", ""},
        {"tabs and CRLF", "\t", "\r\n", "dinh", "tam giac", ""},
        {"commas", ",", "\n", "dinh", "tam giac", ""},
        {"semicolons ending lines", ";", ";\n", "dinh", "tam giac", ""},
        {"lines past 256 characters", pad, "\n", "dinh", "tam giac", ""},
        {"a letter in the last column", " ", "\n", "dinh", "tam giac", "b"},
        {"UTF-8 with its mark", " ", "\n", "\xEF\xBB\xBF\xC4\x90\xE1\xBB\x89nh", "tam gi\xC3\xA1\x63", ""},
        {"windows-1258 with tone marks", " ", "\n", "\xD0i\xD2nh", "tam gia\xEC\x63", "", true},
        {"windows-1258 no-break blanks", "\xA0", "\n", "\xD0i\xD2nh", "tam giac", "", true},
    };
    // Each entry is easting, northing, height. The shifts reach 25 m and 37.5 m on a 100 m grid,
    // so the cells stay in order. All values are multiples of 1/8, so three decimals and the
    // exponent form with nine digits both write them exactly, which lets the lookups be compared
    // for equality.
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            points.push_back({500000 + 100.0 * j + (i * 7 % 5) * 6.25, 2300000 + 100.0 * i + (j * 3 % 4) * 12.5, -20 - 0.125 * (i + j)});
    auto write = [&](const Form& f, bool exponents) {
        QByteArray v = f.vertexHead + f.end, t = f.triangleHead + f.end;
        for (const auto& p : points)
            for (int k = 0; k < 3; ++k)
                v += (exponents ? QByteArray::number(p[size_t(k)], 'e', 8) : QByteArray::number(p[size_t(k)], 'f', 3)) + (k < 2 ? f.sep : f.end);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                // Number, from 1, of the cell's corner with the lowest row and column. For the
                // first cell a is 1 and its triangles are 1 2 8 and 1 8 7, sharing the side 1-8.
                const int a = 6 * i + j + 1;
                for (const auto& [b, c] : {std::pair{a + 1, a + 7}, std::pair{a + 7, a + 6}})
                    t += QByteArray::number(a) + f.sep + QByteArray::number(b) + f.sep + QByteArray::number(c) + f.sep + "0" + f.sep + "0" + f.sep
                       + "0" + f.sep + "1" + f.tail + f.end;
            }
        return std::pair{v, t};
    };
    const auto [v0, t0] = write(forms[0], false);
    const TAnomalyModel plain = TAnomalyModel::parse(v0, t0);
    ASSERT_EQ(plain.vertexCount(), 36);
    // Five by five cells with two triangles each.
    ASSERT_EQ(plain.triangleCount(), 50);
    for (const Form& f : forms)
        for (const bool exponents : {false, true}) {
            const auto [v, t] = write(f, exponents);
            const TAnomalyModel m = TAnomalyModel::parse(v, t);
            // Names the writing in any failure message, which otherwise would show only the
            // coordinates.
            SCOPED_TRACE(std::string(f.name) + (exponents ? ", exponents" : ""));
            EXPECT_EQ(m.vertexCount(), 36);
            EXPECT_EQ(m.triangleCount(), 50);
            for (int k = 0; k < 400; ++k) {
                // A 20 by 20 set of points 27.5 m apart. It starts 10 m outside the grid, so
                // points without a height are compared too.
                const double n = 2299990 + (k % 20) * 27.5, e = 499990 + (k / 20) * 27.5;
                // Exact equality, since each writing has to give the same numbers; ASSERT ends the
                // test at the first difference instead of listing hundreds.
                ASSERT_EQ(m.lookup(n, e), plain.lookup(n, e)) << n << " " << e;
            }
        }
    // A column that is no number reads as 0 and its line stays a vertex;
    // numbers in exponent form read as any other.
    const TAnomalyModel odd = TAnomalyModel::parse("h\n500000 2300000 1\n500100 2300000 2\n500100 2300100 3\n500000 1.5e 4\n5e5 2300100 4\n",
                                                   "h\n1 2 3 0 0 0 1\n1 3 5 0 0 0 1\n");
    // "1.5e" is no number, so the fourth line becomes a vertex with northing 0 and keeps number 4.
    // The line with 5e5 is therefore number 5, which the second triangle uses.
    EXPECT_EQ(odd.vertexCount(), 5);
    // Asks at vertex 5 itself, so its height 4 comes back only if 5e5 was read as 500000.
    EXPECT_EQ(odd.lookup(2300100, 500000), 4.0);
}
