/*
 * Holds one program-wide pair of callbacks, value lookup and presence test, which the setter
 * replaces together and both queries call through.
 */
#include "gnss/report/anomaly.h"

#include "gnss/report/records.h"

namespace gnss_report {

namespace {
HeightAnomalyModel& model()
{
    static HeightAnomalyModel m;
    return m;
}
HeightAnomalyPresence& presence()
{
    static HeightAnomalyPresence p;
    return p;
}
} // namespace

void setHeightAnomalyModel(HeightAnomalyModel m, HeightAnomalyPresence present)
{
    model() = std::move(m);
    presence() = std::move(present);
}

bool HeightAnomalyModelLoaded() { return model() && (!presence() || presence()()); }

// Calling an empty std::function throws std::bad_function_call, so the test must come first.
double Getdithuongdocao(double x, double y) { return model() ? model()(x, y) : MissingValue; }

} // namespace gnss_report
