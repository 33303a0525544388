/*
 * Reads surveyed points out of inserted blocks and, on request, texts. One half prepares the
 * mapping: GetBlockAtts collects the tags of each block name and proposeRows guesses which hold
 * height and description, as rows the user can edit. The other half applies it: GetAllData
 * condenses both grids with GetBlockTDTN, looks up each insertion by block name and each text by
 * layer, and settles on a height from the text or, failing that, from the insertion's Z. Drawing X
 * and Y change places on the way into the lists, where x is the northing.
 */
#include "survey_points.h"

#include "platform/cad/document.h"
#include "platform/cad/entity.h"
#include "platform/cad/tables.h"

#include <algorithm>

namespace route_setup {

namespace {

using platform::cad::Entity;
using platform::cad::EntityType;

// The comparison is exact and the names passed in are capitals, so the caller has to upper-case
// the tag first.
bool isOneOf(const QString& up, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return up == QLatin1String(n); });
}

// The arguments come as tag and tick in pairs, while BlockGridRow lists the three texts first and
// then the flags; the braces below do the reordering.
BlockGridRow row(const QString& b, const QString& e, bool el, const QString& d, bool de, bool l = false, bool r = false)
{
    return {b, e, d, el, de, l, r};
}

// Tries the most specific guess first. The program's own point blocks need a split height and a
// description, other blocks a height and a description tag, and whatever remains gets rows with at
// most one column ticked for the user to finish.
void proposeRows(const QString& name, const QStringList& tags, BlockGridRows& out)
{
    const QString up = name.toUpper();
    if (up == QLatin1String("POINTX") || up == QLatin1String("POINTX1")) {
        QString l, r, d;
        for (const QString& t : tags) {
            const QString u = t.toUpper();
            if (u == QLatin1String("ELT") || u == QLatin1String("RELEV."))
                l = t;
            else if (u == QLatin1String("ELP") || u == QLatin1String(".LELEV"))
                r = t;
            else if (u == QLatin1String("DESC") || u == QLatin1String("DESP"))
                d = t;
            // Tested after every tag, so the rows go out as soon as the third part turns up and
            // later tags are not looked at.
            if (!l.isEmpty() && !r.isEmpty() && !d.isEmpty()) {
                // Two rows for one block: GetBlockTDTN folds them into one entry, taking Elt from
                // the first, Elp from the second and the same description tag from both.
                out.push_back(row(name, l, true, d, true, true, false));
                out.push_back(row(name, r, true, d, true, false, true));
                return;
            }
        }
        // A block of these names that lacks one of the three parts gets no rows; the general tag
        // names below are not tried on it.
        return;
    }
    QString e, d;
    for (const QString& t : tags) {
        const QString u = t.toUpper();
        // Matching ignores case, but the tag is kept as the drawing spells it, because GetAllData
        // later compares tags exactly.
        if (isOneOf(u, {"ELEV", "ELE", "CAO_DO", "DO_CAO", "DOCAO", "CAODO", "CAO-DO", "DO-CAO", "ELEVE", "DCAO", "D-CAO",
                        "D_CAO", "C_DO", "C-DO"}))
            e = t;
        else if (isOneOf(u, {"DESC", "DESP", "TEN_DIEM", "TENDIEM", "TENCOC", "DE", "MOTA", "TEN"}))
            d = t;
        // Until both are found a later match replaces an earlier one: tags ELEV, CAO_DO, DESC give
        // the pair CAO_DO and DESC.
        if (!e.isEmpty() && !d.isEmpty()) {
            out.push_back(row(name, e, true, d, true));
            return;
        }
    }
    // No complete pair was found. The recognised tag is ticked and paired with each other tag:
    // ELEV, NO, CODE give the rows ELEV/NO and ELEV/CODE with only the height ticked. With nothing
    // recognised, each tag stands in both columns without a tick.
    for (const QString& t : tags) {
        if (!e.isEmpty()) {
            if (t != e)
                out.push_back(row(name, e, true, t, false));
        } else if (!d.isEmpty()) {
            if (t != d)
                out.push_back(row(name, t, false, d, true));
        } else {
            out.push_back(row(name, t, false, t, false));
        }
    }
}

// The number a text holds as a whole.
bool wholeNumber(const QString& t, double* v)
{
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    if (ok && std::isfinite(d)) {
        *v = d;
        return true;
    }
    return false;
}

// Takes drawing coordinates but prints the northing as X, as in the point lists: place(100, 200)
// gives "X=200.000, Y=100.000".
QString place(double X, double Y)
{
    return QStringLiteral("X=%1, Y=%2").arg(Y, 0, 'f', 3).arg(X, 0, 'f', 3);
}

} // namespace

