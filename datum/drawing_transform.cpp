/*
 * Converts the plane coordinates of a drawing from one coordinate system to another, with X as the
 * northing and Y as the easting. ReadTransformSettings checks the form's choices and reduces them
 * to a case code with ellipsoids, scales, datum shifts and limits; PrepareDrawingWalk then adds
 * what depends on the drawing's extents. DrawingPointTransform takes that result and sends each
 * point down the path of its case code. Paths between HN72 and another system pass through a local
 * fit on nearby common points, which CommonPointIndex finds through a grid. The common points are
 * held by pointer, so their list must outlive the settings and the index.
 */
#include "datum/drawing_transform.h"

#include "datum/parameter_sets.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/archive/archive.h"
#include "platform/cad/entity.h"
#include "platform/core/app_paths.h"
#include "platform/core/settings.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace datum {

namespace {

constexpr double kMeridian105 = 1.83259571459405;  // 105 degrees, as the common points use it
constexpr double kFitReuse = 2500.0;               // metres
constexpr int kFewestCommonPoints = 8;

// Relies on the four national systems having consecutive numbers, with the construction system
// outside that range. Only national systems get a meridian and an ellipsoid of their own.
bool national(int system) { return system >= kDrawVN2000 && system <= kDrawUTM1975; }

// VN2000 and WGS-84 both take the default branch: they share an ellipsoid and differ by the datum
// shift alone.
Ellipsoid ellipsoidOf(int system)
{
    switch (system) {
    case kDrawHN72: return kKrasovsky;
    case kDrawUTM1975: return kEverest1830;
    default: return kWgs84;
    }
}

// HN72 has one scale whatever the zone. For the others zone 1 means six degrees and any other
// value three.
double scaleOf(int system, int zone)
{
    if (system == kDrawHN72)
        return kScaleHN72;
    return zone == 1 ? kScale6DegreeZone : kScale3DegreeZone;
}

QString systemTag(int system)
{
    switch (system) {
    case kDrawVN2000: return QStringLiteral("_VN2000_");
    case kDrawWGS84: return QStringLiteral("_WGS84_");
    case kDrawHN72: return QStringLiteral("_HN72_");
    case kDrawUTM1975: return QStringLiteral("_UTM_");
    default: return {};
    }
}

// Plane to geodetic (radians) and back, height offset 0.
void inv(const Ellipsoid& e, double L0, double k, double X, double Y, double& B, double& L)
{
    // XYtoBL gives degrees while BLtoXY takes radians, so the conversion belongs here. Every B and
    // L passed between the helpers below is in radians.
    double Bd, Ld;
    XYtoBL(e.a, e.e2(), X, Y, L0, k, 0.0, Bd, Ld);
    B = Bd * kRadiansPerDegree;
    L = Ld * kRadiansPerDegree;
}
void fwd(const Ellipsoid& e, double L0, double k, double B, double L, double& X, double& Y)
{
    BLtoXY(e.a, e.e2(), B, L, L0, k, 0.0, X, Y);
}

// A plane point of one meridian and scale on another of the same ellipsoid;
// the same meridian and scale leave it exactly as it is (no round trip), so
// the fit's 2500 m rule measures the drawing's own distances.
void rezone(const Ellipsoid& e, double L0, double k0, double L1, double k1, double X0, double Y0, double& X1, double& Y1)
{
    // The tolerance is needed because a meridian computed from typed degrees differs from
    // kMeridian105 in the last digits, by about 4e-15 for 105 degrees. The scales are compared
    // exactly, since both come from the same constants.
    if (std::fabs(L0 - L1) < 1e-12 && k0 == k1) {
        X1 = X0, Y1 = Y0;
        return;
    }
    double B, L;
    inv(e, L0, k0, X0, Y0, B, L);
    fwd(e, L1, k1, B, L, X1, Y1);
}

TConversionSettings chainSettings(const Ellipsoid& from, const Ellipsoid& to, const TThamso7& s1, const TThamso7& s2)
{
    TConversionSettings s;
    s.setOld(from);
    s.setNew(to);
    s.Thamso7 = s1;
    s.Thamso7Step2 = s2;
    return s;
}

// The ellipsoids the datum step of a code works between.
TConversionSettings chainOf(const TDrawingTransform& t)
{
    // In these cases the old or new system is HN72, whose ellipsoid is not the one the shift works
    // on. The fit handles HN72 to VN2000, so the shift starts or ends at VN2000, on the WGS-84
    // ellipsoid. Using t.oldEllipsoid or t.newEllipsoid here would bring in Krasovsky.
    switch (t.CaseCode) {
    case 12:
    case 21: return chainSettings(kWgs84, kWgs84, t.Thamso7, t.Thamso7Step2);
    case 23: return chainSettings(kWgs84, kEverest1830, t.Thamso7, t.Thamso7Step2);
    case 32: return chainSettings(kEverest1830, kWgs84, t.Thamso7, t.Thamso7Step2);
    default: return chainSettings(t.oldEllipsoid, t.newEllipsoid, t.Thamso7, t.Thamso7Step2);
    }
}

// A meridian as a name's digits: degrees, then minutes in two digits (105
// and 45 give "10545"); minutes with a fraction keep it ("10530.5").
QString meridianDigits(qint64 degrees, double minutes)
{
    // Padding keeps names distinct in length and value: 107 degrees 5 minutes gives "10705", not
    // "1075". The range test also keeps int() away from values it could not hold.
    const bool whole = minutes == std::floor(minutes) && minutes >= 0 && minutes < 100;
    return QString::number(degrees) +
           (whole ? QString::number(int(minutes)).rightJustified(2, u'0') : platform::formatGeneral(minutes));
}

QString meridianText(qint64 degrees, double minutes)
{
    const bool whole = minutes == std::floor(minutes) && minutes >= 0 && minutes < 100;
    return QString::number(degrees) + QStringLiteral("°") +
           (whole ? QString::number(int(minutes)).rightJustified(2, u'0') : platform::formatGeneral(minutes)) + u'\'';
}

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    // Text that parses to infinity or NaN is refused too, so no such value reaches the meridians,
    // heights or origin.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QStringList CommonPointArchivePlaces()
{
    return {QDir(platform::dataFolder()).filePath(kCommonPointArchive),
            QDir(platform::programFolder()).filePath(kCommonPointArchive)};
}

CommonPointList ReadCommonPointArchive()
{
    // The first place wins as soon as its file exists: if that file cannot be read, the second
    // place is not tried. A failure gives an empty list, which ReadTransformSettings later reports
    // as too few points when the case needs them.
    const QStringList places = CommonPointArchivePlaces();
    QString path = places[0];
    if (!QFileInfo::exists(path))
        path = places[1];
    try {
        if (QFileInfo::exists(path))
            return LoadFileDATA(
                platform::ZipArchive(path, platform::Settings().text(platform::settings::GeodataPassword).toUtf8()));
    } catch (const platform::Failure&) {
    }
    return {};
}

const QStringList& drawingSystemNames()
{
    // TransformSystemsText looks names up by system number, so the order here must follow the
    // system constants.
    static const QStringList names{QStringLiteral("Hệ tọa độ VN2000"), QStringLiteral("Hệ tọa độ WGS-84"),
                                   QStringLiteral("Hệ tọa độ HN72"), QStringLiteral("UTM trước 1975"),
                                   QStringLiteral("Hệ tọa độ công trình")};
    return names;
}

// True for the codes with HN72 on exactly one side. HN72 to HN72 is code 0, a change of meridian
// that needs no fit.
bool TDrawingTransform::usesCommonPoints() const
{
    switch (CaseCode) {
    case 2: case 20: case 12: case 21: case 23: case 32: return true;
    default: return false;
    }
}

std::optional<QString> ReadTransformSettings(const TTransformControls& c, const platform::cad::Box* extents,
                                             const CommonPointList* commonPoints, TDrawingTransform& t)
{
    // Returns a message to show, or nullopt when the settings are usable. The result is reset
    // first, so nothing survives from an earlier call, and after a message it may be only partly
    // filled.
    t = TDrawingTransform{};
    const int oldS = c.CBoxHetoadocu, newS = c.CBoxHetoadomoi;
    if (oldS < kDrawVN2000 || oldS > kDrawConstruction || newS < kDrawVN2000 || newS > kDrawConstruction)
        return QStringLiteral("Chưa chọn hệ tọa độ cũ và hệ tọa độ mới");
    t.oldSystem = oldS;
    t.newSystem = newS;
    t.commonPoints = commonPoints;

    // Limits.
    if (c.RGRgioihantc == 1) {
        // Limits from the drawing get a margin of 1 on each side, so points on the edge of the
        // extents still count as inside. With invalid extents the defaults of TDrawingTransform
        // stay.
        if (extents && extents->valid()) {
            t.LimitTop = extents->maxY + 1;
            t.LimitRight = extents->maxX + 1;
            t.LimitLeft = extents->minX - 1;
        }
    } else if (oldS == kDrawHN72) {
        // Each left and right pair lies evenly about the false easting of 500000; here it is
        // 500000 plus or minus 334118.
        t.LimitTop = 10002138, t.LimitRight = 834118, t.LimitLeft = 165882;
    } else if (c.RGMuichieucu == 1) {
        t.LimitTop = 9997965, t.LimitRight = 833979, t.LimitLeft = 166021;
    } else {
        t.LimitTop = 10000966, t.LimitRight = 666982, t.LimitLeft = 333018;
    }

    // Meridians: whole degrees and real minutes, each box a number.
    auto meridian = [](const QString& dText, const QString& mText, const QString& side, qint64& degrees,
                       double& minutes) -> std::variant<double, QString> {
        bool okD = false;
        const qint64 d = platform::parseInt(dText.trimmed(), &okD);
        const std::optional<double> m = number(mText);
        if (!okD || !m)
            return QStringLiteral("Kinh tuyến trục của hệ tọa độ %1 không phải là số: \"%2\" độ \"%3\" phút")
                .arg(side, dText.trimmed(), mText.trimmed());
        degrees = d;
        minutes = *m;
        // Degrees and minutes are joined before going to radians: 105 and 45 give 105.75 degrees,
        // about 1.845686. The degrees and minutes are also kept as typed, for the file name and
        // the description.
        return (double(d) + *m / 60.0) * kPi / 180.0;
    };
    const bool oldNational = national(oldS), newNational = national(newS);
    t.oldZone = c.RGMuichieucu;
    t.newZone = c.RGMuichieumoi;
    if (oldNational) {
        auto v = meridian(c.EDocu, c.EPhutcu, QStringLiteral("cũ"), t.oldDegrees, t.oldMinutes);
        if (auto* e = std::get_if<QString>(&v))
            return *e;
        t.L0 = std::get<double>(v);
    }
    if (newNational) {
        auto v = meridian(c.EDomoi, c.EPhutmoi, QStringLiteral("mới"), t.newDegrees, t.newMinutes);
        if (auto* e = std::get_if<QString>(&v))
            return *e;
        t.L01 = std::get<double>(v);
    }
    // Set for both sides even when one is the construction system, which has no scale of its own;
    // case 34 below replaces the old one.
    t.Heso = scaleOf(oldS, c.RGMuichieucu);
    t.Heso1 = scaleOf(newS, c.RGMuichieumoi);
    if (oldNational)
        t.oldEllipsoid = ellipsoidOf(oldS);
    if (newNational)
        t.newEllipsoid = ellipsoidOf(newS);

    auto height = [](const QString& text, const QString& side) -> std::variant<double, QString> {
        const std::optional<double> h = number(text);
        if (!h)
            return QStringLiteral("Độ cao mặt chiếu HQC của hệ tọa độ %1 không phải là số: \"%2\"").arg(side, text.trimmed());
        return *h;
    };

    // Case code and datum shifts.
    const TThamso7 none{};
    const TThamso7 vnToW = vn2000ToWgs84(Vn2000Set::QD05_2007), wToVn = wgs84ToVn2000(Vn2000Set::QD05_2007);
    const TThamso7 uToW = utm75ToWgs84(), wToU = wgs84ToUtm75();
    auto pair = [&](int a, int b) { return oldS == a && newS == b; };
    // The same system on both sides changes only meridian, zone and scale, so no datum shift is
    // applied. The construction system is excluded because it has its own case, 33.
    if (oldS == newS && oldNational) {
        t.Thamso7 = none;
        t.CaseCode = 0;
    } else if (pair(kDrawVN2000, kDrawWGS84)) {
        t.Thamso7 = vnToW, t.CaseCode = 1;
    } else if (pair(kDrawWGS84, kDrawVN2000)) {
        t.Thamso7 = wToVn, t.CaseCode = 1;
    } else if (pair(kDrawWGS84, kDrawUTM1975)) {
        t.Thamso7 = wToU, t.CaseCode = 1;
    } else if (pair(kDrawUTM1975, kDrawWGS84)) {
        t.Thamso7 = uToW, t.CaseCode = 1;
    } else if (pair(kDrawVN2000, kDrawUTM1975)) {
        // No direct set is used between VN2000 and UTM 1975: the first step goes to WGS-84 and the
        // second leaves it.
        t.TwoStep = true, t.Thamso7 = vnToW, t.Thamso7Step2 = wToU, t.CaseCode = 1;
    } else if (pair(kDrawUTM1975, kDrawVN2000)) {
        t.TwoStep = true, t.Thamso7 = uToW, t.Thamso7Step2 = wToVn, t.CaseCode = 1;
    } else if (pair(kDrawVN2000, kDrawHN72)) {
        // No datum shift between VN2000 and HN72: the local fit on common points does the whole
        // change of datum.
        t.Thamso7 = none, t.CaseCode = 2;
    } else if (pair(kDrawHN72, kDrawVN2000)) {
        t.Thamso7 = none, t.CaseCode = 20;
    } else if (pair(kDrawWGS84, kDrawHN72)) {
        // The shift here reaches VN2000, not HN72; the fit covers the rest. Case 21 is the mirror,
        // with the fit first and the shift after it.
        t.Thamso7 = wToVn, t.CaseCode = 12;
    } else if (pair(kDrawHN72, kDrawWGS84)) {
        t.Thamso7 = vnToW, t.CaseCode = 21;
    } else if (pair(kDrawHN72, kDrawUTM1975)) {
        t.TwoStep = true, t.Thamso7 = vnToW, t.Thamso7Step2 = wToU, t.CaseCode = 23;
    } else if (pair(kDrawUTM1975, kDrawHN72)) {
        t.TwoStep = true, t.Thamso7 = uToW, t.Thamso7Step2 = wToVn, t.CaseCode = 32;
    } else if (oldS == kDrawConstruction && newS == kDrawConstruction) {
        auto ho = height(c.EHC, QStringLiteral("cũ")), hn = height(c.EHCmoi, QStringLiteral("mới"));
        if (auto* e = std::get_if<QString>(&ho))
            return *e;
        if (auto* e = std::get_if<QString>(&hn))
            return *e;
        t.HqcOld = std::get<double>(ho), t.HqcNew = std::get<double>(hn);
        t.oldEllipsoid = t.newEllipsoid = kWgs84;
        t.CaseCode = 33;
    } else if (oldS == kDrawConstruction) {
        auto ho = height(c.EHC, QStringLiteral("cũ"));
        if (auto* e = std::get_if<QString>(&ho))
            return *e;
        // The national side stands at height 0 and lends the construction side its ellipsoid and
        // scale, because construction() reads both from the old side's fields. Case 35 needs no
        // scale copied, as its old side is already the national one.
        t.HqcOld = std::get<double>(ho), t.HqcNew = 0;
        t.oldEllipsoid = t.newEllipsoid;
        t.Heso = t.Heso1;
        t.CaseCode = 34;
    } else {
        auto hn = height(c.EHCmoi, QStringLiteral("mới"));
        if (auto* e = std::get_if<QString>(&hn))
            return *e;
        t.HqcNew = std::get<double>(hn), t.HqcOld = 0;
        t.newEllipsoid = t.oldEllipsoid;
        t.CaseCode = 35;
    }
    // Converted once, after every branch has chosen its sets. chainOf passes them on unchanged, so
    // a second conversion would spoil them.
    t.Thamso7 = toRadians(t.Thamso7);
    t.Thamso7Step2 = toRadians(t.Thamso7Step2);

    // The new file name's suffix: the new system and the meridian the run
    // uses (105 and 0 typed give "10500", as 105 and 00 do).
    const QString dm = meridianDigits(t.newDegrees, t.newMinutes);
    // Tested before the equal systems, because construction to construction is also equal but has
    // no meridian to name. For 105 degrees 45 minutes the others give "_10545.dxf" within one
    // system and "_VN2000_10545.dxf" into VN2000.
    if (newS == kDrawConstruction)
        t.OutputSuffix = QStringLiteral("_CT.dxf");
    else if (newS == oldS)
        t.OutputSuffix = QStringLiteral("_") + dm + QStringLiteral(".dxf");
    else
        t.OutputSuffix = systemTag(newS) + dm + QStringLiteral(".dxf");

    // An HN72 case needs the national common points: without at least 8 the
    // local fit is not determined.
    if (t.usesCommonPoints() && (!commonPoints || int(commonPoints->size()) < kFewestCommonPoints))
    {
        const QStringList places = CommonPointArchivePlaces();
        return QStringLiteral("Không đọc được đủ điểm trùng VN2000-HN72 (cần ít nhất 8 điểm, có %1 điểm): "
                              "không tính chuyển được bản vẽ giữa HN72 và hệ khác. Các điểm trùng lấy từ tệp \"%2\", "
                              "tìm tại \"%3\", sau đó tại \"%4\"")
            .arg(commonPoints ? int(commonPoints->size()) : 0)
            .arg(kCommonPointArchive, QDir::toNativeSeparators(places[0]), QDir::toNativeSeparators(places[1]));
    }
    return std::nullopt;
}

QString TransformSystemsText(const TDrawingTransform& t)
{
    const auto side = [&](int system, qint64 degrees, double minutes, int zone, double height) {
        QString s = drawingSystemNames().value(system);
        if (national(system)) {
            s += QStringLiteral(", kinh tuyến trục ") + meridianText(degrees, minutes);
            if (system != kDrawHN72)
                s += zone == 1 ? QStringLiteral(", múi 6°") : QStringLiteral(", múi 3°");
        } else if (system == kDrawConstruction) {
            s += QStringLiteral(", HQC = ") + platform::formatGeneral(height) + QStringLiteral(" m");
        }
        return s;
    };
    return side(t.oldSystem, t.oldDegrees, t.oldMinutes, t.oldZone, t.HqcOld) + QStringLiteral(" → ") +
           side(t.newSystem, t.newDegrees, t.newMinutes, t.newZone, t.HqcNew);
}

void PrepareDrawingWalk(const TTransformControls& c, const platform::cad::Box& extents, TDrawingTransform& t)
{
    // Call after ReadTransformSettings, which resets the limits and origin written here.
    // Construction coordinates need not lie in a zone's range, so the limits are widened to hold
    // the whole drawing and are never narrowed.
    const bool valid = extents.valid();
    if (t.oldSystem == kDrawConstruction && valid) {
        t.LimitLeft = std::min(t.LimitLeft, extents.minX);
        t.LimitRight = std::max(t.LimitRight, extents.maxX);
        t.LimitTop = std::max(t.LimitTop, extents.maxY);
    }
    switch (c.RGroupTrongtamHct) {
    case 0:
        t.OriginX = 0, t.OriginY = 500000;
        break;
    case 2:
        // Text that is not a number falls back to the origin of choice 0, each coordinate on its
        // own.
        t.OriginX = number(c.EditTTX).value_or(0);
        t.OriginY = number(c.EditTTY).value_or(500000);
        break;
    default:
        if (valid) {
            // The drawing's y is the northing X here, so the axes swap: extents with y from 1000
            // to 3000 give OriginX 2000. Invalid extents leave the origin as it was.
            t.OriginX = (extents.maxY + extents.minY) / 2;
            t.OriginY = (extents.maxX + extents.minX) / 2;
        }
        break;
    }
}

// ---------------------------------------------------------------- common-point index

CommonPointIndex::CommonPointIndex(const CommonPointList& points, bool fromVn2000)
    : points_(&points), fromVn2000_(fromVn2000)
{
    // An empty list leaves cells_ empty, which nearest() takes as the sign to use linear().
    if (points.empty())
        return;
    double maxX = -1e300, maxY = -1e300;
    minX_ = minY_ = 1e300;
    for (const TDiemGoc& p : points) {
        const double x = fromVn2000 ? p.X2 : p.X7, y = fromVn2000 ? p.Y2 : p.Y7;
        minX_ = std::min(minX_, x), minY_ = std::min(minY_, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    if (!std::isfinite(minX_) || !std::isfinite(maxX) || !std::isfinite(minY_) || !std::isfinite(maxY))
        return;  // the linear choice then
    // About four points a cell on average, at least 1 km.
    const double area = std::max(1.0, (maxX - minX_) * (maxY - minY_));
    // For example, 100 points over 100 by 100 km give cells of 20 km and a grid of 6 by 6.
    cell_ = std::max(1000.0, std::sqrt(area * 4.0 / double(points.size())));
    cols_ = std::min(4096, int((maxX - minX_) / cell_) + 1);
    rows_ = std::min(4096, int((maxY - minY_) / cell_) + 1);
    // When the 4096 cap cuts the grid, cells grow until the capped count spans all points again.
    // The small factor keeps the farthest point from landing just past the last cell.
    cell_ = std::max(cell_, std::max((maxX - minX_) / cols_, (maxY - minY_) / rows_) * 1.000001);
    cells_.assign(size_t(cols_) * size_t(rows_), {});
    for (size_t i = 0; i < points.size(); ++i) {
        const TDiemGoc& p = points[i];
        const double x = fromVn2000 ? p.X2 : p.X7, y = fromVn2000 ? p.Y2 : p.Y7;
        const int cx = std::clamp(int((x - minX_) / cell_), 0, cols_ - 1);
        const int cy = std::clamp(int((y - minY_) / cell_), 0, rows_ - 1);
        // Cells are stored column by column; addCell in nearest() must use the same formula.
        cells_[size_t(cx) * size_t(rows_) + size_t(cy)].push_back(int(i));
    }
}

std::vector<int> CommonPointIndex::linear(double X, double Y) const
{
    std::vector<int> out;
    if (!points_)
        return out;
    std::vector<std::pair<double, int>> all;
    all.reserve(points_->size());
    for (size_t i = 0; i < points_->size(); ++i) {
        const TDiemGoc& p = (*points_)[i];
        const double d = fromVn2000_ ? std::hypot(p.X2 - X, p.Y2 - Y) : std::hypot(p.X7 - X, p.Y7 - Y);
        if (d < 2400000.0)
            all.push_back({d, int(i)});
    }
    // Pairs sort by distance and then by index, so equal distances have a fixed order. Of points
    // sharing a name, only the nearest is taken. The result may hold fewer than eight.
    std::sort(all.begin(), all.end());
    QSet<QString> names;
    for (const auto& [d, i] : all) {
        if (names.contains((*points_)[size_t(i)].Ten))
            continue;
        names.insert((*points_)[size_t(i)].Ten);
        out.push_back(i);
        if (out.size() == 8)
            break;
    }
    return out;
}

std::vector<int> CommonPointIndex::nearest(double X, double Y) const
{
    if (!points_ || cells_.empty() || !std::isfinite(X) || !std::isfinite(Y))
        return linear(X, Y);
    const CommonPointList& pts = *points_;
    // Cells of the query and the ring around it; all points within r cells of
    // the query's cell are at least r * cell_ away from those outside.
    const double fx = (X - minX_) / cell_, fy = (Y - minY_) / cell_;
    // Checked before the conversion to int, and it also bounds the number of rings walked for a
    // query far from the grid.
    if (std::fabs(fx) > 1e6 || std::fabs(fy) > 1e6)
        return linear(X, Y);
    const int qx = int(std::floor(fx)), qy = int(std::floor(fy));
    std::vector<std::pair<double, int>> found;
    const int maxRing = std::max(cols_, rows_) + std::max(std::abs(qx), std::abs(qy)) + 1;
    auto addCell = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= cols_ || cy >= rows_)
            return;
        for (int i : cells_[size_t(cx) * size_t(rows_) + size_t(cy)]) {
            const TDiemGoc& p = pts[size_t(i)];
            const double d = fromVn2000_ ? std::hypot(p.X2 - X, p.Y2 - Y) : std::hypot(p.X7 - X, p.Y7 - Y);
            found.push_back({d, i});
        }
    };
    for (int r = 0; r <= maxRing; ++r) {
        if (r == 0) {
            addCell(qx, qy);
        } else {
            for (int cx = qx - r; cx <= qx + r; ++cx) {
                addCell(cx, qy - r);
                addCell(cx, qy + r);
            }
            // The rows above already include the corners, so the columns stop one cell short and
            // no cell is added twice.
            for (int cy = qy - r + 1; cy <= qy + r - 1; ++cy) {
                addCell(qx - r, cy);
                addCell(qx + r, cy);
            }
        }
        // Inside a query cell outside the grid the guarantee counts from the grid's edge.
        const double reach = double(r) * cell_;
        std::sort(found.begin(), found.end());
        std::vector<int> out;
        QSet<QString> names;
        bool complete = false;
        for (const auto& [d, i] : found) {
            if (d >= reach || d >= 2400000.0)
                break;
            if (names.contains(pts[size_t(i)].Ten))
                continue;
            names.insert(pts[size_t(i)].Ten);
            out.push_back(i);
            if (out.size() == 8) {
                complete = true;
                break;
            }
        }
        if (complete)
            return out;
        // Points from this distance on are refused anyway, so further rings cannot help. The
        // fallback below returns the short list when there are fewer than eight names in range.
        if (reach >= 2400000.0)
            break;
    }
    return linear(X, Y);
}

void GetDiemTrungIndexed(TLocalFit& f, const CommonPointList& points, const CommonPointIndex& index, double X, double Y,
                         const QString& ma)
{
    // The old fit is cleared before the checks, so an empty list or an unknown direction leaves an
    // empty fit rather than the previous one.
    f.fit = TPlaneFit{};
    f.chosenNames.clear();
    const bool fromVn2000 = ma == kVN2000toHN72;
    if (points.empty() || (!fromVn2000 && ma != kHN72toVN2000))
        return;
    const std::vector<int> chosen = index.nearest(X, Y);
    double sx = 0, sy = 0, tx = 0, ty = 0, sumX = 0, sumY = 0;
    // The fit is given eight points whatever was chosen. The coordinates live outside the loop, so
    // with six chosen points the sixth is added three times, the repeats having an empty name.
    for (int pass = 0; pass < 8; ++pass) {
        QString name;
        if (pass < int(chosen.size())) {
            const TDiemGoc& p = points[size_t(chosen[size_t(pass)])];
            sx = fromVn2000 ? p.X2 : p.X7;
            sy = fromVn2000 ? p.Y2 : p.Y7;
            tx = fromVn2000 ? p.X7 : p.X2;
            ty = fromVn2000 ? p.Y7 : p.Y2;
            name = p.Ten;
        }
        f.fit.addPoint(sx, sy, tx, ty);
        f.chosenNames << name;
        sumX += sx;
        sumY += sy;
    }
    f.fit.Xtb = sumX / f.fit.FitPointCount;
    f.fit.Ytb = sumY / f.fit.FitPointCount;
}

// ---------------------------------------------------------------- point transformation

DrawingPointTransform::DrawingPointTransform(const TDrawingTransform& t)
    : t_(t), chain_(chainOf(t), t.TwoStep || t.CaseCode == 23 || t.CaseCode == 32)
{
    // One index for each direction, because distance is measured in the source system and a point
    // has different coordinates in each.
    if (t_.commonPoints && t_.usesCommonPoints()) {
        fromVn_ = CommonPointIndex(*t_.commonPoints, true);
        fromHn_ = CommonPointIndex(*t_.commonPoints, false);
    }
}

bool DrawingPointTransform::inside(double X, double Y) const
{
    // X is tested by its absolute value, so southern coordinates have the same limit as northern
    // ones.
    return std::fabs(X) <= t_.LimitTop && t_.LimitLeft <= Y && Y <= t_.LimitRight;
}

void DrawingPointTransform::fitWhenNeeded(double& X, double& Y, const QString& ma)
{
    // A fit is reused while both coordinates stay within 2500 m of the point it was made for, each
    // axis on its own: 2000 m off in both still reuses it. Zero for both means no fit has been
    // made yet. Results therefore depend slightly on the order in which points arrive.
    if ((LastFitX == 0 && LastFitY == 0) || std::fabs(X - LastFitX) >= kFitReuse || std::fabs(Y - LastFitY) >= kFitReuse) {
        GetDiemTrungIndexed(fit_, *t_.commonPoints, ma == kVN2000toHN72 ? fromVn_ : fromHn_, X, Y, ma);
        fit_.Danhgiadochinhxac1();
        // Stored before X and Y are overwritten: the distance must be measured between source
        // positions, not from a converted one.
        LastFitX = X, LastFitY = Y;
        ++fitsMade;
    }
    double x2, y2;
    fit_.convert(X, Y, x2, y2);
    X = x2, Y = y2;
}

// Makes a new fit for each point and leaves LastFitX and LastFitY alone, so the result does not
// depend on the order of points, at the cost of a search for each one.
void DrawingPointTransform::fitEveryPoint(double& X, double& Y, const QString& ma)
{
    GetDiemTrungIndexed(fit_, *t_.commonPoints, ma == kVN2000toHN72 ? fromVn_ : fromHn_, X, Y, ma);
    fit_.Danhgiadochinhxac1();
    ++fitsMade;
    double x2, y2;
    fit_.convert(X, Y, x2, y2);
    X = x2, Y = y2;
}

void DrawingPointTransform::construction(double X0, double Y0, double& X1, double& Y1) const
{
    const double dx = X0 - t_.OriginX, dy = Y0 - t_.OriginY;
    const double D = std::hypot(dx, dy);
    // Returning early leaves X1 and Y1 untouched; the caller has already set them to the input
    // point. Without this test the division by D below would fail at the origin.
    if (D == 0)
        return;
    const double a = t_.oldEllipsoid.a;
    // Mean easting of the line from the origin to the point, measured from the central meridian;
    // the projection's scale correction grows with its square.
    const double Ym = (t_.OriginY + Y0) / 2 - 500000;
    double D1 = D;
    switch (t_.CaseCode) {
    case 33:
        if (t_.HqcNew == t_.HqcOld)
            return;
        // Lengths grow in proportion to height over the ellipsoid's semi-major axis: raising a
        // 1000 m line by 100 m adds about 0.0157 m.
        D1 = D + (t_.HqcNew - t_.HqcOld) * D / a;
        break;
    case 34: {
        // First the length is brought from its height to the ellipsoid, then onto the projection
        // plane. With Ym 100000 and Heso 0.9999, the second step adds about 0.023 m to 1000 m.
        const double Dp = D + (t_.HqcNew - t_.HqcOld) * D / a;
        D1 = Dp + (Ym * Ym / (2 * a * a) + t_.Heso - 1) * Dp;
        break;
    }
    default: {
        // The reverse order of case 34: off the projection first, then up to the construction
        // height. Both are first-order corrections, so for a factor s going there and back leaves
        // 1 - s², not exactly 1.
        const double Dp = D - (Ym * Ym / (2 * a * a) + t_.Heso - 1) * D;
        D1 = Dp + (t_.HqcNew - t_.HqcOld) * Dp / a;
        break;
    }
    }
    // Along the line from the origin: the direction does not change.
    X1 = t_.OriginX + D1 * dx / D;
    Y1 = t_.OriginY + D1 * dy / D;
}

void DrawingPointTransform::X0Y0toX1Y1(double X0, double Y0, double& X1, double& Y1)
{
    // The output starts as the input, so a point outside the limits, or one that construction()
    // leaves alone, comes back unchanged.
    X1 = X0, Y1 = Y0;
    if (!inside(X0, Y0))
        return;
    const TDrawingTransform& t = t_;
    double B, L, X, Y, H;
    switch (t.CaseCode) {
    case 0:
        inv(t.oldEllipsoid, t.L0, t.Heso, X0, Y0, B, L);
        fwd(t.oldEllipsoid, t.L01, t.Heso1, B, L, X1, Y1);
        return;
    case 1: {
        TMSetting to{t.newEllipsoid.a, t.newEllipsoid.e2(), t.L01, t.Heso1, 0.0};
        inv(t.oldEllipsoid, t.L0, t.Heso, X0, Y0, B, L);
        chain_.geodeticToPlane(B, L, 0.0, to, X1, Y1, H);
        return;
    }
    case 2:
        // The VN2000 side of the common points is on meridian 105 with the six-degree scale, so
        // the point must be brought there before the fit. The fit's result is on 105 with the HN72
        // scale, and the last step moves it to the chosen meridian.
        rezone(t.oldEllipsoid, t.L0, t.Heso, kMeridian105, kScale6DegreeZone, X0, Y0, X, Y);
        fitWhenNeeded(X, Y, kVN2000toHN72);
        rezone(t.newEllipsoid, kMeridian105, t.Heso1, t.L01, t.Heso1, X, Y, X1, Y1);
        return;
    case 20:
        rezone(t.oldEllipsoid, t.L0, t.Heso, kMeridian105, t.Heso, X0, Y0, X, Y);
        fitWhenNeeded(X, Y, kHN72toVN2000);
        rezone(t.newEllipsoid, kMeridian105, kScale6DegreeZone, t.L01, t.Heso1, X, Y, X1, Y1);
        return;
    case 12: {
        TMSetting to{kWgs84.a, kWgs84.e2(), kMeridian105, kScale6DegreeZone, 0.0};
        inv(kWgs84, t.L0, t.Heso, X0, Y0, B, L);
        chain_.geodeticToPlane(B, L, 0.0, to, X, Y, H);
        // The point is now in VN2000 on meridian 105, which is what the fit expects; fitting
        // before the shift would compare WGS-84 positions with VN2000 ones.
        fitEveryPoint(X, Y, kVN2000toHN72);
        rezone(kKrasovsky, kMeridian105, t.Heso1, t.L01, t.Heso1, X, Y, X1, Y1);
        return;
    }
    case 21:
    case 23: {
        const Ellipsoid target = t.CaseCode == 21 ? t.newEllipsoid : kEverest1830;
        TMSetting to{target.a, target.e2(), t.L01, t.Heso1, 0.0};
        rezone(kKrasovsky, t.L0, t.Heso, kMeridian105, t.Heso, X0, Y0, X, Y);
        fitEveryPoint(X, Y, kHN72toVN2000);
        // The fitted point is VN2000, so it is read on the WGS-84 ellipsoid. The chain then goes
        // to WGS-84, and for case 23 on to UTM 1975 in its second step.
        inv(kWgs84, kMeridian105, kScale6DegreeZone, X, Y, B, L);
        chain_.geodeticToPlane(B, L, 0.0, to, X1, Y1, H);
        return;
    }
    case 32: {
        TMSetting to{kWgs84.a, kWgs84.e2(), kMeridian105, kScale6DegreeZone, 0.0};
        inv(kEverest1830, t.L0, t.Heso, X0, Y0, B, L);
        // Both datum steps run inside the chain, from UTM 1975 through WGS-84 to VN2000, before
        // the fit to HN72.
        chain_.geodeticToPlane(B, L, 0.0, to, X, Y, H);
        fitEveryPoint(X, Y, kVN2000toHN72);
        rezone(kKrasovsky, kMeridian105, t.Heso1, t.L01, t.Heso1, X, Y, X1, Y1);
        return;
    }
    case 33:
    case 34:
    case 35:
        construction(X0, Y0, X1, Y1);
        return;
    default:
        return;
    }
}

} // namespace datum
