// The route set-up dialog and the route commands of the drawing window,
// driven as a user would: boxes typed and left, the centreline window-picked
// and its start clicked, curves closed between tangents, stakes, names and
// labels drawn, ".Aline" and ".tdtim" written and read back.
#include "route/setup/aline_file.h"
#include "route/setup/interpolation_run.h"
#include "route/setup/dialog_rules.h"
#include "route/setup/point_on_route.h"
#include "route/setup/route_annotation.h"
#include "route/setup/route_unit.h"
#include "route/setup/stake_naming.h"
#include "route/setup/ui/form_get_layer_line3d.h"
#include "route/setup/ui/form_option_rai_tn.h"
#include "route/setup/ui/form_thiet_lap_tuyen.h"
#include "route/setup/ui/route_setup_actions.h"
#include "route/alignment/ui/form_dcc2ytc.h"

#include "../ezdxf_script.h"

#include "profile/editor/ui/frame_profile_section.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "terrain/ui/surface_tools.h"

#include "drawing/point_blocks.h"
#include "drawing/tool_protocol.h"
#include "drawing/value_entry.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using platform::cad::EntityType;
using route_setup::routeSetup;

namespace {

// The box loses the focus, as when the user tabs away.
void leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

// A drawing frame whose value box answers from a queue (empty: Esc).
class RouteFrame : public TFrameDrawing {
public:
    bool askValue(const QString& prompt, int, const QString&) override
    {
        asked << prompt;
        if (answers.empty())
            return false;
        const QString entry = answers.front();
        answers.pop_front();
        if (entry.isEmpty())
            return false;
        return drawing::acceptEntry(prompt, entry, drawing::typedValues()).outcome == drawing::EntryOutcome::Accepted;
    }
    std::deque<QString> answers;
    QStringList asked;
};

struct RouteSetupUi : ::testing::Test {
    void SetUp() override
    {
        RegisterRouteSetupActions();
        drawing::toolState() = drawing::ToolState{};
        saved = TFormDrawing::activeFrame();
        TFormDrawing::activeFrame() = [this] { return &frame; };
        routeSetup().clear();
        routeSetup().settings = route_setup::RouteSettings();
        routeSetup().settings.SetInFValue();
        routeSetup().supportFolder = kSupport;
        routeSetup().dataFolder = dir.path();
        frame.document()->setFileName(dir.filePath(QStringLiteral("plan.dxf")));
        frame.controller()->SnapPutOn(false);
    }
    void TearDown() override
    {
        TFormDrawing::activeFrame() = saved;
        routeSetup().clear();
    }
    bool action(const char* name) { return RunPlanAction(QString::fromLatin1(name), frame); }
    platform::cad::CadController& c() { return *frame.controller(); }
    platform::cad::CadDocument& doc() { return *frame.document(); }
    int count(const char* layer, EntityType type)
    {
        int n = 0;
        const int index = doc().layerIndex(QString::fromLatin1(layer));
        doc().forEachEntity([&](const platform::cad::Entity& e) { n += index >= 0 && e.layer == index && e.type == type; });
        return n;
    }
    // Window-picks everything and clicks the start at (x, y).
    void pickAndStart(double x, double y, const QString& chainage)
    {
        ASSERT_TRUE(action("Chontuyen"));
        c().lbDown(-2000, -2000);
        c().lbDown(2000, 2000);
        c().rbDown();
        EXPECT_EQ(drawing::toolState().DrawingToolMode, 201);
        frame.answers = {chainage};
        c().lbDown(x, y);
    }

    // Three legs, north 400 m, north-east 500 m, north 400 m, closed by two
    // curves of R 200 with 50 m clothoids; the apex lines drawn as the
    // dialog's default "Nối đỉnh khi đóng cong" asks.
    void drawTwoClothoidCurves()
    {
        doc().AddLine(0, 0, 0, 0, 400, 0);
        doc().AddLine(0, 400, 0, 300, 800, 0);
        doc().AddLine(300, 800, 0, 300, 1200, 0);
        ASSERT_TRUE(routeSetup().settings.CheckBoxNoidinhtuyen);
        for (const auto& [a, b] : {std::pair{QPointF(0, 100), QPointF(150, 600)}, {QPointF(225, 700), QPointF(300, 1100)}}) {
            ASSERT_TRUE(action("Dongcongchuyentiep"));
            c().lbDown(a.x(), a.y());
            frame.answers = {"200", "50"};
            c().lbDown(b.x(), b.y());
            c().rbDown();
        }
        ASSERT_EQ(count("Noidinh", EntityType::Line), 4);
        ASSERT_EQ(count("Timtuyen", EntityType::Polyline), 4);
    }

