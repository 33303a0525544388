/*
 * Writes documents as .ntd files in two versions, reads them back, and checks how curve stakes get
 * their transition length. Writing turns each stake into a POLE line followed by lines for its
 * side points; reading goes through an open plan or straight through LoadFileNTD and fills the
 * grid and the stake list. The setting sComboBox2 matters on both sides, because the file holds
 * distances from the axis while the typed rows here hold steps from point to point.
 */
#include "profile_fixture.h"

#include "profile/editor/nova_files.h"
#include "profile/editor/profile_documents.h"

#include "common/angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace profile;
using namespace profile_test;

namespace {

// Empty lines are skipped, so the fixed indexes used in the tests count filled lines only.
QStringList linesOf(const QString& path)
{
    return QString::fromLatin1(fileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// K1 is a plain stake with points on both sides, and TD3 is a curve stake with an angle and a
// radius of 300. With the setting at 0 the left distances 2, 3 and 5 are steps.
void fill(ProfileDocument& d)
{
    typeStake(d, 1, "K1", "100", "10");
    typeStake(d, 2, "TD3", "150", "10.5", {"1503020", "300", "0", "D3"});
    typeRows(d, 1, true, false, {{"2", "10.1", "NM 1"}, {"3", "10.2", "MN1"}, {"5", "10.3", ""}});
    typeRows(d, 1, false, false, {{"4", "9.9", "bờ ruộng"}});
    d.settings.sComboBox2 = 0;
}

} // namespace

TEST(NovaFile, VersionsDifferInThreePlacesAndCodesCarryTheirLayer)
{
    QTemporaryDir dir;
    ProfileDocument d;
    fill(d);
    SaveToFileNTD(d, dir.filePath("a.ntd"), 1);
    SaveToFileNTD(d, dir.filePath("b.ntd"), 2);
    const QStringList a = linesOf(dir.filePath("a.ntd")), b = linesOf(dir.filePath("b.ntd"));
    ASSERT_EQ(a.size() + 1, b.size());
    int differences = 1; // the TYPEINPUT line
    // The second file has one line more, so j moves past TYPEINPUT while i stays; from there on
    // equal lines meet again.
    for (int i = 0, j = 0; i < a.size(); ++i, ++j) {
        if (b[j].startsWith(QLatin1String("TYPEINPUT")))
            ++j;
        const QStringList fa = a[i].split('\t'), fb = b[j].split('\t');
        // The sizes must agree before fields are compared by index.
        ASSERT_EQ(fa.size(), fb.size());
        for (int k = 0; k < fa.size(); ++k)
            differences += fa[k] != fb[k];
    }
    // The version line, the TYPEINPUT line and field 4 of each POLE line.
    EXPECT_EQ(differences, 4);
    // A stake typed without an angle is written with pi, a straight line.
    EXPECT_EQ(b[3], QStringLiteral("POLE\tK1\t100.00000\t10.00000\t0.00000\t0.00000\t3.141592653590"));
    // The number at the end of a description is its layer: NM 1 becomes the code NM and layer 1.
    // The steps 2, 3 and 5 add up to 2, 5 and 10, and left distances are negative.
    EXPECT_EQ(b[4], QStringLiteral("TARGETL\t-2.00000\t10.10000\tNM*0*\t1"));
    EXPECT_EQ(b[5], QStringLiteral("TARGETL\t-5.00000\t10.20000\tMN1*0*\t1"));
    // A point without a description has neither code nor layer.
    EXPECT_EQ(b[6], QStringLiteral("TARGETL\t-10.00000\t10.30000\tNOBLOCK*0*"));
    // Three heading lines, two POLE lines, three left points and one right point.
    EXPECT_EQ(b.size(), 9);
    // With false as the last argument the chainages start at 0, so K1's 100 is taken off.
    SaveToFileNTD(d, dir.filePath("c.ntd"), 2, false);
    EXPECT_TRUE(linesOf(dir.filePath("c.ntd"))[3].startsWith(QStringLiteral("POLE\tK1\t0.00000\t")));
}

TEST(NovaFile, ReadBackCumulativeWithCodesAndCurves)
{
    QTemporaryDir dir;
    ProfileDocument d;
    fill(d);
    SaveToFileNTD(d, dir.filePath("r.ntd"), 2);
    auto current = std::make_unique<ProfileDocument>();
    ReadFaults f;
    ASSERT_TRUE(RunOpenPlan(current, PlanLoadFileByExt(dir.filePath("r.ntd"), ".NTD"), &f));
    const ProfileDocument& r = *current;
    // The file's distances are cumulative, so the setting becomes 1 on reading, though the source
    // document had 0.
    EXPECT_EQ(r.settings.sComboBox2, 1);
    const auto& g = r.GridTracdoc;
    // The pi written for a straight stake is read back as an empty cell, not as an angle.
    EXPECT_TRUE(g.cell(kColGoc, 1).isEmpty());
    EXPECT_EQ(g.cell(kColGoc, 2), QStringLiteral("1503020.00"));
    EXPECT_EQ(g.cell(kColBK, 2), QStringLiteral("300.00000"));
    EXPECT_EQ(g.cell(kColDi, 2), QStringLiteral("3"));
    const auto& s = r.ListTDTN[1];
    // MN1 comes back as MN1 1, because code and layer are joined again, whereas NM 1 returns
    // unchanged.
    EXPECT_EQ((QStringList{s.LIT[1][1], s.LIT[1][3], s.LIT[2][1], s.LIT[2][3], s.LIT[3][1], s.LIT[3][3]}),
              (QStringList{"2.000", "NM 1", "5.000", "MN1 1", "10.000", ""}));
    EXPECT_EQ(s.LIP[1].mid(1, 3), (QStringList{"4.000", "9.900", "bờ ruộng"}));
    EXPECT_TRUE(s.CheckTN);
    // Saved again under its name: version 3.5.
    current->FileNameDCF = dir.filePath("again.ntd");
    EXPECT_EQ(Save(*current), SaveOutcome::Written);
    EXPECT_EQ(linesOf(dir.filePath("again.ntd")).value(2), QStringLiteral("TYPEINPUT\t0\t0\t0\t0\t0"));
}

// A curve stake's transition is the length from the last TD stake after
// the last NC or TC stake back to its ND: the nearest ND of the same vertex
// (case aside) after the last NC before that TD.
TEST(NovaFile, ACurveStakeTakesItsTransitionFromTheLastTdAndItsNd)
{
    // Every case puts its stakes before the same curve stake P3. An empty length means that no
    // transition is found.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stakes; // name and chainage before the curve stake "P3" at 1000
        QString length;
    };
    // In the case where the last TD counts, the length is 330 - 300 = 30, from vertex 4, although
    // the curve stake is named P3: its own number is not compared.
    const Case cases[] = {
        {"ND then TD", {{"ND3", 100}, {"TD3", 160}}, "60.000"},
        {"the nearest ND of the vertex", {{"ND3", 100}, {"ND3", 120}, {"TD3", 160}}, "40.000"},
        {"another vertex's ND passed over", {{"ND3", 100}, {"ND4", 130}, {"TD3", 160}}, "60.000"},
        {"vertex names compared case aside", {{"ND3a", 100}, {"TD3A", 150}}, "50.000"},
        {"an NC between ND and TD", {{"ND3", 100}, {"NC2", 120}, {"TD3", 160}}, ""},
        {"a TC after the TD", {{"ND3", 100}, {"TD3", 160}, {"TC3", 200}}, ""},
        {"the last TD counts", {{"ND3", 100}, {"TD3", 160}, {"ND4", 300}, {"TD4", 330}}, "30.000"},
        {"a TD without its ND", {{"ND3", 100}, {"TD4", 160}}, ""},
        {"no TD", {{"ND3", 100}, {"K1", 160}}, ""},
        {"an ND after the TD is no match", {{"TD3", 160}, {"ND3", 200}}, ""},
        {"many stakes between", {{"ND3", 100}, {"K1", 110}, {"K2", 120}, {"X", 130}, {"TD3", 175}, {"K3", 180}}, "75.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // (the reader takes the symbols' fields 1 to 4 as ND, TD, TC, NC)
        QByteArray file = "TDN\tVersion 3.5\r\nSYMBOLS\tND\tTD\tTC\tNC\tP\r\nTYPEINPUT\t0\t0\t0\t0\t0\r\n";
        for (const auto& [name, lt] : c.stakes)
            file += "POLE\t" + QByteArray(name) + '\t' + QByteArray::number(lt) + "\t10\t0\t0\t3.141592653590\r\n";
        // The curve stake has a radius of 300 and an angle other than pi, unlike the stakes before
        // it.
        file += "POLE\tP3\t1000\t10\t0\t300\t2.5\r\n";
        QFile f(dir.filePath("t.ntd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closed by hand, since f is still in scope when the reader opens the file and buffered
        // text might not be on disk yet.
        f.close();
        ProfileDocument d;
        ASSERT_TRUE(LoadFileNTD(d, dir.filePath("t.ntd"), nullptr));
        // The curve stake is the last line of the file, so its row is one past the listed stakes.
        const int r = int(c.stakes.size()) + 1;
        EXPECT_EQ(d.GridTracdoc.cell(kColTen, r), QStringLiteral("P3"));
        EXPECT_EQ(d.GridTracdoc.cell(kColLN, r), c.length);
    }
}
