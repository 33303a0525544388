/*
 * Writes a province's central meridian into the degree and minute boxes of one system group. A
 * changed system and a chosen province both end in takeProvinceMeridian, which writes both boxes
 * or neither. The index in known_ is the system last dealt with, so a repeated refresh with the
 * same system leaves a typed meridian alone.
 */
#include "datum/ui/system_group.h"

#include <QComboBox>
#include <QLineEdit>

namespace datum_ui {

TSystemGroup::TSystemGroup(QComboBox* system, QComboBox* province, QLineEdit* degrees, QLineEdit* minutes,
                           std::function<ProvinceTable(int)> tableOf)
    : system_(system), province_(province), degrees_(degrees), minutes_(minutes), tableOf_(std::move(tableOf))
{
    adopt();
}

std::optional<datum::TProvinceMeridian> TSystemGroup::provinceMeridian() const
{
    // The QPointers turn null when their widget is destroyed, so a group can outlive its boxes.
    if (!system_ || !province_)
        return std::nullopt;
    switch (tableOf_ ? tableOf_(system_->currentIndex()) : ProvinceTable::None) {
    case ProvinceTable::VN2000: return datum::GetkinhtuyenVN2000(province_->currentText());
    case ProvinceTable::HN72: return datum::GetkinhtuyenHN72(province_->currentText());
    case ProvinceTable::None: break;
    }
    return std::nullopt;
}

bool TSystemGroup::takeProvinceMeridian()
{
    const std::optional<datum::TProvinceMeridian> m = provinceMeridian();
    if (!m || !degrees_ || !minutes_)
        return false;
    degrees_->setText(m->degreesText());
    minutes_->setText(m->minutesText());
    return true;
}

bool TSystemGroup::systemSet()
{
    if (!system_)
        return false;
    const int now = system_->currentIndex();
    if (now == known_)
        return false;
    // Recorded even when nothing gets written: going from VN2000 to a system without a table and
    // back writes the meridian anew.
    known_ = now;
    return takeProvinceMeridian();
}

bool TSystemGroup::provinceChosen()
{
    if (!province_)
        return false;
    const QString fixed = datum::fixProvinceText(province_->currentText());
    if (fixed != province_->currentText()) {
        const int i = province_->findText(fixed);
        if (i >= 0)
            province_->setCurrentIndex(i);
        else
            province_->setEditText(fixed);
    }
    // Marks the system as seen, so a following systemSet does not write over what the user types
    // next.
    known_ = system_ ? system_->currentIndex() : -1;
    return takeProvinceMeridian();
}

void TSystemGroup::adopt() { known_ = system_ ? system_->currentIndex() : -1; }

} // namespace datum_ui
