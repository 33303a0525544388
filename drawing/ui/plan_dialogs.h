#pragma once
// The small dialogs of the plan tools: the slope settings ("ĐẶT TALUY ĐƠN",
// "ĐẶT TALUY KÉP"), and what the point-block tools ask through planForms():
// the plan parameters ("Đặt các thông số bình đồ"), the text settings ("ĐẶT
// TEXT") and the point range of the joining tools (point_forms.h). A dialog
// closed without its OK leaves the tool undone.
//
// Tests answer the point forms through planForms() instead of a window.

#include "drawing/plan_symbols.h"
#include "drawing/point_editing.h"
#include "drawing/vertex_conversions.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
namespace platform::cad {
class CadDocument;
}

// ---- slope settings ----

class TFormSetTL : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetTL(QWidget* parent = nullptr);
    // The boxes read into the settings; "" when they hold them, else why not
    // (the settings keep their last good values).
    QString Store();
    QLineEdit *sEdit1, *sEdit2, *sEdit3, *sEdit4, *sEdit5;
    QPushButton* OK;
};

class TFormSetTLK : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetTLK(QWidget* parent = nullptr);
    QString Store();
    QLineEdit *sEdit1, *sEdit2, *sEdit3, *sEdit4, *sEdit5;
    QPushButton* OK;
};

extern TFormSetTL* FormSetTL;
extern TFormSetTLK* FormSetTLK;
TFormSetTL& formSetTL();
TFormSetTLK& formSetTLK();

// The text-layer filter of the text exports: `layer` empty for every layer.
struct TextLayerFilter {
    QString layer;
    bool texts = true, mtexts = true;
};

// The layers that hold texts or multiline texts, each once, in drawing order.
QStringList TextLayerNames(const platform::cad::CadDocument& doc);

// What the tools ask: each answer is empty when the user closed the form
// without OK. Filled with the windows above; tests replace them.
struct PlanForms {
    std::function<std::optional<drawing::TextPointOptions>(drawing::PointKind kind, bool layerChoice,
                                                           const QStringList& textLayers)>
        planPoints;
    std::function<std::optional<drawing::PointTextOptions>()> pointTexts;
    std::function<std::optional<drawing::JoinOptions>(bool byDescription)> pointRange;
    // The vertex conversions: the block settings of "Đặt các thông số bình
    // đồ" preset for `kind`, the text settings of "ĐẶT TEXT" with decimals,
    // and the text-layer filter of the text exports.
    std::function<std::optional<drawing::VertexBlockOptions>(drawing::PointKind kind)> vertexBlocks;
    std::function<std::optional<drawing::VertexTextOptions>()> vertexTexts;
    std::function<std::optional<TextLayerFilter>(const QStringList& textLayers)> textFilter;
    // The display's scale, for the forms sized by it (the main window sets it).
    std::function<double()> screenScale;
};
PlanForms& planForms();
