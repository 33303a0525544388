/*
 * Turns the settings boxes into the values the engine run takes, and reads the input grids of the
 * document into typed rows while checking them. Docsolieu drives the reading: known points first,
 * then either the four general tables or the single traverse table. Each check clears the old
 * marks, reads rows until a blank one, marks faulty cells in the grid and counts them in soloi.
 * When that count is above zero at the end of a table, the table's message goes to platform::fail.
 * Some checks also write back to the grid or the settings, so a check is not a pure read.
 */
#include "network/plane/table_checks.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QRegularExpression>

#include <cmath>

namespace plane {

using platform::GridModel;
using namespace plane_engine::run;

namespace {

// True only for a non-empty text that parses. *value is overwritten even when the result is false,
// so a caller must not count on a default it put there beforehand.
bool number(const QString& text, double* value)
{
    bool ok = false;
    *value = ParseColumnDouble(text, &ok);
    return ok && !text.isEmpty();
}

QString upper(const QString& name) { return AsciiUpper(name); }

// The item of a selector, or `fallback` when none is chosen.
int item(int index, int count, int fallback) { return index >= 0 && index < count ? index : fallback; }

// `name` is the Vietnamese caption of the box and becomes the start of the failure message, so it
// has to match what the user sees on the form. Surrounding blanks are allowed; an empty box fails
// like a wrong number.
double boxNumber(const QString& text, const QString& name)
{
    double v = 0;
    if (!number(text.trimmed(), &v))
        platform::fail(name + QStringLiteral(" nhập không đúng số thực"));
    return v;
}

} // namespace

// The result is a copy taken at the moment of the call. Docsolieu may change RadioGroup3 and
// RadioGroup4 in the document, so settings built before it do not carry that change.
plane_engine::PlaneEngineSettings SettingBsMb(const PlaneSettings& s, const QString& fileName)
{
    using namespace plane_engine;
    PlaneEngineSettings e;
    e.layout = s.ComboBox1 == 1 ? DataLayout::SingleTraverse : DataLayout::General;
    e.task = s.sRadioGroup1 == 1 ? PlaneTask::Design : PlaneTask::Adjustment;
    e.adjustmentMethod = s.RadioGroupBS == 1 ? PlaneMethod::Free : PlaneMethod::Constrained;
    e.designMethod = s.RadioGroupTK == 1 ? PlaneMethod::Free : PlaneMethod::Constrained;
    e.angleErrorText = s.ComboBox2;
    e.distanceErrorAText = s.ComboBox3;
    e.distanceErrorBText = s.ComboBox4;
    e.azimuthErrorText = s.ComboBox5;
    // The selector index is cast straight to the enum here and in the similar lines below, so the
    // order of the items must stay the order of the enumerators. item() catches an index outside
    // the list: with two items and fallback 0, both -1 and 2 give 0.
    e.distanceFormula = DistanceErrorFormula(item(s.ComboBox6, 2, 0));
    e.unitWeight = UnitWeightChoice(item(s.CboBoxTSDV, 2, 1));
    e.relativeRounding = RelativeRounding(item(s.CBoxLamtron, 4, 2));
    e.language = s.RadioGroup10 == 1 ? ReportLanguage::English : ReportLanguage::Vietnamese;
    e.angleGridCorrection = s.RadioGroup12 == 0;
    e.distanceReduction = DistanceReduction(item(s.RadioGroup3, 3, 2));
    e.projection = ProjectionChoice(item(s.RadioGroup4, 4, 3));
    e.heightSource = HeightSource(item(s.RadioGroup9, 2, 0));
    e.sideHeight = SideHeight(item(s.RadioGroup32, 2, 1));
    // The boxes the run reads must hold numbers.
    if (e.distanceReduction == DistanceReduction::SurfaceHeight)
        e.reductionSurfaceHeight = boxNumber(s.Edit26, QStringLiteral("Độ cao mặt quy chiếu (m)"));
    // The mean height is needed only when distances are reduced and heights come from the survey
    // mean. In other cases the box may be empty or hold text without stopping the run.
    if (e.distanceReduction != DistanceReduction::None && e.heightSource == HeightSource::SurveyMean)
        e.surveyMeanHeight = boxNumber(s.Edit15, QStringLiteral("Htb khu đo (m)"));
    // Each task has its own method selector, so the one belonging to the current task decides
    // whether the stability limit must be a number.
    const bool free = s.design() ? s.RadioGroupTK == 1 : s.RadioGroupBS == 1;
    if (free)
        e.stabilityLimit = boxNumber(s.Edit19, QStringLiteral("Độ lệch giới hạn (mm)"));
    e.checkInvalidObservations = s.CheckBox5;
    e.checkDuplicateNames = s.sCheckBox1;
    e.stabilityReport = s.sCheckBox2;
    e.useApproxFile = s.CheckBox1;
    e.saveMatrices = s.CBoxLuuMT;
    e.networkTitle = s.Edit1.trimmed();
    // These two choices are held as text and compared with constants. A text that differs from the
    // constant falls to the second alternative, so a changed wording must be changed in the
    // constant as well.
    e.location = s.sButton26 == kByDirection ? LocationMode::ByDirection : LocationMode::ByPosition;
    e.designInput = s.sButton27 == kDesignByAnglesAndSides ? DesignInput::ByAnglesAndSides : DesignInput::ByCoordinates;
    e.angleDecimals = item(s.ComboBox19, 4, 2);
    e.lengthDecimals = item(s.ComboBox20, 5, 3);
    e.fileName = fileName;
    e.fileNameErr = ReplaceFileExt(fileName, u".err");
    return e;
}

// ---- Marks

void TableChecks::fault(Grid grid, int col, int row, const QString& comment, const QString& note)
{
    // Marks one faulty cell and counts it. The comment belongs to the cell, while the note goes to
    // the last column of the row; an empty string for either leaves that part as it is. The
    // optional view callback comes first, then the grid's own current cell moves, so the last
    // fault found is where the cursor stays.
    GridModel& g = doc_.grid(grid);
    if (view_.select)
        view_.select(grid, col, row);
    g.setCurrentCell(col, row);
    g.setCellColor(col, row, platform::kGridRed);
    if (!comment.isEmpty())
        g.setComment(col, row, comment);
    // end() looks only at this counter. A fault marked without counting it would let the table
    // through.
    ++soloi;
    if (!note.isEmpty()) {
        const int last = g.columnCount() - 1;
        // Appended, not replaced, so a row with several faults shows them one after another.
        g.setCell(last, row, g.cell(last, row) + note);
    }
}

// Must run before the first fault of a table: the counter is shared by the tables, and fault()
// appends, so notes left from an earlier pass would be repeated. The last column is emptied from
// row 1, keeping the header. The route grid is left out because its last column can hold a route
// point.
void TableChecks::begin(Grid grid)
{
    soloi = 0;
    GridModel& g = doc_.grid(grid);
    PlaneDocument::ClearColor(g);
    if (grid != Grid::Vongkhep) {
        const int last = g.columnCount() - 1;
        for (int r = 1; r < g.rowCount(); ++r)
            g.setCell(last, r, QString());
    }
}

// Does nothing when no fault was counted, which is why the checks can also call it for an empty
// table. Otherwise it heads the note column, tells the view which table failed and hands the
// message to platform::fail.
void TableChecks::end(Grid grid, const QString& message)
{
    if (soloi <= 0)
        return;
    GridModel& g = doc_.grid(grid);
    g.setCell(g.columnCount() - 1, 0, kFaultHeader);
    if (view_.tableFailed)
        view_.tableFailed(grid);
    platform::fail(message);
}

// In this mode the angle and distance tables give only point names; their value columns are not
// read.
bool TableChecks::designByCoordinates() const
{
    return doc_.settings.design() && doc_.settings.sButton27 == kDesignByCoordinates;
}

// Starts from empty tables, so nothing from an earlier read survives. The single traverse has its
// angles and distances together in the angle grid, which then has another column layout; that is
// why the two branches never read the same grid in the same way.
void TableChecks::Docsolieu(PlaneNetworkTables& t)
{
    t = PlaneNetworkTables();
    Kiemtratoadogoc(t);
    if (!doc_.settings.singleTraverse()) {
        Kiemtragoc(t);
        Kiemtracanh(t);
        KiemtraPv(t);
        Kiemtravongkhep(t);
        // A network held by one point and one azimuth is not reduced.
        if (t.fixedPoints.size() == 1 && t.azimuths.size() == 1) {
            // This overwrites the user's choice in the document itself. The indices 2 and 3 are
            // the same ones SettingBsMb falls back to when nothing is selected. The test needs the
            // known points and the azimuths, so it has to follow both checks.
            doc_.settings.RadioGroup3 = 2;
            doc_.settings.RadioGroup4 = 3;
        }
    } else {
        Kiemtragoccanh(t);
    }
    // Set for both layouts. The column count tells the two forms of the distance table apart, as
    // in Kiemtracanh.
    t.grids.distanceColumns = doc_.Gridcanh.columnCount();
}

// ---- Known points

void TableChecks::Kiemtratoadogoc(PlaneNetworkTables& t)
{
    // Reads name, X and Y from columns 1 to 3 and stops at the first row where both name and X are
    // empty, so a blank row ends the table even if more rows follow. After the rows it compares
    // the points with one another for repeated names and positions.
    const Grid G = Grid::Toadogoc;
    GridModel& g = doc_.Gridtoadogoc;
    begin(G);
    t.fixedPoints.clear();
    // Rows without a usable X are not stored, so an index in fixedPoints is not a grid row. With
    // rows 1 and 3 good and row 2 lacking X, fixedPoints[1] comes from grid row 3, and rows[1] is
    // 3.
    std::vector<int> rows; // grid row of each known point
    const bool six = g.columnCount() == 6;
    const bool design = doc_.settings.design();
    const bool free = doc_.settings.RadioGroupBS == 1;
    if (g.rowCount() >= 2 && !GridIsEmpty(g)) {
        for (int r = 1; r < g.rowCount(); ++r) {
            const QString name = Cleaned(g, 1, r), xs = Cleaned(g, 2, r), ys = Cleaned(g, 3, r);
            if (name.isEmpty() && xs.isEmpty())
                break;
            double x = 0, y = 0;
            if (xs.isEmpty()) {
                fault(G, 2, r, QStringLiteral("Chưa nhập tọa độ X điểm gốc"),
                      QStringLiteral(" Cột 2, chưa nhập tọa độ X điểm gốc"));
                // A row without a readable X is dropped here. A missing name or a bad Y is also a
                // fault, but that row is still stored and takes part in the comparisons below.
                continue;
            }
            if (!number(xs, &x)) {
                fault(G, 2, r, QStringLiteral("Tọa độ gốc (X), không đúng số thực"),
                      QStringLiteral(" Cột 2, Tọa độ gốc (X), không đúng số thực"));
                continue;
            }
            FixedPointRow p;
            p.x = x;
            if (name.isEmpty())
                fault(G, 1, r, QStringLiteral("Chưa nhập tên điểm gốc"), QStringLiteral(" Cột 1, chưa nhập tên điểm gốc"));
            else
                p.name = upper(name);
            if (ys.isEmpty())
                fault(G, 3, r, QStringLiteral("Chưa nhập tọa độ gốc (Y)"), QStringLiteral(" Cột 3, chưa nhập tọa độ gốc (Y)"));
            else if (!number(ys, &y))
                fault(G, 3, r, QStringLiteral("Tọa độ gốc (Y), không đúng số thực"),
                      QStringLiteral(" Cột 3, Tọa độ gốc (Y), không đúng số thực"));
            else
                p.y = y;
            if (six && !design) {
                // Column 4 is optional and only tested for being a number; the value is not kept
                // in the row. `free` picks the wording alone, because the column is a direction in
                // a free adjustment and a height otherwise.
                const QString hs = Cleaned(g, 4, r);
                double h = 0;
                if (!hs.isEmpty() && !number(hs, &h)) {
                    if (free)
                        fault(G, 4, r, QStringLiteral("Hướng (a), không đúng số thực"),
                              QStringLiteral(" Cột 4, Hướng (a), không đúng số thực"));
                    else
                        fault(G, 4, r, QStringLiteral("Cao độ gốc (H), không đúng số thực"),
                              QStringLiteral(" Cột 4, Cao độ gốc (H), không đúng số thực"));
                }
            }
            // The tick counts only in a design and only when the grid gives a state for that cell;
            // otherwise it ends up false. The column is looked up by its header, not by a fixed
            // number.
            p.ticked = design && g.getCheckBoxState(FindGridColumn(g, kBaseHeader), r, &p.ticked) && p.ticked;
            t.fixedPoints.push_back(p);
            rows.push_back(r);
        }
    }
    // Every ordered pair: one repeated name or position gives two faults.
    const int n = int(t.fixedPoints.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const FixedPointRow& a = t.fixedPoints[i];
            const FixedPointRow& b = t.fixedPoints[j];
            const int ri = rows[i], rj = rows[j];
            const QString I = QString::number(i + 1), J = QString::number(j + 1);
            // Empty names are left out, since they already have their own fault and would
            // otherwise match each other. Names are compared after upper().
            if (!a.name.isEmpty() && a.name == b.name) {
                // Two rows are involved, so the marks are set by hand instead of through fault(),
                // and the counter has to be raised here too. Three rows with one name make six
                // ordered pairs and so six faults.
                ++soloi;
                const int last = g.columnCount() - 1;
                g.setCell(last, ri, g.cell(last, ri) + QStringLiteral(" Cột 1, tên điểm gốc dòng : ") + I +
                                        QStringLiteral(" trùng với tên điểm gốc dòng: ") + J);
                if (view_.select)
                    view_.select(G, 1, rj);
                g.setCurrentCell(1, rj);
                // Only row ri is coloured. The same pair comes round again with i and j exchanged,
                // and that pass colours the other row.
                g.setCellColor(1, ri, platform::kGridRed);
                g.setComment(1, ri, QStringLiteral("Trùng với tên điểm gốc dòng: ") + J);
                g.setComment(1, rj, QStringLiteral("Trùng với tên điểm gốc dòng: ") + I);
            }
            // Exact comparison without a tolerance: points one millimetre apart count as
            // different. It is independent of the name test, so a row entered twice gives four
            // faults, two for the name and two for the position.
            if (a.x == b.x && a.y == b.y) {
                ++soloi;
                const int last = g.columnCount() - 1;
                g.setCell(last, ri, g.cell(last, ri) + QStringLiteral(" Tọa độ điểm gốc dòng: ") + I +
                                        QStringLiteral(" trùng với tọa độ điểm gốc dòng: ") + J);
                if (view_.select)
                    view_.select(G, 3, rj);
                g.setCurrentCell(3, rj);
                for (auto [c, r] : {std::pair{3, ri}, {2, rj}, {2, ri}})
                    g.setCellColor(c, r, platform::kGridRed);
                g.setComment(2, ri, QStringLiteral("Trùng với tọa độ với dòng: ") + J);
                g.setComment(3, ri, QStringLiteral("Trùng với tọa độ với dòng: ") + J);
                g.setComment(2, rj, QStringLiteral("Trùng với tọa độ với dòng: ") + I);
                g.setComment(3, rj, QStringLiteral("Trùng với tọa độ với dòng: ") + I);
            }
        }
    end(G, kFixedTableFault);
}

// ---- Angles

double TableChecks::DocGocDMS(Grid grid, int col, int row)
{
    // Reads an angle typed either as one packed number (degrees, two digits of minutes, seconds)
    // or as separate parts, and returns it packed. "12 5 7.5" becomes "12" + "05" + "07.5", that
    // is 120507.5; "45 30" has no seconds and becomes 453000.
    GridModel& g = doc_.grid(grid);
    const QString text = Cleaned(g, col, row);
    double v = 0;
    if (number(text, &v))
        return v;
    const int parts = ColumnCount(text);
    if (parts > 1) {
        const int d = GetIntColumn(text, 1);
        const int m = GetIntColumn(text, 2);
        QString s = QStringLiteral("0");
        bool ok = true;
        if (parts >= 3) {
            s = GetStrColumn(text, 3);
            double sv = 0;
            if (!number(s, &sv)) {
                // Drops signs typed behind the seconds, so 30" is read as 30. If nothing is left,
                // the second number() call refuses the empty text and the cell is marked as a
                // fault.
                s.remove(QRegularExpression(QStringLiteral("[^ .0-9]")));
                s = s.trimmed();
            }
            ok = number(s, &sv);
            if (ok && sv < 10)
                s = QStringLiteral("0") + s;
        } else {
            s = QStringLiteral("00");
        }
        if (ok) {
            const QString packed = QString::number(d) + (m < 10 ? QStringLiteral("0") : QString()) +
                                   QString::number(m) + s;
            if (number(packed, &v))
                return v;
        }
    }
    // Reached when neither form could be read. The cell is marked and counted, but no note is
    // written in the last column.
    if (view_.select)
        view_.select(grid, col, row);
    g.setCurrentCell(col, row);
    g.setCellColor(col, row, platform::kGridRed);
    g.setComment(col, row, QStringLiteral("Giá trị góc không đúng số thực"));
    ++soloi;
    // The caller goes on with 0 as the angle. The counted fault is what stops the table later, in
    // end(), so this 0 must not be taken as a measured value.
    return 0;
}

// Reads left, middle and right point, the packed angle and an optional error of its own. A row
// with its three names empty ends the table, even if it has a value in column 4. An empty table is
// accepted with no rows.
void TableChecks::Kiemtragoc(PlaneNetworkTables& t)
{
    const Grid G = Grid::Goc;
    GridModel& g = doc_.Gridgoc;
    begin(G);
    t.angles.clear();
    if (g.rowCount() < 2 || GridIsEmpty(g)) {
        end(G, kAngleTableFault);
        return;
    }
    const bool namesOnly = designByCoordinates();
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString L = Cleaned(g, 1, r), S = Cleaned(g, 2, r), R = Cleaned(g, 3, r);
        if (L.isEmpty() && S.isEmpty() && R.isEmpty())
            break;
        AngleRow a;
        if (namesOnly) {
            // Only the names matter here. A missing middle or right name is marked, yet the row is
            // still stored; the fault count, not the absence of the row, is what stops the run.
            if (!L.isEmpty()) {
                a.left = upper(L);
                if (S.isEmpty())
                    fault(G, 2, r, QStringLiteral("Tên điểm giữa chưa nhập"), QStringLiteral(" Cột 2, tên điểm giữa chưa nhập"));
                a.middle = upper(S);
                if (R.isEmpty())
                    fault(G, 3, r, QStringLiteral("Tên điểm phải chưa nhập"), QStringLiteral(" Cột 3, tên điểm phải chưa nhập"));
                a.right = upper(R);
                t.angles.push_back(a);
            } else if (!S.isEmpty()) {
                fault(G, 1, r, QStringLiteral("Tên điểm trái chưa nhập"), QStringLiteral(" Cột 1, tên điểm trái chưa nhập"));
            }
            continue;
        }
        const QString text = Cleaned(g, 4, r);
        // A row without a value is a fault only when its right point is named; otherwise it is
        // passed over and reading goes on with the next row.
        if (text.isEmpty()) {
            if (!R.isEmpty())
                fault(G, 4, r, QStringLiteral("Chưa nhập giá trị góc"), QStringLiteral(" Cột 4, Chưa nhập giá trị góc"));
            continue;
        }
        double value = 0;
        if (!number(text, &value)) {
            // A text that is no number but has at least two parts may be degrees, minutes and
            // seconds, so it goes to DocGocDMS. A single unreadable part is marked here.
            if (ColumnCountDC(text) < 2) {
                fault(G, 4, r, QStringLiteral("Góc đo không đúng số thực"), QStringLiteral(" Cột 4, Góc đo không đúng số thực"));
                continue;
            }
            value = DocGocDMS(G, 4, r);
        }
        int d = 0, m = 0;
        double s = 0;
        QString packed;
        NormalizePackedDms(value, &d, &m, &s, &packed);
        if (value < 0) {
            // Stored as its complement to 360 degrees, in the cell too.
            g.setCell(4, r, packed);
            // Read back from the text just written to the cell, so the stored row and the grid
            // agree. An angle of -10 degrees is thus kept as 350 degrees in both.
            number(packed, &value);
        }
        // The limits themselves pass: exactly 360 degrees, 60 minutes or 60 seconds is accepted,
        // and only larger parts are faults. One angle can give three faults.
        if (d > 360)
            fault(G, 4, r, QStringLiteral("Góc đo , phần độ lớn hơn 360"), QStringLiteral(" Cột 4, góc đo, phần độ lớn hớn 360"));
        if (m > 60)
            fault(G, 4, r, QStringLiteral("Góc đo , phần phút lớn hơn 60"), QStringLiteral(" Cột 4, góc đo, phần phút lớn hơn 60"));
        if (s > 60)
            fault(G, 4, r, QStringLiteral("Góc đo , phần giây lớn hơn 60"), QStringLiteral(" Cột 4, góc đo, phần giây lớn hơn 60"));
        a.packed = value;
        if (L.isEmpty())
            fault(G, 1, r, QStringLiteral("Tên điểm trái, chưa nhập"), QStringLiteral(" Cột 1, tên điểm trái, chưa nhập"));
        if (S.isEmpty())
            fault(G, 2, r, QStringLiteral("Tên điểm giữa, chưa nhập"), QStringLiteral(" Cột 2, tên điểm giữa, chưa nhập"));
        if (R.isEmpty())
            fault(G, 3, r, QStringLiteral("Tên điểm phải, chưa nhập"), QStringLiteral(" Cột 3, tên điểm phải, chưa nhập"));
        a.left = upper(L);
        a.middle = upper(S);
        a.right = upper(R);
        double e = 0;
        // The own error is optional. An empty or unreadable cell is not a fault and leaves the
        // row's default.
        if (number(Cleaned(g, 5, r), &e))
            a.ownError = e;
        t.angles.push_back(a);
    }
    end(G, kAngleTableFault);
}

