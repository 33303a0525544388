#pragma once
// The national control point finder: a small pop-up over the map with one
// box; Enter, Space or Tab puts the first matching point on the map as a red
// GNSS marker and pans to it.

#include "webmap/control_points.h"

#include <QFrame>

class QLabel;
class QLineEdit;

namespace webmap {
class TFrameGoogleMaps;
struct TMarker;
}

namespace webmap_ui {

class TFTimdiemKC : public QFrame {
    Q_OBJECT
public:
    // `points` is the run's list (read once by the caller); `problem`, when not
    // empty, says why the list could not be read.
    TFTimdiemKC(webmap::TFrameGoogleMaps& frame, const std::vector<webmap::TDiemBL>& points, const QString& problem,
                QWidget* parent = nullptr);
    QLineEdit* sEdit1 = nullptr;
    QLabel* sLabel1 = nullptr;
    QLabel* LabelProblem = nullptr;
    // The search of the box's text; the marker added, or null.
    webmap::TMarker* search();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    webmap::TFrameGoogleMaps& frame_;
    const std::vector<webmap::TDiemBL>& points_;
};

// The run's control point list, read from "Geodata/WGS84.dat" beside the program
// with the password of the settings on first use; `problem` gets why it is empty.
const std::vector<webmap::TDiemBL>& ControlPointList(QString* problem = nullptr);

} // namespace webmap_ui
