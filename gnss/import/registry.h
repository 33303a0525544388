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
};

// Registers with gnss_report::gnssReaders(). The readers reach the window
// through platform::windowHost() and `windows` (none: every dialog is
// answered "Không" or cancelled).
void RegisterGnssImport(TReaderWindows windows = {});

} // namespace gnss_import
