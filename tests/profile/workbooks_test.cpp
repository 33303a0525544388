// Excel 97-2003 workbooks of the height and measured documents, made by
// xlwt and by LibreOffice, opened through the page's open plans.
#include "profile/editor/profile_workbooks.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"
#include "profile_fixture.h"

#include "common/angles.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"
#include "support/oracles.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

using namespace profile;
using namespace profile_test;
using namespace std::chrono_literals;

namespace {

// One sheet to be made. Rows go in top to bottom with the first array as the sheet's first row. A
// short array leaves the rest of its row without cells, and an empty one makes a blank row, which
// the section sheets use as a separator.
struct SheetSpec {
    QString name;
    QList<QJsonArray> rows;
};

// The two roads to an .xls: xlwt writes it straight from the JSON, LibreOffice converts a flat
// .fods that the same script makes first.
enum class Maker { Xlwt, LibreOffice };

// The script is called with the format, the JSON of the sheets and the file to write, in that
// order.
const QString kScript = QString(BRELKO_SOURCE_DIR) + "/tests/profile/make_workbook.py";

// The workbook `name` in `dir` as the other program writes it; empty when
// that program (or xlwt) is not installed.
QString makeWorkbook(const QTemporaryDir& dir, const QString& name, const std::vector<SheetSpec>& sheets, Maker maker)
{
    QJsonArray all;
    for (const SheetSpec& s : sheets) {
        QJsonArray rows;
        // Each row goes in as one nested array, so the JSON keeps rows apart: rows is an array of
        // arrays.
        for (const QJsonArray& r : s.rows)
            rows.append(r);
        all.append(QJsonObject{{"name", s.name}, {"rows", rows}});
    }
    const QString sheetsFile = dir.filePath(name + QStringLiteral(".json"));
    QFile f(sheetsFile);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QJsonDocument(all).toJson());
    // Closed before the script starts, so that all of the JSON is on disk when the other process
    // reads it.
    f.close();
    // The JSON, the .fods and the .xls share one base name. The office conversion writes into the
    // same folder under the base name of its input, so this path holds for both makers.
    const QString out = dir.filePath(name + QStringLiteral(".xls"));
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return {};
    if (maker == Maker::Xlwt) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("xls"), sheetsFile, out});
        p.waitForFinished(60000);
        // An exit code of 0 alone is not enough: the file must be there too. An empty path tells
        // the caller to skip this maker.
        return p.exitCode() == 0 && QFileInfo(out).isFile() ? out : QString();
    }
    const QString fods = dir.filePath(name + QStringLiteral(".fods"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("fods"), sheetsFile, fods});
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        return {};
    const auto r = testing_support::convertWithOffice({fods}, QStringLiteral("xls"), dir.path(), {}, 180s);
    return r.finished && QFileInfo(out).isFile() ? out : QString();
}

// A default QJsonValue is null. It holds the place of an empty cell so that the cells after it
// stay in their columns.
const QJsonValue E; // no cell

// Five stakes in the older layout: a "*" on a description, a culvert, a
// second stake named K1 far down the road and a name with a blank.
SheetSpec profileSheet()
{
    // Stake n stands in sheet row n below the head, and the tests read it back as ListTDTN[n] and
    // grid row n. The two stakes K1 are therefore 2 and 4.
    return {QStringLiteral("Trắc dọc"),
            {{"TT", "Tên cọc", "Lý trình", "Độ cao", "Dịch tim", "Mô tả"},
             {1, "K0", 0, 10.5, 0, "Đầu tuyến"},
             {2, "K1", 100, 11.2, 0.5, "ruộng *"},
             {3, "TD1", 150, 11.8, E, "Cong tron D100"},
             {4, "K1", 2000, 12, E, E},
             {5, "K 5", 2050, 12.5}}};
}

