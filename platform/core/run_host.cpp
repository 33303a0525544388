#include "run_host.h"

#include <type_traits>

namespace platform {
namespace {

// What an unset question or status step does: nothing, and default answers.
class SilentDialogs : public Dialogs {
public:
    DialogAnswer ask(const QString&, const QString&, DialogButtons buttons, DialogIcon) override
    {
        return defaultAnswer(buttons);
    }
};

class SilentSink : public StatusSink {
public:
    void setPanelText(int, const QString&) override {}
    void setProgress(int, int) override {}
    void processEvents() override {}
};

SilentDialogs silentDialogs;
SilentSink silentSink;

// A window host step as a program-wide accessor sees it: the silent stand-in
// while the step is unset.
template <typename Step>
Step& stepOrSilent(Step* step, std::type_identity_t<Step>& silent)
{
    return step ? *step : silent;
}

// Sets the step (the silent stand-in unsets it); returns the one it replaces.
template <typename Step>
Step* replaceStep(Step*& step, std::type_identity_t<Step>* with, std::type_identity_t<Step>& silent)
{
    Step* previous = step;
    step = with == &silent ? nullptr : with;
    // Never null, so a caller can keep the result and pass it to install again to restore the
    // earlier state.
    return previous ? previous : &silent;
}

} // namespace

// The program-wide accessors are views of the window host's steps; they live
// here so that neither dialogs.h nor progress.h needs the host.

Dialogs& Dialogs::current() { return stepOrSilent(windowHost().questions, silentDialogs); }

Dialogs* Dialogs::install(Dialogs* dialogs) { return replaceStep(windowHost().questions, dialogs, silentDialogs); }

StatusSink& StatusSink::current() { return stepOrSilent(windowHost().panels, silentSink); }

StatusSink* StatusSink::install(StatusSink* sink) { return replaceStep(windowHost().panels, sink, silentSink); }

DialogAnswer RunHost::ask(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon) const
{
    return questions ? questions->ask(caption, text, buttons, icon) : defaultAnswer(buttons);
}

DialogAnswer RunHost::ask(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon,
                          DialogAnswer preselected) const
{
    // Without a questions step `preselected` is ignored, and the answer depends on the buttons
    // alone.
    return questions ? questions->askPreselected(caption, text, buttons, icon, preselected) : defaultAnswer(buttons);
}

bool RunHost::askYes(const QString& caption, const QString& text) const
{
    // Any answer other than Yes counts as no, including a default answer that is not Yes.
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
    // This is the `status` step; pumpEvents goes through `panels`, so setting one does not serve
    // the other.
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

void RunHost::showMessages(const QStringList& messages) const
{
    if (errors)
        errors->showMessages(messages);
}

void RunHost::showReport(const QString& path) const
{
    if (report)
        report->showReport(path);
}

cad::CadDocument* RunHost::openDrawing(const QString& name) const
{
    // Null when no drawing step is set, so callers must test the result before using it.
    return drawing ? drawing->openDrawing(name) : nullptr;
}

void RunHost::drawingChanged(bool zoomExtents) const
{
    if (drawing)
        drawing->drawingChanged(zoomExtents);
}

RunHost& windowHost()
{
    // Built on the first call and shared by all callers, so a step installed through Dialogs or
    // StatusSink shows up here too.
    static RunHost host;
    return host;
}

} // namespace platform
