#pragma once
// The web map page's working state and logic, without widgets: the mode
// flags of the running drawing command, the click machine fed by the map's
// events, the rebuilds of lines and polygons with their length and area
// labels, slope hachures, the marker builders, the coordinate grid and the
// marker editor's reading of typed positions.
//
// The page's windows (prompt, dialogs, pickers) are plain state here; the UI
// shows them and is told through MapFrameHost. What is drawn into the page's
// drawing goes through DrawingMirror.

#include "platform/grid/grid_model.h"
#include "webmap/conversions.h"
#include "webmap/map_files.h"
#include "webmap/web_map.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace webmap {

constexpr double kUnset = -9999.0;

// The drawing settings "Thiết lập vẽ nhà, taluy" besides the slope geometry
// (which is the program's slope settings, drawing::slopeSettings()).
struct TDrawSettings {
    Colour ColorNha = 0xFFFFFF;          // "Màu bao nhà:"
    int SpinEditNetnha = 1;              // "Nét:"
    Colour ColorLine = 0xFF00FF;         // "Màu đường:" fuchsia
    int SEditNetL = 1;                   // "Nét đường:"
    Colour ColorKNha = 0x00FFFF;         // "Màu kiểu nhà:"
    Colour ColorChu = 0xFFFFFF;          // text colour
    Colour ColorNen = 8421440;           // text background (64, 128, 128)
    Colour ColorTaluy = 0x808080;        // "Màu taluy" grey
    int SEditTL = 1;                     // "Nét taluy:"
    QString LayerRoad = QStringLiteral("BM");        // "Tên lớp đường:"
    QString LayerHouse = QStringLiteral("Kieu_Nha"); // "Tên lớp kiểu nhà:"
    // The layer names with their fall-backs for empty texts.
    QString roadLayer() const { return LayerRoad.trimmed().isEmpty() ? QStringLiteral("Duong") : LayerRoad.trimmed(); }
    QString houseLayer() const { return LayerHouse.trimmed().isEmpty() ? QStringLiteral("Kieunha") : LayerHouse.trimmed(); }
};

// The polyline dialog "Tạo đường".
struct TPolylineDialog {
    bool visible = false;
    Colour ColorBorder = 0x0000FF;
    int SEWidth = 1;
    QString EdDomo = QStringLiteral("100%");
    int sComboBox1 = 0;        // length unit: 0 "(m)", 1 "(Km)"
    bool lengthUnitVisible = false;
    int CBoxDvArea = 0;        // area unit: 0 "m2", 1 "ha", 2 "km2"
    bool CloseOnApply = false; // "Tạo đường khép kín khi ấn Apply"
    QString sLabel3;           // length text
    QString LaDt;              // area text
};

// The polygon dialog "Thêm hình đa giác".
struct TPolygonDialog {
    bool visible = false;
    Colour ColorBorder = 0x0000FF;
    Colour ColorBackground = 0x00FF00;
    QString EdDomoBD = QStringLiteral("100%");
    QString EdDomoBG = QStringLiteral("50%");
    int SEWidth = 1;
    int ComboBoxStyle = 0;     // 0 "Hình đa giác", 1 "Hình tròn", 2 "Hình chữ nhật"
    QString Radius = QStringLiteral("10");   // "Bán kính", metres
    bool TinhDienTich = true;  // "Tính diện tích"
    bool CheckBoxWArea = false;// "Kết thúc điền diện tích lên hình vẽ"
    QString EditArea;
    int CBoxDvArea = 0;
    int sComboBox1 = 0;
    QString perimeterLabel;
};

// The marker editor "Nhập văn bản".
struct TMarkerEditor {
    bool visible = false;
    QString Caption;
    QString EdName;
    QString sEdit1 = QStringLiteral("1.0");  // icon scale
    QString Edtyle = QStringLiteral("1.0");  // label scale
    Colour ColorText = 0xFFFFFF;
    Colour ColorNen = 5079137;
    Colour ColorVien = 7436109;
    int SpTren = 25;
    int SpTrai = 0;
    QString EdLat, EdLon;
    int angleForm = 0;                        // sRadioGroup2: 0 D M S, 1 decimal degrees
    datum::Vn2000Set ownSet = datum::Vn2000Set::QD05_2007;
    int page = 0;
    // The marker being edited as it was when editing began (Cancel puts it back).
    bool hasSaved = false;
    TMarker saved;
    int savedIndex = -1;
};

// The prompt window that follows the mouse.
struct TViewerState {
    bool shown = false;
    QString Lbel;
    int Xp = 0, Yp = 0;
};

// The object edit window (right click on an item).
struct TEditObjectState {
    bool shown = false;
    int kind = 0;  // 0 marker, 1 polyline, 2 polygon
    int IdP = -1;
    QString deleteCaption, editCaption;
    int left = 0, top = 0;
};

