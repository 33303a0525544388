/*
 * Draws the labels of the route in the plan: apex names, chainages, stake names, ticks, centreline
 * points and curve data. Most of the drawing methods first erase what an earlier run left on their
 * layers, then load a block from the support folder, fill its attributes and insert it. Survey
 * points have x as northing, so coordinates are swapped on the way into the drawing. Azimuths turn
 * from north towards east while drawing rotations turn the other way from the X axis, so a
 * rotation of -b points a block's own Y axis along azimuth b. Each method sets the current layer
 * and colour and leaves them so.
 */
#include "route_annotation.h"

#include "drawing/point_blocks.h"
#include "route/alignment/route_geometry.h"

#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace route_setup {

using platform::cad::Entity;
using platform::cad::EntityId;
using platform::cad::EntityType;

namespace {

constexpr double kDeg = 180.0 / kPi;

// Erases the inserts on `layer` (any case) whose block is one of `blocks`
// (any case; none given: every block).
void eraseInserts(CadDocument& doc, const QString& layer, const QStringList& blocks)
{
    // The ids are gathered first and erased afterwards, so the walk through the entities never
    // steps on from one just erased.
    std::vector<EntityId> gone;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id)) {
        const Entity* e = doc.entity(id);
        if (!e || e->type != EntityType::Insert || doc.LayerGetName(e->layer).toUpper() != layer.toUpper())
            continue;
        // Only the drawing's block name is upper-cased here, so the names in `blocks` must be
        // given in capitals.
        if (!blocks.isEmpty() && !blocks.contains(doc.BlockGetName(e->shape().block).toUpper()))
            continue;
        gone.push_back(id);
    }
    for (EntityId id : gone)
        doc.EntityErase(id);
}

void onLayer(CadDocument& doc, const QString& name, int color)
{
    doc.AddLayer(name, color, 1, 1);
    doc.SetCurLayerByName(name);
    doc.SetCurColor(256);
}

// A block's attributes set, then inserted (survey point, radians).
void insertWith(CadDocument& doc, int block, const std::vector<std::pair<QString, QString>>& atts, double x, double y,
                double scale, double rotation)
{
    if (block < 0)
        return;
    // The values go into the block's own attribute defaults before the insert is made. They stay
    // there afterwards, so each insert must set every attribute whose text differs.
    for (const auto& [tag, value] : atts)
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, tag), value);
    doc.AddInsBlock(block, y, x, 0, scale, rotation * kDeg);
}

} // namespace

// True strictly between 90° and 270°. The margin of 1e-9 keeps text standing exactly upright,
// either way, from being turned by rounding: 100° is upside down, 90° and 270° are not.
bool ReadsUpsideDown(double radians)
{
    const double a = Norm2Pi(radians);
    return a > kPi / 2 + 1e-9 && a < 3 * kPi / 2 - 1e-9;
}

namespace {

bool hasPoint(const TTD& t) { return t.x != kUnset && t.y != kUnset; }

} // namespace

int LoadSupportBlock(CadDocument& doc, const QString& supportFolder, const QString& name)
{
    // The folder is listed and compared without regard to case, so the file is found however its
    // name is written, also where the file system tells cases apart.
    const QDir dir(supportFolder);
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& f : files) {
        const QFileInfo fi(f);
        if (fi.completeBaseName().compare(name, Qt::CaseInsensitive) == 0
            && fi.suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0) {
            // A block already in the drawing wins over the file, which is read only when there is
            // none. Without a matching file the drawing's block is still used, so callers need to
            // test for a negative index only when both are missing.
            const int existing = doc.GetBlockByName(name);
            if (existing >= 0)
                return existing;
            return doc.AddBlockFile(dir.filePath(f));
        }
    }
    return doc.GetBlockByName(name);
}

