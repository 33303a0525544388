// The map page's command menus on its ribbon ("Thao tác tệp", "Hiển thị",
// "Điều khiển", "Tùy chọn"), the page's drawing mirror, the bulk export into
// the drawing, the control point finder and the page's start-up files.

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/ui/cad_view.h"
#include "frame_gmaps.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "shell/main_form.h"
#include "shell/pages.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"
#include "webmap/cad_mirror.h"
#include "webmap/map_files.h"
#include "webmap/ui/control_point_finder.h"
#include "webmap/ui/frame_google_maps_ui.h"
#include "webmap/ui/map_windows.h"
#include "webmap/ui/tile_source.h"

#include <QAction>
#include <QActionGroup>
#include <QPointer>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

// Called again by each handler at the moment it runs. The menus belong to the main window and can
// outlast a page, so their actions keep no pointer to the frame and do nothing when this gives
// null.
webmap_ui::TFrameGoogleMapsUi* frameUi()
{
    auto* maps = qobject_cast<TFGmaps*>(FGmaps);
    return maps ? maps->FrameGoogleMaps() : nullptr;
}

const QString kCaption = QStringLiteral("GOOGLE MAPS");

// The mirror of the page's drawing, made again when the drawing is another.
struct PageMirror {
    // What the page's frame points to. Its `target` is a function, so the drawing is looked for
    // when a mirror is wanted and not when the page is created.
    webmap::DrawingMirrorLink link;
    std::unique_ptr<webmap::CadMirror> mirror;
    // The document `mirror` was built for, not owned here. It is compared with the drawing frame's
    // present document to decide whether the mirror must be built again.
    platform::cad::CadDocument* doc = nullptr;
};
// A function-local static is made on first use and keeps its address until the program ends, so
// the pointer to `link` that wireMapCommands gives the frame stays valid after that function
// returns.
PageMirror& pageMirror()
{
    static PageMirror m;
    return m;
}

// Gives the mirror for the document now open in the drawing frame, building it on the first call
// and again when that document is another one. Null when there is no web map frame, no drawing
// frame or no document. PageMirror keeps ownership, so callers should ask again and not store the
// pointer, which a later rebuild makes invalid.
webmap::CadMirror* mirrorOfDrawing()
{
    webmap_ui::TFrameGoogleMapsUi* ui = frameUi();
    if (!ui)
        return nullptr;
    FrameDraw_nil();
    if (!DrawingFrameWebMap || !DrawingFrameWebMap->document())
        return nullptr;
    PageMirror& pm = pageMirror();
    if (!pm.mirror || pm.doc != DrawingFrameWebMap->document()) {
        pm.doc = DrawingFrameWebMap->document();
        pm.mirror = std::make_unique<webmap::CadMirror>(ui->frame(), *pm.doc, platform::programPath(QStringLiteral("Support")));
        // The drawing frame is read from the global at each refresh and not captured, so a refresh
        // that comes when the frame is gone does nothing. A full refresh goes through VecadUpdate;
        // otherwise the view is only asked to repaint.
        pm.mirror->refresh = [](bool full) {
            if (!DrawingFrameWebMap)
                return;
            if (full)
                DrawingFrameWebMap->VecadUpdate();
            else if (DrawingFrameWebMap->view())
                DrawingFrameWebMap->view()->update();
        };
    }
    // This stands outside the rebuild branch, so every request for the mirror takes the present
    // text of the box, with 0.0 as the fallback. The string view points into the temporary that
    // text() returns, which lives only to the end of this statement; do not keep the view in a
    // variable.
    if (auto* cc = ui->findChild<QLineEdit*>(QStringLiteral("EditCC")))
        ui->frame().cc = platform::parseDoubleOr(QStringView(cc->text()).trimmed(), 0.0);
    return pm.mirror.get();
}

// An empty text shows no window, so callers can pass on whatever message an operation left without
// testing it first.
void tell(const QString& text, platform::DialogIcon icon = platform::DialogIcon::Information)
{
    if (!text.isEmpty())
        platform::showMessage(kCaption, text, icon);
}

// Returns an empty name when the user cancels, and callers stop on that. Only a real choice is
// remembered, so cancelling does not change where the next dialog starts.
QString saveName(const QString& title, const QString& filter)
{
    const QString name = QFileDialog::getSaveFileName(MainForm, title, platform::dialogStartPath(QString()), filter);
    if (!name.isEmpty())
        platform::rememberDialogChoice(name);
    return name;
}

