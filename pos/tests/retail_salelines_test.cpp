/*
 * Plays key macros such as "1001[ENTER]" into the retail engine and checks what they leave behind:
 * receipt lines, totals, journal bytes, message boxes and the requests the host recorded. A test
 * usually registers items first, since a typed code becomes a line through the item lookup, and
 * sets host callbacks to answer the engine's questions before playing the keys that raise them.
 * Lines are read back by number from 1, and an open line normally waits behind the committed ones.
 * The fiscal mode and device request tests build their own engine instead, with a request layer
 * and a recording driver behind it, to see what reaches the device. Settings are written straight
 * into the engine and apply to the keys played afterwards.
 */
#include "salesfixture.h"
#include <testsupport/retailaccess.h>
#include <testsupport/devices/possettings.h>

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/TRetailWindow.h"

#include "core/ModalResult.h"
#include <testsupport/devices/recordingposdm.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

using R = RetailRequest;
using S = RetailState;

// Adds nothing to SalesFixture; it gives these tests their suite name, and both anonymous
// namespace blocks use it.
class RetailSaleLines : public SalesFixture
{
};

// The engine looks up the code as typed, then without its leading zeros, then with one more zero
// at a time up to 13 digits. After the last miss it asks once, with kind 99, and the answer true
// turns into an UnknownItem request carrying the code as typed.
TEST_F(RetailSaleLines, AnUnknownCodeIsTriedWithoutAndWithLeadingZerosThenOfferedAsNewItem)
{
    QList<qint32> askedKinds;
    host.OnAsk = [&askedKinds](QString &, qint32 kind) {
        askedKinds << kind;
        return true;
    };
    play(QStringLiteral("00012345[ENTER]"));
    QStringList expected{QStringLiteral("00012345:1")};
    // Runs from 12345 through 012345 up to 0000012345 and on to 13 digits, nine codes in all. With
    // the typed form in front that makes ten lookups, and 00012345 occurs twice because the
    // padding passes through it again.
    for (QString code = QStringLiteral("12345"); code.size() <= 13; code.prepend(u'0'))
        expected << code + QStringLiteral(":1");
    EXPECT_EQ(looked, expected);
    EXPECT_EQ(askedKinds, QList<qint32>{99});
    EXPECT_TRUE(host.requests.contains(std::pair{R::Beep, QStringLiteral("1000")}));
    EXPECT_TRUE(host.requests.contains(std::pair{R::UnknownItem, QStringLiteral("00012345")}));
    EXPECT_EQ(committedLines(), 0);
    EXPECT_FALSE(host.sent(R::SendSaleLine));
}

// The requests a window changes the receipt's lines through write the line they name and no other:
// the line being entered (where the window's row put the receipt), the open last line, a line's
// seller and add-ons, the committed ones journaled again.
TEST_F(RetailSaleLines, TheWindowsLineRequestsWriteOnlyTheLineTheyName)
{
    addItem(QStringLiteral("1001"), 2.40);
    play(QStringLiteral("1001[ENTER]"));
    // One ENTER leaves two lines: the sold one and the empty open line that the fill calls below
    // write to.
    ASSERT_EQ(engine.Receipt.Lines().size(), 2u);
    ASSERT_TRUE(line(1).Committed);
    const TSalesRec sold = line(1);
    TSalesRec taken{};
    taken.Code.setText(QStringLiteral("2002"));
    taken.Quantity = 3.0;

    // The row of the committed line is current: the open line still takes the waiting receipt's line.
    engine.Lines.SetCurrentSaleLine(1);
    engine.Lines.FillOpenLine(taken);
    EXPECT_EQ(line(2).Code.text(), QStringLiteral("2002"));
    EXPECT_EQ(std::memcmp(&line(1), &sold, sizeof sold), 0) << "the committed line stays as it was";

    engine.Lines.SetCurrentSaleLine(2);
    taken.Quantity = 4.0;
    engine.Lines.FillEnteredLine(taken);
    EXPECT_DOUBLE_EQ(line(2).Quantity, 4.0);
    EXPECT_EQ(std::memcmp(&line(1), &sold, sizeof sold), 0);

    // No open line: nothing is filled.
    engine.Lines.DropOpenSaleLine();
    ASSERT_EQ(engine.Receipt.Lines().size(), 1u);
    engine.Lines.FillOpenLine(taken);
    EXPECT_EQ(std::memcmp(&line(1), &sold, sizeof sold), 0);

    // Taken just before the seller is applied, because the check needs the journal to differ
    // through that call alone.
    const QByteArray before = journal();
    engine.Lines.ApplyLineSeller(1, 7, QStringLiteral("S7"), QStringLiteral("Seller"));
    EXPECT_EQ(line(1).SellerId, 7);
    EXPECT_EQ(line(1).SellerCode.text(), QStringLiteral("S7"));
    EXPECT_NE(journal(), before) << "a committed line is journaled again with its seller";

    // KeepLineAddOns and MarkConverted count lines from 0, whereas ApplyLineSeller,
    // SetCurrentSaleLine and line() count from 1. Index 0 here is the same line that was number 1
    // above.
    engine.Lines.KeepLineAddOns(0, QByteArrayLiteral("1;2"));
    EXPECT_EQ(engine.Receipt.Lines()[0].addOns, QByteArrayLiteral("1;2"));
    engine.Lines.MarkConverted(0, 1.0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].convertedQuantity, 1.0);
}