BlockGridRows GetBlockAtts(const platform::cad::CadDocument& doc)
{
    // A vector rather than a map, so that the rows come out in the order in which the names first
    // occur in the drawing.
    std::vector<std::pair<QString, QStringList>> held;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type != EntityType::Insert || !e.hasAttribs() || !doc.GetBlockByID(e.shape().block))
            return;
        const QString name = doc.BlockGetName(e.shape().block);
        const QString up = name.toUpper();
        if (up == QLatin1String("STALBL") || up == QLatin1String("NHANLYTRINH"))
            return;
        // The first attributed insertion of a name decides its tags; tags found only on later
        // insertions are not proposed.
        if (std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.first == name; }))
            return;
        QStringList tags;
        for (const platform::cad::AttribValue& a : e.attribs())
            tags << a.tag();
        held.emplace_back(name, tags);
    });
    BlockGridRows out;
    for (const auto& [name, tags] : held)
        proposeRows(name, tags, out);
    return out;
}

BlockGridRows SectionRowsOf(const BlockGridRows& td)
{
    BlockGridRows out = td;
    // The rows stay in the grid so the user can tick them again; without ticks GetBlockTDTN makes
    // no entry from them.
    for (BlockGridRow& r : out)
        if (r.block.toUpper() == QLatin1String("POINTX1"))
            r.el = r.de = r.left = r.right = false;
    return out;
}

BlockMapping GetBlockTDTN(const BlockGridRows& rows)
{
    BlockMapping out;
    // The reference points into `out` and dies with the next push_back, so it is fetched anew for
    // each row and not kept.
    const auto entry = [&out](const QString& name) -> TBLockData& {
        for (TBLockData& d : out)
            if (d.name == name)
                return d;
        out.push_back({name, {}, {}, {}, {}});
        return out.back();
    };
    // A later ticked row overwrites an earlier one, even with an empty tag. Height rows "ELEV" and
    // then "" leave El empty here, and the second pass puts "ELEV" back.
    for (const BlockGridRow& r : rows) {
        // A block with no tick in its rows gets no entry at all, which is how GetAllData knows to
        // ignore it.
        if (!(r.el || r.de || r.left || r.right))
            continue;
        TBLockData& d = entry(r.block.trimmed());
        if (r.el)
            d.El = r.elev.trimmed();
        if (r.left)
            d.Elt = r.elev.trimmed();
        if (r.right)
            d.Elp = r.elev.trimmed();
        if (r.de)
            d.De = r.desc.trimmed();
    }
    // a last ticked row with an empty tag: the first row ticked there fills it
    for (TBLockData& d : out)
        for (const BlockGridRow& r : rows) {
            if (r.block.trimmed() != d.name)
                continue;
            if (d.El.isEmpty() && r.el)
                d.El = r.elev.trimmed();
            if (d.Elt.isEmpty() && r.left)
                d.Elt = r.elev.trimmed();
            if (d.Elp.isEmpty() && r.right)
                d.Elp = r.elev.trimmed();
            if (d.De.isEmpty() && r.de)
                d.De = r.desc.trimmed();
        }
    return out;
}

TBLockData GetnameBlock(const QString& name, const BlockMapping& list)
{
    for (const TBLockData& d : list)
        if (d.name == name)
            return d;
    // The empty name is the sign for "not mapped" that GetAllData tests.
    return {};
}

QString GetnameLayer(const QString& layer, int column, const std::vector<TextLayerRow>& rows)
{
    const QString key = layer.trimmed().toUpper();
    for (const TextLayerRow& r : rows)
        if ((column == 1 ? r.td : column == 2 ? r.tn : false) && r.layer.trimmed().toUpper() == key)
            return layer;
    // Callers use the result as a yes or no: it is the layer as passed in, not the row's spelling,
    // and a column other than 1 or 2 finds nothing.
    return {};
}

