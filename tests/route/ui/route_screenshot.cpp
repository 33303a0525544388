// Shows a route window in a skin and photographs the screen with
// ImageMagick's import (run under xvfb-run):
//   route_screenshot <skin> <settings|offset|result|report|messages|drawing|setup|setup-points|setup-blocks|
//                    thinning|layers3d|plan|quicksection>
//                    <width> <height> <out.png>

#include "route/alignment/centerline_run.h"
#include "route/alignment/route_drawing.h"
#include "route/alignment/ui/form_tdtd2b.h"
#include "route/alignment/ui/lt_form.h"
#include "route/alignment/ui/route_forms.h"
#include "route/alignment/ui/form_dcc2ytc.h"
#include "route/alignment/side_points.h"
#include "route/alignment/stake_run.h"

#include "route/setup/curve_closing.h"
#include "route/setup/centreline_pick.h"
#include "route/setup/route_annotation.h"
#include "route/setup/quick_section.h"
#include "route/setup/route_unit.h"
#include "route/setup/ui/form_get_layer_line3d.h"
#include "route/setup/ui/form_option_rai_tn.h"
#include "route/setup/ui/form_thiet_lap_tuyen.h"
#include "route/setup/ui/route_setup_actions.h"

#include "coordinates/ui/frame_coordinate.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include <QRadioButton>
#include "drawing/point_blocks.h"
#include "drawing/ui/frame_drawing.h"
#include "terrain/dtm.h"
#include "terrain/ui/surface_tools.h"
#include "platform/cad/tables.h"
#include "platform/core/errors.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include <QApplication>
#include <cmath>
#include <QCheckBox>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

