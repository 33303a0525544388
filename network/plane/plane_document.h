#pragma once
// The plane network document without its widgets: the six grids of the page
// as grid models, the settings its side bar, tool bar and ribbon boxes show,
// and the rules that make a document of a kind (layout, mode, method) and
// lay its grids out for that kind. The page's frame shows a PlaneDocument;
// the readers, writers and checks work on it, so they run without a window.
//
// Grids: row 0 the headings, column 0 the row numbers ("STT"), data from
// (1, 1). Angles in the grids are packed DDDMMSS.s text, coordinates and
// distances metres.

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

namespace plane {

// Captions the page and its files share.
inline const QString kByDirection = QStringLiteral("Định vị lưới theo hướng");
inline const QString kByPosition = QStringLiteral("Định vị lưới theo vị trí điểm");
inline const QString kDesignByCoordinates = QStringLiteral("Thiết kế lưới theo tọa độ");
inline const QString kDesignByAnglesAndSides = QStringLiteral("Thiết kế lưới theo góc cạnh");
inline const QString kDefaultProjectName = QStringLiteral("LƯỚI KHỐNG CHẾ MẶT BẰNG");
inline const QString kUnnamedDocument = QStringLiteral("Binhsai.mb");
inline const QString kNoteHeader = QStringLiteral("Ghi chú");
inline const QString kFaultHeader = QStringLiteral("Báo lỗi");
inline const QString kBaseHeader = QStringLiteral("Điểm gốc");
// Caption of the page's error boxes.
inline const QString kPlaneCaption = QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG");

// The values of the page's setting controls, by the controls' names. Item
// indexes as the controls number their items; texts as they are shown.
struct PlaneSettings {
    int ComboBox1 = 0;      // layout: 0 "Định dạng chung", 1 "Định dạng tuyến đơn"
    int sRadioGroup1 = 0;   // mode: 0 "Bình sai", 1 "Thiết kế"
    int RadioGroupBS = 0;   // method in adjust mode: 0 "Phụ thuộc", 1 "Tự do"
    int RadioGroupTK = 0;   // method in design mode
    int RadioGroup1 = 0;    // 0 "Cạnh ngang", 1 "Cạnh nghiêng"
    int RadioGroup3 = 2;    // distance reduction: ellipsoid, surface height, none
    QString Edit26 = QStringLiteral("0");  // reduction surface height (m)
    int RadioGroup9 = 0;    // heights: 0 mean of the area, 1 per point
    QString Edit15 = QStringLiteral("0");  // mean height of the area (m)
    int RadioGroup32 = 1;   // height of a side: 0 first point, 1 mean
    int RadioGroup4 = 1;    // projection: HN72, VN-2000 3°, VN-2000 6°, none
    int RadioGroup12 = 1;   // angle reduction: 0 "Có", 1 "Không"
    int ComboBox19 = 2;     // decimals of seconds in results
    int ComboBox20 = 3;     // decimals of metres in results
    int RadioGroup10 = 0;   // report language
    bool CheckBox5 = false; // check invalid and hanging observations
    bool CheckBox1 = false; // approximate coordinates from the ".xy" file
    bool sCheckBox1 = false; // check duplicate point names
    QString sEdit1 = QStringLiteral("50"); // largest points of an automatic route
    QString sEdit2 = QStringLiteral("2");  // passes of the route search
    int CBoxLamtron = 2;    // rounding of relative side errors: units .. thousands
    bool sCheckBox2 = true; // report on base-point stability (free adjustment)
    bool CBoxLuuMT = false; // keep the matrices (design)
    QString ComboBox2 = QStringLiteral("5.0\""); // a-priori angle error
    QString ComboBox3 = QStringLiteral("3mm");   // a-priori distance error a
    QString ComboBox4 = QStringLiteral("2mm");   // a-priori distance error b (ppm)
    int ComboBox6 = 0;      // distance error formula
    QString ComboBox5 = QStringLiteral("1.0\""); // a-priori azimuth error
    int CboBoxTSDV = 1;     // unit weight error: 0 "1", 1 "Mb"
    QString Edit1 = kDefaultProjectName;         // project name
    // The main window's boxes of this page.
    QString sButton26 = kByPosition;             // free-network positioning
    QString sButton27 = kDesignByCoordinates;    // design basis
    QString Edit19 = QStringLiteral("5.0");      // positioning limit (mm)

