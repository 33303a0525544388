// The drawing-to-KML strip: its states, systems and settings, and a KML file
// drawn into the drawing from it.
#include "drawtools/ui/kml_form.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/settings.h"
#include "tests/datum/exchange/exchange_test_support.h"

#include <QComboBox>
#include <QPushButton>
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
