/*
 * Builds the drawing commands as QAction objects, arranges them in popup menus and runs a command
 * by name on a drawing frame. The tables behind drawingActions() and drawingMenus() supply the
 * content, and missingReason() decides whether an action is enabled. run() finds the frame,
 * refuses unavailable commands and wraps the rest in one user change; runOnFrame() then passes the
 * name to a file method, the point and plan handlers or the CAD controller. The file methods find
 * their frame through the shared activeFrame() hook. Icons follow the skin and are set once
 * actions and menus exist.
 */
#include "drawing/ui/form_drawing.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/drawing_actions.h"
#include "drawing/ui/form_raidiem.h"
#include "drawing/ui/plan_actions.h"
#include "drawing/ui/point_actions.h"
#include "drawing/ui/frame_drawing.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/recent_files.h"
#include "platform/skin/ui/image_list.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>

using platform::skin::ImageList;

// Holds the first instance made; its constructor sets this and its destructor clears it.
TFormDrawing* FormDrawing = nullptr;

// The instance is a child of qApp, which deletes it at the end of the run, so the application
// object has to exist before the first call.
TFormDrawing& formDrawing()
{
    if (!FormDrawing)
        FormDrawing = new TFormDrawing(qApp);
    return *FormDrawing;
}

namespace {

// The pictures: a glyph of the icon theme, or a shape of our own.
const std::map<QString, QString>& glyphs()
{
    // Built once, on the first call, with action names as keys. A value that starts with `svg:`
    // carries path data; the others are theme icon names. An action without an entry simply gets
    // an empty glyph, but the names in kSubMenus::glyphOf must have one, because the constructor
    // reads them with at(), which throws on a missing key.
    static const std::map<QString, QString> g = [] {
        std::map<QString, QString> m;
        const auto add = [&m](const char* name, const char* glyph) { m[QString::fromLatin1(name)] = QString::fromLatin1(glyph); };
        add("UndoCad", "edit-undo"); add("Redocad", "edit-redo"); add("Cutcad", "edit-cut"); add("CopyClip", "edit-copy");
        add("Pastecad", "edit-paste"); add("Properties", "document-properties"); add("EraseCad", "edit-delete");
        add("CopyCad", "svg:M2 6h8v8H2zM6 2h8v8");
        add("MoveCad", "svg:M8 1v14M1 8h14M8 1l-2 2M8 1l2 2M8 15l-2-2M8 15l2-2M1 8l2-2M1 8l2 2M15 8l-2-2M15 8l-2 2");
        add("Rotate", "object-rotate-right"); add("Scale", "svg:M2 14h5V9H2zM7 9l7-7M10 2h4v4");
        add("Mirror", "object-flip-horizontal"); add("Explode", "svg:M8 8l-5-5M8 8l5-5M8 8l-5 5M8 8l5 5");
        add("Join", "svg:M2 12l5-5M9 7l5-5M6 8h4"); add("TrimCad", "edit-cut"); add("Extend", "svg:M2 8h9M11 4v8M11 8h3");
        add("Attribute", "svg:M2 3h12v10H2zM5 6h6M5 9h4"); add("BlockEditor", "svg:M2 3h12v10H2zM5 10l5-5 1 1-5 5H5z");
        add("Line", "svg:M2 14L14 2"); add("Ray", "svg:M3 13L15 1M3 13h0"); add("Constructionline", "svg:M1 15L15 1M6 10h0");
        add("Multiline", "svg:M1 11L11 1M5 15L15 5"); add("Polyline", "svg:M1 14L5 4l5 8 5-10");
        add("Polygon", "svg:M8 1l6.5 4.7-2.5 7.6H4L1.5 5.7z"); add("Ellipse", "svg:M1 8a7 4 0 1 0 14 0a7 4 0 1 0-14 0");
        add("Rectangle", "svg:M1.5 3.5h13v9h-13z"); add("Point", "svg:M8 6v4M6 8h4M7.5 8h1");
        add("CircleCenterradius", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M8 8l5-4");
        add("CircleCenterDiameter", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M2 8h12");
        add("Circle2Point", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M1 8h0M15 8h0");
        add("Circle3Point", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M8 1h0M1 8h0M15 8h0");
        for (const char* arc : {"Arc", "ArcStartCenterEnd", "ArcStartCenterAngle", "ArcStartEndAngle", "ArcStartEndDirection",
                                "ArcStartEndRadius", "ArcCenterStartEnd", "ArcCenterStartAngle"})
            add(arc, "svg:M2 13A7 7 0 0 1 14 13");
        add("Continue", "svg:M1 13A6 6 0 0 1 9 8l6 0");
        add("Spline", "svg:M1 12C4 0 8 16 15 4"); add("Text", "insert-text"); add("Mtext", "format-justify-left");
        add("Hatch", "svg:M1.5 1.5h13v13h-13zM1.5 8L8 1.5M1.5 14.5l13-13M8 14.5l6.5-6.5");
        add("InsertBlock", "insert-object"); add("InsertImage", "insert-image"); add("InsertXREF", "insert-link");
        add("CreateBlock", "svg:M2 2h12v12H2zM5 5h6v6H5z"); add("AttributeBlock", "svg:M2 2h12v12H2zM5 6h6M5 10h6");
        add("QuickLeader", "svg:M2 14l8-8h5M2 14l1-3M2 14l3-1");
        add("CenterMark", "svg:M8 2v12M2 8h12M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0");
        add("Linear", "svg:M2 4v8M14 4v8M2 8h12M2 8l2-2M2 8l2 2M14 8l-2-2M14 8l-2 2");
        add("Aligned", "svg:M2 12L12 2M4 14L14 4M3 13L13 3");
        add("Ordinate", "svg:M3 14V2M3 14h11M3 6h5M3 10h8"); add("Radius", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M8 8l5-4");
        add("Diameter", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M3 13L13 3"); add("Angular", "svg:M2 14h12M2 14L12 3M8 14a6 6 0 0 0-2-4.5");
        add("DimensionStyle", "svg:M2 5h12M2 5v4M14 5v4M3 12h10");
        add("ImageManager", "insert-image"); add("XrefManeger", "insert-link"); add("Layer", "view-dual");
        add("Layerorder", "view-list-ordered"); add("Corlor", "color-select"); add("Linetype", "svg:M1 5h3M6 5h3M11 5h4M1 11h14");
        add("Lineweight", "svg:M1 3h14M1 8h14M1 13h14"); add("Textstyle", "font-select"); add("Pointstyle", "svg:M3 3l10 10M13 3L3 13");
        add("Multilinestyle", "svg:M1 5h14M1 11h14"); add("CreatPage", "tab-new");
        add("ZoomE", "zoom-fit-best"); add("ZoomIn", "zoom-in"); add("ZoomOut", "zoom-out"); add("ZoomPrevious", "go-previous");
        add("ZoomWindow", "svg:M2 2h8v8H2zM9 9l5 5"); add("ZoomRealtime", "zoom-original"); add("Zoomselectedobject", "zoom-fit-best");
        add("Pan", "svg:M8 1v14M1 8h14"); add("PanPoint", "mark-location"); add("SelectPage", "view-paged");
        for (const char* v : {"NWIsometric", "TopPlanview", "Buttonview", "Leftview", "Rightview", "Frontview", "Backview",
                              "SWIsometric", "SEIsometric", "NEIsometric", "ViewpointPresets"})
            add(v, "svg:M8 1l6 3.5v7L8 15l-6-3.5v-7zM8 8v7M8 8l6-3.5M8 8L2 4.5");
        add("SnapNode", "svg:M4 4l8 8M12 4l-8 8M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0");
        add("SnapEndpoint", "svg:M4 4h8v8H4zM1 15L8 8"); add("SnapMidpoint", "svg:M8 3l5 9H3zM1 12h14");
        add("SnapCenter", "svg:M3 8a5 5 0 1 0 10 0a5 5 0 1 0-10 0M8 7v2"); add("SnapNearest", "svg:M3 3h10L3 13h10zM1 14L15 2");
        add("SnapIntersection", "svg:M2 2l12 12M14 2L2 14"); add("SnapPerpen", "svg:M2 14h12M6 14V3M6 10h4v4");
        add("SnapTangent", "svg:M3 9a5 5 0 1 0 10 0a5 5 0 1 0-10 0M1 4h14"); add("SnapGrip", "svg:M5 5h6v6H5z");
        add("SnapNone", "svg:M1 8a7 7 0 1 0 14 0a7 7 0 1 0-14 0M3 3l10 10"); add("SnapSettings", "preferences-system");
        add("GridSettings", "view-grid"); add("PolarTSettings", "svg:M2 14h12M2 14L11 5M8 14a6 6 0 0 0-1.8-4.2");
        for (const char* s : {"SeclectBypoint", "SelectByRectangle", "SelectByPolygon", "SelectByPolyline", "SelectByDistance",
                              "SelectbyId", "SelectByIndenfifier", "Selectbytext", "SelectByUserData", "SelectBykey"})
            add(s, "edit-select");
        add("SelectCurrentLayer", "view-list-ordered"); add("MakeRasterize", "image-x-generic"); add("Options", "preferences-system");
        add("Measuredistance", "svg:M1 11h14v3H1zM4 11v2M7 11v2M10 11v2M13 11v2");
        add("MeasureArea", "svg:M2 2h12v12H2zM2 8h12M8 2v12"); add("Calibrate", "svg:M2 14L14 2M10 2h4v4");
        add("DrawingInformation", "dialog-information"); add("Areabyinnerpoint", "svg:M2 2h12v12H2zM8 8h0");
        add("MeasureDistancealongpolyline", "svg:M1 14L5 4l5 8 5-10"); add("ConvertfontSHXfonttoVCFfont", "font-select");
        add("NewCad", "document-new"); add("OpenCad", "document-open"); add("Recent", "document-open-recent");
        add("SaveCad", "document-save"); add("SaveAScad", "document-save-as"); add("PrintCad", "document-print");
        add("PrintF", "document-print-preview"); add("PrintSetupcad", "document-page-setup");
        return m;
    }();
    return g;
}

// The representative action of a menu's drop-down button.
const char* representative(const QString& menu)
{
    static const std::map<QString, const char*> m = {
        {QStringLiteral("PopupMenuSnap"), "SnapSettings"}, {QStringLiteral("PopupMenuCircle"), "CircleCenterradius"},
        {QStringLiteral("PopupMenuARC"), "Arc"}, {QStringLiteral("PopupMenuView"), "ZoomE"},
        {QStringLiteral("PopupMenuSelect"), "SelectPage"}, {QStringLiteral("PopupMenuFormat"), "Text"},
        {QStringLiteral("PopupMenuVe"), "Polyline"}, {QStringLiteral("PopupMenuEdit"), "MoveCad"},
        {QStringLiteral("PopupMenuDimension"), "Linear"}, {QStringLiteral("PopupMenuInsert"), "InsertBlock"},
        {QStringLiteral("PopupMenuTools"), "Measuredistance"},
    };
    // A menu without an entry gives null, which menuImageIndex() turns into -1.
    const auto it = m.find(menu);
    return it == m.end() ? nullptr : it->second;
}

// The submenus and their images (standard, light).
struct SubMenu {
    // The key that a menu's entry list gives after `>`. It must match exactly, or no submenu is
    // opened and the entries that follow stay in the menu that was being filled.
    const char* name;
    const char* caption;
    // Indexes in the Drawing image list. The constructor keeps both on the submenu as properties,
    // so a later skin change can pick either one.
    int image, light;
    // An action name, not a glyph: it is looked up in glyphs().
    const char* glyphOf;
};
// Taking the first row: the entry `>D1` opens a submenu titled "Đường tròn" with image 163, or 65
// under a light skin, and both indexes get the glyph of CircleCenterradius.
const SubMenu kSubMenus[] = {
    {"D1", "Đường tròn", 163, 65, "CircleCenterradius"},
    {"C1", "Cung tròn", 164, 2, "Arc"},
    {"V1", "Xem 3D", 140, 140, "NWIsometric"},
    {"DD", "Đổi điểm", 169, 64, "Point"},
    {"XD", "Xoay điểm", 194, 33, "Rotate"},
    {"TL1", "Thay đổi tỷ lệ điểm Softdesk", 195, 34, "Scale"},
    {"TL2", "Thay đổi tỷ lệ chèn điểm Brelko", 195, 34, "Scale"},
    {"TL3", "Thay đổi điểm tim tuyến", 195, 34, "Scale"},
    {"TL4", "Thay đổi điểm khống chế", 195, 34, "Scale"},
    {"TL5", "Thay đổi tỷ lệ điểm GPMB, Đỉnh tuyến", 195, 34, "Scale"},
    {"NH", "Thay đổi điểm", 150, 50, "Point"},
    {"J1", "Nối điểm Softdesk", 146, 46, "Polyline"},
    {"J2", "Nối điểm Brelko", 146, 46, "Polyline"},
    {"J3", "Nối điểm tim tuyến", 146, 46, "Polyline"},
    {"BD", "Bình đồ", 149, 49, "Rectangle"},
    {"BM", "Bề mặt", 147, 47, "Hatch"},
    {"TU", "Tuyến đường", 146, 46, "Polyline"},
    {"TN", "Ứng dụng TDTN", 146, 46, "Line"},
    {"TD", "Thêm điểm", 150, 50, "Point"},
    {"RC", "Rải cọc", 150, 50, "Point"},
    {"X1", "Xuất điểm Softdesk", 150, 50, "Point"},
    {"X2", "Xuất điểm Brelko", 150, 50, "Point"},
    {"X3", "Xuất điểm tim tuyến", 150, 50, "Point"},
    {"X4", "Xuất điểm khống chế", 150, 50, "Point"},
    {"X5", "Xuất text số", 150, 50, "Point"},
    {"DT", "Đối tượng độ có độ cao thành điểm", 209, 46, "Point"},
};

} // namespace

// Returned by reference, so the hook can be assigned as well as called. It starts empty, and
// calling an empty std::function throws, so users test it first. runOnFrame() replaces it for the
// length of a file command.
std::function<TFrameDrawing*()>& TFormDrawing::activeFrame()
{
    static std::function<TFrameDrawing*()> f;
    return f;
}

// When set, this takes the place of the built-in list in RecentExecute(). It receives the recent
// files and answers the chosen one, or an empty string for none.
std::function<QString(const QStringList&)>& TFormDrawing::recentDialog()
{
    static std::function<QString(const QStringList&)> f;
    return f;
}

TFormDrawing::TFormDrawing(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FormDrawing"));
    // An instance made directly, not through formDrawing(), also becomes the shared one if it is
    // the first.
    if (!FormDrawing)
        FormDrawing = this;
    for (const DrawingAction& d : drawingActions()) {
        const QString name = QString::fromLatin1(d.name);
        auto* a = new QAction(drawingActionCaption(d), this);
        a->setObjectName(name);
        a->setProperty("category", QString::fromLatin1(d.category));
        a->setProperty("command", d.command);
        a->setProperty("imageList", QStringLiteral("Drawing"));
        if (*d.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        // A command that cannot run stays in its menus, disabled, with the reason passed on to its
        // tip.
        const QString why = missingReason(name);
        a->setToolTip(drawingActionTip(d, why));
        a->setEnabled(why.isEmpty());
        // The same glyph is registered under the standard and the light index, so the action has
        // its picture whichever set the skin selects.
        const QString glyph = glyphs().count(name) ? glyphs().at(name) : QString();
        platform::skin::setImageGlyph(ImageList::Drawing, d.image, glyph);
        platform::skin::setImageGlyph(ImageList::Drawing, d.lightImage, glyph);
        actions_[name] = a;
    }
    for (const SubMenu& s : kSubMenus) {
        const QString glyph = glyphs().at(QString::fromLatin1(s.glyphOf));
        platform::skin::setImageGlyph(ImageList::Drawing, s.image, glyph);
        platform::skin::setImageGlyph(ImageList::Drawing, s.light, glyph);
    }
    for (const DrawingMenu& m : drawingMenus()) {
        // Made without a parent, because a QMenu can be the child of a widget only and this object
        // is a plain QObject. The destructor therefore has to delete it.
        auto* menu = new QMenu;
        menu->setObjectName(QString::fromLatin1(m.name));
        menu->setTitle(QString::fromUtf8(m.caption));
        menu->setToolTipsVisible(true);
        // `into` is the menu that receives the next entry. The entries `>C1`, `Arc`, `<`, `-` put
        // Arc in the submenu and the separator in the top menu after it. A submenu is added to
        // `menu`, not to `into`, so a second `>` without `<` opens a sibling and nesting stops at
        // one level.
        QMenu* into = menu;
        for (const QString& entry : m.entries) {
            if (entry == QLatin1String("-")) {
                into->addSeparator();
            } else if (entry.startsWith(QLatin1Char('>'))) {
                const QString sub = entry.mid(1);
                for (const SubMenu& s : kSubMenus)
                    if (sub == QLatin1String(s.name)) {
                        into = menu->addMenu(QString::fromUtf8(s.caption));
                        into->setToolTipsVisible(true);
                        // The top menu's name is appended to keep object names apart when two
                        // menus use the same submenu: `D1` inside PopupMenuVe becomes
                        // `D1_PopupMenuVe`.
                        into->setObjectName(sub + QLatin1Char('_') + menu->objectName());
                        into->menuAction()->setObjectName(QString());
                        into->setProperty("imageIndex", s.image);
                        into->setProperty("lightImage", s.light);
                    }
            } else if (entry == QLatin1String("<")) {
                into = menu;
            } else if (QAction* a = action(entry)) {
                // The menus share the one QAction, so enabling it or changing its icon shows
                // wherever it is listed. A name without an action is passed over silently.
                into->addAction(a);
            }
        }
        menus_[menu->objectName()] = menu;
    }
    drawing::toolState().ToolChainPending = false;
    // Has to come after both loops: it walks actions_ and menus_ and reads the image properties
    // stored on the submenus. The empty name stands for no skin chosen yet.
    SetIConAction(QString());
}

TFormDrawing::~TFormDrawing()
{
    // The actions are children of this object and are deleted by the QObject destructor after this
    // body. Menus without a parent have no other owner, so they are deleted here together with
    // their submenus; a menu that was given a parent is left to it.
    for (auto& [name, m] : menus_)
        if (!m->parent())
            delete m;
    if (FormDrawing == this)
        FormDrawing = nullptr;
}

// Gives null for an unknown name; the menu loop and run() rely on that.
QAction* TFormDrawing::action(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TFormDrawing::menu(const QString& name) const
{
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// Lists the top menus only; the submenus are reached as their children. The pointers remain owned
// as before, so the caller must not delete them.
QList<QMenu*> TFormDrawing::menus() const
{
    QList<QMenu*> out;
    for (const auto& [name, m] : menus_)
        out << m;
    return out;
}

// The first reason found wins: an unknown name, then the reason written in the action table, then
// one from the plan actions, then a CAD command that the controller does not have. Command 0 skips
// the last test, so an action without a controller command is not refused for that. An empty
// string means available.
QString TFormDrawing::missingReason(const QString& name)
{
    const DrawingAction* d = drawingAction(name);
    if (!d)
        return QStringLiteral("Không có lệnh này");
    if (*d->missing)
        return QString::fromUtf8(d->missing);
    if (QString why = PlanActionMissing(name); !why.isEmpty())
        return why;
    if (d->command != 0 && !platform::cad::CadController::isBuilt(d->command))
        return QStringLiteral("Bộ vẽ của chương trình chưa có lệnh này");
    return {};
}

bool TFormDrawing::available(const QString& name) { return missingReason(name).isEmpty(); }

void TFormDrawing::refreshAvailability()
{
    // The constructor asks for the reasons once, so this must run again when an answer of
    // missingReason() may have changed. drawingAction(name) is used without a null test because
    // the names in actions_ come from the action table.
    for (const auto& [name, a] : actions_) {
        const QString why = missingReason(name);
        a->setToolTip(drawingActionTip(*drawingAction(name), why));
        a->setEnabled(why.isEmpty());
    }
}

// Without a `frame` the active one is used. With a frame, true means that the command was handed
// over, not that it succeeded; a refused command gives false.
bool TFormDrawing::run(const QString& name, TFrameDrawing* frame)
{
    if (!frame && activeFrame())
        frame = activeFrame()();
    // With no drawing at hand, just the commands that need none can run. The point file handler is
    // asked first, and the plan handler only if that one declines.
    if (!frame)
        return available(name) && (RunPointFileCommand(name) || RunPlanActionWithoutDrawing(name));
    // Tested here as well as on the action, because a disabled QAction does not stop a call by
    // name such as the one in PrintCadExecute(). The reason goes to the frame's prompt, after the
    // action's caption where there is one.
    const QString why = missingReason(name);
    if (!why.isEmpty()) {
        frame->showPrompt(action(name) ? action(name)->text() + QStringLiteral(": ") + why : why);
        return false;
    }
    frame->beginUserChange();
    // The destructor ends the user change on every way out, an exception included, so
    // beginUserChange() and endUserChange() stay paired.
    struct End {
        TFrameDrawing* f;
        ~End() { f->endUserChange(); }
    } end{frame};
    runOnFrame(name, *frame);
    return true;
}

void TFormDrawing::runOnFrame(const QString& name, TFrameDrawing& frame)
{
    // The file methods take no frame but ask activeFrame(). For the length of the call the hook
    // answers `frame`, so a command started on a frame other than the active one works on the
    // right drawing. Back restores the earlier hook even after an exception, and so the captured
    // reference does not outlive the frame argument.
    const auto file = [&](void (TFormDrawing::*op)()) {
        const auto previous = activeFrame();
        activeFrame() = [&frame] { return &frame; };
        struct Back {
            std::function<TFrameDrawing*()> p;
            ~Back() { TFormDrawing::activeFrame() = p; }
        } back{previous};
        (this->*op)();
    };
    if (name == QLatin1String("NewCad")) return file(&TFormDrawing::NewCadExecute);
    if (name == QLatin1String("OpenCad")) return file(&TFormDrawing::OpenCadExecute);
    if (name == QLatin1String("Recent")) return file(&TFormDrawing::RecentExecute);
    if (name == QLatin1String("SaveCad")) return file(&TFormDrawing::SaveCadExecute);
    if (name == QLatin1String("SaveAScad")) return file(&TFormDrawing::SaveAScadExecute);
    if (name == QLatin1String("PrintSetupcad")) return file(&TFormDrawing::PrintSetupcadExecute);
    // Each handler answers true when it took the name, which ends the search. What is left over
    // goes to the CAD controller.
    if (RunPointFileCommand(name) || RunPointAction(name, frame) || RunPlanAction(name, frame))
        return;
    platform::cad::CadController& c = *frame.controller();
    // Caught before the general case, because the tool mode has to be 0 by the time the controller
    // starts point input.
    if (name == QLatin1String("Point")) {
        drawing::toolState().DrawingToolMode = 0;
        c.Execute(platform::cad::CmdPointInput);
        return;
    }
    // run() has already turned away names without a table entry, so the pointer is not null here.
    c.Execute(drawingAction(name)->command);
}

// ---- file commands ----

void TFormDrawing::NewCadExecute()
{
    // An unset hook and a hook that answers null are treated alike: the command ends quietly.
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    f->showDrawing(true);
    // Must precede MakeNewDrawing(), while the current drawing is still there to be checked.
    f->CheckFileDrawing();
    f->MakeNewDrawing();
}

void TFormDrawing::OpenCadExecute()
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    f->showDrawing(true);
    f->CheckFileDrawing();
    f->OpenCAD1();
}

void TFormDrawing::RecentExecute()
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    f->showDrawing(true);
    const QStringList files = TFrameDrawing::recentFiles().files();
    QString chosen;
    // The hook is called even with an empty list and decides for itself what to show; the built-in
    // list returns at once when it has nothing to offer.
    if (recentDialog()) {
        chosen = recentDialog()(files);
    } else {
        if (files.isEmpty())
            return;
        bool ok = false;
        chosen = QInputDialog::getItem(nullptr, QStringLiteral("Mở tệp gần đây"), QStringLiteral("Tệp bản vẽ:"), files, 0,
                                       false, &ok);
        // On Cancel getItem() still returns the entry it started with, so `ok` has to decide;
        // otherwise cancelling would open the first file.
        if (!ok)
            chosen.clear();
    }
    if (chosen.isEmpty())
        return;
    // Unsaved changes are asked about first, as for New and Open.
    f->CheckFileDrawing();
    f->OpenFile(chosen);
}

void TFormDrawing::SaveCadExecute()
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    // An empty name or plain `Drawing.dwg` counts as not yet named and leads to Save As. The
    // comparison is exact, so a path such as `plans/Drawing.dwg` is saved in place.
    if (f->FileNameDWG.isEmpty() || f->FileNameDWG == QLatin1String("Drawing.dwg"))
        f->SaveASVeCAD1();
    else
        f->SaveTo(f->FileNameDWG);
}

void TFormDrawing::SaveAScadExecute()
{
    if (TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr)
        f->SaveASVeCAD1();
}

// Both print commands go through run(), which gives them the availability test and the user
// change. runOnFrame() has no file branch for either name, so they pass on to the handlers or the
// controller.
void TFormDrawing::PrintCadExecute() { run(QStringLiteral("PrintCad")); }
void TFormDrawing::PrintFExecute() { run(QStringLiteral("PrintF")); }

void TFormDrawing::PrintSetupcadExecute()
{
    if (TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr)
        f->controller()->Execute(platform::cad::CmdPrint);
}

// ---- icons ----

int TFormDrawing::imageIndex(const QString& name) const
{
    const DrawingAction* d = drawingAction(name);
    if (!d)
        return -1;
    // An action without a light picture keeps its standard one under a light skin, which is why
    // lightSet is tested along with light_. An unknown name gave -1 above.
    return light_ && d->lightSet ? d->lightImage : d->image;
}

int TFormDrawing::menuImageIndex(const QString& menuName) const
{
    // A drop-down button borrows the picture of one of its actions: PopupMenuCircle shows that of
    // CircleCenterradius, in the light or standard form now in use.
    const char* a = representative(menuName);
    return a ? imageIndex(QString::fromLatin1(a)) : -1;
}

void TFormDrawing::SetIConAction(const QString& skinName)
{
    // Set before the loops, because imageIndex() reads light_ to choose between the two pictures.
    light_ = takesLightIcons(skinName);
    const auto set = light_ ? platform::skin::IconSet::LightSkin : platform::skin::IconSet::Standard;
    for (const auto& [name, a] : actions_) {
        const int index = imageIndex(name);
        a->setProperty("imageIndex", index);
        a->setIcon(platform::skin::listIcon(ImageList::Drawing, index, set));
    }
    for (const auto& [name, m] : menus_)
        for (QMenu* sub : m->findChildren<QMenu*>()) {
            // Both indexes were stored when the submenu was built, so changing the skin back and
            // forth needs no search in kSubMenus. A submenu without the property keeps the icon it
            // has.
            const QVariant image = sub->property(light_ ? "lightImage" : "imageIndex");
            if (image.isValid())
                sub->setIcon(platform::skin::listIcon(ImageList::Drawing, image.toInt(), set));
        }
}
