#pragma once
// Rules of the main window that need no window: the display scale factor, the
// window size at start-up, integer settings, the progress text of long
// computations, the page captions and the companion's page hint file.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class IniFile;
}

namespace shell {

// The section of brelko.ini that the main window reads and writes.
inline constexpr const char* kSettingsSection = "brelko";

// The display scale factor from the ratio r of the display to the design
// resolution (96 dpi): r itself when r <= 1, else r snapped to a quarter from
// 1.25 to 3.0, each interval closed below and open above (r < 1.375 gives
// 1.25, r >= 2.875 gives 3.0).
double snapScaleFactor(double r);

// An integer setting: a missing or empty key gives `fallback`, a text that is
// not a whole number gives -1.
int readIniInteger(const platform::IniFile& ini, const QString& key, int fallback);

struct WindowGeometry {
    int width = 0;
    int height = 0;
    std::optional<int> left; // set when the window is wider than the screen
    std::optional<int> top;  // set when it is higher than the screen
};

// The start-up size: the stored "Width"/"Height" (1270 x 750 at scale 1 when
// missing) times the scale, never below 1270 x 750 at scale 1; a window larger
// than the screen is moved so that its right or lower edge shows.
WindowGeometry startWindowGeometry(int storedWidth, int storedHeight, double scale,
                                   int screenWidth, int screenHeight);

// The window's place and size moved and shrunk into the available area of a
// screen: `wanted` is the frame's top-left with the client's size, and
// `titleBar` the height the window manager adds above the client. The title
// bar and the status bar can always be reached, whatever was stored (a place
// left on a screen that is gone, a size at another scale factor).
QRect fitToScreen(const QRect& wanted, const QRect& available, int titleBar = 30);

// The page to show for the stored "sPageControl1" value: 9 and above give the
// plane-network page (the map and web pages need a connection first).
int startPage(int stored);

// The caption of each of the eleven pages (the File page has ten blanks).
QStringList pageCaptions();

// The progress text of step `idext` of `idextMax` that the main window writes
// into status panel 3, or nothing: only at every hundredth step whose rounded
// percentage is a multiple of ten. `elapsed` is the time since the
// computation began reading its data.
std::optional<QString> mainformShowText(const QString& st1, int64_t idext, int64_t idextMax,
                                        const QTime& elapsed);
// The running text with the elapsed time.
QString mainformShow1Text(const QString& st1, const QTime& elapsed);
// The elapsed time of day from `start` to `now` as a time (wrapping at midnight).
QTime elapsedSince(const QTime& start, const QTime& now);

// The companion's page hint file for `drawing`: the extension of the file-name
// part replaced by ".64" ("…/ban.ve/khung" gives "…/ban.ve/khung.64",
// "…/Tuyen.01.dwg" gives "…/Tuyen.01.64").
QString pageHintFilePath(const QString& drawing);

// The bare file name and the folder of a path, as handed to the companion.
QString bareFileName(const QString& path);
QString folderOf(const QString& path);

// The wrapping of a long hint into lines of about `limit` pixels, as `width`
// measures text: a hint of `limit` pixels or less stays whole; otherwise a
// line breaks when it reaches the limit, at the blank just typed or at its
// last blank (a line without blanks keeps growing). Each line keeps its final
// blank and the text after the last break starts with it. The parts are the
// lines; joined with "<br>" they give the hint text.
QStringList wrapHintParts(const QString& hint, const std::function<int(const QString&)>& width, int limit = 200);
QString wrapHint(const QString& hint, const std::function<int(const QString&)>& width, int limit = 200);

} // namespace shell
