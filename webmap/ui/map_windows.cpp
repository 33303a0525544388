/*
 * Implements the dialogs and small windows around the map: drawing settings, line, polygon and
 * marker editors, an edit/delete popup, a house-type picker and lists of markers and languages.
 * The editing dialogs keep little of their own: their controls write into state held by a shared
 * TFrameGoogleMaps and then call its methods to redraw or finish the command. In the other
 * direction fromState copies that state into the controls, so it has to run after the frame
 * changes the state for the window to show it. While it fills a style editor, filling_ keeps the
 * controls' own signals from writing back. The dialogs hold the frame by reference, so it must
 * outlive them.
 */
#include "webmap/ui/map_windows.h"

#include "drawing/plan_symbols.h"
#include "platform/core/numtext.h"
#include "webmap/colours.h"
#include "webmap/conversions.h"

#include "ui_feditobject.h"
#include "ui_fkieunha_map.h"
#include "ui_fmarker.h"
#include "ui_fpolygon.h"
#include "ui_fpolyline.h"
#include "ui_frm_event.h"
#include "ui_frm_languages.h"
#include "ui_frm_markers.h"
#include "ui_fsetupdraw.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace webmap;

namespace webmap_ui {

namespace {

QColor qcolour(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
// Takes only the three colour channels, so any alpha in the QColor is lost.
Colour colourOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

} // namespace

// Paints the button in the colour itself. QColor::name() gives the #rrggbb form, so red 255 with
// green and blue 0 becomes #ff0000. Each call replaces the button's whole style sheet, so any
// other style set on it is lost.
void showColour(QAbstractButton* button, Colour colour)
{
    button->setStyleSheet(QStringLiteral("background-color: %1; min-width: 60px;").arg(qcolour(colour).name()));
}

// Ties a button to a colour variable that lives elsewhere. The raw pointer is read again at each
// click, so the picker opens on the current value, and the variable must outlive the button. The
// button is also the connection's context, so the handler goes away with it. An empty changed
// function is allowed.
void bindColourButton(QAbstractButton* button, Colour* colour, std::function<void()> changed)
{
    showColour(button, *colour);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, colour, changed] {
        const QColor c = QColorDialog::getColor(qcolour(*colour), button->window(), QStringLiteral("Chọn màu"));
        // A cancelled picker returns an invalid colour; the stored one then stays as it was.
        if (!c.isValid())
            return;
        *colour = colourOf(c);
        // The variable is already updated here, so the changed callback can read the new colour
        // from the state.
        showColour(button, *colour);
        if (changed)
            changed();
    });
}

// ---- drawing settings

TFSetupDraw::TFSetupDraw(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFSetupDraw), f_(frame)
{
    ui->setupUi(this);
    TDrawSettings& s = f_.Setup;
    // These bindings write straight into the frame's settings as soon as a colour is picked,
    // without waiting for OK. The remaining fields are read only by readSettings.
    bindColourButton(ui->ColorNha, &s.ColorNha, {});
    bindColourButton(ui->ColorKNha, &s.ColorKNha, {});
    bindColourButton(ui->ColorLine, &s.ColorLine, {});
    bindColourButton(ui->ColorTaluy, &s.ColorTaluy, {});
    bindColourButton(ui->ColorChu, &s.ColorChu, {});
    bindColourButton(ui->ColorNen, &s.ColorNen, {});
    // A width changed to a negative value: that box goes to 0.
    for (QSpinBox* box : {ui->SpinEditNetnha, ui->SEditNetL, ui->SEditTL})
        connect(box, &QSpinBox::valueChanged, box, [box](int v) {
            // setValue raises valueChanged again, this time with 0, which fails the test and ends
            // the recursion.
            if (v < 0)
                box->setValue(0);
        });
    connect(ui->OK, &QPushButton::clicked, this, [this] {
        readSettings();
        accept();
    });
    // Reading once at construction puts the form's initial values into the settings before the
    // user has pressed OK.
    readSettings();
}

// Frees only the struct of widget pointers. The widgets themselves are children of the dialog and
// are destroyed by its base class; the other dialogs here work the same way.
TFSetupDraw::~TFSetupDraw() { delete ui; }

