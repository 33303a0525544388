#pragma once
// The section pick-up tools of the drawing: cross sections (and the
// longitudinal profile) standing drawn in a drawing are read back, written as
// section files beside the drawing and loaded into the profile page's
// document. Three tools: any drawing with the layers picked (sections only,
// or sections and profile), and this program's own drawings with their fixed
// layers.

#include "profile/drawing/section_pickup.h"
#include "profile/editor/profile_document.h"

#include <QString>
#include <QStringList>

namespace platform::cad {
class CadDocument;
}

namespace profile {

struct PickupLayers {
    QString name, station, ground, centre, elevation;
    QString bandName, bandElevation, bandDistance, bandCurve;
    QChar nameInitial, stationInitial;   // first letters of the picked name and chainage, upper case
    double bandLimit = profile_drawing::kNoBandLimit;
};
// The layers this program draws its sections and profile bands on; the band
// limit is taken from the drawing ("3d").
PickupLayers OwnDrawingLayers();

enum class PickupKind {
    Sections,             // any drawing: sections only; the ".dcfx" is loaded
    SectionsAndProfile,   // any drawing: sections and the profile's bands
    OwnDrawing,           // this program's drawing: fixed layers, sections and profile
};

struct PickupOutcome {
    bool written = false;      // section files written
    bool profileWritten = false;
    QString sectionFile;       // base + ".dc2"
    QString loadFile;          // what to load: the ".dcfx" (sections) or the ".dc2" with its ".dpf"
    QString message;           // an error or what was not found; empty when all went well
    QStringList notes;         // sections passed over
    int sections = 0, stakes = 0;
};

// Reads the drawing and writes the files named after `drawingFile` (its
// name without the extension). `scale`: the sections' scale denominator (0
// is 200).
PickupOutcome PickUpSections(const platform::cad::CadDocument& doc, const QString& drawingFile, PickupKind kind,
                             const PickupLayers& layers, double scale);
// Loads what a pick-up wrote into a fresh document; false when nothing was written.
bool LoadPickedUpSections(ProfileDocument& d, const PickupOutcome& o, ReadFaults* faults);

} // namespace profile
