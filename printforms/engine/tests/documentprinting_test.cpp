/*
 * Checks when a sales document is printed, by calling the printing step after a save, from the
 * print button and through the document windows. The first fixture records the engine requests and
 * the questions instead of carrying them out: a test prepares series 101 and its print rows, calls
 * the step, then compares the records and RC_PRINTED. The records add up over a whole test, so
 * later counts are running totals. The second fixture leaves the engine in place and looks at raw
 * jobs and messages.
 */
#include "printformfixture.h"

#include <printforms/engine/DocumentPrinting.h>
#include <printforms/engine/PrintFormsRegistration.h>

#include <documents/forms/DocumentPrint.h>
#include <items/labels/PrintVForm.h>

#include <gtest/gtest.h>

namespace {

struct TQuestion
{
    QString Text;
    bool YesFocused;
};

// The printing step of a saved sales document with the engine call and the
// questions recorded; the engine answers `engineAnswer` and the user `answer`.
class DocumentPrintingTest : public PrintFormTest
{
protected:
    bool afterSave(bool newDocument = true, int docType = 2)
    {
        return PrintDocumentAfterSave({&DataMod->IBTransaction, docType, 1, 7, false}, newDocument);
    }

    QString printedMark() const { return value(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT WHERE RC_ID = 1")).toString(); }

    // The arguments come in another order than the columns. %1 stands twice, so one number fills
    // both DSP_NO and the description: number 1 gives 'Αντίγραφο 1', which the question later
    // shows in brackets.
    static void addSeriesPrint(int number, int mode, int copies, int formId, int printerId)
    {
        exec(QStringLiteral("INSERT INTO DOCSERIESPRINT (DSP_NO, DSP_DESC, DS_ID, PR_ID, VF_ID, DSP_PRINTMODE, "
                            "DSP_COPIES) VALUES (%1, 'Αντίγραφο %1', 101, %2, %3, %4, %5)")
                 .arg(number)
                 .arg(printerId)
                 .arg(formId)
                 .arg(mode)
                 .arg(copies));
    }

    static void setPrintMode(int mode)
    {
        exec(QStringLiteral("UPDATE DOCSERIES SET DS_PRINTMODE = %1 WHERE DS_ID = 101").arg(mode));
    }

    std::vector<TPrintVFormRequest> calls;
    std::vector<TQuestion> questions;
    // Read through `this` at the moment of the call, so a test can change both answers between two
    // prints.
    bool engineAnswer = true;
    bool answer = true;
    const TScopedHook<TPrintVFormHandler> m_print{PrintVFormHandler(), [this](const TPrintVFormRequest &request) {
                                                      calls.push_back(request);
                                                      return engineAnswer;
                                                  }};
    const TScopedHook<TDocumentPrintAsker> m_asker{DocumentPrintAsker(), [this](const QString &text, bool yes) {
                                                       questions.push_back({text, yes});
                                                       return answer;
                                                   }};
};

// The fixture's series is in mode 3 and has no print rows here. Form 0 and printer 0 leave the
// choice to the series.
TEST_F(DocumentPrintingTest, PrintModeThreePrintsOnceWithoutAQuestionAndMarksTheDocument)
{
    EXPECT_TRUE(afterSave());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Kind, 1);
    EXPECT_EQ(calls[0].RecordId, 1);
    EXPECT_EQ(calls[0].Position, 7);
    EXPECT_EQ(calls[0].FormId, 0);
    EXPECT_EQ(calls[0].PrinterId, 0);
    EXPECT_FALSE(calls[0].Prepared);
    EXPECT_EQ(calls[0].Title, QStringLiteral("ΤΔΑ000042"));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(printedMark(), QStringLiteral("T"));

    // A later save of the edited document prints nothing.
    EXPECT_FALSE(afterSave(false));
    EXPECT_EQ(calls.size(), 1u);
}

// Flag 128 turns the request from kind 1 to kind 5, which merges equal consecutive lines. The mark
// waits for the engine's answer, so a false leaves RC_PRINTED at F.
TEST_F(DocumentPrintingTest, GroupedSeriesPrintsWithKindFiveAndAFailedPrintLeavesTheMark)
{
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = 128 WHERE DS_ID = 101"));
    engineAnswer = false;
    EXPECT_FALSE(afterSave());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Kind, 5);
    EXPECT_EQ(printedMark(), QStringLiteral("F"));
}

// Mode 4 skips the document's own print, yet the rows follow their own mode. Copies of 2 and 0
// give 2 + 0 = 2 calls. The result and the mark speak for the document's own print, so they stay
// false and F although the rows were printed.
TEST_F(DocumentPrintingTest, ModeFourPrintsNothingButAPrintRowOfModeThreePrintsItsCopies)
{
    setPrintMode(4);
    addSeriesPrint(1, 3, 2, 1, TextPrinter);
    addSeriesPrint(2, 3, 0, 1, TextPrinter);
    EXPECT_FALSE(afterSave());
    ASSERT_EQ(calls.size(), 2u);
    for (const TPrintVFormRequest &call : calls) {
        EXPECT_EQ(call.Kind, 1);
        EXPECT_EQ(call.FormId, 1);
        EXPECT_EQ(call.PrinterId, TextPrinter);
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(printedMark(), QStringLiteral("F"));
}

TEST_F(DocumentPrintingTest, PrintRowWithThreeCopiesCallsTheEngineThreeTimesAfterOneQuestion)
{
    setPrintMode(4);
    addSeriesPrint(1, 1, 3, 1, TextPrinter);
    afterSave();
    EXPECT_EQ(calls.size(), 3u);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].Text, QStringLiteral("Να εκτυπωθεί το παραστατικό (Αντίγραφο 1);"));
    EXPECT_TRUE(questions[0].YesFocused);
}

