#pragma once
// The conversion settings and the case code of a run, as a function of what
// the conversion page's controls hold. The page copies its controls into a
// TConversionControls, calls GetMatinh, shows the faults it reports (and
// refuses the run when there are any), and hands the settings and the case
// code to the engine of the job.

#include "datum/geodesy.h"
#include "datum/parameter_sets.h"

#include <QList>
#include <QString>
#include <optional>

namespace datum {

// Item indexes of the system combo boxes.
enum SystemIndex {
    kSystemVN2000 = 0,        // "VN2000 quốc gia"
    kSystemWGS84 = 1,         // "WGS 84 toàn cầu"
    kSystemUTM1975 = 2,       // "UTM trước 1975"
    kSystemHN72 = 3,          // "HN72"
    kSystemConstruction = 4,  // "Hệ công trình"
    kSystemCommonPoints = 5,  // "Hệ phẳng 1 song trùng" / "Hệ phẳng 2 song trùng"
    kSystemOther = 6,         // "Hệ tọa độ khác"
};
// Item indexes of the coordinate-kind combo boxes.
enum CoordinateKind { kKindBL = 0, kKindXY = 1, kKindXYZ = 2 };

// What GetMatinh reads from the page; field names are the controls'.
struct TConversionControls {
    int IDChuyen = 0;  // job kind 0..5
    int CBoxHeTDCu = kSystemVN2000, CBoxHeTDMoi = kSystemVN2000;
    int CBoxKieuTDcu = kKindXY, CBoxKieuTDmoi = kKindXY;
    int RGroupMuichieuCu = 1, RGroupMuichieuMoi = 0;  // 0 "3 độ", 1 "6 độ"
    QString EKTDoCu = "105", EKTPhutCu = "00", EKTdoMoi = "105", EKTPhutMoi = "00";
    int EditHCcu = 0, EditHCMoi = 0;            // whole metres, -10000 .. 12000
    QString CBoxDinhdangtoado = "0.000m";      // text of the length-format item
    int CBoxDinhdanggocKQ = 4;                  // item of the result angle format
    int RGroupTSTCWGS84_VN2000 = 0, RGroupTSTCWGS84_VN2000UTM = 0;
    int RaGroup7thamsoWGS84toHN72 = 0, RaGroup7thamsoHN72toWGS84 = 0;
    bool CheckBoxSuaW84_VN2000 = false;
    ParameterTexts EditW84_VN2000;              // EditDXW84_VN2000 .. EditKW84_VN2000
    bool CheckBoxSuaW84_UTM = false;
    ParameterTexts EditW84_UTM;                 // EditDXW84_UTM .. EditKW84_UTM
    ParameterTexts EditOther;                   // EditDX .. EditK ("Hệ tọa độ khác")
    QString EditBKCu, EditDodetcu, EditBKmoi, EditDodetmoi;  // a and 1/f typed for "Hệ tọa độ khác"
    QString EditDX2000 = "0.0004", EditDY2000 = "0.0004";
    // The old Y cells of the first two data rows of the point grid (rows 2 and 3).
    QString firstRowY, secondRowY;
};

// An edit whose text could not be used: the page marks it and refuses the run.
struct TControlFault {
    QString control;  // the control's name, e.g. "EditKW84_VN2000"
    QString message;
};

// Result angle format: `Deg` "DPG" (packed DDDMMSS.s), "DPG\"" (marked text),
// "DO" (decimal degrees) or "RAD" (radians), with `Tpgoc` decimals.
struct TAngleFormat {
    QString Deg = QStringLiteral("DPG");
    int Tpgoc = 4;
    friend bool operator==(const TAngleFormat&, const TAngleFormat&) = default;
};
// The format of an item of the result angle combo (0-5 packed with 2-7 second
// decimals, 6-12 degrees with 6-12 decimals, 13-18 marked text with 2-7, 19-24
// radians with 6-11).
TAngleFormat GetDinhdangGoc(int item);
inline const QString kDegPacked = QStringLiteral("DPG");
inline const QString kDegMarked = QStringLiteral("DPG\"");
inline const QString kDegDecimal = QStringLiteral("DO");
inline const QString kDegRadian = QStringLiteral("RAD");

// The frame fields a run reads besides the conversion settings.
struct TCaseCode {
    QString Matinh;     // case code, empty when no engine of a case applies
    bool UTM = false;   // apply Thamso7Step2 after Thamso7
    double L0 = 0, L01 = 0;        // central meridians of the old and new side (radians)
    double Heso = 1, Heso1 = 1;    // scale factors of the old and new side
    double L0D = 0, HesoD = 1;     // the page's old meridian and scale, restored after a zone-prefixed row
    int Tpdai = 3;                 // decimals of lengths
    TAngleFormat angle;            // result angle format
    double HesoHN72 = 1;           // copy of Heso1 for the VN2000 -> HN72 iteration
    double DXLap = 0.0004, DYLap = 0.0004;  // tolerances of that iteration (metres)
    // Step 1 changed the old zone and meridian from a zone-prefixed easting:
    // the page shows the new values (without running its change handlers).
    bool oldSideChanged = false;
    QList<TControlFault> faults;
};

// Turns the controls into the conversion settings and the case code, in the
// order of the page: prefixed-easting zone, heights, meridians, formats,
// scales, ellipsoids, construction systems, the datum sets of each pair, the
// job's case code, and last the rotations to radians and e2. A text that does
// not parse keeps the previous value and is reported in `faults`.
// `controls` receives the step-1 change of the old zone and meridian.
TCaseCode GetMatinh(TConversionControls& controls, TConversionSettings& settings, const TCaseCode& previous = {});

// Ellipsoid of a system index (0..3); nothing for the others.
std::optional<Ellipsoid> ellipsoidOfSystem(int system);

} // namespace datum