// Copies the form into two places: the frame's own settings and the shared slope settings of the
// drawing code. Widths are held at 0 or above, and numeric text that doesn't parse leaves the
// previous value in place.
void TFSetupDraw::readSettings()
{
    TDrawSettings& s = f_.Setup;
    s.SpinEditNetnha = std::max(0, ui->SpinEditNetnha->value());
    s.SEditNetL = std::max(0, ui->SEditNetL->value());
    s.SEditTL = std::max(0, ui->SEditTL->value());
    s.LayerRoad = ui->EditLopLine->text().trimmed();
    s.LayerHouse = ui->EditLopkieunha->text().trimmed();
    drawing::SlopeSettings& slope = drawing::slopeSettings();
    bool ok = false;
    // The box holds how many short strokes stand between two long ones, while LongEvery counts the
    // long one too: 4 short strokes give 5, so every fifth stroke is long.
    const int shortOnes = ui->EditSotaluyNgan->text().trimmed().toInt(&ok);
    if (ok)
        slope.LongEvery = shortOnes + 1;
    // Writes to the target only after a successful parse, so an empty or mistyped box can't reset
    // a length to 0.
    const auto number = [](QLineEdit* e, double& into) {
        bool good = false;
        const double v = platform::parseDouble(e->text().trimmed(), &good);
        if (good)
            into = v;
    };
    number(ui->EditTaluyngan, slope.ShortLength);
    number(ui->EditTaluydai, slope.LongLength);
    number(ui->EditKCTatuy, slope.Spacing);
    const QString layer = ui->EditLopTaluy->text().trimmed();
    // An empty box falls back to the default layer name, so the slope layer is never left blank.
    slope.Layer = layer.isEmpty() ? QStringLiteral("Taluy") : layer;
    number(ui->EditText1, f_.cc);
}

// ---- polyline dialog

TFPolyline::TFPolyline(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFPolyline), f_(frame)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    ui->CBoxDvArea->hide();
    ui->LabelCBoxDvArea->hide();
    ui->LaDt->hide();
    bindColourButton(ui->ColorBorder, &f_.FPolyline.ColorBorder, [this] { styleChanged(); });
    connect(ui->SEWidth, &QSpinBox::valueChanged, this, [this](int v) {
        // The nested setValue raises valueChanged with 0, and that second call runs styleChanged.
        // Returning here avoids applying the style twice.
        if (v < 0)
            return ui->SEWidth->setValue(0);
        styleChanged();
    });
    connect(ui->EdDomo, &QSpinBox::valueChanged, this, [this] { styleChanged(); });
    connect(ui->sComboBox1, &QComboBox::activated, this, [this](int i) {
        // The unit is stored before the distance is asked for, so the new choice is already in the
        // frame's state when the label text is made.
        f_.FPolyline.sComboBox1 = i;
        ui->sLabel3->setText(f_.UpdateDistance());
    });
    connect(ui->CBoxDvArea, &QComboBox::activated, this, [this](int i) { f_.FPolyline.CBoxDvArea = i; });
    connect(ui->CBoxPlClose, &QCheckBox::clicked, this, [this](bool on) { f_.FPolyline.CloseOnApply = on; });
    connect(ui->Apply, &QPushButton::clicked, this, [this] {
        if (TPolylineItem* p = f_.currentLine()) {
            // Closing needs at least three points; with two the line stays open even when the box
            // is ticked. It is done before UpdatePline so that the redraw comes after the path has
            // changed.
            if (f_.FPolyline.CloseOnApply && p->Path.size() > 2)
                f_.UpdatePlineClose();
            f_.UpdatePline(true);
        }
        f_.DrawPline(false);
    });
    // OK and Cancel share this handler: both apply the current style, end the command and clear
    // the frame's visible flag along with hiding the window.
    const auto finish = [this] {
        f_.UpdatePline(true);
        f_.EndCommand();
        f_.FPolyline.visible = false;
        hide();
    };
    connect(ui->OK, &QPushButton::clicked, this, finish);
    connect(ui->Cancel, &QPushButton::clicked, this, finish);
}

TFPolyline::~TFPolyline() { delete ui; }

