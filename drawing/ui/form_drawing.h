#pragma once
// The drawing action module: one action for every drawing command (the
// engine's numbered commands, the point tool, the file commands), the ten
// pop-up menus that group them and their images in the two icon sets. It
// has no window. Every action runs on the drawing in front (activeFrame())
// and does nothing without one.
//
// The actions are not connected here: the main window's command table
// binds them with its own guard (shell/commands.h), and the frame's tool
// bars run them through run(). An action whose command the engine does not
// have is disabled, its hint saying why.

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMenu;
class TFrameDrawing;

class TFormDrawing : public QObject {
    Q_OBJECT
public:
    explicit TFormDrawing(QObject* parent = nullptr);
    ~TFormDrawing() override;

    // The drawing in front; set by the main window (tests set their own).
    static std::function<TFrameDrawing*()>& activeFrame();

    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QList<QMenu*> menus() const;
    // The action can run (its command is built).
    static bool available(const QString& name);
    // Why an action cannot run ("" when it can).
    static QString missingReason(const QString& name);
    // The actions enabled or disabled anew (a module registered or took back its hook).
    void refreshAvailability();

    // Runs action `name` on `frame` (the drawing in front when null). False
    // when there is no drawing or the action cannot run (said in the
    // drawing's command window).
    bool run(const QString& name, TFrameDrawing* frame = nullptr);

    // ---- the file and print commands the main window calls ----
    void NewCadExecute();
    void OpenCadExecute();
    void RecentExecute();
    void SaveCadExecute();
    void SaveAScadExecute();
    void PrintCadExecute();
    void PrintFExecute();
    void PrintSetupcadExecute();
    // the shared edit commands
    void UndoCadExecute() { run(QStringLiteral("UndoCad")); }
    void RedocadExecute() { run(QStringLiteral("Redocad")); }
    void CutcadExecute() { run(QStringLiteral("Cutcad")); }
    void CopyClipExecute() { run(QStringLiteral("CopyClip")); }
    void PastecadExecute() { run(QStringLiteral("Pastecad")); }

    // The recent file a dialog chose; unset: a list of the recent files.
    static std::function<QString(const QStringList& files)>& recentDialog();

    // The icon set of a skin: the light-skin images for the eight named
    // skins, the standard ones for every other.
    void SetIConAction(const QString& skinName);
    // The image index `name` shows now.
    int imageIndex(const QString& name) const;
    // The image of a menu's drop-down button ("PopupMenuSnap": SnapSettings').
    int menuImageIndex(const QString& menuName) const;
    bool lightIcons() const { return light_; }

private:
    void runOnFrame(const QString& name, TFrameDrawing& frame);
    std::map<QString, QAction*> actions_;
    std::map<QString, QMenu*> menus_;
    bool light_ = false;
};

// The program's module, made on first use.
extern TFormDrawing* FormDrawing;
TFormDrawing& formDrawing();
