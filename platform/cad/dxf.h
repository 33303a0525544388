#pragma once
// DXF reading and writing (ASCII, R12 and R2000). Drawings are DXF: DWG
// cannot be read here, and saying so plainly is the reader's job.
//
// Reading takes the entities, layers, line types, text styles, blocks with
// attribute definitions and inserts with attribute values; unknown entities
// keep their tags and are written back; unknown sections are written back
// whole; the OBJECTS section is rebuilt. Text is read as UTF-8 when the file
// is valid UTF-8 (or R2007 and later), else in the file's code page, and
// "\U+XXXX" escapes are decoded. Writing: R2007 (the default) is UTF-8, as
// that version has it; R12 and R2000 are ASCII with "\U+XXXX" escapes for the
// rest, the form those versions use for characters outside their code page.

#include "platform/cad/document.h"

#include <QByteArray>
#include <QString>

namespace platform::cad {


// Blocks nest at most this deep (a block, the blocks it inserts, theirs...)
// in a drawing that is read: real drawings stay within a handful of levels.
// A deeper drawing, or one whose block holds itself, is refused.
constexpr int kMaxBlockNesting = 256;

struct DxfWriteOptions {
    DxfVersion version = DxfVersion::R2007;
};

// Progress of a long read or write: (percent 0..100); return false to stop.
using DxfProgress = std::function<bool(int percent)>;

// `note` gets what the user should know of a drawing read: the parts of it
// read in a way of their own (a block without its end, a hatch drawn coarsely).
bool readDxf(const QByteArray& bytes, CadDocument& doc, QString* error = nullptr,
             const DxfProgress& progress = {}, QString* note = nullptr);
bool readDxfFile(const QString& path, CadDocument& doc, QString* error = nullptr,
                 const DxfProgress& progress = {}, QString* note = nullptr);
// The DXF text of `doc`. Empty, with the reason in `error`, when the drawing
// holds a value no DXF can carry (a coordinate that is not a finite number):
// the message names the entity. `note` gets what the user should know of the
// save: the entities the version has no place for, left out, by kind.
QByteArray writeDxf(const CadDocument& doc, const DxfWriteOptions& options = {}, QString* error = nullptr,
                    QString* note = nullptr);
// Written through a temporary file; the old file stays whole on failure.
bool writeDxfFile(const QString& path, const CadDocument& doc, const DxfWriteOptions& options = {},
                  QString* error = nullptr, QString* note = nullptr);

// A drawing written with its model-space entities changed on the way, the
// drawing itself left as it is: a whole changed drawing is never held. The
// writer goes over the entities twice (counting, then writing); before each
// pass it calls `restart`, then `change` for every entity in order, with a
// copy of it to change. `change` returns false with the reason in `error` to
// refuse the write (nothing is written then). `extents` gives those of the
// drawing as written (the header's and the view's): the first pass writes
// nothing, so what its changes found serves the second.
struct DxfEntityChange {
    std::function<void()> restart;
    std::function<bool(EntityId id, Entity& e, QString* error)> change;
    std::function<Box()> extents;
};
bool writeChangedDxfFile(const QString& path, const CadDocument& doc, const DxfEntityChange& change,
                         const DxfWriteOptions& options = {}, QString* error = nullptr, QString* note = nullptr);
// Whether every entity of `doc` (model space and blocks) is of a kind that
// `version` writes as itself and reads back as it stands, but for the angles
// of arcs (asReadBack): points, lines, polylines, texts without line breaks,
// circles, arcs, ellipses past R12, inserts of blocks that are there, with no
// tags kept as read. A drawing of them written with its entities changed on
// the way is the drawing that its saved copy, changed, writes.
bool entitiesReadBackAsTheyStand(const CadDocument& doc, DxfVersion version);
// The entity as the DXF written of it reads back: an arc's end is written as
// (start + sweep) mod 360 and its sweep read as the way from start to end.
void asReadBack(Entity& e);

// What the user is told when a DWG is opened or saved.
QString dwgCannotBeReadMessage(const QString& path);
QString dwgSavedAsDxfMessage(const QString& dxfPath);

} // namespace platform::cad
