/*
 * Supplies the report tests with input and with ways to look at the output. sampleNetwork returns
 * data as it stands after an adjustment, with its numeric tables counted from 1, and the readers
 * return a written report as raw characters or as text rendered by an outside program. The readers
 * answer a failure with an empty result, so a test must check for the program first if it wants to
 * skip. RecordingReportTab changes the shared window host while it lives and must exist before the
 * call it is to observe.
 */
#pragma once
// Helpers of the plane report tests: the unrtf and LibreOffice read-backs
// and a small hand-filled network (the RTF structure checks are
// tests/platform/report/rtf_structure.h).

#include "network/plane_engine/reports/plane_report_settings.h"
#include "network/plane_engine/reports/report_files.h"
#include "platform/report/rtf_document.h"
#include "support/oracles.h"
#include "tests/platform/report/rtf_structure.h"
#include "network/plane_engine/shared_adjustment_data.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace report_test {

// Latin-1 keeps one character for each byte, so toLatin1 on the result gives the file's bytes
// back. A file that cannot be opened and an empty file both give an empty string.
inline QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

inline bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// unrtf's plain-text rendering of a report (UTF-8).
inline QString unrtfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
    // False covers a program that could not start as well as one still running after 20 seconds.
    // The exit code is not looked at, so an early failure returns whatever was printed.
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// LibreOffice's plain-text rendering of several reports at once (one start
// of the office costs seconds). An empty list when it is not installed or
// does not answer in time.
inline QStringList libreOfficeTexts(const QStringList& paths, const QString& outDir)
{
    if (!testing_support::haveOffice())
        return {};
    const auto r = testing_support::convertWithOffice(paths, QStringLiteral("txt:Text (encoded):UTF8"), outDir, {},
                                                      std::chrono::seconds(120));
    if (!r.finished)
        return {};
    return testing_support::convertedTexts(paths, outDir, QStringLiteral("txt"));
}

// Records what the result tab was asked to show: the window's report step
// while it lives, so a host composed from the window's steps has it too.
class RecordingReportTab : public platform::ReportTab {
public:
    // The initializer saves the earlier tab before the body overwrites the slot; the other way
    // round the recorder would save itself.
    RecordingReportTab() : previous_(platform::windowHost().report) { platform::windowHost().report = this; }
    // Recorders that overlap must end in reverse order, as local variables do, or an ended one
    // would be put back into the host.
    ~RecordingReportTab() override { platform::windowHost().report = previous_; }
    // A copy would restore the host's slot a second time when it ended.
    RecordingReportTab(const RecordingReportTab&) = delete;
    RecordingReportTab& operator=(const RecordingReportTab&) = delete;
    void showReport(const QString& path) override { shown.append(path); }
    QStringList shown;

private:
    // Not owned, and it may be null; it is only kept to be put back.
    platform::ReportTab* previous_ = nullptr;
};

// Puts one default value ahead of the given ones so that they count from 1: list1<int>({4, 1})
// holds 0, 4, 1, and index 1 gives 4.
template <class T>
std::vector<T> list1(std::initializer_list<T> values)
{
    std::vector<T> v(1);
    v.insert(v.end(), values);
    return v;
}

