/*
 * Builds the map page and keeps its widgets in step with one state object, core_, which holds the
 * grid's rows, the label texts and which windows are open. Clicks and typing are passed to core_,
 * and its changes come back through the host interface, chiefly stateChanged, which copies the
 * state onto the widgets. The view is made first because core_ is built from it, and the grid and
 * several windows are built from core_ in turn. The height shared by grid and map is worked out in
 * fitGridBox, on a resize of the splitter and on a state change.
 */
#include "webmap/ui/frame_google_maps_ui.h"

#include "platform/core/settings.h"
#include "platform/grid/ui/grid_view.h"
#include "webmap/ui/flow_layout.h"
#include "webmap/ui/map_windows.h"
#include "webmap/ui/web_engine.h"
#include "webmap/ui/web_map_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace webmap;

namespace webmap_ui {

TFrameGoogleMapsUi::TFrameGoogleMapsUi(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameGoogleMaps"));
    // The map on the web engine; where it cannot run, the map the program draws, saying why.
    const QString noEngine = webEngineUnavailableReason();
    if (noEngine.isEmpty())
        view_ = new TWebMapView(this);
    else
        view_ = new TPaintedMapView(this);
    core_ = std::make_unique<TFrameGoogleMaps>(*view_);
    core_->host = this;
    view_->setTileAddress(platform::Settings().text(platform::settings::MapTileAddress));
    // This has to follow setTileAddress: the painted map writes its own status text there and
    // would wipe out the reason.
    if (!noEngine.isEmpty())
        view_->setStatusText(noEngine + QStringLiteral(": bản đồ do chương trình vẽ"));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);

