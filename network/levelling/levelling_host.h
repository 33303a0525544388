#pragma once
// What the levelling engine needs of the page that runs it, and the run that
// every step of the engine is handed.
//
// The engine reads no widget: the levelling page fills LevellingSettings from
// its controls when a run starts and composes a LevellingEngineHost of its
// steps (questions, status, the stop flag, marks, report tab), as the plane
// engine's host does (plane_engine_host.h). Tests compose a host of
// recorders (tests/network/levelling/scripted_levelling_host.h).
//
// Units, once for the whole engine:
// - Heights and height differences come from the grids in metres, or in
//   millimetres when the page's unit boxes say so; the readers turn them into
//   metres, and into millimetres for the free method.
// - Inside a computation: the constrained adjustment and design work in
//   centimetres, the free ones in millimetres (each field below says which).
// - Line lengths are typed in kilometres and held in metres from the closure
//   check on; a weight is the inverse of the length in kilometres or of the
//   number of set-ups.
// - Files the engine writes (the heights file ".h", the cycle files
//   "CK_n.hh") always hold metres; the result unit boxes apply to the reports.

#include "network/plane_engine/shared_adjustment_data.h"
#include "network/plane_engine/sparse_normal_factor.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/run_host.h"
#include "platform/grid/grid_model.h"
#include "platform/report/report_language.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <vector>

namespace levelling {

using plane_engine::IntList;
using plane_engine::NameList;
using plane_engine::RealList;
using plane_engine::SharedAdjustmentData;
using platform::report::ReportLanguage;

enum class LevellingLayout { General = 0, SingleLine = 1 }; // ComboBoxD
enum class LevellingTask { Adjustment = 0, Design = 1 }; // sRadioGroup1
enum class LevellingMethod { Constrained = 0, Free = 1 }; // RadioGroupBS / RadioGroupTK
enum class DesignBasis { Heights = 0, Differences = 1 }; // RadioGroup2 "Thiết kế lưới theo"
enum class Weighting { BySetups = 0, ByLength = 1 }; // RadioGroup15 "SS trung phương "

// The page's three grids (Gridcaodogoc, Gridtridochenhcao, Gridvongkhep);
// the number is also the page of the page control that shows the grid.
enum class LevellingGrid { FixedHeights = 0, Differences = 1, Routes = 2 };
// The page's boxes the engine marks.
enum class LevellingBox { Criterion = 0 }; // EditCT

// A snapshot of the page's settings, taken when a run starts.
struct LevellingSettings {
    LevellingLayout layout = LevellingLayout::General;
    LevellingTask task = LevellingTask::Adjustment;
    LevellingMethod adjustmentMethod = LevellingMethod::Constrained;
    LevellingMethod designMethod = LevellingMethod::Constrained;
    DesignBasis designBasis = DesignBasis::Heights;
    Weighting weighting = Weighting::ByLength;
    bool fixedHeightsInMm = false; // RadioGroupNDC: heights typed in mm
    bool differencesInMm = false; // RadioGroupNcc: differences typed in mm
    bool heightsInMm = false; // RadioGroup1: result heights in mm
    bool differencesShownInMm = false; // RadioGroup3: result differences in mm
    bool errorsInMm = true; // RadioGroup4: result errors in mm
    ReportLanguage language = ReportLanguage::Vietnamese; // RadioGroup23
    int heightDecimals = 4; // Tpdc: decimals of heights in the result unit
    int differenceDecimals = 4; // Tpcc
    int errorDecimals = 2; // Tpss
    QString criterionText = QStringLiteral("30mm"); // EditCT: closure criterion per km or per set-up
    QString stabilityLimitText = QStringLiteral("1.0"); // Edit37: stability standard of the base points (mm)
    QString cycleFileDaysText = QStringLiteral("7"); // sEdit3: days before a new cycle file starts
    bool stabilityReport = true; // sCheckBox2
    bool checkInvalidObservations = false; // CheckBox5
    bool preferForward = true; // sCheckBox1: a section measured both ways uses the forward one
    QString projectName = QStringLiteral("LƯỚI KHỐNG CHẾ  ĐỘ CAO"); // Edit34
    QString fileName = QStringLiteral("Binhsai.dc"); // the levelling document (full path once saved)
    bool checkOnlyRun = false; // the check command runs alone
    QDate today; // the run's date; null: the day the run starts

