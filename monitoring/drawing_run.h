#pragma once
// A run that draws many objects into a drawing at once (the settlement
// charts, the displacement diagrams): one undo step for all of them, and the
// drawing's watchers (its view, its layer lists) told once, when they all
// stand, not at each of their objects.

#include "platform/cad/document.h"

#include <functional>
#include <utility>

namespace monitoring {

class DrawingRun {
public:
    explicit DrawingRun(platform::cad::CadDocument& cad) : cad_(cad), told_(std::exchange(cad.onChanged, nullptr))
    {
        cad_.beginUndoGroup();
    }
    ~DrawingRun()
    {
        cad_.endUndoGroup();
        cad_.onChanged = std::move(told_);
        if (cad_.onChanged)
            cad_.onChanged();
    }
    DrawingRun(const DrawingRun&) = delete;
    DrawingRun& operator=(const DrawingRun&) = delete;

private:
    platform::cad::CadDocument& cad_;
    std::function<void()> told_;
};

} // namespace monitoring
