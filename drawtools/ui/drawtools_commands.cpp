/*
 * Puts two handlers in the command map, which look up the active drawing, the transformation form
 * and the main window when they run, while the card tools are registered at once.
 */
#include "drawtools/ui/drawtools_commands.h"

#include "drawing/ui/frame_drawing.h"
#include "drawtools/ui/card_dialog.h"
#include "drawtools/ui/transform_form.h"
#include "shell/services/result_tabs.h"

namespace drawtools_ui {

void AddTransformAndCardCommands(std::map<QString, std::function<void()>>& commands)
{
    commands[QStringLiteral("CBV1")] = [] {
        if (!ActiveDrawingFrame || !FTransCoordinate)
            return;
        FTransCoordinate->ShowIn(ActiveDrawingFrame);
    };
    registerCardTools();
    commands[QStringLiteral("MNVeghichudiem")] = [] { ShowFTaoGhichudiem(drawtoolsMainWindow()); };
}

} // namespace drawtools_ui
