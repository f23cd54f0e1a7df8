/*
 * Checks the shift settings, the drawer documents and pay modes, and the two collection totals
 * windows. Receipts and payments are inserted by SQL with chosen days, desks and pay kinds, then
 * the windows' datasets are read row by row and compared with the expected kinds and amounts. The
 * totals test swaps the modal payments list for a counter, so it can follow a double click to its
 * result without stopping.
 */
#include "storedesk_fixture.h"

#include <exchange/storedesk/DrawerForms.h>
#include <exchange/storedesk/StoreCollectionForms.h>

#include <devices/cashregisters/CashReceiptForms.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <QCheckBox>
#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Adds receipt data and a dataset reader to the store-desk fixture; payment numbers run on through
// all receipts of one test.
class DrawerTest : public StoreDeskTest
{
protected:
    // A receipt of a day and cash desk with one payment of each pay kind and value.
    void AddReceipt(int id, const QDate &day, int desk, const QList<std::pair<int, double>> &payments)
    {
        // The marker %1 stands twice, so the receipt's id also becomes its RC_NO.
        Execute(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                "RC_VATFLAG, RC_PRINTED, PA_ID, RC_NO, WH_ID) "
                "VALUES (%1, %2, '%3', '10:00', 4, 4, 501, 0, 1, 'F', 1, '%1', 1)"_s.arg(id)
                    .arg(desk)
                    .arg(day.toString(Qt::ISODate)));
        // Payments repeat the receipt's desk and number, which the totals join on, and its day,
        // which they select on. The value fills both PT_VALUE and PT_CURRVALUE through %6.
        for (const auto &[kind, value] : payments)
            Execute(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, PT_VALUE, "
                    "PT_CURRVALUE, REC_VERSION) VALUES (%1, %2, %3, %4, '%5', '10:00', 501, %6, %6, 0)"_s
                        .arg(++m_payment)
                        .arg(id)
                        .arg(desk)
                        .arg(kind)
                        .arg(day.toString(Qt::ISODate))
                        .arg(value));
    }

    // The rows of a grid's dataset as (PK_ID, value of the column).
    static QList<std::pair<int, double>> Rows(TFIBDataSet &grid, const QString &column)
    {
        // Reading moves the dataset's cursor and leaves it at the end, so a caller that needs a
        // certain current row must position it again.
        QList<std::pair<int, double>> rows;
        for (grid.First(); !grid.Eof(); grid.Next())
            rows.append({grid.FieldByName(u"PK_ID"_s).AsInteger(), grid.FieldByName(column).AsFloat()});
        return rows;
    }

private:
    // Raised before use, so the first payment gets 9001.
    int m_payment = 9000;
};