// The part of the chainage beyond the whole kilometres. 12045.5 with two decimals gives "45.50",
// and "045.50" with `threeDigits`, ready to follow "12+".
QString LabelMetres(double Lt, int decimals, bool threeDigits)
{
    const double km = std::trunc(Lt / 1000);
    const double m = (Lt / 1000 - km) * 1000;
    QString t = platform::formatFixed(m, decimals);
    if (threeDigits) {
        if (m < 10)
            t.prepend(QStringLiteral("00"));
        else if (m < 100)
            t.prepend(QLatin1Char('0'));
    }
    return t;
}

void RaiDinhtuyen(CadDocument& doc, const AlineList& route, const RouteSettings& s, const QString& supportFolder)
{
    if (route.empty())
        return;
    eraseInserts(doc, QStringLiteral("DINHTUYEN"), {QStringLiteral("DINH1")});
    const int block = LoadSupportBlock(doc, supportFolder, QStringLiteral("dinh1"));
    onLayer(doc, QStringLiteral("Dinhtuyen"), 1);
    for (const TAline& e : route) {
        // Only elements with a curve, a name and a known apex get a label.
        if (!e.CAc || e.Di().isEmpty() || e.Xd() == kUnset)
            continue;
        // The block's Y axis points from the apex to the arc's centre, or away from it when GocB
        // exceeds π.
        const double b = Azimuth(e.Xd(), e.Yd(), e.AC().Xtam, e.AC().Ytam);
        insertWith(doc, block, {{QStringLiteral("DESC"), e.Di()}}, e.Xd(), e.Yd(), s.Cochu, e.GocB() > kPi ? -b + kPi : -b);
    }
}

void Railytrinh(CadDocument& doc, const StakeList& stakes, const RouteSettings& s, int decimals,
                const QString& supportFolder)
{
    // The first layer takes the kilometre labels, the others one kind of main point each. Lines,
    // texts and inserts on these layers are all erased below, whichever way they came there; names
    // are compared with their case.
    const QStringList layers = {QStringLiteral("Lytrinhtuyen"), QStringLiteral("Lytrinh_ND"), QStringLiteral("Lytrinh_TD"),
                                QStringLiteral("Lytrinh_TC"), QStringLiteral("Lytrinh_NC")};
    std::vector<EntityId> gone;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id)) {
        const Entity* e = doc.entity(id);
        if (e && (e->type == EntityType::Line || e->type == EntityType::Text || e->type == EntityType::Insert)
            && layers.contains(doc.LayerGetName(e->layer)))
            gone.push_back(id);
    }
    for (EntityId id : gone)
        doc.EntityErase(id);
    for (const QString& l : layers)
        doc.AddLayer(l, 7, 1, 1);
    const int block = LoadSupportBlock(doc, supportFolder, QStringLiteral("Nhanlytrinh"));
    const double ts = s.Cochu;
    const size_t n = stakes.size();
    for (size_t i = 0; i < n; ++i) {
        const TTD& t = stakes[i];
        if (!hasPoint(t))
            continue;
        const bool ends = i == 0 || i + 1 == n;
        // A stake is labelled when its chainage is a whole multiple of the interval: with 100,
        // 1200 gives 12 and is labelled, 1250 gives 12.5 and is not. An interval of 0 or less
        // leaves only the first and last stakes, and 0.5 stands in to avoid the division.
        const double q = s.KCGhiLT > 0 ? t.Lt / s.KCGhiLT : 0.5;
        if (ends || (s.KCGhiLT > 0 && q == std::trunc(q))) {
            const double km = std::trunc(t.Lt / 1000);
            const double m = (t.Lt / 1000 - km) * 1000;
            // Only the two ends show decimals, as the others lie on round chainages. A stake at
            // 1200 gets LEFT 1 and RIGHT 200; a whole kilometre gets "000" instead of a single 0.
            QString mt = platform::formatFixed(m, ends ? decimals : 0);
            if (std::fabs(m) < 1e-9)
                mt = QStringLiteral("000");
            doc.SetCurLayerByName(layers[0]);
            doc.SetCurColor(256);
            const std::vector<std::pair<QString, QString>> atts = {{QStringLiteral("LEFT"), QString::number((long long)km)},
                                                                   {QStringLiteral("RIGHT"), mt}};
            // With the option set, the label sits on the stake and its X axis runs towards the P
            // name point. Otherwise it is moved 1.5·ts towards the T name point, with its Y axis
            // that way.
            if (s.sCheckBox8) {
                const double bP = Azimuth(t.x, t.y, t.XtenP(), t.YtenP());
                insertWith(doc, block, atts, t.x, t.y, ts, -(bP + 3 * kPi / 2));
            } else {
                const double bT = Azimuth(t.x, t.y, t.XtenT(), t.YtenT());
                insertWith(doc, block, atts, t.x + 1.5 * ts * std::cos(bT), t.y + 1.5 * ts * std::sin(bT), ts, -bT);
            }
        }
        if (!(t.ND || t.TD || t.TC || t.NC))
            continue;
        const QString km = QString::number((long long)std::trunc(t.Lt / 1000));
        const QString m = LabelMetres(t.Lt, decimals, true);
        // GocB above π puts the leader and text on the P side, otherwise on the T side.
        const bool right = t.curve().GocB > kPi;
        const double b = right ? Azimuth(t.x, t.y, t.XtenP(), t.YtenP()) : Azimuth(t.x, t.y, t.XtenT(), t.YtenT());
        // Turns the text's reading direction, not its upright, along azimuth b: for b = 0, due
        // north, it comes to -270°, which is 90° and reads up the sheet.
        const double q2 = -(b + 3 * kPi / 2);
        const double ex = t.x + 15 * ts * std::cos(b), ey = t.y + 15 * ts * std::sin(b);
        const std::pair<bool, const char*> flags[] = {{t.ND, "ND"}, {t.TD, "TD"}, {t.TC, "TC"}, {t.NC, "NC"}};
        // One stake may carry several flags; each gets its own leader and text on its own layer,
        // at the same place.
        for (const auto& [on, key] : flags) {
            if (!on)
                continue;
            doc.SetCurLayerByName(QStringLiteral("Lytrinh_") + QLatin1String(key));
            doc.SetCurColor(256);
            doc.AddLine(ey, ex, 0, t.y, t.x, 0);
            // On the T side the text is turned by a further 180° and uses the other alignment
            // value; the two changes belong together, since both act about the stake point.
            const QString text = QLatin1String(key) + QStringLiteral(" = ") + km + QLatin1Char('+') + m;
            if (right)
                doc.AddText2(text, t.y, t.x, 0, 0, ts, 1, q2 * kDeg, 0);
            else
                doc.AddText2(text, t.y, t.x, 0, 2, ts, 1, (q2 + kPi) * kDeg, 0);
        }
    }
}

