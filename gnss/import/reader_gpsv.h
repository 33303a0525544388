#pragma once
// GPSurvey 2.35: the network report (baselines and station positions) and
// the project's files beside it (observations, points, grid coordinates,
// propagated accuracies).

#include "gnss/import/reader_context.h"

namespace gnss_import {

// DocKLGPSV: ListB1 and ListPointW from the report (o.FileName), with the
// geoid values of NETWORK.TXT beside it.
void DocKLGPSV(TReaderContext& ctx, gnss_report::TGnssResults& r);

// DocB3GPSV: the adjusted observations of OBSERVS.LOG.
void DocB3GPSV(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocB45GPSV: the adjusted points of SCRATCH.FIL.
void DocB45GPSV(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocB6GPSV: the grid coordinates of COORDS.LOG.
void DocB6GPSV(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocB7GPSV: the propagated accuracies of COVAR.LOG.
void DocB7GPSV(TReaderContext& ctx, gnss_report::TGnssResults& r);

inline const QString kGpsvCaption = QStringLiteral("Biên tập bình sai GNSS GPSURVEY 2.35");

} // namespace gnss_import
