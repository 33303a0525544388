/*
 * Runs the panels of the File page: navigation, format menus, file information, print options and
 * preview. GetdefaultBT picks the panel, while OpenStyle and showNewGroup fit its contents to the
 * main window's page number. For the preview, showPreview stores the editor and asks for an
 * update, and the paintRequested handler then has that editor draw its pages. The editor is not
 * owned and must stay alive while previewed_ points to it.
 */
#include "frame_file.h"

#include "ui_frame_file.h"

#include "shell/core/ribbon_rules.h"
#include "shell/editor/frame_editors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrameFile::TFrameFile(QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::TFrameFile>())
{
    ui_->setupUi(this);
    setAutoFillBackground(true);
    previewPrinter_ = new QPrinter(QPrinter::ScreenResolution);
    // PDF output uses Qt's own engine, so the preview does not need an installed printer.
    previewPrinter_->setOutputFormat(QPrinter::PdfFormat);
    Preview = new QPrintPreviewWidget(previewPrinter_, ui_->PreviewHost);
    Preview->setObjectName(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(ui_->PreviewHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Preview);
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // Returning without painting leaves the preview empty when no editor is set.
        if (!previewed_)
            return;
        QList<int> pages;
        // Page numbers are 1-based, so the last one equals pageCount().
        for (int p = 1; p <= previewed_->pageCount(); ++p)
            pages << p;
        previewed_->printSequence(printer, pages);
    });
    connect(ui_->sEdit1, &QLineEdit::textEdited, this, &TFrameFile::sEdit1Change);
    for (QLabel* l : {ui_->sInfomation, ui_->sFileName, ui_->sDungluong, ui_->sTheloai, ui_->sThoigian, ui_->sSotrang})
        l->hide();
    ui_->FormatMenus->hide();
    GetdefaultBT(ui_->BTInfo);
}

// QPrinter is not a QObject and has no parent to delete it.
TFrameFile::~TFrameFile() { delete previewPrinter_; }

QToolButton* TFrameFile::button(const QString& name) const { return findChild<QToolButton*>(name); }

void TFrameFile::GetdefaultBT(QToolButton* pressed)
{
    for (QToolButton* b : ui_->sFrameLookBar1->findChildren<QToolButton*>()) {
        QFont f = b->font();
        f.setBold(b == pressed);
        b->setFont(f);
        // The default button is bold with a fixed frame; the others are flat until hovered. This
        // loop also clears the marks of the former default.
        b->setAutoRaise(b != pressed);
    }
    default_ = pressed;
    if (pressed == ui_->BTInfo)
        ui_->FilePanels->setCurrentWidget(ui_->sPInfo);
    else if (pressed == ui_->BTPrint)
        ui_->FilePanels->setCurrentWidget(ui_->sPprint);
    else if (pressed == ui_->BTopen)
        ui_->FilePanels->setCurrentWidget(ui_->sPOpen);
    else if (pressed == ui_->BTNew)
        ui_->FilePanels->setCurrentWidget(ui_->sPnew);
}

void TFrameFile::OpenStyle(int page)
{
    QWidget* menu = nullptr;
    switch (page) {
    case 3:
    case 4: menu = ui_->MenuBS; break;
    case 5: menu = ui_->MenuTD; break;
    case 6: menu = ui_->MenuCTD; break;
    case 7: menu = ui_->MenuTDTN; break;
    // Returning before show() keeps the menu as it was for pages without formats.
    default: return;
    }
    ui_->FormatMenus->show();
    ui_->FormatMenus->setCurrentWidget(menu);
    ui_->Openfile2->setVisible(page != 7);
}

void TFrameFile::showNewGroup(int page)
{
    // The order must follow the page numbers, as page - 3 is the index: page 5 takes groups[2],
    // NewGroupTD. The range test below keeps the index within 0 to 4.
    QWidget* groups[] = {ui_->NewGroupBSMB, ui_->NewGroupBSDC, ui_->NewGroupTD, ui_->NewGroupCTD, ui_->NewGroupTDNT};
    if (page >= 3 && page <= 7)
        ui_->NewGroups->setCurrentWidget(groups[page - 3]);
}

