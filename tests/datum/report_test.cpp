// The conversion report and its result files, after runs checked against PROJ.

#include "datum/engines.h"
#include "datum/job.h"
#include "datum/report.h"
#include "support/oracles.h"

#include "page_grids.h"
#include "proj_oracle.h"
#include "tests/platform/report/rtf_structure.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

using namespace datum;
using namespace testing_support;

namespace {

// VN2000 to WGS-84 by the published set, for PROJ.
const std::string kVn2000ToWgs84 =
    " +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835"
    " +rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame +exact"
    " +step +inv +proj=cart +ellps=WGS84";

// Builds the engine context from the form: GetMatinh supplies the code, and the systems and kinds
// are copied from the same controls so that the two cannot disagree. Faults in the code fail the
// test but the context is still returned, so callers assert Matinh before a run.
TEngineContext contextOf(TConversionControls c)
{
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    EXPECT_TRUE(ctx.code.faults.isEmpty());
    ctx.oldSystem = c.CBoxHeTDCu;
    ctx.newSystem = c.CBoxHeTDMoi;
    ctx.oldKind = c.CBoxKieuTDcu;
    ctx.newKind = c.CBoxKieuTDmoi;
    return ctx;
}

// Joins what CreatRTF needs from three places: the controls for systems, kinds and meridians, the
// context for the code values, the finished run for LineTF. Only the address of the grid is kept,
// so g must outlive the returned input.
TReportInput inputOf(const platform::GridModel& g, const TConversionControls& c, const TEngineContext& ctx, int LineTF,
                     const QString& job)
{
    TReportInput in;
    in.points = &g;
    in.job = c.IDChuyen;
    in.Matinh = ctx.code.Matinh;
    in.LineTF = LineTF;
    in.oldSystem = c.CBoxHeTDCu;
    in.newSystem = c.CBoxHeTDMoi;
    in.oldKind = c.CBoxKieuTDcu;
    in.newKind = c.CBoxKieuTDmoi;
    in.resultAngles = c.CBoxDinhdanggocKQ;
    in.EKTDoCu = c.EKTDoCu;
    in.EKTPhutCu = c.EKTPhutCu;
    in.EKTdoMoi = c.EKTdoMoi;
    in.EKTPhutMoi = c.EKTPhutMoi;
    in.Heso = ctx.code.Heso;
    in.Heso1 = ctx.code.Heso1;
    in.FileNameTrf = job;
    // A fixed day, so the date line in the report can be compared as text: 07, 03 and 2024.
    in.date = QDate(2024, 3, 7);
    return in;
}

// The texts LibreOffice reads from RTF files, all in one start of the office.
QStringList libreOfficeTexts(const QStringList& rtfs, const QString& dir)
{
    // A conversion that did not finish gives an empty list, so callers must check the size, or use
    // value(0), before looking at a text.
    if (!testing_support::convertWithOffice(rtfs, QStringLiteral("txt:Text (encoded):UTF8"), dir, {}, std::chrono::seconds(180))
             .finished)
        return {};
    return testing_support::convertedTexts(rtfs, dir, QStringLiteral("txt"));
}

QString libreOfficeText(const QString& rtf, const QString& dir) { return libreOfficeTexts({rtf}, dir).value(0); }

// PROJ's cct on one point of a pipeline: the output columns.
QStringList cct(const QString& pipeline, const QString& input)
{
    QProcess p;
    // Started without a shell, so each word of the pipeline must be its own argument;
    // SkipEmptyParts drops the empty words that doubled spaces would make. -d 10 asks for ten
    // decimals, enough for a comparison at 1e-9 degrees.
    p.start(QStringLiteral("/usr/bin/cct"), QStringList{QStringLiteral("-d"), QStringLiteral("10")} + pipeline.split(u' ', Qt::SkipEmptyParts));
    p.waitForStarted();
    p.write(input.toUtf8() + '\n');
    // cct reads points until end of input, so without closing the channel it would not exit and
    // the wait below would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

// Takes three points with height through the engine, then follows the figures it left in the grid
// into the report, the result file and LibreOffice's reading of it. PROJ's library and its
// command-line tool judge the numbers; the later steps are compared with the grid cells.
TEST(ConversionReport, Vn2000PlaneToWgs84AgreesWithProjInGridReportAndResultFile)
{
    QTemporaryDir dir;
    TConversionControls c;
    c.IDChuyen = kJobOtherDatum;
    c.CBoxHeTDCu = kSystemVN2000;
    c.CBoxHeTDMoi = kSystemWGS84;
    c.CBoxKieuTDcu = kKindXY;
    c.CBoxKieuTDmoi = kKindBL;
    // Choice 0 goes with the scale 0.9999, and 105 degrees 45 minutes is the +lon_0=105.75 of the
    // pipeline below; change them together.
    c.RGroupMuichieuCu = 0;
    c.EKTDoCu = "105";
    c.EKTPhutCu = "45";
    c.CBoxDinhdanggocKQ = 12;  // decimal degrees, 12 decimals
    TEngineContext ctx = contextOf(c);
    ASSERT_EQ(ctx.code.Matinh, QStringLiteral("XYHtoBLH"));
    auto g = pageGrid(5, kKindXY, kKindBL);
    const double pts[3][2] = {{2323107.944, 551984.571}, {1162479.283, 620327.43}, {2546000.5, 437000.25}};
    // Point i goes to row i + 2, so three points end at row 4, the value LineTF must have after
    // the run. The names hold braces and a backslash, the three characters RTF reserves.
    for (int i = 0; i < 3; ++i)
        g->setRowCells(i + 2, {QString::number(i + 1), QStringLiteral("M{%1}\\").arg(i + 1),
                               QString::number(pts[i][0], 'f', 3), QString::number(pts[i][1], 'f', 3), "10",
                               QStringLiteral("M{%1}\\").arg(i + 1)});
    TGridTable table(*g);
    TCellMarks marks;
    TRunState run;
    ASSERT_EQ(TinhChuyenKhacHe(table, ctx, marks, run), RunResult::Completed);
    ASSERT_EQ(run.LineTF, 4);
    // Undoes the projection to latitude and longitude, goes to geocentric axes, applies the shift
    // there and comes back. The two strings join correctly because kVn2000ToWgs84 begins with a
    // space.
    const std::string pipeline =
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84" + kVn2000ToWgs84;
    ProjOracle proj(pipeline);
    for (int i = 0; i < 3; ++i) {
        const PJ_COORD r = proj.run(pts[i][1], pts[i][0], 10);
        // PROJ answers in radians, the grid in degrees: column 6 is latitude, 7 longitude, 8
        // height. 1e-9 degrees is about 0.1 mm.
        EXPECT_NEAR(g->cell(6, i + 2).toDouble(), proj_todeg(r.lpz.phi), 1e-9);
        EXPECT_NEAR(g->cell(7, i + 2).toDouble(), proj_todeg(r.lpz.lam), 1e-9);
        EXPECT_NEAR(g->cell(8, i + 2).toDouble(), r.lpz.z, 1e-3);
    }
    // cct, the command-line tool, gives the same.
    const QStringList out = cct(QString::fromStdString(pipeline), QStringLiteral("%1 %2 10").arg(pts[0][1], 0, 'f', 3).arg(pts[0][0], 0, 'f', 3));
    ASSERT_GE(out.size(), 3);
    // cct prints longitude first and already in degrees, so its first column belongs to grid
    // column 7.
    EXPECT_NEAR(g->cell(7, 2).toDouble(), out[0].toDouble(), 1e-9);
    EXPECT_NEAR(g->cell(6, 2).toDouble(), out[1].toDouble(), 1e-9);

    TReportInput in = inputOf(*g, c, ctx, run.LineTF, dir.filePath("A.xyh"));
    in.language = platform::report::ReportLanguage::English;
    const TReportOutput report = CreatRTF(in);
    ASSERT_TRUE(report.hasContent);
    const QStringList lines = report.document.lines();
    // A4 on its side in twentieths of a point: 297 mm / 25.4 * 1440 is about 16838 and 210 mm
    // about 11906, matched here to within two units.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\\landscape\\wpprheadfoot1\\paperw16839\\paperh11907")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\\keepn  {\\sb60\\qc\\wpparflg64\\plain\\fs26\\b RESULT TABLE CALCULATES COorDINATES TRANSFER\\par")));
    // the project line names the job
    EXPECT_TRUE(lines.contains(QStringLiteral("\\keepn\\wpparflg64\\plain\\fs26\\b Project: A\\par")));
    EXPECT_EQ(lines.last(), QStringLiteral("}}"));
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("M\\{1\\}\\\\"))) << "names are escaped";
    EXPECT_TRUE(all.contains(g->cell(6, 3)));
    ASSERT_EQ(report.resultFiles.size(), 1u);
    EXPECT_EQ(report.resultFiles[0].path, dir.filePath("A_kq.xyh"));
    const QString rtf = SaveReportFiles(report, dir.filePath("A.rtf"));
    ASSERT_EQ(rtf, dir.filePath("A.rtf"));
    const QStringList kq = linesOf(dir.filePath("A_kq.xyh"));
    ASSERT_EQ(kq.size(), 3);
    EXPECT_EQ(kq[1].split(u'\t').value(2).toDouble(), g->cell(6, 3).toDouble());
    EXPECT_TRUE(readAll(dir.filePath("A_kq.xyh")).startsWith("\xEF\xBB\xBF"));
    // LibreOffice reads the table and its cells.
    const QString text = libreOfficeText(rtf, dir.path());
    EXPECT_TRUE(text.contains(QStringLiteral("Point name")));
    EXPECT_TRUE(text.contains(QStringLiteral("M{2}\\")));
    EXPECT_TRUE(text.contains(g->cell(7, 4).trimmed()));
}

