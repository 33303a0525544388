/*
 * Checks how typed cross-section rows become distances and heights. A test usually fills the grids
 * of a fresh ProfileDocument, with any layout setting made before the typing, then runs
 * Tinhdocaotracngang for measured rows or GetValueAllTN for height rows and looks at the stake's
 * record in ListTDTN. Measured points there start at index 1, like the grid rows. Input that
 * cannot be computed arrives as a platform::Failure whose message is checked, while lesser faults
 * go to a warnings list and to the stake's own fault list and the run goes on.
 */
#include "profile_fixture.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/section_computations.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace profile;
using namespace profile_test;

namespace {

// Returns an empty string when nothing is thrown, so comparing with an expected message also fails
// if the call goes through. Exceptions other than platform::Failure are not caught here.
QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(MeasuredHeights, CumulativeLayoutWithAnAuxiliaryReference)
{
    ProfileDocument d;
    d.settings.sComboBox1 = 1;
    typeStake(d, 1, "K1", "0", "10");
    // Code 2 makes the second point, 0.3 below the centre at 9.70, the reference for what follows.
    // The last row is then 3 from that point and 0.2 above it, giving 3.00 and 9.90; counted from
    // the centre its height would be 10.20.
    typeRows(d, 1, true, true, {{"2", "-0.1", "", ""}, {"5", "-0.3", "", "2"}, {"3", "0.2", "", ""}});
    Tinhdocaotracngang(d, 1);
    const auto& lit = d.ListTDTN[1].LIT;
    ASSERT_GE(lit.size(), 4u);
    EXPECT_EQ(lit[1][1], QStringLiteral("2.00"));
    EXPECT_EQ(lit[1][2], QStringLiteral("9.90"));
    EXPECT_EQ(lit[2][2], QStringLiteral("9.70"));
    EXPECT_EQ(lit[3][1], QStringLiteral("3.00"));
    EXPECT_EQ(lit[3][2], QStringLiteral("9.90"));
}

TEST(MeasuredHeights, VerticalAnglesInEachPackedForm)
{
    // Each form also typed as an exponent, whose text holds no digits in their places.
    for (const char* v : {"90", "9000", "900000", "9e1", "9E3", "9e5", "900000.0", "+900000"})
        EXPECT_NEAR(GetGocDung(QString::fromLatin1(v), "K1", "bên trái", 1), M_PI / 2, 1e-15) << v;
    // D.MM by its digits: 45.30 is 45°30'.
    EXPECT_NEAR(GetGocDung(u"45.30", "K1", "bên trái", 1), 45.5 * M_PI / 180, 1e-15);
    // Minutes and seconds take two digits each from the right: 8975 is 89 degrees 75 minutes, and
    // 21875 is 2 degrees 18 minutes 75 seconds. 1800000 has valid minutes and seconds and fails on
    // its 180 degrees.
    EXPECT_EQ(failureOf([] { GetGocDung(u"8975", "K1", "bên trái", 2); }),
              QStringLiteral("Trắc ngang cọc K1 bên trái dòng 2, Góc đứng phần phut là: 75 ≥ 60'"));
    EXPECT_TRUE(failureOf([] { GetGocDung(u"21875", "K1", "bên trái", 1); }).contains(QStringLiteral("phần giây là: 75 ≥ 60\"")));
    EXPECT_TRUE(failureOf([] { GetGocDung(u"1800000", "K1", "bên phải", 1); }).contains(QStringLiteral("phần độ: 180 ≥ 180º")));
}

TEST(MeasuredHeights, StaffReadingsWithInstrumentHeightInEitherUnit)
{
    for (const char* i : {"1.45", "1450"}) {
        ProfileDocument d;
        d.settings.sComboBox1 = 2;
        ShowTNCC(d, d.TNTCGrid);
        typeStake(d, 1, "K1", "0", "10");
        // Angle 9000 is a level sight, so the distance stays 4.00 and the height is 10 + 1.45 -
        // 1.25 = 10.20 in both units.
        typeRows(d, 1, true, true, {{"4", "1250", "9000", QString::fromLatin1(i), "", ""}});
        Tinhdocaotracngang(d, 2);
        EXPECT_EQ(d.ListTDTN[1].LIT[1][2], QStringLiteral("10.20")) << i;
        EXPECT_EQ(d.ListTDTN[1].LIT[1][1], QStringLiteral("4.00")) << i;
    }
}

TEST(MeasuredHeights, MissingInstrumentHeightIsAnInputError)
{
    ProfileDocument d;
    d.settings.sComboBox1 = 3;
    ShowTNCC(d, d.TNTCGrid);
    typeStake(d, 1, "K1", "0", "10");
    // The first row has no earlier instrument height to fall back on, so the computation stops
    // instead of taking 0.
    typeRows(d, 1, true, true, {{"4", "1250", "", "", ""}});
    EXPECT_EQ(failureOf([&] { Tinhdocaotracngang(d, 3); }), QStringLiteral("Trắc ngang cọc K1 bên trái dòng 1, chưa nhập cao máy"));
}

TEST(MeasuredHeights, CodeOutsideOneAndTwoStops)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, false, true, {{"2", "0.1", "", "3"}});
    EXPECT_EQ(failureOf([&] { Tinhdocaotracngang(d, 1); }),
              QStringLiteral("Trắc ngang cọc K1 bên phải dòng 1, Mã tính nhập không đúng giá trị 1 hoặc 2"));
}

