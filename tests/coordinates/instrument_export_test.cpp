#include "coordinates/field/field_files.h"
#include "field_test_util.h"

#include "coordinates/detail_points.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "tests/support/counted_heap.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>

using namespace coordinates::field;
using fieldtest::Folder;

namespace {

// S with a backsight due north (B) and one due south (C); P 100 m east of S
// and 2.2 m higher; Q 15 m beyond P.
const QStringList kPoints{"S 1000 2000 10 *", "B 1100 2000 10 *", "C 900 2000 10 *", "S B 1.5",
                          "P 1000 2100 12.2 NHA", "Q 1000 2115 12.2", "S C 1.5", "P 1000 2100 12.2 NHA"};

ExportOptions options()
{
    ExportOptions o;
    o.targetHeight = 1.3;
    o.measureDay = 5, o.measureMonth = 3, o.measureYear = 2021;
    o.startHour = 12, o.startMinute = 10, o.startSecond = 5;
    o.downloadDay = 5, o.downloadMonth = 3, o.downloadYear = 2021;
    o.downloadHour = 17, o.downloadMinute = 2, o.downloadSecond = 3;
    return o;
}

QStringList with(const QStringList& lines, const QString& head)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(head))
            out << l;
    return out;
}

} // namespace

TEST(InstrumentExports, AnglesAndDistancesOfTheThreeFormats)
{
    Folder d;
    const QString xyz = d.write(QStringLiteral("j.xyz"), kPoints);
    ExportRandom random(1);
    const ExportResult gsi = BuildGSI(xyz, options(), random);
    const QStringList gsiP = with(gsi.lines, QStringLiteral("*11")).filter(QStringLiteral("000000000000000P "));
    ASSERT_EQ(gsiP.size(), 2);
    // Zenith 88.854°: 88°51'15"; slope distance 100.020 m; 90° north-oriented, 270° south-oriented.
    EXPECT_TRUE(gsiP[0].contains(QStringLiteral(" 21.324+0000000009000000 22.324+0000000008851150 31...0+0000000000100020 ")));
    EXPECT_TRUE(gsiP[1].contains(QStringLiteral(" 21.324+0000000027000000 ")));
    EXPECT_TRUE(gsi.lines[0].startsWith(QStringLiteral("*110001+000000000000000B 81...0+0000000002000000")));
    EXPECT_TRUE(gsi.lines[1].startsWith(QStringLiteral("*110002+000000000000000S 84...0+")));

    const ExportResult sdr = BuildSDR(xyz, options(), random);
    const QStringList sdrP = with(sdr.lines, QStringLiteral("09F1")).filter(QStringLiteral("NHA"));
    ASSERT_EQ(sdrP.size(), 2);
    EXPECT_EQ(sdrP[0].mid(36, 16).trimmed(), QStringLiteral("100.020"));
    EXPECT_EQ(sdrP[0].mid(52, 16).trimmed(), QStringLiteral("88.85424"));
    EXPECT_EQ(sdrP[0].mid(68, 16).trimmed(), QStringLiteral("90.00000"));
    EXPECT_EQ(sdrP[1].mid(68, 16).trimmed(), QStringLiteral("270.00000"));

    const ExportResult raw = BuildRaw(xyz, options(), random);
    const QStringList rawP = with(raw.lines, QStringLiteral("SS,P,"));
    ASSERT_EQ(rawP.size(), 2);
    EXPECT_TRUE(rawP[0].startsWith(QStringLiteral("SS,P,1.300,100.020,90.0000,88.5115,")));
    EXPECT_TRUE(rawP[1].startsWith(QStringLiteral("SS,P,1.300,100.020,90.0000,")));
}

