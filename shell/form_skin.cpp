/*
 * Builds the skin dialog in code and passes what the user does in it on to the skin manager. Each
 * handler but the two button clicks compares the control with the manager first and acts only on a
 * difference, then emits a signal so that the owner can follow. The manager holds the real state;
 * the controls only mirror it. The icon switch does not involve the manager and works on the tab
 * widget directly. Both pointers are used without a null check and must outlive the dialog.
 */
#include "form_skin.h"

#include "platform/skin/ui/skin_manager.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

TFormSkin::TFormSkin(platform::skin::SkinManager* skins, QTabWidget* pages, QWidget* parent)
    : QDialog(parent), skins_(skins), pages_(pages)
{
    setObjectName(QStringLiteral("FormSkin"));
    setWindowTitle(QStringLiteral("Thay đổi giao diện"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    resize(578, 149);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Thư mục chứa các giao diện : "), this), 0, 0);
    SkinsDirectoryEdit = new QLineEdit(this);
    SkinsDirectoryEdit->setObjectName(QStringLiteral("SkinsDirectoryEdit"));
    grid->addWidget(SkinsDirectoryEdit, 0, 1, 1, 3);
    BtOpen = new QPushButton(QStringLiteral("..."), this);
    BtOpen->setObjectName(QStringLiteral("BtOpen"));
    grid->addWidget(BtOpen, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Giao diện:"), this), 1, 0);
    SkinsComboBox = new QComboBox(this);
    SkinsComboBox->setObjectName(QStringLiteral("SkinsComboBox"));
    SkinsComboBox->setMaxVisibleItems(16);
    grid->addWidget(SkinsComboBox, 1, 1, 1, 3);
    // The dialog is the parent of each slider and so deletes it. Both calls below pick a tick step
    // of a tenth of the range: 360 / 36 and 200 / 20 both give 10 intervals.
    auto slider = [this](int lo, int hi, int tick) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setRange(lo, hi);
        s->setTickInterval(tick);
        s->setTickPosition(QSlider::TicksBelow);
        return s;
    };
    auto* hue = new QLabel(QStringLiteral("    Sắc màu :"), this);
    hue->setToolTip(QStringLiteral("Sắc màu của giao diện"));
    grid->addWidget(hue, 2, 0);
    sTrackBar1 = slider(0, 360, 36);
    sTrackBar1->setObjectName(QStringLiteral("sTrackBar1"));
    grid->addWidget(sTrackBar1, 2, 1);
    sLabel6 = new QLabel(QStringLiteral("0"), this);
    grid->addWidget(sLabel6, 2, 2);
    auto* saturation = new QLabel(QStringLiteral("Độ bão hòa :"), this);
    saturation->setToolTip(QStringLiteral("Độ bão hòa màu của giao diện"));
    grid->addWidget(saturation, 3, 0);
    sTrackBar2 = slider(-100, 100, 20);
    sTrackBar2->setObjectName(QStringLiteral("sTrackBar2"));
    grid->addWidget(sTrackBar2, 3, 1);
    sLabel4 = new QLabel(QStringLiteral("0"), this);
    grid->addWidget(sLabel4, 3, 2);
    sSpeedButton2 = new QToolButton(this);
    sSpeedButton2->setObjectName(QStringLiteral("sSpeedButton2"));
    sSpeedButton2->setText(QStringLiteral("Tắt\nphát sáng"));
    sSpeedButton2->setToolTip(QStringLiteral("Tắt hiệu ứng phát sáng của giao diện"));
    grid->addWidget(sSpeedButton2, 2, 3);
    auto* choose = new QToolButton(this);
    choose->setObjectName(QStringLiteral("sSpeedButton9"));
    choose->setText(QStringLiteral("Chọn  xem giao diện"));
    grid->addWidget(choose, 3, 3);
    sSpeedButton28 = new QToolButton(this);
    sSpeedButton28->setObjectName(QStringLiteral("sSpeedButton28"));
    sSpeedButton28->setCheckable(true);
    // Pressed means icons off, so the button starts pressed to agree with its first caption.
    sSpeedButton28->setChecked(true);
    sSpeedButton28->setText(QStringLiteral("Đang tắt biểu tượng Menu"));
    grid->addWidget(sSpeedButton28, 1, 4);

    connect(BtOpen, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Mở thư mục"), SkinsDirectoryEdit->text());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Chọn"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Thư mục"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            SkinsDirectoryEdit->setText(dialog.selectedFiles().first());
            // setText does not emit textEdited, so a folder picked in the dialog has to be handed
            // to the handler by hand.
            SkinsDirectoryEditChange();
        }
    });
    // textEdited and activated fire for user input only. The owner can therefore fill the edit and
    // rebuild the list from code without setting off a folder or skin change.
    connect(SkinsDirectoryEdit, &QLineEdit::textEdited, this, &TFormSkin::SkinsDirectoryEditChange);
    connect(SkinsComboBox, &QComboBox::activated, this, &TFormSkin::SkinsComboBoxChange);
    // valueChanged also fires when code moves a slider, unlike the two signals above; the
    // comparison in the handlers is what stops such a move from being reported as a change.
    connect(sTrackBar1, &QSlider::valueChanged, this, &TFormSkin::sTrackBar1Change);
    connect(sTrackBar2, &QSlider::valueChanged, this, &TFormSkin::sTrackBar2Change);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TFormSkin::sSpeedButton2Click);
    connect(sSpeedButton28, &QToolButton::clicked, this, &TFormSkin::sSpeedButton28Click);
    connect(choose, &QToolButton::clicked, this, [this] { SkinsComboBox->showPopup(); });
}