TEST(SectionReading, CumulativeDistancesBecomeIndividual)
{
    ProfileDocument d;
    d.settings.sComboBox2 = 1;
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, true, false, {{"2", "10"}, {"5", "10"}, {"5", "10"}, {"9", "10"}});
    QStringList warnings;
    GetValueAllTN(d, &warnings);
    // The steps between 2, 5, 5 and 9, after a 0 for the centre. A repeated distance is a valid
    // step of 0.
    EXPECT_EQ(d.ListTDTN[1].dst, (std::vector<double>{0, 2, 3, 0, 4}));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(d.ListTDTN[1].hasSection()); // no fault, no list of them
    EXPECT_TRUE(d.ListTDTN[1].Cdp.isSharedWith(PlaceholderNames()));
    typeRows(d, 1, true, false, {{"2", "10"}, {"5", "10"}, {"4", "10"}});
    GetValueAllTN(d, &warnings);
    // Going from 5 back to 4 is stored as -1 and told in three places: the warnings, the stake's
    // fault list and a comment on the grid cell.
    EXPECT_EQ(d.ListTDTN[1].dst, (std::vector<double>{0, 2, 3, -1}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Cọc :K1, dòng thứ: 1, trắc ngang bên trái, điểm đo thứ: 3 khoảng cách dồn nhỏ hơn điểm đo trước"));
    EXPECT_EQ(d.ListTDTN[1].section().LoiT, QStringList({"", "", "", "Khoảng cách dồn nhỏ hơn điểm đo trước"}));
    EXPECT_EQ(d.TNTGrid.comment(1, 3), QStringLiteral("Khoảng cách dồn nhỏ hơn điểm đo trước"));
    typeRows(d, 1, true, false, {{"2", "10"}, {"5", "10"}});
    GetValueAllTN(d, &warnings);
    EXPECT_TRUE(d.ListTDTN[1].section().LoiT.isEmpty()); // mended rows drop the faults
}

TEST(SectionReading, PendingShiftIsAppliedOnce)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10", {"", "", "", "", "", "", "", "0.5"});
    typeRows(d, 1, true, false, {{"2", "9.8"}});
    // The first read adds 0.5 to the centre and to the point, 9.8 giving 10.3, and zeroes the
    // shift cell. If the cell kept its 0.5, the second read would raise the centre to 11.
    GetValueAllTN(d);
    EXPECT_DOUBLE_EQ(d.ListTDTN[1].Hi, 10.5);
    EXPECT_EQ(d.GridTracdoc.cell(kColH, 1), QStringLiteral("10.5"));
    EXPECT_EQ(d.GridTracdoc.cell(kColdH, 1), QStringLiteral("0.000"));
    EXPECT_NEAR(d.ListTDTN[1].dht[1], 10.3, 1e-12);
    GetValueAllTN(d);
    EXPECT_DOUBLE_EQ(d.ListTDTN[1].Hi, 10.5);
    EXPECT_NEAR(d.ListTDTN[1].dht[1], 9.8, 1e-12);
}

TEST(SectionReading, DivergentCentrePointIsInserted)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "9");
    typeRows(d, 1, true, false, {{"5", "10"}, {"5", "12"}});
    const double keep = profile_drawing::TimPKOffset;
    // The offset is shared by the whole program, so it is put back afterwards. -7.625 falls on the
    // left between the points at 5 and 10: the second step splits into 2.625 and 2.375, and the
    // height is 10 + 2 * 2.625 / 5 = 11.05.
    profile_drawing::TimPKOffset = -7.625;
    GetValueAllTN(d);
    AddTimPk(d, 1);
    profile_drawing::TimPKOffset = keep;
    const auto& s = d.ListTDTN[1];
    ASSERT_EQ(s.dst.size(), 4u);
    EXPECT_DOUBLE_EQ(s.dst[2], 2.625);
    EXPECT_DOUBLE_EQ(s.dst[3], 2.375);
    EXPECT_NEAR(s.dht[2], 11.05, 1e-12);
    EXPECT_EQ(s.Cdt[2], QStringLiteral("Tim PK"));
    EXPECT_NEAR(s.divergent().HPk, 11.05, 1e-12);
}