void TFrameFile::showFileInfo(const QString& fileName, bool profileLevellingShown, int pageCount)
{
    const QFileInfo info(fileName);
    const bool exists = !fileName.isEmpty() && info.isFile();
    for (QLabel* l : {ui_->sInfomation, ui_->sFileName, ui_->sDungluong, ui_->sTheloai, ui_->sThoigian})
        l->setVisible(exists);
    // A count of 0 is still shown; a negative one means there is no page count to give.
    ui_->sSotrang->setVisible(exists && pageCount >= 0);
    if (!exists)
        return;
    ui_->sFileName->setText(QStringLiteral("Tên tệp tin: ") + info.absoluteFilePath());
    ui_->sDungluong->setText(shell::fileSizeLine(info.size()));
    const QString kind = shell::fileKindLine(fileName, profileLevellingShown);
    if (!kind.isEmpty())
        ui_->sTheloai->setText(kind);
    if (pageCount >= 0)
        ui_->sSotrang->setText(QStringLiteral("Số trang: %1").arg(pageCount));
    // The date shown is that of the last modification. If it cannot be read, a fixed date fills
    // the line.
    const QDateTime written = info.lastModified();
    ui_->sThoigian->setText(QStringLiteral("Thời gian tạo: ")
                            + (written.isValid() ? written.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("30/12/1899")));
}

void TFrameFile::setPrintStyle(editor_commands::PrintStyle style)
{
    style_ = style;
    // Both arrays are indexed by the value of the style, so they must keep the order of the enum,
    // and a new style needs an entry in each or the lookup runs past the end.
    static const char* const captions[] = {"In tất cả các trang", "In trang hiện thời", "In phần tùy chỉnh"};
    static const int images[] = {16, 15, 18};
    ui_->sSpeedBStylePrint->setText(QString::fromUtf8(captions[int(style)]));
    ui_->sSpeedBStylePrint->setProperty("imageIndex", images[int(style)]);
}

void TFrameFile::setCollated(bool collate)
{
    collate_ = collate;
    ui_->sSpeedButtonXepbo->setText(collate ? QStringLiteral("Xếp theo bộ") : QStringLiteral("Xếp không theo bộ"));
    ui_->sSpeedButtonXepbo->setProperty("imageIndex", collate ? 19 : 20);
}

void TFrameFile::sEdit1Change(const QString& text)
{
    // Blanks alone count as empty: "2-4" chooses ChosenPages, "  " goes back to AllPages. The slot
    // is bound to textEdited, so text set from code leaves the style alone.
    setPrintStyle(text.trimmed().isEmpty() ? editor_commands::PrintStyle::AllPages : editor_commands::PrintStyle::ChosenPages);
}

void TFrameFile::showPreview(TFrameEditors* editor)
{
    // Must be set before updatePreview, which emits paintRequested and so reads it straight away.
    previewed_ = editor;
    Preview->updatePreview();
    const int current = editor ? editor->currentPage() : 1;
    if (editor)
        Preview->setCurrentPage(current);
    // The page field never shows less than 1, even if the editor reports page 0.
    ui_->sEdit2->setText(QString::number(std::max(1, current)));
    ui_->sLabel1->setText(QStringLiteral("/%1").arg(editor ? editor->pageCount() : 1));
}

void TFrameFile::previewStep(bool next)
{
    const int page = Preview->currentPage() + (next ? 1 : -1);
    // A step past either end is dropped: back from page 1 gives 0, and the field is rewritten with
    // 1.
    if (page >= 1 && page <= Preview->pageCount())
        Preview->setCurrentPage(page);
    ui_->sEdit2->setText(QString::number(Preview->currentPage()));
}

void TFrameFile::previewPage(int page)
{
    if (page >= 1 && page <= Preview->pageCount())
        Preview->setCurrentPage(page);
    // The field takes the page really shown, so typing 12 for a 5-page report puts the former
    // number back.
    ui_->sEdit2->setText(QString::number(Preview->currentPage()));
}
