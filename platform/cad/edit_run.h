#pragma once
// One run of an edit over a drawing (an edit of many blocks, a chart or a
// diagram drawn whole): its changes are one undo step, and they reach the
// drawing's watchers (its view, its layer lists) once, when the run ends (a
// run over 10^5 blocks would otherwise repaint and refill the property boxes
// at every insert).

#include "platform/cad/document.h"

#include <functional>

namespace platform::cad {

class EditRun {
public:
    explicit EditRun(CadDocument& doc) : doc_(doc), saved_(std::move(doc.onChanged))
    {
        doc_.onChanged = [this] { changed_ = true; };
        doc_.beginUndoGroup();
    }
    ~EditRun()
    {
        doc_.endUndoGroup();
        doc_.onChanged = std::move(saved_);
        if (changed_ && doc_.onChanged)
            doc_.onChanged();
    }
    EditRun(const EditRun&) = delete;
    EditRun& operator=(const EditRun&) = delete;

private:
    CadDocument& doc_;
    std::function<void()> saved_;
    bool changed_ = false;
};

} // namespace platform::cad
