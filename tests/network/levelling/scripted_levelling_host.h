#pragma once
// A levelling host for tests, composed of recorders: settings by value,
// questions answered from a queue (and recorded), the stop flag raised at a
// chosen pump of the window events, and a record of what the engine marked
// and set. The run gets its `host`; a test changes one step by assigning it.
// Also: the page's three grids with their headers, filled from rows of text.

#include "network/levelling/levelling_host.h"
#include "platform/grid/grid_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace levelling::testing {

struct AskedQuestion {
    QString caption;
    QString text;
    platform::DialogButtons buttons;
    platform::DialogIcon icon;
};

struct MarkedCell {
    LevellingGrid grid;
    int row, column;
    bool operator==(const MarkedCell&) const = default;
};

class ScriptedLevellingHost {
public:
    LevellingEngineHost host;
    LevellingSettings& config = host.settings;

    std::deque<platform::DialogAnswer> answers; // Yes/No questions; empty: No (Cancel for Yes/No/Cancel)
    std::vector<AskedQuestion> asked;
    std::vector<QString> errorTexts;
    QStringList statusLines;
    QStringList shownReports;
    platform::StopFlag stopFlag;
    int stopAfterPumps = -1; // raise the stop flag at this pump; -1: never
    int pumps = 0;
    int stops = 0; // the run buttons restored
    std::vector<MarkedCell> marks;
    std::vector<LevellingGrid> errorColumns;
    QStringList criterionTexts;
    int markedCriterion = 0;
    std::vector<LevellingTask> switchedToFree;
    std::function<void(const QString&)> onStatus = [](const QString&) {}; // every status text

    ScriptedLevellingHost()
    {
        host.window = platform::RunHost();
        host.window.questions = &questions_;
        host.window.status = &status_;
        host.window.stop = &stopFlag;
        host.window.marks = &marks_;
        host.window.report = &report_;
        host.errorTextSet = [this](const QString& text) { errorTexts.push_back(text); };
        host.runStopped = [this] { ++stops; };
        host.setMethodFree = [this](LevellingTask task) { switchedToFree.push_back(task); };
        host.criterionSet = [this](const QString& text) { criterionTexts << text; };
        host.errorColumnShown = [this](LevellingGrid g) { errorColumns.push_back(g); };
        config.today = QDate(2024, 9, 5);
    }
    ScriptedLevellingHost(const ScriptedLevellingHost&) = delete;
    ScriptedLevellingHost& operator=(const ScriptedLevellingHost&) = delete;

    QStringList questionTexts() const
    {
        QStringList t;
        for (const auto& a : asked)
            t << a.text;
        return t;
    }

private:
    struct Questions : platform::Dialogs {
        ScriptedLevellingHost& owner;
        explicit Questions(ScriptedLevellingHost& o) : owner(o) { }
        platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                                   platform::DialogIcon icon) override
        {
            owner.asked.push_back({caption, text, buttons, icon});
            if (buttons == platform::DialogButtons::Ok)
                return platform::DialogAnswer::Ok;
            if (owner.answers.empty())
                return buttons == platform::DialogButtons::YesNoCancel ? platform::DialogAnswer::Cancel
                                                                       : platform::DialogAnswer::No;
            const auto a = owner.answers.front();
            owner.answers.pop_front();
            return a;
        }
    };
    struct Status : platform::RunStatus {
        ScriptedLevellingHost& owner;
        explicit Status(ScriptedLevellingHost& o) : owner(o) { }
        void showText(const QString& text) override
        {
            owner.statusLines << text;
            owner.onStatus(text);
        }
        void showProgress(const QString& text, int64_t, int64_t) override { owner.statusLines << text; }
        void clear() override { }
        void processEvents() override
        {
            if (owner.stopAfterPumps >= 0 && owner.pumps >= owner.stopAfterPumps)
                owner.stopFlag.request();
            ++owner.pumps;
        }
    };
    struct Marks : platform::CellMarks {
        ScriptedLevellingHost& owner;
        explicit Marks(ScriptedLevellingHost& o) : owner(o) { }
        void markCell(int table, int row, int column) override
        {
            owner.marks.push_back({LevellingGrid(table), row, column});
        }
        void markBox(int box, const QString&, bool) override
        {
            if (box == int(LevellingBox::Criterion))
                ++owner.markedCriterion;
        }
    };
    struct Report : platform::ReportTab {
        ScriptedLevellingHost& owner;
        explicit Report(ScriptedLevellingHost& o) : owner(o) { }
        void showReport(const QString& path) override { owner.shownReports << path; }
    };
    Questions questions_{*this};
    Status status_{*this};
    Marks marks_{*this};
    Report report_{*this};
};

