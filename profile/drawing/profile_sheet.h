#pragma once
// The longitudinal profile drawn into the page's drawing: the stakes of one
// profile or sheet in paper millimetres over their datum (with datum steps
// inside a frame of fixed height), the band table below it with its texts,
// the curve band, and the files written beside the document (the curve table
// ".ytc" and the NOVA table "Nova.xle").
//
// ProfileDrawing is the run object: what one profile or sheet fills
// (ProfileSheet) and what outlives a run (ProfileEndX, the lengths) are its
// members, not program-wide values. It draws through a Canvas, a thin layer
// over the drawing document that takes angles in radians as the drawing code
// computes them.

#include "profile/drawing/profile_drawing.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class GridModel;
}
namespace platform::cad {
class CadDocument;
}
namespace profile {
struct TTDTN;
}

namespace profile_drawing {

struct SectionRun;

// The drawing operations the profile code calls, over the drawing document.
// Angles in radians; texts take platform/cad's alignment codes.
class Canvas {
public:
    explicit Canvas(platform::cad::CadDocument& doc) : d_(doc) {}
    platform::cad::CadDocument& document() { return d_; }
    void AddLayer(const QString& name, int color, int idLtype = 1, int lweight = 1);
    void AddTStyle(const QString& name, const QString& font);
    void SetCurLayerByName(const QString& name);
    void SetCurColor(int color);
    void SetCurTStyleByName(const QString& name);
    void AddLine(double x1, double y1, double z1, double x2, double y2, double z2);
    // Counter-clockwise from `startAngle` over `arcAngle`, radians.
    void AddArc(double x, double y, double z, double radius, double startAngle, double arcAngle);
    void AddArc3P(double x1, double y1, double z, double x2, double y2, double x3, double y3);
    void AddRect(double x, double y, double z, double width, double height, double angle);
    void AddText2(const QString& text, double x, double y, double z, int align, double height, double width,
                  double rotAngle, double oblique);
    void ClearVertices();
    void AddVertex(double x, double y, double z);
    void AddVertex2(double x, double y, double z, double prm, double startWidth, double endWidth);
    void AddPolyline(int smoothing, bool closed);
    // The vertices as one polyline of a constant width, mm.
    void AddPolylineW(int smoothing, bool closed, double width);
    void SetCurLinetypeByName(const QString& name);
    // An open polyline through (x[k], y[k]) for k = 1 .. n (entry 0 unused).
    void AddPolylineFromArrays(int n, const double* x, const double* y);
    // A block from a drawing file: its index, or -1 when none was loaded.
    int AddBlockFile(const QString& file);
    void AddInsBlock(int block, double x, double y, double z, double scale, double angle);

private:
    platform::cad::CadDocument& d_;
};

// One datum step: from stake Id (1-based) on, the datum Mss.
struct TMss {
    int Id = 1;
    double Mss = 0;
    bool operator==(const TMss&) const = default;
};

// One horizontal curve of the profile.
struct CurveElement {
    QString Side = QStringLiteral("T");   // "T" left, "P" right
    double Chainage = 0;
    int Degrees = 0, Minutes = 0;
    double Seconds = 0;
    double R = 0, L = 0;
    QString ApexName;
    int StakeIndex = 0;                   // grid row of the apex stake, 0 none
    double Start = 0, End = 0, T = 0, B = 0, K = 0, Angle = 0;
};

// What the page lends a run: the drawing, its own choices and its questions.
struct RunHost {
    platform::cad::CadDocument* drawing = nullptr;  // the page's drawing tab
    bool cutAtMarks = false;     // "Theo các điểm lựa chọn cột cuối"
    bool writeClipped = false;   // "Ghi file chiều rộng vẽ": the "_C" files
    bool framed = false;         // "Xếp khung, chiều cao:" ticked and the height shown
    bool picked = false;         // the user picked the insertion point
    double pickX = 0, pickY = 0;
    QString supportFolder;       // the Support drawings
    // The Yes/No question (caption, text); unset: Yes.
    std::function<bool(const QString&, const QString&)> ask;
    // Saves the stake grid as a ".dpf" profile table (the page's writer); unset: not written.
    std::function<void(profile::ProfileDocument&, const QString&, int)> saveProfileTable;
    // A file asked for that could not be written (told once per run).
    std::function<void(const QString&)> report;
    // The folder of the lengths summary "chieudai"; empty: beside brelko.ini.
    QString summaryFolder;
    // The page's choices for the interpolated set: "Ngoại suy ngang bằng",
    // "Nội ngoại suy k/cách ngẫu nhiên" and "Ghi file nội suy trắc ngang"
    // (unset: written when interpolation or an extension range is asked for,
    // as the page ticks the box itself then).
    bool extendFlat = false;
    bool variedSteps = false;
    std::optional<bool> writeInterpolated;
    // Shows a data fault in the page's side grid (side 0 left, 1 right; the
    // stake's row, the message, the cell's row and column); unset: not shown.
    std::function<void(int, int, const QString&, int, int)> MarkSectionCellError;
};
RunHost& runHost();

// The stakes of one profile or sheet and their paper places.
struct ProfileSheet {
    int n = 0;                                   // ProfileStakeCount
    std::vector<double> chainages{0.0}, heights{0.0};
    QStringList names{QString()}, descs{QString()};
    std::vector<double> X{0.0}, Y{0.0}, LabelX{0.0};
    double Hmax = 0, Hmin = 0, Datum = 0;
    double OriginY = 0, StartX = 0, StartXCopy = 0, StartChainage = 0;
    std::optional<std::vector<TMss>> mss;        // datum steps of a framed sheet
    std::vector<CurveElement> curves;            // SheetCurveCount = size
    std::vector<double> bandApexX, bandStepY, bandStartX, bandEndX;

