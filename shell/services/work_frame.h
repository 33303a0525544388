#pragma once
// The work frame of a page of the main window. Each page's frame derives from
// it and overrides what it offers; a page whose frame is not built yet shows
// a TWorkFrame itself, empty, under the frame's name. Report and drawing tabs
// that the shell creates for a page go into the frame's tab strip.

#include <QFrame>

class QTabWidget;

class TWorkFrame : public QFrame {
    Q_OBJECT
public:
    // `name` is the registry name ("FrameAPNET"); `documentName` the file name
    // the page starts with ("Binhsai.mb").
    TWorkFrame(const QString& name, const QString& documentName, QWidget* parent = nullptr);

    // The page's document (path or bare default name).
    QString FileName;

    // Asks to save unsaved data with Yes, No and Cancel; Cancel raises the
    // silent platform::Abort, a failed save a platform::Failure.
    virtual void CheckFileSaveClose() {}
    // The page's computation, started by F9 (a running one stops).
    virtual void Run() {}
    // The page's document commands, run by the main window's "Tạo mới",
    // "Mở tệp", "Ghi tệp" and "Ghi tệp tên khác" while neither a report nor a
    // drawing is in front.
    virtual void New() {}
    virtual void Open() {}
    virtual void Save() {}
    virtual void SaveAS() {}

    // The tab strip of the frame.
    QTabWidget* tabs() const { return tabs_; }
    QString activeTabCaption() const;
    // The page of the tab captioned `caption`, added at the end when missing.
    QWidget* ensureTab(const QString& caption);
    // Makes the tab captioned `caption` visible and current.
    void selectTab(const QString& caption);

private:
    QTabWidget* tabs_;
};
