/*
 * Checks how a typed entry is accepted and stored. Each test hands acceptEntry a prompt, the text
 * typed and a TypedValues record; the prompt's wording decides how the text is read and which
 * field it lands in, and the result says whether it was accepted or must be asked again. In the
 * routed cases the number also goes into the plain TypedValue, while a refused entry leaves the
 * checked fields as they were. A record carries its values over from call to call, so the loops
 * start each case with a fresh one.
 */
#include "drawing/value_entry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawing;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(ValueEntry, RoutesByPromptAndReadsAnglesByTheirDigits)
{
    TypedValues v;
    ASSERT_EQ(acceptEntry(QStringLiteral("Nhập góc xoay: "), QStringLiteral("30.1530"), v).outcome, EntryOutcome::Accepted);
    // The digits are degrees, minutes and seconds, not a decimal fraction: 30.1530 is 30 + 15/60 +
    // 30/3600 = 30.25833 degrees, or 0.528108 radians.
    EXPECT_NEAR(v.TypedRotationAngle, 0.528108, 1e-6);
    ASSERT_EQ(acceptEntry(QStringLiteral("Nhập góc xoay:"), QStringLiteral("45.3000"), v).outcome, EntryOutcome::Accepted);
    EXPECT_DOUBLE_EQ(v.TypedRotationAngle, (45 + 30.0 / 60) * kPi / 180);
    // A leading zero in the minutes counts: 0700 is 7 minutes, not 70.
    ASSERT_EQ(acceptEntry(QStringLiteral("Nhập góc xoay:"), QStringLiteral("10.0700"), v).outcome, EntryOutcome::Accepted);
    EXPECT_DOUBLE_EQ(v.TypedRotationAngle, (10 + 7.0 / 60) * kPi / 180);

    // An empty entry is accepted at this prompt and gives 200, while the prompts of the next test
    // refuse one.
    ASSERT_EQ(acceptEntry(QStringLiteral("Nhập tỷ lệ trắc ngang 1/"), QString(), v).outcome, EntryOutcome::Accepted);
    EXPECT_EQ(v.TypedSectionScale, 200);
    acceptEntry(QStringLiteral("Nhập tỷ lệ trắc ngang 1/"), QStringLiteral("0"), v);
    EXPECT_EQ(v.TypedSectionScale, 200);
    acceptEntry(QStringLiteral("Nhập tỷ lệ trắc ngang 1/"), QStringLiteral("500"), v);
    EXPECT_EQ(v.TypedSectionScale, 500);

    struct Case {
        const char* prompt;
        double TypedValues::*field;
    };
    // Prompts come with and without a blank after the colon, and two wordings of the text height
    // share one field.
    const Case routed[] = {
        {"Nhập cao chữ:", &TypedValues::TypedTextHeight},
        {"Nhập chiều cao chữ: ", &TypedValues::TypedTextHeight},
        {"Nhập lý trình điểm đầu: ", &TypedValues::TypedStartChainage},
        {"Nhập bán kính: ", &TypedValues::TypedRadius},
        {"Nhập phân giác: ", &TypedValues::TypedBisector},
        {"Nhập chênh cao:", &TypedValues::TypedHeightDifference},
        {"Nhập hệ số thay đổi: ", &TypedValues::TypedScaleFactor},
        {"Nhập đoạn nối: ", &TypedValues::TypedTransitionLength},
        {"Nhập lý trình tiếp đầu<TĐ>, cong đầu tiên:", &TypedValues::TypedFirstCurveChainage},
    };
    for (const Case& c : routed) {
        TypedValues w;
        ASSERT_EQ(acceptEntry(QString::fromUtf8(c.prompt), QStringLiteral("2.5"), w).outcome, EntryOutcome::Accepted);
        EXPECT_EQ(w.*c.field, 2.5) << c.prompt;
        EXPECT_EQ(w.TypedValue, 2.5);
        EXPECT_EQ(w.TypedText, QStringLiteral("2.5"));
    }
    // the default prompt and an unknown one set only the plain values
    TypedValues w;
    acceptEntry(QStringLiteral("Nhập độ cao: "), QStringLiteral(" 12.75 "), w);
    acceptEntry(QStringLiteral("Nhập gì đó:"), QStringLiteral("3"), w);
    EXPECT_EQ(w.TypedValue, 3);
    EXPECT_EQ(w.TypedScaleFactor, 1);
    EXPECT_EQ(w.TypedTextHeight, 0);
}

TEST(ValueEntry, EmptyMalformedOrNonPositiveEntriesAskAgainAndChangeNothing)
{
    struct Case {
        const char* prompt;
        const char* entry;
    };
    const Case cases[] = {
        {"Nhập độ cao:", ""},
        {"Nhập độ cao:", "1.2.3"},
        {"Nhập góc xoay:", "abc"},
        {"Nhập hệ số thay đổi:", "0"},
        {"Nhập hệ số thay đổi:", "-2"},
        {"Nhập chiều cao chữ:", "0"},
        {"Nhập cao chữ:", ""},
    };
    for (const Case& c : cases) {
        TypedValues v;
        // A 9 that none of the entries could produce, so a write to TypedValue would show.
        v.TypedValue = 9;
        const EntryResult r = acceptEntry(QString::fromUtf8(c.prompt), QString::fromUtf8(c.entry), v);
        EXPECT_EQ(r.outcome, EntryOutcome::AskAgain) << c.prompt << " / " << c.entry;
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(v.TypedValue, 9);
        EXPECT_EQ(v.TypedScaleFactor, 1);
    }
}

TEST(ValueEntry, HouseKindTakesAnyText)
{
    TypedValues v;
    const QString prompt = QStringLiteral("Kiểu nhà [3 or b: nhà bằng; 2 or n: nhà ngói; 1 or t: nhà tạm; gõ text: nhà khác]: ");
    ASSERT_EQ(acceptEntry(prompt, QStringLiteral("b"), v).outcome, EntryOutcome::Accepted);
    EXPECT_EQ(v.TypedText, QStringLiteral("b"));
}
