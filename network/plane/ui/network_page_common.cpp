/*
 * Asks about unsaved work, runs the file dialogs and tells listeners when a computation starts or
 * ends. A request's filter string becomes a list of Qt filters, and the same list later turns the
 * chosen filter back into a 1-based index. The computation part shares a counter and a listener
 * list without a lock, so scopes and registrations belong on one thread.
 */
#include "network/plane/ui/network_page_common.h"

#include "platform/core/dialog_start.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QApplication>
#include <QTabWidget>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <vector>

namespace network_ui {

void askToSaveDocument(const QString& caption, const QString& question, QTabWidget* tabs,
                       const std::function<void()>& save, const std::function<bool()>& modified)
{
    const platform::DialogAnswer a = platform::Dialogs::current().ask(caption, question, platform::DialogButtons::YesNoCancel,
                                                                      platform::DialogIcon::Question);
    if (a == platform::DialogAnswer::Cancel)
        throw platform::Abort();
    if (a != platform::DialogAnswer::Yes)
        return;
    if (tabs)
        tabs->setCurrentIndex(0);
    save();
    if (modified())
        throw platform::Abort();
}


QStringList qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Pieces are taken in pairs, and a last one without a partner is dropped. "Data
    // (*.dat)|*.dat;*.txt" gives "Data (*.dat *.txt)": patterns in the description give way to the
    // real ones.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        const int paren = desc.indexOf(QLatin1Char('('));
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (paren > 0 ? desc.left(paren).trimmed() : desc) + QStringLiteral(" (") + patterns.simplified() +
                   QLatin1Char(')');
    }
    return out;
}

FileChoice runFileDialog(const FileRequest& r, bool save)
{
    QFileDialog d(QApplication::activeWindow(), r.title);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An existing name is accepted without a question, so a caller that wants a confirmation must
    // ask for it.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtFilters(r.filter);
    d.setNameFilters(filters);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        d.selectNameFilter(filters[r.filterIndex - 1]);
    const QString start = platform::dialogStartPath(r.fileName, r.document);
    // With no file name the start path is itself the folder; otherwise it names a file, whose
    // folder is opened.
    d.setDirectory(r.fileName.isEmpty() ? start : QFileInfo(start).absolutePath());
    if (!r.fileName.isEmpty())
        d.selectFile(start);
    d.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Ghi") : QStringLiteral("Mở"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Hủy"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("Tên tệp:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("Kiểu tệp:"));
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("Thư mục:"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    platform::rememberDialogChoice(d.selectedFiles().first());
    return {d.selectedFiles().first(), int(filters.indexOf(d.selectedNameFilter())) + 1};
}

namespace {

// A count, not a flag, so that scopes can nest: after 0, 1, 2 the inner end leaves 1, which still
// counts as running.
int running = 0;

struct Listener {
    QPointer<QObject> owner;
    std::function<void()> fn;
};
std::vector<Listener>& listeners()
{
    static std::vector<Listener> l;
    return l;
}

void notify()
{
    // A copy: a listener may add another.
    const std::vector<Listener> now = listeners();
    // The owner is tested just before its call, so one destroyed by an earlier listener is
    // skipped.
    for (const Listener& l : now)
        if (l.owner)
            l.fn();
}

} // namespace

bool computationRunning() { return running > 0; }

ComputationScope::ComputationScope()
{
    ++running;
    notify();
}

ComputationScope::~ComputationScope()
{
    // The count drops first, so at the last scope's end listeners see computationRunning() false.
    // They must not throw, since this is a destructor.
    --running;
    notify();
}

void onComputationChanged(QObject* owner, std::function<void()> listener)
{
    auto& l = listeners();
    l.erase(std::remove_if(l.begin(), l.end(), [](const Listener& x) { return !x.owner; }), l.end());
    l.push_back({owner, std::move(listener)});
}

} // namespace network_ui
