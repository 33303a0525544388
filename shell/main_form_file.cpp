// The File page, printing, help, the update check's windows and the small
// dialogs of the main window (the sheet list, the name prefix).

#include "main_form.h"

#include "form_add_name.h"
#include "form_skin.h"
#include "form_set_default_printer.h"
#include "form_update.h"
#include "form_view_khung.h"
#include "frame_file.h"
#include "ui_frame_file.h"

#include <QShortcut>

#include "common/angles.h"
#include "common/grid_cells.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/core/file_utils.h"
#include "shell/core/grid_edits.h"
#include "shell/editor/editor_commands.h"
#include "shell/editor/frame_editors.h"
#include "shell/editor/printer_choice.h"
#include "shell/services/document_commands.h"
#include "shell/services/page_frames.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"
#include "shell/update/update_check.h"

#include "platform/cad/document.h"
#include "platform/cad/ui/cad_print.h"
#include "platform/cad/ui/cad_view.h"
#include "common/names.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/settings.h"
#include "platform/core/shell_ops.h"
#include "platform/grid/ui/grid_view.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include <map>
#include <vector>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Turns clicks on the File page, the print and help commands and the update items into actions on
// whatever is in front: a text editor, a drawing, a work page or its grid. makeFilePage builds the
// page on first need, registerFilePageCommands binds its buttons by object name, and
// showFilePagePanel lays it over the window. The methods share the pointers to the active editor,
// drawing and grid, which may be null, so they test them at the time of the click. The update part
// runs separately: signals from the checker set captions and visibility, and IconDownloadClick
// later reads the caption to choose its action.
const QString kCaption = QStringLiteral("BRELKO");
// Accepts null, so callers can pass a frame that has not been made. A widget inside a hidden
// parent is not visible, while one merely covered by another widget still is; that is why page
// tests keep working while the File page lies over the window.
bool shown(const QWidget* w) { return w && w->isVisible(); }

// The release date the splash shows.
const QString kReleaseDate = QStringLiteral("Ngày cập nhật 10/07/2021");

} // namespace

// ---- The File page --------------------------------------------------------------------

void TMainForm::makeFilePage()
{
    // Makes repeated calls harmless: the page is built once and kept, so a method or signal that
    // may come first can call this before touching FrameFile.
    if (FrameFile)
        return;
    FrameFile = new TFrameFile(this);
    FrameFile->hide();
    // Esc leaves the File page as its back button does.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), FrameFile);
    back->setObjectName(QStringLiteral("FileBackKey"));
    // Esc works only while the focus is in the page or one of its children, so it keeps its usual
    // meaning elsewhere in the window. This relies on showFilePagePanel giving the page the focus.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { hideFilePage(); });
    Ui::TFrameFile& f = FrameFile->form();
    f.sLabelFX2->setText(kReleaseDate);
    shell::TVersionNumber own;
    shell::GetProgramVersion(own);
    f.sLabelFX3->setText(QStringLiteral("Phiên bản: ") + platform::net::versionText(own));
    // The print panel's drop-down buttons take the window's style and collation menus.
    for (QToolButton* b : FrameFile->findChildren<QToolButton*>()) {
        // The menu name is a dynamic property of the button. A button without it yields an empty
        // string and is left alone.
        const QString menu = b->property("dropDownMenu").toString();
        if (!menu.isEmpty())
            b->setMenu(ribbonMenu(menu));
    }
}

// The page is hidden, not deleted, so its handlers and panel choices last until it is shown again.
// Before the page exists there is nothing to do.
void TMainForm::hideFilePage()
{
    if (FrameFile)
        FrameFile->hide();
}

void TMainForm::showFilePagePanel()
{
    makeFilePage();
    // The top starts 5 pixels above the page control, and both values are held at zero or more:
    // with the control at y = 120 the page starts at 115, with y = 3 at 0 instead of -2. The
    // geometry is set anew at each showing, so it follows the window's present size.
    FrameFile->setGeometry(0, std::max(0, sPageControl1->y() - 5), width(), std::max(0, height() - 5));
    FrameFile->show();
    FrameFile->raise();
    // Without the focus here the Esc shortcut of makeFilePage would not fire until the user
    // clicked into the page.
    FrameFile->setFocus();
}