// What the page's windows do when the state asks them to.
class MapFrameHost {
public:
    virtual ~MapFrameHost() = default;
    virtual void stateChanged() {}
    // The house-type picker at a map position (pixels): the type typed ("3", "2", "1",
    // "4" or another text); "B" when never answered.
    virtual QString pickHouseType(int /*x*/, int /*y*/) { return QStringLiteral("B"); }
    // A text window placed at a click: 0 the add-text box, 1 the marker name box.
    virtual void placeTextWindow(int /*which*/, int /*x*/, int /*y*/) {}
    virtual void setDeleteButtonEnabled(bool) {}
    virtual void setZoomTrackBar(int) {}
};

// What is written into the page's drawing.
class DrawingMirror {
public:
    virtual ~DrawingMirror() = default;
    virtual void polyline(const TPolylineItem&, bool /*closed*/) {}
    virtual void polygon(const TPolygonItem&) {}
    virtual void marker(const TMarker&) {}
    virtual void house(const TPolylineItem&, const QString& /*houseType*/) {}
    // A slope hachure from (x1, y1) to (x2, y2), x easting, y northing.
    virtual void slopeLine(double, double, double, double) {}
    virtual void pole(const TMarker&, int /*idc*/) {}
    // A drawing command starts a new shape: what was drawn for the former one stays.
    virtual void newShape() {}
};

// One slope hachure of a segment, in the plane (x easting, y northing).
struct SlopeTick {
    double x1, y1, x2, y2;
    bool isLong;
    bool onMap;  // the first one of a segment is drawn into the drawing only
};

// The hachures of the segment A->B with side angle G (radians, added to the
// segment's azimuth), by the program's slope settings: spacing, short and
// long lengths, and the period (every period-th is long). A spacing of 0 or
// less gives only the first hachure; a period of 0 or less makes all short.
std::vector<SlopeTick> slopeTicks(double ax, double ay, double bx, double by, double G, double spacing,
                                  double shortLength, double longLength, int period);

// The crossing of the line through (x1, y1), (x2, y2) with the segment
// (x3, y3)-(x4, y4): true, with (xn, yn), when it lies on the segment.
bool Giaocatbatky(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& xn,
                  double& yn);

// The province list of the marker editor (item 60 reads "Bảng Liêu" there), and
// what choosing item `index` sets on the page: the page's province name and the meridian.
QStringList markerEditorProvinces();
struct ProvinceChoice {
    QString pageName;
    QString degrees, minutes;
};
ProvinceChoice markerEditorProvince(int index);

class TFrameGoogleMaps {
public:
    explicit TFrameGoogleMaps(WebMap& map);
    ~TFrameGoogleMaps();

    WebMap& map;
    MapFrameHost* host = nullptr;
    DrawingMirror* mirror = nullptr;
    MapCoordinateSettings settings;
    TDrawSettings Setup;
    TPolylineDialog FPolyline;
    TPolygonDialog FPolygon;
    TMarkerEditor FMarker;
    TViewerState FViewer;
    TEditObjectState FEditOject;
    QString FAddtextText;          // the add-text box
    QString CurrentSymbol = QStringLiteral("PGpsBlack.png");

    // ---- fields of the page
    bool Stop = false;
    int DeleteMarker = -1;
    int Click = 0, Click1 = 0, IdText = 0;
    QString sN, sE, Symbol;
    bool CheckPL = false, CheckMP = false, CheckPOL = false, CheckEdMP = false, ZoomCad = false, CheckL = false,
         CheckN = false, CheckLKK = false, CheckText = false, CheckTL = false, HTL = false, CheckD = false,
         CheckS = false, CheckDT = false;
    int IdK = 0, NNha = 0, Dinh = -1, IDC = 0;
    TPolylineItem* PolylineItem = nullptr;
    TPolygonItem* PolygonItem = nullptr;
    TMarker* Marker = nullptr;
    TMarker* BaseMarker = nullptr;
    QString FileName;
    int IdPoint = 0;
    double LL0 = 0.0, HHeso = 0.9999, cc = 2.0;
    double BW = kUnset, LW = kUnset, BE = kUnset, LE = kUnset, BB = kUnset, LL = kUnset;
    double CurLat = 0.0, CurLon = 0.0;
    MapTypeId MapType = MapTypeId::mtHybrid;
    double SideX = 0.0, SideY = 0.0;  // the slope side point (plane)

