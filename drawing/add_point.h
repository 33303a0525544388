#pragma once
// One survey point put in by click ("Chèn điểm"): the row the point dialog
// proposes for the clicked place, and the insertion of the row the user
// confirmed. The dialog (drawing/ui, TFormAdd) shows and edits the row; this
// part decides what it holds and what goes into the drawing.
//
// Survey terms: X northing, Y easting, H elevation, metres. The tool modes:
// 1 SoftDesk point, 2 own point, 3 centreline point, 4 traverse point,
// 5 triangulation point, 6 route vertex, 7 land-acquisition stake.

#include <QString>

#include <array>
#include <functional>

namespace platform::cad {
class CadDocument;
}

namespace drawing {

// What the dialog carries from one point to the next, for the whole run.
struct AddPointState {
    int AddPointNumber = 1;     // number proposed in column 0
    QString AddPointLastText;   // column 4 of the last point, proposed again
    double AddPointNextH = 0;   // elevation proposed while "Ngẫu nhiên độ cao" is ticked
    int ChenD = 0;              // points inserted since the tool started
};
AddPointState& addPointState();
// A new drawing starts the numbering again.
void ResetAddPointState(AddPointState& s = addPointState());

// The one-row grid: headers and cells of columns 0..4, and the column the
// cursor starts in.
struct AddPointRow {
    std::array<QString, 5> headers;
    std::array<QString, 5> cells;
    int column = 3;
};

// The row proposed for a click at northing `pickY`, easting `pickX`, height
// `pickZ` (the tool protocol's LastPickY, LastPickX, LastPickZ). `random` is
// the state of "Ngẫu nhiên độ cao".
AddPointRow ProposeAddPointRow(int mode, const AddPointState& s, double pickY, double pickX, double pickZ,
                               bool random);

// The dialog's boxes at "Thêm điểm".
struct AddPointEntry {
    int mode = 1;
    std::array<QString, 5> cells;
    QString scale = QStringLiteral("2");       // "Cỡ chữ: "
    QString rotation = QStringLiteral("0");    // "Góc xoay: ", D.MMSS
    int decimals = 2;                          // "Làm tròn độ cao: " item
    QString range = QStringLiteral("0.45");    // the random part's range, m
    QString blockFile = QStringLiteral("Point.dwg"); // "Tên khối chèn: ", in the Support folder
    bool blankZeroHeight = true;               // "Để trống độ cao H=0"
};

// A whole number from 0 up to, but excluding, `bound` (0 when bound < 1).
using RandomBelow = std::function<qint64(qint64 bound)>;
RandomBelow DefaultRandomBelow();

// The elevation proposed after a point at `H`: trunc(H) + r / 10^k, k = 2 for
// the decimals items 0..2, else the item; r a random whole number below
// round(range × 10^k).
double NextRandomElevation(double H, int decimals, double range, const RandomBelow& random);

enum class AddPointOutcome {
    Inserted,    // the point is in the drawing
    NoBlock,     // the block file did not load: nothing inserted, the proposals moved on
    BadEntry,    // scale, rotation or number did not read: nothing changed, `why` says which
};
// Inserts the confirmed row into `doc` on its current layer and moves the
// proposals on (number + 1, the last text, the next random elevation).
AddPointOutcome InsertClickedPoint(platform::cad::CadDocument& doc, const AddPointEntry& e, AddPointState& s,
                                   const QString& supportFolder, const RandomBelow& random, QString* why);

} // namespace drawing
