/*
 * Carries a stake-list route from the start points entered in a dialog to the written files and
 * the drawing. stakeRun stores the dialog's answers in StakeRun, lets the callback read the
 * stakes, and computes the centreline before the side or cross-section points, which start from
 * it. Within the centreline step the apexes are placed first, then the curve points that depend on
 * them, then each named stake. The placement functions leave their result in st.working, from
 * which addStakeLine fills StakeX, StakeY and the .tdt lines.
 */
#include "route/alignment/stake_run.h"

#include "route/alignment/side_points.h"

#include "common/a_string_list.h"
#include "common/list_text.h"
#include "common/names.h"
#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace route_alignment {

namespace {

const QString kCaption = QStringLiteral("Tính tọa độ trắc ngang");

RoutePoint u(const RoutePoint& from, real d, real a) { return PolarPointAt(from, d, a); }

bool rightTurn(const RouteApexEntry& e) { return e.TurnSide.trimmed().toUpper() == QLatin1String("P"); }

// The clockwise angle at apex j from its back leg to its forward leg.
real clockwiseTurn(const RouteApexEntry& e) { return rightTurn(e) ? 2 * kPi - e.VertexAngle : e.VertexAngle; }

QString f3(real v) { return platform::formatFixed(double(v), 3); }

QString withoutBlanks(QString s) { return s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')); }

// The end point's name of a route ending on its last arc: "TC" + the apex
// name without blanks and without a leading "D" (the apex keeps its name).
QString arcEndName(const QString& apexName)
{
    // "D 5" becomes "D5" and then "TC5". Only one leading D is removed, so "A5" gives "TCA5".
    QString n = withoutBlanks(apexName.trimmed());
    if (n.startsWith(QLatin1Char('D'), Qt::CaseInsensitive))
        n.remove(0, 1);
    return QStringLiteral("TC") + n;
}

// Needs at least one apex and the lengths and chainages from ComputeCurveElementsAndChainages.
// Each apex is placed from the one before it by distance and turn, beginning on the line through
// the two start points. The end points depend on where the first and last named stakes lie
// relative to the outer curves.
void buildApexes(StakeRun& run, const StakeList& stakes, aStringList& tdd)
{
    StakeListState& st = run.st;
    RouteApexTable& t = st.table;
    const int N = t.ApexCount();
    const StakeEntry &first = stakes[size_t(st.FirstNamedStake)], &last = stakes[size_t(st.LastNamedStake)];
    const real a = PlaneAzimuth(run.start1, run.start2);
    RouteApexEntry& A1 = Apex(t, 1);
    real d;
    QString startName;
    if (first.LT <= A1.TDChainage) {
        // MidChainage − CurveLength / 2 is where the curve begins; the straight up to there plus
        // one tangent length reaches the apex. With midpoint 500, length 200, tangent 105 and a
        // first stake at 100: 500 − 100 − 100 + 105 = 405.
        d = A1.MidChainage - first.LT - A1.CurveLength / 2 + A1.TangentLength;
        st.RouteStartChainage = first.LT;
        startName = first.Ten;
    } else {
        // The first stake lies past TD, so start1 is taken as one tangent length before the apex
        // and chainages count from TD. The point is named after the apex: "D1" gives "TD1".
        d = A1.TangentLength;
        st.RouteStartChainage = A1.TDChainage;
        startName = QStringLiteral("T") + withoutBlanks(A1.ApexName);
    }
    A1.Apex = u(run.start1, d, a);
    t.StartPoint = run.start1;
    t.StartName = startName;
    tdd.Add(startName + '\t' + f3(t.StartPoint.X) + '\t' + f3(t.StartPoint.Y));
    const auto apexLine = [&](const RouteApexEntry& e) {
        tdd.Add(e.ApexName + '\t' + f3(e.Apex.X) + '\t' + f3(e.Apex.Y) + '\t' + f3(e.Radius) + '\t' + f3(e.TransitionLength));
    };
    apexLine(A1);
    for (int j = 2; j <= N; ++j) {
        const RouteApexEntry& p = Apex(t, j - 1);
        RouteApexEntry& e = Apex(t, j);
        // The straight between the two curves plus both tangent lengths. Midpoints 500 and 900,
        // lengths 200 and 100, tangents 105 and 51 give a straight of 250 and dj = 406.
        const real dj = e.MidChainage - p.MidChainage - e.CurveLength / 2 - p.CurveLength / 2 + e.TangentLength + p.TangentLength;
        // The azimuth back along the arriving leg, turned clockwise, gives the leaving leg.
        // Heading north, the back azimuth is π; a left turn with vertex angle 2.5 gives π + 2.5 =
        // 5.64, which is 0.64 left of north. The earlier points must already be placed, hence the
        // ascending loop.
        const real b = PlaneAzimuth(p.Apex, PreviousPoint(t, j - 1)) + clockwiseTurn(p);
        e.Apex = u(p.Apex, dj, b);
        apexLine(e);
    }
    const RouteApexEntry& AN = Apex(t, N);
    const real aN = PlaneAzimuth(AN.Apex, PreviousPoint(t, N)) + clockwiseTurn(AN);
    QString endName;
    if (last.LT < AN.TCChainage) {
        t.EndPoint = u(AN.Apex, AN.TangentLength, aN);
        endName = arcEndName(AN.ApexName);
    } else {
        // With radius 0 the distance counts straight from the apex. Otherwise it is one tangent
        // length plus the way past NC: tangent 51, NC at 950 and a last stake at 1000 give 101.
        const real dN = AN.Radius == 0 ? last.LT - AN.MidChainage : AN.TangentLength + last.LT - AN.NCChainage;
        t.EndPoint = u(AN.Apex, dN, aN);
        endName = last.Ten;
    }
    t.EndName = endName;
    tdd.Add(endName + '\t' + f3(t.EndPoint.X) + '\t' + f3(t.EndPoint.Y));
}

// Step 6: the apexes of <base>.tdd by position from its first numeric line.
void apexesFromFile(StakeRun& run, const QString& tddFile)
{
    RouteApexTable& t = run.st.table;
    const int N = t.ApexCount();
    // The lines and their fields are views of the file's text; the points
    // the route takes (the first N + 2) keep their two numbers, the others
    // are counted.
    QString text;
    if (!LoadListText(tddFile, &text))
        throw platform::Failure(QStringLiteral("Không đọc được tệp: ") + tddFile);
    SetLogFileName(tddFile);
    const size_t wanted = size_t(N) + 2;
    std::vector<RoutePoint> numeric;
    numeric.reserve(wanted);
    qint64 count = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        QStringView f[3];
        bool okX = false, okY = false;
        RoutePoint p;
        // Fewer than three fields leave both flags false, so such a line is passed over just like
        // one whose second or third field is not a number.
        if (LineFieldViews(line, f, 3) >= 3) {
            p.X = platform::parseDouble(f[1], &okX);
            p.Y = platform::parseDouble(f[2], &okY);
        }
        if (!okX || !okY)
            return;
        ++count;
        if (numeric.size() < wanted)
            numeric.push_back(p);
    });
    const qint64 n = count;
    // A wrong count is reported either way, but only too few points stop the run. With N = 3 a
    // file of 7 points is announced as too long and its first 5 are used; one of 4 ends in the
    // exception below.
    if (n != N + 2) {
        platform::Dialogs::current().ask(kCaption, ApexCountMismatchText(tddFile, n > N + 2), platform::DialogButtons::Ok,
                                         platform::DialogIcon::Error);
        if (run.showApexFileInMemo)
            run.showApexFileInMemo(tddFile);
    }
    if (n < N + 2)
        throw platform::Failure(QStringLiteral("Tệp ") + tddFile + QStringLiteral(" thiếu tọa độ đỉnh: cần ")
                                + QString::number(N + 2) + QStringLiteral(" dòng tọa độ, có ") + QString::number(n));
    t.StartPoint = numeric[0];
    for (int j = 1; j <= N; ++j)
        Apex(t, j).Apex = numeric[size_t(j)];
    t.EndPoint = numeric[size_t(N) + 1];
}