void TMainForm::sButtonMenuClick()
{
    makeFilePage();
    Ui::TFrameFile& f = FrameFile->form();
    const int page = activePage();
    // The range test depends on the numeric order of the page constants: a page numbered between
    // PagePlaneNet and PageProfile gets the open button, the others the information button.
    // Renumbering or inserting pages changes this choice.
    FrameFile->GetdefaultBT(page >= shell::PagePlaneNet && page <= shell::PageProfile ? f.BTopen : f.BTInfo);
    showFilePagePanel();
    FrameFile->showPreview(frontEditor());
    // The current file's information.
    QString name = FileName;
    // The suffix is compared without regard to case, so "report.RTF" counts as well. The page
    // count below is taken from the front editor for such a file, and is -1 when the name has
    // another suffix or no editor is in front.
    const bool rtf = QFileInfo(name).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
    bool levelling = false;
    // The levelling flag depends on the inner tab chosen on the profile page: it is true only when
    // that pager is found and its current tab is PageDC.
    if (shown(FrameProfileSection))
        if (auto* pager = FrameProfileSection->findChild<QTabWidget*>(QStringLiteral("PagerTDTN")))
            levelling = pager->currentWidget() && pager->currentWidget()->objectName() == QLatin1String("PageDC");
    FrameFile->showFileInfo(name, levelling, rtf && frontEditor() ? frontEditor()->pageCount() : -1);
    // The same test drives the tooltip and the enabled state, and it runs on every opening, so
    // news that arrived since the last one is picked up here.
    f.sBitBtn4->setToolTip(shell::UpdateNewsText.isEmpty() ? QString() : QStringLiteral("Thông tin bản cập nhật"));
    f.sBitBtn4->setEnabled(!shell::UpdateNewsText.isEmpty());
    FrameFile->OpenStyle(page);
}

