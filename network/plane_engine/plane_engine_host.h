#pragma once
// What the plane engine needs of the page that runs it. The engine reads no
// widget: the page fills a settings record when a run starts and composes
// the host below of its steps (questions, progress, the stop flag, marks on
// its grids and boxes, and the steps other modules plug in). Tests compose a
// host of recorders (ScriptedPlaneHost in the tests' support header).

#include "platform/report/report_language.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/run_host.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace plane_engine {

// The language of the reports (the page's RadioGroup10).
using platform::report::ReportLanguage;

enum class DataLayout { General = 0, SingleTraverse = 1 };          // ComboBox1
enum class PlaneTask { Adjustment = 0, Design = 1 };                // sRadioGroup1
enum class PlaneMethod { Constrained = 0, Free = 1 };               // RadioGroupBS / RadioGroupTK
enum class DistanceErrorFormula { Linear = 0, RootSumSquare = 1 };  // ComboBox6: a + b.ppm / sqrt(a.a + b.b.ppm)
enum class UnitWeightChoice { One = 0, Mb = 1 };                    // CboBoxTSDV: "1" / "Mb"
enum class RelativeRounding { Units = 0, Tens = 1, Hundreds = 2, Thousands = 3 }; // CBoxLamtron
enum class DistanceReduction { Ellipsoid = 0, SurfaceHeight = 1, None = 2 }; // RadioGroup3
enum class ProjectionChoice { Hn72Gauss = 0, Vn2000Zone3 = 1, Vn2000Zone6 = 2, None = 3 }; // RadioGroup4
enum class HeightSource { SurveyMean = 0, PerPoint = 1 };           // RadioGroup9
enum class SideHeight { StartPoint = 0, Mean = 1 };                 // RadioGroup32
enum class LocationMode { ByPosition = 0, ByDirection = 1 };        // sButton26
enum class DesignInput { ByCoordinates = 0, ByAnglesAndSides = 1 }; // sButton27
// Which solution of the normal equations. Auto: the packed elimination for
// small networks, the sparse factorization above kSparseThreshold unknowns.
enum class SolverChoice { Auto = 0, Dense = 1, Sparse = 2 };

// The four a-priori error boxes of the page's tool bar.
enum class AprioriBox { Angle = 0, DistanceA = 1, DistanceB = 2, Azimuth = 3 }; // ComboBox2..5

// The page's grids: Gridtoadogoc, Gridgoc, Gridcanh, Gridpv, Gridvongkhep, Griddocao.
enum class PlaneGrid { FixedPoints = 0, Angles = 1, Distances = 2, Azimuths = 3, Routes = 4, Heights = 5 };
// The page of the page control that shows a grid (the heights grid shares
// page 0 with the fixed points).
inline int PageOfGrid(PlaneGrid grid) { return grid == PlaneGrid::Heights ? 0 : int(grid); }

// A snapshot of the page's and the main window's settings, taken when a run
// starts (nothing changes them while it runs).
struct PlaneEngineSettings {
    DataLayout layout = DataLayout::General;
    PlaneTask task = PlaneTask::Adjustment;
    PlaneMethod adjustmentMethod = PlaneMethod::Constrained;
    PlaneMethod designMethod = PlaneMethod::Constrained;
    // Texts of the a-priori error boxes as the user typed or picked them.
    QString angleErrorText = QStringLiteral("5.0\"");
    QString distanceErrorAText = QStringLiteral("3mm");
    QString distanceErrorBText = QStringLiteral("2mm");
    QString azimuthErrorText = QStringLiteral("1.0\"");
    DistanceErrorFormula distanceFormula = DistanceErrorFormula::Linear;
    UnitWeightChoice unitWeight = UnitWeightChoice::Mb;
    RelativeRounding relativeRounding = RelativeRounding::Hundreds;
    ReportLanguage language = ReportLanguage::Vietnamese;
    bool angleGridCorrection = true;  // RadioGroup12 "CC góc": "Có"
    DistanceReduction distanceReduction = DistanceReduction::None;
    double reductionSurfaceHeight = 0; // Edit26 (m)
    ProjectionChoice projection = ProjectionChoice::Hn72Gauss;
    HeightSource heightSource = HeightSource::SurveyMean;
    double surveyMeanHeight = 0;       // Edit15 (m)
    SideHeight sideHeight = SideHeight::Mean;
    bool checkInvalidObservations = false; // CheckBox5
    bool checkDuplicateNames = false;      // sCheckBox1
    bool stabilityReport = true;           // sCheckBox2
    bool useApproxFile = false;            // CheckBox1: approximate coordinates from ".xy"
    bool saveMatrices = false;             // CBoxLuuMT
    QString networkTitle = QStringLiteral("LƯỚI KHỐNG CHẾ MẶT BẰNG"); // Edit1
    LocationMode location = LocationMode::ByPosition;
    DesignInput designInput = DesignInput::ByCoordinates;
    double stabilityLimit = 5.0;           // TMainForm.Edit19 (mm)
    int networkClass = 1;                  // RadioGroupLuoi of the criteria dialog
    QString criteriaMskText = QStringLiteral("5000");      // SSKhepTDDC as shown
    QString criteriaDsGocMaxText = QStringLiteral("3000"); // SSChieudaiGocMax as shown
    int angleDecimals = 2;                 // ComboBox19 item
    int lengthDecimals = 3;                // ComboBox20 item
    QString fileName;                      // the plane data file (full path)
    QString fileNameErr;                   // the ".err" file of a failed approximation
    bool checkOnlyRun = false;             // the data check alone
    SolverChoice solver = SolverChoice::Auto;
    int iterationCap = 100;                // iterations before "not converged"
    QDate reportDate;                      // the date the reports carry; null: the day the run starts
    // The fixed-point grid Gridtoadogoc as the closure check reads it: its
    // column count (6 with the "Góc định hướng" column in the direction mode)
    // and, per row j = 1..FixedCount at index j - 1, the text of column 4.
    int fixedGridColumns = 5;
    QStringList fixedGridDirections;
    // The heights grid Griddocao: per row from row 1, the texts of its
    // columns 1 (point name) and 2 (height, m), as shown.
    std::vector<std::pair<QString, QString>> heightRows;
};