SurveyPoints GetAllData(const platform::cad::CadDocument& doc, const SurveyPointSources& src)
{
    SurveyPoints out;
    const BlockMapping td = GetBlockTDTN(src.td), tn = GetBlockTDTN(src.tn);
    // A point wanted by both grids is stored as two copies, each with its own Lay flag, so taking
    // one for a stake leaves the section copy free.
    const auto add = [&out](bool toTD, bool toTN, double X, double Y, double h, const QString& c) {
        if (toTD)
            out.ListPDatTD.push_back({Y, X, h, c, false});
        if (toTN)
            out.ListPDatTN.push_back({Y, X, h, c, false});
    };
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Insert) {
            if (!src.blocks || !doc.GetBlockByID(e.shape().block) || e.v.empty())
                return;
            const QString name = doc.BlockGetName(e.shape().block);
            const TBLockData a = GetnameBlock(name, td), b = GetnameBlock(name, tn);
            const bool inTD = !a.name.isEmpty(), inTN = !b.name.isEmpty();
            if (!(inTD || inTN) || !e.hasAttribs())
                return;
            // For these two names the height tags are fixed in the loop below and the grid's
            // height columns are not consulted; the description tag still comes from the grid.
            const bool pointx = a.name.toUpper() == QLatin1String("POINTX") || b.name.toUpper() == QLatin1String("POINTX");
            const bool pointx1 =
                a.name.toUpper() == QLatin1String("POINTX1") || b.name.toUpper() == QLatin1String("POINTX1");
            // An empty mapping must not match an attribute with an empty tag. Both grids are tried
            // on the same attribute, so the point has one height for both lists.
            const auto is = [](const QString& tag, const QString& f1, const QString& f2) {
                return (!f1.isEmpty() && tag == f1) || (!f2.isEmpty() && tag == f2);
            };
            QString left, right, elev, desc;
            for (const platform::cad::AttribValue& at : e.attribs()) {
                const QString& t = at.tag();
                // RELEV. loses its last character: "12." becomes "12", which joins with ".35" from
                // .LELEV to 12.35.
                if (pointx) {
                    if (t == QLatin1String("ELT"))
                        left = at.value;
                    else if (t == QLatin1String("RELEV."))
                        left = at.value.left(std::max<qsizetype>(0, at.value.size() - 1));
                    else if (t == QLatin1String("ELP") || t == QLatin1String(".LELEV"))
                        right = at.value;
                } else if (pointx1) {
                    // Here the decimal point is supplied: ELT "12" and ELP "35" give "12" and
                    // ".35".
                    if (t == QLatin1String("ELT"))
                        left = at.value;
                    else if (t == QLatin1String("ELP"))
                        right = QLatin1Char('.') + at.value;
                } else if (is(t, a.El, b.El)) {
                    elev = at.value;
                } else if (is(t, a.Elt, b.Elt)) {
                    left = at.value;
                } else if (is(t, a.Elp, b.Elp)) {
                    right = at.value;
                }
                // Kept apart from the chain above, since one attribute may serve as both height
                // and description.
                if (is(t, a.De, b.De))
                    desc = at.value;
            }
            // Both halves are needed. When present they replace a whole height read from El; with
            // one half missing that height stands.
            if (!left.trimmed().isEmpty() && !right.trimmed().isEmpty()) {
                // "12." and ".35" make 12.35 too
                QString l = left.trimmed();
                const QString r = right.trimmed();
                if (l.endsWith(QLatin1Char('.')) && r.startsWith(QLatin1Char('.')))
                    l.chop(1);
                elev = l + r;
            }
            const double X = e.v[0].x, Y = e.v[0].y, Z = e.v[0].z;
            double h = 0;
            if (!elev.trimmed().isEmpty()) {
                // The attribute text wins over the insertion's elevation. Z only steps in when the
                // text is no number, and a Z of 0 counts as not set, while a text "0" is a valid
                // height.
                if (!wholeNumber(elev, &h)) {
                    if (Z == 0 || !std::isfinite(Z)) {
                        out.skipped << QStringLiteral("Block %1 \"%2\" tại %3: độ cao \"%4\" không phải là số")
                                           .arg(name, desc, place(X, Y), elev.trimmed());
                        return;
                    }
                    h = Z;
                }
            } else if (Z != 0 && std::isfinite(Z)) {
                h = Z;
            } else {
                // Neither a height text nor an elevation: the insertion is passed over without a
                // line in `skipped`.
                return;
            }
            add(inTD, inTN, X, Y, h, desc);
            return;
        }
        if (e.type == EntityType::Text || e.type == EntityType::MText) {
            if (!src.texts || e.v.empty())
                return;
            const QString layer = doc.LayerGetName(e.layer);
            // A text belongs to a list through its layer alone; texts on unticked layers are
            // ignored silently.
            const bool inTD = !GetnameLayer(layer, 1, src.layers).isEmpty();
            const bool inTN = !GetnameLayer(layer, 2, src.layers).isEmpty();
            if (!(inTD || inTN))
                return;
            const double X = e.v[0].x, Y = e.v[0].y, Z = e.v[0].z;
            const QString text = doc.displayText(e).trimmed();
            double h = 0;
            // The whole text must be the number. "KM 12" at Z 5 becomes a point of height 5, and
            // at Z 0 it is reported in `skipped`.
            if (!wholeNumber(text, &h)) {
                if (Z == 0 || !std::isfinite(Z)) {
                    out.skipped << QStringLiteral("Text \"%1\" lớp %2 tại %3: không phải là số độ cao")
                                       .arg(text.left(40), layer, place(X, Y));
                    return;
                }
                h = Z;
            }
            add(inTD, inTN, X, Y, h, QString());
        }
    });
    return out;
}

} // namespace route_setup
