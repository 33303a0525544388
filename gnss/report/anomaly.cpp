#include "gnss/report/anomaly.h"

#include "gnss/report/records.h"

namespace gnss_report {

namespace {
HeightAnomalyModel& model()
{
    static HeightAnomalyModel m;
    return m;
}
} // namespace

void setHeightAnomalyModel(HeightAnomalyModel m) { model() = std::move(m); }

double Getdithuongdocao(double x, double y) { return model() ? model()(x, y) : MissingValue; }

} // namespace gnss_report