void plotStakePoint(StakeRun& run, const StakeList& stakes, int s)
{
    if (!run.options.drawStakePoints || !run.doc || !run.stakeBlockLoaded)
        return;
    const StakeEntry& e = stakes[size_t(s)];
    drawing::InsertPointxBlock(*run.doc, QString::number(s), double(run.st.StakeX[size_t(s)]), double(run.st.StakeY[size_t(s)]),
                               double(e.H), run.settings.textHeight, 0, e.Ten, QStringLiteral("Pointx1"), 2);
}

// Makes st.working final for stake s, so it must be called before the next stake is placed. The
// arrays are filled first because plotStakePoint reads them. The grid index s is the number in the
// file, so numbers skip the unnamed rows.
void addStakeLine(StakeRun& run, const StakeList& stakes, int s, aStringList& tdt)
{
    StakeListState& st = run.st;
    st.StakeX[size_t(s)] = st.working.X;
    st.StakeY[size_t(s)] = st.working.Y;
    const StakeEntry& e = stakes[size_t(s)];
    tdt.Add(QString::number(s) + '\t' + f3(st.working.X) + '\t' + f3(st.working.Y) + '\t' + f3(e.H) + '\t' + e.Ten);
    plotStakePoint(run, stakes, s);
}

void save(const QStringList& list, const QString& file) { SaveRouteFile(list, file); }

} // namespace

