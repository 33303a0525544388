/*
 * Keeps the datum-shift parameters as decimal literals and converts between such texts and
 * numbers. The text functions pick the literals, the numeric ones pass that result through
 * fromTexts, and toTexts goes the other way. Forward and reverse literals are separate entries, so
 * a changed value has to be edited in both directions by hand.
 */
#include "datum/parameter_sets.h"

#include "platform/core/numtext.h"

namespace datum {

namespace {

ParameterTexts texts(const char* dx, const char* dy, const char* dz, const char* rx, const char* ry, const char* rz,
                     const char* k)
{
    return ParameterTexts{QString::fromLatin1(dx), QString::fromLatin1(dy), QString::fromLatin1(dz),
                          QString::fromLatin1(rx), QString::fromLatin1(ry), QString::fromLatin1(rz),
                          QString::fromLatin1(k)};
}

} // namespace

ParameterTexts vn2000ToWgs84Texts(Vn2000Set set)
{
    // Whatever is not GeoTools gets the QD05_2007 texts, so a third enum value would silently land
    // there too.
    if (set == Vn2000Set::GeoTools)
        return texts("-192.87281891234164", "-39.381637014035576", "-111.20160036164359", "0.002049", "0.00050134",
                     "-0.00334617", "1.000000018783119");
    return texts("-191.90441429", "-39.30318279", "-111.45032835", "-0.00928836", "0.01975479", "-0.00427372",
                 "1.000000252906278");
}

ParameterTexts wgs84ToVn2000Texts(Vn2000Set set)
{
    if (set == Vn2000Set::GeoTools)
        return texts("192.87281891234164", "39.381637014035576", "111.20160036164359", "-0.002049", "-0.00050134",
                     "0.00334617", "0.999999981216881");
    // Scale by example: 2 - 1.000000252906278 = 0.999999747093722. Its product with K misses 1 by
    // about 6e-14, so there and back agrees closely but not to the last digit.
    return texts("191.90441429", "39.30318279", "111.45032835", "0.00928836", "-0.01975479", "0.00427372",
                 "0.999999747093722");
}

ParameterTexts utm75ToWgs84Texts() { return texts("198.00", "881.00", "317.00", "0.0", "0.0", "0.0", "1.0"); }
ParameterTexts wgs84ToUtm75Texts() { return texts("-198.00", "-881.00", "-317.00", "0.0", "0.0", "0.0", "1.0"); }

TThamso7 vn2000ToWgs84(Vn2000Set set) { return fromTexts(vn2000ToWgs84Texts(set)); }
TThamso7 wgs84ToVn2000(Vn2000Set set) { return fromTexts(wgs84ToVn2000Texts(set)); }
TThamso7 utm75ToWgs84() { return fromTexts(utm75ToWgs84Texts()); }
TThamso7 wgs84ToUtm75() { return fromTexts(wgs84ToUtm75Texts()); }

// Indexes are appended to `badIndexes` in ascending order without clearing it first; pass an empty
// list to get just this call's failures.
TThamso7 fromTexts(const ParameterTexts& t, const TThamso7& base, QList<int>* badIndexes)
{
    TThamso7 r = base;
    // The pointers follow the box order that toTexts also writes; reordering one without the other
    // would swap parameters unnoticed.
    double* fields[7] = {&r.DX, &r.DY, &r.DZ, &r.RX, &r.RY, &r.RZ, &r.K};
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        const double v = platform::parseDouble(t[size_t(i)].trimmed(), &ok);
        if (ok)
            *fields[i] = v;
        else if (badIndexes)
            badIndexes->append(i);
    }
    return r;
}

ParameterTexts toTexts(const TThamso7& s)
{
    return ParameterTexts{platform::formatShortest(s.DX), platform::formatShortest(s.DY), platform::formatShortest(s.DZ),
                          platform::formatShortest(s.RX), platform::formatShortest(s.RY), platform::formatShortest(s.RZ),
                          platform::formatShortest(s.K)};
}

QString vn2000SetName(Vn2000Set set)
{
    return set == Vn2000Set::GeoTools ? QStringLiteral("GeoTools (TCĐC)") : QStringLiteral("QĐ05/ 2007/ BTNMT");
}

} // namespace datum
