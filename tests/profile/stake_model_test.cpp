#include "profile_fixture.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"
#include "support/packed_angle_cases.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace profile;
using namespace profile_test;

TEST(StakeModel, NewDocumentHasOneRecordPerRowAndStraightStakes)
{
    ProfileDocument d;
    ASSERT_EQ(d.GridTracdoc.rowCount(), 15);
    EXPECT_EQ(d.stakeCount(), 15);
    for (int k = 1; k < 15; ++k) {
        EXPECT_DOUBLE_EQ(d.ListTDTN[size_t(k)].Gocc(), M_PI);
        EXPECT_TRUE(d.ListTDTN[size_t(k)].Ten.isEmpty());
    }
    EXPECT_EQ(d.FileName, QStringLiteral("TDTNSolieudo.dcx2"));
    EXPECT_EQ(d.FileNameDCF, QStringLiteral("TDTNDocao.dcfx"));
    EXPECT_EQ(d.GridTracdoc.cell(kColVeTN, 0), QStringLiteral("Vẽ TN"));
    EXPECT_FALSE(d.HeaderVeTN);
}

TEST(StakeModel, PackedVertexAnglesAreCutByDigits)
{
    const struct {
        const char* text;
        double degrees;
    } cases[] = {{"1795960", 180}, {"3600000", 0}, {"1800000", 180}, {"453020.5", 45 + 30 / 60.0 + 20.5 / 3600},
                 {"abc", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(GetGocc(QString::fromLatin1(c.text)) * 180 / M_PI, c.degrees, 1e-9) << c.text;
    QString fault;
    GetGocc(u"1806500", &fault);
    EXPECT_EQ(fault, QStringLiteral("Góc nhập vào phần phút = 65 (≥ 60 phút)"));
    GetGocc(u"1795960", &fault);
    EXPECT_TRUE(fault.isEmpty());
}

TEST(StakeModel, CulvertBoxFollowsTheDescription)
{
    ProfileDocument d;
    const struct {
        const char* desc;
        bool culvert;
    } cases[] = {{"Cong tron D100", true}, {"Cong", false}, {"Cống", true}, {"qua 50% dốc", true}, {"ruộng", false}, {"", false}};
    for (const auto& c : cases) {
        d.GridTracdoc.setCell(kColDesp, 2, QString::fromUtf8(c.desc));
        GetValues(d, kColDesp, 2);
        bool on = !c.culvert;
        ASSERT_TRUE(d.GridTracdoc.getCheckBoxState(kColCong, 2, &on));
        EXPECT_EQ(on, c.culvert) << c.desc;
        EXPECT_EQ(d.ListTDTN[2].CheckC, c.culvert) << c.desc;
    }
}

TEST(StakeModel, CumulativeChainageEntryAddsTheStart)
{
    ProfileDocument d;
    d.settings.RadioGNLT = 1;
    d.GridTracdoc.setCell(kColLt, 1, QStringLiteral("100"));
    GetValues(d, kColLt, 1);
    d.GridTracdoc.setCell(kColLt, 3, QStringLiteral("25"));
    GetValues(d, kColLt, 3);
    EXPECT_DOUBLE_EQ(d.ListTDTN[3].lt, 125);
    EXPECT_EQ(d.GridTracdoc.cell(kColLt, 3), QStringLiteral("125"));
    EXPECT_DOUBLE_EQ(d.ListTDTN[1].lt, 0); // row 1 only records the start
}

TEST(StakeModel, HeaderBoxRestoresExactlyTheStakesWithSections)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    typeStake(d, 2, "K2", "20", "11");
    typeRows(d, 2, true, false, {{"2", "10.5"}});
    RemoveCheckAll_TN(d, d.ColV);
    bool on = true;
    d.GridTracdoc.getCheckBoxState(d.ColV, 2, &on);
    EXPECT_FALSE(on);
    SetCheckALL_TN(d, d.ColV);
    d.GridTracdoc.getCheckBoxState(d.ColV, 2, &on);
    EXPECT_TRUE(on);
    d.GridTracdoc.getCheckBoxState(d.ColV, 1, &on);
    EXPECT_FALSE(on);
}

TEST(StakeModel, RowsInsertedAndRemovedByTheGridCommandsMoveTheStakesWithTheirSections)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "route.dcfx");
    ProfileDocument d;
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(d, path, &f));
    QStringList names;
    for (int k = 1; k < d.stakeCount(); ++k)
        names.append(d.ListTDTN[size_t(k)].Ten);
    const StoredRows h1 = d.ListTDTN[3].LIT;
    ASSERT_EQ(d.ListTDTN[3].Ten, QStringLiteral("H1"));
    // "Chèn dòng" above H1, two rows.
    d.GridTracdoc.insertRows(3, 2);
    StakeRowsInserted(d, 3, 2);
    EXPECT_EQ(d.ListTDTN[5].Ten, QStringLiteral("H1"));
    EXPECT_EQ(d.ListTDTN[5].LIT, h1);
    EXPECT_TRUE(d.ListTDTN[3].Ten.isEmpty());
    EXPECT_FALSE(d.ListTDTN[3].CheckTN);
    EXPECT_TRUE(d.GridTracdoc.hasCheckBox(d.ColV, 3));
    // Saved and read back, every stake is there with its own sections.
    SaveFileTDTN(d, path);
    ProfileDocument back;
    ASSERT_TRUE(LoadFileTDTN(back, path, &f));
    QStringList read;
    for (int k = 1; k < back.stakeCount(); ++k)
        if (!back.ListTDTN[size_t(k)].Ten.isEmpty())
            read.append(back.ListTDTN[size_t(k)].Ten);
    EXPECT_EQ(read, names.filter(QRegularExpression(".+")));
    EXPECT_EQ(back.ListTDTN[3].LIT, h1);
    // Removed again, H1 is back in its row.
    d.GridTracdoc.removeRows(3, 2);
    StakeRowsRemoved(d, 3, 2);
    EXPECT_EQ(d.ListTDTN[3].Ten, QStringLiteral("H1"));
    EXPECT_EQ(d.ListTDTN[3].LIT, h1);
    // A cleared row is a stake no more.
    for (int c = 1; c < d.GridTracdoc.columnCount(); ++c)
        if (!d.GridTracdoc.hasCheckBox(c, 4))
            d.GridTracdoc.setCell(c, 4, QString());
    StakeRowsChanged(d, 4, 4);
    EXPECT_TRUE(d.ListTDTN[4].Ten.isEmpty());
    EXPECT_DOUBLE_EQ(d.ListTDTN[4].lt, 0);
}

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a "Chèn dòng" above row `at` does: one undo step of the grid, then the page's hook.
void insertRowsAsTheCommand(ProfileDocument& d, int at, int count)
{
    {
        platform::GridModel::UndoGroup step(d.GridTracdoc);
        d.GridTracdoc.insertRows(at, count);
    }
    StakeRowsInserted(d, at, count);
}

