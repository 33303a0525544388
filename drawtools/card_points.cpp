/*
 * Finds the control points of a card run in the drawing. ScanBlockKinds or GetBMSE fills the block
 * grid, whose ticked rows say which attribute holds the height and which the name. GetDiemKC then
 * matches inserts against that grid and gathers the reference texts around each point. The texts
 * come from an entity list that CollectEntities takes beforehand. Block, tag and layer names are
 * mostly compared through key, so case and outer spaces do not count there.
 */
#include "drawtools/card_points.h"

#include "platform/cad/clipping.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace drawtools {

namespace cad = platform::cad;

namespace {

QString key(const QString& s) { return s.trimmed().toUpper(); }

const QStringList kListedKinds{"GPS", "DCC2", "DCC2-1", "DCC2H", "GPS-1", "GPS1", "BM", "BM1"};

// Keeps the order of the attributes, which decides which tag wins in ScanBlockKinds and how
// GetBMSE fills its rows.
QStringList insertTags(const cad::Entity& e)
{
    QStringList tags;
    for (const cad::AttribValue& a : e.attribs())
        tags << a.tag();
    return tags;
}

// The cards a run drew: inserts of the card templates (Ghichudiem...).
std::vector<cad::Box> cardBoxes(const cad::CadDocument& doc)
{
    std::vector<cad::Box> boxes;
    doc.forEachEntity([&](const cad::Entity& e) {
        // A name prefix is enough, so the inserts of all the card templates are found.
        if (e.type == cad::EntityType::Insert && e.shape().block >= 0 &&
            key(doc.BlockGetName(e.shape().block)).startsWith(QLatin1String("GHICHUDIEM")))
            if (const cad::Box b = doc.entityBox(e.id); b.valid())
                boxes.push_back(b);
    });
    return boxes;
}

bool inGrid(const TBlockGrid& grid, const QString& name)
{
    for (const TBlockGridRow& r : grid)
        if (key(r.block) == key(name))
            return true;
    return false;
}

} // namespace

// Both tests compare exactly, so the caller must pass the name in upper case.
bool isGpsBlock(const QString& n) { return n == "GPS" || n == "GPS-1" || n == "GPS1"; }
bool isDc2Block(const QString& n) { return n == "DCC2" || n == "DCC2-1" || n == "BM" || n == "BM1"; }

// Kinds 2 and 3 are the TD templates and 4 is the full card; any other kind gets the square
// window.
void sketchSize(int kind, double& width, double& height)
{
    if (kind == 2 || kind == 3)
        width = 108.4, height = 86.84;
    else if (kind == 4)
        width = 74.5, height = 60;
    else
        width = 100, height = 100;
}