void TMainForm::registerFilePageCommands()
{
    makeFilePage();
    shell::CommandTable& t = FrameFile->commands();
    // The page's controls are collected before handlers are bound to their names, so new bindings
    // belong below this line.
    t.collect(FrameFile);
    Ui::TFrameFile& f = FrameFile->form();
    // This helper holds the table by reference and is used only while this method runs. The stored
    // handlers outlive the method, so they must not capture the helper.
    const auto add = [&t](const char* name, shell::CommandHandler handler) { t.setHandler(QString::fromLatin1(name), std::move(handler)); };
    // Handlers that capture with [=] copy this helper and the form structure behind f, that is,
    // its widget pointers. They therefore stay valid after the local reference is gone, as long as
    // the page itself lives.
    const auto mark = [this](QToolButton* b) { FrameFile->GetdefaultBT(b); };

    // Navigation.
    add("BtSave", [=, this] { mark(f.BtSave); hideFilePage(); SaveExecute(); });
    add("BTsaveAS", [=, this] { mark(f.BTsaveAS); hideFilePage(); SaveASExecute(); });
    add("BTopen", [=, this] { mark(f.BTopen); fileOpenRule(); });
    // "Đóng tệp" closes the document in front: its save question, then an empty one of its kind.
    add("BTclose", [=, this] { mark(f.BTclose); hideFilePage(); NewExecute(); });
    add("BTInfo", [=] { mark(f.BTInfo); });
    add("BTNew", [=, this] { mark(f.BTNew); fileNewRule(); });
    add("BTPrint", [=, this] {
        // The preview needs an editor. Without one the click goes straight to the print command,
        // the same choice PrintFrameFileExecute makes.
        if (!ActiveEditorFrame) {
            hideFilePage();
            PrintsExecute();
            return;
        }
        mark(f.BTPrint);
        FrameFile->showPreview(frontEditor());
    });
    add("BThelp", [=, this] { mark(f.BThelp); HelpExecute(); });
    add("BTexit", [=, this] { mark(f.BTexit); close(); });
    add("BTSkin", [this] {
        hideFilePage();
        FormSkin->exec();
    });
    add("BTBack", [this] { hideFilePage(); });

    // The open panel. "Mở tệp" runs the open of each page in front; the
    // report and drawing buttons open into the page's report or drawing tab.
    const int openPages[] = {shell::PagePlaneNet, shell::PageLevelNet, shell::PageTransform, shell::PageCoordinate, shell::PageProfile};
    // The open button gets this handler only when at least one of these pages has a row with a
    // createFrame function. Otherwise the name stays free for other handlers.
    bool anyBuilt = false;
    for (int p : openPages)
        anyBuilt = anyBuilt || (shell::pageRow(options_.pages, p) && shell::pageRow(options_.pages, p)->createFrame);
    if (anyBuilt)
        add("OpenFile1", [this, openPages] {
            // The frames are looked up at the click, not at registration, because they may be made
            // later. A page without a frame gives null, which shown() turns down.
            for (int p : openPages)
                if (TWorkFrame* frame = workFrameOfPage(p); shown(frame))
                    frame->Open();
            hideFilePage();
        });
    // The first page in front, in this order, takes the report or drawing.
    const auto firstShown = [](std::initializer_list<std::pair<TWorkFrame**, void (*)()>> pages) -> void (*)() {
        // The list order decides when several frames are visible: with FrameAPNET and
        // FrameCoordinate both shown, the creator beside FrameAPNET is returned. With none shown
        // the result is null and the callers only hide the File page.
        for (const auto& [frame, creator] : pages)
            if (shown(*frame))
                return creator;
        return nullptr;
    };
    add("Openfile2", [this, firstShown] {
        hideFilePage();
        if (auto creator = firstShown({{&FrameAPNET, CreadFrameEditorBSMB}, {&FrameADNET, CreadFrameEditorBSDC},
                                       {&FFrameChangeCoordinate, CreateFrameKQCTD}, {&FrameCoordinate, CreadFrameKQTD}})) {
            // The order matters: the creator supplies the page's report tab and the frames are
            // shown before OpenExecute, which works on the document in front.
            creator();
            ShowFrames();
            OpenExecute();
        }
    });
    add("Openfile3", [this, firstShown] {
        hideFilePage();
        if (auto creator = firstShown({{&FrameAPNET, CreadFrameDrawBSMB}, {&FrameADNET, CreadFrameDrawBSDC},
                                       {&FFrameChangeCoordinate, CreadFrameDrawCTD}, {&FrameCoordinate, CreadFrameDrawTD},
                                       {&FrameProfileSection, CreadFrameDrawTDTN}})) {
            creator();
            // openDrawingInFront works on ActiveDrawingFrame, so the creator has to run first. If
            // that pointer is still null, the call returns without asking for a file.
            openDrawingInFront();
        }
    });

    // The new panel: a report or a drawing in the page's own tab.
    const std::pair<const char*, void (*)()> reports[] = {
        {"NewBSMBRTF", CreadFrameEditorBSMB}, {"NewBSDCRTF", CreadFrameEditorBSDC}, {"NewTDRTF", CreadFrameKQTD}};
    // The init-capture gives each handler its own copy of the function pointer, since the loop's
    // names and the array are gone when the button is clicked.
    for (const auto& [name, creator] : reports)
        add(name, [this, creator = creator] {
            hideFilePage();
            creator();
            // The creator returns nothing, so the new tab is reached through the active pointer; a
            // null pointer means there is no report to start.
            if (ActiveEditorFrame) {
                ActiveEditorFrame->NewFile();
                ActiveEditorFrame->setFocus();
            }
        });
    const std::pair<const char*, void (*)()> drawings[] = {{"NewBSMBDWG", CreadFrameDrawBSMB}, {"NewBSDCDWG", CreadFrameDrawBSDC},
                                                           {"NewTDDWG", CreadFrameDrawTD}, {"NewCTDDWG", CreadFrameDrawCTD},
                                                           {"NewTDTNDWG", CreadFrameDrawTDTN}};
    for (const auto& [name, creator] : drawings)
        add(name, [this, creator = creator] {
            hideFilePage();
            creator();
            if (ActiveDrawingFrame) {
                // CheckFileDrawing comes before the drawing is replaced, the same order
                // openDrawingInFront keeps before opening a file.
                ActiveDrawingFrame->CheckFileDrawing();
                ActiveDrawingFrame->MakeNewDrawing();
                ActiveDrawingFrame->setFocus();
            }
        });
    // These buttons start new data on the work page itself, not a report or drawing. A page whose
    // row is absent or has no createFrame gets no handler here.
    const std::pair<const char*, int> currentNew[] = {{"NewBSMBcur", shell::PagePlaneNet}, {"NewBSDCCur", shell::PageLevelNet}};
    for (const auto& [name, page] : currentNew)
        if (const shell::PageRow* row = shell::pageRow(options_.pages, page); row && row->createFrame)
            add(name, [this, page = page] {
                hideFilePage();
                if (TWorkFrame* frame = workFrameOfPage(page); shown(frame))
                    frame->New();
            });

    // The print panel.
    add("sBPrint", [this] { sBPrintClick(); });
    add("sPrintsetup", [this] {
        TFormSetDefaulPrinter dialog(this);
        dialog.exec();
    });
    // The style and collation menus are the window's; their entries set the panel's choice.
    const auto choice = [this](const char* name, std::function<void()> set) {
        const QString item = QString::fromLatin1(name);
        // The entries go into the window's table, not the page's, because makeFilePage lends the
        // window's own menus to the panel's buttons.
        commands_.setHandler(item, [this, item, set] {
            set();
            // The panel's button shows the chosen entry's picture too.
            const bool style = item.startsWith(QLatin1String("MenuItemPrint"));
            // The name's prefix picks the button: "MenuItemPrintAll" changes the style button's
            // picture, "MenuItemXepbo" the collation button's. A new style entry must keep the
            // "MenuItemPrint" prefix or its picture lands on the wrong button.
            QToolButton* b = style ? FrameFile->form().sSpeedBStylePrint : FrameFile->form().sSpeedButtonXepbo;
            if (QAction* a = ribbonAction(item))
                b->setIcon(a->icon());
        });
    };
    choice("MenuItemPrintAll", [] { FrameFile->setPrintStyle(editor_commands::PrintStyle::AllPages); });
    choice("MenuItemPrintCurent", [] { FrameFile->setPrintStyle(editor_commands::PrintStyle::CurrentPage); });
    choice("MenuItemPrintSelection", [] { FrameFile->setPrintStyle(editor_commands::PrintStyle::ChosenPages); });
    choice("MenuItemXepbo", [] { FrameFile->setCollated(true); });
    choice("MenuItemXepkhongbo", [] { FrameFile->setCollated(false); });
    add("sEdit1", [this] { sBPrintClick(); });
    add("sButton23", [] { FrameFile->previewStep(true); });
    add("sButton24", [] { FrameFile->previewStep(false); });
    add("sEdit2", [] {
        bool ok = false;
        // Blanks around the number are ignored, so " 3 " goes to page 3, while empty text or "3a"
        // leaves the preview as it is. Zero and negative numbers pass this test and reach
        // previewPage unchanged.
        const int page = FrameFile->form().sEdit2->text().trimmed().toInt(&ok);
        if (ok)
            FrameFile->previewPage(page);
    });

    // The information panel.
    add("sBitBtn4", [this] {
        if (shell::UpdateNewsText.isEmpty())
            return;
        // The title bar's news command uses this same window. Whichever command runs first creates
        // it and so decides its parent.
        if (!FViewUpdate_)
            FViewUpdate_ = new TFViewUpdate(FrameFile);
        // The fixed offsets grow with the screen scale and the button's size is added as it is: at
        // a factor of 1.5 the window stands 213 pixels plus the button's width to the right, and
        // 87 plus its height down.
        const QPoint at = mapToGlobal(QPoint(0, 0)) + QPoint(FrameFile->form().sBitBtn4->width() + int(142 * ScreenScaleFactor),
                                                               int(58 * ScreenScaleFactor) + FrameFile->form().sBitBtn4->height());
        FViewUpdate_->move(at);
        FViewUpdate_->showNews();
    });
    add("IconDownload", [this] { IconDownloadClick(); });

    // The page rows' handlers of the File page's buttons. A button that
    // several pages offer (the network pages' formats) runs each of them:
    // each acts only when its page is in front.
    std::map<QString, std::vector<shell::CommandHandler>> pageButtons;
    // Handlers are gathered by name before any is bound, because the table takes one handler per
    // name. The ten characters of "FrameFile." are cut off, so "FrameFile.Abc" is filed under
    // "Abc".
    for (const shell::PageRow& row : options_.pages)
        for (const auto& [control, handler] : row.commands)
            if (control.startsWith(QLatin1String("FrameFile.")))
                pageButtons[control.mid(10)].push_back(handler);
    // This runs after the fixed buttons above, so on a clash the earlier handler stays, the rows'
    // handlers for that name are not bound, and the warning tells which name it was.
    for (const auto& [control, handlers] : pageButtons)
        if (!t.setHandler(control, [this, handlers = handlers] {
                hideFilePage();
                for (const shell::CommandHandler& h : handlers)
                    h();
            }))
            qWarning("the File page's %s has a handler already", qPrintable(control));
}

