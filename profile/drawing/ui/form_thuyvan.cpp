/*
 * Runs the hydrology window, a grid laid directly over the table in the shared Thuyvan() data. The
 * buttons clear, load and save that data through the profile_drawing functions, so the form keeps
 * no copy of its own. Enter, caught in the grid or in its cell editor, ends editing and then
 * checks the cell. Saving without a file name goes through the save dialog first and comes back to
 * the plain save.
 */
#include "profile/drawing/ui/form_thuyvan.h"

#include "ui_thuyvan.h"

#include "profile/drawing/hydrology.h"

#include "common/names.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace profile_drawing_ui {

using profile_drawing::Thuyvan;

namespace {

const QString kFilter = QStringLiteral("Định dạng text (*.tv)");

} // namespace

TThuyvan::TThuyvan(QWidget* parent) : QWidget(parent, Qt::Window), ui_(new Ui::TThuyvan)
{
    ui_->setupUi(this);
    GridTV = new platform::GridView(&Thuyvan().GridTV, ui_->GridHost);
    GridTV->setObjectName(QStringLiteral("GridTV"));
    auto* l = new QVBoxLayout(ui_->GridHost);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(GridTV);
    GridTV->fixedChanged();
    GridTV->setDefaultAlignment(Qt::AlignCenter);
    GridTV->installEventFilter(this);
    // While a cell is being edited the keys go to its editor, not to the grid, so each editor
    // opened needs the filter as well.
    connect(GridTV, &platform::GridView::editorOpened, this, [this] {
        if (QWidget* e = GridTV->cellEditor())
            e->installEventFilter(this);
    });
    connect(ui_->TaoMoiTV, &QToolButton::clicked, this, &TThuyvan::TaoMoiTV);
    connect(ui_->MoTep, &QToolButton::clicked, this, &TThuyvan::MoTep);
    connect(ui_->GhiTep, &QToolButton::clicked, this, &TThuyvan::GhiTep);
    connect(ui_->SaveAS, &QToolButton::clicked, this, &TThuyvan::SaveAS);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
TThuyvan::~TThuyvan() = default;

void TThuyvan::TaoMoiTV()
{
    profile_drawing::TaoMoiTV(Thuyvan());
    // The arguments are column, then row.
    GridTV->setCurrentCell(1, 1);
    GridTV->setFocus();
}

void TThuyvan::MoTep()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp số liệu thủy văn"), QString(), kFilter);
    if (f.isEmpty())
        return;
    if (!profile_drawing::LoadHydrologyFile(Thuyvan(), f))
        platform::showError(QStringLiteral("Nhập thủy văn"),
                            QStringLiteral("Tệp tin \"%1\" không phải là số liệu thủy văn").arg(f));
    GridTV->setCurrentCell(1, 1);
}

void TThuyvan::GhiTep()
{
    // SaveAS sets a name and calls back here; that name always ends in .tv, so the second call
    // cannot come this way again.
    if (Thuyvan().fileName.isEmpty()) {
        SaveAS();
        return;
    }
    if (!profile_drawing::SaveHydrologyFile(Thuyvan(), Thuyvan().fileName))
        platform::showError(QStringLiteral("Nhập thủy văn"), QStringLiteral("Không ghi được tệp tin: ") + Thuyvan().fileName);
}

void TThuyvan::SaveAS()
{
    QString proposed;
    const QString dcf = sectionFile ? sectionFile() : QString();
    // The proposed name follows the section file. Without one, or with this particular name, the
    // dialog opens with no proposal.
    if (!dcf.isEmpty() && dcf != QLatin1String("TDTNDocao.dcfx"))
        proposed = ::StripFileExt(dcf);
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Ghi tệp số liệu thủy văn"), proposed, kFilter);
    if (f.isEmpty())
        return;
    // Stripping first keeps the suffix single, whether the user typed song or song.tv.
    Thuyvan().fileName = ::StripFileExt(f) + QStringLiteral(".tv");
    GhiTep();
}

void TThuyvan::EnterCellTV()
{
    const QString error = profile_drawing::EnterCellTV(Thuyvan().GridTV);
    // The table's own position after the check decides the current cell, and the grid is brought
    // there before any message box opens.
    GridTV->setCurrentCell(Thuyvan().GridTV.col(), Thuyvan().GridTV.row());
    if (error.isEmpty())
        return;
    platform::showError(QStringLiteral("Nhập thủy văn"), error);
}

bool TThuyvan::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The editor is closed first so that the check works on the finished cell. Returning
            // true keeps the key from being handled a second time.
            if (GridTV->editorOpen())
                GridTV->finishEditing();
            EnterCellTV();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

TThuyvan* ShowThuyvan(QWidget* mainWindow, std::function<QString()> sectionFile)
{
    // The pointer turns null if the form is destroyed, for instance with its parent, and the next
    // call then makes a new one.
    static QPointer<TThuyvan> form;
    if (!form)
        form = new TThuyvan(mainWindow);
    // A call without a callback leaves the one given earlier in place.
    if (sectionFile)
        form->sectionFile = std::move(sectionFile);
    if (form->isHidden()) {
        form->show();
    } else {
        form->showNormal();
        form->raise();
    }
    return form;
}

} // namespace profile_drawing_ui
