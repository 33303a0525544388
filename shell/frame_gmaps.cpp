/*
 * Builds the map page of the main window, with the web map on one tab and the drawing on the
 * other, and connects it to the ribbon. A TFGmaps owns a TMapControl, by default the web map's own
 * frame, and puts its widget on the first tab. Ribbon commands look that frame up through the
 * global FGmaps whenever they run, so they do nothing while no such page exists. The coordinate
 * boxes work both ways: a choice is written into the map's settings, and callbacks installed once
 * the page is created write the map's values back into the boxes.
 */
#include "frame_gmaps.h"

#include "datum/zones.h"
#include "shell/main_form.h"
#include "shell/pages.h"
#include "shell/services/page_frames.h"
#include "webmap/map_files.h"
#include "webmap/ui/map_windows.h"
#include "webmap/ui/frame_google_maps_ui.h"

#include <QAction>
#include <QComboBox>
#include <QSlider>

#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

// The label belongs to its Qt parent and is not deleted here. The closing setZoom call writes the
// first text from the member's starting value, so it reads Zoom=16.
TMapStandIn::TMapStandIn(QWidget* parent) : label_(new QLabel(parent))
{
    label_->setObjectName(QStringLiteral("WebGMaps1"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    setZoom(zoom_);
}

QWidget* TMapStandIn::widget() { return label_; }

void TMapStandIn::setZoom(int level)
{
    zoom_ = level;
    label_->setText(QStringLiteral("Bản đồ trực tuyến chưa có trong phiên bản này (Zoom=%1)").arg(level));
}

// The frame is a child of `parent`, which deletes it; destroying this control leaves the frame
// alone.
TWebMapControl::TWebMapControl(QWidget* parent) : frame_(new webmap_ui::TFrameGoogleMapsUi(parent)) {}

QWidget* TWebMapControl::widget() { return frame_; }

void TWebMapControl::Launch() { frame_->map()->update(); }

int TWebMapControl::zoom() const { return frame_->map()->zoom(); }

void TWebMapControl::setZoom(int level) { frame_->map()->setZoom(level); }

// The cast tells the kinds of map apart. Any other TMapControl gives null, so callers must test
// the result.
webmap_ui::TFrameGoogleMapsUi* TFGmaps::FrameGoogleMaps() const
{
    auto* web = dynamic_cast<TWebMapControl*>(map_.get());
    return web ? web->frame() : nullptr;
}

TFGmaps::TFGmaps(QWidget* parent, std::unique_ptr<TMapControl> map) : TWorkFrame(QStringLiteral("FGmaps"), QString(), parent)
{
    tabGM_ = ensureTab(QStringLiteral("Google maps"));
    tabGM_->setObjectName(QStringLiteral("TabGM"));
    // The tab has to exist by now, since the default control's frame is created as its child. A
    // map that was handed in gets its widget moved under the tab by the layout.
    map_ = map ? std::move(map) : std::make_unique<TWebMapControl>(tabGM_);
    tabGM_->layout()->addWidget(map_->widget());
    tabBV_ = ensureTab(QStringLiteral("Bản vẽ"));
    tabBV_->setObjectName(QStringLiteral("TabBV"));
    tabs()->setObjectName(QStringLiteral("Page1"));
    selectTab(1);
    // tabBarClicked comes from the mouse, not from setCurrentIndex, so selectTab called by the
    // program does not emit Page1Change. A click beside the tabs gives -1 and is dropped, as is a
    // click on the current tab. The tab is switched before the signal, so receivers already see
    // the new currentTab().
    connect(tabs()->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index != currentTab()) {
            selectTab(index);
            Q_EMIT Page1Change(index);
        }
    });
}

TFGmaps::~TFGmaps()
{
    // the map's default centre for the next run: the last mouse position over the map
    if (webmap_ui::TFrameGoogleMapsUi* ui = FrameGoogleMaps())
        webmap::SaveIniCf(webmap::GetFileNameIni(), ui->frame().CurLat, ui->frame().CurLon);
}

void TFGmaps::selectTab(int index) { tabs()->setCurrentIndex(index); }

int TFGmaps::currentTab() const { return tabs()->currentIndex(); }