void TMainForm::fileOpenRule()
{
    // On these pages an open could mean the page's data or its report, so a front editor does not
    // decide it: the File page stays up with its open panel for the user to choose.
    const bool networkOrTables = shown(FrameAPNET) || shown(FrameADNET) || shown(FFrameChangeCoordinate) || shown(FrameCoordinate);
    if (frontEditor() && !networkOrTables) {
        hideFilePage();
        OpenExecute();
        return;
    }
    // This list differs from the one above: the profile page holds back only the drawing shortcut,
    // the two coordinate pages only the editor one. When neither shortcut applies, the File page
    // stays open.
    const bool drawingPages = shown(FrameAPNET) || shown(FrameADNET) || shown(FrameProfileSection);
    if (shown(ActiveDrawingFrame) && !drawingPages) {
        hideFilePage();
        openDrawingInFront();
    }
}

void TMainForm::fileNewRule()
{
    // A front editor or drawing gets its new document at once. With neither, the page stays open
    // and shows the group of new-file buttons for the work page found below.
    if (frontEditor()) {
        hideFilePage();
        NewExecute();
        return;
    }
    if (shown(ActiveDrawingFrame)) {
        hideFilePage();
        NewExecute();
        return;
    }
    int page = -1;
    // The loop does not stop at the first hit, so the last visible frame in this order wins: with
    // the plane net and coordinate frames both shown, the page is PageCoordinate. With none shown,
    // -1 is passed on.
    for (int p : {shell::PagePlaneNet, shell::PageLevelNet, shell::PageProfile, shell::PageTransform, shell::PageCoordinate})
        if (shown(workFrameOfPage(p)))
            page = p;
    FrameFile->showNewGroup(page);
}

