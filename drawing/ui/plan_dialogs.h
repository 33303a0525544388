#pragma once
// The small dialogs of the plan tools: the slope settings ("ĐẶT TALUY ĐƠN",
// "ĐẶT TALUY KÉP"), and the least forms the point-block tools ask their
// values in: the plan parameters ("Đặt các thông số bình đồ"), the text
// settings ("ĐẶT TEXT") and the point range of the joining tools. Each keeps
// what was typed between uses. A dialog closed without its OK leaves the
// tool undone.
//
// Tests answer the three point forms through planForms() instead of a window.

#include "drawing/plan_symbols.h"
#include "drawing/point_editing.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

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

// ---- the point forms ----

// The plan parameters: the layer and block file preset for the kind, the
// stored scale, angle and decimals; with `layerChoice` also the text layer
// list ("All Layer" and the layers of texts in `layers`) and the two kinds.
class TPlanPointForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlanPointForm(QWidget* parent = nullptr);
    void preset(drawing::PointKind kind, bool layerChoice, const QStringList& textLayers);
    // The values as they stand; false when the angle is no D.MMSS number.
    bool read(drawing::TextPointOptions* out, QString* why) const;
    QLineEdit *Edit8, *Edit9, *EditScale, *EditAngle;
    QComboBox *ComboBox3, *ComboBox2;
    QCheckBox *BlankZero, *CheckBox1, *CheckBox2;
    QGroupBox* GroupBox2;
};

class TPointTextForm : public QDialog {
    Q_OBJECT
public:
    explicit TPointTextForm(QWidget* parent = nullptr);
    bool read(drawing::PointTextOptions* out, QString* why) const;
    QLineEdit *EditHeight, *EditAngle, *EditWidth, *EditLayer, *EditMarkerScale;
    QComboBox *ComboAlign, *ComboSource;
    QCheckBox *CheckMarker, *CheckErase;
};

class TPointRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TPointRangeForm(QWidget* parent = nullptr);
    void read(drawing::JoinOptions* out) const;
    QLineEdit *EditFirst, *EditLast, *EditDesc;
    QCheckBox* CheckDesc;
};

// What the tools ask: each answer is empty when the user closed the form
// without OK. Filled with the windows above; tests replace them.
struct PlanForms {
    std::function<std::optional<drawing::TextPointOptions>(drawing::PointKind kind, bool layerChoice,
                                                           const QStringList& textLayers)>
        planPoints;
    std::function<std::optional<drawing::PointTextOptions>()> pointTexts;
    std::function<std::optional<drawing::JoinOptions>(bool byDescription)> pointRange;
};
PlanForms& planForms();