    void clear();
    void append(const QString& name, double lt, double h, const QString& desc);
};

class ProfileDrawing : public ProfileDrawingRuns {
public:
    ProfileDrawing();

    // ---- the page's runs
    void DrawLongitudinalProfile(profile::ProfileDocument& d) override;
    void DrawCrossSections(profile::ProfileDocument& d) override;
    void WriteLengthSummary(const QString& sectionFile) override;
    void DrawCutProfiles(profile::ProfileDocument& d);

    // ---- culvert profiles and the lengths summary
    struct SectionLength {
        QString tenc;
        double LL = 0, LR = 0;   // left and right side lengths, m
    };
    double SectionLengthTotal = 0, CulvertLengthTotal = 0;
    std::optional<std::vector<SectionLength>> SectionLengthList;
    std::optional<QStringList> LengthSummaryLines;
    bool CulvertProfileMode = false;
    // Loads "chieudai" (or starts it with its header) for this draw.
    void StartLengthSummary();
    // Every stake's clipped side lengths and their total.
    void CollectSectionLengths(const profile::ProfileDocument& d);
    // One profile per culvert stake, side by side below the main profile.
    void DrawCulvertProfiles(profile::ProfileDocument& d);
    // The culvert's points as profile stakes; false when it has one point.
    bool BuildCulvertProfileStakes(const profile::TTDTN& t, QString& name, QString& chainage);

    // ---- run state kept between runs
    double BandLineLead = 5;
    double ProfileLengthTotal = 0;
    double ProfileEndX = 0;
    ProfileSheet s;

    // ---- settings the run reads (copied when a run starts)
    double Tl1 = 1000, Tl2 = 100, totalHeight = 250;
    void takeSettings();

    // ---- datum and paper places
    void ChooseProfileDatum();
    void ComputeProfilePaperCoordinates(double tl1, double tl2, double xdau, double ydau);
    void ComputeDatumSteps();
    void SpreadLabels();
    void ClearProfileArrays();

    // ---- stakes and curves
    // Fills the sheet from the named stakes with data, asking to sort them
    // when one falls behind; true when they were sorted.
    bool CollectProfileStakes(profile::ProfileDocument& d);
    void CheckStakeOrder(profile::ProfileDocument& d);
    static void SortStakesByChainage(profile::ProfileDocument& d);
    std::vector<CurveElement> CollectCurveElements(const profile::ProfileDocument& d) const;
    // T, B, K, start and end; marks the grid when the clothoid cannot close.
    static void ComputeCurveElement(CurveElement& e, platform::GridModel* grid, bool appendBoth = false);
    void BuildCurveElementTable(profile::ProfileDocument& d);