TEST(InstrumentExports, ClocksDatesAndInstrumentHeights)
{
    Folder d;
    const QString xyz = d.write(QStringLiteral("j.xyz"), kPoints);
    ExportRandom random(2);
    ExportOptions o = options();
    EXPECT_EQ(BuildSDR(xyz, o, random).lines[0], QStringLiteral("00NMSDR33 V04-04.02     05-03-2021 13:10 111111"));
    o.startHour = 16;
    EXPECT_EQ(BuildSDR(xyz, o, random).lines[0], QStringLiteral("00NMSDR33 V04-04.02     05-03-2021 07:10 111111"));
    const QStringList ss = with(BuildRaw(xyz, o, random).lines, QStringLiteral("SS,"));
    ASSERT_GE(ss.size(), 2);
    const QTime p = QTime::fromString(ss[0].section(QLatin1Char(','), 6, 6), QStringLiteral("hh:mm:ss"));
    const QTime q = QTime::fromString(ss[1].section(QLatin1Char(','), 6, 6), QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(p.secsTo(q), 36); // 15 m from the point before

    // A station line without height gets one from 1.300 to 1.599 m.
    const QString two = d.write(QStringLiteral("t.xyz"), QStringList{"S 1000 2000 10 *", "B 1100 2000 10 *", "S B", "P 1000 2100 12 X"});
    for (unsigned seed = 0; seed < 20; ++seed) {
        ExportRandom r(seed);
        const QString st = with(BuildRaw(two, o, r).lines, QStringLiteral("ST,"))[0];
        const double hi = st.section(QLatin1Char(','), 5, 5).toDouble();
        EXPECT_GE(hi, 1.3);
        EXPECT_LE(hi, 1.599);
    }
    int h = 12, m = 59, s = 40;
    ExportRandom r(3);
    SimulatedDownloadTime(&h, &m, &s, r);
    EXPECT_TRUE(h >= 7 && h <= 22 && (h < 14 || h > 17));
}

TEST(InstrumentExports, APointOnTheStationsPlumbLineIsSeenStraightUpOrSkipped)
{
    Folder d;
    const QString xyz = d.write(QStringLiteral("z.xyz"), QStringList{"S 1000 2000 10 *", "B 1100 2000 10 *", "S B 1.5",
                                                                     "U 1000 2000 15 X", "V 1000 2000 10.2 Y"});
    ExportRandom random(1);
    const ExportResult raw = BuildRaw(xyz, options(), random);
    const QStringList ss = with(raw.lines, QStringLiteral("SS,"));
    ASSERT_EQ(ss.size(), 1);
    // dz = 5 + 1.3 - 1.5 = 4.8 above: zenith 0, slope distance 4.8.
    EXPECT_TRUE(ss[0].startsWith(QStringLiteral("SS,U,1.300,4.800,")));
    EXPECT_EQ(ss[0].section(QLatin1Char(','), 5, 5), QStringLiteral("00.0000"));
    EXPECT_EQ(raw.skipped, 1); // V is at the instrument itself
    EXPECT_EQ(raw.notes.size(), 1);
}

TEST(InstrumentExports, AnExistingInstrumentFileIsReplacedOnlyWhenTheUserSaysSo)
{
    Folder d;
    const QString xyz = d.write(QStringLiteral("j.xyz"), kPoints);
    d.write(QStringLiteral("j.raw"), QByteArray("the crew's download\r\n"));
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::No);
    ExportRandom random(1);
    EXPECT_TRUE(XYZtoRaw(xyz, options(), random).isEmpty());
    EXPECT_EQ(d.bytes(QStringLiteral("j.raw")), QByteArray("the crew's download\r\n"));
    dialogs.queue(platform::DialogAnswer::Yes);
    dialogs.queue(platform::DialogAnswer::Cancel);
    EXPECT_EQ(XYZtoRaw(xyz, options(), random), d.path(QStringLiteral("j.raw")));
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Tạo file máy toàn đạc điện tử NIKON RAW đã xong \"Mở xem kết quả\""));
    EXPECT_TRUE(d.lines(QStringLiteral("j.raw"))[0].startsWith(QStringLiteral("CO,Nikon RAW data format V2.00")));
}

// ---- Exports read back and computed give the points again.

