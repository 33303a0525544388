/*
 * Draws the rows of the result grid into a CadDocument. PlotResultPoints loads the block files,
 * picks the layer, then walks the rows down to the station marker and hands each block to
 * InsertPointBlock, which fills attributes and inserts. The marker row it returns is what
 * JoinStationPoints needs to draw the rows below as lines, so plotting comes first. The current
 * layer is shared state of the drawing: the last one set stays in force for what follows.
 */
#include "coordinates/plotting.h"

#include "common/angles.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "coordinates/coordinate_kinds.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <numbers>

namespace coordinates {

using platform::cad::CadDocument;

namespace {

// A row whose X or Y equals this value gets no survey block.
constexpr double kNoValue = 99999999999999.0;

// X.dwg is found as X.dxf, in any letter case.
bool blockFileExists(const QString& path)
{
    // The folder's names are compared one by one, so "dcc2.DWG" finds "DCC2.dxf" even where the
    // file system tells letter cases apart. A name without ".dwg" is looked for as it stands.
    QFileInfo fi(path);
    QString file = fi.fileName();
    if (file.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
        file = file.left(file.size() - 4) + QStringLiteral(".dxf");
    for (const QString& n : fi.dir().entryList(QDir::Files))
        if (n.compare(file, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int loadBlock(CadDocument& doc, const QString& folder, const QString& file)
{
    // The callers pass over this result. A block that is not in the drawing shows up later, when
    // InsertPointBlock returns 0 and nothing is counted.
    return doc.AddBlockFile(QDir(folder).filePath(file));
}

// Empty or non-numeric text counts as 0 here, so a control point with an empty height cell is
// placed at height 0.
double cellNumber(const platform::GridModel& grid, int col, int row)
{
    bool ok = false;
    const double v = platform::parseDouble(grid.cell(col, row).trimmed(), &ok);
    return ok ? v : 0.0;
}

} // namespace

platform::cad::EntityId InsertPointBlock(CadDocument& doc, const QString& blockName, const QHash<QString, QString>& attributes,
                                         double x, double y, double z, double scale, double angleDeg)
{
    const int b = doc.GetBlockByName(blockName);
    if (b < 0)
        return 0;
    // AddInsBlock is given no attribute values, so they have to be put into the block's attributes
    // before the insert is made.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        if (auto* def = doc.BlockGetAttrib(b, it.key()))
            CadDocument::AttPutDefValue(def, it.value());
    return doc.AddInsBlock(b, x, y, z, scale, angleDeg);
}

PlotResult PlotResultPoints(CadDocument& doc, platform::GridModel& grid, const PlotOptions& o)
{
    PlotResult result;
    const QString pointFile = o.pointBlockFile.trimmed();
    loadBlock(doc, o.supportFolder, pointFile);
    // The layer is only made current here; the control and Apexes steps below may still replace it
    // before the first block is inserted.
    if (o.kindCaption == kindCaption(ProjectKind::StaffPoints)) {
        doc.AddLayer(QStringLiteral("DiemBD"), 1);
        doc.SetCurLayerByName(QStringLiteral("DiemBD"));
    } else if (o.kindCaption == kindCaption(ProjectKind::Traverse)) {
        doc.AddLayer(QStringLiteral("DiemDinh"), 1);
        doc.SetCurLayerByName(QStringLiteral("DiemDinh"));
    }
    const QString controlFile = o.controlBlockFile.trimmed();
    // The control file's name selects the set of companion blocks. With another name both flags
    // stay false, the GPS and other names stay empty, and only the DCC2 box can produce a control
    // block.
    const bool family1 = controlFile.toUpper() == QLatin1String("DCC2-1.DWG");
    const bool family0 = controlFile.toUpper() == QLatin1String("DCC2.DWG");
    // Without this file no control block is inserted, whatever boxes are ticked.
    const bool haveControl = !controlFile.isEmpty() && blockFileExists(QDir(o.supportFolder).filePath(controlFile));
    QString gpsFile, otherFile;
    if (haveControl) {
        doc.AddLayer(QStringLiteral("DiemKC"), 7);
        doc.SetCurLayerByName(QStringLiteral("DiemKC"));
        if (family1) {
            gpsFile = QStringLiteral("gps-1.dwg");
            otherFile = QStringLiteral("tm-1.dwg");
            // These three are loaded because the row loop inserts them by name as the extra symbol
            // of a control point.
            for (const char* s : {"dcc2-2.dwg", "gps-2.dwg", "tm-2.dwg"})
                loadBlock(doc, o.supportFolder, QString::fromLatin1(s));
        } else if (family0) {
            gpsFile = QStringLiteral("gps.dwg");
            otherFile = QStringLiteral("tm.dwg");
        }
        loadBlock(doc, o.supportFolder, controlFile);
        if (!gpsFile.isEmpty()) {
            loadBlock(doc, o.supportFolder, gpsFile);
            loadBlock(doc, o.supportFolder, otherFile);
        }
    }
    // Set after "DiemKC", so for this project kind "Diemtim" is the current layer when the row
    // loop starts.
    if (o.kindCaption == kindCaption(ProjectKind::Apexes)) {
        doc.AddLayer(QStringLiteral("Diemtim"), 1);
        doc.SetCurLayerByName(QStringLiteral("Diemtim"));
    }
    const QString pointBlock = ExtractBaseName(pointFile);
    const QString controlBlock = ExtractBaseName(controlFile);
    const QString gpsBlock = ExtractBaseName(gpsFile), otherBlock = ExtractBaseName(otherFile);
    const QString pointKind = pointFile.toUpper();
    // The text is degrees, minutes and seconds, while the insert wants decimal degrees: "30.3000"
    // is 30°30′, about 0.5323 rad, and becomes 30.5. Blank text counts as 0.
    const double angle = DotDmsTextToRad(o.rotation.trimmed().isEmpty() ? QStringLiteral("0") : o.rotation.trimmed())
                       * 180.0 / std::numbers::pi;
    // The check boxes are the last three columns: with nine columns they are 6 (other), 7 (DCC2)
    // and 8 (GPS).
    const int cols = grid.columnCount();
    for (int r = 1; r < grid.rowCount(); ++r) {
        // Rows below the marker hold station legs with another column order, so the loop must stop
        // here. Row 0 is the header, which leaves 0 free to mean "no marker".
        if (grid.cell(1, r).trimmed().toUpper() == QLatin1String("NOI TRAM MAY")) {
            result.markerRow = r;
            break;
        }
        bool other = false, dcc2 = false, gps = false;
        grid.getCheckBoxState(cols - 3, r, &other);
        grid.getCheckBoxState(cols - 2, r, &dcc2);
        grid.getCheckBoxState(cols - 1, r, &gps);
        // Rows lacking a name, X or Y are passed over before any conversion, so a half-filled row
        // does not raise a failure.
        if (grid.cell(1, r).trimmed().isEmpty() || grid.cell(2, r).trimmed().isEmpty() || grid.cell(3, r).trimmed().isEmpty())
            continue;
        const QString name = grid.cell(1, r);
        const double X = GridCellToFloat(grid, 2, r, QStringLiteral("Tọa độ X"));
        const double Y = GridCellToFloat(grid, 3, r, QStringLiteral("Tọa độ Y"));
        const double H = grid.cell(4, r).trimmed().isEmpty() ? 0.0 : GridCellToFloat(grid, 4, r, QStringLiteral("Độ cao H"));
        const QString desc = grid.cell(5, r).trimmed();
        const bool anyBox = other || dcc2 || gps;
        // A ticked row gets a survey block only with controlAsSurvey on; an unticked row gets one
        // either way.
        if ((o.controlAsSurvey || !anyBox) && X != kNoValue && Y != kNoValue) {
            const QString elev = platform::formatFixed(H, o.decimals);
            QHash<QString, QString> attrs{{QStringLiteral("POINT"), name.trimmed()}, {QStringLiteral("DESC"), desc}};
            // Only three point files are known here; with another name no survey block is
            // inserted.
            if (pointKind == QLatin1String("POINT.DWG")) {
                attrs.insert(QStringLiteral("ELEV"), elev);
                result.surveyBlocks += InsertPointBlock(doc, pointBlock, attrs, Y, X, H, o.scale, angle) != 0;
            } else if (pointKind == QLatin1String("POINTX.DWG") || pointKind == QLatin1String("POINTX1.DWG")) {
                // The elevation is split at the dot for two attributes. "12.35" gives ELT "12" and
                // ELP ".35" for Pointx, but "35" for Pointx1, whose ELP leaves out the dot. With
                // no decimals ELT takes the whole text and ELP is empty.
                const qsizetype dot = elev.indexOf(QLatin1Char('.'));
                attrs.insert(QStringLiteral("ELT"), dot < 0 ? elev : elev.left(dot));
                const QString frac = dot < 0 ? QString() : elev.mid(dot);
                attrs.insert(QStringLiteral("ELP"), pointKind == QLatin1String("POINTX.DWG") ? frac : frac.mid(1));
                result.surveyBlocks += InsertPointBlock(doc, pointBlock, attrs, Y, X, H, o.scale, angle) != 0;
            }
        }
        if (anyBox && haveControl) {
            const double cx = cellNumber(grid, 2, r), cy = cellNumber(grid, 3, r), ch = cellNumber(grid, 4, r);
            // A control block is labelled with the description column, not with the point name of
            // column 1.
            const QString cname = grid.cell(5, r).trimmed();
            const QString elev = platform::formatFixed(ch, o.decimals);
            // The boxes are tested independently, and the last match names the symbol: with DCC2
            // and GPS both ticked two control blocks are inserted and counted, but the symbol is
            // "gps-2".
            QString symbol;
            if (dcc2) {
                result.controlBlocks += InsertPointBlock(doc, controlBlock, {{QStringLiteral("DCC2"), cname}, {QStringLiteral("ELEV"), elev}},
                                                         cy, cx, ch, o.scale, angle) != 0;
                symbol = QStringLiteral("dcc2-2");
            }
            if (gps && !gpsBlock.isEmpty()) {
                result.controlBlocks += InsertPointBlock(doc, gpsBlock, {{QStringLiteral("GPS"), cname}, {QStringLiteral("ELEV"), elev}},
                                                         cy, cx, ch, o.scale, angle) != 0;
                symbol = QStringLiteral("gps-2");
            }
            if (other && !otherBlock.isEmpty()) {
                result.controlBlocks += InsertPointBlock(doc, otherBlock, {{QStringLiteral("DESP"), cname}, {QStringLiteral("ELEV"), elev}},
                                                         cy, cx, ch, o.scale, angle) != 0;
                symbol = QStringLiteral("tm-2");
            }
            // The symbol goes on the same spot as the control block and is not added to
            // controlBlocks.
            if (family1 && !symbol.isEmpty())
                InsertPointBlock(doc, symbol, {}, cy, cx, ch, o.scale, angle);
        }
    }
    // The drawing takes the project's name unless a file of that name is there
    // already: an unrelated drawing is never overwritten by the first save.
    if (!o.projectFile.isEmpty()) {
        const QString name = StripPathExt(o.projectFile) + QStringLiteral(".dxf");
        if (!QFileInfo::exists(name))
            result.drawingName = name;
    }
    doc.setModified(true);
    return result;
}

int JoinStationPoints(CadDocument& doc, const platform::GridModel& grid, int markerRow)
{
    // Covers both "no marker" (0) and a marker on the last row: with 10 rows, marker 9 has nothing
    // below it. Returning this early also avoids creating an empty layer.
    if (markerRow <= 0 || markerRow >= grid.rowCount() - 1)
        return 0;
    doc.AddLayer(QStringLiteral("Tram_may"), 1);
    doc.SetCurLayerByName(QStringLiteral("Tram_may"));
    int lines = 0;
    for (int r = markerRow + 1; r < grid.rowCount(); ++r) {
        bool ok = true;
        double v[4];
        // Columns 3 to 6 hold the station's X and Y, then the orientation point's X and Y. One
        // empty or non-numeric cell skips the whole row without raising a failure.
        for (int c = 3; c <= 6; ++c) {
            const QString t = grid.cell(c, r).trimmed();
            bool good = false;
            v[c - 3] = platform::parseDouble(t, &good);
            ok = ok && !t.isEmpty() && good;
        }
        if (!ok)
            continue;
        // X and Y are swapped for the drawing: cells 100, 200, 150, 260 give a line from (200,
        // 100) to (260, 150), at height 0.
        doc.AddLine(v[1], v[0], 0, v[3], v[2], 0);
        ++lines;
    }
    if (lines)
        doc.setModified(true);
    return lines;
}

} // namespace coordinates
