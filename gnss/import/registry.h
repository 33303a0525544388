#pragma once
// Plugs the import into the compiler: the readers of every package by tag,
// the detection and the test of a package report.

#include "gnss/import/reader_context.h"

namespace gnss_import {

// Registers with gnss_report::gnssReaders(). The readers reach the window
// through platform::windowHost(); `dialog` is the coordinate-system dialog
// (the window's, or none).
void RegisterGnssImport(CoordSystemDialog dialog = {});

} // namespace gnss_import
