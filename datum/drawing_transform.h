#pragma once
// The whole-drawing datum transformation: the one engine that moves every
// point of a drawing from an old coordinate system to a new one, for the main
// program's drawing form and for the companion converter alike.
//
// ReadTransformSettings turns what the form holds (TTransformControls, a plain
// value) into the parameters of a run (TDrawingTransform): limits, meridians,
// scales, ellipsoids, one or two seven-parameter sets, the case code and the
// suffix of the new file name. X0Y0toX1Y1 then converts one plane point
// (northing X = drawing y, easting Y = drawing x, metres). Heights are never
// converted: every geodetic step works at height 0.

#include "datum/chain.h"
#include "datum/local_fit.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace platform::cad {
struct Box;
}

namespace datum {

// Item indexes of the drawing form's system boxes (not those of the conversion page).
enum DrawingSystem {
    kDrawVN2000 = 0,        // "Hệ tọa độ VN2000"
    kDrawWGS84 = 1,         // "Hệ tọa độ WGS-84"
    kDrawHN72 = 2,          // "Hệ tọa độ HN72"
    kDrawUTM1975 = 3,       // "UTM trước 1975"
    kDrawConstruction = 4,  // "Hệ tọa độ công trình"
};
const QStringList& drawingSystemNames();

// What the form holds; field names are the controls'.
struct TTransformControls {
    int CBoxHetoadocu = kDrawVN2000, CBoxHetoadomoi = kDrawVN2000;
    QString EDocu = QStringLiteral("105"), EPhutcu = QStringLiteral("00");
    QString EDomoi = QStringLiteral("105"), EPhutmoi = QStringLiteral("45");
    int RGMuichieucu = 0, RGMuichieumoi = 0;  // 0 "Múi 3°", 1 "Múi 6°"
    QString EHC = QStringLiteral("0"), EHCmoi = QStringLiteral("0");  // "HQC(m)=" of either side
    int RGRgioihantc = 1;        // 0 "Trong múi chiếu", 1 "Phạm vi bản vẽ"
    int RGroupTrongtamHct = 1;   // 0 (0, 500000), 1 centre of the drawing, 2 typed
    QString EditTTX = QStringLiteral("0"), EditTTY = QStringLiteral("500000");
};

// The parameters of one run.
struct TDrawingTransform {
    int CaseCode = 0;
    bool TwoStep = false;
    int oldSystem = kDrawVN2000, newSystem = kDrawVN2000;
    double LimitLeft = 0, LimitRight = 0, LimitTop = 0;
    double OriginX = 0, OriginY = 500000;
    double HqcOld = 0, HqcNew = 0;
    double L0 = 0, L01 = 0, Heso = 1, Heso1 = 1;
    Ellipsoid oldEllipsoid = kWgs84, newEllipsoid = kWgs84;
    TThamso7 Thamso7, Thamso7Step2;   // radians once the settings step is done
    QString OutputSuffix;
    // The meridians and zones read from the page (whole degrees and minutes;
    // zone 0 "Múi 3°", 1 "Múi 6°"): the output's name and the run's report
    // say them as they were used.
    qint64 oldDegrees = 0, newDegrees = 0;
    double oldMinutes = 0, newMinutes = 0;
    int oldZone = 0, newZone = 0;
    // The VN2000-HN72 common points (the caller's list; needed by codes 2, 20, 12, 21, 23, 32).
    const CommonPointList* commonPoints = nullptr;

    bool usesCommonPoints() const;
};

// The VN2000-HN72 common points the HN72 cases fit on: the archive in the
// user's data folder, else the one beside the program (its password is the
// setting "GeodataPassword"); empty when neither can be read.
CommonPointList ReadCommonPointArchive();
// Where that archive is looked for, in order: the data folder's, the program's.
QStringList CommonPointArchivePlaces();

// The settings step. `extents` are the drawing's (needed by "Phạm vi bản vẽ";
// null when no drawing is open). Returns the message that refuses the run, or
// nothing: a meridian, height or origin text that is no number, and an HN72
// case without at least 8 common points, are refused before any point moves.
std::optional<QString> ReadTransformSettings(const TTransformControls& c, const platform::cad::Box* extents,
                                             const CommonPointList* commonPoints, TDrawingTransform& out);

// The systems a run used, old to new, as its report says them: each side's
// system with its central meridian and zone, or its projection height
// ("Hệ tọa độ VN2000, kinh tuyến trục 106°00', múi 3° → Hệ tọa độ WGS-84,
// kinh tuyến trục 105°00', múi 6°").
QString TransformSystemsText(const TDrawingTransform& t);

// The walk's own settings, from the drawing's extents: the construction limits
// widened to the drawing, and the origin of the construction cases.
void PrepareDrawingWalk(const TTransformControls& c, const platform::cad::Box& extents, TDrawingTransform& t);

// The nearest common points of a place, found through a grid over the list:
// the same choice as TLocalFit::GetDiemTrung, without reading the whole list.
class CommonPointIndex {
public:
    CommonPointIndex() = default;
    CommonPointIndex(const CommonPointList& points, bool fromVn2000);
    // The indexes chosen by the passes of GetDiemTrung (up to 8, nearest first).
    std::vector<int> nearest(double X, double Y) const;

private:
    const CommonPointList* points_ = nullptr;
    bool fromVn2000_ = true;
    double cell_ = 20000, minX_ = 0, minY_ = 0;
    int cols_ = 0, rows_ = 0;
    std::vector<std::vector<int>> cells_;
    std::vector<int> linear(double X, double Y) const;
};
// GetDiemTrung through the index: the fit holds exactly what GetDiemTrung leaves.
void GetDiemTrungIndexed(TLocalFit& fit, const CommonPointList& points, const CommonPointIndex& index, double X,
                         double Y, const QString& ma);

// The point transformation of a run. Built once from the settings; keeps the
// last local fit of codes 2 and 20 (reused within 2500 m).
class DrawingPointTransform {
public:
    explicit DrawingPointTransform(const TDrawingTransform& t);

    // Plane point of the old system to the new one; a point outside the limits
    // comes back unchanged. Throws Failure when a local fit cannot be made.
    void X0Y0toX1Y1(double X0, double Y0, double& X1, double& Y1);

    const TDrawingTransform& settings() const { return t_; }
    // The last fit point ((0, 0): none yet) and the fits made so far.
    double LastFitX = 0, LastFitY = 0;
    int fitsMade = 0;
    void resetFit() { LastFitX = LastFitY = 0; }

private:
    TDrawingTransform t_;
    DatumChain chain_;
    TLocalFit fit_;
    CommonPointIndex fromVn_, fromHn_;
    bool inside(double X, double Y) const;
    void fitWhenNeeded(double& X, double& Y, const QString& ma);
    void fitEveryPoint(double& X, double& Y, const QString& ma);
    void construction(double X0, double Y0, double& X1, double& Y1) const;
};

} // namespace datum
