#pragma once
// The main window of the companion drawing converter.

#include <QMainWindow>

class QTabWidget;

class TFormVostel : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormVostel(QWidget* parent = nullptr);
    QTabWidget* pages() const { return pages_; }

private:
    QTabWidget* pages_;
};