void TFPolyline::fromState()
{
    // d refers to the live state, and setValue raises valueChanged. Without this guard, setting
    // SEWidth would run styleChanged, which would copy the old EdDomo box over d.EdDomo before the
    // next line has read it.
    filling_ = true;
    const TPolylineDialog& d = f_.FPolyline;
    showColour(ui->ColorBorder, d.ColorBorder);
    ui->SEWidth->setValue(d.SEWidth);
    // The state keeps this value as text, as styleChanged stores it, so it is turned back into a
    // number for the spin box.
    ui->EdDomo->setValue(leadingInt(d.EdDomo));
    ui->sComboBox1->setCurrentIndex(d.sComboBox1);
    ui->sLabel3->setText(d.sLabel3.isEmpty() ? QStringLiteral("Chiều dài :") : d.sLabel3);
    ui->LaDt->setText(d.LaDt);
    ui->LaDt->setVisible(!d.LaDt.isEmpty());
    ui->CBoxPlClose->setChecked(d.CloseOnApply);
    filling_ = false;
}

// Copies the width and EdDomo into the state and redraws the line. The border colour isn't copied
// here because its button has already written it through the bound pointer.
void TFPolyline::styleChanged()
{
    if (filling_)
        return;
    f_.FPolyline.SEWidth = ui->SEWidth->value();
    f_.FPolyline.EdDomo = ui->EdDomo->text();
    f_.UpdatePline(true);
}

// ---- polygon dialog

TFPolygon::TFPolygon(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFPolygon), f_(frame)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    bindColourButton(ui->ColorBorder, &f_.FPolygon.ColorBorder, [this] { styleChanged(); });
    bindColourButton(ui->ColorBackground, &f_.FPolygon.ColorBackground, [this] { styleChanged(); });
    connect(ui->SEWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (v < 0)
            return ui->SEWidth->setValue(0);
        styleChanged();
    });
    for (QSpinBox* b : {ui->EdDomoBD, ui->EdDomoBG, ui->EditBK})
        connect(b, &QSpinBox::valueChanged, this, [this] { styleChanged(); });
    // Index 1 means a circle and any other index a path. The radius box and its label are shown
    // only for a circle, and the type of the current polygon, if there is one, is switched at
    // once.
    connect(ui->ComboBoxStyle, &QComboBox::activated, this, [this](int i) {
        f_.FPolygon.ComboBoxStyle = i;
        ui->EditBK->setVisible(i == 1);
        ui->LabelEditBK->setVisible(i == 1);
        if (TPolygonItem* p = f_.currentPolygon())
            p->PolygonType = i == 1 ? TPolygonType::ptCircle : TPolygonType::ptPath;
    });
    connect(ui->CBoxCalculateArea, &QCheckBox::clicked, this, [this](bool on) { f_.FPolygon.TinhDienTich = on; });
    connect(ui->CheckBoxWArea, &QCheckBox::clicked, this, [this](bool on) { f_.FPolygon.CheckBoxWArea = on; });
    connect(ui->CBoxDvArea, &QComboBox::activated, this, [this](int i) {
        f_.FPolygon.CBoxDvArea = i;
        ui->EditArea->setText(f_.TotalArea());
    });
    connect(ui->sComboBox1, &QComboBox::activated, this, [this](int i) {
        f_.FPolygon.sComboBox1 = i;
        ui->sLabel3->setText(f_.UpdateDistancePg());
    });
    connect(ui->Apply, &QPushButton::clicked, this, [this] {
        // Only a drawable shape is updated: a path with three or more points or a circle with a
        // radius above 0. DrawPlygon is called in either case, even with no current polygon.
        if (TPolygonItem* p = f_.currentPolygon())
            if ((p->PolygonType == TPolygonType::ptPath && p->Path.size() > 2) ||
                (p->PolygonType == TPolygonType::ptCircle && p->Radius > 0))
                f_.UpdatePlygon(true);
        f_.DrawPlygon(false);
    });
    const auto finish = [this] {
        // The test differs by type: a circle must already be shown, while a path needs more than
        // two points. A two-point path is therefore not redrawn, but the remaining steps still run
        // and the command ends.
        if (TPolygonItem* p = f_.currentPolygon())
            if (p->PolygonType == TPolygonType::ptCircle ? p->Shown : p->Path.size() > 2)
                f_.UpdatePlygon(true);
        f_.AddTextTrongtam();
        f_.EndCommand();
        f_.FPolygon.visible = false;
        hide();
    };
    connect(ui->OK, &QPushButton::clicked, this, finish);
    connect(ui->Cancel, &QPushButton::clicked, this, finish);
}

TFPolygon::~TFPolygon() { delete ui; }

