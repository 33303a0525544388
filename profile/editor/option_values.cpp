/*
 * Turns dialog texts into drawing option values, keeping the old value where a number cannot be
 * read, and returns an error text only for a bad first vertex.
 */
#include "profile/editor/option_values.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace profile {

namespace {

// On failure `out` stays untouched, so callers keep their previous value; infinities and NaN count
// as failure.
bool readNumber(const QString& text, double& out)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

QString ApplyDTSSDK(const DTSSDKTexts& t, TDTSSDKValues& v)
{
    v.thin = t.thin;
    v.showCurves = t.showCurves;
    readNumber(t.Edit1, v.CcTiaSD);
    if (v.CcTiaSD == 0)
        v.CcTiaSD = 0.3;
    double decimals = 0;
    if (readNumber(t.Edit5, decimals) && decimals == std::trunc(decimals))
        v.SoThapPhanSD = int(std::clamp(decimals, 0.0, 12.0));
    readNumber(t.Edit3, v.KcTiaSD);
    if (v.KcTiaSD == 0)
        v.KcTiaSD = 5;
    const QString first = t.Edit2.trimmed();
    int index = 0;
    if (!first.isEmpty()) {
        bool ok = false;
        const int64_t n = platform::parseInt(first, &ok);
        // The values above are already stored when this returns; only `firstVertex` keeps its old
        // value.
        if (!ok || n < -1000000000 || n > 1000000000)
            return QStringLiteral("\"%1\" không phải là số nguyên").arg(first);
        index = int(n);
        if (index > 0)
            --index;
    }
    // Empty, "0" and "1" all give 1; "5" gives 5, "-3" gives -2.
    v.firstVertex = index + 1;
    return {};
}

} // namespace profile
