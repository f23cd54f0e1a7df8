/*
 * Sends codes to a price checker holder and checks the answer left in its driver. The fixture
 * stores four barcode rules and one terminal row, then loads the holder through the registry. The
 * tests of answers store items, prices or cards and pass a code through ask(), which calls
 * TextReceived and hands back the driver's PriceAnswer. That answer belongs to the driver and is
 * reused by the next request, so a test reads what it needs before it asks again. The last test
 * leaves the answers aside and saves the holder's own settings to its row.
 */
#include "terminals_fixture.h"

#include <devices/terminals/PriceCheckerTerminalDM.h>

#include <core/data/AppInfo.h>
#include <core/data/EAbort.h>
#include <core/settings/MainState.h>

#include <gtest/gtest.h>

namespace {

// A price checker of this computer loaded through the registry, with the
// barcode rules of the test in BARCODE.
class PriceCheckerTest : public TerminalsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the statements below need its database. The rules
        // and the terminal row are stored before LoadHolders, so they are there when the holder is
        // created.
        TerminalsTest::SetUp();
        Execute(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '21', 1, 0.001)"));
        Execute(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (2, '22', 2, 0.01)"));
        Execute(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (3, '98', 3, 1)"));
        Execute(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (4, '999', 4, 0)"));
        AddTerminal(6, 1401, QStringLiteral("Ταμείο εισόδου"));
        LoadHolders(6, {1401});
    }

    // Place 0 is the single terminal that SetUp loads. The cast also checks that the registry made
    // a price checker holder for this row and not another kind of terminal.
    TPriceCheckerTerminalDM &holder()
    {
        auto *checker = dynamic_cast<TPriceCheckerTerminalDM *>(Registry->GetTerminal(0));
        EXPECT_NE(checker, nullptr);
        return *checker;
    }

    // Returns a reference into the driver, not a copy: after a second ask(), a reference kept from
    // the first shows the second answer.
    const TPriceAnswer &ask(const QString &code)
    {
        TPriceCheckerTerminalDM &checker = holder();
        checker.TextReceived(code);
        return checker.Driver->PriceAnswer;
    }

    // Member initializers run before SetUp, so the site number is already 1 when the holder is
    // loaded.
    const TScopedHook<int> site{MainState().SiteNumber, 1};
};

TEST_F(PriceCheckerTest, TheRegistryGivesPriceCheckersTheirHolderWhichAnswersThroughItsDriver)
{
    TPriceCheckerTerminalDM &checker = holder();
    ASSERT_TRUE(checker.Active);
    ASSERT_TRUE(checker.Driver);
    EXPECT_EQ(checker.BarcodeRules().size(), 4u);
    // The item is added after the holder was loaded, so finding it shows that items are read when
    // the request comes. The code begins with none of the four rule prefixes and is looked up as a
    // plain barcode.
    AddItem(1, QStringLiteral("I1"), QStringLiteral("5201234567894"), 2.5, QStringLiteral("Γάλα 1L"));
    const TPriceAnswer &answer = ask(QStringLiteral("5201234567894"));
    EXPECT_TRUE(answer.Found);
    EXPECT_EQ(answer.AnswerKind, 0);
    EXPECT_EQ(answer.Description, QStringLiteral("Γάλα 1L"));
    EXPECT_EQ(answer.Barcode, QStringLiteral("5201234567894"));
    EXPECT_DOUBLE_EQ(answer.Value, 2.5);
    EXPECT_DOUBLE_EQ(answer.Price, 2.5);
    EXPECT_GT(answer.PriceId, 0);
}

// The code 0001234567895 (a correct check digit) not found as received is
// tried without its zeros, then with one, two and three zeros in front.
class ZeroPaddingTest : public PriceCheckerTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ZeroPaddingTest, FindsTheItemOnTheTryThatMatchesItsBarcode)
{
    // The code asked is the same in each run and only the stored barcode changes, so each run
    // succeeds on a different try.
    AddItem(1, QStringLiteral("I1"), QString::fromLatin1(GetParam()), 1.2, QStringLiteral("Είδος"));
    const TPriceAnswer &answer = ask(QStringLiteral("0001234567895"));
    ASSERT_TRUE(answer.Found) << GetParam();
    EXPECT_EQ(answer.Barcode, QString::fromLatin1(GetParam()));
    EXPECT_DOUBLE_EQ(answer.Value, 1.2);
}

// The values follow the order of the tries: as received, without zeros, with one zero, with two.
// Three zeros before 1234567895 give the received code again, so that try has no value of its own.
INSTANTIATE_TEST_SUITE_P(Tries, ZeroPaddingTest,
                         ::testing::Values("0001234567895", "1234567895", "01234567895", "001234567895"));

TEST_F(PriceCheckerTest, TheFirstTryThatFindsAnItemEndsTheSearch)
{
    // The barcode with two zeros is stored first, so the order of insertion cannot explain why the
    // one with a single zero is answered.
    AddItem(1, QStringLiteral("I1"), QStringLiteral("001234567895"), 3, QStringLiteral("Δύο μηδενικά"));
    AddItem(2, QStringLiteral("I2"), QStringLiteral("01234567895"), 2, QStringLiteral("Ένα μηδενικό"));
    EXPECT_EQ(ask(QStringLiteral("0001234567895")).Barcode, QStringLiteral("01234567895"));
}

TEST_F(PriceCheckerTest, AWrongCheckDigitIsUnknownWithoutALookUp)
{
    // The item exists under the very code, so only skipping the look-up explains "not found".
    AddItem(1, QStringLiteral("I1"), QStringLiteral("5201234567891"), 2.5, QStringLiteral("Λάθος"));
    // This code differs from the valid 0001234567895 only in its last digit. For the other one,
    // 520123456789 gives 25 + 3 * 27 = 106, so 4 and not 1 would complete it to 110.
    AddItem(2, QStringLiteral("I2"), QStringLiteral("0001234567890"), 2.5, QStringLiteral("Λάθος"));
    EXPECT_FALSE(ask(QStringLiteral("5201234567891")).Found);
    EXPECT_FALSE(ask(QStringLiteral("0001234567890")).Found);
    // Twelve digits carry no check digit here and are looked up.
    AddItem(3, QStringLiteral("I3"), QStringLiteral("520123456789"), 1, QStringLiteral("Δώδεκα"));
    EXPECT_TRUE(ask(QStringLiteral("520123456789")).Found);
}

TEST_F(PriceCheckerTest, AWeighedCodeAnswersThePriceTimesTheWeightRounded)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("12345"), 2.99, QStringLiteral("Τυρί"));
    // Prefix 21, item 12345, weight digits 01500 and check digit 2. The coefficient 0.001 makes
    // the weight 1.5, and 2.99 * 1.5 = 4.485 is rounded to 4.49.
    const TPriceAnswer &answer = ask(QStringLiteral("2112345015002"));
    ASSERT_TRUE(answer.Found);
    EXPECT_EQ(answer.RuleType, 1);
    EXPECT_DOUBLE_EQ(answer.Weight, 1.5);
    EXPECT_DOUBLE_EQ(answer.Price, 2.99);
    EXPECT_DOUBLE_EQ(answer.Value, 4.49);
    EXPECT_EQ(answer.Description, QStringLiteral("Τυρί"));
}

