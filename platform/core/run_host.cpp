#include "run_host.h"

namespace platform {

DialogAnswer RunHost::ask(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon) const
{
    return questions ? questions->ask(caption, text, buttons, icon) : defaultAnswer(buttons);
}

bool RunHost::askYes(const QString& caption, const QString& text) const
{
    return ask(caption, text, DialogButtons::YesNo, DialogIcon::Question) == DialogAnswer::Yes;
}

void RunHost::showMessage(const QString& caption, const QString& text, DialogIcon icon) const
{
    ask(caption, text, DialogButtons::Ok, icon);
}

void RunHost::showError(const QString& caption, const QString& text) const
{
    ask(caption, text, DialogButtons::Ok, DialogIcon::Error);
}

void RunHost::processEvents() const
{
    if (status)
        status->processEvents();
}

void RunHost::showText(const QString& text) const
{
    if (status)
        status->showText(text);
}

void RunHost::showProgress(const QString& text, int64_t index, int64_t maximum) const
{
    if (status)
        status->showProgress(text, index, maximum);
}

void RunHost::clearStatus() const
{
    if (status)
        status->clear();
}

void RunHost::markCell(int table, int row, int column) const
{
    if (marks)
        marks->markCell(table, row, column);
}

void RunHost::markBox(int box, const QString& text, bool focus) const
{
    if (marks)
        marks->markBox(box, text, focus);
}

void RunHost::showFileAtLine(const QString& fileName, int line, const QString& marker, bool modal) const
{
    if (errors)
        errors->showFileAtLine(fileName, line, marker, modal);
}

void RunHost::addMessages(const QStringList& messages) const
{
    if (errors)
        errors->addMessages(messages);
}

void RunHost::showReport(const QString& path) const
{
    if (report)
        report->showReport(path);
}

cad::CadDocument* RunHost::openDrawing(const QString& name) const
{
    return drawing ? drawing->openDrawing(name) : nullptr;
}

void RunHost::drawingChanged(bool zoomExtents) const
{
    if (drawing)
        drawing->drawingChanged(zoomExtents);
}

RunHost& windowHost()
{
    static RunHost host;
    return host;
}

} // namespace platform
