/*
 * Checks how profile documents are opened, saved and compared, mostly on files in a temporary
 * folder made by the test. Opening takes two steps: a plan is chosen from the file's name and its
 * neighbours, then run against the pointer that owns the open document, which must stay as it was
 * when the read fails. What Save writes depends on the settings: with RadioGSLTN at 0 it is the
 * heights file in FileNameDCF, otherwise the measured file. Two helpers near the end turn a whole
 * document into a list of texts, so that two documents can be compared entry by entry.
 */
#include "profile_fixture.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/profile_run.h"

#include "common/grid_cells.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

// The plan comes from the name and the files beside it. r.dcx3 and x.CON are never written here,
// so planning must not need the named file to exist.
TEST(Documents, DroppedFilesFindTheirReader)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.dpf");
    writeFile(a, "1\r\nK1\t0.000\t10.000\t0.000\t\r\n0\r\n");
    writeFile(dir.filePath("a.ltec"), "x");
    writeFile(dir.filePath("a.dc2"), "x");
    EXPECT_EQ(PlanLoadFileByExt(a, ".DPF").reader, ProfileReader::LTec); // the LTEC pair wins over a.dc2
    QFile::remove(dir.filePath("a.ltec"));
    // With a.ltec gone the next companion decides. The name a.dpf holds no layout, so the 2
    // expected below has to come from a.dc2.
    const OpenPlan measured = PlanLoadFileByExt(a, ".DPF");
    EXPECT_EQ(measured.reader, ProfileReader::Dc);
    EXPECT_EQ(measured.layout, 2);
    const OpenPlan dcx = PlanLoadFileByExt(dir.filePath("r.dcx3"), ".DCX3");
    EXPECT_EQ(dcx.reader, ProfileReader::Dcx);
    EXPECT_EQ(dcx.entry, 1);
    // Measured data also gets a name for its heights: the same base name with .dcfx.
    EXPECT_EQ(dcx.heightName, dir.filePath("r.dcfx"));
    writeFile(dir.filePath("x.prn"), "x");
    const OpenPlan con = PlanLoadFileByExt(dir.filePath("x.CON"), ".CON");
    EXPECT_EQ(con.reader, ProfileReader::SoftDesk);
    EXPECT_EQ(con.heightName, dir.filePath("x.dcfx"));
}

// RunOpenPlan works on the owning pointer itself and may put a new document in it, so a failure
// has to leave both the pointer and the document's contents as they were.
TEST(Documents, AFailedReadKeepsTheOpenDocument)
{
    QTemporaryDir dir;
    auto current = std::make_unique<ProfileDocument>();
    typeStake(*current, 1, "K1", "0", "10");
    // Kept only to compare addresses; the document still belongs to current.
    const ProfileDocument* before = current.get();
    ReadFaults f;
    OpenPlan unread = PlanLoadFileByExt(dir.filePath("a.vmc"), ".VMC");
    unread.reader = ProfileReader::Compressed; // a slot no reader fills
    try {
        RunOpenPlan(current, unread, &f);
        ADD_FAILURE() << "a format not read yet must say so";
    } catch (const platform::Failure& e) {
        // The message carries the bare file name, without the temporary folder's path.
        EXPECT_EQ(e.message(), QStringLiteral("Định dạng của tệp tin \"a.vmc\" chưa đọc được trong phiên bản này."));
    }
    EXPECT_EQ(current.get(), before);
    EXPECT_EQ(current->ListTDTN[1].Ten, QStringLiteral("K1"));
}

// An empty file and one holding only blank lines get the same reason, so a blank line does not
// count as a stake.
TEST(Documents, FilesThatAreNoProfileAreRefusedWithTheirReasonAndNothingIsLoaded)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* text;
        int filter; // 0: by its extension, as a drop or a command line
        const char* said;
    } cases[] = {
        {"empty.dcfx", "", 0, "\"empty.dcfx\" không có cọc nào"},
        {"blank.dcfx", "\r\n\r\n", 0, "\"blank.dcfx\" không có cọc nào"},
        {"points.dpf", "1 2329896.123 580000.456 12.30 K1\r\n2 2329901.500 580010.250 12.45 K2\r\n", 0,
         "\"points.dpf\", dòng 1: độ cao 580000.456 không phải độ cao của một cọc"},
        {"empty.dpf", "", 0, "\"empty.dpf\" không có cọc nào"},
        {"empty.xyz", "", 9, "\"empty.xyz\" không có điểm tim nào"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.text);
        auto current = std::make_unique<ProfileDocument>();
        typeStake(*current, 1, "K1", "0", "10");
        const ProfileDocument* before = current.get();
        // The extension key is the suffix in upper case behind a dot, so points.dpf is planned as
        // .DPF. A filter other than 0 goes through PlanOpen instead, as for empty.xyz.
        const OpenPlan plan = c.filter ? PlanOpen(path, c.filter)
                                       : PlanLoadFileByExt(path, QStringLiteral(".") + QFileInfo(path).suffix().toUpper());
        ReadFaults f;
        try {
            RunOpenPlan(current, plan, &f);
            ADD_FAILURE() << c.name << " opened";
        } catch (const platform::Failure& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.said))) << c.name << ": " << e.message().toStdString();
        }
        EXPECT_EQ(current.get(), before) << c.name;
        EXPECT_EQ(current->ListTDTN[1].Ten, QStringLiteral("K1")) << c.name;
    }
}

