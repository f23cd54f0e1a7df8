/*
 * Runs the two batch cash register windows against a test database and fake register drivers. The
 * fixture seeds items that differ in state and price, AddRegister fills a local registry, and Open
 * shows a window pointed at it, so registers are added before Open. Confirmations are answered
 * from a script, and a failing fake reports through the same error event the window hooks for its
 * run. The tests then compare what the fakes recorded with the window's log, error list and stop
 * flag.
 */
#include <devices/drivers/peripherals/terminals/forms/CashRegisterUpdate.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A batch cash register that records the items it is given and the sales reads
// it is asked for; a failing one reports a driver error when it sends or reads.
class FakeBatchRegister final : public T_PointOfSalesDM
{
public:
    // Mode 0 is what the windows list as a batch register; AddRegister writes the mode again and
    // passes 1 for the on-line case.
    explicit FakeBatchRegister(bool failing) : m_failing(failing) { m_settings.Mode = 0; }

    QStringList Items;
    int Sends = 0;
    int SalesReads = 0;

    // Clearing here makes Items hold just the latest file, so a register prepared twice would not
    // add up its items.
    bool BuildPluFile() override
    {
        Items.clear();
        return true;
    }
    // Takes the barcode of the row the data set stands on, which shows the test which rows passed
    // the window's filter.
    bool FillPluRecord(TDataSet &itemPrices) override
    {
        Items << itemPrices.FieldByName(u"IT_BARCODE"_s).AsString();
        return true;
    }
    // Writes two log lines and then adds to the second, so the test can tell that "OK" joins the
    // last line and does not open one of its own. The send is counted before fail() decides the
    // result, so a failed send counts too.
    qint32 SendPluFile(const PosTransferLog &log) override
    {
        ++Sends;
        log(u"Αποστολή %1 ειδών"_s.arg(Items.size()));
        log(u"Ενημέρωση PLU Codes ... "_s);
        log.AppendToLastLine(u"OK"_s);
        return fail();
    }
    bool PrepareSalesRead() override { return true; }
    qint32 ReadSales(const PosTransferLog &log) override
    {
        ++SalesReads;
        log(u"Ανάγνωση πωλήσεων"_s);
        return fail();
    }

private:
    // Returns 0 and leaves LastError alone for a working register, 1 for a failing one. LastError
    // is filled before OnErrorShown fires because the window lists the text during that call; in
    // the other order the error row would miss it. The hook is empty outside a run, hence the
    // check.
    qint32 fail()
    {
        if (!m_failing)
            return 0;
        LastError.Failed = 1;
        LastError.Text = u"Η ταμειακή δεν απαντά"_s;
        if (OnErrorShown)
            OnErrorShown();
        return 1;
    }
    bool m_failing;
};