    bool design() const { return sRadioGroup1 == 1; }
    bool singleTraverse() const { return ComboBox1 == 1; }
    // The method of the current mode.
    int method() const { return design() ? RadioGroupTK : RadioGroupBS; }
    bool free() const { return method() == 1; }
};

// What the frame shows after ShowKieu besides the grids.
struct PlaneViewState {
    QString tab0Caption;      // "Tọa độ gốc" or "Tọa độ"
    QString tab1Caption;      // "Góc đo" or "Góc cạnh đo"
    bool observationTabsVisible = true; // tabs 2, 3 and 4
    bool sCheckBox2Visible = false;
    bool CBoxLuuMTVisible = false;
    bool sCheckBox1Visible = true;
    bool heightsGridVisible = false;
    bool heightChoicesEnabled = false; // RadioGroup32, RadioGroup9, Edit15
    bool Edit26Enabled = false;
    bool Edit15Enabled = true;
    bool RadioGroup32Enabled = false;
    QString runCaption;       // ButtonBSMB: "Bình sai" or "Thiết kế"
    bool sButton27Enabled = false;
    bool freeControlsEnabled = false; // sButton26, Edit19 and their labels
};

// Grids of the page, in the order of the page control.
enum class Grid { Toadogoc = 0, Goc = 1, Canh = 2, Pv = 3, Vongkhep = 4, Docao = 5 };
// The page of the page control a grid lies on (the heights share page 0).
inline int PageOf(Grid g) { return g == Grid::Docao ? 0 : int(g); }

class PlaneDocument {
public:
    PlaneDocument();
    PlaneDocument(const PlaneDocument&) = delete;
    PlaneDocument& operator=(const PlaneDocument&) = delete;

    platform::GridModel Gridtoadogoc{5, 30};
    platform::GridModel Gridgoc{7, 30};
    platform::GridModel Gridcanh{6, 30};
    platform::GridModel Gridpv{6, 30};
    platform::GridModel Gridvongkhep{30, 30};
    platform::GridModel Griddocao{3, 30};
    PlaneSettings settings;
    // The document's path; the bare kUnnamedDocument marks a new one.
    QString FileName = kUnnamedDocument;
    // 1: a plain save writes the older layout (not offered yet).
    int OpenIP = 0;

    platform::GridModel& grid(Grid g);
    const platform::GridModel& grid(Grid g) const;

    bool unnamed() const;
    // Any grid marked modified (TFrameAPNET::Cothaydoi).
    bool Cothaydoi() const;
    void SetModified(bool modified);

    // A new document of the kind: every data cell cleared, 30 rows, the route
    // grid's note column removed, then ShowKieu.
    PlaneViewState TaoMoiKieu(int layout, int mode, int method);
    // Lays the grids out for the document's kind (the selectors it forces,
    // headings, column counts, the "Điểm gốc" boxes) and tells what the frame
    // shows.
    PlaneViewState ShowKieu();
    // What ShowKieu would show, without touching the grids.
    PlaneViewState viewState() const;

    // The grids' column sets.
    void TieudeGridtoadogoc();
    void TieudeGridgoc();
    void TieudeGridcanh();
    void DanhsoGridpv();
    void TieudeGridvongkhep();
    void TieudeGriddocao();
    // 1, 2, ... in column 0 of every data row.
    static void DanhsoDong(platform::GridModel& g);
    // Removes the comments and the red cells, and heads the last column
    // "Ghi chú" again.
    static void ClearColor(platform::GridModel& g);
};

// Heads row 0 of `g` with `headers` (from column 0) and sets its column count.
void SetHeaders(platform::GridModel& g, const QStringList& headers);
// The trimmed heading of column `c`.
QString HeaderOf(const platform::GridModel& g, int c);
// The cell through TrimToToken.
QString Cleaned(const platform::GridModel& g, int c, int r);

} // namespace plane
