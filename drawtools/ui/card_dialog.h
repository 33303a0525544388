#pragma once
// The card dialog "Vẽ sơ họa mốc lưới khống chế tọa độ": block kinds of the
// drawing in front, reference letters, the texts of the cards, the template
// kind with its preview, and the run that draws a card for every point from
// a point picked in the drawing.

#include "drawtools/card_drawing.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QButtonGroup;
class TFrameDrawing;

namespace platform::cad {
class CadController;
class CadDocument;
class CadView;
}
namespace Ui {
class TFTaoGhichudiem;
}

// A drawing shown read-only with zoom and pan (the template preview).
class TFViewTN : public QWidget {
    Q_OBJECT
public:
    explicit TFViewTN(QWidget* parent = nullptr);
    ~TFViewTN() override;
    // Loads the drawing when the file exists; false (the previous drawing kept) otherwise.
    bool Open(const QString& fileName);
    // Fits the drawing, then shows `Z` times its extent about the centre.
    void SetGraphic1(double Z);
    QString fileName() const { return file_; }
    platform::cad::CadDocument* document() const { return doc_.get(); }
    const platform::cad::CadController* controller() const { return controller_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double zoom_ = 1.2;
    std::unique_ptr<platform::cad::CadDocument> doc_;
    platform::cad::CadController* controller_ = nullptr;
    platform::cad::CadView* view_ = nullptr;
    QString file_;
};

class TFTaoGhichudiem : public QDialog {
    Q_OBJECT
public:
    explicit TFTaoGhichudiem(QWidget* parent = nullptr);
    ~TFTaoGhichudiem() override;

    Ui::TFTaoGhichudiem* ui() const { return ui_.get(); }
    // The block grid as the cards read it, and back into GridK.
    drawtools::TBlockGrid blockGrid() const;
    void setBlockGrid(const drawtools::TBlockGrid& grid);
    drawtools::TCardDialogValues values() const;

    void ShowPreview();
    void CMauChange();
    void CCAPChange();
    void CHETDChange();
    void CDiaPhuongChange();
    void ScanBlockKinds();
    // OK: the points of the drawing and the pick of the first card's place.
    void OKClick();
    // The card run from the picked point (tool mode 5552).
    int VeGhichudiem(platform::cad::CadDocument& doc, double X0, double Y0);
    // A pick of a block kind (tool mode 5550).
    void GetBMSE(platform::cad::CadDocument& doc, platform::cad::EntityId id);

    std::vector<drawtools::TDiemKCTD> PointList;
    std::vector<platform::cad::EntityId> EntityList;
    TFViewTN* FViewTN = nullptr;
    // The folder of the card templates; empty: "Support" beside the program.
    QString SupportFolder;
    // The drawing frame; unset: ActiveDrawingFrame.
    std::function<TFrameDrawing*()> activeFrame;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrameDrawing* frame() const;
    std::unique_ptr<Ui::TFTaoGhichudiem> ui_;
    QButtonGroup* zone_ = nullptr;
    drawtools::CardProjection projection_;
    datum::CommonPointList commonPoints_;
};

extern TFTaoGhichudiem* FTaoGhichudiem;
// The command "Vẽ sơ họa mốc lưới khống chế tọa độ": made on first use, shown or restored.
void ShowFTaoGhichudiem(QWidget* mainWindow);
// The click steps of the card tools (5550 block kind, 5552 first card).
void registerCardTools();
