#pragma once
// The drawing frame of the drawing page and of every drawing tab. For now an
// empty view that holds the name of its drawing; the drawing engine fills it.

#include <QFrame>

class TFrameDrawing : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDrawing(QWidget* parent = nullptr);

    // The drawing's file; a bare "Drawing.dwg" for a new drawing never saved.
    QString FileNameDWG = QStringLiteral("Drawing.dwg");

    // Asks to save unsaved changes (Cancel raises platform::Abort). An empty
    // view has none.
    void CheckFileDrawing() {}
};
