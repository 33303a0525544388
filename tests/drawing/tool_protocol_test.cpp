#include "drawing/frame_tools.h"
#include "drawing/tool_protocol.h"
#include "drawing/value_entry.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <gtest/gtest.h>

#include <deque>

using namespace drawing;
using namespace platform::cad;

namespace {

// A frame as the tools see it: a drawing, its commands and the value box,
// answered from a queue (an empty optional is Esc).
class FakeHost : public ToolHost {
public:
    FakeHost() : controller_(&doc_)
    {
        controller_.viewport().width = 1000;
        controller_.viewport().height = 1000;
        // The controller is both sender and context of these connections, so they end with it. The
        // handlers use protocol, which is declared earlier and so outlives the controller.
        QObject::connect(&controller_, &CadController::OnCmdStart, [this](int c, int n) { protocol.onCmdStart(*this, c, n); });
        QObject::connect(&controller_, &CadController::OnCmdLBDown,
                         [this](int c, int s, double* x, double* y, double* z) { protocol.onCmdLBDown(*this, c, s, x, y, z); });
        QObject::connect(&controller_, &CadController::OnCmdFinish, [this](int c) { protocol.onCmdFinish(*this, c); });
    }
    CadController& cadController() override { return controller_; }
    void showPrompt(const QString& text) override { prompts.push_back(text); }
    void closePrompt() override {}
    bool askValue(const QString& prompt, int, const QString&) override
    {
        asked.push_back(prompt);
        // An empty queue also counts as Esc, so a tool that asks more often than the test planned
        // is cancelled instead of hanging. The null answer is popped too, leaving the next one for
        // the next question.
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.pop_front();
            return false;
        }
        // The prompt goes along with the text and the result lands in the shared typedValues(),
        // where the tool reads it after ask() returns true.
        acceptEntry(prompt, *answers.front(), typedValues());
        answers.pop_front();
        return true;
    }

    ToolProtocol protocol;
    // Declared before controller_, which takes its address in the constructor and must be
    // destroyed first.
    CadDocument doc_;
    CadController controller_;
    QStringList prompts, asked;
    std::deque<std::optional<QString>> answers;
};

struct ProtocolTest : ::testing::Test {
    void SetUp() override
    {
        registerFrameTools(h.protocol);
        // The tool state is shared by the whole process, so a mode or step left by an earlier test
        // would otherwise leak into this one.
        toolState() = ToolState{};
    }
    FakeHost h;
    platform::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ProtocolTest, SheetCornersRoundOneWayAndTruncateTheOther)
{
    sheetPick() = SheetPick{};
    ASSERT_TRUE(h.protocol.startTool(h, 2109));
    EXPECT_EQ(toolState().DrawingToolMode, 2109);
    // X in the sheet fields is the northing, so the clicked pair swaps. At the top left, northing
    // 100.6 rounds to 101 and easting 200.6 truncates to 200.
    h.cadController().lbDown(200.6, 100.6);   // easting, northing
    EXPECT_EQ(sheetPick().EditXTL, 101);
    EXPECT_EQ(sheetPick().EditYTL, 200);
    // The same point as bottom right corner goes the other way: northing truncates to 100 and
    // easting rounds to 201, so the frame grows outwards on all four sides.
    h.cadController().lbDown(200.6, 100.6);
    EXPECT_EQ(sheetPick().EditXBR, 100);
    EXPECT_EQ(sheetPick().EditYBR, 201);
    EXPECT_EQ(h.prompts, (QStringList{QStringLiteral("Kích chuột trái, chọn điểm góc khung phía trên bên trái"),
                                      QStringLiteral("Kích chuột trái, chọn điểm góc khung phía dưới bên phải"),
                                      QStringLiteral("Kích chuột phải kết thúc lệnh")}));
    // The last pick keeps the drawing's own axes and its fraction, unlike the sheet fields.
    EXPECT_DOUBLE_EQ(toolState().LastPickY, 100.6);
    // the tool's clicks leave no point entities behind
    EXPECT_EQ(h.doc_.CountEntities(), 0);
    h.cadController().rbDown();
    EXPECT_TRUE(toolState().Finish);
}

TEST_F(ProtocolTest, ReferenceLettersRunRoundTheObjectCount)
{
    // Three objects starting from character code 65, which is A: the clicks give 65, 66, 67, and
    // the fourth wraps back to 65.
    referenceLetters() = ReferenceLetters{QStringLiteral("VatChuan"), 3, 65};
    ASSERT_TRUE(h.protocol.startTool(h, 5551));
    for (int i = 0; i < 4; ++i)
        h.cadController().lbDown(10 * i, 0);
    QStringList letters;
    int circles = 0;
    h.doc_.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Text) {
            letters << e.shape().text;
            EXPECT_EQ(h.doc_.LayerGetName(e.layer), QStringLiteral("VatChuan"));
            EXPECT_EQ(e.shape().height, 2.5);
        }
        // The comparison adds 1 for an arc and 0 otherwise; each click draws one circle, stored as
        // an arc entity, beside its letter.
        circles += e.type == EntityType::Arc;
    });
    EXPECT_EQ(letters, (QStringList{"A", "B", "C", "A"}));
    EXPECT_EQ(circles, 4);
}