namespace {

const QStringList kSurvey{"K1 2345678.123 567890.456 12.345 *", "K2 2345778.456 567950.789 13.010 *", "K3 2345600.000 567800.000 11.500 *",
                          "K1 K2 1.452", "P1 2345690.111 567950.222 14.101 NHA", "P2 2345650.333 567870.444 10.022 COT",
                          "P3 2345700.555 567891.666 12.923", "K3 K1 1.500", "P4 2345550.777 567760.888 9.876 CAY",
                          "P5 2345640.999 567830.000 11.111"};

struct Expected {
    const char* name;
    double x, y, h;
};
const Expected kExpected[] = {{"P1", 2345690.111, 567950.222, 14.101}, {"P2", 2345650.333, 567870.444, 10.022},
                              {"P3", 2345700.555, 567891.666, 12.923}, {"P4", 2345550.777, 567760.888, 9.876},
                              {"P5", 2345640.999, 567830.000, 11.111}};

void computeBack(const QString& slk, const QString& what)
{
    platform::GridModel known(6, 20), obs(11, 20);
    obs.setCell(7, 0, QStringLiteral("X(m)"));
    coordinates::LoadFiletoadodiemmiaK(known, obs, slk);
    coordinates::ColumnRoles roles;
    roles.pt = 1, roles.ha = 2, roles.sd = 3, roles.va = 4, roles.ht = 5, roles.de = 6;
    coordinates::DetailOptions o;
    o.correction = 3;
    o.heightsMode = 1;
    plane_engine::SharedAdjustmentData data;
    coordinates::ComputeDetailPoints(known, obs, roles, o, slk, data, false);
    int found = 0;
    for (const Expected& e : kExpected)
        for (int r = 1; r < obs.rowCount(); ++r)
            if (obs.cell(1, r) == QLatin1String(e.name)) {
                EXPECT_NEAR(obs.cell(7, r).toDouble(), e.x, 0.001) << what.toStdString() << " " << e.name;
                EXPECT_NEAR(obs.cell(8, r).toDouble(), e.y, 0.001) << what.toStdString() << " " << e.name;
                EXPECT_NEAR(obs.cell(9, r).toDouble(), e.h, 0.001) << what.toStdString() << " " << e.name;
                ++found;
                break;
            }
    EXPECT_EQ(found, 5) << what.toStdString();
}

} // namespace

TEST(InstrumentExports, ReadBackAndComputedTheyGiveThePointsWithinAMillimetre)
{
    Folder d;
    const QString xyz = d.write(QStringLiteral("s.xyz"), kSurvey);
    platform::ScriptedDialogs dialogs;
    for (int kind = 0; kind < 3; ++kind) {
        ExportRandom random(11);
        dialogs.queue(platform::DialogAnswer::Cancel);
        const QString out = kind == 0 ? XYZtoRaw(xyz, options(), random) : kind == 1 ? XYZtoSDR(xyz, options(), random) : XYZtoGSI(xyz, options(), random);
        ASSERT_FALSE(out.isEmpty());
        dialogs.queue(platform::DialogAnswer::Yes);
        const QString slk = LoadFieldFile(out);
        computeBack(slk, out);
        QFile::remove(slk);
    }
}

TEST(InstrumentExports, TotalOpenStationReadsTheRawExportAsWritten)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/totalopenstation-cli-parser")))
        GTEST_SKIP() << "totalopenstation is not installed";
    Folder d;
    const QString xyz = d.write(QStringLiteral("t.xyz"), kSurvey.mid(0, 7));
    ExportRandom random(5);
    const QString path = d.write(QStringLiteral("t.raw"), BuildRaw(xyz, options(), random).lines);
    // Its raw reading: the observations as written. (Its own polar points take
    // the RAW vertical angle as an elevation angle whatever "Zero VA: Zenith"
    // says, so the observations are turned into points here.)
    const QJsonArray f = QJsonDocument::fromJson(fieldtest::tops(path, QStringLiteral("nikon_raw_v200"), true))
                             .object()
                             .value(QStringLiteral("features"))
                             .toArray();
    const double Xs = 2345678.123, Ys = 567890.456, Hs = 12.345, hi = 1.452;
    const auto dms = [](double v) {
        const double deg = std::floor(v), m = std::floor((v - deg) * 100 + 1e-9), sec = ((v - deg) * 100 - m) * 100;
        return (deg + m / 60 + sec / 3600) * M_PI / 180;
    };
    int found = 0;
    for (const QJsonValue v : f) {
        const QJsonObject p = v.toObject().value(QStringLiteral("properties")).toObject();
        const QString name = p.value(QStringLiteral("point_name")).toString();
        for (const Expected& e : kExpected)
            if (name == QLatin1String(e.name)) {
                const double az = dms(p.value(QStringLiteral("angle")).toDouble());
                const double z = dms(p.value(QStringLiteral("z_angle")).toDouble());
                const double sd = p.value(QStringLiteral("dist")).toDouble(), th = p.value(QStringLiteral("th")).toDouble();
                // Whole seconds in the file: a second is half a millimetre at 100 m.
                EXPECT_NEAR(Xs + sd * std::sin(z) * std::cos(az), e.x, 0.001) << e.name;
                EXPECT_NEAR(Ys + sd * std::sin(z) * std::sin(az), e.y, 0.001) << e.name;
                EXPECT_NEAR(Hs + hi + sd * std::cos(z) - th, e.h, 0.001) << e.name;
                ++found;
            }
    }
    EXPECT_EQ(found, 3);
}

