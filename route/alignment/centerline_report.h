#pragma once
// The centreline report (RTF): the title block, the first leg, one table of
// route parameters per apex, the stake coordinates leg by leg, the signature
// lines and the note on the projection scale correction.
#include "route/alignment/centerline.h"

#include "platform/report/rtf_document.h"

namespace route_alignment {

platform::report::ReportDocument CenterlineReport(const CenterlineResult& result, const CenterlineOptions& options);

} // namespace route_alignment
