/*
 * Drives the two run buttons as one small state machine in which picture 2 alone marks a page as
 * running. A click goes to runOrStop(), which either stops the page or takes the batch, or else
 * the drawing shown, through runOne() to the page's job. The job runs inside the click itself, so
 * a second click is handled while the window is pumped, for instance by stopRequested; it raises
 * the page's stop flag, which ends the run at the next test. Both pages share one batch list.
 */
#include "page_jobs.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QFileInfo>

namespace companion {

namespace {

const QString kRunningHint = QStringLiteral("Dừng tính...(F9)");
const QString kRunningLabel = QStringLiteral(" Dừng tính ");
const QString kIdleLabel = QStringLiteral("Tính chuyển");
const QString kIdleCadHint = QStringLiteral("Tính chuyển bản vẽ...(F9)");

QString pageCaption(int page)
{
    return page == kPageKml ? QStringLiteral("CAD to KML/KMZ") : QStringLiteral("Chuyển bản vẽ");
}

} // namespace

TPageJobs::TPageJobs(JobWindow window) : w_(std::move(window))
{
    // As the window is made: both idle, with the first hints.
    kml_ = {0, QStringLiteral("Tính chuyển -> KMZ (F9)"), kIdleLabel};
    // This hint lasts until the first run, after which resetButton() puts kIdleCadHint in its
    // place.
    cad_ = {0, QStringLiteral("Tính chuyển hệ TĐ DXF"), kIdleLabel};
}

void TPageJobs::setJob(int page, PageJob job)
{
    (page == kPageKml ? kmlJob_ : cadJob_) = std::move(job);
}

QString TPageJobs::idleKmlHint(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Tính chuyển -> KML...(F9)");
    case 2: return QStringLiteral("Tính chuyển -> GPX...(F9)");
    default: return QStringLiteral("Tính chuyển -> KMZ...(F9)");
    }
}

QString TPageJobs::doneKmlText(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ sang KML...");
    case 2: return QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ sang GPX...");
    default: return QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ sang KMZ...");
    }
}

void TPageJobs::setKmlOutputKind(int kind)
{
    kmlKind_ = kind;
    // The kind is stored at once, but the hint is rewritten only on an idle button: during a run
    // or while picture 4 waits, it would cover the stop or draw hint. resetButton() later builds
    // the hint from the stored kind.
    if (!running(kPageKml) && kml_.picture != 4) {
        kml_.hint = idleKmlHint(kind);
        changed();
    }
}

int TPageJobs::chooseBatch(const QStringList& chosen, const std::function<bool(const QString&)>& fileExists)
{
    // The old batch goes even when no new file qualifies, so choosing only a ".txt" returns 0 and
    // leaves batch mode.
    BatchFileList.clear();
    for (const QString& path : chosen) {
        const QString ext = QFileInfo(path).suffix().toUpper();
        if ((ext == QLatin1String("DWG") || ext == QLatin1String("DXF")) && fileExists(path))
            BatchFileList.push_back(path);
    }
    if (!BatchFileList.isEmpty() && w_.status)
        w_.status(QStringLiteral("Đã chọn xong tất cả các tệp... -> ấn Tính chuyển hoặc F9 thực hiện"));
    changed();
    return int(BatchFileList.size());
}

void TPageJobs::setKmlWaiting(bool waiting)
{
    // running() rests on picture 2; replacing it here would make the next click start another run
    // instead of stopping this one.
    if (running(kPageKml))
        return;
    if (waiting)
        kml_ = {4, QStringLiteral("Vẽ đối tượng lên màn hình CAD...(F9)"), QStringLiteral("Vẽ đối tượng")};
    else
        kml_ = {0, idleKmlHint(kmlKind_), kIdleLabel};
    changed();
}

void TPageJobs::ButtonStopClick() { runOrStop(kPageKml); }
void TPageJobs::ButtonStop1Click() { runOrStop(kPageCad); }

void TPageJobs::RunAllExecute(const std::function<int()>& shownPage)
{
    if (shownPage() == kPageKml)
        ButtonStopClick();
    if (shownPage() == kPageCad)
        ButtonStop1Click();
}

void TPageJobs::resetButton(int page)
{
    RunButtonState& s = state(page);
    s.picture = 0;
    s.hint = page == kPageKml ? idleKmlHint(kmlKind_) : kIdleCadHint;
    s.label = kIdleLabel;
    if (w_.progress)
        w_.progress(false);
    changed();
}

