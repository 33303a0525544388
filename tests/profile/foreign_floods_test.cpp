// The page's foreign and levelling readers hold a small multiple of their
// file: each reads a small valid file flooded with empty lines (CR LF, as
// the surveyors' files have them), and its peak memory is set against the
// file's bytes; what it reads is what it reads of the file alone.
#include "profile/editor/foreign_files.h"
#include "profile/editor/levelling.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/point_file.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/stake_names.h"
#include "profile/editor/vmc_file.h"

#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace profile;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A document of four named stakes, 50 m apart.
std::unique_ptr<ProfileDocument> fourStakes()
{
    auto d = std::make_unique<ProfileDocument>();
    for (int k = 1; k <= 4; ++k) {
        while (d->stakeCount() <= k)
            AddNew(*d);
        d->GridTracdoc.setCell(kColTen, k, QStringLiteral("K%1").arg(k));
        d->GridTracdoc.setCell(kColLt, k, QString::number(50 * k));
        GetRowValues(*d, k);
    }
    return d;
}

struct FloodCase {
    const char* name;
    // file name -> its bytes before the flood
    std::vector<std::pair<QString, QByteArray>> files;
    // reads the first file (the others lie beside it) and says what it read
    std::function<QString(const QString& dir)> read;
};

const QByteArray kReport = "HORIZONTAL ALIGNMENT REPORT\r\nPI 0+000.00 1000.000 2000.000\r\nPI 0+250.00 1100.000 2200.000\r\n"
                           "TS 0+100.00\r\nSPI 0+150.00\r\nSC 0+200.00\r\nSC 0+300.00\r\nSPI 0+350.00\r\nPC 0+400.00\r\n"
                           "DELTA 30-15-20\r\nLENGTH 50.000\r\nRADIUS 300.000\r\nPI 0+550.00 1000.000 2400.000\r\n";
const QByteArray kListing = "Project: road\r\n\r\nStation       Offset     Elevation      Description\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                            "1+020.00\r\nExisting ground\r\n-12.000 10.15 b\r\n-5.000 10.10\r\n0.000 10.00 tim\r\n3.000 10.20\r\n"
                            "1+040.00\r\nExisting ground\r\n-2.000 10.00\r\n0.000 10.00 tim\r\n4.000 10.60\r\n\r\n\r\n";

