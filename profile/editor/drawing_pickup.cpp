// The section pick-up tools: read, write beside the drawing, load.

#include "profile/editor/drawing_pickup.h"

#include "profile/editor/profile_files.h"

#include "common/names.h"
#include "platform/cad/document.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace profile {

// Names and stations lie on different layers here, so PickUpSections reads them in two passes. The
// initials and bandLimit keep their defaults: for this kind the limit is measured in the drawing
// and the struct's value is not read.
PickupLayers OwnDrawingLayers()
{
    PickupLayers l;
    l.name = QStringLiteral("TN_Name");
    l.station = QStringLiteral("TN_Station");
    l.centre = QStringLiteral("TN_2");
    l.elevation = QStringLiteral("TN_Elev");
    l.ground = QStringLiteral("TN_Th_Nhien");
    l.bandName = QStringLiteral("Named");
    l.bandElevation = QStringLiteral("Elevd");
    l.bandDistance = QStringLiteral("Distanced");
    l.bandCurve = QStringLiteral("Ytcd");
    return l;
}

PickupOutcome PickUpSections(const platform::cad::CadDocument& doc, const QString& drawingFile, PickupKind kind,
                             const PickupLayers& layers, double scale)
{
    using namespace profile_drawing;
    PickupOutcome o;
    if (drawingFile.trimmed().isEmpty()) {
        o.message = QStringLiteral("Bản vẽ chưa có tên tệp tin: hãy ghi bản vẽ trước khi xuất số liệu trắc ngang");
        return o;
    }
    // All file names below grow from this base: "a/road.dwg" gives "a/road.dc2", "a/road.dcfx" and
    // "a/road.dpf".
    const QString base = ::StripFileExt(drawingFile);
    SectionPickup p;
    // The sign is dropped and 0 becomes 200, so -500 is used as 500 and no zero or negative scale
    // reaches the reader.
    p.scale = scale == 0 ? 200 : std::fabs(scale);
    p.nameInitial = layers.nameInitial;
    p.stationInitial = layers.stationInitial;
    // Names and stations sharing one layer are read in a single pass. An own drawing takes the
    // two-pass branch whatever layers it is given.
    if (kind != PickupKind::OwnDrawing && layers.name == layers.station) {
        p.ReadSectionNamesAndStations(doc, layers.name);
    } else {
        p.ReadSectionStakeNames(doc, layers.name);
        p.ReadSectionStations(doc, layers.station);
    }
    p.ReadSectionCentreLines(doc, layers.centre);
    p.ReadSectionElevationTexts(doc, layers.elevation);
    if (!p.AssembleSections(doc, layers.ground)) {
        // nothing found: nothing is written and nothing loaded
        o.message = QStringLiteral("Không tìm thấy đường tự nhiên trắc ngang nào trên lớp \"%1\"").arg(layers.ground);
        return o;
    }
    // Taken before the count is tested, so an outcome without sections still tells which ones were
    // passed over.
    o.notes = p.notes;
    const SectionPickup::Files files = p.SectionFileLines();
    o.sections = int(files.dpf.size());
    if (o.sections == 0) {
        o.message = QStringLiteral("Không có trắc ngang nào có đường tim và cao độ tim đọc được");
        return o;
    }
    QString error;
    // On failure `written` stays false, and LoadPickedUpSections then refuses the outcome.
    if (!WriteSectionFiles(files, base, &error)) {
        o.message = error;
        return o;
    }
    // From here on each return leaves the sections loadable; trouble with the profile shows only
    // in `message` and `profileWritten`.
    o.written = true;
    o.sectionFile = base + QStringLiteral(".dc2");
    o.loadFile = kind == PickupKind::Sections ? base + QStringLiteral(".dcfx") : o.sectionFile;
    if (kind == PickupKind::Sections)
        return o;
    // The curve band is optional: an empty bandCurve does not stop the profile from being read.
    if (layers.bandName.isEmpty() || layers.bandElevation.isEmpty() || layers.bandDistance.isEmpty())
        return o;
    const double limit = kind == PickupKind::OwnDrawing ? LowestLineEndOnLayer(doc, QStringLiteral("3d")) : layers.bandLimit;
    const ProfilePickup profile =
        ReadDrawnProfile(doc, layers.bandName, layers.bandElevation, layers.bandDistance, layers.bandCurve, limit);
    // A profile without stake lines (no band limit, no distance read) would
    // leave the sections without their stakes: the sections' own table stays.
    if (profile.lines.isEmpty() || profile.stakes == 0)
        return o;
    // Takes the place of the table that came with the sections. QSaveFile leaves the old file
    // alone until commit(), so a failed write keeps that table whole.
    QSaveFile out(base + QStringLiteral(".dpf"));
    QByteArray bytes;
    for (const QString& l : profile.lines)
        bytes += l.toUtf8() + "\r\n";
    // The tests run in this order so that commit() is reached only when all bytes were taken;
    // otherwise the temporary file is dropped with `out`.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        o.message = QStringLiteral("Không ghi được tệp tin: ") + base + QStringLiteral(".dpf");
        return o;
    }
    o.profileWritten = true;
    o.stakes = profile.stakes;
    return o;
}

// The extension PickUpSections gave loadFile chooses the loader. When the file is gone or the
// loader fails, the result is false and the names below are left unset.
bool LoadPickedUpSections(ProfileDocument& d, const PickupOutcome& o, ReadFaults* faults)
{
    if (!o.written || !QFileInfo::exists(o.loadFile))
        return false;
    if (o.loadFile.endsWith(QLatin1String(".dcfx"))) {
        if (!LoadFileTDTN(d, o.loadFile, faults))
            return false;
        d.FileName = o.loadFile;
        d.FileNameDCF = ::StripFileExt(o.loadFile) + QStringLiteral(".dcf");
        return true;
    }
    if (!LoadFileDCX(d, o.loadFile, faults))
        return false;
    d.FileNameDCF = ::StripFileExt(o.loadFile) + QStringLiteral(".dcf");
    return true;
}

} // namespace profile
