#pragma once
// The run, stop and batch state of Vostel's two job pages, kept apart from
// the widgets: the window shows what this holds and forwards the clicks.
//
// Page 1 "CAD to KML" and page 2 "Chuyển bản vẽ" each have one run button. A
// click on an idle button runs the page's job on the drawing shown, or on
// every drawing of the batch in turn; a click while it runs stops it. The job
// itself is one function object per page, given by whoever connects the
// conversion; the job tests `JobRun::stopRequested()` between entities.

#include <QString>
#include <QStringList>

#include <functional>

namespace companion {

inline constexpr int kPageKml = 1;
inline constexpr int kPageCad = 2;

// What a run button shows. Picture 0 idle, 2 running, 4 imported objects
// waiting to be drawn.
struct RunButtonState {
    int picture = 0;
    QString hint;
    QString label;
};

// One run of a page's job on one drawing.
struct JobRun {
    QString drawing;        // the drawing shown
    bool inBatch = false;   // one of a batch of two or more
    // Lets the window work (so the stop button is seen) and tells whether the
    // page was stopped. A stopped transformation ends with
    // platform::Failure("Dừng tính chuyển giữa chừng"); the KML writers end
    // with a silent platform::Abort.
    std::function<bool()> stopRequested;
    QString output;         // set by the job: the file it wrote
    QString systems;        // and the systems and meridians it used, said with the file
};
// Throws platform::Failure (shown) or platform::Abort (silent) to end early.
using PageJob = std::function<void(JobRun&)>;

// What the presenter needs of the window.
struct JobWindow {
    std::function<bool(const QString& path)> open;   // false when it could not (the window said why)
    std::function<void()> closeDrawing;
    std::function<bool()> drawingShown;              // a CAD drawing is shown
    std::function<QString()> fileName;               // the drawing shown (FileName)
    std::function<void(const QString&)> status;      // panel 3
    std::function<void(bool shown)> progress;        // shown or hidden, at 0
    std::function<void()> changed;                   // the buttons' state changed
    std::function<bool()> pump;                      // lets the window work; may be empty
    std::function<bool(const QString&)> fileExists;  // empty: the file system's answer
};

class TPageJobs {
public:
    explicit TPageJobs(JobWindow window);

    // The job of page 1 or 2; an empty one says that the conversion is not
    // connected yet.
    void setJob(int page, PageJob job);
    // Page 1's output kind: 0 KMZ, 1 KML, 2 GPX (its idle hint and final text).
    void setKmlOutputKind(int kind);
    int kmlOutputKind() const { return kmlKind_; }

    const RunButtonState& button(int page) const { return page == kPageKml ? kml_ : cad_; }
    bool running(int page) const { return button(page).picture == 2; }
    bool anyRunning() const { return running(kPageKml) || running(kPageCad); }
    // The run buttons are enabled while a batch is chosen, else when a
    // drawing is shown.
    bool runEnabled(bool drawingShown) const { return !BatchFileList.isEmpty() || drawingShown; }

    // The drawings of a batch, in order; not empty means batch mode.
    QStringList BatchFileList;
    bool KmlStopFlag = false;
    bool TransformStopFlag = false;
    // The last drawing written by the transformation.
    QString Fnt;

    // The files chosen in the batch dialog: those that exist and are ".dwg"
    // or ".dxf" become the batch, in the dialog's order. Returns their number.
    int chooseBatch(const QStringList& chosen, const std::function<bool(const QString&)>& fileExists);
    // A single open ends batch mode.
    void endBatch() { BatchFileList.clear(); }

    void ButtonStopClick();     // run or stop page 1
    void ButtonStop1Click();    // run or stop page 2
    // F9 on the page shown.
    void RunAllExecute(const std::function<int()>& shownPage);

    // Objects read from a KML, KMZ or GPX file wait to be drawn: page 1's run
    // button offers to draw them (picture 4) until a run or `false`.
    void setKmlWaiting(bool waiting);
    bool kmlWaiting() const { return kml_.picture == 4; }

    static QString idleKmlHint(int kind);
    static QString doneKmlText(int kind);

private:
    void runOrStop(int page);
    void stop(int page);
    void resetButton(int page);
    void runOne(int page, const QString& path, bool inBatch, bool askToOpen);
    bool& stopFlag(int page) { return page == kPageKml ? KmlStopFlag : TransformStopFlag; }
    RunButtonState& state(int page) { return page == kPageKml ? kml_ : cad_; }
    void changed() const
    {
        if (w_.changed)
            w_.changed();
    }

    JobWindow w_;
    PageJob kmlJob_, cadJob_;
    int kmlKind_ = 0;
    RunButtonState kml_, cad_;
};

} // namespace companion
