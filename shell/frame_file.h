#pragma once
// The File page: a panel over the main window with its navigation bar on the
// left and four panels on the right: open (the main window's open commands
// and the format menus of the page in front), new (the new documents of the
// page in front), print (copies, style, collation, page ranges and a
// preview of the report in front) and information (version, update, the
// current file's size, kind and date).
//
// Its controls run through a command table of their own (the names repeat
// some of the ribbon's). A page row gives handlers to them under the prefix
// "FrameFile." ("FrameFile.OpenPN"); a control without one is disabled.

#include "shell/commands.h"
#include "shell/editor/editor_commands.h"

#include <QFrame>
#include <memory>

namespace Ui {
class TFrameFile;
}
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;
class TFrameEditors;

class TFrameFile : public QFrame {
    Q_OBJECT
public:
    explicit TFrameFile(QWidget* parent = nullptr);
    ~TFrameFile() override;

    Ui::TFrameFile& form() const { return *ui_; }
    shell::CommandTable& commands() { return commands_; }
    QToolButton* button(const QString& name) const;

    // Marks a navigation button as the default and brings its panel forward.
    void GetdefaultBT(QToolButton* pressed);
    QToolButton* defaultButton() const { return default_; }
    // The format menu for the main window's active page (3 and 4: the network
    // formats, 5 coordinates, 6 conversion, 7 profiles; "Mở kết quả Word" is
    // hidden for the profiles); any other page changes nothing.
    void OpenStyle(int page);
    // The new group of a page (3 to 7).
    void showNewGroup(int page);

    // The file information lines for the main window's current file. A name
    // that is not an existing file hides them. `pageCount` is the report's
    // page count for an ".rtf" in front, else -1.
    void showFileInfo(const QString& fileName, bool profileLevellingShown, int pageCount);

    // ---- The print panel.
    editor_commands::PrintStyle printStyle() const { return style_; }
    bool collated() const { return collate_; }
    void setPrintStyle(editor_commands::PrintStyle style);
    void setCollated(bool collate);
    // Typing a page range chooses "In phần tùy chỉnh"; emptying it "In tất cả các trang".
    void sEdit1Change(const QString& text);
    // The preview shows `editor`'s document (none: empty).
    void showPreview(TFrameEditors* editor);
    void previewStep(bool next);
    // The preview shows page `page` (from 1) when it has it.
    void previewPage(int page);

private:
    std::unique_ptr<Ui::TFrameFile> ui_;
    shell::CommandTable commands_;
    QToolButton* default_ = nullptr;
    editor_commands::PrintStyle style_ = editor_commands::PrintStyle::AllPages;
    bool collate_ = true;
    QPrinter* previewPrinter_ = nullptr;
    QPrintPreviewWidget* Preview = nullptr;
    TFrameEditors* previewed_ = nullptr;
};