TEST_F(ProtocolTest, MissedSectionPickSaysSoKeepsCountingAndSkipsTheRead)
{
    int reads = 0;
    sectionPick().PickCrossSectionsFromDrawing = [&] { ++reads; };
    h.doc_.AddLayer(QStringLiteral("TenCoc"));
    // Entities go to the current layer, so both the text and the line land on TenCoc, the name
    // expected from the fourth pick.
    h.doc_.SetCurLayerByName(QStringLiteral("TenCoc"));
    h.doc_.AddText(QStringLiteral("c1"), 0, 0, 0, 2);
    h.doc_.AddLine(0, 50, 0, 10, 50, 0);
    ASSERT_TRUE(h.protocol.startTool(h, 550));
    h.cadController().lbDown(0.5, 0.5);     // 1: the stake name
    h.cadController().lbDown(0.5, 0.5);     // 2: the chainage
    h.cadController().lbDown(500, 500);     // 3: misses the ground line
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không bắt đúng đường độ cao thiên nhiên \" Lỗi bắt đúng đối tượng\""));
    EXPECT_EQ(toolState().SectionPickStep, 3);
    h.cadController().lbDown(5, 50);        // taken as step 4
    EXPECT_EQ(toolState().SectionPickStep, 4);
    EXPECT_EQ(sectionPick().PickedCentreLineLayer, QStringLiteral("TenCoc"));
    h.cadController().lbDown(0.5, 0.5);     // 5: the read is skipped, the ground layer is empty
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(toolState().SectionPickStep, 0);
    // The stake text is "c1"; the letter kept is its first character in upper case.
    EXPECT_EQ(sectionPick().PickedStakeNameLetter, QStringLiteral("C"));
}

TEST_F(ProtocolTest, ModeActsOnlyOnTheCommandItsToolStarted)
{
    int exports = 0;
    // Replaces the completion of mode 20 with a counter, so the test sees when it runs without a
    // real export.
    h.protocol.setFinish(20, [&](ToolContext&) { ++exports; });
    h.doc_.AddLine(0, 0, 0, 10, 10, 0);
    ASSERT_TRUE(h.protocol.startTool(h, 20));
    EXPECT_EQ(h.prompts.back().left(9), QStringLiteral("Chọn vùng"));
    h.cadController().rbDown();
    EXPECT_EQ(exports, 1);
    // a plain window selection afterwards: the mode is still 20, the export does not run
    EXPECT_EQ(toolState().DrawingToolMode, 20);
    // Execute bypasses startTool, so the protocol must tell this command from the tool's own
    // although the mode number has not changed.
    h.cadController().Execute(CmdWindowSelect);
    h.cadController().lbDown(-1, -1);
    h.cadController().lbDown(20, 20);
    h.cadController().rbDown();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(h.doc_.SelCount(), 1);   // the plain selection stays
    // and a plain point input leaves its points as always
    h.cadController().Execute(CmdPointInput);
    h.cadController().lbDown(3, 3);
    // The line drawn at the start plus this one point.
    EXPECT_EQ(h.doc_.CountEntities(), 2);
}

TEST_F(ProtocolTest, PickChainsIntoPointInputWhenThePickEnds)
{
    int sides = 0;
    h.protocol.setClick(116, [&](ToolContext&) { ++sides; });
    ASSERT_TRUE(h.protocol.startTool(h, 113));
    h.cadController().lbDown(0, 0);
    // Ending the pick of mode 113 starts the follow-up mode 116 at once, which clears the pending
    // flag and makes the next left click reach the handler set above.
    h.cadController().rbDown();
    EXPECT_EQ(toolState().DrawingToolMode, 116);
    EXPECT_FALSE(toolState().ToolChainPending);
    EXPECT_EQ(h.cadController().currentCommand(), CmdPointInput);
    EXPECT_EQ(h.prompts.back(), QStringLiteral("Chọn hướng vẽ taluy..."));
    h.cadController().lbDown(4, 4);
    EXPECT_EQ(sides, 1);
}

TEST_F(ProtocolTest, EscInTheValueBoxCancelsTheTool)
{
    int done = 0;
    ToolMode m;
    m.mode = 9100;
    m.command = CmdPointInput;
    m.click = [](ToolContext& ctx) {
        // A false answer must leave the handler before the point is added, since typedValues()
        // would still hold the earlier entry.
        if (!ctx.ask(QStringLiteral("Nhập độ cao:"), 55))
            return;
        ctx.doc.AddPoint(ctx.p.x, ctx.p.y, typedValues().TypedValue);
    };
    m.finish = [&](ToolContext&) { ++done; };
    h.protocol.registerMode(m);
    // One answer per click: the first adds a point at height 7.5, the second is Esc.
    h.answers = {QStringLiteral("7.5"), std::nullopt};
    ASSERT_TRUE(h.protocol.startTool(h, 9100));
    h.cadController().lbDown(1, 1);
    ASSERT_EQ(h.doc_.CountEntities(), 1);
    h.cadController().lbDown(2, 2);         // Esc: the command ends, the completion does not run
    EXPECT_EQ(h.cadController().currentCommand(), 0);
    EXPECT_EQ(h.doc_.CountEntities(), 1);
    EXPECT_EQ(done, 0);
}
