/*
 * Sends one drawing to an outside program, with the page to show passed through a file instead of
 * the command line. HandOffToCompanion settles which drawing to use, then StartCompanion checks
 * the program, writes the hint and launches. Both ask a replaceable function first and fall back
 * to the real launch or the open dialog.
 */
#include "companion_handoff.h"

#include "program_values.h"
#include "result_tabs.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/core/shell_rules.h"

#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/core/shell_ops.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace shell {
namespace {

ProgramStarter starter;
std::function<QString()> chooser;

const QString kCaption = QStringLiteral("BRELKO");

} // namespace

void setProgramStarter(ProgramStarter s) { starter = std::move(s); }

void setDrawingChooser(std::function<QString()> c) { chooser = std::move(c); }

QString companionProgramPath()
{
    // A path set in CompanionExePath wins over the default name, and is not checked here.
    return CompanionExePath.isEmpty() ? platform::programPath(QStringLiteral("Vostel")) : CompanionExePath;
}

bool StartCompanion(const QString& drawing, int page)
{
    const QString program = companionProgramPath();
    const QFileInfo exe(program);
    // A folder of that name fails isFile, so it is refused like a missing program.
    if (!exe.isFile() || !exe.isExecutable()) {
        platform::showError(kCaption, QStringLiteral("Không tìm thấy chương trình Vostel:\n%1").arg(program));
        return false;
    }
    QString error;
    const QString hint = pageHintFilePath(drawing);
    // Written before the launch because the arguments carry no page: page 2 gives the text "2"
    // with CR LF.
    if (!platform::writeTextFile(hint, QString::number(page) + QStringLiteral("\r\n"), platform::TextEncoding::Legacy, &error))
        platform::showError(kCaption, error); // the companion still starts, on its first page
    // The bare name resolves only because the working folder passed below is the drawing's own.
    const QStringList arguments{bareFileName(drawing)};
    const QString folder = folderOf(drawing);
    const bool started = starter ? starter(program, arguments, folder)
                                 : platform::startProgram(program, arguments, folder);
    if (!started)
        platform::showError(kCaption, QStringLiteral("Không khởi động được chương trình Vostel:\n%1").arg(program));
    return started;
}

bool HandOffToCompanion(int page)
{
    QString drawing;
    // The path is tested on disk, so a drawing with no file yet goes on to the chooser.
    if (ActiveDrawingFrame && QFileInfo(ActiveDrawingFrame->FileNameDWG).isFile())
        drawing = ActiveDrawingFrame->FileNameDWG;
    else if (chooser)
        drawing = chooser();
    else
        drawing = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), platform::dialogStartPath(QString()),
                                               QStringLiteral("Bản vẽ Autocad (*.dwg, *.dxf) (*.dwg *.dxf *.DWG *.DXF)"));
    if (drawing.isEmpty())
        return false;
    return StartCompanion(drawing, page);
}

} // namespace shell
