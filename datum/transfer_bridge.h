#pragma once
// The bridge to the outside coordinate-transfer program: the files written
// for it (HN72 guesses ".t72", the point export ".dat"), its report ".rpt",
// the iteration that converts VN2000 to HN72 with it, the final report ".tpt",
// and the program itself, started with an argument vector and awaited with a
// timeout and a cancel.
//
// The work files of the iteration carry their own suffix beside the job
// ("A_trans.t72" and its report "A_trans.rpt" for the job "A.vn2"), so they
// never take the name of the user's HN72 job "A.t72".
//
// Plane coordinates in metres, X north, Y east with the false easting;
// meridians in radians.

#include "datum/grid_values.h"
#include "platform/grid/grid_model.h"

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace datum {

inline const QString kTransferCaption = QStringLiteral("TÍNH CHUYỂN HỆ TỌA ĐỘ");
inline const QString kIterationFinished = QStringLiteral("Tính lặp đã kết thúc");
// The program's path is a setting; without it the bridge says so.
inline const QString kNoTransferProgram = QStringLiteral(
    "Chưa đặt đường dẫn chương trình chuyển tọa độ (khóa \"TransferProgram\" trong brelko.ini), không chạy được cách tính này");
// "Không tìm thấy: " + the path.
QString notFoundMessage(const QString& path);
inline const QString kTransferTimedOut =
    QStringLiteral("Hết thời gian chờ kết quả của chương trình chuyển tọa độ, đã dừng chờ");
inline const QString kTransferCancelled = QStringLiteral("Đã hủy chờ kết quả của chương trình chuyển tọa độ");

// Work files of a job (A.vn2 -> A_trans.t72, A_trans.rpt, A.tpt, A.dat).
QString iterationGuessFile(const QString& jobFile);
QString iterationReportFile(const QString& jobFile);
QString finalReportFile(const QString& jobFile);
// The report the program writes for an input file: its stem + ".rpt".
QString reportOfInput(const QString& inputFile);
// The point export of a job: its stem + ".dat"; a job with a template name
// (or none) exports `programFolder` + "/Trans1.dat".
QString datFileOf(const QString& jobFile, const QString& programFolder);

// ---- Files ------------------------------------------------------------------------

struct TTransferPoint {
    QString name;
    double X = 0, Y = 0;
};
// One ".t72" line: number, name, X and Y with 3 decimals, X padded to 7 and Y
// to 6 integer digits.
QString t72Line(int number, const TTransferPoint& p);
// The ".dat" point export of the point grid (cell texts, padded, ".000" added
// to a number without a decimal point; "Diem" + number for a nameless point;
// an empty line for a row without X or Y).
QStringList transferDatLines(const platform::GridModel& grid);

struct TReportPoint {
    QString name;
    QString sentX, sentY;  // columns 2, 3: what the program was given
    QString X, Y;          // columns 4, 5: what it computed
};
struct TTransferReport {
    int lineCount = 0;
    bool hasMeridian = false;
    QString oldDegrees, oldMinutes, newDegrees, newMinutes;
    int newZoneId = -1;      // 0 for a scale 0.9999, 1 for 0.9996, -1 otherwise
    bool complete = false;   // both the heading and the end line were found
    std::vector<TReportPoint> points;
};
// Reads a report's text: the meridian line, the heading "Name ID ...", the
// end line "The result ..." and the point lines between them.
TTransferReport parseTransferReport(const QString& text);
// The same from a file; an empty report (lineCount 0) when it cannot be read.
TTransferReport readTransferReport(const QString& fileName);

// `TinhchuyenHN72toVN2000`: the report's points into the result block of the
// point grid, rows 2, 3, ... (names copied from the source rows). Returns the
// last row written (LineTF); 0 when the report has no heading or end line.
int TinhchuyenHN72toVN2000(platform::GridModel& grid, const TTransferReport& report);

// `OpenGeoTooldao`: the common points of a report on the point export: the
// k-th line after the heading "NAME ID X72 Y72" is taken when its name and its
// given coordinates (3 decimals) are those of grid row k + 1 of the points;
// it fills common-point row k + 1 with the name + "'", HN72 X, Y in the first
// block and the VN2000 X, Y in the second. Reading stops at an empty line.
// Returns the number of common points read.
int OpenGeoTooldao(platform::GridModel& common, const platform::GridModel& points, const QString& reportText);

// ---- The VN2000 -> HN72 iteration ------------------------------------------------

// `CreateDXDY`: the snapshot of the first iteration, kept for the whole
// iteration (the zone scale K of the old side).
struct TIterationSettings {
    double K = 0.9999;                  // 0.9999 for "3 độ", 0.9996 for "6 độ"
    double DXLap = 0.0004, DYLap = 0.0004;
    double L0CuLap = 0, L0MoiLap = 0;   // radians
    QString oldDegrees, oldMinutes, newDegrees, newMinutes;  // as typed, for the final report
};

struct TIterationStep {
    bool finished = false;      // every point agrees within the tolerances
    bool countMismatch = false; // the report's points are not the grid's
    QString message;            // what to tell the user, empty when nothing
    QStringList t72;            // the HN72 guesses to send
    QStringList tpt;            // the final report (empty unless finished)
    int LineTF = 0;
};

// One iteration (`TranVN2000toHN72`): the grid's VN2000 points brought to the
// new meridian (WGS-84, K), corrected by the report of the previous guesses
// (null or shorter than 9 lines on the first iteration). When every point
// agrees, the HN72 results go into the result block of their own rows.
// A cell that is not a number throws Failure("Dòng: r cột c, tọa độ X không
// đúng số thực") after marking it.
TIterationStep TranVN2000toHN72(platform::GridModel& grid, const QString& jobFile, const TTransferReport* report,
                                const TIterationSettings& settings, TCellMarks& marks);

// ---- The outside program -----------------------------------------------------------

// One run of the outside program and the wait for its report. The program
// is started with an argument vector (the input file's bare name) in the
// input's folder; the wait ends when a report newer than the start is there,
// at the timeout, or on cancel. Only the process started here is ever ended.
class TransferRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Waiting, ReportReady, TimedOut, Cancelled, FailedToStart };

    explicit TransferRun(QObject* parent = nullptr);
    ~TransferRun() override;

    // Starts `program` with `inputFile` and waits for `reportFile`. False
    // (state FailedToStart, the reason in error()) when the program cannot run.
    bool start(const QString& program, const QString& inputFile, const QString& reportFile, int timeoutSeconds);
    // One look (the main window's one-second timer): the state after it.
    State poll();
    // Stops waiting and ends the program when it is still running.
    void cancel();

    State state() const { return state_; }
    QString reportFile() const { return reportFile_; }
    QString error() const { return error_; }

private:
    void endProcess();

    std::unique_ptr<QProcess> process_;
    State state_ = State::Idle;
    QString reportFile_;
    QString error_;
    QDateTime started_;
    int timeoutSeconds_ = 0;
};

} // namespace datum
