// The two programs' real windows as a user meets them on a 1366x768 screen
// (run at scale 1 and 1.5): every action, menu, tool tip, button and dialog
// text reads Vietnamese, and every dialog form fits the screen with its
// buttons in reach and apart.

#include "shell/assembly.h"
#include "shell/main_form.h"

#include "companion/ui/fmain.h"
#include "drawing/ui/form_add.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/form_raidiem.h"
#include "drawing/ui/plan_dialogs.h"
#include "drawing/ui/point_actions.h"
#include "drawing/ui/point_forms.h"
#include "drawtools/ui/card_dialog.h"
#include "drawtools/ui/kml_form.h"
#include "datum/ui/form_symbol.h"
#include "gnss/import/ui/form_change_time_rinex.h"
#include "gnss/import/ui/form_nhap_kt_truc.h"
#include "gnss/page/form_xyh_to_gps.h"
#include "gnss/report/ui/form_bientap_gps.h"
#include "mapsheets/ui/taokhung_form.h"
#include "monitoring/ui/form_ve_bd_lun.h"
#include "monitoring/ui/form_ve_cdn.h"
#include "network/levelling/ui/form_sdmb.h"
#include "network/levelling/ui/form_sdtc.h"
#include "network/plane/ui/form_caichinh.h"
#include "network/plane/ui/form_dat_chitieu_luoi_mb.h"
#include "network/plane/ui/form_kieu_nha.h"
#include "network/plane/ui/form_tinhnguoc_bsmb.h"
#include "network/plane/ui/form_tylebs.h"
#include "profile/drawing/ui/form_tstdtn.h"
#include "profile/editor/ui/option_ad_tdoc.h"
#include "route/alignment/ui/form_dcc2ytc.h"
#include "route/alignment/ui/form_tdtd2b.h"
#include "route/setup/ui/form_get_layer_line3d.h"
#include "route/setup/ui/form_option_rai_tn.h"
#include "route/setup/ui/form_thiet_lap_tuyen.h"
#include "shell/form_set_default_printer.h"
#include "shell/frame_gmaps.h"
#include "shell/services/page_frames.h"
#include "terrain/ui/surface_forms.h"
#include "webmap/ui/frame_google_maps_ui.h"

#include "platform/core/dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace companion_ui;
using namespace drawtools_ui;
using namespace gnss_import_ui;
using namespace profile_drawing_ui;
using namespace route_alignment_ui;
using namespace webmap_ui;

namespace {

// Words a Vietnamese text may hold that are no Vietnamese words and have no
// Vietnamese for them: formats, systems, units and makers' names.
const std::set<QString> kNames = {
    // formats, systems and programs
    "dxf", "dwg", "kml", "kmz", "gpx", "pdf", "rtf", "txt", "csv", "xls", "xlsx", "xyz", "png", "jpeg", "jpg",
    "tiff", "tif", "bmp", "html", "htm", "xml", "ini", "dat", "rinex", "vn", "hn", "wgs", "utm", "gauss", "gps",
    "gnss", "ratio", "pdop", "tin", "cad", "shx", "mtext", "pline", "polyline", "line", "block", "text", "google",
    "earth", "maps", "garmin", "android", "brelko", "vostel", "softdesk", "autocad", "excel", "word", "geotools",
    "helmert", "english", "enter",
    // units, axes and the letters of parameters (DX, RZ, 1/f, b=, ms=, HC, HQC, Px, F9, A0, 3D)
    "m", "mm", "cm", "km", "px", "x", "y", "z", "h", "n", "e", "b", "l", "f", "k", "d", "ms", "dx", "dy", "dz",
    "rx", "ry", "rz", "hc", "hqc", "htb", "tl", "a",
    // the letter case and colour buttons of the report editor
    "aa", "ab", "bg",
};
// Vietnamese words of the program's texts written without marks.
const std::set<QString> kPlainWords = {
    "tia", "in", "nhanh", "xoay", "ban", "bang", "cao", "chi", "con", "cong", "gian", "giao", "tim", "tam",
    "sai", "so", "mau", "xem", "hai", "theo", "lam", "tinh", "chia", "khung", "bao", "thanh", "van", "tuyen",
    "trang", "web", "ghi", "to", "sang", "ngang", "thang", "mia", "chu", "vi", "ghim", "thoi"};

// A text that reads Vietnamese: a letter of the Vietnamese alphabet outside
// ASCII, or only names, units, numbers and marks.
bool readsVietnamese(QString text)
{
    text.remove(QLatin1Char('&'));
    // file masks and file names ("*.dxf", "Document.rtf")
    static const QRegularExpression files(QStringLiteral("[\\w*]+\\.\\w{2,5}\\b"));
    text.remove(files);
    for (QChar c : text)
        if (c.unicode() > 0x7f && c.isLetter())
            return true;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto m = word.globalMatch(text); m.hasNext();) {
        const QString w = m.next().captured().toLower();
        if (!kNames.count(w) && !kPlainWords.count(w))
            return false;
    }
    return true;
}

