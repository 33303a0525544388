#pragma once
// COMPASS: one ".isb" solution file per processed baseline.

#include "gnss/import/reader_context.h"

namespace gnss_import {

inline const QString kCompassCaption = QStringLiteral("Biên tập bình sai GNSS Compass");

// DocKLCOPM: ListB1 from the baseline files of the folder (or of a parent
// folder when the folder has none).
void DocKLCOPM(TReaderContext& ctx, gnss_report::TGnssResults& r);

void FindCompassBaselineFiles(TReaderContext& ctx, const QString& folder, QStringList& list);

} // namespace gnss_import
