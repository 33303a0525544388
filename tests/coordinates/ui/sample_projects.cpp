#include "sample_projects.h"

#include "coordinates/ui/frame_coordinate.h"

#include <QRadioButton>

namespace coordtest {
namespace {

void rows(platform::GridModel& g, const std::vector<QStringList>& data)
{
    if (g.rowCount() < int(data.size()) + 2)
        g.setRowCount(int(data.size()) + 2);
    for (int r = 0; r < int(data.size()); ++r)
        for (int c = 0; c < data[r].size(); ++c)
            g.setCell(c + 1, r + 1, data[r][c]);
}

} // namespace

void typeStaffPoints(TFrameCoordinate& page)
{
    page.chooseKind(coordinates::ProjectKind::StaffPoints);
    page.RadioGroup22[0]->setChecked(true);
    page.setLayoutCaption(coordinates::layoutCaption(coordinates::ObservationLayout::DH5));
    page.ViewItem();
    rows(page.Gridtoadogoc2, {{"K1", "1000", "2000"}, {"K2", "1100", "2000"}, {"Mốc 3", "1050.5", "2080.25"}});
    rows(page.Gridtridotd, {{"*", "K1", "K2", "0"},
                            {"P1", "900000", "100", "NHA"},
                            {"2", "453000", "35.5", "COT DIEN"},
                            {"3", "1350000", "42.12", ""},
                            {"*", "K2", "K1", "0"},
                            {"4", "1800000", "20", "TUONG"},
                            {"K1", "0", "100.03", ""}});
    page.Gridtoadogoc2.setModified(true);
    page.SolieuShow();
}

void typePolar(TFrameCoordinate& page)
{
    page.chooseKind(coordinates::ProjectKind::Polar);
    page.RadioGroup22[1]->setChecked(true);
    page.SolieuShow();
    rows(page.GridKhac, {{"GPS1", "1234567.890", "567890.123", "12.5"},
                         {"Mốc-2", "1234667.890", "567890.123", "12.8"},
                         {"P3", "1234667.890", "567990.123", "13.1"},
                         {"P4", "1234567.890", "567990.123", "12.9"},
                         {"P5", "1234600.000", "567950.000", "0"}});
}

void typeTraverse(TFrameCoordinate& page)
{
    page.chooseKind(coordinates::ProjectKind::Traverse);
    page.RadioGroup22[1]->setChecked(true);
    page.SolieuShow();
    rows(page.GridKhac, {{"A", "1000", "2000", "10", "Điểm gốc đ.hướng"},
                         {"B", "1100", "2000", "11", "Điểm gốc đặt máy"},
                         {"T1", "1800000", "50", "0.5", "Bắt đầu giá trị đo"},
                         {"T2", "900000", "62.3", "-0.2", ""},
                         {"T3", "2701530", "40.1", "0.1", ""}});
}

void typeApexes(TFrameCoordinate& page)
{
    page.chooseKind(coordinates::ProjectKind::Apexes);
    page.SolieuShow();
    rows(page.Gridtoadod, {{"A", "1000", "2000", "0", "0"}, {"Đ1", "1500", "2300", "300", "50"}, {"B", "1800", "2900", "0", "0"}});
}

void typeStakes(TFrameCoordinate& page)
{
    rows(page.GridTracdoc, {{"K0", "0", "12.5"}, {"C1", "20", "12.8"}, {"C2", "40", "13.1"}});
    rows(page.TNTGrid, {{"2.5", "12.4"}, {"5", "12.1"}});
    rows(page.TNPGrid, {{"3", "12.6"}, {"6.5", "12.9"}});
}

} // namespace coordtest
