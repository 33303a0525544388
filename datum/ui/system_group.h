#pragma once
// One coordinate-system group of a page ("Hệ tọa độ cũ", "Hệ tọa độ mới"):
// its system box, its province box and the two boxes of its central meridian.
// The conversion page, the drawing transformation form and the companion's
// "Chuyển bản vẽ" page each have two.
//
// The meridian boxes take the province's meridian when the group's own system
// becomes another one that has a province table (VN2000, HN72), and when the
// user chooses the group's province; a meridian typed into the boxes stays
// until then. Nothing else writes into them: not the other group's choices,
// not a refresh of the page's layout, not the settings read with a file.

#include "datum/zones.h"

#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

namespace datum_ui {

enum class ProvinceTable { None, VN2000, HN72 };

class TSystemGroup {
public:
    // `tableOf` gives the province table of a system box item.
    TSystemGroup(QComboBox* system, QComboBox* province, QLineEdit* degrees, QLineEdit* minutes,
                 std::function<ProvinceTable(int system)> tableOf);

    // After the systems were set, by the user or by a rule that pairs the two
    // groups: a group whose system is another than it had takes its
    // province's meridian. True when the boxes were written.
    bool systemSet();
    // After the user chose or typed the province: its meridian (the box's
    // mangled texts mended first). True when the boxes were written.
    bool provinceChosen();
    // After settings were read (a saved job): the system as it stands is the
    // group's, its meridian kept as read.
    void adopt();
    // The province's meridian written now, whatever changed; true when written.
    bool takeProvinceMeridian();

    // The meridian of the province shown for the group's system; nothing for a
    // system without a table or a text that names no province.
    std::optional<datum::TProvinceMeridian> provinceMeridian() const;

private:
    QPointer<QComboBox> system_, province_;
    QPointer<QLineEdit> degrees_, minutes_;
    std::function<ProvinceTable(int)> tableOf_;
    int known_ = -1;
};

} // namespace datum_ui