TEST_F(PriceCheckerTest, APricedCodeAnswersItsEmbeddedValue)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("54321"), 9.99, QStringLiteral("Κρέας"));
    // Prefix 22, item 54321, value digits 01234 with coefficient 0.01.
    const TPriceAnswer &answer = ask(QStringLiteral("2254321012343"));
    ASSERT_TRUE(answer.Found);
    EXPECT_EQ(answer.RuleType, 2);
    EXPECT_DOUBLE_EQ(answer.EmbeddedValue, 12.34);
    // 1234 * 0.01 gives 12.34 straight from the code; the item's own price of 9.99 plays no part
    // in the value.
    EXPECT_DOUBLE_EQ(answer.Value, 12.34);
}

TEST_F(PriceCheckerTest, ATwelveDigitCodeIsAPrefixOnlyOnTheFirstPass)
{
    // The twelve digits asked first are this barcode without its check digit 8, so they match as
    // its beginning.
    AddItem(1, QStringLiteral("I1"), QStringLiteral("1234567890128"), 4, QStringLiteral("Μακρύ"));
    EXPECT_TRUE(ask(QStringLiteral("123456789012")).Found);
    // Without the zero the eleven digits are no prefix any more.
    EXPECT_FALSE(ask(QStringLiteral("012345678901")).Found);
}

TEST_F(PriceCheckerTest, OffersAndPointsChangeTheKindOfAnswer)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("ABC1"), 2, QStringLiteral("Καφές"));
    // The last two arguments are extra columns and their values, paired by position: the offer is
    // valid for five more days and carries 7 points.
    AddPrice(1, QStringLiteral("ABC1"), 1.5, QStringLiteral("Καφές"), QStringLiteral("IP_DATEVALID2, IP_POINT"),
             QStringLiteral("CURRENT_DATE + 5, 7"));
    const TPriceAnswer &offer = ask(QStringLiteral("ABC1"));
    ASSERT_TRUE(offer.Found);
    EXPECT_EQ(offer.AnswerKind, 1);
    EXPECT_DOUBLE_EQ(offer.Value, 1.5);
    // The row already holds 7 points, but they are not reported until LOYALTYCARDS is switched on
    // below. From then on the same code answers with kind 2 instead of 1.
    EXPECT_EQ(offer.Points, 0);

    SetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 1);
    const TPriceAnswer &points = ask(QStringLiteral("ABC1"));
    EXPECT_EQ(points.AnswerKind, 2);
    EXPECT_EQ(points.Points, 7);

    // An offer price equal to the regular one is a plain price.
    AddItem(2, QStringLiteral("I2"), QStringLiteral("ABC2"), 3, QStringLiteral("Τσάι"));
    AddPrice(2, QStringLiteral("ABC2"), 3, QStringLiteral("Τσάι"), QStringLiteral("IP_DATEVALID2"),
             QStringLiteral("CURRENT_DATE + 5"));
    EXPECT_EQ(ask(QStringLiteral("ABC2")).AnswerKind, 0);
}

