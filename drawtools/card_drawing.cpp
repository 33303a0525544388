/*
 * Turns a list of control points into cards in the drawing. PlanCards first fixes the place,
 * template and ordinal of the cards; VeGhichudiem then walks that plan, loads the template block,
 * builds its attribute values with CardAttributes, inserts it through ChenMoc and adds the sketch.
 * Typed texts are cleaned once by cardTexts and recoded per card when the template uses a TCVN3
 * font. A plan keeps X as northing and Y as easting, so the two are swapped where a block is
 * inserted.
 */
#include "drawtools/card_drawing.h"

#include "drawtools/sketch_cut.h"
#include "platform/cad/tcvn3.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace drawtools {

namespace cad = platform::cad;

namespace {

// "Khoảng cách từ điểm tới vật chuẩn " in TCVN3, as templates of TCVN3 fonts show it.
const QString kDistanceTcvn3 = QStringLiteral("Kho¶ng c¸ch tõ ®iÓm tíi vËt chuÈn ");
// The trailing space matters: the name of the reference object is appended directly.
const QString kDistanceUnicode = QStringLiteral("Khoảng cách từ điểm tới vật chuẩn ");
QString f3(double v) { return QString::number(v, 'f', 3); }
// A height of exactly 0 counts as not known and leaves the field blank; 12.5 gives "12.500m".
QString heightText(double H) { return H != 0 ? f3(H) + QStringLiteral("m") : QString(); }

// The insertion cursor of a run: no card is placed until the first one is.
struct Cursor {
    // X0 and Y0 stay at the picked point; Xc and Yc move from card to card.
    double X0, Y0, Xc = 0, Yc = 0;
    bool placed = false;
    // One row running east: the northing stays at X0 and the easting grows by s for every card
    // after the first.
    void row(double s)
    {
        Xc = X0;
        Yc = placed ? Yc + s : Y0;
        placed = true;
    }
    // Fills columns of two: an odd k starts a new column s further east at the height of X0, an
    // even k goes d below the card before it. With s = 185 and d = 140, cards 1 to 3 stand at (X0,
    // Y0), (X0 - 140, Y0) and (X0, Y0 + 185). It relies on k starting at 1 and rising by one
    // within a pass.
    void twoRows(double s, double d, int k)
    {
        if (!placed) {
            Xc = X0, Yc = Y0;
        } else if (k % 2 == 1) {
            Xc = X0, Yc += s;
        } else {
            Xc -= d;
        }
        placed = true;
    }
};

enum class Layout { HE, TDPair, TDRow, Full };

// The spacings are in drawing units and belong to the size of the templates, so a template that
// grows needs its numbers changed here too.
void place(Cursor& c, Layout l, int k)
{
    switch (l) {
    case Layout::HE: c.twoRows(185, 140, k); break;
    case Layout::TDPair: c.twoRows(175, 125.11, k); break;
    case Layout::TDRow: c.row(175); break;
    case Layout::Full: c.row(210); break;
    }
}

} // namespace

// Trims what was typed, except HTD, which goes through as it is.
TCardTexts cardTexts(const TCardDialogValues& v)
{
    TCardTexts t;
    t.NgL = v.ENGUOILAP.trimmed();
    t.Ngkt = v.ENGUOIKT.trimmed();
    t.Ngay = v.DNgay.toString(QStringLiteral("dd/MM/yyyy"));
    t.Th = v.ETH.trimmed(), t.Xa = v.EXA.trimmed(), t.Hu = v.EHU.trimmed(), t.Ti = v.ETI.trimmed();
    // "105" and "00" become "105° 00'".
    t.KTT = v.EKTdo.trimmed() + QStringLiteral("° ") + v.EKTPhut.trimmed() + QStringLiteral("'");
    t.MC = v.zone == 1 ? QStringLiteral("6°") : QStringLiteral("3°");
    t.HTD = v.HTD;
    t.HDC = v.EHEDC.trimmed();
    t.DA = v.ETENDUAN.trimmed();
    t.DVL = v.EDVL.trimmed();
    t.MM = v.EMM.trimmed(), t.DM = v.EDM.trimmed(), t.TM = v.ETM.trimmed();
    t.CAP = v.CCAP.trimmed();
    return t;
}