// One bad cell must stop the save before the file is touched, through Save and through WriteAs
// alike.
TEST(Documents, ASaveWithAStakeCellThatIsNoNumberWritesNothingAndMarksTheCell)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "route.dcfx");
    // Read before the document is loaded, so the comparison below covers everything the test does
    // to the file.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ProfileDocument d;
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(d, path, &f));
    d.settings.RadioGSLTN = 0;
    d.FileNameDCF = path;
    // Makes the path one of the document's own files. Without it Save could stop at the overwrite
    // question, since the file already exists.
    d.takeOwnFiles({path});
    d.GridTracdoc.setCell(kColH, 3, QStringLiteral("2x.5a"));
    d.Modified = true;
    // The second pass starts with the first pass's marks still on the cell and must fail in the
    // same way.
    for (const bool saveAs : {false, true}) {
        try {
            if (saveAs)
                WriteAs(d, path);
            else
                Save(d);
            ADD_FAILURE() << "saved with a height of 2x.5a";
        } catch (const platform::Failure& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("2x.5a,  nhập không đúng số thực"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("H1"))) << e.message().toStdString();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        // The flag must survive the failure, or the document would pass for saved while the edit
        // exists only in memory.
        EXPECT_TRUE(d.Modified);
        EXPECT_EQ(d.GridTracdoc.cellColor(kColH, 3), platform::kGridRed);
        EXPECT_FALSE(d.GridTracdoc.comment(kColH, 3).isEmpty());
    }
}

// A fresh document has no file name, so Save returns NeedsName and leaves the asking to its
// caller, who can fill a dialog from SaveAsRequestFor.
TEST(Documents, SaveOfAnUnnamedDocumentAsksForAName)
{
    ProfileDocument d;
    d.settings.RadioGSLTN = 0;
    EXPECT_EQ(Save(d), SaveOutcome::NeedsName);
    SaveAsRequest r = SaveAsRequestFor(d);
    EXPECT_EQ(r.defaultExt, QStringLiteral("*.dcfx"));
    EXPECT_EQ(r.filterIndex, 1);
    d.IdSave = 1;
    r = SaveAsRequestFor(d);
    EXPECT_EQ(r.filterIndex, 2);
    // The filter text alternates label and pattern, so piece 3, counted from 0, is the pattern of
    // the second entry, the one filterIndex 2 selects.
    EXPECT_TRUE(r.filter.split('|').value(3).contains(QStringLiteral("*.dcf")));
}

TEST(Documents, MeasuredSaveUnderAnotherLayoutAsksInsteadOfWritingNothing)
{
    QTemporaryDir dir;
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    d.FileName = dir.filePath("x.dcx3");
    // sComboBox1 counts from 0, so 2 means layout 3 and agrees with the name x.dcx3.
    d.settings.sComboBox1 = 2;
    EXPECT_EQ(Save(d), SaveOutcome::Written);
    EXPECT_TRUE(QFileInfo::exists(d.FileName));
    // Now the settings say layout 2 while the name still says 3. Save must ask for a name rather
    // than return as if it had written.
    d.settings.sComboBox1 = 1;
    EXPECT_EQ(Save(d), SaveOutcome::NeedsName);
}

TEST(Documents, SaveAsTargetsByFilter)
{
    QTemporaryDir dir;
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, true, false, {{"2", "10"}});
    d.settings.RadioGSLTN = 0;
    // The filter supplies the extension: road, chosen with filter 2, becomes road.dcf.
    const QString t = SaveAsTarget(d, dir.filePath("road"), 2);
    EXPECT_EQ(t, dir.filePath("road.dcf"));
    WriteAs(d, t);
    // The .dcf goes with a profile table of the same base name, so one WriteAs leaves two files.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("road.dpf")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("road.dcf")));
    // WriteAs also takes over the name, which the question below then shows.
    EXPECT_EQ(d.FileNameDCF, t);
    EXPECT_EQ(SaveQuestionText(d), QStringLiteral("Trắc dọc, trắc ngang (độ cao)  có thay đổi, lưu thay đổi vào tệp tin %1?").arg(t));
}

