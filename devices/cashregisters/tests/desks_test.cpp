/*
 * Tests the windows of the cash desks, Z reports, registers, sales monitors and drawer collections
 * against the fixture's database. A test usually seeds rows with Execute, opens a window through
 * TOpenForm, reopens its dataset without filters so that the rows are loaded, and calls the
 * window's handlers directly instead of clicking. Results are checked in the fields, in the tables
 * through Value, and in the messages the fixture collects. Dialogs and programs are replaced by
 * function hooks on the windows, and several tests also save a picture of the window in the
 * program folder.
 */
#include "registers_fixture.h"

#include <devices/cashregisters/CashDeskForms.h>
#include <devices/cashregisters/CashDesks.h>
#include <devices/cashregisters/CashReceiptForms.h>
#include <devices/cashregisters/CashRegisterForm.h>
#include <devices/cashregisters/SalesMonitorForms.h>
#include <devices/cashregisters/TraceForms.h>
#include <devices/cashregisters/ZTotalForms.h>

#include <devices/holders/T_TerminalsDM.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbtransaction.h>

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One typed address with the result expected from the normalisation.
struct TAddressCase
{
    QString Typed;
    // An optional without a value means the address is refused, which differs from an accepted
    // address whose stored text is empty.
    std::optional<QString> Stored;
};

class DeskAddress : public testing::TestWithParam<TAddressCase>
{
};

// Opens a window offscreen for the test; freed at the end of the scope.
template <typename Form> struct TOpenForm
{
    TOpenForm() : Window(new Form)
    {
        Window->show();
    }
    // The pointer is a QPointer, so if the window has already been destroyed by then it is null
    // and the delete does nothing.
    ~TOpenForm() { delete Window.data(); }
    Form *operator->() const { return Window.data(); }
    QPointer<Form> Window;
};

TEST_P(DeskAddress, IsStoredNormalisedOrRefused)
{
    EXPECT_EQ(NormaliseDeskAddress(GetParam().Typed), GetParam().Stored);
}

INSTANTIATE_TEST_SUITE_P(Addresses, DeskAddress,
                         testing::Values(TAddressCase{u"192,168.1. 10"_s, u"192.168.1.10"_s},
                                         TAddressCase{u"10.0.0"_s, u"10.0.0"_s}, TAddressCase{QString(), QString()},
                                         TAddressCase{u"10.0.0.x1"_s, std::nullopt},
                                         TAddressCase{u"host.example"_s, u"host.example"_s}));

TEST_F(RegistersTest, TheDeskFormRefusesAWrongAddressAndStoresANormalisedOne)
{
    TOpenForm<TCashDeskForm> form;
    form->CashDeskFDS->Close();
    form->CashDeskFDS->SetFiltersOn(false);
    form->CashDeskFDS->Open();
    ASSERT_FALSE(form->CashDeskFDS->IsEmpty());
    form->CashDeskFDS->Edit();
    TField &address = form->CashDeskFDS->FieldByName(u"CA_IPADDR"_s);
    // The refusal comes when the field is set, not when the row is posted. The row stays in edit
    // state, so the next assignment can follow directly.
    EXPECT_ANY_THROW(address.SetAsString(u"10.0.0.x1"_s));
    EXPECT_TRUE(Messages().contains(u"Λανθασμένη διεύθυνση IP"_s));
    address.SetAsString(u"192,168.1. 10"_s);
    EXPECT_EQ(address.AsString(), u"192.168.1.10"_s);
    // Only the value in the field is checked; the edit is dropped here and the desk's row is not
    // changed.
    form->CashDeskFDS->Cancel();
    form.Window->grab().save(ProgramFolder() + u"/hestova-cashdesk.png"_s);
}

