#pragma once
// Paper pages: making one from a sheet size and a scale (a window onto the
// model around the middle of the view), and choosing one to look at, print
// to PDF at its scale, or remove.

#include "platform/cad/document.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform::cad {

class CadPageDialog : public QDialog {
    Q_OBJECT
public:
    // (cx, cy): the model point the page's window is centred on.
    CadPageDialog(CadDocument* doc, double cx, double cy, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QComboBox* sheetBox() const { return sheet_; }
    QComboBox* orientationBox() const { return orientation_; }
    QLineEdit* scaleEdit() const { return scale_; }
    QLabel* note() const { return note_; }
    // Makes the page (also the OK button); its index, -1 with the reason in note().
    int create();
    int created() const { return created_; }

private:
    void explain();

    CadDocument* doc_;
    double cx_, cy_;
    QLineEdit* name_;
    QComboBox* sheet_;
    QComboBox* orientation_;
    QLineEdit* scale_;
    QLabel* note_;
    int created_ = -1;
};

class CadPagePreview;

class CadPageSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit CadPageSelectDialog(CadDocument* doc, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QLabel* note() const { return note_; }
    // The page of the chosen row, -1 for the model space.
    int chosen() const;
    void choose(int page);
    bool printChosen(const QString& path);
    bool removeChosen();

private:
    void refresh();

    CadDocument* doc_;
    QListWidget* list_;
    CadPagePreview* preview_;
    QLabel* note_;
    QPushButton *print_, *remove_;
};

} // namespace platform::cad