// The length and form of a code decide which lookups come first. A 12 digit code is tried twice
// with the same digits, with 1 and then 0 after the colon; a 13 digit code is tried whole and then
// without its last digit; a code containing * gets a single lookup.
TEST_F(RetailSaleLines, LookUpVariantsByCodeLength)
{
    const struct
    {
        QString code;
        QStringList tried;
    } cases[] = {
        {QStringLiteral("12*45"), {QStringLiteral("12*45:1")}},
        {QStringLiteral("123456789012"), {QStringLiteral("123456789012:1"), QStringLiteral("123456789012:0")}},
        {QStringLiteral("1234567890128"), {QStringLiteral("1234567890128:1"), QStringLiteral("123456789012:1")}},
    };
    // None of these codes is registered, so each play ends in the unknown item question. Answering
    // no keeps the engine from going on to a new item.
    host.OnAsk = [](QString &, qint32) { return false; };
    for (const auto &c : cases) {
        // The fixture adds to this list with each lookup, so it is emptied to let the comparison
        // start at the first attempt for this code.
        looked.clear();
        play(c.code + QStringLiteral("[ENTER]"));
        ASSERT_GE(looked.size(), c.tried.size()) << c.code.toStdString();
        // Only the leading attempts are compared, because zero padded forms may follow them.
        EXPECT_EQ(looked.mid(0, c.tried.size()), c.tried) << c.code.toStdString();
        if (c.code.contains(u'*')) {
            EXPECT_EQ(looked.size(), 1) << "a code with * is tried once";
        }
    }
}

