#pragma once
// The main window of Brelko: the page control of eleven pages, the work frame
// of the page showing below it, the status bar and the one-second timer. It
// reads its placement from brelko.ini at start and writes it on close, after
// asking every page to save; a Cancel there keeps the program open.

#include "platform/core/progress.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class TMainForm;
}
class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;
class TWorkFrame;

struct TMainFormOptions {
    // brelko.ini; empty: the settings rule of platform/core/app_paths.h.
    QString settingsFile;
    // The program's arguments without the program (a file to open).
    QStringList arguments;
    // Makes the work frame of a page (3 to 10); null or a null result: the
    // page's empty frame. Pages hand in their frames here as they are built.
    std::function<TWorkFrame*(int page, QWidget* parent)> frameFactory;
    // The splash's progress steps; empty: none.
    std::function<void(int percent)> loading;
    // Creates the auto-created dialog forms (the input-error window, ...).
    bool createForms = true;
};

class TMainForm : public QMainWindow, public platform::StatusSink {
    Q_OBJECT
public:
    explicit TMainForm(const TMainFormOptions& options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The current document's path; the title shows its name and " - BRELKO".
    QString FileName;
    // The page showing as of the last page change.
    int PageOld = 1;

    QTabWidget* sPageControl1 = nullptr;
    QLabel* StatusPanel(int index) const;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    void setCurrentFileName(const QString& path);
    const QString& currentFileName() const { return FileName; }
    QTabWidget* pageControl() const { return sPageControl1; }
    int activePage() const;
    // Makes `page` active and readies it (ShowFrames).
    void selectPage(int page);

    // Shows the work frame of `page` and hides all others.
    void TabFrame(int page);
    // Readies the page showing: its frame, the frame in front, status panels,
    // the current file name and the title.
    void ShowFrames();

    // The file dispatcher: the page that reads `path`, by its upper-cased
    // extension and the page showing; anything else opens in the input-error
    // window.
    void DispatchFile(const QString& path);
    // The first activation opens the file named on the command line.
    void FormActivate();
    // A file dropped on the window (the first of several), as if dispatched.
    void DropFiles(const QStringList& paths);

    // Progress texts in status panel 3 (see shell/services/frame_registry.h).
    void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax);
    void MainformShow1(const QString& St1);
    // Clears the texts of all panels.
    void ObExit();
    // The width in pixels of `text` in `font`.
    int TextW(const QString& text, const QFont& font) const;
    // The timer's work: the clock and the registered duties.
    void Hh();
    // F9.
    void RunALLExecute();
    // The shared document commands: on the report in front, else the drawing
    // in front, else the visible work frame of pages 3 to 7.
    void NewExecute();
    void OpenExecute();
    void SaveExecute();
    void SaveASExecute();
    void OpenRecentExecute();
    // The two hand-off commands to the companion (pages 1 and 2 of Vostel).
    void MNBVtoKMLVostel64Click();
    void ChuyenTDbvVostelClick();

    // StatusSink
    void setPanelText(int panel, const QString& text) override;
    void setProgress(int position, int maximum) override;
    void processEvents() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Long hints of the window's controls are shown in lines of 200 pixels.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void MainFormCreate();
    void CreatFrame();
    void FormShow();
    bool FormClose();
    void writeSettings();
    void buildRibbon();
    void buildStatusBar();
    void loading(int percent);
    void pageChanged(int page);
    void registerShellReaders();

    std::unique_ptr<Ui::TMainForm> ui_;
    TMainFormOptions options_;
    QLabel* panels_[7] = {};
    QWidget* frameArea_ = nullptr;
    bool shownOnce_ = false;
    bool maximizeOnShow_ = false;
    platform::StatusSink* previousSink_ = nullptr;
};

extern TMainForm* MainForm;
