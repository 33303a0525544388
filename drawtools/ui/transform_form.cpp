/*
 * Drives the change of coordinate system of the drawing in front, all on the GUI thread. The boxes
 * are read once through controls() and handed to datum::ChangeTD, whose progress callback pumps
 * events, so a press of the button or F9 during the walk comes back into RunTC() and sets
 * stopRequested_. Each change of system or province ends in RefreshSystemControls(), which lays
 * the form out from a computed state. CreateFTransCoordinate() makes the shared form and ties it
 * to F9 and to the opening of drawings; ShowIn() then moves it into a frame.
 */
#include "drawtools/ui/transform_form.h"

#include "datum/drawing_walk.h"
#include "datum/ui/system_group.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/archive/archive.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "platform/core/settings.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/run_keys.h"

#include "ui_form_trans_coordinate.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

TFTransCoordinate* FTransCoordinate = nullptr;

namespace {

const QString kRunHint = QStringLiteral("Tính chuyển bản vẽ...(F9)");
const QString kStopHint = QStringLiteral("Dừng tính...(F9)");

int scaled(int design)
{
    // A factor of zero or less counts as 1. At 1.5 a design size of 175 gives 262.5, which becomes
    // 262.
    const double s = ScreenScaleFactor > 0 ? ScreenScaleFactor : 1.0;
    return int(std::nearbyint(design * s));  // halves to even
}

QButtonGroup* radios(QWidget* owner, QWidget* box, const QString& name, int count, int checked)
{
    // Button ids are the index at the end of the object name, so checkedId() is the choice itself.
    // A name the form lacks is skipped, and checkedId() is -1 when nothing is checked.
    auto* g = new QButtonGroup(owner);
    for (int i = 0; i < count; ++i)
        if (auto* b = box->findChild<QRadioButton*>(name + QStringLiteral("_%1").arg(i)))
            g->addButton(b, i);
    if (g->button(checked))
        g->button(checked)->setChecked(true);
    return g;
}

} // namespace

