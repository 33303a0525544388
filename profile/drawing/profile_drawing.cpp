/*
 * Holds the state shared by the page and the drawing: plain global values, two parameter objects
 * created on first call, and a pointer to the installed drawing runs, null until installRuns sets
 * it.
 */
#include "profile/drawing/profile_drawing.h"

namespace profile_drawing {

int SoThapPhanTDTN = 2;
double TimPKOffset = 7.625;
double ProfileScaleH = 1000;
double ProfilePaperLength = 390;
double ProfileUsableLength = 334;
double ProfileCutLength = 334;
double SectionDrawWidth = 35;
double SectionExtrapolationRange = 0;

DrawingSettings& TSTDTN()
{
    static DrawingSettings s;
    return s;
}

ProfileDrawingParameters& DrawingParameters()
{
    static ProfileDrawingParameters p;
    return p;
}

namespace {
ProfileDrawingRuns* runs_ = nullptr;
}

ProfileDrawingRuns* installedRuns()
{
    return runs_;
}

// Returns the previous pointer, possibly null, so a caller can restore it; neither object is
// deleted here.
ProfileDrawingRuns* installRuns(ProfileDrawingRuns* runs)
{
    ProfileDrawingRuns* old = runs_;
    runs_ = runs;
    return old;
}

QString unavailableText()
{
    return QStringLiteral("Chức năng vẽ trắc dọc, trắc ngang chưa có trong phiên bản này: số liệu đã được kiểm tra và tính, nhưng chưa vẽ.");
}

} // namespace profile_drawing