TEST_F(DrawerTest, TheShiftSettingsStartFromTheirDefaultsAndAreStored)
{
    // Stored settings are removed first, so the window has to fall back on its defaults; opening
    // it is enough to write them.
    Execute(u"DELETE FROM APPINFO WHERE PRM_NAME STARTING WITH 'SHIFTS_'"_s);
    auto *form = Open<TShistsParamForm>();
    ASSERT_NE(form->Controller(), nullptr);
    EXPECT_FALSE(form->ChkEnabled->isChecked());
    EXPECT_EQ(committed(u"SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SHIFTS_ENABLED'"_s).toString(), u"F"_s);
    EXPECT_EQ(committed(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'SHIFTS_CASH_LIMIT'"_s).toInt(), 0);
    EXPECT_EQ(committed(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'SHIFTS_CASH_OPEN'"_s).toInt(), 0);
    Shot(u"shifts"_s);

    // The box was just seen unticked, so one click turns it on and the stored value goes from F to
    // T.
    form->ChkEnabled->click();
    form->PrmFDS->FieldByName(u"SHIFTS_CASH_LIMIT"_s).SetAsInteger(500);
    form->PrmFDS->FieldByName(u"SHIFTS_CASH_OPEN"_s).SetAsInteger(50);
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(committed(u"SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SHIFTS_ENABLED'"_s).toString(), u"T"_s);
    EXPECT_EQ(committed(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'SHIFTS_CASH_LIMIT'"_s).toInt(), 500);
    EXPECT_EQ(committed(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'SHIFTS_CASH_OPEN'"_s).toInt(), 50);
}

TEST_F(DrawerTest, TheDrawerWindowsAreThePaymentDocumentOfTheirType)
{
    auto *deposits = Open<TShifrsForm>();
    EXPECT_EQ(deposits->DocType(), 5);
    EXPECT_EQ(deposits->windowTitle(), u"Καταθέσεις Μετρητών (Συρτάρι)"_s);
    auto *withdrawals = Open<TReceiptForm1>();
    EXPECT_EQ(withdrawals->DocType(), 6);
    EXPECT_EQ(withdrawals->windowTitle(), u"Αναλήψεις Μετρητών (Συρτάρι)"_s);
}

TEST_F(DrawerTest, TheDrawerPayModesAreThoseOfTheDrawerKinds)
{
    // A card pay mode of kind 42 is present so that the window has something to leave out; its
    // rows must stay below kind 5.
    Execute(u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, REC_VERSION) "
            "VALUES (9001, 91, 'Κάρτα', 1, 42, 0)"_s);
    auto *form = Open<TPayModeShiftForm>();
    ASSERT_NE(form->Controller(), nullptr);
    form->PayModeFDS->FetchAll();
    for (form->PayModeFDS->First(); !form->PayModeFDS->Eof(); form->PayModeFDS->Next())
        EXPECT_LT(form->PayModeFDS->FieldByName(u"PK_ID"_s).AsInteger(), 5);
    QList<int> kinds;
    for (form->PayKinds->First(); !form->PayKinds->Eof(); form->PayKinds->Next())
        kinds.append(form->PayKinds->FieldByName(u"PK_ID"_s).AsInteger());
    EXPECT_EQ(kinds, (QList<int>{1, 2, 3, 4}));

    form->SetSaveWithoutQuestion(true);
    ASSERT_TRUE(form->Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord));
    form->PayModeFDS->FieldByName(u"PM_CODE"_s).SetAsInteger(77);
    form->PayModeFDS->FieldByName(u"PM_DESC"_s).SetAsString(u"Ταμείο βάρδιας"_s);
    form->PayModeFDS->FieldByName(u"PK_ID"_s).SetAsInteger(2);
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    // The test sets no currency, so the 1 stored here comes from the window.
    EXPECT_EQ(committed(u"SELECT CUR_ID FROM PAYMODE WHERE PM_CODE = 77"_s).toInt(), 1);
    EXPECT_EQ(committed(u"SELECT PK_ID FROM PAYMODE WHERE PM_CODE = 77"_s).toInt(), 2);
    Shot(u"paymodes"_s);
}

TEST_F(DrawerTest, ADepositShowsInTheUpperGridOnlyAndTheWindowsOpenOnToday)
{
    const QDate today = QDate::currentDate();
    Execute(u"INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (71, 1, 'ΤΑΜΕΙΟ 1', 1)"_s);
    // Receipt 7001 holds a deposit of 50 (kind 2) and a collection of 20 (kind 41) at desk 1.
    // Receipt 7002 is yesterday's and must not appear, and 7003 puts a withdrawal of 15 (kind 3)
    // at desk 2.
    AddReceipt(7001, today, 1, {{2, 50.0}, {41, 20.0}});
    AddReceipt(7002, today.addDays(-1), 1, {{2, 99.0}});
    AddReceipt(7003, today, 2, {{3, 15.0}});

    auto *desk = Open<TCashReceiptForm1>();
    ASSERT_NE(desk->Controller(), nullptr);
    int shown = 0;
    for (desk->MasterFDS->First(); !desk->MasterFDS->Eof(); desk->MasterFDS->Next()) {
        EXPECT_EQ(desk->MasterFDS->FieldByName(u"RC_DATE"_s).AsDate(), today);
        ++shown;
    }
    // Today has receipts at desks 1 and 2, hence two master rows; yesterday's receipt adds none.
    EXPECT_EQ(shown, 2);
    // The details follow the master's current row, so desk 1 is chosen and events are handled
    // before they are read.
    ASSERT_TRUE(desk->MasterFDS->Locate(u"RC_POS"_s, 1));
    QApplication::processEvents();
    EXPECT_EQ(Rows(*desk->DrawerFDS, u"DRAWER_IN"_s), (QList<std::pair<int, double>>{{2, 50.0}}));
    EXPECT_EQ(Rows(*desk->CollectFDS, u"PTCASH"_s), (QList<std::pair<int, double>>{{41, 20.0}}));
    EXPECT_EQ(desk->PrintSubtitle(), u"ΤΑΜΕΙΟ 1 (%1)"_s.arg(desk->MasterFDS->FieldByName(u"RC_DATE"_s).AsString()));
    int listed = -1;
    const auto countPayments = [&listed](TCashReceipt1Form &list) {
        listed = 0;
        for (list.PaymentFDS->First(); !list.PaymentFDS->Eof(); list.PaymentFDS->Next())
            ++listed;
    };
    // Replaces the modal exec, which would wait for a user, with a count of the payments the list
    // has fetched.
    desk->ShowPayments = countPayments;
    // Rows left the cursor at the end, so it goes back to the kind 2 row before the double click
    // is played.
    desk->DrawerFDS->First();
    desk->StrnGridDblClick(*desk->DrawerFDS);
    // Just the 50 is listed: the 20 has another pay kind and yesterday's 99 another day.
    EXPECT_EQ(listed, 1);
    Shot(u"desk-totals"_s);

    auto *store = Open<TCashReceiptForm2>();
    ASSERT_NE(store->Controller(), nullptr);
    store->MasterFDS->FetchAll();
    // The two desks fall together into a single row for the day.
    ASSERT_EQ(store->MasterFDS->FetchedCount(), 1);
    EXPECT_EQ(store->MasterFDS->FieldByName(u"RC_DATE"_s).AsDate(), today);
    // Rows come ordered by pay kind, then desk. Each carries both money columns, with 0 in the one
    // that does not apply: kind 2 is 50 in and 0 out, kind 3 is 0 in and 15 out.
    EXPECT_EQ(Rows(*store->DrawerFDS, u"DRAWER_IN"_s), (QList<std::pair<int, double>>{{2, 50.0}, {3, 0.0}}));
    EXPECT_EQ(Rows(*store->DrawerFDS, u"DRAWER_OUT"_s), (QList<std::pair<int, double>>{{2, 0.0}, {3, 15.0}}));
    EXPECT_EQ(Rows(*store->CollectFDS, u"PTCASH"_s), (QList<std::pair<int, double>>{{41, 20.0}}));
    EXPECT_EQ(store->PrintSubtitle(), store->MasterFDS->FieldByName(u"RC_DATE"_s).AsString());
    listed = -1;
    store->ShowPayments = countPayments;
    // The last row is the withdrawal of kind 3, which has one payment today.
    store->DrawerFDS->Last();
    store->StrnGridDblClick(*store->DrawerFDS);
    EXPECT_EQ(listed, 1);
    Shot(u"store-totals"_s);
}

} // namespace