void TMainForm::openDrawingInFront()
{
    if (!ActiveDrawingFrame)
        return;
    auto& c = shell::documentCommands();
    // An installed drawingOpen command takes over the whole opening, including the choice of file;
    // the built-in DXF dialog is used only when none is set. The focus goes to the drawing either
    // way, even after a cancelled dialog.
    if (c.drawingOpen) {
        c.drawingOpen(ActiveDrawingFrame);
    } else {
        ActiveDrawingFrame->CheckFileDrawing();
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Mở bản vẽ"), platform::dialogStartPath(QString(), ActiveDrawingFrame->FileNameDWG),
                                                          QStringLiteral("Bản vẽ DXF (*.dxf *.DXF)"));
        if (!file.isEmpty())
            ActiveDrawingFrame->OpenFile(file);
    }
    ActiveDrawingFrame->setFocus();
}

// ---- Printing ------------------------------------------------------------------------

void TMainForm::PrintFExecute()
{
    if (TFrameEditors* e = frontEditor()) {
        e->PrintF();
        return;
    }
    if (shown(ActiveDrawingFrame)) {
        printDrawing();
        return;
    }
    // The grid's turn depends on the pointers, not on visibility: an editor or drawing that exists
    // but is not in front also keeps the grid from being printed here.
    if (!ActiveEditorFrame && !ActiveDrawingFrame && Grid)
        printGrid(false);
}