TEST(ConversionReport, ZoneChangeAgreesWithProjAndReportsItsParameters)
{
    QTemporaryDir dir;
    TConversionControls c;
    c.IDChuyen = kJobSameSystem;
    c.RGroupMuichieuCu = c.RGroupMuichieuMoi = 0;
    c.EKTDoCu = "105";
    c.EKTdoMoi = "108";
    TEngineContext ctx = contextOf(c);
    ASSERT_EQ(ctx.code.Matinh, QStringLiteral("XYtoXY"));
    auto g = pageGrid(4);
    g->setRowCells(2, {"1", "Mốc 1", "2300000.000", "650000.000", "", "Mốc 1"});
    TGridTable table(*g);
    TCellMarks marks;
    TRunState run;
    ASSERT_EQ(TinhChuyenCungHe(table, ctx, marks, run), RunResult::Completed);
    ProjOracle proj("+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84"
                    " +step +proj=tmerc +lon_0=108 +k=0.9999 +x_0=500000 +ellps=WGS84");
    const PJ_COORD r = proj.run(650000.0, 2300000.0);
    EXPECT_NEAR(g->cell(6, 2).toDouble(), r.xy.y, 1e-3);
    EXPECT_NEAR(g->cell(7, 2).toDouble(), r.xy.x, 1e-3);
    TReportInput in = inputOf(*g, c, ctx, run.LineTF, dir.filePath("Z.dtl"));
    const TReportOutput report = CreatRTF(in);
    const QString all = report.document.lines().join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("108\\super1 o\\nosupersub1  00 '")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ng\\u224 ?y 07 th\\u225 ?ng 03 n\\u259 ?m  2024")));
    EXPECT_TRUE(all.contains(QStringLiteral("M\\u7889 ?c 1"))) << "a Vietnamese name as letters, not bytes";
    ASSERT_EQ(report.resultFiles.size(), 1u);
    // The job's own extension is replaced here: Z.dtl gives Z_kq.xy, while A.xyh in the test above
    // gave A_kq.xyh.
    EXPECT_EQ(report.resultFiles[0].path, dir.filePath("Z_kq.xy"));
}

