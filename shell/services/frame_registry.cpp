/*
 * Holds the program-wide frame pointers and the callbacks through which pages, timer and run key
 * reach one another. Owners register functions under a key, an id or a name, and the shell later
 * calls whatever is registered at that moment. Lookups by page number go through the pointers, and
 * an unset pointer or callback counts as absent. The two progress functions at the end measure
 * time from ComputationStartTime, so that must be set before a computation reports.
 */
#include "frame_registry.h"

#include "shell/core/shell_rules.h"

#include "platform/core/progress.h"
#include "platform/core/settings.h"

#include <QFileInfo>
#include <map>
#include <vector>

// Nothing in this file assigns or deletes these frames; whoever creates one sets its pointer and
// must clear it when the frame goes.
TWorkFrame* FrameFile = nullptr;
TFrameEditors* EditorFrameMain = nullptr;
TFrameDrawing* DrawingFrameMain = nullptr;
TWorkFrame* FrameAPNET = nullptr;
TWorkFrame* FrameADNET = nullptr;
TWorkFrame* FrameCoordinate = nullptr;
TWorkFrame* FFrameChangeCoordinate = nullptr;
TWorkFrame* FrameProfileSection = nullptr;
TWorkFrame* FrameGPS = nullptr;
TWorkFrame* FGmaps = nullptr;
TWorkFrame* FrameWebBrows = nullptr;

TFrameEditors* EditorFramePlaneNet = nullptr;
TFrameEditors* EditorFrameLevelNet = nullptr;
TFrameEditors* EditorFrameCoord = nullptr;
TFrameEditors* EditorFrameTransform = nullptr;
TFrameEditors* EditorFrameGNSS = nullptr;
TFrameDrawing* DrawingFramePlaneNet = nullptr;
TFrameDrawing* DrawingFrameLevelNet = nullptr;
TFrameDrawing* DrawingFrameCoord = nullptr;
TFrameDrawing* DrawingFrameTransform = nullptr;
TFrameDrawing* DrawingFrameProfile = nullptr;
TFrameDrawing* DrawingFrameGNSS = nullptr;
TFrameDrawing* DrawingFrameWebMap = nullptr;

TFrameEditors* ActiveEditorFrame = nullptr;
TFrameDrawing* ActiveDrawingFrame = nullptr;

double ScreenScaleFactor = 1.0;
// A reference is bound once, during static initialisation, and cannot later be pointed at another
// string.
const QString& SettingsFilePath = platform::chosenSettingsFile();
bool MainWindowShown = false;
bool CommandLinePending = true;
QString CompanionExePath;
QTime ComputationStartTime;

TWorkFrame* workFrameOfPage(int page)
{
    // Pages 1 and 2 fall to the default: EditorFrameMain and DrawingFrameMain are not declared as
    // TWorkFrame pointers.
    switch (page) {
    case 0: return FrameFile;
    case 3: return FrameAPNET;
    case 4: return FrameADNET;
    case 5: return FrameCoordinate;
    case 6: return FFrameChangeCoordinate;
    case 7: return FrameProfileSection;
    case 8: return FrameGPS;
    case 9: return FGmaps;
    case 10: return FrameWebBrows;
    default: return nullptr;
    }
}

QString workFrameName(int page)
{
    static const char* names[] = {"FrameFile", "EditorFrameMain", "DrawingFrameMain", "FrameAPNET", "FrameADNET",
                                  "FrameCoordinate", "FFrameChangeCoordinate", "FrameProfileSection", "FrameGPS",
                                  "FGmaps", "FrameWebBrows"};
    // The position in the table is the page number, so 10 gives "FrameWebBrows" while 11 and -1
    // give an empty string. A new page needs both a name and a higher bound.
    return page >= 0 && page < 11 ? QString::fromLatin1(names[page]) : QString();
}