void TMainForm::PrintsExecute()
{
    if (TFrameEditors* e = frontEditor()) {
        e->PrintS();
        return;
    }
    if (shown(ActiveDrawingFrame)) {
        printDrawing();
        return;
    }
    if (!Grid)
        return;
    QPrinter printer;
    editor_printing::configurePrinter(&printer);
    QPrintDialog dialog(&printer, this);
    // The dialog offers the selection as a range and no printing to a file; the chosen range then
    // tells Grid->print whether to keep to the selected cells.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.printRange() == QAbstractPrintDialog::AllPages || dialog.printRange() == QAbstractPrintDialog::Selection)
        Grid->print(&printer, dialog.printRange() == QAbstractPrintDialog::Selection);
}

void TMainForm::PrintsetupExecute()
{
    if (TFrameEditors* e = frontEditor()) {
        e->PrintSetup();
        return;
    }
    TFormSetDefaulPrinter dialog(this);
    dialog.exec();
}

void TMainForm::printGrid(bool selectionOnly)
{
    QPrinter printer;
    // A true result means that the output goes to a file, so a PDF name is asked for before
    // printing. An empty name is a cancelled dialog, and nothing is printed.
    if (editor_printing::configurePrinter(&printer)) {
        const QString pdf = QFileDialog::getSaveFileName(this, QStringLiteral("In ra tệp PDF"),
                                                        platform::dialogStartPath(QString(), FileName), QStringLiteral("PDF (*.pdf)"));
        if (pdf.isEmpty())
            return;
        printer.setOutputFileName(pdf);
    }
    Grid->print(&printer, selectionOnly);
}

// The active drawing must not be null here, as its file name is read at once; the callers make
// sure by testing shown(ActiveDrawingFrame) first. The suggested name is the drawing's own with
// the ending changed, "plan.dxf" giving "plan.pdf".
void TMainForm::printDrawing()
{
    // The drawing prints to PDF, the one printer the drawing engine drives.
    const QString pdf = QFileDialog::getSaveFileName(
        this, QStringLiteral("In bản vẽ ra tệp PDF"),
        platform::dialogStartPath(ReplaceFileExt(ActiveDrawingFrame->FileNameDWG, QStringLiteral(".pdf"))), QStringLiteral("PDF (*.pdf)"));
    if (pdf.isEmpty() || !ActiveDrawingFrame->document())
        return;
    QString error;
    platform::cad::CadDocument& doc = *ActiveDrawingFrame->document();
    // The printed area is the document's full extent, so the zoom and position of the view on
    // screen have no effect.
    if (!platform::cad::printDrawingToPdf(doc, doc.GetExtentRect(), pdf, &error))
        platform::showError(kCaption, error);
}

void TMainForm::PrintFrameFileExecute()
{
    if (!ActiveEditorFrame) {
        PrintsExecute();
        return;
    }
    makeFilePage();
    FrameFile->GetdefaultBT(FrameFile->form().BTPrint);
    showFilePagePanel();
    FrameFile->showPreview(frontEditor());
}

void TMainForm::sBPrintClick()
{
    const int copies = FrameFile->form().sSpinEdit1->value();
    const editor_commands::PrintStyle style = FrameFile->printStyle();
    // Printing everything needs no page text, so an empty string is passed, and this style also
    // serves a visible drawing or the grid. The other styles deal with an editor's pages and hand
    // over the text of sEdit1.
    if (style == editor_commands::PrintStyle::AllPages) {
        if (ActiveEditorFrame)
            editor_commands::printFromPanel(ActiveEditorFrame, style, FrameFile->collated(), copies, QString());
        if (shown(ActiveDrawingFrame))
            printDrawing();
        if (!ActiveEditorFrame && !ActiveDrawingFrame && Grid)
            printGrid(false);
    } else if (ActiveEditorFrame) {
        editor_commands::printFromPanel(ActiveEditorFrame, style, FrameFile->collated(), copies, FrameFile->form().sEdit1->text());
    }
    hideFilePage();
}