void removeRowsAsTheCommand(ProfileDocument& d, int at, int count)
{
    {
        platform::GridModel::UndoGroup step(d.GridTracdoc);
        d.GridTracdoc.removeRows(at, count);
    }
    StakeRowsRemoved(d, at, count);
}
} // namespace

TEST(StakeModel, TheSaveWritesWhatTheGridShowsAndTellsOfRowsItCannotWrite)
{
    // Cells typed into an inserted row that no edit hook took into the
    // stake record are saved all the same; a row with a chainage and no
    // name is left out, keeps the document changed and is named.
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "route.dcfx");
    ProfileDocument d;
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(d, path, &f));
    d.settings.RadioGSLTN = 0;
    d.FileNameDCF = path;
    d.takeOwnFiles({path});
    const int tc1 = 6;
    ASSERT_EQ(d.GridTracdoc.cell(kColTen, tc1), QStringLiteral("TC1"));
    insertRowsAsTheCommand(d, tc1, 2);
    d.GridTracdoc.setCell(kColTen, tc1, QStringLiteral("C90"));
    d.GridTracdoc.setCell(kColLt, tc1, QStringLiteral("90"));
    d.GridTracdoc.setCell(kColH, tc1, QStringLiteral("11.50"));
    d.GridTracdoc.setCell(kColLt, tc1 + 1, QStringLiteral("95"));
    ASSERT_EQ(Save(d), SaveOutcome::Written);
    ProfileDocument back;
    ASSERT_TRUE(LoadFileTDTN(back, path, &f));
    ASSERT_GT(back.stakeCount(), tc1 + 1);
    EXPECT_EQ(back.ListTDTN[size_t(tc1)].Ten, QStringLiteral("C90"));
    EXPECT_DOUBLE_EQ(back.ListTDTN[size_t(tc1)].lt, 90);
    EXPECT_DOUBLE_EQ(back.ListTDTN[size_t(tc1)].Hi, 11.5);
    EXPECT_EQ(back.ListTDTN[size_t(tc1 + 1)].Ten, QStringLiteral("TC1"));
    EXPECT_TRUE(d.Modified);
    EXPECT_TRUE(UnwrittenRowsText(d, path).contains(QStringLiteral("Dòng %1 ").arg(tc1 + 1)));
    // named, the row is written and the document is saved
    d.GridTracdoc.setCell(kColTen, tc1 + 1, QStringLiteral("C95"));
    d.GridTracdoc.setCell(kColH, tc1 + 1, QStringLiteral("11.60"));
    WriteAs(d, path);
    EXPECT_FALSE(d.Modified);
    EXPECT_TRUE(UnwrittenRowsText(d, path).isEmpty());
    ASSERT_TRUE(LoadFileTDTN(back, path, &f));
    EXPECT_EQ(back.ListTDTN[size_t(tc1 + 1)].Ten, QStringLiteral("C95"));
}

