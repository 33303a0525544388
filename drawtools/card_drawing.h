#pragma once
// Control-point cards: where each card goes, which template it takes, the
// values of the template's attributes, and the drawing of the cards with
// their sketches.

#include "drawtools/card_coordinates.h"
#include "drawtools/card_points.h"

#include <QDate>
#include <functional>

namespace drawtools {

// The dialog's texts of a run, trimmed, in Unicode: a template whose
// attributes are set in a TCVN3 font gets them in that code (CardAttributes).
struct TCardTexts {
    QString NgL, Ngkt, Ngay, Th, Xa, Hu, Ti, KTT, MC, HTD, HDC, DA, DVL, MM, DM, TM, CAP;
};
// What the dialog holds, as typed.
struct TCardDialogValues {
    QString ENGUOILAP, ENGUOIKT, ETH, EXA, EHU, ETI, EKTdo = "105", EKTPhut = "00", HTD = "VN2000",
            EHEDC = "Quốc gia", ETENDUAN, EDVL, EMM = "20", EDM = "30", ETM = "40", CCAP = "Cấp 2";
    QDate DNgay = QDate::currentDate();
    int zone = 0;  // 0 "3°", 1 "6°"
};
TCardTexts cardTexts(const TCardDialogValues& v);

// The template files of the kinds (base names; the folder "Support" holds them as DXF).
QString cardTemplateName(int id, int ordinal);
QString previewTemplateName(int kind);

// Km12+345.68.
QString ChainageText(double metres);

// One card of a run.
struct TCardPlan {
    int point = 0;     // index in the point list
    int id = 0;        // template kind
    int ordinal = 1;   // card ordinal k of its pass
    double Xi = 0, Yi = 0;
};
// Where every card of the run goes, for the chosen template kind and the picked point (X0 north, Y0 east).
std::vector<TCardPlan> PlanCards(const std::vector<TDiemKCTD>& points, int kind, double X0, double Y0);

// The attribute values of one card. `coords` for full cards, `chainage` and
// `offset` for TD cards (both empty when not known).
struct TRouteValues {
    bool known = false;
    double chainage = 0, offset = 0;
};
// `tcvn3`: the template sets its attributes in a TCVN3 font, so the typed
// texts and the reference-object wording go in that code; else all stays Unicode.
std::vector<std::pair<QString, QString>> CardAttributes(int id, const TDiemKCTD& p, const TCardTexts& t,
                                                        const TCardCoordinates* coords, const TRouteValues& route,
                                                        const QString& ellipsoidName, bool tcvn3 = false);
// True when the template block's attributes are set in a TCVN3 font.
bool templateWritesTcvn3(const platform::cad::CadDocument& doc, int block);

// The chainage and offset of a point on the loaded route alignment
// (X north, Y east, half width of the search); false when the point does not
// project onto it. Unset until the route set-up provides it: TD cards then
// leave the chainage and offset empty.
using LytrinhKcOffset = std::function<bool(const platform::cad::CadDocument&, double X, double Y, double halfWidth,
                                           double& chainage, double& offset)>;
LytrinhKcOffset& GetLytrinhKcOffset();

// The template block of a card, read from the support folder on first use; -1 when missing.
int CardTemplateBlock(platform::cad::CadDocument& doc, const QString& supportFolder, const TCardPlan& plan);
// Inserts one card: the template as a block with its attribute defaults set,
// on the layer "Ghichudiem". False when the template is missing.
bool ChenMoc(platform::cad::CadDocument& doc, const QString& supportFolder, const TCardPlan& plan,
             const std::vector<std::pair<QString, QString>>& attributes);

struct TCardRun {
    QString supportFolder;
    int kind = 0;
    bool wholeOnly = true;           // CBox1
    double sketchWidth = 100;
    TCardTexts texts;
    CardProjection* projection = nullptr;  // full cards
    // Before each card: the point's name and the percentage; false stops the run.
    std::function<bool(const QString& name, int percent)> progress;
};
// Draws every card of `points` from the picked point; the sketches come
// from `entities` (taken before the first card). Returns the cards drawn.
int VeGhichudiem(platform::cad::CadDocument& doc, const std::vector<TDiemKCTD>& points,
                 const std::vector<platform::cad::EntityId>& entities, double X0, double Y0, const TCardRun& run);

} // namespace drawtools
