// Photographs the profile page in the main window: heights and measured
// entry, the curve grid, the input-error window after a faulty height
// table, the cross-section preview, and the levelling tab (a dropped table
// run, tables typed with Enter, its layout menu), in the skin named on the
// command line (run under xvfb-run):
//   profile_screenshot <skin name> <width> <height> <fixture folder> <output folder>
#include "profile/editor/ui/frame_profile_section.h"
#include "profile/editor/ui/value_dialogs.h"
#include "profile/editor/ui/option_ad_tdoc.h"
#include "profile/drawing/ui/form_tstdtn.h"
#include "profile/drawing/ui/form_thuyvan.h"
#include "profile/drawing/hydrology.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_document.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/services/result_tabs.h"

#include "ui_frame_profile_section.h"

#include "shell/main_form.h"

#include "common/ui/log.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/ui/skin_manager.h"
#include "platform/xls/xls_workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

// Drives one main window through a fixed chain of scenes and writes a picture after each. The
// scenes share the window, the page and the global drawing settings, so each starts from what the
// last one left, and moving one can change the pictures after it. The numbers in the file names do
// not always follow the running order: the value dialogs 5 to 7 come after 12. Returns 2 for too
// few arguments and 3 when there is no profile page.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's own name counts too, so five arguments make argc 6.
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const int width = QString::fromUtf8(argv[2]).toInt(), height = QString::fromUtf8(argv[3]).toInt();
    const QDir fixtures(QString::fromUtf8(argv[4]));
    const QString out = QString::fromUtf8(argv[5]);
    QTemporaryDir dir;
    // The scenes work on copies, which keeps the files they write beside them out of the fixture
    // folder.
    for (const char* name : {"route.dcfx", "route.dcx3", "faults.dpf", "faults.dcf"})
        QFile::copy(fixtures.filePath(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name)));
    platform::ScriptedDialogs dialogs;
    // Answers No in advance to questions such as saving a changed table, as no user is there to
    // answer.
    for (int i = 0; i < 50; ++i)
        dialogs.queue(platform::DialogAnswer::No);
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.resize(width, height);
    w.show();
    w.sSkinManager1->setSkinName(skin);
    w.sPageControl1->setCurrentIndex(7);
    TFrameProfileSection* page = ProfileFrame();
    if (!page)
        return 3;
    const QString tag = skin + QLatin1Char('_') + QString::number(width);
    // Ten rounds of events with pauses of 20 ms, at least 200 ms in all. A repaint or timer set
    // off in one round gets its turn in a later one, which a single processEvents could miss.
    const auto settle = [&] {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
    };
    // For a skin X at width 1280 the first file is X_1280_1_heights.png. Settling first lets the
    // last change reach the screen before the picture is taken.
    const auto shot = [&](const QString& name) {
        settle();
        w.grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
    };
    w.DropFiles({dir.filePath(QStringLiteral("route.dcfx"))});
    page->GridTracdoc->setCurrentCell(1, 5);
    shot(QStringLiteral("1_heights"));
    w.DropFiles({dir.filePath(QStringLiteral("route.dcx3"))});
    page->GridTracdoc->setCurrentCell(1, 2);
    shot(QStringLiteral("2_measured"));
    w.DropFiles({dir.filePath(QStringLiteral("route.dcfx"))});
    page->form().GroupBYTC->setVisible(true);
    shot(QStringLiteral("3_curves"));
    // A measured workbook opened through the page's Open.
    {
        platform::xls::Writer book;
        book.addSheet({QStringLiteral("Trắc dọc"),
                       {{"TT", "Tên cọc", "Lý trình", "Độ cao", "Dịch tim", "Mô tả"},
                        {"1", "K1", "100", "11", "0.5", "ruộng *"},
                        {"2", "TD2", "150", "12", "", "Cống tròn D100"},
                        {"3", "K3", "200", "12.5"}}});
        book.addSheet({QStringLiteral("Đường cong"), {{"TT"}, {"1", "P", "150", "30", "15", "20", "150", "40"},
                                                     {"2", "T", "900", "45", "0", "0", "200", "0", "Đ9"}}});
        book.addSheet({QStringLiteral("Trắc ngang (DC3)"),
                       {{}, {"", "K1"}, {"", "1.45"}, {"", "5", "1.2", "2.5", "taluy", "2", "1.6"}, {"", "8", "1.5"}, {},
                        {"", "3", "1.1"}}});
        const QString path = dir.filePath(QStringLiteral("road.xls"));
        book.save(path);
        // path is captured by value because the handler stays with the page after this block has
        // ended.
        page->fileDialog = [path](const FileRequest&, bool) { return FileChoice{path, 3}; };
        page->Open();
        shot(QStringLiteral("3b_workbook"));
    }
    w.DropFiles({dir.filePath(QStringLiteral("faults.dpf"))});
    settle();
    if (Log) {
        Log->resize(width * 3 / 4, height * 2 / 3);
        settle();
        // The screen picture shows the error window together with what lies around it; w.grab()
        // paints the main window alone and would leave it out.
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            screen->grabWindow(0).save(QDir(out).filePath(tag + QStringLiteral("_4_faults.png")));
        Log->grab().save(QDir(out).filePath(tag + QStringLiteral("_4_faults_window.png")));
    }
    // The levelling tab after a detail run.
    if (Log)
        Log->close();
    {
        const QString table = dir.filePath(QStringLiteral("levels.prn"));
        QFile f(table);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("A       1500    10.000\r\nP1              1200\r\n        1400            1300\r\n"
                    "P2              0850\r\nB               10.380  1200\r\nB       2000\r\nP3              0500\r\n");
            f.close();
        }
        w.DropFiles({table});
        page->Run();
        shot(QStringLiteral("8_levelling"));
    }
    // Levelling tables typed with Enter, as the surveyor does, then run; the
    // layout menu of the levelling tab.
    {
        platform::GridView* v = page->GridDC;
        platform::GridModel& g = v->grid();
        // Stands in for typing: editCell puts the text in as an edit, and the Enter sent to the
        // view sets off what follows a typed cell, such as a new row or a closed loop. sendEvent
        // returns after the view has handled the key, so the next cell in the list can rely on the
        // result.
        const auto type = [&](const QList<std::tuple<int, int, const char*>>& cells) {
            for (const auto& [col, row, text] : cells) {
                v->setCurrentCell(col, row);
                g.editCell(col, row, QString::fromUtf8(text));
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(v, &enter);
            }
        };
        page->NewDCCT();
        // A heading and one row; Enter adds the others, so the cells below are listed row by row.
        g.setRowCount(2);
        // Two loops. The first comes to 10.000 + 1.500 - 1.300 + 1.400 - 1.200 = 10.400 against
        // the given 10.380, the second to 10.380 + 2.000 - 1.480 = 10.900 against 10.905. Row 6 is
        // given no name because closing the first loop carries Đ2 down to it.
        type({{1, 1, "Mốc 1"}, {2, 1, "1500"}, {5, 1, "10.000"}, {1, 2, "P1"}, {3, 2, "1200"}, {2, 3, "1400"},
              {4, 3, "1300"}, {1, 4, "P2"}, {3, 4, "0850"}, {1, 5, "Đ2"}, {4, 5, "1200"}, {5, 5, "10.380"},
              {2, 6, "2000"}, {1, 7, "P3"}, {3, 7, "0500"}, {1, 8, "Đ3"}, {4, 8, "1480"}, {5, 8, "10.905"}});
        shot(QStringLiteral("9_levelling_typed"));
        // The run writes its result beside this name, so the name is set to the temporary folder
        // first.
        page->FileNameDC = dir.filePath(QStringLiteral("typed.prn"));
        page->Run();
        shot(QStringLiteral("10_levelling_run"));
        page->NewDCTQ();
        g.setRowCount(2);
        // The given elevation sits in column 4 here, one to the left of the detail kind. The first
        // loop comes to 100.000 + 1.500 - 1.300 + 1.400 - 1.100 = 100.500 against 100.480.
        type({{1, 1, "A"}, {2, 1, "1500"}, {4, 1, "100.000"}, {2, 2, "1400"}, {3, 2, "1300"}, {1, 3, "B"},
              {3, 3, "1100"}, {4, 3, "100.480"}, {2, 4, "1200"}, {1, 5, "C"}, {3, 5, "1000"}, {4, 5, "100.700"}});
        page->FileNameDC = dir.filePath(QStringLiteral("general.prn"));
        page->Run();
        shot(QStringLiteral("11_levelling_general"));
        // popup() returns at once, unlike exec(), so the picture can be taken with the menu open.
        page->PopupMenu1->popup(page->mapToGlobal(page->tabs()->tabBar()->tabRect(3).bottomLeft()));
        settle();
        QPixmap screen = w.grab();
        {
            // The menu is a window of its own and missing from w.grab(), so its picture is painted
            // in at its place. The braces end the painter before the pixmap is saved.
            QPainter p(&screen);
            p.drawPixmap(w.mapFromGlobal(page->PopupMenu1->pos()), page->PopupMenu1->grab());
        }
        screen.save(QDir(out).filePath(tag + QStringLiteral("_12_levelling_menu.png")));
        page->PopupMenu1->close();
    }
    // The value dialogs of the foreign readers and the exports.
    const auto dialogShot = [&](const QString& name, bool (*show)(QWidget*)) {
        QTimer::singleShot(400, [&, name] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                m->grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
                m->close();
            }
        });
        show(&w);
    };
    if (Log)
        Log->close();
    dialogShot(QStringLiteral("5_dtssdk"), profile::ShowDTSSDK);
    dialogShot(QStringLiteral("6_luachon"), profile::ShowLuachonTD);
    dialogShot(QStringLiteral("7_tsdpc"), profile::ShowTSDPC);
    // The cross-section preview beside the section grids, opened from the ribbon.
    w.DropFiles({dir.filePath(QStringLiteral("route.dcfx"))});
    page->GridTracdoc->setCurrentCell(1, 5);
    w.runCommand(QStringLiteral("sBitBtn8"));
    shot(QStringLiteral("9_preview_heights"));
    w.DropFiles({dir.filePath(QStringLiteral("route.dcx3"))});
    page->GridTracdoc->setCurrentCell(1, 2);
    // The sample's first right row has code 1, which takes its staff reading
    // as a height difference; without it the section is a field section.
    platform::GridModel& right = page->document().TNPCGrid;
    right.setCell(right.columnCount() - 1, 1, QString());
    // The code was cleared directly in the grid model, so the preview is drawn again for stake 2.
    page->VeTNViewStake(2);
    shot(QStringLiteral("9_preview_measured"));
    // Wraps a call to give it the bool result that dialogShot expects. The lambda captures
    // nothing, as otherwise it would not convert to a plain function pointer.
    dialogShot(QStringLiteral("9_option_ad_tdoc"), [](QWidget* parent) {
        profile::ShowFOptionAdTDoc(parent);
        return true;
    });
    // The drawing settings form, standard and A1 sheets.
    {
        profile_drawing_ui::TTSTDTN* f = profile_drawing_ui::TSTDTNForm(&w);
        f->show();
        settle();
        f->grab().save(QDir(out).filePath(tag + QStringLiteral("_13_tstdtn_standard.png")));
        // setText and a direct call of Edit1Change stand in for typing; 15 brings in the A1
        // preset.
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("15"));
        f->Edit1Change();
        settle();
        f->grab().save(QDir(out).filePath(tag + QStringLiteral("_13_tstdtn_a1.png")));
        // Leaves the A1 preset again before the drawings: 12 in Edit1, RadioGroup1Item2 and no
        // CheckBox12. OKClick puts this in force for the scenes below.
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("12"));
        f->Edit1Change();
        f->findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item2"))->click();
        f->findChild<QCheckBox*>(QStringLiteral("CheckBox12"))->setChecked(false);
        f->OKClick();
    }
    // The profile drawn from the page: the whole route, then cut into sheets.
    w.DropFiles({dir.filePath(QStringLiteral("route.dcfx"))});
    // sBitBtn1 acts on the current tab, and a drawing run leaves the drawing tab in front. The
    // scenes below therefore go back to tab 0 before each run.
    page->tabs()->setCurrentIndex(0);
    w.runCommand(QStringLiteral("sBitBtn1"));
    shot(QStringLiteral("14_profile_whole"));
    if (DrawingFrameProfile) {
        // Starts a new drawing, so that the sheets are not added to the whole-route profile of the
        // scene before.
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        page->form().RadioGroup2Item1->click();
        page->form().ComboBox1->setCurrentText(QStringLiteral("500"));
        page->form().Edit2->setText(QStringLiteral("100"));
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("15_profile_sheets"));
        // The A1 preset with its distance grid, whole route.
        profile_drawing_ui::TTSTDTN* f = profile_drawing_ui::TSTDTNForm(&w);
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("15"));
        f->Edit1Change();
        f->OKClick();
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        page->form().RadioGroup2Item0->click();
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("16_profile_a1"));
        // The cross sections alone, in rows and columns.
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        // With sCheckBox2 off the run leaves the profile out. It stays off through the culvert
        // scene and is ticked again after it.
        page->form().sCheckBox2->setChecked(false);
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("17_sections_free"));
        // The same sections on framed sheets.
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        // click() toggles, so on a box already ticked it would turn the framed sheets off.
        if (!page->form().CheckBox1->isChecked())
            page->form().CheckBox1->click();
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("18_sections_sheets"));
        // A full sheet with every piece of the sections on.
        profile_drawing::DrawingSettings& ts = profile_drawing::TSTDTN();
        const profile_drawing::DrawingSettings keep = ts;
        ts.CheckBox13 = ts.CheckBox14 = ts.CheckBox3 = ts.CheckBoxCLCD = ts.CheckBoxTDCTN = true;
        ts.CBoxTimPC = ts.CBoxChenTimPC = true;
        ts.ComboBox2 = QStringLiteral("DauTNV2.dwg");
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("19_sections_every_piece"));
        // Split sections with their join marks, in rows and columns.
        page->form().CheckBox1->click();
        ts.CheckBox16 = true;
        ts.KCGN = 8;
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("20_sections_split"));
        // The culvert profiles of the first two stakes.
        ts = keep;
        ts.CheckBox4 = true;
        profile::ProfileDocument& d = page->document();
        for (int i = 1; i <= 2; ++i) {
            // Adds a box where the cell has none; the call after it also ticks a box that was
            // there but off.
            if (!d.GridTracdoc.hasCheckBox(d.ColC, i))
                d.GridTracdoc.addCheckBox(d.ColC, i, true);
            d.GridTracdoc.setCheckBoxState(d.ColC, i, true);
        }
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("21_culvert_profiles"));
        ts = keep;
        page->form().sCheckBox2->setChecked(true);
        // The hydrology table beside the document, and a profile with the
        // description symbols and the water-level marks.
        profile_drawing::HydrologyTable& tv = profile_drawing::Thuyvan();
        profile_drawing::TaoMoiTV(tv);
        // A heading and two rows. The second row of values below has three entries, and its other
        // cells are not written.
        tv.GridTV.setRowCount(3);
        profile_drawing::InitGridTV(tv.GridTV);
        const QStringList rows[] = {{"40", "2020", "12.5", "11.8", "11.2", "11.5"}, {"120", "1999", "12.9"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                tv.GridTV.setCell(c + 1, r + 1, rows[r][c]);
        profile_drawing_ui::TThuyvan* form = profile_drawing_ui::ShowThuyvan(&w);
        form->resize(620, 260);
        settle();
        form->grab().save(QDir(out).filePath(tag + QStringLiteral("_22_thuyvan.png")));
        form->close();
        profile_drawing::SaveHydrologyFile(tv, dir.filePath(QStringLiteral("route.tv")));
        const char* descs[] = {"Cong tron 1D150", "Nga 3 QL1", "Suối", "Duong dien 35kV", "Cong hop 2x2"};
        // The five descriptions go to rows 2, 5, 8, 11 and 14. The row is checked against the grid
        // and against ListTDTN, because the text is written to both and either may be the shorter
        // one.
        for (int i = 0; i < 5 && 2 + 3 * i < d.GridTracdoc.rowCount() && 2 + 3 * i < int(d.ListTDTN.size()); ++i) {
            d.GridTracdoc.setCell(profile::kColDesp, 2 + 3 * i, QString::fromUtf8(descs[i]));
            d.ListTDTN[size_t(2 + 3 * i)].Desp = QString::fromUtf8(descs[i]);
        }
        ts.CheckBox2 = true;
        DrawingFrameProfile->MakeNewDrawing();
        page->tabs()->setCurrentIndex(0);
        w.runCommand(QStringLiteral("sBitBtn1"));
        shot(QStringLiteral("23_profile_symbols_water"));
        ts = keep;
    }
    return 0;
}