void TFPolygon::fromState()
{
    // Needed for the same reason as in the polyline dialog: the first setValue would otherwise
    // make styleChanged overwrite the state still to be loaded, such as SEWidth and the radius,
    // with the old contents of the boxes.
    filling_ = true;
    const TPolygonDialog& d = f_.FPolygon;
    showColour(ui->ColorBorder, d.ColorBorder);
    showColour(ui->ColorBackground, d.ColorBackground);
    ui->EdDomoBD->setValue(leadingInt(d.EdDomoBD));
    ui->EdDomoBG->setValue(leadingInt(d.EdDomoBG));
    ui->SEWidth->setValue(d.SEWidth);
    ui->ComboBoxStyle->setCurrentIndex(d.ComboBoxStyle);
    ui->EditBK->setValue(leadingInt(d.Radius));
    ui->EditBK->setVisible(d.ComboBoxStyle == 1);
    ui->LabelEditBK->setVisible(d.ComboBoxStyle == 1);
    ui->CBoxCalculateArea->setChecked(d.TinhDienTich);
    ui->CheckBoxWArea->setChecked(d.CheckBoxWArea);
    ui->EditArea->setText(d.EditArea);
    ui->CBoxDvArea->setCurrentIndex(d.CBoxDvArea);
    ui->sLabel3->setText(d.perimeterLabel.isEmpty() ? QStringLiteral("Chu vi :") : d.perimeterLabel);
    filling_ = false;
}

// Stores the values of the boxes first, so they are kept for later even when there is no current
// polygon or it isn't shown yet. Only a shown polygon is redrawn.
void TFPolygon::styleChanged()
{
    if (filling_)
        return;
    TPolygonDialog& d = f_.FPolygon;
    d.SEWidth = ui->SEWidth->value();
    d.EdDomoBD = ui->EdDomoBD->text();
    d.EdDomoBG = ui->EdDomoBG->text();
    d.Radius = QString::number(ui->EditBK->value());
    if (TPolygonItem* p = f_.currentPolygon())
        if (p->Shown)
            f_.UpdatePlygon(true);
}

// ---- marker editor

TFMarker::TFMarker(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFMarker), f_(frame)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    ui->ComboBox2->addItems(markerEditorProvinces());
    // This only preselects a row. setCurrentIndex doesn't raise activated, so the meridian in the
    // frame's settings is not touched until the user picks a province.
    ui->ComboBox2->setCurrentIndex(19);
    TMarkerEditor& m = f_.FMarker;
    bindColourButton(ui->ColorText, &m.ColorText, [this] { applyStyle(); });
    bindColourButton(ui->ColorNen, &m.ColorNen, [this] { applyStyle(); });
    bindColourButton(ui->ColorVien, &m.ColorVien, [this] { applyStyle(); });
    // textEdited is raised by typing but not by setText, so loading a marker in fromState doesn't
    // write its name back. Each keystroke changes both the title and the label text.
    connect(ui->EdName, &QLineEdit::textEdited, this, [this](const QString& t) {
        f_.FMarker.EdName = t;
        if (TMarker* mk = f_.currentMarker()) {
            mk->Title = mk->MapLabel.Text = t;
            f_.map.UpdateMapMarker(mk);
        }
    });
    for (QLineEdit* e : {ui->EdLat, ui->EdLon})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            // Both boxes are stored whichever one Enter was pressed in, so the move uses the pair
            // as it stands on screen.
            f_.FMarker.EdLat = ui->EdLat->text();
            f_.FMarker.EdLon = ui->EdLon->text();
            f_.ChangeCoordinateMarker();
        });
    for (QLineEdit* e : {ui->Edtyle, ui->sEdit1})
        connect(e, &QLineEdit::textEdited, this, [this] { applyStyle(); });
    for (QSpinBox* s : {ui->SpTren, ui->SpTrai})
        connect(s, &QSpinBox::valueChanged, this, [this] { applyStyle(); });
    connect(ui->sRadioGroup2, &QComboBox::activated, this, [this](int i) { f_.FMarker.angleForm = i; });
    connect(ui->sRadioGroup1, &QComboBox::activated, this, [this](int i) { f_.FMarker.ownSet = datum::Vn2000Set(i); });
    connect(ui->ComboBox1, &QComboBox::activated, this, [this](int i) {
        // The new kind must be stored before ShowHead runs, and fromState then reloads the fields,
        // labels and section title. This doesn't loop, because fromState sets the combo box by
        // code and activated answers only to the user.
        f_.settings.kind = i;
        f_.ShowHead();
        fromState();
    });
    connect(ui->ComboBox3, &QComboBox::activated, this, [this](int i) { f_.settings.zone = i; });
    connect(ui->ComboBox2, &QComboBox::activated, this, [this](int i) {
        // The province supplies a meridian in degrees and minutes. It goes to the settings and to
        // the two boxes that display it, and then to provinceChosen if a callback was set.
        const ProvinceChoice c = markerEditorProvince(i);
        f_.settings.meridianDegrees = c.degrees;
        f_.settings.meridianMinutes = c.minutes;
        ui->ComboBox6->setEditText(c.degrees);
        ui->ComboBox7->setEditText(c.minutes);
        if (provinceChosen)
            provinceChosen(i, c);
    });
    // The icon for the next markers, and for the current one.
    connect(ui->BTChangType, &QComboBox::activated, this, [this](int i) {
        const QStringList& icons = packagedIcons();
        // Rows 0 to 34 are the packaged icons in list order, so that list must hold at least 35
        // names. Row 35 stands for the blank icon, PSpace.png.
        const QString icon = i < 35 ? icons[i] : QStringLiteral("PSpace.png");
        f_.CurrentSymbol = icon;
        if (TMarker* mk = f_.currentMarker()) {
            mk->Icon = icon;
            f_.map.UpdateMapMarker(mk);
        }
    });
    connect(ui->OK, &QPushButton::clicked, this, [this] {
        f_.MarkerEditorOK();
        hide();
    });
    connect(ui->Cancel, &QPushButton::clicked, this, [this] {
        f_.MarkerEditorCancel();
        hide();
    });
}

