/*
 * Fills the table of report readers by package tag and attaches the package detection to it. Each
 * reader function is wrapped in a callable that builds a fresh TReaderContext from the options,
 * the installed dialogs and the folder's files, runs the reader, then notes the files read.
 * Function-level statics hold the dialogs, the loaded files and the switched-off conversion flag
 * between calls. The reader wrapped with `first` true renews the last two, so it has to run before
 * the others of its package.
 */
#include "gnss/import/registry.h"

#include "gnss/import/detection.h"
#include "gnss/import/reader_chc.h"
#include "gnss/import/reader_compass.h"
#include "gnss/import/reader_compass_report.h"
#include "gnss/import/reader_comps.h"
#include "gnss/import/reader_hgo.h"
#include "gnss/import/reader_gpsv.h"
#include "gnss/import/reader_south.h"
#include "gnss/import/reader_tbc.h"
#include "gnss/import/reader_tgo.h"
#include "gnss/import/reader_ttc.h"
#include "gnss/report/runs.h"

#include <QDir>

#include <memory>

namespace gnss_import {

namespace {

TReaderWindows& installedWindows()
{
    // Looked up when a reader runs, not when it is wrapped, so a later registration also reaches
    // readers wrapped earlier.
    static TReaderWindows windows;
    return windows;
}

// The files of the folder being read, kept while the readers of one run take
// their turns (each run starts with its first reader).
std::shared_ptr<TReportFiles> filesFor(const QString& folder, bool first)
{
    static std::shared_ptr<TReportFiles> files;
    // The first reader gets a new set even for the same folder, so files changed on disk since the
    // last run are loaded again.
    if (first || !files || files->folder() != folder)
        files = std::make_shared<TReportFiles>(folder);
    return files;
}

using Reader = void (*)(TReaderContext&, gnss_report::TGnssResults&);

// Whether a reader of the current run has switched the conversion off, so
// the later readers of the run see it off too.
bool& conversionOffInRun()
{
    static bool off = false;
    return off;
}

gnss_report::TGnssReader wrap(Reader read, bool first)
{
    return [read, first](const gnss_report::TGnssOptions& o, gnss_report::TGnssResults& r) {
        const auto files = filesFor(o.Efolder.trimmed(), first);
        if (first)
            conversionOffInRun() = false;
        TReaderContext ctx(o, platform::windowHost(), *files);
        // Both must agree: once a reader of the run has switched the conversion off, the later
        // ones start with false whatever the option says.
        ctx.anomalyConversion = o.anomalyConversion && !conversionOffInRun();
        ctx.askCoordSystem = installedWindows().coordSystem;
        ctx.pickFolder = installedWindows().pickFolder;
        ctx.pickFile = installedWindows().pickFile;
        const bool before = ctx.anomalyConversion;
        // Declared after ctx, so it is destroyed before it and its reference still holds; the
        // destructor also runs when read() throws.
        struct SwitchedOff {
            const TReaderContext& ctx;
            bool before;
            // Also when the reader stops: what it found stays true of the files.
            ~SwitchedOff()
            {
                // Counts only a change from on to off. Later readers of the run start with
                // `before` false, so the callback comes at most once a run.
                if (before && !ctx.anomalyConversion) {
                    conversionOffInRun() = true;
                    if (installedWindows().anomalyConversionOff)
                        installedWindows().anomalyConversionOff();
                }
            }
        } watch{ctx, before};
        read(ctx, r);
        // The files this run has read, once each, for the report's notes.
        const QDir folder(files->folder());
        // The list covers the whole run, so a later reader meets the files of the earlier ones
        // again; the contains test keeps one note per file.
        for (const QString& path : files->loadedFiles()) {
            const QString note = QStringLiteral("Đã đọc tệp: ") + QDir::toNativeSeparators(folder.relativeFilePath(path));
            if (!r.Notes.contains(note))
                r.Notes << note;
        }
    };
}

gnss_report::TGnssDetected detected(const TDetection& d)
{
    gnss_report::TGnssDetected g{d.tag, d.Efolder, d.FileName, d.EFileKQ, d.caption, d.hint, d.combo, d.showCombo, d.shiftBoxes};
    return g;
}

} // namespace

void RegisterGnssImport(TReaderWindows windows)
{
    installedWindows() = std::move(windows);
    auto& registry = gnss_report::gnssReaders();
    // The single reader after the list is wrapped with true as well, so calling it starts a run of
    // its own.
    registry.packages[QStringLiteral("TBC")] = {{wrap(DocKLTBC, true), wrap(DocBSTBC, false)}, wrap(DocKLTBC, true)};
    registry.packages[QStringLiteral("TGO")] = {{wrap(DocKLTGO, true), wrap(DocBSTGO, false)}, wrap(DocKLTGO, true)};
    registry.packages[QStringLiteral("COMP")] = {{wrap(DocKLCOPM, true), wrap(DocBSCOPM, false)}, wrap(DocKLCOPM, true)};
    registry.packages[QStringLiteral("COMPS")] = {{wrap(DocCOMPS, true)}, wrap(DocKLCOMPS, true)};
    registry.packages[QStringLiteral("CHCGEO")] = {{wrap(DocCHCGeo, true)}, wrap(DocCHCGeo, true)};
    registry.packages[QStringLiteral("HGO")] = {
        {wrap(DocKLHGO, true), wrap(DocKLHGO_B3T, false), wrap(DocBSHGO, false), wrap(DocBS3DHGO, false)}, wrap(DocKLHGO, true)};
    registry.packages[QStringLiteral("TTC")] = {{wrap(DocKLBSTTC, true)}, wrap(DocKLBSTTC, true)};
    registry.packages[QStringLiteral("GPSV")] = {
        {wrap(DocKLGPSV, true), wrap(DocB3GPSV, false), wrap(DocB45GPSV, false), wrap(DocB6GPSV, false), wrap(DocB7GPSV, false)},
        wrap(DocKLGPSV, true)};
    registry.packages[QStringLiteral("SOUTH")] = {{wrap(DocBSGPSSOUTH, true)}, wrap(DocKLGPSSOUTH, true)};
    registry.detectPackage = [](const QString& folder) { return DetectReportPackage(folder).tag; };
    registry.detectReports = [](const QString& folder) { return detected(DetectReportPackage(folder)); };
    registry.detectFile = [](const QString& path) { return detected(GetLoaiPMFile(path, UpperExtension(path))); };
    registry.isReportFile = [](const QString& path) { return IsPackageReport(path); };
}

} // namespace gnss_import