// A network of three new points P1..P3 (1..3) and two fixed points A, B (4, 5)
// with two angles, three distances and one azimuth, and the texts an
// adjustment prepares for the report.
inline plane_engine::SharedAdjustmentData sampleNetwork()
{
    using plane_engine::NameList;
    plane_engine::SharedAdjustmentData d;
    d.NewCount = 3;
    d.FixedCount = 2;
    d.PointCount = 5;
    d.FigureNewCount = 3;
    // New points come first and fixed points after them, so the indices above NewCount are the
    // fixed ones.
    d.PointName = list1<QString>({"P1", "P2", "P3", "A", "B"});
    d.PointX = list1<double>({1000.1234, 1100.5, 1200.25, 900.0, 950.0});
    d.PointY = list1<double>({2000.5678, 2100.75, 2200.125, 1900.0, 1950.0});
    d.PointH = list1<double>({12.5, 0.0, 0.0004, 10.0, 11.0});
    // Fixed points are counted from 1 again here: FixedX[1] is A, the same point as PointX[4], and
    // both hold 900.0. Change them together.
    d.FixedX = list1<double>({900.0, 950.0});
    d.FixedY = list1<double>({1900.0, 1950.0});
    d.AngleCount = 2;
    // The three lists hold point numbers, read across: angle 1 is 4, 1, 2, that is A-P1-P2 with P1
    // as the station.
    d.AngleLeft = list1<int>({4, 1});
    d.AngleMiddle = list1<int>({1, 2});
    d.AngleRight = list1<int>({2, 3});
    d.AngleDeg = list1<int>({123, 7});
    d.AngleMin = list1<int>({5, 45});
    d.AngleSec = list1<double>({9.123, 30.0});
    d.AngleReduction = list1<double>({0.41, -1.25});
    // Text lists spell out the empty entry at index 0. The texts fit the numbers above: 9.123 +
    // 1.20 gives 10.32 seconds, and 30.0 - 0.80 gives 29.20.
    d.AngleResidualText = NameList{"", "    1.20", "   -0.80"};
    d.AngleAdjustedText = NameList{"", "  123 05 10.32", "    7 45 29.20"};
    d.DistanceCount = 3;
    d.DistanceFrom = list1<int>({4, 1, 2});
    d.DistanceTo = list1<int>({1, 2, 3});
    d.DistanceGridValue = list1<double>({141.4214, 70.0, 400.0});
    d.DistanceHeightCorrection = list1<double>({-0.0021, -0.001, -0.006});
    d.DistanceGridCorrection = list1<double>({0.0003, 0.0001, 0.0005});
    d.DistanceResidualText = NameList{"", "   0.002", "  -0.001", "   0.004"};
    d.DistanceAdjustedText = NameList{"", "  141.420", "   69.999", "  399.999"};
    d.AzimuthCount = 1;
    d.AzimuthFrom = list1<int>({4});
    d.AzimuthTo = list1<int>({5});
    d.AzimuthDeg = list1<int>({45});
    d.AzimuthMin = list1<int>({0});
    d.AzimuthSec = list1<double>({9.1234});
    d.AzimuthReduction = list1<double>({0.12});
    // Here too the adjusted text follows from the observation: 9.1234 + 0.50 gives 9.62 seconds.
    d.AzimuthResidualText = NameList{"", "    0.50"};
    d.AzimuthAdjustedText = NameList{"", "   45 00 09.62"};
    d.AngleError = 5.0;
    d.DistanceErrorA = 0.3;
    d.DistanceErrorB = 0.2;
    d.AzimuthError = 1.5;
    d.GridScaleFactor = 0.9999;
    d.ReductionHeight = 25.0;
    d.ProjectName = QStringLiteral("Cầu Rồng");
    d.ReportDate = QStringLiteral("05/09/2024");
    d.AngleDecimals = 2;
    d.LengthDecimals = 3;
    d.PointErrorX = list1<double>({0.004, 0.006, 0.011});
    d.PointErrorY = list1<double>({0.005, 0.007, 0.012});
    // Each value is the root of the squared x and y errors: 0.004 and 0.005 give 0.0064.
    d.PointErrorP = list1<double>({0.0064, 0.0092, 0.0163});
    d.ReciprocalCount = 1;
    d.ReciprocalFromName = NameList{"", "P1"};
    d.ReciprocalToName = NameList{"", "P2"};
    d.ReciprocalDistanceText = NameList{"", "  70.000"};
    d.ReciprocalMsText = NameList{"", "  0.004"};
    // The ratio is the distance over its error, 70.000 / 0.004 = 17500.
    d.ReciprocalRatioText = NameList{"", "1/ 17500        "};
    d.ReciprocalAzimuthText = NameList{"", "   45 00 00.00"};
    d.ReciprocalMaText = NameList{"", "  3.21"};
    // Entries are told apart by position. The second and third repeat the largest and smallest
    // point errors, 0.0163 and 0.0064, rounded to three decimals.
    d.AccuracySummaryText = NameList{"", "Mo = 1.0123", "(P3) = 0.016(m)", "(P1) = 0.006(m)",
                                     "(P1 - P2) = 1/ 17500", "(P2 - P3) = 1/ 25000", "(P1 - P2) = 3.210(\")",
                                     "(P2 - P3) = 2.100(\")"};
    d.StabilityDxText = NameList{"", " 0.001", " 0.002"};
    d.StabilityDyText = NameList{"", "-0.001", " 0.003"};
    // These are the lengths of the shifts above: 0.001 and -0.001 give 0.0014, 0.002 and 0.003
    // give 0.0036.
    d.StabilityDsText = NameList{"", " 0.0014", " 0.0036"};
    d.StabilityVerdictText = NameList{"", "Stable", "Stable"};
    d.StabilityDirectionText = NameList{"", " 45 00 00", " 90 00 00"};
    d.StabilityDeviationText = NameList{"", " 1.2", " 0.8"};
    d.StabilityConclusion = QStringLiteral(
        "\\pard\\plain\\fi0\\sb60\\wpparflg96\\plain\\fs24 The standard to evaluate of stable control points Ds: 5 (mm)");
    // This list has no count and no empty first entry, unlike FixedAngleCheckLines below. Its
    // lines are ready RTF, whereas names are plain text.
    d.ClosureChecklist = QStringList{"\\pard\\plain\\fs24 Route 1: fs = 0.012 (m)\\par"};
    d.TriangleRowCount = 1;
    d.TriangleRowNameA = NameList{"", "A"};
    d.TriangleRowNameB = NameList{"", "P1"};
    d.TriangleRowNameC = NameList{"", "P2"};
    d.TriangleRowClosure = list1<double>({4.0});
    d.FixedAngleCheckCount = 1;
    d.FixedAngleCheckLines = QStringList{QString(), "\\pard\\plain\\fs24 A-B-P1: Wv = 10.0\"\\par"};
    d.RoundPointCheckCount = 0;
    d.Thongso1Current.Check = true;
    d.Thongso1Current.DsMin = 80;
    d.Thongso1Current.DsMax = 350;
    d.Thongso1Current.Mp = 0.015;
    return d;
}

} // namespace report_test