TFMarker::~TFMarker() { delete ui; }

void TFMarker::fromState()
{
    // Setting SpTren raises valueChanged, and applyStyle would then copy the old SpTrai box into m
    // before it is loaded below. The line edits need no such guard, since setText doesn't raise
    // textEdited.
    filling_ = true;
    const TMarkerEditor& m = f_.FMarker;
    if (!m.Caption.isEmpty())
        setWindowTitle(m.Caption);
    ui->EdName->setText(m.EdName);
    ui->EdLat->setText(m.EdLat);
    ui->EdLon->setText(m.EdLon);
    ui->Edtyle->setText(m.Edtyle);
    ui->sEdit1->setText(m.sEdit1);
    ui->SpTren->setValue(m.SpTren);
    const int icon = packagedIcons().indexOf(f_.CurrentSymbol);
    // The reverse of the icon choice: a symbol that isn't found (-1), or that sits at 35 or later,
    // selects row 35.
    ui->BTChangType->setCurrentIndex(icon >= 0 && icon < 35 ? icon : 35);
    ui->SpTrai->setValue(m.SpTrai);
    showColour(ui->ColorText, m.ColorText);
    showColour(ui->ColorNen, m.ColorNen);
    showColour(ui->ColorVien, m.ColorVien);
    ui->ComboBox1->setCurrentIndex(f_.settings.kind);
    ui->ComboBox3->setCurrentIndex(f_.settings.zone);
    ui->ComboBox6->setEditText(f_.settings.meridianDegrees);
    ui->ComboBox7->setEditText(f_.settings.meridianMinutes);
    // Plane systems label the boxes as metres north and east, the others as latitude and
    // longitude. For the latter, angleForm 0 asks for degrees, minutes and seconds and any other
    // form for plain degrees.
    const bool geodetic = !f_.settings.planeKind();
    ui->sRadioGroup2->setVisible(geodetic);
    ui->LabelsRadioGroup2->setVisible(geodetic);
    const QString quote = QStringLiteral("\"):");
    ui->LabelEdLat->setText(geodetic ? (m.angleForm == 0 ? QStringLiteral("Vĩ độ(° '") + quote : QStringLiteral("Vĩ độ(°):"))
                                     : QStringLiteral("Bắc-X(m):"));
    ui->LabelEdLon->setText(geodetic ? (m.angleForm == 0 ? QStringLiteral("Kinh độ(° '") + quote : QStringLiteral("Kinh độ(°):"))
                                     : QStringLiteral("Đông-Y(m):"));
    static const char* captions[] = {"Hệ tọa độ phẳng VN2000", "Hệ tọa trắc địa VN2000", "Hệ tọa độ phẳng WGS-84",
                                     "Hệ tọa trắc địa WGS-84"};
    // The clamp keeps the lookup inside the four captions, so a kind of 7 would show the last one.
    ui->Section1->setTitle(QString::fromUtf8(captions[std::clamp(f_.settings.kind, 0, 3)]));
    filling_ = false;
}

