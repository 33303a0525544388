#pragma once
// The two settings forms of the terrain model: the contour and surface
// settings (`TContSet`) and the ten elevation classes with their colours
// (`TFThietlapmaudocaobemat`). Both live for the whole run; the computations
// read the values `TContSet` copies into the program's surface settings when
// it is made and each time it closes.

#include "terrain/surface_input.h"
#include "terrain/surface_settings.h"

#include <QDialog>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;

namespace Ui {
class TContSet;
class TFThietlapmaudocaobemat;
} // namespace Ui

namespace platform::cad {
class CadDocument;
}

// The colour boxes' list: sixteen standard colours, four extended, then the
// system colours; a position maps to the drawing's colour index by
// terrain::Getcolor.
void FillColorBox(QComboBox* box);

class TFThietlapmaudocaobemat : public QDialog {
    Q_OBJECT
public:
    explicit TFThietlapmaudocaobemat(QWidget* parent = nullptr);
    ~TFThietlapmaudocaobemat() override;

    // The ten lower limits (a box that cannot be read keeps its default) and
    // the ten colour indices.
    void GetMucDocaobemat(terrain::SurfaceSettings& s) const;
    void GetColorDocaoBemat(terrain::SurfaceSettings& s) const;

    QLineEdit* limitBox(int k) const;   // 0-based
    QComboBox* colorBox(int k) const;

private:
    std::unique_ptr<Ui::TFThietlapmaudocaobemat> ui_;
};

class TContSet : public QDialog {
    Q_OBJECT
public:
    explicit TContSet(QWidget* parent = nullptr);
    ~TContSet() override;

    // The drawing whose layers the grid lists on every showing; none: the
    // grid stays as it is.
    std::function<platform::cad::CadDocument*()> activeDrawing;
    // Starts the layer pick in the drawing (the pick buttons); the form closes first.
    std::function<void()> pickLayer;
    // The route set-up form: hidden during a layer pick, remembered in FTuyen.
    std::function<bool()> routeFormVisible;
    std::function<void()> hideRouteForm;
    // Shows the route set-up form modally again after a layer pick made for it.
    std::function<void()> showRouteForm;
    bool FTuyen = false;
    // The display's scale factor (design sizes are at 96 dpi); unset: 1.
    std::function<double()> scaleFactor;
    // The size the settings command gives the form: 638 by 425 times the
    // factor, each rounded half to even.
    static QSize designSize(double factor);

    // Every value read from the boxes by their rules, with the elevation classes.
    terrain::SurfaceSettings values() const;
    // The layer grid's rows (name, tick).
    std::vector<terrain::SurfaceLayer> layerRows() const;
    void setLayerRows(const std::vector<terrain::SurfaceLayer>& rows);
    // Lists the drawing's line, polyline and text layers in the grid; listed rows keep their ticks.
    void Getlayers(const platform::cad::CadDocument& doc);
    // Ticks the first grid row named exactly `layer`; false when none is.
    bool tickLayer(const QString& layer);

    TFThietlapmaudocaobemat* classForm() const { return classes_; }
    Ui::TContSet* ui() const { return ui_.get(); }

    // The handlers the boxes call.
    void Edit1Exit();
    void EditDaiThemExit();
    void EditCCExit();
    void Edit4Change();
    void CBoxMauBematClick();
    void sButton3Click();
    void sCheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void updatePickButtons();
    void showClassFormBeside();
    std::unique_ptr<Ui::TContSet> ui_;
    TFThietlapmaudocaobemat* classes_ = nullptr;
};

// The two forms of the run, made on first use.
TContSet& ContSet();
