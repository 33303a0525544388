#pragma once
// What the shared document commands ("Tạo mới", "Mở tệp", "Ghi tệp", "Ghi tệp
// tên khác", "Mở tệp gần đây") do to a report or a drawing in front. The
// report editor and the drawing module install theirs; until then a report
// opens through the open dialog and the other commands do nothing.

#include <functional>

class TFrameEditors;
class TFrameDrawing;

namespace shell {

struct DocumentCommands {
    std::function<void(TFrameEditors*)> reportNew, reportOpen, reportSave, reportSaveAs;
    std::function<void(TFrameDrawing*)> drawingNew, drawingOpen, drawingSave, drawingSaveAs, drawingRecent;
};
DocumentCommands& documentCommands();

} // namespace shell