TFTransCoordinate::TFTransCoordinate(QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::TFTransCoordinate>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FTransCoordinate"));
    // RunTC() compares the row index with datum::kDrawHN72, so the order of these names has to
    // match the system constants.
    for (QComboBox* b : {ui_->CBoxHetoadocu, ui_->CBoxHetoadomoi})
        b->addItems(datum::drawingSystemNames());
    for (QComboBox* b : {ui_->CBoxDiaphuongcu, ui_->CBoxDiaphuongmoi}) {
        b->addItems(drawtools::transformProvinces());
        // Without this, Enter on a typed province would add the text to the list as a new entry.
        b->setInsertPolicy(QComboBox::NoInsert);
    }
    ui_->CBoxDiaphuongcu->setCurrentText(QStringLiteral("Hà Nội"));
    ui_->CBoxDiaphuongmoi->setCurrentText(QStringLiteral("Hải Phòng"));
    ui_->EDocu->setText(QStringLiteral("105"));
    ui_->EPhutcu->setText(QStringLiteral("00"));
    ui_->EDomoi->setText(QStringLiteral("105"));
    ui_->EPhutmoi->setText(QStringLiteral("45"));
    ui_->EHC->setText(QStringLiteral("0"));
    ui_->EHCmoi->setText(QStringLiteral("0"));
    ui_->EditTTX->setText(QStringLiteral("0"));
    ui_->EditTTY->setText(QStringLiteral("500000"));
    zoneOld_ = radios(this, ui_->RGMuichieucu, QStringLiteral("RGMuichieucu"), 2, 0);
    zoneNew_ = radios(this, ui_->RGMuichieumoi, QStringLiteral("RGMuichieumoi"), 2, 0);
    limit_ = radios(this, ui_->RGRgioihantc, QStringLiteral("RGRgioihantc"), 2, 1);
    origin_ = radios(this, ui_->RGroupTrongtamHct, QStringLiteral("RGroupTrongtamHct"), 3, 1);
    ui_->RGroupTrongtamHct->hide();
    ui_->GBoxNhapTrongtam->hide();

    // Each group's meridian follows its own system and province, never the other group's.
    const auto tableOf = [](int system) {
        // A system other than these two has no province table.
        return system == datum::kDrawVN2000 ? datum_ui::ProvinceTable::VN2000
               : system == datum::kDrawHN72 ? datum_ui::ProvinceTable::HN72
                                            : datum_ui::ProvinceTable::None;
    };
    groupOld_ = std::make_unique<datum_ui::TSystemGroup>(ui_->CBoxHetoadocu, ui_->CBoxDiaphuongcu, ui_->EDocu, ui_->EPhutcu, tableOf);
    groupNew_ = std::make_unique<datum_ui::TSystemGroup>(ui_->CBoxHetoadomoi, ui_->CBoxDiaphuongmoi, ui_->EDomoi, ui_->EPhutmoi, tableOf);
    // activated comes from the user's choice and not from setCurrentIndex(), so setSystems() has
    // to make the same calls itself.
    for (QComboBox* b : {ui_->CBoxHetoadocu, ui_->CBoxHetoadomoi})
        connect(b, &QComboBox::activated, this, [this] {
            groupOld_->systemSet();
            groupNew_->systemSet();
            RefreshSystemControls();
        });
    for (const bool old : {true, false}) {
        QComboBox* box = old ? ui_->CBoxDiaphuongcu : ui_->CBoxDiaphuongmoi;
        // Covers a pick from the list as well as typed text, which arrives when Enter is pressed
        // or the focus leaves. Both boxes must be editable in the form, since lineEdit() is null
        // otherwise.
        auto fix = [this, box, old] { setProvince(old, box->currentText()); };
        connect(box, &QComboBox::activated, this, fix);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, fix);
    }
    // The third choice, id 2, is the one that takes typed origin values.
    connect(origin_, &QButtonGroup::idClicked, this, [this](int id) { ui_->GBoxNhapTrongtam->setVisible(id == 2); });
    connect(ui_->ButtonStop1, &QToolButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("Brelko"), [this] { RunTC(); }); });
    connect(ui_->Image2, &QToolButton::clicked, this, &QWidget::hide);
    setIdle();
    RefreshSystemControls();
}

TFTransCoordinate::~TFTransCoordinate()
{
    // A form that is not the shared one leaves the global pointer and the F9 registration alone.
    if (FTransCoordinate == this) {
        FTransCoordinate = nullptr;
        shell::unregisterRunKeyWindow(QStringLiteral("FTransCoordinate"));
    }
}

TFrameDrawing* TFTransCoordinate::frame() const { return activeFrame ? activeFrame() : ActiveDrawingFrame; }

datum::TTransformControls TFTransCoordinate::controls() const
{
    // Texts are passed on as typed; nothing is parsed or checked here.
    datum::TTransformControls c;
    c.CBoxHetoadocu = ui_->CBoxHetoadocu->currentIndex();
    c.CBoxHetoadomoi = ui_->CBoxHetoadomoi->currentIndex();
    c.EDocu = ui_->EDocu->text();
    c.EPhutcu = ui_->EPhutcu->text();
    c.EDomoi = ui_->EDomoi->text();
    c.EPhutmoi = ui_->EPhutmoi->text();
    c.RGMuichieucu = zoneOld_->checkedId();
    c.RGMuichieumoi = zoneNew_->checkedId();
    c.EHC = ui_->EHC->text();
    c.EHCmoi = ui_->EHCmoi->text();
    c.RGRgioihantc = limit_->checkedId();
    c.RGroupTrongtamHct = origin_->checkedId();
    c.EditTTX = ui_->EditTTX->text();
    c.EditTTY = ui_->EditTTY->text();
    return c;
}

