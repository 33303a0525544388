/*
 * Holds the tab pointers, null until a tab creator fills them, and resets them together. The
 * creators make a tab only when its pointer is null, so a reset pointer means the tab is made anew
 * on next use.
 */
#include "result_tabs.h"

TFrameEditors* EditorFramePlaneNet = nullptr;
TFrameEditors* EditorFrameLevelNet = nullptr;
TFrameEditors* EditorFrameCoord = nullptr;
TFrameEditors* EditorFrameTransform = nullptr;
TFrameEditors* EditorFrameGNSS = nullptr;
TFrameDrawing* DrawingFramePlaneNet = nullptr;
TFrameDrawing* DrawingFrameLevelNet = nullptr;
TFrameDrawing* DrawingFrameCoord = nullptr;
TFrameDrawing* DrawingFrameTransform = nullptr;
TFrameDrawing* DrawingFrameProfile = nullptr;
TFrameDrawing* DrawingFrameGNSS = nullptr;
TFrameDrawing* DrawingFrameWebMap = nullptr;
TFrameDrawing* DrawingFrameSectionView = nullptr;

TFrameEditors* ActiveEditorFrame = nullptr;
TFrameDrawing* ActiveDrawingFrame = nullptr;

namespace shell {

void forgetResultTabs()
{
    // Nothing is deleted here. A pointer left set after its frame is gone would be used again by
    // the creators.
    EditorFramePlaneNet = EditorFrameLevelNet = EditorFrameCoord = EditorFrameTransform = EditorFrameGNSS = nullptr;
    DrawingFramePlaneNet = DrawingFrameLevelNet = DrawingFrameCoord = DrawingFrameTransform = nullptr;
    DrawingFrameProfile = DrawingFrameGNSS = DrawingFrameWebMap = DrawingFrameSectionView = nullptr;
    ActiveEditorFrame = nullptr;
    ActiveDrawingFrame = nullptr;
}

} // namespace shell
