// The terrain settings forms: the values they hand to the computations, the
// box rules, the layer grid from a drawing and the elevation classes.

#include "terrain/surface_settings.h"
#include "terrain/ui/surface_actions.h"
#include "terrain/ui/surface_forms.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"
#include "ui_cont_set.h"

#include "platform/cad/document.h"
#include "terrain/dtm_files.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// setText() does not emit editingFinished, which a user leaving the box would cause, so it is
// emitted by hand to run the box's rule.
void type(QLineEdit* box, const QString& text)
{
    box->setText(text);
    Q_EMIT box->editingFinished();
}

} // namespace

TEST(ContSet, DefaultsReachTheComputationsAndBoxesFallBack)
{
    TContSet form;
    // A reference to the shared settings, read after the form has been constructed.
    const terrain::SurfaceSettings& s = terrain::CurrentSurfaceSettings();
    EXPECT_EQ(s.ContourInterval, 1);
    EXPECT_EQ(s.MajorContourInterval, 5);
    EXPECT_EQ(s.MajorContourColor, 16);
    EXPECT_EQ(s.MinorContourColor, 30);
    EXPECT_EQ(s.TinColor, 8);
    EXPECT_EQ(s.TinLayer, QStringLiteral("TinView"));

    Ui::TContSet* ui = form.ui();
    struct Case {
        const char* interval;
        const char* frequency;
        double major;
    };
    // The major interval is interval times frequency, with 5 in place of a frequency that is 0 or
    // unreadable: 0.5 × 4 = 2, 0.5 × 5 = 2.5 and 2 × 5 = 10.
    for (const Case& c : {Case{"0.5m", "4", 2}, Case{"0.5m", "0", 2.5}, Case{"2", "x", 10}}) {
        ui->Edit1->setText(QString::fromUtf8(c.interval));
        ui->Edit4->setText(QString::fromUtf8(c.frequency));
        EXPECT_DOUBLE_EQ(form.values().MajorContourInterval, c.major) << c.interval << " " << c.frequency;
    }
    EXPECT_EQ(ui->Label4->text(), QStringLiteral("Tần suất x ĐM con/ĐM cái"));
    // An edge limit of 0 is refused just like text, and both boxes fall back to their own
    // defaults, 100 and 0.02.
    for (const char* bad : {"0", "abc"}) {
        ui->EcanhMax->setText(QString::fromLatin1(bad));
        ui->EcanhMin->setText(QString::fromLatin1(bad));
        EXPECT_EQ(form.values().MaxTriangleEdge, 100);
        EXPECT_EQ(form.values().MinTriangleEdge, 0.02);
    }
    // the values change for the computations only when the form closes
    ui->EcanhMax->setText(QStringLiteral("250"));
    EXPECT_EQ(terrain::CurrentSurfaceSettings().MaxTriangleEdge, 100);
    form.accept();
    EXPECT_EQ(terrain::CurrentSurfaceSettings().MaxTriangleEdge, 250);
    // The form was accepted before this, so a changed colour can reach the settings only through
    // the box's own signal.
    ui->ColorBox3->setCurrentIndex(9);   // red, at once
    EXPECT_EQ(terrain::CurrentSurfaceSettings().TinColor, 1);
}

TEST(ContSet, BoxesEndInTheirUnit)
{
    TContSet form;
    Ui::TContSet* ui = form.ui();
    // The unit is completed, not appended blindly: "3m" becomes "3mm" and not "3mmm", and a
    // finished "3mm" stays as it is.
    for (const auto& [typed, shown] : {std::pair{"3", "3mm"}, {"3m", "3mm"}, {"3mm", "3mm"}}) {
        type(ui->EditCC, QString::fromLatin1(typed));
        EXPECT_EQ(ui->EditCC->text(), QString::fromLatin1(shown)) << typed;
    }
    type(ui->Edit1, QStringLiteral("2"));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("2m"));
    // line input shows the spacing box and the pick buttons
    EXPECT_TRUE(ui->EditDaiThem->isHidden());
    ui->CheckBox2->setChecked(true);
    // isHidden() tells the widget's own state. The form is never shown here, so isVisible() would
    // be false for its children whatever the check box did.
    EXPECT_FALSE(ui->EditDaiThem->isHidden());
    EXPECT_FALSE(ui->sButton4->isHidden());
    EXPECT_TRUE(ui->sButton3->isHidden());
}

