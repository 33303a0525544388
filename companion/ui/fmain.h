#pragma once
// The main window of the companion drawing converter: the drawing viewer and
// the two job pages "CAD to KML" and "Chuyển bản vẽ". It opens the drawing
// named on its command line or dropped on it, and shows the page named in the
// drawing's page hint file, which it then deletes.

#include <QMainWindow>
#include <memory>

namespace Ui {
class TFMain;
}
namespace platform::cad {
class CadController;
class CadDocument;
class CadView;
} // namespace platform::cad
class QTabWidget;

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the program's arguments without the program itself.
    explicit TFMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TFMain() override;

    // The drawing shown; empty until one is opened.
    QString FileName;
    // "V" and the program version, then " (Ngày 28/06/2021)".
    QString VersionCaption;
    // Page 0 is hidden; 1 "CAD to KML", 2 "Chuyển bản vẽ".
    QTabWidget* PageMain = nullptr;

    // Opens `path` (an existing file) by its extension, then reads and deletes
    // its page hint file.
    void OpenStartFile(const QString& path);
    // The first dropped file, as if named on the command line, on page 1.
    void DropFiles(const QStringList& paths);

    // brelko.ini beside the program.
    static QString settingsFilePath();

    // The drawing shown in the viewer.
    platform::cad::CadDocument* drawing() const { return drawing_.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateTitle();

    std::unique_ptr<Ui::TFMain> ui_;
    std::unique_ptr<platform::cad::CadDocument> drawing_;
    platform::cad::CadController* controller_ = nullptr;
    platform::cad::CadView* view_ = nullptr;
};

extern TFMain* FMain;