// The stored code has one leading zero and the typed one three. The lookup misses on 00012345 and
// on 12345 and hits on 012345, so the line carries the code of the item found and not the one
// typed.
TEST_F(RetailSaleLines, AnItemFoundAfterTheZeroRetryIsSoldAndReachesTheDevice)
{
    addItem(QStringLiteral("012345"), 2.40);
    play(QStringLiteral("00012345[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    EXPECT_EQ(line(1).Code.text(), QStringLiteral("012345"));
    EXPECT_DOUBLE_EQ(line(1).Quantity, 1.0);
    EXPECT_DOUBLE_EQ(line(1).Value, 2.40);
    EXPECT_EQ(engine.State(), S::Sales);
    EXPECT_EQ(count(R::SendSaleLine), 1);
    EXPECT_EQ(count(R::LineCommitted), 1);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 2.40);
    // Committing a line opens the next one, so a single sale gives two lines, of which the last is
    // not committed.
    EXPECT_EQ(engine.Receipt.Lines().size(), 2u) << "a new line waits for the next item";
    EXPECT_FALSE(engine.Receipt.Lines().back().rec.Committed);
    EXPECT_FALSE(journal().isEmpty());
}

struct CheckDigitCase
{
    // Becomes the suffix of the test's name, so it must be unique within the list and made of
    // letters, digits or underscores.
    const char *name;
    QString code;
    bool refused;
};

class RetailCheckDigit : public SalesFixture, public ::testing::WithParamInterface<CheckDigitCase>
{
};

// A 13 character code that fails the check is refused with a message before the item lookup, so
// the lookup list stays empty. A code that passes, or that has another length, goes on to the
// lookup as typed.
TEST_P(RetailCheckDigit, ThirteenDigitCodesMustCarryTheirCheckDigit)
{
    const CheckDigitCase &c = GetParam();
    engine.Lines.SetupLineSettings().BarcodeCheck = QStringLiteral("100");
    // The accepted codes are not registered items either, so their lookup fails and a question
    // follows; answering no ends the entry without a message box.
    host.OnAsk = [](QString &, qint32) { return false; };
    play(c.code + QStringLiteral("[ENTER]"));
    if (c.refused) {
        ASSERT_EQ(host.boxes.size(), 1);
        EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Λανθασμένη ανάγνωση είδους"));
        EXPECT_EQ(host.boxes[0].Line1, QStringLiteral("ΛΑΝΘΑΣΜΕΝΟ ΕΙΔΟΣ"));
        EXPECT_TRUE(looked.isEmpty()) << "nothing is looked up";
    } else {
        EXPECT_TRUE(host.boxes.isEmpty());
        // value(0) gives an empty string when nothing was looked up, so a missing lookup shows as
        // a failed comparison and not as an access outside the list.
        EXPECT_EQ(looked.value(0), c.code + QStringLiteral(":1"));
    }
}

const QString ean = QStringLiteral("400638133393") + CheckDigit(QStringLiteral("400638133393"));
// Takes the digit after the right one, with % 10 turning 9 into 0, so the result is still a digit
// and differs from the correct one. By the EAN-13 rule the twelve digits give a weighted sum of
// 89, hence the check digit 1, and the wrong code ends in 2.
const QString wrongEan = QStringLiteral("400638133393") + QChar(u'0' + (CheckDigit(QStringLiteral("400638133393")).digitValue() + 1) % 10);

// The letter case has 13 characters and is refused although no digit sum can be formed from it.
// The eight digit case shows that this setting leaves shorter codes alone.
INSTANTIATE_TEST_SUITE_P(Codes, RetailCheckDigit,
    ::testing::Values(CheckDigitCase{"valid", ean, false}, CheckDigitCase{"wrongDigit", wrongEan, true},
        CheckDigitCase{"letter", QStringLiteral("40063813339A3"), true},
        CheckDigitCase{"eightDigitsUnchecked", QStringLiteral("12345678"), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RetailSaleLines, WeightBarcodeMultipliesTheQuantity)
{
    // The pattern is made of a prefix, a kind and a factor. In 2112345012507 the prefix 21 is
    // followed by the item 12345, the weight 01250 and a last digit 7, so the quantity is 1250 *
    // 0.001 = 1.25 and the value 1.25 * 8.00 = 10.00.
    engine.Lines.SetupLineSettings().BarcodePatterns.push_back({QStringLiteral("21"), 1, 0.001});
    addItem(QStringLiteral("12345"), 8.00);
    play(QStringLiteral("2112345012507[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(line(1).Quantity, 1.25);
    EXPECT_DOUBLE_EQ(line(1).Value, 10.00);

    play(QStringLiteral("2[QUANTITY]2112345012507[ENTER]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_DOUBLE_EQ(line(2).Quantity, 2.5) << "1.25 times the typed quantity";

    // The X falls among the weight digits, as 0X250, while the item part 12345 still reads. The
    // item is therefore sold with the quantity it would have without a weight.
    play(QStringLiteral("21123450X2507[ENTER]"));
    ASSERT_EQ(committedLines(), 3);
    EXPECT_DOUBLE_EQ(line(3).Quantity, 1.0) << "an unreadable weight leaves the factor 1";
}

TEST_F(RetailSaleLines, PriceBarcodeGivesTheQuantityOfTheValue)
{
    // Kind 2 reads the digits after the item as a value and not as a quantity. In 2254321005009
    // they are 00500, which is 500 * 0.01 = 5.00, and dividing by the item's price of 4.00 gives
    // the quantity 1.25.
    engine.Lines.SetupLineSettings().BarcodePatterns.push_back({QStringLiteral("22"), 2, 0.01});
    addItem(QStringLiteral("54321"), 4.00);
    play(QStringLiteral("2254321005009[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(line(1).Quantity, 1.25);
    EXPECT_DOUBLE_EQ(line(1).Value, 5.00);
}

TEST_F(RetailSaleLines, QuantityThenCodeSellsTheQuantity)
{
    addItem(QStringLiteral("1001"), 2.00);
    // The quantity is typed with a decimal comma and is held until the code arrives. The display
    // shows it with three decimals when it has a fraction and without decimals when it is whole,
    // right aligned in 20 characters both times.
    play(QStringLiteral("2,5[QUANTITY]"));
    EXPECT_EQ(host.display1, QStringLiteral("ΠΟΣΟΤΗΤΑ:      2,500"));
    EXPECT_EQ(count(R::Quantity), 1);
    EXPECT_EQ(engine.CurrentInputMode(), 3);
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(line(1).Quantity, 2.5);
    EXPECT_DOUBLE_EQ(line(1).Value, 5.00);

    // The repeated line takes the code of the previous item but not its quantity: it sells 1 and
    // not 2.5.
    play(QStringLiteral("[QUANTITY]"));
    ASSERT_EQ(committedLines(), 2) << "no input repeats the previous item";
    EXPECT_DOUBLE_EQ(line(2).Quantity, 1.0);
    EXPECT_EQ(line(2).Code.text(), QStringLiteral("1001"));

    play(QStringLiteral("3[QUANTITY]"));
    EXPECT_EQ(host.display1, QStringLiteral("ΠΟΣΟΤΗΤΑ:          3"));
}

TEST_F(RetailSaleLines, RefundTurnsTheLineNegative)
{
    addItem(QStringLiteral("1001"), 2.00);
    // With no code typed, [REFUND] commits nothing; it turns the open line into a refund, and the
    // next code fills that line.
    play(QStringLiteral("5[QUANTITY]1001[ENTER][REFUND]"));
    EXPECT_EQ(engine.Receipt.Lines().back().rec.Kind, SaleLineKind::Refund);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines().back().rec.Quantity, -1.0) << "quantity 0 becomes -1";
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::Refund);
    EXPECT_DOUBLE_EQ(line(2).Value, -2.00);

    play(QStringLiteral("2[QUANTITY]1001[REFUND]"));
    ASSERT_EQ(committedLines(), 3);
    EXPECT_DOUBLE_EQ(line(3).Quantity, -2.0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 4.00);
}

TEST_F(RetailSaleLines, ARefundWithNothingSoldSaysWhyAndWhereAReturnIsSetUp)
{
    addItem(QStringLiteral("1001"), 2.00);
    ASSERT_EQ(engine.State(), RetailState::Free);
    // The refusal must be the same with and without a typed code. The host is cleared in each
    // round, so that the single box counted belongs to the keys just played.
    for (const QString &keys : {QStringLiteral("[REFUND]"), QStringLiteral("1001[REFUND]")}) {
        host.clear();
        play(keys);
        ASSERT_EQ(host.boxes.size(), 1) << keys.toStdString();
        const QString text = host.boxes.front().Text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (102)\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Η επιστροφή γίνεται σε απόδειξη που έχει ήδη είδος.")));
        EXPECT_TRUE(text.contains(QStringLiteral("Τύποι Συναλλαγής"))) << "the message names where a return type is set";
        EXPECT_EQ(engine.State(), RetailState::Free);
        EXPECT_EQ(committedLines(), 0);
        EXPECT_TRUE(engine.TypedKeys().isEmpty()) << "the typed code is dropped with the refusal";
    }
    // Another command refused in the same state says its own why.
    host.clear();
    play(QStringLiteral("[SUBTOTAL]"));
    // The loop also passes when [SUBTOTAL] shows no box; what matters is that the hint about
    // return types stays with the refund.
    for (const T_RMessage &box : host.boxes)
        EXPECT_FALSE(box.Text.contains(QStringLiteral("Τύποι Συναλλαγής"))) << box.Text.toStdString();
    // Once an item is sold the refund works as before.
    host.clear();
    play(QStringLiteral("1001[ENTER][REFUND]1001[ENTER]"));
    EXPECT_TRUE(host.boxes.isEmpty());
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::Refund);
}

// Four entries that must not sell: an unreadable quantity, an unknown code whose question is
// declined, and an item without a price whose price input is cancelled, each measured against one
// good sale made beforehand.
TEST_F(RetailSaleLines, BadInputLeavesReceiptAndJournalAsTheyWere)
{
    addItem(QStringLiteral("1001"), 2.00);
    addItem(QStringLiteral("2002"), 0.00);
    play(QStringLiteral("1001[ENTER]"));
    const QByteArray before = journal();
    const double total = engine.Receipt.Header().Total;
    // Forgets the requests of the good sale, so the closing check for SendSaleLine speaks of the
    // bad input alone.
    host.clear();

    play(QStringLiteral("2,X[QUANTITY]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Σφάλμα στην ανάγνωση ποσότητας")});
    play(QStringLiteral("[CANCEL]"));

    host.OnAsk = [](QString &, qint32) { return false; };
    play(QStringLiteral("777[ENTER]"));

    QList<qint32> inputKinds;
    host.OnInputText = [&inputKinds](const T_RMessage &message, QString &, qint32 kind) {
        inputKinds << kind;
        EXPECT_EQ(message.Line1, QStringLiteral("ΤΙΜΗ ΕΙΔΟΥΣ:"));
        return false;
    };
    play(QStringLiteral("2002[ENTER]"));
    EXPECT_EQ(inputKinds, QList<qint32>{4}) << "an item without a price asks for one";

    EXPECT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, total);
    // What the journal held stays; only state records may follow it.
    const QByteArray after = journal();
    ASSERT_TRUE(after.startsWith(before));
    // Walks the records added since the snapshot. Each is taken as 8 bytes of header, whose first
    // four hold the type, followed by a TStatusRec. The fixed step fits records of type 0 alone,
    // so after a failure here the offsets reported later mean nothing.
    for (qsizetype at = before.size(); at < after.size(); at += 8 + qsizetype(sizeof(TStatusRec))) {
        qint32 type = -1;
        // Copied out with memcpy because a record may start at an address not aligned for a
        // qint32.
        std::memcpy(&type, after.constData() + at, sizeof type);
        EXPECT_EQ(type, 0) << "at " << at;
    }
    EXPECT_FALSE(host.sent(R::SendSaleLine));
}

TEST_F(RetailSaleLines, TheAskedPriceIsRepeatedUntilItReads)
{
    addItem(QStringLiteral("2002"), 0.00);
    // The first answer is not a number and the second is negative, so both make the engine ask
    // again; the third is accepted. A fourth question would call takeFirst on an empty list, which
    // Qt does not allow.
    QStringList answers{QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("3,40")};
    host.OnInputText = [&answers](const T_RMessage &, QString &text, qint32) {
        text = answers.takeFirst();
        return true;
    };
    play(QStringLiteral("2002[ENTER]"));
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(line(1).Price, 3.40);
}

struct CheckCase
{
    const char *name;
    // Runs after the item is registered and before the keys are played, and may change the
    // engine's settings, the item or both.
    std::function<void(T_Retail &, TItemRec &)> setUp;
    QString macro;
    QString box; // empty: the line is sold without a message
    // Kept apart from the box because the two do not go together: safetyWarns shows a message and
    // still sells, while safetyAsksNo sells nothing and shows no message.
    bool sold;
};

class RetailLineChecks : public SalesFixture, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(RetailLineChecks, EachCheckRefusesWithItsMessage)
{
    const CheckCase &c = GetParam();
    // Held by reference, so that what setUp writes into the item is what the lookup hands out when
    // the macro is played.
    TItemRec &item = addItem(QStringLiteral("1001"), 12.50);
    // Gives every case the same stock of 5, the figure the safety limit cases are built on.
    host.OnGetItemStock = [](qint32) { return 5.0; };
    // Declines whatever the engine asks, which is what makes safetyAsksNo end without a sale.
    host.OnAsk = [](QString &, qint32) { return false; };
    c.setUp(engine, item);
    play(c.macro);
    EXPECT_EQ(committedLines(), c.sold ? 1 : 0);
    if (c.box.isEmpty()) {
        EXPECT_TRUE(host.boxes.isEmpty()) << boxTexts().join(u'|').toStdString();
    } else {
        // Compares the beginning of the text, so a case may give only the first words of a longer
        // message, as safetyWarns does.
        EXPECT_TRUE(!host.boxes.isEmpty() && host.boxes[0].Text.startsWith(c.box))
            << boxTexts().join(u'|').toStdString();
    }
    EXPECT_EQ(host.sent(R::SendSaleLine), c.sold);
}

// Selling one piece takes the stock from 5 to 4, below an OrderLimit of 5 but not below 3. Under
// the limit, SafetyLimitMode 1 refuses, 2 warns and sells, 3 asks. For the other limits, 6 pieces
// exceed 5 and 12.50 exceeds 10. With PriceFlags 1 a zero price is sold without asking unless
// ZeroValueForbidden is set. Item type 3 is refused until SecondTransaction is set, and then the
// line waits uncommitted and without a message.
INSTANTIATE_TEST_SUITE_P(Checks, RetailLineChecks,
    ::testing::Values(
        CheckCase{"vat", [](T_Retail &, TItemRec &i) { i.VatCode = QChar(u'Ζ'); }, QStringLiteral("1001[ENTER]"),
            QStringLiteral("Δεν υπάρχει κατηγορία ΦΠΑ στο είδος"), false},
        CheckCase{"quantityLimit", [](T_Retail &e, TItemRec &) { e.Lines.SetupLineSettings().LineQuantityLimit = 5; },
            QStringLiteral("6[QUANTITY]1001[ENTER]"), QStringLiteral("Υπέρβαση Ορίου Ποσότητας Πώλησης"), false},
        CheckCase{"valueLimit", [](T_Retail &e, TItemRec &) { e.Lines.SetupLineSettings().LineValueLimit = 10; }, QStringLiteral("1001[ENTER]"),
            QStringLiteral("Υπέρβαση Ορίου Αξίας Πώλησης"), false},
        CheckCase{"safetyRefuses", [](T_Retail &e, TItemRec &i) { e.Lines.SetupLineSettings().SafetyLimitMode = 1; i.OrderLimit = 5; },
            QStringLiteral("1001[ENTER]"),
            QStringLiteral("Υπέρβαση Ορίου Ασφαλείας \r\nΌριο Ασφαλείας : 5\r\nΔιαθέσιμο Υπόλοιπο : 5  Νέο Υπόλοιπο : 4"), false},
        CheckCase{"safetyWarns", [](T_Retail &e, TItemRec &i) { e.Lines.SetupLineSettings().SafetyLimitMode = 2; i.OrderLimit = 5; },
            QStringLiteral("1001[ENTER]"), QStringLiteral("Υπέρβαση Ορίου Ασφαλείας"), true},
        CheckCase{"safetyAsksNo", [](T_Retail &e, TItemRec &i) { e.Lines.SetupLineSettings().SafetyLimitMode = 3; i.OrderLimit = 5; },
            QStringLiteral("1001[ENTER]"), QString(), false},
        CheckCase{"safetyAboveLimit", [](T_Retail &e, TItemRec &i) { e.Lines.SetupLineSettings().SafetyLimitMode = 1; i.OrderLimit = 3; },
            QStringLiteral("1001[ENTER]"), QString(), true},
        CheckCase{"zeroForbidden", [](T_Retail &e, TItemRec &i) { e.Lines.SetupLineSettings().PriceFlags = 1; e.Lines.SetupLineSettings().ZeroValueForbidden = true; i.Price = 0; },
            QStringLiteral("1001[ENTER]"), QStringLiteral("Μηδενική Αξία Πώλησης"), false},
        CheckCase{"zeroAccepted", [](T_Retail &e, TItemRec &i) { e.Lines.SetupLineSettings().PriceFlags = 1; i.Price = 0; },
            QStringLiteral("1001[ENTER]"), QString(), true},
        CheckCase{"secondTransaction", [](T_Retail &, TItemRec &i) { i.ItemType = 3; }, QStringLiteral("1001[ENTER]"),
            QStringLiteral("Δεν έχει ορισθεί δεύτερος τύπος συναλλαγής."), false},
        CheckCase{"secondTransactionWaits", [](T_Retail &e, TItemRec &i) { i.ItemType = 3; e.SetupSettings().SecondTransaction = 2; },
            QStringLiteral("1001[ENTER]"), QString(), false}),
    [](const auto &info) { return std::string(info.param.name); });

// The same setup as the secondTransactionWaits case, which proves that nothing is committed; here
// the WaitingLine request that takes its place is checked.
TEST_F(RetailSaleLines, SecondTransactionCheckHandsTheLineToTheWindow)
{
    addItem(QStringLiteral("1001"), 1.00).ItemType = 3;
    engine.SetupSettings().SecondTransaction = 2;
    play(QStringLiteral("1001[ENTER]"));
    EXPECT_TRUE(host.requests.contains(std::pair{R::WaitingLine, QStringLiteral("0")}));
}

TEST_F(RetailSaleLines, VoidingALineWithADiscountVoidsTheDiscountFirst)
{
    // Voiding by a typed code is refused without this option, so it has to be set before [VOID] is
    // played.
    engine.SetupSettings().DeviceOptions = 32;
    addItem(QStringLiteral("1001"), 10.00);
    play(QStringLiteral("1001[ENTER]1[DISCOUNT]1001[ITEMCODE]"));
    ASSERT_EQ(committedLines(), 2);
    ASSERT_EQ(line(2).Kind, SaleLineKind::Discount);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 9.00);
    host.clear();

    play(QStringLiteral("1001[VOID]"));
    ASSERT_EQ(committedLines(), 4);
    EXPECT_EQ(line(3).Kind, SaleLineKind::VoidedDiscount);
    EXPECT_EQ(line(3).VoidOf, 2);
    EXPECT_EQ(line(4).Kind, SaleLineKind::Void);
    EXPECT_EQ(line(4).VoidOf, 1);
    EXPECT_DOUBLE_EQ(line(4).Quantity, -1.0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 0.0);
    EXPECT_DOUBLE_EQ(line(1).VoidedQuantity, 1.0);
    EXPECT_TRUE(host.requests.contains(std::pair{R::DeleteMaterials, QStringLiteral("1")}));
}

TEST_F(RetailSaleLines, VoidByCodeTakesTheLaterLineAndNeedsTheDeviceOption)
{
    addItem(QStringLiteral("1001"), 3.00);
    play(QStringLiteral("1001[ENTER]1001[ENTER]"));
    play(QStringLiteral("1001[VOID]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Η ακύρωση δεν μπορεί να πραγματοποιηθεί")});
    EXPECT_EQ(committedLines(), 2);

    engine.SetupSettings().DeviceOptions = 32;
    play(QStringLiteral("1001[VOID]"));
    ASSERT_EQ(committedLines(), 3);
    EXPECT_EQ(line(3).VoidOf, 2) << "the later line first";
    play(QStringLiteral("1001[VOID]"));
    ASSERT_EQ(committedLines(), 4);
    EXPECT_EQ(line(4).VoidOf, 1);
}

TEST_F(RetailSaleLines, WithoutTheOptionOnlyTheLastLineIsVoidedByMovingOntoIt)
{
    addItem(QStringLiteral("1001"), 3.00);
    addItem(QStringLiteral("2002"), 4.00);
    play(QStringLiteral("1001[ENTER]2002[ENTER]"));
    engine.Lines.SetCurrentSaleLine(1);
    play(QStringLiteral("[VOID]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Η ακύρωση δεν μπορεί να πραγματοποιηθεί")});
    EXPECT_EQ(committedLines(), 2);

    engine.Lines.SetCurrentSaleLine(2);
    play(QStringLiteral("[VOID]"));
    ASSERT_EQ(committedLines(), 3);
    EXPECT_EQ(line(3).VoidOf, 2);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 3.00);
}

