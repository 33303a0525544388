/*
 * Feeds small instrument files to the converters and compares the rows they produce: known points
 * as name, north, east and height, then the line naming the columns, then a "*" row for each
 * station with its sights below. The Convert functions return the rows with counts of skipped or
 * incomplete records, while the Load functions also write them to a .slk file beside the input and
 * give its path. Faulty input ends in an Abort, with the line and message caught by an error
 * window. Other tests bound the heap use and the characters searched, or compare the results with
 * Total Open Station when it is installed.
 */
#include "coordinates/field/field_files.h"
#include "field_test_util.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "support/test_paths.h"
#include "tests/support/counted_heap.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace coordinates::field;
using fieldtest::Folder;

namespace {

// GSI words of our own fixtures.
QString w8(const QString& head, const QString& digits) { return head + digits.rightJustified(8, QLatin1Char('0')); }
// The head has 7 characters with its sign, so a word is 23 characters long here and 15 from w8,
// the lengths the reader demands. Digits longer than the width would not be cut.
QString w16(const QString& head, const QString& digits) { return head + digits.rightJustified(16, QLatin1Char('0')); }

// One job: a station STN1 with its coordinates and instrument height, a
// backsight 1002 by coordinates, three measurements (one of distance 0).
QStringList gsiJob(bool sixteen)
{
    const auto w = [&](const QString& h, const QString& d) { return sixteen ? w16(h, d) : w8(h, d); };
    // The leading star marks a line of 16-digit words.
    const QString star = sixteen ? QStringLiteral("*") : QString();
    // Lengths are in millimetres and the 81 and 84 words hold the east coordinate, so point 1002
    // comes out north first as 1100.000 and 2000.000. The 41 line carries a code that belongs to
    // the measurement before it.
    return {
        star + w(QStringLiteral("110001+"), QStringLiteral("1002")) + QLatin1Char(' ') + w(QStringLiteral("81...0+"), QStringLiteral("2000000")) +
            QLatin1Char(' ') + w(QStringLiteral("82...0+"), QStringLiteral("1100000")) + QLatin1Char(' ') +
            w(QStringLiteral("83...0-"), QStringLiteral("00000500")),
        star + w(QStringLiteral("110002+"), QStringLiteral("STN1")) + QLatin1Char(' ') + w(QStringLiteral("84...0+"), QStringLiteral("2000000")) +
            QLatin1Char(' ') + w(QStringLiteral("85...0+"), QStringLiteral("1000000")) + QLatin1Char(' ') +
            w(QStringLiteral("86...0+"), QStringLiteral("10000")) + QLatin1Char(' ') + w(QStringLiteral("88...0+"), QStringLiteral("1500")),
        star + w(QStringLiteral("110003+"), QStringLiteral("1001")) + QLatin1Char(' ') + w(QStringLiteral("21.324+"), QStringLiteral("04500000")) +
            QLatin1Char(' ') + w(QStringLiteral("22.324+"), QStringLiteral("08959300")) + QLatin1Char(' ') +
            w(QStringLiteral("31...0+"), QStringLiteral("100020")) + QLatin1Char(' ') + w(QStringLiteral("87...0+"), QStringLiteral("1300")),
        star + w(QStringLiteral("410004+"), QStringLiteral("NHA")),
        star + w(QStringLiteral("110005+"), QStringLiteral("1003")) + QLatin1Char(' ') + w(QStringLiteral("21.324+"), QStringLiteral("09000000")) +
            QLatin1Char(' ') + w(QStringLiteral("22.324+"), QStringLiteral("09000000")) + QLatin1Char(' ') +
            w(QStringLiteral("31...0+"), QStringLiteral("0")) + QLatin1Char(' ') + w(QStringLiteral("88...0+"), QStringLiteral("1500")),
        star + w(QStringLiteral("110006+"), QStringLiteral("1004")) + QLatin1Char(' ') + w(QStringLiteral("21.324+"), QStringLiteral("18000000")) +
            QLatin1Char(' ') + w(QStringLiteral("22.324+"), QStringLiteral("09000000")) + QLatin1Char(' ') +
            w(QStringLiteral("31...0+"), QStringLiteral("50000")) + QLatin1Char(' ') + w(QStringLiteral("87...0+"), QStringLiteral("1300")),
    };
}

// Takes the parts out of a packed number: 895930 gives 89, 59 and 30, which is 89.99167 degrees. A
// missing leading zero does no harm, because the value is split as a number.
double packedToDegrees(const QString& packed)
{
    const double v = packed.toDouble();
    const double d = std::floor(v / 10000), m = std::floor((v - d * 10000) / 100), s = v - d * 10000 - m * 100;
    return d + m / 60 + s / 3600;
}

double dotDmsToDegrees(double v)
{
    // The 1e-9 keeps the minutes right when the product falls just short of a whole number. For
    // 0.57, without it the floor would give 56 minutes and 100 seconds, 0.9611 degrees instead of
    // 0.95.
    const double d = std::floor(v), m = std::floor((v - d) * 100 + 1e-9), s = ((v - d) * 100 - m) * 100;
    return d + m / 60 + s / 3600;
}

// A fixed-position record: each text starting at its 1-based position.
QString sdrRecord(std::initializer_list<std::pair<int, const char*>> fields)
{
    QString t;
    for (const auto& [pos, text] : fields) {
        // Pads up to the column before the field. Fields must come in rising order and end before
        // the next one starts, because leftJustified does not shorten a longer text and later
        // fields would shift right. With "02TP" at 1 and an id at 17, 12 spaces go between them.
        t = t.leftJustified(pos - 1, QLatin1Char(' '));
        t += QString::fromUtf8(text);
    }
    return t;
}

QJsonArray features(const QByteArray& geojson)
{
    // A missing or malformed document gives an empty array, so callers check the count before
    // trusting a comparison.
    return QJsonDocument::fromJson(geojson).object().value(QStringLiteral("features")).toArray();
}

} // namespace

