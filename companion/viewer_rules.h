#pragma once
// The viewer's rules that need no window: the pointer's coordinates as the
// status bar shows them, the kinds of file a drawing is saved or exported as,
// the picture size of an export, and where a text file goes when its folder
// cannot be written.

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace companion {

// Panel 2 text for the pointer at drawing (x east, y north, z), survey order:
// "X=<north>; Y=<east>; Z=<z>" with three decimals; a units text, when there
// is one, follows in brackets.
QString pointerText(double x, double y, double z, const QString& units = {});

// What a save or an export writes.
enum class ExportKind {
    None,      // an extension we know nothing of
    Bmp, Jpeg, Png,        // pictures at screen size
    Dxf, Dwg,              // the drawing (DWG goes out as DXF beside it)
    Svg, Pdf, Hpgl,        // drawings on paper
    Emf, Wmf, Cgm, Swf,    // kinds no program on this system can write
};

// The kind of a file-name extension (".dxf", "DXF", "dxf" alike); None for
// any other, and for no extension.
ExportKind exportKindOfExtension(const QString& extension);
ExportKind exportKindOfPath(const QString& path);
// The kind's own extension (".jpg" for JPEG).
QString extensionOfKind(ExportKind kind);
bool isPictureKind(ExportKind kind);
// The kinds that cannot be written here: the message naming what can be.
bool isRefusedKind(ExportKind kind);
QString refusedKindMessage(ExportKind kind);

// The save dialog's filter entries, in order: "Autocad DWG (*.dwg)", ...
QStringList saveDialogFilters();
// The kind of the n-th entry (by its first extension).
ExportKind kindOfSaveFilter(const QString& filter);

// The name an export writes: `path` when its extension belongs to `kind`,
// else the text before its last "." (of the file name) with the kind's
// extension; a name without "." gets the extension appended.
QString exportFileName(const QString& path, ExportKind kind);

// Picture size of an export: the longer side takes the screen's, the other
// follows the drawing's width:height (a drawing of no height counts as 1:1).
QSize pictureExportSize(double drawingWidth, double drawingHeight, const QSize& screen);

// Where a text file goes when `path` cannot be written: the same file name in
// the user's data folder `dataFolder` (created when missing). Empty when that
// folder cannot be made, or when `path` already lies there.
QString replacementPath(const QString& path, const QString& dataFolder);

// Panel 1's elapsed time, "mm:ss".
QString elapsedText(quint32 milliseconds);

// A hint laid out for the hint window: a line that reaches `limit` pixels
// (by `width`) ends after its last blank or tab, or after the blank just
// added, and the rest starts the next line; a line without either keeps
// growing. The pieces are escaped and joined by "<br>".
QString wrapHint(const QString& hint, const std::function<int(const QString&)>& width, int limit = 200);

} // namespace companion