QString ApexCountMismatchText(const QString& tddFile, bool more)
{
    return QStringLiteral("Tổng số đỉnh trong tệp: ") + tddFile
         + (more ? QStringLiteral(" Lớn hơn đường cong trong bảng đường cong")
                 : QStringLiteral(" Nhỏ hơn đường cong trong bảng đường cong"));
}

namespace {

// The points of the stretches both kinds of curve share.
RoutePoint beforeFirstCurve(const StakeListState& st, real c)
{
    const RouteApexTable& t = st.table;
    return u(t.StartPoint, c - st.RouteStartChainage, PlaneAzimuth(t.StartPoint, Apex(t, 1).Apex));
}

RoutePoint fromPreviousCurve(const RouteApexTable& t, int j, real c)
{
    const RouteApexEntry& p = Apex(t, j - 1);
    return u(p.NC, c - p.NCChainage, PlaneAzimuth(p.Apex, Apex(t, j).Apex));
}

RoutePoint onArc(const RouteApexEntry& e, real c)
{
    // With radius 0 there is no arc, and the next line would divide by zero; the apex itself is
    // the point.
    if (e.Radius == 0)
        return e.Apex;
    // Arc length from TD over the radius is the angle at the centre: 50 m on a radius of 200 is
    // 0.25 rad. Azimuths grow clockwise, so a right turn adds it and a left turn subtracts it.
    // Centre and TD must already be computed.
    const real phi = (c - e.TDChainage) / e.Radius, w0 = PlaneAzimuth(e.Centre, e.TD);
    return u(e.Centre, e.Radius, NormalizeRad(rightTurn(e) ? w0 + phi : w0 - phi));
}

RoutePoint afterCurve(const RouteApexTable& t, int j, real c)
{
    const RouteApexEntry& e = Apex(t, j);
    return u(e.NC, c - e.NCChainage, PlaneAzimuth(e.NC, NextPoint(t, j)));
}

} // namespace

// Sets st.working when the stake lies on a stretch this apex answers for and otherwise leaves it
// alone. Apex j covers the straight from the previous NC and its own arc; the last apex also
// covers the straight after it. At exactly the previous NC the later apex writes last, with
// distance 0 from that NC.
void StakePointAtCircularApex(StakeRun& run, const StakeList& stakes, int s, int j)
{
    StakeListState& st = run.st;
    const RouteApexTable& t = st.table;
    const RouteApexEntry& e = Apex(t, j);
    const int N = t.ApexCount();
    const real c = stakes[size_t(s)].LT;
    if (j == 1 && c < e.TDChainage)
        st.working = beforeFirstCurve(st, c);
    if (j >= 2 && Apex(t, j - 1).NCChainage <= c && c < e.TDChainage)
        st.working = fromPreviousCurve(t, j, c);
    if (e.TDChainage <= c && c <= e.TCChainage)
        st.working = onArc(e, c);
    if (j == N && c > e.TCChainage)
        st.working = afterCurve(t, j, c);
}