TEST_F(RegistersTest, InitialDesksCoverThePosNumbersOfTheReceipts)
{
    // Two receipts of POS numbers that have no desk yet, with RC_POS and CA_POS equal.
    for (const int pos : {1002, 1003})
        Execute(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (1, :P, :P, CURRENT_DATE, CURRENT_TIME, 0, 3, 50, 0, 1, 'T', 0)"_s,
                {{u"P"_s, QVariant(pos)}});
    // This receipt differs in its two numbers: RC_POS 1002 is covered by the receipts above, and
    // 1009 appears in CA_POS alone.
    Execute(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
            "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (2, 1002, 1009, CURRENT_DATE, CURRENT_TIME, 0, 3, 50, 0, 1, 'T', 0)"_s);
    {
        TOpenForm<TCashierForm> list;
        // The button adds desks for 1002 and 1003, whose descriptions end in 2 and 3, and leaves
        // out 1009, which no receipt has as its RC_POS.
        list->BitBtn1Click();
        EXPECT_EQ(Value(u"SELECT CA_DESC FROM CASH WHERE CA_POS = 1002"_s).toString(), u"Ταμείο 2"_s)
            << Messages().join(u'|').toStdString();
        EXPECT_EQ(Value(u"SELECT CA_DESC FROM CASH WHERE CA_POS = 1003"_s).toString(), u"Ταμείο 3"_s);
        EXPECT_EQ(Value(u"SELECT COUNT(*) FROM CASH WHERE CA_POS = 1009"_s).toInt(), 0);
        list.Window->grab().save(ProgramFolder() + u"/hestova-cashier.png"_s);
    }
    fb::Transaction transaction(&DataMod->IBase);
    transaction.start();
    // Called directly with true, the function also picks up the CA_POS number 1009. It returns the
    // count of desks added, here 1, and the numbering goes on with 4. The test started the
    // transaction and commits it itself, before reading the new row back.
    EXPECT_EQ(AddInitialDesks(transaction, u"Ταμείο - "_s, true), 1);
    transaction.commit();
    EXPECT_EQ(Value(u"SELECT CA_DESC FROM CASH WHERE CA_POS = 1009"_s).toString(), u"Ταμείο - 4"_s);
    EXPECT_EQ(Value(u"SELECT CA_IPADDR FROM CASH WHERE CA_POS = 1009"_s).toString(), u"0.0.0.0"_s);
}

TEST_F(RegistersTest, TheConnectionRunsTheConfiguredCommandWithTheDatabasePath)
{
    Execute(u"UPDATE CASH SET CA_DBPATH = 'srv:/data/desk1.fdb'"_s);
    TOpenForm<TCashierForm> list;
    QString program;
    QStringList arguments;
    // The hook stands in for starting a process: it records the program and its arguments and
    // reports success.
    list->StartProgram = [&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    };
    // With an empty command nothing may be started, and the message has to name the setting
    // CashDeskConnectCommand.
    qputenv("HESTOVA_CASHDESK_CONNECT", QByteArray());
    list->ConnectBtnClick();
    EXPECT_TRUE(program.isEmpty());
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_TRUE(Boxes.last().text.contains(u"CashDeskConnectCommand"_s));
    qputenv("HESTOVA_CASHDESK_CONNECT", "/opt/desk/client");
    list->ConnectBtnClick();
    // The variable belongs to the whole process, so it is removed once the click has used it and
    // does not reach later tests.
    qunsetenv("HESTOVA_CASHDESK_CONNECT");
    EXPECT_EQ(program, u"/opt/desk/client"_s);
    // The database path is passed as one argument of its own, not joined to the command.
    EXPECT_EQ(arguments, QStringList{u"srv:/data/desk1.fdb"_s});
}

// The Z totals window over every desk's Z reports, a new one of the desk's number entered.
void EnterZ(TZTotalForm &form, int pos, int number)
{
    // The filter can only take effect on the next opening, hence close, change, open. The new row
    // is left unposted so that the caller can fill in values first.
    form.ZrFDS->Close();
    form.ZrFDS->SetFiltersOn(false);
    form.ZrFDS->Open();
    form.ZrFDS->Append();
    form.ZrFDS->FieldByName(u"ZR_POS"_s).SetAsInteger(pos);
    form.ZrFDS->FieldByName(u"ZR_NO"_s).SetAsInteger(number);
}