// ---- "Thao tác tệp"

void fillFileMenu(QMenu* m)
{
    auto frame = []() -> webmap::TFrameGoogleMaps* {
        webmap_ui::TFrameGoogleMapsUi* ui = frameUi();
        return ui ? &ui->frame() : nullptr;
    };
    // The action is also the context object of the connection, so the handler goes away with the
    // action. The object name lets other code find the action with findChild.
    auto add = [m](const char* name, const QString& text, std::function<void()> run) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, a, std::move(run));
        return a;
    };
    add("Newfile", QStringLiteral("Tạo mới"), [frame] {
        if (auto* f = frame())
            f->Newfile();
    });
    add("Openfile", QStringLiteral("Mở tệp tọa độ"), [frame] {
        auto* f = frame();
        if (!f)
            return;
        const QString name = QFileDialog::getOpenFileName(MainForm, QStringLiteral("Mở tệp"), platform::dialogStartPath(QString()),
                                                          QStringLiteral("Số liệu định dạng Text (*)"));
        if (name.isEmpty())
            return;
        platform::rememberDialogChoice(name);
        // Newfile waits until a name has been chosen, so cancelling the dialog leaves the page as
        // it was. It comes before Open, and a failing Open only reports its error: the earlier
        // contents are not put back here.
        f->Newfile();
        QString error;
        if (!f->Open(name, &error))
            tell(error, platform::DialogIcon::Error);
    });
    // Kept as a variable because two actions use it: "SaveFileAS" directly, and "SaveFile" when
    // the page has no file name yet. A cancelled dialog ends without a message, since the empty
    // name stops SaveAS from being called.
    auto saveAs = [frame] {
        auto* f = frame();
        if (!f)
            return;
        const QString name = saveName(QStringLiteral("Ghi tệp"), QStringLiteral("Định dạng số liệu Text (*)"));
        QString error;
        if (!name.isEmpty() && !f->SaveAS(name, &error))
            tell(error, platform::DialogIcon::Error);
    };
    add("SaveFile", QStringLiteral("Lưu tệp tọa độ"), [frame, saveAs] {
        auto* f = frame();
        if (!f)
            return;
        if (f->FileName.isEmpty())
            return saveAs();
        QString error;
        if (!f->Save(&error))
            tell(error, platform::DialogIcon::Error);
    });
    add("SaveFileAS", QStringLiteral("Lưu tệp tọa độ tên khác"), saveAs);
    m->addSeparator();
    add("Xuattoadodiem", QStringLiteral("Xuất tọa độ điểm "), [frame] {
        if (auto* f = frame())
            f->Toadovuatao();
    });
    m->addSeparator();
    add("ExportKML", QStringLiteral("Xuất sang định dạng Google Earth KML"), [frame] {
        auto* f = frame();
        if (!f)
            return;
        const QString name = saveName(QStringLiteral("Xuất sang định dạng Google Earth KML"),
                                      QStringLiteral("Định dạng Google Earth (*.kml)"));
        if (name.isEmpty())
            return;
        QString message;
        const bool ok = f->SaveFileKML(webmap::TFrameGoogleMaps::ExportFileName(name, QStringLiteral(".kml")), &message);
        // The message is shown on success as well as on failure, and only the icon differs. The
        // GPX export below works the same way.
        tell(message, ok ? platform::DialogIcon::Information : platform::DialogIcon::Error);
    });
    add("ExportGPX", QStringLiteral("Xuất sang định dang GPS GAMIN GPX"), [frame] {
        auto* f = frame();
        if (!f)
            return;
        const QString name = saveName(QStringLiteral("Xuất sang định dạng GPS GAMIN GPX"),
                                      QStringLiteral("Định dạng gamin gpx (*.gpx)"));
        if (name.isEmpty())
            return;
        QString message;
        const bool ok = f->SaveFileGPX(webmap::TFrameGoogleMaps::ExportFileName(name, QStringLiteral(".gpx")), &message);
        tell(message, ok ? platform::DialogIcon::Information : platform::DialogIcon::Error);
    });
    m->addSeparator();
    add("OpenKML", QStringLiteral("Nhập từ  định dạng KML/KMZ, GPX"), [frame] {
        auto* f = frame();
        if (!f)
            return;
        const QString name = QFileDialog::getOpenFileName(MainForm, QStringLiteral("Mở tệp số liệu tọa độ định dạng Google Earth, Garmin GPX"),
                                                          platform::dialogStartPath(QString()),
                                                          QStringLiteral("Định dạng Google Earth/ GAMIN (*.kml *.kmz *.gpx)"));
        if (name.isEmpty())
            return;
        platform::rememberDialogChoice(name);
        // A missing window or check box counts as unticked, so the icons are then left out.
        auto* icons = MainForm ? MainForm->findChild<QCheckBox*>(QStringLiteral("CBoxChenIconKML")) : nullptr;
        QString message;
        // Unlike "Openfile", this does not call Newfile first. A message left by a successful
        // import is shown with the warning icon, and a failure with the error icon.
        const bool ok = f->OpenKML(name, icons && icons->isChecked(), &message);
        tell(message, ok ? platform::DialogIcon::Warning : platform::DialogIcon::Error);
    });
    m->addSeparator();
    add("ExportScreen", QStringLiteral("Lưu ảnh màn hình"), [] {
        webmap_ui::TFrameGoogleMapsUi* ui = frameUi();
        if (!ui)
            return;
        const QString folder = platform::programPath(QStringLiteral("Files/Screenshots"));
        // The folder is created before the dialog opens so that the dialog can start in it. This
        // action uses its own folder and neither reads nor changes the remembered dialog path.
        QDir().mkpath(folder);
        QString filter;
        const QStringList filters{QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("JPEG Image File (*.jpg)"),
                                  QStringLiteral("Bitmaps (*.bmp)")};
        const QString name = QFileDialog::getSaveFileName(MainForm, QStringLiteral("Lưu ảnh màn hình"), folder,
                                                          filters.join(QStringLiteral(";;")), &filter);
        if (name.isEmpty())
            return;
        QString error;
        // The format number is the chosen filter's place in the list, counted from 1: PNG is 1,
        // JPEG 2 and BMP 3. A filter that is not in the list gives indexOf -1 and so 0. Reordering
        // the list changes the numbers passed on.
        if (!ui->ExportScreen(name, int(filters.indexOf(filter)) + 1, true, &error))
            tell(error, platform::DialogIcon::Error);
    });
    m->addSeparator();
    add("DeleteSelectedMarker", QStringLiteral("Xóa điểm tạo được chọn"), [frame] {
        if (auto* f = frame())
            f->DeleteSelectedMarker();
    });
    add("DeleteAllMarker", QStringLiteral("Xóa toàn bộ điểm tạo"), [frame] {
        if (auto* f = frame())
            f->map.DeleteAllMapMarker();
    });
    m->addSeparator();
    add("TimdiemKC", QStringLiteral("Tìm điểm khống chế mặt bằng nhà nước"), [] {
        webmap_ui::TFrameGoogleMapsUi* ui = frameUi();
        if (!ui)
            return;
        // One finder window is used again for every call. The QPointer turns null by itself when
        // the window is deleted, for instance along with its parent MainForm, and the next call
        // then makes a new one.
        static QPointer<webmap_ui::TFTimdiemKC> finder;
        if (!finder) {
            QString problem;
            const auto& points = webmap_ui::ControlPointList(&problem);
            finder = new webmap_ui::TFTimdiemKC(ui->frame(), points, problem, MainForm);
        }
        // The window is placed 10 pixels right of and 65 below the map's top left corner, in
        // screen coordinates. This is done on every call, so the finder returns there even if the
        // user had moved it.
        const QPoint at = ui->map()->mapToGlobal(QPoint(10, 65));
        finder->move(at);
        finder->show();
    });
}