void StakePointAtTransitionApex(StakeRun& run, const StakeList& stakes, int s, int j)
{
    StakeListState& st = run.st;
    const RouteApexTable& t = st.table;
    const RouteApexEntry& e = Apex(t, j);
    const int N = t.ApexCount();
    const real c = stakes[size_t(s)].LT;
    const real R = e.Radius, L = e.TransitionLength;
    const bool right = rightTurn(e);
    if (j == 1 && c <= e.NDChainage)
        st.working = beforeFirstCurve(st, c);
    if (j >= 2 && Apex(t, j - 1).NCChainage <= c && c <= e.NDChainage)
        st.working = fromPreviousCurve(t, j, c);
    if (R != 0 && e.NDChainage < c && c < e.TDChainage) {
        // The clothoid is measured from ND with R · L as its constant. For R = 200 and L = 50, a
        // stake 20 m past ND lies about 20³ / (6 · 10000) = 0.133 m off the leg, towards the
        // inside of the turn.
        const ClothoidPoint q = ClothoidXY(c - e.NDChainage, R * L);
        const real aIn = PlaneAzimuth(PreviousPoint(t, j), e.Apex);
        const real n = right ? aIn + kPi / 2 : aIn - kPi / 2;
        st.working = u(u(e.ND, q.x, aIn), q.y, n);
    }
    if (e.TDChainage <= c && c <= e.TCChainage)
        st.working = onArc(e, c);
    if (R != 0 && e.TCChainage < c && c < e.NCChainage) {
        // The leaving clothoid is measured backwards from NC, so x runs from NC towards the apex
        // and the distance from the apex along the leg is TangentLength − x.
        const ClothoidPoint q = ClothoidXY(e.NCChainage - c, R * L);
        const real aOut = PlaneAzimuth(e.Apex, NextPoint(t, j));
        const real n = right ? aOut + kPi / 2 : aOut - kPi / 2;
        st.working = u(u(e.Apex, e.TangentLength - q.x, aOut), q.y, n);
    }
    // For j = 1 with more curves ahead this point is provisional: a later apex whose range holds c
    // overwrites it. That works only because the caller goes through the apexes in ascending
    // order.
    if ((j == 1 || j == N) && c >= e.NCChainage)
        st.working = afterCurve(t, j, c);
}

void ComputeCenterlineStakes(StakeRun& run, const QString& fileName, StakeList& stakes)
{
    StakeListState& st = run.st;
    RouteApexTable& t = st.table;
    FindNamedStakeRange(stakes, st);
    if (run.doc && run.options.drawStakePoints) {
        run.stakeBlockLoaded = run.doc->AddBlockFile(QDir(run.supportFolder).filePath(QStringLiteral("Pointx1.dwg"))) >= 0;
        run.doc->AddLayer(QStringLiteral("DiemTim"), 1, 1, 1);
        run.doc->SetCurLayerByName(QStringLiteral("DiemTim"));
        run.doc->SetCurColor(256);
    }
    // Fewer than two named stakes give no route: the function returns without an exception and
    // writes no file.
    if (st.FirstNamedStake < 1 || st.LastNamedStake <= st.FirstNamedStake)
        return;
    SetStakeArrayLength(st, int(stakes.size()) - 1);
    const int N = t.ApexCount();
    // The elements come before both checks, which rely on them, and the checks come before the
    // first save, so a refused route leaves the .tdd and .tdt files alone.
    for (int j = 1; j <= N; ++j)
        ComputeCurveElementsAndChainages(t, j);
    const QStringList open = NonClosingApexes(t);
    if (!open.isEmpty())
        throw platform::Failure(QStringLiteral("Không tính tọa độ cọc: đường cong tại đỉnh ") + open.join(QStringLiteral(", "))
                                + QStringLiteral(" không thể đóng cong Clothoid (K < 2L)"));
    const QString order = CheckStakeOrder(stakes, st);
    if (!order.isEmpty())
        throw platform::Failure(order);
    t.StartPoint = t.EndPoint = {};
    const QString base = StripFileExt(fileName);
    aStringList tdd, tdt;
    // Without curves the route is one line through the two start points, and each stake lies at
    // its chainage less that of the first: 130 with a first stake at 100 is 30 m out. No .tdd file
    // is written.
    if (N == 0) {
        const real a = PlaneAzimuth(run.start1, run.start2);
        const real c0 = stakes[size_t(st.FirstNamedStake)].LT;
        t.StartPoint = run.start1;
        t.EndPoint = u(run.start1, stakes[size_t(st.LastNamedStake)].LT - c0, a);
        t.StartName = stakes[size_t(st.FirstNamedStake)].Ten;
        t.EndName = stakes[size_t(st.LastNamedStake)].Ten;
        for (int s = st.FirstNamedStake; s <= st.LastNamedStake; ++s) {
            if (stakes[size_t(s)].Ten.isEmpty())
                continue;
            st.working = u(run.start1, stakes[size_t(s)].LT - c0, a);
            addStakeLine(run, stakes, s, tdt);
        }
    } else {
        // Also needed when the apexes come from the file, because it sets the names of the end
        // points and RouteStartChainage. Its coordinates are then replaced and the file is not
        // rewritten.
        buildApexes(run, stakes, tdd);
        const QString tddFile = base + QStringLiteral(".tdd");
        if (st.TakeApexesFromFile)
            apexesFromFile(run, tddFile);
        else
            save(tdd, tddFile);
        // Centres and main points depend on the final apex positions and are read by the stake
        // placement, so this loop stands between the two.
        for (int j = 1; j <= N; ++j) {
            ComputeCurveCentre(t, j);
            ComputeCurveMainPointsFromChainages(t, j);
        }
        for (int s = st.FirstNamedStake; s <= st.LastNamedStake; ++s) {
            if (stakes[size_t(s)].Ten.isEmpty())
                continue;
            for (int j = 1; j <= N; ++j) {
                if (Apex(t, j).TransitionLength == 0)
                    StakePointAtCircularApex(run, stakes, s, j);
                else
                    StakePointAtTransitionApex(run, stakes, s, j);
            }
            addStakeLine(run, stakes, s, tdt);
        }
        if (run.options.createDrawing && run.doc)
            DrawRouteCenterline(run.doc, t, run.settings, run.supportFolder, [&] { DrawApexTable(run); });
    }
    if (run.options.drawStakeNames && run.doc)
        DrawStakeNamesAndTicks(run, stakes);
    save(tdt, base + QStringLiteral(".tdt"));
}