// Shows the main window in the given skin, types a five-row apex table into the coordinate page
// and lets the second argument pick a branch that opens a dialog or draws on a page. A branch that
// has set up its scene returns from the guarded lambda; the words that reach its end go through
// page->Run() and so show a computed page. Timers started on the way fire once the event loop
// runs: at 500 ms some drawings are zoomed, at 2000 ms the screen is photographed and the program
// quits. Exit codes 2, 3 and 4 mean too few arguments, a skin that could not be set and a missing
// coordinate page.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // argc counts the program name too, so the five arguments make six.
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const QString what = QString::fromUtf8(argv[2]);
    const int width = QString::fromUtf8(argv[3]).toInt(), height = QString::fromUtf8(argv[4]).toInt();
    const QString out = QString::fromUtf8(argv[5]);
    // Declared before the window, so it is destroyed after it and the folder with the settings
    // path still exists while the window closes.
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    w.resize(width, height);
    // The picture is of the whole root window, so the main window is put in its corner.
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    w.selectPage(shell::PageCoordinate);
    TFrameCoordinate* page = CoordinateFrame();
    if (!page)
        return 4;
    page->chooseKind(coordinates::ProjectKind::Apexes);
    page->SolieuShow();
    page->FileNameTDD = dir.filePath(QStringLiteral("Quốc lộ 1.tdd"));
    // Columns are name, north, east, radius and transition length; the two ends carry no curve.
    // For "messages" the last point moves to 2101750, which leaves a final leg of 50 m. The route
    // turns about 30 degrees at Đ3, so with R 250 the tangent is 250 * tan(15.1°), about 68 m even
    // without transitions, and does not fit that leg.
    const char* const rows[][5] = {{"A", "2100000", "500000", "", ""},       {"Đ1", "2100600", "500150", "400", "60"},
                                   {"Đ2", "2101100", "500050", "300", "0"},   {"Đ3", "2101700", "500400", "250", "50"},
                                   {"B", what == "messages" ? "2101750" : "2102300", "500400", "", ""}};
    // setCell takes the column first, and row 0 and column 0 are left alone: rows[1][3], the
    // radius "400", goes to column 4, row 2.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            page->Gridtoadod.setCell(c + 1, r + 1, QString::fromUtf8(rows[r][c]));
    // A return in here leaves just the lambda. The photograph timer below is still started, so a
    // branch that finds no drawing gives a picture of whatever is on the screen.
    platform::runGuarded(QStringLiteral("BRELKO"), [&] {
        if (what == QLatin1String("setup-blocks")) {
            // the block grids proposed from a drawing's point blocks, one picked
            CreadFDrawMain();
            if (!DrawingFrameMain || !DrawingFrameMain->document())
                return;
            w.selectPage(shell::PageDrawing);
            platform::cad::CadDocument& doc = *DrawingFrameMain->document();
            // The QString around the macro makes the + join strings; two plain literals could not
            // be added.
            const QString support = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
            for (const char* name : {"pointx", "pointx1"}) {
                const int b = route_setup::LoadSupportBlock(doc, support, QString::fromLatin1(name));
                // Takes north before east, unlike AddInsBlock below, which takes east first. A
                // block that did not load has a negative index and is passed over.
                if (b >= 0)
                    drawing::InsertPointxBlock(doc, QStringLiteral("1"), 2100000, 500000, 12.35, 1, 0, QStringLiteral("Mép"),
                                               doc.BlockGetName(b), 2);
            }
            platform::cad::Block mc;
            mc.name = QStringLiteral("MOC_CAO");
            mc.flags = 2;
            for (const char* t : {"SO_HIEU", "CAO_DO", "TEN"}) {
                platform::cad::AttribDef a;
                a.tag = QString::fromLatin1(t);
                mc.attribs.push_back(a);
            }
            doc.AddInsBlock(doc.addBlock(mc), 500010, 2100010, 0, 1, 0);
            platform::cad::Block odd;
            odd.name = QStringLiteral("KHAC");
            odd.flags = 2;
            for (const char* t : {"A1", "B2"}) {
                platform::cad::AttribDef a;
                a.tag = QString::fromLatin1(t);
                odd.attribs.push_back(a);
            }
            doc.AddInsBlock(doc.addBlock(odd), 500020, 2100020, 0, 1, 0);
            TFormThietLapTuyen& f = formThietLapTuyen();
            // doc refers to the frame's own document, not to a local of this branch, so the
            // callback outlives the return as long as the frame keeps that document. It is set
            // before show() so that the dialog has its drawing when it appears.
            f.activeDrawing = [&doc]() -> platform::cad::CadDocument* { return &doc; };
            f.RGRkieuDL1->setChecked(true);
            // setChecked() emits toggled() but not clicked(), so the handler is called directly to
            // bring the dialog in line with the chosen item.
            f.RGRkieuDLChange();
            f.move(w.mapToGlobal(QPoint(40, 40)));
            f.show();
            f.GetcheckSelectBL_Att(QStringLiteral("MOC_CAO"));
            return;
        }
        if (what == QLatin1String("quicksection")) {
            // a section cut across a small model and two 3D lines
            CreadFDrawMain();
            if (!DrawingFrameMain || !DrawingFrameMain->document())
                return;
            w.selectPage(shell::PageDrawing);
            platform::cad::CadDocument& doc = *DrawingFrameMain->document();
            terrain::TDTM& m = TerrainModelOf(DrawingFrameMain);
            // 81 points, 10 m apart, with odd rows shifted 3 m east so that neighbouring rows do
            // not line up in squares. Heights stay between 11.2 and 13.4. At north 2100043 the
            // model reaches from about 500001 to 500081, so the section from 500002 to 500078 lies
            // inside it.
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j)
                    m.AddPoint(500000 + 10.0 * i + (j % 2) * 3, 2100000 + 10.0 * j,
                               12.3 + 0.8 * std::sin(i * 0.9) + 0.3 * std::cos(j * 0.7));
            m.Mesh();
            doc.AddLayer(QStringLiteral("Mep_duong"), 1);
            // AddLine is given no layer, so the layer is made current before the two lines and put
            // back to "0" after them.
            doc.SetCurLayerByName(QStringLiteral("Mep_duong"));
            // Both lines cross the section at north 2100043, 28 m and 44 m from its start at east
            // 500002, and lie higher than the model's highest possible point.
            doc.AddLine(500030, 2099990, 14.1, 500030, 2100090, 14.1);
            doc.AddLine(500046, 2099990, 14.3, 500046, 2100090, 14.3);
            doc.SetCurLayerByName(QStringLiteral("0"));
            // The ends are given north first. The lines are collected before VeCng draws, so the
            // finished section is not among its own input.
            const auto pts = route_setup::ToadodocaoCng(&m, route_setup::QuickSectionLines(doc), 2100043, 500002, 2100043,
                                                        500078, false);
            // East comes first here. North 2100150 puts the section clear of the model and the
            // lines, which end at 2100090.
            route_setup::VeCng(doc, pts, 500000, 2100150, QStringLiteral("DauTNV.dwg"));
            DrawingFrameMain->VecadUpdate();
            // Fires once the event loop runs, when the window has had time to take its size, and
            // leaves 1.5 s to repaint before the photograph. The box starts at north 2100115,
            // which leaves the model out of the view.
            QTimer::singleShot(500, [] {
                platform::cad::Box b;
                b.add(499960, 2100115);
                b.add(500400, 2100190);
                DrawingFrameMain->controller()->zoomWindow(b);
            });
            return;
        }
        // "setup-blocks" also begins with "setup", so its branch has to stand before this test.
        if (what.startsWith(QLatin1String("setup"))) {
            TFormThietLapTuyen& f = formThietLapTuyen();
            if (what == QLatin1String("setup-points")) {
                f.RGRkieuDL1->setChecked(true);
                f.RGRkieuDLChange();
                f.GridTD.setRowCount(3);
                f.GridTD.setCell(0, 1, QStringLiteral("POINTX1")), f.GridTD.setCell(1, 1, QStringLiteral("ELT"));
                f.GridTD.setCell(3, 1, QStringLiteral("DESC"));
                // Ticks 4 and 5 and leaves 2 and 6 empty, in keeping with the dialog's rule: where
                // a row's tags differ, as ELT and DESC do, a tick in 5 clears 2 and 6 but not 4.
                for (int c : {2, 4, 5, 6})
                    f.GridTD.addCheckBox(c, 1, c == 4 || c == 5);
                f.Grid1.setRowCount(3);
                f.Grid1.setCell(0, 1, QStringLiteral("Cao độ"));
                f.Grid1.addCheckBox(1, 1, true), f.Grid1.addCheckBox(2, 1, false);
            }
            f.move(w.mapToGlobal(QPoint(40, 40)));
            f.show();
            return;
        }
        if (what == QLatin1String("thinning")) {
            fOpitonRaiTN().move(w.mapToGlobal(QPoint(200, 120)));
            fOpitonRaiTN().show();
            return;
        }
        if (what == QLatin1String("layers3d")) {
            fGetLayerLine3D().setLayers({QStringLiteral("Taluy"), QStringLiteral("Mép đường"), QStringLiteral("Đường 3D")});
            // Must follow setLayers(), which makes the rows. Row 0 is the heading, so row 2 is the
            // second layer, "Mép đường".
            fGetLayerLine3D().Grid1.setCheckBoxState(1, 2, true);
            fGetLayerLine3D().move(w.mapToGlobal(QPoint(200, 120)));
            fGetLayerLine3D().show();
            return;
        }
        if (what == QLatin1String("plan")) {
            // Two tangents closed by a curve with transitions, picked, set up
            // and labelled on the drawing page.
            CreadFDrawMain();
            if (!DrawingFrameMain || !DrawingFrameMain->document())
                return;
            w.selectPage(shell::PageDrawing);
            platform::cad::CadDocument& doc = *DrawingFrameMain->document();
            const double E0 = 500000, N0 = 2100000;
            // The legs are about 427 m and 418 m long and meet at E0 + 150, N0 + 400, where the
            // route turns by about 53 degrees.
            const auto l1 = doc.AddLine(E0, N0, 0, E0 + 150, N0 + 400, 0);
            const auto l2 = doc.AddLine(E0 + 150, N0 + 400, 0, E0 + 550, N0 + 520, 0);
            route_setup::PickedLine p1, p2;
            route_setup::GetCoordinateSelect(doc, l1, &p1);
            route_setup::GetCoordinateSelect(doc, l2, &p2);
            route_setup::CloseCurve(doc, p1, p2, {203, 150, 0, 0, 40}, true);
            route_setup::RouteSetup& u = route_setup::routeSetup();
            u.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
            u.dataFolder = dir.path();
            std::vector<platform::cad::EntityId> ids;
            const int noidinh = doc.layerIndex(QStringLiteral("Noidinh"));
            doc.forEachEntity([&](const platform::cad::Entity& e) {
                // Closing a curve can add apex lines in "Noidinh". They are left out so that the
                // route is chained from the tangents and the curve alone.
                if (e.layer != noidinh)
                    ids.push_back(e.id);
            });
            route_setup::SelectAliment(doc, ids, 3, &u.pieces);
            // X is north and Y is east, the reverse of AddLine's order. The start is the free end
            // of the first tangent and has to be set before build().
            u.RouteStartX = N0, u.RouteStartY = E0, u.RouteStartChainage = 0;
            u.build({});
            // Needs the stakes that build() makes, and comes before Raitencoc, which draws their
            // names.
            u.nameStakes();
            route_setup::Raitencoc(doc, u.ListTD, u.settings, u.supportFolder);
            route_setup::Railytrinh(doc, u.ListTD, u.settings, 2, u.supportFolder);
            route_setup::DanYTC(doc, u.ListAline, u.settings, u.supportFolder);
            route_setup::RaiDinhtuyen(doc, u.ListAline, u.settings, u.supportFolder);
            DrawingFrameMain->VecadUpdate();
            // E0 and N0 are copied because these locals are gone when the timer fires. The 260 m
            // by 240 m box holds the apex and the curve around it.
            QTimer::singleShot(500, [E0, N0] {
                platform::cad::Box b;
                b.add(E0 + 40, N0 + 230);
                b.add(E0 + 300, N0 + 470);
                DrawingFrameMain->controller()->zoomWindow(b);
            });
            return;
        }
        if (what == QLatin1String("settings")) {
            Formtdtd2b->move(w.mapToGlobal(QPoint(200, 60)));
            Formtdtd2b->show();
            return;
        }
        if (what == QLatin1String("table1") || what == QLatin1String("table2")) {
            route_alignment_ui::CreateDCC2YTC(&w);
            // Read after CreateDCC2YTC(), which makes the window this global points to.
            TDCC2YTC* f = DCC2YTC;
            f->ShowID = what == QLatin1String("table1") ? 1 : 2;
            f->GridShow(f->ShowID);
            const char* const kc[][4] = {{"ĐC1", "2100012.345", "500123.456", "12.340"}, {"ĐC2", "2100512.010", "500410.220", "15.025"},
                                         {"GPS3", "2101020.500", "500250.780", "18.700"}};
            const char* const yt[][6] = {{"A", "0", "2100000", "500000", "", ""}, {"Đ1", "", "2100600", "500150", "400", "60"},
                                         {"Đ2", "", "2101100", "500050", "300", "0"}, {"B", "", "2101700", "500400", "", ""}};
            if (f->ShowID == 1) {
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        f->Grid1.setCell(c + 1, r + 1, QString::fromUtf8(kc[r][c]));
            } else {
                f->CheckBox1->setChecked(true);
                // Grid columns for the six source columns; 5, the turn side, and 6 are not filled.
                // For Đ1 the radius "400" goes to column 7 and the transition "60" to column 8,
                // both in row 2.
                static const int col[6] = {1, 2, 3, 4, 7, 8};
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 6; ++c)
                        f->Grid1.setCell(col[c], r + 1, QString::fromUtf8(yt[r][c]));
            }
            f->GridShow(f->ShowID);
            if (f->ShowID == 2) {
                // The box was ticked from code, which emits no clicked(), so its handler is run by
                // hand before the calculation.
                f->CheckBox1Click();
                f->TinhYTDC();
            }
            f->move(w.mapToGlobal(QPoint(60, 120)));
            f->show();
            return;
        }
        if (what == QLatin1String("stakes")) {
            // A stake-list route set out, drawn with its names, ticks, tables and edges.
            using namespace route_alignment;
            CreadFrameDrawTD();
            if (!DrawingFrameCoord || !DrawingFrameCoord->document())
                return;
            StakeRun run;
            run.doc = DrawingFrameCoord->document();
            run.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
            run.start1 = {2100000, 500000};
            // Also north, then east: 100 m north and 30 m east of start1, a direction of about
            // 16.7 degrees from north.
            run.start2 = {2100100, 500030};
            run.settings.scale = 2000;
            ApplyDrawingScale(run.settings, 2000);
            // Set after ApplyDrawingScale() so that the scaling cannot replace it.
            run.settings.stakeNameDistance = 25;
            run.options.plotAllPoints = false;
            RouteApexEntry a, b;
            a.ApexName = QStringLiteral("Đ1"), a.MidChainage = 420, a.Radius = 300, a.TransitionLength = 50;
            // In radians. "P" is a turn to the right, "T" one to the left.
            a.VertexAngle = 130 * kPi / 180, a.TurnSide = QStringLiteral("P");
            b.ApexName = QStringLiteral("Đ2"), b.MidChainage = 980, b.Radius = 250, b.TransitionLength = 0;
            b.VertexAngle = 140 * kPi / 180, b.TurnSide = QStringLiteral("T");
            run.st.table.apexes = {a, b};
            // Starts with one blank entry, so the stakes pushed below begin at index 1.
            StakeList stakes{{}};
            // 71 stakes, 20 m apart, from 0 to 1400, which runs past both apexes at 420 and 980.
            // Each fifth is a hundred-metre stake: k = 5 is "H1" at 100, k = 6 is "C6" at 120.
            for (int k = 0; k <= 70; ++k) {
                StakeEntry e;
                e.LT = k * 20;
                e.Ten = k % 5 == 0 ? QStringLiteral("H%1").arg(k / 5) : QStringLiteral("C%1").arg(k);
                e.H = 10 + 0.1 * k;
                // The first row of each side's table is its heading; the points follow as number,
                // distance, height and description.
                e.LIT = {{"TT", "K/cách", "Độ cao", "Mô tả"}, {"1", "3.5", "10", "MT"}, {"2", "6", "9.6", ""}, {"3", "8", "9.2", ""}};
                e.LIP = {{"TT", "K/cách", "Độ cao", "Mô tả"}, {"1", "3.5", "10", "MP"}, {"2", "7", "9.4", ""}};
                stakes.push_back(e);
            }
            const QString project = dir.filePath(QStringLiteral("Tuyến.dcfx"));
            ComputeCenterlineStakes(run, project, stakes);
            ComputeSectionPointCoordinates(run, project, stakes);
            DrawingFrameCoord->VecadUpdate();
            return;
        }
        if (what == QLatin1String("offset")) {
            route_alignment_ui::ShowLTForm(QStringLiteral("Nhập giá trị cộng trừ cao độ tim"));
            // ShowLTForm() has already shown the form, so it is just moved here.
            LTForm->move(w.mapToGlobal(QPoint(300, 300)));
            return;
        }
        page->Run();
        if (what == QLatin1String("result"))
            page->ShowResultGrid();
        if (what == QLatin1String("drawing")) {
            // The apex table of the run drawn as the stake-list runs draw it.
            route_alignment::CenterlineRunOptions ro;
            ro.apexFileName = dir.filePath(QStringLiteral("Ve.tdd"));
            const route_alignment::CenterlineRunResult r =
                route_alignment::RunCenterlineComputation(page->Gridtoadod, page->GridLTDB, ro, platform::RunHost());
            // Read from the same unchanged grid that the computation used, so the rows belong to
            // the result they are joined with in ApexTableOf().
            const auto apexRows = route_alignment::ReadApexRows(page->Gridtoadod, route_alignment::CountApexRows(page->Gridtoadod));
            CreadFrameDrawTD();
            if (!DrawingFrameCoord || !DrawingFrameCoord->document())
                return;
            route_alignment::StakeSettings s;
            route_alignment::DrawRouteCenterline(DrawingFrameCoord->document(), route_alignment::ApexTableOf(r.result, apexRows), s,
                                                 QString(BRELKO_SOURCE_DIR) + "/resources/Support");
            DrawingFrameCoord->VecadUpdate();
        }
    });
    QTimer::singleShot(2000, [&] {
        // execute() waits for import to end, so the program does not quit before the picture is
        // taken. The root window is the whole virtual screen, whose size is independent of the
        // width and height arguments.
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.quit();
    });
    return app.exec();
}