TEST_F(RegistersTest, AZValueGetsTheVatOfItsCategoryAndTheFormsTotal)
{
    // Leaves B at 13 as the rate of category 2. This has to happen before the window is opened,
    // because the rates are read once at its creation.
    Execute(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (3, 'B', 13, 13)"_s);
    Execute(u"DELETE FROM VAT WHERE VAT_ID = 2"_s);
    TOpenForm<TZTotalForm> form;
    EnterZ(*form.Window, 1001, 12);
    form->ZrFDS->FieldByName(u"ZR_TV2"_s).SetAsFloat(100.0);
    form->ZrFDS->FieldByName(u"ZR_TV3"_s).SetAsFloat(50.0);
    // Setting the value is enough to fill the VAT: 100 * 13 / 100 = 13. Category 3 has a rate of 0
    // here, so its 50 gets no VAT.
    EXPECT_NEAR(form->ZrFDS->FieldByName(u"ZR_FV2"_s).AsFloat(), 13.0, 1e-9);
    EXPECT_NEAR(form->ZrFDS->FieldByName(u"ZR_FV3"_s).AsFloat(), 0.0, 1e-9);
    form->ZrFDS->Post();
    // Net is 100 + 50 = 150, and with 13 VAT the total is 163.
    EXPECT_NEAR(form->ZrFDS->FieldByName(u"ZR_TOTVAL"_s).AsFloat(), 163.0, 1e-9);
    EXPECT_NEAR(form->ZrFDS->FieldByName(u"ZR_TOTNVAL"_s).AsFloat(), 150.0, 1e-9);
    form.Window->grab().save(ProgramFolder() + u"/hestova-ztotal.png"_s);
}

// A desk holds each Z number once: the Z totals window is refused a number the desk
// has, in the database's words, and stores nothing.
TEST_F(RegistersTest, AZNumberTheDeskHasIsRefused)
{
    Execute(u"INSERT INTO ZREPORT (ZR_ID, ZR_POS, ZR_NO, ZR_TV1) VALUES (100, 1001, 12, 10)"_s);
    TOpenForm<TZTotalForm> form;
    EnterZ(*form.Window, 1001, 12);
    form->ZrFDS->FieldByName(u"ZR_TV1"_s).SetAsFloat(5.0);
    form->ZrFDS->Post();
    form->SaveRecord();
    // Comparing the joined text checks the order as well as the wording: first the question
    // whether to save, then the refusal, and no other message. The refusal arrives as a message,
    // not as an exception in the test.
    EXPECT_EQ(Messages().join(u'|').toStdString(), "Να καταχωρηθούν οι μεταβολές;|Η εγγραφή υπάρχει στο αρχείο");
    // The one row left is the report inserted at the start.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ZREPORT"_s).toInt(), 1);
}

// The desk's Z list shows the net sum as its total.
TEST_F(RegistersTest, TheDesksZListTotalIsTheNetSum)
{
    // The values add up to 10 + 100 = 110. The VAT of 1.3 + 24 = 25.3 must stay out of this list's
    // total, unlike the total of the Z window, which would give 135.3.
    Execute(u"INSERT INTO ZREPORT (ZR_ID, ZR_POS, ZR_NO, ZR_TV1, ZR_TV2, ZR_FV1, ZR_FV2) "
            "VALUES (1, 1001, 7, 10, 100, 1.3, 24)"_s);
    TOpenForm<TCashDeskForm> form;
    form->CashDeskFDS->Close();
    form->CashDeskFDS->SetFiltersOn(false);
    form->CashDeskFDS->Open();
    ASSERT_TRUE(form->ZReportFDS->Active());
    ASSERT_FALSE(form->ZReportFDS->IsEmpty());
    EXPECT_NEAR(form->ZReportFDS->FieldByName(u"ZR_TOTVAL"_s).AsFloat(), 110.0, 1e-9);
}

TEST_F(RegistersTest, TheRegistersListRefusesParametersOfARowWithoutHolder)
{
    T_TerminalsDM registry;
    TOpenForm<TCashRegisterForm> form;
    // The registry is empty, so the register row in the table has no holder to match it.
    form->Registry = &registry;
    bool dialogShown = false;
    // Replaces the modal dialog, which would otherwise block the test, and notes whether it was
    // asked for at all.
    form->ExecDialog = [&](T_ModalForm &) {
        dialogShown = true;
        return 0;
    };
    form->DataTable->Close();
    form->DataTable->Open();
    ASSERT_FALSE(form->DataTable->IsEmpty());
    form->ButtonPrmClick();
    EXPECT_FALSE(dialogShown);
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_TRUE(Boxes.last().text.startsWith(u"Η ταμειακή μηχανή δεν έχει φορτωθεί"_s));
    form.Window->grab().save(ProgramFolder() + u"/hestova-cashregisters.png"_s);
}

TEST_F(RegistersTest, MovingAnActivatedRegisterAwayAsksAndDeactivatesIt)
{
    T_TerminalsDM registry;
    FakeOnlineRegister &driver = StartHost();
    Q_UNUSED(driver);
    ASSERT_TRUE(Host->Communicating);
    // The registry takes over ownership of the running holder, so from here on it is reached
    // through CashRegisters and no longer through Host.
    registry.CashRegisters.push_back(std::move(Host));
    TOpenForm<TCashRegisterForm> form;
    form->Registry = &registry;
    form->DataTable->Close();
    form->DataTable->Open();
    // The status column shows the state of the live holder, not a stored value, so it has to agree
    // with GetStatus.
    EXPECT_EQ(form->DataTable->FieldByName(u"FD_STATUS"_s).AsString(),
              T_TerminalDeviceDM::StatusText(registry.CashRegisters.front()->GetStatus()));
    form->DataTable->Edit();
    form->DataTable->FieldByName(u"CR_PCNAME"_s).SetAsString(u"ANOTHERPC"_s);
    // Set before saving, because the question is asked from within SaveRecord.
    QuestionAnswer = 6;
    ASSERT_TRUE(form->SaveRecord());
    EXPECT_TRUE(Messages().contains(u"To ταμειακό σύστημα ΤΑΜΕΙΑΚΗ 1 είναι ενεργοποιημένο\r\nΝα απενεργοποιηθεί;"_s))
        << Messages().join(u'|').toStdString();
    // After the consent both sides have changed: the holder is no longer active and the row
    // carries the new computer name.
    EXPECT_FALSE(registry.CashRegisters.front()->Active);
    EXPECT_EQ(Value(u"SELECT CR_PCNAME FROM CR WHERE CR_ID = 11"_s).toString(), u"ANOTHERPC"_s);
    registry.CashRegisters.clear();
}

TEST_F(RegistersTest, TheSalesMonitorsShowTheDesksReceiptsOfTheDay)
{
    AddItem(1, u"A"_s, 5.0);
    // Makes sure that document series 3 exists, whether or not the database already has it.
    Execute(u"UPDATE OR INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (3, 'ΑΛΠ', 'ΑΠΟΔΕΙΞΕΙΣ', 0) MATCHING (DS_ID)"_s);
    FakeOnlineRegister &driver = StartHost();
    // A scan, a line and the closing event play through a sale on the fake register, which must
    // leave exactly one stored receipt for the monitors to show.
    driver.Scan(u"A"_s);
    driver.Line(5.0);
    driver.Events().OnCloseReceipt(u"1"_s, QDateTime::currentDateTime(), 5.0, 0.0);
    ASSERT_EQ(Value(u"SELECT COUNT(*) FROM RECEIPT"_s).toInt(), 1);

    TOpenForm<TCashierSalesForm> desk;
    desk->CashFDS->Close();
    desk->CashFDS->SetFiltersOn(false);
    desk->CashFDS->Open();
    desk->SetDate(QDate::currentDate());
    ASSERT_FALSE(desk->ReceiptFDS->IsEmpty());
    EXPECT_NEAR(desk->ReceiptFDS->FieldByName(u"RCVALUE"_s).AsFloat(), 5.0, 1e-9);
    desk.Window->grab().save(ProgramFolder() + u"/hestova-cashiersales.png"_s);

    TOpenForm<TSalesForm> store;
    store->DateFDS->Close();
    store->DateFDS->SetFiltersOn(false);
    store->DateFDS->Open();
    ASSERT_FALSE(store->DateFDS->IsEmpty());
    // Calls the timer's handler directly, so the test does not wait for an interval to pass.
    store->Timer1Timer();
    ASSERT_FALSE(store->SalesFDS->IsEmpty());
    EXPECT_EQ(store->SalesFDS->FieldByName(u"CA_DESC"_s).AsString(), u"ΤΑΜΕΙΟ 1"_s);
    EXPECT_EQ(store->SalesFDS->FieldByName(u"RECEIPTS"_s).AsInteger(), 1);
}

TEST_F(RegistersTest, TheDrawerCollectionsListThePaymentsByKind)
{
    AddItem(1, u"A"_s, 70.0);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(70.0);
    // Of the 70 due, 20 is paid by card, which leaves 50 in cash.
    driver.Pay(20.0, 2, u"ΚΑΡΤΑ"_s);
    driver.Events().OnCloseReceipt(u"1"_s, QDateTime::currentDateTime(), 70.0, 20.0);
    TOpenForm<TCashReceiptForm> form;
    form->MasterFDS->Close();
    form->MasterFDS->SetFiltersOn(false);
    form->MasterFDS->Open();
    ASSERT_FALSE(form->MasterFDS->IsEmpty());
    ASSERT_TRUE(form->CollectFDS->Active());
    QList<std::pair<int, double>> rows;
    for (form->CollectFDS->First(); !form->CollectFDS->Eof(); form->CollectFDS->Next()) {
        const int kind = form->CollectFDS->FieldByName(u"PK_ID"_s).AsInteger();
        // Cash (kind 41) and card amounts are in different columns, so the column is chosen by the
        // kind of the row. The list compared below also fixes the order of the rows.
        rows.append({kind, form->CollectFDS->FieldByName(kind == 41 ? u"PTCASH"_s : u"PTCARD"_s).AsFloat()});
    }
    EXPECT_EQ(rows, (QList<std::pair<int, double>>{{41, 50.0}, {42, 20.0}}));
    // Starting at -1 tells a hook that was never called from a list that was shown empty.
    int listed = -1;
    form->ShowPayments = [&](TCashReceipt1Form &list) {
        int count = 0;
        for (list.PaymentFDS->First(); !list.PaymentFDS->Eof(); list.PaymentFDS->Next())
            ++count;
        listed = count;
    };
    // The loop above ended behind the last row; going back to the first selects the cash row for
    // the double click, whose list holds one payment.
    form->CollectFDS->First();
    form->StrnGridDblClick(*form->CollectFDS);
    EXPECT_EQ(listed, 1);
    form.Window->grab().save(ProgramFolder() + u"/hestova-cashreceipt.png"_s);

    // A return at the till the same day, 10,00 paid back in cash under the
    // receiving kind as the till stores it: the drawer's cash counts it out.
    Execute(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
            "RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE) SELECT FIRST 1 RC_ID + 1000, RC_POS, CA_POS, RC_DATE, RC_TIME, 47, "
            "DS_ID, ACC_ID, 0, 1, 'F', 0, RC_OPERATOR, 10 FROM RECEIPT"_s);
    // The payment is tied to the return by selecting the receipt of kind 47. Its value is a
    // positive 10 under the same kind 41 as a sale, so the receipt's kind is what makes it count
    // as money paid out.
    Execute(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) SELECT "
            "FIRST 1 9000, RC_ID, RC_POS, 41, 1, 10, RC_DATE, RC_TIME, ACC_ID FROM RECEIPT WHERE RC_KIND = 47"_s);
    // Reopened to run the query again, as the rows already loaded do not include the return.
    form->CollectFDS->Close();
    form->CollectFDS->Open();
    rows.clear();
    for (form->CollectFDS->First(); !form->CollectFDS->Eof(); form->CollectFDS->Next()) {
        const int kind = form->CollectFDS->FieldByName(u"PK_ID"_s).AsInteger();
        rows.append({kind, form->CollectFDS->FieldByName(kind == 41 ? u"PTCASH"_s : u"PTCARD"_s).AsFloat()});
    }
    // Cash falls from 50 to 50 - 10 = 40, while the card row keeps its 20.
    EXPECT_EQ(rows, (QList<std::pair<int, double>>{{41, 40.0}, {42, 20.0}}));
}