    // ---- what the frame shows
    QString LaKC, LADT, LabelViewCoordinate, ELatitude, ELongitude;
    bool BApplyVisible = false, BCloseVisible = false;
    QString BApplyHint = QStringLiteral("Ấn kết thúc một đối tượng");
    QString BCloseHint = QStringLiteral("Ấn vào nút để kết thúc lệnh ");
    bool ShowEvents = false;
    QStringList MmEvents;
    bool sCheckBox1 = false;   // "Chèn tọa độ vị trí kích chuột vào bảng"
    bool CBoxBangTD = true;    // "Thể hiện bảng tọa độ"
    int GBoxGridHeight = 120;
    Colour ColorText = 0xFFFFFF;
    Colour ColorNen = 2180388;
    platform::GridModel GridNhapTF;

    // ---- events
    void handle(const MapEvent& e);
    void WebGMaps1MapClick(double lat, double lon, int x, int y, MapButton button);
    void WebGMaps1MapMouseMove(double lat, double lon, int x, int y);
    void WebGMaps1MarkerClick(int index, const QString& title, MapButton button);
    void WebGMaps1MarkerDrag(int index, double lat, double lon, MapEventKind phase);
    void WebGMaps1PolygonClick(int index, MapButton button);
    void WebGMaps1PolylineClick(int index, MapButton button);
    void BApplyClick();
    void BCloseClick() { EndCommand(); }
    void EndCommand();
    // The prompt window's keys.
    void ViewerEnter();
    void ViewerEscape();

    // ---- commands
    void DrawLine();
    void DrawLineP();
    void DrawHouse();
    void DrawPline(bool clickable);
    void DrawPlygon(bool clickable);
    void DrawMakers();
    // The drawing actions of "Vẽ BĐ" by name: "VeDuong", "VeDuongKhepkin",
    // "VeDuongTaluy", "VeDuongkhepkinTaluy", "VeNha3diem", "Venha4diem",
    // "VeNhaNdiem", "ThemText", "VeduongChendinh", "InsertD220", "InsertDT", "InsertDCT".
    bool DrawingAction(const QString& name);
    // "Xem khoảng cách từ một điểm, đến vị trí di chuột".
    void StartMeasuring();
    void GetKinhtuyentruc();
    void DeleteAllMapObjects();
    void EditMarker(int index);
    void EditPolyline(int index);
    void EditPolyGon(int index);

    // ---- rebuilds and labels
    void UpdateLine(bool clickable);
    void UpdateLineClose();
    void UpdateLineRClick();
    void UpdateHouse();
    void UpdateHouseRClick();
    void UpdatePline(bool clickable);
    void UpdatePlineClose();
    void UpdatePlineRClick();
    void UpdatePlygon(bool clickable);
    void UpdatePlygonRclick();
    void UpdateMarker(bool draggable);
    QString UpdateDistance() const;
    QString UpdateDistanceId(int index) const;
    QString UpdateDistancePg() const;
    QString UpdateDistancePgId(int index) const;
    QString TotalArea() const;
    QString TotalAreaId(int index) const;
    QString AreaPlolyLineClose() const;
    QString AreaPlolyLineCloseId(int index) const;
    double DistanceFromeBase(double lat, double lon) const;

    // ---- slopes
    void Vetaluydon();
    void TinhtoadoVetaluyPL(double ax, double ay, double bx, double by, double G);

    // ---- marker builders
    TMarker* GMakers(const QString& title, const QString& icon, Colour labelColour, Colour fontColour, bool draggable,
                     const QString& labelText, double lat, double lon);
    TMarker* MarkerText(const QString& icon, bool draggable, double lat, double lon);
    TMarker* MarkerAText(const QString& text, double lat, double lon);
    TMarker* MarkerDinh(const QString& text, double lat, double lon);
    TMarker* MakerTrongTam(double lat, double lon);
    TMarker* BaseMarkerDistance(double lat, double lon);
    TMarker* MarkerPole(double lat, double lon);
    void AddTextTrongtam();
    int CalcMaxZIndex() const;

    // ---- the coordinate grid
    void ShowHead();
    void prepareGrid();
    void NhapToado();
    bool GetXY(int col, int row, double& x, double& y);
    // Typed values of the chosen kind (plane metres or packed angles) to WGS-84 degrees.
    void Doitoado(double x, double y, double& lat, double& lon) const;
    // WGS-84 degrees to the two texts of the chosen kind.
    void Gettoadohientai(double lat, double lon, QString& first, QString& second) const;
    void GridNhapTFButtonClick(int col, int row);
    void sButton1Click();
    void ButtonChenVTClick();
    void Toadovuatao();
    void CBoxBangTDClick(bool checked);

    // ---- the marker editor
    // Moves the current marker to the editor's typed position; false (with a
    // message, marker kept) when the texts do not read.
    bool ChangeCoordinateMarker();
    void MarkerEditorOK();
    void MarkerEditorCancel();
    // The editor's texts of a position, in the page's kind and the editor's angle form.
    void MarkerGettoadohientai(double lat, double lon, QString& first, QString& second) const;

