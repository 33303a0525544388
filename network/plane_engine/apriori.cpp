/*
 * Turns the a-priori error texts of the settings into numbers in the run's shared data, then forms
 * from them a weight for each angle, distance and azimuth. ReadAprioriErrors has to come before
 * FormWeights, which divides by the errors it stores. Weights have the form (mu / m) squared, m
 * being the observation's standard error and mu the error of unit weight. The observation lists
 * are 1-based, slot 0 being a filler.
 */
#include "network/plane_engine/apriori.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace plane_engine {

namespace {

// The number of a box text; ok false when empty or not a number.
double readBoxNumber(QString text, QChar cutBefore, bool millimetres, bool* ok)
{
    text = text.trimmed();
    // The unit is cut off at its first character, so "3.0mm/km" is read up to the first m and
    // gives 3.0.
    const int cut = text.indexOf(cutBefore);
    if (cut >= 0)
        text = text.left(cut);
    text = text.trimmed();
    if (text.isEmpty()) {
        *ok = false;
        return 0;
    }
    double x = platform::parseDouble(text, ok);
    // Infinity and NaN count as no number, so the caller puts its default in their place.
    if (!*ok || !std::isfinite(x)) {
        *ok = false;
        return 0;
    }
    return millimetres ? x / 10.0 : x; // mm -> cm
}

// One row per box drives both passes of ReadAprioriErrors. The defaults are in the stored unit
// while their texts show the unit of the box: 0.3 goes with "3mm" because lengths are kept in cm.
struct BoxRule {
    AprioriBox box;
    double SharedAdjustmentData::*field;
    QString text;
    QChar cut;
    bool millimetres;
    double emptyDefault;
    QString emptyText;
    QString zeroFormat;
    QString zeroArgument;
    double zeroDefault;
    QString zeroText;
};

} // namespace

void ReadAprioriErrors(PlaneRun& run)
{
    const PlaneEngineSettings& s = run.settings();
    SharedAdjustmentData& d = run.data;
    const BoxRule rules[] = {
        {AprioriBox::Angle, &SharedAdjustmentData::AngleError, s.angleErrorText, QLatin1Char('"'), false, 3,
         QStringLiteral("3\""), QStringLiteral("Sai số đo góc mb = 0  \"%1\"?"),
         QStringLiteral("Đặt mặc định = 5\": Ấn Yes; hay đặt lại: Ấn No"), 5, QStringLiteral("5.0\"")},
        {AprioriBox::DistanceA, &SharedAdjustmentData::DistanceErrorA, s.distanceErrorAText, QLatin1Char('m'), true,
         0.3, QStringLiteral("3mm"), QStringLiteral("Sai số đo cạnh phần tử a = 0  \"%1\"?"),
         QStringLiteral("Đặt mặc định = 3.0mm: Ấn Yes; hay đặt lại: Ấn No"), 0.3, QStringLiteral("3.0mm")},
        {AprioriBox::DistanceB, &SharedAdjustmentData::DistanceErrorB, s.distanceErrorBText, QLatin1Char('m'), true,
         0.2, QStringLiteral("2mm"), QStringLiteral("Sai số đo cạnh phần tử b = 0  \"%1\"?"),
         QStringLiteral("Đặt mặc định = 2.0mm: Ấn Yes; hay đặt lại: Ấn No"), 0.2, QStringLiteral("2.0mm")},
        {AprioriBox::Azimuth, &SharedAdjustmentData::AzimuthError, s.azimuthErrorText, QLatin1Char('"'), false, 1,
         QStringLiteral("1\""), QStringLiteral("Sai số đo phương vị mafa = 0  \"%1\"?"),
         QStringLiteral("Đặt mặc định = 1\": Ấn Yes; hay đặt lại: Ấn No"), 1, QStringLiteral("1.0\"")},
    };
    for (const BoxRule& r : rules) {
        bool ok = false;
        const double v = readBoxNumber(r.text, r.cut, r.millimetres, &ok);
        if (ok) {
            d.*r.field = v;
        } else {
            d.*r.field = r.emptyDefault;
            run.host.markAprioriBox(r.box, r.emptyText, false);
        }
    }
    // Runs after all four boxes are read, so each unreadable box is already marked when a No here
    // stops the run. The defaults for empty boxes are not 0 and raise no question.
    for (const BoxRule& r : rules) {
        if (d.*r.field != 0)
            continue;
        if (run.host.ask(run.host.mainCaption, r.zeroFormat.arg(r.zeroArgument), platform::DialogButtons::YesNo,
                         platform::DialogIcon::Question)
            == platform::DialogAnswer::Yes) {
            d.*r.field = r.zeroDefault;
            run.host.markAprioriBox(r.box, r.zeroText, false);
        } else {
            run.host.markAprioriBox(r.box, QString(), true);
            run.StopBS();
        }
    }
}

