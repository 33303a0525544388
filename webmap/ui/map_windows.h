#pragma once
// The windows of the web map page: the drawing settings, the polyline and
// polygon dialogs, the marker editor, the object edit window, the house-type
// picker, the prompt that follows the mouse, the two text boxes and the three
// list windows. Each reads and writes the page's state (TFrameGoogleMaps) and
// asks it to rebuild the current object.

#include "webmap/frame_google_maps.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <functional>
#include <memory>

class QAbstractButton;

namespace Ui {
class TFSetupDraw;
class TFPolyline;
class TFPolygon;
class TFMarker;
class TFEditOject;
class TFKieuNhaMap;
class TFrmEvent;
class TFrmMarkers;
class TFrmLanguages;
}

namespace webmap_ui {

// A push button that shows a colour and opens the colour dialog; `changed` runs after a choice.
void bindColourButton(QAbstractButton* button, webmap::Colour* colour, std::function<void()> changed);
void showColour(QAbstractButton* button, webmap::Colour colour);

class TFSetupDraw : public QDialog {
    Q_OBJECT
public:
    TFSetupDraw(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFSetupDraw() override;
    // Reads the boxes into the page's settings and the program's slope settings.
    void readSettings();
    Ui::TFSetupDraw* ui;

private:
    webmap::TFrameGoogleMaps& f_;
};

class TFPolyline : public QDialog {
    Q_OBJECT
public:
    TFPolyline(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFPolyline() override;
    void fromState();
    Ui::TFPolyline* ui;

private:
    void styleChanged();
    webmap::TFrameGoogleMaps& f_;
    bool filling_ = false;
};

class TFPolygon : public QDialog {
    Q_OBJECT
public:
    TFPolygon(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFPolygon() override;
    void fromState();
    Ui::TFPolygon* ui;

private:
    void styleChanged();
    webmap::TFrameGoogleMaps& f_;
    bool filling_ = false;
};

class TFMarker : public QDialog {
    Q_OBJECT
public:
    TFMarker(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFMarker() override;
    void fromState();
    Ui::TFMarker* ui;
    // The page's province box follows the editor's choice (index, name, degrees, minutes).
    std::function<void(int, const webmap::ProvinceChoice&)> provinceChosen;

private:
    void applyStyle();
    webmap::TFrameGoogleMaps& f_;
    bool filling_ = false;
};

class TFEditOject : public QDialog {
    Q_OBJECT
public:
    TFEditOject(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFEditOject() override;
    void fromState();
    Ui::TFEditOject* ui;
    std::function<void(int kind)> editShown;

private:
    webmap::TFrameGoogleMaps& f_;
};

// The house-type picker: Enter or Esc keeps the trimmed text in KN.
class TFKieuNhaMap : public QDialog {
    Q_OBJECT
public:
    explicit TFKieuNhaMap(QWidget* parent = nullptr);
    ~TFKieuNhaMap() override;
    QString KN = QStringLiteral("B");
    Ui::TFKieuNhaMap* ui;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The prompt that follows the mouse while a map tool runs.
class TFViewer : public QLabel {
    Q_OBJECT
public:
    explicit TFViewer(QWidget* parent = nullptr);
};

// The one-line boxes on the map: the add-text box and the marker name box.
class TFAddtext : public QLineEdit {
    Q_OBJECT
public:
    explicit TFAddtext(QWidget* parent = nullptr);
};

class TFrmEvent : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEvent(QWidget* parent = nullptr);
    ~TFrmEvent() override;
    Ui::TFrmEvent* ui;
    QPlainTextEdit* MmEvents;
};

class TFrmMarkers : public QDialog {
    Q_OBJECT
public:
    TFrmMarkers(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFrmMarkers() override;
    void fill();
    Ui::TFrmMarkers* ui;
    QTableWidget* SGMarkers;

private:
    webmap::TFrameGoogleMaps& f_;
};

class TFrmLanguages : public QDialog {
    Q_OBJECT
public:
    TFrmLanguages(webmap::TFrameGoogleMaps& frame, QWidget* parent = nullptr);
    ~TFrmLanguages() override;
    Ui::TFrmLanguages* ui;
    QTableWidget* SGLanguages;
};

// The 54 map languages, in the order of their values.
const QStringList& mapLanguages();

} // namespace webmap_ui