// ---- "Hiển thị"

void fillViewMenu(QMenu* m)
{
    // An action group is exclusive by default, so ticking one map type clears the others. The
    // group is a child of the menu and goes away with it.
    auto* types = new QActionGroup(m);
    const struct { const char* name; const char* text; webmap::MapTypeId type; } kinds[] = {
        {"RoadMap", "Bản đồ", webmap::MapTypeId::mtDefault},
        {"SatelliteView", "Vệ tinh", webmap::MapTypeId::mtSatellite},
        {"HybridView", "Hỗn hợp", webmap::MapTypeId::mtHybrid},
        {"Terrain", "Địa hình", webmap::MapTypeId::mtTerrain},
    };
    for (const auto& k : kinds) {
        QAction* a = m->addAction(QString::fromUtf8(k.text));
        a->setObjectName(QString::fromLatin1(k.name));
        a->setCheckable(true);
        a->setChecked(k.type == webmap::MapTypeId::mtHybrid);
        types->addAction(a);
        // `triggered` is sent for a user's choice but not by setChecked, so ticking the hybrid
        // entry while the menu is filled does not call setMapType.
        QObject::connect(a, &QAction::triggered, a, [type = k.type] {
            if (auto* ui = frameUi())
                ui->frame().map.setMapType(type);
        });
    }
    m->addSeparator();
    // Each entry carries a pointer to the bool it switches, so one handler serves the whole table.
    // A new layer needs only a row here, provided its option is a bool member of TMapOptions.
    const struct { const char* text; bool webmap::TMapOptions::*option; } layers[] = {
        {"Đi xe đạp", &webmap::TMapOptions::ShowBicycling},
        {"Hình ảnh", &webmap::TMapOptions::ShowPanoramio},
        {"Giao thông", &webmap::TMapOptions::ShowTraffic},
        {"Đường phố", &webmap::TMapOptions::StreetViewVisible},
    };
    for (const auto& l : layers) {
        QAction* a = m->addAction(QString::fromUtf8(l.text));
        a->setCheckable(true);
        QObject::connect(a, &QAction::toggled, a, [option = l.option](bool on) {
            if (auto* ui = frameUi())
                ui->frame().map.MapOptions.*option = on;
        });
    }
}