namespace {

webmap_ui::TFrameGoogleMapsUi* mapFrame()
{
    auto* maps = qobject_cast<TFGmaps*>(FGmaps);
    return maps ? maps->FrameGoogleMaps() : nullptr;
}

template <typename T>
T* ribbon(const char* name)
{
    return MainForm ? MainForm->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The ribbon's coordinate boxes feed the page's conversions; the page's
// delete button and zoom bar follow the map.
void wireCoordinateBoxes()
{
    webmap_ui::TFrameGoogleMapsUi* ui = mapFrame();
    if (!ui)
        return;
    QComboBox* province = ribbon<QComboBox>("ComboBox2");
    QComboBox* degrees = ribbon<QComboBox>("ComboBox6");
    QComboBox* minutes = ribbon<QComboBox>("ComboBox7");
    // Filled only while empty, so creating the page again neither doubles the items nor resets the
    // choice.
    if (province && province->count() == 0) {
        province->addItems(datum::provinceNames());
        province->setCurrentIndex(datum::kDefaultProvinceIndex);
    }
    if (degrees && degrees->count() == 0) {
        // Editable, so a meridian outside the offered 102 to 109 can be typed, and setCurrentText
        // can show one that is not in the list.
        degrees->setEditable(true);
        for (int d = 102; d <= 109; ++d)
            degrees->addItem(QString::number(d));
        degrees->setCurrentText(QStringLiteral("105"));
    }
    if (minutes && minutes->count() == 0) {
        minutes->setEditable(true);
        minutes->addItems({QStringLiteral("00"), QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("45")});
    }
    // The marker editor's province choice moves the ribbon's boxes too.
    ui->FMarker->provinceChosen = [province, degrees, minutes](int i, const webmap::ProvinceChoice& c) {
        if (province)
            province->setCurrentIndex(i);
        if (degrees)
            degrees->setCurrentText(c.degrees);
        if (minutes)
            minutes->setCurrentText(c.minutes);
    };
    ui->deleteButtonEnabled = [](bool on) {
        if (auto* b = ribbon<QWidget>("ButtonDeleteObject"))
            b->setEnabled(on);
    };
    ui->zoomChanged = [](int level) {
        if (auto* z = ribbon<QSlider>("TrbZoom")) {
            z->setValue(level);
            // The status line says the map's zoom as the bar shows it.
            if (MainForm && z->isVisible())
                MainForm->setPanelText(5, QStringLiteral("Zoom=%1").arg(level));
        }
    };
    // The ribbon's coordinate boxes show the kind, province, meridian, zone and
    // parameter set the page converts with, also after a file brought its own.
    ui->setCoordinatesShown([](const webmap::MapCoordinateSettings& s, int province) {
        // An index outside the box's items, such as -1, leaves the earlier choice standing.
        const auto index = [](const char* name, int i) {
            if (auto* b = ribbon<QComboBox>(name); b && i >= 0 && i < b->count())
                b->setCurrentIndex(i);
        };
        index("ComboBox1", s.kind);
        index("ComboBox2", province);
        index("ComboBox3", s.zone);
        index("sRadioGroup1", s.set == datum::Vn2000Set::QD05_2007 ? 0 : 1);
        if (auto* d = ribbon<QComboBox>("ComboBox6"))
            d->setCurrentText(s.meridianDegrees);
        if (auto* m = ribbon<QComboBox>("ComboBox7"))
            m->setCurrentText(s.meridianMinutes);
    });
}

} // namespace

void AddGmapsPageCommands(shell::PageRow& row)
{
    // Turns a member function of the frame into a command without arguments. The frame is looked
    // up when the command runs, because the page may not exist yet when the row is filled.
    const auto on = [](void (webmap_ui::TFrameGoogleMapsUi::*command)()) {
        return [command] {
            if (webmap_ui::TFrameGoogleMapsUi* f = mapFrame())
                (f->*command)();
        };
    };
    row.commands[QStringLiteral("ButtonCreatePL")] = on(&webmap_ui::TFrameGoogleMapsUi::ButtonCreatePLClick);
    row.commands[QStringLiteral("ButtonCreatePOL")] = on(&webmap_ui::TFrameGoogleMapsUi::ButtonCreatePOLClick);
    row.commands[QStringLiteral("ButtonMarker")] = on(&webmap_ui::TFrameGoogleMapsUi::ButtonMarkerClick);
    row.commands[QStringLiteral("BxemKC")] = on(&webmap_ui::TFrameGoogleMapsUi::BxemKCClick);
    row.commands[QStringLiteral("ButtonDeleteObject")] = on(&webmap_ui::TFrameGoogleMapsUi::ButtonDeleteObjectClick);
    row.commands[QStringLiteral("SetupDraw")] = on(&webmap_ui::TFrameGoogleMapsUi::SetupDraw);
    row.commands[QStringLiteral("ShowMarkers1")] = on(&webmap_ui::TFrameGoogleMapsUi::ShowMarkers);
    row.commands[QStringLiteral("ShowLanguages2")] = on(&webmap_ui::TFrameGoogleMapsUi::ShowLanguages);
    row.commands[QStringLiteral("ShowEvents2")] = [] {
        if (webmap_ui::TFrameGoogleMapsUi* f = mapFrame()) {
            auto* a = ribbon<QAction>("ShowEvents2");
            f->ShowEvents(a ? a->isChecked() : true);
        }
    };
    for (const char* action : {"VeDuong", "VeDuongKhepkin", "VeDuongTaluy", "VeDuongkhepkinTaluy", "VeNha3diem", "Venha4diem",
                               "VeNhaNdiem", "ThemText", "VeduongChendinh", "InsertD220", "InsertDT", "InsertDCT"})
        row.commands[QString::fromLatin1(action)] = [name = QString::fromLatin1(action)] {
            if (webmap_ui::TFrameGoogleMapsUi* f = mapFrame())
                f->DrawingAction(name);
        };
    // The coordinate boxes: read when chosen, used by every later conversion.
    const auto box = [](const char* name, void (*apply)(webmap::TFrameGoogleMaps&, QComboBox&)) {
        // `apply` is a plain function pointer, so the lambdas passed below cannot capture
        // anything. stateChanged comes after it, when the settings already hold the new value.
        return [name, apply] {
            webmap_ui::TFrameGoogleMapsUi* f = mapFrame();
            QComboBox* b = ribbon<QComboBox>(name);
            if (f && b) {
                apply(f->frame(), *b);
                f->stateChanged();
            }
        };
    };
    row.commands[QStringLiteral("ComboBox1")] = box("ComboBox1", [](webmap::TFrameGoogleMaps& f, QComboBox& b) {
        f.settings.kind = b.currentIndex();
        f.ShowHead();
    });
    row.commands[QStringLiteral("ComboBox2")] = box("ComboBox2", [](webmap::TFrameGoogleMaps& f, QComboBox& b) {
        const webmap::ProvinceChoice c = webmap::markerEditorProvince(b.currentIndex());
        f.IDTinhthanh = b.currentIndex();
        // The settings are written before the boxes, so if changing a box runs its own command,
        // that only stores the same text again.
        f.settings.meridianDegrees = c.degrees;
        f.settings.meridianMinutes = c.minutes;
        if (auto* d = ribbon<QComboBox>("ComboBox6"))
            d->setCurrentText(c.degrees);
        if (auto* m = ribbon<QComboBox>("ComboBox7"))
            m->setCurrentText(c.minutes);
    });
    row.commands[QStringLiteral("ComboBox6")] = box("ComboBox6", [](webmap::TFrameGoogleMaps& f, QComboBox& b) {
        f.settings.meridianDegrees = b.currentText();
    });
    row.commands[QStringLiteral("ComboBox7")] = box("ComboBox7", [](webmap::TFrameGoogleMaps& f, QComboBox& b) {
        f.settings.meridianMinutes = b.currentText();
    });
    row.commands[QStringLiteral("ComboBox3")] = box("ComboBox3", [](webmap::TFrameGoogleMaps& f, QComboBox& b) {
        f.settings.zone = b.currentIndex();
    });
    row.commands[QStringLiteral("sRadioGroup1")] = box("sRadioGroup1", [](webmap::TFrameGoogleMaps& f, QComboBox& b) {
        // The index is cast straight to the enum, so the item order and the enumerator values must
        // agree; wireCoordinateBoxes shows QD05_2007 as item 0.
        f.settings.set = datum::Vn2000Set(b.currentIndex());
    });
    // The earlier callback is copied before it is replaced. AddGmapsMenuCommands below wraps this
    // one in the same way, so on creation the earlier callback runs first, then the coordinate
    // boxes, then the menus and start-up files.
    const std::function<void()> created = row.frameCreated;
    row.frameCreated = [created] {
        if (created)
            created();
        wireCoordinateBoxes();
    };
    AddGmapsMenuCommands(row);
}
