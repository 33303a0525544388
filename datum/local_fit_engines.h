#pragma once
// The two point-table conversions by the VN2000-HN72 local fit: VN2000 (or
// WGS-84 through the seven-parameter set of the settings) to HN72, and HN72 to
// VN2000 (or WGS-84). Every row is fitted anew on its 8 nearest common points.
// A row the common points cannot serve (fewer than 6 within reach) is marked
// with the fit's message and left unconverted.

#include "datum/engines.h"
#include "datum/local_fit.h"

namespace datum {

inline const QString kNoCommonPoints =
    QStringLiteral("Không có dữ liệu điểm trùng VN2000-HN72: không đọc được tệp \"Geodata/VN2000-HN72.dat\"");

// Throws Failure(kNoCommonPoints) when `points` is empty.
RunResult TinhchuyenVN2000toHN72VQ(TCellTable& table, TEngineContext& ctx, const CommonPointList& points,
                                   TCellMarks& marks, TRunState& run, const platform::StopFlag* stop = nullptr);
RunResult TinhchuyenHN72toVN2000VQ(TCellTable& table, TEngineContext& ctx, const CommonPointList& points,
                                   TCellMarks& marks, TRunState& run, const platform::StopFlag* stop = nullptr);

} // namespace datum