TEST(SectionReading, CurveGridIsFollowedAtEveryRead)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "9");
    typeStake(d, 2, "K2", "100", "9");
    auto& g = d.GridBYTC;
    g.setRowCells(1, {"1", "P", "50", "30", "0", "0", "200", "0", "D1"});
    // This curve at 300 lies beyond the stakes at 0 and 100, so it goes to ListAddC. The list
    // follows the grid at each read: moving the curve changes the entry and blanking the row
    // removes it.
    g.setRowCells(2, {"2", "T", "300", "150", "0", "0", "200", "0", "D2"});
    GetValueAllTN(d);
    ASSERT_EQ(d.ListAddC->size(), 1u); // the curve inside the stakes is theirs
    EXPECT_DOUBLE_EQ(d.ListAddC->front().lt, 300);
    g.setCell(2, 2, QStringLiteral("400"));
    GetValueAllTN(d);
    ASSERT_EQ(d.ListAddC->size(), 1u);
    EXPECT_DOUBLE_EQ(d.ListAddC->front().lt, 400);
    g.setRowCells(2, {"2", "", "", "", "", "", "", "", ""});
    GetValueAllTN(d);
    EXPECT_TRUE(d.ListAddC->empty());
}

TEST(SectionReading, TheHeightDocumentFollowsOnlyAMeasuredDocumentInUse)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, true, false, {{"2", "9.8"}});
    // A height document open in its entry keeps its name; the measured
    // default name never makes one.
    d.settings.RadioGSLTN = 0;
    d.FileNameDCF = QStringLiteral("/data/road.dcfx");
    GetValueAllTN(d);
    EXPECT_EQ(d.FileNameDCF, QStringLiteral("/data/road.dcfx"));
    d.settings.RadioGSLTN = 1;
    GetValueAllTN(d);
    EXPECT_EQ(d.FileNameDCF, QStringLiteral("/data/road.dcfx"));
    // With measured entry in use and a document name set, the height document takes the same
    // folder and base name with the dcfx ending.
    d.FileName = QStringLiteral("/data/field.dcx2");
    GetValueAllTN(d);
    EXPECT_EQ(d.FileNameDCF, QStringLiteral("/data/field.dcfx"));
}

TEST(MeasuredHeights, ACodeThatTakesAStaffReadingAsAHeightDifferenceIsTold)
{
    ProfileDocument d;
    d.settings.sComboBox1 = 2;
    ShowTNCC(d, d.TNPCGrid);
    typeStake(d, 1, "K1", "0", "10");
    // Code 1: the reading is a height difference in metres. 0.35 is one; 1400 is a staff reading.
    typeRows(d, 1, false, true, {{"3", "0.35", "", "", "", "1"}, {"5", "1400", "9010", "1450", "", "1"}});
    QStringList warnings;
    // The doubtful reading is reported and does not throw. Its fault sits at index 2, the number
    // of its row.
    Tinhdocaotracngang(d, 2, &warnings);
    EXPECT_EQ(d.ListTDTN[1].LIP[1][2], QStringLiteral("10.35"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Trắc ngang cọc K1 bên phải dòng 2, mã tính 1 lấy 1400 là chênh cao (m), nhưng số này là "
                                          "số đọc mia (mm): kiểm tra lại mã tính"));
    EXPECT_EQ(d.ListTDTN[1].section().LoiP[2], QStringLiteral("Mã tính 1 lấy số đọc là chênh cao (m), số này là số đọc mia (mm)"));
}

TEST(MeasuredHeights, TheShippedStaffReadingSampleGivesGroundNearItsStakes)
{
    QTemporaryDir dir;
    ProfileDocument d;
    ReadFaults f;
    ASSERT_TRUE(LoadFileDCXX(d, copyFixture(dir, "route.dcx3"), 3, &f));
    QStringList warnings;
    Tinhdocaotracngang(d, 2, &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    int points = 0;
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        for (const StoredRows* rows : {&s.LIT, &s.LIP})
            for (qsizetype r = 1; r < rows->size(); ++r)
                if (!CellOf((*rows)[r], 2).isEmpty()) {
                    ++points;
                    EXPECT_LT(std::fabs(NumberOf(CellOf((*rows)[r], 2)) - s.Hi), 1.0) << s.Ten.toStdString();
                }
    }
    // Without this the test would also pass if no row had been given a height.
    EXPECT_GT(points, 0);
}
