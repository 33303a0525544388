#pragma once
// A plane-engine host for tests: settings by value, questions answered from a
// queue (and recorded), the stop flag raised after a number of polls, and a
// record of what the engine marked, showed and wrote.

#include "network/plane_engine/plane_engine_host.h"

#include <deque>
#include <vector>

namespace plane_engine::testing {

struct AskedQuestion {
    QString caption;
    QString text;
    platform::DialogButtons buttons;
    platform::DialogIcon icon;
};

class ScriptedPlaneHost : public BasicPlaneHost {
public:
    std::deque<platform::DialogAnswer> answers;
    std::vector<AskedQuestion> asked;
    std::vector<QString> errorTexts; // every sErr set
    QStringList shownErrors;         // lines shown at the stop
    QStringList statusLines;
    int stopAfterPolls = -1;         // raise Stop after this many polls (-1: never)
    mutable int polls = 0;
    int stops = 0;
    std::vector<std::pair<AprioriBox, QString>> markedBoxes;
    bool switchedToFree = false;
    int freeRuns = 0;
    int reportCalls = 0;
    int reportPointCount = -1;
    QString coordinateReportPath;
    QString figureFile;

    bool stopRequested() const override
    {
        ++polls;
        return stopAfterPolls >= 0 && polls > stopAfterPolls;
    }
    void setErrorText(const QString& text) override
    {
        errorTexts.push_back(text);
        PlaneEngineHost::setErrorText(text);
    }
    void showEngineErrors(const QStringList& lines) override { shownErrors = lines; }
    void runStopped() override { ++stops; }
    platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                               platform::DialogIcon icon) override
    {
        asked.push_back({caption, text, buttons, icon});
        if (buttons == platform::DialogButtons::Ok)
            return platform::DialogAnswer::Ok;
        if (answers.empty())
            return platform::DialogAnswer::No;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void showStatus(const QString& text) override { statusLines << text; }
    void markAprioriBox(AprioriBox box, const QString& newText, bool) override { markedBoxes.push_back({box, newText}); }
    void setMethodFree(PlaneTask) override { switchedToFree = true; }
    void adjustPlaneNetworkFree(PlaneRun&) override { ++freeRuns; }
    void writeAdjustmentReport(PlaneRun&, int count) override
    {
        ++reportCalls;
        reportPointCount = count;
    }
    void writeAdjustedCoordinateReport(PlaneRun&, const QString& path) override { coordinateReportPath = path; }
    void writeNetworkDrawingData(PlaneRun&, const QString& file) override { figureFile = file; }
};

} // namespace plane_engine::testing

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