TEST(FieldFilesGsi, EightAndSixteenDigitWordsOfOneJobGiveOneConvertedFile)
{
    Folder d;
    const Conversion a = ConvertGSI(d.write(QStringLiteral("job8.gsi"), gsiJob(false)));
    const Conversion b = ConvertGSI(d.write(QStringLiteral("job16.gsi"), gsiJob(true)));
    EXPECT_EQ(a.rows, b.rows);
    // The backsight 1002 of the station row is the point given by coordinates before the station.
    // Angle 08959300 carries tenths of a second and becomes 895930, and distance 100020 mm becomes
    // 100.02.
    EXPECT_EQ(a.rows, (QStringList{
                          "1002\t1100.000\t2000.000\t-0.500", // word 83 "-00000500"
                          "STN1\t1000.000\t2000.000\t10.000",
                          "Pt Ha Sd Va Ht Desc",
                          "*\tSTN1\t1002\t1.500",
                          "1001\t450000\t100.02\t895930\t1.300\tNHA",
                          // distance 0: a station row, which the next station row would replace
                          "*\tTM\tDH\t1.500",
                          "1004\t1800000\t50\t900000\t1.300\t",
                      }));
}

TEST(FieldFilesGsi, PointWordsGiveTheirNamesWithoutLeadingZeros)
{
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("00001001")), QStringLiteral("1001"));
    Folder d;
    const Conversion c = ConvertGSI(d.write(QStringLiteral("n.gsi"), QStringList{
        "110001+00001001 21.324+04500000 31...0+00010000",
        "*110002+000000000000STN1 21.324+0000000004500000 31...0+0000000000010000",
    }));
    ASSERT_EQ(c.rows.size(), 3);
    // Row 0 is the line of column names, so the points start at row 1. Zeros are stripped in front
    // of letters too, as STN1 shows.
    EXPECT_TRUE(c.rows[1].startsWith(QStringLiteral("1001\t")));
    EXPECT_TRUE(c.rows[2].startsWith(QStringLiteral("STN1\t")));
}

TEST(FieldFilesGsi, UnitsTheWordsDeclareAreConvertedOrRefused)
{
    Folder d;
    // 100 gon = 90°; 0.1 mm distances; 1/1000 ft heights.
    const Conversion c = ConvertGSI(d.write(QStringLiteral("u.gsi"), QStringList{
        "110001+0000000P 21.322+10000000 22.322+10000000 31...6+01000000 87...1+00001000",
    }));
    // The last digit before the sign declares the unit. 1000000 tenths of a millimetre are 100 m,
    // and 1000 thousandths of a foot are one foot, 0.3048 m, shown as 0.305.
    EXPECT_EQ(c.rows.last(), QStringLiteral("P\t900000.0\t100\t900000.0\t0.305\t"));

    fieldtest::ErrorWindow w;
    // Only the second line declares the unknown angle unit 9, so the reported line shows that
    // units are judged word by word and not once for the file.
    const QString bad = d.write(QStringLiteral("bad.gsi"), QStringList{"110001+0000000P 21.324+10000000 31...0+00010000",
                                                                       "110002+0000000Q 21.329+10000000 31...0+00010000"});
    EXPECT_THROW(ConvertGSI(bad), platform::Abort);
    EXPECT_EQ(w.line, 2);
    EXPECT_TRUE(w.messages.join(QString()).contains(QStringLiteral("đơn vị góc \"9\"")));
}

TEST(FieldFilesGsi, AWordCutShortOrNotANumberStopsAtItsLineAndWritesNothing)
{
    // The first word cut short has 14 characters instead of 15, and the last one 21 instead of 23
    // because its line starts with a star. Without the length check their digits would still read
    // as numbers, only wrong ones.
    const struct {
        const char* second;
        const char* reason;
    } cases[] = {
        {"110002+0000000Q 21.324+1000000", "ngắn hơn 15 ký tự"}, // cut mid-word
        {"110002+0000000Q 21.324+1000A000 31...0+00010000", "không phải là số"},
        {"*110002+000000000000000Q 21.324+00000000100000", "ngắn hơn 23 ký tự"},
    };
    for (const auto& k : cases) {
        Folder d;
        fieldtest::ErrorWindow w;
        const QString path = d.write(QStringLiteral("cut.gsi"), QStringList{"110001+0000000P 21.324+10000000 31...0+00010000",
                                                                            QString::fromUtf8(k.second)});
        // Load is used instead of Convert because it is the one that writes the .slk file, whose
        // absence is checked below. The good first line must not leave a partial file behind.
        EXPECT_THROW(LoadFileGSI(path), platform::Abort) << k.second;
        EXPECT_EQ(w.file, path);
        EXPECT_EQ(w.line, 2);
        EXPECT_TRUE(w.messages.join(QString()).contains(QString::fromUtf8(k.reason))) << w.messages.join(QString()).toStdString();
        EXPECT_FALSE(QFile::exists(d.path(QStringLiteral("cut.slk"))));
    }
}