TEST(StakeModel, UndoAndRedoOfRowInsertsAndDeletesKeepTheStakesTheSaveWrites)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "route.dcfx");
    const QString untouched = dir.filePath("untouched.dcfx");
    ProfileDocument d;
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(d, path, &f));
    SaveFileTDTN(d, untouched);
    const QByteArray want = bytesOf(untouched);
    // the undo of the grid tells the stakes, as the window's grids do
    d.GridTracdoc.setRowsReplayListener(
        [&d](int at, int count, bool inserted) { StakeRowsReplayed(d, at, count, inserted); });
    const QString saved = dir.filePath("saved.dcfx");
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"insert undone", [&] { insertRowsAsTheCommand(d, 3, 1); ASSERT_TRUE(d.GridTracdoc.undo()); }},
        {"delete of two stakes undone", [&] { removeRowsAsTheCommand(d, 3, 2); ASSERT_TRUE(d.GridTracdoc.undo()); }},
        {"delete undone and redone and undone",
         [&] {
             removeRowsAsTheCommand(d, 5, 1);
             ASSERT_TRUE(d.GridTracdoc.undo());
             ASSERT_TRUE(d.GridTracdoc.redo());
             ASSERT_TRUE(d.GridTracdoc.undo());
         }},
        {"insert and delete undone in turn",
         [&] {
             insertRowsAsTheCommand(d, 2, 1);
             removeRowsAsTheCommand(d, 4, 1);
             ASSERT_TRUE(d.GridTracdoc.undo());
             ASSERT_TRUE(d.GridTracdoc.undo());
         }},
    };
    for (const auto& c : cases) {
        c.edit();
        SaveFileTDTN(d, saved);
        EXPECT_EQ(QString::fromUtf8(bytesOf(saved)).toStdString(), QString::fromUtf8(want).toStdString()) << c.name;
    }
    // a redone insert is a new stake there: typed in, it is saved with no section of another's
    insertRowsAsTheCommand(d, 6, 1);
    ASSERT_TRUE(d.GridTracdoc.undo());
    ASSERT_TRUE(d.GridTracdoc.redo());
    d.GridTracdoc.setCell(kColTen, 6, QStringLiteral("C90"));
    d.GridTracdoc.setCell(kColLt, 6, QStringLiteral("90"));
    d.GridTracdoc.setCell(kColH, 6, QStringLiteral("11.50"));
    TakeGridRows(d);
    SaveFileTDTN(d, saved);
    ProfileDocument back;
    ASSERT_TRUE(LoadFileTDTN(back, saved, &f));
    ASSERT_GT(back.stakeCount(), 7);
    EXPECT_EQ(back.ListTDTN[6].Ten, QStringLiteral("C90"));
    EXPECT_FALSE(back.ListTDTN[6].CheckTN);
    EXPECT_EQ(back.ListTDTN[7].Ten, QStringLiteral("TC1"));
    EXPECT_EQ(back.ListTDTN[7].LIT, d.ListTDTN[7].LIT);
}