std::vector<FloodCase> floodCases()
{
    const auto stakes = [](const ProfileDocument& d) {
        QStringList names;
        for (int k = 1; k < d.stakeCount(); ++k)
            names << d.ListTDTN[size_t(k)].Ten;
        return names.join(QLatin1Char(' '));
    };
    return {
        {"alignment report",
         {{"route.rpt", kReport}},
         [](const QString& dir) {
             auto d = fourStakes();
             ConfirmDTSSDK(TDTSSDKValues{});
             GetYtcSD(*d, dir + "/route.rpt", 1);
             QFile tdd(dir + "/route.tdd");
             return tdd.open(QIODevice::ReadOnly) ? QString::fromUtf8(tdd.readAll()) : QString();
         }},
        {"SoftDesk section listing",
         {{"sections.prn", kListing}},
         [&](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileSoftDesk(d, dir + "/sections.prn", &faults);
             return stakes(d) + QLatin1Char('/') + faults.messages.join(QLatin1Char('/'));
         }},
        {"extended SoftDesk pair",
         {{"pair.dpf", "0.00 10.00 A\r\n20.00 10.00 B\r\n"}, {"pair.prn", "20.015\r\nS EG\r\n-1.00 10.50\r\n0.00 10.00\r\nE\r\n"}},
         [&](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileSDMR(d, dir + "/pair.dpf", dir + "/pair.prn", &faults);
             return stakes(d) + QString::number(d.ListTDTN[2].LIT.size());
         }},
        {"LTEC pair",
         {{"pair.dpf", "0 10 A\r\n40 10 B\r\n"}, {"pair.ltec", "0\r\n-12 10.1\r\n0 10\r\n3 9.9\r\n40\r\n-1 10.5\r\n"}},
         [&](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileLTec(d, dir + "/pair.dpf", dir + "/pair.ltec", &faults);
             return stakes(d) + QString::number(d.ListTDTN[1].LIT.size());
         }},
        {"detail heights",
         {{"heights.cdo", "K1\t10.350\r\nK3\t11.000\r\n"}},
         [](const QString& dir) {
             auto d = fourStakes();
             OpenFiledocaoCTtoTD(*d, dir + "/heights.cdo");
             return d->GridTracdoc.cell(kColH, 1) + QLatin1Char('/') + d->GridTracdoc.cell(kColH, 3);
         }},
        {"detail levelling table",
         {{"table.prn", "A       1234.5  10.000\r\n        1400            1300.5\r\nP1              1200\r\nB               10.380  1000\r\n"}},
         [](const QString& dir) {
             platform::GridModel g(7, 2);
             LoadFileDCCT(g, dir + "/table.prn");
             return g.cell(1, 1) + QLatin1Char('/') + g.cell(4, 2) + QLatin1Char('/') + g.cell(1, 4);
         }},
        {"NOVA section file",
         {{"route.ntd", "TDN\tVersion 3.5\r\nSYMBOLS\tND\tTD\tP\tTC\tNC\r\nTYPEINPUT\t0\t0\t0\t0\t0\r\n"
                        "POLE\tK1\t100.00000\t10.00000\t0.00000\t0.00000\t3.141592653590\r\nTARGETL\t-2.00000\t10.10000\tNM*0*\t1\r\n"
                        "POLE\tK2\t150.00000\t10.50000\t0.00000\t0.00000\t3.141592653590\r\n"}},
         [&](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileNTD(d, dir + "/route.ntd", &faults);
             return stakes(d);
         }},
        {"point file",
         {{"route.xyz", "10 1000 1000 10 K1 TIM\r\n11 1000 1010 10.5 Mep PP\r\n20 1100 1000 11 K2 ++\r\n"}},
         [&](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             OpenPointFile(d, dir + "/route.xyz", &faults);
             return stakes(d);
         }},
        {"start points",
         {{"route.dau", "2100000.000\t500000.000\r\n2100000.000\t500200.000\r\n"}},
         [](const QString& dir) {
             StartPoints p;
             ReadStartPoints(dir + "/route.dau", &p);
             return p.X1 + QLatin1Char(' ') + p.Y2;
         }},
        {"stake names",
         {{"names.ten", "TEN COC\r\nKM0\r\nH1\r\n"}},
         [](const QString& dir) {
             auto d = fourStakes();
             const StakeNameFill f = ReadStakeNames(*d, dir + "/names.ten");
             return d->GridTracdoc.cell(kColTen, 2) + QLatin1Char('/') + QString::number(f.named) + QLatin1Char('/') +
                    QString::number(f.unused);
         }},
        {"road survey file",
         {{"road.vmc", "!,1\r\n1,0,,5,,A,,10,20,,\r\n2,20,0,6,,B,0,30,40,,x\r\n!,3\r\n!,8,2\r\n-1,5.5\r\n0,6\r\n1,6.5\r\n"
                       "Tham so mat cat doc\r\n"}},
         [&](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileVMC(d, dir + "/road.vmc", &faults);
             return stakes(d);
         }},
    };
}

} // namespace

// Each reader on its file flooded with 10^6 empty lines: at most a few
// times the file (a line list held 24 bytes for each 2-byte line), and it
// reads what it reads of the file alone.
TEST(ForeignFloods, AReaderOfAFileFloodedWithEmptyLinesHoldsASmallMultipleOfIt)
{
    const QByteArray flood = QByteArray("\r\n").repeated(1000000);
    for (const FloodCase& c : floodCases()) {
        SCOPED_TRACE(c.name);
        QString alone;
        {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            for (const auto& [name, bytes] : c.files)
                writeFile(dir.filePath(name), bytes);
            alone = c.read(dir.path());
        }
        ASSERT_FALSE(alone.isEmpty());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        qint64 size = 0;
        for (const auto& [name, bytes] : c.files) {
            writeFile(dir.filePath(name), bytes + flood);
            size += bytes.size() + flood.size();
        }
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        const QString flooded = c.read(dir.path());
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(size);
        EXPECT_LE(multiple, 5) << "peak " << multiple << " times the files' " << size << " bytes";
        EXPECT_EQ(flooded, alone);
    }
}

namespace {

struct RowsCase {
    const char* name;
    std::vector<std::pair<QString, QByteArray>> files;
    std::function<int(const QString& dir)> read; // the stakes or vertices read
    int expected;
    // The peak's bound, in bytes of the files: a stake of a few bytes of
    // file costs its record (208 bytes and its stored rows) and its grid row,
    // which no reader here makes smaller.
    double multiple;
};

QByteArray repeated(int n, const std::function<QByteArray(int)>& item)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += item(i);
    return b;
}