// Saves the style boxes in the editor state, then applies them to the current marker. The state is
// written before the marker is looked up, so the choices are kept even when there is none.
void TFMarker::applyStyle()
{
    if (filling_)
        return;
    TMarkerEditor& m = f_.FMarker;
    m.Edtyle = ui->Edtyle->text();
    m.sEdit1 = ui->sEdit1->text();
    m.SpTren = ui->SpTren->value();
    m.SpTrai = ui->SpTrai->value();
    TMarker* mk = f_.currentMarker();
    if (!mk)
        return;
    mk->MapLabel.FontColor = m.ColorText;
    mk->MapLabel.Color = m.ColorNen;
    mk->MapLabel.BorderColor = m.ColorVien;
    bool ok = false;
    const double label = platform::parseDouble(m.Edtyle.trimmed(), &ok);
    // The box holds a scale, not a size: 1.5 gives a font size of 18, and below, 1.5 gives an icon
    // size of 30. Text that doesn't parse leaves the size alone, though it is still saved as
    // typed.
    if (ok)
        mk->MapLabel.FontSize = int(platform::roundToInt(label * 12));
    const double icon = platform::parseDouble(m.sEdit1.trimmed(), &ok);
    if (ok)
        mk->setIconSize(int(platform::roundToInt(icon * 20)));
    // The top offset runs against the box: 10 gives 40 and 50 gives 0, so a higher value makes it
    // smaller. The left offset is taken as it is.
    mk->MapLabel.OffsetTop = 50 - m.SpTren;
    mk->MapLabel.OffsetLeft = m.SpTrai;
    f_.map.UpdateMapMarker(mk);
}

// ---- edit window

TFEditOject::TFEditOject(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFEditOject), f_(frame)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    connect(ui->ButtonDelete, &QPushButton::clicked, this, [this] {
        // IdP is an index into the list chosen by kind: 0 for markers, 1 for polylines, anything
        // else for polygons.
        const int i = f_.FEditOject.IdP;
        switch (f_.FEditOject.kind) {
        case 0: f_.map.DeleteMapMarker(i); break;
        case 1: f_.map.DeleteMapPolyline(i); break;
        default: f_.map.DeleteMapPolygon(i); break;
        }
        // The frame keeps its own record of whether this window is open, so the flag is cleared
        // together with hide().
        f_.FEditOject.shown = false;
        hide();
    });
    connect(ui->ButtonEdit, &QPushButton::clicked, this, [this] {
        const int i = f_.FEditOject.IdP;
        switch (f_.FEditOject.kind) {
        case 0: f_.EditMarker(i); break;
        case 1: f_.EditPolyline(i); break;
        default: f_.EditPolyGon(i); break;
        }
        f_.FEditOject.shown = false;
        hide();
        // Called last, once this window is hidden and the frame has started the edit, so the
        // callback can react to an edit that is already set up.
        if (editShown)
            editShown(f_.FEditOject.kind);
    });
    connect(ui->ButtonClose, &QPushButton::clicked, this, [this] {
        f_.FEditOject.shown = false;
        hide();
    });
}

TFEditOject::~TFEditOject() { delete ui; }

void TFEditOject::fromState()
{
    ui->ButtonDelete->setText(f_.FEditOject.deleteCaption);
    ui->ButtonEdit->setText(f_.FEditOject.editCaption);
}

// ---- house-type picker

TFKieuNhaMap::TFKieuNhaMap(QWidget* parent) : QDialog(parent), ui(new Ui::TFKieuNhaMap)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(575, height());
}

TFKieuNhaMap::~TFKieuNhaMap() { delete ui; }

// Return, Enter and Escape all accept the dialog with the trimmed text in KN, which may be empty.
// Escape has to be caught here because QDialog would otherwise reject on it.
void TFKieuNhaMap::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        KN = ui->Edit2->text().trimmed();
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- small windows

TFViewer::TFViewer(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("FViewer"));
    // Plain text keeps QLabel from reading angle brackets in the shown text as markup.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setMargin(2);
    setStyleSheet(QStringLiteral("background: #ffffe1; color: black; border: 1px solid #888;"));
    hide();
}

TFAddtext::TFAddtext(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("FAddtext"));
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setPlaceholderText(QStringLiteral("Nhập văn bản"));
    resize(200, 20);
    hide();
}