// A right curve on TD1 (no vertex name) and a left one past the last stake.
SheetSpec curveSheet()
{
    // The angle is spread over three cells, degrees, minutes and seconds, and the turn is a
    // letter: "P" right, "T" left.
    return {QStringLiteral("Đường cong"),
            {{"TT", "Hướng rẽ", "Lý trình", "Độ", "Phút", "Giây", "R", "L", "Tên đỉnh"},
             {1, "P", 150, 30, 15, 20.5, 150, 40, E},
             {2, "T", 3000, 45, 0, 0, 200, 0, "Đ9"}}};
}

// K0 without points (so K1 stands right under it), K1 on both sides, K1
// again, and "K 5".
SheetSpec heightSections()
{
    // A name in the second column opens a section. The points under it are the left side, and the
    // blank row turns to the right side: K1 gets 2 and 3 on the left and 4 on the right.
    return {QStringLiteral("Trắc ngang"),
            {{E, "K/c", "Độ cao", "Mô tả"},
             {E, "K0"},
             {E, "K1"},
             {E, 2, 11, "bờ"},
             {E, 3, 10.8},
             {},
             {E, 4, 11.5},
             {E, "K1"},
             {E, 1, 12.1},
             {E, "K 5"},
             {E, 1.5, 12.3}}};
}

QStringList cells(const StoredRows& rows, size_t r, int n)
{
    // A row past the end gives an empty list, so a lost point shows as a failed comparison instead
    // of an index out of range.
    return r < size_t(rows.size()) ? rows[qsizetype(r)].mid(0, n) : QStringList();
}

std::unique_ptr<ProfileDocument> openWith(const QString& path, int filter, ReadFaults* faults, const QString& window = {})
{
    // The search window is set before the plan runs, because the sections are matched to stakes
    // during the read. An empty window leaves the document's own default.
    auto d = std::make_unique<ProfileDocument>();
    if (!window.isEmpty())
        d->settings.sEdit1 = window;
    EXPECT_TRUE(RunOpenPlan(d, PlanOpen(path, filter), faults));
    return d;
}

} // namespace

