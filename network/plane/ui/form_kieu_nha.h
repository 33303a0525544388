#pragma once
// The small name box (FKieuNha): a caption and one edit line. Enter or Esc
// takes the trimmed text as the result KN and closes the box; closing puts
// its width and caption back for the next use. The web map asks house kinds
// with it; the network builder renames clashing point names.

#include <QDialog>
#include <memory>

namespace Ui {
class TFKieuNha;
}

class TFKieuNha : public QDialog {
    Q_OBJECT
public:
    explicit TFKieuNha(QWidget* parent = nullptr);
    ~TFKieuNha() override;

    Ui::TFKieuNha& form() { return *ui_; }
    QString KN = QStringLiteral("B");

    // Places the box below the main window's page control, `x`, `y` from its
    // left and that line, and shows it modally; returns when it closes.
    void PositionFormView(int x, int y);
    // The name box asked once: caption, width and text set, shown, KN back.
    QString askName(const QString& caption, const QString& text, int width = 200);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TFKieuNha> ui_;
};

extern TFKieuNha* FKieuNha;
