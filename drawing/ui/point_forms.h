#pragma once
// The settings dialogs of the point conversions and of the joining tools:
// "Đặt các thông số bình đồ" (TForm1: block, layer, size, angle, height
// offset, decimals and the text-layer filter), "ĐẶT TEXT" (TForm2: the texts
// point blocks and vertices become) and the point range of the joining tools
// (TForm3). One instance each for the run; their boxes keep what was typed.
// A conversion runs only when its dialog was confirmed: closing it any other
// way leaves the drawing as it was.

#include "drawing/point_editing.h"
#include "drawing/vertex_conversions.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace Ui {
class TForm1;
class TForm2;
class TForm3;
}

// ---- "Đặt các thông số bình đồ" ----

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Presets the block field (Edit9 in front), the layer and which groups
    // are open, adds the text layers not listed yet, reads the boxes and
    // shows the dialog modally. True when closed by OK.
    bool Shows(const QString& layer, const QString& blockFile, bool settings, bool layers,
               const QStringList& textLayers);
    // The layer list: "All Layer" once, then each layer once.
    void AddTextLayers(const QStringList& textLayers);
    // Size, angle, height offset (strict) and decimals into the held values;
    // false with the message shown when one does not read.
    bool ReadValues();

    double ConvTextSize = 2;   // block scale
    int ConvDecimals = 2;      // elevation decimals
    // The values the dialog holds now (the angle and height offset are the
    // program's typed values, drawing/value_entry.h).
    drawing::PlanPointOptions planOptions() const;

    QGroupBox *GroupBox1, *GroupBox2;
    QLineEdit *Edit1, *Edit2, *Edit8, *Edit9, *Edit10;
    QComboBox *ComboBox2, *ComboBox3, *CBox7;
    QCheckBox *sCheckBox1, *sCheckBox2, *CBoxH0, *CheckBox1, *CheckBox2;
    QPushButton *sButton1, *sButton2;

private:
    std::unique_ptr<Ui::TForm1> ui_;
};

// ---- "ĐẶT TEXT" ----

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // D.MMSS degrees as radians; false when the text is no number.
    static bool gocxoay(const QString& text, double* radians);
    // The block-to-text values; false with the reason when a box does not read.
    bool readPointTexts(drawing::PointTextOptions* out, QString* why) const;
    // The vertex-to-text values (decimals shown, "Giữ nguyên các đối tượng").
    bool readVertexTexts(drawing::VertexTextOptions* out, QString* why) const;
    // Shows modally, for the vertex texts with `decimals`; true when closed by OK.
    bool Shows(bool vertexTexts);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit8, *EditTLNutdiem;
    QRadioButton* sRadioGroup1_[2];
    QComboBox *CBox7, *ComboBoxTPK;
    QLabel *Label9;
    QCheckBox *CheckBoxChenDiem, *sCheckBox1, *sCheckBox2;
    QPushButton* sButton1;

private:
    std::unique_ptr<Ui::TForm2> ui_;
    bool vertexTexts_ = false;
};

// ---- the point range ----

struct JoinRange {
    int JoinFromNumber = 0, JoinToNumber = 0;
    QString JoinDescription;      // trimmed, upper-cased
    bool JoinByDescription = false; // a description was confirmed once (never cleared)
    bool JoinCancelled = false;     // the last showing ended with Esc
};

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    JoinRange range;
    // Shows modally. With `byDescription` the description box is asked too.
    // The range in force afterwards; none when a number is 0 or below.
    std::optional<drawing::JoinOptions> Ask(bool byDescription, double screenScaleFactor = 1);

    QLineEdit *Edit1, *Edit2, *Edit3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool wholeNumber(QLineEdit* box, int* into);
    std::unique_ptr<Ui::TForm3> ui_;
    double scale_ = 1;
};

extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
TForm1& form1();
TForm2& form2();
TForm3& form3();