TEST(ContSet, LayerGridListsLineAndTextLayersKeepingTicks)
{
    platform::cad::CadDocument doc;
    doc.SetCurLayer(doc.AddLayer(QStringLiteral("A")));
    doc.AddLine(0, 0, 0, 1, 1, 0);
    doc.SetCurLayer(doc.AddLayer(QStringLiteral("B")));
    doc.AddText(QStringLiteral("12.5"), 0, 0, 0, 1);
    doc.SetCurLayer(doc.AddLayer(QStringLiteral("P")));
    // A layer holding just a point entity gets no row in the grid, which leaves A and B.
    doc.AddPoint(5, 5, 3);
    TContSet form;
    form.Getlayers(doc);
    std::vector<terrain::SurfaceLayer> rows = form.layerRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("A"));
    EXPECT_EQ(rows[1].name, QStringLiteral("B"));
    rows[0].ticked = true;
    // The ticked row goes back into the grid before the second reading, which has to keep the tick
    // of A while it adds C.
    form.setLayerRows(rows);
    doc.SetCurLayer(doc.AddLayer(QStringLiteral("C")));
    doc.AddLine(0, 0, 0, 2, 2, 0);
    form.Getlayers(doc);
    rows = form.layerRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].ticked);
    EXPECT_FALSE(rows[1].ticked);
    EXPECT_EQ(rows[2].name, QStringLiteral("C"));
    // the header box ticks every named row
    form.ui()->sCheckBox1->setChecked(true);
    // setChecked() does not emit clicked, so the handler is called directly.
    form.sCheckBox1Click();
    for (const auto& r : form.layerRows())
        EXPECT_TRUE(r.ticked) << r.name.toStdString();
}

TEST(ContSet, ElevationClassesKeepTheirSignAndColours)
{
    TContSet form;
    TFThietlapmaudocaobemat* classes = form.classForm();
    // The minus sign has to survive the removal of the unit, or class 0 would end at 5 instead of
    // -5.
    classes->limitBox(0)->setText(QStringLiteral("-5m"));
    classes->limitBox(1)->setText(QStringLiteral("nothing"));
    form.ui()->CBoxMauBemat->setChecked(true);
    const terrain::SurfaceSettings s = form.values();
    EXPECT_EQ(s.ClassLimits[0], -5);
    EXPECT_EQ(s.ClassLimits[1], 100);   // unreadable: its default
    EXPECT_EQ(s.ClassColors[2], 86);
    // Both heights lie above the second limit of 100, and the answer is the colour of class 2. In
    // the last case both lie below -5 and give 8.
    EXPECT_EQ(terrain::ElevationClassColor(s, 120, 160, 0), 86);
    EXPECT_EQ(terrain::ElevationClassColor(s, 800, 20, 0), 1);
    EXPECT_EQ(terrain::ElevationClassColor(s, -20, -40, 0), 8);
}

// The drawing window's surface commands reach the model of the drawing in
// front: the TIN is drawn on its layer, contours follow, a redraw waits for
// triangles, and the settings come up when the drawing holds no data.
TEST(SurfaceActions, BuildDrawAndContourTheDrawingInFront)
{
    // The actions are run by name, so they have to be registered before the first RunPlanAction.
    RegisterTerrainActions();
    ContSet();   // the settings of the run
    TFrameDrawing frame;
    platform::cad::CadDocument& doc = *frame.document();

    platform::cad::Block b;
    b.name = QStringLiteral("POINT");
    b.flags = 2;
    platform::cad::AttribDef elev;
    elev.tag = QStringLiteral("ELEV");
    b.attribs.push_back(elev);
    const int block = doc.addBlock(b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const auto id = doc.AddInsBlock(block, i * 10.0, j * 10.0, 0, 1, 0);
            // Heights run from 10 to 10 + 3 + 1.5 = 14.5, which leaves several whole metres for
            // contours to follow.
            doc.setInsertAttribValue(id, QStringLiteral("ELEV"), QString::number(10 + i + 0.5 * j));
        }
    const auto onLayer = [&doc](const QString& layer) {
        int n = 0;
        // A layer that does not exist has a negative index. The test on index in the sum below
        // turns that into a count of 0.
        const int index = doc.layerIndex(layer);
        doc.forEachEntity([&](const platform::cad::Entity& e) { n += e.layer == index && index >= 0; });
        return n;
    };
    // The action reports true although nothing is drawn, so the result tells that it ran and the
    // layer count tells what it did.
    ASSERT_TRUE(RunPlanAction(QStringLiteral("VebematLai"), frame));
    EXPECT_EQ(onLayer(QStringLiteral("TinView")), 0) << "a redraw waits for triangles";
    ASSERT_TRUE(RunPlanAction(QStringLiteral("Vebemat"), frame));
    EXPECT_GT(onLayer(QStringLiteral("TinView")), 9);
    ASSERT_TRUE(RunPlanAction(QStringLiteral("Vedongmuc1"), frame));
    // Minor and major contours go on separate layers, and the sum avoids fixing how the levels
    // divide between them.
    EXPECT_GT(onLayer(QStringLiteral("DM_con")) + onLayer(QStringLiteral("DM_cai")), 2);
    const int tin = onLayer(QStringLiteral("TinView"));
    EXPECT_TRUE(RunPlanAction(QStringLiteral("VebematLai"), frame));
    EXPECT_EQ(onLayer(QStringLiteral("TinView")), tin) << "redrawn, not doubled";
}

