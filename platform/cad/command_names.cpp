/*
 * Translates typed command names to numbers and back through one table with a row for each
 * spelling. Both lookups scan from the top and stop at the first match, so a command's full name
 * must stand before its short forms to be the one given back. Names of commands the engine lacks
 * have rows too, which lets a caller tell them from unknown words.
 */
#include "platform/cad/commands.h"

#include <iterator>

namespace platform::cad {

namespace {

struct Name {
    const char* name;
    int command;
};

// The names surveyors type from habit, with the usual short forms.
const Name kNames[] = {
    {"LINE", CmdLine}, {"L", CmdLine},
    {"PLINE", CmdPolyline}, {"PL", CmdPolyline},
    {"POLYGON", CmdPolygon}, {"POL", CmdPolygon},
    {"ELLIPSE", CmdEllipse}, {"EL", CmdEllipse},
    {"RECTANG", CmdRectangle}, {"RECTANGLE", CmdRectangle}, {"REC", CmdRectangle},
    {"CIRCLE", CmdCircleRadius}, {"C", CmdCircleRadius},
    {"ARC", CmdArc3P}, {"A", CmdArc3P},
    {"POINT", CmdPointInput}, {"PO", CmdPointInput},
    {"TEXT", CmdText}, {"DTEXT", CmdText}, {"DT", CmdText},
    {"MTEXT", CmdMText}, {"MT", CmdMText}, {"T", CmdMText},
    {"HATCH", CmdHatch}, {"H", CmdHatch},
    {"INSERT", CmdInsertBlock}, {"I", CmdInsertBlock},
    {"BLOCK", CmdCreateBlock}, {"B", CmdCreateBlock},
    {"UNDO", CmdUndo}, {"U", CmdUndo},
    {"REDO", CmdRedo},
    {"CUTCLIP", CmdCut}, {"COPYCLIP", CmdCopyClip}, {"PASTECLIP", CmdPaste},
    {"PROPERTIES", CmdProperties}, {"PR", CmdProperties},
    {"ERASE", CmdErase}, {"E", CmdErase},
    {"COPY", CmdCopy}, {"CO", CmdCopy}, {"CP", CmdCopy},
    {"MOVE", CmdMove}, {"M", CmdMove},
    {"ROTATE", CmdRotate}, {"RO", CmdRotate},
    {"SCALE", CmdScale}, {"SC", CmdScale},
    {"MIRROR", CmdMirror}, {"MI", CmdMirror},
    {"EXPLODE", CmdExplode}, {"X", CmdExplode},
    {"TRIM", CmdTrim}, {"TR", CmdTrim},
    {"EXTEND", CmdExtend}, {"EX", CmdExtend},
    {"ZOOM", CmdZoomWindow}, {"Z", CmdZoomWindow}, {"ZOOM W", CmdZoomWindow}, {"Z W", CmdZoomWindow},
    {"ZOOM E", CmdZoomExtents}, {"Z E", CmdZoomExtents}, {"ZOOM P", CmdZoomPrevious}, {"Z P", CmdZoomPrevious},
    {"PAN", CmdPan}, {"P", CmdPan},
    {"LAYER", CmdLayers}, {"LA", CmdLayers},
    {"XATTACH", CmdInsertXref}, {"XA", CmdInsertXref},
    {"XREF", CmdXrefManager}, {"XR", CmdXrefManager},
    {"LAYOUT", CmdCreatePage}, {"LO", CmdCreatePage},
    {"OSNAP", CmdSnapSettings}, {"OS", CmdSnapSettings},
    {"PLOT", CmdPrint}, {"PRINT", CmdPrint},
    {"DIST", CmdMeasureDistance}, {"DI", CmdMeasureDistance},
    {"AREA", CmdMeasureArea}, {"AA", CmdMeasureArea},
    {"OFFSET", kCommandNotBuilt}, {"O", kCommandNotBuilt},
    {"FILLET", kCommandNotBuilt}, {"F", kCommandNotBuilt},
    {"CHAMFER", kCommandNotBuilt}, {"CHA", kCommandNotBuilt},
    {"STRETCH", kCommandNotBuilt}, {"S", kCommandNotBuilt},
    {"ARRAY", kCommandNotBuilt}, {"AR", kCommandNotBuilt},
    {"BREAK", kCommandNotBuilt}, {"BR", kCommandNotBuilt},
    {"JOIN", kCommandNotBuilt}, {"J", kCommandNotBuilt},
};

} // namespace

int commandByName(const QString& name)
{
    // Trims the ends and shrinks inner runs of spaces to one, so "  zoom   e " matches "ZOOM E".
    // The whole line must match: "Z" alone is the window zoom.
    const QString key = name.simplified();
    for (const Name& n : kNames)
        if (key.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.command;
    // An empty line ends here too, as no row has an empty name.
    return CmdNone;
}

QString commandName(int command)
{
    // The names not built share -1; without this check, that number would come back as "OFFSET".
    if (command <= 0)
        return {};
    // CmdRectangle has three rows and gives "RECTANG", the first of them.
    for (const Name& n : kNames)
        if (n.command == command)
            return QString::fromLatin1(n.name);
    return {};
}

} // namespace platform::cad