// A form of kind 7 needs a card number on the document. Without one the row is passed over before
// the question; with 'K1' the request takes kind 7 from the form instead of the document's kind 1.
TEST_F(DocumentPrintingTest, LoyaltyCardRowOnADocumentWithoutCardAsksAndPrintsNothing)
{
    setPrintMode(4);
    addForm(5, 7, {"#", "#"}, {});
    addSeriesPrint(1, 1, 1, 5, TextPrinter);
    afterSave();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(questions.empty());

    exec(QStringLiteral("UPDATE RECEIPT SET RC_CARDNO = 'K1' WHERE RC_ID = 1"));
    afterSave();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Kind, 7);
}

// The button asks about the row in mode 3 too, which would print unasked after a save. The
// questions are the reprint, the document and the two rows; the row's mode decides just the
// preselected answer, Yes for 3 and No for 4. The reprint question prints nothing itself, hence 3
// calls.
TEST_F(DocumentPrintingTest, PrintButtonOnAPrintedDocumentAsksTheReprintFirstAndEveryRow)
{
    exec(QStringLiteral("UPDATE RECEIPT SET RC_PRINTED = 'T' WHERE RC_ID = 1"));
    addSeriesPrint(1, 3, 1, 1, TextPrinter);
    addSeriesPrint(2, 4, 1, 1, TextPrinter);
    EXPECT_TRUE(PrintDocumentFromButton({&DataMod->IBTransaction, 2, 1, 7, false}));
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[0].Text, QStringLiteral("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση επανεκτύπωσης"));
    EXPECT_FALSE(questions[0].YesFocused);
    EXPECT_EQ(questions[1].Text, QStringLiteral("Να εκτυπωθεί το παραστατικό ;"));
    EXPECT_TRUE(questions[1].YesFocused);
    EXPECT_TRUE(questions[2].YesFocused);
    EXPECT_FALSE(questions[3].YesFocused);
    EXPECT_EQ(calls.size(), 3u);

    // No to the reprint question ends it there.
    answer = false;
    EXPECT_FALSE(PrintDocumentFromButton({&DataMod->IBTransaction, 2, 1, 7, false}));
    EXPECT_EQ(questions.size(), 5u);
    EXPECT_EQ(calls.size(), 3u);
}

// The same receipt is printed under three document types, so the type alone decides. Type 11
// prints without its row (1 call), type 5 adds nothing (still 1), type 4 prints itself and the row
// (3).
TEST_F(DocumentPrintingTest, StockDocumentsPrintNoRowsAndOtherTypesNothing)
{
    addSeriesPrint(1, 3, 1, 1, TextPrinter);
    EXPECT_TRUE(afterSave(true, 11));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(afterSave(true, 5));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(afterSave(true, 4));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].Kind, 4);
    EXPECT_EQ(calls[2].Kind, 4);
}