// ---- Distances

void TableChecks::Kiemtracanh(PlaneNetworkTables& t)
{
    // Reads the two end points and the length, with different rules for a design and for measured
    // distances. Reading stops at the first row whose columns 1 to 3 are all empty.
    const Grid G = Grid::Canh;
    GridModel& g = doc_.Gridcanh;
    begin(G);
    t.distances.clear();
    if (g.rowCount() < 2 || GridIsEmpty(g)) {
        end(G, kDistanceTableFault);
        return;
    }
    const bool nine = g.columnCount() == 9;
    // The nine-column form puts the vertical angle, instrument height and target height in columns
    // 4 to 6, which moves the distance's own error from column 4 to column 7. Column 8 is then the
    // note column.
    const int e = nine ? 7 : 4;
    const bool design = doc_.settings.design();
    const bool namesOnly = designByCoordinates();
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString A = Cleaned(g, 1, r), B = Cleaned(g, 2, r), Ds = Cleaned(g, 3, r);
        if (A.isEmpty() && B.isEmpty() && Ds.isEmpty())
            break;
        DistanceRow row;
        double D = 0;
        // A design row needs its second point and is stored even with other faults marked. Lengths
        // are looked at only when designing by angles and distances, with 30000 as the upper
        // limit; measured lengths below may go up to 100000. The own error and the slope columns
        // are not read for a design.
        if (design) {
            if (B.isEmpty()) {
                fault(G, 2, r, QStringLiteral("Tên điểm cuối chưa có"), QStringLiteral("Cột 2: Tên điểm cuối chưa có"));
                continue;
            }
            if (A.isEmpty())
                fault(G, 1, r, QStringLiteral("Tên điểm đầu chưa có"), QStringLiteral("Cột 1: Tên điểm đầu chưa có"));
            if (!namesOnly) {
                if (Ds.isEmpty())
                    fault(G, 3, r, QStringLiteral("Chưa nhập cạnh đo"), QStringLiteral("Cột 3: Chưa nhập cạnh đo"));
                else if (!number(Ds, &D))
                    fault(G, 3, r, QStringLiteral("Cạnh đo không đúng số thực"), QStringLiteral("Cột 3: Cạnh đo không đúng số thực"));
                else if (D > 30000)
                    fault(G, 3, r, QStringLiteral("Xem chiều dài cạnh đo quá lớn, có thể thiếu dấu thập phân"),
                          QStringLiteral("Cột 3: Xem chiều dài cạnh đo quá lớn, có thể thiếu dấu thập phân"));
                else if (D < 0)
                    fault(G, 3, r, QStringLiteral("Xem chiều dài cạnh nhỏ hơn 0"), QStringLiteral("Cột 3: Xem chiều dài cạnh nhỏ hơn 0"));
                else
                    row.distance = D;
            }
            row.from = upper(A);
            row.to = upper(B);
            t.distances.push_back(row);
            continue;
        }
        // From here on the rows are measured distances. In contrast to the design rows, a row with
        // a bad length or a missing point is not stored.
        if (Ds.isEmpty()) {
            // Also without its second point: an incomplete row is a fault.
            fault(G, 3, r, QStringLiteral("Chưa nhập chiều dài cạnh đo"), QStringLiteral("Cột 3: Chưa nhập chiều dài cạnh đo"));
            continue;
        }
        if (!number(Ds, &D)) {
            fault(G, 3, r, QStringLiteral("Cạnh đo không đúng số thực"), QStringLiteral("Cột 3: Cạnh đo không đúng số thực"));
            continue;
        }
        if (D > 100000) {
            fault(G, 3, r, QStringLiteral("Xem chiều dài cạnh đo quá lớn, có thể thiếu dấu thập phân"),
                  QStringLiteral("Cột 3: Xem chiều dài cạnh đo quá lớn, có thể thiếu dấu thập phân"));
            continue;
        }
        if (D < 0) {
            fault(G, 3, r, QStringLiteral("Xem chiều dài cạnh nhỏ hơn 0"), QStringLiteral("Cột 3: Xem chiều dài cạnh nhỏ hơn 0"));
            continue;
        }
        // A distance without both of its points is a fault, not a row left out.
        if (B.isEmpty() || A.isEmpty()) {
            if (B.isEmpty())
                fault(G, 2, r, QStringLiteral("Tên điểm cuối chưa có"), QStringLiteral("Cột 2: Tên điểm cuối chưa có"));
            if (A.isEmpty())
                fault(G, 1, r, QStringLiteral("Tên điểm đầu chưa có"), QStringLiteral("Cột 1: Tên điểm đầu chưa có"));
            continue;
        }
        row.from = upper(A);
        row.to = upper(B);
        row.distance = D;
        double err = 0;
        // Only a positive error replaces the default; zero, a negative number or unreadable text
        // is ignored without a fault.
        if (number(Cleaned(g, e, r), &err) && err > 0)
            row.ownError = err;
        if (nine) {
            // Reads one slope column and marks it when it is empty or wrong, using one text for
            // both the cell comment and the note. True means that *out holds a usable number,
            // which is why the conversions below depend on it.
            const auto read = [&](int c, const QString& missing, const QString& bad, double* out) {
                const QString s = Cleaned(g, c, r);
                const QString col = QStringLiteral("Cột ") + QString::number(c) + QStringLiteral(": ");
                if (s.isEmpty())
                    fault(G, c, r, missing, col + missing);
                else if (!number(s, out))
                    fault(G, c, r, bad, col + bad);
                else
                    return true;
                return false;
            };
            double z = 0, i = 0, tg = 0;
            if (read(4, QStringLiteral("Góc đứng chưa nhập"), QStringLiteral("Góc đứng không đúng số thực"), &z))
                z = VerticalAngleToRad(z);
            // Heights above 100 are taken as millimetres and turned into metres: 1650 becomes
            // 1.65, while 100 stays 100. The target height follows the same rule. The grid cell
            // keeps what was typed.
            if (read(5, QStringLiteral("Chưa nhập chiều cao máy"), QStringLiteral("Chiều cao máy không đúng số thực"), &i) && i > 100)
                i /= 1000;
            if (read(6, QStringLiteral("Chưa nhập chiều cao gương"), QStringLiteral("Chiều cao gương không đúng số thực"), &tg) &&
                tg > 100)
                tg /= 1000;
            // z is counted from the zenith, so the cosine gives the height part and the sine the
            // horizontal part. With D = 100, z = 60 degrees, i = 1.5 and tg = 1.6 the height
            // difference is 50 + 1.5 - 1.6 = 49.9 and the distance 86.603. The slope length itself
            // is not kept in the row.
            row.heightDifference = D * std::cos(z) + i - tg;
            row.distance = D * std::sin(z);
        }
        t.distances.push_back(row);
    }
    end(G, kDistanceTableFault);
}