// Uses StakeX and StakeY, so the stakes must be placed first. A block that fails to load drops
// only its own names or ticks.
void DrawStakeNamesAndTicks(StakeRun& run, const StakeList& stakes)
{
    StakeListState& st = run.st;
    platform::cad::CadDocument* doc = run.doc;
    if (!doc || st.FirstNamedStake < 1 || st.LastNamedStake <= st.FirstNamedStake)
        return;
    const QDir support(run.supportFolder);
    const bool timT = doc->AddBlockFile(support.filePath(QStringLiteral("TimT.dwg"))) >= 0;
    const bool timP = doc->AddBlockFile(support.filePath(QStringLiteral("TimP.dwg"))) >= 0;
    const int tick = doc->AddBlockFile(support.filePath(QStringLiteral("gachtim.dwg")));
    doc->AddLayer(QStringLiteral("Tencoc"), 1, 1, 1);
    doc->AddLayer(QStringLiteral("Gachtim"), 6, 1, 1);
    const double h = run.settings.textHeight;
    for (int s = st.FirstNamedStake; s <= st.LastNamedStake; ++s) {
        const StakeEntry& e = stakes[size_t(s)];
        if (e.Ten.isEmpty())
            continue;
        ElementOf el;
        if (!ClassifyStake(st, e.LT, &el))
            continue;
        const RoutePoint P{st.StakeX[size_t(s)], st.StakeY[size_t(s)]};
        const RoutePoint left = ComputeSideNamePoint(st, stakes, el, RouteSide::Left, s, run.settings.stakeNameDistance);
        const RoutePoint right = ComputeSideNamePoint(st, stakes, el, RouteSide::Right, s, run.settings.stakeNameDistance);
        // The grid index decides the side: stake 3 gets its name on the left, stake 4 on the
        // right.
        const bool odd = s % 2 == 1;
        const RoutePoint& at = odd ? left : right;
        if (odd ? timT : timP) {
            doc->SetCurLayerByName(QStringLiteral("Tencoc"));
            doc->SetCurColor(256);
            drawing::InsertDescBlock(*doc, odd ? QStringLiteral("TimT") : QStringLiteral("TimP"), e.Ten, double(at.X),
                                     double(at.Y), h, -double(PlaneAzimuth(P, at)));
        }
        if (tick >= 0) {
            doc->SetCurLayerByName(QStringLiteral("Gachtim"));
            doc->SetCurColor(256);
            // The easting Y goes first, as the drawing's horizontal coordinate. Azimuths grow
            // clockwise, so the rotation is negated, here in degrees: on a route heading north the
            // right side is at π / 2, giving −90. InsertDescBlock above is given radians.
            doc->AddInsBlock(tick, double(P.Y), double(P.X), 0, h / 2, -double(PlaneAzimuth(P, right)) * 180 / M_PI);
        }
    }
}

} // namespace route_alignment