// Drawing needs two named stakes. With one the grid is no longer empty, yet there is still a text
// saying why nothing is drawn; the second stake clears it.
TEST(Run, NothingToDrawSaysWhy)
{
    ProfileDocument d;
    EXPECT_TRUE(CheckGridEmpty(d));
    typeStake(d, 6, "K6", "100", "10"); // below three empty rows: still a stake
    EXPECT_FALSE(CheckGridEmpty(d));
    EXPECT_FALSE(HasTwoNamedStakes(d));
    EXPECT_FALSE(NothingToDrawText(d).isEmpty());
    typeStake(d, 7, "K7", "120", "10");
    EXPECT_TRUE(NothingToDrawText(d).isEmpty());
    // Both results are the first length less 56: 570 - 56 = 514 and 390 - 56 = 334.
    EXPECT_EQ(CutLength(570, 1000), 514);
    EXPECT_EQ(CutLength(390, 1000), 334);
}

TEST(Run, StartPointsAreWrittenAndReadBack)
{
    QTemporaryDir dir;
    ProfileDocument d;
    // The start points are kept beside the profile under its base name, so road.dcfx leads to
    // road.dau.
    d.FileNameDCF = dir.filePath("road.dcfx");
    StartPoints p;
    // A file that is not there yet gives false, not an exception.
    EXPECT_FALSE(ReadStartPoints(StartPointFile(d), &p));
    p.X1 = "2100010.5";
    WriteStartPoints(StartPointFile(d), p);
    StartPoints q;
    // Emptied so that the 2100010.5 expected below can only have come from the file.
    q.X1.clear();
    ASSERT_TRUE(ReadStartPoints(dir.filePath("road.dau"), &q));
    EXPECT_EQ(q.X1, QStringLiteral("2100010.5"));
    EXPECT_EQ(q.Y2, QStringLiteral("500200.000"));
    const auto list = OffsetStakeList(d);
    // The list is as long as the grid has rows, although no stake is named here.
    EXPECT_EQ(int(list.size()), d.GridTracdoc.rowCount());
}

TEST(Documents, SaveWritesTheDocumentsOwnFilesAndAsksBeforeAnyOther)
{
    QTemporaryDir dir;
    // Answers in place of the user, so each answer is queued before the call that will ask for it.
    platform::ScriptedDialogs dialogs;
    const QString dcx = copyFixture(dir, "route.dcx3");
    // Another route's heights, under the name the measured document's heights take.
    const QString other = dir.filePath("route.dcfx");
    writeFile(other, "POLE\tX\t0\t1\r\n");
    auto d = std::make_unique<ProfileDocument>();
    ReadFaults f;
    ASSERT_TRUE(RunOpenPlan(d, PlanLoadFileByExt(dcx, ".DCX3"), &f));
    // The file it was read from is written again without a word.
    EXPECT_EQ(Save(*d), SaveOutcome::Written);
    EXPECT_TRUE(dialogs.asked().empty());
    // Turns Save from the .dcx3 that was read to the heights file, whose name the open has set to
    // route.dcfx.
    d->settings.RadioGSLTN = 0;
    ASSERT_EQ(d->FileNameDCF, other);
    dialogs.queue(platform::DialogAnswer::No);
    EXPECT_EQ(Save(*d), SaveOutcome::Cancelled);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().back().text, OverwriteQuestionText(other));
    // After a No the other route's bytes must be untouched.
    EXPECT_EQ(fileBytes(other), QByteArray("POLE\tX\t0\t1\r\n"));
    dialogs.queue(platform::DialogAnswer::Yes);
    EXPECT_EQ(Save(*d), SaveOutcome::Written);
    // Once written it is the document's own.
    EXPECT_EQ(Save(*d), SaveOutcome::Written);
    // Still two questions, the No and the Yes: the last save asked nothing.
    EXPECT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

