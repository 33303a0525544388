#pragma once
// Cross sections and a longitudinal profile read back from a drawing: the
// stake names, chainages, centre lines and centre elevations written on the
// layers the user picked (or the layers this program draws on), the natural
// ground lines on the ground layer (one polyline, or line pieces joined end to
// end), and the texts of the profile's bands. The sections are written as
// ".dc2", ".dcf", ".dpf" and ".dcfx" beside the drawing; the profile as the
// ".dpf" that goes with the ".dc2".

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace profile_drawing {

// A chainage written as kilometres and metres: "Km 2+050.5" is 2050.5, "0+000"
// 0, a text without digits 0. A text without "+" is a plain number of metres
// ("125.5" is 125.5); one whose metre part is not a number gives 0.
double ParseStationText(const QString& text);
// What follows the last blank or colon: "Cọc: C12" gives "C12".
QString StripNameLabel(const QString& text);

struct TName1 {
    QString T;
    double X = 0, Y = 0;
};
struct Tlytrinh1 {
    double Lt = 0, X = 0, Y = 0;
};
struct TLines1 {
    double X = 0, Y = 0, x1 = 0, y1 = 0;
};
struct TPline1 {
    std::vector<double> X, Y;
    std::vector<double> Dst, Dht, Dsp, Dhp;
    double Xt = 0, Yt = 0, Lt = 0, Xdt = 0, Ydt = 0, Xdd = 0, Ydd = 0;
    QString T, D;
    int It = -1;   // the centre vertex; -1 when no centre line meets the line
};

// Ground line pieces joined where their ends meet (within `tolerance`), each
// piece used once: the open lines from their free ends, then the closed loops.
std::vector<std::vector<std::pair<double, double>>> JoinGroundPieces(const std::vector<TLines1>& pieces,
                                                                     double tolerance = 1e-6);

// The pick-up of one drawing.
struct SectionPickup {
    // The first characters (upper case) of a picked stake name and chainage,
    // for a layer that holds both.
    QChar nameInitial, stationInitial;
    double scale = 200;   // the sections' scale denominator

    std::vector<TName1> stakeNames, elevationTexts;
    std::vector<Tlytrinh1> stations;
    std::vector<TLines1> centreLines;
    std::vector<TPline1> sections;
    // What the user should be told: sections passed over and why.
    QStringList notes;

    void ReadSectionStakeNames(const platform::cad::CadDocument& doc, const QString& layer);
    void ReadSectionStations(const platform::cad::CadDocument& doc, const QString& layer);
    void ReadSectionNamesAndStations(const platform::cad::CadDocument& doc, const QString& layer);
    void ReadSectionElevationTexts(const platform::cad::CadDocument& doc, const QString& layer);
    void ReadSectionCentreLines(const platform::cad::CadDocument& doc, const QString& layer);

    // Reads the ground layer and assembles the sections (sorted by chainage,
    // offsets computed). False when the layer holds no ground line.
    bool AssembleSections(const platform::cad::CadDocument& doc, const QString& groundLayer);
    // The four files' lines, the sections without a readable centre
    // elevation left out.
    struct Files {
        QStringList dc2, dcf, dpf, dcfx;
    };
    Files SectionFileLines() const;
};

// Writes base + ".dc2", ".dpf", ".dcf", ".dcfx". False with the reason.
bool WriteSectionFiles(const SectionPickup::Files& f, const QString& base, QString* error);

// The profile read from its band texts.
struct ProfilePickup {
    QStringList lines;   // the ".dpf" lines; empty when there are no stake names
    int stakes = 0, curves = 0;
};
// `limitY`: the distance texts at or above it are not band texts;
// kNoBandLimit: none (then no distance is read).
constexpr double kNoBandLimit = -99999999999.0;
ProfilePickup ReadDrawnProfile(const platform::cad::CadDocument& doc, const QString& nameLayer,
                               const QString& elevationLayer, const QString& distanceLayer, const QString& curveLayer,
                               double limitY);
// The lower end of the first line on `layer` (the band limit of this
// program's own profile); kNoBandLimit when there is none or it lies flat.
double LowestLineEndOnLayer(const platform::cad::CadDocument& doc, const QString& layer);

} // namespace profile_drawing
