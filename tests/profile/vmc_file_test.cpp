// The ".vmc" road survey file: its three files written beside it, the
// ".ntd" read back on the profile page, the ".tdd" on the coordinate page
// and by the centre-line tools, and the files it refuses.
#include "profile_fixture.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/vmc_file.h"

#include "coordinates/project_files.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "route/alignment/apex_file.h"

#include <gtest/gtest.h>

// Builds ".vmc" texts in memory and converts them at three levels: ConvertVMC for the bare lines,
// LoadFileVMC for writing the files and loading the result, and RunOpenPlan for the whole open
// command, which takes the current document by reference. vmc() puts the text together, and
// ntdBody() converts it and strips the checked header, so the line tests compare only stakes and
// points. Tests that touch the disk use their own temporary folder, so no target exists until a
// test or the conversion writes it. PrintTo makes failed QString comparisons readable.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace profile;
using namespace profile_test;

namespace {

// Stations (number, chainage, height, name, X, Y; fields 5 and 10 left
// empty), one curve D1 from 150 with length 50 (its middle at 175), and
// the cross sections given.
QByteArray vmc(const QList<QStringList>& stations, const QByteArray& sections)
{
    // Each station needs six strings. The first of kStations becomes
    // "1,100.000,0,10.500,,K1,0,2100000.000,500000.000,,C".
    QByteArray t = "!,1\r\n";
    for (const QStringList& s : stations)
        t += QStringLiteral("%1,%2,0,%3,,%4,0,%5,%6,,C\r\n").arg(s[0], s[1], s[2], s[3], s[4], s[5]).toUtf8();
    // The angle is packed as degrees, minutes and seconds: 1503020 is 150°30'20". The radius 300
    // follows it.
    t += "!,3\r\n,D1,P,150.000,1503020,300,40,50.000,,,2100050.000,500050.000\r\n";
    // The line after "!,101" must not turn up in any output, so every test built on this helper
    // also covers the end marker.
    return t + sections + "!,101\r\nignored after the end\r\n";
}

// P1 at 175.004 is 4 mm from the curve's middle at 175 and so takes the curve's values. Station 3
// has no name and gets no stake in the profile, which makes "Cuối", station 4, the profile's third
// stake.
const QList<QStringList> kStations{{"1", "100.000", "10.500", "K1", "2100000.000", "500000.000"},
                                   {"2", "175.004", "11.000", "P1", "2100040.000", "500030.000"},
                                   {"3", "200.000", "12.000", "", "2100060.000", "500040.000"},
                                   {"4", "300.000", "13.000", "Cuối", "2100100.000", "500100.000"}};

// The ".ntd" lines after the three header lines.
QStringList ntdBody(const QByteArray& file)
{
    // The split leaves an empty last item after the final line end, which the converter has to
    // accept.
    QStringList l = ConvertVMC(QString::fromUtf8(file).split(QStringLiteral("\r\n")), QStringLiteral("a.vmc")).ntd;
    EXPECT_EQ(l.mid(0, 3), (QStringList{"TDN\tVersion 3.5", "SYMBOLS\tND\tTD\tP\tTC\tNC", "TYPEINPUT\t0\t0\t0\t0\t0"}));
    return l.mid(3);
}

} // namespace

