#pragma once
// The levelling network document without its widgets: the page's three grids
// as grid models, the values of its tool bar and side bar, the rules that make
// a new document of a kind and lay the grids out for the kind, and the
// network classes with their closure criteria. The levelling page's frame
// shows a LevellingDocument; the file reader and writer, the cell entry, the
// route search and the drawing work on it, so they run without a window.
//
// Grids: row 0 the headings, column 0 the row numbers ("STT"), data from
// (1, 1), the last column the note column "Ghi chú".
//   Gridcaodogoc       "Tên điểm ", "Độ cao H(m)", "Điểm gốc" (design only), "Ghi chú"
//   Gridtridochenhcao  general: "Tên điểm trước", "Tên điểm sau", "Chênh cao", weighting, "Ghi chú"
//                      design by heights: "Tên điểm trước", "Tên điểm sau", weighting, "Ghi chú"
//                      single line: "Chênh cao (m)", weighting, "Tên điểm", "Ghi chú"
//   Gridvongkhep       "Điểm 1", "Điểm 2", ...: one closure route per row
// The weighting column holds a length in kilometres ("Chiều dài(km)") or a
// whole number of set-ups ("Số trạm đo(N)").

#include "network/levelling/levelling_host.h"

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

namespace levelling {

inline const QString kUnnamedLevellingDocument = QStringLiteral("Binhsai.dc");
inline const QString kLevellingProjectName = QStringLiteral("LƯỚI KHỐNG CHẾ  ĐỘ CAO");
inline const QString kLevellingNoteHeader = QStringLiteral("Ghi chú");
inline const QString kLevellingFaultHeader = QStringLiteral("Báo lỗi");
inline const QString kLevellingBaseHeader = QStringLiteral("Điểm gốc");
inline const QString kLengthHeader = QStringLiteral("Chiều dài(km)");
inline const QString kSetupsHeader = QStringLiteral("Số trạm đo(N)");

// The values of the page's setting controls, by the controls' names; item
// indexes as the controls number their items, texts as they are shown.
struct LevellingPageSettings {
    int ComboBoxD = 0;        // layout: 0 "Định dạng chung", 1 "Định dạng tuyến đơn"
    int ComboBoxCapluoi = 8;  // network class 0..10
    QString EditCT = QStringLiteral("30mm"); // closure criterion per km or per set-up
    QString Edit34 = kLevellingProjectName; // project title
    int sRadioGroup1 = 0;     // mode: 0 "Bình sai", 1 "Thiết kế"
    int RadioGroupBS = 0;     // method in adjustment mode: 0 "Phụ thuộc", 1 "Tự do"
    int RadioGroupTK = 0;     // method in design mode
    QString Edit37 = QStringLiteral("1.0"); // stability standard of the base points (mm)
    int RadioGroup15 = 1;     // weighting: 0 by set-ups, 1 by length
    int RadioGroup2 = 0;      // design by 0 heights, 1 height differences
    int RadioGroupNDC = 0;    // typed heights in 0 m, 1 mm
    int RadioGroupNcc = 0;    // typed height differences in 0 m, 1 mm
    int RadioGroup1 = 0;      // result heights in 0 m, 1 mm
    int ComboBox1 = 4, ComboBox2 = 2;   // decimals of result heights (m; mm)
    int RadioGroup3 = 0;      // result height differences in 0 m, 1 mm
    int ComboBox3 = 4, ComboBox4 = 2;   // decimals of result height differences
    int RadioGroup4 = 1;      // result accuracies in 0 m, 1 mm
    int ComboBoxS1 = 4, ComboBoxS2 = 2; // decimals of result accuracies
    int RadioGroup23 = 0;     // report language: 0 Vietnamese, 1 English
    bool CheckBox5 = false;   // check invalid and hanging height differences
    bool sCheckBox1 = true;   // closure routes prefer forward observations
    int ComboBox5 = 3;        // drawing scale item ("1/1000")
    QString sEdit1 = QStringLiteral("30"); // most points of an automatic closure route
    QString sEdit2 = QStringLiteral("2");  // passes of the route search
    QString sEdit3 = QStringLiteral("7");  // days before a new monitoring-cycle file
    bool sCheckBox2 = true;   // report the stability of the base points

