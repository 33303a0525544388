/*
 * Fills the coordinate page with small fixed projects. Apart from the stake function, each one
 * chooses the project kind and then writes literal rows into the grids. Staff points are typed
 * before the closing SolieuShow call, polar, traverse and apex rows after it. Stakes are written
 * to a temporary file, loaded through the file table and then shown.
 */
#include "sample_projects.h"

#include "coordinates/ui/frame_coordinate.h"
#include "coordinates/file_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <QRadioButton>

namespace coordtest {
namespace {

// Data starts at row 1, column 1, so row 0 and column 0 keep what they hold. Cells outside the
// data are not cleared.
void rows(platform::GridModel& g, const std::vector<QStringList>& data)
{
    // Leaves room for row 0 and one row after the data: seven entries need nine rows, 0 to 8. A
    // taller grid is not cut down.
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
    // The rows marked * name two points of the known grid. The last row takes K1 again from the
    // second such row, with 100.03 against the 100 between the typed coordinates.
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
    // The first four points are the corners of a 100 by 100 square, and P5 lies inside it.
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
    // One grid holds two sorts of rows: A and B carry coordinates, and from T1 on the same columns
    // carry measured values, as the note in T1's last cell says.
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
    // A short route opened from its stake file, so the list holds each
    // stake's own cross sections.
    static QTemporaryDir dir;
    // The caller must have chosen a stake kind already; whatever is not TwoSideStakes gets the
    // cross-section file.
    const bool twoSide = page.kind() == coordinates::ProjectKind::TwoSideStakes;
    const QString path = dir.filePath(twoSide ? QStringLiteral("tuyen.opex") : QStringLiteral("tuyen.dcfx"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // In the section form, L and R lines belong to the POLE line before them. The literal is split
    // after \x90 because a hex escape would otherwise take the following digit 1 as its own.
    if (twoSide)
        f.write("POLE\tK0\t0\t12.5\t1800000\t0\t0\tNO\t5\t5\t\xc4\x91\xe1\xba\xa7u tuy\xe1\xba\xbfn\r\n"
                "POLE\tC1\t20\t12.8\t1800000\t0\t0\tNO\t5\t6\r\n"
                "POLE\tTD1\t40\t13.1\t1234530\t150\t40\t\xc4\x90""1\t6\t6\r\n");
    else
        f.write("POLE\tK0\t0\t12.5\t1800000\t0\t0\tNO\t0\t\xc4\x91\xe1\xba\xa7u tuy\xe1\xba\xbfn\r\n"
                "L\t\t2.5\t12.4\tm\xc3\xa9p \xc4\x91\xc6\xb0\xe1\xbb\x9dng\r\nL\t\t5\t12.1\r\nR\t\t3\t12.6\r\nR\t\t6.5\t12.9\t\xc3\xa1o\r\n"
                "POLE\tC1\t20\t12.8\t1800000\t0\t0\tNO\t0\r\nL\t\t2\t12.7\r\nR\t\t2\t12.9\r\n"
                "POLE\tTD1\t40\t13.1\t1234530\t150\t40\t\xc4\x90""1\t0\r\nL\t\t4\t13.0\r\nR\t\t4\t13.3\r\n");
    // Closing flushes the text before the loader opens the same path.
    f.close();
    page.chooseKind(page.kind());
    page.stakes.kind = page.kind();
    coordinates::coordinateFiles().LoadFileTDTN(page.stakes, path);
    page.SolieuShow();
}

} // namespace coordtest
