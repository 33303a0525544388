#pragma once
// The main window of Brelko.

#include <QMainWindow>

class QTabWidget;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The file the window is about; the title shows its name and " - BRELKO".
    void setCurrentFileName(const QString& path);
    const QString& currentFileName() const { return currentFileName_; }

    QTabWidget* pageControl() const { return pageControl_; }

private:
    QTabWidget* pageControl_;
    QString currentFileName_;
};

extern TMainForm* MainForm;
