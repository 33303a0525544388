/*
 * Shows a one-line prompt beside the mouse while a tool with a known mode is active in a drawing
 * frame. CreateFViewCAD() makes the single window and installs two hooks: on a mouse move the tool
 * mode and click count are turned into text by cursorTipText() and shown by FviewerFormView(), and
 * the end of a command hides the window. An empty text means no tip.
 */
#include "drawtools/ui/transform_tip.h"

#include "drawing/frame_tools.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

TFViewCAD* FViewCAD = nullptr;

TFViewCAD::TFViewCAD(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FViewCAD"));
    // Keeps the keyboard focus in the drawing when the tip appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Lbel = new QLabel(this);
    Lbel->setObjectName(QStringLiteral("Lbel"));
    // Text with angle brackets is shown as it is, not read as markup.
    Lbel->setTextFormat(Qt::PlainText);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setFixedWidth(1);
    Edit->setFrame(false);
    Edit->setFocusPolicy(Qt::NoFocus);
    Edit->setStyleSheet(QStringLiteral("background: palette(dark);"));
    layout->addWidget(Lbel, 1);
    layout->addWidget(Edit);
    resize(116, 19);
}

TFViewCAD::~TFViewCAD()
{
    // the main window owns the tip: a later main window makes its own
    if (FViewCAD == this)
        FViewCAD = nullptr;
}

void TFViewCAD::FviewerFormView(int X, int Y, const QString& Text)
{
    Lbel->setText(Text);
    // Blank text still gets a small box: 1 + 10, then 1 + 2 more, makes 14 pixels. A text 100
    // pixels wide gives 103.
    const int W = Text.trimmed().isEmpty() ? Edit->width() + 10 : QFontMetrics(font()).horizontalAdvance(Text);
    setFixedSize(W + Edit->width() + 2, 19);
    move(X, Y);
    show();
}

void CreateFViewCAD(QWidget* mainWindow)
{
    // One window however often this is called; the hooks are simply set again.
    if (!FViewCAD)
        FViewCAD = new TFViewCAD(mainWindow);
    installCursorTip();
}

QString cursorTipText(int toolMode, int clicks, bool finished)
{
    if (finished)
        return {};
    // Mode 2109 takes two corners, so clicks 0 and 1 have their own prompts and any later count
    // asks for the right button.
    switch (toolMode) {
    case 2109:
        return clicks == 0   ? QStringLiteral("Kích chuột trái, chọn điểm góc khung phía trên bên trái")
               : clicks == 1 ? QStringLiteral("Kích chuột trái, chọn điểm góc khung phía dưới bên phải")
                             : QStringLiteral("Kích chuột phải kết thúc lệnh");
    case 2110:
        return clicks == 0 ? QStringLiteral("Kích chuột trái, chọn điểm tâm bản vẽ") : QStringLiteral("Kích chuột phải kết thúc lệnh");
    // The card tools show their own prompts beside the cursor too.
    case 5550:
        return clicks == 0 ? QStringLiteral("Chọn đối tượng block thuộc tính, điểm khống chế tọa độ...")
                           : QStringLiteral("Kích chuột trái tiếp tục chọn block thuộc tính điểm khống chế tọa độ, kết thúc lệnh kích chuột phải...");
    case 5551:
        return QStringLiteral("Kích chuột trái vào đối tượng để tạo vật chuẩn...");
    case 5552:
        return QStringLiteral("Kích chuột trái chọn điểm đầu vẽ sơ họa mốc...");
    default:
        return {};
    }
}

void installCursorTip()
{
    TFrameDrawing::mouseMoveHook() = [](TFrameDrawing& frame, int x, int y) {
        if (!FViewCAD)
            return;
        const int mode = drawing::toolProtocol().activeMode(&frame);
        const drawing::ToolState& s = drawing::toolState();
        // These two modes count their clicks in sheetPick(); the others use the shared tool state.
        const int clicks = mode == 2109 || mode == 2110 ? drawing::sheetPick().Click : s.ToolClickCount;
        const QString text = mode ? cursorTipText(mode, clicks, s.Finish) : QString();
        // Covers no active tool, a finished one and a mode without a prompt.
        if (text.isEmpty()) {
            FViewCAD->hide();
            return;
        }
        // Beside the cursor, clear of it.
        const QPoint at = frame.mapToGlobal(QPoint(x, y)) + QPoint(40, 45);
        // The tip is a top-level window, so it needs screen coordinates, not those of the frame.
        FViewCAD->FviewerFormView(at.x(), at.y(), text);
    };
    // The tip goes with its tool, not at the next move of the mouse.
    TFrameDrawing::commandEndedHook() = [](TFrameDrawing&) {
        if (FViewCAD)
            FViewCAD->hide();
    };
}