    bool design() const { return sRadioGroup1 == 1; }
    bool singleLine() const { return ComboBoxD == 1; }
    int method() const { return design() ? RadioGroupTK : RadioGroupBS; }
    bool free() const { return method() == 1; }
    bool byLength() const { return RadioGroup15 == 1; }
    bool designByHeights() const { return design() && RadioGroup2 == 0; }
};

// The drawing scales of ComboBox5.
const QStringList& DrawingScaleItems();
// The network classes of ComboBoxCapluoi.
const QStringList& NetworkClassNames();

// ChitieuTheoCapluoi: the criterion text of a class for a weighting
// (RadioGroup15: 0 by set-ups, 1 by length); empty for any other value.
QString ChitieuTheoCapluoi(int networkClass, int weighting);
// CapluoiTheoChitieu: the class whose criterion is exactly the trimmed text
// under the weighting; `current` when none is.
int CapluoiTheoChitieu(const QString& criterion, int weighting, int current);
// GetStrFValue: the trimmed text with "m" appended when its last character
// is not "m" or "M".
QString GetStrFValue(const QString& text);
// The criterion box left (EditCTExit): 30 and 30m become "30mm", 0.5
// "0.5mm"; "30mm" stays.
QString NormaliseCriterion(const QString& text);
// The criterion in millimetres (GetInFValue with the default 30).
double CriterionValue(const QString& text);

// What the frame shows after ShowKieu besides the grids.
struct LevellingViewState {
    bool baseColumnVisible = false;   // column 3 of Gridcaodogoc
    bool routeTabVisible = true;      // "Tuyến kiểm tra khép"
    QString runCaption;               // ButtonBSDC: "Bình sai" or "Thiết kế"
    QString criterionLabel;           // sLabelFX1
    bool freeExtrasVisible = false;   // sCheckBox2, sEdit3
    bool designBasisEnabled = false;  // RadioGroup2
    bool stabilityEnabled = false;    // LEdit37, Edit37, Label47
    bool heightDecimalsInMm = false, differenceDecimalsInMm = false, errorDecimalsInMm = true;
};

class LevellingDocument {
public:
    LevellingDocument();
    LevellingDocument(const LevellingDocument&) = delete;
    LevellingDocument& operator=(const LevellingDocument&) = delete;

    platform::GridModel Gridcaodogoc{5, 24};
    platform::GridModel Gridtridochenhcao{6, 24};
    platform::GridModel Gridvongkhep{31, 24};
    LevellingPageSettings settings;
    // The document's path; the bare kUnnamedLevellingDocument marks a new one.
    QString FileName = kUnnamedLevellingDocument;
    // The layout a plain save writes: 0 the current one (1, the older one, is
    // not written yet).
    int OpenId = 0;

    platform::GridModel& grid(LevellingGrid g);
    const platform::GridModel& grid(LevellingGrid g) const;
    bool unnamed() const;
    // Cothaydoi / DatThaydoi: the modified marks of the three grids.
    bool Cothaydoi() const;
    void DatThaydoi(bool modified);

    // CreatNewBSDC: the grids emptied to 30 rows, the layout chosen, nothing
    // modified, then ShowKieu.
    LevellingViewState CreatNewBSDC(int layout);
    // A new document of a mode and method (the new-document commands).
    LevellingViewState NewKind(int mode, int method, int layout);
    // ShowKieu: the selectors the kind forces (design and the free method
    // have the general layout only), the grids' columns and headings, and
    // what the frame shows.
    LevellingViewState ShowKieu();
    LevellingViewState viewState() const;
    // The mode chosen (sRadioGroup1's click): the result units the method
    // of the mode implies, then ShowKieu.
    LevellingViewState ModeChosen();
    // The weighting chosen (RadioGroup15's click): the class's criterion for
    // it, then ShowKieu.
    LevellingViewState WeightingChosen();
    // The criterion box left: normalised, and the class it names selected.
    void CriterionEdited();

    void TieudeGridchenhcao();
    void TieudeGridvongkhep();
    void CotDiemgoc();
    static void DanhsoDong(platform::GridModel& g);

    // XacdinhSSTrungphuong: without a side file beside `fileName`, the
    // weighting follows the weighting column: by set-ups when every filled
    // cell holds a whole number.
    void XacdinhSSTrungphuong(const QString& fileName);

    // The settings of a run taken from the page (SettingBsDC's inputs).
    LevellingSettings engineSettings() const;
};

} // namespace levelling