// Recodes only the free texts. The copy taken first carries the rest, such as the date and the
// meridian, over unchanged.
TCardTexts tcvn3Texts(const TCardTexts& u)
{
    auto c = [](const QString& s) { return cad::unicodeToTcvn3(s); };
    TCardTexts t = u;
    t.NgL = c(u.NgL), t.Ngkt = c(u.Ngkt);
    t.Th = c(u.Th), t.Xa = c(u.Xa), t.Hu = c(u.Hu), t.Ti = c(u.Ti);
    t.HDC = c(u.HDC), t.DA = c(u.DA), t.DVL = c(u.DVL), t.CAP = c(u.CAP);
    return t;
}

// One attribute in a TCVN3 font is enough, since the texts of a card are recoded together and not
// tag by tag. An unknown block or style counts as Unicode.
bool templateWritesTcvn3(const cad::CadDocument& doc, int block)
{
    const cad::Block* b = doc.GetBlockByID(block);
    if (!b)
        return false;
    for (const cad::AttribDef& d : b->attribs)
        if (const cad::TextStyle* s = doc.textStyle(d.style); s && cad::isTcvn3Font(s->font))
            return true;
    return false;
}

// Only id 2 looks at the ordinal: odd cards take the TD template and even ones TD1, the same
// parity by which Cursor::twoRows puts a card in the upper or lower place.
QString cardTemplateName(int id, int ordinal)
{
    switch (id) {
    case 0: return QStringLiteral("GhichudiemDC2-HE");
    case 1: return QStringLiteral("GhichudiemGPS-HE");
    case 2: return ordinal % 2 == 1 ? QStringLiteral("GhichudiemDC2-TD") : QStringLiteral("GhichudiemDC2-TD1");
    case 3: return QStringLiteral("GhichudiemGPS-TD");
    default: return QStringLiteral("GhichudiemFull");
    }
}

QString previewTemplateName(int kind) { return kind == 2 ? QStringLiteral("GhichudiemDC2-TDView") : cardTemplateName(kind, 1); }

QString ChainageText(double x)
{
    double k = std::trunc(x / 1000);
    double m = (x / 1000 - k) * 1000;
    // Carries a remainder just under a full kilometre into the next one, so that no "+1000.00" is
    // written: 1999.97 gives k = 1 and m = 999.97, which becomes "Km2+0.00". A value of 12345.678
    // is not touched and gives "Km12+345.68".
    if (m >= 999.95) {
        m = 0;
        k += 1;
    }
    return QStringLiteral("Km") + QString::number(qint64(k)) + QStringLiteral("+") + QString::number(m, 'f', 2);
}

// The result is in drawing order, which need not be the order of the points; TCardPlan::point
// leads back to the point.
std::vector<TCardPlan> PlanCards(const std::vector<TDiemKCTD>& points, int kind, double X0, double Y0)
{
    std::vector<TCardPlan> out;
    Cursor c{X0, Y0};
    auto add = [&](int i, int id, int k, Layout l) {
        place(c, l, k);
        out.push_back({i, id, k, c.Xc, c.Yc});
    };
    const int n = int(points.size());
    if (kind == 4) {
        for (int i = 0; i < n; ++i)
            add(i, 4, i + 1, Layout::Full);
        return out;
    }
    const bool he = kind == 0 || kind == 1;
    const bool anyGps = std::any_of(points.begin(), points.end(), [](const TDiemKCTD& p) { return p.GPS; });
    const bool anyDc2 = std::any_of(points.begin(), points.end(), [](const TDiemKCTD& p) { return p.DC2; });
    // With both kinds present, the chosen kind only decides between the HE and the TD family, and
    // each point takes the template of its own block. GPS cards come first. The count restarts for
    // the DC2 pass but the cursor does not, so k = 1 opens a fresh column: after three GPS cards
    // in HE layout, the first DC2 card stands at (X0, Y0 + 370).
    if (anyGps && anyDc2) {
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (points[size_t(i)].GPS)
                add(i, he ? 1 : 3, ++k, he ? Layout::HE : Layout::TDRow);
        k = 0;
        for (int i = 0; i < n; ++i)
            if (points[size_t(i)].DC2)
                add(i, he ? 0 : 2, ++k, he ? Layout::HE : Layout::TDPair);
        return out;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const TDiemKCTD& p = points[size_t(i)];
        if (he) {
            // Kind 0 still gives a GPS point the GPS template, while kind 1 gives it to every
            // point.
            add(i, p.GPS && kind == 0 ? 1 : kind, ++k, Layout::HE);
        } else {
            // The layout must follow the template: GPS cards run in one row, DC2 cards stack in
            // pairs.
            const Layout l = kind == 3 || p.GPS ? Layout::TDRow : Layout::TDPair;
            add(i, p.GPS && kind == 2 ? 3 : kind, ++k, l);
        }
    }
    return out;
}