void TFTransCoordinate::setSystems(int oldSystem, int newSystem)
{
    // Both indexes are set before either group is told, so the groups and the refresh see the
    // final pair.
    ui_->CBoxHetoadocu->setCurrentIndex(oldSystem);
    ui_->CBoxHetoadomoi->setCurrentIndex(newSystem);
    groupOld_->systemSet();
    groupNew_->systemSet();
    RefreshSystemControls();
}

void TFTransCoordinate::setProvince(bool oldGroup, const QString& text)
{
    QComboBox* box = oldGroup ? ui_->CBoxDiaphuongcu : ui_->CBoxDiaphuongmoi;
    // The corrected text goes into the box before the group is told of the choice, so the group's
    // boxes already hold it.
    box->setCurrentText(drawtools::fixProvinceBoxText(text.trimmed()));
    (oldGroup ? groupOld_ : groupNew_)->provinceChosen();
    RefreshSystemControls();
}

void TFTransCoordinate::RefreshSystemControls()
{
    // The drawtools function of the same name works out the state from the indexes, texts and
    // origin choice; this method just applies it to the widgets. The qualification is needed, as
    // the bare name would find the member.
    const drawtools::TTransformFormState s = drawtools::RefreshSystemControls(
        ui_->CBoxHetoadocu->currentIndex(), ui_->CBoxDiaphuongcu->currentText(), ui_->CBoxHetoadomoi->currentIndex(),
        ui_->CBoxDiaphuongmoi->currentText(), origin_->checkedId());
    // Pairs one side's state with its widgets so that both sides go through the same loop. The
    // reference points into s, which outlives the loop.
    struct Group {
        const drawtools::TSystemGroupState& g;
        QComboBox* province;
        QLineEdit *d, *m, *h;
        QLabel *ld, *lm, *lh;
        QWidget* zone;
    };
    for (const Group& g : {Group{s.oldGroup, ui_->CBoxDiaphuongcu, ui_->EDocu, ui_->EPhutcu, ui_->EHC, ui_->Ldocu,
                                 ui_->LPhutcu, ui_->LHC, ui_->RGMuichieucu},
                           Group{s.newGroup, ui_->CBoxDiaphuongmoi, ui_->EDomoi, ui_->EPhutmoi, ui_->EHCmoi, ui_->LDomoi,
                                 ui_->Lphutmoi, ui_->LHCmoi, ui_->RGMuichieumoi}}) {
        // The meridian boxes are the groups' own (system and province changes).
        g.province->setEnabled(g.g.provinceEnabled);
        // The element type is spelled out because line edits and labels are mixed, and it could
        // not be deduced from them.
        for (QWidget* w : std::initializer_list<QWidget*>{g.d, g.m, g.ld, g.lm})
            w->setEnabled(g.g.meridianEnabled);
        g.zone->setVisible(g.g.zoneVisible);
        g.zone->setEnabled(g.g.zoneEnabled);
        g.h->setVisible(g.g.heightVisible);
        g.lh->setVisible(g.g.heightVisible);
    }
    ui_->RGRgioihantc->setVisible(s.limitVisible);
    ui_->RGroupTrongtamHct->setVisible(s.originVisible);
    ui_->GBoxNhapTrongtam->setVisible(s.originValuesVisible);
    // Only the horizontal places come from the state; the heights stay as designed. The resize
    // below reaches resizeEvent(), which moves Image2 to the new right edge.
    ui_->ButtonStop1->move(scaled(s.buttonLeft), ui_->ButtonStop1->y());
    ui_->LBTon->move(scaled(s.labelLeft), ui_->LBTon->y());
    resize(scaled(s.formWidth), scaled(175));
}

void TFTransCoordinate::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Keeps a fixed distance from the right edge: at a scale of 1.25 and a width of 500 it lands
    // at 480.
    ui_->Image2->move(width() - scaled(16), ui_->Image2->y());
}