TEST(StakeModel, StakesMadeTogetherShareBlankSectionsUntilOneStoresItsOwn)
{
    ProfileDocument d;
    platform::GridModel& g = d.GridTracdoc;
    g.setRowCount(400);
    g.setCell(kColTen, 300, QStringLiteral("K3"));
    g.setCell(kColLt, 300, QStringLiteral("300"));
    StakeRowsChanged(d, 1, g.rowCount() - 1);
    ASSERT_EQ(d.stakeCount(), 400);
    EXPECT_EQ(d.ListTDTN[300].Ten, QStringLiteral("K3"));
    EXPECT_DOUBLE_EQ(d.ListTDTN[300].lt, 300);
    EXPECT_EQ(d.ListTDTN[300].Line.text(), RowText(g, 300));
    // Each new stake's sections read as the blank rows of its grid.
    const CellRow blank(d.TNTGrid.columnCount(), QString());
    for (int k : {20, 300, 399}) {
        const StoredRows& rows = d.ListTDTN[size_t(k)].LIT;
        ASSERT_EQ(rows.size(), d.TNTGrid.rowCount());
        EXPECT_EQ(rows[0], d.TNTGrid.rowCells(0));
        EXPECT_EQ(rows[3], blank);
    }
    // A row stored for one stake is its own; its neighbours stay blank, also on screen.
    StoreRow(d.ListTDTN[300].LIT, 2, {"2", "3.5", "10.20", "bờ"});
    StoreRow(d.ListTDTN[301].LIPC, 30, {"30", "1"});
    EXPECT_EQ(d.ListTDTN[299].LIT[2], blank);
    EXPECT_EQ(d.ListTDTN[301].LIT[2], blank);
    EXPECT_EQ(d.ListTDTN[300].LIPC.size(), d.TNPCGrid.rowCount());
    EXPECT_EQ(d.ListTDTN[301].LIPC.size(), 31);
    d.settings.RadioGSLTN = 0;
    ShowStake(d, 300);
    EXPECT_EQ(d.TNTGrid.cell(2, 2), QStringLiteral("10.20"));
    ShowStake(d, 301);
    EXPECT_TRUE(d.TNTGrid.cell(2, 2).isEmpty());
}

TEST(StakeModel, DrawingValuesAreTheStakesOwnAndAStakeReadAgainHasNone)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "route.dcfx");
    ProfileDocument d;
    ASSERT_GE(d.stakeCount(), 3);
    EXPECT_FALSE(d.ListTDTN[1].hasDrawing());
    EXPECT_EQ(std::as_const(d.ListTDTN[1]).drawing().Dh, 0);
    EXPECT_FALSE(d.ListTDTN[1].hasDrawing());
    d.ListTDTN[1].drawing().Dh = 12.5;
    d.ListTDTN[1].drawing().ds = {0, -3, 4};
    // A copy (the stakes an undo keeps) holds its own values.
    TTDTN copy = d.ListTDTN[1];
    copy.drawing().Dh = 7;
    copy.drawing().ds.push_back(9);
    EXPECT_EQ(d.ListTDTN[1].drawing().Dh, 12.5);
    EXPECT_EQ(d.ListTDTN[1].drawing().ds, (std::vector<double>{0, -3, 4}));
    EXPECT_EQ(copy.drawing().ds, (std::vector<double>{0, -3, 4, 9}));
    // A row edited keeps the lists and clears the positions, as before.
    d.GridTracdoc.setCell(kColTen, 1, QStringLiteral("K9"));
    StakeRowsChanged(d, 1, 1);
    EXPECT_EQ(d.ListTDTN[1].drawing().Dh, 0);
    EXPECT_EQ(d.ListTDTN[1].drawing().ds, (std::vector<double>{0, -3, 4}));
    // A file read over the stakes leaves none of them with drawing values.
    d.ListTDTN[2].drawing().Mss = 4;
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(d, path, &f));
    for (int k = 0; k < d.stakeCount(); ++k)
        EXPECT_FALSE(d.ListTDTN[size_t(k)].hasDrawing()) << k;
}