TEST(ProfileWorkbook, HeightWorkbookFillsStakesCurvesAndSections)
{
    // Both makers must give the same document, so the same checks run on each workbook. A maker
    // that is not installed is passed over with continue, and the other one is still tried.
    for (Maker maker : {Maker::Xlwt, Maker::LibreOffice}) {
        SCOPED_TRACE(maker == Maker::Xlwt ? "xlwt" : "LibreOffice");
        QTemporaryDir dir;
        const QString path = makeWorkbook(dir, QStringLiteral("road"), {profileSheet(), curveSheet(), heightSections()}, maker);
        if (path.isEmpty()) {
            std::printf("skipped: the workbook maker is not installed\n");
            continue;
        }
        ReadFaults faults;
        // Filter 2 opens the workbook as a height document, which the 0 in RadioGSLTN below shows;
        // the measured one is filter 3 and gives 1.
        auto d = openWith(path, 2, &faults);
        const platform::GridModel& g = d->GridTracdoc;
        EXPECT_EQ(d->settings.RadioGSLTN, 0);
        EXPECT_EQ(d->FileNameDCF, dir.filePath("road.dcfx"));
        EXPECT_EQ(d->IdSave, 1);
        EXPECT_EQ(g.cell(kColOff, 0), QStringLiteral("Dịch tim"));
        // The older offset and description moved; the mark of no section dropped.
        EXPECT_EQ(g.cell(kColOff, 2), QStringLiteral("0.5"));
        EXPECT_EQ(g.cell(kColDesp, 2), QStringLiteral("ruộng"));
        EXPECT_EQ(d->ListTDTN[2].Desp, QStringLiteral("ruộng"));
        EXPECT_TRUE(g.cell(kColGoc, 2).isEmpty());
        EXPECT_TRUE(g.cell(kColBK, 2).isEmpty());
        EXPECT_TRUE(d->ListTDTN[3].CheckC);
        // The "P" curve on TD1: 360° − 30°15'20.5" = 329°44'39.5".
        EXPECT_TRUE(g.cell(kColGoc, 3).startsWith(QStringLiteral("3294439.5"))) << g.cell(kColGoc, 3).toStdString();
        EXPECT_NEAR(d->ListTDTN[3].Gocc(), (329 + 44 / 60.0 + 39.5 / 3600) * M_PI / 180, 1e-9);
        EXPECT_EQ(g.cell(kColBK, 3), QStringLiteral("150"));
        EXPECT_EQ(g.cell(kColLN, 3), QStringLiteral("40"));
        // The sheet gives this curve no vertex name, yet the stake must have one: TD1 gets DD1.
        EXPECT_EQ(g.cell(kColDi, 3), QStringLiteral("DD1"));
        // The curve past the stakes.
        ASSERT_TRUE(d->ListAddC);
        ASSERT_EQ(d->ListAddC->size(), 1u);
        const TAddC& c = d->ListAddC->front();
        EXPECT_EQ(c.lt, 3000);
        // A left curve keeps its angle as typed, 45 degrees or a quarter of pi, unlike the right
        // one above, which is taken from 360 degrees.
        EXPECT_NEAR(c.Gocc, M_PI / 4, 1e-12);
        EXPECT_EQ(c.BK, 200);
        EXPECT_EQ(c.Di, QStringLiteral("Đ9"));
        EXPECT_EQ(d->GridBYTC.rowCells(1).mid(0, 9),
                  (QStringList{"1", "T", "3000", "45", "0", "0", "200", "0", "Đ9"}));
        // The range covers the stakes alone. The curve at 3000 does not stretch it past the last
        // stake at 2050.
        EXPECT_EQ(d->LTmin, 0);
        EXPECT_EQ(d->LTmax, 2050);
        // Sections: K1 under K0 is K1's name, not an instrument height.
        const TTDTN& k1 = d->ListTDTN[2];
        EXPECT_FALSE(d->ListTDTN[1].CheckTN);
        EXPECT_TRUE(k1.CheckTN);
        // The first cell is the point's number, counted from 1 on each side. LIT holds the left
        // points and LIP the right ones.
        EXPECT_EQ(cells(k1.LIT, 1, 4), (QStringList{"1", "2", "11", "bờ"}));
        EXPECT_EQ(cells(k1.LIT, 2, 4), (QStringList{"2", "3", "10.8", ""}));
        EXPECT_EQ(cells(k1.LIP, 1, 4), (QStringList{"1", "4", "11.5", ""}));
        // The second K1 and "K 5" lie beyond the 900 m window: skipped, and said.
        EXPECT_FALSE(d->ListTDTN[4].CheckTN);
        EXPECT_FALSE(d->ListTDTN[5].CheckTN);
        EXPECT_FALSE(faults.showsFile);
        EXPECT_EQ(faults.fileName, path);
        const QString said = faults.messages.join(QLatin1Char('\n'));
        // Counted from K1 at 100, the last stake that got a section, the second K1 is 1900 m away
        // and "K 5" 1950 m. Each of the two gives one message.
        EXPECT_EQ(said.count(QStringLiteral("không có trong trắc dọc")), 2) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Trang tính \"Trắc ngang\"")));
        EXPECT_TRUE(said.contains(QStringLiteral("Tên cọc trắc ngang K1,")));
        EXPECT_TRUE(said.contains(QStringLiteral("Tên cọc trắc ngang K 5,")));
    }
}

TEST(ProfileWorkbook, SearchWindowTellsStakesOfOneNameApart)
{
    QTemporaryDir dir;
    const QString path = makeWorkbook(dir, QStringLiteral("road"), {profileSheet(), curveSheet(), heightSections()}, Maker::Xlwt);
    if (path.isEmpty())
        GTEST_SKIP() << "python3-xlwt is not installed";
    ReadFaults faults;
    // A window of 3000 reaches the stakes at 2000 and 2050, so the same workbook that gave two
    // messages above now reads without one.
    auto d = openWith(path, 2, &faults, QStringLiteral("3000"));
    EXPECT_TRUE(faults.empty()) << faults.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cells(d->ListTDTN[2].LIT, 1, 3), (QStringList{"1", "2", "11"}));
    // The second section K1 goes to the second stake of that name. Its height 12.1 against the 11
    // of stake 2 shows that the points were not mixed up.
    EXPECT_EQ(cells(d->ListTDTN[4].LIT, 1, 3), (QStringList{"1", "1", "12.1"}));
    EXPECT_EQ(cells(d->ListTDTN[5].LIT, 1, 3), (QStringList{"1", "1.5", "12.3"}));
    EXPECT_TRUE(d->ListTDTN[5].CheckTN);
}