std::vector<RowsCase> rowsCases()
{
    const int n = 20000;
    const auto number = [](int i) { return QByteArray::number(i); };
    return {
        {"LTEC pair of many short sections",
         {{"pair.dpf", repeated(n, [&](int i) { return number(20 * i) + " 10 K" + number(i) + "\r\n"; })},
          {"pair.ltec", repeated(n, [&](int i) { return number(20 * i) + "\r\n-2 10.1\r\n0 10\r\n3 9.9\r\n"; })}},
         [](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileLTec(d, dir + "/pair.dpf", dir + "/pair.ltec", &faults);
             return d.stakeCount() - 1;
         },
         n, 28},
        {"LTEC pair of a profile without stakes and many station lines",
         {{"pair.dpf", "0\r\n"}, {"pair.ltec", repeated(10 * n, [&](int i) { return number(i % 1000) + "\r\n"; })}},
         [](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileLTec(d, dir + "/pair.dpf", dir + "/pair.ltec", &faults);
             return int(faults.messages.size());
         },
         0, 5},
        {"extended SoftDesk pair of many short sections",
         {{"pair.dpf", repeated(n, [&](int i) { return number(20 * i) + " 10 K" + number(i) + "\r\n"; })},
          {"pair.prn", repeated(n, [&](int i) { return number(20 * i) + "\r\nS EG\r\n-2 10.1\r\n0 10\r\n3 9.9\r\nE\r\n"; })}},
         [](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileSDMR(d, dir + "/pair.dpf", dir + "/pair.prn", &faults);
             return d.stakeCount() - 1;
         },
         n, 24},
        {"station-offset listing of many stakes",
         {{"points.prn", "Point Station Offset Elevation Description\r\n" + repeated(n, [&](int i) {
               return number(i) + " 0+" + number(100 + i % 900) + ".000 2.0 100.5 EP\r\n";
           })}},
         [](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileSoftOS(d, dir + "/points.prn", &faults);
             return d.stakeCount() - 1;
         },
         n, 26},
        {"NOVA section file of many short stakes",
         {{"route.ntd", "TDN\tVersion 3.5\r\nSYMBOLS\tND\tTD\tP\tTC\tNC\r\nTYPEINPUT\t0\t0\t0\t0\t0\r\n" + repeated(n, [&](int i) {
               return "POLE\tK" + number(i) + '\t' + number(20 * i) + "\t10\t0\t0\t3.14159\r\nTARGETL\t-2\t10.1\tNM*0*\r\n";
           })}},
         [](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileNTD(d, dir + "/route.ntd", &faults);
             return d.stakeCount() - 1;
         },
         n, 22},
        {"point file of many short stakes",
         {{"route.xyz", repeated(n, [&](int i) {
               return number(3 * i + 1) + " 1000 " + number(1000 + 10 * i) + " 10 K" + number(i) + " TIM\r\n" + number(3 * i + 2) +
                      " 1005 " + number(1000 + 10 * i) + " 10.5 Mep PP\r\n";
           })}},
         [](const QString& dir) {
             // the profile and section files it writes, before the page reads them
             LoadFileXYZ(dir + "/route.xyz");
             QFile dpf(dir + "/route.dpf");
             return dpf.open(QIODevice::ReadOnly) ? int(dpf.readAll().count(QByteArrayView("\n"))) - 1 : -1;
         },
         // 8.4: its points and the blocks of the lines it writes (a line
         // list of them, and the text kept while they were taken, 12.1)
         n, 10.5},
        {"road survey file of many sections",
         {{"road.vmc", "!,1\r\n" + repeated(n, [&](int i) {
               return number(i + 1) + ',' + number(20 * i) + ",0,5,0,K" + number(i) + ",0,10,20,0,x\r\n";
           }) + "!,3\r\n" + repeated(n, [&](int i) { return "!,8," + number(i + 1) + "\r\n-1,5.5\r\n0,5\r\n1,6.5\r\n"; }) +
                           "Tham so mat cat doc\r\n"}},
         [](const QString& dir) {
             ProfileDocument d;
             ReadFaults faults;
             LoadFileVMC(d, dir + "/road.vmc", &faults);
             return d.stakeCount() - 1;
         },
         n, 26},
        {"alignment report of many vertices",
         {{"route.rpt", repeated(n, [&](int i) { return "PI 0+" + number(i) + " " + number(1000 + i) + " 2000\r\nRADIUS 300\r\n"; })}},
         [](const QString& dir) {
             ProfileDocument d;
             ConfirmDTSSDK(TDTSSDKValues{});
             GetYtcSD(d, dir + "/route.rpt", 1);
             QFile tdd(dir + "/route.tdd");
             if (!tdd.open(QIODevice::ReadOnly))
                 return -1;
             return int(tdd.readAll().count(QByteArrayView("\n"))) - 3; // the vertices after the first and the end point
         },
         n - 1, 16},
    };
}

} // namespace