    // The grid with its buttons over the map, apart by a handle the user can
    // move: on a low window the map keeps its share and the grid scrolls.
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("SplitterMap"));
    splitter_->setChildrenCollapsible(false);
    main->addWidget(splitter_, 1);

    // The order in which the splitter's children are made fixes their indexes: this box is 0 and
    // the map's panel is 1. The stretch factors and fitGridBox count on that.
    GBoxGrid = new QGroupBox(splitter_);
    GBoxGrid->setObjectName(QStringLiteral("GBoxGrid"));
    gridLayout_ = new QVBoxLayout(GBoxGrid);
    gridLayout_->setContentsMargins(2, 2, 2, 2);
    // The buttons wrap onto a second row where the page is narrow; a caption
    // stays on the row of its box.
    buttonRow_ = new FlowLayout;
    const auto pair = [this](const QString& caption, QWidget* box) {
        auto* p = new QHBoxLayout;
        p->setSpacing(4);
        p->addWidget(new QLabel(caption, GBoxGrid));
        p->addWidget(box);
        buttonRow_->addLayout(p);
    };
    auto* add = new QPushButton(QStringLiteral("Nhập các đối tượng vào CAD"), GBoxGrid);
    add->setObjectName(QStringLiteral("ButtonAddOjects"));
    add->setEnabled(false);  // the drawing mirror is not here yet
    add->setToolTip(QStringLiteral("Chưa có trong phiên bản này"));
    buttonRow_->addWidget(add);
    auto* cc = new QLineEdit(QStringLiteral("2"), GBoxGrid);
    cc->setObjectName(QStringLiteral("EditCC"));
    cc->setMaximumWidth(40);
    pair(QStringLiteral("Cỡ chữ CAD"), cc);
    sCheckBox1 = new QCheckBox(QStringLiteral("Chèn tọa độ vị trí kích chuột vào bảng"), GBoxGrid);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    buttonRow_->addWidget(sCheckBox1);
    auto* symbol = new QToolButton(GBoxGrid);
    symbol->setObjectName(QStringLiteral("sSpeedButton3"));
    symbol->setText(QStringLiteral("Biểu tượng"));
    buttonRow_->addWidget(symbol);
    auto* colourText = new QPushButton(GBoxGrid);
    colourText->setObjectName(QStringLiteral("ColorText"));
    colourText->setToolTip(QStringLiteral("Màu chữ"));
    pair(QStringLiteral("Màu chữ"), colourText);
    auto* colourBack = new QPushButton(GBoxGrid);
    colourBack->setObjectName(QStringLiteral("ColorNen"));
    colourBack->setToolTip(QStringLiteral("Màu nền"));
    pair(QStringLiteral("Màu nền"), colourBack);
    auto* insertAll = new QPushButton(QStringLiteral("Chèn tất cả vị trí"), GBoxGrid);
    insertAll->setObjectName(QStringLiteral("ButtonChenVT"));
    buttonRow_->addWidget(insertAll);
    auto* insertChecked = new QPushButton(QStringLiteral("Chèn điểm"), GBoxGrid);
    insertChecked->setObjectName(QStringLiteral("sButton1"));
    buttonRow_->addWidget(insertChecked);
    CBoxBangTD = new QCheckBox(QStringLiteral("Thể hiện bảng tọa độ"), GBoxGrid);
    CBoxBangTD->setObjectName(QStringLiteral("CBoxBangTD"));
    CBoxBangTD->setChecked(true);
    buttonRow_->addWidget(CBoxBangTD);
    gridLayout_->addLayout(buttonRow_);
    // The grid works on core_'s own table through this pointer, so core_ must outlive the grid.
    GridNhapTF = new platform::GridView(&core_->GridNhapTF, GBoxGrid);
    GridNhapTF->setObjectName(QStringLiteral("GridNhapTF"));
    GridNhapTF->setColumnWidth(4, 110);
    GridNhapTF->setColumnWidth(5, 40);
    for (int c = 6; c <= 8; ++c)
        GridNhapTF->setColumnWidth(c, 120);
    gridLayout_->addWidget(GridNhapTF, 1);

    auto* mapPanel = new QWidget(splitter_);
    mapPanel->setObjectName(QStringLiteral("PanelMap"));
    auto* mapLayout = new QVBoxLayout(mapPanel);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->setSpacing(2);
    auto* labels = new QFrame(mapPanel);
    labels->setObjectName(QStringLiteral("GrViewTD"));
    auto* lrow = new QHBoxLayout(labels);
    lrow->setContentsMargins(4, 0, 4, 0);
    // A fixed height: the finish buttons come and go without moving the map under the mouse.
    labels->setFixedHeight(26);
    LADT = new QLabel(labels);
    LADT->setObjectName(QStringLiteral("LADT"));
    LaKC = new QLabel(labels);
    LaKC->setObjectName(QStringLiteral("LaKC"));
    BApply = new QPushButton(QStringLiteral("Áp dụng"), labels);
    BApply->setObjectName(QStringLiteral("BApply"));
    BClose = new QPushButton(QStringLiteral("Đóng"), labels);
    BClose->setObjectName(QStringLiteral("BClose"));
    LabelViewCoordinate = new QLabel(labels);
    LabelViewCoordinate->setObjectName(QStringLiteral("LabelViewCoordinate"));
    for (QLabel* l : {LADT, LaKC, LabelViewCoordinate})
        l->setTextFormat(Qt::PlainText);
    lrow->addWidget(LADT);
    lrow->addWidget(LaKC);
    lrow->addWidget(BApply);
    lrow->addWidget(BClose);
    lrow->addWidget(LabelViewCoordinate, 1);
    mapLayout->addWidget(labels);
    view_->setParent(mapPanel);
    // Lower than its own: on a small screen at a large scale the page has
    // little height, and the grid's box must fit beside it.
    view_->setMinimumHeight(100);
    mapLayout->addWidget(view_, 1);
    // Height gained or lost in a resize goes to the map; the grid's box keeps its own unless
    // fitGridBox changes it.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // splitterMoved comes from dragging the handle and not from setSizes, so the heights set by
    // fitGridBox do not count as the user's choice.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { userSized_ = true; });
    splitter_->installEventFilter(this);

    FSetupDraw = new TFSetupDraw(*core_, this);
    FPolyline = new TFPolyline(*core_, this);
    FPolygon = new TFPolygon(*core_, this);
    FMarker = new TFMarker(*core_, this);
    FEditOject = new TFEditOject(*core_, this);
    FKieuNha = new TFKieuNhaMap(this);
    FViewer = new TFViewer(view_);
    FAddtext = new TFAddtext(view_);
    FEditTextMarker = new TFAddtext(view_);
    FEditTextMarker->setObjectName(QStringLiteral("FEditTextMarker"));
    FrmEvent = new TFrmEvent(this);
    FrmMarkers = new TFrmMarkers(*core_, this);
    FrmLanguages = new TFrmLanguages(*core_, this);

    connect(BApply, &QPushButton::clicked, this, [this] { core_->BApplyClick(); });
    connect(BClose, &QPushButton::clicked, this, [this] { core_->BCloseClick(); });
    connect(sCheckBox1, &QCheckBox::clicked, this, [this](bool on) { core_->sCheckBox1 = on; });
    connect(CBoxBangTD, &QCheckBox::clicked, this, [this](bool on) { core_->CBoxBangTDClick(on); });
    connect(insertAll, &QPushButton::clicked, this, [this] { core_->ButtonChenVTClick(); });
    connect(insertChecked, &QPushButton::clicked, this, [this] { core_->sButton1Click(); });
    connect(symbol, &QToolButton::clicked, this, [this] {
        core_->CheckMP = false;
        FMarker->fromState();
        FMarker->show();
        FMarker->raise();
    });
    bindColourButton(colourText, &core_->ColorText, {});
    bindColourButton(colourBack, &core_->ColorNen, {});
    connect(GridNhapTF, &platform::GridView::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            core_->NhapToado();
    });
    connect(GridNhapTF, &platform::GridView::buttonClicked, this, [this](int c, int r) { core_->GridNhapTFButtonClick(c, r); });
    // The text is kept in core_ at each keystroke, but it reaches the current marker only while
    // CheckText is on. Title and label text are set together so that they stay equal.
    connect(FAddtext, &QLineEdit::textEdited, this, [this](const QString& t) {
        core_->FAddtextText = t;
        if (TMarker* m = core_->currentMarker(); m && core_->CheckText) {
            m->Title = m->MapLabel.Text = t;
            core_->map.UpdateMapMarker(m);
        }
    });
    // Here the current marker is changed without a CheckText test. textEdited is emitted for
    // typing and not for setText, so filling the box in placeTextWindow does not write to a
    // marker.
    connect(FEditTextMarker, &QLineEdit::textEdited, this, [this](const QString& t) {
        core_->FMarker.EdName = t;
        if (TMarker* m = core_->currentMarker()) {
            m->Title = m->MapLabel.Text = t;
            core_->map.UpdateMapMarker(m);
        }
    });
    FEditOject->editShown = [this](int) { stateChanged(); };
    // Last, since it reaches into the labels, buttons and windows made above.
    stateChanged();
}