    LevellingMethod method() const { return task == LevellingTask::Design ? designMethod : adjustmentMethod; }
    bool free() const { return method() == LevellingMethod::Free; }
    bool byLength() const { return weighting == Weighting::ByLength; }
};

// One adjusted or designed point as a run leaves it for its page (metres).
struct LevellingPointResult {
    QString name;
    double height = 0; // m
    double error = std::numeric_limits<double>::quiet_NaN(); // m; NaN when undefined (held point, no redundancy)
    bool fixed = false;
};

// One height difference (metres).
struct LevellingObservationResult {
    QString from, to;
    double measured = 0; // m (designs: the planned difference)
    double adjusted = 0; // m
    double error = std::numeric_limits<double>::quiet_NaN(); // m
};

// One base point of a free adjustment (metres).
struct LevellingBaseResult {
    QString name;
    double shift = 0; // adjusted minus given height, m
    double error = 0; // m
    bool stable = true;
};

// One closure route of the check (the error unit of the page).
struct LevellingClosureResult {
    QStringList names;
    double misclosure = 0; // Wh
    double limit = 0; // Wh(gh)
    bool failed = false;
    bool computed = true; // false when the check of closures was cancelled before it
};

// What a run leaves for its page besides the shared data (which the run
// resets at its end) and the files it wrote.
struct LevellingResults {
    bool adjusted = false; // an adjustment or design ran to its end
    double unitWeightError =
        std::numeric_limits<double>::quiet_NaN(); // m0 in metres (per km or set-up); NaN without redundancy
    double pvv = 0; // [pvv] in the unit of the computation (cm^2 constrained, mm^2 free)
    int redundancy = 0;
    int passes = 0;
    std::vector<LevellingPointResult> points; // new points, then the fixed points
    std::vector<LevellingObservationResult> observations;
    std::vector<LevellingBaseResult> bases; // free adjustment with two or more base points
    std::vector<LevellingClosureResult> closures;
    QString heightsFile, cycleFile; // written (empty when not)
    // The test of the adjusted network (levelling_adjustment.h): m0 and its
    // limit in millimetres per km (or per set-up); a flagged observation's
    // index is its section (1-based) and its residual in millimetres.
    plane_engine::AdjustmentTestResult test;
    QStringList testLines; // what the report and the warning say of it
};

// The engine's own working data (the levelling unit's variables), beside
// SharedAdjustmentData.
struct LevellingState {
    int LevellingRunKind = 0; // 0 constrained adjustment, 1 free adjustment, 2 constrained design, 3 free design
    int PassCount = 0; // the running adjustment pass
    // Names met in the observations that are not fixed points, in reading
    // order, repeats allowed: the numbering makes the new points from them.
    NameList CandidateName = NameList(1);
    int CandidateCount = 0;
    // The grid row of every observation (1..ObservationCount) and of every
    // closure route (1..RouteCount; 0 for a route the reading built), so a
    // mark lands on the cell the user typed.
    IntList ObservationGridRow = IntList(1);
    IntList RouteGridRow = IntList(1);
    // The names of every closure route (1..RouteCount), as RouteText holds
    // them blank-separated: a name with a blank in it stays whole here.
    std::vector<QStringList> RouteNames = std::vector<QStringList>(1);
    RealList Weights; // per observation
    RealList BaseGivenHeights; // free methods: the given heights of the base points (mm)
    IntList UnstableBases; // point numbers of the base points left out of the datum
    double StabilityLimit = 1.0; // mm
    int CycleFileDays = 7;
    double Criterion = 30; // ct: the closure criterion (mm per km, or per set-up)
    // The single line (at most two fixed rows): its ends and totals (metres).
    QString LineStartName, LineEndName;
    double LineStartHeight = 0, LineEndHeight = 0;
    long long TotalSetups = 0;
    int RouteNumber = 0;
    // The solution of the last build: corrections x(1..n), [pvv] and the factor.
    RealList Corrections;
    double Pvv = 0;
    int Unknowns = 0;
    plane_engine::SparseNormalFactor Factor;
    bool Inverted = false;
    QString ComputationDate; // dd/mm/yyyy
    LevellingResults results;
};

class LevellingRun;

// The host of a levelling run: the window's steps, the settings snapshot,
// the page's own steps and the steps the reports plug in. Like the plane
// engine's host, a record of composed steps, never a base class:
//     levelling::LevellingEngineHost host;      // window: platform::windowHost()
//     host.window.stop = &stopFlag_;
//     host.window.marks = &gridMarks_;
//     host.window.report = &reportTab_;
//     host.settings = settingsFromControls();
//     host.runStopped = [this] { DungtoIconRun(); };
//     levelling::run::PlugLevellingRunSteps(host, reportOutcomes_);
// A test replaces one step by assigning it.
struct LevellingEngineHost {
    platform::RunHost window = platform::windowHost();
    LevellingSettings settings;
    // The main window's caption (caption of the reader's questions and of the
    // report messages).
    QString mainCaption = QStringLiteral("BRELKO");