// A file of many stakes (or vertices) costs each its record and its grid row
// and little of the reader's own: the blank section rows a new stake gets
// are shared, the stake list is made once at its size, a line's columns are
// views of it.
TEST(ForeignFloods, AFileOfManyShortStakesHoldsLittleMoreThanItsRecords)
{
    for (const RowsCase& c : rowsCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        qint64 size = 0;
        for (const auto& [name, bytes] : c.files) {
            writeFile(dir.filePath(name), bytes);
            size += bytes.size();
        }
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        EXPECT_EQ(c.read(dir.path()), c.expected);
        const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(size);
        EXPECT_LE(multiple, c.multiple) << "peak " << multiple << " times the files' " << size << " bytes";
    }
}

// An alignment report of many vertices, each with its spiral and circle
// points, read onto a page of four stakes with its curve grid filled: the
// vertices hold their values alone, a curve point its chainage and vertex
// (its name made when a stake takes it), and each vertex is let go once its
// grid row is written.
TEST(ForeignFloods, AnAlignmentReportOfManyCurvesHoldsLittleMoreThanItsCurveGrid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int n = 40000;
    const QByteArray report = "HORIZONTAL ALIGNMENT REPORT\r\nPI 0+000 1000 2000\r\n" + repeated(n, [](int i) {
        const QByteArray k = QByteArray::number(i);
        return "PI " + k + " " + k + " 2\r\nTS 1\r\nSPI 2\r\nSC 3\r\nSC 4\r\nSPI 5\r\nPC 6\r\nCC 7\r\nPT 8\r\nDELTA 1-2-3\r\n"
               "LENGTH 5\r\nRADIUS 3\r\n";
    });
    writeFile(dir.filePath("route.rpt"), report);
    auto d = fourStakes();
    ConfirmDTSSDK(TDTSSDKValues{});
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(GetYtcSD(*d, dir.filePath("route.rpt"), 0));
    const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(report.size());
    EXPECT_EQ(d->GridBYTC.rowCount(), n + 1);
    EXPECT_EQ(d->GridBYTC.cell(8, n - 1), QStringLiteral("D%1").arg(n - 1));
    EXPECT_EQ(d->GridBYTC.cell(1, 1), QStringLiteral("P"));
    EXPECT_EQ(d->GridBYTC.cell(6, 1), QStringLiteral("3"));
    EXPECT_LE(multiple, 6) << "peak " << multiple << " times the report's " << report.size() << " bytes";
}

// A road survey file of long cross sections: the section file it converts
// to is held as the blocks its save encodes (no string a line, no copy of
// the whole text), and is read back in blocks.
TEST(ForeignFloods, ARoadSurveyFileOfLongSectionsIsConvertedWithoutALineList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int stations = 400, points = 400;
    const QByteArray file = "!,1\r\n" + repeated(stations, [](int i) {
        return QByteArray::number(i + 1) + ',' + QByteArray::number(20 * i) + ",0,5,0,K" + QByteArray::number(i) + ",0,10,20,0,x\r\n";
    }) + "!,3\r\n" + repeated(stations, [](int i) {
        return "!,8," + QByteArray::number(i + 1) + "\r\n" + repeated(points, [](int k) {
            return QByteArray::number(k - points / 2) + ",5\r\n";
        });
    }) + "Tham so mat cat doc\r\n";
    writeFile(dir.filePath("road.vmc"), file);
    ProfileDocument d;
    ReadFaults faults;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(LoadFileVMC(d, dir.filePath("road.vmc"), &faults));
    const double multiple = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(file.size());
    EXPECT_EQ(d.stakeCount() - 1, stations);
    EXPECT_EQ(d.ListTDTN[size_t(stations)].LIT.size(), size_t(points / 2 + 1));
    // 22 (the stakes' stored rows of the section file read back); the
    // conversion's line list and its copy once made it 44
    EXPECT_LE(multiple, 30) << "peak " << multiple << " times the file's " << file.size() << " bytes";
}