TEST(InstrumentExports, AStationIsTheLastPointOfItsNameWhenItsBacksightIsNamed)
{
    // Points are taken in file order until both the station and the
    // backsight have been named; each is the last point of its name by then.
    Folder d;
    ExportRandom random(1);
    const QString later = d.write(QStringLiteral("later.xyz"), {"S 1000 2000 10 *", "S 1000 2050 10 *", "B 1100 2000 10 *",
                                                                  "S B 1.5", "P 1000 2100 12.2"});
    EXPECT_TRUE(with(BuildRaw(later, options(), random).lines, QStringLiteral("SS,P,"))[0].startsWith(QStringLiteral("SS,P,1.300,50.040,")));
    const QString first = d.write(QStringLiteral("first.xyz"), {"B 1100 2000 10 *", "S 1000 2000 10 *", "S 1000 2050 10 *",
                                                                  "S B 1.5", "P 1000 2100 12.2"});
    EXPECT_TRUE(with(BuildRaw(first, options(), random).lines, QStringLiteral("SS,P,"))[0].startsWith(QStringLiteral("SS,P,1.300,100.020,")));

    // n points, then n station lines each with a shot: each name is found
    // in a few names compared (counted; a scan of the points for each
    // station compares some n^2: 4 million at 2,000 and at once, minutes at
    // 50,000).
    for (const int n : {2000, 50000}) {
        QStringList lines;
        for (int k = 0; k < n; ++k)
            lines << QStringLiteral("Q%1 %2 2000 10 *").arg(k).arg(1000 + k);
        for (int k = 0; k + 1 < n; ++k)
            lines << QStringLiteral("Q%1 Q%2 1.5").arg(k + 1).arg(k) << QStringLiteral("R%1 %2 2100 12.2").arg(k).arg(1001 + k);
        const QString path = d.write(QStringLiteral("many.xyz"), lines);
        const uint64_t before = ExportNamesCompared();
        const ExportResult raw = BuildRaw(path, options(), random);
        const double compared = double(ExportNamesCompared() - before);
        ASSERT_LT(compared, 8.0 * double(lines.size())) << compared << " names compared for " << lines.size() << " lines";
        const QStringList shots = with(raw.lines, QStringLiteral("SS,R"));
        ASSERT_EQ(shots.size(), n - 1);
        EXPECT_TRUE(shots.last().startsWith(QStringLiteral("SS,R%1,1.300,100.020,90.0000,").arg(n - 2)));
    }
}