TEST_F(RegistersTest, ANewRegisterGetsAHolderAndADescriptionChangeAsksNothing)
{
    T_TerminalsDM registry;
    // Supplies the constructor from which a holder can be made when the new row is saved.
    DeviceHolderFactory().Register(HolderKind::CashRegister, [] { return std::make_unique<TCashRegisterDM>(); });
    // Emptying the table lets the selects on CR below do without a condition: the new register is
    // the only row.
    Execute(u"DELETE FROM CR"_s);
    {
        TOpenForm<TCashRegisterForm> form;
        form->Registry = &registry;
        form->DataTable->Close();
        form->DataTable->Open();
        form->DataTable->Append();
        form->DataTable->FieldByName(u"CRT_ID"_s).SetAsInteger(14);
        form->DataTable->FieldByName(u"CR_DESC"_s).SetAsString(u"ΝΕΑ"_s);
        ASSERT_TRUE(form->SaveRecord());
        ASSERT_EQ(registry.CashRegisters.size(), 1u);
        T_TerminalDeviceDM *holder = registry.CashRegisters.front().get();
        // The holder has to carry the id under which the row was stored, as that is what links the
        // two.
        EXPECT_EQ(holder->RowId, Value(u"SELECT CR_ID FROM CR"_s).toInt());
        EXPECT_TRUE(holder->Communicating);
        EXPECT_EQ(Value(u"SELECT CR_PCNAME FROM CR"_s).toString(), holder->PCName);

        // Drops the messages of the first save, so the loop below looks only at those of the
        // description change.
        Boxes.clear();
        form->DataTable->Edit();
        form->DataTable->FieldByName(u"CR_DESC"_s).SetAsString(u"ΤΑΜΕΙΑΚΗ ΝΕΑ"_s);
        ASSERT_TRUE(form->SaveRecord());
        for (const MessageRequest &box : Boxes)
            EXPECT_FALSE(box.text.startsWith(u"To ταμειακό σύστημα"_s)) << box.text.toStdString();
        // The new description reaches the same holder object, which keeps communicating; it is
        // neither replaced nor stopped.
        EXPECT_EQ(holder->Description, u"ΤΑΜΕΙΑΚΗ ΝΕΑ"_s);
        EXPECT_TRUE(holder->Communicating);
    }
    // The holders go first and the registration after them, so neither is left over for the next
    // test.
    registry.CashRegisters.clear();
    DeviceHolderFactory().Unregister(HolderKind::CashRegister);
}