    // ---- the runs of the profile
    void DrawWholeRouteProfile(profile::ProfileDocument& d, double xdau, double ydau, double tl1, double tl2);
    // Sheets of a fixed real length, or ending at the stakes ticked in "Cắt".
    void DrawProfileSheets(profile::ProfileDocument& d, bool byMarks);
    void DrawProfileSheetsByLength(profile::ProfileDocument& d) { DrawProfileSheets(d, false); }
    void DrawProfileSheetsByMarks(profile::ProfileDocument& d) { DrawProfileSheets(d, true); }

    // ---- drawing pieces (into `canvas`)
    void AddProfileLayers();
    void DrawProfileBands(double tl1, double tl2, double x0);
    void DrawProfileBandLines();
    void InsertProfileHeaderBlock();
    void DrawProfileGrid();
    void DrawProfileRuler();
    struct GroundPoint {
        double Y = 0, D = 0, M = 0;
    };
    GroundPoint GroundPointAtStake(int i) const;
    void DrawSteppedGroundLine();
    void DrawGroundOrdinates();
    void DrawSteppedGroundOrdinates();
    // The stake label and centre-line mark of a culvert's centre (stake i,
    // ground at paper Y y), in a culvert profile counted from the centre.
    void DrawCulvertCentreMark(int i, double y);
    void DrawProfileBandTexts(double x0, double tl1, double tl2);
    void DrawProfileEndChainages();
    void DrawCurveBand(double x0, double tl1);
    // Symbols and notes from the stake descriptions, 4.5 m of height (at the
    // vertical scale `tl2`) above the ground points.
    void DrawDescriptionSymbols(double tl2);
    // The marks of the hydrology table rows with chainages in ltdd .. ltdc.
    void DrawWaterMarks(double xdau, double ydau, double tl1, double tl2, double ltdd, double ltdc, double mss);

    // ---- files
    // The ".ytc" lines of the sheet's curves.
    QStringList curveTableLines() const;
    QStringList novaTableLines() const;
    bool WriteNovaProfileTable(const QString& path);

    // ---- band lines y0 .. y6
    double bandY(int k) const;

    Canvas* canvas = nullptr;
    // Files asked for and not written in this run.
    QStringList unwritten;

private:
    // The sections of `stakes` (ListTDTN indices) on framed sheets.
    void drawSheets(profile::ProfileDocument& d, Canvas& cv, SectionRun& r, const std::vector<int>& stakes);
    void drawSheet(profile::ProfileDocument& d, double x0, double y0, const std::vector<CurveElement>& elements,
                   platform::GridModel* grid, bool last);
    void beginRun();
    void endRun();
    void finishSectionRun(profile::ProfileDocument& d);
    double yAt(int i, double d) const;
};

// Installs the profile drawing as the page's drawing runs (once).
void installProfileDrawing();

// The chainage flag text: "Km:1+250.00"; the chainage rounded first, a
// negative one signed once ("Km:-0+20.00").
QString chainageFlagText(double lt, int decimals);
// The NOVA angle text of a curve: "150.30.15".
QString novaAngleText(const CurveElement& e);
// The label prefix of a culvert's centre stake by the language item, for the
// section name style's Unicode face: "Cọc:", "STAKE:", "Cọc(Stake):".
QString culvertStakePrefix(int languageItem);
// The lengths summary "chieudai": its path, its header line, the file made
// with only the header when it is not there (false when it cannot be written).
QString lengthSummaryPath();
QString lengthSummaryHeader();
bool EnsureLengthSummaryFile();
// The chainage text of a culvert's title: "KM:12+ 345.60".
QString culvertChainageText(double lt, int decimals);
// The lines of a summary file as read (by its byte-order mark); empty when
// it cannot be read.
QStringList readLengthSummaryLines(const QByteArray& bytes);

// "DATUM =" or "MSS =" (standard) and "DATUM:" or "MSS:" (other presets).
QString datumPrefix(bool standard);

} // namespace profile_drawing