TEST(FieldFilesGsi, AnEmptyFileIsSaidSoAndNothingIsWritten)
{
    Folder d;
    platform::ScriptedDialogs dialogs;
    EXPECT_THROW(LoadFileGSI(d.write(QStringLiteral("e.gsi"), QByteArray())), platform::Abort);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Tệp : ") + d.path(QStringLiteral("e.gsi")) + QStringLiteral("  \"Trống rỗng\""));
    EXPECT_FALSE(QFile::exists(d.path(QStringLiteral("e.slk"))));
    // A file that does not exist is told apart from an empty one: the call returns an empty path
    // instead of throwing.
    EXPECT_TRUE(LoadFileGSI(d.path(QStringLiteral("missing.gsi"))).isEmpty());
}

TEST(FieldFilesGsi, TheSideFileGivesKnownPointsAndAShortOneIsIgnored)
{
    Folder d;
    // The side file shares the base name of the GSI file. Commas and spaces both separate its
    // fields, and K2, which has no height, keeps an empty last field and is counted as incomplete.
    d.write(QStringLiteral("s.csv"), QStringList{"K1,1000,2000,10", "K2 1100 2000", "K3,1200,2000,12"});
    const Conversion c = ConvertGSI(d.write(QStringLiteral("s.gsi"), QStringList{"110001+0000000P 21.324+10000000 31...0+00010000"}));
    EXPECT_EQ(c.rows.mid(0, 4), (QStringList{"K1\t1000\t2000\t10", "K2\t1100\t2000\t", "K3\t1200\t2000\t12", "Pt Ha Sd Va Ht Desc"}));
    EXPECT_EQ(c.incomplete, 1);
    d.write(QStringLiteral("t.csv"), QStringList{"K1,1000,2000,10"});
    // With a single line in t.csv the known points are left out altogether, so the rows begin with
    // the column names.
    EXPECT_EQ(ConvertGSI(d.write(QStringLiteral("t.gsi"), QStringList{"110001+0000000P 21.324+10000000 31...0+00010000"})).rows.first(),
              QStringLiteral("Pt Ha Sd Va Ht Desc"));
}