// ---- Azimuths

void TableChecks::KiemtraPv(PlaneNetworkTables& t)
{
    // Works like the angle table, with two points instead of three: columns 1 and 2 name the ends,
    // column 3 holds the azimuth and column 4 its optional error. A row without an azimuth is a
    // fault only if its second point is named.
    const Grid G = Grid::Pv;
    GridModel& g = doc_.Gridpv;
    begin(G);
    t.azimuths.clear();
    if (g.rowCount() < 2 || GridIsEmpty(g)) {
        end(G, kAzimuthTableFault);
        return;
    }
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString A = Cleaned(g, 1, r), B = Cleaned(g, 2, r), text = Cleaned(g, 3, r);
        if (A.isEmpty() && B.isEmpty() && text.isEmpty())
            break;
        if (text.isEmpty()) {
            if (!B.isEmpty())
                fault(G, 3, r, QStringLiteral("Chưa nhập góc phương vị"), QStringLiteral(" Cột 3, chưa nhập góc phương vị"));
            continue;
        }
        double value = 0;
        if (!number(text, &value)) {
            if (ColumnCountDC(text) < 2) {
                fault(G, 3, r, QStringLiteral("Phương vị không đúng số thực"), QStringLiteral(" Cột 3, Phương vị không đúng số thực"));
                continue;
            }
            value = DocGocDMS(G, 3, r);
        }
        // A negative azimuth is refused, whereas a negative angle in Kiemtragoc is replaced by its
        // complement.
        if (value < 0) {
            fault(G, 3, r, QStringLiteral("Góc phương vị đo , giá trị < 0"), QStringLiteral(" Cột 3, góc phương vị đo , giá trị < 0"));
            continue;
        }
        int d = 0, m = 0, faults = 0;
        double s = 0;
        // Both branches serve to split the value into degrees, minutes and seconds for the limits
        // below. The row gets the packed value, not these parts.
        if (view_.angleBoxes)
            PackedDmsToRadChecked(value, &d, &m, &s, &faults);
        else {
            QString packed;
            NormalizePackedDms(value, &d, &m, &s, &packed);
        }
        if (d > 360)
            fault(G, 3, r, QStringLiteral("góc phương vị đo, phần độ lớn hơn 360"),
                  QStringLiteral(" Cột 3, góc phương vị đo, phần độ lớn hơn 360"));
        if (m > 60)
            fault(G, 3, r, QStringLiteral("góc phương vị đo, phần phút lớn hơn 60"),
                  QStringLiteral(" Cột 3, góc phương vị đo, phần phút lớn hơn 60"));
        if (s > 60)
            fault(G, 3, r, QStringLiteral("Góc phương vị đo, phần giây lớn hơn 60"),
                  QStringLiteral(" Cột 3, góc phương vị đo, phần giây lớn hơn 60"));
        AzimuthRow a;
        a.packed = value;
        if (A.isEmpty())
            fault(G, 1, r, QStringLiteral("Tên điểm đầu chưa nhập"), QStringLiteral(" Cột 1, Tên điểm đầu chưa nhập"));
        if (B.isEmpty())
            fault(G, 2, r, QStringLiteral("Tên điểm cuối chưa nhập"), QStringLiteral(" Cột 2, Tên điểm cuối chưa nhập"));
        a.from = upper(A);
        a.to = upper(B);
        double e = 0;
        if (number(Cleaned(g, 4, r), &e))
            a.ownError = e;
        t.azimuths.push_back(a);
    }
    end(G, kAzimuthTableFault);
}

