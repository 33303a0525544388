#pragma once
// The drawing tool protocol. A tool is a mode number (`DrawingToolMode`)
// with the engine command it runs (201 point input, 501 pick, 502 window
// selection, 209 polyline), a start prompt, a click step and a completion.
// Starting a tool sets the mode, resets the counters and runs the command in
// the drawing in front; the drawing's command events then reach the tool.
//
// A mode acts only on the command its own start ran: a plain selection or
// polyline started from the toolbars afterwards reaches no tool, whatever
// mode was set last. Chained tools (a pick, then a point input) follow on as
// the first command ends. A step may ask the value box; Esc there cancels the
// tool (its command ends, its completion does not run).
//
// The modes of this module are registered by registerFrameTools()
// (frame_tools.h); the other modules register theirs through registerMode().

#include "platform/cad/entity.h"

#include <QString>

#include <functional>
#include <map>

namespace platform::cad {
class CadController;
class CadDocument;
}

namespace drawing {

using platform::cad::Point3;

// The program-wide state of the protocol.
struct ToolState {
    int DrawingToolMode = 0;
    bool ToolChainPending = false;
    double LastPickX = 0, LastPickY = 0, LastPickZ = 0;
    int ToolClickCount = 0;
    int SectionPickStep = 0;
    QString PickedLayerName;
    QString PickedBlockName;
    bool Finish = false;   // a point-input tool has ended
};
ToolState& toolState();

// What a tool reaches of the drawing frame that raised the event.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    virtual platform::cad::CadController& cadController() = 0;
    // The one-line prompt above the drawing's bottom strip.
    virtual void showPrompt(const QString& text) = 0;
    virtual void closePrompt() = 0;
    // The value box under `prompt` (`preset` in its entry); false when the
    // user cancelled with Esc. The values are in typedValues().
    virtual bool askValue(const QString& prompt, int extraWidth, const QString& preset = {}) = 0;
};

struct ToolContext;
using ToolStep = std::function<void(ToolContext&)>;

struct ToolMode {
    int mode = 0;
    int command = 0;
    QString startPrompt;
    ToolStep start;       // after the start prompt, as the command starts
    ToolStep click;       // each left click
    ToolStep finish;      // when the command ends (not after a cancel)
    int followOn = 0;     // a mode started as this one's command ends
    bool keepsMarkers = false;         // point input leaves its point entities
    bool keepsSelection = false;       // a selection is left as it is at the end
    bool clearsPickSelection = false;  // a pick's selection is cleared at the end
};

struct ToolContext {
    ToolHost& host;
    ToolState& state;
    platform::cad::CadController& controller;
    platform::cad::CadDocument& doc;
    int command = 0;
    int step = 0;
    Point3 p;             // the click (x east, y north, z)
    bool cancelled = false;

    void prompt(const QString& text) const { host.showPrompt(text); }
    // The value box; false (and the tool cancelled) on Esc.
    bool ask(const QString& prompt, int extraWidth, const QString& preset = {});
    // Ends the tool now; its completion does not run.
    void cancel() { cancelled = true; }
};

class ToolProtocol {
public:
    // A mode's row; a second row for one mode replaces the first.
    void registerMode(ToolMode mode);
    const ToolMode* mode(int mode) const;
    // Adds a step to a mode that is data only (command and prompts), for the
    // module that owns the step.
    void setClick(int mode, ToolStep click);
    void setFinish(int mode, ToolStep finish);

    // Starts `mode` on `host`'s drawing. False when the mode is unknown.
    bool startTool(ToolHost& host, int mode);
    // The mode whose command is running on `host` (0: none, a plain command).
    int activeMode(const ToolHost* host) const { return host == activeHost_ ? activeMode_ : 0; }

    // The command events of a frame.
    void onCmdStart(ToolHost& host, int command, int nSteps);
    void onCmdLBDown(ToolHost& host, int command, int step, double* x, double* y, double* z);
    void onCmdFinish(ToolHost& host, int command);
    // A frame that goes away.
    void forget(const ToolHost* host);

private:
    std::map<int, ToolMode> modes_;
    ToolHost* startingHost_ = nullptr;
    int startingMode_ = 0;
    ToolHost* activeHost_ = nullptr;
    int activeMode_ = 0;
    bool cancelled_ = false;
};

// The program's one protocol, with the rows of every mode it knows.
ToolProtocol& toolProtocol();

} // namespace drawing
