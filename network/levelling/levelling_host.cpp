/*
 * Steps a levelling run uses to stop, question the user, mark a cell and clear its working data. A
 * stop leaves by exception: the working data is reset first, then platform::Failure unwinds
 * through the calling step to whoever catches it. Questions and marks go through the host's
 * window, so the engine touches no widget itself.
 */
#include "network/levelling/levelling_host.h"

namespace levelling {

using platform::DialogAnswer;
using platform::DialogButtons;
using platform::DialogIcon;

LevellingState& levellingState()
{
    // Built at the first call and kept for the whole process, so values a run does not reset are
    // still there for the next one.
    static LevellingState state;
    return state;
}

LevellingRun::LevellingRun(LevellingEngineHost& host)
    : data(plane_engine::sharedAdjustmentData()), state(levellingState()), host(host)
{
}

void LevellingRun::stop(const QString& text, bool restoreButton)
{
    if (restoreButton)
        host.runStopped();
    ResetLevellingAdjustment(data, state);
    throw platform::Failure(text);
}

void LevellingRun::stopTest(const QString& text, const QString& warning)
{
    // Events go first, so that a waiting click on Stop can set the flag before it is read.
    pump();
    if (!host.window.stopRequested())
        return;
    // Must precede stop(), which throws and never returns here.
    if (!warning.isEmpty())
        host.setErrorText(warning);
    stop(text);
}

bool LevellingRun::askYes(const QString& caption, const QString& text) const
{
    return host.window.ask(caption, text, DialogButtons::YesNo, DialogIcon::Question) == DialogAnswer::Yes;
}

bool LevellingRun::askWithHint(const QString& caption, const QString& text, const QString& hint) const
{
    return askYes(caption, text + QStringLiteral(" \"") + hint + QStringLiteral("\"?"));
}

bool LevellingRun::AskLevellingStop(const QString& text) const
{
    return askWithHint(kLevellingCaption, text, QStringLiteral("Dừng chạy"));
}

DialogAnswer LevellingRun::AskLevellingStopSkipCancel(const QString& text) const
{
    return host.window.ask(kLevellingCaption,
                           text + QStringLiteral(" \"")
                               + QStringLiteral(" -> Ấn [Yes] dừng chạy; Ấn [No] bỏ qua đến điểm tiếp theo; Ấn "
                                                "[Cancel] bỏ qua không tính khép")
                               + QStringLiteral("\"?"),
                           DialogButtons::YesNoCancel, DialogIcon::Question);
}

void LevellingRun::markCell(LevellingGrid g, int column, int row, const QString& comment) const
{
    // Without a grid model only the window is told. The model takes column before row, the window
    // row before column.
    if (platform::GridModel* m = grid(g)) {
        m->setCellColor(column, row, platform::kGridRed);
        if (!comment.isEmpty())
            m->setComment(column, row, comment);
        m->setCurrentCell(column, row);
    }
    host.window.markCell(int(g), row, column);
}

// state.results is left untouched, so the page can still read it after the reset.
void ResetLevellingAdjustment(SharedAdjustmentData& data, LevellingState& state)
{
    // The plane engine's results live in the same data: a levelling run
    // leaves none of them behind either.
    plane_engine::PlaneAdjustmentState scratch;
    // The plane reset also wants a state of its own kind; only its effect on data matters here.
    plane_engine::ResetPlaneAdjustment(data, scratch);
    data.UnitWeightError = 0;
    state.Weights.clear();
    state.BaseGivenHeights.clear();
    state.UnstableBases.clear();
    state.Corrections.clear();
    state.Pvv = 0;
    state.Unknowns = 0;
    state.Factor.clear();
    state.Inverted = false;
    // Observations count from 1, so the single zero is the unused slot 0 of an empty list.
    state.ObservationGridRow.assign(1, 0);
}

} // namespace levelling