TEST_F(RegistersTest, DecliningToDeactivateKeepsTheRowAsStored)
{
    T_TerminalsDM registry;
    StartHost();
    registry.CashRegisters.push_back(std::move(Host));
    {
        TOpenForm<TCashRegisterForm> form;
        form->Registry = &registry;
        form->DataTable->Close();
        form->DataTable->Open();
        form->DataTable->Edit();
        form->DataTable->FieldByName(u"CR_PCNAME"_s).SetAsString(u"ANOTHERPC"_s);
        // Makes the fixture decline a question that begins with this text, while the other
        // questions keep their usual answer.
        DeclinedPrefix = u"To ταμειακό σύστημα"_s;
        form->SaveRecord();
        EXPECT_TRUE(Messages().contains(u"To ταμειακό σύστημα ΤΑΜΕΙΑΚΗ 1 είναι ενεργοποιημένο\r\nΝα απενεργοποιηθεί;"_s));
        // Declining must leave both sides as they were: the holder goes on communicating and the
        // new computer name is not stored.
        EXPECT_TRUE(registry.CashRegisters.front()->Communicating);
        EXPECT_NE(Value(u"SELECT CR_PCNAME FROM CR WHERE CR_ID = 11"_s).toString(), u"ANOTHERPC"_s);
    }
    // The window is closed by now, so no form refers to the registry when its holder is destroyed.
    registry.CashRegisters.clear();
}

} // namespace