TFrameGoogleMapsUi::~TFrameGoogleMapsUi()
{
    // From here on core_ has no host to call back while the page is being taken apart.
    core_->host = nullptr;
    // The grid shows the page's own rows: it goes before they do, as the
    // splitter lays out what it holds while the page closes.
    splitter_->removeEventFilter(this);
    // Members such as core_ are destroyed right after this body, but child widgets only later, in
    // the base class. Left to that, the grid would outlive the rows it points to.
    delete GridNhapTF;
    GridNhapTF = nullptr;
}

bool TFrameGoogleMapsUi::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the splitter handles the event, with the new size already set, so the
    // box's height limits are in place when the splitter shares out the height. The event itself
    // is still passed on.
    if (watched == splitter_ && event->type() == QEvent::Resize)
        fitGridBox();
    return QFrame::eventFilter(watched, event);
}

// The grid's box is as tall as its button rows at the page's width, with the
// grid when it is shown: then it starts with the grid's heading and three
// rows, but no taller than leaves the map half of the height.
void TFrameGoogleMapsUi::fitGridBox()
{
    const QMargins m = GBoxGrid->contentsMargins() + gridLayout_->contentsMargins();
    const int inside = splitter_->width() - m.left() - m.right();
    if (inside < buttonRow_->minimumSize().width())
        return;  // not laid out yet
    // The buttons wrap, so their height depends on the width: a narrower page can need a taller
    // box.
    const int buttons = buttonRow_->heightForWidth(inside) + m.top() + m.bottom();
    const int room = splitter_->height() - splitter_->handleWidth();
    // Without the grid the box is fixed to its button rows, so the handle cannot stretch it. With
    // buttons 60 and room 595 the map gets 535.
    if (!gridShown_) {
        GBoxGrid->setFixedHeight(buttons);
        if (room > buttons && splitter_->sizes().value(0) != buttons)
            splitter_->setSizes({buttons, room - buttons});
        return;
    }
    const int frame = 2 * GridNhapTF->frameWidth();
    const int line = GridNhapTF->verticalHeader()->defaultSectionSize();
    const int heading = GridNhapTF->horizontalHeader()->isHidden() ? 0 : GridNhapTF->horizontalHeader()->sizeHint().height();
    const int spacing = gridLayout_->spacing();
    // The least height keeps the heading and one row in sight however far up the handle is
    // dragged.
    const int least = buttons + spacing + frame + heading + line;
    GBoxGrid->setMinimumHeight(least);
    // Lifts the fixed height that the branch above may have left, so that the handle can move
    // again.
    GBoxGrid->setMaximumHeight(QWIDGETSIZE_MAX);
    if (userSized_ || splitter_->height() <= 0)
        return;
    // the map itself half of the height, the line of lengths and areas over it besides
    QWidget* panel = splitter_->widget(1);
    // For a splitter 600 high with a handle of 5, room is 595. If the panel asks for 128, with the
    // view's 100 in it, mapLeast is 300 + 128 - 100 = 328 and 267 is left for the grid's box.
    const int mapLeast = std::max(splitter_->height() / 2 + panel->minimumSizeHint().height() - view_->minimumHeight(),
                                  panel->minimumSizeHint().height());
    const int wanted = std::clamp(buttons + spacing + frame + heading + 3 * line, least, std::max(least, room - mapLeast));
    if (splitter_->sizes().value(0) != wanted)
        splitter_->setSizes({wanted, std::max(0, room - wanted)});
}

