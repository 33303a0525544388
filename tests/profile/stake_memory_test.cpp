// The page's readers of many stakes hold a small multiple of their file: a
// profile table, a height document and a measured document of many short
// stakes, and one stake of many section points, each generated, read whole
// and its peak memory set against the file's bytes.
#include "profile/editor/file_lines.h"
#include "profile/editor/foreign_files.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/profile_files.h"

#include "platform/core/encoding.h"

#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <malloc.h>
#include <thread>

using namespace profile;

namespace {

QByteArray repeated(const QByteArray& head, int n, const std::function<QByteArray(int)>& item, const QByteArray& tail)
{
    QByteArray b = head;
    for (int i = 0; i < n; ++i)
        b += item(i);
    return b + tail;
}

const QByteArray kEnd = "KIEUKC\t0\r\n";

struct MemoryCase {
    const char* name;
    QByteArray bytes;
    std::function<bool(ProfileDocument&, const QString&, ReadFaults*)> read;
    double multiple; // the peak's bound, in bytes of the file
};

std::vector<MemoryCase> memoryCases()
{
    const int n = 40000;
    const auto pole = [](int i) {
        return "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i) + "\t10.5\t1800000\t0\t0\tNO\t0\r\n";
    };
    return {
        {"profile table of many stakes",
         repeated(QByteArray::number(n) + "\r\n", n, [](int i) {
             return "K" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i) + '\t'
                  + QByteArray::number(10 + double(i % 1000) * 0.01, 'f', 2) + "\t0\r\n";
         }, kEnd),
         LoadFilePDF, 20},
        {"height document of four-point stakes",
         repeated({}, n, [&](int i) { return pole(i) + "L\t5\t10.4\r\nL\t10\t10.2\r\nR\t5\t10.6\r\nR\t10\t10.8\r\n"; }, kEnd),
         LoadFileTDTN, 11},
        {"height document of shifted two-point stakes",
         repeated({}, n, [](int i) {
             return "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i)
                  + "\t10.5\t1800000\t0\t0\tNO\t0.5\r\nL\t5\t10.4\r\nR\t5\t10.6\r\n";
         }, kEnd),
         // 14.3; the section state held beside a shift once made it 15.6
         LoadFileTDTN, 15},
        {"measured document of four-point stakes",
         repeated({}, n, [&](int i) {
             return pole(i) + "L\t5\t0.42\t88.5\t1.45\t0\r\nL\t10\t0.81\t91\t1.45\t1\r\n"
                              "R\t5\t-0.2\t90\t1.45\t0\r\nR\t10\t-0.6\t92.25\t1.45\t2\r\n";
         }, {}),
         [](ProfileDocument& d, const QString& f, ReadFaults* faults) { return LoadFileDCXX(d, f, 3, faults); }, 8.3},
        {"height document of one stake of many points",
         repeated("POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\r\n", 4 * n, [](int i) {
             return QByteArray(i % 2 ? "R\t" : "L\t") + QByteArray::number(0.25 + double(i % 40) * 0.5, 'f', 2) + '\t'
                  + QByteArray::number(10 + double(i % 1000) * 0.01, 'f', 2) + "\r\n";
         }, kEnd),
         // 4.6 to 5.7 from run to run (the allocator's state); such a stake once held 46 times its file
         LoadFileTDTN, 6.5},
    };
}

TEST(StakeMemory, AReadHoldsASmallMultipleOfItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const MemoryCase& c : memoryCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("big"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        {
            ProfileDocument d;
            ReadFaults faults;
            ASSERT_TRUE(c.read(d, path, &faults));
            ASSERT_GT(d.stakeCount(), 1);
            const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(c.bytes.size());
            EXPECT_LE(multiple, c.multiple) << "peak " << multiple << " times the file's " << c.bytes.size() << " bytes";
        }
    }
}

