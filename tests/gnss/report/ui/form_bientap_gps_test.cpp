// The compiler form driven as a user would: options, the standard chooser,
// the folder choice, a run over fake readers, and the network figure drawn
// from the report's figure file (read back and audited by ezdxf).
#include "gnss/report/ui/form_bientap_gps.h"

#include "ui_form_bientap_gps.h"
#include "ui_tylebs.h"

#include "../network_fixture.h"
#include "network/plane/network_diagram.h"
#include "network/plane/ui/form_tylebs.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/dialogs.h"
#include "platform/core/shell_ops.h"

#include <QFile>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gnss_report;

namespace {

// Records each path given to the report tab; a run that shows nothing leaves the list empty.
struct FakeReportTab : platform::ReportTab {
    QStringList shown;
    void showReport(const QString& path) override { shown << path; }
};
// Hands out the same document at each opening without clearing it, so whatever one drawing leaves
// behind is still there when the next begins.
struct FakeDrawingTab : platform::DrawingTab {
    platform::cad::CadDocument doc;
    QString name;
    platform::cad::CadDocument* openDrawing(const QString& n) override
    {
        name = n;
        return &doc;
    }
    void drawingChanged(bool) override {}
};

// Drives the compiler form with fakes behind its callbacks. The form comes from EnsureGnssForms
// and is not built or deleted here, so tests that change its boxes put them back at their end.
struct GnssForm : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    FakeReportTab report;
    FakeDrawingTab drawing;
    TGnssReaderRegistry registry;
    QString detected = QStringLiteral("TBC");
    TFormBientapGPS* form = nullptr;

    void SetUp() override
    {
        form = &EnsureGnssForms(nullptr);
        // Builds a new host for each call, pointing into this fixture. The callbacks capture this,
        // so SetUp has to set them again for each test, or a form kept from an earlier one would
        // call into a destroyed fixture.
        form->runHost = [this] {
            TGnssRunHost h;
            h.host.questions = &dialogs;
            h.host.report = &report;
            h.host.drawing = &drawing;
            h.readers = &registry;
            return h;
        };
        form->chooseFolder = [this] { return dir.path(); };
        // Reads detected at the time of the call, so a test can change the package between two
        // calls of OpenFile.
        registry.detectPackage = [this](const QString&) { return detected; };
        registry.packages["TBC"].fullReaders = {[](const TGnssOptions&, TGnssResults& r) { gnss_test::fillNetwork(r); }};
        // A modal dialog would wait for a user, so the hook returns at once; a test that wants to
        // look at the dialog puts its own hook here.
        ShowDrawingOptionsModal = [](TTylebs&) {};
    }
};

// Has ezdxf, a DXF reader independent of the writer under test, dump the file as JSON. It uses
// EXPECT because ASSERT can't be used in a function that returns a value. Output that isn't JSON
// gives an empty object, which then fails the layer checks of the caller.
QJsonObject ezdxf(const QString& path)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QString(BRELKO_FIXTURES_DIR) + "/platform/cad/ezdxf_dump.py", path}, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

} // namespace

TEST_F(GnssForm, OptionsStandardChooserAndShiftBoxes)
{
    Ui::TFormBientapGPS& f = form->form();
    // The chooser window and the form each have a standard selector. One is set here and the other
    // two lines down, to show that the choice travels both ways.
    FormTieuchuanGPS->Tieuchuan.SetItemIndex(2);
    EXPECT_EQ(form->Tieuchuan.ItemIndex(), 2);
    form->Tieuchuan.SetItemIndex(1);
    EXPECT_EQ(FormTieuchuanGPS->Tieuchuan.ItemIndex(), 1);
    EXPECT_EQ(form->options().Tieuchuan, 1);
    // Unticking the shift column hides the sort box and keeps its tick.
    f.CheckBoxCado->click();
    // isHidden tells whether the box itself was hidden. isVisible would be false in any case while
    // the form is not on screen.
    EXPECT_TRUE(f.CheckBoxSXcado->isHidden());
    EXPECT_TRUE(f.CheckBoxSXcado->isChecked());
    EXPECT_FALSE(form->options().shiftColumn);
    f.CheckBoxCado->click();
    // The list index is the number of decimals: index 4 gives 4 once DatThongso has copied the
    // boxes to the options.
    f.sComboBox1->setCurrentIndex(4);
    form->DatThongso();
    EXPECT_EQ(form->options().GnssDecimalsLength, 4);
    f.sComboBox1->setCurrentIndex(3);
    form->DatThongso();
    form->Tieuchuan.SetItemIndex(0);
}