TEST_F(DocumentPrintingTest, AFailedPrintedMarkIsDroppedWithoutAMessage)
{
    exec(QStringLiteral("CREATE EXCEPTION E_NO_MARK 'no mark'"));
    // Raises an exception when an update sets RC_PRINTED to T, so the mark fails after the engine
    // has already printed. The step still answers true, since the print itself succeeded.
    exec(QStringLiteral("CREATE TRIGGER RECEIPT_NO_MARK FOR RECEIPT BEFORE UPDATE AS BEGIN "
                        "IF (NEW.RC_PRINTED = 'T') THEN EXCEPTION E_NO_MARK; END"));
    EXPECT_TRUE(afterSave());
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(printedMark(), QStringLiteral("F"));
}

TEST_F(DocumentPrintingTest, DocumentWindowsPrintThroughTheStep)
{
    // Taken before InstallPrintFormsHooks replaces these handlers, so that they can be put back
    // when the test ends.
    const TScopedHook<TDocumentPrintHandler> windows{DocumentPrintHandler()};
    const TScopedHook<TBeginVFormPrintHandler> begin{BeginVFormPrintHandler()};
    const TScopedHook<TEndVFormPrintHandler> end{EndVFormPrintHandler()};
    const TScopedHook<TPrintVFormForFeatureHandler> feature{PrintVFormForFeatureHandler()};
    const TScopedHook<TPrintVFormHandler> engine{PrintVFormHandler()};
    InstallPrintFormsHooks();
    // The step calls the engine through the entry point the test records.
    PrintVFormHandler() = [this](const TPrintVFormRequest &request) {
        calls.push_back(request);
        return true;
    };
    // With true as the fourth value the window takes the path after a save, with false that of the
    // print button.
    PrintDocument({1, 7, 101, true, nullptr});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Kind, 1);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(printedMark(), QStringLiteral("T"));

    // The print button on the now printed document asks before it prints again.
    answer = false;
    PrintDocument({1, 7, 101, false, nullptr});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(questions[0].YesFocused);
    EXPECT_EQ(calls.size(), 1u);
}

// The whole road through the engine: a series without printer says so and
// leaves the document unmarked, with nothing queued or sent.
class DocumentPrintingEngineTest : public PrintFormTest
{
protected:
    // No replacement is given, so the handlers set by InstallPrintFormsHooks do the work.
    const TScopedHook<TPrintVFormHandler> m_print{PrintVFormHandler()};
    const TScopedHook<TBeginVFormPrintHandler> m_begin{BeginVFormPrintHandler()};
    const TScopedHook<TEndVFormPrintHandler> m_end{EndVFormPrintHandler()};
    const TScopedHook<TPrintVFormForFeatureHandler> m_feature{PrintVFormForFeatureHandler()};
};

// Both halves make the same call and differ just in PR_ID, so the failure comes from the missing
// printer, and it does not block the next print.
TEST_F(DocumentPrintingEngineTest, SeriesWithoutPrinterIsToldAndNothingIsPrintedOrMarked)
{
    InstallPrintFormsHooks();
    exec(QStringLiteral("UPDATE DOCSERIES SET PR_ID = NULL WHERE DS_ID = 101"));
    EXPECT_FALSE(PrintDocumentAfterSave({&DataMod->IBTransaction, 2, 1, 7, false}, true));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Δεν έχει ορισθεί εκτυπωτής")});
    EXPECT_EQ(value(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT WHERE RC_ID = 1")).toString(), QStringLiteral("F"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM FISCALPRINTJOB")).toInt(), 0);
    EXPECT_TRUE(rawJobs.empty());

    exec(QStringLiteral("UPDATE DOCSERIES SET PR_ID = %1 WHERE DS_ID = 101").arg(TextPrinter));
    EXPECT_TRUE(PrintDocumentAfterSave({&DataMod->IBTransaction, 2, 1, 7, false}, true));
    EXPECT_EQ(rawJobs.size(), 1u);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT WHERE RC_ID = 1")).toString(), QStringLiteral("T"));
}

} // namespace
