#pragma once
// What the two network pages (plane and levelling) share: their file dialogs
// with filters in the "description|patterns|..." form and the chosen filter's
// index, and the rule that one network computation runs at a time in the
// whole program.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTabWidget;

// A file dialog's answer: the path chosen (empty: cancelled) and the filter
// index (1-based).
struct FileChoice {
    QString path;
    int filterIndex = 1;
};
struct FileRequest {
    QString title, defaultExt, filter, fileName;
    int filterIndex = 1;
    QString document;   // the page's data file: the dialog starts in its folder
};

namespace network_ui {

// The save question a network page asks before its document goes: Cancel
// raises platform::Abort; Yes shows the first tab and saves, and a save that
// did not happen (cancelled, failed) leaves `modified` true and raises
// platform::Abort too, so the document is kept.
void askToSaveDocument(const QString& caption, const QString& question, QTabWidget* tabs,
                       const std::function<void()>& save, const std::function<bool()>& modified);

// "desc|pattern|desc|pattern" as the filters of a Qt file dialog.
QStringList qtFilters(const QString& filter);
// The program's open or save dialog for the request, in Vietnamese.
FileChoice runFileDialog(const FileRequest& request, bool save);

// True while a network computation (a run, a check, a route search of either
// page) runs.
bool computationRunning();
// Marks a computation running for its lifetime; the pages' buttons are told
// at its start and end.
class ComputationScope {
public:
    ComputationScope();
    ~ComputationScope();
    ComputationScope(const ComputationScope&) = delete;
    ComputationScope& operator=(const ComputationScope&) = delete;
};
// `listener` runs when a computation starts or ends, while `owner` lives.
void onComputationChanged(QObject* owner, std::function<void()> listener);

} // namespace network_ui
