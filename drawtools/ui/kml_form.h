#pragma once
// The drawing-to-KML tool strip: the drawing's coordinate system, province,
// central meridian and zone, the settings of the export, and the run button.
// It serves three states: drawing to KMZ/KML/GPX, KML/KMZ/GPX into the
// drawing, and running.

#include "datum/local_fit.h"
#include "drawtools/kml_import.h"
#include "platform/core/settings.h"

#include <QWidget>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class TFrameDrawing;

namespace drawtools {
struct TCadToKmlSettings;
}

namespace drawtools_ui {

// Where a plain KML finds the two label icons (the KMZ carries its own); empty: none.
inline constexpr platform::SettingKey kKmlSymbolBase{"brelko", "KmlSymbolBase", ""};
// The metadata link of a GPX file.
inline constexpr platform::SettingKey kGpxMakerUrl{"brelko", "GpxMakerUrl", "http://www.garmin.com"};

class TFCADtoKML : public QWidget {
    Q_OBJECT
public:
    enum class Layout { CadToKml, KmlToCad, Running };

    explicit TFCADtoKML(QWidget* parent = nullptr);
    ~TFCADtoKML() override;

    void ShowCADtoKML();
    void ShowKMLtoCAD();
    void ShowRun();
    Layout layout() const { return layout_; }
    int KMLMode() const { return kmlMode_; }

    // Run or stop the job of the state (F9).
    void RunTC();
    bool runEnabled() const;

    // Reads a KML, KMZ or GPX file and shows the import state; false with the
    // message shown when it cannot be read.
    bool OpenFileKML(const QString& path);
    void OpenFileKMLDLg();

    // The transformation the settings give (ReadJobSettings): system, central
    // meridian and scale; HN72 loads the VN2000-HN72 common points.
    drawtools::TKmlTransform ReadJobSettings();
    void setSystem(int index);          // ComboBox1
    int system() const;
    void setProvince(int index);        // ComboBox12
    QString meridianDegrees() const;
    QString meridianMinutes() const;
    int zone() const;                   // RadioGroup1: 0 3°, 1 6°
    double textHeight() const;

    // The export's settings as the boxes stand.
    drawtools::TCadToKmlSettings ReadExportSettings() const;
    // The drawing (or, after the window selection, its selection) to KMZ, KML
    // or GPX beside it; the result opened when "Mở Google Earth" is ticked.
    void RunExport();
    void setSelectionMode(bool on) { selectionMode_ = on; }
    bool selectionMode() const { return selectionMode_; }
    QString lastExport() const { return lastExport_; }
    // Opens a written file; unset: the desktop's program.
    static std::function<bool(const QString&)>& openDesktop();

    // The three keys of the settings file.
    void loadSettings();
    void saveSettings() const;

    QString SourceFileName;
    const std::vector<drawtools::TLineD>& features() const { return lines_; }

    static std::function<TFrameDrawing*()>& activeFrame();
    // The open dialog; unset: Qt's.
    static std::function<QString(const QString& title, const QString& filter)>& fileDialog();
    // The VN2000-HN72 common points; unset: the program's Geodata archive.
    static std::function<datum::CommonPointList()>& commonPoints();
    static TFCADtoKML& instance();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void onSystemChanged();
    void onProvinceChanged();
    void applyLayout(Layout l);

    Layout layout_ = Layout::CadToKml;
    int kmlMode_ = 0;
    bool running_ = false;
    bool selectionMode_ = false;
    QString lastExport_;
    platform::StopFlag stop_;
    std::vector<drawtools::TLineD> lines_;
    datum::CommonPointList hn72_;

    QPushButton* buttonStop_ = nullptr;
    QLabel* labelTC_ = nullptr;
    QGroupBox* systemBox_ = nullptr;
    QComboBox* system_ = nullptr;
    QComboBox* province_ = nullptr;
    QLineEdit* degrees_ = nullptr;
    QLineEdit* minutes_ = nullptr;
    QRadioButton* zone3_ = nullptr;
    QRadioButton* zone6_ = nullptr;
    QGroupBox* objects_ = nullptr;
    QGroupBox* fills_ = nullptr;
    QGroupBox* view3d_ = nullptr;
    QGroupBox* format_ = nullptr;
    QWidget* options_ = nullptr;
    QWidget* importBox_ = nullptr;
    QLineEdit* cochu_ = nullptr;
    QCheckBox* chenDiem_ = nullptr;
    std::map<QString, QLineEdit*> edits_;
    QButtonGroup* formatGroup_ = nullptr;
};

// "MNCADtoKMLALL", "MNCADtoKMLSE" (window selection 3500, then the form with
// the selection kept) and "MenuItem70" (the open dialog, then the import).
void AddKmlCommands(std::map<QString, std::function<void()>>& commands);

} // namespace drawtools_ui
