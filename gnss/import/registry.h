#pragma once
// Plugs the import into the compiler: the readers of every package by tag,
// the detection and the test of a package report.

#include "gnss/import/reader_context.h"

namespace gnss_import {

// What the readers ask of the window besides its questions.
struct TReaderWindows {
    CoordSystemDialog coordSystem;                        // the coordinate-system dialog
    std::function<QString()> pickFolder;                   // Getfolder
    std::function<QString(const QString& filter)> pickFile; // the open dialog
    // Called when a reader of the run switches [CBTinhchuyenDT] off (the
    // report's heights need no conversion); the form unticks the box, which
    // stays off for later runs until the user ticks it again.
    std::function<void()> anomalyConversionOff;
};

// Registers with gnss_report::gnssReaders(). The readers reach the window
// through platform::windowHost() and `windows` (none: every dialog is
// answered "Không" or cancelled).
void RegisterGnssImport(TReaderWindows windows = {});

} // namespace gnss_import
