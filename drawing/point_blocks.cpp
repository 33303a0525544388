/*
 * Inserts point symbols as blocks with attributes, reads them back, and holds two helpers for
 * marker setup and file joining. The Insert functions look up the block, write the texts into its
 * attribute definitions and then add the insertion, returning 0 when the block is not found. They
 * take X as northing and Y as easting and swap them for the drawing. ReadPointReading goes the
 * other way for one entity, and ReadSurveyPointBlocks runs it over the whole document.
 */
#include "drawing/point_blocks.h"

#include "platform/cad/tables.h"

#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {
// One block name for the drawing's tables (letter case aside, as in DXF): a
// tool tells a block's kind by the same rule the drawing finds blocks by.
bool sameBlockName(const QString& a, const QString& b) { return platform::cad::tableKey(a) == platform::cad::tableKey(b); }
} // namespace

namespace drawing {
namespace {

// Angles come in as radians and go to AddInsBlock in degrees.
constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;

// Stores the text as the attribute's default in the block definition. AddInsBlock is handed no
// texts, so these calls have to come before it, and each insertion sets its own tags anew.
void put(CadDocument& doc, int block, const char* tag, const QString& value)
{
    CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QString::fromLatin1(tag)), value);
}

// The insertion height: the elevation text read back, so Z carries its rounding.
double heightOf(const QString& elevation) { return platform::parseDoubleOr(elevation, 0); }

} // namespace

QString ElevationText(double H, int decimals, bool blankZeroHeight)
{
    // Only an exact zero is blanked; 0.001 is still written out as a rounded number. A negative
    // count of decimals is treated as 0.
    if (blankZeroHeight && H == 0)
        return {};
    return platform::formatFixed(H, decimals < 0 ? 0 : decimals, 2);
}

EntityId InsertSurveyPointBlock(CadDocument& doc, const QString& blockName, double X, double Y, double H,
                                double scale, double angle, const QString& name, const QString& description,
                                int decimals, bool blankZeroHeight)
{
    const int b = doc.GetBlockByName(blockName);
    if (b < 0)
        return 0;
    const QString elevation = ElevationText(H, decimals, blankZeroHeight);
    put(doc, b, "POINT", name);
    put(doc, b, "ELEV", elevation);
    put(doc, b, "DESC", description);
    // Easting first, as the drawing's x. With a blanked elevation there is no number to read back,
    // and the height falls to 0.
    return doc.AddInsBlock(b, Y, X, heightOf(elevation), scale, angle * kDegPerRad);
}

EntityId InsertPointxBlock(CadDocument& doc, const QString& name, double X, double Y, double H, double scale,
                           double angle, const QString& description, const QString& blockName, int decimals,
                           bool blankZeroHeight)
{
    const int b = doc.GetBlockByName(blockName);
    if (b < 0)
        return 0;
    // Formatted without blanking, because the text is split at its dot first; the blank case is
    // applied to both halves further down.
    const QString elevation = ElevationText(H, decimals, false);
    const qsizetype dot = elevation.lastIndexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? elevation : elevation.left(dot);
    // "12.35" splits into "12" and ".35". A text without a dot gets ".00" as its fraction.
    QString fraction = dot < 0 ? QStringLiteral(".00") : elevation.mid(dot);
    // This block gets the fraction without its dot: "35". ReadPointReading puts the dot back.
    if (blockName.toUpper() == QLatin1String("POINTX1"))
        fraction = fraction.mid(1);
    const bool blank = blankZeroHeight && H == 0;
    if (blank)
        integer.clear(), fraction.clear();
    put(doc, b, "POINT", name);
    put(doc, b, "ELT", integer);
    put(doc, b, "ELP", fraction);
    put(doc, b, "DESC", description);
    return doc.AddInsBlock(b, Y, X, blank ? 0 : heightOf(elevation), scale, angle * kDegPerRad);
}

