#pragma once
// A plane-engine host for tests, composed of recorders: settings by value,
// questions answered from a queue (and recorded), the stop flag raised at
// once or at a pump of the window events, and a record of what the engine
// marked, showed and wrote. The run gets its `host`; a test changes one step
// by assigning it there.

#include "network/plane_engine/plane_engine_host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace plane_engine::testing {

struct AskedQuestion {
    QString caption;
    QString text;
    platform::DialogButtons buttons;
    platform::DialogIcon icon;
};

struct MarkedCell {
    PlaneGrid grid;
    int row, column;
    bool operator==(const MarkedCell&) const = default;
};

// An input-error window that keeps the messages it was last given.
struct MessageRecorder : platform::InputErrorWindow {
    QStringList& messages;
    explicit MessageRecorder(QStringList& target) : messages(target) {}
    void showFileAtLine(const QString&, int, const QString&, bool) override {}
    void addMessages(const QStringList& lines) override { messages = lines; }
    void showMessages(const QStringList& lines) override { messages = lines; }
};

class ScriptedPlaneHost {
public:
    PlaneEngineHost host;
    PlaneEngineSettings& config = host.settings;

    std::deque<platform::DialogAnswer> answers;
    std::vector<AskedQuestion> asked; // the first keepAsked questions
    size_t keepAsked = SIZE_MAX;
    int askedCount = 0;               // every question asked
    std::vector<QString> errorTexts; // every sErr set
    QStringList shownErrors;         // lines shown at the stop
    QStringList statusLines;
    int progressCalls = 0;           // progress shown while solving
    platform::StopFlag stopFlag;     // request() stops the run at its next poll
    int stopAfterPumps = -1;         // raise the stop flag at this pump (0: the first); -1: never
    int pumps = 0;
    std::function<void()> onPump = [] {}; // runs at every pump of the window events
    int stops = 0;
    std::vector<std::pair<AprioriBox, QString>> markedBoxes;
    std::vector<MarkedCell> marks;
    bool switchedToFree = false;
    int freeRuns = 0;
    int reportCalls = 0;
    int reportPointCount = -1;
    QString coordinateReportPath;
    QString figureFile;

    ScriptedPlaneHost()
    {
        host.window.questions = &questions_;
        host.window.status = &status_;
        host.window.stop = &stopFlag;
        host.window.marks = &marks_;
        host.window.errors = &errors_;
        host.errorTextSet = [this](const QString& text) { errorTexts.push_back(text); };
        host.runStopped = [this] { ++stops; };
        host.setMethodFree = [this](PlaneTask) { switchedToFree = true; };
        host.adjustPlaneNetworkFree = [this](PlaneRun&) { ++freeRuns; };
        host.writeAdjustmentReport = [this](PlaneRun&, int count) {
            ++reportCalls;
            reportPointCount = count;
        };
        host.writeAdjustedCoordinateReport = [this](PlaneRun&, const QString& path) { coordinateReportPath = path; };
        host.writeNetworkDrawingData = [this](PlaneRun&, const QString& file) { figureFile = file; };
    }
    ScriptedPlaneHost(const ScriptedPlaneHost&) = delete;
    ScriptedPlaneHost& operator=(const ScriptedPlaneHost&) = delete;

    operator PlaneEngineHost&() { return host; }
    QString errorText() const { return host.errorText(); }
    QStringList questionTexts() const
    {
        QStringList t;
        for (const auto& a : asked)
            t << a.text;
        return t;
    }

private:
    struct Questions : platform::Dialogs {
        ScriptedPlaneHost& owner;
        explicit Questions(ScriptedPlaneHost& o) : owner(o) {}
        platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                                   platform::DialogIcon icon) override
        {
            ++owner.askedCount;
            if (owner.asked.size() < owner.keepAsked)
                owner.asked.push_back({caption, text, buttons, icon});
            if (buttons == platform::DialogButtons::Ok)
                return platform::DialogAnswer::Ok;
            if (owner.answers.empty())
                return platform::DialogAnswer::No;
            const auto a = owner.answers.front();
            owner.answers.pop_front();
            return a;
        }
    };
    struct Status : platform::RunStatus {
        ScriptedPlaneHost& owner;
        explicit Status(ScriptedPlaneHost& o) : owner(o) {}
        void showText(const QString& text) override { owner.statusLines << text; }
        void showProgress(const QString&, int64_t, int64_t) override { ++owner.progressCalls; }
        void clear() override {}
        void processEvents() override
        {
            if (owner.stopAfterPumps >= 0 && owner.pumps >= owner.stopAfterPumps)
                owner.stopFlag.request();
            ++owner.pumps;
            owner.onPump();
        }
    };
    struct Marks : platform::CellMarks {
        ScriptedPlaneHost& owner;
        explicit Marks(ScriptedPlaneHost& o) : owner(o) {}
        void markCell(int table, int row, int column) override { owner.marks.push_back({PlaneGrid(table), row, column}); }
        void markBox(int box, const QString& text, bool) override { owner.markedBoxes.push_back({AprioriBox(box), text}); }
    };
    Questions questions_{*this};
    Status status_{*this};
    Marks marks_{*this};
    MessageRecorder errors_{shownErrors};
};

} // namespace plane_engine::testing

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