namespace {

// Everything a page or a reader can see of a grid: size, every cell with its
// marks, the cursor, the selection, the flag and the history.
QStringList gridState(const platform::GridModel& g)
{
    // The first entry holds the grid as a whole; one entry for each cell follows, row by row, so a
    // mismatch points at a single cell.
    QStringList out;
    out << QStringLiteral("%1x%2 at %3,%4 sel %5,%6,%7,%8 mod %9 undo %10")
               .arg(g.columnCount())
               .arg(g.rowCount())
               .arg(g.col())
               .arg(g.row())
               .arg(g.selection().left)
               .arg(g.selection().top)
               .arg(g.selection().right)
               .arg(g.selection().bottom)
               .arg(g.modified())
               .arg(g.undoDepth());
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c) {
            const platform::CellAttributes a = g.attributes(c, r);
            out << QStringLiteral("%1,%2 [%3] %4 %5 %6 %7 %8")
                       .arg(c)
                       .arg(r)
                       .arg(g.cell(c, r))
                       .arg(a.background)
                       .arg(a.font)
                       .arg(a.comment)
                       .arg(a.checkBox)
                       .arg(a.readOnly);
        }
    return out;
}

// Adds what the grids do not show: file names, drawing columns, flags, settings and each stake's
// stored rows. Two documents may look alike on the page and still differ there.
QStringList documentState(const ProfileDocument& d)
{
    QStringList out;
    for (const platform::GridModel* g : {&d.GridTracdoc, &d.GridBYTC, &d.TNTGrid, &d.TNPGrid, &d.TNTCGrid, &d.TNPCGrid})
        out << gridState(*g);
    out << d.FileName << d.FileNameDCF << d.FileNameDC << d.OwnFiles.join('|')
        << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
               .arg(d.ColV)
               .arg(d.ColC)
               .arg(d.HeaderVeTN)
               .arg(d.TNDCF)
               .arg(d.Modified)
               .arg(d.Icong)
               .arg(d.IdSave)
               .arg(int(d.encoding))
               .arg(d.ListAddC.has_value());
    out << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(d.settings.RadioGSLTN)
               .arg(d.settings.sComboBox1)
               .arg(d.settings.sComboBox2)
               .arg(d.settings.RadioGNLT)
               .arg(d.settings.sCheckBox5)
               .arg(d.settings.sEdit1);
    // Cells are joined with | and rows with #, so a stake gives one entry however many rows it
    // has.
    for (const TTDTN& s : d.ListTDTN) {
        QStringList rows;
        for (const StoredRows* l : {&s.LIT, &s.LIP, &s.LITC, &s.LIPC})
            for (const CellRow& r : *l)
                rows << r.join('|');
        out << s.Ten + '/' + s.Line.text() + '/' + rows.join('#');
    }
    return out;
}

} // namespace

// A document made for a read is the one the page makes step by step: a fresh
// page document given the page's values and profile rows, its headings shown
// again and its stakes made anew.
TEST(Documents, ADocumentForAReadIsTheOneThePageMakes)
{
    // 5 row counts, 2 entries, 3 layouts, 2 kinds and 2 column settings make 120 combinations.
    // Counts 0 and 1 leave no row for a stake below the headings.
    for (const int rows : {0, 1, 2, 15, 40})
        for (const int entry : {0, 1})
            for (const int layout : {0, 3, 5})
                for (const int kind : {0, 1})
                    for (const bool lastColumn : {false, true}) {
                        ProfileDocument from;
                        from.settings.RadioGSLTN = entry;
                        from.settings.sComboBox1 = layout;
                        from.settings.sComboBox2 = kind;
                        from.settings.sCheckBox5 = lastColumn;
                        from.FileNameDC = QStringLiteral("Tuyen1.prn");
                        from.GridTracdoc.setRowCount(rows);

                        ProfileDocument page(ProfileDocument::Unfilled{});
                        // Settings, name and row count go in before ShowTD, ShowTN and NewTN,
                        // which build the page on them.
                        page.settings = from.settings;
                        page.FileNameDC = from.FileNameDC;
                        page.GridTracdoc.setRowCount(rows);
                        ShowTD(page);
                        ShowTN(page);
                        NewTN(page);

                        // ColV and ColC are column numbers kept in the document; they must agree
                        // with a search for the heading.
                        EXPECT_EQ(page.ColV, FindGridColumn(page.GridTracdoc, u"Vẽ TN"));
                        EXPECT_EQ(page.ColC, FindGridColumn(page.GridTracdoc, u"Vẽ TD cống"));
                        const auto made = NewDocumentLike(from);
                        const QStringList want = documentState(page), got = documentState(*made);
                        // The number of entries depends on the grids' sizes. Stopping at a
                        // difference keeps got[i] in range and the entries of both lists lined up.
                        ASSERT_EQ(got.size(), want.size()) << rows << ' ' << entry << ' ' << layout;
                        for (qsizetype i = 0; i < want.size(); ++i)
                            ASSERT_EQ(got[i].toStdString(), want[i].toStdString())
                                << "rows " << rows << " entry " << entry << " layout " << layout << " kind " << kind
                                << " last column " << lastColumn;
                    }
}