    QTemporaryDir dir;
    RouteFrame frame;
    platform::ScriptedDialogs dialogs;
    std::function<TFrameDrawing*()> saved;
};

} // namespace

TEST_F(RouteSetupUi, DialogBoxesFollowTheirRules)
{
    TFormThietLapTuyen& f = formThietLapTuyen();
    f.show();
    // the two half-width boxes stay equal; leaving one appends its unit
    f.EditKCT1->setFocus();
    f.EditKCT1->selectAll();
    QTest::keyClicks(f.EditKCT1, QStringLiteral("60"));
    EXPECT_EQ(f.EditKCT->text(), QStringLiteral("60"));
    EXPECT_TRUE(f.PointSettingsChanged);
    leave(f.EditKCT1);
    EXPECT_EQ(f.EditKCT1->text(), QStringLiteral("60m"));
    f.EditCochu->setFocus();
    f.EditCochu->selectAll();
    QTest::keyClicks(f.EditCochu, QStringLiteral("3"));
    leave(f.EditCochu);
    EXPECT_EQ(f.EditCochu->text(), QStringLiteral("3mm"));
    f.EditCCTN->setText(QStringLiteral("1.5"));
    leave(f.EditCCTN);
    EXPECT_EQ(f.EditCCTN->text(), QStringLiteral("1.5mm"));

    // the source item: the surveyed-point groups and half-widths of 150
    f.RGRkieuDL1->click();
    EXPECT_FALSE(f.GBoxTN->isVisible());
    EXPECT_TRUE(f.GroupBox3->isVisible());
    EXPECT_FALSE(f.EditKCCoc->isEnabled());
    EXPECT_EQ(f.CBoxLoadTD->text(), QStringLiteral("Đọc lý trình, độ cao từ tệp(*.dpf)"));
    f.EditKCT->setText(QStringLiteral("50m"));
    f.SetInFValue();
    EXPECT_DOUBLE_EQ(routeSetup().settings.KCT, 150);
    EXPECT_DOUBLE_EQ(routeSetup().settings.SectionReach, 150);
    f.RGRkieuDL0->click();
    EXPECT_TRUE(f.GBoxTN->isVisible());

    // 3D lines only, or with the model: never both
    f.CheckBoxLayTN->click();
    f.CheckBox3D->click();
    EXPECT_FALSE(f.CheckBoxLayTN->isChecked());
    f.CheckBox3D->click();
    EXPECT_FALSE(f.CheckBoxLayTN->isChecked());

    // a tick in column 5 of a row whose tags differ clears 2 and 6, not 4
    f.GridTD.setRowCount(2);
    f.GridTD.setCell(1, 1, QStringLiteral("ELEV")), f.GridTD.setCell(3, 1, QStringLiteral("DESC"));
    for (int col : {2, 4, 5, 6})
        f.GridTD.addCheckBox(col, 1, col != 5);
    f.GridTD.setCheckBoxState(5, 1, true);
    f.GridCheckBoxChange(f.GridTD, 5, 1, true);
    bool on = false;
    EXPECT_TRUE(f.GridTD.getCheckBoxState(2, 1, &on) && !on);
    EXPECT_TRUE(f.GridTD.getCheckBoxState(6, 1, &on) && !on);
    EXPECT_TRUE(f.GridTD.getCheckBoxState(4, 1, &on) && on);
    EXPECT_EQ(route_setup::UntickedBy(5, true), (std::vector<int>{2, 6, 4}));
    EXPECT_TRUE(route_setup::BlockGridHint(3, true).contains(QStringLiteral("mô tả")));

    // the text layers, each once; a new one appended after them
    doc().AddLayer(QStringLiteral("Cao do"));
    doc().SetCurLayerByName(QStringLiteral("Cao do"));
    doc().AddText(QStringLiteral("12.5"), 0, 0, 0, 2);
    f.Getlayers(doc());
    f.Getlayers(doc());
    EXPECT_EQ(f.Grid1.cell(0, 1), QStringLiteral("Cao do"));
    doc().AddLayer(QStringLiteral("Ten"));
    doc().SetCurLayerByName(QStringLiteral("Ten"));
    doc().AddText(QStringLiteral("A"), 0, 0, 0, 2);
    f.Getlayers(doc());
    EXPECT_EQ(f.Grid1.cell(0, 2), QStringLiteral("Ten"));
    EXPECT_TRUE(f.Grid1.cell(0, 3).isEmpty());

    // the thinning options copy their boxes into the dialog
    TFOpitonRaiTN& t = fOpitonRaiTN();
    t.show();
    EXPECT_FALSE(t.EditCCTia->isEnabled());
    t.CBoxDK->click();
    EXPECT_TRUE(t.EditCCTia->isEnabled());
    t.EditKCTia->setFocus();
    t.EditKCTia->selectAll();
    QTest::keyClicks(t.EditKCTia, QStringLiteral("9"));
    EXPECT_EQ(f.EditKCTia->text(), QStringLiteral("9"));
    t.close();
    f.close();
    f.EditKCT->setText(QStringLiteral("50m")), f.EditKCT1->setText(QStringLiteral("50m"));
    f.EditCochu->setText(QStringLiteral("2mm"));
    f.SetInFValue();

    // the 3D layer list keeps no rows of a longer earlier list
    TFGetLayerLine3D& l = fGetLayerLine3D();
    l.setLayers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    l.Grid1.setCheckBoxState(1, 2, true);
    l.setLayers({QStringLiteral("B")});
    EXPECT_EQ(l.Grid1.rowCount(), 2);
    EXPECT_EQ(l.tickedLayers(), QStringList{QStringLiteral("B")});
    // a layer listed for the first time is ticked, but for the model's own lines and the contours
    l.setLayers({QStringLiteral("B"), QStringLiteral("TIN"), QStringLiteral("dm_con"), QStringLiteral("Taluy")});
    EXPECT_EQ(l.tickedLayers(), (QStringList{QStringLiteral("B"), QStringLiteral("Taluy")}));
    l.Grid1.setCheckBoxState(1, 1, false);   // the user's choice stays
    l.setLayers({QStringLiteral("B"), QStringLiteral("Taluy")});
    EXPECT_EQ(l.tickedLayers(), QStringList{QStringLiteral("Taluy")});
}

