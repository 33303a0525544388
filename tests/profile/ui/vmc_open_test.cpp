// A ".vmc" road survey file opened through the profile page's Open: the
// page shows the ".ntd" written beside it; opened again, the question about
// the files already there is asked once, and Cancel keeps the page as it is.
#include "profile/editor/ui/frame_profile_section.h"

#include "profile/editor/vmc_file.h"

#include "shell/main_form.h"

#include "platform/core/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::DialogAnswer;
using namespace profile;

TEST(ProfilePageVmc, OpenShowsTheConvertedSectionsAndCancelKeepsThem)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    auto window = std::make_unique<TMainForm>(o);
    window->show();
    TFrameProfileSection* page = ProfileFrame();
    ASSERT_NE(page, nullptr);
    window->sPageControl1->setCurrentIndex(7);

    const QString vmc = dir.filePath(QStringLiteral("road.vmc"));
    {
        QFile f(vmc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!,1\r\n1,0.000,0,10.000,,KM0,0,2100000,500000,,C\r\n2,20.000,0,10.400,,1,0,2100020,500000,,C\r\n!,3\r\n"
                "!,8,1\r\n-3,9.8,MEP\r\n0,10\r\n2,10.1\r\n!,8,2\r\n0,10.4\r\n5,10.9,MP\r\n!,101\r\n");
    }
    FileRequest asked;
    page->fileDialog = [&](const FileRequest& r, bool save) {
        asked = r;
        EXPECT_FALSE(save);
        return FileChoice{vmc, 1};
    };
    window->OpenExecute();
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp"));
    EXPECT_TRUE(asked.filter.section(QLatin1Char('|'), 1, 1).endsWith(QStringLiteral("*.vmc")));
    EXPECT_TRUE(dialogs.asked().empty());
    ProfileDocument& d = page->document();
    EXPECT_EQ(d.FileNameDCF, dir.filePath(QStringLiteral("road.ntd")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("road.ntd - BRELKO"));
    EXPECT_EQ(d.GridTracdoc.cell(kColTen, 1), QStringLiteral("KM0"));
    EXPECT_EQ(d.GridTracdoc.cell(kColTen, 2), QStringLiteral("1"));
    EXPECT_EQ(d.GridTracdoc.cell(kColLt, 2), QStringLiteral("20.000"));
    ASSERT_GE(d.ListTDTN[1].LIT.size(), 2u);
    EXPECT_EQ(d.ListTDTN[1].LIT[1].mid(1, 3), (QStringList{"3.000", "9.800", "MEP"}));
    for (const QString& t : VmcTargets(vmc))
        EXPECT_TRUE(QFileInfo::exists(t)) << t.toStdString();

    // Again: one question for the three files there; Cancel changes nothing.
    d.GridTracdoc.setCell(kColTen, 1, QStringLiteral("đã sửa"));
    GetRowValues(d, 1);
    d.Modified = true;
    const QByteArray ntd = [&] {
        QFile f(VmcTargets(vmc)[0]);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    dialogs.queue(DialogAnswer::No);     // not saving the edited document
    dialogs.queue(DialogAnswer::Cancel); // not replacing the files
    window->OpenExecute();
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].text, OverwriteQuestionText(VmcTargets(vmc)[0]));
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(page->document().GridTracdoc.cell(kColTen, 1), QStringLiteral("đã sửa"));
    QFile f(VmcTargets(vmc)[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ntd);

    for (int i = 0; i < 8; ++i)
        dialogs.queue(DialogAnswer::No);
    window.reset();
}