// ---- "Điều khiển"

void fillControlMenu(QMenu* m)
{
    QMenu* style = m->addMenu(QStringLiteral("Kiểu điều khiển"));
    auto* styles = new QActionGroup(style);
    for (const char* text : {"&Mặc định", "&Android", "&Nhỏ", "&Thu phóng di chuyển"}) {
        QAction* a = style->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        // Tested before the action joins the group, so the group is empty only for the first item
        // and that one starts ticked. The "Kiểu" items below use the same test.
        a->setChecked(styles->actions().isEmpty());
        styles->addAction(a);
    }
    m->addSeparator();
    static const char* positions[] = {"Đáy trái", "Đáy giữa", "Đáy phải", "Trái đáy", "Trái giữa", "Trái đỉnh",
                                      "Phải đáy", "Phải giữa", "Phải đỉnh", "Đỉnh trái", "Đỉnh giữa", "Đỉnh phải"};
    const struct {
        const char* text;
        const char* start;  // the position ticked at start, null for none
        bool webmap::TMapOptions::*visible;
        // Left empty for controls that have no choice of kind; they then get no "Kiểu" submenu.
        QStringList kinds;  // the "Kiểu" items
    } controls[] = {
        {"&Điều khiển di chuyển", "Đỉnh trái", &webmap::TMapOptions::PanControl, {}},
        {"&Điều khiển xem đường phố", "Đỉnh trái", &webmap::TMapOptions::StreetViewVisible, {}},
        {"&Điều khiển thu phóng", "Đỉnh trái", &webmap::TMapOptions::ZoomControl,
         {QStringLiteral("Mặc định"), QStringLiteral("To"), QStringLiteral("Nhỏ")}},
        {"&Điều khiển tỷ lệ", "Đáy trái", &webmap::TMapOptions::ScaleControl, {}},
        {"&Điều khiển kiểu bản đồ", "Đỉnh phải", &webmap::TMapOptions::MapTypeControl,
         {QStringLiteral("Mặc định"), QStringLiteral("Menu trải xuống"), QStringLiteral("Thanh ngang")}},
        {"&Điều khiển xem ngoài bản đồ", nullptr, &webmap::TMapOptions::OverviewMapControl, {}},
    };
    for (const auto& c : controls) {
        QMenu* sub = m->addMenu(QString::fromUtf8(c.text));
        if (c.start) {
            QMenu* where = sub->addMenu(QStringLiteral("Vị trí"));
            auto* group = new QActionGroup(where);
            for (const char* p : positions) {
                QAction* a = where->addAction(QString::fromUtf8(p));
                a->setCheckable(true);
                // The strings are compared byte by byte, so `start` must be spelled exactly as in
                // `positions`. With "Đáy trái" the first entry is ticked; a spelling that matches
                // none leaves the group without a tick.
                a->setChecked(qstrcmp(p, c.start) == 0);
                group->addAction(a);
            }
        }
        if (!c.kinds.isEmpty()) {
            QMenu* kind = sub->addMenu(QStringLiteral("Kiểu"));
            auto* group = new QActionGroup(kind);
            for (const QString& k : c.kinds) {
                QAction* a = kind->addAction(k);
                a->setCheckable(true);
                a->setChecked(group->actions().isEmpty());
                group->addAction(a);
            }
        }
        if (!c.start) {
            QAction* open = sub->addAction(QStringLiteral("Mở"));
            open->setCheckable(true);
        }
        QAction* shown = sub->addAction(QStringLiteral("Xuất hiện"));
        shown->setCheckable(true);
        shown->setChecked(true);
        // Connected after setChecked, so the starting tick does not run the handler and filling
        // the menu writes nothing into MapOptions. Later toggles store the value and then ask the
        // map to repaint.
        QObject::connect(shown, &QAction::toggled, shown, [visible = c.visible](bool on) {
            if (auto* ui = frameUi()) {
                ui->frame().map.MapOptions.*visible = on;
                ui->map()->update();
            }
        });
    }
    m->addSeparator();
    QAction* custom = m->addAction(QStringLiteral("&Tùy chỉnh điều khiển di chuyển"));
    custom->setEnabled(false);
    custom->setToolTip(QStringLiteral("Bản đồ của chương trình không có điều khiển di chuyển tùy chỉnh"));
    // QMenu does not show its actions' tooltips by default. Without this line the reason given for
    // the disabled entry would not be seen.
    m->setToolTipsVisible(true);
}