// Returns tag and value pairs for the template of the given id. The tags must match those in the
// template files, and the point name is passed on without recoding.
std::vector<std::pair<QString, QString>> CardAttributes(int id, const TDiemKCTD& p, const TCardTexts& texts,
                                                        const TCardCoordinates* c, const TRouteValues& route,
                                                        const QString& ellipsoidName, bool tcvn3)
{
    const TCardTexts t = tcvn3 ? tcvn3Texts(texts) : texts;
    const QString& kDistance = tcvn3 ? kDistanceTcvn3 : kDistanceUnicode;
    std::vector<std::pair<QString, QString>> a;
    auto put = [&](const char* tag, const QString& v) { a.emplace_back(QString::fromLatin1(tag), v); };
    // VC and KC are read by the same index, so the shorter list sets the limit.
    const int refs = int(std::min(p.VC.size(), p.KC.size()));
    if (id == 0 || id == 1) {
        put("TEN", p.Ten), put("NGUOICHONMOC", t.NgL), put("TINH", t.Ti), put("NGAY", t.Ngay);
        put("TDXY", f3(p.X) + QStringLiteral(" N  - ") + f3(p.Y) + QStringLiteral(" E"));
        put("KTT", t.KTT), put("MC", t.MC), put("HTD", t.HTD), put("DC", heightText(p.H)), put("HDC", t.HDC);
        put("TEN1", p.Ten);
        // Writes at most three objects, under VCA, VCB and VCC.
        for (int k = 0; k < std::min(refs, 3); ++k)
            a.emplace_back(QStringLiteral("VC") + QChar(u'A' + k), kDistance + p.VC[k] + QStringLiteral(": ") + p.KC[k]);
    } else if (id == 2 || id == 3) {
        put("TEN", p.Ten), put("CAP", t.CAP), put("NGAY", t.Ngay), put("XA", t.Xa), put("HU", t.Hu), put("TI", t.Ti);
        put("NGUOILAP", t.NgL), put("NGUOIKT", t.Ngkt), put("DAMATMOC", t.DA), put("DVL", t.DVL), put("TEN1", p.Ten);
        // The year is the end of dd/MM/yyyy. An invalid date formats to an empty text and leaves
        // the year empty as well.
        put("NAM", t.Ngay.size() > 4 ? t.Ngay.right(4) : QString());
        put("TIM", route.known ? QString::number(route.offset, 'f', 2) + QStringLiteral(" m") : QString());
        put("LT", route.known ? ChainageText(route.chainage) : QString());
        for (int k = 0; k < std::min(refs, 3); ++k)
            a.emplace_back(QStringLiteral("VC") + QChar(u'A' + k),
                           QString(QChar(u'A' + k)) + QStringLiteral(": ") + kDistance + p.VC[k] + QStringLiteral("...") + p.KC[k]);
    } else {
        // Without coordinates the values come from empty strings, so the separators are still
        // written.
        const TCardCoordinates none;
        const TCardCoordinates& cc = c ? *c : none;
        put("TEN", p.Ten), put("CAP", t.CAP), put("KTT", t.KTT), put("MC", t.MC), put("HETD", t.HTD), put("HETD1", t.HTD);
        put("HEDC", t.HDC), put("ELIP", ellipsoidName), put("DC", heightText(p.H));
        put("TDXYVN", cc.sXL + QStringLiteral(" N  -   ") + cc.sYL + QStringLiteral(" E"));
        put("TDBLVN", QStringLiteral("( ") + cc.sBL + QStringLiteral(" - ") + cc.sLL + QStringLiteral(" )"));
        put("TDXYW", cc.wgsKnown ? cc.sXW + QStringLiteral(" N  -   ") + cc.sYW + QStringLiteral(" E") : QString());
        put("TDBLW", cc.wgsKnown ? cc.sBW + QStringLiteral(" - ") + cc.sLW + QStringLiteral(")") : QString());
        put("DVL", t.DVL), put("DVL1", t.DVL), put("NGAY", t.Ngay);
        for (const char* tag : {"MM", "MM1", "MM2"})
            put(tag, t.MM);
        for (const char* tag : {"DM", "DM1", "DM2"})
            put(tag, t.DM);
        for (const char* tag : {"TM", "TM1", "TM2"})
            put(tag, t.TM);
        put("TH", t.Th), put("XA", t.Xa), put("HU", t.Hu), put("TI", t.Ti), put("NGUOILAP", t.NgL), put("NGUOIKT", t.Ngkt);
        put("TENDUAN", t.DA);
        for (int k = 0; k < std::min(refs, 5); ++k)
            a.emplace_back(QStringLiteral("MT%1").arg(k + 1), kDistance + p.VC[k] + QStringLiteral("...") + p.KC[k]);
    }
    return a;
}