double DistanceStandardError(double a, double b, double S, DistanceErrorFormula formula)
{
    // Both parts are brought to metres. With a = 0.3, b = 0.2 and S = 500 they are 0.003 and 0.001
    // m: 0.004 m by the linear formula, about 0.0032 m by the other.
    const double ca = a / 100.0;
    const double cb = b * S / 100000.0;
    return formula == DistanceErrorFormula::Linear ? ca + cb : std::sqrt(ca * ca + cb * cb);
}

void FormWeights(PlaneRun& run, bool exchangeDistances)
{
    const PlaneEngineSettings& s = run.settings();
    SharedAdjustmentData& d = run.data;
    const bool general = s.layout == DataLayout::General;
    const bool mbUnit = s.unitWeight == UnitWeightChoice::Mb;
    // With mb as the unit, an angle without an error of its own weighs exactly 1 and the other
    // observations are scaled to it.
    const double mu = mbUnit ? d.AngleError : 1.0;
    d.UnitWeightError = mu;
    // A list shorter than the observation count reads as 0, which means no error of its own.
    auto own = [](const RealList& list, int k) { return k < int(list.size()) ? list[k] : 0.0; };

    d.AngleWeight.assign(d.AngleCount + 1, 0.0);
    d.AngleReduction.assign(d.AngleCount + 1, 0.0);
    for (int k = 1; k <= d.AngleCount; ++k) {
        double p = mbUnit ? 1.0 : (mu / d.AngleError) * (mu / d.AngleError);
        const double e = own(d.AngleErrorOwn, k);
        if (general && e > 0)
            p = (mu / e) * (mu / e);
        d.AngleWeight[k] = p;
    }
    d.DistanceWeight.assign(d.DistanceCount + 1, 0.0);
    // The exchange below needs a partner for each distance; values already in the list are kept.
    if (int(d.DistanceGridValue.size()) < d.DistanceCount + 1)
        d.DistanceGridValue.resize(d.DistanceCount + 1, 0.0);
    for (int k = 1; k <= d.DistanceCount; ++k) {
        const double S = d.DistanceValue[k];
        const double ms = DistanceStandardError(d.DistanceErrorA, d.DistanceErrorB, S, s.distanceFormula);
        // A zero error cannot be divided by, so the weight stays 0 unless an own error follows.
        // With mu = 3 and ms = 0.004 m it is 750 squared, 562500.
        if (ms > 0)
            d.DistanceWeight[k] = (mu / ms) * (mu / ms);
        // The own error takes the place of ms, so it has to be in metres as well.
        const double e = own(d.DistanceErrorOwn, k);
        if (general && e > 0)
            d.DistanceWeight[k] = (mu / e) * (mu / e);
        // A second call with the exchange on would swap the values back.
        if (exchangeDistances)
            std::swap(d.DistanceValue[k], d.DistanceGridValue[k]);
    }
    d.AzimuthWeight.assign(d.AzimuthCount + 1, 0.0);
    d.AzimuthReduction.assign(d.AzimuthCount + 1, 0.0);
    for (int k = 1; k <= d.AzimuthCount; ++k) {
        double p = (mu / d.AzimuthError) * (mu / d.AzimuthError);
        const double e = own(d.AzimuthErrorOwn, k);
        if (general && e > 0)
            p = (mu / e) * (mu / e);
        d.AzimuthWeight[k] = p;
    }
}

} // namespace plane_engine
