/*
 * Checks who answers a message box while a TScriptedAnswers object is in place. Its Rule is asked
 * first, then the script is used up from the front, then the fallback passed to the constructor
 * applies; with none of these left the test fails and the box returns mrCancel. Boxes answered
 * along any of these paths are recorded, so a test can read back their texts, captions and
 * routines afterwards.
 */
#include <core/ui/Dlgs.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/scriptedanswers.h>

#include <QStringList>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

QString GreekText(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(ScriptedAnswers, BoxesTakeTheScriptInOrderThenTheFallbackAndAreAllKept)
{
    TScriptedAnswers answers(mrYes);
    // Assignment sets the script and << adds to its end, so the queue is mrNo, mrCancel. The third
    // box finds it empty and gets the fallback, mrYes.
    answers = {mrNo};
    answers << mrCancel;
    EXPECT_EQ(AskQuestion(GreekText("Αποθήκευση;"), GreekText("Είδη"), mrYes), mrNo);
    EXPECT_EQ(AskQuestionTimed(GreekText("Διαγραφή;"), QString(), mrNo), mrCancel);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(ShowMessageKind(GreekText("Ολοκληρώθηκε"), QString(), MessageIcon::Information), mrYes);

    EXPECT_EQ(answers.Texts(), (QStringList{GreekText("Αποθήκευση;"), GreekText("Διαγραφή;"), GreekText("Ολοκληρώθηκε")}));
    EXPECT_EQ(answers.Captions(), (QStringList{MessageCaption(GreekText("Είδη")), MessageCaption(QString()),
                                               MessageCaption(QString())}));
    ASSERT_EQ(answers.Asked.size(), 3);
    EXPECT_EQ(answers.Asked.at(1).routine, MessageRoutine::AskQuestionTimed);
    EXPECT_EQ(answers.Asked.at(1).defaultButton, mrNo);

    answers = {mrOk, mrCancel};
    answers = {mrNo};
    EXPECT_EQ(AskQuestion(GreekText("Ξανά;"), QString(), mrYes), mrNo) << "a new script replaces what was left";
    EXPECT_EQ(AskQuestion(GreekText("Ξανά;"), QString(), mrYes), mrYes);
}

TEST(ScriptedAnswers, WithoutAFallbackABoxPastTheScriptFailsTheTestAndIsCancelled)
{
    TScriptedAnswers answers;
    answers = {mrNo};
    EXPECT_EQ(AskQuestion(GreekText("Πρώτη;"), QString(), mrYes), mrNo);
    int answer = mrNone;
    // The macro catches the failure that the box reports, so this test passes only if that failure
    // occurs and its message contains the caption and text.
    EXPECT_NONFATAL_FAILURE(answer = AskQuestion(GreekText("Δεύτερη;"), GreekText("Είδη"), mrYes),
                            "unexpected message box \"" + MessageCaption(GreekText("Είδη")).toStdString()
                                + "\": " + GreekText("Δεύτερη;").toStdString());
    EXPECT_EQ(answer, mrCancel);
    EXPECT_EQ(answers.Texts(), (QStringList{GreekText("Πρώτη;"), GreekText("Δεύτερη;")}));
}

TEST(ScriptedAnswers, TheRuleAnswersItsBoxesAheadOfTheScript)
{
    TScriptedAnswers answers(mrCancel);
    answers.Rule = [](const MessageRequest &request) -> std::optional<int> {
        if (request.text.contains(GreekText("εκτυπωτή")))
            return mrOk;
        return std::nullopt;
    };
    answers = {mrNo};
    EXPECT_EQ(AskQuestion(GreekText("Σφάλμα εκτυπωτή"), QString(), mrYes), mrOk);
    // The rule returned nullopt for this box, and the printer box before it used nothing from the
    // script, so mrNo is still waiting.
    EXPECT_EQ(AskQuestion(GreekText("Αποθήκευση;"), QString(), mrYes), mrNo);
    EXPECT_EQ(AskQuestion(GreekText("Κλείσιμο;"), QString(), mrYes), mrCancel);
    EXPECT_EQ(answers.Asked.size(), 3);
}

TEST(ScriptedAnswers, AfterStopTheAnswererBeforeItAnswersAgain)
{
    const MessageAnswerer outer([](const MessageRequest &) { return int(mrNo); });
    TScriptedAnswers answers(mrYes);
    EXPECT_EQ(AskQuestion(GreekText("Μέσα;"), QString(), mrNo), mrYes);
    // Control goes back to outer while answers still exists, so the next box gets mrNo and is not
    // added to its record.
    answers.Stop();
    EXPECT_EQ(AskQuestion(GreekText("Έξω;"), QString(), mrYes), mrNo);
    EXPECT_EQ(answers.Texts(), QStringList{GreekText("Μέσα;")});
}

} // namespace