TEST_F(GnssForm, FolderChoiceSetsTheOptionsOfThePackage)
{
    Ui::TFormBientapGPS& f = form->form();
    detected = "COMP";
    form->OpenFile();
    EXPECT_FALSE(f.CBTinhchuyenDT->isChecked());
    // The output name is built from the chosen folder and the tag: KQBS_, then COMP, then .rtf.
    EXPECT_EQ(f.EFileKQ->text(), dir.filePath("KQBS_COMP.rtf"));
    detected = "TGO";
    form->OpenFile();
    EXPECT_EQ(form->RadioGroup2.ItemIndex(), 1);
    // An empty tag stands for a folder of no known package.
    detected.clear();
    form->OpenFile();
    // Exactly one dialog in all, so the two recognised folders before it asked nothing.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, "Không tìm thấy tệp tin có định dạng của các phần mềm bình sai GPS !");
    // Puts back what the COMP and TGO choices changed on the form.
    form->RadioGroup2.SetItemIndex(0);
    f.CBTinhchuyenDT->setChecked(true);
}

// A report file opened or dropped: the form takes the package the file is
// of (its title, the report list in place of the folder, the output name)
// and compiles it; a file of no package changes nothing.
TEST_F(GnssForm, OneReportFileIsRecognisedShownAndCompiled)
{
    Ui::TFormBientapGPS& f = form->form();
    const QString file = dir.filePath("Net8.txt");
    // SOUTH borrows the TBC reader, because opening the file also compiles it and needs something
    // to read.
    registry.packages["SOUTH"].fullReaders = registry.packages["TBC"].fullReaders;
    // For any path but Net8.txt the result stays as constructed, with no tag, which the form takes
    // as a file of no package.
    registry.detectFile = [&](const QString& path) {
        TGnssDetected d;
        if (path != file)
            return d;
        d.tag = "SOUTH";
        d.folder = dir.path();
        d.fileName = file;
        d.reportFile = dir.filePath("KQBS_SOUTH-Net8.rtf");
        d.caption = "BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)";
        d.hint = " BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)";
        d.combo = {file};
        d.showCombo = true;
        return d;
    };
    EXPECT_FALSE(form->OpenReportFile(dir.filePath("other.txt")));
    EXPECT_TRUE(report.shown.isEmpty());
    // No RunBT call follows: OpenReportFile recognises the file, fills the form and compiles in
    // one go, which the shown report below confirms.
    ASSERT_TRUE(form->OpenReportFile(file));
    EXPECT_EQ(form->PMBientap, "SOUTH");
    EXPECT_EQ(form->FileName, file);
    EXPECT_EQ(form->title(), "BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)");
    EXPECT_EQ(form->windowTitle(), "BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)");
    EXPECT_FALSE(f.FnameCbB->isHidden());
    EXPECT_TRUE(f.Efolder->isHidden());
    EXPECT_EQ(f.LabelEfolder->text(), "Tên tệp biên tập BC");
    EXPECT_EQ(f.FnameCbB->currentText(), file);
    ASSERT_EQ(report.shown, QStringList{dir.filePath("KQBS_SOUTH-Net8.rtf")});
    // A folder of another package brings the folder line back, under that package's title.
    detected = "TBC";
    // Leaves showCombo unset, so the form has to bring the folder line back. Other tests here
    // don't set detectReports, so OpenFile also has to manage with detectPackage alone.
    registry.detectReports = [&](const QString&) {
        TGnssDetected d;
        d.tag = "TBC";
        d.folder = dir.path();
        d.reportFile = dir.filePath("KQBS_TBC.rtf");
        d.caption = "BIÊN TẬP BÌNH SAI GNSS- TRIMBLE BUSINESS CENTER";
        return d;
    };
    form->OpenFile();
    EXPECT_EQ(form->title(), "BIÊN TẬP BÌNH SAI GNSS- TRIMBLE BUSINESS CENTER");
    EXPECT_TRUE(f.FnameCbB->isHidden());
    EXPECT_FALSE(f.Efolder->isHidden());
    registry.detectReports = nullptr;
}