// ---- Help -----------------------------------------------------------------------------

QString TMainForm::helpFile() { return QDir(platform::programFolder()).filePath(QStringLiteral("help/help.pdf")); }

void TMainForm::HelpExecute()
{
    const QString file = helpFile();
    if (QFileInfo(file).isFile()) {
        const QString viewer = platform::Settings().text(platform::settings::PdfViewer).trimmed();
        // A viewer named in the settings is started with the file as its argument. An empty or
        // blank setting leaves the choice to the desktop. A failed start of either kind ends in
        // the same message.
        const bool started = viewer.isEmpty() ? platform::openWithDesktop(file) : platform::startProgram(viewer, {file});
        if (!started)
            platform::showError(QStringLiteral("BRELKO2019"), QStringLiteral("Không mở được tệp tin: ") + QDir::toNativeSeparators(file));
        return;
    }
    hideFilePage();
    // The display name belongs to the whole application, so it is changed just for this message
    // and set again right after. The second call sets a fixed text, not a saved value, so keep it
    // in step with the program's usual display name.
    QApplication::setApplicationDisplayName(QStringLiteral("Mở tệp trợ giúp"));
    platform::showError(QStringLiteral("BRELKO2019"), QStringLiteral("Không tìm thấy tệp tin: ") + QDir::toNativeSeparators(file));
    QApplication::setApplicationDisplayName(QStringLiteral("Ứng dụng khảo sát"));
}

// ---- The grid pop-up's extras -----------------------------------------------------------

void TMainForm::FormAddNameShow()
{
    // The form is made once and handed a callback, so it needs no knowledge of the grid: each
    // prefix it sends is applied through changeSelection to the cells selected at that moment.
    if (!FormAddName)
        FormAddName = new TFormAddName(this, [this](const QString& prefix) {
            changeSelection([prefix](platform::GridView& g) { shell::PrefixSelection(g.grid(), prefix); });
        });
    FormAddName->showOrRestore();
}

void TMainForm::T5Click()
{
    // Both the grid's name and its place inside FrameAPNET are checked, so the conversion cannot
    // touch another grid that happens to be active.
    if (!shown(FrameAPNET) || !Grid || Grid->objectName() != QLatin1String("Gridgoc") || !FrameAPNET->isAncestorOf(Grid))
        return;
    platform::GridModel& m = Grid->grid();
    // The column is found by its heading, so it may stand anywhere in the grid; a negative result
    // means that it is absent and nothing changes.
    const int col = FindGridColumn(m, u"Góc bằng(đpg)");
    if (col < 0)
        return;
    // The group lasts until the method returns, so one undo takes back the whole column instead of
    // one cell at a time.
    platform::GridModel::UndoGroup step(m);
    // Row 0 is left out of the conversion, and blank cells below it stay blank.
    for (int r = 1; r < m.rowCount(); ++r) {
        const QString text = m.cell(col, r).trimmed();
        if (!text.isEmpty())
            m.setCell(col, r, PackedDmsToSpacedText(text));
    }
    m.setModified(true);
}

// ---- The sheet list ---------------------------------------------------------------------

void TMainForm::ShowSheetList()
{
    // The two callbacks read ActiveDrawingFrame whenever they are called, so this one form follows
    // a change of drawing. They answer null or do nothing when no drawing is active.
    if (!FormViewKhung)
        FormViewKhung = new TFormViewKhung(
            this, [] { return ActiveDrawingFrame ? ActiveDrawingFrame->document() : nullptr; },
            [] {
                if (ActiveDrawingFrame && ActiveDrawingFrame->view())
                    ActiveDrawingFrame->view()->update();
            });
    // The form's right edge ends 9 pixels inside the window's: a window 1200 wide and a form 300
    // wide give x = 891. The position is worked out at every call, since the window may have
    // moved.
    const QPoint at = mapToGlobal(QPoint(width() - FormViewKhung->width() - 9, sPageControl1->height() + 27));
    FormViewKhung->move(at);
    FormViewKhung->show();
}

// ---- The update check -------------------------------------------------------------------

