/*
 * Feeds drawing entities into the terrain model and writes model elevations back into survey point
 * blocks. GatherSurfaceData calls Xoabemat first, adds points and edges from blocks, texts, lines
 * and polylines, then meshes them. The draw and contour commands run it when the model has no
 * triangles or SurfaceRebuildFlag is set, and otherwise reuse the model. Selecting boundary or
 * hole polylines raises that shared flag, and a successful gather lowers it. Getlayers supplies
 * the layer rows whose ticks filter texts, lines and polylines.
 */
#include "terrain/surface_input.h"

#include "terrain/contours.h"
#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <cmath>

namespace terrain {
namespace {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

enum class Family { None, Point, PointX, PointX1 };

Family familyOf(const QString& block)
{
    // Spellings are matched exactly, so a mixed form such as "pOiNT" belongs to no family and gets
    // Family::None.
    static const QStringList point = {"POINT", "POINT1", "POINT2", "POINT3", "Point", "Point1",
                                      "Point2", "Point3", "point", "point1", "point2", "point3"};
    static const QStringList pointx = {"POINTX", "Pointx", "pointx"};
    static const QStringList pointx1 = {"POINTX1", "Pointx1", "pointx1"};
    if (point.contains(block)) return Family::Point;
    if (pointx.contains(block)) return Family::PointX;
    if (pointx1.contains(block)) return Family::PointX1;
    return Family::None;
}

bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

// The elevation text a survey point block carries; empty when it has none.
QString elevationText(Family family, const Entity& e)
{
    QString whole, fraction, elev;
    // Presence is tracked apart from content, so an empty ELT next to an ELP of ".35" still yields
    // ".35", while a missing half yields an empty text and sends the caller to the block's own z.
    bool haveWhole = false, haveFraction = false;
    for (const auto& a : e.attribs()) {
        if (family == Family::PointX) {
            if (a.tag() == QLatin1String("ELT")) { whole = a.value; haveWhole = true; }
            else if (a.tag() == QLatin1String("RELEV.")) { whole = a.value.left(a.value.size() - 1); haveWhole = true; }
            else if (a.tag() == QLatin1String("ELP") || a.tag() == QLatin1String(".LELEV")) { fraction = a.value; haveFraction = true; }
        } else if (family == Family::PointX1) {
            // POINTX1 holds the fraction without its point: "12" and "35" become "12.35".
            if (a.tag() == QLatin1String("ELT")) { whole = a.value; haveWhole = true; }
            else if (a.tag() == QLatin1String("ELP")) { fraction = QLatin1Char('.') + a.value; haveFraction = true; }
        } else if (family == Family::Point && a.tag() == QLatin1String("ELEV")) {
            elev = a.value;
        }
    }
    if (family == Family::PointX || family == Family::PointX1)
        return haveWhole && haveFraction ? whole.trimmed() + fraction.trimmed() : QString();
    return elev;
}

bool layerTicked(const std::vector<SurfaceLayer>& layers, const QString& name)
{
    const QString n = name.trimmed().toUpper();
    for (const SurfaceLayer& l : layers)
        if (l.ticked && l.name.trimmed().toUpper() == n) return true;
    return false;
}

int selectPolylines(CadDocument& doc, std::vector<TPlines>& list, const QString& layer, int color)
{
    int taken = 0;
    for (auto id : doc.selection()) {
        const Entity* e = doc.entity(id);
        if (!e || e->type != EntityType::Polyline || e->v.size() < 3) continue;
        TPlines p;
        for (const auto& v : e->v) {
            p.x.push_back(v.x);
            p.y.push_back(v.y);
        }
        list.push_back(std::move(p));
        // A model meshed before this polyline was listed does not take it into account, so the
        // next draw or contour command has to gather again.
        SurfaceRebuildFlag = true;
        ++taken;
    }
    if (taken) {
        SurfaceLimitsChanged();
        // The layer is created if missing, but the selected polylines are not moved to it.
        if (doc.layerIndex(layer) < 0) EnsureLayer(doc, layer, color);
    }
    return taken;
}

} // namespace

bool GatherSurfaceData(TDTM& dtm, CadDocument& doc, const std::vector<SurfaceLayer>& layers,
                       const SurfaceSettings& settings)
{
    dtm.Xoabemat(&doc);
    platform::setStatusText(0, QStringLiteral("Đang xây dựng bề mặt, dữ liệu tạo cạnh tam giác..."));
    doc.forEachEntity([&](const Entity& e) {
        if (e.v.empty()) return;
        const auto& p = e.v[0];
        if (e.type == EntityType::Insert) {
            // Blocks are handled before the layer test, so ticks do not affect them; one without
            // attributes is skipped whatever its z.
            if (!settings.UseBlocks || !e.hasAttribs()) return;
            const Family family = familyOf(doc.BlockGetName(e.shape().block));
            const QString text = family == Family::None ? QString() : elevationText(family, e);
            double z;
            // A readable number counts even when it is 0, whereas the fallback takes the insertion
            // z only when it is not 0. That fallback also covers blocks of no known family.
            if (!text.isEmpty() && readNumber(text, z)) dtm.AddPoint(p.x, p.y, z);
            else if (p.z != 0) dtm.AddPoint(p.x, p.y, p.z);
            return;
        }
        const bool text = e.type == EntityType::Text || e.type == EntityType::MText;
        // The closing true rejects the entity types not named here.
        if (text ? !settings.UseTexts
                 : e.type == EntityType::Line       ? !settings.UseLines
                   : e.type == EntityType::Polyline ? !settings.UsePolylines
                                                    : true)
            return;
        if (!layerTicked(layers, doc.LayerGetName(e.layer))) return;
        if (text) {
            double z;
            // A text that is no number gives the text's own z, and nothing when that is 0.
            if (readNumber(doc.displayText(e), z)) dtm.AddPoint(p.x, p.y, z);
            else if (p.z != 0) dtm.AddPoint(p.x, p.y, p.z);
        } else if (e.type == EntityType::Line && e.v.size() >= 2) {
            dtm.AddPointLine(e.v[0].x, e.v[0].y, e.v[0].z, e.v[1].x, e.v[1].y, e.v[1].z, settings.DensifySpacing, 1);
        } else if (e.type == EntityType::Polyline) {
            // The last argument is 0 for inner segments and 1 for the final one, the value a
            // single line passes: four vertices give 0, 0, 1.
            for (size_t i = 1; i < e.v.size(); ++i)
                dtm.AddPointLine(e.v[i - 1].x, e.v[i - 1].y, e.v[i - 1].z, e.v[i].x, e.v[i].y, e.v[i].z,
                                 settings.DensifySpacing, i + 1 == e.v.size() ? 1 : 0);
            if (e.v.size() == 1) dtm.AddPoint(p.x, p.y, p.z);
        }
    });
    // Three points are the least that can form a triangle; the test that follows covers both too
    // few points and a mesh that produced no triangles.
    if (dtm.tPoints > 2) dtm.Mesh(settings);
    if (!dtm.hasTriangles()) {
        platform::showError(QStringLiteral("Lỗi tạo bề mặt"),
                            QStringLiteral("Không có dữ liệu để tạo bề mặt, Thiết lập lại kiểu nhận dữ liệu tạo bề mặt !"));
        return false;
    }
    platform::setStatusText(0, QString());
    // Lowered on success only, so a failed gather leaves a pending rebuild pending.
    SurfaceRebuildFlag = false;
    return true;
}

bool DrawSurfaceCommand(TDTM& dtm, CadDocument& doc, const std::vector<SurfaceLayer>& layers,
                        const SurfaceSettings& settings)
{
    if (!dtm.hasTriangles() || SurfaceRebuildFlag) {
        if (!GatherSurfaceData(dtm, doc, layers, settings)) return false;
    } else {
        // Runs on the reuse path alone; the gather path calls Xoabemat with the document instead.
        XoaLines(doc, settings);
    }
    Draw(dtm, doc, settings);
    return true;
}

bool DrawContoursCommand(TDTM& dtm, CadDocument& doc, const std::vector<SurfaceLayer>& layers,
                         const SurfaceSettings& settings)
{
    if ((!dtm.hasTriangles() || SurfaceRebuildFlag) && !GatherSurfaceData(dtm, doc, layers, settings)) return false;
    return dtm.hasTriangles() && Vedongmuc(dtm, doc, settings);
}

int SelectDuongBao(CadDocument& doc) { return selectPolylines(doc, SurfaceBoundaryList, QStringLiteral("Bao"), 3); }
int SelectLoThung(CadDocument& doc) { return selectPolylines(doc, SurfaceHoleList, QStringLiteral("Lothung"), 9); }

void Tachdocao(const QString& el, QString& elt, QString& elp)
{
    // Splits at the last point, which stays with the fraction: "12.35" gives "12" and ".35", and
    // "12" gives "12" and ".00".
    const int dot = int(el.lastIndexOf(QLatin1Char('.')));
    if (el.isEmpty()) { elt.clear(); elp.clear(); return; }
    if (dot < 0) { elt = el; elp = QStringLiteral(".00"); return; }
    elt = el.left(dot);
    elp = el.mid(dot);
}

int UpdatePointDTM(const TDTM& dtm, CadDocument& doc)
{
    if (!dtm.hasTriangles()) return 0;
    // Ids are collected first so that modifyEntity does not change the drawing while forEachEntity
    // is walking it.
    std::vector<platform::cad::EntityId> ids;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Insert && e.hasAttribs() && !e.v.empty()) ids.push_back(e.id);
    });
    int updated = 0;
    for (auto id : ids) {
        const Entity* e = doc.entity(id);
        const Family family = familyOf(doc.BlockGetName(e->shape().block));
        if (family == Family::None) continue;
        double z;
        // Blocks outside the model keep their old values and are not counted.
        if (!dtm.ElevationAt(e->v[0].x, e->v[0].y, z)) continue;
        const QString text = platform::formatFixed(z, 2);
        QString elt, elp;
        Tachdocao(text, elt, elp);
        doc.modifyEntity(id, [&](Entity& m) {
            // The insertion point keeps the full elevation while the attributes get two decimals.
            // For 12.5 the forms are "12.50" in ELEV, "12" in ELT, "12." in RELEV., ".50" in a
            // POINTX fraction and "50" in a POINTX1 one, which elevationText can join again.
            m.v[0].z = z;
            for (auto& a : m.ownAttribs()) {
                if (family == Family::Point && a.tag() == QLatin1String("ELEV")) a.value = text;
                if (family == Family::PointX || family == Family::PointX1) {
                    if (a.tag() == QLatin1String("ELT")) a.value = elt;
                    else if (family == Family::PointX && a.tag() == QLatin1String("RELEV.")) a.value = elt + QLatin1Char('.');
                    else if (family == Family::PointX && (a.tag() == QLatin1String("ELP") || a.tag() == QLatin1String(".LELEV"))) a.value = elp;
                    else if (family == Family::PointX1 && a.tag() == QLatin1String("ELP")) a.value = elp.mid(1);
                }
            }
        });
        ++updated;
    }
    return updated;
}

void Getlayers(const CadDocument& doc, std::vector<SurfaceLayer>& rows)
{
    // One mark per layer index keeps the walk over entities cheap; names are compared later, for
    // marked layers alone.
    std::vector<char> feeds(doc.layers().size(), 0);
    doc.forEachEntity([&](const Entity& e) {
        if ((e.type == EntityType::Line || e.type == EntityType::Polyline || e.type == EntityType::Text ||
             e.type == EntityType::MText) &&
            e.layer >= 0 && size_t(e.layer) < feeds.size())
            feeds[size_t(e.layer)] = 1;
    });
    for (size_t i = 0; i < feeds.size(); ++i) {
        if (!feeds[i]) continue;
        const QString name = doc.layers()[i].name.trimmed();
        bool listed = false;
        // Rows already listed keep their tick, and new ones start unticked. The comparison is
        // case-sensitive, unlike the one in layerTicked.
        for (const auto& r : rows) listed = listed || r.name.trimmed() == name;
        if (!listed) rows.push_back({name, false});
    }
}

} // namespace terrain