TEST_F(GnssForm, RunThenDrawTheFigureFromItsFile)
{
    detected = "TBC";
    // Sets the folder, package and output name that RunBT works from, so it has to come first.
    form->OpenFile();
    form->RunBT();
    const QString rtf = dir.filePath("KQBS_TBC.rtf");
    ASSERT_EQ(report.shown, QStringList{rtf});
    // Veluoi draws from this file, so without it the rest of the test has no figure.
    ASSERT_TRUE(QFile::exists(dir.filePath("KQBS_TBC.vel")));
    // The scale dialog comes over this window, which stays on top, its clock
    // started by this drawing.
    bool onTop = false;
    QString clock;
    // Looks at the dialog at the moment it would be open. It captures locals of this test and may
    // not be called after it; the next SetUp replaces it.
    ShowDrawingOptionsModal = [&](TTylebs& d) {
        onTop = d.windowFlags() & Qt::WindowStaysOnTopHint;
        clock = d.form().Label4->text();
    };
    form->Veluoi();
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(clock.contains(QRegularExpression("^Thời gian bắt đầu :\\d\\d:\\d\\d:\\d\\d$"))) << clock.toStdString();
    ASSERT_TRUE(Tylebs);
    // The flag is held only while the dialog is up; the dialog object itself stays, reachable
    // through Tylebs.
    EXPECT_FALSE(Tylebs->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(drawing.name, dir.filePath("KQBS_TBC.dwg"));
    int lines = 0;
    // Counts only the lines on layer Canhdo, leaving out whatever else the drawing contains.
    drawing.doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Line && drawing.doc.LayerGetName(e.layer) == QStringLiteral("Canhdo"))
            ++lines;
    });
    EXPECT_EQ(lines, 2); // GPS4-GPS1 (printed once though measured thrice) and GPS2-GPS3
    // Drawn again without reading: the sides are still there.
    form->VeluoiLoad(dir.filePath("KQBS_TBC.vel"));
    form->Veluoi();
    int again = 0;
    drawing.doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Line && drawing.doc.LayerGetName(e.layer) == QStringLiteral("Canhdo"))
            ++again;
    });
    // The second figure goes into the same document, so drawing on top of the first would give 4.
    EXPECT_EQ(again, 2);
}

TEST(GnssFigure, ScaleBlocksAndAudit)
{
    // A 1500 m diagonal on A3 (370 mm): m = 4054, proposed 1/5000.
    plane_engine::NetworkFigure f;
    // Points are listed new ones first, then fixed ones: P1 and P2 are new, GPS1 and GPS2 fixed.
    f.newCount = 2;
    f.fixedCount = 2;
    f.names = {"P1", "P2", "GPS1", "GPS2"};
    // The points span 1200 m in x and 900 m in y, which gives the 1500 m diagonal.
    f.x = {2300000, 2300900, 2301200, 2300300};
    f.y = {500000, 500400, 500900, 500800};
    f.h = {10.5, 11, 12.25, 9};
    // Point numbers count from 1. {3, 4} joins the two fixed points and belongs on Canhgoc. {1,
    // 2}, its reverse {2, 1} and {1, 3} belong on Canhdo, where the reversed pair must not add a
    // line.
    f.directions = {{1, 2}, {2, 1}, {3, 4}, {1, 3}};
    EXPECT_EQ(plane::ProposeDrawingScale(f, 4, 0), 5000);
    plane::DiagramOptions o;
    o.scale = 5000;
    o.paperCode = 4;
    o.newBlockFile = QString(BRELKO_SOURCE_DIR) + "/resources/Support/bm.dwg";
    o.fixedBlockFile = QString(BRELKO_SOURCE_DIR) + "/resources/Support/gps.dwg";
    platform::cad::CadDocument doc;
    QString error;
    ASSERT_TRUE(plane::DrawNetworkDiagram(doc, f, o, &error)) << error.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("luoi.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(path, doc));
    const QJsonObject d = ezdxf(path);
    EXPECT_TRUE(d.value("errors").toArray().isEmpty());
    const QJsonObject layers = d.value("layers").toObject();
    // On a failed dump the error list above is empty as well, so it is these names that show the
    // file was really read.
    for (const char* l : {"khung", "text", "Canhgoc", "Canhdo", "DCC2", "GPS", "toado", "XYH"})
        EXPECT_TRUE(layers.contains(QLatin1String(l))) << l;
    int fixedLines = 0, lines = 0, elevations = 0, arcs = 0;
    for (const QJsonValue& v : d.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        const QString type = e.value("type").toString(), layer = e.value("layer").toString();
        // Each comparison adds 1 when true, so one pass over the entities fills all the counters.
        fixedLines += type == "LINE" && layer == "Canhgoc";
        lines += type == "LINE" && layer == "Canhdo";
        arcs += type == "ARC";
        // A point counts only if its block insert on layer GPS carries an ELEV attribute; the two
        // fixed points are the ones expected.
        if (type == "INSERT" && layer == "GPS" && e.value("attribs").toObject().contains("ELEV"))
            ++elevations;
    }
    EXPECT_EQ(fixedLines, 1);
    EXPECT_EQ(lines, 2); // P1-P2 listed twice is one line
    EXPECT_EQ(elevations, 2);
    EXPECT_EQ(arcs, 0);
}
