#pragma once
// The RTF book of directions and distances: a header table per station and
// its table of rounds (13 columns), landscape A4. Names and every text from
// the data are escaped once, as RTF text.

#include "network/levelling/fieldbook/angle_book.h"
#include "platform/report/rtf_document.h"

namespace fieldbook {

void DauRTF(platform::report::ReportDocument& sl);
void DautramRTF(platform::report::ReportDocument& sl, int i, const QString& Ten);
// One station's rounds; the distances of each row are simulated here, one
// fresh draw per row.
void BangtramRTF(platform::report::ReportDocument& sl, const TramdoQ0& station, const StationRounds& rounds,
                 const std::vector<DistanceObservation>& distances, const AngleBookSettings& s, BookRandom& random);
void DuoiRTF(platform::report::ReportDocument& sl);

// The whole book of the stations (1-based, entry 0 unused); empty when
// there is no station.
platform::report::ReportDocument angleBook(const std::vector<TramdoQ0>& stations,
                                           const std::vector<DistanceObservation>& distances,
                                           const AngleBookSettings& s, BookRandom& random);

// "<document without its last extension>_sdo.rtf".
QString fieldBookPath(const QString& documentPath);

} // namespace fieldbook
