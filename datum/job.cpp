/*
 * Decides what a coordinate conversion between two systems is and how it is labelled and filed.
 * SetHeTDCu and SetHeTDMoi first turn a chosen pair of systems into one that can be converted, and
 * GetIDChuyen reduces such a pair to a job number. The extension functions switch on that number
 * and on the old and new kinds, while the heading functions build the grid's titles from the two
 * sides' descriptions. The rest covers list texts, template names, proposed point names and text
 * cleaning. Results depend on the arguments alone; the only lasting data are constant text lists
 * built on first use.
 */
#include "datum/job.h"

#include "common/names.h"

namespace datum {

namespace {

// HN72 pairs with neither UTM before 1975 nor a common-point side: the other
// side becomes HN72 too.
void pairHn72(TSystemPair& p)
{
    // The common-point halves of both tests find nothing when called from SetHeTDCu or SetHeTDMoi,
    // which settle common points first; there only kSystemUTM1975 is replaced.
    if (p.oldSystem == kSystemHN72 && (p.newSystem == kSystemUTM1975 || p.newSystem == kSystemCommonPoints))
        p.newSystem = kSystemHN72;
    else if (p.newSystem == kSystemHN72 && (p.oldSystem == kSystemUTM1975 || p.oldSystem == kSystemCommonPoints))
        p.oldSystem = kSystemHN72;
}

QString zoneText(const TSideHeading& s)
{
    // Relies on the numeric order of the system constants: systems above kSystemUTM1975 show no
    // zone width, except kSystemOther.
    if (s.system > kSystemUTM1975 && s.system != kSystemOther)
        return {};
    // Only zoneId 1 means 6 degrees; every other value reads as 3 degrees.
    return s.zoneId == 1 ? QStringLiteral(", Múi 6°") : QStringLiteral(", Múi 3°");
}

QString hcText(int HC) { return HC == 0 ? QString() : QStringLiteral(", HC=%1m").arg(HC); }

QString constructionHeading(const TSideHeading& s) { return QStringLiteral("Tọa độ phẳng công trình") + hcText(s.HC); }

// The separator matters only for geodetic and geocentric sides; a plane side, or an unlisted kind,
// gets planeHeading with its own spacing.
QString kindHeading(const TSideHeading& s, bool twoBlanks)
{
    const QString sep = twoBlanks ? QStringLiteral(",  ") : QStringLiteral(", ");
    switch (s.kind) {
    case kKindBL: return QStringLiteral("Tọa độ trắc địa") + sep + s.name;
    case kKindXYZ: return QStringLiteral("Tọa độ địa tâm") + sep + s.name;
    default: return planeHeading(s);
    }
}

QString upperExt(const QString& name) { return PathExt(name).toUpper(); }

} // namespace

// Starts from kJobSameSystem and lets each matching test overwrite it. A pair that no test matches
// keeps that job, so VN2000 to VN2000 does, but so would HN72 to UTM1975 if pairHn72 had not made
// both sides HN72 beforehand.
int GetIDChuyen(int o, int n)
{
    int kind = kJobSameSystem;
    const bool sevenParameterPair = (o == 0 && n == 1) || (o == 1 && n == 0) || (o == 1 && n == 2) ||
                                    (o == 2 && n == 1) || (o == 0 && n == 2) || (o == 2 && n == 0);
    // kSystemOther on both sides is also a change of datum, not a same-system job. Paired with
    // construction it is left out here and becomes kJobConstruction below.
    if (sevenParameterPair || (o == kSystemOther && n != kSystemConstruction) ||
        (o != kSystemConstruction && n == kSystemOther))
        kind = kJobOtherDatum;
    if ((o == kSystemVN2000 || o == kSystemWGS84) && n == kSystemHN72)
        kind = kJobVN2000toHN72;
    if (o == kSystemHN72 && (n == kSystemVN2000 || n == kSystemWGS84))
        kind = kJobHN72toVN2000;
    if (o == kSystemConstruction || n == kSystemConstruction)
        kind = kJobConstruction;
    if (o == kSystemCommonPoints && n == kSystemCommonPoints)
        kind = kJobCommonPoints;
    return kind;
}

// Repairs the pair with the old side leading: where the two sides do not fit, the new system
// normally follows the old one. The common-point case comes first because it also fixes the kinds
// and needs none of the later rules.
TSystemPair SetHeTDCu(TSystemPair p)
{
    // Common points exist only on both sides at once. With old VN2000 and new common points, the
    // new side becomes VN2000; with old common points, the new side joins it.
    if (p.oldSystem == kSystemCommonPoints || p.newSystem == kSystemCommonPoints)
        p.newSystem = p.oldSystem;
    if (p.oldSystem == kSystemCommonPoints) {
        p.oldKind = p.newKind = kKindXY;
        return p;
    }
    // kSystemOther pairs only with itself or WGS84. Old kSystemOther with new VN2000 becomes
    // kSystemOther twice; old HN72 with new kSystemOther becomes HN72 twice.
    if ((p.oldSystem == kSystemOther && p.newSystem != kSystemOther && p.newSystem != kSystemWGS84) ||
        (p.oldSystem != kSystemWGS84 && p.oldSystem != kSystemOther && p.newSystem == kSystemOther))
        p.newSystem = p.oldSystem;
    // HN72 prevails from either side, so this step can change the old system too: old UTM1975 with
    // new HN72 ends as HN72 on both.
    pairHn72(p);
    return p;
}

// The mirror of SetHeTDCu with the new side leading; a rule changed in one has to be changed in
// the other.
TSystemPair SetHeTDMoi(TSystemPair p)
{
    if (p.oldSystem == kSystemCommonPoints || p.newSystem == kSystemCommonPoints)
        p.oldSystem = p.newSystem;
    if (p.newSystem == kSystemCommonPoints) {
        p.oldKind = p.newKind = kKindXY;
        return p;
    }
    if ((p.newSystem == kSystemOther && p.oldSystem != kSystemOther && p.oldSystem != kSystemWGS84) ||
        (p.newSystem != kSystemWGS84 && p.newSystem != kSystemOther && p.oldSystem == kSystemOther))
        p.oldSystem = p.newSystem;
    pairHn72(p);
    return p;
}

const QStringList& oldSystemTexts()
{
    static const QStringList texts{"VN2000 quốc gia",       "WGS 84 toàn cầu", "UTM trước 1975", "HN72",
                                   "Hệ công trình",         "Hệ phẳng 1 song trùng", "Hệ tọa độ khác"};
    return texts;
}

// Copies the old side's list and replaces one entry, so both lists keep the same length and order.
// The system constant is the index into them.
const QStringList& newSystemTexts()
{
    static const QStringList texts = [] {
        QStringList t = oldSystemTexts();
        t[kSystemCommonPoints] = QStringLiteral("Hệ phẳng 2 song trùng");
        return t;
    }();
    return texts;
}

const QStringList& kindTexts()
{
    static const QStringList texts{"Tọa độ trắc địa BL", "Tọa độ phẳng XY", "Tọa độ địa tâm XYZ"};
    return texts;
}

bool isHeightFree(const TSystemPair& p)
{
    // Must come before the comparison of systems below: kSystemOther on both sides, or a
    // geocentric kind within one system, would otherwise return true.
    if (p.oldKind == kKindXYZ || p.newKind == kKindXYZ || p.oldSystem == kSystemOther || p.newSystem == kSystemOther)
        return false;
    const bool vnHn = (p.oldSystem == kSystemVN2000 && p.newSystem == kSystemHN72) ||
                      (p.oldSystem == kSystemHN72 && p.newSystem == kSystemVN2000);
    return p.oldSystem == p.newSystem || p.oldSystem == kSystemConstruction || p.newSystem == kSystemConstruction ||
           vnHn;
}

QString planeHeading(const TSideHeading& s)
{
    return QStringLiteral("Tọa độ phẳng, ") + s.name + QStringLiteral(", L0  = ") + s.degrees + QStringLiteral("°") +
           s.minutes + QStringLiteral("'") + zoneText(s) + hcText(s.HC);
}

void ShowTieudeGrid(const TSideHeading& o, const TSideHeading& n, bool wgsAutomatic, const QString& automaticNewHeading,
                    QString& oldHeading, QString& newHeading)
{
    const bool oldCt = o.system == kSystemConstruction, newCt = n.system == kSystemConstruction;
    // Construction on either side overrides the kinds and the automatic WGS heading; the side that
    // is not construction is always titled as plane.
    if (oldCt || newCt) {
        oldHeading = oldCt ? constructionHeading(o) : planeHeading(o);
        newHeading = newCt ? constructionHeading(n) : planeHeading(n);
        return;
    }
    oldHeading = kindHeading(o, false);
    if (wgsAutomatic) {
        newHeading = automaticNewHeading;
        return;
    }
    // The new side's geodetic and geocentric headings carry two blanks when
    // the old side is not plane.
    const bool twoBlanks = o.kind != kKindXY && n.kind != kKindXY;
    // A geocentric new side gets two blanks whatever the old kind, a geodetic one only after an
    // old side that is not plane.
    newHeading = kindHeading(n, twoBlanks || (n.kind == kKindXYZ));
}

QString wgsAutomaticHeading(bool haveRow, int zoneLabel, int zoneId, int HC)
{
    const QString tail = (zoneId == 1 ? QStringLiteral(", Múi 6°") : QStringLiteral(", Múi 3°")) + hcText(HC);
    if (!haveRow)
        return QStringLiteral("Hệ tọa độ phẳng, WGS 84 toàn cầu") + tail;
    return QStringLiteral("Hệ tọa độ phẳng, WGS 84 toàn cầu, múi thứ %1").arg(zoneLabel) + tail;
}

QString sameSystemTemplate(int oldKind, int newKind)
{
    if (oldKind == kKindXY && newKind == kKindBL)
        return QStringLiteral("Transfer.dtg");
    if (oldKind == kKindBL && newKind == kKindXY)
        return QStringLiteral("Transfer.dtp");
    if (oldKind == kKindXY && newKind == kKindXY)
        return QStringLiteral("Transfer.dtl");
    if (oldKind == kKindBL && newKind == kKindXYZ)
        return kTemplateBLH;
    // Geocentric sources share one template whatever the new kind. Pairs not matched by here, such
    // as geodetic to geodetic, give an empty name.
    if (oldKind == kKindXYZ)
        return kTemplateXYZ;
    return {};
}

bool isTemplateName(const QString& name)
{
    // Only the bare template name counts: a user's own /data/Transfer.dtl is a name.
    return name.trimmed().isEmpty() || StripPathExt(name.trimmed()) == kTemplateBase;
}

bool isForeignSource(const QString& name)
{
    // Entries must stay in upper case with the dot, since upperExt raises the extension before the
    // lookup.
    static const QStringList foreign{".GPX", ".TDT", ".XLS", ".KML", ".KMZ", ".DXF", ".RPT"};
    return foreign.contains(upperExt(name));
}

bool saveNeedsDialog(const QString& name) { return isTemplateName(name) || isForeignSource(name); }

QString pointExtension(int job, int oldKind, int newKind)
{
    auto byOldKind = [&] {
        return oldKind == kKindBL ? QStringLiteral(".blh") : oldKind == kKindXY ? QStringLiteral(".xyh")
                                                                                 : QStringLiteral(".xyz");
    };
    switch (job) {
    case kJobSameSystem:
        if (oldKind == kKindXY && newKind == kKindBL) return QStringLiteral(".dtg");
        if (oldKind == kKindBL && newKind == kKindXY) return QStringLiteral(".dtp");
        if (oldKind == kKindXY && newKind == kKindXY) return QStringLiteral(".dtl");
        if (oldKind == kKindBL && newKind == kKindXYZ) return QStringLiteral(".blh");
        if (oldKind == kKindXYZ) return QStringLiteral(".xyz");
        // Geodetic to geodetic has no point file of its own: the ".bl" file,
        // which reads back as old kind BL.
        if (oldKind == kKindBL) return QStringLiteral(".bl");
        // Reached by plane to geocentric, which no line above matches.
        return QStringLiteral(".dtl");
    case kJobOtherDatum: return byOldKind();
    case kJobVN2000toHN72: return QStringLiteral(".vn2");
    case kJobHN72toVN2000: return QStringLiteral(".t72");
    case kJobConstruction: return QStringLiteral(".dtl");
    case kJobCommonPoints: return QStringLiteral(".sl");
    default: return {};
    }
}

// Differs from pointExtension for the same job: HN72 to VN2000 gives ".h72" instead of ".t72",
// construction ".xyct" instead of ".dtl", and same-system pairs outside the three listed give an
// empty text.
QString reportJobExtension(int job, int oldKind, int newKind)
{
    switch (job) {
    case kJobSameSystem:
        if (oldKind == kKindXY && newKind == kKindBL) return QStringLiteral(".dtg");
        if (oldKind == kKindBL && newKind == kKindXY) return QStringLiteral(".dtp");
        if (oldKind == kKindXY && newKind == kKindXY) return QStringLiteral(".dtl");
        return {};
    case kJobOtherDatum:
        return oldKind == kKindBL ? QStringLiteral(".blh") : oldKind == kKindXY ? QStringLiteral(".xyh")
                                                                                 : QStringLiteral(".xyz");
    case kJobVN2000toHN72: return QStringLiteral(".vn2");
    case kJobHN72toVN2000: return QStringLiteral(".h72");
    case kJobConstruction: return QStringLiteral(".xyct");
    case kJobCommonPoints: return QStringLiteral(".sl");
    default: return {};
    }
}

QString exportJobExtension(int job, int oldKind, int newKind)
{
    // A VN2000 source is never named as an HN72 file: the export names a job
    // as its report does.
    if (job == kJobSameSystem && oldKind == kKindXYZ)
        return QStringLiteral(".xyz");
    // Common-point jobs get no extension here, although the report uses ".sl".
    if (job == kJobCommonPoints)
        return {};
    return reportJobExtension(job, oldKind, newKind);
}

QString proposeRowName(int row, const QString& above, const QString& twoAbove)
{
    // Data starts in row 2, so row 4 is the first with two data rows above it. If those names
    // carry the numbers 9 and then 8, the series runs down and continues downwards; equal or
    // rising numbers continue upwards.
    if (row > 3 && PointNameNumber(above) < PointNameNumber(twoAbove))
        return PrevPointName(above);
    return NextPointName(above);
}

// Drops the five characters tested below and keeps the order of the rest, so A/1="x" becomes A1x.
QString deleteChar(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c != u'"' && c != u'/' && c != u'<' && c != u'=' && c != u'>')
            r += c;
    return r;
}

} // namespace datum