TEST(ConversionReport, Vn2000Hn72ResultFilePadsDigitsAndKeepsEmptyResultsEmpty)
{
    auto g = pageGrid(6);
    g->setRowCells(2, {"1", "A", "1", "2", "", "A", "987654.321", "45678.9"});
    g->setRowCells(3, {"2", "B", "1", "2", "", "B", "1234567.5", "512345.678"});
    g->setRowCells(4, {"3", "C", "1", "2", "", "C", "", ""});
    TReportInput in;
    in.points = g.get();
    in.job = kJobVN2000toHN72;
    in.LineTF = 4;
    in.FileNameTrf = QStringLiteral("/d/J.vn2");
    const TReportOutput report = CreatRTF(in);
    ASSERT_EQ(report.resultFiles.size(), 1u);
    EXPECT_EQ(report.resultFiles[0].path, QStringLiteral("/d/J_kq.t72"));
    // The first result is padded to seven digits before the point and the second to six, with
    // three decimals: 45678.9 becomes 045678.900. Row C keeps two empty fields; padding an empty
    // cell would turn a missing result into zeros.
    EXPECT_EQ(report.resultFiles[0].lines,
              (QStringList{"1\tA\t0987654.321\t045678.900", "2\tB\t1234567.500\t512345.678", "3\tC\t\t"}));
    // "Công trình:" names the job, its braces escaped; the bare template names none.
    const struct {
        const char* job;
        const char* line;
    } projects[] = {{"/d/Cầu {Rồng}.vn2", "\\keepn\\wpparflg64\\plain\\fs26\\b C\\u244 ?ng tr\\u236 ?nh: C\\u7847 ?u \\{R\\u7891 ?ng\\}\\par"},
                    {"Transfer.dtl", "\\keepn\\wpparflg64\\plain\\fs26\\b C\\u244 ?ng tr\\u236 ?nh: \\par"}};
    for (const auto& p : projects) {
        in.FileNameTrf = QString::fromUtf8(p.job);
        // The list's contains compares whole lines, so for the bare template the project line must
        // have nothing between the colon's space and \par.
        EXPECT_TRUE(CreatRTF(in).document.lines().contains(QString::fromUtf8(p.line))) << p.job;
    }
}

