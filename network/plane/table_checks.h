#pragma once
// The table checks of a run: each grid of the page read row by row into the
// tables of a plane run, every fault marked where it lies. A marked cell
// turns red and gets a comment; the row's last column gets a note. A table
// with faults heads its note column "Báo lỗi" and raises platform::Failure
// with the message that names it ("Bảng số liệu cạnh đo có lỗi, xem phần
// thông báo lỗi"); the first failing table ends the run.
//
// Names are stored upper-cased in ASCII (a to z); angles and azimuths as
// packed DDDMMSS.s numbers, distances in metres (slope distances reduced to
// horizontal), own errors in seconds or metres (0: the common one).

#include "network/plane/plane_document.h"
#include "network/plane_engine/run/plane_run.h"

#include <functional>

namespace plane {

// The table messages.
inline const QString kFixedTableFault = QStringLiteral("Bảng tọa độ gốc lỗi, xem phần thông báo lỗi");
inline const QString kAngleTableFault = QStringLiteral("Bảng số liệu góc đo có lỗi, xem phần thông báo lỗi");
inline const QString kDistanceTableFault = QStringLiteral("Bảng số liệu cạnh đo có lỗi, xem phần thông báo lỗi");
inline const QString kAzimuthTableFault = QStringLiteral("Bảng số liệu phương vị đo có lỗi, xem phần thông báo lỗi");
inline const QString kRouteTableFault = QStringLiteral("Bảng tuyến vòng khép có lỗi, xem phần thông báo lỗi");
inline const QString kTraverseTableFault =
    QStringLiteral("Bảng số liệu trị đo góc cạnh có lỗi, xem phần thông báo lỗi");

// What the checks need of the page's window: select and show a marked cell,
// and the steps of a failed table (the note column widened, the page shown,
// the run buttons restored). Unset steps do nothing.
struct CheckView {
    std::function<void(Grid grid, int col, int row)> select;
    std::function<void(Grid grid)> tableFailed;
    // The error boxes of the packed-angle range check.
    bool angleBoxes = true;
};

class TableChecks {
public:
    TableChecks(PlaneDocument& doc, CheckView view) : doc_(doc), view_(std::move(view)) {}

    // Docsolieu's checks, in order, into `tables`; the first failing table
    // raises its Failure. A network of one fixed point and one azimuth gets
    // both reductions switched off.
    void Docsolieu(plane_engine::run::PlaneNetworkTables& tables);

    void Kiemtratoadogoc(plane_engine::run::PlaneNetworkTables& t);
    void Kiemtragoc(plane_engine::run::PlaneNetworkTables& t);
    void Kiemtracanh(plane_engine::run::PlaneNetworkTables& t);
    void KiemtraPv(plane_engine::run::PlaneNetworkTables& t);
    void Kiemtravongkhep(plane_engine::run::PlaneNetworkTables& t);
    void Kiemtragoccanh(plane_engine::run::PlaneNetworkTables& t);

    // An angle cell as a packed number: a number, or blank-separated degrees,
    // minutes and seconds (two parts: seconds 0). A cell that is neither is
    // marked ("Giá trị góc không đúng số thực") and counts as a fault; 0.
    double DocGocDMS(Grid grid, int col, int row);

    int soloi = 0;

private:
    void fault(Grid grid, int col, int row, const QString& comment, const QString& note);
    void begin(Grid grid);
    void end(Grid grid, const QString& message);
    bool designByCoordinates() const;

    PlaneDocument& doc_;
    CheckView view_;
};

// The page's settings as the engine reads them; the file names of the run.
// A settings box that holds no number ends the run: platform::Failure naming
// the box (" nhập không đúng số thực").
plane_engine::PlaneEngineSettings SettingBsMb(const PlaneSettings& s, const QString& fileName);

} // namespace plane
