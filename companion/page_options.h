#pragma once
// How the option controls of Vostel's two job pages tie together, as plain
// rules the window applies to its widgets.

#include <QString>

namespace companion {

// Systems of page 2's two groups: 0 VN2000, 1 WGS-84, 2 HN72, 3 UTM before
// 1975, 4 construction system, 5 plane system tied by common points.
inline constexpr int kPlaneSystem = 5;
inline constexpr int kConstructionSystem = 4;

// One group ("Hệ tọa độ cũ" or "Hệ tọa độ mới") of page 2.
struct SystemGroupLayout {
    bool provinceEnabled = false;
    bool meridianFromVN2000 = false;   // the meridian boxes take the province's meridian
    bool meridianFromHN72 = false;
    bool meridianEnabled = false;
    bool zoneVisible = false;
    bool zoneEnabled = false;
    bool heightVisible = false;        // "HQC(m)"
};

struct CadPageLayout {
    SystemGroupLayout oldGroup, newGroup;
    bool limitVisible = false;         // RGRgioihantc
    bool originVisible = false;        // RGroupTrongtamHct
    bool typedOriginVisible = false;   // GBoxNhapTrongtam
    bool commonPointsShown = false;    // the common-point table and CheckBoxDGDCX1
};

SystemGroupLayout systemGroupLayout(int system);
// `origin`: the item of RGroupTrongtamHct (2 is "Nhập giá trị tọa độ gốc...").
CadPageLayout ChangeStyle(int oldSystem, int newSystem, int origin);

// The other group's system after one group changed to `changed`: 5 pulls the
// other to 5; leaving 5 sends an other 5 back to 0.
int followingSystem(int changed, int other);

// Page 1's system box (ComboBox1): what its change sets.
struct KmlSystemLayout {
    bool commonPoints = false;     // index 4: the common-point table, CheckBoxDGDCX shown
    bool provinceEnabled = true;
    bool provinceKept = false;     // index 3: province and meridian keep their state
    bool meridianEnabled = true;
    bool zoneEnabled = true;
    int zone = -1;                 // -1: kept
    bool meridianFromVN2000 = false;
    bool meridianFromHN72 = false;
    bool meridianWgs = false;      // "105" and "0"
};
KmlSystemLayout kmlSystemLayout(int system);

// The settings' values at first showing: "Hetoado_KML" 4 starts with VN2000;
// systems 0 and 1 force their zone (VN2000 "3°", WGS-84 "6°").
int firstKmlSystem(int stored);
int firstKmlZone(int system, int storedZone);

} // namespace companion