TEST_F(PriceCheckerTest, ACardAnswersItsNameAndBalancesOfThisSiteOnly)
{
    Execute(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE) VALUES ('999000000012', 'Μαρία Π.', CURRENT_DATE)"));
    Execute(QStringLiteral("INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_DEBIT2, CTL_CREDIT2, "
                           "CTL_COUNTER) VALUES ('999000000012', 1, 120.5, 20, 30, 5.25, 1)"));
    Execute(QStringLiteral("INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_DEBIT2, CTL_CREDIT2, "
                           "CTL_COUNTER) VALUES ('999000000012', 2, 900, 0, 900, 0, 1)"));
    // Each balance is debit less credit: 120.5 - 20 = 100.5 and 30 - 5.25 = 24.75, given as text
    // with a decimal comma. The 900 stored for position 2 must not be added.
    const TPriceAnswer &answer = ask(QStringLiteral("999000000012"));
    ASSERT_TRUE(answer.Found);
    EXPECT_EQ(answer.AnswerKind, 3);
    EXPECT_EQ(answer.Description, QStringLiteral("Μαρία Π."));
    EXPECT_EQ(answer.CardBalance1, QStringLiteral("100,5"));
    EXPECT_EQ(answer.CardBalance2, QStringLiteral("24,75"));

    // No total is stored for position 3, so the card itself becomes unknown there although its
    // CARD row still exists.
    const TScopedHook otherSite{MainState().SiteNumber, 3};
    EXPECT_FALSE(ask(QStringLiteral("999000000012")).Found);
}

TEST_F(PriceCheckerTest, ACouponCodeIsUnknownAndLeavesNothingOfTheRequestBefore)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("ABC1"), 2, QStringLiteral("Καφές"));
    // The check digit 2 is correct and the item exists, so only the rule for prefix 98 can make
    // this code unknown.
    AddItem(2, QStringLiteral("I2"), QStringLiteral("9812345678902"), 5, QStringLiteral("Κουπόνι"));
    ASSERT_TRUE(ask(QStringLiteral("ABC1")).Found);
    const TPriceAnswer &coupon = ask(QStringLiteral("9812345678902"));
    EXPECT_FALSE(coupon.Found);
    EXPECT_TRUE(coupon.Description.isEmpty());
    EXPECT_EQ(coupon.Value, 0.0);
    EXPECT_EQ(coupon.AnswerKind, 0);
}

TEST_F(PriceCheckerTest, QuotesAndPercentSignsAreOrdinaryUnknownCodes)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("123456789012"), 2, QStringLiteral("Είδος"));
    // As a search pattern, the second and third codes would match the stored barcode. The last has
    // twelve characters and begins with the card prefix 999. The check after the loop shows that
    // the item can be found by its real code.
    for (const QString &code : {QStringLiteral("1' OR '1'='1"), QStringLiteral("12345678901%"), QStringLiteral("%"),
                                QStringLiteral("999'--000000")}) {
        const TPriceAnswer &answer = ask(code);
        EXPECT_FALSE(answer.Found) << code.toStdString();
    }
    EXPECT_TRUE(ask(QStringLiteral("123456789012")).Found);
}

TEST_F(PriceCheckerTest, SavingTheRowWritesTheHolderSettings)
{
    TPriceCheckerTerminalDM &checker = holder();
    checker.Description = QStringLiteral("Ράφι 3");
    checker.Params = QByteArray::fromHex("0000010000020146");
    checker.SaveParams();
    // The statement needs no condition because the fixture stores a single terminal.
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DESC FROM TERMINAL")).toString(), QStringLiteral("Ράφι 3"));
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DATA FROM TERMINAL")).toByteArray(), QByteArray::fromHex("0000010000020146"));

    // A row that cannot be written is told and ends the step silently.
    checker.Description = QStringLiteral("Ράφι \U0001F600");
    EXPECT_THROW(checker.SaveParams(), EAbort);
    ASSERT_FALSE(Answers.Asked.isEmpty());
    EXPECT_EQ(Answers.Asked.last().text, QStringLiteral("Σφάλμα κατά την καταχώρηση των παραμέτρων"));
    // The holder keeps the new text in its field, but the stored row still has the description of
    // the last successful save.
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DESC FROM TERMINAL")).toString(), QStringLiteral("Ράφι 3"));
}

} // namespace