// Every text a user reads on `w` and its children: window titles, actions
// and their tool tips, menus, buttons, labels, group boxes and tabs.
void collectTexts(QWidget* w, const QString& where, QStringList& english, std::set<const QObject*>& seen)
{
    if (!seen.insert(w).second)
        return;
    const auto check = [&](const QString& text, const QString& what) {
        if (!text.trimmed().isEmpty() && !readsVietnamese(text))
            english << where + QStringLiteral(": ") + what + QStringLiteral(" \"") + text + QLatin1Char('"');
    };
    check(w->windowTitle(), QStringLiteral("tiêu đề"));
    QList<QAction*> actions = w->findChildren<QAction*>();
    QList<QWidget*> widgets = w->findChildren<QWidget*>();
    widgets << w;
    for (QWidget* c : widgets) {
        if (c != w && !c->isVisibleTo(w) && !qobject_cast<QMenu*>(c))
            continue;   // shown by the program only with a text of its own
        actions << c->actions();
        check(c->toolTip(), c->objectName() + QStringLiteral(" gợi ý"));
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            check(b->text(), b->objectName());
        else if (auto* l = qobject_cast<QLabel*>(c))
            check(l->text(), l->objectName());
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            check(g->title(), g->objectName());
        else if (auto* m = qobject_cast<QMenu*>(c))
            check(m->title(), m->objectName());
        else if (auto* t = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < t->count(); ++i)
                check(t->tabText(i), t->objectName() + QStringLiteral(" thẻ"));
    }
    for (QAction* a : actions) {
        if (!seen.insert(a).second || a->isSeparator())
            continue;
        check(a->text(), a->objectName());
        if (a->toolTip() != a->text())
            check(a->toolTip(), a->objectName() + QStringLiteral(" gợi ý"));
        if (QMenu* m = a->menu())
            collectTexts(m, where, english, seen);
    }
}

// The on-demand forms, each made as the command that opens it makes it.
struct Form {
    const char* name;
    std::function<QWidget*(QWidget* owner)> make;
};

template <class T>
Form form(const char* name)
{
    return {name, [](QWidget* owner) -> QWidget* { return new T(owner); }};
}

const Form kForms[] = {
    form<TTSTDTN>("TTSTDTN"),
    form<TFormThietLapTuyen>("TFormThietLapTuyen"),
    form<TFCADtoKML>("TFCADtoKML"),
    form<TFormVeBDLun>("TFormVeBDLun"),
    form<TFormVeCDN>("TFormVeCDN"),
    form<TFTaokhungBando>("TFTaokhungBando"),
    form<TFTaoGhichudiem>("TFTaoGhichudiem"),
    form<TFormtdtd2b>("TFormtdtd2b"),
    form<TDCC2YTC>("TDCC2YTC"),
    form<TFOpitonRaiTN>("TFOpitonRaiTN"),
    form<TFGetLayerLine3D>("TFGetLayerLine3D"),
    form<TFOptionAdTDoc>("TFOptionAdTDoc"),
    form<TFormSDMB>("TFormSDMB"),
    form<TFormSdtc>("TFormSdtc"),
    form<TFormDatChitieuLuoiMB>("TFormDatChitieuLuoiMB"),
    form<TFTinhnguocBSMB>("TFTinhnguocBSMB"),
    form<TFCaichinh>("TFCaichinh"),
    form<TTylebs>("TTylebs"),
    form<TFKieuNha>("TFKieuNha"),
    form<TFormXYHtoGPS>("TFormXYHtoGPS"),
    form<TFormBientapGPS>("TFormBientapGPS"),
    form<TFormTieuchuanGPS>("TFormTieuchuanGPS"),
    form<TFormChangeTimeRinex>("TFormChangeTimeRinex"),
    form<TFormNhapKTtruc>("TFormNhapKTtruc"),
    form<TFormSetDefaulPrinter>("TFormSetDefaulPrinter"),
    form<TFormAddPointAuto>("TFormAddPointAuto"),
    form<TFViewBlock>("TFViewBlock"),
    form<TFRaidiem>("TFRaidiem"),
    form<TForm1>("TForm1"),
    form<TForm2>("TForm2"),
    form<TForm3>("TForm3"),
    form<TFormAdd>("TFormAdd"),
    form<TFormSetTL>("TFormSetTL"),
    form<TFormSetTLK>("TFormSetTLK"),
    form<TFormSymbol>("TFormSymbol"),
    form<TFThietlapmaudocaobemat>("TFThietlapmaudocaobemat"),
    form<TContSet>("TContSet"),
};

