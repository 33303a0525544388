// The page table: the program's rows, and a row's offers plugged into the
// main window and taken away with it.

#include "shell/main_form.h"
#include "shell/pages.h"
#include "shell/services/file_readers.h"
#include "shell/services/page_frames.h"
#include "shell/services/timer_duties.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QAction>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using shell::FileReader;
using shell::PageRow;

namespace {

// Checks the page table at three depths: the rows as programPages() delivers them, one altered row
// through the whole life of a main window, and a bare row wired to ribbon controls. The table
// tests find rows by page number with pageRow, while the run and close orders come back as lists
// of row pointers, which the helper here reduces to page numbers. The window test has to edit its
// row before the window is built, and it looks at the shared frame pointer, reader and timer
// registries both during and after the window's life.
std::vector<int> pagesOf(const std::vector<const PageRow*>& rows)
{
    std::vector<int> pages;
    for (const PageRow* row : rows)
        pages.push_back(row->page);
    return pages;
}

} // namespace

TEST(Pages, TheProgramsTable)
{
    const shell::PageTable table = shell::programPages();
    struct Case {
        int page;
        TWorkFrame** frame;
        const char* name;
        const char* document;
        int splash;
    };
    const Case cases[] = {
        {3, &FrameAPNET, "FrameAPNET", "Binhsai.mb", 15},
        {4, &FrameADNET, "FrameADNET", "Binhsai.dc", 19},
        {5, &FrameCoordinate, "FrameCoordinate", "Toado.slk", 22},
        {6, &FFrameChangeCoordinate, "FFrameChangeCoordinate", "Transfer.dtl", 25},
        {7, &FrameProfileSection, "FrameProfileSection", "TDTNSolieudo.dcx1", 27},
        {8, &FrameGPS, "FrameGPS", "", 32},
        {9, &FGmaps, "FGmaps", "", 34},
        {10, &FrameWebBrows, "FrameWebBrows", "", 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A page without a row yields null, so the lookup is asserted before the row is read.
        const PageRow* row = shell::pageRow(table, c.page);
        ASSERT_NE(row, nullptr);
        // Compares the address of the global frame pointer, not the frame it points to, so the
        // table can be checked with no window built.
        EXPECT_EQ(row->frame, c.frame);
        EXPECT_EQ(row->frameName, QString::fromLatin1(c.name));
        EXPECT_EQ(row->frameName, workFrameName(c.page));
        EXPECT_EQ(row->documentName, QString::fromLatin1(c.document));
        EXPECT_EQ(row->splashPercent, c.splash);
    }
    // The report and drawing pages have readers, no work frame; the drawing
    // page also reads KML, KMZ and GPX files into the drawing.
    for (int page : {1, 2}) {
        const PageRow* row = shell::pageRow(table, page);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->frame, nullptr);
        // Asserted rather than expected, because the checks after the loop index readers[0] and,
        // for page 2, readers[1].
        ASSERT_EQ(row->readers.size(), page == 2 ? 2u : 1u);
    }
    EXPECT_EQ(shell::pageRow(table, 1)->readers[0].reader, FileReader::Editors_OPenFileName);
    EXPECT_EQ(shell::pageRow(table, 2)->readers[0].reader, FileReader::Drawing_OpenFile);
    EXPECT_EQ(shell::pageRow(table, 2)->readers[1].reader, FileReader::CADtoKML_OpenFileKML);
    EXPECT_EQ(shell::pageRow(table, 0), nullptr);
    // F9 runs the GNSS compiler last, while its form shows.
    EXPECT_EQ(pagesOf(shell::runKeyRows(table)), (std::vector<int>{6, 3, 4, 5, 7, 8}));
    // Order counts in this comparison. Page 6 comes first for the run key but last on closing, and
    // pages 2 and 1 appear only here.
    EXPECT_EQ(pagesOf(shell::closeRows(table)), (std::vector<int>{3, 4, 5, 7, 8, 2, 1, 6}));
}

TEST(Pages, ARowsReadersAndDutiesLiveAsLongAsTheWindow)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.createForms = false;
    QStringList read;
    int ticks = 0;
    bool madeWithParent = false;
    // Points into the options' own table, so the edits below reach the window built from o.
    PageRow* row = shell::pageRow(o.pages, shell::PageLevelNet);
    row->createFrame = [&](QWidget* parent) {
        madeWithParent = parent != nullptr;
        return new TWorkFrame(QStringLiteral("FrameADNET"), QStringLiteral("Luoi.dc"));
    };
    // The callbacks capture locals by reference, so read and ticks are declared outside the
    // window's block and outlive it.
    row->readers = {{FileReader::ADNET_LoadFile, [&](const QString& path, const QString& ext) { read << path + ext; }}};
    row->timerDuties = {[&] { ++ticks; }};
    {
        TMainForm w(o);
        EXPECT_TRUE(madeWithParent);
        ASSERT_NE(FrameADNET, nullptr);
        EXPECT_EQ(FrameADNET->FileName, QStringLiteral("Luoi.dc"));
        EXPECT_EQ(FrameADNET->parentWidget(), shell::frameArea());
        EXPECT_TRUE(shell::callFileReader(FileReader::ADNET_LoadFile, QStringLiteral("/d/A.dc"), QStringLiteral(".DC")));
        // Joining both arguments shows that each arrives unchanged: "/d/A.dc" and ".DC" give
        // "/d/A.dc.DC", with the case kept.
        EXPECT_EQ(read, QStringList{QStringLiteral("/d/A.dc.DC")});
        w.Hh();
        EXPECT_EQ(ticks, 1);
    }
    // The global pointer must be null again once the window is gone, or later null tests would
    // pass on a dangling frame.
    EXPECT_EQ(FrameADNET, nullptr);
    EXPECT_FALSE(shell::hasFileReader(FileReader::ADNET_LoadFile));
    // A duty still registered would raise ticks to 2 here.
    shell::runTimerDuties();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST(Pages, ARibbonControlWithoutAHandlerIsDisabled)
{
    platform::ScriptedDialogs dialogs;
    PageRow row;
    row.page = shell::PagePlaneNet;
    int runs = 0;
    row.commands[QStringLiteral("sButton1")] = [&] { ++runs; };
    row.commands[QStringLiteral("Kiemtra")] = [] { platform::fail(QStringLiteral("Chưa có số liệu")); };

    QToolButton handled, failing, idle;
    // Handlers are matched by object name, so the names are set before connecting.
    handled.setObjectName(QStringLiteral("sButton1"));
    failing.setObjectName(QStringLiteral("Kiemtra"));
    idle.setObjectName(QStringLiteral("sButton2"));
    QAction action(QStringLiteral("Tính"));
    action.setObjectName(QStringLiteral("sButton1"));
    for (QToolButton* b : {&handled, &failing, &idle})
        shell::connectRibbonControl(b, row);
    shell::connectRibbonControl(&action, row);

    EXPECT_TRUE(handled.isEnabled());
    EXPECT_FALSE(idle.isEnabled());
    handled.click();
    action.trigger();
    // The button and the action share the name sButton1 and so one handler: one click plus one
    // trigger makes 2.
    EXPECT_EQ(runs, 2);
    // A failure in a handler reaches the user, never the event loop.
    failing.click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chưa có số liệu"));
}