// A list of ids fixed at this moment, so that entities added while cards are drawn do not turn up
// in it. An id of 0 ends the walk.
std::vector<cad::EntityId> CollectEntities(const cad::CadDocument& doc)
{
    std::vector<cad::EntityId> ids;
    ids.reserve(size_t(doc.CountEntities()));
    for (cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        ids.push_back(id);
    return ids;
}

void ScanBlockKinds(const cad::CadDocument& doc, TBlockGrid& grid)
{
    std::vector<TBlockTTI> kinds;
    doc.forEachEntity([&](const cad::Entity& e) {
        if (e.type != cad::EntityType::Insert || e.shape().block < 0)
            return;
        const QString name = doc.BlockGetName(e.shape().block);
        if (!kListedKinds.contains(name.toUpper()))
            return;
        // Only the first insert of a name gives the tags; later ones are skipped.
        for (const TBlockTTI& k : kinds)
            if (k.name == name)
                return;
        kinds.push_back({name, insertTags(e)});
    });
    grid.clear();
    for (const TBlockTTI& k : kinds) {
        QString height, nameTag;
        // The first fitting tag wins in each column. Tags GPS, DESC, ELEV give GPS as the name and
        // ELEV as the height, and DESC is left out.
        for (const QString& t : k.TT) {
            const QString u = t.toUpper();
            if (height.isEmpty() && u == "ELEV")
                height = t;
            else if (nameTag.isEmpty() && (u == "GPS" || u == "DCC2" || u == "DESC"))
                nameTag = t;
            if (!height.isEmpty() && !nameTag.isEmpty())
                break;
        }
        // A kind with neither tag gets no row. The grid test also drops names that differ only in
        // case, which the exact comparison above lets through.
        if ((height.isEmpty() && nameTag.isEmpty()) || inGrid(grid, k.name))
            continue;
        grid.push_back({k.name, height, !height.isEmpty(), nameTag,
                        !nameTag.isEmpty()});
    }
}

// Offers each tag of the picked insert in the grid and ticks the recognised ones. A known height
// or name tag goes into its own column; an unknown tag goes into both, unticked, for the user to
// choose.
bool GetBMSE(const cad::CadDocument& doc, cad::EntityId id, TBlockGrid& grid)
{
    const cad::Entity* e = doc.entity(id);
    if (!e || e->type != cad::EntityType::Insert || e->shape().block < 0)
        return false;
    const TBlockTTI kind{doc.BlockGetName(e->shape().block), insertTags(*e)};
    if (kind.TT.isEmpty() || inGrid(grid, kind.name))
        return false;
    // The base row: the last row whose height column is filled (rows count from 1).
    int r0 = 0;
    for (int r = int(grid.size()); r >= 1; --r)
        if (!grid[size_t(r - 1)].heightTag.trimmed().isEmpty()) {
            r0 = r;
            break;
        }
    // Rows count from 1 and are added on demand. Growing the grid can move its rows, so a
    // reference from here must not be kept across another call.
    auto row = [&](int r) -> TBlockGridRow& {
        if (int(grid.size()) < r)
            grid.resize(size_t(r));
        return grid[size_t(r - 1)];
    };
    static const QStringList heightTags{"ELEV", "ELE", "DOCAO", "CAODO"};
    static const QStringList nameTags{"GPS", "DCC2", "DESP", "DESC", "TEN", "TENDIEM", "MOTA"};
    // The offset below the base row; 0 means that nothing has been placed yet.
    int i = 0;
    // Moves down only when the wanted column of the current row is taken, so heights and names
    // share rows. On an empty grid, tags DCC2, CODE, ELEV give a first row with CODE as height and
    // DCC2 ticked as name, and a second with ELEV ticked as height and CODE as name.
    auto place = [&](bool heightColumn, const QString& tag, bool ticked) {
        if (i == 0)
            i = 1;
        else if (heightColumn ? !row(r0 + i).heightTag.isEmpty() : !row(r0 + i).nameTag.isEmpty())
            ++i;
        TBlockGridRow& r = row(r0 + i);
        r.block = kind.name;
        if (heightColumn)
            r.heightTag = tag, r.heightTicked = ticked;
        else
            r.nameTag = tag, r.nameTicked = ticked;
    };
    for (const QString& t : kind.TT) {
        const QString u = t.toUpper();
        const bool h = heightTags.contains(u), n = nameTags.contains(u);
        if (!n)
            place(true, t, h);
        if (!h)
            place(false, t, n);
    }
    return true;
}

std::vector<TDiemKCTD> GetDiemKC(const cad::CadDocument& doc, const TBlockGrid& grid,
                                 const std::vector<cad::EntityId>& entities, const TPointCollection& c)
{
    std::vector<TDiemKCTD> points;
    const QString refLayer = key(c.referenceLayer);
    // A card's sketch holds copies of the point blocks around its point: they
    // stand on the card, not at the monument, and give no card of their own.
    const std::vector<cad::Box> cards = cardBoxes(doc);
    // Works in drawing x and y, and a point on the edge of a card counts as on it.
    const auto onCard = [&cards](const cad::Vertex& p) {
        return std::any_of(cards.begin(), cards.end(),
                           [&p](const cad::Box& b) { return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY; });
    };
    doc.forEachEntity([&](const cad::Entity& e) {
        if (e.type != cad::EntityType::Insert || e.shape().block < 0 || e.v.empty() || onCard(e.v[0]))
            return;
        const QString name = key(doc.BlockGetName(e.shape().block));
        int first = -1;
        for (size_t r = 0; r < grid.size() && first < 0; ++r) {
            const QString g = key(grid[r].block);
            // GPS-2 and DCC2-2 have no need of rows of their own: they also match those of GPS-1
            // and DCC2-1.
            if (g == name || (name == "GPS-2" && g == "GPS-1") || (name == "DCC2-2" && g == "DCC2-1"))
                first = int(r);
        }
        if (first < 0 || !e.hasAttribs())
            return;
        QString heightTag, nameTag;
        // Reads only the unbroken run of rows of this block, so the rows of a kind must stay
        // together. If several are ticked in a column, the last one counts.
        for (size_t r = size_t(first); r < grid.size() && key(grid[r].block) == key(grid[size_t(first)].block); ++r) {
            if (grid[r].heightTicked)
                heightTag = key(grid[r].heightTag);
            if (grid[r].nameTicked)
                nameTag = key(grid[r].nameTag);
        }
        TDiemKCTD p;
        // X is northing and Y easting, so the drawing's y and x change places.
        p.X = e.v[0].y;
        p.Y = e.v[0].x;
        // The insert's own elevation stands unless the height attribute below holds a finite
        // number.
        p.H = e.v[0].z;
        // The window is centred on the point: X = 1000 with a height of 100 reaches from 950 to
        // 1050.
        p.Xtr = p.X + c.sketchHeight / 2;
        p.Ytr = p.Y + c.sketchWidth / 2;
        p.Xbl = p.X - c.sketchHeight / 2;
        p.Ybl = p.Y - c.sketchWidth / 2;
        p.B = doc.BlockGetName(e.shape().block).toUpper();
        p.GPS = isGpsBlock(p.B);
        p.DC2 = isDc2Block(p.B);
        const cad::ClipWindow w = cad::ClipWindow::rectangle(p.Ybl, p.Xbl, p.Ytr, p.Xtr);
        for (cad::EntityId id : entities) {
            const cad::Entity* t = doc.entity(id);
            // Only single texts on the reference layer count; an id whose entity is gone is
            // skipped.
            if (!t || t->type != cad::EntityType::Text || t->v.empty() || key(doc.LayerGetName(t->layer)) != refLayer)
                continue;
            if (!cad::pointInWindow(w, t->v[0].x, t->v[0].y))
                continue;
            // VC and KC grow together, which keeps name and distance at the same index. They
            // follow the order of the entity list, not the distance, so a card with few places
            // shows the first ones found.
            p.VC << t->shape().text.trimmed();
            // Measured in plan to the insertion point of the text: 3 north and 4 east gives "5.00
            // m".
            p.KC << QString::number(std::hypot(t->v[0].y - p.X, t->v[0].x - p.Y), 'f', 2) + QStringLiteral(" m");
        }
        for (const cad::AttribValue& a : e.attribs()) {
            const QString tag = key(a.tag());
            if (!heightTag.isEmpty() && tag == heightTag) {
                bool ok = false;
                const double h = platform::parseDouble(a.value.trimmed(), &ok);
                if (ok && std::isfinite(h))
                    p.H = h;
            }
            if (!nameTag.isEmpty() && tag == nameTag)
                p.Ten = a.value;
        }
        points.push_back(std::move(p));
    });
    return points;
}

} // namespace drawtools