bool isForm(const QWidget* w)
{
    return w->isWindow() && !qobject_cast<const QMenu*>(w) && w->windowType() != Qt::ToolTip
        && w->windowType() != Qt::Popup && w->windowType() != Qt::Desktop;
}

struct ProgramWindows : ::testing::Test {
    static inline QTemporaryDir* dir = nullptr;
    static inline TMainForm* brelko = nullptr;
    static inline TFMain* vostel = nullptr;
    static inline TFrameGoogleMapsUi* map = nullptr;
    static inline std::vector<QWidget*>* made = nullptr;
    static inline platform::ScriptedDialogs* dialogs = nullptr;

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        dialogs = new platform::ScriptedDialogs;
        TMainFormOptions o;
        o.settingsFile = dir->filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        brelko = new TMainForm(o);
        brelko->show();
        vostel = new TFMain(QStringList());
        vostel->show();
        map = new TFrameGoogleMapsUi;
        made = new std::vector<QWidget*>;
        for (const Form& f : kForms) {
            QWidget* w = f.make(brelko);
            w->setProperty("formName", QString::fromLatin1(f.name));
            made->push_back(w);
        }
        QTest::qWait(50);
    }
    static void TearDownTestSuite()
    {
        for (QWidget* w : *made)
            delete w;
        delete made;
        delete map;
        delete vostel;
        for (int i = 0; i < 16; ++i)
            dialogs->queue(platform::DialogAnswer::No);
        delete brelko;
        delete dialogs;
        delete dir;
    }
    // The dialog forms and tool windows: those made at start-up, the map
    // page's and the on-demand ones.
    static QList<QWidget*> forms()
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (isForm(w) && w != brelko && w != vostel && !qobject_cast<QMainWindow*>(w))
                out << w;
        return out;
    }
    static QString nameOf(const QWidget* w)
    {
        const QString n = w->property("formName").toString();
        return n.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
                           : n;
    }
};

TEST_F(ProgramWindows, EveryTextAUserReadsIsVietnamese)
{
    QStringList english;
    std::set<const QObject*> seen;
    collectTexts(brelko, QStringLiteral("Brelko"), english, seen);
    collectTexts(vostel, QStringLiteral("Vostel"), english, seen);
    for (QWidget* w : forms())
        collectTexts(w, nameOf(w), english, seen);
    // the menus the windows share: the drawing page's, the grids' pop-ups
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w))
            collectTexts(m, QStringLiteral("thực đơn ") + m->objectName(), english, seen);
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << "\n" << english.join(QLatin1Char('\n')).toStdString();
}

// The map page's zoom level stands whole in its status field.
TEST_F(ProgramWindows, TheMapZoomStandsWholeInItsStatusField)
{
    QLabel* zoom = brelko->StatusPanel(5);
    ASSERT_NE(zoom, nullptr);
    zoom->setText(QStringLiteral("Zoom=16"));
    EXPECT_LE(zoom->fontMetrics().horizontalAdvance(zoom->text()), zoom->contentsRect().width());
}

