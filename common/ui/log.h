#pragma once
// The input-error window: one for the whole run, reached through `Log`.
// A reader that finds bad data names the file (`FileName`), writes its
// messages into the message pane, marks the bad lines, sets its re-read code
// (`IdEr`) and shows the window. The user corrects the file and presses Save;
// the window writes the file back exactly as edited, in the encoding it was
// read in, and hands it to the reader registered for the code.

#include "common/input_error_window.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class TLog;
}
class aMemo;
class TCodeEditor;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class QAction;

class TLog : public QMainWindow, public InputErrorWindow {
    Q_OBJECT
public:
    explicit TLog(QWidget* parent = nullptr);
    ~TLog() override;

    // The file shown or to be shown; readers set it before reading.
    QString FileName;
    // The re-read code: 0 none; 11 plane-network files of the older layout;
    // 71, 72, 73 the profile page's files. Other codes are not handed back.
    int IdEr = 0;

    // Controls, by the names the readers and pages use.
    QGroupBox* sGroupBox1;   // message pane "Thông báo lỗi"
    aMemo* aMemo1;
    QGroupBox* sGroupBox2;   // repair pane "Bản sửa chữa lỗi"
    TCodeEditor* Editor;
    QLineEdit* sEdit1;       // go-to box
    QPushButton* sBitBtn1;   // "> Chuyển tới dòng:"
    QToolBar* sToolBar1;
    QAction* ToolButton5;    // "Tạo mới"
    QAction* ToolButton7;    // "Mở tệp"
    QAction* Save;           // "Ghi lại sửa chữa"
    QAction* Print;          // "In"
    QAction* ToolButton4;    // "Xóa toàn bộ dữ liệu"

    // The reader that takes a corrected file back for re-read code `code`
    // (11, 71, 72 or 73). The page that owns the code registers it when it is
    // created and clears it (an empty function) when it goes.
    using RereadHandler = std::function<void(const QString& fileName)>;
    static void setRereadHandler(int code, RereadHandler handler);

    // Where "Mở tệp" and a Save without a file name ask for a name; the main
    // window installs its shared dialogs, tests a script. Empty: cancelled.
    std::function<QString()> chooseOpenFileName;
    std::function<QString()> chooseSaveFileName;

    // Puts the caret at column 0 of line `value` (0-based) and makes it the
    // current line; out of range: the start of the text. Never fails.
    void Highlight(int value);
    // Clears the editor and loads `FileName`.
    void LoadF();
    // Loads `fN` when it exists, as a viewer: the message pane is hidden and
    // the repair pane captioned with the name. Asks first about unsaved
    // changes (Cancel: nothing happens). A new file has no re-read code.
    void LoadFromFile(const QString& fN);
    // Writes the editor to `FileName` (asking for a name when there is none);
    // a failed write raises platform::Failure and hands nothing back.
    void SaveToFile();
    // Asks "Save changes to %s?" when the editor is modified: Yes saves,
    // Cancel raises the silent platform::Abort.
    void CheckFileSave();

    // The hand-back of the Save button: save, then pass the file to the reader
    // of `IdEr`.
    void SaveAndHandBack();
    // "Tạo mới" and "Xóa toàn bộ dữ liệu"; both forget the file name, so a
    // later Save cannot overwrite the file shown before.
    void NewText();
    void ClearAll();
    // Go-to box: a whole number n above 0 makes line n current.
    void GotoTypedLine();

    // Repair mode: clears the editor and its markers, loads `FileName`, puts a
    // marker on each line named by a message ending in "dòng: n" and makes the
    // first current, then shows the window (modal: waits until it is closed).
    void ShowRepair(bool modal);
    // Message mode: the collected messages alone, in the editor, without the
    // message pane, go-to box and tool bar; shown without waiting.
    void ShowMessages(const QStringList& messages);

    // Line indices (0-based) that the messages name: a message that ends in a
    // digit and holds "g:" names the line after the colon, when above 0.
    static QList<int> markedLinesFromMessages(const QStringList& messages);

    bool isRepairMode() const;

    // InputErrorWindow
    void showFileAtLine(const QString& fileName, int line, const QString& marker, bool modal) override;
    void addMessages(const QStringList& messages) override;
    void showMessages(const QStringList& messages) override { ShowMessages(messages); }

Q_SIGNALS:
    // After the window has been closed (the main window then stops waiting
    // for a file named on its command line).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCaptionFor(const QString& name);
    void restoreRepairLayout();
    void showAsFile();
    void showWindow(bool modal);

    std::unique_ptr<Ui::TLog> ui_;
    bool placed_ = false;
};

extern TLog* Log;