// The page's grids with their headers; rows are filled from lists of cell
// texts (column 1 on; column 0 gets the row number).
struct LevellingGrids {
    platform::GridModel fixedHeights{5, 31};
    platform::GridModel differences{6, 31};
    platform::GridModel routes{31, 31};

    LevellingGrids() { setLayout(LevellingLayout::General, false); }

    // Headers of the layout: general (6 columns), single line or design by
    // heights (5 columns); `design`: the fixed-height grid's "Điểm gốc".
    void setLayout(LevellingLayout layout, bool designByHeights, bool byLength = true)
    {
        const QString weighting = byLength ? QStringLiteral("Chiều dài(km)") : QStringLiteral("Số trạm đo(N)");
        fixedHeights.setRowCells(0, {QStringLiteral("STT"), QStringLiteral("Tên điểm "), QStringLiteral("Độ cao H(m)"),
                                     QStringLiteral("Điểm gốc"), QStringLiteral("Ghi chú")});
        if (layout == LevellingLayout::SingleLine) {
            differences.setColumnCount(5);
            differences.setRowCells(0, {QStringLiteral("STT"), QStringLiteral("Chênh cao (m)"), weighting,
                                        QStringLiteral("Tên điểm"), QStringLiteral("Ghi chú")});
        } else if (designByHeights) {
            differences.setColumnCount(5);
            differences.setRowCells(0, {QStringLiteral("STT"), QStringLiteral("Tên điểm trước"),
                                        QStringLiteral("Tên điểm sau"), weighting, QStringLiteral("Ghi chú")});
        } else {
            differences.setColumnCount(6);
            differences.setRowCells(0, {QStringLiteral("STT"), QStringLiteral("Tên điểm trước"),
                                        QStringLiteral("Tên điểm sau"), QStringLiteral("Chênh cao"), weighting,
                                        QStringLiteral("Ghi chú")});
        }
        QStringList head{QStringLiteral("Tuyến")};
        for (int c = 1; c < routes.columnCount(); ++c)
            head << QStringLiteral("Điểm %1").arg(c);
        routes.setRowCells(0, head);
    }

    static void fill(platform::GridModel& g, const std::vector<QStringList>& rows)
    {
        if (g.rowCount() < int(rows.size()) + 2)
            g.setRowCount(int(rows.size()) + 2);
        for (int r = 1; r < g.rowCount(); ++r)
            g.setRowCells(r, {});
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList cells{QString::number(r + 1)};
            cells += rows[r];
            g.setRowCells(int(r) + 1, cells);
        }
    }
    void setFixed(const std::vector<QStringList>& rows) { fill(fixedHeights, rows); }
    void setDifferences(const std::vector<QStringList>& rows) { fill(differences, rows); }
    void setRoutes(const std::vector<QStringList>& rows) { fill(routes, rows); }
    // Ticks the "Điểm gốc" box of fixed-height row r.
    void tick(int row) { fixedHeights.addCheckBox(3, row, true); }
};

// The text of the platform::Failure that ends `step`; empty when it ends
// normally.
inline QString FailureText(const std::function<void()>& step)
{
    try {
        step();
    } catch (const platform::Failure& f) {
        return f.message();
    }
    return QString();
}

// A folder that is removed afterwards, with the document path inside it.
struct TempFolder {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
};

inline QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace levelling::testing

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