// On the small screen, maximised (at scale 1.5 too): the conversion page and
// the map page need no scrolling, the conversion's heading, the captions of its
// parameter groups and the map grid's buttons stand whole, and the map takes
// at least half of its tab.
TEST_F(ProgramWindows, TheConversionAndMapPagesFitTheSmallScreen)
{
    brelko->showMaximized();
    QTest::qWait(100);
    auto* pages = brelko->findChild<QTabWidget*>(QStringLiteral("sPageControl1"));
    auto* scroll = brelko->findChild<QScrollArea*>(QStringLiteral("FrameScroll"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(scroll, nullptr);
    const auto show = [&](const QString& caption) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
        QTest::qWait(100);
        return pages->tabText(pages->currentIndex()) == caption;
    };
    const auto fits = [&](const char* page) {
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
            << page << " is wider than the window by " << scroll->horizontalScrollBar()->maximum() << " px";
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0)
            << page << " is taller than the window by " << scroll->verticalScrollBar()->maximum() << " px";
    };

    ASSERT_TRUE(show(QStringLiteral("Chuyển tọa độ")));
    fits("the conversion page");
    // the heading of the two systems, over the grid, reads whole
    auto* heading = brelko->findChild<QLabel*>(QStringLiteral("LabelGridToado"));
    EXPECT_NE(heading, nullptr);
    if (heading) {
        EXPECT_TRUE(heading->isVisible());
        EXPECT_TRUE(heading->text().contains(QStringLiteral("→")));
        EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
        EXPECT_LE(heading->mapTo(scroll->viewport(), QPoint(heading->width(), 0)).x(), scroll->viewport()->width());
    }
    // each group of parameters shows its captions whole
    auto* groups = brelko->findChild<QStackedWidget*>(QStringLiteral("StackThamso"));
    ASSERT_NE(groups, nullptr);
    const int front = groups->currentIndex();
    for (int i = 0; i < groups->count(); ++i) {
        groups->setCurrentIndex(i);
        QTest::qWait(20);
        for (QWidget* c : groups->currentWidget()->findChildren<QWidget*>()) {
            auto* l = qobject_cast<QLabel*>(c);
            auto* b = qobject_cast<QAbstractButton*>(c);
            if (!c->isVisible() || (!l && !b))
                continue;
            if (l && l->wordWrap())
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << c->objectName().toStdString();
            else
                EXPECT_GE(c->width(), c->sizeHint().width()) << c->objectName().toStdString();
        }
    }
    groups->setCurrentIndex(front);

    ASSERT_TRUE(show(QStringLiteral("Google maps")));
    auto* maps = qobject_cast<TFGmaps*>(FGmaps);
    ASSERT_NE(maps, nullptr);
    maps->selectTab(0);
    QTest::qWait(100);
    fits("the map page");
    QWidget* map = maps->TabGM()->findChild<QWidget*>(QStringLiteral("WebGMaps1"));
    ASSERT_NE(map, nullptr);
    const auto seen = [&](const QWidget* w) {
        return (QRect(w->mapTo(scroll->viewport(), QPoint()), w->size()) & scroll->viewport()->rect()).height();
    };
    EXPECT_GE(seen(map), seen(maps->TabGM()) / 2)
        << "the map shows " << seen(map) << " px of the tab's " << seen(maps->TabGM());
    // every button and caption of the grid's rows stands whole inside the page
    for (QWidget* c : maps->TabGM()->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->parentWidget()->objectName() != QStringLiteral("GBoxGrid"))
            continue;
        const QRect at(c->mapTo(maps->TabGM(), QPoint()), c->size());
        EXPECT_TRUE(maps->TabGM()->rect().contains(at)) << c->objectName().toStdString();
        auto* b = qobject_cast<QAbstractButton*>(c);
        if ((b && !b->text().isEmpty()) || qobject_cast<QLabel*>(c)) {
            EXPECT_GE(c->width(), c->sizeHint().width()) << c->objectName().toStdString();
        }
    }
    brelko->showNormal();
}

