#pragma once
// The prompt window and the value box of the drawing tools, as overlays on
// the drawing frame: the prompt just above the frame's bottom strip, the
// value box centred above it. The value box is modal for the tool that asks
// (a nested event loop); the drawing's command stays active behind it.

#include <QFrame>

#include <memory>

namespace Ui {
class TFCmdView;
class TNhapDC;
} // namespace Ui

// One line telling what to click next.
class TFCmdView : public QFrame {
    Q_OBJECT
public:
    explicit TFCmdView(QWidget* parent);
    ~TFCmdView() override;
    // Shows `s` at the bottom left of the parent, above `bottomStrip` pixels.
    void shownhapdc(const QString& s, int bottomStrip);
    QString text() const;

private:
    std::unique_ptr<Ui::TFCmdView> ui_;
};

// A prompt and an entry field.
class TNhapDC : public QFrame {
    Q_OBJECT
public:
    explicit TNhapDC(QWidget* parent);
    ~TNhapDC() override;

    // Shows the box under `prompt` (`preset` in its entry) and waits: true
    // once an entry is taken (Enter or Space), false on Esc. The values go
    // to drawing::typedValues().
    bool ShowModalTop(const QString& prompt, int extraWidth, const QString& preset, int bottomStrip);
    bool isWaiting() const { return waiting_; }
    QString promptText() const;
    QString messageText() const;
    // What a key in the entry does (Enter, Space, Esc); tests type through it.
    void Edit2KeyDown(int key);
    void setEntry(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool accepted);
    std::unique_ptr<Ui::TNhapDC> ui_;
    bool waiting_ = false;
    bool accepted_ = false;
    class QEventLoop* loop_ = nullptr;
};
