#pragma once
// What a package reader is given, and the rules it keeps on bad input.
//
// A reader fills a result set of its own run; the compiler's lists are
// replaced by it only once every reader of the package has finished, so a
// reader that stops leaves the earlier report and lists as they were.
//
// Bad input:
//   askCell      the per-cell question of the readers that ask (Yes: the
//                field is 0 and reading goes on; No: the file is shown at its
//                line in the input-error window and the run stops with
//                "Dừng, sửa và xử lý lại");
//   strictNumber a cell that must be a number: the run stops with a message
//                naming the file, the line and the text;
//   truncated    a table that the file ends inside: the run stops with a
//                message naming the file and the table.

#include "gnss/import/report_files.h"
#include "gnss/report/options.h"
#include "gnss/report/records.h"
#include "platform/core/run_host.h"

#include <QString>

#include <functional>

namespace gnss_import {

// The choices of the coordinate-system dialog (its controls in brackets).
struct TCoordSystemChoice {
    QString label;           // [sLabel1]
    int datum = 0;           // [sRadioGroup1] 0 VN-2000, 1 HN-72
    int zone = 0;            // [sRadioGroup2] 0 3 degrees, 1 6 degrees
    QString degrees = QStringLiteral("105"); // [CBdo]
    QString minutes = QStringLiteral("0");   // [CBPh]
};
// Shows the dialog over `choice`; true when the user answered "Có" (the
// choice then holds what was chosen).
using CoordSystemDialog = std::function<bool(TCoordSystemChoice& choice)>;

// Where the package keeps its temporary project folders on the machine it
// runs on; empty here (no such folders on this system).
struct TPlatformFolders {
    std::function<QString()> userName;
    std::function<QString()> windowsFolder;
    std::function<QString()> systemFolder;
};

struct TReaderContext {
    const gnss_report::TGnssOptions& o;
    const platform::RunHost& host;
    TReportFiles& files;
    // [CBTinhchuyenDT] as the readers leave it: some switch it off.
    bool anomalyConversion = true;
    CoordSystemDialog askCoordSystem;   // unset: the user is taken to say "Không"
    std::function<QString()> pickFolder; // Getfolder; empty text: cancelled
    // The open dialog over `filter` ("Định dạng text đuôi (*.LOG)|*.LOG|...");
    // empty text: cancelled.
    std::function<QString(const QString& filter)> pickFile;
    TPlatformFolders platformFolders;

    TReaderContext(const gnss_report::TGnssOptions& options, const platform::RunHost& h, TReportFiles& f)
        : o(options), host(h), files(f), anomalyConversion(options.anomalyConversion)
    {
    }
};

// The whole part of x as an int: NaN gives 0 and values past the int range
// its ends (report cells can hold any number).
int truncInt(double x);

// The text read as a number ("." decimal point, blanks around allowed).
bool isNumber(const QString& text, double* value = nullptr);
// The same, 0 for a text that is not a number.
double numberOr0(const QString& text);

// The per-cell question. `line0` is the line (from 0) shown in the window,
// `lineNo` and `column` the numbers the message names; `field` "RMS", "DX"...
// `comma`: ", không phải là số thực" (else without the comma).
double askCell(const TReaderContext& ctx, const QString& caption, const QString& file, int line0, int lineNo, int column,
               const QString& field, const QString& text, bool comma = true);

[[noreturn]] void strictFailure(const QString& file, int line0, const QString& text);
double strictNumber(const QString& file, int line0, const QString& text);
[[noreturn]] void truncated(const QString& file, const QString& table);

// The message of a reader stopped inside its guard.
QString readFailure(const QString& file);

} // namespace gnss_import