// ---- "Tùy chọn"

void fillOptionMenu(QMenu* m)
{
    // `on` sets only the starting tick, and nothing here compares it with MapOptions. When a row
    // or a default changes, keep the two in step by hand.
    const struct { const char* text; bool on; bool webmap::TMapOptions::*option; } options[] = {
        {"Kéo", true, &webmap::TMapOptions::Draggable},
        {"Vô hiệu hóa điều khiển", true, &webmap::TMapOptions::DisableControls},
        {"Vô hiệu hóa kích đúp chuột", false, &webmap::TMapOptions::DisableDoubleClickZoom},
        {"Kích hoạt tính năng bánh xe chuột", true, &webmap::TMapOptions::ScrollWheel},
        {"Kích hoạt tính năng bàn phím", true, &webmap::TMapOptions::EnableKeyboard},
    };
    for (const auto& o : options) {
        QAction* a = m->addAction(QString::fromUtf8(o.text));
        a->setCheckable(true);
        a->setChecked(o.on);
        QObject::connect(a, &QAction::toggled, a, [option = o.option](bool on) {
            if (auto* ui = frameUi())
                ui->frame().map.MapOptions.*option = on;
        });
    }
    m->addSeparator();
    QAction* events = m->addAction(QStringLiteral("Thể hiện sự kiện"));
    events->setCheckable(true);
    QObject::connect(events, &QAction::toggled, events, [](bool on) {
        if (auto* ui = frameUi())
            ui->ShowEvents(on);
    });
    QAction* markers = m->addAction(QStringLiteral("Thể hiện các điểm tạo"));
    markers->setCheckable(true);
    // ShowMarkers and ShowLanguages take no on/off argument, so these two entries make one call
    // per click through `triggered`. ShowEvents above takes the state and so follows `toggled`.
    QObject::connect(markers, &QAction::triggered, markers, [] {
        if (auto* ui = frameUi())
            ui->ShowMarkers();
    });
    QAction* languages = m->addAction(QStringLiteral("Thể hiện ngôn ngữ"));
    languages->setCheckable(true);
    QObject::connect(languages, &QAction::triggered, languages, [] {
        if (auto* ui = frameUi())
            ui->ShowLanguages();
    });
    m->addSeparator();
    // the tiles' addresses and cache, kept in brelko.ini
    QAction* tiles = m->addAction(QStringLiteral("Bản đồ nền..."));
    tiles->setObjectName(QStringLiteral("MapTileSettings"));
    QObject::connect(tiles, &QAction::triggered, tiles, [] {
        auto* ui = frameUi();
        // The address is fetched from the shared tile source only after the settings window has
        // returned true, so the map gets the value as it stands after editing. On false the map
        // keeps its present address.
        if (ui && webmap_ui::editTileSettings(ui))
            ui->map()->setTileAddress(webmap_ui::TileSource::shared().address(webmap_ui::TileKind::Street));
    });
}