namespace route_alignment {

namespace {

// Rows are 1 and 2, columns 2 for X and 3 for Y, hence the offsets into names: row 2, column 3
// picks names[1][1].
real startCell(const StakeRunDialog& d, int row, int column)
{
    static const char* const names[2][2] = {{"Tọa độ X điểm đầu 1", "Tọa độ Y điểm đầu 1"},
                                            {"Tọa độ X điểm đầu 2", "Tọa độ Y điểm đầu 2"}};
    const QString text = d.startPointText(row, column);
    bool ok = false;
    const double v = platform::parseDouble(text, &ok);
    if (!ok)
        throw platform::Failure(QString::fromUtf8(names[row - 1][column - 2]) + QStringLiteral(" không đúng số thực"));
    return v;
}

QString dauText(const StakeRunDialog& d)
{
    return d.startPointText(1, 2) + '\t' + d.startPointText(1, 3) + QStringLiteral("\r\n") + d.startPointText(2, 2) + '\t'
         + d.startPointText(2, 3) + QStringLiteral("\r\n");
}

void writeDau(const StakeRunDialog& d, const QString& dau)
{
    aStringList list;
    list.SetText(dauText(d));
    try {
        save(list, dau);
    } catch (const std::exception&) {
        throw platform::Failure(QStringLiteral("Không ghi được tọa độ hai điểm đầu vào tệp tin: \"") + dau + QStringLiteral("\""));
    }
}

void stakeRun(StakeRun& run, const QString& fileName, StakeList& stakes, StakeRunDialog& dialog,
              const std::function<void(StakeRun&, StakeList&)>& readStakes, bool twoSide)
{
    const QString base = StripFileExt(fileName);
    const QString dau = base + QStringLiteral(".dau"), tdd = base + QStringLiteral(".tdd"), xyh = base + QStringLiteral(".xyh");
    run.st.InputErrorFlag = false;
    run.st.TakeApexesFromFile = false;
    run.kind = twoSide ? StakeProjectKind::TwoSide : StakeProjectKind::CrossSection;
    const bool hadDau = QFileInfo::exists(dau);
    QString loaded;
    if (hadDau) {
        dialog.loadStartPoints(dau);
        // Taken back from the dialog rather than from the file, so a difference in number format
        // alone does not count as an edit.
        loaded = dauText(dialog);
    }
    const bool edges = !twoSide && (QFileInfo(fileName).suffix().toUpper() == QLatin1String("DCFX")
                                    || QFileInfo::exists(base + QStringLiteral(".dcf")));
    dialog.prepare(QFileInfo::exists(xyh), twoSide || QFileInfo::exists(tdd), edges);
    if (!dialog.exec())
        platform::abandon();
    run.start1 = {startCell(dialog, 1, 2), startCell(dialog, 1, 3)};
    run.start2 = {startCell(dialog, 2, 2), startCell(dialog, 2, 3)};
    // A missing file is written without asking, a changed one only after Yes. After No the run
    // still uses the entered points, since start1 and start2 are already set.
    if (!hadDau)
        writeDau(dialog, dau);
    else if (dauText(dialog) != loaded
             && platform::Dialogs::current().ask(kCaption,
                                                 QStringLiteral("Tọa độ hai điểm đầu đã thay đổi, ghi lại vào tệp tin: \"") + dau
                                                     + QStringLiteral("\"?"),
                                                 platform::DialogButtons::YesNo, platform::DialogIcon::Question)
                    == platform::DialogAnswer::Yes)
        writeDau(dialog, dau);
    run.settings = dialog.settings();
    run.options = dialog.options();
    // The option alone is not enough: when the file is missing, the apexes are computed and the
    // file is written instead.
    run.st.TakeApexesFromFile = run.options.apexesFromFile && QFileInfo::exists(tdd);
    // Comes after settings and options are stored in run, so the callback can use them. Without a
    // callback the stakes are used as passed in.
    if (readStakes)
        readStakes(run, stakes);
    ComputeCenterlineStakes(run, fileName, stakes);
    if (run.options.insertControlPoints)
        DrawControlPointTable(run, xyh);
    if (twoSide)
        WriteOffsetStakeFile(run, fileName, stakes);
    else
        ComputeSectionPointCoordinates(run, fileName, stakes);
}

} // namespace

void ComputeTwoSideStakes(StakeRun& run, const QString& fileName, StakeList& stakes, StakeRunDialog& dialog,
                          const std::function<void(StakeRun&, StakeList&)>& readStakes)
{
    stakeRun(run, fileName, stakes, dialog, readStakes, true);
}

void ComputeCrossSectionStakes(StakeRun& run, const QString& fileName, StakeList& stakes, StakeRunDialog& dialog,
                               const std::function<void(StakeRun&, StakeList&)>& readStakes)
{
    stakeRun(run, fileName, stakes, dialog, readStakes, false);
}

} // namespace route_alignment
