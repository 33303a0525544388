#pragma once
// The interpolated set of the cross-section run ("_NS"): every side of a
// stake with a section gets points between measured points further apart
// than the largest gap, and is extended outwards to the range asked for,
// flat or along the last slope. Added points carry small variations of step
// and height, a fixed pattern or, with "Nội ngoại suy k/cách ngẫu nhiên",
// varied steps drawn from a generator seeded by the stake's own data, so the
// same data always give the same points. The measured points never move:
// each keeps its place along the side, its height and its code, and the
// measured lists of the stake are never changed.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace profile {
struct TTDTN;
class ProfileDocument;
}

namespace profile_drawing {

// What the run does to the sides, from the profile page's controls.
struct SectionFill {
    bool interpolate = false;            // "Nội suy điểm ko quá:"
    double InterpolationMaxGap = 6.25;   // the longest gap left as it is, m
    double ExtrapolationRange = 0;       // "Phạm vi ngoại suy TN :", 0 extends nothing
    double ExtrapolationDistance = 6.25; // "Khoảng cách ngoại suy:"
    bool flat = false;                   // "Ngoại suy ngang bằng"; else along the slope
    bool varied = false;                 // "Nội ngoại suy k/cách ngẫu nhiên"
    int decimals = 2;                    // the decimals the files are written with
};
// The fill the page asked for (drawing parameters and the run host).
SectionFill sectionFillOfRun();

// The varied steps' generator: Random(x) a whole number from 0 to x − 1.
class SectionRandom {
public:
    explicit SectionRandom(std::uint64_t seed) : state_(seed) {}
    int operator()(int x);

private:
    std::uint64_t state_;
};
// The seed of a stake: its name, chainage, centre height and measured points.
std::uint64_t sectionSeed(const profile::TTDTN& t);

// One side's lists, entry 0 the placeholder (0, 0, empty code).
struct SectionSide {
    std::vector<double> d{0.0}, e{0.0};
    QStringList k{QString()};
};

// A gap or an extension that needs too many points: the message and the row
// of the side grid it belongs to.
struct SectionFault {
    QString message;
    int row = 0;
};

// The side with points added in its long gaps (`hi` the height at the centre
// line, before the first point). Without a fault `out` holds the measured
// points with the added ones between them.
std::optional<SectionFault> InterpolateSectionSide(const QString& name, std::span<const double> d,
                                                   std::span<const double> e, const QStringList& k, double hi,
                                                   const SectionFill& f, SectionRandom& random, SectionSide& out);

// The extension of a side of length `length` whose last point (index n) has
// distance `last` from the point before and height `h`, `q` the height
// before it: steps and heights from index 1, the side then ending exactly at
// the range.
std::optional<SectionFault> ExtrapolateSectionSide(const QString& name, int n, double last, double h, double q,
                                                   double length, const SectionFill& f, SectionRandom& random,
                                                   std::vector<double>& steps, std::vector<double>& heights);

// The interpolated lists (dsnst, dhnst, Cdnst and the right ones) of every
// stake with a section. A gap or an extension needing too many points marks
// its cell (the run host's MarkSectionCellError) and stops the run with
// platform::Failure; the stakes before it keep their new lists.
void BuildInterpolatedSectionSet(profile::ProfileDocument& d, const SectionFill& f);
// The interpolated set as the "_NS" files of the document's kind: ".dpf"
// and ".dcf", ".dcfx" or ".ntd".
void WriteInterpolatedSet(profile::ProfileDocument& d);

} // namespace profile_drawing