// Looks the block up in the drawing and does not load it, so callers must call LoadSupportBlock
// for "gachtim" first; without it no tick is drawn. The tick's Y axis lies along the line to (Xcp,
// Ycp), at half the scale of the labels.
void DrawTick(CadDocument& doc, const TTD& t, double ts)
{
    const int block = doc.GetBlockByName(QStringLiteral("gachtim"));
    if (block < 0 || !hasPoint(t) || t.Xcp() == kUnset)
        return;
    doc.AddLayer(QStringLiteral("Gachtim"), 7, 1, 1);
    doc.SetCurLayerByName(QStringLiteral("Gachtim"));
    doc.SetCurColor(256);
    doc.AddInsBlock(block, t.y, t.x, 0, ts / 2, -Azimuth(t.x, t.y, t.Xcp(), t.Ycp()) * kDeg);
}

// Unless `keepNames`, this also changes the caller's stakes: name points not at distance KcTen are
// moved there and stored, and Railytrinh later takes its directions from them. With `keepNames`
// the stored points are used as they are, so names placed by hand stay put.
void Raitencoc(CadDocument& doc, StakeList& stakes, const RouteSettings& s, const QString& supportFolder, bool keepNames)
{
    eraseInserts(doc, QStringLiteral("GACHTIM"), {});
    eraseInserts(doc, QStringLiteral("TENCOC"), {QStringLiteral("TIMT"), QStringLiteral("TIMP")});
    const int timT = LoadSupportBlock(doc, supportFolder, QStringLiteral("TimT"));
    const int timP = LoadSupportBlock(doc, supportFolder, QStringLiteral("TimP"));
    doc.AddLayer(QStringLiteral("Tencoc"), 1, 1, 1);
    LoadSupportBlock(doc, supportFolder, QStringLiteral("gachtim"));
    doc.AddLayer(QStringLiteral("Gachtim"), 7, 1, 1);
    const double ts = s.Cochu, wN = s.KcTen;
    for (size_t i = 0; i < stakes.size(); ++i) {
        TTD& t = stakes[i];
        if (!hasPoint(t))
            continue;
        if (!keepNames) {
            double XP = t.XtenP(), YP = t.YtenP(), XT = t.XtenT(), YT = t.YtenT();
            const auto replace = [&](double& X, double& Y) {
                // Only the distance is corrected; the bearing from the stake stays. With KcTen =
                // 3, a name point 5 m due north comes to 3 m due north, and one within a
                // millimetre is left alone.
                if (std::fabs(PlaneDistance(t.x, t.y, X, Y) - wN) > 0.001) {
                    const double a = Azimuth(t.x, t.y, X, Y);
                    X = t.x + wN * std::cos(a), Y = t.y + wN * std::sin(a);
                    return true;
                }
                return false;
            };
            if (replace(XP, YP))
                t.setXtenP(XP), t.setYtenP(YP);
            if (replace(XT, YT))
                t.setXtenT(XT), t.setYtenT(YT);
        }
        // Set again for every stake, because DrawTick at the end of the pass switches to its own
        // layer.
        doc.SetCurLayerByName(QStringLiteral("Tencoc"));
        doc.SetCurColor(256);
        // "TimP" holds its name left-aligned, "TimT" right-aligned: a name
        // that would read upside down turns by 180° in the other block and
        // covers the same place
        const bool right = i % 2 == 0;
        const double X = right ? t.XtenP() : t.XtenT(), Y = right ? t.YtenP() : t.YtenT();
        double rotation = -Azimuth(t.x, t.y, X, Y);
        const bool flip = ReadsUpsideDown(rotation);
        if (flip)
            rotation += kPi;
        // A name uses the block of its own side unless it was turned, then the other one. On the P
        // side with the name due south, the rotation of -180° becomes 0° and "TimT" is inserted.
        insertWith(doc, right != flip ? timP : timT, {{QStringLiteral("DESC"), t.Ten()}}, X, Y, ts, rotation);
        DrawTick(doc, t, ts);
    }
}