TEST_F(RetailSaleLines, VoidReceiptAsksFirst)
{
    addItem(QStringLiteral("1001"), 3.00);
    play(QStringLiteral("1001[ENTER]"));
    bool asked = false;
    // Answers no the first time, so the receipt must survive, and notes whether the expected
    // question was put. The second callback answers yes, after which the state is Free and the
    // journal file is gone.
    host.OnConfirm = [&asked](const T_RMessage &message) {
        asked = message.Text == QStringLiteral("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;");
        return false;
    };
    play(QStringLiteral("[VOIDRECEIPT]"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(engine.State(), S::Sales);
    host.OnConfirm = [](const T_RMessage &) { return true; };
    play(QStringLiteral("[VOIDRECEIPT]"));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_TRUE(host.sent(R::VoidDeviceReceipt));
    EXPECT_FALSE(QFile::exists(engine.Journal.Path()));
}

TEST_F(RetailSaleLines, CouponPrintOutStopsWhenTheCashierCancels)
{
    engine.SetupSettings().DeviceOptions = 1;
    addItem(QStringLiteral("1001"), 10.00);
    // Each mrNo makes the engine print the coupon again and mrCancel ends it, so three answers are
    // used and mrYes stays in the list. The coupon line is committed all the same.
    QList<qint32> answers{mrNo, mrNo, mrCancel, mrYes};
    QStringList texts;
    host.OnPrintCoupon = [&](const QString &text, const QString &) {
        texts << text;
        return answers.takeFirst();
    };
    play(QStringLiteral("1001[ENTER]2[COUPON]1001[ITEMCODE]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::Coupon);
    EXPECT_EQ(texts.size(), 3) << "the cancel ends the retries";
    EXPECT_TRUE(texts.value(0).contains(QStringLiteral("****** ΚΟΥΠΟΝΙ ******")));
    EXPECT_TRUE(texts.value(0).endsWith(QStringLiteral("ΑΞΙΑ:    2,00")));
}

// One ENTER commits three lines: the sale, a sticker line with the negative sticker price, and the
// item named by LinkCode. The total is 5.00 - 0.50 + 0.30 = 4.80.
TEST_F(RetailSaleLines, StickerAndLinkedItemFollowASale)
{
    TItemRec &item = addItem(QStringLiteral("1001"), 5.00);
    item.StickerPrice = 0.50;
    item.LinkCode = QStringLiteral("2002");
    addItem(QStringLiteral("2002"), 0.30);
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(committedLines(), 3);
    EXPECT_EQ(line(2).Kind, SaleLineKind::Sticker);
    EXPECT_DOUBLE_EQ(line(2).Value, -0.50);
    // DiscountOf holds the number of the line that brought this one in, for the sticker as well as
    // for the linked item.
    EXPECT_EQ(line(2).DiscountOf, 1);
    EXPECT_EQ(line(3).Code.text(), QStringLiteral("2002"));
    EXPECT_EQ(line(3).DiscountOf, 1) << "the linked item names its line";
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 4.80);
}

// The first press enters the VerifyPrice state, where code and ENTER display the price without
// committing a line; the next press sells the item just shown. An unknown code in that state still
// leads to the new item question, and the state is kept.
TEST_F(RetailSaleLines, PriceCheckShowsThePriceAndSellsOnTheSecondPress)
{
    addItem(QStringLiteral("1001"), 12.50, QStringLiteral("ΓΑΛΑ"));
    engine.ExecuteKeyMacro(0, QStringLiteral("[VERIFYPRICE]"), true);
    EXPECT_EQ(engine.State(), S::VerifyPrice);
    engine.ExecuteKeyMacro(0, QStringLiteral("1001[ENTER]"), true);
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("TIMH        :  12,50"));
    EXPECT_EQ(committedLines(), 0);
    engine.ExecuteKeyMacro(0, QStringLiteral("[VERIFYPRICE]"), true);
    ASSERT_EQ(committedLines(), 1);
    EXPECT_EQ(line(1).Code.text(), QStringLiteral("1001"));

    bool askedToAdd = false;
    host.OnAsk = [&askedToAdd](QString &text, qint32 kind) {
        askedToAdd = kind == 99 && text.startsWith(QStringLiteral("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"));
        return true;
    };
    engine.ExecuteKeyMacro(0, QStringLiteral("[VERIFYPRICE]"), true);
    engine.ExecuteKeyMacro(0, QStringLiteral("999[ENTER]"), true);
    EXPECT_TRUE(askedToAdd);
    EXPECT_TRUE(host.requests.contains(std::pair{R::UnknownItem, QStringLiteral("999")}));
    EXPECT_EQ(engine.State(), S::VerifyPrice);
}

TEST_F(RetailSaleLines, CardReceiptAndSellerCodesTakeTheirOwnRoads)
{
    // Kind 4 marks a card, so a code starting with 99 goes to OnFindCard and not to the item
    // lookup.
    engine.Lines.SetupLineSettings().BarcodePatterns.push_back({QStringLiteral("99"), 4, 1.0});
    QStringList asked;
    // The card arrives as the raw bytes of a TCardRec, so it is copied into a real record before
    // its number is read.
    host.OnFindCard = [&asked](QByteArray &card) {
        TCardRec rec;
        std::memcpy(&rec, card.constData(), sizeof rec);
        asked << rec.CardNo.text();
        return 1;
    };
    host.OnFindReceiptByBarcode = [&asked](const QString &code) {
        asked << code;
        return 1;
    };
    play(QStringLiteral("991234[ENTER]"));
    play(QStringLiteral("R000123[ENTER]"));
    play(QStringLiteral("S42[ENTER]"));
    // Holds two entries because the seller code uses neither callback; it goes out as a Seller
    // request with its S removed, while the receipt code keeps its R.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("991234"), QStringLiteral("R000123")}));
    EXPECT_EQ(engine.Loyalty.LastCardResult(), 1);
    EXPECT_TRUE(host.requests.contains(std::pair{R::RecallReceipt, QStringLiteral("R000123")}));
    EXPECT_TRUE(host.requests.contains(std::pair{R::Seller, QStringLiteral("42")}));
    EXPECT_TRUE(looked.isEmpty()) << "none of them is an item";
    EXPECT_EQ(committedLines(), 0);
}

// A window layer that lets every line be committed and stores every receipt.
class CommittingLayer final : public TRetailRequestLayer
{
protected:
    // Returning 1 settles the request here. Returning 0 leaves it to the lower layer, which is how
    // SendSaleLine gets to the base requests and their driver.
    qint32 HandleRequest(const QString &, RetailRequest code, const TRetailRequestLine *) override
    {
        switch (code) {
        case R::MayCommitLine:
        case R::StoreReceipt:
        case R::SaveReceipt:
            return 1;
        default:
            return 0;
        }
    }
};

class RetailFiscalModes : public ::testing::TestWithParam<ReceiptFiscalMode>
{
protected:
    // Rates, departments and item have to agree for a line to reach the device: the item has VAT
    // code Α and department 1, department 1 points to VAT index 1, and that index is 24.0 both in
    // the driver and in the engine's table. The departments are resized before index 1 is written.
    RetailFiscalModes()
    {
        driver.SetVatRates({0.0, 24.0});
        EditDepartments(driver)->resize(2);
        EditDepartments(driver)[1].VatIndex = 1;
        top.SetLowerLayer(&base);
        host.layer = &top;
        engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        host.OnSendKeys = [](const QString &) { return true; };
        host.OnFindItem = [](const QString &code, qint32, TItemRec &item) {
            if (code != u"1001")
                return -1;
            item.PriceId = 1;
            item.ItemId = 1;
            item.Barcode = code;
            item.Description = QStringLiteral("ΨΩΜΙ");
            item.Price = 1.20;
            item.VatCode = QChar(u'Α');
            item.Department = 1;
            return 1;
        };
        TRetailTransType type;
        type.Id = 1;
        type.FiscalMode = GetParam();
        engine.Session.AddTransType(type);
    }

    class Window final : public TRetailWindow
    {
    };

    // The order of these members matters: host and base are built from references to engine,
    // driver and window, so those must be constructed earlier and destroyed later.
    T_Retail engine;
    FakeRetailHost host{engine};
    RecordingPosDM driver;
    Window window;
    TRetailBaseRequests base{engine, &driver, window};
    CommittingLayer top;
};

TEST_P(RetailFiscalModes, LinesReachTheDeviceByTheFiscalMode)
{
    using M = ReceiptFiscalMode;
    const M mode = GetParam();
    // The transaction type was added after the engine was built, so the state is taken through
    // Closed to Free before the sale, and the assertion below confirms that the receipt has the
    // mode under test.
    engine.SetState(S::Closed);
    engine.SetState(S::Free);
    ASSERT_EQ(engine.Receipt.FiscalMode(), mode);
    engine.PlayMacro(QStringLiteral("1001[ENTER]1001[ENTER]"));
    ASSERT_EQ(engine.Receipt.Lines().size(), 3u);
    // Noted before payment to separate lines sent while selling from lines sent at completion.
    // Immediate and PaymentsAtClosing have sent both lines by now, the other two modes none.
    const qsizetype duringSale = driver.sent.size();
    EXPECT_EQ(duringSale, mode == M::Immediate || mode == M::PaymentsAtClosing ? 2 : 0);

    // Paid in full before completion, with the total the two lines have given so far.
    engine.Receipt.SetPaid(engine.Receipt.Header().Total, TestReceiptKey());
    engine.SetState(S::Payment);
    engine.Closing.CompleteReceipt();
    EXPECT_EQ(engine.State(), S::Change);
    // The count stays 2 for the modes that sent during the sale, so completion must not send those
    // lines again.
    EXPECT_EQ(driver.sent.size(), mode == M::NoDevice ? 0 : 2) << "mode AtClosing sends the lines at completion";
    for (const auto &sent : driver.sent)
        EXPECT_EQ(sent.kind, FiscalLineKind::Sale);
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailFiscalModes,
                         ::testing::Values(ReceiptFiscalMode::Immediate, ReceiptFiscalMode::AtClosing,
                                           ReceiptFiscalMode::PaymentsAtClosing, ReceiptFiscalMode::NoDevice));

// The line a SendSaleLine request carries reaches the device as the operation of
// its kind; kinds the device does not print send nothing and still succeed.
TEST(RetailSaleLineRequest, EachKindReachesTheDeviceAsItsOperation)
{
    using K = SaleLineKind;
    using F = FiscalLineKind;
    struct Case
    {
        SaleLineKind kind;
        // Empty for a kind that sends nothing; the request must return 1 even then.
        std::optional<FiscalLineKind> sent;
    };
    const Case cases[] = {
        {K::Sale, F::Sale},         {K::Void, F::Void},
        {K::Refund, F::Refund},     {K::Discount, F::Discount},
        {K::Sticker, F::Discount},  {K::Present, F::Discount},
        {K::GiftDiscount, F::Discount},
        {K::Coupon, F::Discount}, // the recording driver keeps the base's coupon: a discount
        {K::VoidedDiscount, std::nullopt}, {K::PendingCoupon, std::nullopt},
    };
    class Window final : public TRetailWindow
    {
    };
    T_Retail engine;
    FakeRetailHost host{engine};
    RecordingPosDM driver;
    driver.SetVatRates({0.0, 24.0});
    EditDepartments(driver)->resize(2);
    EditDepartments(driver)[1].VatIndex = 1;
    Window window;
    TRetailBaseRequests base{engine, &driver, window};
    // The base requests are attached without a layer above them, because the lines are handed over
    // directly through Request and nothing needs to be committed.
    host.layer = &base;
    for (const Case &c : cases) {
        // Emptied for each kind, so that the count and the first entry below belong to the current
        // line.
        driver.sent.clear();
        TSalesRec line{};
        line.Kind = c.kind;
        line.Description.setText(QStringLiteral("ΨΩΜΙ"));
        line.Quantity = 1;
        line.Price = 2;
        line.Value = 2;
        line.VatCode = char(0xC1);
        line.Department = 1;
        EXPECT_EQ(engine.Request(R::SendSaleLine, line), 1) << qint32(c.kind);
        if (!c.sent) {
            EXPECT_TRUE(driver.sent.isEmpty()) << qint32(c.kind);
            continue;
        }
        ASSERT_EQ(driver.sent.size(), 1) << qint32(c.kind);
        EXPECT_EQ(driver.sent[0].kind, *c.sent) << qint32(c.kind);
        EXPECT_EQ(driver.sent[0].line.Description, QStringLiteral("ΨΩΜΙ")) << qint32(c.kind);
    }
}

} // namespace

namespace {

// The engine updates its totals as lines come in, and RecalcReceiptTotals computes them from the
// whole receipt. After each step the two must agree, through quantities, discounts, refunds and
// voids, so a new kind of line has to be handled on both sides.
TEST_F(RetailSaleLines, TotalsKeptWhileSellingEqualAFullComputation)
{
    engine.SetupSettings().DeviceOptions = 32;
    addItem(QStringLiteral("1001"), 12.50);
    addItem(QStringLiteral("2002"), 3.10);
    // A copy of 2002 that differs in barcode and price and shares its remaining fields.
    items[QStringLiteral("3003")] = items[QStringLiteral("2002")];
    items[QStringLiteral("3003")].Barcode = QStringLiteral("3003");
    items[QStringLiteral("3003")].Price = 7.77;
    const QString steps[] = {
        QStringLiteral("3[QUANTITY]1001[ENTER]"), QStringLiteral("2002[ENTER]"), QStringLiteral("1[DISCOUNT]2002[ITEMCODE]"),
        QStringLiteral("3003[ENTER]"), QStringLiteral("2002[VOID]"), QStringLiteral("1001[ENTER][REFUND]1001[ENTER]"),
        QStringLiteral("5[TOTALDISCOUNT%]"), QStringLiteral("2,5[QUANTITY]3003[ENTER]"), QStringLiteral("1001[VOID]"),
    };
    for (const QString &step : steps) {
        play(step);
        // Must be a copy: the recalculation writes to the same header, and a reference would
        // compare the new totals with themselves. As the recalculated totals stay in place, a
        // difference shows up at the step that caused it.
        const TReceiptRec kept = engine.Receipt.Header();
        engine.RecalcReceiptTotals();
        const TReceiptRec &full = engine.Receipt.Header();
        EXPECT_DOUBLE_EQ(kept.Total, full.Total) << step.toStdString();
        EXPECT_DOUBLE_EQ(kept.ItemCount, full.ItemCount) << step.toStdString();
        EXPECT_DOUBLE_EQ(kept.SubtotalDiscount, full.SubtotalDiscount) << step.toStdString();
        for (int i = 0; i < 8; ++i) {
            EXPECT_DOUBLE_EQ(kept.GrossByVat[i], full.GrossByVat[i]) << step.toStdString();
            EXPECT_DOUBLE_EQ(kept.NetByVat[i], full.NetByVat[i]) << step.toStdString();
        }
    }
    // The first six steps make 8 lines, since voiding the discounted 2002 adds two and the sale
    // with its refund adds two; the last three steps add the other 3. A silently dropped step
    // would show here even if the totals agreed.
    EXPECT_EQ(committedLines(), 11);
    EXPECT_TRUE(host.boxes.isEmpty()) << boxTexts().join(u'|').toStdString();
}

// What the cashier types into a sale line's row reaches the line only through
// the engine: the line takes it, is computed again and told to the window.
TEST_F(RetailSaleLines, AnEditedSaleLineIsComputedAgainAndToldToTheWindow)
{
    addItem(QStringLiteral("1001"), 2.50);
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_GE(engine.Receipt.Lines().size(), 1u);
    // Includes the open line after the sold one, so count + 1 is the first number beyond the
    // receipt.
    const qint32 count = qint32(engine.Receipt.Lines().size());
    QList<qint32> told;
    host.OnSaleLineChanged = [&told](qint32 &n) {
        told << n;
        return true;
    };
    TSaleLineEdit edit;
    edit.Code = QStringLiteral("12345678901234567890123456789"); // beyond the line's 25 characters
    edit.Description = QStringLiteral("ΑΛΛΑΓΜΕΝΟ");
    edit.Quantity = 3.0;
    edit.Price = 4.0;
    edit.PriceId = 71;
    edit.ItemId = 72;
    // Takes the line number from 1, while ChangeLine below takes the index 0 for the same line.
    // The price 2.50 of the sale is replaced, and the value becomes 3 * 4.00 = 12.00.
    EXPECT_TRUE(engine.Lines.ChangeSaleLine(1, edit));
    const TSalesRec &line = engine.Receipt.ChangeLine(0, TestReceiptKey()).rec;
    EXPECT_EQ(line.Code.text(), edit.Code.left(25));
    EXPECT_EQ(line.Description.text(), QStringLiteral("ΑΛΛΑΓΜΕΝΟ"));
    EXPECT_DOUBLE_EQ(line.Quantity, 3.0);
    EXPECT_DOUBLE_EQ(line.Price, 4.0);
    EXPECT_DOUBLE_EQ(line.Value, 12.0) << "computed again from the new quantity and price";
    EXPECT_EQ(line.PriceId, 71);
    EXPECT_EQ(line.ItemId, 72);
    EXPECT_EQ(told, QList<qint32>{1});

    // The two numbers just outside the valid range, one on each side; both must be refused without
    // telling the window.
    for (const qint32 n : {0, count + 1}) {
        EXPECT_FALSE(engine.Lines.ChangeSaleLine(n, edit)) << n;
    }
    EXPECT_EQ(told.size(), 1) << "a line that is not there is not told";
}

} // namespace