// A drawing whose model was built keeps the model beside it when saved, and
// "LoadBeMat" reads it back into a fresh frame.
TEST(SurfaceActions, TheModelIsSavedBesideItsDrawingAndLoadedBack)
{
    RegisterTerrainActions();
    ContSet();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.dxf"));
    {
        // The inner scope destroys this frame before the drawing is opened again, so the model
        // loaded later has to come from the files.
        TFrameDrawing frame;
        platform::cad::CadDocument& doc = *frame.document();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                doc.AddText(QString::number(20 + i + j), i * 10.0, j * 10.0, 0, 1);
        ContSet().ui()->CheckBox9->setChecked(true);   // elevation texts feed the surface
        // The texts were added on the drawing's first layer, "0". Texts feed the surface only from
        // ticked layers, so it is ticked by hand.
        ContSet().setLayerRows({{QStringLiteral("0"), true}});
        // Accepting the form is what passes the boxes and ticks on to the computations.
        ContSet().accept();
        ASSERT_TRUE(RunPlanAction(QStringLiteral("Taobemat"), frame));
        ASSERT_TRUE(frame.SaveTo(path));
        // Vertices and triangles are stored in two files whose names are derived from the
        // drawing's path.
        EXPECT_TRUE(QFileInfo::exists(terrain::VertexFilePath(path)));
        EXPECT_TRUE(QFileInfo::exists(terrain::TriangleFilePath(path)));
    }
    TFrameDrawing again;
    ASSERT_TRUE(again.OpenFile(path));
    ASSERT_TRUE(RunPlanAction(QStringLiteral("ALoadDM"), again));
    // triangles now: a redraw draws the TIN
    ASSERT_TRUE(RunPlanAction(QStringLiteral("VebematLai"), again));
    int tin = 0;
    const int layer = again.document()->layerIndex(QStringLiteral("TinView"));
    again.document()->forEachEntity([&](const platform::cad::Entity& e) { tin += layer >= 0 && e.layer == layer; });
    EXPECT_GT(tin, 0);
    // ContSet() is one form shared by the tests of the program, so the box is cleared and the form
    // accepted again to pass the change on.
    ContSet().ui()->CheckBox9->setChecked(false);
    ContSet().accept();
}

// "Đặt thông số" shows the form at its design size times the display's scale.
TEST(ContSet, TheSettingsCommandSizesTheFormByTheScale)
{
    EXPECT_EQ(TContSet::designSize(1), QSize(638, 425));
    // 638 × 1.25 = 797.5 and 425 × 1.25 = 531.25, rounded to the nearest pixel.
    EXPECT_EQ(TContSet::designSize(1.25), QSize(798, 531));
    TContSet& form = ContSet();
    form.scaleFactor = [] { return 1.25; };
    QSize shown;
    // ShowSurfaceSettings does not return until the form closes. The timer is therefore set
    // beforehand and fires inside that wait, where it notes the size and closes the form.
    QTimer::singleShot(0, [&] {
        shown = form.size();
        form.accept();
    });
    ShowSurfaceSettings(nullptr);
    // The form outlives this test, so the replaced scale is taken off again.
    form.scaleFactor = nullptr;
    EXPECT_EQ(shown, QSize(798, 531));
}