TEST_F(RouteSetupUi, AddingAStakeNeedsARoute)
{
    EXPECT_TRUE(action("Phatsinhthemcoc"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chưa chọn tuyến, đặt lý trình đầu"));
    EXPECT_NE(drawing::toolState().DrawingToolMode, 204);
}

TEST_F(RouteSetupUi, TheRoadFromTangentsToLabelledStakes)
{
    // two tangents, north 300 m then east 300 m, closed by a curve of R 100
    doc().AddLine(0, 0, 0, 0, 300, 0);
    doc().AddLine(0, 300, 0, 300, 300, 0);
    ASSERT_TRUE(action("Dongcongtron"));
    c().lbDown(0, 150);
    frame.answers = {"100"};
    c().lbDown(150, 300);
    ASSERT_FALSE(frame.asked.isEmpty());
    EXPECT_EQ(frame.asked.back(), QStringLiteral("Nhập bán kính: "));
    c().rbDown();
    EXPECT_EQ(count("Timtuyen", EntityType::Arc), 1);
    EXPECT_EQ(count("Noidinh", EntityType::Line), 2);

    // the centreline picked, its start clicked at a chainage of 1000
    doc().LayerPutVisible(doc().layerIndex(QStringLiteral("Noidinh")), false);
    pickAndStart(0, 0, QStringLiteral("1000"));
    EXPECT_EQ(frame.asked.back(), QStringLiteral("Nhập lý trình điểm đầu: "));
    route_setup::RouteSetup& u = routeSetup();
    ASSERT_EQ(u.ListAline.size(), 3u);
    EXPECT_EQ(u.ListAline[1].CAc, 1);
    EXPECT_EQ(u.ListAline[1].Di(), QStringLiteral("D1"));
    EXPECT_NEAR(u.ListAline[1].Xd(), 300, 1e-6);
    EXPECT_NEAR(u.ListAline.back().endChainage(), 1000 + 200 + 50 * M_PI + 200, 1e-6);
    EXPECT_FALSE(u.ListTD.empty());
    c().rbDown();

    // ".Aline" beside the drawing, read back the same
    route_setup::AlineList back;
    ASSERT_TRUE(route_setup::LoadAline(dir.filePath(QStringLiteral("plan.Aline")), &back));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(back[i].Lt, u.ListAline[i].Lt, 1e-9);
        EXPECT_NEAR(back[i].endX(), u.ListAline[i].endX(), 1e-9);
        EXPECT_EQ(back[i].Di(), u.ListAline[i].Di());
    }

    // names, ticks, chainage labels, apex and curve labels
    ASSERT_TRUE(action("Raitencoc"));
    EXPECT_EQ(count("Tencoc", EntityType::Insert), int(u.ListTD.size()));
    EXPECT_EQ(count("Gachtim", EntityType::Insert), int(u.ListTD.size()));
    EXPECT_EQ(u.ListTD.front().Ten(), QStringLiteral("1+0"));
    FormThietLapTuyen->ComboBoxDCXLT->setCurrentIndex(3);   // "0.000m"
    FormThietLapTuyen->SetInFValue();
    ASSERT_TRUE(action("Ghilytrinhtuyen"));
    QStringList last;
    doc().forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == EntityType::Insert && doc().LayerGetName(e.layer) == QLatin1String("Lytrinhtuyen"))
            last << doc().insertAttribValue(e.id, QStringLiteral("RIGHT"));
    });
    ASSERT_FALSE(last.isEmpty());
    EXPECT_EQ(last.back(), QStringLiteral("557.080"));   // 1557.080, three decimals
    EXPECT_GE(count("Lytrinh_TD", EntityType::Text), 1);
    ASSERT_TRUE(action("RaiDinh"));
    EXPECT_EQ(count("Dinhtuyen", EntityType::Insert), 1);
    ASSERT_TRUE(action("DanYTC"));
    EXPECT_EQ(count("YTC", EntityType::Insert), 1);

    // the curve table: one row per apex, no rows left from a longer table
    route_alignment_ui::CreateDCC2YTC(nullptr);
    ASSERT_TRUE(DCC2YTC);
    DCC2YTC->Grid1.setColumnCount(5);   // as the window leaves it after a points table
    DCC2YTC->Grid1.setRowCount(9);
    DCC2YTC->Grid1.setCell(1, 7, QStringLiteral("D9"));
    DCC2YTC->Grid1.setModified(false);
    QTimer::singleShot(50, [] { DCC2YTC->reject(); });
    ASSERT_TRUE(action("Chenbangduongcong"));
    EXPECT_EQ(DCC2YTC->ShowID, 2);
    EXPECT_EQ(DCC2YTC->Grid1.rowCount(), 2);
    EXPECT_EQ(DCC2YTC->Grid1.cell(1, 1), QStringLiteral("D1"));
    EXPECT_EQ(DCC2YTC->Grid1.cell(5, 1), QStringLiteral("P"));
    EXPECT_EQ(DCC2YTC->Grid1.cell(7, 1), QStringLiteral("100.000"));
    EXPECT_EQ(DCC2YTC->Grid1.cell(9, 1), QStringLiteral("100.000"));   // T of a quarter circle
    EXPECT_EQ(DCC2YTC->Edit3->text(), QStringLiteral("1"));

    // a stake added by a click on the centreline
    const size_t before = u.ListTD.size();
    ASSERT_TRUE(action("Phatsinhthemcoc"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 204);
    c().lbDown(0.05, 1.0);
    EXPECT_EQ(u.ListTD.size(), before + 1);
    c().rbDown();

    // ".tdtim" of the named stakes
    WriteCentrelineFileCommand();
    QFile f(dir.filePath(QStringLiteral("plan.tdtim")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rows = route_setup::ParseTdtim(QString::fromLatin1(f.readAll()));
    EXPECT_EQ(rows.size(), u.ListTD.size());
    EXPECT_EQ(rows.front().name, QStringLiteral("1+0"));
    EXPECT_EQ(dialogs.asked().back().caption, QStringLiteral("LƯU LÝ TRÌNH TỌA ĐỘ TIM TUYẾN"));

    // the drawing passes ezdxf's audit
    const QString out = dir.filePath(QStringLiteral("labelled.dxf"));
    ASSERT_TRUE(doc().FileSaveAs(out));
    const QStringList audit = RunEzdxf(out, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(len(doc.audit().errors))
print(len(doc.modelspace().query('INSERT[layer=="Tencoc"]')))
)");
    ASSERT_EQ(audit.size(), 2);
    EXPECT_EQ(audit[0], QStringLiteral("0"));
    EXPECT_EQ(audit[1].toInt(), count("Tencoc", EntityType::Insert));

    // a second pick asks the start chainage again
    frame.asked.clear();
    pickAndStart(0, 0, QStringLiteral("0"));
    EXPECT_EQ(frame.asked.size(), 1);
    EXPECT_NEAR(u.ListAline.front().Lt, 0, 1e-12);
    c().rbDown();
}

// The window pick over the whole drawing, apex lines and all, chains the
// centreline through both curves; one run of the stake names is one undo step.
TEST_F(RouteSetupUi, AWindowPickWithTheApexLinesChainsAlongTheCurves)
{
    drawTwoClothoidCurves();
    pickAndStart(0, 0, QStringLiteral("0"));
    c().rbDown();
    route_setup::RouteSetup& u = routeSetup();
    // straight, clothoid, arc, clothoid, straight, clothoid, arc, clothoid, straight
    ASSERT_EQ(u.ListAline.size(), 9u);
    EXPECT_EQ(u.ListAline[2].CAc, 1);
    EXPECT_EQ(u.ListAline[6].CAc, 1);
    EXPECT_NEAR(u.ListAline.back().endX(), 1200, 1e-6);
    const double length = u.ListAline.back().endChainage();
    EXPECT_GT(length, 1200);
    EXPECT_NEAR(u.ListTD.back().Lt, length, 1e-6);

    // the curve labels give T, P and K of the whole curve, as the curve table does
    ASSERT_TRUE(action("DanYTC"));
    QStringList labels;
    doc().forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == EntityType::Insert && doc().LayerGetName(e.layer) == QLatin1String("YTC"))
            labels << doc().insertAttribValue(e.id, QStringLiteral("T")) + QLatin1Char('|')
                          + doc().insertAttribValue(e.id, QStringLiteral("R"));
    });
    u.nameStakes();
    QStringList table;
    for (route_setup::TYTC& row : u.ListYTC)
        if (row.r > 0) {
            route_setup::TinhTextYTC(row);
            table << QStringLiteral("T= ") + row.st + QStringLiteral(" P= ") + row.Spg + QLatin1Char('|') + QStringLiteral("R= ")
                         + row.Sr + QStringLiteral(" K= ") + row.Skt;
        }
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(labels, table);

    const int before = doc().CountEntities();
    ASSERT_TRUE(action("Raitencoc"));
    EXPECT_EQ(count("Tencoc", EntityType::Insert), int(u.ListTD.size()));
    // every name reads, none upside down, and covers the place the name
    // block of its side gives it: "TimP" holds its name left-aligned at the
    // right name point, "TimT" right-aligned at the left one, turned by
    // minus the azimuth from the stake to that point
    size_t named = 0;
    doc().forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type != EntityType::Insert || doc().LayerGetName(e.layer) != QLatin1String("Tencoc"))
            return;
        const route_setup::TTD& st = u.ListTD[named];
        const bool right = named++ % 2 == 0;
        const double X = right ? st.XtenP() : st.XtenT(), Y = right ? st.YtenP() : st.YtenT();
        EXPECT_NEAR(e.v[0].x, Y, 1e-6);
        EXPECT_NEAR(e.v[0].y, X, 1e-6);
        const double r = std::fmod(std::fmod(e.shape().rotation, 360.0) + 360.0, 360.0);
        EXPECT_FALSE(r > 90 + 1e-6 && r < 270 - 1e-6) << st.Ten().toStdString() << " at " << e.shape().rotation;
        const double given = -std::atan2(Y - st.y, X - st.x);   // minus the azimuth, counter-clockwise
        const double sideGiven = right ? 1 : -1;
        const bool leftAligned = doc().BlockGetName(e.shape().block).compare(QLatin1String("TimP"), Qt::CaseInsensitive) == 0;
        const double sideNow = leftAligned ? 1 : -1, now = e.shape().rotation * M_PI / 180;
        EXPECT_NEAR(sideGiven * std::cos(given), sideNow * std::cos(now), 1e-9) << st.Ten().toStdString();
        EXPECT_NEAR(sideGiven * std::sin(given), sideNow * std::sin(now), 1e-9) << st.Ten().toStdString();
    });
    EXPECT_EQ(named, u.ListTD.size());
    ASSERT_GT(u.ListTD.size(), 50u);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(count("Tencoc", EntityType::Insert), 0);
    EXPECT_EQ(count("Gachtim", EntityType::Insert), 0);
    EXPECT_EQ(doc().CountEntities(), before);
    EXPECT_EQ(count("Timtuyen", EntityType::Polyline), 4);
}

