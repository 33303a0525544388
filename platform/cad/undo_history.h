#pragma once
// The undo history of a drawing's entities: groups of steps (created, erased,
// modified with the entity as it was, and actions of the drawing's owner),
// undone last first and redone in order. Within a group, entities created
// (or erased) one after another in id order make one step of their ids'
// range, so a run that draws 10^6 entities holds one step, not 10^6.
// Table edits are not recorded, but for those made as one whole (a bound
// external reference): a step of the tables as they were. At most 1000
// groups are kept.

#include "platform/cad/entity.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform::cad {

class UndoHistory {
public:
    struct Step {
        enum Kind { Created, Erased, Modified, Action, Tables } kind;
        EntityId id;
        std::unique_ptr<Entity> before;   // Modified: the other state, swapped at each undo and redo
        // Tables: the document's other state of its tables, swapped likewise.
        // Action: a std::function<void(bool undoing)> of what goes back and
        // forth with the group's entities beyond them (the drawing's name
        // after a command that renames it), called with true on undo, false
        // on redo. One pointer for both keeps the steps of a drawing of 10^6
        // new entities small.
        std::shared_ptr<void> held = {};
        // Created, Erased: the ids id .. id + count - 1, each a step of its
        // own to `apply` (last first on undo).
        std::uint32_t count = 1;
    };

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Off while a drawing is read in bulk: nothing is recorded.
    void setRecording(bool on) { recording_ = on; }
    // A step of the user's: the redo history goes.
    void record(Step step);
    // The same for a creation or an erasure (Created, Erased) of entity
    // `id`, made as a step only when it does not extend the open group's run.
    void recordRun(Step::Kind kind, EntityId id);
    // Steps between these make one group (nested pairs count as one).
    void beginGroup();
    void endGroup();
    // Room for `n` more steps in the open group; nothing when none is open
    // or nothing is recorded. Creations and erasures in id order need none.
    void reserve(size_t n);
    // Runs `apply` over the last group's steps, last first (undo) or in order
    // (redo), and moves the group to the other side; false when there is none.
    bool undo(const std::function<void(Step&, bool undoing)>& apply);
    bool redo(const std::function<void(Step&, bool undoing)>& apply);
    size_t levels() const { return undo_.size(); }
    // The steps the last group holds (a range of ids counted once); 0 when there is none.
    size_t lastGroupSteps() const { return undo_.empty() ? 0 : undo_.back().steps.size(); }
    // The last two groups become one (a command that draws in several clicks
    // is undone as a whole); false when there are not two or a group is open.
    bool joinLast();
    void clear();          // both sides
    void reset();          // both sides and any open group

private:
    struct Group { std::vector<Step> steps; };
    bool replay(std::deque<Group>& from, std::deque<Group>& to, bool undoing,
                const std::function<void(Step&, bool)>& apply);

    // A deque: the oldest group goes from the front at every step once the
    // history is full, which a vector would pay for with a move of them all.
    std::deque<Group> undo_, redo_;
    int depth_ = 0;
    bool recording_ = true;
    bool replaying_ = false;
};

} // namespace platform::cad