// Redraws the ticks alone and leaves the names. An empty list returns before the erasing, so
// earlier ticks stay, whereas Raitencoc erases them even then.
void Danhdaudiemtrentuyen(CadDocument& doc, const StakeList& stakes, const RouteSettings& s, const QString& supportFolder)
{
    if (stakes.empty())
        return;
    eraseInserts(doc, QStringLiteral("GACHTIM"), {});
    LoadSupportBlock(doc, supportFolder, QStringLiteral("gachtim"));
    doc.AddLayer(QStringLiteral("Gachtim"), 7, 1, 1);
    for (const TTD& t : stakes)
        DrawTick(doc, t, s.Cochu);
}

void RaiDiemtim(CadDocument& doc, const StakeList& stakes, const RouteSettings& s, const QString& supportFolder)
{
    if (stakes.empty())
        return;
    const int block = LoadSupportBlock(doc, supportFolder, QStringLiteral("pointx1"));
    onLayer(doc, QStringLiteral("Diemtim"), 1);
    if (block < 0)
        return;
    const QString name = doc.BlockGetName(block);
    for (size_t i = 0; i < stakes.size(); ++i) {
        const TTD& t = stakes[i];
        if (!t.CheckTD || !hasPoint(t))
            continue;
        // The number is the stake's position in the list, so a skipped stake leaves a gap: if the
        // second has no height, the numbers go 1, 3.
        drawing::InsertPointxBlock(doc, QString::number(i + 1), t.x, t.y, t.h, s.Cochu, 0, t.Ten(), name, s.ComboBoxDC);
    }
}

