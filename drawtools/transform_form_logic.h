#pragma once
// What the drawing transformation form shows for a pair of systems: which
// boxes are enabled or visible, the meridians the province boxes give, the
// width of the form and the place of its run button. Plain values, so the
// form's rules are checked without widgets.

#include <QString>

namespace drawtools {

// One system group ("Hệ tọa độ cũ" or "Hệ tọa độ mới").
struct TSystemGroupState {
    bool provinceEnabled = true;
    bool meridianEnabled = true;      // degree and minute boxes and their labels
    bool zoneVisible = true, zoneEnabled = true;
    bool heightVisible = false;       // "HQC(m)=" box and label
    // Filled from the province for VN2000 and HN72; empty: the boxes keep their text.
    QString degrees, minutes;
};

struct TTransformFormState {
    TSystemGroupState oldGroup, newGroup;
    bool limitVisible = true;         // RGRgioihantc
    bool originVisible = false;       // RGroupTrongtamHct
    bool originValuesVisible = false; // GBoxNhapTrongtam
    int formWidth = 452;              // design pixels
    int buttonLeft = 345;
    int labelLeft = 340;              // LBTon, 5 to the left of the button
};

// RefreshSystemControls with ShowLimitAndOrigin: systems are the box indexes
// (0 VN2000, 1 WGS-84, 2 HN72, 3 UTM before 1975, 4 construction), provinces
// the box texts, `originChoice` the item of RGroupTrongtamHct.
TTransformFormState RefreshSystemControls(int oldSystem, const QString& oldProvince, int newSystem,
                                          const QString& newProvince, int originChoice);

// The typed-text fixes of the province boxes.
QString fixProvinceBoxText(const QString& text);

// The 63 provinces in the order of the province boxes.
const QStringList& transformProvinces();

} // namespace drawtools