EntityId InsertControlPointBlock(CadDocument& doc, const QString& nameValue, double X, double Y, double H,
                                 double scale, double angle, const QString& nameTag, const QString& blockName,
                                 int decimals, bool blankZeroHeight)
{
    const int b = doc.GetBlockByName(blockName);
    if (b < 0)
        return 0;
    const QString elevation = ElevationText(H, decimals, blankZeroHeight);
    // The caller names the tag for the point's name here; the elevation tag is fixed.
    CadDocument::AttPutDefValue(doc.BlockGetAttrib(b, nameTag), nameValue);
    put(doc, b, "ELEV", elevation);
    return doc.AddInsBlock(b, Y, X, heightOf(elevation), scale, angle * kDegPerRad);
}

EntityId InsertDescBlock(CadDocument& doc, const QString& blockName, const QString& description, double X,
                         double Y, double scale, double angle)
{
    const int b = doc.GetBlockByName(blockName);
    if (b < 0)
        return 0;
    put(doc, b, "DESC", description);
    // This symbol has no elevation and is placed at height 0.
    return doc.AddInsBlock(b, Y, X, 0, scale, angle * kDegPerRad);
}

EntityId InsertArrowLabelBlock(CadDocument& doc, const QString& blockName, double X, double Y, double scale,
                               double angle, const QString& heightDifference, const QString& distance)
{
    const int b = doc.GetBlockByName(blockName);
    if (b < 0)
        return 0;
    put(doc, b, "DH", heightDifference);
    put(doc, b, "S", distance);
    return doc.AddInsBlock(b, Y, X, 0, scale, angle * kDegPerRad);
}

PointKind pointKindOf(const QString& blockName)
{
    // By the drawing's own rule for block names, so that the kind and the
    // block found by name agree: an upper-cased comparison would take a
    // "poıntx" (dotless ı) block, which is not the POINTX block, for one.
    const auto is = [&](const char* name) { return sameBlockName(blockName, QLatin1String(name)); };
    if (is("POINTX"))
        return PointKind::Pointx;
    if (is("POINTX1"))
        return PointKind::Pointx1;
    if (is("POINT") || is("POINT1") || is("POINT2") || is("POINT3"))
        return PointKind::Point;
    return PointKind::None;
}

bool ReadPointReading(const CadDocument& doc, EntityId id, PointReading* out)
{
    const platform::cad::Entity* e = doc.entity(id);
    // Insertions without attributes are passed over, since the reading comes from those.
    if (!e || e->type != platform::cad::EntityType::Insert || !e->hasAttribs())
        return false;
    const PointKind kind = pointKindOf(doc.BlockGetName(e->shape().block));
    if (kind == PointKind::None)
        return false;
    // Filled locally and copied at the end, so *out stays as it was whenever the result is false.
    PointReading r;
    // The halves of a split elevation, collected in whatever order the attributes come. "RELEV."
    // loses its last character, so "12." with a fraction of ".35" joins to "12.35" and not to
    // "12..35".
    QString integer, fraction;
    for (const platform::cad::AttribValue& a : e->attribs()) {
        const QString tag = a.tag().toUpper();
        if (tag == QLatin1String("POINT") || tag == QLatin1String("NAME"))
            r.Name = a.value;
        else if (tag == QLatin1String("DESC") || tag == QLatin1String("DESP") || tag == QLatin1String("DESCP"))
            r.Description = a.value;
        else if (kind == PointKind::Pointx && tag == QLatin1String("ELT"))
            integer = a.value;
        else if (kind == PointKind::Pointx && tag == QLatin1String("RELEV."))
            integer = a.value.left(a.value.size() - 1);
        else if (kind == PointKind::Pointx && (tag == QLatin1String("ELP") || tag == QLatin1String(".LELEV")))
            fraction = a.value;
        else if (kind == PointKind::Pointx1 && tag == QLatin1String("ELT"))
            integer = a.value;
        else if (kind == PointKind::Pointx1 && tag == QLatin1String("ELP"))
            fraction = QLatin1Char('.') + a.value;
        else if (kind == PointKind::Point && tag == QLatin1String("ELEV"))
            r.ElevationText = a.value.trimmed();
    }
    // Both halves are needed; with one of them empty the elevation text stays empty and the height
    // comes from Z.
    if (kind != PointKind::Point && !integer.isEmpty() && !fraction.isEmpty())
        r.ElevationText = integer + fraction;
    const platform::cad::Vertex& p = e->v.front();
    // Drawing terms here: X is the easting, the reverse of the X that the Insert functions take.
    r.X = p.x;
    r.Y = p.y;
    r.Z = p.z;
    bool ok = false;
    r.H = platform::parseDouble(r.ElevationText.trimmed(), &ok);
    // The attribute text goes before the insertion height, which serves only when the text is no
    // number.
    if (!ok)
        r.H = r.Z != 0 ? r.Z : 0;
    *out = r;
    return true;
}

