/*
 * Checks that questions and messages asked through free functions reach whichever Dialogs object
 * is current. A ScriptedDialogs becomes current while it lives, answers from its queue in order
 * and records each call, so the tests read the outcome from that record. The guard test uses the
 * same record to see whether a command run through runGuarded showed anything.
 */
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Dialogs, ScriptedAnswersInOrderAndRecordsTexts)
{
    ScriptedDialogs dialogs;
    dialogs.queue(DialogAnswer::No);
    dialogs.queue(DialogAnswer::Yes);

    EXPECT_FALSE(askYesNo(QStringLiteral("UASTRINGLIST"), QStringLiteral("Dừng để xem và sửa không")));
    EXPECT_EQ(askQuestion(QStringLiteral("Lưu"), QStringLiteral("Ghi lại?"), DialogButtons::YesNoCancel),
              DialogAnswer::Yes);

    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("UASTRINGLIST"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Dừng để xem và sửa không"));
    EXPECT_EQ(dialogs.asked()[0].answer, DialogAnswer::No);
    EXPECT_EQ(dialogs.asked()[1].buttons, DialogButtons::YesNoCancel);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST(Dialogs, EmptyQueueGivesTheDefaultAndCountsIt)
{
    ScriptedDialogs dialogs;
    // With nothing queued the button set decides: Cancel where it is offered, No for YesNo.
    EXPECT_EQ(askQuestion({}, {}, DialogButtons::YesNoCancel), DialogAnswer::Cancel);
    EXPECT_EQ(askQuestion({}, {}, DialogButtons::YesNo), DialogAnswer::No);
    showMessage({}, QStringLiteral("x"));
    EXPECT_EQ(dialogs.asked().back().answer, DialogAnswer::Ok);
    EXPECT_EQ(dialogs.unexpected(), 3);
}

TEST(Dialogs, ScriptedDialogsPutBackWhatTheyReplaced)
{
    Dialogs* before = &Dialogs::current();
    {
        ScriptedDialogs outer;
        {
            ScriptedDialogs inner;
            EXPECT_EQ(&Dialogs::current(), &inner);
        }
        // Ending the inner scope must bring back the outer script, not the object that was current
        // before both.
        EXPECT_EQ(&Dialogs::current(), &outer);
    }
    EXPECT_EQ(&Dialogs::current(), before);
}

TEST(CommandGuard, AbortIsSilentAndFailureShowsItsText)
{
    ScriptedDialogs dialogs;
    EXPECT_EQ(runGuarded(QStringLiteral("Tính"), [] { abandon(); }), GuardResult::Aborted);
    EXPECT_TRUE(dialogs.asked().empty());

    EXPECT_EQ(runGuarded(QStringLiteral("Tính"), [] { fail(QStringLiteral("Đã dừng và mở lại")); }),
              GuardResult::Failed);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Tính"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Đã dừng và mở lại"));
    EXPECT_EQ(dialogs.asked()[0].icon, DialogIcon::Error);

    // A plain std::exception counts as a failure too, and its what() becomes the text. The earlier
    // failure is still in the record, hence back().
    EXPECT_EQ(runGuarded({}, [] { throw std::runtime_error("disk full"); }), GuardResult::Failed);
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("disk full"));

    EXPECT_EQ(runGuarded({}, [] {}), GuardResult::Completed);
}