void TMainForm::startUpdateCheck()
{
    shell::TVersionNumber own;
    shell::GetProgramVersion(own);
    updateCheck_ = new shell::UpdateCheck(shell::UpdateSettings::fromSettingsFile(), own,
                                          QDir(platform::dataFolder()).filePath(QStringLiteral("Downloads")),
                                          platform::programFolder(), this);
    // The signals are connected before start() is called, so one sent during the start is not
    // lost. The File page may not have been opened yet, hence the call to makeFilePage. The
    // caption set here is more than a label: IconDownloadClick picks its action from it.
    connect(updateCheck_, &shell::UpdateCheck::iconChanged, this, [this](const QString& caption, bool enabled) {
        makeFilePage();
        FrameFile->form().IconDownload->setText(caption);
        FrameFile->form().IconDownload->setEnabled(enabled);
    });
    connect(updateCheck_, &shell::UpdateCheck::installItemChanged, this, [this](const QString& caption, bool visible) {
        // The action is looked up by name each time, and a missing one is passed over without a
        // message.
        if (QAction* item = ribbonAction(QStringLiteral("sTitleBar1Items20"))) {
            item->setText(caption);
            item->setToolTip(caption);
            item->setVisible(visible);
        }
    });
    connect(updateCheck_, &shell::UpdateCheck::newsChanged, this, [this](bool news) {
        if (QAction* item = ribbonAction(QStringLiteral("sTitleBar1Items21")))
            item->setVisible(news);
    });
    connect(updateCheck_, &shell::UpdateCheck::statusText, this, [this](const QString& text) { setPanelText(3, text); });
    if (!updateCheck_->start()) {
        // No update address and no share: nothing is asked of any server.
        makeFilePage();
        FrameFile->form().IconDownload->setEnabled(false);
        FrameFile->form().IconDownload->setToolTip(QStringLiteral("Chưa đặt địa chỉ máy chủ cập nhật (UpdateAddress) trong tệp thiết lập"));
    }
}

void TMainForm::registerUpdateCommands()
{
    commands_.setHandler(QStringLiteral("sTitleBar1Items20"), [this] {
        QString message;
        // On failure the message is shown and the item stays, so the user can try again. After a
        // successful start it is hidden and its text cleared.
        if (updateCheck_ && !updateCheck_->startInstaller(&message)) {
            platform::showError(QStringLiteral("CẬP NHẬT PHẦN MỀM"), message);
            return;
        }
        if (QAction* item = ribbonAction(QStringLiteral("sTitleBar1Items20"))) {
            item->setVisible(false);
            item->setText(QString());
        }
    });
    commands_.setHandler(QStringLiteral("sTitleBar1Items21"), [this] {
        if (!FViewUpdate_)
            FViewUpdate_ = new TFViewUpdate(this);
        // The window is placed by its own width so that 7 pixels remain at the right: with 1200
        // and 400 the x is 793. It is created first because that width is needed.
        FViewUpdate_->move(mapToGlobal(QPoint(width() - FViewUpdate_->width() - 7, 25)));
        FViewUpdate_->showNews();
    });
}

void TMainForm::IconDownloadClick()
{
    const QString caption = FrameFile->form().IconDownload->text().trimmed();
    hideFilePage();
    // Captions under six characters are ignored, so a bare "Tải" of three letters starts nothing.
    // The same goes for a click before the checker exists.
    if (!updateCheck_ || caption.size() < 6)
        return;
    // The first word of the caption selects the action, so these words must match the ones the
    // checker sends through iconChanged; a caption with another beginning only closes the File
    // page.
    if (caption.startsWith(QStringLiteral("Cài"))) {
        QString message;
        if (!updateCheck_->startInstaller(&message))
            platform::showError(QStringLiteral("CẬP NHẬT PHẦN MỀM"), message);
    } else if (caption.startsWith(QStringLiteral("Tải"))) {
        // The download window is made once, with the checker it works with, and used again later;
        // raising it brings an already open one back to the front.
        if (!FUpdate)
            FUpdate = new TFUpdate(this, updateCheck_);
        FUpdate->show();
        FUpdate->raise();
    }
}
