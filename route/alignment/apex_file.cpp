#include "route/alignment/apex_file.h"

#include "route/alignment/apex_elements.h"
#include "route/alignment/stake_list.h"

#include "common/a_string_list.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

namespace route_alignment {

void ReadApexFile(const QString& file, RouteApexTable& t)
{
    aStringList list;
    list.LoadFromFile(file);
    SetLogFileName(file);
    t = RouteApexTable{};
    bool haveStart = false, haveEnd = false;
    const int last = list.Count() - 1;
    for (int i = 0; i <= last; ++i) {
        const QStringList f = LineFields(list[i]);
        if (f.size() < 3)
            continue;
        bool okX = false, okY = false;
        const real X = platform::parseDouble(f[1], &okX), Y = platform::parseDouble(f[2], &okY);
        if (!okX || !okY)
            continue; // a title
        if (f.size() == 3) {
            if (i != last) {
                t.StartPoint = {X, Y};
                t.StartName = f[0];
                haveStart = true;
            }
            if (i != 0) {
                t.EndPoint = {X, Y};
                t.EndName = f[0];
                haveEnd = true;
            }
            continue;
        }
        RouteApexEntry e;
        e.ApexName = f[0];
        e.Apex = {X, Y};
        bool okR = false, okL = true;
        e.Radius = platform::parseDouble(f[3], &okR);
        if (f.size() >= 5)
            e.TransitionLength = platform::parseDouble(f[4], &okL);
        if (!okR || !okL)
            throw platform::Failure(QStringLiteral("Tệp ") + file + QStringLiteral(", dòng ") + QString::number(i + 1)
                                    + QStringLiteral(": ") + (okR ? QStringLiteral("chiều dài đoạn nối") : QStringLiteral("bán kính"))
                                    + QStringLiteral(" của đỉnh ") + e.ApexName + QStringLiteral(" không đúng số thực"));
        t.apexes.push_back(e);
    }
    if (!haveStart || !haveEnd)
        throw platform::Failure(QStringLiteral("Tệp ") + file + QStringLiteral(" không có ")
                                + (haveStart ? QStringLiteral("điểm cuối") : QStringLiteral("điểm đầu"))
                                + QStringLiteral(" tuyến (dòng tên, X, Y)"));
    const int N = t.ApexCount();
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
