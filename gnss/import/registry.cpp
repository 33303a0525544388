#include "gnss/import/registry.h"

#include "gnss/import/detection.h"
#include "gnss/import/reader_compass.h"
#include "gnss/import/reader_gpsv.h"
#include "gnss/import/reader_south.h"
#include "gnss/import/reader_tbc.h"
#include "gnss/import/reader_tgo.h"
#include "gnss/import/reader_ttc.h"
#include "gnss/report/runs.h"

#include <memory>

namespace gnss_import {

namespace {

TReaderWindows& installedWindows()
{
    static TReaderWindows windows;
    return windows;
}

// The files of the folder being read, kept while the readers of one run take
// their turns (each run starts with its first reader).
std::shared_ptr<TReportFiles> filesFor(const QString& folder, bool first)
{
    static std::shared_ptr<TReportFiles> files;
    if (first || !files || files->folder() != folder)
        files = std::make_shared<TReportFiles>(folder);
    return files;
}

using Reader = void (*)(TReaderContext&, gnss_report::TGnssResults&);

gnss_report::TGnssReader wrap(Reader read, bool first)
{
    return [read, first](const gnss_report::TGnssOptions& o, gnss_report::TGnssResults& r) {
        const auto files = filesFor(o.Efolder.trimmed(), first);
        TReaderContext ctx(o, platform::windowHost(), *files);
        ctx.askCoordSystem = installedWindows().coordSystem;
        ctx.pickFolder = installedWindows().pickFolder;
        ctx.pickFile = installedWindows().pickFile;
        read(ctx, r);
    };
}

} // namespace

void RegisterGnssImport(TReaderWindows windows)
{
    installedWindows() = std::move(windows);
    auto& registry = gnss_report::gnssReaders();
    registry.packages[QStringLiteral("TBC")] = {{wrap(DocKLTBC, true), wrap(DocBSTBC, false)}, wrap(DocKLTBC, true)};
    registry.packages[QStringLiteral("TGO")] = {{wrap(DocKLTGO, true), wrap(DocBSTGO, false)}, wrap(DocKLTGO, true)};
    registry.packages[QStringLiteral("COMP")] = {{wrap(DocKLCOPM, true)}, wrap(DocKLCOPM, true)};
    registry.packages[QStringLiteral("TTC")] = {{wrap(DocKLBSTTC, true)}, wrap(DocKLBSTTC, true)};
    registry.packages[QStringLiteral("GPSV")] = {
        {wrap(DocKLGPSV, true), wrap(DocB3GPSV, false), wrap(DocB45GPSV, false), wrap(DocB6GPSV, false), wrap(DocB7GPSV, false)},
        wrap(DocKLGPSV, true)};
    registry.packages[QStringLiteral("SOUTH")] = {{wrap(DocBSGPSSOUTH, true)}, wrap(DocKLGPSSOUTH, true)};
    registry.detectPackage = [](const QString& folder) { return DetectReportPackage(folder).tag; };
    registry.isReportFile = [](const QString& path) { return IsPackageReport(path); };
}

} // namespace gnss_import
