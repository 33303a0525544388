#pragma once
// Reference ellipsoids of the coordinate systems the program offers.
//
// An ellipsoid is given by its semi-major axis a (metres) and its flattening f
// (f itself, not 1/f). The first eccentricity squared is e2 = 2f - f^2. The
// values are the published decimal constants, so results agree with PROJ's
// +ellps=WGS84, +ellps=krass and +ellps=evrst30.

namespace datum {

struct Ellipsoid {
    double a = 0.0;  // semi-major axis (metres)
    double f = 0.0;  // flattening (dimensionless)

    // First eccentricity squared, 2f - f^2.
    constexpr double e2() const { return 2.0 * f - f * f; }

    // Ellipsoid from a (metres) and the inverse flattening 1/f.
    static constexpr Ellipsoid fromInverseFlattening(double a, double inverseFlattening)
    {
        return Ellipsoid{a, 1.0 / inverseFlattening};
    }

    friend constexpr bool operator==(const Ellipsoid&, const Ellipsoid&) = default;
};

// WGS-84; VN2000 uses it too. e2 = 0.006694379990141317.
inline constexpr Ellipsoid kWgs84 = Ellipsoid::fromInverseFlattening(6378137.0, 298.257223563);
// Krasovsky 1940, the ellipsoid of HN72. e2 = 0.006693421622965943.
inline constexpr Ellipsoid kKrasovsky = Ellipsoid::fromInverseFlattening(6378245.0, 298.3);
// Everest 1830 (Indian 1960 datum), the ellipsoid of "UTM before 1975". e2 = 0.006637846630199687.
inline constexpr Ellipsoid kEverest1830 = Ellipsoid::fromInverseFlattening(6377276.345, 300.8017);

// False easting of every projection the program uses (metres). There is no false
// northing: X is the scaled meridian arc from the equator, negative south of it.
inline constexpr double kFalseEasting = 500000.0;

// Scale factor on the central meridian: 3 degree zones (VN2000), 6 degree zones
// (VN2000, UTM) and HN72 (Gauss-Krueger).
inline constexpr double kScale3DegreeZone = 0.9999;
inline constexpr double kScale6DegreeZone = 0.9996;
inline constexpr double kScaleHN72 = 1.0;

inline constexpr double kPi = 3.14159265358979323846;
// 180/pi, as the conversions to degrees use it.
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
// Arc seconds to radians (pi/648000).
inline constexpr double kRadiansPerArcSecond = kPi / 648000.0;

} // namespace datum
