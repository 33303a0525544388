// The drawing-to-KML strip: its states, systems and settings, and a KML file
// drawn into the drawing from it.
#include "drawtools/ui/kml_form.h"

#include "datum/exchange/exchange.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/progress.h"
#include "platform/core/settings.h"
#include "tests/datum/exchange/exchange_test_support.h"

#include <QFile>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using drawtools_ui::TFCADtoKML;
using namespace exchange_test;

namespace {

struct KmlStrip : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    QString oldSettings;
    std::unique_ptr<TFrameDrawing> frame;
    std::unique_ptr<TFCADtoKML> form;

    void SetUp() override
    {
        oldSettings = platform::useSettingsFile(dir.filePath("brelko.ini"));
        frame = std::make_unique<TFrameDrawing>();
        frame->MakeNewDrawing();
        TFCADtoKML::activeFrame() = [this] { return frame.get(); };
        form = std::make_unique<TFCADtoKML>();
    }
    void TearDown() override
    {
        form.reset();
        TFCADtoKML::activeFrame() = nullptr;
        platform::useSettingsFile(oldSettings);
    }
};

} // namespace

TEST_F(KmlStrip, SystemsZonesProvincesAndTheButton)
{
    form->ShowCADtoKML();
    EXPECT_FALSE(form->runEnabled());  // an empty drawing: nothing to export
    form->setSystem(1);
    EXPECT_EQ(form->meridianDegrees(), "105");
    EXPECT_EQ(form->meridianMinutes(), "0");
    EXPECT_EQ(form->zone(), 1);
    form->setSystem(0);
    auto* province = form->findChild<QComboBox*>("ComboBox12");
    province->setEditText("CAÂ");
    QMetaObject::invokeMethod(province->lineEdit(), "editingFinished");
    EXPECT_EQ(province->currentText(), "Cần Thơ");
    const auto t = form->ReadJobSettings();
    EXPECT_EQ(t.Heso, 0.9999);
    form->ShowKMLtoCAD();
    form->setSystem(4);  // a common-point system cannot take WGS-84 features
    EXPECT_EQ(form->system(), 3);
    EXPECT_EQ(form->layout(), TFCADtoKML::Layout::KmlToCad);
    form->hide();
}

TEST_F(KmlStrip, StoredSystemsComeBackAsVn2000OrHn72)
{
    for (const auto& [stored, restored] : {std::pair{3, 0}, {2, 2}, {1, 0}}) {
        platform::Settings s;
        s.setInteger(platform::settings::KmlSystem, stored);
        s.setInteger(platform::settings::KmlProvince, 57);
        s.save();
        TFCADtoKML f;
        f.loadSettings();
        EXPECT_EQ(f.system(), restored) << stored;
        EXPECT_EQ(f.findChild<QComboBox*>("ComboBox12")->currentIndex(), 57);
    }
}

TEST_F(KmlStrip, AReadFileIsDrawnAndNamesTheDrawing)
{
    const QString kml = writeFile(dir, "pts.kml",
                                  "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                                  "<Placemark><name>M1</name><Point><coordinates>105.81,21.01,3</coordinates></Point></Placemark>"
                                  "<Placemark><name>L</name><LineString><coordinates>105.8,21.0 105.81,21.0</coordinates></LineString></Placemark>"
                                  "</Document></kml>");
    ASSERT_TRUE(form->OpenFileKML(kml));
    EXPECT_EQ(form->layout(), TFCADtoKML::Layout::KmlToCad);
    EXPECT_EQ(form->features().size(), 2u);
    form->setSystem(1);
    form->RunTC();
    EXPECT_EQ(frame->document()->CountEntities(), 2);
    EXPECT_EQ(frame->FileNameDWG, dir.filePath("pts.dxf"));
    EXPECT_TRUE(frame->isModified());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(platform::Settings().integer(platform::settings::KmlSystem), 1);

    // HN72 without its common points: refused, nothing drawn.
    const auto loader = TFCADtoKML::commonPoints();
    TFCADtoKML::commonPoints() = [] { return datum::CommonPointList(); };
    ASSERT_TRUE(form->OpenFileKML(kml));
    form->setSystem(2);
    EXPECT_EQ(platform::runGuarded("BRELKO", [&] { form->RunTC(); }), platform::GuardResult::Failed);
    EXPECT_EQ(dialogs.asked().back().text, drawtools::kHn72WithoutCommonPoints);
    EXPECT_EQ(frame->document()->CountEntities(), 2);
    TFCADtoKML::commonPoints() = loader;
    form->hide();
}