// ---- Closure routes

void TableChecks::Kiemtravongkhep(PlaneNetworkTables& t)
{
    // begin() and end() are not used here, because this grid has a note column only after a fault.
    // A clean pass leaves only route columns, so the width of the grid can differ before and after
    // the call.
    const Grid G = Grid::Vongkhep;
    GridModel& g = doc_.Gridvongkhep;
    soloi = 0;
    // Takes away the note column of an earlier failed pass. Left in place, it would be counted as
    // a route column and its text read as point names.
    if (HeaderOf(g, g.columnCount() - 1) == kFaultHeader)
        g.setColumnCount(g.columnCount() - 1);
    PlaneDocument::ClearColor(g);
    // ClearColor heads the last route column as a note column; it is a route column here.
    g.setCell(g.columnCount() - 1, 0, QStringLiteral("Điểm ") + QString::number(g.columnCount() - 1));
    // Entry 0 is an empty placeholder, so the first accepted route is entry 1. Rows passed over
    // leave no gap, so later entries need not match their grid rows.
    t.grids.routeRows.assign(1, QStringList());
    // Taken before routeFault can widen the grid. The loops below must use this number and not
    // columnCount(), or the notes would be read as points.
    const int routeColumns = g.columnCount();
    int noteColumn = -1;
    const auto routeFault = [&](int r, const QString& text) {
        // The first fault adds the note column and later faults reuse it. The view is sent to the
        // grid's current cell, not to a cell passed in.
        if (noteColumn < 0) {
            noteColumn = g.columnCount();
            g.setColumnCount(noteColumn + 1);
            g.setCell(noteColumn, 0, kFaultHeader);
        }
        ++soloi;
        g.setCell(noteColumn, r, g.cell(noteColumn, r) + text);
        if (view_.select)
            view_.select(G, g.col(), g.row());
    };
    for (int r = 1; r < g.rowCount(); ++r) {
        QString joined;
        for (int c = 0; c < routeColumns; ++c)
            joined += QLatin1Char(' ') + g.cell(c, r);
        // The count includes the route number in column 0. "1 A B" gives 3 and is too short, "1 A
        // B C" gives 4 and is the shortest route accepted, and a row with at most one part is
        // passed over as blank.
        const int n = ColumnCountDC(TrimToToken(joined));
        const QString R = QString::number(r);
        if (n > 1 && n < 4) {
            g.setCurrentCell(1, r);
            g.setCellColor(1, r, platform::kGridRed);
            routeFault(r, QStringLiteral(" Dòng: ") + R + QStringLiteral(" không đủ số điểm để tính khép"));
            continue;
        }
        if (n <= 3)
            continue;
        for (int v = 1; v <= n - 1 && v < routeColumns; ++v) {
            // The cell itself is normalised, and going left to right means the cells at v-1 and
            // v-2 are already in the same form when they are compared. The cell at v+1 is not yet,
            // hence the trimming in the gap test below.
            g.setCell(v, r, AsciiUpper(g.cell(v, r).trimmed()));
            const QString cv = g.cell(v, r);
            const QString V = QString::number(v);
            if (v > 1 && !g.cell(v - 1, r).isEmpty() && g.cell(v - 1, r) == cv) {
                g.setCurrentCell(v, r);
                g.setCellColor(v, r, platform::kGridRed);
                routeFault(r, QStringLiteral(" Dòng: ") + R + QStringLiteral(", cột ") + V +
                                  QStringLiteral(" trùng tên điểm trước"));
            }
            // In a run such as A B A the angle at B would have the same left and right point. Both
            // outer cells are marked; blanks are left out so that two gaps do not match.
            if (v > 2 && !cv.isEmpty() && cv == g.cell(v - 2, r)) {
                g.setCellColor(v, r, platform::kGridRed);
                g.setCellColor(v - 2, r, platform::kGridRed);
                g.setComment(v, r, QStringLiteral("Điểm phải và điểm trùng điểm trái"));
                g.setComment(v - 2, r, QStringLiteral("Điểm phải và điểm trùng điểm phải"));
                routeFault(r, QStringLiteral(" Dòng: ") + R + QStringLiteral(", cột ") + V +
                                  QStringLiteral(" điểm trái và điểm phải trùng nhau"));
            }
            // A gap is a blank cell with names on both sides. For number 1 and the cells A, blank,
            // C, D the count n is 4, so v = 2 is still below n - 1 and is marked.
            if (v > 1 && v + 1 < routeColumns && v < n - 1 && cv.isEmpty() && !g.cell(v - 1, r).isEmpty() &&
                !g.cell(v + 1, r).trimmed().isEmpty()) {
                g.setCellColor(v, r, platform::kGridRed);
                g.setComment(v, r, QStringLiteral("Chưa nhập tên điểm"));
                routeFault(r, QStringLiteral(" Dòng: ") + R + QStringLiteral(", cột ") + V +
                                  QStringLiteral(" chưa nhập tên điểm"));
            }
        }
        // The route's cells, number first, as the indexing reads them.
        QStringList full{g.cell(0, r)};
        for (int c = 1; c < routeColumns; ++c)
            full << g.cell(c, r);
        // Blank cells stay in the list, so a position in it equals the grid column. Rows with
        // faults are added too, but the failure below follows in that case.
        t.grids.routeRows.push_back(full);
    }
    if (soloi > 0) {
        if (view_.tableFailed)
            view_.tableFailed(G);
        platform::fail(kRouteTableFault);
    }
}