QIcon TFTransCoordinate::runIcon() const
{
    // Light on the dark skins, dark on the others; the stop picture is red.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // Both pictures are centred on 29, 29: the square runs from 12 to 46, the circle from 5 to 53.
    QPixmap p(58, 58);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (running_) {
        g.setBrush(QColor(200, 40, 40));
        g.setPen(Qt::NoPen);
        g.drawRoundedRect(QRectF(12, 12, 34, 34), 5, 5);
    } else {
        const QColor c = dark ? QColor(235, 235, 235) : QColor(40, 90, 160);
        g.setPen(QPen(c, 3));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QRectF(5, 5, 48, 48));
        g.setBrush(c);
        g.setPen(Qt::NoPen);
        const QPointF tri[3] = {{22, 16}, {42, 29}, {22, 42}};
        g.drawPolygon(tri, 3);
    }
    return QIcon(p);
}

void TFTransCoordinate::setIdle()
{
    // Set before runIcon(), which picks its picture by this flag.
    running_ = false;
    ui_->ButtonStop1->setIcon(runIcon());
    ui_->ButtonStop1->setToolTip(kRunHint);
    ui_->LBTon->setText(QStringLiteral("Tính chuyển"));
}

void TFTransCoordinate::setRunning()
{
    running_ = true;
    ui_->ButtonStop1->setIcon(runIcon());
    ui_->ButtonStop1->setToolTip(kStopHint);
    ui_->LBTon->setText(QStringLiteral("Dừng tính"));
}

void TFTransCoordinate::ShowIn(TFrameDrawing* f)
{
    if (!f)
        return;
    // The new frame becomes the Qt parent and deletes the form along with itself; the destructor
    // then clears FTransCoordinate. Changing the parent also hides the form and puts it at 0, 0,
    // hence the move and show that follow.
    if (parentWidget() != f) {
        setParent(f);
        setWindowFlags(Qt::Widget);
    }
    move(23, 23);
    const bool entities = f->document() && f->document()->CountEntities() > 0;
    ui_->ButtonStop1->setEnabled(entities);
    ui_->LBTon->setEnabled(entities);
    RefreshSystemControls();
    show();
    raise();
}

void TFTransCoordinate::drawingOpened(TFrameDrawing& f)
{
    // Turns the button on but not off; an empty drawing disables it in ShowIn().
    if (isVisible() && f.document() && f.document()->CountEntities() > 0)
        ui_->ButtonStop1->setEnabled(true);
}

// Stays true during a run, because the button is not disabled then, so F9 can also stop the walk.
bool TFTransCoordinate::canRun() const { return isVisible() && ui_->ButtonStop1->isEnabled() && frame(); }

// The datum:: prefix matters: without it this function would call itself.
datum::CommonPointList ReadCommonPointArchive() { return datum::ReadCommonPointArchive(); }

const datum::CommonPointList* TFTransCoordinate::loadCommonPoints()
{
    if (commonPoints)
        return commonPoints();
    // Read again at every run that needs them.
    loaded_ = ReadCommonPointArchive();
    // The list is kept in a member because the walk uses it through this pointer; the next load
    // overwrites it.
    return &loaded_;
}