// The companion curve file read when a document has no curve line: its
// curves among floods of empty and one-word lines and one line of a million
// fields hold little more than its text, and read as they do alone.
TEST(StakeMemory, ACompanionCurveFileFloodedWithLinesHoldsLittleMoreThanItsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray curves = "T\t120.5\t1\t25\t30.5\t300\t50\tD1\r\nP\t420\t2 10 0\t500\t0\r\n";
    QByteArray longLine = "T\t900\t3\t0\t0\t250\t40\tD3";
    for (int i = 0; i < 1000000; ++i)
        longLine += "\t7";
    const QByteArray flood = QByteArray("\r\n").repeated(400000) + QByteArray("T\r\n").repeated(400000);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"empty and one-word lines", flood + curves + flood}, Case{"a line of many fields", curves + longLine + "\r\n"}}) {
        SCOPED_TRACE(c.name);
        const QString document = dir.filePath(QStringLiteral("route.dcfx"));
        {
            QFile f(dir.filePath(QStringLiteral("route.AddC")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        ProfileDocument d;
        ReadFaults faults;
        detail::readCompanionCurves(d, document, false, false, false, &faults);
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(c.bytes.size());
        const bool flooded = c.bytes.startsWith("\r\n");
        // The flood 0.7 (read in blocks, its text never held whole; held so
        // it cost 2.3), the long line 4.1 (the line, its first fields).
        EXPECT_LE(multiple, flooded ? 1.5 : 6) << "peak " << multiple << " times the file's " << c.bytes.size() << " bytes";
        ASSERT_TRUE(d.ListAddC);
        ASSERT_EQ(d.ListAddC->size(), flooded ? 2u : 3u);
        EXPECT_EQ(d.ListAddC->at(1).lt, 420);
        EXPECT_EQ(d.ListAddC->at(1).BK, 500);
        EXPECT_EQ(d.GridBYTC.rowCells(1), (QStringList{"1", "T", "120.5", "1", "25", "30.5", "300", "50", "D1"}));
        EXPECT_EQ(d.GridBYTC.rowCells(2), (QStringList{"2", "P", "420", "2", "10", "0", "500", "0", ""}));
        if (!flooded) {
            EXPECT_EQ(d.GridBYTC.rowCells(3), (QStringList{"3", "T", "900", "3", "0", "0", "250", "40", "D3"}));
        }
        EXPECT_TRUE(faults.empty());
    }
}

// Writes a read's profile table and its file, each whole.
bool WriteProfileAndFile(const QString& profilePath, const QByteArray& profile, const QString& path, const QByteArray& bytes)
{
    for (const auto& [file, text] : {std::pair{profilePath, profile}, std::pair{path, bytes}}) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            return false;
    }
    return true;
}

} // namespace

// The older section files (".dc1".."dc6" and ".dcf") flooded with empty
// lines, and with names no stake has: each read holds a small multiple of
// its file, every unknown name's line is still marked, and the first
// faults are shown by their messages, the rest counted in one.
TEST(StakeMemory, OlderSectionFilesFloodedWithEmptyLinesAndUnknownNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray profile = "3\r\nK1\t0.000\t10.000\t0.000\t\r\nK2\t20.000\t11.000\t0.000\t\r\nK3\t40.000\t12.000\t0.000\t\r\n0\r\n";
    const int names = 300000;
    QByteArray unknown;
    for (int i = 0; i < names; ++i)
        unknown += "X" + QByteArray::number(i) + "\r\n";
    const QByteArray empty = QByteArray("\r\n").repeated(800000);
    struct Case {
        const char* name;
        const char* extension;
        QByteArray bytes;
        int unknownNames;
    };
    const Case cases[] = {
        {"measured layout 3, empty lines", "dc3", "K1\r\n1.5\r\n2\t1.2\t90\r\n" + empty, 0},
        {"measured layout 1, unknown names", "dc1", "K1\r\n2\t0.1\r\n3\t0.2\r\n" + unknown, names},
        {"height table, empty lines", "dcf", "K1\r\n5\t10.4\r\n6\t10.5\r\n" + empty, 0},
        {"height table, unknown names", "dcf", "K1\r\n5\t10.4\r\n6\t10.5\r\n" + unknown, names},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("flood.") + QLatin1String(c.extension));
        ASSERT_TRUE(WriteProfileAndFile(dir.filePath(QStringLiteral("flood.dpf")), profile, path, c.bytes));
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ReadFaults faults;
        const bool dcf = QLatin1String(c.extension) == QLatin1String("dcf");
        if (dcf) {
            ASSERT_TRUE(LoadFilePDF(*d, dir.filePath(QStringLiteral("flood.dpf")), &faults));
            ASSERT_TRUE(LoadFileDCF(*d, path, &faults));
        } else {
            ASSERT_TRUE(LoadFileDCX(*d, path, &faults));
        }
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(c.bytes.size());
        EXPECT_LE(multiple, 6) << "peak " << multiple << " times the file's " << c.bytes.size() << " bytes";
        EXPECT_TRUE(d->ListTDTN[1].CheckTN);
        const StoredRows& rows = dcf ? d->ListTDTN[1].LIT : d->ListTDTN[1].LITC;
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows.cell(1, 1), dcf ? "5" : "2");
        EXPECT_EQ(faults.count, c.unknownNames);
        ASSERT_EQ(faults.lines.size(), c.unknownNames);
        if (c.unknownNames == 0) {
            EXPECT_TRUE(faults.empty());
            continue;
        }
        EXPECT_EQ(faults.lines.front(), 3);
        EXPECT_EQ(faults.lastLine, c.unknownNames + 3);
        ASSERT_EQ(faults.messages.size(), ReadFaults::kShownMessages + 1);
        EXPECT_EQ(faults.messages.front(), "* Tên cọc trắc ngang X0, không có trong trắc dọc hoặc sai tên (K2) ; dòng: 4");
        EXPECT_EQ(faults.messages.back(), ReadFaults::unshownText(c.unknownNames - ReadFaults::kShownMessages));
        EXPECT_EQ(faults.IdEr, dcf ? 72 : 71);
    }
}