// ---- Single traverse

void TableChecks::Kiemtragoccanh(PlaneNetworkTables& t)
{
    // Checks the angle grid in its single traverse form: angle in column 1, distance in column 2,
    // point name in the last column but one, notes in the last. The rows are handed on as cell
    // texts and not as numbers, so corrections have to be written into the grid to reach the
    // result.
    const Grid G = Grid::Goc;
    GridModel& g = doc_.Gridgoc;
    begin(G);
    const int cols = g.columnCount();
    // Eight columns mean that vertical angle, instrument height and target height stand in columns
    // 3 to 5; the name is then column 6 and the notes column 7.
    const bool slope = cols == 8;
    const int nameCol = cols - 2;
    t.grids.traverseColumns = cols;
    t.grids.traverseRows.assign(1, QStringList());
    if (g.rowCount() >= 2 && !GridIsEmpty(g)) {
        for (int r = 1; r < g.rowCount(); ++r) {
            const QString As = Cleaned(g, 1, r), Ds = Cleaned(g, 2, r);
            const bool hasAngle = !As.isEmpty();
            const QString R = QString::number(r);
            // Tells whether the traverse goes on below this row. A zero angle or zero distance is
            // tolerated where no further angle follows.
            const bool nextHasAngle = r + 1 < g.rowCount() && !Cleaned(g, 1, r + 1).isEmpty();
            if (hasAngle) {
                double value = 0;
                bool read = number(As, &value);
                if (!read) {
                    if (ColumnCountDC(As) < 2)
                        fault(G, 1, r, QStringLiteral("Góc đo không đúng số thực"), QStringLiteral(" Cột 1, Góc đo không đúng số thực"));
                    else {
                        value = DocGocDMS(G, 1, r);
                        read = true;
                    }
                }
                // A zero angle skips the limits. It is a fault only inside the traverse, that is
                // after row 1 and with another angle in the next row; the first and last rows may
                // hold 0.
                if (read && value != 0) {
                    int d = 0, m = 0;
                    double s = 0;
                    QString packed;
                    NormalizePackedDms(value, &d, &m, &s, &packed);
                    if (d > 360)
                        fault(G, 1, r, QStringLiteral("Góc đo, phần độ lớn hơn 360"), QStringLiteral(" Cột 1, góc đo, phần độ lớn hơn 360"));
                    if (m > 60)
                        fault(G, 1, r, QStringLiteral("Góc đo, phần phút lớn hơn 60"), QStringLiteral(" Cột 1, góc đo, phần phút lớn hơn 60"));
                    if (s > 60)
                        fault(G, 1, r, QStringLiteral("Góc đo, phần giây lớn hơn 60"), QStringLiteral(" Cột 1, góc đo, phần giây lớn hơn 60"));
                    if (value < 0)
                        g.setCell(1, r, packed);
                } else if (read && r > 1 && r < g.rowCount() - 1 && nextHasAngle) {
                    const QString text = QStringLiteral("Đối với kiểu dữ liệu tuyến đơn, góc đo dòng: ") + R +
                                         QStringLiteral(", không nhận giá trị là 0");
                    fault(G, 1, r, text, QStringLiteral(" ") + text);
                }
            }
            if (!Ds.isEmpty()) {
                double D = 0;
                // The length is only checked here, and the cell text is what goes on. An empty
                // cell beside an angle is a fault even in the last row, where a typed 0 is
                // accepted.
                if (!number(Ds, &D))
                    fault(G, 2, r, QStringLiteral("Cạnh đo chiều dài không đúng số thực"),
                          QStringLiteral("  Cạnh đo dòng : ") + R + QStringLiteral(",  không đúng số thực"));
                else if (D > 30000)
                    fault(G, 2, r, QStringLiteral("Cạnh đo chiều dài quá lớn"),
                          QStringLiteral(" Cạnh đo dòng : ") + R + QStringLiteral(",  chiều dài quá lớn"));
                else if (D < 0)
                    fault(G, 2, r, QStringLiteral("Cạnh đo chiều dài < 0"),
                          QStringLiteral("  Cạnh đo dòng : ") + R + QStringLiteral(",  chiều dài cạnh <0"));
                else if (D == 0 && r < g.rowCount() - 1 && nextHasAngle)
                    fault(G, 2, r, QStringLiteral("Cạnh đo chiều dài = 0"),
                          QStringLiteral("  Cạnh đo dòng : ") + R + QStringLiteral(",  chiều dài cạnh = 0"));
            } else if (hasAngle) {
                fault(G, 2, r, QStringLiteral("Cạnh đo chưa nhập"), QStringLiteral(" Cạnh đo dòng : ") + R + QStringLiteral(",  Chưa nhập"));
            }
            const QString name = Cleaned(g, nameCol, r);
            if (!name.isEmpty())
                g.setCell(nameCol, r, AsciiUpper(g.cell(nameCol, r).trimmed()));
            else if (hasAngle)
                fault(G, nameCol, r, QStringLiteral("Tên điểm chưa nhập"),
                      QStringLiteral("  Tên điểm dòng: ") + R + QStringLiteral(", cột: ") + QString::number(cols - 1) +
                          QStringLiteral(", chưa nhập"));
            if (slope) {
                // Checks one slope column; an empty cell matters only in a row with an angle.
                // Column 3 may also be typed in separate parts, and DocGocDMS is then called only
                // to mark an unreadable one, as its result is not used.
                const auto read = [&](int c, const QString& what) {
                    const QString s = Cleaned(g, c, r);
                    const QString head = QStringLiteral("  ") + what + QStringLiteral(" dòng : ") + R +
                                         QStringLiteral(", cột: ") + QString::number(c);
                    double v = 0;
                    if (s.isEmpty()) {
                        if (hasAngle)
                            fault(G, c, r, what + QStringLiteral(" chưa nhập"), head + QStringLiteral(", chưa nhập"));
                    } else if (!number(s, &v)) {
                        if (c == 3 && ColumnCountDC(s) >= 2)
                            DocGocDMS(G, 3, r);
                        else
                            fault(G, c, r, what + QStringLiteral(" không đúng số thực"),
                                  head + QStringLiteral(", không đúng số thực"));
                    } else if (c != 3 && v > 100) {
                        // Millimetres become metres in the grid itself: 1650 is rewritten as 1.65.
                        // A second pass finds 1.65, which is not above 100, and leaves it alone.
                        g.setCell(c, r, platform::formatShortest(v / 1000));
                    }
                };
                read(3, QStringLiteral("Góc đứng"));
                read(4, QStringLiteral("Cao máy"));
                read(5, QStringLiteral("Cao gương"));
            }
            // Must come after the corrections above, since it copies the cells as they now stand.
            // Rows without an angle are checked but not handed on.
            if (hasAngle)
                t.grids.traverseRows.push_back(g.rowCells(r));
            // Tested at the end of the loop, so the first row with columns 1 to 3 empty has still
            // been checked before reading stops.
            if (Cleaned(g, 1, r).isEmpty() && Cleaned(g, 2, r).isEmpty() && Cleaned(g, 3, r).isEmpty())
                break;
        }
    }
    end(G, kTraverseTableFault);
}

} // namespace plane