void TFTransCoordinate::RunTC()
{
    TFrameDrawing* f = frame();
    if (!f || !f->document())
        return;
    // Reached from inside the walk below, through the events its callback pumps.
    if (running_) {
        // A press during the run only asks the walk to stop.
        setIdle();
        running_ = true;  // the walk still runs until it sees the stop
        // setIdle() has already drawn the run picture, so the stop picture is drawn again now that
        // running_ is back to true.
        ui_->ButtonStop1->setIcon(runIcon());
        platform::setProgress(0, 0);
        platform::setStatusText(3, QString());
        stopRequested_ = true;
        return;
    }
    setRunning();
    // Cleared before the walk, or a stop of the previous run would end this one at its first
    // callback.
    stopRequested_ = false;
    lastPercent_ = 0;
    platform::setProgress(0, 100);
    platform::setStatusText(3, QStringLiteral("Đang chạy...ấn STOP để dừng"));
    // A copy taken up front: the user can still change the boxes while events are pumped.
    const datum::TTransformControls c = controls();
    const bool hn72 = c.CBoxHetoadocu == datum::kDrawHN72 || c.CBoxHetoadomoi == datum::kDrawHN72;
    const datum::CommonPointList* points = hn72 ? loadCommonPoints() : nullptr;
    // The undo group opens inside the user change and closes before it; both must be closed
    // whether the walk completed or not.
    f->beginUserChange();
    // The walk and the new name are one undo step: an undo puts back the
    // coordinates and the name they belong to.
    f->document()->beginUndoGroup();
    // Events are pumped before the flag is tested, so a press handled in this very call stops the
    // walk. The bar moves forward only: 10, 10, 8, 12 shows 10 and then 12.
    const datum::TWalkResult r = datum::ChangeTD(*f->document(), c, points, [this](int percent) {
        platform::pumpEvents();
        if (stopRequested_)
            return false;
        if (percent > 0 && percent > lastPercent_ && percent <= 100) {
            lastPercent_ = percent;
            platform::setProgress(percent, 100);
        }
        return true;
    });
    if (r.completed && !r.settings.OutputSuffix.isEmpty()) {
        const QString before = f->FileNameDWG, sourceBefore = f->TransformSourceName;
        // The new name is built from the name before the first transformation, so repeated runs do
        // not pile up suffixes.
        const QString source = sourceBefore.isEmpty() ? before : sourceBefore;
        const QString after = datum::transformedFileName(source, r.settings.OutputSuffix);
        // The undo record can outlive the frame; the guarded pointer turns null and the action
        // does nothing.
        QPointer<TFrameDrawing> frame(f);
        auto name = [frame, before, after, source, sourceBefore](bool undoing) {
            if (!frame)
                return;
            frame->FileNameDWG = undoing ? before : after;
            frame->TransformSourceName = undoing ? sourceBefore : source;
            Q_EMIT frame->fileNameChanged(frame->FileNameDWG);
        };
        // The recorded action serves undo and redo; the call after it puts the new name in place
        // now.
        f->document()->recordAction(name);
        name(false);
    }
    f->document()->endUndoGroup();
    f->endUserChange();
    // Clears running_ after a finished and a stopped walk alike, so the next press starts a new
    // run.
    setIdle();
    platform::setProgress(0, 0);
    platform::setStatusText(3, QString());
    if (!r.completed) {
        // Nothing was changed: the drawing keeps its coordinates and its name.
        if (showMessage)
            showMessage(r.error);
        else
            QMessageBox::warning(this, QStringLiteral("Brelko"), r.error);
        return;
    }
    f->VecadUpdate();
    f->document()->setModified(true);
    // Sent even when the suffix was empty and the name stayed as it was, after the drawing is
    // marked modified.
    Q_EMIT f->fileNameChanged(f->FileNameDWG);
    hide();
}

namespace {
// Turns null when the window is destroyed, so drawtoolsMainWindow() does not return a dangling
// pointer.
QPointer<QWidget> g_mainWindow;
}

QWidget* drawtoolsMainWindow() { return g_mainWindow; }

void CreateFTransCoordinate(QWidget* mainWindow)
{
    // Stored before the early return, so a later call still updates the main window.
    g_mainWindow = mainWindow;
    if (FTransCoordinate)
        return;
    FTransCoordinate = new TFTransCoordinate(mainWindow);
    FTransCoordinate->hide();
    // The hook and the key handlers look the form up at each call instead of capturing it, as it
    // can be deleted before them.
    TFrameDrawing::openedHook() = [](TFrameDrawing& f) {
        if (FTransCoordinate)
            FTransCoordinate->drawingOpened(f);
    };
    shell::registerRunKeyWindow(
        QStringLiteral("FTransCoordinate"), [] { return FTransCoordinate && FTransCoordinate->canRun(); },
        [] {
            if (FTransCoordinate)
                FTransCoordinate->RunTC();
        });
}