namespace shell {
namespace {

std::map<FileReader, FileReaderFn>& readers()
{
    static std::map<FileReader, FileReaderFn> map;
    return map;
}

std::function<bool(const QString&)> coordinateTxtCheck;
std::function<bool(const QString&, const QString&)> gnssReportCheck;
// Ordered by id, so duties run in the order they were added.
std::map<int, std::function<void()>> timerDuties;
int nextDutyId = 1;

struct RunKeyWindow {
    std::function<bool()> canRun;
    std::function<void()> run;
};
std::map<QString, RunKeyWindow>& runKeyWindows()
{
    static std::map<QString, RunKeyWindow> map;
    return map;
}

std::function<int()> pageSource;
QWidget* area = nullptr;

} // namespace

void registerFileReader(FileReader reader, FileReaderFn fn)
{
    // Storing replaces an earlier reader of the same key; an empty function removes it instead,
    // which keeps hasFileReader truthful.
    if (fn)
        readers()[reader] = std::move(fn);
    else
        readers().erase(reader);
}

void unregisterFileReader(FileReader reader) { readers().erase(reader); }

bool hasFileReader(FileReader reader) { return readers().count(reader) > 0; }

bool callFileReader(FileReader reader, const QString& path, const QString& upperExt)
{
    auto it = readers().find(reader);
    if (it == readers().end())
        return false;
    // A copy: the reader may register or unregister readers while it runs.
    const FileReaderFn fn = it->second;
    fn(path, upperExt);
    return true;
}

void setCoordinateTxtCheck(std::function<bool(const QString&)> check) { coordinateTxtCheck = std::move(check); }

void setGnssReportCheck(std::function<bool(const QString&, const QString&)> check) { gnssReportCheck = std::move(check); }

DispatchContext dispatchContext(int page)
{
    DispatchContext c;
    c.currentPage = page;
    c.hasReader = hasFileReader;
    // An unset test answers false here, as calling an empty std::function would throw.
    c.coordinateAcceptsTxt = [](const QString& p) { return coordinateTxtCheck && coordinateTxtCheck(p); };
    c.gnssRecognises = [](const QString& p, const QString& e) { return gnssReportCheck && gnssReportCheck(p, e); };
    c.fileExists = [](const QString& p) { return QFileInfo(p).isFile(); };
    return c;
}

int addTimerDuty(std::function<void()> duty)
{
    // Ids only count up, so the id of a removed duty does not come to mean a later one.
    const int id = nextDutyId++;
    timerDuties[id] = std::move(duty);
    return id;
}

void removeTimerDuty(int id) { timerDuties.erase(id); }

void runTimerDuties()
{
    // Duties are copied first, so one may add or remove duties without upsetting the loop. A
    // change made during a pass takes effect at the next: a duty removed by an earlier one still
    // runs this time.
    std::vector<std::function<void()>> duties;
    for (const auto& [id, duty] : timerDuties)
        duties.push_back(duty);
    for (const auto& duty : duties)
        duty();
}

void registerRunKeyWindow(const QString& name, std::function<bool()> canRun, std::function<void()> run)
{
    // Registering a name again replaces its pair. Only names listed in runAll are ever run.
    runKeyWindows()[name] = {std::move(canRun), std::move(run)};
}

void unregisterRunKeyWindow(const QString& name) { runKeyWindows().erase(name); }

// Visibility and canRun are tested just before each turn, so one run can change whether the next
// takes place.
void runAll()
{
    // Each open page or window runs, in this order (in practice one is open).
    for (TWorkFrame* frame : {FFrameChangeCoordinate, FrameAPNET, FrameADNET, FrameCoordinate, FrameProfileSection})
        if (frame && frame->isVisible())
            frame->Run();
    // This table sets the order, because the map itself sorts by name and would put
    // "FDiemSongTrung" before "FTransCoordinate".
    static const char* order[] = {"FCADtoKML", "FTransCoordinate", "FDiemSongTrung", "FormXYHtoGPS", "FormBientapGPS"};
    for (int i = 0; i < 5; ++i) {
        auto it = runKeyWindows().find(QString::fromLatin1(order[i]));
        if (it == runKeyWindows().end())
            continue;
        // The bound follows the table: without a drawing, indexes 0 to 2 are skipped while 3 and 4
        // are still tried. Inserting a name means checking this number.
        if (i < 3 && !ActiveDrawingFrame)
            continue;
        // A copy keeps the running function alive if the window unregisters itself meanwhile.
        const RunKeyWindow w = it->second;
        if (w.canRun && w.canRun() && w.run)
            w.run();
    }
}

DocumentCommands& documentCommands()
{
    static DocumentCommands commands;
    return commands;
}

void setCurrentPageSource(std::function<int()> source) { pageSource = std::move(source); }

// The -1 matches no page, so workFrameOfPage gives null for it and workFrameName an empty string.
int currentPage() { return pageSource ? pageSource() : -1; }

void setFrameArea(QWidget* a) { area = a; }

QWidget* frameArea() { return area; }

} // namespace shell

void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax)
{
    const auto text = shell::mainformShowText(St1, Idext, IdextMax,
                                              shell::elapsedSince(ComputationStartTime, QTime::currentTime()));
    // When no text is due, the panel keeps what it showed before.
    if (text)
        platform::setStatusText(3, *text);
}

void MainformShow1(const QString& St1)
{
    platform::setStatusText(3, shell::mainformShow1Text(St1, shell::elapsedSince(ComputationStartTime, QTime::currentTime())));
}
