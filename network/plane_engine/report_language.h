#pragma once
// The language of the plane reports (the page's RadioGroup10): one type for
// the engine's settings and the report writers.

namespace plane_engine {

enum class ReportLanguage { Vietnamese = 0, English = 1 };

} // namespace plane_engine
