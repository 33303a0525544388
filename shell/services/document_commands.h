#pragma once
// What the shared document commands ("Tạo mới", "Mở tệp", "Ghi tệp", "Ghi tệp
// tên khác", "Mở tệp gần đây") do to a report or a drawing in front. The
// main window installs the program's (shell/assembly.h) while it is built and
// puts back what was there when it goes; a command left empty says so when
// it is used.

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