TEST(FieldFiles, ADifferingConvertedFileIsOverwrittenOnlyWhenTheUserSaysSo)
{
    Folder d;
    const QString gsi = d.write(QStringLiteral("j.gsi"), gsiJob(false));
    // The existing file differs from the conversion, which is what brings up the question; the
    // answer has to be queued before the call that asks it.
    d.write(QStringLiteral("j.slk"), QByteArray("my own edits\r\n"));
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::No);
    // Answering No ends in an Abort and leaves the bytes of the existing file as they were.
    EXPECT_THROW(LoadFileGSI(gsi), platform::Abort);
    EXPECT_EQ(d.bytes(QStringLiteral("j.slk")), QByteArray("my own edits\r\n"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin ") + d.path(QStringLiteral("j.slk")));
    dialogs.queue(platform::DialogAnswer::Yes);
    EXPECT_EQ(LoadFileGSI(gsi), d.path(QStringLiteral("j.slk")));
    // Seven lines are the two known points, the column names, two station rows and two sights of
    // the fixture.
    EXPECT_EQ(d.lines(QStringLiteral("j.slk")).size(), 7);
    // The same conversion again asks nothing.
    dialogs.clear();
    LoadFileGSI(gsi);
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(FieldFilesIdx, StationsFromTheSlopeHeaderAndSkippedLinesReported)
{
    Folder d;
    const QString idx = d.write(QStringLiteral("a.idx"), QStringList{
        "HEADER",
        "DATABASE",
        "  POINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)",
        "    1,\t\"K1\",\t2000.000,\t1000.000,\t10.000,\t\"MOC\",\t\"\",\tFIX;",
        "    3,\t\"P1\",\t2010.000,\t1000.000,\t10.000,\t\"NHA\",\t\"\",\tMEAS;",
        "END CONFIGS",
        "THEODOLITE",
        "  STN_ID 1",
        "  INST_HT 1.500",
        "  SLOPE(TgtNo, TgtID, CfgNo, Hz, Vz, SDist, RefHt, Date)",
        "    2,\t\"K2\",\t1,\t0.000000,\t90.000000,\t100.000,\t1.300,\t\"\";",
        "    3,\t\"P1\",\t1,\t359.595960,\t89.3000,\t10.000,\t1.300,\t\"\";",
        "    4,\t\"P2\",\t1,\t12.3000,\t90.0000,\tabc,\t1.300,\t\"\";",
        "    5,\t\"P3\",\t1,\t12,\t90,\t5.000,\t1.300,\t\"\";",
        "END THEODOLITE",
    });
    const Conversion c = ConvertIDX(idx);
    // The station keeps its number 1 as written, not the id K1 of the POINTS table. The first
    // sight, K2 with angle 0, becomes the backsight and gets no row of its own, while P1 takes its
    // code NHA from that table. 359.595960 packs to 3595959.60, and angles without decimals such
    // as 12 stay as they are.
    EXPECT_EQ(c.rows, (QStringList{"Pt Ha Sd Va Ht Desc", "*\t1\tK2\t1.500", "P1\t3595959.60\t10.000\t893000.00\t1.300\tNHA",
                                   "P3\t12\t5.000\t90\t1.300\t"}));
    // P2 has "abc" for a distance. It is dropped, counted and noted with its line, and the reading
    // goes on to P3.
    EXPECT_EQ(c.skipped, 1);
    ASSERT_EQ(c.notes.size(), 1);
    EXPECT_TRUE(c.notes[0].startsWith(QStringLiteral("Dòng 13: ")));
}

TEST(FieldFilesGts, TheStreamGivesStationBacksightAndForesights)
{
    Folder d;
    const QByteArray stx("\x02"), etx("\x03");
    // In the stream ' starts the station, ) its instrument height and + a point. A sight gives
    // distance, zenith angle and horizontal angle, so the angles change places in the rows:
    // 00010000m0893000+0450000d becomes 450000, 10 and 893000. The text after * is the code, and
    // the height after the comma belongs to the sight before it.
    const QString gt6 = d.write(QStringLiteral("a.gt6"),
                                stx + "_'A1_)1.550_+B1_ R+12345m0900000+0000000d+00012t00+00037_,1.300_+P1_ ?+00010000m0893000+0450000d" +
                                    "+00010t00+00037_*TREE_,1.500_+P2_ ?+00020000m0900000+0900000d+00020t00+00037_,1.500_" + "CCCC" + etx);
    const Conversion c = ConvertGTS(gt6);
    EXPECT_EQ(c.rows, (QStringList{"Pt Ha Sd Va Ht Desc", "*\tA1\tB1\t1.550", "B1\t000000\t12.345\t900000\t1.300",
                                   "P1\t450000\t10\t893000\t1.500\tTREE", "P2\t900000\t20\t900000\t1.500\t"}));
}

TEST(FieldFilesGts, ABlockCutOffOrInFeetStopsAtItsLine)
{
    Folder d;
    fieldtest::ErrorWindow w;
    const QByteArray stx("\x02"), etx("\x03");
    const QString cut = d.write(QStringLiteral("cut.gt6"), stx + "_'A1_)1.550_+B1_<+0000000+_+P1_ ?+00010000m0893000+0450000d+00" +
                                                                 "CCCC" + etx + "\r\n" + stx + "010t00+00037_,1.500_+P2_ ?+0002");
    EXPECT_THROW(LoadFileGTS(cut), platform::Abort);
    EXPECT_EQ(w.line, 2);
    EXPECT_FALSE(QFile::exists(d.path(QStringLiteral("cut.slk"))));
    // The letter after the distance gives its unit; f in place of m is refused instead of being
    // read as metres.
    const QString feet = d.write(QStringLiteral("ft.gt6"), QByteArray("_'A1_)1.550_+B1_<+0000000+_+P1_ ?+00010000f0893000+0450000d_,1.500_"));
    EXPECT_THROW(LoadFileGTS(feet), platform::Abort);
    EXPECT_TRUE(w.messages.last().contains(QStringLiteral("feet")));
}

TEST(FieldFilesGts, IncompleteBlocksInsideTheStreamAreCountedAndReported)
{
    Folder d;
    const Conversion c = ConvertGTS(d.write(QStringLiteral("i.gt6"),
                                            QByteArray("_'A1_)1.550_+B1_<+0450000+_+P1_ ?+00010000m0893000_+P2_ ?+00020000m0900000+0900000d_,1.500_")));
    // P1 lacks its horizontal angle and closing d, so it is left out, while P2 after it is still
    // read whole. The backsight circle reading 0450000 is not zero and is added to the station row
    // as a fifth field.
    EXPECT_EQ(c.rows, (QStringList{"Pt Ha Sd Va Ht Desc", "*\tA1\tB1\t1.550\t450000", "P2\t900000\t20\t900000\t1.500\t"}));
    EXPECT_EQ(c.skipped, 1);
}

TEST(FieldFilesGts, AStreamOfManyBlocksIsReadInLinearTime)
{
    // A station, n whole foresights, n that lack their "d" and their "_,",
    // and a whole one: each block is searched within itself, not on to the
    // stream's end, so the searches read the stream about once (counted;
    // on to the end they read some 80 n^2 characters: 320 million at 2,000
    // blocks and at once, minutes at 50,000).
    for (const int n : {2000, 50000}) {
        Folder d;
        QByteArray t("_'A1_)1.550_+B1_ R+12345m0900000+0000000d+00012t00+00037_,1.300_");
        for (int k = 0; k < n; ++k)
            t += "+P" + QByteArray::number(k) + "_ ?+00010000m0893000+0450000d+00010t00+00037_,1.500_";
        for (int k = 0; k < n; ++k)
            t += "+Q" + QByteArray::number(k) + "_ ?+00010000m0893000+0450000_";
        t += "+Z_ ?+00020000m0900000+0900000d+00020t00+00037_,1.500_";
        const QString path = d.write(QStringLiteral("many.gt6"), t);
        // The counter keeps adding up over calls, so only the difference belongs to this
        // conversion.
        const uint64_t before = TopconCharsSearched();
        const Conversion c = ConvertGTS(path);
        const double searched = double(TopconCharsSearched() - before);
        // An assertion that ends the test keeps a quadratic search found at 2,000 blocks from
        // going on to the much slower 50,000.
        ASSERT_LT(searched, 2.0 * double(t.size())) << searched << " characters searched in a stream of " << t.size();
        // Four rows besides the n whole foresights: the column names, the station, its backsight
        // and the closing point Z.
        ASSERT_EQ(c.rows.size(), 4 + n);
        EXPECT_EQ(c.rows[1], QStringLiteral("*\tA1\tB1\t1.550"));
        EXPECT_EQ(c.rows[2], QStringLiteral("B1\t000000\t12.345\t900000\t1.300"));
        EXPECT_EQ(c.rows[2 + n], QStringLiteral("P%1\t450000\t10\t893000\t1.500\t").arg(n - 1));
        EXPECT_EQ(c.rows.last(), QStringLiteral("Z\t900000\t20\t900000\t1.500\t"));
        // Each Q block is counted as skipped, and none of them swallows the whole block of Z that
        // follows.
        EXPECT_EQ(c.skipped, n);
    }
}

TEST(FieldFilesGts, TextRecordsByExtensionAndHorizontalDistances)
{
    Folder d;
    // The same records serve both extensions, because the extension decides the order of the SD
    // fields.
    const QStringList text{"STN,ST1,1.450,", "XYZ,1000,2000,10", "BKB,ST2,0.0000", "HV,0.0000", "SS,P1,1.300,NHA", "SD,45.3000,90.1520,25.340"};
    const Conversion top = ConvertGTS(d.write(QStringLiteral("a.top"), text));
    const Conversion txt = ConvertGTS(d.write(QStringLiteral("a.txt"), text));
    EXPECT_EQ(top.rows, (QStringList{"ST1\t1000\t2000\t10\t", "Pt Ha Sd Va Ht Desc", "*\tST1\tST2\t1.450", "P1\t453000\t25.340\t901520\t1.300\tNHA"}));
    // In a .txt file the second SD value is the distance and the third the vertical angle, so
    // 90.1520 stays as it is and 25.340 is packed to 253400. In the .top file the two change
    // places.
    EXPECT_EQ(txt.rows.last(), QStringLiteral("P1\t453000\t90.1520\t253400\t1.300\tNHA"));
    QStringList hd = text;
    hd << QStringLiteral("SS,P2,1.300,") << QStringLiteral("HD,90.0000,10.000,0.250");
    // One HD record is enough to change the columns to horizontal and vertical distance, even with
    // an SD record before it. Row 0 is the known point ST1.
    EXPECT_EQ(ConvertGTS(d.write(QStringLiteral("h.txt"), hd)).rows[1], QStringLiteral("Pt Ha Hd Vd Ht Desc"));
}

TEST(FieldFilesSdr, AnglesPackedIdsWithoutZerosAndStationsFromCodes)
{
    // 0.12345 degrees are 7.407 minutes, and 0.407 minutes are 24.4 seconds, which gives 870724.
    // The degrees are padded to at least two digits, as 053000 shows.
    EXPECT_EQ(DegreesToPackedText(87.12345), QStringLiteral("870724"));
    EXPECT_EQ(DegreesToPackedText(5.5), QStringLiteral("053000"));
    Folder d;
    const QString sdr = d.write(QStringLiteral("a.sdr"), QStringList{
        "00NMSDR33 V04-04.02     05-03-2021 13:10 111111",
        sdrRecord({{1, "02TP"}, {17, "0001"}, {21, "1000.000"}, {37, "2000.000"}, {53, "10.000"}, {69, "1.450"}, {85, "K1"}}),
        "03NM1.300",
        sdrRecord({{1, "09F1"}, {20, "1"}, {33, "STN1"}, {37, "100.000"}, {53, "87.12345"}, {69, "0.00000"}, {85, "STN2-STN1-1.450"}}),
        sdrRecord({{1, "09F1"}, {20, "1"}, {36, "5"}, {37, "10.000"}, {53, "89.99999"}, {69, "5.50000"}, {85, "+TREE"}}),
    });
    const Conversion c = ConvertSDR33(sdr);
    // The code STN2-STN1-1.450 supplies station, backsight and instrument height. The 03NM record
    // sets the target height for the sights after it. 89.99999 degrees are 89 59 59.96, which
    // rounds up through minutes and degrees to 900000 and not to 895960.
    EXPECT_EQ(c.rows, (QStringList{"1\t1000.000\t2000.000\t10.000\t\tK1", "Pt Ha Sd Va Ht Desc", "*\tSTN2\tSTN1\t1.450",
                                   "STN1\t000000\t100\t870724\t1.300\tSTN1", "5\t053000\t10\t900000\t1.300\tTREE"}));
    fieldtest::ErrorWindow w;
    // The first digit of the closing group is 2 instead of 1, and this header is refused for its
    // angle unit.
    const QString gons = d.write(QStringLiteral("g.sdr"), QStringList{"00NMSDR33 V04-04.02     05-03-2021 13:10 211111"});
    EXPECT_THROW(ConvertSDR33(gons), platform::Abort);
    // The record ends before its horizontal angle, and a missing field stops the reading instead
    // of counting as 0.
    const QString cut = d.write(QStringLiteral("c.sdr"), QStringList{sdrRecord({{1, "09F1"}, {33, "STN1"}, {37, "100.000"}, {53, "87.12345"}})});
    EXPECT_THROW(ConvertSDR33(cut), platform::Abort);
    EXPECT_EQ(w.line, 1);
}

TEST(FieldFilesRaw, FieldsByCommaCodesAndBadRecords)
{
    Folder d;
    const QString raw = d.write(QStringLiteral("a.raw"), QStringList{
        "CO,Nikon RAW data format V2.00", "CO,Angle Units: DDDMMSS", "MP,K1,,1000.000,2000.000,10.000,", "ST,K1,,K2,,1.450,0.0000,0.0000",
        "F1,K2,1.300,100.000,0.00000,90.0000,10:00:00", "SS,P1,1.300,25.340,123.4530,90.1520,10:00:05,TREE 2",
        "SS,P2,,10.000,0.5700,89.5900,10:01:05,",
        "ST,K1,,K2,,1.450,45.3000,45.3000",
    });
    const Conversion c = ConvertRAW(raw);
    // The F1 record gives no row. 0.5700 is padded to 005700, and the empty target height of P2
    // stays empty. The last station has the circle reading 45.3000, which is added as a fifth
    // field; the zero reading of the first one is not.
    EXPECT_EQ(c.rows, (QStringList{"K1\t1000.000\t2000.000\t10.000", "Pt Ha Sd Va Ht Desc", "*\tK1\tK2\t1.450",
                                   "P1\t1234530\t25.340\t901520\t1.300\tTREE 2", "P2\t005700\t10.000\t895900\t\t",
                                   "*\tK1\tK2\t1.450\t453000"}));
    fieldtest::ErrorWindow w;
    for (const char* bad : {"SS,P3,1.300,10.000,12.3000", "SS,P3,1.300,10.000,abc,90.0000,10:00:00,", "CO,Angle Units: Gons"}) {
        EXPECT_THROW(ConvertRAW(d.write(QStringLiteral("b.raw"), QStringList{"CO,x", QString::fromUtf8(bad)})), platform::Abort) << bad;
        EXPECT_EQ(w.line, 2);
    }
}

// Each reader's fixture followed by 800,000 empty lines: the conversion is the
// fixture's, and the read holds little more than the file's text (a string of
// its own for each line was over 25 times the file).
TEST(FieldFiles, AFloodOfEmptyLinesAfterTheRecordsCostsLittleMoreThanTheFile)
{
    Folder d;
    for (const char* name : {"job16.gsi", "tram.idx", "topcon.top", "job.sdr", "job.raw"}) {
        QFile in(testing_support::fixture(QStringLiteral("coordinates/field/") + QString::fromLatin1(name)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name;
        const QByteArray plain = in.readAll();
        QByteArray bytes = plain;
        // Ends the last record first, so that the whole flood consists of empty lines.
        if (!bytes.endsWith('\n'))
            bytes += "\r\n";
        // 1,600,000 line feeds replaced pair by pair make 800,000 line ends of CR LF.
        bytes += QByteArray(800000 * 2, '\n').replace("\n\n", "\r\n");
        // The prefix goes in front of the name because the extension has to stay the same for both
        // files to reach the same reader.
        const Conversion want = ConvertFieldFile(d.write(QStringLiteral("plain_") + QString::fromLatin1(name), plain));
        const QString flooded = d.write(QString::fromLatin1(name), bytes);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        // Taken after the input bytes and the expected rows exist, so their memory is not charged
        // to the conversion.
        const long before = test_support::heapKb(test_support::Heap::Peak);
        const Conversion got = ConvertFieldFile(flooded);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        // Qt strings use two bytes a character, so the decoded text alone is about twice the size
        // of these files; the limit of 6 leaves room for that and some working copies.
        EXPECT_LT(peak / double(bytes.size()), 6.0) << name << ": " << peak / 1048576 << " MB";
        EXPECT_EQ(got.rows, want.rows) << name;
        EXPECT_FALSE(got.rows.isEmpty()) << name;
    }
}

// ---- The same fixtures read by Total Open Station.

namespace {

// Compares the observation rows of a conversion with the polar features of
// Total Open Station's raw reading: names, angles, distances, target heights.
int compareWithTops(const Conversion& c, const QByteArray& json)
{
    QHash<QString, QStringList> ours;
    for (const QString& row : c.rows) {
        const QStringList f = row.split(QLatin1Char('\t'));
        // Sights have at least five fields. The column names have no tab and the known points of
        // the GSI and RAW readers have four fields, so they stay out, as do the station rows by
        // their star. A repeated name keeps its last row.
        if (f.size() >= 5 && f[0] != QLatin1String("*"))
            ours.insert(f[0], f);
    }
    int compared = 0;
    for (const QJsonValue v : features(json)) {
        const QJsonObject p = v.toObject().value(QStringLiteral("properties")).toObject();
        if (!p.contains(QStringLiteral("angle")))
            continue;
        const QString name = p.value(QStringLiteral("point_name")).toString();
        // Names found on one side only are passed over silently. The returned count is what guards
        // against this, so callers must compare it with the number of sights they expect.
        if (!ours.contains(name))
            continue;
        const QStringList f = ours.value(name);
        // The two sides write angles differently, packed here and as D.MMSS there, so both are
        // turned into decimal degrees first.
        EXPECT_NEAR(packedToDegrees(f[1]), dotDmsToDegrees(p.value(QStringLiteral("angle")).toDouble()), 1e-6) << name.toStdString();
        EXPECT_NEAR(packedToDegrees(f[3]), dotDmsToDegrees(p.value(QStringLiteral("z_angle")).toDouble()), 1e-6) << name.toStdString();
        EXPECT_NEAR(f[2].toDouble(), p.value(QStringLiteral("dist")).toDouble(), 1e-6) << name.toStdString();
        EXPECT_NEAR(f[4].toDouble(), p.value(QStringLiteral("th")).toDouble(), 1e-6) << name.toStdString();
        ++compared;
    }
    return compared;
}

} // namespace

TEST(FieldFilesOracle, TotalOpenStationReadsTheSameGsiRawSdrAndGtsFixtures)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/totalopenstation-cli-parser")))
        GTEST_SKIP() << "totalopenstation is not installed";
    Folder d;
    QStringList gsi = gsiJob(true);
    gsi[1] += QStringLiteral(" 25...4+0000000000000000"); // its raw reader wants an orientation word per station
    gsi.removeAt(4);                                     // and has no station row for a distance of 0
    const QString gsiPath = d.write(QStringLiteral("o.gsi"), gsi);
    // Points 1001 and 1004 remain after the removal above, so exactly two sights must have been
    // compared.
    EXPECT_EQ(compareWithTops(ConvertGSI(gsiPath), fieldtest::tops(gsiPath, QStringLiteral("leica_gsi"), true)), 2);

    const QString rawPath = d.write(QStringLiteral("o.raw"), QStringList{
        "CO,Nikon RAW data format V2.00", "CO,Dist Units: Metres", "CO,Angle Units: DDDMMSS", "CO,Coord Order: NEZ",
        "MP,K1,,1000.000,2000.000,10.000,", "MP,K2,,1100.000,2000.000,11.000,", "ST,K1,,K2,,1.450,0.0000,0.0000",
        "SS,P1,1.300,25.340,123.4530,90.1520,10:00:05,TREE 2", "SS,P2,1.500,10.000,45.0000,89.5900,10:01:05,"});
    EXPECT_EQ(compareWithTops(ConvertRAW(rawPath), fieldtest::tops(rawPath, QStringLiteral("nikon_raw_v200"), true)), 2);

    // SDR33: its reader takes the coordinate records.
    const QString sdrPath = d.write(QStringLiteral("o.sdr"), QStringList{
        "00NMSDR33 V04-04.02     05-03-2021 13:10 111111",
        sdrRecord({{1, "02TP"}, {17, "1001"}, {21, "1000.000"}, {37, "2000.000"}, {53, "10.000"}, {69, "1.450"}, {85, "K1"}}),
        sdrRecord({{1, "08TP"}, {17, "1002"}, {21, "1100.500"}, {37, "2000.250"}, {53, "11.000"}, {69, "MOC"}})});
    const Conversion sdr = ConvertSDR33(sdrPath);
    const QJsonArray tp = features(fieldtest::tops(sdrPath, QStringLiteral("sokkia_sdr33"), false));
    ASSERT_EQ(tp.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const QStringList f = sdr.rows[k].split(QLatin1Char('\t'));
        const QJsonObject o = tp[k].toObject();
        const QJsonArray xyz = o.value(QStringLiteral("geometry")).toObject().value(QStringLiteral("coordinates")).toArray();
        // The other reader gives ids as numbers and its coordinates as east, north, height, so
        // north is compared with xyz[1].
        EXPECT_EQ(f[0], QString::number(o.value(QStringLiteral("id")).toInt()));
        EXPECT_DOUBLE_EQ(f[1].toDouble(), xyz[1].toDouble()); // north
        EXPECT_DOUBLE_EQ(f[2].toDouble(), xyz[0].toDouble()); // east
        EXPECT_DOUBLE_EQ(f[3].toDouble(), xyz[2].toDouble());
    }

    // Topcon GTS: its reader splits the stream its own way; only the ids agree.
    const QString gtsPath = d.write(QStringLiteral("o.gt6"),
                                    QByteArray("\x02_'A1_)1.550_+B1_ R+12345m0900000+0000000d+00012t00+00037_,1.300_+P1_ ?+00010000m0893000"
                                               "+0450000d+00010t00+00037_*TREE_,1.500_+P2_ ?+00020000m0900000+0900000d+00020t00+00037_,1.500_CCCC\x03\n"));
    QStringList ids;
    for (const QJsonValue v : features(fieldtest::tops(gtsPath, QStringLiteral("topcon_gts"), false)))
        ids << v.toObject().value(QStringLiteral("id")).toString();
    QStringList ours;
    // The first three rows are the column names, the station and the backsight; the foresights
    // start after them.
    for (const QString& row : ConvertGTS(gtsPath).rows.mid(3))
        ours << row.section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(ids, ours);
}

// Each reader's longest record repeated on one line of 2 MB, and a Topcon
// stream of 2 MB on one line: the read holds the file's text, the rows it
// gives and little more (a string for each field or word of the line, or a
// file line for each character of the stream, were 10 to 18 times the file).
TEST(FieldFiles, OneLongLineCostsLittleMoreThanItsText)
{
    Folder d;
    QList<std::pair<QString, QByteArray>> inputs;
    for (const char* name : {"job16.gsi", "job.sdr", "job.raw", "topcon.top"}) {
        QFile in(testing_support::fixture(QStringLiteral("coordinates/field/") + QString::fromLatin1(name)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name;
        QByteArray longest;
        // Trimming removes the CR left by the split, so the repeated records stay on one line.
        for (const QByteArray& line : in.readAll().split('\n'))
            if (line.trimmed().size() > longest.size())
                longest = line.trimmed();
        QByteArray bytes;
        while (bytes.size() < 2000000)
            bytes += longest + ' ';
        inputs.append({QString::fromLatin1(name), bytes + "\r\n"});
    }
    QByteArray stream = "\x02_'A1_)1.550_+B1_ R+12345m0900000+0000000d+00012t00+00037_,1.300_";
    while (stream.size() < 2000000)
        stream += "+P1_ ?+00010000m0893000+0450000d+00010t00+00037_*TREE_,1.500_";
    inputs.append({QStringLiteral("stream.gt6"), stream + "CCCC\x03\r\n"});
    // Takes the questions and messages these odd inputs may raise, so that the test runs on
    // without a user.
    platform::ScriptedDialogs dialogs;
    for (const auto& [name, bytes] : inputs) {
        const QString path = d.write(name, bytes);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        int rows = 0;
        // A reader may refuse such a line, and that is accepted: the subject here is the memory
        // used, so rows simply stays 0 and the peak is measured either way.
        try {
            rows = int(ConvertFieldFile(path).rows.size());
        } catch (const platform::Abort&) {
        } catch (const platform::Failure&) {
        }
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(bytes.size()), 8.0) << name.toStdString() << ": " << peak / 1048576 << " MB, " << rows << " rows";
    }
}

TEST(FieldFilesSdr, EveryValueIsReadFromItsWholeSixteenCharacterField)
{
    // Ids of eight characters, a northing of four decimals, a horizontal angle
    // of three degree digits and five decimals (as the SDR export writes it,
    // "270.00000"): each fills more of its 16-character field than the narrow
    // positions 15-20, 21-31, 31-36 and 69-76 would hold.
    Folder d;
    const QString sdr = d.write(QStringLiteral("w.sdr"), QStringList{
        "00NMSDR33 V04-04.02     05-03-2021 13:10 111111",
        sdrRecord({{1, "02TP"}, {13, "TRAM0001"}, {21, "1234567.8901"}, {37, "587654.3210"}, {53, "1234.5678"},
                   {69, "1.450"}, {85, "K1"}}),
        sdrRecord({{1, "09F1"}, {13, "TRAM0001"}, {29, "CHITIET1"}, {37, "1234.5678"}, {53, "89.99999"}, {69, "275.12349"},
                   {85, "NHA"}}),
    });
    const Conversion c = ConvertSDR33(sdr);
    // The narrow positions would give the ids AM0001 and ITIET1 and the northing 1234567.890. They
    // would also cut the angle to 275.1234, which packs to 2750724 instead of 2750725. No code
    // names a backsight, so the station row shows a question mark, and with no target height
    // record that field stays empty.
    EXPECT_EQ(c.rows, (QStringList{"TRAM0001\t1234567.8901\t587654.3210\t1234.5678\t\tK1", "Pt Ha Sd Va Ht Desc",
                                   "*\tTRAM0001\t?\t1.450", "CHITIET1\t2750725\t1234.5678\t900000\t\tNHA"}));
}