// "Chọn tuyến" of the dialog starts the window pick before any command of
// the drawing window has made its action module; "Chèn bảng đường cong"
// opens the curve table before anything else has made it.
TEST_F(RouteSetupUi, TheDialogsRoutePickAndTheCurveTableStartFromNothing)
{
    drawTwoClothoidCurves();
    delete FormDrawing;
    delete DCC2YTC;
    ASSERT_EQ(FormDrawing, nullptr);
    ASSERT_EQ(DCC2YTC, nullptr);
    formThietLapTuyen();
    QTimer::singleShot(0, [] { FormThietLapTuyen->ButtonChontuyen->click(); });
    ShowRouteSetupDialog();
    EXPECT_FALSE(FormThietLapTuyen->isVisible());
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 200);
    c().lbDown(-1000, -1000);
    c().lbDown(2000, 2000);
    c().rbDown();
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 201);
    frame.answers = {QStringLiteral("0")};
    c().lbDown(0, 0);
    c().rbDown();
    ASSERT_EQ(routeSetup().ListAline.size(), 9u);

    bool shown = false;
    QTimer::singleShot(50, [&shown] {
        shown = DCC2YTC && DCC2YTC->isVisible();
        if (DCC2YTC)
            DCC2YTC->reject();
    });
    ASSERT_TRUE(action("Chenbangduongcong"));
    EXPECT_TRUE(shown);
    ASSERT_TRUE(DCC2YTC);
    EXPECT_EQ(DCC2YTC->Grid1.rowCount(), 3);
    EXPECT_EQ(DCC2YTC->Grid1.cell(1, 1), QStringLiteral("D1"));
    EXPECT_EQ(DCC2YTC->Grid1.cell(1, 2), QStringLiteral("D2"));
    EXPECT_EQ(DCC2YTC->Grid1.cell(8, 1), QStringLiteral("50.000"));
}