TEST_F(KmlStrip, TheDrawingOrItsSelectionGoesBesideItAndOpens)
{
    platform::cad::CadDocument& doc = *frame->document();
    doc.AddLine(585000, 2323000, 0, 585100, 2323000, 0);
    const auto second = doc.AddLine(585000, 2323100, 0, 585100, 2323100, 0);
    frame->FileNameDWG = dir.filePath("Site.dxf");
    QStringList opened;
    const auto opener = TFCADtoKML::openDesktop();
    TFCADtoKML::openDesktop() = [&](const QString& path) {
        opened << path;
        return true;
    };
    form->setSystem(1);
    struct Case { int format; const char* file; bool opens; };
    for (const Case& c : {Case{0, "Site.kmz", true}, Case{1, "Site.kml", true}, Case{2, "Site.gpx", false}}) {
        form->ShowCADtoKML();
        form->findChild<QButtonGroup*>()->button(c.format)->click();
        EXPECT_TRUE(form->runEnabled());
        form->RunTC();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.file))) << c.file;
        EXPECT_EQ(form->lastExport(), dir.filePath(c.file));
        EXPECT_EQ(!opened.isEmpty() && opened.back() == dir.filePath(c.file), c.opens) << c.file;
        EXPECT_FALSE(form->isVisible());
    }
    // An older export is replaced only when the user says so.
    const QByteArray before = [&] {
        QFile f(dir.filePath("Site.kml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::No);
    form->ShowCADtoKML();
    form->findChild<QButtonGroup*>()->button(1)->click();
    form->RunTC();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().back().text.contains("Site.kml")) << dialogs.asked().back().text.toStdString();
    QFile kept(dir.filePath("Site.kml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    form->hide();

    // After the window selection only the selection goes, and the selection is cleared.
    doc.SelectEntity(second);
    dialogs.queue(platform::DialogAnswer::Yes);
    form->setSelectionMode(true);
    form->findChild<QButtonGroup*>()->button(1)->click();
    form->RunTC();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(datum::exchange::LoadfileKML(dir.filePath("Site.kml")).ListLine1.size(), 1u);
    EXPECT_EQ(doc.SelCount(), 0);
    EXPECT_FALSE(form->selectionMode());

    // A drawing never saved has no folder to write beside: refused with a message.
    frame->FileNameDWG = "Drawing.dwg";
    doc.setFileName(QString());
    EXPECT_EQ(platform::runGuarded("BRELKO", [&] { form->RunTC(); }), platform::GuardResult::Failed);
    EXPECT_TRUE(dialogs.asked().back().text.startsWith("Bản vẽ chưa được lưu"));
    TFCADtoKML::openDesktop() = opener;
    form->hide();
}

// "Lựa chọn đối tượng" from the ribbon: the window selection ends in the form,
// whatever the drawing page set up before, and the file holds the selection.
TEST_F(KmlStrip, TheRibbonsSelectionForGoogleEarthOpensTheFormAndExportsIt)
{
    std::map<QString, std::function<void()>> commands;
    drawtools_ui::AddKmlCommands(commands);
    // the page's tools are not set up before: the command itself sets them up
    platform::cad::CadDocument& doc = *frame->document();
    doc.AddLine(585000, 2323000, 0, 585100, 2323000, 0);
    const auto second = doc.AddLine(585000, 2323100, 0, 585100, 2323100, 0);
    doc.AddLine(585000, 2323200, 0, 585100, 2323200, 0);
    frame->FileNameDWG = dir.filePath("Plan.dxf");
    frame->resize(900, 600);
    frame->show();
    TFCADtoKML& shown = TFCADtoKML::instance();  // the one the ribbon opens
    shown.setSystem(1);
    shown.findChild<QButtonGroup*>()->button(1)->click();
    shown.hide();

    commands.at("MNCADtoKMLSE")();
    doc.SelectEntity(second);
    frame->controller()->rbDown();  // the selection is made
    ASSERT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.selectionMode());
    const auto opener = TFCADtoKML::openDesktop();
    QStringList opened;
    TFCADtoKML::openDesktop() = [&](const QString& path) {
        opened << path;
        return true;
    };
    if (auto* open = shown.findChild<QCheckBox*>("CheckBox1"))
        open->setChecked(true);
    platform::RecordingStatusSink status;
    shown.RunTC();
    TFCADtoKML::openDesktop() = opener;
    // the viewer was opened, and neither its message nor a bar stays after the run
    EXPECT_EQ(opened, QStringList{dir.filePath("Plan.kml")});
    EXPECT_EQ(status.panel(3), QString());
    EXPECT_EQ(status.maximum(), 0);
    const datum::exchange::TExchangeRead read = datum::exchange::LoadfileKML(dir.filePath("Plan.kml"));
    ASSERT_EQ(read.ListLine1.size(), 1u);
    // the line at 2323100, alone
    drawtools::TKmlTransform t = shown.ReadJobSettings();
    double B, L, H;
    ASSERT_TRUE(t.DrawingToWgs84(0, 585000, 2323100, B, L, H));
    EXPECT_NEAR(read.ListLine1[0].B[0], B, 1e-9);
    EXPECT_NEAR(read.ListLine1[0].L[0], L, 1e-9);
    EXPECT_EQ(doc.SelCount(), 0);
    frame->hide();
}

// A KMZ whose document links to its layer files (ogr2ogr -f LIBKML) is drawn
// from the form, and what the package's links leave out is said.
TEST_F(KmlStrip, AKmzOfLayerFilesIsDrawnAndItsSkippedLinksNamed)
{
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    writeFile(dir, "plan.csv",
              "WKT,name\n\"POINT (105.8 21.0)\",M1\n\"LINESTRING (105.8 21.0,105.81 21.01,105.82 21.0)\",Tuyen\n");
    const QString kmz = dir.filePath("plan.kmz");
    const ToolRun r = runTool("ogr2ogr", {"-f", "LIBKML", kmz, dir.filePath("plan.csv"), "-oo", "GEOM_POSSIBLE_NAMES=WKT"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(form->OpenFileKML(kmz));
    EXPECT_EQ(form->features().size(), 2u);
    form->setSystem(1);
    form->RunTC();
    EXPECT_EQ(frame->document()->CountEntities(), 2);  // the name as a text, the line as a polyline

    // a package that links outside itself: drawn from what it holds, the rest said
    const QString outside = makeZip(
        dir, "outside.kmz",
        {{"doc.kml", "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><NetworkLink><Link><href>http://example.invalid/a.kml"
                     "</href></Link></NetworkLink><Placemark><name>M2</name><Point><coordinates>105.81,21.01</coordinates>"
                     "</Point></Placemark></Document></kml>"}});
    dialogs.clear();
    ASSERT_TRUE(form->OpenFileKML(outside));
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.contains("http://example.invalid/a.kml")) << dialogs.asked().back().text.toStdString();
    form->hide();
}