// Shown on the small screen, a form lies inside the screen's free area, and
// each button is inside the form or on the scrolled page of a scroll area
// that is; no two buttons of it lie over each other.
TEST_F(ProgramWindows, EveryFormFitsTheScreenWithItsButtonsInReach)
{
    QStringList faults;
    for (QWidget* w : forms()) {
        const QString name = nameOf(w);
        const bool wasVisible = w->isVisible();
        w->show();
        QTest::qWait(5);
        const QRect area = w->screen()->availableGeometry();
        if (!area.contains(w->frameGeometry()))
            faults << name + QStringLiteral(": %1x%2 tại %3,%4").arg(w->frameGeometry().width())
                                 .arg(w->frameGeometry().height()).arg(w->frameGeometry().x()).arg(w->frameGeometry().y());
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(w) && b->window() == w && !qobject_cast<QScrollArea*>(b->parentWidget()))
                buttons << b;
        const auto scrolled = [w](const QWidget* b) {
            for (const QWidget* p = b->parentWidget(); p && p != w; p = p->parentWidget())
                if (auto* a = qobject_cast<const QScrollArea*>(p))
                    if (a->widget() && a->widget()->isAncestorOf(b))
                        return w->rect().contains(QRect(a->mapTo(w, QPoint()), a->size()));
            return false;
        };
        const auto areaOf = [w](const QWidget* b) -> const QWidget* {
            for (const QWidget* p = b->parentWidget(); p && p != w; p = p->parentWidget())
                if (qobject_cast<const QScrollArea*>(p))
                    return p;
            return nullptr;
        };
        for (QAbstractButton* b : buttons) {
            const QRect at(b->mapTo(w, QPoint()), b->size());
            if (!w->rect().contains(at) && !scrolled(b))
                faults << name + QStringLiteral(": nút ") + b->objectName() + QStringLiteral(" ngoài cửa sổ")
                              + QStringLiteral(" (%1,%2 %3x%4 trong %5x%6)").arg(at.x()).arg(at.y()).arg(at.width())
                                    .arg(at.height()).arg(w->width()).arg(w->height());
        }
        for (int i = 0; i < buttons.size(); ++i)
            for (int j = i + 1; j < buttons.size(); ++j) {
                const QRect a(buttons[i]->mapTo(w, QPoint()), buttons[i]->size());
                const QRect b(buttons[j]->mapTo(w, QPoint()), buttons[j]->size());
                // a button on a scrolled page is clipped by the page's view, not over one beside it
                if (a.intersects(b) && areaOf(buttons[i]) == areaOf(buttons[j])
                    && !buttons[i]->isAncestorOf(buttons[j]) && !buttons[j]->isAncestorOf(buttons[i]))
                    faults << name + QStringLiteral(": nút ") + buttons[i]->objectName() + QStringLiteral(" đè lên ")
                                  + buttons[j]->objectName();
            }
        if (!wasVisible)
            w->hide();
    }
    EXPECT_TRUE(faults.isEmpty()) << "màn hình " << qApp->primaryScreen()->size().width() << "x"
                                  << qApp->primaryScreen()->size().height() << "\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}


// On the small screen, maximised (at scale 1.5 too): the page tabs stand
// whole without scrolling, and the plane network page needs no sideways
// scrolling, its project name whole in its box.
TEST_F(ProgramWindows, ThePageTabsAndThePlanePageFitTheSmallScreen)
{
    brelko->showMaximized();
    QTest::qWait(100);
    auto* pages = brelko->findChild<QTabWidget*>(QStringLiteral("sPageControl1"));
    ASSERT_NE(pages, nullptr);
    QTabBar* bar = pages->tabBar();
    int tabs = 0;
    for (int i = 0; i < bar->count(); ++i)
        tabs += bar->tabRect(i).width();
    EXPECT_LE(tabs, bar->width()) << "the tabs need " << tabs << " px of " << bar->width();
    for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << "the tab bar scrolls";
    // what the tabs read stays readable: no smaller than three quarters of the window's text
    EXPECT_GE(bar->font().pointSizeF(), 0.75 * pages->font().pointSizeF() - 0.01);

    auto* scroll = brelko->findChild<QScrollArea*>(QStringLiteral("FrameScroll"));
    ASSERT_NE(scroll, nullptr);
    pages->setCurrentIndex(3);
    QTest::qWait(100);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the plane page is wider than the window by "
                                                           << scroll->horizontalScrollBar()->maximum() << " px";
    auto* name = brelko->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(name, nullptr);
    EXPECT_GE(name->contentsRect().width(), name->fontMetrics().horizontalAdvance(name->text()));
    brelko->showNormal();
}

} // namespace

// The screen is a 1366x768 one whatever the machine has; the scale comes
// from QT_SCALE_FACTOR as the user's desktop gives it.
int main(int argc, char** argv)
{
    QTemporaryDir screens;
    const QString config = screens.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0, "width": 1366,
                    "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    shell::prepareApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