// The windows keep a plain pointer to registry, so TearDown deletes the window while the registry
// and the database still exist.
class CashRegisterTransferTest : public DataModTest
{
protected:
    // Of the four items just 5201 and 6204 pass the update window's filter: 5202 has price 0 and
    // 5203 has state I. commitRetaining makes the rows visible to the window's own transaction
    // while this one stays usable.
    void SetUp() override
    {
        DataModTest::SetUp();
        Execute(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"_s);
        AddItem(1, u"'A'"_s, u"5201"_s, 1.5);
        AddItem(2, u"'A'"_s, u"5202"_s, 0);      // no price
        AddItem(3, u"'I'"_s, u"5203"_s, 2.0);    // inactive
        AddItem(4, u"NULL"_s, u"6204"_s, 3.0);   // no state counts as active
        DataMod->IBTransaction.commitRetaining();
    }
    void TearDown() override
    {
        // The pointer is null if the window has already been destroyed, and deleting null does
        // nothing, so this serves tests whose window closed itself too.
        delete window.data();
        // Runs pending deferred deletions now, before the base class takes the database down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataModTest::TearDown();
    }

    static void Execute(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
    }
    // The state goes into the SQL as it stands, so the caller supplies the quotes: 'A' with them,
    // NULL without.
    static void AddItem(int id, const QString &active, const QString &barcode, double price)
    {
        Execute(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
                "VALUES (%1, 'I%1', 'Είδος', 'Είδος', 1, CURRENT_DATE, %2)"_s.arg(id).arg(active));
        // arg() replaces each occurrence of %1 at once, so IP_ID and IT_ID get the same number:
        // item 2 becomes VALUES (2, 2, '5202', 0, ...).
        Execute(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, VAT_CODE, "
                "IP_DATEVALID1) VALUES (%1, %1, '%2', %3, 'Είδος', 'Είδος', '1', CURRENT_DATE - 1)"_s
                    .arg(id)
                    .arg(barcode)
                    .arg(price));
    }

    // Adds a holder with its fake driver to the registry and returns the driver for later checks.
    // An inactive holder or a mode other than 0 keeps the register out of the window's list.
    FakeBatchRegister &AddRegister(const QString &description, bool failing, bool active = true, quint8 mode = 0)
    {
        auto holder = std::make_unique<T_FiscalDeviceDM>();
        holder->Description = description;
        holder->Active = active;
        auto driver = std::make_unique<FakeBatchRegister>(failing);
        EditSettings(*driver)->Mode = mode;
        // Taken before the move below empties the pointer. The reference stays good because the
        // driver object does not move; just its ownership passes to the holder and then to the
        // registry.
        FakeBatchRegister &result = *driver;
        holder->PosDriver = std::move(driver);
        registry.CashRegisters.push_back(std::move(holder));
        return result;
    }

    template <typename Form> Form *Open()
    {
        // The fixture follows one window at a time, so an earlier one is destroyed before its
        // pointer is replaced.
        delete window.data();
        auto *form = new Form;
        window = form;
        form->Registry = &registry;
        form->show();
        QApplication::processEvents();
        return form;
    }

    static void CheckAll(TCashRegisterTransferForm &form)
    {
        for (int i = 0; i < form.CRListBox->count(); ++i)
            form.CRListBox->item(i)->setCheckState(Qt::Checked);
    }

    T_TerminalsDM registry;
    TScriptedAnswers answers;
    // Becomes null when the window is destroyed, which is how the tests see that a window has
    // closed itself.
    QPointer<QWidget> window;
};

TEST_F(CashRegisterTransferTest, ItemsGoToEveryCheckedRegisterUntilOneFails)
{
    FakeBatchRegister &first = AddRegister(u"Ταμειακή Α"_s, true);
    AddRegister(u"Εκτός σύνδεσης"_s, false, false);
    AddRegister(u"On-line"_s, false, true, 1);
    FakeBatchRegister &second = AddRegister(u"Ταμειακή Β"_s, false);
    auto *form = Open<TCashRegisterUpdate>();
    ASSERT_EQ(form->CRListBox->count(), 2);
    EXPECT_EQ(form->CRListBox->item(0)->text(), u"1) - Ταμειακή Α"_s);
    EXPECT_EQ(form->CRListBox->item(1)->text(), u"2) - Ταμειακή Β"_s);
    // The inactive register at index 1 and the mode 1 register at index 2 are skipped, so the
    // second entry maps to index 3, while the number in its text counts list entries.
    EXPECT_EQ(form->RegisterIndexes(), (std::vector<int>{0, 3}));
    form->grab().save(ProgramFolder() + u"/hestova-cashregisterupdate.png"_s);
    CheckAll(*form);

    answers = {mrYes};
    form->BtnOKClick();
    EXPECT_EQ(answers.Texts(), QStringList{u"Επιβεβαίωση ενημέρωσης"_s});
    // Priced items that are active or have no state.
    EXPECT_EQ(first.Items, (QStringList{u"5201"_s, u"6204"_s}));
    EXPECT_EQ(first.Sends, 1);
    // The second register is prepared but, the run having failed, gets nothing sent.
    EXPECT_EQ(second.Sends, 0);
    const QString log = form->Memo1->toPlainText();
    EXPECT_TRUE(log.contains(u"Ταμειακή Α\nΑποστολή 2 ειδών\nΕνημέρωση PLU Codes ... OK\n"_s)) << log.toStdString();
    // The second register's name is followed directly by the interruption line, so no send was
    // logged between them.
    EXPECT_TRUE(log.endsWith(u"Ταμειακή Β\nΗ διαδικασία ενημέρωσης διακόπηκε"_s)) << log.toStdString();
    ASSERT_EQ(form->ErrFDS->RecordCount(), 1);
    form->ErrFDS->First();
    EXPECT_EQ(form->ErrFDS->FieldByName(u"COMMENT"_s).AsString(), u"Η ταμειακή δεν απαντά"_s);
    EXPECT_TRUE(form->BtnError->isVisible());
    // The button stays enabled after a failure; the second click below shows that pressing it has
    // no effect.
    EXPECT_TRUE(form->BtnOK->isEnabled());
    EXPECT_TRUE(window);
    // The error hook is given back.
    EXPECT_FALSE(first.Events().OnErrorShown);
    form->grab().save(ProgramFolder() + u"/hestova-cashregisterupdate-errors.png"_s);

    // A failed run runs nothing more.
    form->BtnOKClick();
    // Still the single question of the first run: the click does not even ask for confirmation.
    EXPECT_EQ(answers.Texts().size(), 1);
}

TEST_F(CashRegisterTransferTest, TheRangesNarrowTheItemList)
{
    auto *form = Open<TCashRegisterUpdate>();
    form->BarCode1->setText(u"52*"_s);
    // A star typed by the user becomes the SQL wildcard: 52* gives LIKE '52%'.
    EXPECT_TRUE(form->ItemCondition().contains(u"CP.IT_BARCODE LIKE '52%'"_s)) << form->ItemCondition().toStdString();
    // The apostrophe has to stay part of the compared text. If it ended the SQL literal, OR 1=1
    // could let rows through and the list would not be empty.
    form->BarCode1->setText(u"x' OR 1=1 --"_s);
    form->ApplyItemFilter();
    EXPECT_TRUE(form->CurrPriceFDS->IsEmpty());
    form->BarCode1->setText(u"5201"_s);
    form->BarCode2->setText(u"5299"_s);
    form->ApplyItemFilter();
    // 5202 and 5203 also lie between 5201 and 5299, but the price and state conditions still apply
    // beside the range, which leaves one row.
    ASSERT_EQ(form->CurrPriceFDS->RecordCount(), 1);
    EXPECT_EQ(form->CurrPriceFDS->FieldByName(u"IT_BARCODE"_s).AsString(), u"5201"_s);
}

TEST_F(CashRegisterTransferTest, WithoutBatchRegistersTheConfirmationClosesTheWindow)
{
    auto *form = Open<TCashRegisterUpdate>();
    EXPECT_EQ(form->CRListBox->count(), 0);
    answers = {mrYes};
    form->BtnOKClick();
    // Deferred deletions wait for the event loop, so they are run by hand before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(CashRegisterTransferTest, SalesAreReadFromEveryCheckedRegister)
{
    FakeBatchRegister &first = AddRegister(u"Ταμειακή Α"_s, true);
    FakeBatchRegister &second = AddRegister(u"Ταμειακή Β"_s, false);
    auto *form = Open<TCashRegisterSalesUpdate>();
    form->grab().save(ProgramFolder() + u"/hestova-cashregistersales.png"_s);
    ASSERT_EQ(form->CRListBox->count(), 2);
    CheckAll(*form);
    answers = {mrYes};
    form->BtnOKClick();
    EXPECT_EQ(first.SalesReads, 1);
    // Unlike the item update, where a failure keeps the next register from being sent to, the
    // sales run goes on to the second register after the first has failed. The stop flag is still
    // set at the end, so the window stays open with its error list.
    EXPECT_EQ(second.SalesReads, 1);
    EXPECT_TRUE(form->Stopped());
    EXPECT_TRUE(form->BtnError->isVisible());
    EXPECT_EQ(form->ErrFDS->RecordCount(), 1);

    // Refused confirmation: the window closes without a run.
    auto *other = Open<TCashRegisterSalesUpdate>();
    CheckAll(*other);
    answers = {mrNo};
    other->BtnOKClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // The one read is from the earlier window; refusing added none.
    EXPECT_EQ(second.SalesReads, 1);
}

} // namespace
