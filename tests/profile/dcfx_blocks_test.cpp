// The ".dcfx", ".dcx1"-".dcx6" and ".dpf" readers read their file in
// blocks: what they read is what a load of the whole file gives, line for
// line, whatever the file's breaks, bytes and size, and wherever a block
// ends.
#include "profile_fixture.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/profile_files.h"

#include "common/a_string_list.h"
#include "platform/core/errors.h"
#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace profile;
using namespace profile_test;

namespace {

constexpr qsizetype kBlock = 1 << 20;

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// `head` padded with section lines to `size` bytes, then `tail`.
QByteArray padded(const QByteArray& head, qsizetype size, const QByteArray& tail)
{
    QByteArray b = head;
    for (int i = 0; b.size() + 16 < size - tail.size(); ++i)
        b += "L\t" + QByteArray::number(1 + i % 50) + "\t10.25\r\n";
    while (b.size() < size - tail.size())
        b += ' ';
    return b + tail;
}

struct FileCase {
    const char* name;
    QByteArray bytes;
};

std::vector<FileCase> lineCases()
{
    const QByteArray pole = "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0";
    QByteArray nearEnd = padded(pole + "\r\n", kBlock - 1, "");
    std::vector<FileCase> c = {
        {"empty", ""},
        {"one break", "\n"},
        {"CR LF", pole + "\r\nL\t1\t2\r\nR\t3\t4\r\n"},
        {"LF", pole + "\nL\t1\t2\nR\t3\t4\n"},
        {"lone CR", pole + "\rL\t1\t2\rR\t3\t4\r"},
        {"mixed and empty lines", pole + "\r\r\n\n\rL\t1\t2\n\r\nR\t3\t4"},
        {"no last break", pole + "\r\nL\t1\t2"},
        {"last CR alone", pole + "\r\nL\t1\t2\r"},
        {"NUL and high bytes", pole + "\r\nL\t1\t2\t\x00\xff\xfe\x80 b\xe1\r\nR\0\t3\t4\r\n"},
        {"UTF-8", pole + "\r\nL\t1\t2\tb\xE1\xBB\x9D ru\xE1\xBB\x99ng\r\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + pole + "\r\nL\t1\t2\tb\xE1\xBB\x9D\r\n"},
        {"UTF-16 mark", QByteArray("\xFF\xFE", 2) + QByteArray("P\0O\0L\0E\0\t\0K\0\r\0\n\0", 18)},
        {"a line longer than a block", pole + "\r\nL\t1\t2\t" + QByteArray(3 * kBlock, 'x') + "\r\nR\t3\t4\r\n"},
        // a CR LF, a character and a CR alone on either side of a block's end
        {"CR LF across a block end", nearEnd + "\r\nL\t1\t2\r\n"},
        {"character across a block end", padded(pole + "\r\n", kBlock - 1, "") + "\xE1\xBB\x9D\r\nR\t3\t4"},
        {"CR alone at a block end", padded(pole + "\r\n", kBlock - 1, "") + "\rL\t5\t6\r"},
        {"high bytes across block ends", padded(pole + "\r\n", 2 * kBlock + 3, "\xE1\xBB\r\xff\n")},
        {"cut inside a block", padded(pole + "\r\n", kBlock + kBlock / 2, "").left(kBlock + kBlock / 2 - 5)},
    };
    return c;
}

TEST(DcfxBlocks, LinesAreThoseOfTheWholeFileLoad)
{
    for (const FileCase& c : lineCases()) {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.dcfx");
        put(path, c.bytes);
        aStringList whole;
        whole.LoadFromFile(path);
        ProfileDocument d;
        detail::BlockLines blocks;
        ASSERT_TRUE(blocks.open(d, path)) << c.name;
        EXPECT_EQ(d.encoding, whole.Encoding()) << c.name;
        for (bool last : {false, true}) {
            QStringList read;
            blocks.forEach([&](int i, QString& line) {
                EXPECT_EQ(i, read.size()) << c.name;
                read.append(line);
            }, last);
            EXPECT_EQ(blocks.count(), whole.Count()) << c.name;
            ASSERT_EQ(read.size(), whole.size()) << c.name;
            for (qsizetype i = 0; i < read.size(); ++i)
                ASSERT_EQ(read[i], whole[i]) << c.name << " line " << i;
        }
    }
    ProfileDocument d;
    detail::BlockLines none;
    EXPECT_FALSE(none.open(d, QDir::temp().filePath("no such folder/none.dcfx")));
}

// A pass over a file of many blocks holds its one block and the line that
// runs across a block's end, not the next block copied on after that line.
TEST(DcfxBlocks, APassHoldsItsBlockAndTheLineAcrossABlockEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dcfx");
    // lines of 13 bytes, so that a line runs across every block's end
    put(path, padded("POLE\tK1\t0\t10.5\r\n", 24 * kBlock, ""));
    ProfileDocument d;
    detail::BlockLines blocks;
    ASSERT_TRUE(blocks.open(d, path));
    int lines = 0;
    const double peak = test_support::peakBytesOf([&] { blocks.forEach([&](int, QString&) { ++lines; }, false); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_GT(lines, 1900000);
    EXPECT_LT(peak / double(kBlock), 1.6) << peak / 1048576 << " MB";
}

// What a read leaves in the document, and the faults it reported.
struct ReadResult {
    bool failed = false;
    QString failure;
    QStringList stakes;         // each stake's grid row, its cells joined
    QStringList rows;           // each stake's stored rows, left then right
    QStringList grids;          // the section grids' cells
    QStringList faults;
    QList<int> faultLines;
    QByteArray saved;
};

QString rowText(const platform::GridModel& g, int r)
{
    QStringList cells;
    for (int c = 0; c < g.columnCount(); ++c)
        cells.append(g.cell(c, r));
    return cells.join(QLatin1Char('|'));
}

// `layout` 0 reads a height document, 1 to 6 a measured one of that layout,
// kProfileTable a profile table.
constexpr int kProfileTable = -1;
ReadResult readAs(const QByteArray& bytes, const QString& folder, const QString& name, int layout = 0)
{
    ReadResult r;
    const QString path = QDir(folder).filePath(name);
    put(path, bytes);
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    ReadFaults f;
    try {
        if (layout == 0)
            LoadFileTDTN(*d, path, &f);
        else if (layout == kProfileTable)
            LoadFilePDF(*d, path, &f);
        else
            LoadFileDCXX(*d, path, layout, &f);
    } catch (const platform::Failure& e) {
        r.failed = true;
        r.failure = e.message();
        return r;
    }
    for (int q = 1; q < d->GridTracdoc.rowCount(); ++q) {
        r.stakes.append(rowText(d->GridTracdoc, q));
        if (size_t(q) >= d->ListTDTN.size())
            continue;
        const TTDTN& s = d->ListTDTN[size_t(q)];
        const StoredRows* sides[] = {layout == 0 ? &s.LIT : &s.LITC, layout == 0 ? &s.LIP : &s.LIPC};
        for (const StoredRows* rows : sides)
            for (qsizetype k = 1; k < rows->size(); ++k)
                r.rows.append(QString::number(q) + QLatin1Char(':') + CellRow((*rows)[k]).join(QLatin1Char('|')));
    }
    for (const platform::GridModel* g : {&d->TNTGrid, &d->TNPGrid, &d->TNTCGrid, &d->TNPCGrid, &d->GridBYTC})
        for (int k = 0; k < g->rowCount(); ++k)
            r.grids.append(rowText(*g, k));
    r.faults = f.messages;
    r.faultLines = f.lines;
    if (layout == 0) {
        const QString saved = QDir(folder).filePath(QStringLiteral("saved.dcfx"));
        SaveFileTDTN(*d, saved);
        r.saved = fileBytes(saved);
    } else if (layout == kProfileTable) {
        const QString saved = QDir(folder).filePath(QStringLiteral("saved.dpf"));
        SaveFileDPF(*d, saved);
        r.saved = fileBytes(saved);
        for (int q = 1; q < d->stakeCount(); ++q) {
            const TTDTN& s = d->ListTDTN[size_t(q)];
            r.rows.append(QStringLiteral("%1:%2|%3|%4|%5|%6|%7|%8").arg(q).arg(s.Ten).arg(s.lt, 0, 'g', 17).arg(s.Hi, 0, 'g', 17)
                              .arg(s.Gocc(), 0, 'g', 17).arg(s.BK(), 0, 'g', 17).arg(s.Desp).arg(s.Di()));
        }
        if (d->ListAddC)
            for (const TAddC& c : *d->ListAddC)
                r.rows.append(QStringLiteral("curve %1|%2|%3").arg(c.lt, 0, 'g', 17).arg(c.Gocc, 0, 'g', 17).arg(c.Di));
    } else {
        const QString saved = QDir(folder).filePath(QStringLiteral("saved.dcx%1").arg(layout));
        SaveFileDCXX(*d, saved, layout);
        r.saved = fileBytes(saved);
    }
    return r;
}

std::vector<FileCase> documentCases()
{
    const QByteArray pole = "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0";
    const QByteArray badPole = "POLE\tK9\t30\t11\t1806500\t250\t30\tD1\t0";
    const QByteArray badCurve = "T\tabc\t12";
    std::vector<FileCase> c;
    for (const FileCase& l : lineCases())
        c.push_back(l);
    // faults on the lines that end or start a block, and across one
    c.push_back({"faults at a block end", padded(pole + "\r\n", kBlock - badPole.size() - 2, badPole + "\r\n") + badCurve
                                              + "\r\nR\t3\t4\r\n" + badPole + "\r\nL\t1\t2\r\nKIEUKC\t1\r\n"});
    c.push_back({"a fault across a block end", padded(pole + "\r\n", kBlock - 7, "") + badPole + "\r\n" + badCurve + "\n"});
    c.push_back({"faults past a long line", pole + "\r\nL\t1\t2\t" + QByteArray(kBlock + 9, 'y') + "\r\n" + badCurve + "\r\n"
                                               + badPole + "\rR\t3\t4"});
    return c;
}

TEST(DcfxBlocks, ADocumentReadInBlocksIsTheOneReadWhole)
{
    // A ".DXF" name makes the lines' load read the file whole, under the
    // same rule of encodings for a file of these bytes.
    int withFaults = 0;
    for (const FileCase& c : documentCases()) {
        QTemporaryDir a, b;
        const ReadResult blocks = readAs(c.bytes, a.path(), QStringLiteral("x.dcfx"));
        const ReadResult whole = readAs(c.bytes, b.path(), QStringLiteral("x.dxf"));
        EXPECT_EQ(blocks.failed, whole.failed) << c.name;
        EXPECT_EQ(QString(blocks.failure).replace(QStringLiteral("x.dcfx"), QStringLiteral("x.dxf")), whole.failure) << c.name;
        EXPECT_EQ(blocks.stakes, whole.stakes) << c.name;
        EXPECT_EQ(blocks.rows, whole.rows) << c.name;
        EXPECT_EQ(blocks.grids, whole.grids) << c.name;
        EXPECT_EQ(blocks.faults, whole.faults) << c.name;
        EXPECT_EQ(blocks.faultLines, whole.faultLines) << c.name;
        EXPECT_EQ(blocks.saved, whole.saved) << c.name;
        withFaults += !blocks.faults.isEmpty();
        if (QByteArray(c.name).startsWith("fault")) {
            EXPECT_GE(blocks.faults.size(), 2) << c.name;
        }
    }
    EXPECT_GE(withFaults, 3);
}

} // namespace

// Measured lines of every layout's fields, with faults (an angle part past
// 60, a curve line that holds no number) at and across block ends; read in
// each layout (the big ones in the two of most fields), the cases of lines
// each in one.
std::vector<FileCase> measuredCases()
{
    const QByteArray pole = "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0";
    const QByteArray badPole = "POLE\tK9\t30\t11\t1806500\t250\t30\tD1\t0\tm\xC3\xB4 t\xE1\xBA\xA3";
    const QByteArray badCurve = "T\tabc\t12";
    const QByteArray points = "L\t2.5\t0.42\t90\t1.45\t1\r\nL\t4\t0.8\t85.5\t1.50\t0\tb\xE1\xBB\x9D\r\n"
                              "R\t3\t-0.25\t0\t1.45\t2\r\nR\t6.5\t1.1\t92\t1.45\t3\tx\r\n";
    std::vector<FileCase> c;
    c.push_back({"measured points", pole + "\r\n" + points + badPole + "\n" + points + "T\t12\t10\t30\t15\t200\t50\tD1\r\n"});
    c.push_back({"measured faults at a block end",
                 padded(pole + "\r\n" + points, kBlock - badPole.size() - 2, badPole + "\r\n") + badCurve + "\r\n" + points
                     + badPole + "\r" + points});
    c.push_back({"measured points across a block end", padded(pole + "\r\n", kBlock - 11, "") + points + badCurve});
    return c;
}

TEST(DcfxBlocks, AMeasuredDocumentReadInBlocksIsTheOneReadWhole)
{
    int withFaults = 0, withPoints = 0;
    std::vector<std::pair<FileCase, int>> reads;
    for (const FileCase& c : measuredCases())
        for (int layout = 1; layout <= 6; ++layout)
            if (c.bytes.size() < kBlock / 2 || layout == 3 || layout == 4)
                reads.push_back({c, layout});
    for (const FileCase& c : lineCases())
        reads.push_back({c, 1 + int(reads.size() % 6)});
    for (const auto& [c, layout] : reads) {
        {
            QTemporaryDir a, b;
            const QString name = QStringLiteral("x.dcx%1").arg(layout);
            const ReadResult blocks = readAs(c.bytes, a.path(), name, layout);
            const ReadResult whole = readAs(c.bytes, b.path(), QStringLiteral("x.dxf"), layout);
            const std::string what = std::string(c.name) + " layout " + std::to_string(layout);
            EXPECT_EQ(blocks.failed, whole.failed) << what;
            EXPECT_EQ(QString(blocks.failure).replace(name, QStringLiteral("x.dxf")), whole.failure) << what;
            EXPECT_EQ(blocks.stakes, whole.stakes) << what;
            EXPECT_EQ(blocks.rows, whole.rows) << what;
            EXPECT_EQ(blocks.grids, whole.grids) << what;
            EXPECT_EQ(blocks.faults, whole.faults) << what;
            EXPECT_EQ(blocks.faultLines, whole.faultLines) << what;
            EXPECT_EQ(blocks.saved, whole.saved) << what;
            withFaults += !blocks.faults.isEmpty();
            withPoints += !blocks.rows.isEmpty();
        }
    }
    EXPECT_GE(withFaults, 6 + 2 * 2);
    EXPECT_GE(withPoints, 6 + 2 * 2 + 10);
}

// Profile tables: where the stakes begin (a count line, an empty first line
// and a count, two lines of three fields, none of these), curves matched to
// stakes and kept apart, faults of the curves' angles, refusals (no stake, a
// height no ground has) at and across block ends.
std::vector<FileCase> profileTableCases()
{
    const QByteArray stakes = "K1\t0\t10.5\t0\r\nK2\t20\t10.7\t0.5\tc\xe1\xbb\x91ng tr\xc3\xb2n\t*\r\nK3\t40\t11\t0\r\n";
    const QByteArray curves = "3\r\nT\t20\t12\t30\t15\t200\t50\tD1\r\nP\t900\t10\t75\t0\t300\t0\t0\r\n"
                              "T\t40.004\t5\t59\t60\t150\t30\t0\r\n";
    const auto many = [](qsizetype size, const QByteArray& tail) {
        QByteArray b = "99999\r\n";
        // long descriptions: a block of few stakes
        for (int i = 0; b.size() + 400 < size - tail.size(); ++i)
            b += "K" + QByteArray::number(i) + "\t" + QByteArray::number(20 * i) + "\t10.25\t0\t" + QByteArray(360, 'm') + "\r\n";
        while (b.size() < size - tail.size())
            b += "\r\n";
        return b + tail;
    };
    std::vector<FileCase> c = {
        {"a count line first", "3\r\n" + stakes + curves},
        {"an empty line, then the count", "\r\n3\n" + stakes + curves},
        {"no count line", stakes + "x y\r\n" + curves},
        {"one stake line", "K1\t0\t10.5"},
        {"no stake", "1\r\n2\r\nx\r\n"},
        {"a height no ground has", "2\r\nK1\t0\t10.5\r\nP1\t1250000.5\t540000.25\t12\r\n"},
        {"lone CRs and no last break", "2\r" + QByteArray(stakes).replace("\r\n", "\r") + "1\rT\t20\t1\t2\t3\t4\t5\tD"},
        {"curves across a block end", many(kBlock - 9, curves)},
        {"a refused height across a block end", many(kBlock + 7, "K9\t5\t12000.5\r\n")},
        {"a first line longer than a block", QByteArray(3 * kBlock, 'x') + "\r\n" + stakes + curves},
        {"a count line past a block", many(2 * kBlock + 3, "2\r\nT\t40\t1\t61\t3\t4\t5\tD\r\nP\t60\t1\t2\t3\t4\t5\tE")},
    };
    return c;
}

TEST(DcfxBlocks, AProfileTableReadInBlocksIsTheOneReadWhole)
{
    int refused = 0, withFaults = 0, withCurves = 0;
    // (the big cases of lines, a stake a line, are the long ones here)
    std::vector<FileCase> cases = profileTableCases();
    for (const FileCase& l : lineCases())
        if (l.bytes.size() < kBlock / 2)
            cases.push_back(l);
    for (const FileCase& c : cases) {
        QTemporaryDir a, b;
        const ReadResult blocks = readAs(c.bytes, a.path(), QStringLiteral("x.dpf"), kProfileTable);
        const ReadResult whole = readAs(c.bytes, b.path(), QStringLiteral("x.dxf"), kProfileTable);
        EXPECT_EQ(blocks.failed, whole.failed) << c.name;
        EXPECT_EQ(QString(blocks.failure).replace(QStringLiteral("x.dpf"), QStringLiteral("x.dxf")), whole.failure) << c.name;
        EXPECT_EQ(blocks.stakes, whole.stakes) << c.name;
        EXPECT_EQ(blocks.rows, whole.rows) << c.name;
        EXPECT_EQ(blocks.grids, whole.grids) << c.name;
        EXPECT_EQ(blocks.faults, whole.faults) << c.name;
        EXPECT_EQ(blocks.faultLines, whole.faultLines) << c.name;
        EXPECT_EQ(blocks.saved, whole.saved) << c.name;
        refused += blocks.failed;
        withFaults += !blocks.faults.isEmpty();
        withCurves += blocks.rows.filter(QStringLiteral("curve ")).size() > 0;
    }
    EXPECT_GE(refused, 3);
    EXPECT_GE(withFaults, 3);
    EXPECT_GE(withCurves, 3);
}
