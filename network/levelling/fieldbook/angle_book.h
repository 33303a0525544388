#pragma once
// The angle-and-distance field book: stations of reduced directions built
// from the measured angles, and rounds of face-left and face-right readings
// simulated within the user's limits so that they average back to them.
//
// Angles are whole arc seconds (648000 = 180 degrees) unless said packed
// (DDDMMSS.s, as the page holds them); distances are whole millimetres in
// the simulation and metres in the observations. Every list indexed by
// round or direction is 1-based, entry 0 unused, as the book numbers them.

#include "network/levelling/fieldbook/book_random.h"

#include <QString>
#include <vector>

namespace fieldbook {

struct AngleObservation {
    QString left, station, right; // upper case
    double packed = 0;            // clockwise from left to right at the station
};
struct DistanceObservation {
    QString from, to;
    double metres = 0;
};

// One station: its directions, reduced to the first, in whole seconds.
struct TramdoQ0 {
    int Ih = 0;
    QString tenhd;
    std::vector<QString> tenhc{QString()};
    std::vector<int> gi{0};
    bool closed() const { return Ih >= 4; }
};

// The dialog's limits.
struct AngleBookSettings {
    int Khephuongmodau = 8; // L1, closure on the initial direction (")
    int Biendong2C = 12;    // L3, range of 2C within a round (")
    int Chenhhuongquy0 = 8; // L2, largest difference of a reduced direction between rounds (")
    int RadioGroup2C = 0;   // 0 random sign, 1 always positive, 2 always negative
    bool RadioButton1 = true; // the distance limit is Chenhcanh; else from the a-priori error
    int Chenhcanh = 4;        // mm
    double AprioriDistanceA = 0; // cm (a in mm / 10)
    double AprioriDistanceB = 0; // cm per km (b in mm/km / 10)
    int Sovongdo = 2;       // rounds
    bool CheckBoxQuy0 = true; // each round's first face-left reading is its nominal value
};

// A whole number of each round p (1..n) and direction k (1..Ih).
using RoundTable = std::vector<std::vector<int>>;

// The simulated rounds of one station.
struct StationRounds {
    int n = 0;
    RoundTable Tramd, Tramdc, HaiC, Bandotrai, Bandophai;
    std::vector<int> dau; // nominal initial reading of each round (s)
};

// The distances of one station and target over the rounds (mm).
struct DistanceRounds {
    std::vector<int> thuan, dao, chenh, motlan; // 1..n
    double measured = 0; // m
};

// Angle conversions (packed DDDMMSS.s, radians, degrees-minutes-seconds, seconds).
void Tachgoc(double goc, int& d, int& p, int& g);
double DotoRa(double A);
void RatoDoR(double A, int& d, int& p, int& g);
inline int DPGtoGi(int d, int p, int g) { return d * 3600 + p * 60 + g; }
void GitoDPG(int dpg, int& d, int& p, int& g);
// "90 05 07", and the 2C text ("12", "05", "-07").
QString angleText(int seconds);
QString twoCText(int c);

// The single-traverse reading: the traverse rows in order (name, packed
// angle at it, distance to the next point) closed on the known names.
struct TraverseRow {
    QString name;
    double angle = 0, distance = 0;
};
void Doctuyendon(const std::vector<QString>& known, const std::vector<TraverseRow>& rows,
                 std::vector<AngleObservation>& angles, std::vector<DistanceObservation>& distances);

// The stations, in order of first appearance (general layout: directions
// placed by azimuth, sorted, with the closing direction on stations of
// three or more targets; single traverse: one station per angle).
std::vector<TramdoQ0> Timtramdo(const std::vector<AngleObservation>& angles, bool singleTraverse);

// The limits as the simulation uses them: each at least 1 (a limit of 0
// would leave the balancing without an end), at least one round.
AngleBookSettings clampedSettings(AngleBookSettings s);

// The rounds of one station. A balancing that does not settle raises
// platform::Failure with kBalancingFailed.
StationRounds simulateStation(const TramdoQ0& station, const AngleBookSettings& s, BookRandom& random);

// The distance between `a` and `b` in either direction, simulated over n
// rounds; false when there is none or it is not positive.
bool Xulycanh(int n, const QString& a, const QString& b, const std::vector<DistanceObservation>& distances,
              const AngleBookSettings& s, BookRandom& random, DistanceRounds& out);

// The distance limit s in mm.
int distanceLimit(const AngleBookSettings& s, double metres);

extern const QString kBalancingFailed;

} // namespace fieldbook