// The readers' field lists of a line of many fields make only the fields
// they read: the first ones as OwnFields (CurveFields) gives them, and the
// rest joined as it joins them.
TEST(StakeMemory, ALineSplitUpToItsReadFieldsReadsAsAllItsFields)
{
    const QString lines[] = {
        "", "   ", "K1", "K1\t", "K1\t\t", "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\tbờ ruộng\t*",
        "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\ta\tb\t\tc\t \t\t", "L\t\t5\t10.4\tbờ\t\tx", "a b c d e f g h i j k l m n",
        "a, b;c  d e f g h i j", "T\t120.5\t1 25 30.5\t300\t50\tD1\t\t\tq", "T 120.5 1 25 30.5 300 50 D1 x y", "\t\t\t",
        "1\t2\t3\t4\t5\t6\t7\t8\t9\t10", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11",
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        for (int k : {3, 4, 8, 10}) {
            const QStringList all = OwnFields(line), some = OwnFieldsUpTo(line, k);
            EXPECT_EQ(some.size(), std::min(all.size(), qsizetype(k) + 1)) << k;
            for (int from = 0; from < k && from < all.size(); ++from)
                EXPECT_EQ(some.mid(from).join('\t'), all.mid(from).join('\t')) << k << " " << from;
        }
        // a curve reads its first eight fields
        const QStringList curve = CurveFields(line), some = CurveFieldsUpTo(line, kReadFields);
        EXPECT_EQ(some.mid(0, 8), curve.mid(0, 8));
        EXPECT_EQ(std::min<qsizetype>(some.size(), 9), std::min<qsizetype>(curve.size(), 9));
    }
}

// A line of two hundred thousand fields in each reader of the section
// files holds little more than its text: its fields past the read ones are
// never made one by one.
TEST(StakeMemory, ALineOfManyFieldsHoldsLittleMoreThanItsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray tabbed = "2\t0.1", blanks = "2 0.1";
    for (int i = 0; i < 200000; ++i) {
        tabbed += "\t7.5";
        blanks += " 7.5";
    }
    const QByteArray profile = "3\r\nK1\t0.000\t10.000\t0.000\t\r\nK2\t20.000\t11.000\t0.000\t\r\nK3\t40.000\t12.000\t0.000\t\r\n0\r\n";
    struct Case {
        const char* name;
        const char* extension;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"measured layout 1, tabs", "dc1", "K1\r\n" + tabbed + "\r\n"},
        {"measured layout 3, blanks", "dc3", "K1\r\n1.5\r\n" + blanks + "\r\n"},
        {"height table, tabs", "dcf", "K1\r\n" + tabbed + "\r\n3\t0.2\r\n"},
        {"height document, blanks", "dcfx", "POLE K1 0 10.5\r\nL " + blanks + "\r\n"},
        {"measured document, tabs", "dcx3", "POLE\tK1\t0\t10.5\r\nL\t" + tabbed + "\r\n"},
        {"profile table, blanks", "dpf", "K1 " + blanks + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("long.") + QLatin1String(c.extension));
        ASSERT_TRUE(WriteProfileAndFile(dir.filePath(QStringLiteral("long.dpf")), profile, path, c.bytes));
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ReadFaults faults;
        const QString ext = QLatin1String(c.extension);
        if (ext == "dcf") {
            ASSERT_TRUE(LoadFilePDF(*d, dir.filePath(QStringLiteral("long.dpf")), &faults));
            ASSERT_TRUE(LoadFileDCF(*d, path, &faults));
        } else if (ext == "dcfx") {
            ASSERT_TRUE(LoadFileTDTN(*d, path, &faults));
        } else if (ext == "dcx3") {
            ASSERT_TRUE(LoadFileDCXX(*d, path, 3, &faults));
        } else if (ext == "dpf") {
            ASSERT_TRUE(LoadFilePDF(*d, path, &faults));
        } else {
            ASSERT_TRUE(LoadFileDCX(*d, path, &faults));
        }
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(c.bytes.size());
        // 9.5 to 13.5 (the text, the line, its description in the grid and
        // the stake, and the row made of them); such a line once held 25 to 39
        EXPECT_LE(multiple, 16) << "peak " << multiple << " times the file's " << c.bytes.size() << " bytes";
        EXPECT_EQ(d->GridTracdoc.cell(kColTen, 1), "K1");
    }
}