TEST(InstrumentExports, ARecordCostsItsOwnTextAndAPointLineNoStringOfItsColumns)
{
    // 25,000 setups of three points each: the records of each format are
    // what the export holds, each in exactly its own room, beside the points
    // read; a string for each column of every line and the room each record
    // took while it grew were twice that.
    Folder f;
    QByteArray bytes = "K1 1000 2000 10 *\nK2 1000 2100 11 *\n";
    for (int i = 0; i < 25000; ++i)
        bytes += "K1 K2 1.5\nP1 1100 2000 12.2 NHA\nP2 1000 2000 10 COT\nP3 950 1950 9\n";
    const QString path = f.write("setups.xyz", bytes);
    for (int kind = 0; kind < 3; ++kind) {
        ExportRandom random(7);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        const ExportResult r = kind == 0 ? BuildRaw(path, options(), random)
                               : kind == 1 ? BuildSDR(path, options(), random)
                                           : BuildGSI(path, options(), random);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        // A record's own room: its slot in the list, the string's header and its text.
        double records = 0;
        for (const QString& line : r.lines)
            records += 24 + 16 + 2 * double(line.size() + 1);
        ASSERT_GT(r.lines.size(), 100000) << kind;
        EXPECT_LT((peak - records) / double(bytes.size()), 28.0)
            << kind << ": " << peak / 1048576 << " MB, the records " << records / 1048576 << " MB";
    }
}

TEST(InstrumentExports, WritingAnExportCostsItsRecordsAndTheFileNoTextOfThemAll)
{
    // 25,000 setups: writing holds the records and the file's bytes, not one
    // text of every record beside them (that text and its bytes were three
    // times the file above the records).
    Folder f;
    QByteArray bytes = "K1 1000 2000 10 *\nK2 1000 2100 11 *\n";
    for (int i = 0; i < 25000; ++i)
        bytes += "K1 K2 1.5\nP1 1100 2000 12.2 NHA\nP2 1000 2000 10 COT\nP3 950 1950 9\n";
    const QString path = f.write("setups.xyz", bytes);
    platform::ScriptedDialogs dialogs;
    ExportRandom random(7);
    const double build = test_support::peakBytesOf([&] { BuildGSI(path, options(), random); });
    dialogs.queue(platform::DialogAnswer::Cancel);
    const double write = test_support::peakBytesOf([&] { XYZtoGSI(path, options(), random); });
    if (build < 0 || write < 0)
        GTEST_SKIP() << "the heap is not counted here";
    const double file = double(f.bytes("setups.gsi").size());
    ASSERT_GT(file, 5e6);
    EXPECT_LT((write - build) / file, 1.6) << "build " << build / 1048576 << " MB, write " << write / 1048576 << " MB, file "
                                           << file / 1048576 << " MB";
}

TEST(InstrumentExports, AnExportIsWrittenRecordByRecordInASmallMultipleOfItsPointFile)
{
    // 25,000 setups of three points and 10,000 points of distinct names: the
    // records, each many times its point line, go to the file as they are
    // made, and the points are held as their numbers and one text of their
    // names. Holding every record and then the file's bytes took 20-50
    // times the point file.
    Folder f;
    QByteArray bytes = "K1 1000 2000 10 *\nK2 1000 2100 11 *\n";
    for (int i = 0; i < 25000; ++i)
        bytes += "K1 K2 1.5\nP1 1100 2000 12.2 NHA\nP2 1000 2000 10 COT\nP3 950 1950 9\n";
    for (int i = 0; i < 10000; ++i)
        bytes += "N" + QByteArray::number(i) + " 1200 2000 12 M" + QByteArray::number(i) + "\n";
    const QString path = f.write("setups.xyz", bytes);
    platform::ScriptedDialogs dialogs;
    const QString written[] = {QStringLiteral("setups.raw"), QStringLiteral("setups.sdr"), QStringLiteral("setups.gsi")};
    for (int kind = 0; kind < 3; ++kind) {
        ExportRandom random(7);
        dialogs.queue(platform::DialogAnswer::Cancel);
        const double write = test_support::peakBytesOf([&] {
            kind == 0 ? XYZtoRaw(path, options(), random) : kind == 1 ? XYZtoSDR(path, options(), random) : XYZtoGSI(path, options(), random);
        });
        if (write < 0)
            GTEST_SKIP() << "the heap is not counted here";
        const double file = double(f.bytes(written[kind]).size());
        ASSERT_GT(file, 3 * double(bytes.size())) << kind;
        EXPECT_LT(write / double(bytes.size()), 8.0) << kind << ": " << write / double(bytes.size()) << "x, " << write / 1048576 << " MB, the file " << file / 1048576 << " MB";
    }
}

