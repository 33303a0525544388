/*
 * Runs drawing tools on top of the CAD controller's commands. startTool looks up a mode and
 * executes its command; the start, click and finish callbacks then run the mode's steps and share
 * one ToolState. A tool is tied to a host from the start callback until the finish callback, which
 * may start a follow-on tool. The callbacks compare the command they are given with the mode's
 * own, so a plain command does not run tool steps.
 */
#include "drawing/tool_protocol.h"

#include "drawing/frame_tools.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"

namespace drawing {

using platform::cad::CmdPick;
using platform::cad::CmdPointInput;
using platform::cad::CmdWindowSelect;

ToolState& toolState()
{
    static ToolState state;
    return state;
}

ToolProtocol& toolProtocol()
{
    // Built once on first use and never deleted, so it stays valid during program exit.
    // registerFrameTools gets the pointer directly and must not call toolProtocol(), whose static
    // is still being initialised.
    static ToolProtocol* protocol = [] {
        auto* p = new ToolProtocol;
        registerFrameTools(*p);
        return p;
    }();
    return *protocol;
}

// A refused question cancels the tool, so a step that gets false should simply return.
bool ToolContext::ask(const QString& text, int extraWidth, const QString& preset)
{
    if (host.askValue(text, extraWidth, preset))
        return true;
    cancel();
    return false;
}

// Registering a mode number again replaces the earlier entry.
void ToolProtocol::registerMode(ToolMode mode) { modes_[mode.mode] = std::move(mode); }

const ToolMode* ToolProtocol::mode(int mode) const
{
    const auto it = modes_.find(mode);
    return it == modes_.end() ? nullptr : &it->second;
}

void ToolProtocol::setClick(int mode, ToolStep click)
{
    const auto it = modes_.find(mode);
    if (it != modes_.end())
        it->second.click = std::move(click);
}

void ToolProtocol::setFinish(int mode, ToolStep finish)
{
    const auto it = modes_.find(mode);
    if (it != modes_.end())
        it->second.finish = std::move(finish);
}

bool ToolProtocol::startTool(ToolHost& host, int modeNumber)
{
    const ToolMode* m = mode(modeNumber);
    if (!m)
        return false;
    ToolState& s = toolState();
    s.DrawingToolMode = modeNumber;
    s.ToolClickCount = 0;
    s.Finish = false;
    // onCmdStart recognises the tool by these two fields, so they must be set before Execute and
    // hold only while it runs.
    startingHost_ = &host;
    startingMode_ = modeNumber;
    platform::cad::CadController& c = host.cadController();
    c.setPointMarkers(m->command != CmdPointInput || m->keepsMarkers);
    const bool ok = c.Execute(m->command);
    startingHost_ = nullptr;
    startingMode_ = 0;
    return ok;
}

void ToolProtocol::onCmdStart(ToolHost& host, int command, int)
{
    const ToolMode* m = nullptr;
    if (startingHost_ == &host && mode(startingMode_) && mode(startingMode_)->command == command)
        m = mode(startingMode_);
    activeHost_ = m ? &host : nullptr;
    activeMode_ = m ? m->mode : 0;
    cancelled_ = false;
    if (!m) {
        // a plain command: point input leaves its points, as the toolbar's "Điểm" wants
        host.cadController().setPointMarkers(true);
        return;
    }
    ToolState& s = toolState();
    // Starting one of these modes drops a chain request left by an earlier run.
    if (m->mode == 116 || m->mode == 201 || m->mode == 2599)
        s.ToolChainPending = false;
    if (!m->startPrompt.isEmpty())
        host.showPrompt(m->startPrompt);
    if (m->start) {
        ToolContext ctx{host, s, host.cadController(), *host.cadController().document(), command, 0, {}, false};
        m->start(ctx);
    }
}

void ToolProtocol::onCmdLBDown(ToolHost& host, int command, int step, double* x, double* y, double* z)
{
    ToolState& s = toolState();
    s.Finish = false;
    const int active = activeMode(&host);
    const ToolMode* m = mode(active);
    if (!m || m->command != command || cancelled_)
        return;
    if (command == CmdPointInput) {
        s.LastPickX = *x;
        s.LastPickY = *y;
        s.LastPickZ = *z;
    }
    if (!m->click)
        return;
    ToolContext ctx{host, s, host.cadController(), *host.cadController().document(), command, step, {*x, *y, *z}, false};
    // The step works on a copy of the point; only its z is handed back to the caller.
    m->click(ctx);
    *z = ctx.p.z;
    if (ctx.cancelled) {
        // Set before escape(), so that a finish callback it brings about already sees the cancel.
        cancelled_ = true;
        host.cadController().escape();
    }
}

void ToolProtocol::onCmdFinish(ToolHost& host, int command)
{
    const int active = activeMode(&host);
    const ToolMode* m = mode(active);
    // The state is copied and cleared before the finish step runs, which leaves the protocol free
    // for another tool.
    const bool cancelled = cancelled_;
    activeHost_ = nullptr;
    activeMode_ = 0;
    cancelled_ = false;
    host.cadController().setPointMarkers(true);
    ToolState& s = toolState();
    if (m && m->command == command) {
        if (command == CmdPointInput)
            s.Finish = true;
        if (!cancelled && m->finish) {
            ToolContext ctx{host, s, host.cadController(), *host.cadController().document(), command, 0, {}, false};
            m->finish(ctx);
        }
        platform::cad::CadDocument& doc = *host.cadController().document();
        // Comes after the finish step, which may still need the selection.
        if ((command == CmdWindowSelect && !m->keepsSelection) || (command == CmdPick && m->clearsPickSelection))
            doc.SelClear();
    }
    host.closePrompt();
    // Kept last because startTool overwrites the shared state and may open a new prompt.
    if (m && m->followOn && !cancelled && s.ToolChainPending)
        startTool(host, m->followOn);
}

// Only compares pointers, so it can be called while the host is being destroyed.
void ToolProtocol::forget(const ToolHost* host)
{
    if (activeHost_ == host) {
        activeHost_ = nullptr;
        activeMode_ = 0;
    }
    if (startingHost_ == host)
        startingHost_ = nullptr;
}

} // namespace drawing