// Above this many unknowns Auto uses the sparse factorization.
inline constexpr int kSparseThreshold = 400;

class PlaneRun;

// The steps a plane run finds when nobody plugged in another: the
// approximate coordinates already in the point table are kept, or read from
// the ".xy" file beside the data file (a new point without any fails the run
// with a message); the free adjustment (free_adjustment.h) and the design
// (network_design.h) of the engine.
void KeepOrReadApproximateCoordinates(PlaneRun& run);
void AdjustPlaneNetworkFree(PlaneRun& run);
void DesignPlaneNetwork(PlaneRun& run, PlaneMethod method);

// The host of a plane run: everything the engine reaches outside its data.
// It follows the pattern of platform/core/run_host.h: a record of composed
// steps, never a base class to derive from. It holds
//   window    the window's steps: questions, the status bar and its event
//             pump, the page's stop flag, red marks on the page's grids and
//             boxes (PlaneGrid and AprioriBox numbers), the input-error
//             window, the report and drawing tabs;
//   settings  the snapshot of the page's and the main window's settings,
//             taken when the run starts;
//   the page's own steps (the method switched to "Tự do", the run button
//   restored after a stop) and sErr, the text of the error or question
//   about to be shown;
//   the steps other modules plug in: the approximate coordinates, the free
//   adjustment, the design, the reports and the figure file, as functions
//   whose defaults suit a run without those modules.
// A page composes it from the window's steps and its own, and lets the run's
// modules plug theirs in (plane_engine::run::PlugPlaneRunSteps):
//     plane_engine::PlaneEngineHost host;        // window: platform::windowHost()
//     host.window.stop = &stopFlag_;
//     host.window.marks = &gridMarks_;
//     host.window.report = &reportTab_;
//     host.settings = settingsFromControls();
//     host.runStopped = [this] { restoreRunButton(); };
//     plane_engine::run::PlaneRunResults results;
//     plane_engine::run::PlugPlaneRunSteps(host, results);
// A test replaces one step by assigning it:
//     host.adjustPlaneNetworkFree = [&](plane_engine::PlaneRun&) { ++freeRuns; };
// The member functions below are the engine's thin views of the steps.
struct PlaneEngineHost {
    platform::RunHost window = platform::windowHost();
    PlaneEngineSettings settings;
    // The main window's caption (caption of the a-priori error questions and
    // of the report messages).
    QString mainCaption = QStringLiteral("BRELKO");

    // --- the page's steps ---
    std::function<void(PlaneTask)> setMethodFree = [](PlaneTask) {};
    std::function<void()> runStopped = [] {};
    // The closure check located a network of one fixed point and one azimuth
    // by a direction: the page shows its location button in the direction
    // mode, gives Gridtoadogoc 5 columns and writes "0" into an empty cell
    // (4, 1). The settings snapshot is changed to match before the call.
    std::function<void()> locationSwitchedToDirection = [] {};
    // Told every text set as sErr (the page may show it).
    std::function<void(const QString&)> errorTextSet = [](const QString&) {};

