/*
 * Turns entities of a drawing into the lines of text point files. An exporter walks its scope in
 * the given order, builds one line per point that qualifies and hands it to a PointFileWriter
 * through WritePointLines, which owns the opening, the choice of encoding and the commit. Because
 * that function may run the line builder twice, running numbers live inside the callbacks.
 * Coordinates change places on the way out: the drawing's y goes before its x. The last two
 * functions work on file names alone.
 */
#include "drawing/point_export.h"

#include "drawing/point_blocks.h"
#include "drawing/point_file_writer.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace drawing {
namespace {

using platform::cad::ArcKind;
using platform::cad::Entity;
using platform::cad::EntityType;

const QChar kTab = QLatin1Char('\t');

QString fixed3(double v) { return platform::formatFixed(v, 3); }
// A double holds 15 significant decimal digits for certain, so 0.1 prints as 0.1 without binary
// noise.
QString general(double v) { return platform::formatGeneral(v, 15); }

} // namespace

// Tries the legacy code page first and UTF-8 only after a line could not be encoded. `each` may
// therefore run twice and must give the same lines both times, carrying nothing over from the
// first pass. A UTF-8 writer does not raise needsUtf8(), so the second pass ends in a return.
ExportResult WritePointLines(const QString& target, const std::function<void(PointFileWriter&)>& each)
{
    ExportResult r;
    for (bool utf8 : {false, true}) {
        PointFileWriter w(target, utf8);
        if (!w.open(&r.error))
            return r;
        each(w);
        if (w.needsUtf8()) {
            QString ignored;
            w.commit(&ignored);   // drops the temporary file; the target stays as it was
            continue;
        }
        // Filled before the commit, so the count means lines in the file only when `ok` is true.
        r.lines = w.lineCount();
        r.ok = w.commit(&r.error);
        return r;
    }
    return r;
}

namespace {

// Without `anyCase` this is an exact match on six spellings: "gPS" passes in the wide mode and
// fails in the narrow one.
bool isControlName(const QString& name, bool anyCase)
{
    if (anyCase) {
        const QString u = name.toUpper();
        return u == QLatin1String("DCC2") || u == QLatin1String("GPS");
    }
    static const QStringList spellings{"DCC2", "Dcc2", "dcc2", "GPS", "Gps", "gps"};
    return spellings.contains(name);
}

} // namespace

std::vector<EntityId> AllEntities(const CadDocument& doc)
{
    std::vector<EntityId> ids;
    ids.reserve(size_t(doc.CountEntities()));
    // Id 0 marks the end of the walk, so it cannot stand for an entity.
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id))
        ids.push_back(id);
    return ids;
}

std::vector<EntityId> EntitiesOnLayer(const CadDocument& doc, const QString& layer)
{
    std::vector<EntityId> ids;
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id))
        if (const Entity* e = doc.entity(id); e && doc.LayerGetName(e->layer) == layer)
            ids.push_back(id);
    return ids;
}

ExportResult ExportInsertPoints(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target,
                                const QString& onlyBlock)
{
    return WritePointLines(target, [&](PointFileWriter& w) {
        // Counted inside the callback so that a UTF-8 rerun starts again at 1.
        qint64 n = 0;
        for (EntityId id : scope) {
            const Entity* e = doc.entity(id);
            // An insert whose block definition is not found has no name to compare or print.
            if (!e || e->type != EntityType::Insert || e->v.empty() || !doc.GetBlockByID(e->shape().block))
                continue;
            const QString block = doc.BlockGetName(e->shape().block);
            const auto& p = e->v.front();
            // Inserts left of the grid's origin are scratch symbols, never survey points.
            if (p.x <= 0 || (!onlyBlock.isEmpty() && block != onlyBlock))
                continue;
            // The number grows only for inserts that are written, so the file has no gaps. An
            // insert at x 500.5, y 1200.25, z 3 gives 1, 1200.250, 500.500, 3.000.
            QString line = QString::number(++n) + kTab + fixed3(p.y) + kTab + fixed3(p.x) + kTab + fixed3(p.z);
            if (onlyBlock.isEmpty())
                line += kTab + block;
            w.addLine(line);
        }
    });
}

// Points are not merged: two lines meeting at a corner write that corner twice, and each copy
// takes its own number.
ExportResult ExportVertexPoints(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target)
{
    return WritePointLines(target, [&](PointFileWriter& w) {
        qint64 n = 0;
        QString line;
        auto add = [&](const platform::cad::Vertex& p) {
            line.clear();
            line += QString::number(++n);
            line += kTab;
            line += fixed3(p.y);
            line += kTab;
            line += fixed3(p.x);
            line += kTab;
            line += fixed3(p.z);
            w.addLine(line);
        };
        for (EntityId id : scope) {
            const Entity* e = doc.entity(id);
            if (!e)
                continue;
            // Other arc kinds share the Arc type, so the kind is tested too; only a circle's first
            // vertex is its centre.
            if ((e->type == EntityType::Arc && e->shape().arcKind == ArcKind::Circle && !e->v.empty()))
                add(e->v.front());
            else if (e->type == EntityType::Line && e->v.size() >= 2)
                add(e->v[0]), add(e->v[1]);
            else if (e->type == EntityType::Polyline)
                for (const auto& p : e->v)
                    add(p);
        }
    });
}