// Returns a reference so that the route set-up can assign its function here. Until then it is
// empty and must be tested before it is called.
LytrinhKcOffset& GetLytrinhKcOffset()
{
    static LytrinhKcOffset provider;
    return provider;
}

int CardTemplateBlock(cad::CadDocument& doc, const QString& supportFolder, const TCardPlan& plan)
{
    const QString base = cardTemplateName(plan.id, plan.ordinal);
    const QString file = QDir(supportFolder).filePath(base + QStringLiteral(".dxf"));
    // The block is looked up by the base name of the file, so the two names have to agree.
    if (!QFileInfo::exists(file) || doc.AddBlockFile(file) < 0)
        return -1;
    return doc.GetBlockByName(base);
}

bool ChenMoc(cad::CadDocument& doc, const QString& supportFolder, const TCardPlan& plan,
             const std::vector<std::pair<QString, QString>>& attributes)
{
    const int b = CardTemplateBlock(doc, supportFolder, plan);
    if (b < 0)
        return false;
    doc.AddLayer(QStringLiteral("Ghichudiem"), 7, 0, -3);
    doc.SetCurLayerByName(QStringLiteral("Ghichudiem"));
    doc.SetCurColor(256);
    // The values go into the attribute definitions of the block, which is why this comes before
    // the insert.
    for (const auto& [tag, value] : attributes)
        cad::CadDocument::AttPutDefValue(doc.BlockGetAttrib(b, tag), value);
    // Easting is passed first, as the drawing's x, and northing second.
    return doc.AddInsBlock(b, plan.Yi, plan.Xi, 0, 1, 0) != 0;
}

int VeGhichudiem(cad::CadDocument& doc, const std::vector<TDiemKCTD>& points, const std::vector<cad::EntityId>& entities,
                 double X0, double Y0, const TCardRun& run)
{
    // Leaves before the undo group is opened, so an empty run adds no group.
    if (points.empty() || entities.empty())
        return 0;
    const std::vector<TCardPlan> plans = PlanCards(points, run.kind, X0, Y0);
    const int n = int(points.size());
    int drawn = 0, t = 0;
    // One group spans the run. A stop by the user breaks out of the loop rather than returning, so
    // that endUndoGroup is still reached.
    doc.beginUndoGroup();
    for (const TCardPlan& plan : plans) {
        const TDiemKCTD& p = points[size_t(plan.point)];
        // One point gives one card: it is the whole run.
        const int percent = n > 1 ? std::min(100, int(std::trunc(double(t) * 100 / (n - 1)))) : 100;
        // Raised after the percentage is taken, so five cards for five points report 0, 25, 50, 75
        // and 100.
        ++t;
        if (run.progress && !run.progress(p.Ten, percent))
            break;
        TCardCoordinates coords;
        const TCardCoordinates* cc = nullptr;
        // Only full cards show converted coordinates. cc points to the local coords and is valid
        // for this pass of the loop only.
        if (plan.id == 4 && run.projection) {
            coords = run.projection->ChuyenToado(p.X, p.Y, p.H);
            cc = &coords;
        }
        TRouteValues route;
        if ((plan.id == 2 || plan.id == 3) && GetLytrinhKcOffset()) {
            // The -9999 marks let a provider report a missing value even when it returns true; the
            // route counts as known only if both were replaced.
            double ch = -9999, off = -9999;
            if (GetLytrinhKcOffset()(doc, p.X, p.Y, run.sketchWidth / 2, ch, off) && ch != -9999 && off != -9999)
                route = {true, ch, off};
        }
        const QString ellipsoid = run.projection ? run.projection->EllipsoidName : QString();
        // The block is needed before the values, because its fonts decide how they are coded.
        const int block = CardTemplateBlock(doc, run.supportFolder, plan);
        const bool tcvn3 = block >= 0 && templateWritesTcvn3(doc, block);
        if (block >= 0 &&
            ChenMoc(doc, run.supportFolder, plan, CardAttributes(plan.id, p, run.texts, cc, route, ellipsoid, tcvn3)))
            ++drawn;
        // The sketch does not depend on the template having been found, whereas the returned count
        // covers inserted cards only.
        Vesohoamoc(doc, entities, p, plan.Xi, plan.Yi, run.wholeOnly);
    }
    doc.endUndoGroup();
    return drawn;
}

} // namespace drawtools
