#pragma once
// The map page's frame: the coordinate grid with its buttons, the length and
// area labels with the finish buttons and the coordinate read-out, and the
// map itself, all over the page's state (webmap::TFrameGoogleMaps).

#include "webmap/frame_google_maps.h"
#include "webmap/ui/map_view.h"

#include <QFrame>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace platform {
class GridView;
}

namespace webmap_ui {

class FlowLayout;
class TFSetupDraw;
class TFPolyline;
class TFPolygon;
class TFMarker;
class TFEditOject;
class TFKieuNhaMap;
class TFViewer;
class TFAddtext;
class TFrmEvent;
class TFrmMarkers;
class TFrmLanguages;

class TFrameGoogleMapsUi : public QFrame, public webmap::MapFrameHost {
    Q_OBJECT
public:
    explicit TFrameGoogleMapsUi(QWidget* parent = nullptr);
    ~TFrameGoogleMapsUi() override;

    // The map: on the web engine, or drawn by the program where the engine cannot run.
    TMapView* map() const { return view_; }
    TPaintedMapView* paintedMap() const { return dynamic_cast<TPaintedMapView*>(view_); }
    webmap::TFrameGoogleMaps& frame() const { return *core_; }

    // Shows what the state holds: labels, buttons, the prompt and the open windows.
    void stateChanged() override;
    QString pickHouseType(int x, int y) override;
    void placeTextWindow(int which, int x, int y) override;
    void setDeleteButtonEnabled(bool on) override;
    void setZoomTrackBar(int level) override;

    // The main window's delete button and zoom track bar follow these.
    std::function<void(bool)> deleteButtonEnabled;
    std::function<void(int)> zoomChanged;
    // The main window's coordinate boxes show the page's choices: called when
    // they change other than through those boxes (a point file read with its
    // settings, the marker editor), and once when set.
    void setCoordinatesShown(std::function<void(const webmap::MapCoordinateSettings&, int province)> show);

    // Commands of the page's ribbon.
    void ButtonCreatePLClick() { core_->DrawPline(false); }
    void ButtonCreatePOLClick() { core_->DrawPlygon(false); }
    void ButtonMarkerClick() { core_->DrawMakers(); }
    void BxemKCClick() { core_->StartMeasuring(); }
    void ButtonDeleteObjectClick() { core_->DeleteAllMapObjects(); }
    void DrawingAction(const QString& name);
    void SetupDraw();
    void ShowEvents(bool on);
    void ShowMarkers();
    void ShowLanguages();
    // "Lưu ảnh màn hình": the map as a picture of the filter's kind (1 PNG, 2 JPEG,
    // 3 BMP; anything else PNG), opened by the desktop when `open`; false with the reason.
    bool ExportScreen(const QString& fileName, int filterIndex, bool open, QString* error = nullptr);

    TFSetupDraw* FSetupDraw = nullptr;
    TFPolyline* FPolyline = nullptr;
    TFPolygon* FPolygon = nullptr;
    TFMarker* FMarker = nullptr;
    TFEditOject* FEditOject = nullptr;
    TFKieuNhaMap* FKieuNha = nullptr;
    TFViewer* FViewer = nullptr;
    TFAddtext* FAddtext = nullptr;
    TFAddtext* FEditTextMarker = nullptr;
    TFrmEvent* FrmEvent = nullptr;
    TFrmMarkers* FrmMarkers = nullptr;
    TFrmLanguages* FrmLanguages = nullptr;

    QGroupBox* GBoxGrid = nullptr;
    platform::GridView* GridNhapTF = nullptr;
    QLabel* LADT = nullptr;
    QLabel* LaKC = nullptr;
    QLabel* LabelViewCoordinate = nullptr;
    QPushButton* BApply = nullptr;
    QPushButton* BClose = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QCheckBox* CBoxBangTD = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitGridBox();

    TMapView* view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QVBoxLayout* gridLayout_ = nullptr;
    FlowLayout* buttonRow_ = nullptr;
    bool gridShown_ = true;
    bool userSized_ = false;  // the user moved the handle: the grid's box stays as set
    std::unique_ptr<webmap::TFrameGoogleMaps> core_;
    QPoint lastMouse_;
    int eventsShown_ = 0;
    int buttonRows_ = 1;  // grid rows below this one have their buttons
    std::function<void(const webmap::MapCoordinateSettings&, int)> showCoordinates_;
    webmap::MapCoordinateSettings coordinatesShown_;
    int provinceShown_ = -1;
};

} // namespace webmap_ui