    // --- the page's steps ---
    // The method selector of the task set to "Tự do" (RadioGroupBS or RadioGroupTK).
    std::function<void(LevellingTask)> setMethodFree = [](LevellingTask) {};
    // TFrameADNET::DungtoIconRun: the run and check buttons back to idle.
    std::function<void()> runStopped = [] {};
    // Told every text set as sErr.
    std::function<void(const QString&)> errorTextSet = [](const QString&) {};
    // The criterion box shows a new text ("5mm", "30mm").
    std::function<void(const QString&)> criterionSet = [](const QString&) {};
    // A table ended with faults: the page widens its error column to
    // 400 x ScreenScaleFactor (the engine has written the header "Báo lỗi").
    std::function<void(LevellingGrid)> errorColumnShown = [](LevellingGrid) {};

    // --- steps the reports plug in (levelling::run::PlugLevellingRunSteps) ---
    std::function<void(LevellingRun&)> writeClosureReport = [](LevellingRun&) {};
    std::function<void(LevellingRun&, int heightRows)> writeAdjustmentReport = [](LevellingRun&, int) {};
    std::function<void(LevellingRun&)> writeDesignReport = [](LevellingRun&) {};

    // The page's sErr.
    void setErrorText(const QString& text)
    {
        errorText_ = text;
        errorTextSet(text);
    }
    QString errorText() const { return errorText_; }

private:
    QString errorText_;
};

// Captions of the engine's questions.
inline const QString kLevellingCaption = QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO");

// One run: the shared data, the engine's state and the host.
class LevellingRun {
public:
    LevellingRun(SharedAdjustmentData& data, LevellingState& state, LevellingEngineHost& host)
        : data(data), state(state), host(host)
    {
    }
    // On the process-wide shared data and the process-wide levelling state.
    explicit LevellingRun(LevellingEngineHost& host);

    SharedAdjustmentData& data;
    LevellingState& state;
    LevellingEngineHost& host;

    const LevellingSettings& settings() const { return host.settings; }
    const platform::RunHost& window() const { return host.window; }

    // Lets pending events run (throttled by the window's step).
    void pump() const { host.window.processEvents(); }
    // "Stop with T": ResetLevellingAdjustment, then Failure(T). With
    // `restoreButton` the page's run button is restored first.
    [[noreturn]] void stop(const QString& text, bool restoreButton = false);
    // The stop test: pending events, then, when Stop is set, `warning` (when
    // not empty) into sErr and stop with `text`.
    void stopTest(const QString& text = QStringLiteral("Dừng tính toán bình sai"), const QString& warning = QString());
    // Yes/No question with the question icon; true for Yes.
    bool askYes(const QString& caption, const QString& text) const;
    // The question form of the engine: text, a blank, the hint in straight
    // double quotes and "?".
    bool askWithHint(const QString& caption, const QString& text, const QString& hint) const;
    // AskLevellingStop: "<text> "Dừng chạy"?", Yes/No; true for Yes.
    bool AskLevellingStop(const QString& text) const;
    // AskLevellingStopSkipCancel: Yes, No or Cancel (Cancel is the default).
    platform::DialogAnswer AskLevellingStopSkipCancel(const QString& text) const;
    // The page's grids the readers, the numbering and the closure check read
    // and mark; null when a step runs without them.
    platform::GridModel* grid(LevellingGrid g) const { return grids_[int(g)]; }
    void setGrids(platform::GridModel* fixedHeights, platform::GridModel* differences, platform::GridModel* routes)
    {
        grids_[0] = fixedHeights;
        grids_[1] = differences;
        grids_[2] = routes;
    }
    // Marks cell (column, row) of a grid: red, with `comment` when not empty;
    // the window shows the grid's page, focuses the grid and selects the cell.
    void markCell(LevellingGrid g, int column, int row, const QString& comment = QString()) const;

    // The run's date.
    QDate today() const { return settings().today.isValid() ? settings().today : QDate::currentDate(); }

private:
    platform::GridModel* grids_[3] = {nullptr, nullptr, nullptr};
};

// The process-wide state of the levelling engine.
LevellingState& levellingState();

// ResetLevellingAdjustment: empties the run-time lists and counts of the
// shared data (the plane engine's results held there too) and of the
// engine's state. Keeps the closure routes, the set-up counts, the error
// lists and the closure paragraphs, which the reports still read, and the
// candidate names.
void ResetLevellingAdjustment(SharedAdjustmentData& data, LevellingState& state);

} // namespace levelling
