/*
 * Runs the year shift on temporary copies of the fixture folders and checks the results by fixed
 * column, since RINEX fields are positional. The path is the same throughout: list the folder,
 * read the headers, build rows from files that name a station, optionally set an edit on a row,
 * then pass files and rows to Prosess with the target date. Output is expected in a CHTIME
 * subfolder with the inputs left alone. The main case also has RTKLIB's command-line programs read
 * the result, so they must be on the PATH.
 */
#include "gnss/import/rinex/rinex_shift.h"
#include "import_fixture.h"

#include "platform/core/errors.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace gnss_rinex;
using import_test::fixture;

namespace {

// Latin-1 maps each byte to one character, so string positions equal the column offsets in the
// file.
QStringList linesOf(const QString& path) { return QString::fromLatin1(import_test::bytesOf(path)).split('\n'); }

// Header labels start at offset 60. Returns the first match, or an empty string, which makes the
// caller's comparison fail rather than crash.
QString lineWith(const QString& path, const QString& label)
{
    for (const QString& l : linesOf(path))
        if (l.mid(60).trimmed() == label)
            return l;
    return {};
}

std::vector<TRinexRow> rowsOf(const QStringList& files)
{
    std::vector<TRinexRow> rows;
    for (const QString& f : files) {
        const TRinexHeader h = ReadAngten(f);
        // Navigation files carry no station, so a folder with one observation and one navigation
        // file yields a single row.
        if (h.hasStation)
            rows.push_back({QFileInfo(f).fileName(), h, {}});
    }
    return rows;
}

} // namespace

TEST(Rinex, WeeksLeapSecondsKindsAndNames)
{
    // 2 January 2010 is 10954 days after 6 January 1980, and 10954 / 7 rounds down to 1564.
    EXPECT_EQ(GpsWeek(2, 1, 2010), 1564);
    EXPECT_EQ(GpsWeek(6, 1, 1980), 0);
    EXPECT_EQ(GpsWeek(2, 1, 2016), 1877);
    EXPECT_EQ(LeapSeconds(2017), 18);
    EXPECT_EQ(LeapSeconds(1989), 5);
    EXPECT_EQ(LeapSeconds(1981), 0);
    // The count is the one in force on 1 January: the second inserted at the end of 2016 shows up
    // only for 2017.
    EXPECT_EQ(LeapSeconds(2016), 17);
    EXPECT_EQ(RinexFileKind("a.16O"), RinexKind::Observation);
    EXPECT_EQ(RinexFileKind("a.nav"), RinexKind::Navigation);
    EXPECT_EQ(RinexFileKind("a.16x"), RinexKind::None);
    EXPECT_EQ(RinexFileKind("a.016o"), RinexKind::None);
    EXPECT_EQ(OutputName("/x/abcd0020.16O", 2006), "abcd0020.06o");
    EXPECT_EQ(OutputName("/x/abcd0020.16N", 2006), "abcd0020.06n");
    // Without a two-digit year in the extension there is nothing to replace, so the name and its
    // case stay.
    EXPECT_EQ(OutputName("/x/STAT.OBS", 2006), "STAT.OBS");
    EXPECT_EQ(ProposedYear(2016), 2010);
    EXPECT_EQ(ProposedYear(1984), 0);
}