TEST(VmcFile, EmptyFieldsAreFilledAndCommasBecomeBlanks)
{
    // Only a field between two commas is filled. In ",,," the text before the first comma and
    // after the last stays empty, giving ",N0,N0,". A text without a comma gives an empty result.
    const std::pair<const char*, const char*> filled[] = {
        {"a,,b", "a,N0,b"}, {",,,", ",N0,N0,"}, {"1,2,", "1,2,"}, {",,", ",N0,"}, {"a", ""}, {"", ""}};
    for (const auto& [in, out] : filled)
        EXPECT_EQ(DienN0(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // Blanks left at either end are trimmed too, so a trailing comma leaves no trace.
    EXPECT_EQ(BoDauPhay(QStringLiteral(" -5,10.2,MEP, ")), QStringLiteral("-5 10.2 MEP"));
}

TEST(VmcFile, StationsWithinSixMillimetresOfACurveMiddleCarryItsRadiusAndAngle)
{
    // 150°30'20" in radians.
    const QString curve = QStringLiteral("\t300.00000\t2.626817486988"), straight = QStringLiteral("\t0.00000\t3.141592653590");
    // The limit itself belongs to the curve: 175.006 and 174.994 are 6 mm away and count, 175.007
    // and 174.993 do not. These decimals are not exact in binary, so a plain comparison with 0.006
    // may go wrong right at the limit. A straight stake gets radius 0 and an angle of pi.
    const std::pair<const char*, QString> cases[] = {
        {"175.006", curve}, {"174.994", curve}, {"175.000", curve}, {"175.007", straight}, {"174.993", straight}, {"100", straight}};
    for (const auto& [lt, tail] : cases) {
        const QStringList body = ntdBody(vmc({{"1", lt, "10", "S", "0", "0"}}, "!,8,1\r\n0,10\r\n"));
        // The section's single point is the centre, which is never written as a target, so the
        // stake line stands alone.
        ASSERT_EQ(body.size(), 1) << lt;
        EXPECT_EQ(body[0], QStringLiteral("POLE\tS\t%1\t10.00000\t0.00000").arg(platform::formatFixed(std::stod(lt), 5)) + tail)
            << lt;
    }
}

TEST(VmcFile, SectionsGoOutFromTheCentreOnBothSides)
{
    // In the first section the left points come outermost first and have to be reversed. In the
    // second, three points share offset 0: the middle one, at the station's own height 11.000, is
    // the centre and is dropped, the one before it opens the left side and the one after it the
    // right. In the third, the line that is no point is skipped.
    const QStringList body = ntdBody(vmc(kStations,
                                         // left to right: left points end at the centre
                                         "!,8,1\r\n-10,10.1,MEP\r\n-5,10.3,\r\n-2,10.4\r\n0,10.5\r\n3,10.2,MN1\r\n7,10\r\n"
                                         // a step at the centre on either side of it
                                         "!,8,2\r\n-4,10.9\r\n0,10.7,TUONG\r\n0,11.000\r\n0,11.4\r\n2,11.1\r\n"
                                         // unnamed: no stake line, the points still go
                                         "!,8,3\r\nnot a point\r\n-1,12.1\r\n0,12\r\n1,12.2\r\n"));
    // Left distances keep their minus sign here. A point's name stands before "*0*", with NOBLOCK
    // when it has none. The last two targets follow P1's directly, since unnamed station 3 writes
    // no POLE line.
    EXPECT_EQ(body, (QStringList{
                        "POLE\tK1\t100.00000\t10.50000\t0.00000\t0.00000\t3.141592653590",
                        "TARGETL\t-2.00000\t10.40000\tNOBLOCK*0*",
                        "TARGETL\t-5.00000\t10.30000\tNOBLOCK*0*",
                        "TARGETL\t-10.00000\t10.10000\tMEP*0*",
                        "TARGETR\t3.00000\t10.20000\tMN1*0*", // no layer field here
                        "TARGETR\t7.00000\t10.00000\tNOBLOCK*0*",
                        "POLE\tP1\t175.00400\t11.00000\t0.00000\t300.00000\t2.626817486988",
                        "TARGETL\t0.00000\t10.70000\tTUONG*0*",
                        "TARGETL\t-4.00000\t10.90000\tNOBLOCK*0*",
                        "TARGETR\t0.00000\t11.40000\tNOBLOCK*0*",
                        "TARGETR\t2.00000\t11.10000\tNOBLOCK*0*",
                        "TARGETL\t-1.00000\t12.10000\tNOBLOCK*0*",
                        "TARGETR\t1.00000\t12.20000\tNOBLOCK*0*",
                    }));
}

TEST(VmcFile, SectionListedFromTheCentreOutKeepsItsOrder)
{
    // The left points already run outwards, -1 then -3, so reversing them as for a left-to-right
    // section would be wrong. Either way of listing must end with the nearest point first.
    const QStringList body = ntdBody(vmc(kStations, "!,8,4\r\n0,13\r\n-1,13.1\r\n-3,13.2\r\n2,12.9\r\n"));
    EXPECT_EQ(body.mid(1), (QStringList{"TARGETL\t-1.00000\t13.10000\tNOBLOCK*0*", "TARGETL\t-3.00000\t13.20000\tNOBLOCK*0*",
                                        "TARGETR\t2.00000\t12.90000\tNOBLOCK*0*"}));
}

TEST(VmcFile, RefusedFilesWriteNothingAndKeepTheOpenDocument)
{
    const QByteArray stations = "!,1\r\n1,0,0,5,,A,0,10,20,,x\r\n2,20,0,6,,B,0,30,40,,x\r\n";
    // Each case lacks one required part, in the order the parts appear in a file. In the second
    // the marker is there, but "1,0,5" has too few fields to count as a station.
    const std::pair<QByteArray, QString> cases[] = {
        {"1,0,,5,,A,,10,20,,x\r\n!,3\r\n!,8,1\r\n0,5\r\n", "không có phần số liệu cọc (dòng đánh dấu \"!,1\")"},
        {"!,1\r\n1,0,5\r\n!,3\r\n!,8,1\r\n0,5\r\n", "không có dòng số liệu cọc nào sau dòng đánh dấu \"!,1\""},
        {stations + "!,8,1\r\n0,5\r\n", "không có phần số liệu đường cong (dòng đánh dấu \"!,3\") sau phần số liệu cọc"},
        {stations + "!,3\r\n", "không có mặt cắt ngang nào (dòng đánh dấu \"!,8,<số thứ tự cọc>\") sau phần số liệu đường cong"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("a.vmc");
    auto current = std::make_unique<ProfileDocument>();
    typeStake(*current, 1, "K9", "0", "10");
    // RunOpenPlan may put another document in current, so the address is kept to show that a
    // refused file did not replace it.
    const ProfileDocument* before = current.get();
    // Writes the file, tries to open it and returns the refusal's message. The folder is shared by
    // all the calls, so a target left by one case would also fail the later ones.
    auto refused = [&](const QByteArray& file) {
        writeFile(path, file);
        ReadFaults f;
        try {
            RunOpenPlan(current, PlanOpen(path, 1), &f);
        } catch (const platform::Failure& e) {
            for (const QString& t : VmcTargets(path))
                EXPECT_FALSE(QFileInfo::exists(t)) << t.toStdString();
            EXPECT_EQ(current.get(), before);
            return e.message();
        }
        // Reached only when nothing was thrown; the text matches no expected message, so the
        // comparison fails and shows why.
        return QStringLiteral("converted");
    };
    for (const auto& [file, reason] : cases)
        EXPECT_EQ(refused(file), QStringLiteral("Tệp tin \"a.vmc\" ") + reason + QStringLiteral(", không chuyển đổi được."));
    // Section markers whose number names no station (3 past the two, 9 past
    // them, none at all).
    for (const char* number : {"3", "99999999999999999999", "x"})
        EXPECT_EQ(refused(stations + "!,3\r\n!,8,1\r\n0,5\r\n!,8," + number + "\r\n0,6\r\n"),
                  QStringLiteral("Tệp tin \"a.vmc\", dòng 7: mặt cắt ngang của cọc số %1, nhưng phần số liệu cọc (2 cọc) "
                                 "không có cọc số này, không chuyển đổi được.")
                      .arg(QString::fromLatin1(number)));
    // The address alone would not reveal a document changed in place, so the typed stake is
    // checked as well.
    EXPECT_EQ(current->ListTDTN[1].Ten, QStringLiteral("K9"));
}

TEST(VmcFile, ConvertedFileOpensAsItsNtdWithStakesAndSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("road.vmc");
    // Markers name stations by number, so "!,8,4" belongs to "Cuối" and is found under the third
    // stake below. "NM 1" and "bờ ruộng" contain blanks and must survive whole, although commas
    // between fields become blanks on the way.
    writeFile(path, vmc(kStations, "!,8,1\r\n-10,10.1,MEP\r\n-5,10.3\r\n-2,10.4\r\n0,10.5\r\n3,10.2,NM 1\r\n!,8,2\r\n0,11\r\n"
                                   "4,11.2\r\n!,8,4\r\n-6,12.5,bờ ruộng\r\n0,13\r\n"));
    auto current = std::make_unique<ProfileDocument>();
    ReadFaults f;
    // The open plan takes filter 2 here and 1 for the refused files; a ".vmc" is converted under
    // both.
    ASSERT_TRUE(RunOpenPlan(current, PlanOpen(path, 2), &f));
    const ProfileDocument& d = *current;
    EXPECT_EQ(d.FileNameDCF, dir.filePath("road.ntd"));
    EXPECT_EQ(d.settings.RadioGSLTN, 0);
    const auto& g = d.GridTracdoc;
    EXPECT_EQ((QStringList{g.cell(kColTen, 1), g.cell(kColTen, 2), g.cell(kColTen, 3)}), (QStringList{"K1", "P1", "Cuối"}));
    EXPECT_EQ(g.cell(kColLt, 2), QStringLiteral("175.004"));
    EXPECT_EQ(g.cell(kColH, 3), QStringLiteral("13.000"));
    // Radius 0 with an angle of pi marks a straight stake in the ".ntd", and the page shows its
    // angle as empty. P1's 2.6268 radians come back as packed degrees, 1503020.00.
    EXPECT_TRUE(g.cell(kColGoc, 1).isEmpty());
    EXPECT_EQ(g.cell(kColGoc, 2), QStringLiteral("1503020.00"));
    EXPECT_EQ(g.cell(kColBK, 2), QStringLiteral("300.00000"));
    const TTDTN& k1 = d.ListTDTN[1];
    // K1 has three left points in rows 1 to 3; the check also reads row 4, which must exist and be
    // empty. The distances lose their minus sign here, since the list itself tells the side.
    ASSERT_GE(k1.LIT.size(), 5u);
    EXPECT_EQ((QStringList{k1.LIT[1][1], k1.LIT[2][1], k1.LIT[3][1], k1.LIT[3][3], k1.LIT[4][1]}),
              (QStringList{"2.000", "5.000", "10.000", "MEP", ""}));
    EXPECT_EQ(k1.LIP[1].mid(1, 3), (QStringList{"3.000", "10.200", "NM 1"}));
    EXPECT_EQ(d.ListTDTN[3].LIT[1].mid(1, 3), (QStringList{"6.000", "12.500", "bờ ruộng"}));
    ASSERT_GE(d.ListTDTN[2].LIP.size(), 2u);
    EXPECT_EQ(d.ListTDTN[2].LIP[1][1], QStringLiteral("4.000"));

    // In the legacy code page, as the other programs read them.
    for (const QString& t : VmcTargets(path)) {
        const QByteArray bytes = fileBytes(t);
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF") || bytes.contains(QStringLiteral("Cuối").toUtf8())) << t.toStdString();
    }
    // Unlike the profile, this list keeps the unnamed station 3, with nothing after its last tab.
    EXPECT_EQ(fileLines(dir.filePath("road.tdt")), (QStringList{"1\t2100000.000\t500000.000\t10.500\tK1",
                                                              "2\t2100040.000\t500030.000\t11.000\tP1",
                                                              "3\t2100060.000\t500040.000\t12.000\t",
                                                              "4\t2100100.000\t500100.000\t13.000\tCuối"}));
    // Only the first and last stations and the curve's vertex D1 go here; P1 lies on the curve but
    // is no vertex. The first station's chainage, 100.000, stands in the second line.
    EXPECT_EQ(fileLines(dir.filePath("road.tdd")),
              (QStringList{"TOA DO DINH", "100.000\t20", "K1\t2100000.000\t500000.000",
                           "D1\t2100050.000\t500050.000\t300.000\t40.000", "Cuối\t2100100.000\t500100.000"}));
}

TEST(VmcFile, VertexFileReadsBackOnTheCoordinatePageAndInTheCentreLineTools)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("road.vmc");
    writeFile(path, vmc(kStations, "!,8,1\r\n0,10.5\r\n"));
    auto d = std::make_unique<ProfileDocument>();
    ReadFaults f;
    ASSERT_TRUE(LoadFileVMC(*d, path, &f));
    const QString tdd = dir.filePath("road.tdd");

    platform::GridModel apexes(6, 20), special(3, 20);
    coordinates::LoadFiletoadodinh(apexes, special, tdd);
    // The start chainage and interval are kept outside both grids, so they can be checked only
    // after the load.
    EXPECT_EQ(coordinates::apexHeader().startChainage, QStringLiteral("100.000"));
    EXPECT_EQ(coordinates::apexHeader().interval, QStringLiteral("20"));
    EXPECT_EQ(apexes.rowCells(1).mid(1, 3), (QStringList{"K1", "2100000.000", "500000.000"}));
    EXPECT_EQ(apexes.rowCells(2).mid(1, 5), (QStringList{"D1", "2100050.000", "500050.000", "300.000", "40.000"}));
    EXPECT_EQ(apexes.rowCells(3).mid(1, 3), (QStringList{"Cuối", "2100100.000", "500100.000"}));

    route_alignment::RouteApexTable t;
    route_alignment::ReadApexFile(tdd, t);
    // The centre-line tools keep the two ends apart as start and end, so only D1 counts as an
    // apex, at index 0. The coordinate page above has all three as rows.
    EXPECT_EQ(t.ApexCount(), 1);
    EXPECT_EQ(t.StartName, QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(double(t.StartPoint.X), 2100000.0);
    EXPECT_EQ(t.EndName, QStringLiteral("Cuối"));
    EXPECT_DOUBLE_EQ(double(t.apexes[0].Radius), 300.0);
}

TEST(VmcFile, ExistingFilesOfTheSetAreAskedForOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("road.vmc");
    writeFile(path, vmc(kStations, "!,8,1\r\n0,10.5\r\n"));
    const QStringList targets = VmcTargets(path);
    // targets[0] is left missing, so its absence after a refusal shows that nothing was written
    // before the question. The question names the first file found, targets[1], and is not
    // repeated for targets[2].
    writeFile(targets[1], "mine\r\n");
    writeFile(targets[2], "mine too\r\n");
    platform::ScriptedDialogs dialogs;
    // Cancel and No have the same effect: the load ends in Abort and the files keep their
    // contents.
    for (platform::DialogAnswer answer : {platform::DialogAnswer::Cancel, platform::DialogAnswer::No}) {
        // Questions from the previous round would otherwise still be counted in asked().
        dialogs.clear();
        dialogs.queue(answer);
        auto d = std::make_unique<ProfileDocument>();
        ReadFaults f;
        EXPECT_THROW(LoadFileVMC(*d, path, &f), platform::Abort);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].text, OverwriteQuestionText(targets[1]));
        EXPECT_FALSE(QFileInfo::exists(targets[0]));
        EXPECT_EQ(fileBytes(targets[1]), QByteArray("mine\r\n"));
    }
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::Yes);
    auto d = std::make_unique<ProfileDocument>();
    ReadFaults f;
    ASSERT_TRUE(LoadFileVMC(*d, path, &f));
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // One Yes covers every file of the set, so the third file has lost its old text too.
    EXPECT_EQ(fileLines(targets[2]).value(0), QStringLiteral("TOA DO DINH"));
    EXPECT_EQ(d->GridTracdoc.cell(kColTen, 1), QStringLiteral("K1"));
}
