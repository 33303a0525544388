#pragma once
// The numbers of the drawing settings form "Đặt thông số trắc dọc trắc
// ngang" as the drawing reads them, the form's text helpers and its presets.
// The form copies its fields into DrawingValues when it is created and when
// "Chấp thuận" is pressed; the check boxes are read at draw time (TSTDTN()).

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace profile_drawing {

struct DrawingValues {
    int DrawingDecimals = 2;
    double SectionCurveRadius = 7.5;
    int DrawingLanguage = 0;              // 2 both, 1 English, 0 Vietnamese
    double ProfileSheetUsableLength = 334;
    int WriteCurveElementFile = 0;
    double ProfileGroundBandWidth = 12;
    double ProfileDistanceBandWidth = 7;
    double ProfileCumulativeBandWidth = 12;
    double ProfileStakeNameBandWidth = 5;
    double ProfileChainageBandWidth = 5;
    double ProfileCurveBandWidth = 20;
    double ProfileStakeNameTextSize = 2;
    double ProfileDatumTextSize = 2;
    double ProfileTextSize = 2;
    double ProfileHeaderLength = 30;
    double SectionGroundBandWidth = 14;
    double SectionDistanceBandWidth = 10;
    double SectionHeaderLength = 35;
    double SectionStakeNameTextSize = 3;
    double SectionTextSize = 2;
    double CulvertHorizontalScale = 100;
    double CulvertVerticalScale = 100;
    double CulvertProfileSpacing = 1200;
    double OldRoadThickness = 0.1;
    double DivergentCentreOffset = 7.625;
    double FixedProfileDatum = 0;
    double FixedSectionDatum = 0;

    double profileBands() const
    {
        return ProfileGroundBandWidth + ProfileDistanceBandWidth + ProfileCumulativeBandWidth +
               ProfileStakeNameBandWidth + ProfileChainageBandWidth + ProfileCurveBandWidth;
    }
};
DrawingValues& drawingValues();

// The number in a length text: commas read as points, every other character
// but digits, points and minus signs dropped; `fallback` when none is left
// or it does not read. "0.1m" gives 0.1, "7,625 m" 7.625.
double GetLengthValue(const QString& text, double fallback);
// The trimmed text with "m" appended unless it already ends in m or M.
QString AppendMetreUnit(const QString& text);
// A number field of the form: its trimmed text read, `fallback` when it does not read.
double numberOr(const QString& text, double fallback);

// The profile header block for the language item (0 both, 1 English, 2
// Vietnamese) and the ground band text: the standard blocks for "12", the A1
// blocks otherwise.
QString profileHeaderBlock(int languageItem, const QString& groundBand);
// The section header block for the language item, A1 or not, with the
// cumulative-distance band or not.
QString sectionHeaderBlock(int languageItem, bool a1, bool cumulative);

// The preset of a ground band text ("12" standard sheets, "15" A1 sheets):
// (field, text) pairs for the edits; none for any other text.
struct Preset {
    std::vector<std::pair<QString, QString>> fields;
    bool a1 = false;
};
std::optional<Preset> presetFor(const QString& groundBand);

} // namespace profile_drawing