void TPageJobs::stop(int page)
{
    resetButton(page);
    if (w_.status)
        w_.status(QString());
    // Nothing is interrupted here: the raised flag ends the run when the job next asks
    // stopRequested() or the batch loop tests it.
    stopFlag(page) = true;
}

void TPageJobs::runOrStop(int page)
{
    if (running(page)) {
        stop(page);
        return;
    }
    // Decided once, before anything pumps the window, so a list changed during the run cannot
    // switch the branch taken below.
    const bool batch = !BatchFileList.isEmpty();
    // A run with nothing to work on would report a conversion that never
    // happened (and offer to open an old result): refuse it.
    if (!batch && !(w_.drawingShown && w_.drawingShown())) {
        platform::showMessage(QStringLiteral("Thông báo"),
                              QStringLiteral("Chưa có bản vẽ nào: mở một bản vẽ, hoặc chọn nhiều tệp, rồi tính chuyển."));
        return;
    }
    // A flag left true by an earlier stop would end this run at its first test.
    stopFlag(page) = false;
    RunButtonState& s = state(page);
    s.picture = 2;
    s.hint = kRunningHint;
    s.label = kRunningLabel;
    if (w_.progress)
        w_.progress(true);
    changed();

    // Stays false on an early return or an exception, so the final text needs a whole batch, or
    // one drawing, done without a stop.
    bool completed = false;
    const platform::GuardResult result = platform::runGuarded(pageCaption(page), [&] {
        if (batch) {
            // Work on a copy: the list stays whole after a stop, so the next
            // run starts again at the first file.
            const QStringList files = BatchFileList;
            // A batch of one counts as a single run: one file gives inBatch false and askToOpen
            // true, two files give true and false.
            const bool several = files.size() >= 2;
            for (const QString& path : files) {
                if (stopFlag(page))
                    return;
                if (!w_.open || !w_.open(path))
                    return;   // the window has said why; the batch ends here
                runOne(page, path, several, !several);
                if (stopFlag(page))
                    return;
            }
            // Reached only when no file was stopped or refused; the clear ends batch mode, so the
            // next click works on the drawing shown.
            BatchFileList.clear();
        } else {
            runOne(page, w_.fileName ? w_.fileName() : QString(), false, true);
        }
        completed = !stopFlag(page);
    });
    // Whatever ended the run, the page is idle again.
    if (running(page))
        resetButton(page);
    if (completed && result == platform::GuardResult::Completed && w_.status)
        w_.status(page == kPageKml ? doneKmlText(kmlKind_) : QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ..."));
}

void TPageJobs::runOne(int page, const QString& path, bool inBatch, bool askToOpen)
{
    if (w_.status) {
        QString text = QStringLiteral("Đang chạy...ấn STOP để dừng (hoặc ấn F9)");
        if (!BatchFileList.isEmpty())
            text += QStringLiteral(" - [") + QFileInfo(path).fileName() + QLatin1Char(']');
        w_.status(text);
    }
    const PageJob& job = page == kPageKml ? kmlJob_ : cadJob_;
    if (!job)
        platform::fail(QStringLiteral("Phép tính chuyển này chưa được kết nối vào chương trình, bản vẽ chưa được ghi."));
    JobRun run;
    run.drawing = path;
    run.inBatch = inBatch;
    // Pumping comes first so that a stop click handled in this very call is already in the flag
    // returned. The lambda borrows this object and must not outlive it.
    run.stopRequested = [this, page] {
        if (w_.pump)
            w_.pump();
        return stopFlag(page);
    };
    job(run);
    if (stopFlag(page))
        return;
    if (page != kPageCad)
        return;
    // Kept for files of a batch too, before the test that skips the question, so after several
    // files it names the last one's output.
    Fnt = run.output;
    if (!askToOpen || Fnt.isEmpty())
        return;
    QString text = QStringLiteral("Đã chuyển xong tọa độ, mở xem tệp: ") + Fnt;
    if (!run.systems.isEmpty())
        text += u'\n' + run.systems;
    if (platform::askQuestion(QStringLiteral("Thông tin"), text) == platform::DialogAnswer::Yes) {
        if (w_.closeDrawing)
            w_.closeDrawing();
        const bool exists = w_.fileExists ? w_.fileExists(Fnt) : QFileInfo(Fnt).isFile();
        if (exists && w_.open)
            w_.open(Fnt);
    }
}

} // namespace companion