    // ---- map-side builders (the shape commands and route set-up use them)
    // A new clickable polyline of that colour and width, not yet on the page,
    // becomes the current polyline.
    TPolylineItem* CreatePolyLineHouse(Colour colour, int width);
    // Appends (B, L) degrees to the current polyline / polygon; nothing without one.
    void AddPline(double B, double L);
    void AddPlygon(double B, double L);
    // An arc as a polyline on the page: centre X, Y (metres, the page's kind),
    // radius R, start direction and swept angle (grid azimuths, radians).
    void ArcToPlyline(Colour colour, int width, double X, double Y, double R, double start, double swept);
    // A marker titled and labelled `text` at (lat, lon); the map pans to it.
    TMarker* MarkerAndPanto(const QString& text, const QString& icon, double lat, double lon);

    // ---- the page's files
    // The marker list onto the map (and into `list`); the first marker's
    // position into the read-out boxes, and the map pans to it.
    MarkerListResult LoadCSVMarkers(const QString& fileName, platform::GridModel* list = nullptr);
    // Reads a point file into the grid and its settings into the page's choices;
    // false with the message when it cannot be read (the grid keeps what was read).
    bool Open(const QString& fileName, QString* error = nullptr);
    // Writes the grid and the settings under `fileName`. An existing file is
    // overwritten only on Yes to the question; otherwise nothing is written and
    // the page keeps its former name. False with the message on a failed write.
    bool SaveAS(const QString& fileName, QString* error = nullptr);
    // "Lưu tệp tọa độ": under FileName (false when there is none yet).
    bool Save(QString* error = nullptr);
    // ---- the command window's file menu
    // "Tạo mới": no file name, the grid back to its header and two rows.
    void Newfile();
    // The export's name: the chosen name without its last extension, then `ext`
    // ("a.b.txt" with ".kml" gives "a.b.kml").
    static QString ExportFileName(const QString& chosen, const QString& ext);
    // "Xóa điểm tạo được chọn": logs the picked index and deletes that marker when
    // it is one; the index stays picked.
    void DeleteSelectedMarker();
    // Every polygon, polyline and marker of the map with its style into a KML
    // file, or as GPX waypoints and tracks; false with the message when the
    // map is empty, the file cannot be written or the stop button ended it.
    bool SaveFileKML(const QString& fileName, QString* message = nullptr);
    bool SaveFileGPX(const QString& fileName, QString* message = nullptr);
    // The time the GPX export's clock starts from (UTC); the current time when unset.
    std::function<QDateTime()> GpxClock;
    // A KML, KMZ or GPX file onto the map, added to what is there: points as
    // markers (a point without an icon of its own takes the page's symbol when
    // `withIcons`, the "Chèn ký hiệu Load KML" box), lines, routes and tracks
    // as polylines, rings as polygons, with the file's colours, widths,
    // opacities and hover colours. `message` lists what was passed over;
    // false when the file cannot be read.
    bool OpenKML(const QString& fileName, bool withIcons, QString* message = nullptr);
    bool LoadfileKML(const QString& fileName, bool withIcons, QString* message = nullptr);
    bool LoadfileGPX(const QString& fileName, bool withIcons, QString* message = nullptr);

    // The page's coordinate choices as a point file's settings keep them, and back.
    MapDocumentSettings documentSettings() const;
    void applyDocumentSettings(const MapDocumentSettings& s);
    int IDTinhthanh = -1;  // the province box's item

    // The current items, when they are still on the map.
    TPolylineItem* currentLine() const { return map.Polylines.Contains(PolylineItem) ? PolylineItem : nullptr; }
    TPolygonItem* currentPolygon() const { return map.Polygons.Contains(PolygonItem) ? PolygonItem : nullptr; }
    TMarker* currentMarker() const { return map.Markers.Contains(Marker) ? Marker : nullptr; }
    TMarker* baseMarker() const { return map.Markers.Contains(BaseMarker) ? BaseMarker : nullptr; }

private:
    void log(const QString& line);
    void showReadOut(double lat, double lon);
    void switchToSatellite();
    void restoreMapType();
    void changed();
    void clearFlags();
    void enableDelete();
    // A file's items read onto the map in one batch (LoadfileKML, LoadfileGPX).
    void drawRead(struct MapReadBatch& batch, bool polygons, QString* message);
    void showPrompt(const QString& text);
    void closePrompt();
    TPolylineItem* newLine(bool clickable);
    TPolylineItem* newHouse();
    TPolylineItem* newPline(bool clickable);
    TPolylineItem* rebuildPolyline(std::vector<LatLon> path, bool clickable, int style);
    void completeHouse();
    void finishLine(bool startNext);
    void writeClickToGrid(double lat, double lon);
    void addGridRow(int row);
};

} // namespace webmap