void DanYTC(CadDocument& doc, const AlineList& route, const RouteSettings& s, const QString& supportFolder)
{
    if (route.empty())
        return;
    eraseInserts(doc, QStringLiteral("YTC"), {QStringLiteral("YTC-T"), QStringLiteral("YTC-P")});
    const int left = LoadSupportBlock(doc, supportFolder, QStringLiteral("YTC-T"));
    const int right = LoadSupportBlock(doc, supportFolder, QStringLiteral("YTC-P"));
    doc.AddLayer(QStringLiteral("YTC"), 3, 1, 1);
    const auto f3 = [](double v) { return platform::formatFixed(v, 3); };
    for (const TAline& e : route) {
        if (!e.CAc || e.Xd() == kUnset)
            continue;
        // The label starts at the arc's point (xm, ym) and is shifted by YTC towards the centre,
        // or away from it when YTC is negative.
        double x = e.AC().xm, y = e.AC().ym;
        if (s.YTC != 0) {
            const double a = Azimuth(e.AC().xm, e.AC().ym, e.AC().Xtam, e.AC().Ytam);
            x += s.YTC * std::cos(a), y += s.YTC * std::sin(a);
        }
        const double beta = Azimuth(e.Xd(), e.Yd(), e.AC().Xtam, e.AC().Ytam);
        doc.SetCurLayerByName(QStringLiteral("YTC"));
        doc.SetCurColor(256);
        // degrees, minutes, seconds, each carried over
        const double deg = e.GocA() * kDeg;
        // 45.5125° gives 45, then 0.5125 · 60 = 30.75 gives 30 minutes, and the rest 45 seconds.
        // Carrying must go from seconds to minutes to degrees, as each step can push the next over
        // its limit.
        int d = int(std::trunc(deg));
        int m = int(std::trunc((deg - d) * 60));
        double sec = ((deg - d) * 60 - m) * 60;
        if (sec >= 60)
            sec -= 60, ++m;
        if (m > 59)
            m -= 60, ++d;
        if (d > 359)
            d -= 360;
        QString a = QStringLiteral("A= ") + QString::number(d) + QChar(0x00B0) + QString::number(m) + QLatin1Char('\'')
                  + platform::formatFixed(sec, 2) + QLatin1Char('"');
        if (e.Ln() > 0)
            a += QStringLiteral(" L= ") + f3(e.Ln());
        // T, P and K of the whole curve, as the curve table gives them: with
        // transitions from the apex to their first point and over both
        double T = PlaneDistance(e.Xd(), e.Yd(), e.AC().xb, e.AC().yb), P = PlaneDistance(e.Xd(), e.Yd(), e.AC().xm, e.AC().ym), K = e.Le;
        // Needs a transition length and a radius above 0; otherwise the distances measured from
        // the apex and the length Le stand. GocA is the angle between the tangents at the apex, so
        // the deflection is π less it: 150° gives 30°.
        if (e.Ln() > 0 && e.BK() > 0) {
            using route_alignment::real;
            const route_alignment::CurveElements c = route_alignment::ClothoidCurveElements(real(e.BK()), real(e.Ln()), real(kPi - e.GocA()));
            T = double(c.T), P = double(c.E), K = double(c.K);
        }
        const QString t = QStringLiteral("T= ") + f3(T) + QStringLiteral(" P= ") + f3(P);
        const QString r = QStringLiteral("R= ") + f3(e.BK()) + QStringLiteral(" K= ") + f3(K);
        const std::vector<std::pair<QString, QString>> atts = {{QStringLiteral("A"), a}, {QStringLiteral("T"), t},
                                                               {QStringLiteral("R"), r}};
        // The two blocks are used half a turn apart: the Y axis of "YTC-T" points to the centre of
        // the arc, that of "YTC-P" away from it.
        if (e.GocB() <= kPi)
            insertWith(doc, left, atts, x, y, s.Cochu, -beta);
        else
            insertWith(doc, right, atts, x, y, s.Cochu, -beta + kPi);
    }
}

} // namespace route_setup