TEST(Rinex, HeaderIsReadAndTheFolderRewrittenIntoChtime)
{
    QTemporaryDir dir;
    import_test::copyTree(fixture("rinex"), dir.path());
    // Upper-case extensions prove that matching ignores case and that output names come out in
    // lower case.
    QFile::rename(dir.filePath("abcd0020.16o"), dir.filePath("abcd0020.16O"));
    QFile::rename(dir.filePath("abcd0020.16n"), dir.filePath("abcd0020.16N"));
    const QStringList files = RinexFilesOf(dir.path());
    ASSERT_EQ(files.size(), 2);
    std::vector<TRinexRow> rows = rowsOf(files);
    ASSERT_EQ(rows.size(), 1u);
    const TRinexHeader& h = rows[0].header;
    EXPECT_EQ(h.station, "ABCD");
    EXPECT_EQ(h.receiverNumber, "12345");
    EXPECT_EQ(h.receiverType, "TRIMBLE R8");
    EXPECT_EQ(h.antenna, "TRM41249.00     NONE");
    EXPECT_EQ(h.antennaHeight, "1.5000");
    EXPECT_EQ(h.year, 2016);
    rows[0].edit = {true, "XY", "1.25"};
    // N sorts before O, so files[1] is the observation file and memo[0] below reports the
    // navigation file.
    const QByteArray inputObs = import_test::bytesOf(files[1]);

    const TRinexRun run = Prosess(dir.path(), files, rows, "2010", h.month, h.day);
    EXPECT_EQ(run.count, 2);
    EXPECT_EQ(run.outputFolder, dir.filePath("CHTIME"));
    ASSERT_EQ(run.memo.size(), 2);
    EXPECT_EQ(run.memo[0], "1. Xử lý file: abcd0020.16N, Tổng số dòng: 55");
    EXPECT_EQ(import_test::bytesOf(files[1]), inputObs); // inputs untouched
    const QString o = dir.filePath("CHTIME/abcd0020.10o"), n = dir.filePath("CHTIME/abcd0020.10n");
    ASSERT_TRUE(QFileInfo::exists(o));
    ASSERT_TRUE(QFileInfo::exists(n));
    // The name is padded to 60 characters to keep the label at its offset; likewise the height
    // 1.25 becomes 1.2500, right-aligned in 14 columns.
    EXPECT_EQ(lineWith(o, "MARKER NAME").left(60), "XY" + QString(58, ' '));
    EXPECT_EQ(lineWith(o, "ANTENNA: DELTA H/E/N").left(14), "        1.2500");
    EXPECT_EQ(lineWith(o, "TIME OF FIRST OBS").left(6), "  2010");
    EXPECT_EQ(lineWith(o, "LEAP SECONDS").left(6), "    15");
    EXPECT_TRUE(linesOf(o).contains(" 10  1  2  0  0 30.0000000  0  6G01G02G03G04G05G06"));
    EXPECT_EQ(lineWith(n, "DELTA-UTC: A0,A1,T,W").mid(50, 9), "     1564");
    EXPECT_EQ(linesOf(n)[7].left(6), " 1 10 ");
    // The ephemeris starts at index 7, and its fifth continuation line holds the GPS week:
    // 0.1564D+04 is 1564, matching the header.
    EXPECT_EQ(linesOf(n)[12].mid(41, 19), " 0.156400000000D+04");

    // An independent reader of RINEX finds the moved epochs and the ephemeris for them.
    QTemporaryDir out;
    QProcess p;
    // Trace level 4 writes sol.pos.trace beside the solution; the checks below read that trace,
    // not the computed position.
    p.start("rnx2rtkp", {"-p", "0", "-x", "4", "-o", out.filePath("sol.pos"), o, n});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString trace = QString::fromUtf8(import_test::bytesOf(out.filePath("sol.pos.trace")));
    EXPECT_TRUE(trace.contains("decode_obsepoch: time=2010/01/02 00:01:00.000")) << "no 2010 epoch";
    EXPECT_TRUE(trace.contains("satposs : teph=2010/01/02 00:00:00.000 n=6"));
    EXPECT_FALSE(trace.contains("no broadcast ephemeris"));
    QProcess c;
    c.start("convbin", {"-r", "rinex", o, "-d", out.filePath("cb")});
    ASSERT_TRUE(c.waitForFinished(60000));
    // Three epochs 30 seconds apart span 00:00:00 to 00:01:00. Both output streams are joined so
    // either may carry the summary.
    EXPECT_TRUE(QString::fromUtf8(c.readAllStandardError() + c.readAllStandardOutput()).contains("2010/01/02 00:00:00-01/02 00:01:00: O=3"));
}

TEST(Rinex, ObsAndNavKeepTheirNames)
{
    QTemporaryDir dir;
    import_test::copyTree(fixture("rinex_obs"), dir.path());
    const QStringList files = RinexFilesOf(dir.path());
    const TRinexRun run = Prosess(dir.path(), files, rowsOf(files), "2006", 1, 2);
    EXPECT_EQ(run.count, 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("CHTIME/STAT.OBS")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("CHTIME/STAT.NAV")));
    // Inside the record the year is blank-padded, so 2006 reads as " 6", unlike the "06" used in
    // file names.
    EXPECT_EQ(linesOf(dir.filePath("CHTIME/STAT.NAV"))[7].left(6), " 1  6 ");
}

TEST(Rinex, RefusedEditsAndNoOutputFolderWriteNothing)
{
    QTemporaryDir dir;
    import_test::copyTree(fixture("rinex"), dir.path());
    const QStringList files = RinexFilesOf(dir.path());
    std::vector<TRinexRow> rows = rowsOf(files);
    const struct {
        const char* station;
        const char* height;
        const char* message;
    } cases[] = {
        {"A123456789012345678901234567890123456789012345678901234567890", "1", "dài quá 60 ký tự"},
        {"AB", "12345678901.5", "Chiều cao ăng ten"},
        {"AB", "1,5", "Chiều cao ăng ten"},
    };
    for (const auto& c : cases) {
        rows[0].edit = {true, c.station, c.height};
        try {
            Prosess(dir.path(), files, rows, "2010", 1, 2);
            // Reached only if no exception was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.station;
        } catch (const platform::Failure& f) {
            EXPECT_TRUE(f.message().contains(QString::fromUtf8(c.message))) << f.message().toStdString();
        }
        // Edits must be rejected before the output folder is created.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("CHTIME")));
    }
    // Clears the bad edit so that the next failure can only come from the blocked folder.
    rows[0].edit = {};
    // A plain file named CHTIME prevents a directory of that name from being created.
    QFile blocker(dir.filePath("CHTIME"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    EXPECT_THROW(Prosess(dir.path(), files, rows, "2010", 1, 2), platform::Failure);
    // Two inputs plus the blocker, so nothing was written beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}
