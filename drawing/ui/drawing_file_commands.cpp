/*
 * Settles two questions around saving a drawing: which DXF version is really written, and whether
 * a file key belongs to the frame or to the window around it. Neither function writes a file or
 * changes the drawing.
 */
#include "drawing/ui/drawing_file_commands.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/dialogs.h"

#include <QAction>
#include <QWidget>

namespace drawing {

using platform::cad::DxfVersion;

std::optional<DxfVersion> confirmSaveVersion(const platform::cad::CadDocument& doc, DxfVersion version, bool* asked)
{
    if (asked)
        *asked = false;
    if (version != DxfVersion::R12)
        return version;
    // A trial write in memory says what R12 would leave out.
    QString error, leftOut;
    // Only leftOut counts here; the return value and the error text are not looked at.
    platform::cad::writeDxf(doc, {DxfVersion::R12}, &error, &leftOut);
    if (leftOut.isEmpty())
        return version;
    if (asked)
        *asked = true;
    const platform::DialogAnswer answer = platform::Dialogs::current().ask(
        QStringLiteral("Ghi tệp bản vẽ"),
        leftOut + QStringLiteral("\n\nCó: ghi dạng DXF R2000, giữ đủ các đối tượng.\n"
                                 "Không: vẫn ghi dạng DXF R12, bỏ các đối tượng đó.\nHủy: không ghi."),
        platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question);
    switch (answer) {
    case platform::DialogAnswer::Yes: return DxfVersion::R2000;
    case platform::DialogAnswer::No: return DxfVersion::R12;
    // Cancel and any other answer end here, so only a clear Yes or No leads to a write.
    default: return std::nullopt;
    }
}

bool windowOwnsKey(const QWidget* frame, const QKeySequence& key)
{
    const QWidget* window = frame ? frame->window() : nullptr;
    // A frame that is its own window has no outer window to leave the key to.
    if (!window || window == frame)
        return false;
    for (const QAction* a : window->actions())
        if (a->shortcuts().contains(key))
            return true;
    return false;
}

} // namespace drawing
