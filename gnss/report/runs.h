#pragma once
// The two runs of the compiler and what surrounds them. The package readers
// and the package detection belong to the import subsystem; they plug in
// here by package tag, so the runs know no reader and tests put fakes in.
//
//   RunBT  full report: detection when no tag is set, the readers of the tag
//          in their order, loops, the seven tables, the point file and the
//          network figure beside the report.
//   RunKT  check report: the baseline reader of the tag, the loops over the
//          limit, the suspect baselines.
//
// Each run starts from an empty result set and drops it at its end. A reader
// that stops on bad input raises (platform::Failure or Abort); the run then
// writes nothing, so an earlier report stays as it was.

#include "gnss/report/options.h"
#include "gnss/report/records.h"
#include "gnss/report/report.h"
#include "platform/core/run_host.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace gnss_report {

// A package reader: fills `results` from the report folder (o.Efolder) or
// the one report file (o.FileName).
using TGnssReader = std::function<void(const TGnssOptions& o, TGnssResults& results)>;

struct TGnssPackage {
    std::vector<TGnssReader> fullReaders; // RunBT, in order
    TGnssReader baselineReader;           // RunKT
};

// The readers by package tag, and the detection (the tag of a folder's
// reports, empty when none is recognised; whether one file is a package
// report). Program-wide; the import subsystem registers itself at start-up.
// What the detection found in a folder: the package tag (empty: none), the
// folder its reports are in (a subfolder of the one chosen, or the one the
// package's own report names), its one report file where it has one, and
// the report to write; and what the form shows for the package: its title
// (caption) and hint, the report files of its list box (the last one
// chosen), whether that box stands in place of the folder, and whether the
// boxes of the observation shifts are shown.
struct TGnssDetected {
    QString tag, folder, fileName, reportFile;
    QString caption, hint;
    QStringList combo;
    bool showCombo = false, shiftBoxes = true;
};
struct TGnssReaderRegistry {
    std::map<QString, TGnssPackage> packages;
    std::function<QString(const QString& folder)> detectPackage;
    std::function<TGnssDetected(const QString& folder)> detectReports; // unset: detectPackage alone
    // The package of one report file opened or dropped (GetLoaiPMFile).
    std::function<TGnssDetected(const QString& path)> detectFile;
    std::function<bool(const QString& path)> isReportFile;

    // The detection of `folder` by whichever the registry has.
    TGnssDetected detect(const QString& folder) const;
};
TGnssReaderRegistry& gnssReaders();

// The host of a GNSS run: the window's steps and the readers.
struct TGnssRunHost {
    platform::RunHost host;
    const TGnssReaderRegistry* readers = nullptr; // null: gnssReaders()
    const TGnssReaderRegistry& registry() const { return readers ? *readers : gnssReaders(); }
};

// The caption of the compiler's boxes (its title item 1).
inline const QString kGnssTitle = QStringLiteral("BIÊN TẬP BÌNH SAI GPS");

// RunBT / RunKT. `o` is read at the start; the tag (when detected) and the
// report name (when the user takes another one) are written back.
void RunBT(TGnssOptions& o, const TGnssRunHost& host, const QString& caption = kGnssTitle);
void RunKT(TGnssOptions& o, const TGnssRunHost& host, const QString& caption = kGnssTitle);

// Which of the compiler's two reports a file holds, by its title; Other for
// any other file (or none).
enum class ReportKind { Full, Check, Other };
ReportKind ReportKindOf(const QString& path);

// The report writers with the file handling: BientapBaocao writes the full
// report, the ".XYH" point file and the ".vel" figure; BaocaoKiemtra the
// check report. Each replaces its own earlier report at once, and asks
// (Enter: "Không") before it replaces any other file, the other report
// included; "Không" writes it under the next name that is free or holds a
// report of its kind. The full report's name stays in o.EFileKQ; a check
// report written under another name leaves o.EFileKQ as it was. Both show
// the report in the page's report tab. Every write goes through a temporary
// file; a write that fails reaches the caller as platform::Failure (after
// the report itself has been offered another name).
void BientapBaocao(TGnssOptions& o, TGnssResults& r, const platform::RunHost& host, const QString& caption);
void BaocaoKiemtra(TGnssOptions& o, TGnssResults& r, const platform::RunHost& host, const QString& caption);

// DeleteReportFiles: deletes, after a question whose default is No, the
// files under `folder` that the detection recognises as package reports.
// The file-system root and the home folder are refused. Returns the count deleted.
int DeleteReportFiles(const QString& folder, const TGnssRunHost& host, const QString& caption = kGnssTitle);

} // namespace gnss_report