TEST(InstrumentExports, RecordsTakenAsTheyAreMadeAreTheRecordsBuilt)
{
    // Vietnamese names, a Chinese code (the file then goes in UTF-8 with its
    // mark), codes with asterisks and blanks, repeated names and a point at
    // the instrument, each format built and written: the records handed
    // over one by one are the records the build returns, and the file is
    // them each ended by CR LF.
    Folder d;
    const QStringList points{"K1 1000 2000 10 *", "K2 1000 2100 11 *",  "K1 K2 1.5",          "Đ1 1100 2000 12.2 mép * đường *",
                             "P2 1000 2000 10 ** ", "K1 1000 2000 10.2", "K1 K2",              "P3 950 1950 9 桩",
                             "Đ1 1200 2000 12 *", "K2 Đ1 1.4",          "Z 1000 2100 11.1",  "Q 1000 2100 11 K1 *"};
    const QString xyz = d.write(QStringLiteral("p.xyz"), points);
    platform::ScriptedDialogs dialogs;
    for (int kind = 0; kind < 3; ++kind) {
        const auto build = [&](ExportRandom& random, const ExportRecord* record) {
            if (record)
                return kind == 0 ? BuildRaw(xyz, options(), random, *record)
                       : kind == 1 ? BuildSDR(xyz, options(), random, *record)
                                   : BuildGSI(xyz, options(), random, *record);
            return kind == 0 ? BuildRaw(xyz, options(), random) : kind == 1 ? BuildSDR(xyz, options(), random) : BuildGSI(xyz, options(), random);
        };
        ExportRandom whole(3), taken(3), written(3);
        const ExportResult built = build(whole, nullptr);
        QStringList records;
        const ExportRecord record = [&](const QString& line) { records << line; };
        const ExportResult r = build(taken, &record);
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_EQ(records, built.lines) << kind;
        EXPECT_EQ(r.path, built.path);
        EXPECT_EQ(r.notes, built.notes);
        EXPECT_EQ(r.skipped, built.skipped);
        EXPECT_GE(r.skipped, 1) << kind;
        const int next = whole.upTo(1000000);
        EXPECT_EQ(taken.upTo(1000000), next);

        dialogs.queue(platform::DialogAnswer::Cancel);
        const QString path = kind == 0 ? XYZtoRaw(xyz, options(), written) : kind == 1 ? XYZtoSDR(xyz, options(), written) : XYZtoGSI(xyz, options(), written);
        ASSERT_EQ(path, built.path);
        QByteArray expected = "\xEF\xBB\xBF";
        for (const QString& line : built.lines)
            expected += line.toUtf8() + "\r\n";
        EXPECT_EQ(d.bytes(QFileInfo(path).fileName()), expected) << kind;
        // The second build of the UTF-8 file starts again from the same random state.
        EXPECT_EQ(written.upTo(1000000), next) << kind;
    }
}

TEST(InstrumentExports, PointsAtTheInstrumentAreCountedAndTheBoxTellsOfTheFirstTen)
{
    // 120,000 points of their own names at the instrument: each is skipped
    // and counted, and the closing box tells of the first ten as it always
    // did. A note kept for every one of them and a hash of the names took
    // 25-27 times the file; now 6-8.
    Folder f;
    QByteArray bytes = "K1 1000 2000 10\nK2 1000 2100 10\nK1 K2 1.3\n";
    for (int i = 0; i < 120000; ++i)
        bytes += "X" + QByteArray::number(i) + " 1000 2000 10\n";
    const QString path = f.write("at.xyz", bytes);
    ExportRandom random(7);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const ExportResult r = BuildGSI(path, options(), random);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(bytes.size()), 10.0) << peak / 1048576 << " MB";
    EXPECT_EQ(r.skipped, 120000);
    EXPECT_EQ(r.lines.size(), 2);
    ASSERT_EQ(r.notes.size(), 10);
    EXPECT_EQ(r.notes[9], QStringLiteral("Dòng 13: điểm X9 trùng vị trí và độ cao với trạm máy K1, không tạo trị đo"));

    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::Cancel);
    ExportRandom again(7);
    ASSERT_FALSE(XYZtoGSI(path, options(), again).isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(r.notes.join(QLatin1Char('\n')) + QLatin1Char('\n')));
}
