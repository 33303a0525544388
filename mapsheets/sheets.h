#pragma once
// Map sheets: the settings of a run of the sheet dialog, the national
// topographic sheets (graticule, projected with the dialog's datum), the
// cadastral sheets (plane kilometre grid), the free frame, and the drawing's
// side settings file. No widgets: the dialog hands its texts over as a
// SheetDialogTexts and gets sheets back.

#include <QString>
#include <functional>
#include <vector>

namespace mapsheets {

// One sheet. Corners are plane metres (X northing, Y easting); the graticule
// edges (radians) are set for topographic sheets only.
struct TManhBD {
    double Xt = 0, Yt = 0;    // top-left
    double Xb = 0, Yb = 0;    // bottom-right
    double Bt = 0, Lt = 0;    // north edge latitude, west edge longitude
    double Bb = 0, Lb = 0;    // south edge latitude, east edge longitude
    double XtR = 0, YtR = 0;  // top-right
    double XbL = 0, YbL = 0;  // bottom-left
    double Dx = 0, Dy = 0;    // offset of everything drawn for the sheet
    QString Manh;             // sheet name (or the free frame's title)
    int EntCount = 0;         // drawing entities found in the sheet
};
using SheetList = std::vector<TManhBD>;

enum { KindTopographic = 0, KindCadastral = 1 };
enum { FrameFree = 0, FrameStandard = 1 };
enum { DatumVN2000 = 0, DatumHN72 = 1 };
enum { Zone3 = 0, Zone6 = 1 };

// What the dialog shows: its selections and the texts of its edits.
struct SheetDialogTexts {
    int kind = KindTopographic;        // CBoBoxKieuBD
    int frameMode = FrameFree;         // RGroupKieuKhung
    int datum = DatumVN2000;           // ComboBox1
    int province = 19;                 // ComboBox12
    int zone = Zone3;                  // RadioGroup1
    QString scaleTopo = "1000";        // CboBoxTyLe
    QString scaleCad = "1000";         // CboBoxTyleDC
    QString meridianDegrees = QString::fromUtf8("105°");   // EKTdo
    QString meridianMinutes = "00'";   // EKTPhut
    QString labelHeight = "2mm";       // EditCochu
    QString frameWidth = "1.5mm";      // EditDayBaoKhung
    QString gridSpacing = "100mm";     // EditKCLuoi
    QString crossLength = "10mm";      // EditDCong
    QString sheetGap = "200mm";        // EKCtachKhung
    bool crosses = true;               // RadioButton1 (else lines, RadioButton2)
    bool drawApart = true;             // CheckTachkhung
    // free frame corners (EditXTL, EditYTL, EditXBR, EditYBR)
    QString freeXtl, freeYtl, freeXbr, freeYbr;
    // standard-sheet area corners (EditXTL1, EditYTL1, EditXBR1, EditYBR1)
    QString areaXtl, areaYtl, areaXbr, areaYbr;
};

// The values one run works with (ReadSettings).
struct SheetSettings {
    bool kcp = false;          // grid spacing in minutes of arc
    double Heso = 0.9999;      // scale factor
    double L0 = 0;             // central meridian, radians
    double BK = 6378137;       // semi-major axis
    double EE = 0;             // first eccentricity squared
    double TL = 1000;          // scale denominator
    double CC = 2;             // label height, paper mm
    double Wi = 1.5;           // outer frame width, paper mm
    double KCLuoi = 100;       // grid spacing, paper mm (minutes when kcp)
    double DauCong = 10;       // cross length, paper mm
    double KcTachK = 100;      // gap between sheets drawn apart, drawing metres
    int kind = KindTopographic;
    int frameMode = FrameFree;
    bool crosses = true;
    bool drawApart = true;
    QString scaleText;         // the scale box's text as it stands (titles)
    double AreaXtl = 0, AreaYtl = 0, AreaXbr = 0, AreaYbr = 0;
    bool areaValid = false;    // all four area corners are numbers
    SheetDialogTexts texts;
};

// Number of an edit text: every character but digits and "." dropped ("," is a
// decimal point); the default when nothing valid is left. `kcp` (when given)
// becomes true when the text is the grid spacing's and held a "'".
double TextToValue(const QString& text, double fallback, bool isGridSpacing = false, bool* kcp = nullptr);
// "2" and "2m" become "2mm"; "2mm", "2 mm" stay.
QString CompleteMm(const QString& text);
// The meridian edits when left: a final "◦" and "'".
QString CompleteDegrees(const QString& text);
QString CompleteMinutes(const QString& text);
// The whole degrees before the first other character ("105°", "105◦" -> 105).
int MeridianDegrees(const QString& text);
// The corner text rule: a whole number padded to three characters; rounded
// (half to even) or truncated.
QString CornerText(double value, bool rounded);

SheetSettings ReadSettings(const SheetDialogTexts& texts);

// Division. `hasDrawing` false: no sheet (1:1,000,000 still makes its eight).
void SheetsTopo1000000(SheetList& list);
bool SheetsTopo(const SheetSettings& s, int scale, SheetList& list);   // any topographic scale
void FilterSheetsBL(const SheetSettings& s, SheetList& candidates, SheetList& result);
bool SheetsCad(const SheetSettings& s, int scale, SheetList& list);    // any cadastral scale
void FilterSheetsXY(const SheetSettings& s, SheetList& candidates, SheetList& result);
// The free frame, corners normalised so that the top lies above the bottom.
bool FreeFrameSheet(const SheetSettings& s, SheetList& list);
bool SheetMeetsAreaBL(const TManhBD& m, double north, double west, double south, double east);
bool SheetMeetsAreaXY(const TManhBD& m, double xtl, double ytl, double xbr, double ybr);
// The geodetic area (radians) of the area corners.
void AreaBL(const SheetSettings& s, double& north, double& west, double& south, double& east);
// Plane corners of a graticule corner.
void ProjectBL(const SheetSettings& s, double B, double L, double& X, double& Y);

// The sheets of a run: the division of the chosen kind and scale and its
// filter, or the free frame; offsets set by GetDXDY. A division that would
// pass a million sheets at any of its scales is refused before a sheet is
// made: no sheet, and `refusal` (when given) says why; otherwise it is
// cleared.
SheetList Laykhung(const SheetSettings& s, bool hasDrawing = true, QString* refusal = nullptr);
// The same sheets one at a time, none of them held: `start` gets their
// number first (0 when there are none or the division is refused), then
// `sheet` each, in the list's order with its offsets set. Returns the number.
size_t ForEachSheet(const SheetSettings& s, bool hasDrawing, const std::function<void(size_t)>& start,
                    const std::function<void(TManhBD&)>& sheet, QString* refusal = nullptr);
void GetDXDY(const SheetSettings& s, SheetList& sheets);

// The drawing's side settings file: the drawing's path without its last
// extension, then ".ini".
QString SideFileName(const QString& drawingPath);
struct SideSelections {
    int Kieukhung = 0, Loaibd = 0, KieuTD = 0, Diaphuong = 0;
};
// Missing or empty keys read 0, keys that are not whole numbers -1. False when
// the file does not exist (the selections stay as given).
bool LoadIniF(const QString& iniName, SideSelections& sel);
// Writes the four keys of section "KHUNG" only; false with the reason when it cannot.
bool SaveIniF(const QString& iniName, const SideSelections& sel, QString* error = nullptr);

} // namespace mapsheets
