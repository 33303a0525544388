#pragma once
// The layers dialog: name, on/off, colour index, line type and line weight of
// every layer, changed in place when the user accepts.

#include "platform/cad/document.h"

#include <QDialog>

class QTableWidget;

namespace platform::cad {

class CadLayerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CadLayerDialog(CadDocument* doc, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }
    // Writes the table back to the document (also done by OK).
    void apply();

private:
    CadDocument* doc_;
    QTableWidget* table_;
};

} // namespace platform::cad