ExportResult ExportNumericTexts(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target,
                                bool texts, bool mtexts, const QString& layer)
{
    return WritePointLines(target, [&](PointFileWriter& w) {
        qint64 n = 0;
        for (EntityId id : scope) {
            const Entity* e = doc.entity(id);
            if (!e || e->v.empty())
                continue;
            if (!((texts && e->type == EntityType::Text) || (mtexts && e->type == EntityType::MText)))
                continue;
            if (!layer.isEmpty() && doc.LayerGetName(e->layer) != layer)
                continue;
            // The parse only decides whether the text counts. The trimmed text itself is written,
            // so "12.50" keeps its last zero, and the entity's own z is not used.
            const QString text = e->shape().text.trimmed();
            bool ok = false;
            platform::parseDouble(text, &ok);
            if (!ok)
                continue;
            const auto& p = e->v.front();
            w.addLine(QString::number(++n) + QLatin1Char(' ') + general(p.y) + QLatin1Char(' ') + general(p.x)
                      + QLatin1Char(' ') + text);
        }
    });
}

// `upperKind` must already be in capitals, because the block name is raised before the compare:
// "point" would match nothing.
QString SurveyPointLine(const CadDocument& doc, EntityId id, const QString& upperKind)
{
    const Entity* e = doc.entity(id);
    if (!e || e->type != EntityType::Insert || !e->hasAttribs() || doc.BlockGetName(e->shape().block).toUpper() != upperKind)
        return {};
    PointReading r;
    if (!ReadPointReading(doc, id, &r))
        return {};
    // A POINT block's elevation goes out exactly as it stands in the drawing.
    QString elevation = upperKind == QLatin1String("POINT") ? doc.insertAttribValue(id, QStringLiteral("ELEV"))
                                                            : r.ElevationText;
    bool number = false;
    platform::parseDouble(elevation.trimmed(), &number);
    // The insert's height stands in for an elevation that does not read as a number: an empty text
    // with Z 12.5 gives 12.5. With Z 0 the text goes out unchanged, since 0 cannot be told from a
    // height never set.
    if (!number && r.Z != 0)
        elevation = general(r.Z);
    return r.Name + kTab + general(r.Y) + kTab + general(r.X) + kTab + elevation + kTab + r.Description;
}

QString ControlPointLine(const CadDocument& doc, EntityId id, bool anyCase)
{
    const Entity* e = doc.entity(id);
    if (!e || e->type != EntityType::Insert || !e->hasAttribs() || !isControlName(doc.BlockGetName(e->shape().block), anyCase))
        return {};
    QString name, elevation, mark;
    // The last name attribute met wins and settles the mark with it, so the two always agree: GPS
    // followed by DESC leaves the DESC value and no mark. The mark follows the attribute's tag,
    // not the block's name.
    for (const platform::cad::AttribValue& a : e->attribs()) {
        const QString tag = a.tag().toUpper();
        if (tag == QLatin1String("ELEV"))
            elevation = a.value;
        else if (tag == QLatin1String("DESC") || tag == QLatin1String("DESP") || tag == QLatin1String("DCC2"))
            name = a.value, mark.clear();
        else if (tag == QLatin1String("GPS"))
            name = a.value, mark = QStringLiteral("*");
    }
    if (elevation.isEmpty())
        elevation = QStringLiteral("0.000");
    const auto& p = e->v.front();
    // The line has five fields in either case; without a mark it ends in a tab.
    return name + kTab + general(p.y) + kTab + general(p.x) + kTab + elevation + kTab + mark;
}

ExportResult ExportPointBlocks(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& kind,
                               const QString& target)
{
    // SurveyPointLine compares against capitals, so the kind is raised once here for the whole
    // scope.
    const QString upper = kind.toUpper();
    return WritePointLines(target, [&](PointFileWriter& w) {
        for (EntityId id : scope) {
            const QString line = SurveyPointLine(doc, id, upper);
            if (!line.trimmed().isEmpty())
                w.addLine(line);
        }
    });
}

ExportResult ExportControlPoints(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target,
                                 bool anyCase)
{
    return WritePointLines(target, [&](PointFileWriter& w) {
        for (EntityId id : scope) {
            const QString line = ControlPointLine(doc, id, anyCase);
            if (!line.trimmed().isEmpty())
                w.addLine(line);
        }
    });
}

// Only the last extension is replaced: "a.b.dwg" with ".xyz" becomes "a.b.xyz" in the same folder.
// Names with another suffix, or none, are kept as chosen.
QString PointExportTarget(const QString& chosen, const QString& extension, const QString& openDrawing,
                          QString* refusal)
{
    QString target = chosen;
    const QFileInfo fi(chosen);
    const QString suffix = fi.suffix().toLower();
    if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dxf"))
        target = QDir(fi.path()).filePath(fi.completeBaseName() + extension);
    // Compared after the extension is replaced, so choosing the open "plan.dwg" for an ".xyz"
    // export yields "plan.xyz" and is not refused. An unsaved drawing has no path to compare.
    if (!openDrawing.isEmpty()
        && QFileInfo(target).absoluteFilePath() == QFileInfo(openDrawing).absoluteFilePath()) {
        if (refusal)
            *refusal = QStringLiteral("Không thể ghi đè lên bản vẽ đang mở: ") + openDrawing;
        return {};
    }
    return target;
}

QString DrawingBaseName(const QString& drawingFile)
{
    if (drawingFile.isEmpty())
        return {};
    const QFileInfo fi(drawingFile);
    return QDir(fi.path()).filePath(fi.completeBaseName());
}

} // namespace drawing