// Runs from frameCreated, when the page exists. The order matters in two places: the mirror link
// is set before the start-up files are loaded, and stateChanged comes last, when the centre and
// the markers are in place.
void wireMapCommands()
{
    webmap_ui::TFrameGoogleMapsUi* ui = frameUi();
    if (!ui || !MainForm)
        return;
    const struct { const char* button; const char* menu; void (*fill)(QMenu*); } menus[] = {
        {"BtnGMFile", "PopupMenufile", fillFileMenu},
        {"BtnGMView", "PopupMenuView1", fillViewMenu},
        {"BtnGMControl", "PopupMenuControl", fillControlMenu},
        {"BtnGMOption", "PopupMenuOption", fillOptionMenu},
    };
    for (const auto& m : menus) {
        auto* b = MainForm->findChild<QToolButton*>(QString::fromLatin1(m.button));
        // A button that already has a menu is passed over, so creating the page a second time does
        // not build a second menu. The existing one goes on working because its actions look up
        // the current frame.
        if (!b || b->menu())
            continue;
        // the menu belongs to the window, so the button's state does not grey it
        auto* menu = new QMenu(MainForm);
        menu->setObjectName(QString::fromLatin1(m.menu));
        m.fill(menu);
        b->setMenu(menu);
        // The menu opens as soon as the button is pressed, which is why AddGmapsMenuCommands gives
        // these buttons empty commands.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setEnabled(true);
    }

    PageMirror& pm = pageMirror();
    pm.link.target = mirrorOfDrawing;
    ui->frame().mirror = &pm.link;

    // The button is looked up inside the page's frame and not on the ribbon.
    if (auto* add = ui->findChild<QPushButton*>(QStringLiteral("ButtonAddOjects"))) {
        add->setEnabled(true);
        add->setToolTip(QString());
        QObject::connect(add, &QPushButton::clicked, add, [] {
            webmap_ui::TFrameGoogleMapsUi* ui = frameUi();
            if (!ui)
                return;
            const auto& map = ui->frame().map;
            // Tested before CreadFrameDraw, so a map without markers, polylines and polygons gives
            // the warning and that call is not made.
            if (!map.Markers.Count() && !map.Polylines.Count() && !map.Polygons.Count()) {
                platform::showMessage(kCaption, QStringLiteral("Không có đổi tượng nào để nhập vào bản vẽ CAD"),
                                      platform::DialogIcon::Warning);
                return;
            }
            // This has to come before mirrorOfDrawing, which returns null when there is no drawing
            // frame with a document. If it still returns null afterwards, nothing is exported.
            CreadFrameDraw();
            if (webmap::CadMirror* m = mirrorOfDrawing())
                m->AllObjectToCad();
        });
    }
    // The page's start-up files: its default centre and its marker list.
    webmap::TFrameGoogleMaps& f = ui->frame();
    // The defaults must be loaded before MapPanTo reads them. They come from the file in which
    // ~TFGmaps saves the last position, so a page normally opens where the previous one ended.
    webmap::LoadIniCf(webmap::GetFileNameIni(), f.map.MapOptions);
    f.map.MapPanTo(f.map.MapOptions.DefaultLatitude, f.map.MapOptions.DefaultLongitude);
    const webmap::MarkerListResult r = f.LoadCSVMarkers(platform::programPath(QStringLiteral("DefaultMarkers.csv")));
    // A problem with the marker list goes into the events list and not into a message window, so
    // opening the page is not held up by it.
    if (!r.error.isEmpty())
        ui->frame().MmEvents << r.error;
    ui->stateChanged();
}

} // namespace

void AddGmapsMenuCommands(shell::PageRow& row)
{
    // the four menu buttons open their menus themselves
    for (const char* button : {"BtnGMFile", "BtnGMView", "BtnGMControl", "BtnGMOption"})
        row.commands[QString::fromLatin1(button)] = [] {};
    row.commands[QStringLiteral("BtnGMStop")] = [] {
        if (auto* ui = frameUi()) {
            // The flag is raised before EndCommand is called, so it is already set while the
            // command ends. stateChanged follows once both are done.
            ui->frame().Stop = true;
            ui->frame().EndCommand();
            ui->stateChanged();
        }
    };
    // The callback is copied here because the assignment below replaces it; calling
    // row.frameCreated from inside the new one would call itself. When AddGmapsPageCommands is the
    // caller, the copy already contains the coordinate box wiring, which therefore runs before
    // wireMapCommands.
    const std::function<void()> created = row.frameCreated;
    row.frameCreated = [created] {
        if (created)
            created();
        wireMapCommands();
    };
}
