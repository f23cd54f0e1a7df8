/*
 * Checks the card dialog, which reads keys either as a card swipe or as typing, and the payment
 * analysis, which checks a row once its mode is chosen. Both work on payment rows held in memory.
 * Keys are sent to the focused control, and Wait runs the event loop until the dialog has dealt
 * with them, so results are read only after that. The card dialog gathers its values in a buffer
 * and writes them to the row when it closes with OK; a cancel leaves the row alone. For the
 * analysis, TestOwner plays the document and TestPaymentForm answers in place of the card dialog.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocCPay.h>
#include <documents/forms/DocPay.h>

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/FormOptions.h>
#include <core/ModalResult.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace {

// Fits two of the masks set up below, "4*" and "4111*"; the tests expect the longer one to win.
const QString Visa = QStringLiteral("4111111111111111");
const QString Expired = QStringLiteral("Η πιστωτική κάρτα έχει λήξει");
const QString Unaccepted = QStringLiteral("Μή αποδεκτή πιστωτική κάρτα");
// Well past the pause after which the dialog takes the keys as finished, so waiting this long
// closes a swipe.
constexpr int KeyboardWait = 4 * TPaymentCardForm::KeyboardPause;

// Runs the event loop until the events posted so far, and those they post in turn, are done:
// an event of low priority comes after every other event posted before it is delivered.
void Drain()
{
    // Marks the end of the queue: it takes the one user event posted to it, notes that it came and
    // leaves other events to QObject.
    class TLast final : public QObject
    {
    public:
        bool Reached = false;

    protected:
        bool event(QEvent *event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            Reached = true;
            return true;
        }
    } last;
    // The queue takes over the event, so it is not deleted here. The loop below ends only on
    // delivery, so the receiver is still alive when the event arrives.
    QCoreApplication::postEvent(&last, new QEvent(QEvent::User), Qt::LowEventPriority);
    while (!last.Reached)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// As a person waits before the next key or a look: milliseconds with the event loop running,
// then until the work queued by then is done, and with a card dialog until it has read the keys
// given so far (its pause after the last key run out, the keys it handed on in their controls).
// A loaded machine makes the wait longer; the window is never read before it has done its work.
void Wait(int milliseconds, const TPaymentCardForm *dialog = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // The loop keeps processing events instead of sleeping, because the dialog's keyboard timer
    // can fire only while events are handled.
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Watches the timer itself, since on a slow machine it may still be running after the time
    // asked for.
    while (dialog && dialog->TimerKeyboard->isActive())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    Drain();
}

// Keys as a keyboard types them: to the focused control, through the program's key filter; with
// a pause, each key after the dialog has read the one before, as a person types slowly.
void Type(TPaymentCardForm *dialog, const QString &text, int pause = 0)
{
    for (const QChar c : text) {
        // The focus is looked up again for every key, because the key before may have moved it.
        // With no focused control the dialog gets the key itself.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        // The key carries only its character and no key code, so Greek and Latin letters are sent
        // the same way.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        // Without a pause the event loop does not run between keys, so the keyboard timer cannot
        // fire and the whole text arrives as one burst, as from a card reader.
        if (pause > 0)
            Wait(pause, dialog);
    }
}

// The payment rows with the columns the dialogs read and write.
std::unique_ptr<TdxMemData> PaymentRows()
{
    // Stands in for the document's payment rows. The set is returned open and empty, and the
    // caller owns it.
    auto rows = std::make_unique<TdxMemData>();
    rows->AddField(QStringLiteral("PM_ID"), ftInteger);
    rows->AddField(QStringLiteral("PM_CODE"), ftString, 5);
    rows->AddField(QStringLiteral("PK_ID"), ftInteger);
    rows->AddField(QStringLiteral("PT_CURRVALUE"), ftFloat);
    rows->AddField(QStringLiteral("PT_VALUE"), ftFloat);
    rows->AddField(QStringLiteral("PM_FLAG"), ftInteger);
    rows->AddField(QStringLiteral("PK_CC_F"), ftInteger);
    rows->AddField(QStringLiteral("PM_REQUEST"), ftInteger);
    rows->AddField(QStringLiteral("PT_CARDNO"), ftString, 30);
    rows->AddField(QStringLiteral("PT_CARDNAME"), ftString, 30);
    rows->AddField(QStringLiteral("PT_INSTALMENT"), ftInteger);
    rows->AddField(QStringLiteral("CC_ID"), ftInteger);
    rows->AddField(QStringLiteral("PT_EXPDATE"), ftDate);
    rows->AddField(QStringLiteral("CC_DESC"), ftString, 21);
    rows->AddField(QStringLiteral("CC_INSTALMENT"), ftInteger);
    rows->Open();
    return rows;
}

// Sets up three card types and one payment row, and opens card dialogs on that row.
class PaymentDialogsTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        // The masks of the first two types overlap: a number starting with 4111 fits both. Type 2
        // allows 6 instalments and type 1 allows 12, so the limit shows which one was taken.
        execute(QStringLiteral("INSERT INTO CREDITCARD (CC_ID, CC_CODE, CC_DESC, CC_MASK, CC_ACCEPT, CC_INSTALMENT, "
                               "REC_VERSION) VALUES (1, 'V', 'Visa', '4*', 'T', 12, 1)"));
        execute(QStringLiteral("INSERT INTO CREDITCARD (CC_ID, CC_CODE, CC_DESC, CC_MASK, CC_ACCEPT, CC_INSTALMENT, "
                               "REC_VERSION) VALUES (2, 'VT', 'Visa Τράπεζας', '4111*', 'T', 6, 1)"));
        // Numbers starting with 5 are known but not accepted (CC_ACCEPT is 'F'), which is a
        // different case from a number of no type.
        execute(QStringLiteral("INSERT INTO CREDITCARD (CC_ID, CC_CODE, CC_DESC, CC_MASK, CC_ACCEPT, CC_INSTALMENT, "
                               "REC_VERSION) VALUES (3, 'M', 'Master', '5*', 'F', 0, 1)"));
        rows = PaymentRows();
        rows->Append();
        rows->FieldByName(QStringLiteral("PM_ID")).SetValue(7);
        rows->FieldByName(QStringLiteral("PT_VALUE")).SetValue(50.0);
        // A marker no card would have: as long as it is in the row, no dialog has written there.
        rows->FieldByName(QStringLiteral("PT_CARDNO")).SetValue(QStringLiteral("kept"));
        rows->Post();
    }

    // A card dialog on the row, shown and active, with the working date given.
    std::unique_ptr<TPaymentCardForm> cardDialog(const QDate &working = QDate(2025, 6, 1))
    {
        // The dialog works on the fixture's rows, so it must be gone before they are. The tests
        // keep it in a local variable, which sees to that.
        auto dialog = std::make_unique<TPaymentCardForm>(*rows, DataMod->IBTransaction, working);
        dialog->show();
        // Keys go to the focused control, so the window is made active and the focus given time to
        // settle before a test types.
        QApplication::setActiveWindow(dialog.get());
        dialog->activateWindow();
        Wait(20);
        return dialog;
    }

    // Reads the dialog's buffer, which holds the card before OK passes it on.
    QString card(TPaymentCardForm &dialog, const char *field) const
    {
        return dialog.CardBuffer().FieldByName(QLatin1String(field)).AsString();
    }

    // Reads the payment row itself; compared with card(), it shows whether the dialog has written
    // yet.
    QString row(const char *field) const { return rows->FieldByName(QLatin1String(field)).AsString(); }

    std::unique_ptr<TdxMemData> rows;
};

TEST_F(PaymentDialogsTest, FastKeysAreASwipeThatFillsTheCard)
{
    const auto dialog = cardDialog();
    ASSERT_EQ(QApplication::focusWidget(), dialog->EdtCardNo);
    // The name comes as a reader types it under a Greek keyboard layout, and is turned back by
    // key, not by sound: Θ shares its key with U, so ΠΑΠΑΔΟΠΟΘΛΟΣ becomes PAPADOPOULOS.
    Type(dialog.get(), u"%B" + Visa + u"^ΠΑΠΑΔΟΠΟΘΛΟΣ/Γ^2512101000000?");
    Wait(KeyboardWait, dialog.get());
    EXPECT_EQ(card(*dialog, "CCODE"), Visa);
    EXPECT_EQ(card(*dialog, "CNAME"), QStringLiteral("PAPADOPOULOS/G"));
    // The 2512 after the name is year and month, and a card is good to the end of its month: 31
    // December 2025.
    EXPECT_EQ(dialog->CardBuffer().FieldByName(QStringLiteral("CDATE")).AsDate(), QDate(2025, 12, 31));
    // Type 2 is chosen through "4111*" although "4*" fits as well, and its limit of 6 comes with
    // it.
    EXPECT_EQ(card(*dialog, "CCID"), QStringLiteral("2"));
    EXPECT_EQ(card(*dialog, "CMAXINSTALMENT"), QStringLiteral("6"));
    // Nothing of the swipe reached the number box as typing.
    EXPECT_EQ(dialog->EdtCardNo->text(), Visa);
    EXPECT_TRUE(dialog->PanInstalment->isVisible());
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // Closing with OK is what copies the buffer, with the type's number and description, into the
    // payment row.
    dialog->done(mrOk);
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_EQ(row("PT_CARDNO"), Visa);
    EXPECT_EQ(row("PT_CARDNAME"), QStringLiteral("PAPADOPOULOS/G"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("PT_EXPDATE")).AsDate(), QDate(2025, 12, 31));
    EXPECT_EQ(row("CC_ID"), QStringLiteral("2"));
    EXPECT_EQ(row("CC_DESC"), QStringLiteral("Visa Τράπεζας"));
}

TEST_F(PaymentDialogsTest, SlowTypingGoesToTheFocusedEditOnce)
{
    const auto dialog = cardDialog();
    // After each key the wait outlasts the keyboard pause, so a key never joins the next into a
    // swipe and is handed on to the edit as typing.
    Type(dialog.get(), QStringLiteral("4111"), 4 * TPaymentCardForm::KeyboardPause);
    Wait(KeyboardWait, dialog.get());
    // Each key once, after what the row held.
    EXPECT_EQ(dialog->EdtCardNo->text(), QStringLiteral("kept4111"));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(PaymentDialogsTest, TabOfOrdinaryTypingMovesOnAfterTheNumberCheck)
{
    // The number is emptied first, so the check on leaving the box sees only what the test types.
    rows->First();
    rows->Edit();
    rows->FieldByName(QStringLiteral("PT_CARDNO")).Clear();
    rows->Post();
    const auto dialog = cardDialog();
    const auto press = [&](Qt::Key key) {
        // A keyboard sends Tab with its character as text, so the event does too; other keys here
        // carry none.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
        QApplication::sendEvent(QApplication::focusWidget(), &event);
        Wait(KeyboardWait, dialog.get());
    };
    Type(dialog.get(), QStringLiteral("5100"), KeyboardWait);
    press(Qt::Key_Tab); // the first Tab after the dialog opens is ignored
    EXPECT_EQ(QApplication::focusWidget(), dialog->EdtCardNo);
    press(Qt::Key_Tab);
    // 5100 fits "5*", the type that is not accepted, so the check on leaving gives the message and
    // holds the focus in the number box.
    EXPECT_EQ(texts(), QStringList{Unaccepted});
    EXPECT_EQ(QApplication::focusWidget(), dialog->EdtCardNo);

    answers.Asked.clear();
    // 41111 fits "4111*" and is taken as type 2; the check on leaving does not ask for a
    // full-length number.
    dialog->EdtCardNo->setText(QStringLiteral("41111"));
    press(Qt::Key_Tab);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(card(*dialog, "CCID"), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), dialog->EdtCardName);
    // Typing after the move must land in the name box, where the focus now is.
    Type(dialog.get(), QStringLiteral("AB"), KeyboardWait);
    EXPECT_EQ(dialog->EdtCardName->text(), QStringLiteral("AB"));
}

TEST_F(PaymentDialogsTest, AltCodesStartASwipe)
{
    const auto dialog = cardDialog();
    // Some readers send the opening sign as an Alt code: 3 and 7 on the keypad with Alt held make
    // 37, the code of "%". The rest of the swipe then starts at "B".
    for (const char *digit : {"3", "7"}) {
        // The key is counted from Key_3: for "7" the distance is 4, which gives Key_7.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_3 + (digit[0] - '3'), Qt::AltModifier | Qt::KeypadModifier,
                        QString::fromLatin1(digit));
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
    Type(dialog.get(), u"B" + Visa + u"^DOE/J^2512?");
    Wait(KeyboardWait, dialog.get());
    EXPECT_EQ(card(*dialog, "CCODE"), Visa);
    EXPECT_EQ(card(*dialog, "CNAME"), QStringLiteral("DOE/J"));
}

TEST_F(PaymentDialogsTest, RefusedCardsKeepTheDialogAndTheRow)
{
    struct Case
    {
        QString swipe;
        QDate working;
        QString message;
    };
    // On 10 March 2026 a card good to 2512 has expired. The second card is in date but of the type
    // not accepted. The third has the same number and an unreadable date, and the date is what the
    // first message is about.
    const Case cases[] = {
        {u"%B" + Visa + u"^DOE/J^2512?", QDate(2026, 3, 10), Expired},
        {QStringLiteral("%B5100000000000000^DOE/J^2712?"), QDate(2026, 3, 10), Unaccepted},
        {QStringLiteral("%B5100000000000000^DOE/J^XX?"), QDate(2026, 3, 10), QStringLiteral("Μη επιτρεπτή κάρτα")},
    };
    for (const Case &c : cases) {
        answers.Asked.clear();
        const auto dialog = cardDialog(c.working);
        Type(dialog.get(), c.swipe);
        Wait(KeyboardWait, dialog.get());
        ASSERT_FALSE(texts().isEmpty()) << c.message.toStdString();
        EXPECT_EQ(texts().first(), c.message);
        answers.Asked.clear();
        // OK must not close the dialog while the card is refused; the messages are cleared first,
        // as this attempt may bring its own.
        dialog->done(mrOk);
        EXPECT_TRUE(dialog->isVisible()) << c.message.toStdString();
        // Cancel closes without any check, and the row must be neither written nor left in edit.
        dialog->done(mrCancel);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(row("PT_CARDNO"), QStringLiteral("kept"));
        EXPECT_EQ(rows->State(), dsBrowse);
    }
}

TEST_F(PaymentDialogsTest, TooManyInstalmentsAreRefused)
{
    const auto dialog = cardDialog();
    // The form of a card's second track: ";" opens it and "=" parts the number from the expiry,
    // with no name between.
    Type(dialog.get(), u";" + Visa + u"=2702?");
    Wait(KeyboardWait, dialog.get());
    TField &instalments = dialog->CardBuffer().FieldByName(QStringLiteral("CINSTALMENT"));
    // Type 2 allows 6 instalments, so 7 is refused by an exception out of SetValue and the field
    // stays at 0. The limit itself, 6, is taken below.
    EXPECT_THROW(instalments.SetValue(7), EAbort);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Μή επιτρεπτός αριθμός δόσεων")});
    EXPECT_EQ(instalments.AsInteger(), 0);
    instalments.SetValue(6);
    // The accepted 6 is still only in the buffer, so the cancel drops it with the rest of the
    // card.
    dialog->done(mrCancel);
    EXPECT_EQ(row("PT_INSTALMENT"), QString());
    EXPECT_EQ(row("PT_CARDNO"), QStringLiteral("kept"));
}

TEST_F(PaymentDialogsTest, TypedExpiryIsCheckedAndShownAsADate)
{
    const auto dialog = cardDialog(QDate(2026, 3, 10));
    TField &expiry = dialog->CardBuffer().FieldByName(QStringLiteral("CDATESTR"));
    // There is no month 13, and 12/25 ended on 31 December 2025, before the working date of 10
    // March 2026. The two refusals have different messages, checked below in this order.
    EXPECT_THROW(expiry.SetValue(QStringLiteral("13/27")), EAbort);
    EXPECT_THROW(expiry.SetValue(QStringLiteral("12/25")), EAbort);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Μή αποδεκτή ημερομηνία"), Expired}));
    // A dash and a four-digit year are read as well as "12/27" would be; the text then turns into
    // the full date, the last day of the month.
    expiry.SetValue(QStringLiteral("12-2027"));
    Wait(10);
    EXPECT_EQ(dialog->CardBuffer().FieldByName(QStringLiteral("CDATE")).AsDate(), QDate(2027, 12, 31));
    EXPECT_EQ(expiry.AsString(), QStringLiteral("31/12/2027"));
}

// The document form as the payment dialog sees it.
class TestOwner final : public TPaymentOwner
{
public:
    // Keeps the header by reference and points a source of its own at the rows, so both must
    // outlive the owner and the form built on it.
    TestOwner(TdxMemData &rows, TDataSource &header) : m_header(header) { m_rows.SetDataSet(&rows); }
    TDataSource *PaymentSource() const override { return const_cast<TDataSource *>(&m_rows); }
    TDataSource *HeaderSource() const override { return &m_header; }
    bool StrictPayment() const override { return true; }
    double PaymentsPaid() const override { return Paid; }
    double LinesGross() const override { return 50; }
    bool FillingPaymentRow() const override { return false; }
    void RefreshPayments(int) override { ++Refreshed; }
    fb::Transaction &PaymentTransaction() const override { return DataMod->IBTransaction; }
    QDate PaymentWorkingDate() const override { return QDate(2025, 6, 1); }

    // With 50 for the lines in LinesGross(), 45 paid leaves 5 to pay, so a new row of 10 goes
    // over.
    double Paid = 45;
    int Refreshed = 0;

private:
    TDataSource m_rows;
    TDataSource &m_header;
};

// Counts the calls for a card dialog and answers them without opening one, with a cancel unless
// CardAnswer is changed.
class TestPaymentForm final : public TDocPaymentForm
{
public:
    using TDocPaymentForm::TDocPaymentForm;
    int RunCardDialog(TDataSet &) override
    {
        ++CardDialogs;
        return CardAnswer;
    }
    int CardDialogs = 0;
    int CardAnswer = mrCancel;
};

TEST_F(PaymentDialogsTest, ChoosingAModeRefusesAnOverPayment)
{
    TdxMemData header;
    header.AddField(QStringLiteral("DOC_PAYMENT"), ftFloat);
    header.Open();
    TDataSource headerSource;
    headerSource.SetDataSet(&header);
    rows->First();
    rows->Edit();
    // Brings the stored row in line with the 45 that TestOwner reports as paid.
    rows->FieldByName(QStringLiteral("PT_VALUE")).SetValue(45.0);
    rows->Post();
    TestOwner owner(*rows, headerSource);
    TestPaymentForm dialog(owner);
    dialog.show();
    Wait(10);

    // A new row of 10 in a mode that may not exceed the payable.
    rows->Append();
    rows->FieldByName(QStringLiteral("PT_CURRVALUE")).SetValue(10.0);
    rows->FieldByName(QStringLiteral("PT_VALUE")).SetValue(10.0);
    rows->FieldByName(QStringLiteral("PK_ID")).SetValue(41);
    rows->FieldByName(QStringLiteral("PM_FLAG")).SetValue(0);
    // The mode is set last, because choosing it is what starts the check, and the check reads the
    // fields filled before it. Here 45 + 10 = 55 is over 50 and PM_FLAG is 0.
    rows->FieldByName(QStringLiteral("PM_ID")).SetValue(8);
    Wait(10);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Η πληρωμή υπερβαίνει το σύνολο της απόδειξης")});
    // The refusal takes back the mode alone: the row stays in insert with its amount, so another
    // mode can be chosen.
    EXPECT_EQ(rows->State(), dsInsert);
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("PM_ID")).IsNull());
    rows->Cancel();
    EXPECT_EQ(rows->RecordCount(), 1);

    // The same row in a mode that may exceed it is taken, its card data cleared.
    answers.Asked.clear();
    rows->Append();
    rows->FieldByName(QStringLiteral("PT_VALUE")).SetValue(10.0);
    rows->FieldByName(QStringLiteral("PK_ID")).SetValue(41);
    // With this flag at 1 the mode may go over the payable, so the same 55 against 50 passes and
    // the row is posted.
    rows->FieldByName(QStringLiteral("PM_FLAG")).SetValue(1);
    // Card data left from an earlier choice; this mode is not a card mode, so it must be emptied.
    rows->FieldByName(QStringLiteral("PT_CARDNO")).SetValue(QStringLiteral("x"));
    rows->FieldByName(QStringLiteral("PM_ID")).SetValue(9);
    Wait(10);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(rows->State(), dsBrowse);
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(row("PT_CARDNO"), QString());

    // A card mode opens the card dialog; its Cancel drops the new row.
    rows->Append();
    rows->FieldByName(QStringLiteral("PT_VALUE")).SetValue(1.0);
    rows->FieldByName(QStringLiteral("PK_ID")).SetValue(42);
    rows->FieldByName(QStringLiteral("PM_FLAG")).SetValue(1);
    // Together with PM_REQUEST below this makes the choice of the mode call RunCardDialog, which
    // answers with a cancel.
    rows->FieldByName(QStringLiteral("PK_CC_F")).SetValue(1);
    rows->FieldByName(QStringLiteral("PM_REQUEST")).SetValue(1);
    rows->FieldByName(QStringLiteral("PM_ID")).SetValue(10);
    Wait(10);
    EXPECT_EQ(dialog.CardDialogs, 1);
    // After the cancelled card the row is still being inserted, without a mode. Cancelling it
    // leaves the two posted rows.
    EXPECT_EQ(rows->State(), dsInsert);
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("PM_ID")).IsNull());
    rows->Cancel();
    EXPECT_EQ(rows->RecordCount(), 2);
    dialog.done(mrOk);
}

} // namespace

namespace {

// A column that shows a look-up (the mode's description by PM_ID) opens its list as the cursor
// enters it, before the next key: Down and Enter typed at once choose in the list, as the code
// tables' look-up cells do, and reach neither the grid nor another row.
TEST_F(PaymentDialogsTest, AnEnteredLookupColumnTakesTheNextKeysInItsList)
{
    // KeyboardMap is shared by the whole program; the rollback restores it even when an assertion
    // ends the test early.
    const QScopedValueRollback<bool> enterAsTab(KeyboardMap, true);
    TdxMemData modes;
    modes.AddField(QStringLiteral("PM_ID"), ftInteger);
    modes.AddField(QStringLiteral("PM_DESC"), ftString, 20);
    modes.Open();
    // The order matters: 9 stands right below 8 in the list, so a single Down goes from one to the
    // other.
    for (const auto &[id, text] : {std::pair{8, "Μετρητά"}, std::pair{9, "Κάρτα"}}) {
        modes.Append();
        modes.FieldByName(QStringLiteral("PM_ID")).SetValue(id);
        modes.FieldByName(QStringLiteral("PM_DESC")).SetValue(QString::fromUtf8(text));
        modes.Post();
    }
    TdxMemData payments;
    for (const char *name : {"PM_ID", "PK_ID", "PM_FLAG", "PK_CC_F", "PM_REQUEST", "PT_INSTALMENT"})
        payments.AddField(QLatin1String(name), ftInteger);
    payments.AddField(QStringLiteral("PT_CURRVALUE"), ftFloat);
    payments.AddField(QStringLiteral("PT_VALUE"), ftFloat);
    payments.AddField(QStringLiteral("PT_CARDNO"), ftString, 19);
    payments.AddField(QStringLiteral("PT_CARDNAME"), ftString, 19);
    // The look-up reads its texts from modes, which is declared before payments and so destroyed
    // after it.
    payments.AddLookupField(QStringLiteral("PM_DESC"), ftString, 20, QStringLiteral("PM_ID"), &modes,
                            QStringLiteral("PM_ID"), QStringLiteral("PM_DESC"));
    payments.Open();
    payments.Append();
    payments.FieldByName(QStringLiteral("PT_CURRVALUE")).SetValue(10.0);
    payments.FieldByName(QStringLiteral("PT_VALUE")).SetValue(10.0);
    payments.FieldByName(QStringLiteral("PK_ID")).SetValue(41);
    payments.FieldByName(QStringLiteral("PM_FLAG")).SetValue(1);
    // The row starts in mode 8, so a 9 at the end can only come from the choice in the list.
    payments.FieldByName(QStringLiteral("PM_ID")).SetValue(8);
    payments.Post();
    TdxMemData header;
    header.AddField(QStringLiteral("DOC_PAYMENT"), ftFloat);
    header.Open();
    TDataSource headerSource;
    headerSource.SetDataSet(&header);
    TestOwner owner(payments, headerSource);
    TestPaymentForm dialog(owner);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.activateWindow();
    Wait(20);
    TDBGrid &grid = *dialog.GridPayments;
    grid.setFocus();
    // Starts in the amount, the column before the description, so that one Tab enters the look-up;
    // the assertion below makes sure of it.
    grid.setCurrentIndex(grid.model()->index(0, 0));
    Wait(20);
    ASSERT_EQ(grid.SelectedField()->FieldName(), QStringLiteral("PT_CURRVALUE"));

    // Tab to the description, then Down and Enter before the event loop runs.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}) {
        // The keys go out without the event loop running between them, and the focus is asked for
        // each time, because the list opened by Tab has to receive the other two.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    Wait(50);
    // A Down that reached the grid on its last row would have started a second row.
    EXPECT_EQ(payments.RecordCount(), 1);
    payments.First();
    // Down moved one entry on from mode 8 and Enter took it, so the row now holds 9.
    EXPECT_EQ(payments.FieldByName(QStringLiteral("PM_ID")).AsInteger(), 9) << texts().join(u'|').toStdString();
    dialog.done(mrOk);
}

} // namespace
