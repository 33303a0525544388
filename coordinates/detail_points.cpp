/*
 * Computes coordinates of points measured from instrument stations, working on two grids and
 * returning the lines of a result file. Known points are read first, then the observation rows
 * from top to bottom: a station row sets position and orientation for the point rows below it.
 * Computed points join the lookup at once, so a later station row can use them. Input that cannot
 * be read stops the run with a Failure after its cell is marked, while out-of-range angles and
 * large differences are noted in the grid and the run goes on.
 */
#include "coordinates/detail_points.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <numbers>

namespace coordinates {
namespace {

CellMarkHook& markHook()
{
    static CellMarkHook hook;
    return hook;
}

QString cellText(const platform::GridModel& grid, int col, int row)
{
    return grid.cell(col, row).trimmed();
}

// Text that parses to infinity or NaN is refused as well. *value is overwritten even on failure,
// so it may be used only after a true result.
bool readReal(const QString& text, double* value)
{
    bool ok = false;
    *value = platform::parseDouble(text, &ok);
    return ok && std::isfinite(*value);
}

QString f3(double x) { return platform::formatFixed(x, 3); }

struct ControlPoint {
    QString name;
    double X = 0, Y = 0, H = 0;
};

// A station and the point it is oriented on: xd, yd belong to "from", xc, yc to "to".
struct Leg {
    QString from, to;
    double xd = 0, yd = 0, xc = 0, yc = 0;
};

// The shared point table is the run's working table: emptied on every exit.
struct PointTableGuard {
    plane_engine::SharedAdjustmentData& data;
    // Runs for a thrown Failure as well as for a normal return. One element remains because slot 0
    // is unused and points are counted from 1.
    ~PointTableGuard()
    {
        data.PointCount = 0;
        data.PointName.resize(1);
        data.PointX.resize(1);
        data.PointY.resize(1);
        data.PointH.resize(1);
    }
};

void appendMessage(platform::GridModel& grid, int col, int row, const QString& text)
{
    const QString old = grid.cell(col, row);
    grid.setCell(col, row, old.trimmed().isEmpty() ? text : old + QStringLiteral("; ") + text);
}

void paintRed(platform::GridModel& grid, int col, int row)
{
    grid.setCellColor(col, row, platform::kGridRed);
    grid.setFontColor(col, row, platform::kGridWhite);
}

// "105" and "-5" pass, "12A" does not. *value is left alone on failure, and value may be null.
bool isInteger(const QString& name, long long* value)
{
    bool ok = false;
    const qlonglong v = name.toLongLong(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace

// Tries a direct write first and falls back on the list's legacy encoding as soon as one character
// is 128 or above. Both ways use CR LF as the line break. A failed direct write throws a Failure
// naming the file.
void SaveResultLines(const QStringList& lines, const QString& fileName)
{
    // Plain ASCII is the same in every code page: written as it is, at once.
    qsizetype size = 0;
    for (const QString& l : lines)
        size += l.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    bool ascii = true;
    for (const QString& l : lines) {
        for (QChar ch : l) {
            if (ch.unicode() >= 128) {
                ascii = false;
                break;
            }
            bytes.append(char(ch.unicode()));
        }
        if (!ascii)
            break;
        bytes.append("\r\n", 2);
    }
    if (ascii) {
        QString error;
        if (!platform::writeFileAtomically(fileName, bytes, &error))
            throw platform::Failure(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + fileName);
        return;
    }
    aStringList list(lines);
    list.SetLineBreak(QStringLiteral("\r\n"));
    list.SaveToFile(fileName, platform::TextEncoding::Legacy);
}

double scaleFactorOf(int correction)
{
    return correction == 1 ? 0.9999 : correction == 2 ? 0.9996 : 1.0;
}

// Converts by cell format: 0 is read as packed degrees, minutes and seconds, 1 and 3 get their
// decimal point moved by 4 or 2 places first, and 2 is decimal degrees. An unknown format gives 0.
// The parts go to D, M and S where these are not null, so that a caller can test their ranges.
double AngleCellToRad(const QString& text, int format, int* D, int* M, double* S)
{
    int d = 0, m = 0;
    double s = 0.0, r = 0.0;
    const QString t = text.trimmed();
    switch (format) {
    case 0: r = PackedDmsTextToRad(t, &d, &m, &s); break;
    case 1: r = PackedDmsTextToRad(ShiftDecimalPoint(t, 4), &d, &m, &s); break;
    case 2: DegToDmsSigned(platform::parseDoubleOr(t), &d, &m, &s, &r); break;
    case 3: {
        const double v = platform::parseDoubleOr(t);
        // A value above 36000 is taken as already packed: 36000 is still shifted by two places,
        // 36001 is passed as it is.
        r = PackedDmsTextToRad(v > 36000 ? t : ShiftDecimalPoint(t, 2), &d, &m, &s);
        break;
    }
    default: break;
    }
    if (D)
        *D = d;
    if (M)
        *M = m;
    if (S)
        *S = s;
    return r;
}

void SetCellMarkHook(CellMarkHook hook) { markHook() = std::move(hook); }

void MarkCellError(platform::GridModel& grid, int col, int row)
{
    grid.setCurrentCell(col, row);
    paintRed(grid, col, row);
    if (markHook())
        markHook()(grid, col, row);
}

// Roles without a column are skipped, as is a column shared with the point name. One filled cell
// in the others makes the row a measurement.
bool IsNameOnlyRow(const platform::GridModel& obs, int row, const ColumnRoles& roles)
{
    for (int col : {roles.ht, roles.hd, roles.sd, roles.ha, roles.va, roles.vd, roles.de})
        if (col > 0 && col != roles.pt && !cellText(obs, col, row).isEmpty())
            return false;
    return true;
}

// A row past the end counts as an end, so callers may pass row + 1 without a check.
bool EndsGridTable(const platform::GridModel& grid, int row)
{
    return row >= grid.rowCount()
        || (cellText(grid, 1, row).isEmpty() && cellText(grid, 2, row).isEmpty() && cellText(grid, 3, row).isEmpty());
}

// An empty cell reads as 0.0 and is no fault; other text that is not a finite number marks the
// cell and throws with label in front.
double ReadGridReal(platform::GridModel& grid, int col, const QString& label, int row)
{
    const QString t = cellText(grid, col, row);
    if (t.isEmpty())
        return 0.0;
    double v = 0;
    if (!readReal(t, &v)) {
        MarkCellError(grid, col, row);
        throw platform::Failure(label + QStringLiteral(" nhập không đúng số thực"));
    }
    return v;
}

// A point is the station position plus the reduced distance, laid off at orientation plus
// horizontal angle; heights are added when heightsMode is 1. With write false no file is written,
// but both grids are still changed and lines and fileName are still filled. Role columns are
// 1-based, and a value of 0 or less means the layout lacks that role.
DetailResult ComputeDetailPoints(platform::GridModel& known, platform::GridModel& obs, const ColumnRoles& roles,
                                 const DetailOptions& options, const QString& projectFile,
                                 plane_engine::SharedAdjustmentData& data, bool write)
{
    using platform::Failure;
    const bool heights = options.heightsMode == 1;
    // A horizontal distance is preferred to a slope distance, and on the next line a height
    // difference to a vertical angle; the height formulas further down choose in the same order.
    const int distCol = roles.hd > 0 ? roles.hd : roles.sd;
    const int vertCol = roles.vd > 0 ? roles.vd : roles.va;
    const double R = geometry_constants::kEarthRadius;
    const double k0 = scaleFactorOf(options.correction);
    // Correction 0 still reduces, with a scale factor of 1.0; a code outside 0..2 switches the
    // reduction off.
    const bool reduce = options.correction >= 0 && options.correction <= 2;

    // Stands before the first fill so that a throw from there on empties the table.
    PointTableGuard guard{data};
    data.PointCount = 0;
    // Slot 0 is a placeholder: after a push the new point's index equals PointCount.
    data.PointName.assign(1, QString());
    data.PointX.assign(1, 0.0);
    data.PointY.assign(1, 0.0);
    data.PointH.assign(1, 0.0);
    const size_t capacity = size_t(known.rowCount() + obs.rowCount()) + 1;
    data.PointName.reserve(capacity);
    data.PointX.reserve(capacity);
    data.PointY.reserve(capacity);
    data.PointH.reserve(capacity);
    std::vector<QString> pointNames(1);
    pointNames.reserve(capacity);
    // First entry of each lookup or point name: a name resolves to its first
    // entry, known points before detail points.
    QHash<QString, int> firstEntry;
    firstEntry.reserve(qsizetype(capacity) * 2);
    const auto remember = [&](const QString& key, int v) {
        if (!key.isEmpty() && !firstEntry.contains(key))
            firstEntry.insert(key, v);
    };

    std::vector<ControlPoint> controls;
    QHash<QString, int> lastControl; // name -> last index in `controls`
    const auto addControl = [&](const ControlPoint& c) {
        controls.push_back(c);
        lastControl.insert(c.name, int(controls.size()) - 1);
    };

    ClearGridErrorMarks(known);
    ClearGridErrorMarks(obs);

    // ---- Known points.
    const int knownMsg = known.columnCount() - 1;
    // Does not return, so the code after a call may rely on the value having been read.
    const auto knownFault = [&](int col, int row, const QString& cellMessage, const QString& tail) {
        MarkCellError(known, col, row);
        appendMessage(known, knownMsg, row, cellMessage);
        throw Failure(QStringLiteral("Dòng ") + QString::number(row) + tail);
    };
    int knownCount = 0;
    for (int r = 1; r < known.rowCount(); ++r) {
        if (!known.cell(knownMsg, r).isEmpty())
            known.setCell(knownMsg, r, QString());
        const QString name = cellText(known, 1, r), xs = cellText(known, 2, r), ys = cellText(known, 3, r);
        if (name.isEmpty() && xs.isEmpty() && ys.isEmpty())
            break;
        if (name.isEmpty())
            knownFault(1, r, QStringLiteral("Chưa nhập tên điểm"), QStringLiteral(" cột 1, chưa nhập tên điểm."));
        double X = 0, Y = 0, H = 0;
        if (xs.isEmpty())
            knownFault(2, r, QStringLiteral("Chưa nhập tọa độ X"), QStringLiteral(" cột 2, chưa nhập tọa độ X."));
        if (!readReal(xs, &X))
            knownFault(2, r, QStringLiteral("Tọa độ X không đúng số thực"), QStringLiteral(" cột 2, tọa độ X không đúng số thực."));
        if (ys.isEmpty())
            knownFault(3, r, QStringLiteral("Chưa nhập tọa độ Y"), QStringLiteral(" cột 3, chưa nhập tọa độ Y."));
        if (!readReal(ys, &Y))
            knownFault(3, r, QStringLiteral("Tọa độ Y không đúng số thực"), QStringLiteral(" cột 3, tọa độ Y không đúng số thực."));
        if (heights) {
            const QString hs = cellText(known, 4, r);
            if (hs.isEmpty())
                knownFault(4, r, QStringLiteral("Chưa nhập độ cao H"), QStringLiteral(" cột 4, chưa nhập cao độ H."));
            if (!readReal(hs, &H))
                knownFault(4, r, QStringLiteral("Độ cao H không đúng số thực"), QStringLiteral(" cột 4, Độ cao H không đúng số thực."));
        }
        // Stations, targets and detail point names are upper-cased too, which makes lookups
        // independent of letter case.
        const QString upper = name.toUpper();
        ++data.PointCount;
        data.PointName.push_back(upper);
        data.PointX.push_back(X);
        data.PointY.push_back(Y);
        data.PointH.push_back(H);
        pointNames.push_back(upper);
        remember(upper, data.PointCount);
        addControl({upper, X, Y, H});
        ++knownCount;
    }
    if (knownCount < 2) {
        MarkCellError(known, 1, 1);
        throw Failure(QStringLiteral(" Chưa đủ số liệu tọa độ gốc để tính"));
    }

    // ---- Observation rows.
    data.EarthRadius = R;
    data.GridScaleFactor = k0;
    DistanceReductionSettings reduction;
    reduction.R = R;
    reduction.K = k0;
    reduction.noReduction = false;

    const int msgCol = obs.columnCount() - 1;
    QStringList points;
    points.reserve(obs.rowCount());
    std::vector<Leg> legs;
    QSet<QString> legKeys;
    QSet<QString> controlNames;
    for (const ControlPoint& c : controls)
        controlNames.insert(c.name);
    // Largest integer point name so far; the control points are numbered from the next value.
    long long maxInteger = 0;

    // Set by a "*" row and kept for the point rows until the next one.
    QString station, target;
    bool stationFound = false, targetFound = false;
    double Xs = 0, Ys = 0, Hs = 0, Xt = 0, Yt = 0;
    double hi = 0, reading = 0, orientation = 0;
    bool azimuthReadings = false;

    const auto obsFault = [&](int col, int row, const QString& tail) {
        MarkCellError(obs, col, row);
        throw Failure(QStringLiteral("Dòng ") + QString::number(row) + tail);
    };
    const auto roleFault = [&](int col, int row, const QString& tail) {
        MarkCellError(obs, col, row);
        throw Failure(QStringLiteral("Dòng ") + QString::number(row) + QStringLiteral(" cột ") + QString::number(col) + tail);
    };
    // Fails on an empty or non-numeric cell. For angles the caller takes the text instead of the
    // number, because AngleCellToRad must see the digits as typed.
    const auto readRole = [&](int col, int row, const char* emptyTail, const char* badTail, QString* text = nullptr) {
        const QString t = cellText(obs, col, row);
        if (t.isEmpty())
            roleFault(col, row, QString::fromUtf8(emptyTail));
        double v = 0;
        if (!readReal(t, &v))
            roleFault(col, row, QString::fromUtf8(badTail));
        if (text)
            *text = t;
        return v;
    };
    const auto note = [&](int col, int row, const QString& text) {
        paintRed(obs, col, row);
        appendMessage(obs, msgCol, row, text);
    };
    // Notes the row's faults; true when an angle part is out of range.
    const auto checkRow = [&](int row, int hd, int hm, double hsec, int vd, int vm, double vsec, double dist, int dcol) {
        bool bad = false;
        const auto angleNote = [&](int col, const QString& text) {
            note(col, row, text);
            bad = true;
        };
        if (roles.ha > 0) {
            if (hd >= 360)
                angleNote(roles.ha, QStringLiteral("Góc bằng phần độ=") + QString::number(hd) + QStringLiteral("(> 360)"));
            if (hm >= 60)
                angleNote(roles.ha, QStringLiteral("Góc bằng phần phút=") + QString::number(hm) + QStringLiteral("(≥ 60)"));
            if (hsec >= 60)
                angleNote(roles.ha, QStringLiteral("Góc bằng phần giây=") + platform::formatGeneral(hsec) + QStringLiteral("(≥ 60)"));
        }
        if (roles.va > 0 && heights && roles.vd <= 0) {
            if (vd >= 180)
                angleNote(roles.va, QStringLiteral("Góc đứng phần độ=") + QString::number(vd) + QStringLiteral("(≥ 180)"));
            if (vm >= 60)
                angleNote(roles.va, QStringLiteral("Góc đứng phần phút=") + QString::number(vm) + QStringLiteral("(≥ 60)"));
            if (vsec >= 60)
                angleNote(roles.va, QStringLiteral("Góc đứng phần giây=") + platform::formatGeneral(vsec) + QStringLiteral("(≥ 60)"));
        }
        // Only noted: a long distance does not set bad, so it does not cost the row its point.
        if (dcol > 0 && dist > 1000)
            note(dcol, row, QStringLiteral("Cạnh đo quá dài > 1000 m"));
        return bad;
    };
    int skippedRows = 0;

    for (int r = 1; r < obs.rowCount(); ++r) {
        if (!obs.cell(msgCol, r).isEmpty())
            obs.setCell(msgCol, r, QString());
        const QString c1 = cellText(obs, 1, r), c2 = cellText(obs, 2, r), c3 = cellText(obs, 3, r);
        if (c1.isEmpty() && c2.isEmpty() && c3.isEmpty())
            break;
        if (c1 == QLatin1String("*")) {
            // A station row opens a station.
            if (c2.isEmpty())
                obsFault(2, r, QStringLiteral(" cột 2, chưa có trạm máy"));
            if (c3.isEmpty())
                obsFault(3, r, QStringLiteral(" cột 3, chưa có điểm định hướng"));
            station = c2.toUpper();
            target = c3.toUpper();
            // Cleared first, so rows under a station that cannot be found are passed over instead
            // of using the previous station's orientation.
            stationFound = targetFound = false;
            if (heights) {
                const QString h = cellText(obs, 4, r);
                if (h.isEmpty())
                    obsFault(4, r, QStringLiteral(" cột 4, chưa nhập cao máy"));
                if (!readReal(h, &hi))
                    obsFault(4, r, QStringLiteral(" cột 4, cao máy không đúng số thực."));
                // More than 10 is taken as millimetres: 1520 becomes 1.52. Target heights are
                // treated alike above 20.
                if (hi > 10)
                    hi /= 1000.0;
            }
            reading = 0;
            // With heights, column 4 holds the instrument height, which moves the orientation
            // reading to column 5.
            const int oCol = heights ? 5 : 4;
            const QString o = cellText(obs, oCol, r);
            azimuthReadings = o.toUpper() == QLatin1String("PV");
            if (!o.isEmpty() && !azimuthReadings) {
                double v = 0;
                if (!readReal(o, &v))
                    obsFault(oCol, r, QStringLiteral(" cột %1, góc định hướng không đúng số thực.").arg(oCol));
                reading = AngleCellToRad(o, options.angleFormat);
            }
            // Leaves its outputs alone when the name is unknown, hence the zeroing before the
            // calls. A detail point used here for the first time becomes a control point, so later
            // shots at it are compared with it.
            const auto find = [&](const QString& name, bool* found, double* X, double* Y, double* H) {
                const auto it = firstEntry.constFind(name);
                if (it == firstEntry.constEnd())
                    return;
                const int v = it.value();
                *X = data.PointX[v];
                *Y = data.PointY[v];
                if (H)
                    *H = heights ? data.PointH[v] : 0.0;
                *found = true;
                if (!controlNames.contains(name)) {
                    controlNames.insert(name);
                    addControl({name, *X, *Y, heights ? data.PointH[v] : 0.0});
                }
            };
            Xs = Ys = Hs = Xt = Yt = 0;
            find(station, &stationFound, &Xs, &Ys, &Hs);
            find(target, &targetFound, &Xt, &Yt, nullptr);
            if (!stationFound || !targetFound) {
                if (!stationFound) {
                    obs.setCell(msgCol, r, QStringLiteral("Trạm máy: ") + station + QStringLiteral(", không có tọa độ"));
                    paintRed(obs, msgCol, r);
                }
                if (!targetFound) {
                    obs.setCell(msgCol, r, QStringLiteral("Định hướng điểm: ") + target + QStringLiteral(", không có tọa độ"));
                    paintRed(obs, msgCol, r);
                }
                // No throw: the run goes on at the next row, and the point rows up to the next
                // station row are passed over without being counted in skippedRows.
                obs.setCurrentCell(msgCol, r);
            }
            if (stationFound && targetFound) {
                const double az = Azimuth(Xs, Ys, Xt, Yt);
                // Readings declared as azimuths are used as they are, whatever
                // the orientation option says.
                if (azimuthReadings)
                    orientation = 0.0;
                else
                    orientation = options.zeroOrientation ? az - reading : az;
            }
            continue;
        }
        const QString name = roles.pt > 0 ? cellText(obs, roles.pt, r) : QString();
        // Rows before the first station row, or under one without coordinates, and rows with no
        // name are passed over silently.
        if (!stationFound || !targetFound || name.isEmpty() || name == QLatin1String("*"))
            continue;
        // The last row holding a point name and nothing else is the next name
        // the grid proposed on Enter, not a measurement.
        if (IsNameOnlyRow(obs, r, roles) && EndsGridTable(obs, r + 1))
            break;

        double ht = 0, D = 0, vertical = 0;
        QString haText, vaText;
        if (heights && roles.ht > 0) {
            ht = readRole(roles.ht, r, ", chưa có cao gương", ", cao gương không đúng số thực.");
            if (ht > 20)
                ht /= 1000.0;
        }
        if (distCol > 0)
            D = readRole(distCol, r, ", chưa có chiều dài", ", chiều dài không đúng số thực.");
        const double entered = D;
        if (roles.ha > 0)
            readRole(roles.ha, r, ", chưa có góc bằng", ", góc bằng không đúng số thực.", &haText);
        if (heights && vertCol > 0) {
            if (roles.vd > 0)
                vertical = readRole(vertCol, r, ", chưa có chênh cao", ", chênh cao không đúng số thực.");
            else
                readRole(vertCol, r, ", chưa có góc đứng", ", góc đứng không đúng số thực.", &vaText);
        }
        int hd = 0, hm = 0, vd = 0, vm = 0;
        double hsec = 0, vsec = 0;
        const double hz = haText.isEmpty() ? 0.0 : AngleCellToRad(haText, options.angleFormat, &hd, &hm, &hsec);
        double Z = std::numbers::pi / 2;
        if (!vaText.isEmpty()) {
            Z = AngleCellToRad(vaText, options.angleFormat, &vd, &vm, &vsec);
            // Turns an angle above the horizon into a zenith angle, as the formulas below expect:
            // 5° becomes 85°.
            if (options.verticalCircle == 1)
                Z = std::numbers::pi / 2 - Z;
        }
        QString desc = roles.de > 0 ? cellText(obs, roles.de, r) : QString();
        QString lookup;
        // The first column of the description serves as a second name under which the point can be
        // found later.
        if (!desc.isEmpty() && !desc.startsWith(QLatin1Char('*')))
            lookup = GetStrColumn(desc, 1).toUpper();
        long long number = 0;
        // An integer name counts towards maxInteger; another name, such as "A5", stands in for a
        // missing description.
        if (isInteger(name, &number)) {
            if (number > maxInteger)
                maxInteger = number;
        } else if (desc.isEmpty())
            desc = name;
        if (desc.startsWith(QLatin1Char('*')))
            desc.clear();
        bool badAngle = false;
        if (roles.sd > 0)
            badAngle = checkRow(r, hd, hm, hsec, vd, vm, vsec, entered, roles.sd);
        if (roles.hd > 0)
            badAngle = checkRow(r, hd, hm, hsec, vd, vm, vsec, entered, roles.hd) || badAngle;
        // A reading whose parts are out of range is no angle: the row keeps
        // its red cells and messages and gives no point.
        if (badAngle) {
            ++skippedRows;
            continue;
        }

        double H = 0;
        if (heights) {
            // Example: Hs 10, height difference 1.2, hi 1.5 and ht 1.6 give H 11.1.
            if (roles.hd > 0 && roles.vd > 0)
                H = Hs + vertical + hi - ht;
            else if (roles.hd > 0 && roles.va > 0)
                H = D * std::cos(Z) / std::sin(Z) + Hs + hi - ht;
            else if (roles.sd > 0 && roles.va > 0) {
                // H has to be taken before D is replaced by its horizontal part. With D 100 and Z
                // 60° the height part is 50 and D becomes 86.603.
                H = D * std::cos(Z) + Hs + hi - ht;
                D = D * std::sin(Z);
            }
        }
        if (reduce) {
            // Comes after the heights, which use the distance as measured. The station height
            // shortens D first, then the grid reduction is applied to that result.
            D -= D * (heights ? Hs : 0.0) / R;
            D = ReduceDistanceToGrid(D, Ys, reduction);
        }
        // Angles count from the X axis towards Y: 100 m at 90° adds 100 to Y and nothing to X.
        const double X = Xs + D * std::cos(orientation + hz);
        const double Y = Ys + D * std::sin(orientation + hz);
        const QString upperName = name.toUpper();
        ++data.PointCount;
        // PointName takes the lookup text, which may be empty; the point's own name is reached
        // through firstEntry.
        data.PointName.push_back(lookup);
        data.PointX.push_back(X);
        data.PointY.push_back(Y);
        data.PointH.push_back(H);
        pointNames.push_back(upperName);
        remember(lookup, data.PointCount);
        remember(upperName, data.PointCount);

        if (options.joinStations) {
            // The smaller name goes first, so A to B and B to A are one leg; the stored leg keeps
            // the direction met first. The separator keeps joined names apart, "A1" and "2" from
            // "A" and "12".
            const QString key = station < target ? station + QChar(0x1F) + target : target + QChar(0x1F) + station;
            if (!legKeys.contains(key)) {
                legKeys.insert(key);
                legs.push_back({station, target, Xs, Ys, Xt, Yt});
            }
        }
        // A point of a name already known is a check measurement.
        int match = -1;
        const auto byName = lastControl.constFind(upperName);
        if (byName != lastControl.constEnd())
            match = byName.value();
        // It keeps its coordinates and its difference in the grid, and the
        // point is written once, as the control point it is: a closed
        // traverse that sights back onto its stations gives no second line
        // of each.
        const bool written = byName == lastControl.constEnd();
        const QString padded = name + QStringLiteral("        ");
        const QString xText = f3(X), yText = f3(Y);
        if (heights) {
            const QString hText = f3(H);
            if (written)
                points << padded + u'\t' + xText + u'\t' + yText + u'\t' + hText + u'\t' + desc;
            obs.setCell(7, r, xText);
            obs.setCell(8, r, yText);
            obs.setCell(9, r, hText);
        } else {
            if (written)
                points << padded + u'\t' + xText + u'\t' + yText + u'\t' + desc;
            obs.setCell(5, r, xText);
            obs.setCell(6, r, yText);
        }
        const auto byDesc = desc.isEmpty() ? lastControl.constEnd() : lastControl.constFind(desc.toUpper());
        // With two matches the control added later is compared: indices 0 and 3 give 3. A match by
        // description alone does not stop the point from being written.
        if (byDesc != lastControl.constEnd())
            match = std::max(match, byDesc.value());
        if (match >= 0) {
            const ControlPoint& c = controls[match];
            const double ds = std::hypot(X - c.X, Y - c.Y);
            const double dh = H - c.H;
            if (heights) {
                obs.setCell(msgCol, r, QStringLiteral("∆s=") + f3(ds) + QStringLiteral("; ∆h=") + f3(dh));
                // Tolerances are divided by 100 to compare with metres: 5 allows 0.05. Going over
                // paints the message but keeps the point.
                if (ds > options.toleranceXY / 100.0 || std::abs(dh) > options.toleranceH / 100.0)
                    paintRed(obs, msgCol, r);
            } else {
                obs.setCell(7, r, QStringLiteral("∆s=") + f3(ds));
                if (ds > options.toleranceXY / 100.0)
                    paintRed(obs, 7, r);
            }
        }
    }

    // ---- Finish: control points, station legs, the file.
    DetailResult result;
    result.points = int(points.size());
    result.skippedRows = skippedRows;
    aStringList lines(points);
    // With 120 as the largest integer name the controls start at 121, so their numbers cannot
    // repeat a measured point's integer name.
    long long number = maxInteger + 1;
    // The list also holds the detail points that were used as station or target.
    for (const ControlPoint& c : controls) {
        if (heights)
            lines.Add(QString::number(number) + u'\t' + f3(c.X) + u'\t' + f3(c.Y) + u'\t' + f3(c.H) + u'\t' + c.name + QStringLiteral("\t*"));
        else
            lines.Add(QString::number(number) + u'\t' + f3(c.X) + u'\t' + f3(c.Y) + u'\t' + c.name + QStringLiteral("\t*"));
        ++number;
    }
    result.controlPoints = int(controls.size());
    // The heading appears only when there is a leg, which needs joinStations and at least one
    // computed point under a station.
    if (!legs.empty()) {
        lines.Add(QStringLiteral("NOI TRAM MAY"));
        for (const Leg& l : legs)
            lines.Add(l.from + u'\t' + l.to + u'\t' + f3(l.xd) + u'\t' + f3(l.yd) + u'\t' + f3(l.xc) + u'\t' + f3(l.yc));
    }
    result.legs = int(legs.size());
    result.fileName = StripPathExt(projectFile) + (heights ? QStringLiteral(".xyz") : QStringLiteral(".xy"));
    if (write) {
        // A result that cannot be written is a failure of the run, never a
        // stale file shown as the new result.
        SaveResultLines(lines, result.fileName);
    }
    result.lines = lines;
    return result;
}

} // namespace coordinates
