#pragma once
// The run of the profile page without its widgets: the drawing parameters
// from the option panel, the tests that decide whether there is anything to
// draw, and the stake-out's offset-stake list and start-point file handed to
// the route code.

#include "profile/editor/profile_document.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace profile {

// The option panel's texts, as the controls hold them.
struct OptionPanel {
    QString ComboBox1 = "1000", ComboBox2 = "100", ComboBox3 = "200", ComboBox4 = "200", ComboBox5 = "3";
    QString Edit5 = "0", Edit6 = "380", ComboBox7 = "35", ComboBox6 = "280", EditCaoTD = "250";
    QString Edit1 = "0", Edit3 = "6.25", Edit4 = "6.25", ComboBox8 = "390", Edit2 = "334";
    int RadioGroup2 = 0;
    bool CheckBox1 = false, CheckBox11 = false;
};
// Fills the drawing's parameters from the panel and the drawing settings.
void Taothongso(const OptionPanel& panel);

// True when the grid has fewer than 5 columns or rows, or holds no stake
// name (the page says why nothing is drawn).
bool CheckGridEmpty(const ProfileDocument& d);
bool HasTwoNamedStakes(const ProfileDocument& d);
bool HasShiftedSectionCentre(const ProfileDocument& d);
bool HasCrossSections(const ProfileDocument& d);
// Why a run draws nothing; empty when it can draw.
QString NothingToDrawText(const ProfileDocument& d);

// ---- Cut length of profiles cut by paper length (mm and metres).
// trunc((paper − 56) · scale / 1000): 390 mm at 1:1000 gives 334.
int CutLength(double paperLength, double scale);

// ---- Stake-out

// One stake of the offset-stake list (the coordinate page's record).
struct TTDOTN {
    double LT = 0, H = 0, offsetT = 0, offsetP = 0;
    QString Ten, Line, Desp;
    StoredRows LIT, LIP;
    int RowT = 1, ColT = 1, RowP = 1, ColP = 1;
};
// One record per profile row, row 0 included, with the stakes' height rows.
std::vector<TTDOTN> OffsetStakeList(const ProfileDocument& d);

// The two start points of the centre line (X north, Y east), as texts.
struct StartPoints {
    QString X1 = "2100000.000", Y1 = "500000.000", X2 = "2100000.000", Y2 = "500200.000";
};
QString StartPointFile(const ProfileDocument& d);   // base of FileNameDCF + ".dau"
// Reads a ".dau" file: two lines of X, a tab, Y; false when it is missing or short.
bool ReadStartPoints(const QString& path, StartPoints* points);
// Writes it; platform::Failure "Không ghi được tọa độ hai điểm đầu vào tệp tin: "…".
void WriteStartPoints(const QString& path, const StartPoints& points);

// The route code's side of the stake-out, installed by the route module.
class RouteStakeOut {
public:
    virtual ~RouteStakeOut() = default;
    // The settings form: shown with the start points; false when cancelled.
    virtual bool confirmStartPoints(StartPoints* points, bool hasControlPoints, bool hasApexFile) = 0;
    virtual void ComputeCenterlineStakes(const QString& sectionFile, std::vector<TTDOTN>& stakes) = 0;
    virtual void ComputeSectionPointCoordinates(const QString& sectionFile, std::vector<TTDOTN>& stakes) = 0;
    virtual void DrawCenterlineFromApexFile(const QString& sectionFile) = 0;
};
RouteStakeOut* installedRouteStakeOut();
RouteStakeOut* installRouteStakeOut(RouteStakeOut* route);

} // namespace profile
