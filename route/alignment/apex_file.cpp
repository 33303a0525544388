/*
 * Reads a road centreline from an apex file and draws it into a document. `ReadApexFile` fills the
 * apex table in stages that build on one another: points and radii first, then the vertex angles,
 * the curve elements, and last the centres and main points. `DrawCenterlineFromApexFile` finds the
 * file, reads it and draws only when no clothoid is reported as unable to close. A bad number or a
 * missing end point leaves the reader as a `platform::Failure`, which the drawing function lets
 * through to its caller.
 */
#include "route/alignment/apex_file.h"

#include "route/alignment/apex_elements.h"
#include "route/alignment/stake_list.h"

#include "common/list_text.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

namespace route_alignment {

void ReadApexFile(const QString& file, RouteApexTable& t)
{
    // The lines and their fields are views of the file's text: a file of
    // many lines costs its text and its apexes, not a string for each line.
    QString text;
    if (!LoadListText(file, &text))
        throw platform::Failure(QStringLiteral("Không đọc được tệp: ") + file);
    SetLogFileName(file);
    // The table is cleared only once the text is loaded, so an unreadable file leaves the caller's
    // table as it was. A failure further down leaves it partly filled.
    t = RouteApexTable{};
    bool haveStart = false, haveEnd = false;
    // A line's fields and its point: the number of its fields, 0 for a line
    // without a point (fewer than three fields, or a title).
    QStringView f[5];
    real X = 0, Y = 0;
    // Each call overwrites `f`, `X` and `Y`, so a line's values must be used before the next call.
    // Both passes share this test and so agree on which lines are apexes.
    const auto point = [&](QStringView line) {
        const int n = LineFieldViews(line, f, 5);
        if (n < 3)
            return 0;
        bool okX = false, okY = false;
        X = platform::parseDouble(f[1], &okX), Y = platform::parseDouble(f[2], &okY);
        return okX && okY ? n : 0;
    };
    // first the lines and the apexes, for the room they take
    int lines = 0;
    size_t apexes = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        ++lines;
        apexes += point(line) > 3;
    });
    t.apexes.reserve(apexes);
    const int last = lines - 1;
    platform::forEachLine(text, [&](int i, QStringView line) {
        const int n = point(line);
        if (n == 0)
            return;
        if (n == 3) {
            if (i != last) {
                t.StartPoint = {X, Y};
                t.StartName = f[0].toString();
                haveStart = true;
            }
            if (i != 0) {
                t.EndPoint = {X, Y};
                t.EndName = f[0].toString();
                haveEnd = true;
            }
            return;
        }
        RouteApexEntry e;
        e.ApexName = f[0].toString();
        e.Apex = {X, Y};
        // `okL` starts true because the transition is optional: a line of four fields leaves the
        // length at the entry's default and passes the check.
        bool okR = false, okL = true;
        e.Radius = platform::parseDouble(f[3], &okR);
        if (n >= 5)
            e.TransitionLength = platform::parseDouble(f[4], &okL);
        if (!okR || !okL)
            throw platform::Failure(QStringLiteral("Tệp ") + file + QStringLiteral(", dòng ") + QString::number(i + 1)
                                    + QStringLiteral(": ") + (okR ? QStringLiteral("chiều dài đoạn nối") : QStringLiteral("bán kính"))
                                    + QStringLiteral(" của đỉnh ") + e.ApexName + QStringLiteral(" không đúng số thực"));
        t.apexes.push_back(e);
    });
    if (!haveStart || !haveEnd)
        throw platform::Failure(QStringLiteral("Tệp ") + file + QStringLiteral(" không có ")
                                + (haveStart ? QStringLiteral("điểm cuối") : QStringLiteral("điểm đầu"))
                                + QStringLiteral(" tuyến (dòng tên, X, Y)"));
    const int N = t.ApexCount();
    // The angle at an apex needs both neighbours, so this waits until all the apexes and both end
    // points are known.
    for (int i = 1; i <= N; ++i) {
        const VertexAngleResult v = ApexVertexAngle(PreviousPoint(t, i), Apex(t, i).Apex, NextPoint(t, i));
        Apex(t, i).VertexAngle = v.gamma;
        Apex(t, i).TurnSide = v.side;
    }
    for (int i = 1; i <= N; ++i)
        ComputeCurveElements(t, i);
    for (int i = 1; i <= N; ++i) {
        ComputeCurveCentre(t, i);
        ComputeCurveMainPoints(t, i);
    }
}

bool DrawCenterlineFromApexFile(platform::cad::CadDocument* doc, const QString& fileName, const StakeSettings& s,
                                const std::function<QString()>& chooseFile)
{
    QString file = StripFileExt(fileName) + QStringLiteral(".tdd");
    // The chooser is asked only when the file beside `fileName` is missing, and it may be null.
    if (!QFileInfo::exists(file) && chooseFile)
        file = chooseFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    RouteApexTable t;
    ReadApexFile(file, t);
    if (!NonClosingApexes(t).isEmpty())
        return false; // each was reported as it was computed
    DrawApexFileCenterline(doc, t, s);
    return doc != nullptr;
}

} // namespace route_alignment
