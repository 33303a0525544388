#pragma once
// The automatic point insertion settings ("Đặt thông số chèn điểm"): text
// size, rotation, decimals, block kind, first number, grid spacing and the
// random deviations with which points are put into a region or onto the
// terrain model. One program-wide copy, written by its dialog (drawing/ui,
// TFormAddPointAuto) and read by the inserters. Plain values and a hook: no
// widget here, so a computation or another module reads them through this
// header alone.
//
// Conventions: X north, Y east; distances in metres, the surface limit in
// centimetres, the rotation in radians (typed as D.MMSS).

#include <QString>

#include <functional>

namespace drawing {

// The three layouts of the dialog.
enum class AutoPointLayout {
    FormDefault,     // every box, the reference-height group included
    FormNotDefault1, // every box but the reference-height group
    FormNotDefault,  // the reference-height group and OK only, focus on the typed height
};

// What the dialog hands back. The dialog stores its boxes here at OK, at every
// close (close box included) and, for the control height alone, at Enter in
// "Nhập độ cao chuẩn". Until the first of these the start values below hold;
// the boxes show "20", "5", "0.20", "3" and "1" meanwhile, and a spacing of 0
// tells the region tools the settings were never confirmed.
struct AutoPointSettings {
    double AutoPointTextSize = 2;      // block scale ("Cỡ chữ", mm); the inserters replace 0 by 2
    double AutoPointRotation = 0;      // radians
    int AutoPointDecimals = 2;         // elevation decimals
    int BlockKind = 0;                 // 0 "point.dwg", 1 "pointx.dwg", 2 "pointx1.dwg"
    int AutoPointFirstNumber = 0;      // "Số thứ tự điểm đầu tiên" − 1: raised by 1 before each point
    double AutoPointSpacing = 0;       // grid spacing, m
    double AutoPointSpacingJitter = 0; // each step drawn within spacing ± this, m
    bool SurfaceCorrection = false;    // correct heights on the surface by a random amount
    double AutoPointSurfaceLimit = 0;  // that amount's bound, ± cm
    int HeightSource = 0;              // 0 reference height typed, 1 picked in the region
    double AutoPointControlHeight = 0; // the typed reference height, m
    double AutoPointHeightJitter = 0;  // random deviation added to the reference height, ± m
    bool LiveView = false;             // refresh the drawing after every inserted point
};

// The program-wide copy.
AutoPointSettings& autoPointSettings();

// True once the dialog stored a spacing other than 0.
inline bool AutoPointSettingsConfirmed(const AutoPointSettings& s = autoPointSettings())
{
    return s.AutoPointSpacing != 0;
}

// The block file of a kind, in the "Support" folder ("point.dwg" for a kind
// out of range).
QString AutoPointBlockFile(int kind);

// Shows the dialog in `layout`. With `wait` it returns when the dialog closed:
// true when closed by OK or by Enter on a readable typed height, false by the
// close box or Esc (the boxes are stored either way). Without `wait` (the two
// menu items) the dialog stays open and the answer is false. With no dialog
// installed nothing is shown and the answer is false.
bool ShowAutoPointSettings(AutoPointLayout layout, bool wait = true);

// The dialog behind ShowAutoPointSettings: installed by the window when it is
// created; tests install a scripted one that writes autoPointSettings().
using AutoPointDialog = std::function<bool(AutoPointLayout layout, bool wait)>;
AutoPointDialog& autoPointDialog();

} // namespace drawing