// Saving a document of many short stakes holds the bytes it writes once,
// block by block, not a string for each line nor the text beside its bytes:
// the peak of each writer of the section documents set against the bytes it
// wrote; and a stake of one description of a million words the same.
TEST(StakeMemory, ASaveOfManyStakesHoldsItsTextAndItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int n = 40000;
    const QByteArray heights = repeated({}, n, [](int i) {
        return "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i)
             + "\t10.5\t1800000\t0\t0\tNO\t0\r\nL\t5\t10.4\r\nL\t10\t10.2\tbờ\r\nR\t5\t10.6\r\n";
    }, kEnd);
    const QByteArray measured = repeated({}, n, [](int i) {
        return "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i)
             + "\t10.5\t1800000\t0\t0\tNO\t0\r\nL\t5\t0.42\t88.5\t1.45\t0\r\nR\t10\t-0.6\t92.25\t1.45\t2\tbờ\r\n";
    }, {});
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<bool(ProfileDocument&, const QString&)> read;
        std::function<QString(ProfileDocument&, const QString&)> save; // the file written
    };
    QByteArray described = "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\tcống";
    for (int i = 0; i < 400000; ++i)
        described += " đá" + QByteArray::number(i % 10);
    described += "\r\nL\t5\t0.42\t88.5\t1.45\t0\r\n";
    const Case cases[] = {
        {"height document", heights, [](ProfileDocument& d, const QString& f) { return LoadFileTDTN(d, f, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileTDTN(d, f + ".dcfx"); return f + ".dcfx"; }},
        {"measured document", measured, [](ProfileDocument& d, const QString& f) { return LoadFileDCXX(d, f, 3, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileDCXX(d, f, 3); return f + ".dcx3"; }},
        {"measured 3.22 document", measured, [](ProfileDocument& d, const QString& f) { return LoadFileDCXX(d, f, 3, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileDCX(d, f, 3); return f + ".dc3"; }},
        {"NOVA section file", heights, [](ProfileDocument& d, const QString& f) { return LoadFileTDTN(d, f, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveToFileNTD(d, f + ".ntd", 2); return f + ".ntd"; }},
        {"measured document of a long description", described,
         [](ProfileDocument& d, const QString& f) { return LoadFileDCXX(d, f, 3, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileDCXX(d, f, 3); return f + ".dcx3"; }},
        // (the pair's listing, the larger of its two files)
        {"extended SoftDesk pair", heights, [](ProfileDocument& d, const QString& f) { return LoadFileTDTN(d, f, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveToFileSDMR(d, f + "_S.dpf", f + "_S.prn"); return f + "_S.prn"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("many"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ASSERT_TRUE(c.read(*d, path));
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        const QString written = c.save(*d, dir.filePath(QStringLiteral("again")));
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(QFileInfo(written).size());
        // 1.0 to 1.06 (the bytes); the text held beside its bytes once cost
        // 3.0 to 3.1 (the long description 2.7 to 4.0), a list of the lines
        // 6.4 to 10.7 (the SoftDesk pair's two lists and texts 9.4)
        EXPECT_LE(multiple, 2) << "peak " << multiple << " times the " << QFileInfo(written).size() << " bytes written";
    }
}

// The faults of a read past the shown ones are counted in one closing
// message, which stays the last one when a reader names a sheet among the
// messages or clears them.
TEST(StakeMemory, FaultsPastTheShownOnesAreCountedInOneMessage)
{
    ReadFaults f;
    for (int i = 0; i < ReadFaults::kShownMessages + 5; ++i)
        f.add(QStringLiteral("* lỗi %1").arg(i), i);
    ASSERT_EQ(f.messages.size(), ReadFaults::kShownMessages + 1);
    EXPECT_EQ(f.messages[ReadFaults::kShownMessages - 1], QStringLiteral("* lỗi %1").arg(ReadFaults::kShownMessages - 1));
    EXPECT_EQ(f.messages.back(), ReadFaults::unshownText(5));
    EXPECT_EQ(f.count, ReadFaults::kShownMessages + 5);
    EXPECT_EQ(f.lines.size(), ReadFaults::kShownMessages + 5);
    EXPECT_EQ(f.lastLine, ReadFaults::kShownMessages + 5);
    // a sheet's heading put among them
    f.messages.insert(10, QStringLiteral("Trang tính \"1\":"));
    f.add(QStringLiteral("* lỗi"), -1);
    EXPECT_EQ(f.messages.size(), ReadFaults::kShownMessages + 2);
    EXPECT_EQ(f.messages.back(), ReadFaults::unshownText(6));
    EXPECT_EQ(f.lastLine, ReadFaults::kShownMessages + 5);
    // the messages cleared: shown again from the first
    f.messages.clear();
    f.add(QStringLiteral("* lỗi mới"), 3);
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("* lỗi mới")});
    // a full list with a heading in it: the next fault is counted, no message lost
    ReadFaults g;
    for (int i = 0; i < ReadFaults::kShownMessages; ++i)
        g.add(QStringLiteral("* lỗi %1").arg(i), i);
    g.messages.insert(0, QStringLiteral("Trang tính \"1\":"));
    g.add(QStringLiteral("* lỗi cuối"), 7);
    ASSERT_EQ(g.messages.size(), ReadFaults::kShownMessages + 2);
    EXPECT_EQ(g.messages[ReadFaults::kShownMessages], QStringLiteral("* lỗi %1").arg(ReadFaults::kShownMessages - 1));
    EXPECT_EQ(g.messages.back(), ReadFaults::unshownText(1));
}

// The written lines save the very bytes of the whole text encoded at once:
// in UTF-8 with and without a mark, in the code page, in UTF-8 with a mark
// when the code page cannot hold a letter, and in UTF-16; with lines longer
// than a block of Vietnamese letters, a line of a head and a long tail, and a
// lone half of a surrogate pair (held then as text).
TEST(WrittenLinesSave, WritesTheBytesOfTheWholeText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using platform::TextEncoding;
    QString longViet;
    for (int i = 0; i < 30000; ++i)
        longViet += QStringLiteral("cống tròn ") + QString::number(i % 7);
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    // pairs across the places a long line is encoded apart
    QString pairs;
    for (int i = 0; i < 5; ++i)
        pairs += QString(16383, QChar(u'ô')) + QStringLiteral("𝄞");
    struct Case {
        const char* name;
        QStringList lines;
        QString head, tail; // a line added as two parts after the lines, when a head is given
    };
    const Case cases[] = {
        {"short lines", {"POLE\tK1\t0", "L\t5\tbờ", ""}, {}, {}},
        {"long lines", {"K1", longViet, longViet + QStringLiteral("đ"), "K2"}, {}, {}},
        {"a head and a long tail", {"K1"}, "POLE\tK2\t", longViet},
        {"a letter no code page holds", {"K1", longViet, QStringLiteral("€ ✓ 𝄞")}, "POLE\t", longViet},
        {"a lone half of a pair", {"K1", longViet, lone, "K3"}, "POLE\t", longViet},
        {"pairs in a long line", {"K1", pairs, "K2"}, "POLE\t", pairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail::WrittenLines lines;
        QString whole;
        for (const QString& l : c.lines) {
            lines.Add(l);
            whole += l + QStringLiteral("\r\n");
        }
        if (!c.head.isEmpty()) {
            lines.Add(QStringView(c.head), QStringView(c.tail));
            whole += c.head + c.tail + QStringLiteral("\r\n");
        }
        for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Legacy, TextEncoding::Utf16LE}) {
            SCOPED_TRACE(int(e));
            const QString path = dir.filePath(QStringLiteral("lines.txt"));
            lines.save(e, path);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == platform::encodeForWrite(whole, e));
        }
    }
}

// A description names a culvert by its first two words, however long it is.
TEST(StakeMemory, ALongDescriptionNamesACulvertByItsFirstTwoWords)
{
    const QString words = QStringLiteral(" đá").repeated(2000);
    const struct {
        QString text;
        bool culvert;
    } cases[] = {
        {QStringLiteral("CONG TRON") + words, true},
        {QStringLiteral("  cong\thop") + words, true},
        {QStringLiteral("CONG") + QString(600, QLatin1Char(' ')) + QStringLiteral("BAN"), true},
        {QStringLiteral("CONG") + QString(600, QLatin1Char(' ')) + QStringLiteral("BAN") + words, true},
        {QStringLiteral("CONGX TRON") + words, false},
        {QStringLiteral("CONG TRONG") + words, false},
        {QStringLiteral("x CONG TRON") + words, false},
        {QStringLiteral("CONG") + words, false},
        {QStringLiteral("đá") + words + QStringLiteral(" 5%"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescriptionMeansCulvert(c.text), c.culvert) << c.text.left(40).toStdString();
}

// A file of one line of a million fields, read and written again, holds a
// small multiple of its bytes: the stake's description (or its point's) is
// made once from the fields, the line let go once read, only the fields a
// reader reads made, and the save writes its bytes block by block.
TEST(StakeMemory, AFileOfOneLongLineIsReadAndWrittenInASmallMultipleOfItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto longLine = [](const QByteArray& unit) {
        QByteArray b;
        while (b.size() < (1 << 21))
            b += unit + ' ';
        return b + '\n';
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* file;
        std::function<void(ProfileDocument&, const QString&)> readAndWrite;
        double multiple;
    };
    const Case cases[] = {
        {"measured document", longLine("POLE\tK1\t0\t10\t1800000\t0\t0\tNO\t0"), "long.dcx3",
         [](ProfileDocument& d, const QString& f) {
             ASSERT_TRUE(LoadFileDCXX(d, f, 3, nullptr));
             SaveFileDCXX(d, f + ".again", 3);
         }, 10}, // 7.5 (the grid's row, the stake's description, the bytes written); once 14.4
        {"height document", longLine("POLE\tK 2\t20\t11\t1503020\t300\t50\tD1\t0.5\truộng *"), "long.dcfx",
         [](ProfileDocument& d, const QString& f) {
             ASSERT_TRUE(LoadFileTDTN(d, f, nullptr));
             SaveFileTDTN(d, f + ".again.dcfx");
         }, 11}, // 7.1 to 9.2; once 12.8
        {"3.22 profile table", longLine("T\t650.000\t30\t15\t20.000\t300.000\t50.000\tD7"), "long.dpf",
         [](ProfileDocument& d, const QString& f) {
             ASSERT_TRUE(LoadFileTDTNDCF_OLD(d, f, nullptr));
             SaveFileDPF(d, f + ".again.dpf");
         }, 10}, // 7.3; once 14.0
        {"NOVA section file", longLine("POLE\tTD3\t150.00000\t10.50000\t0.00000\t300.00000\t2.626817486988"), "long.ntd",
         [](ProfileDocument& d, const QString& f) {
             ASSERT_TRUE(LoadFileNTD(d, f, nullptr));
             SaveToFileNTD(d, f + ".again", 1);
         }, 8.5}, // 6.0 (the line, its first fields); once 10.5
        {"measured 3.22 document", longLine("12 1.5 85.3 taluy / 1.45"), "long.dc1",
         [&](ProfileDocument& d, const QString& f) {
             QFile profile(dir.filePath("long.dpf"));
             ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Truncate));
             profile.write("3\r\nK1\t0.000\t10.000\t0.000\t\r\nK2\t20.000\t11.000\t0.000\t\r\nK3\t40.000\t12.000\t0.000\t\r\n0\r\n");
             profile.close();
             ASSERT_TRUE(LoadFileDCX(d, f, nullptr));
         }, 10}, // 8.0 (the text, the point's remark, its row); once 11.9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        c.readAndWrite(*d, path);
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(c.bytes.size());
        EXPECT_LE(multiple, c.multiple) << "peak " << multiple << " times the file's " << c.bytes.size() << " bytes";
    }
}

// The most the heap held above what it held at the start while run() ran:
// what a read holds at once, whatever the allocator keeps resident of what
// it let go.
template <typename Run>
double heapPeakOf(Run&& run)
{
    return test_support::heapUseOf(std::forward<Run>(run)).peak;
}

// A SoftDesk listing of many sections with an alignment report as large
// beside it: the listing's text is let go before the report is read whole.
TEST(StakeMemory, ASoftDeskListingIsLetGoBeforeItsAlignmentReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int n = 20000;
    const QByteArray listing = repeated("Project: road\r\n\r\nStation       Offset     Elevation      Description\r\n"
                                        "\r\n\r\n\r\n\r\n\r\n\r\n",
                                        n, [](int i) {
                                            return QByteArray::number(i / 50) + '+' + QByteArray::number(i % 50 * 20) + ".00\r\n"
                                                 + "Existing ground\r\n-5.000 10.10 bờ\r\n0.000 10.00\r\n3.000 10.20\r\n";
                                        }, {});
    const QByteArray report = repeated("HORIZONTAL ALIGNMENT REPORT\r\nPI 0+000.00 1000.000 2000.000\r\n", n, [](int i) {
        return "  Station " + QByteArray::number(i) + "+000.00 point of the alignment\r\n";
    }, "PI 1+000.00 1000.000 3000.000\r\n");
    const QString path = dir.filePath(QStringLiteral("road.prn"));
    for (const auto& [file, bytes] : {std::pair{path, listing}, std::pair{dir.filePath(QStringLiteral("road.con")), report}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    ConfirmDTSSDK(TDTSSDKValues{});
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    ReadFaults faults;
    const double multiple =
        heapPeakOf([&] { ASSERT_TRUE(LoadFileSoftDesk(*d, path, &faults)); }) / double(listing.size() + report.size());
    EXPECT_EQ(d->stakeCount(), n + 1);
    // 6.4; 7.7 to 7.8 while the listing's text was held through the
    // report's read
    EXPECT_LE(multiple, 7.2) << "peak " << multiple << " times the files' " << listing.size() + report.size() << " bytes";
}

// A stake with a shift and nothing else of what few stakes hold keeps the
// two values behind its pointer, not room for the rest too: the heap bytes
// of many such stakes.
TEST(StakeMemory, AShiftedStakeHoldsLittleBesideItsRecord)
{
    const int n = 20000;
    std::vector<TTDTN> stakes(n);
    malloc_trim(0);
    const double before = test_support::heapHeld();
    for (TTDTN& s : stakes)
        s.setOff(-3.5);
    const double each = (test_support::heapHeld() - before) / n;
    // 32 (the allocator's least block); 48 while the block had room for
    // the three pointers too
    EXPECT_LE(each, 40);
    for (const TTDTN& s : stakes) {
        ASSERT_EQ(s.Off(), -3.5);
        ASSERT_EQ(s.dHH(), 0);
        ASSERT_FALSE(s.hasDrawing());
        ASSERT_FALSE(s.hasSection());
    }
    // the rest made when written, kept when the shift goes and copied with
    // the stake
    TTDTN& s = stakes[0];
    s.section().RowT = 4;
    s.divergent().HPk = 2;
    EXPECT_TRUE(s.hasSection());
    EXPECT_EQ(std::as_const(s).section().RowT, 4);
    s.setOff(0);
    EXPECT_EQ(std::as_const(s).divergent().HPk, 2);
    s.dropSection();
    EXPECT_FALSE(s.hasSection());
    EXPECT_EQ(std::as_const(s).divergent().HPk, 2);
    s.setdHH(0.25);
    const TTDTN copy = s;
    EXPECT_EQ(copy.dHH(), 0.25);
    EXPECT_EQ(copy.divergent().HPk, 2);
}

// A stake off the curves (its vertex angle a straight's, no radius,
// transition or vertex name) keeps no room for a curve's values: the heap
// bytes of many new stakes.
TEST(StakeMemory, AStakeOffTheCurvesHoldsNoRoomForACurve)
{
    const int n = 20000;
    ProfileDocument d;
    AddNewStakes(d, 1); // the section grids cleared first
    malloc_trim(0);
    // the list's block is one of its own, outside the heap's arena
    const auto held = [] { return test_support::heapHeld(); };
    const double before = held();
    AddNewStakes(d, n);
    const double each = (held() - before) / n;
    // 184; 208 while every stake held the curve's values
    EXPECT_LE(each, 196);
    EXPECT_EQ(d.ListTDTN.back().Gocc(), M_PI);
}

// The curve's values read as set whichever were set first, through copies,
// and a stake that goes back to a straight gives its block up.
TEST(StakeMemory, ACurveStakeKeepsItsValuesAndAStraightGivesItsBlockUp)
{
    TTDTN s;
    EXPECT_EQ(s.Gocc(), 0);
    s.setGocc(M_PI);
    EXPECT_FALSE(s.hasCurve());
    EXPECT_EQ(s.Gocc(), M_PI);
    // a radius first: the angle the stake read stays
    s.setBK(300);
    EXPECT_TRUE(s.hasCurve());
    EXPECT_EQ(s.Gocc(), M_PI);
    s.setLN(50);
    s.setDi(QStringLiteral("Đ1"));
    s.setGocc(2.6);
    TTDTN copy = s;
    EXPECT_EQ(copy.Gocc(), 2.6);
    EXPECT_EQ(copy.BK(), 300);
    EXPECT_EQ(copy.LN(), 50);
    EXPECT_EQ(copy.Di(), QStringLiteral("Đ1"));
    // a value other than a plain 0 or π keeps the block
    for (const double v : {-0.0, 1e-300, std::nextafter(M_PI, 4.0)}) {
        TTDTN t;
        t.setGocc(v);
        EXPECT_TRUE(t.hasCurve()) << v;
        EXPECT_EQ(std::signbit(t.Gocc()), std::signbit(v));
        EXPECT_EQ(t.Gocc(), v);
    }
    copy.setBK(0);
    copy.setLN(0);
    copy.setDi(QString());
    EXPECT_TRUE(copy.hasCurve());
    copy.setGocc(M_PI);
    EXPECT_FALSE(copy.hasCurve());
    EXPECT_EQ(copy.Gocc(), M_PI);
    EXPECT_TRUE(copy.Di().isNull());
    copy.setGocc(0);
    EXPECT_EQ(copy.Gocc(), 0);
    EXPECT_FALSE(copy.hasCurve());
    // the source of the copy keeps its own
    EXPECT_EQ(s.BK(), 300);
    EXPECT_EQ(s.Di(), QStringLiteral("Đ1"));
}

// A line of a long description is written as its bytes, not in room for
// three bytes a character: the heap's peak through the save of a file of one
// such line, against the bytes written, in each layout that writes it.
TEST(StakeMemory, ALongLineIsSavedInRoomOfItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray tail;
    while (tail.size() < (1 << 21))
        tail += " taluy" + QByteArray::number(tail.size() % 97);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* file;
        std::function<bool(ProfileDocument&, const QString&)> read;
        std::function<QString(ProfileDocument&, const QString&)> save; // the file written
    };
    const Case cases[] = {
        {"3.22 profile table", "T\t650.000\t30\t15\t20.000\t300.000\t50.000\tD7" + tail + "\r\n", "long.dpf",
         [](ProfileDocument& d, const QString& f) { return LoadFileTDTNDCF_OLD(d, f, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileDPF(d, f + ".dpf"); return f + ".dpf"; }},
        {"height document", "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\tcống" + tail + "\r\nL\t5\t10.4\r\n", "long.dcfx",
         [](ProfileDocument& d, const QString& f) { return LoadFileTDTN(d, f, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileTDTN(d, f + ".dcfx"); return f + ".dcfx"; }},
        {"measured document", "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\tcống" + tail + "\r\nL\t5\t0.42\t88.5\t1.45\t0\r\n",
         "long.dcx3", [](ProfileDocument& d, const QString& f) { return LoadFileDCXX(d, f, 3, nullptr); },
         [](ProfileDocument& d, const QString& f) { SaveFileDCXX(d, f, 3); return f + ".dcx3"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ASSERT_TRUE(c.read(*d, path));
        QString written;
        const double peak = heapPeakOf([&] { written = c.save(*d, dir.filePath(QStringLiteral("again"))); });
        const double multiple = peak / double(QFileInfo(written).size());
        // 1.03 to 1.06; 3.03 to 3.07 while a long line was encoded in room
        // for three bytes a character
        EXPECT_LE(multiple, 2) << "peak " << multiple << " times the " << QFileInfo(written).size() << " bytes written";
    }
}