TEST(StakeModel, ARowMarkTellsARowChangedExactlyAsItsRowTextDoes)
{
    // Marks taken of random rows through random writes, each kept with the
    // RowText of its row then: a mark matches a row, or another mark, exactly
    // when the texts are equal. The writes reach the corners of the text:
    // cells holding line breaks (so a break may move between cells with the
    // text the same), empty cells stored at a row's end or not, short and
    // long rows, columns added and taken away.
    std::mt19937 rng(80);
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("a\nb"),
                             QStringLiteral("K12"), QStringLiteral("tên cọc dài hơn mười chín ký tự"), QStringLiteral("N")};
    platform::GridModel g(4, 6);
    struct Seen {
        RowMark mark;
        QString text;
    };
    std::vector<Seen> seen{{RowMark(), QString()}};
    int matched = 0, differed = 0;
    for (int step = 0; step < 4000; ++step) {
        const int r = int(rng() % 7) - 1; // -1 and 6: outside the grid
        const int c = int(rng() % 5);
        switch (rng() % 8) {
        case 0:
        case 1:
        case 2: g.setCell(c, r, texts[rng() % std::size(texts)]); break;
        case 3: {
            QStringList cells;
            for (int k = int(rng() % 6); k > 0; --k)
                cells.append(texts[rng() % std::size(texts)]);
            g.setRowCells(r, cells);
            break;
        }
        case 4: g.setColumnCount(2 + int(rng() % 4)); break;
        case 5: g.clear(); break;
        default: seen.push_back({RowMark::of(g, r), RowText(g, r)}); break;
        }
        if (seen.size() > 40)
            seen.erase(seen.begin() + 1);
        for (const Seen& s : seen) {
            ASSERT_EQ(s.mark.text(), s.text) << "step " << step;
            for (int row = -1; row <= g.rowCount(); ++row) {
                const bool same = s.text == RowText(g, row);
                ASSERT_EQ(s.mark.matches(g, row), same) << "step " << step << " row " << row;
                (same ? matched : differed) += 1;
            }
            ASSERT_EQ(s.mark == seen.back().mark, s.text == seen.back().text) << "step " << step;
        }
    }
    EXPECT_GT(matched, 1000);
    EXPECT_GT(differed, 1000);
    // The corner above: the same RowText from other cells and column counts.
    platform::GridModel a(13, 2), b(14, 2);
    a.setCell(0, 1, QStringLiteral("a\nb"));
    b.setCell(0, 1, QStringLiteral("a"));
    b.setCell(1, 1, QStringLiteral("b"));
    ASSERT_EQ(RowText(a, 1), RowText(b, 1));
    EXPECT_TRUE(RowMark::of(a, 1).matches(b, 1));
}

TEST(StakeModel, ARowMarkOfALongRowSharesTheGridsText)
{
    ProfileDocument d;
    platform::GridModel& g = d.GridTracdoc;
    g.setCell(kColTen, 1, QStringLiteral("K1 tên dài hơn một hàng ngắn"));
    GetNew(d, 1);
    const QStringView stored = g.storedRowView(1);
    EXPECT_EQ(QStringView(g.storedRowText(1)).utf16(), stored.utf16());
    EXPECT_TRUE(d.ListTDTN[1].Line.matches(g, 1));
    // A write gives the grid a text of its own; the mark keeps the old one.
    g.setCell(kColLt, 1, QStringLiteral("25"));
    EXPECT_FALSE(d.ListTDTN[1].Line.matches(g, 1));
    EXPECT_EQ(g.cell(kColTen, 1), QStringLiteral("K1 tên dài hơn một hàng ngắn"));
}

TEST(StakeModel, CurveAnglesOfTheTableReadByTheirDigits)
{
    using namespace packedcases;
    for (const Case& c : cases()) {
        QString fault;
        const double r = GetGocc(c.text, &fault);
        EXPECT_TRUE(fault.isEmpty()) << c.text.toStdString();
        EXPECT_NEAR(turnDifference(r, radians(c.degrees())), 0, kTolerance) << c.text.toStdString();
    }
}