TFrmEvent::TFrmEvent(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmEvent)
{
    ui->setupUi(this);
    // Gives callers direct access to the event box. The dialog owns the widget, so the pointer is
    // good only as long as the dialog lives.
    MmEvents = ui->MmEvents;
    setWindowFlags(Qt::Tool);
}

TFrmEvent::~TFrmEvent() { delete ui; }

TFrmMarkers::TFrmMarkers(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFrmMarkers), f_(frame)
{
    ui->setupUi(this);
    SGMarkers = ui->SGMarkers;
    setWindowFlags(Qt::Tool);
    SGMarkers->setColumnWidth(0, 168);
    SGMarkers->setColumnWidth(1, 129);
    SGMarkers->setColumnWidth(2, 113);
    connect(SGMarkers, &QTableWidget::cellClicked, this, [this](int row, int) {
        bool okA = false, okB = false;
        const auto* a = SGMarkers->item(row, 1);
        const auto* b = SGMarkers->item(row, 2);
        // A cell that was never filled has no item, so a click on a blank row does nothing.
        if (!a || !b)
            return;
        const double lat = platform::parseDouble(a->text(), &okA), lon = platform::parseDouble(b->text(), &okB);
        // The map moves only if both cells parse, so it can't pan with a latitude from the row and
        // a default longitude.
        if (okA && okB)
            f_.map.MapPanTo(lat, lon);
    });
}

TFrmMarkers::~TFrmMarkers() { delete ui; }

void TFrmMarkers::fill()
{
    const int n = f_.map.Markers.Count();
    if (SGMarkers->rowCount() < n)
        SGMarkers->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const TMarker* m = f_.map.Markers[i];
        // setItem hands the new item to the table, which deletes the one it replaces, so repeated
        // fills don't leak.
        SGMarkers->setItem(i, 0, new QTableWidgetItem(m->Title));
        // The click handler reads the coordinates back from these cells, so panning is only as
        // precise as the text written here.
        SGMarkers->setItem(i, 1, new QTableWidgetItem(platform::formatGeneral(m->Latitude)));
        SGMarkers->setItem(i, 2, new QTableWidgetItem(platform::formatGeneral(m->Longitude)));
    }
}

// The position of a name is the number stored in MapOptions.Language, so the order must not
// change: Default is 0, Vietnamese 51 and the last entry 53.
const QStringList& mapLanguages()
{
    static const QStringList names = {
        "Default", "Arabic", "Basque", "Bulgarian", "Bengali", "Catalan", "Czech", "Danish", "German", "Greek",
        "English", "English_Australian", "English_GreatBritain", "Spanish", "Farsi", "Finnish", "Filipino", "French",
        "Galician", "Gujarati", "Hindi", "Croatian", "Hungarian", "Indonesian", "Italian", "Hebrew", "Japanese",
        "Kannada", "Korean", "Lithuanian", "Latvian", "Malayalam", "Marathi", "Dutch", "Norwegian", "Polish",
        "Portuguese", "Portuguese_Brazil", "Portuguese_Portugal", "Romanian", "Russian", "Slovak", "Slovenian",
        "Serbian", "Swedish", "Tagalog", "Tamil", "Telugu", "Thai", "Turkish", "Ukrainian", "Vietnamese",
        "Chinese_Simplified", "Chinese_Tradtional"};
    return names;
}

TFrmLanguages::TFrmLanguages(TFrameGoogleMaps& frame, QWidget* parent) : QDialog(parent), ui(new Ui::TFrmLanguages)
{
    ui->setupUi(this);
    SGLanguages = ui->SGLanguages;
    setWindowFlags(Qt::Tool);
    setFixedWidth(216);
    SGLanguages->setRowCount(int(mapLanguages().size()));
    SGLanguages->setColumnWidth(0, 216 - 30);
    for (int i = 0; i < mapLanguages().size(); ++i)
        SGLanguages->setItem(i, 0, new QTableWidgetItem(mapLanguages()[i]));
    // Creating this window sets the language to 51, Vietnamese, whatever it was before.
    frame.map.MapOptions.Language = 51;
    // The row number is stored directly as the language. The lambda holds the frame by reference,
    // so the frame must outlive this window.
    connect(SGLanguages, &QTableWidget::cellClicked, this, [&frame](int row, int) { frame.map.MapOptions.Language = row; });
}

TFrmLanguages::~TFrmLanguages() { delete ui; }

} // namespace webmap_ui