int ReadSurveyPointBlocks(const CadDocument* doc, SurveyPointArrays& out)
{
    // Reset before the null test, so a missing document also leaves fresh arrays. Element 0 is a
    // filler: the points stand at 1 to the returned count.
    out = SurveyPointArrays{};
    out.ToadoNorth.push_back(0);
    out.ToadoEast.push_back(0);
    out.ToadoElev.push_back(0);
    out.ToadoDesc.push_back(QString());
    if (!doc)
        return 0;
    int count = 0;
    for (EntityId id = doc->GetFirstEntity(); id != 0; id = doc->GetNextEntity(id)) {
        PointReading r;
        if (!ReadPointReading(*doc, id, &r))
            continue;
        // The reading is in drawing terms, so its Y is the northing.
        out.ToadoNorth.push_back(r.Y);
        out.ToadoEast.push_back(r.X);
        out.ToadoElev.push_back(r.H);
        out.ToadoDesc.push_back(r.Description);
        ++count;
    }
    return count;
}

int PrepareElevationMarker(CadDocument& doc, bool insertMarker, const QString& scaleText,
                           const QString& supportFolder, double* scale)
{
    doc.AddTStyle(QStringLiteral("Textdocao"), QStringLiteral("Arial"));
    // The text style is added in either case. The result -1 means both that no marker was wanted
    // and that its file gave no block.
    if (!insertMarker)
        return -1;
    const double s = platform::parseDoubleOr(scaleText.trimmed(), 0);
    // A scale text that is empty, zero or no number gives 1. It is set before the block is loaded,
    // so it is written even if that fails.
    if (scale)
        *scale = s == 0 ? 1 : s;
    const int block = doc.AddBlockFile(QDir(supportFolder).filePath(QStringLiteral("nutdiem.dwg")));
    if (block < 0)
        return -1;
    doc.AddLayer(QStringLiteral("diem"), 7);
    return block;
}

bool JoinFiles(const QStringList& files, const QString& output, QString* error)
{
    // QSaveFile collects the bytes in a temporary file and replaces the output only at commit(),
    // so a failure on the way leaves an earlier output file unchanged.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    for (const QString& name : files) {
        QFile in(name);
        // A file that does not exist is skipped without an error; one that exists but cannot be
        // opened ends the whole join.
        if (!in.exists())
            continue;
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, in.errorString());
            out.cancelWriting();
            return false;
        }
        while (!in.atEnd()) {
            // Copies at most 1 MiB at a time, so large files are not held in memory. The bytes are
            // joined as they are, with nothing put between two files.
            const QByteArray chunk = in.read(1 << 20);
            if (out.write(chunk) != chunk.size()) {
                if (error)
                    *error = out.errorString();
                out.cancelWriting();
                return false;
            }
        }
    }
    // The output appears under its name only here, and this last step can still fail.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace drawing