TEST(ProfileWorkbook, SheetNameGivesTheMeasuredLayout)
{
    // The layout is read from a closing "(DCn)" in either case, with blanks around the name
    // ignored. A bracket left open, the number 7 and the two-letter name "C)" give 0, no layout;
    // "Bảng 4 (DCx)" gives 4.
    const struct {
        const char* name;
        int layout;
    } cases[] = {{"Trắc ngang (DC5)", 5}, {"  Số liệu (dc3) ", 3}, {"Trắc ngang", 0}, {"Trắc ngang (DC5", 0},
                 {"(DC7)", 0},           {"(DCx)", 0},           {"Bảng 4 (DCx)", 4}, {"C)", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LayoutOfSheetName(QString::fromUtf8(c.name)), c.layout) << c.name;

    QTemporaryDir dir;
    // TD1 has right points only: it has a section all the same.
    const SheetSpec sections{QStringLiteral("Trắc ngang (DC5)"),
                             {{E}, {E, "K1"}, {E, 2, 0.25, "bờ", 1}, {}, {E, 3, -0.1}, {E, "TD1"}, {}, {E, 1, 0.5}}};
    // The middle book has no layout in its sheet name, so it must be read with the layout the page
    // already has.
    const std::pair<QString, Maker> books[] = {{QStringLiteral("Trắc ngang (DC5)"), Maker::Xlwt},
                                               {QStringLiteral("Trắc ngang"), Maker::Xlwt},
                                               {QStringLiteral("Trắc ngang (DC5)"), Maker::LibreOffice}};
    int made = 0;
    for (const auto& [name, maker] : books) {
        SheetSpec s = sections;
        s.name = name;
        // One folder serves all three books, so a running number keeps their files apart: m1, m2,
        // m3.
        const QString path = makeWorkbook(dir, QStringLiteral("m%1").arg(++made), {profileSheet(), curveSheet(), s}, maker);
        if (path.isEmpty()) {
            std::printf("skipped: the workbook maker is not installed\n");
            continue;
        }
        SCOPED_TRACE(path.toStdString());
        ReadFaults faults;
        auto d = openWith(path, 3, &faults); // the page stands at layout 2
        // A name ending in a bracket is the DC5 one; the plain name leaves the page at 2. The
        // number also ends up in the file extension, .dcx5 or .dcx2.
        const int layout = name.endsWith(QLatin1Char(')')) ? 5 : 2;
        EXPECT_EQ(d->settings.RadioGSLTN, 1);
        EXPECT_EQ(d->settings.layoutNumber(), layout);
        EXPECT_EQ(d->FileName, BaseOf(path) + QStringLiteral(".dcx%1").arg(layout));
        EXPECT_EQ(d->FileNameDCF, BaseOf(path) + QStringLiteral(".dcfx"));
        EXPECT_EQ(d->TNTCGrid.columnCount(), 5);
        EXPECT_EQ(d->TNTCGrid.cell(2, 0), layout == 5 ? QStringLiteral("C/Cao lẻ") : QStringLiteral("C/Cao dồn"));
        EXPECT_EQ(cells(d->ListTDTN[2].LITC, 1, 5), (QStringList{"1", "2", "0.25", "bờ", "1"}));
        EXPECT_EQ(cells(d->ListTDTN[2].LIPC, 1, 3), (QStringList{"1", "3", "-0.1"}));
        EXPECT_TRUE(d->ListTDTN[3].CheckTN);
        // In the sheet the blank row comes straight under the name TD1, so its one point is
        // counted as a right one.
        EXPECT_EQ(cells(d->ListTDTN[3].LIPC, 1, 3), (QStringList{"1", "1", "0.5"}));
        EXPECT_TRUE(faults.empty());
    }
}

TEST(ProfileWorkbook, LayoutThreeCarriesTheInstrumentHeights)
{
    QTemporaryDir dir;
    // A row of a note only: no chainage 0 for the range of the stakes.
    const SheetSpec profile{QStringLiteral("Trắc dọc"), {{"TT"}, {1, "K1", 100, 11}, {2, "K2", 150, 12}, {3, E, E, E, E, "ghi chú"}}};
    // Past the stakes, with minutes out of range.
    const SheetSpec curves{QStringLiteral("Cong"), {{"TT"}, {1, "T", 500, 10, 75, 0, 100, 0}}};
    const SheetSpec sections{QStringLiteral("Số liệu đo (DC3)"),
                             {{E, "K/c", "Mia"},
                              {E, "K1"},
                              {E, 1.45},
                              {E, 5, 1.2, 2.5, "taluy", 2, 1.6},
                              {E, 8, 1.5},
                              {},
                              {E, 3, 1.1},
                              {E, "K2"},
                              {E, 1.5},
                              {E, 2, 1.3}}};
    const QString path = makeWorkbook(dir, QStringLiteral("do3"), {profile, curves, sections}, Maker::Xlwt);
    if (path.isEmpty())
        GTEST_SKIP() << "python3-xlwt is not installed";
    ReadFaults faults;
    auto d = openWith(path, 3, &faults);
    EXPECT_EQ(faults.messages,
              (QStringList{"Trang tính \"Cong\":", "* Góc đường cong dòng thứ: 2, phần phút hoặc giây ≥ 60"}));
    EXPECT_EQ(d->LTmin, 100);
    EXPECT_EQ(d->LTmax, 150);
    EXPECT_EQ(d->settings.layoutNumber(), 3);
    EXPECT_EQ(d->TNTCGrid.columnCount(), 7);
    EXPECT_EQ(d->TNTCGrid.cell(4, 0), QStringLiteral("Cao máy"));
    const TTDTN& k1 = d->ListTDTN[1];
    // The lone 1.45 under the name is the instrument height from the first point on. The 1.6 at
    // the end of the first point's row holds from the next one: point 1 shows 1.45 in column 4 and
    // point 2 shows 1.6.
    EXPECT_EQ(cells(k1.LITC, 1, 7), (QStringList{"1", "5", "1.2", "2.5", "1.45", "taluy", "2"}));
    EXPECT_EQ(cells(k1.LITC, 2, 7), (QStringList{"2", "8", "1.5", "", "1.6", "", ""}));
    // No new height is given on the right side, so its height cell stays empty.
    EXPECT_EQ(cells(k1.LIPC, 1, 7), (QStringList{"1", "3", "1.1", "", "", "", ""}));
    EXPECT_EQ(cells(d->ListTDTN[2].LITC, 1, 5), (QStringList{"1", "2", "1.3", "", "1.5"}));
    // The page shows the first stake.
    EXPECT_EQ(d->TNTCGrid.cell(1, 2), QStringLiteral("8"));
    ASSERT_TRUE(d->ListAddC);
    EXPECT_EQ(d->ListAddC->size(), 1u);
}

TEST(ProfileWorkbook, BadCurveCellNamesRowAndCellAndKeepsThePage)
{
    QTemporaryDir dir;
    SheetSpec curves = curveSheet();
    // A cell that is no number, in the seconds of the second curve.
    curves.rows[2] = {2, "T", 3000, 45, 0, "12a", 200, 0, "Đ9"};
    const QString path = makeWorkbook(dir, QStringLiteral("bad"), {profileSheet(), curves, heightSections()}, Maker::Xlwt);
    if (path.isEmpty())
        GTEST_SKIP() << "python3-xlwt is not installed";
    ProfileDocument page;
    // The page starts with a stake and a file name of its own. If the read touched the page before
    // it failed, the checks at the end would see it.
    typeStake(page, 1, QStringLiteral("K9"), QStringLiteral("5"), QStringLiteral("1"));
    page.FileNameDCF = QStringLiteral("/d/K9.dcfx");
    ReadFaults faults;
    try {
        RunOpenPlanInto(page, PlanOpen(path, 2), &faults);
        FAIL() << "read";
    } catch (const platform::Failure& f) {
        // Here the row and the cell are both counted from 0 with the head as row 0: "12a" stands
        // at index 5 of rows[2].
        EXPECT_TRUE(f.message().contains(QStringLiteral("dòng 2 cột 5"))) << f.message().toStdString();
        EXPECT_TRUE(f.message().contains(QStringLiteral("Phần giấy góc A bảng yếu tố cong"))) << f.message().toStdString();
    }
    EXPECT_EQ(page.GridTracdoc.cell(kColTen, 1), QStringLiteral("K9"));
    EXPECT_EQ(page.ListTDTN[1].Ten, QStringLiteral("K9"));
    EXPECT_EQ(page.FileNameDCF, QStringLiteral("/d/K9.dcfx"));
}

TEST(ProfileWorkbook, NoWorkbookSaysSoAndKeepsThePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.xls"));
    writeFile(path, "K1\t0\t10\r\n");
    auto d = std::make_unique<ProfileDocument>();
    // The plan is given the pointer itself and could put another document in it, so the address is
    // kept to show that a failed open leaves the old one.
    ProfileDocument* before = d.get();
    ReadFaults faults;
    EXPECT_THROW(RunOpenPlan(d, PlanOpen(path, 3), &faults), platform::Failure);
    EXPECT_EQ(d.get(), before);
    // A file that does not exist is no exception: the plan returns false. Only a file that is
    // there but is no workbook throws.
    EXPECT_FALSE(RunOpenPlan(d, PlanOpen(dir.filePath(QStringLiteral("none.xls")), 2), &faults));
}

TEST(ProfileWorkbook, CompressedDocumentsAreRefusedOnEveryOpenRoad)
{
    // The literal is split before the A because a hex escape takes in all hex digits that follow
    // it. The length 10 is given so that the bytes are taken by count.
    const QByteArray packed("a\\\x04\x05\x14" "A\r\n\x01\x02", 10);
    const QByteArray text("1\r\nK1\t0\t10\t0\t\r\n0\r\n");
    // The packed file is either the one opened or its companion of the same base name. Opening a
    // plain a.dcf beside a packed a.dpf must be refused too.
    const struct {
        const char* packedFile;
        const char* otherFile;
        const char* opened;
        int filter; // 0: dropped on the window
    } cases[] = {{"a.dpf", "a.dcf", "a.dcf", 0}, {"a.dpf", "a.dcf", "a.dcf", 1}, {"a.dpf", nullptr, "a.dpf", 2},
                 {"a.dpf", "a.dcf", "a.dcf", 2}, {"a.dc3", "a.dpf", "a.dc3", 3}, {"a.dc2", "a.dpf", "a.dpf", 1},
                 {"a.dpf", "a.dc4", "a.dc4", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened + std::to_string(c.filter));
        QTemporaryDir dir;
        writeFile(dir.filePath(c.packedFile), packed);
        if (c.otherFile)
            writeFile(dir.filePath(c.otherFile), text);
        const QString opened = dir.filePath(c.opened);
        // A dropped file goes by its extension, given with the dot and in capitals, such as .DCF
        // for a.dcf. The other cases go through the open dialog's filter.
        const OpenPlan plan = c.filter == 0 ? PlanLoadFileByExt(opened, QStringLiteral(".") + QFileInfo(opened).suffix().toUpper())
                                            : PlanOpen(opened, c.filter);
        auto d = std::make_unique<ProfileDocument>();
        typeStake(*d, 1, QStringLiteral("K9"), QStringLiteral("5"), QStringLiteral("1"));
        try {
            RunOpenPlan(d, plan, nullptr);
            ADD_FAILURE() << "read";
        } catch (const platform::Failure& f) {
            // The message names the packed file, even when the user opened the other one of the
            // pair.
            EXPECT_EQ(f.message(), CompressedDocumentText(dir.filePath(c.packedFile)));
        }
        EXPECT_EQ(d->GridTracdoc.cell(kColTen, 1), QStringLiteral("K9"));
    }
}
