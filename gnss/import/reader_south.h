#pragma once
// South GPSPro: the one text report of a network ("VECTORS LIST").

#include "gnss/import/reader_context.h"

namespace gnss_import {

// DocBSGPSSOUTH: the whole report (baselines, corrections, points, sides).
void DocBSGPSSOUTH(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocKLGPSSOUTH: the baselines alone.
void DocKLGPSSOUTH(TReaderContext& ctx, gnss_report::TGnssResults& r);

// A baseline name with a four-character shift label after each point name
// ("P0110011-P0210011": P011, P021 and 0011); false when it cannot be split.
bool GetNameDistane(QString s, QString& T1, QString& T2, QString& Ca);
// A side name "A1-B2"; false when it cannot be split.
bool GetNameDistane1(QString s, QString& T1, QString& T2);
// "m" when the correction table's header shows X Coor(m), else "mm".
QString Getdonvi(const QString& line);

} // namespace gnss_import