// The report's title block goes to the page of the table it heads.
TEST(ConversionReport, TitleBlockKeepsWithItsTable)
{
    auto g = pageGrid(6);
    g->setRowCells(2, {"1", "A", "1", "2", "", "A", "987654.321", "45678.9"});
    g->setRowCells(3, {"2", "B", "1", "2", "", "B", "1234567.5", "512345.678"});
    TReportInput in;
    in.points = g.get();
    in.job = kJobVN2000toHN72;
    in.LineTF = 3;
    in.FileNameTrf = QStringLiteral("/d/J.vn2");
    const auto list = report_test::paragraphs(CreatRTF(in).document.text());
    // Counts the matches, because the loop would pass unnoticed if the titles were reworded and
    // nothing matched.
    int titles = 0;
    for (int k = 0; k < int(list.size()); ++k) {
        const QString t = list[size_t(k)].text.trimmed();
        // Table cells could begin with the same words as a title, so paragraphs in a table are
        // left out first.
        if (list[size_t(k)].inTable)
            continue;
        if (t.startsWith(u"KẾT QUẢ") || t.startsWith(u"BẢNG") || t.startsWith(u"Bảng") || t.startsWith(u"Công trình")
            || t.startsWith(u"Hệ quy chiếu")) {
            ++titles;
            EXPECT_EQ(report_test::keptWithWhatFollows(list, k), QString());
        }
    }
    EXPECT_EQ(titles, 2); // the title and the project line
}

TEST(ConversionReport, NothingConvertedGivesNoReport)
{
    auto g = pageGrid(4);
    TReportInput in;
    in.points = g.get();
    in.job = kJobOtherDatum;
    in.Matinh = QStringLiteral("XYHtoXYH");
    // The code is filled in here, so LineTF = 0 alone must stop the report; below, LineTF is
    // usable and the empty code alone must stop it.
    in.LineTF = 0;
    EXPECT_FALSE(CreatRTF(in).hasContent);
    in.LineTF = 3;
    in.job = kJobSameSystem;
    in.Matinh.clear();  // a pair without a case
    EXPECT_FALSE(CreatRTF(in).hasContent);
}