// The values are remembered before the first call, so stateChanged calls again only when the state
// differs from them. An empty function turns the reports off.
void TFrameGoogleMapsUi::setCoordinatesShown(std::function<void(const MapCoordinateSettings&, int)> show)
{
    showCoordinates_ = std::move(show);
    coordinatesShown_ = core_->settings;
    provinceShown_ = core_->IDTinhthanh;
    if (showCoordinates_)
        showCoordinates_(coordinatesShown_, provinceShown_);
}

void TFrameGoogleMapsUi::stateChanged()
{
    // The pointer is null until the constructor makes the grid and again once the destructor has
    // deleted it, so a call at either time ends before it touches a widget.
    if (!GridNhapTF)
        return;  // the page is closing
    const TFrameGoogleMaps& f = *core_;
    // The main window's boxes and the grid say one kind, meridian and zone.
    if (showCoordinates_ && (!(f.settings == coordinatesShown_) || f.IDTinhthanh != provinceShown_)) {
        // Stored before the call, so that a stateChanged reached from inside the callback finds
        // nothing new and does not call it again.
        coordinatesShown_ = f.settings;
        provinceShown_ = f.IDTinhthanh;
        showCoordinates_(coordinatesShown_, provinceShown_);
    }
    LADT->setText(f.LADT);
    LaKC->setText(f.LaKC);
    LabelViewCoordinate->setText(f.LabelViewCoordinate);
    BApply->setVisible(f.BApplyVisible);
    BClose->setVisible(f.BCloseVisible);
    BApply->setToolTip(f.BApplyHint);
    BClose->setToolTip(f.BCloseHint);
    GridNhapTF->setVisible(f.CBoxBangTD);
    // Every data row has its "Kích chuột" button (rows come with Enter and with map clicks).
    for (int r = std::max(1, buttonRows_); r < f.GridNhapTF.rowCount(); ++r, buttonRows_ = r)
        if (f.GridNhapTF.cell(4, r) == QStringLiteral("Kích chuột"))
            GridNhapTF->addButton(4, r, QStringLiteral("Kích chuột"), 105, 22);
    // Showing or hiding the grid drops the height the user had set, and fitGridBox below starts
    // again from its own share.
    if (f.CBoxBangTD != gridShown_) {
        gridShown_ = f.CBoxBangTD;
        userSized_ = false;
    }
    fitGridBox();
    // The prompt follows the mouse.
    if (f.FViewer.shown && !f.FViewer.Lbel.isEmpty()) {
        FViewer->setText(f.FViewer.Lbel);
        FViewer->adjustSize();
        const QPoint at = view_->mapFromGlobal(QCursor::pos());
        const QPoint p = view_->rect().contains(at) ? at : QPoint(view_->width() / 2, 20);
        // Keeps the prompt inside the view: with the mouse at x 700 in a view 800 wide, a prompt
        // 150 wide goes to 650, not 716. adjustSize must come first because the prompt's size is
        // used here, and max(0, ...) covers a prompt larger than the view.
        FViewer->move(std::clamp(p.x() + 16, 0, std::max(0, view_->width() - FViewer->width())),
                      std::clamp(p.y() + 16, 0, std::max(0, view_->height() - FViewer->height())));
        FViewer->show();
        FViewer->raise();
    } else {
        FViewer->hide();
    }
    // fromState runs before the window appears and again on each state change while it is open, so
    // its fields follow core_.
    if (f.FPolyline.visible != FPolyline->isVisible()) {
        FPolyline->fromState();
        FPolyline->setVisible(f.FPolyline.visible);
    } else if (f.FPolyline.visible) {
        FPolyline->fromState();
    }
    if (f.FPolygon.visible != FPolygon->isVisible()) {
        FPolygon->fromState();
        FPolygon->setVisible(f.FPolygon.visible);
    } else if (f.FPolygon.visible) {
        FPolygon->fromState();
    }
    if (f.FMarker.visible && !FMarker->isVisible()) {
        FMarker->fromState();
        FMarker->show();
    } else if (!f.FMarker.visible && FMarker->isVisible()) {
        FMarker->hide();
    } else if (f.FMarker.visible) {
        FMarker->fromState();
    }
    // Filled and placed only on opening, so later state changes neither move the window nor refill
    // it. In a view 800 wide a left of 500 becomes 500 - 400 = 100, which is then mapped to the
    // screen.
    if (f.FEditOject.shown && !FEditOject->isVisible()) {
        FEditOject->fromState();
        FEditOject->move(view_->mapToGlobal(QPoint(std::clamp(f.FEditOject.left - view_->width() / 2, 0, view_->width() - 40),
                                                   std::clamp(f.FEditOject.top - view_->height(), 0, view_->height() - 40))));
        FEditOject->show();
    }
    if (!f.CheckText)
        FAddtext->hide();
    if (!f.CheckMP)
        FEditTextMarker->hide();
    // The event log takes the new lines.
    for (; eventsShown_ < f.MmEvents.size(); ++eventsShown_)
        FrmEvent->MmEvents->appendPlainText(f.MmEvents[eventsShown_]);
    view_->update();
}