void TFormSkin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect m = parentWidget()->geometry();
        // Lines up the right edges with a gap of 5 pixels: a parent at left 100 and 1000 wide with
        // a dialog 578 wide gives x = 100 + 1000 - 578 - 5 = 517. geometry() is in screen
        // coordinates only for a top-level parent, so the parent should be a window.
        move(m.left() + m.width() - width() - 5, m.top() + 5);
    }
}

void TFormSkin::SkinsDirectoryEditChange()
{
    const QString folder = SkinsDirectoryEdit->text();
    // This runs on each keystroke, so a half-typed path that names no folder is passed over.
    // Comparing QDir objects rather than strings lets two spellings of the same folder count as no
    // change.
    if (!QDir(folder).exists() || QDir(folder) == QDir(skins_->skinsDirectory()))
        return;
    skins_->setSkinsDirectory(folder);
    Q_EMIT skinsFolderChanged();
}

void TFormSkin::SkinsComboBoxChange()
{
    const QString name = SkinsComboBox->currentText();
    // The order matters: setSkinName is not called for the skin already in use, and skinChosen
    // goes out only if the manager accepted the new name.
    if (name != skins_->skinName() && skins_->setSkinName(name))
        Q_EMIT skinChosen();
}

void TFormSkin::sTrackBar1Change()
{
    if (sTrackBar1->value() != skins_->hueOffset()) {
        sLabel6->setText(QString::number(sTrackBar1->value()));
        // The manager gets the value before the signal, because a slot that stores the settings
        // would otherwise read the old hue.
        skins_->setHueOffset(sTrackBar1->value());
        Q_EMIT shiftChanged();
    }
}

void TFormSkin::sTrackBar2Change()
{
    if (sTrackBar2->value() != skins_->saturation()) {
        sLabel4->setText(QString::number(sTrackBar2->value()));
        skins_->setSaturation(sTrackBar2->value());
        Q_EMIT shiftChanged();
    }
}

void TFormSkin::sSpeedButton2Click()
{
    skins_->setGlowing(!skins_->glowing());
    // The caption names what the next click will do, not the present state, so it is read back
    // from the manager after the switch.
    sSpeedButton2->setText(skins_->glowing() ? QStringLiteral("Tắt\nphát sáng") : QStringLiteral("Bật\nphát sáng"));
    sSpeedButton2->setToolTip(skins_->glowing() ? QStringLiteral("Tắt hiệu ứng phát sáng của giao diện")
                                                : QStringLiteral("Bật hiệu ứng phát sáng của giao diện"));
}

void TFormSkin::sSpeedButton28Click()
{
    // The button was pressed (icons off) before this click when it is now released.
    QTabWidget* tabs = pages_;
    if (!sSpeedButton28->isChecked()) {
        sSpeedButton28->setText(QStringLiteral("Đang bật biểu tượng Menu"));
        // Page 0 gets no icon number. The last page has a fixed 115 and the others count up from
        // 81: with 6 pages, pages 1 to 4 get 81 to 84 and page 5 gets 115. The numbers are kept as
        // dynamic properties of the tab bar, one per page index.
        for (int i = 1; i < tabs->count(); ++i)
            tabs->tabBar()->setProperty(QStringLiteral("imageIndex%1").arg(i).toLatin1(), i == tabs->count() - 1 ? 115 : i + 80);
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px; }"));
    } else {
        sSpeedButton28->setText(QStringLiteral("Đang tắt biểu tượng Menu"));
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 6px; }"));
    }
}