TEST_F(RouteSetupUi, AnIntervalOfNothingIsRefused)
{
    doc().AddLine(0, 0, 0, 0, 100, 0);
    pickAndStart(0, 0, QStringLiteral("0"));
    c().rbDown();
    route_setup::RouteSettings s = routeSetup().settings;
    s.EditKCCoc = QStringLiteral("0m");
    routeSetup().applySettings(s);
    dialogs.clear();
    ASSERT_TRUE(action("Raitencoc"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Khoảng cách giữa các cọc phải lớn hơn 0"));
    EXPECT_EQ(count("Tencoc", EntityType::Insert), 0);
    // the route's own chainage of a point, from the drawing's alignment file
    routeSetup().clear();
    double Lt, Ds;
    routeSetup().GetLytrinhKcOffset(doc().GetFileName(), 40, 2, 5, &Lt, &Ds);
    EXPECT_DOUBLE_EQ(Lt, 40);
    EXPECT_DOUBLE_EQ(Ds, 2);
}

TEST_F(RouteSetupUi, NothingAtTheStartPointSaysSo)
{
    doc().AddLine(0, 0, 0, 0, 100, 0);
    pickAndStart(50, 50, QStringLiteral("0"));
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Chọn tuyến chưa được, hãy chọn tuyến lại !"));
    EXPECT_EQ(dialogs.asked().back().caption, QStringLiteral("NỘI SUY TRẮC DỌC, TRẮC NGANG"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plan.Aline"))));
    c().rbDown();
}

TEST_F(RouteSetupUi, RoutePlottingOfTheProfilePageWithoutTheirFiles)
{
    // no stake file: the start point is clicked first; without the profile
    // page the click ends the tool and nothing is drawn
    EXPECT_TRUE(TFormDrawing::available(QStringLiteral("RaitimtuyendiemtuTDTN")));
    EXPECT_TRUE(TFormDrawing::available(QStringLiteral("TinhdocaoTDTN")));
    EXPECT_TRUE(TFormDrawing::available(QStringLiteral("CatMCN")));
    const int before = doc().CountEntities();
    ASSERT_TRUE(action("RaitimtuyendiemtuTDTN"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 2018);
    c().lbDown(10, 10);
    EXPECT_EQ(c().currentCommand(), 0);
    EXPECT_EQ(doc().CountEntities(), before);
}

TEST_F(RouteSetupUi, QuickSectionDrawnAfterThreeClicksAndAgain)
{
    // two 3D lines and no model: the section of the lines alone
    doc().AddLine(10, -50, 12, 10, 50, 12);
    doc().AddLine(20, -50, 15, 20, 50, 15);
    ASSERT_TRUE(action("CatMCN"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 2599);
    // the tool starts without a box, so no click is lost to one
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().caption.toStdString();
    c().lbDown(0, 0);
    c().lbDown(30, 0);
    EXPECT_EQ(count("TN_Th_Nhien", EntityType::Polyline), 0);
    c().lbDown(100, 100);
    EXPECT_EQ(count("TN_Th_Nhien", EntityType::Polyline), 1);
    EXPECT_EQ(count("TN_1", EntityType::Line), 2 * 2 + 3);
    // the next three points typed at its prompts, X north and Y east: another section
    for (const char* typed : {"10,0", "10,30", "200,100"})
        c().enterText(QString::fromLatin1(typed));
    EXPECT_EQ(count("TN_Th_Nhien", EntityType::Polyline), 2);
    c().rbDown();
}

TEST_F(RouteSetupUi, TheInterpolationRunWritesTheTablesAndHandsThemToTheProfilePage)
{
    // a route 200 m north over a terrain model of a tilted plane
    doc().AddLine(0, 0, 0, 0, 200, 0);
    pickAndStart(0, 0, QStringLiteral("0"));
    c().rbDown();
    terrain::TDTM& m = TerrainModelOf(&frame);
    for (int i = -4; i <= 4; ++i)
        for (int j = -2; j <= 12; ++j)
            m.AddPoint(i * 20.0 + (j % 2) * 3.0, j * 20.0, 100 + 0.01 * (i * 20.0 + (j % 2) * 3.0) + 0.02 * j * 20);
    m.Mesh();
    ASSERT_TRUE(m.hasTriangles());

    // without the profile page: "Tracdoctracngang" beside the drawing, no chainage list
    TWorkFrame* savedPage = FrameProfileSection;
    FrameProfileSection = nullptr;
    dialogs.clear();
    ASSERT_TRUE(action("TinhdocaoTDTN"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 2013);
    EXPECT_TRUE(dialogs.asked().empty());
    const QString fixed = dir.filePath(QStringLiteral("Tracdoctracngang"));
    for (const char* ext : {".dpf", ".dcf", ".tdt", ".tdcn"})
        EXPECT_TRUE(QFile::exists(fixed + QLatin1String(ext))) << ext;
    EXPECT_FALSE(QFile::exists(fixed + QStringLiteral(".sta")));

    // with it: the drawing's own names, the tables in the page, NOVA and 2013 files beside them
    TFrameProfileSection page;
    FrameProfileSection = &page;
    ASSERT_TRUE(action("TinhdocaoTDTN"));
    ASSERT_TRUE(action("TinhdocaoTDTN"));   // a second run keeps the first tables
    FrameProfileSection = savedPage;
    const QString base = dir.filePath(QStringLiteral("plan"));
    for (const char* ext : {".dpf", ".dcf", ".sta", ".ntd", ".dcfx", ".dpf.bak", ".dcf.bak"})
        EXPECT_TRUE(QFile::exists(base + QLatin1String(ext))) << ext;
    route_setup::RouteSetup& u = routeSetup();
    ASSERT_EQ(u.ListTD.size(), 11u);
    // a tilted plane: the centre heights are the plane's
    for (const route_setup::TTD& st : u.ListTD) {
        EXPECT_TRUE(st.CheckTD);
        EXPECT_NEAR(st.h, 100 + 0.01 * st.y + 0.02 * st.x, 1e-6);
        for (size_t k = 0; k < st.sec().ht.size(); ++k)
            EXPECT_NEAR(st.sec().ht[k], 100 + 0.01 * st.sec().yt[k] + 0.02 * st.sec().xt[k], 1e-6);
    }
    const profile::ProfileDocument& d = page.document();
    EXPECT_EQ(d.FileNameDCF, base + QStringLiteral(".dcf"));
    int found = 0;
    for (const route_setup::TTD& st : u.ListTD)
        for (const profile::TTDTN& t : d.ListTDTN)
            if (t.Ten == st.Ten() && std::abs(t.lt - st.Lt) < 1e-9)
                ++found;
    EXPECT_EQ(found, 11);
    EXPECT_EQ(d.settings.sEdit1, QStringLiteral("900"));   // its own limit back
    std::vector<double> sta;
    {
        QFile f(base + QStringLiteral(".sta"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sta = route_setup::ParseSta(QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')));
    }
    ASSERT_EQ(sta.size(), 11u);
    EXPECT_DOUBLE_EQ(sta.back(), 200);
}

// A model narrower than the sections: every side ends at the model's edge
// and the run says how many did.
TEST_F(RouteSetupUi, TheRunSaysHowManySectionSidesTheModelLeavesShort)
{
    doc().AddLine(0, 0, 0, 0, 200, 0);
    pickAndStart(0, 0, QStringLiteral("0"));
    c().rbDown();
    terrain::TDTM& m = TerrainModelOf(&frame);
    for (int i = -1; i <= 1; ++i)
        for (int j = -2; j <= 12; ++j)
            m.AddPoint(i * 20.0 + (j % 2) * 3.0, j * 20.0, 100 + 0.01 * i * 20.0 + 0.02 * j * 20);
    m.Mesh();
    ASSERT_TRUE(m.hasTriangles());
    TWorkFrame* savedPage = FrameProfileSection;
    FrameProfileSection = nullptr;
    dialogs.clear();
    ASSERT_TRUE(action("TinhdocaoTDTN"));
    FrameProfileSection = savedPage;
    const size_t stakes = routeSetup().ListTD.size();
    ASSERT_EQ(stakes, 11u);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("NỘI SUY TRẮC DỌC, TRẮC NGANG"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Mô hình bề mặt không phủ hết bề rộng trắc ngang: 22 phía trắc ngang "
                                                      "dừng ở biên mô hình, ngắn hơn bề rộng đã đặt"));
}

TEST_F(RouteSetupUi, SurveyedPointsThroughTheBlockGridsIntoTheRunAndBackOntoTheRoute)
{
    // a route 200 m north, surveyed point blocks on it and across it
    doc().AddLine(0, 0, 0, 0, 200, 0);
    pickAndStart(0, 0, QStringLiteral("0"));
    c().rbDown();
    const int b = route_setup::LoadSupportBlock(doc(), kSupport, QStringLiteral("pointx"));
    ASSERT_GE(b, 0);
    const QString block = doc().BlockGetName(b);
    for (int k = 0; k <= 4; ++k)
        drawing::InsertPointxBlock(doc(), QString::number(k), 50.0 * k, 0.02, 10 + k, 1, 0, QStringLiteral("T%1").arg(k),
                                   block, 3);
    drawing::InsertPointxBlock(doc(), QStringLiteral("9"), 50.1, -12, 13.5, 1, 0, QStringLiteral("mep"), block, 3);

    TFormThietLapTuyen& f = formThietLapTuyen();
    f.show();
    ASSERT_GE(f.GridTD.rowCount(), 3);
    EXPECT_EQ(f.GridTD.cell(0, 1), block);
    EXPECT_EQ(f.GridTD.cell(1, 1), QStringLiteral("ELT"));
    EXPECT_EQ(f.GridTD.cell(1, 2), QStringLiteral("ELP"));
    bool on = false;
    ASSERT_TRUE(f.GridTN.getCheckBoxState(6, 2, &on));
    EXPECT_TRUE(on);
    // a corrected row stays while the drawing's blocks are the same
    f.GridTD.setCell(3, 1, QStringLiteral("DESC "));
    f.hide();
    f.show();
    EXPECT_EQ(f.GridTD.cell(3, 1), QStringLiteral("DESC "));
    f.RGRkieuDL1->click();
    f.hide();
    f.SetInFValue();

    TWorkFrame* savedPage = FrameProfileSection;
    TFrameProfileSection page;
    FrameProfileSection = &page;
    ASSERT_TRUE(action("TinhdocaoTDTN"));
    route_setup::RouteSetup& u = routeSetup();
    ASSERT_EQ(u.ListTD.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(u.ListTD[k].h, 10.0 + double(k), 1e-9);
    ASSERT_EQ(u.ListTD[1].sec().ht.size(), 1u);
    EXPECT_NEAR(u.ListTD[1].sec().st[0], 12, 1e-9);

    // back onto the route: every section point, and the stake list
    LoadDiem(1);
    FrameProfileSection = savedPage;
    f.RGRkieuDL0->click();
    f.SetInFValue();
    EXPECT_EQ(count("DiemTN", EntityType::Insert), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plan.tdotim"))));
}

TEST_F(RouteSetupUi, AProfileFromAPickedThreeDPolyline)
{
    EXPECT_TRUE(TFormDrawing::available(QStringLiteral("TracdoctheoPL")));
    doc().AddLayer(QStringLiteral("MEP"), 1);
    doc().SetCurLayerByName(QStringLiteral("MEP"));
    doc().ClearVertices();
    doc().AddVertex(0, 0, 10);
    doc().AddVertex(3, 4, 11);
    doc().AddVertex(3, 10, 12.5);
    doc().AddPolyline(0, false);
    doc().AddLine(50, 50, 0, 60, 60, 0);
    TWorkFrame* savedPage = FrameProfileSection;
    FrameProfileSection = nullptr;
    // a line picked: nothing written
    ASSERT_TRUE(action("TracdoctheoPL"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 251);
    c().lbDown(55, 55);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plan_0.dpf"))));
    c().lbDown(3, 7);
    FrameProfileSection = savedPage;
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 2013);
    auto lines = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                           : QStringList();
    };
    EXPECT_EQ(lines(dir.filePath(QStringLiteral("plan_MEP.dpf"))),
              (QStringList{"0", "1\t0.000\t10.000\t0.000", "2\t5.000\t11.000\t0.000", "3\t11.000\t12.500\t0.000"}));
    const QStringList ntd = lines(dir.filePath(QStringLiteral("plan_MEP.ntd")));
    ASSERT_EQ(ntd.size(), 6);
    EXPECT_EQ(ntd[0], QStringLiteral("TDN\tVersion 3.5"));
    EXPECT_EQ(ntd[5], QStringLiteral("POLE\t3\t11.000\t12.500\t0.00000\t0.00000\t3.1415926536"));
}

// The drawing page's ribbon carries the route menu, and its "Thiết lập tuyến"
// opens the dialog there.
TEST(RouteSetupRibbon, TheDrawingPageOpensTheRouteSetUp)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    auto window = std::make_unique<TMainForm>(o);
    window->show();
    window->selectPage(shell::PageDrawing);
    auto* button = qobject_cast<QToolButton*>(window->ribbonControl(QStringLiteral("BTuyenMain")));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Tuyến"));
    ASSERT_NE(button->menu(), nullptr);
    QAction* setUp = nullptr;
    for (QAction* a : button->menu()->actions())
        if (a->objectName() == QLatin1String("T12"))
            setUp = a;
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(setUp->text(), QStringLiteral("Thiết lập tuyến"));
    EXPECT_TRUE(setUp->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        shown = FormThietLapTuyen && FormThietLapTuyen->isVisible();
        if (FormThietLapTuyen)
            FormThietLapTuyen->reject();
    });
    setUp->trigger();
    EXPECT_TRUE(shown);
}