QString TFrameGoogleMapsUi::pickHouseType(int x, int y)
{
    // The point is in view coordinates and the window opens just below it. KN is read only after
    // exec() has returned, so the caller waits for the choice.
    FKieuNha->move(view_->mapToGlobal(QPoint(x - 10, y + 20)));
    FKieuNha->exec();
    return FKieuNha->KN;
}

void TFrameGoogleMapsUi::placeTextWindow(int which, int x, int y)
{
    TFAddtext* box = which == 0 ? FAddtext : FEditTextMarker;
    if (which == 1)
        box->setText(core_->FMarker.EdName);
    // The width follows the text, or the placeholder when the text is blank, and is at least 20.
    // Text 44 wide gives 60, so a box asked for at x = 100 starts at 70; near the left edge it
    // stops at 0.
    const int w = std::max(20, box->fontMetrics().horizontalAdvance(box->text().trimmed().isEmpty() ? box->placeholderText()
                                                                                                       : box->text()) + 16);
    box->resize(w, box->height());
    box->move(std::max(0, x - w / 2), std::max(0, y + 6));
    box->show();
    box->raise();
    box->setFocus();
}

void TFrameGoogleMapsUi::setDeleteButtonEnabled(bool on)
{
    // The function may not have been set, and calling an empty std::function throws.
    if (deleteButtonEnabled)
        deleteButtonEnabled(on);
}

void TFrameGoogleMapsUi::setZoomTrackBar(int level)
{
    if (zoomChanged)
        zoomChanged(level);
}

void TFrameGoogleMapsUi::DrawingAction(const QString& name)
{
    core_->DrawingAction(name);
    // The map takes the focus so that Enter and Escape reach it and not the control that was
    // clicked.
    view_->setFocus();
}

void TFrameGoogleMapsUi::SetupDraw() { FSetupDraw->exec(); }

void TFrameGoogleMapsUi::ShowEvents(bool on)
{
    // Only the visibility changes here: stateChanged appends new lines to the log even while its
    // window is hidden.
    core_->ShowEvents = on;
    FrmEvent->setVisible(on);
}

void TFrameGoogleMapsUi::ShowMarkers()
{
    FrmMarkers->fill();
    FrmMarkers->show();
    FrmMarkers->raise();
}

void TFrameGoogleMapsUi::ShowLanguages()
{
    FrmLanguages->show();
    FrmLanguages->raise();
}

} // namespace webmap_ui

#include <QDesktopServices>
#include <QImageWriter>
#include <QUrl>

namespace webmap_ui {

bool TFrameGoogleMapsUi::ExportScreen(const QString& fileName, int filterIndex, bool open, QString* error)
{
    // The format passed to the writer decides what is written, whatever extension the file name
    // has.
    const char* format = filterIndex == 2 ? "JPEG" : filterIndex == 3 ? "BMP" : "PNG";
    const QImage picture = view_->grab().toImage();
    QImageWriter writer(fileName, format);
    if (!writer.write(picture)) {
        if (error)
            *error = QStringLiteral("Không ghi được ảnh \"%1\": %2").arg(fileName, writer.errorString());
        return false;
    }
    // The outcome of opening is not looked at: true means that the picture was written.
    if (open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return true;
}

} // namespace webmap_ui