TEST(ConversionReport, CommonPointTablesListRowsAfterAGap)
{
    auto common = pageGrid(6), points = pageGrid(6);
    // Row 3 stays empty in both grids. LineTF is not set for this job, so the report has to find
    // row 4 from the grid and not stop at the gap.
    common->setRowCells(2, {"1", "T1", "100", "200", "", "T1", "110", "210"});
    common->setRowCells(4, {"3", "T3", "102", "202", "", "T3", "112", "212"});
    points->setRowCells(2, {"1", "P1", "150", "250", "", "P1", "160.000", "260.000"});
    points->setRowCells(4, {"3", "P3", "151", "251", "", "P3", "161.000", "261.000"});
    TPlaneFit fit;
    // as the fit fills them: from 0, the first parameter first
    fit.FitParamCount = 2;
    fit.FitParamNames = QStringList{"Xo", "Góc phi"};
    fit.FitParamValues = QStringList{"12.5000000", "1.0"};
    fit.FitParamErrors = QStringList{"0.002", ""};
    // and the residuals the fit left at each common point
    fit.FitPointCount = 2;
    // Points count from 1, unlike the parameters: slot 0 is a filler, and FitPointCount = 2 covers
    // slots 1 and 2 of the three.
    fit.FitPointNames = {QString(), QStringLiteral("T1"), QStringLiteral("T3")};
    fit.FitResidualX = {0.0, 0.0012, -0.0034};
    fit.FitResidualY = {0.0, -0.0005, 0.0021};
    TReportInput in;
    in.points = points.get();
    in.common = common.get();
    in.fit = &fit;
    in.job = kJobCommonPoints;
    in.FileNameTrf = QStringLiteral("/d/S.sl");
    const TReportOutput report = CreatRTF(in);
    const QString all = report.document.lines().join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("HELMERT\\par")));
    EXPECT_TRUE(all.contains(QStringLiteral(" T3\\cell")));
    EXPECT_TRUE(all.contains(QStringLiteral("G\\u243 ?c phi")));
    // every parameter has its row, the first one included, numbered from 1
    EXPECT_TRUE(all.contains(QStringLiteral("1\\cell")) && all.contains(QStringLiteral("Xo\\cell")));
    EXPECT_TRUE(all.contains(QStringLiteral("12.5000000\\cell")));
    EXPECT_LT(all.indexOf(QStringLiteral("Xo\\cell")), all.indexOf(QStringLiteral("G\\u243 ?c phi")));
    ASSERT_EQ(report.resultFiles.size(), 1u);
    EXPECT_EQ(report.resultFiles[0].lines, (QStringList{"1\tP1\t160.000\t260.000", "3\tP3\t161.000\t261.000"}));
    // the residual table between the parameters and the results
    const qsizetype residuals = all.indexOf(QStringLiteral("B\\u7843 ?ng s\\u7889 ? hi\\u7879 ?u ch\\u7881 ?nh"));
    // indexOf gives -1 for a missing title, which fails here since the Xo cell was found above;
    // the mid(residuals) below relies on this.
    ASSERT_GT(residuals, all.indexOf(QStringLiteral("Xo\\cell")));
    EXPECT_LT(residuals, all.indexOf(QStringLiteral(" P3\\cell")));
    // 0.0013 and 0.0040 are lengths worked out from the residuals, not inputs: sqrt(0.0012² +
    // 0.0005²) = 0.0013 and sqrt(0.0034² + 0.0021²) = 0.003996, shown to four decimals.
    for (const char* cell : {"0.0012\\cell", "-0.0005\\cell", "0.0013\\cell", "-0.0034\\cell", "0.0021\\cell", "0.0040"})
        EXPECT_TRUE(all.mid(residuals).contains(QLatin1String(cell))) << cell;
}

TEST(ConversionReport, LibreOfficeReadsTheReportOfEveryJob)
{
    QTemporaryDir dir;
    auto g = pageGrid(4);
    g->setRowCells(2, {"1", "Mốc 1", "2300000.000", "550000.000", "1.5", "Mốc 1", "2300100.000", "550100.000", "1.5"});
    auto common = pageGrid(4);
    common->setRowCells(2, {"1", "T1", "100", "200", "", "T1", "110", "210"});
    TPlaneFit fit;
    // The code is empty for jobs that make their report without one. Names must differ, since they
    // become file names in one folder: the first job appears twice, as j0 and j0b.
    struct Case {
        int job;
        const char* code;
        const char* name;
    } cases[] = {{kJobSameSystem, "XYtoXY", "j0"}, {kJobSameSystem, "XYtoXYZ", "j0b"}, {kJobOtherDatum, "XYHtoXYH", "j1"},
                 {kJobVN2000toHN72, "", "j2"},   {kJobHN72toVN2000, "", "j3"},    {kJobConstruction, "KXYtoCTXY", "j4"},
                 {kJobCommonPoints, "", "j5"}};
    QStringList files;
    for (const Case& c : cases) {
        TReportInput in;
        in.points = g.get();
        in.common = common.get();
        in.fit = &fit;
        in.job = c.job;
        in.Matinh = QString::fromLatin1(c.code);
        in.LineTF = 2;
        in.newSystem = c.job == kJobConstruction ? kSystemConstruction : kSystemVN2000;
        in.FileNameTrf = dir.filePath(QString::fromLatin1(c.name) + ".dtl");
        const TReportOutput report = CreatRTF(in);
        ASSERT_TRUE(report.hasContent) << c.name;
        files << SaveReportFiles(report, dir.filePath(QString::fromLatin1(c.name) + ".rtf"));
    }
    const QStringList texts = libreOfficeTexts(files, dir.path());
    // Stops the test before texts[k] is indexed if the office run gave nothing; the loop also
    // needs the texts in the order of the files.
    ASSERT_EQ(texts.size(), files.size());
    for (int k = 0; k < files.size(); ++k)
        EXPECT_TRUE(texts[k].contains(QStringLiteral("Mốc 1")) || texts[k].contains(QStringLiteral("T1")))
            << files[k].toStdString();
}
