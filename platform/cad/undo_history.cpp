/*
 * Keeps two stacks of step groups, one to undo and one to redo. record() and recordRun() add to
 * the open group or make a group of one step, and a new step empties the redo side. replay()
 * serves both directions: it takes the last group off one stack, runs its steps through the
 * caller's function and puts it on the other.
 */
#include "undo_history.h"

namespace platform::cad {

void UndoHistory::record(Step step)
{
    // While replaying, the edits apply makes must not come back as new steps.
    if (!recording_ || replaying_)
        return;
    if (!redo_.empty())
        redo_.clear();
    // After clear() inside an open group undo_ is empty; the next step then starts a group and
    // later ones join it.
    if (depth_ > 0 && !undo_.empty()) {
        std::vector<Step>& steps = undo_.back().steps;
        if (!steps.empty() && (step.kind == Step::Created || step.kind == Step::Erased)) {
            // Example: id 5 with count 3 covers 5, 6, 7, so id 8 makes the count 4, while id 9
            // starts a new step. The sums use 64 bits so they cannot wrap.
            Step& last = steps.back();
            // the next id of the same kind: the range grows by it
            if (last.kind == step.kind && std::uint64_t(last.id) + last.count == step.id &&
                std::uint64_t(last.count) + step.count <= UINT32_MAX) {
                last.count += step.count;
                return;
            }
        }
        steps.push_back(std::move(step));
        return;
    }
    Group g;
    g.steps.push_back(std::move(step));
    undo_.push_back(std::move(g));
    if (undo_.size() > 1000)
        undo_.pop_front();
}

void UndoHistory::recordRun(Step::Kind kind, EntityId id)
{
    if (!recording_ || replaying_)
        return;
    // Extends a run without building a Step; anything else goes through record().
    if (depth_ > 0 && !undo_.empty() && !undo_.back().steps.empty()) {
        Step& last = undo_.back().steps.back();
        if (last.kind == kind && std::uint64_t(last.id) + last.count == id && last.count < UINT32_MAX) {
            if (!redo_.empty())
                redo_.clear();
            ++last.count;
            return;
        }
    }
    record({kind, id, nullptr});
}

void UndoHistory::beginGroup()
{
    if (depth_++ == 0 && recording_) {
        redo_.clear();
        // Pushed while still empty, so that steps find their group at the back of undo_.
        undo_.push_back(Group{});
    }
}

void UndoHistory::endGroup()
{
    if (depth_ == 0)
        return;
    // An empty group is dropped, or one undo would do nothing visible.
    if (--depth_ == 0 && !undo_.empty() && undo_.back().steps.empty())
        undo_.pop_back();
}

void UndoHistory::reserve(size_t n)
{
    if (depth_ == 0 || !recording_ || replaying_ || undo_.empty())
        return;
    std::vector<Step>& steps = undo_.back().steps;
    if (steps.capacity() - steps.size() < n)
        steps.reserve(steps.size() + n);
}

bool UndoHistory::replay(std::deque<Group>& from, std::deque<Group>& to, bool undoing,
                         const std::function<void(Step&, bool)>& apply)
{
    if (from.empty())
        return false;
    // The steps are handed out by reference, so state that apply swaps into them moves on with the
    // group for the opposite direction.
    Group g = std::move(from.back());
    from.pop_back();
    replaying_ = true;
    // a range goes to `apply` id by id, as the steps it stands for
    const auto run = [&](Step& s) {
        if (s.count <= 1 || (s.kind != Step::Created && s.kind != Step::Erased)) {
            apply(s, undoing);
            return;
        }
        Step one{s.kind, 0, nullptr};
        for (std::uint32_t k = 0; k < s.count; ++k) {
            // Id 5 with count 3 is undone as 7, 6, 5 and redone as 5, 6, 7.
            one.id = undoing ? s.id + (s.count - 1 - k) : s.id + k;
            apply(one, undoing);
        }
    };
    if (undoing)
        for (auto it = g.steps.rbegin(); it != g.steps.rend(); ++it) run(*it);
    else
        for (Step& s : g.steps) run(s);
    replaying_ = false;
    to.push_back(std::move(g));
    return true;
}

bool UndoHistory::undo(const std::function<void(Step&, bool)>& apply) { return replay(undo_, redo_, true, apply); }
bool UndoHistory::redo(const std::function<void(Step&, bool)>& apply) { return replay(redo_, undo_, false, apply); }

bool UndoHistory::joinLast()
{
    if (depth_ > 0 || undo_.size() < 2)
        return false;
    Group last = std::move(undo_.back());
    undo_.pop_back();
    // Appended in order, so undo still meets the later group's steps first.
    for (Step& s : last.steps)
        undo_.back().steps.push_back(std::move(s));
    return true;
}

void UndoHistory::clear()
{
    undo_.clear();
    redo_.clear();
}

void UndoHistory::reset()
{
    clear();
    // With the depth at 0, an endGroup() still to come does nothing.
    depth_ = 0;
}

} // namespace platform::cad
