#pragma once
// The jobs of the conversion page as plain rules: the job kind of a pair of
// systems, how one system combo follows the other, the headings of the point
// grid, the names a new or a saved job takes, and which heights pass through
// unchanged. The page applies them to its controls; the rules themselves read
// and change nothing else, so tests check them without a window.

#include "datum/case_code.h"

#include <QString>
#include <QStringList>

namespace datum {

// Job kinds (`IDChuyen`).
enum JobKind {
    kJobSameSystem = 0,   // BL <-> XY, zone or meridian change, BLH <-> XYZ
    kJobOtherDatum = 1,   // seven parameters (WGS-84, VN2000, UTM before 1975, other)
    kJobVN2000toHN72 = 2, // VN2000 or WGS-84 -> HN72
    kJobHN72toVN2000 = 3, // HN72 -> VN2000 or WGS-84
    kJobConstruction = 4, // a construction system on either side
    kJobCommonPoints = 5, // plane systems by common points
};

// The job kind of a pair of system indexes (old, new).
int GetIDChuyen(int oldSystem, int newSystem);

// The two system combos and the two kind combos of the page.
struct TSystemPair {
    int oldSystem = kSystemVN2000, newSystem = kSystemVN2000;
    int oldKind = kKindXY, newKind = kKindXY;
    friend bool operator==(const TSystemPair&, const TSystemPair&) = default;
};

// The pairing of the combos after the user chose an old system (SetHeTDCu)
// or a new one (SetHeTDMoi): a common-point side pulls the other side along,
// "Hệ tọa độ khác" pairs with itself or WGS-84 only, and HN72 never pairs
// with UTM before 1975 or a common-point side. The kinds are left alone.
TSystemPair SetHeTDCu(TSystemPair pair);
TSystemPair SetHeTDMoi(TSystemPair pair);

// Texts of the system combos (old side; the new side has "Hệ phẳng 2 song
// trùng" at index 5).
const QStringList& oldSystemTexts();
const QStringList& newSystemTexts();
// The kind combos: "Tọa độ trắc địa BL", "Tọa độ phẳng XY", "Tọa độ địa tâm XYZ".
const QStringList& kindTexts();

// Heights pass through unchanged (their columns are read-only): equal
// systems, a construction side, or VN2000 with HN72 either way, while neither
// kind is XYZ and neither system is "Hệ tọa độ khác".
bool isHeightFree(const TSystemPair& pair);

// One side of the point grid as its heading shows it.
struct TSideHeading {
    int system = kSystemVN2000;
    int kind = kKindXY;
    QString name;       // the system's text (or an ellipsoid name)
    QString degrees = QStringLiteral("105");
    QString minutes = QStringLiteral("00");
    int zoneId = 0;     // 0 "3 độ", 1 "6 độ"
    int HC = 0;         // projection-surface height, whole metres
};
// "Tọa độ phẳng, " + name + ", L0  = 105°00'" + ", Múi 3°" + ", HC=…m".
QString planeHeading(const TSideHeading& side);
// The two group headings of the point grid (ShowTieudeGrid). `wgsAutomatic`
// gives the new heading of a WGS-84 plane side whose meridian follows the
// data (`automaticNewHeading`, built by GetL0String).
void ShowTieudeGrid(const TSideHeading& oldSide, const TSideHeading& newSide, bool wgsAutomatic,
                    const QString& automaticNewHeading, QString& oldHeading, QString& newHeading);
// The heading of a WGS-84 plane side with the meridian of the data: zone
// label 0 when the row gave none ("Hệ tọa độ phẳng, WGS 84 toàn cầu, múi
// thứ 482, Múi 3°"), or without a row the plain form.
QString wgsAutomaticHeading(bool haveRow, int zoneLabel, int zoneId, int HC);

// Template names of new jobs ("Transfer.dtl" ...), by the routine.
inline const QString kTemplateBase = QStringLiteral("Transfer");
// NewCH: by the kinds; empty for pairs that keep the name.
QString sameSystemTemplate(int oldKind, int newKind);
inline const QString kTemplateBLH = QStringLiteral("Transfer.blh");
inline const QString kTemplateXYZ = QStringLiteral("Transfer.xyz");
inline const QString kTemplateVN2 = QStringLiteral("Transfer.vn2");
inline const QString kTemplateH72 = QStringLiteral("Transfer.h72");
inline const QString kTemplateSL = QStringLiteral("Transfer.sl");

// True while the job has no name of its own: empty, or the base "Transfer".
bool isTemplateName(const QString& fileNameTrf);
// Files of another kind that the page reads and never overwrites with a point
// file (".GPX", ".TDT", ".XLS", ".KML", ".KMZ", ".DXF", ".RPT", any case).
bool isForeignSource(const QString& fileNameTrf);
// Save goes through Save As: a template name or a foreign source.
bool saveNeedsDialog(const QString& fileNameTrf);

// The point extension that Save As gives a job (".dtl", ".blh" ...); empty
// for a same-system BL -> BL job, which has none.
QString pointExtension(int job, int oldKind, int newKind);
// The extension a job with a template name takes when its report is named
// (".h72" for job 3); empty when the name stays.
QString reportJobExtension(int job, int oldKind, int newKind);
// The extension a job with a template name takes when it is exported to GPX
// or KML (job 2 ".h72", job 3 ".vn2": the reverse of the report's rule).
QString exportJobExtension(int job, int oldKind, int newKind);

// The name manual entry proposes for a new row below `above` (and
// `twoAbove`, the name one row higher): the name before `above` when the
// names above count down (row index above 3), else the name after it.
QString proposeRowName(int row, const QString& above, const QString& twoAbove);

// `deleteChar`: the text without any '"', '/', '<', '=' or '>'.
QString deleteChar(const QString& s);

} // namespace datum
