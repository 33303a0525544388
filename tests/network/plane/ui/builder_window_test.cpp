// The network data builder window in the main window: a builder file opened
// through its dialog, the figure kind it switches to, the automatic figure,
// and "Tạo tệp BSMB" writing the network and opening it in the plane page
// after the page's own save question.
#include "network/plane/ui/form_tinhnguoc_bsmb.h"

#include "ui_tinhnguoc_bsmb.h"

#include "network/plane/ui/frame_apnet.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/grid/ui/grid_view.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::DialogAnswer;

namespace {

struct BuilderWindowTest : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFTinhnguocBSMB* builder = nullptr;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        window = std::make_unique<TMainForm>(o);
        window->show();
        builder = BuilderWindow(window.get());
        ASSERT_NE(builder, nullptr);
    }
    void TearDown() override
    {
        for (int i = 0; i < 8; ++i)
            dialogs.queue(DialogAnswer::No);
        window.reset();
    }
};

TEST_F(BuilderWindowTest, OpenMakeTheFigureAndWriteTheNetwork)
{
    const QString path = dir.filePath(QStringLiteral("vuong.tnmb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A\t1000\t500000\t10\t*\r\nB\t1000\t500100\t11\r\nC\t1100\t500100\t12\r\nD\t1100\t500000\t13\t*\r\n");
    f.close();
    builder->chooseOpenFile = [&](const FileRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Mở tệp số liệu tọa độ"));
        return FileChoice{path, 1};
    };
    builder->Open();
    EXPECT_EQ(builder->document().Gridtoado.cell(1, 4), QStringLiteral("D"));
    // A single traverse in table order until the tables are chosen.
    EXPECT_FALSE(builder->form().ButtonTutaodohinh->isEnabled());
    builder->RadioGroupDH.click(1);
    EXPECT_TRUE(builder->form().ButtonTutaodohinh->isEnabled());
    builder->form().CBoxAutoVeLuoi->setChecked(false);
    builder->TuTaodohinh();
    EXPECT_EQ(builder->form().ButtonTutaodohinh->text(), QStringLiteral("Tự tạo đồ hình"));
    // A to D is between known points: not measured, not in the side table.
    EXPECT_EQ(builder->document().GridTencanh.rowCells(1).mid(1, 2), (QStringList{"A", "B"}));
    EXPECT_TRUE(builder->form().ButtonTaoBSMB->isEnabled());

    builder->TaoBSMB();
    const QString mb = dir.filePath(QStringLiteral("vuong.mb"));
    EXPECT_TRUE(QFileInfo::exists(mb));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("vuong.dc"))));
    TFrameAPNET* page = PlaneFrame();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->document().FileName, mb);
    EXPECT_EQ(page->document().Gridtoadogoc.cell(1, 2), QStringLiteral("D"));
    EXPECT_FALSE(page->document().Cothaydoi());
}

TEST_F(BuilderWindowTest, ThePlanePageQuestionComesFirst)
{
    TFrameAPNET* page = PlaneFrame();
    ASSERT_NE(page, nullptr);
    page->document().Gridtoadogoc.editCell(1, 1, QStringLiteral("Giữ"));
    for (int r = 1; r <= 3; ++r) {
        builder->document().Gridtoado.setCell(1, r, QStringLiteral("P%1").arg(r));
        builder->document().Gridtoado.setCell(2, r, QString::number(1000 + r));
        builder->document().Gridtoado.setCell(3, r, QString::number(2000 + 7 * r));
    }
    builder->document().Filename = dir.filePath(QStringLiteral("x.tnmb"));
    dialogs.queue(DialogAnswer::Cancel);
    EXPECT_THROW(builder->TaoBSMB(), platform::Abort);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.mb"))));
    EXPECT_EQ(page->document().Gridtoadogoc.cell(1, 1), QStringLiteral("Giữ"));
}

} // namespace