    // --- steps other modules plug in ---
    std::function<void(PlaneRun&)> computeApproximateCoordinates = KeepOrReadApproximateCoordinates;
    // The free adjustment (the constrained one hands over to it).
    std::function<void(PlaneRun&)> adjustPlaneNetworkFree = AdjustPlaneNetworkFree;
    std::function<void(PlaneRun&, PlaneMethod)> designPlaneNetwork = DesignPlaneNetwork;
    // The design report ("<document>.rtf").
    std::function<void(PlaneRun&)> writeDesignReport = [](PlaneRun&) {};
    // The closure-check report ("_kl.rtf") after the data checks.
    std::function<void(PlaneRun&)> writeClosureReport = [](PlaneRun&) {};
    // The adjustment report (reportPointCount = FigureNewCount).
    std::function<void(PlaneRun&, int reportPointCount)> writeAdjustmentReport = [](PlaneRun&, int) {};
    // The adjusted-coordinate report ("_THTD.rtf").
    std::function<void(PlaneRun&, const QString& reportPath)> writeAdjustedCoordinateReport =
        [](PlaneRun&, const QString&) {};
    // The network figure file (".vel").
    std::function<void(PlaneRun&, const QString& dataFileName)> writeNetworkDrawingData =
        [](PlaneRun&, const QString&) {};

    // --- the engine's views of the steps ---
    void processEvents() const { window.processEvents(); }
    bool stopRequested() const { return window.stopRequested(); }
    // The page's sErr.
    void setErrorText(const QString& text)
    {
        errorText_ = text;
        errorTextSet(text);
    }
    QString errorText() const { return errorText_; }
    // The collected messages in the input-error window ("THÔNG BÁO LỖI"),
    // before a run is abandoned. Called with an empty list too.
    void showEngineErrors(const QStringList& lines) const { window.showMessages(lines); }
    platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                               platform::DialogIcon icon) const
    {
        return window.ask(caption, text, buttons, icon);
    }
    // MainformShow1: the text, " Thời gian: " and the elapsed time.
    void showStatus(const QString& text) const { window.showText(text); }
    // MainformShow: the text with a percentage every 10 %.
    void showProgress(const QString& text, int index, int maximum) const { window.showProgress(text, index, maximum); }
    void clearStatus() const { window.clearStatus(); }
    // Colours an a-priori box red, sets its text (when not null) and focuses it.
    void markAprioriBox(AprioriBox box, const QString& newText, bool focus) const
    {
        window.markBox(int(box), newText, focus);
    }
    // Selects the grid's page (PageOfGrid), focuses the grid, moves to
    // (row, column) and colours that cell red.
    void markGridCell(PlaneGrid grid, int row, int column) const { window.markCell(int(grid), row, column); }
    // Opens a text file in the input-error window at a line (0-based) and
    // waits until the window is closed.
    void openFileAtLine(const QString& path, int line) const { window.showFileAtLine(path, line + 1, QString(), true); }

private:
    QString errorText_;
};

// The exception that abandons a run after its messages were shown. It is an
// Abort: the guard of the command ends it quietly. message() is
// "Dừng bình sai mặt bằng" or "Dừng kiểm tra mặt bằng".
class PlaneRunStopped : public platform::Abort {
public:
    explicit PlaneRunStopped(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// One run: the shared data, the engine state and the host, passed to every step.
class PlaneRun {
public:
    PlaneRun(SharedAdjustmentData& data, PlaneAdjustmentState& state, PlaneEngineHost& host)
        : data(data), state(state), host(host) {}
    // On the process-wide instances.
    explicit PlaneRun(PlaneEngineHost& host)
        : data(sharedAdjustmentData()), state(planeAdjustmentState()), host(host) {}

    SharedAdjustmentData& data;
    PlaneAdjustmentState& state;
    PlaneEngineHost& host;

    const PlaneEngineSettings& settings() const { return host.settings; }

    // TFrameAPNET::StopBS: shows EngineErrorLog, resets the engine and throws
    // PlaneRunStopped. Never returns.
    [[noreturn]] void StopBS();
    // The stop test: when Stop is set, stores `warning` (when not empty) in
    // sErr, resets and stops. `pump` lets pending events run first.
    void StopTest(const QString& warning = QString(), bool pump = true);
    // Question "<text> "Dừng chạy"?" (Yes/No, question icon, caption
    // "BÌNH SAI LƯỚI MẶT BẰNG"). Returns true for Yes.
    bool AskStopRun(const QString& text);
    // Marks the cell, then asks "<text> "Dừng kiểm tra điểm"?". True for Yes.
    bool MarkCellAndAskStop(PlaneGrid grid, const QString& text, int row, int column);
    // Yes/No question with the question icon; true for Yes.
    bool askYes(const QString& caption, const QString& text);
    // Error box (OK, error icon).
    void showErrorBox(const QString& caption, const QString& text);
    // Appends a message to EngineErrorLog.
    void logError(const QString& line) { state.EngineErrorLog.append(line); }
};

// Caption of the plane engine's questions.
inline const QString kPlaneCaption = QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG");

} // namespace plane_engine
