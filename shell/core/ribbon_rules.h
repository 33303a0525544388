#pragma once
// Rules of the ribbon, the File page and the map-sheet list that need no
// window: the two design toggles of the plane-network tab, the file
// information lines, and how sheet layers are named.

#include <QString>
#include <cstdint>
#include <optional>

namespace shell {

// ---- The plane-network design toggles. The state is the program's; the
// caption, image and hint follow from it.

enum class PlanePositioning { ByPointPosition, ByDirection };
enum class PlaneDesignInput { ByCoordinates, ByAnglesAndSides };

struct ToggleLook {
    QString caption;
    int image = 0;
    QString hint;
};

// sButton26: "Định vị lưới theo vị trí điểm" (image 0) or "Định vị lưới theo hướng" (58).
ToggleLook positioningLook(PlanePositioning state);
// sButton27: "Thiết kế lưới theo tọa độ" (image 30 under the skins STEEL, BLUE,
// BRELKO2019 and Dark Gray, with or without " (internal)", else 103) or
// "Thiết kế lưới theo góc cạnh" (29).
ToggleLook designInputLook(PlaneDesignInput state, const QString& skinName);
// The state a caption shows; nullopt for any other caption.
std::optional<PlanePositioning> positioningOf(const QString& caption);
std::optional<PlaneDesignInput> designInputOf(const QString& caption);

// The cross-section viewer toggle sBitBtn8: "Nổi cửa sổ xem TN" (78) while
// the viewer is hidden, "Ẩn cửa sổ xem TN" (79) while it shows.
ToggleLook sectionViewLook(bool shown);

// ---- The File panel.

// "Dung lượng: " + the size in KB (bytes / 1024, halves to even) + " KB".
QString fileSizeLine(int64_t bytes);
// The kind line for a file, by its last extension in any case; empty for an
// extension the panel does not know (the line then stays as it was). ".PRN"
// is known only while the profile page shows its levelling sub-page.
QString fileKindLine(const QString& fileName, bool profileLevellingShown);

// ---- Map-sheet layers: "Manh: " + sheet + "_" + part.

// The sheet a layer belongs to: the trimmed name has at least 11 characters,
// its fourth and fifth are "h" and ":", and the sheet is the text from the
// sixth character up to the last "_" at the sixth character or later; no
// such "_": not a sheet layer (nullopt). The sheet name is trimmed.
std::optional<QString> sheetOfLayer(const QString& layerName);

struct SheetListSize {
    int width = 0;
    int height = 0;
};
// The list window for `sheets` rows: (sheets) x row height + fixed row height
// + 5 high and 318 wide; past 240 it is 240 high and 338 wide (and scrolls).
SheetListSize sheetListSize(int sheets, int rowHeight, int fixedRowHeight);

} // namespace shell
