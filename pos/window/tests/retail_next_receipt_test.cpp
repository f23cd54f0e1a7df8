#include "pos/window/RetailDialogs.h"
#include "pos/window/TRetailGridForm.h"
#include "pos/window/TRetailGridRules.h"
#include "pos/window/TRetailGridTouchForm.h"
#include "pos/window/TRetailVerifyPriceForm.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/RetailConvert.h"
#include "pos/engine/T_Retail.h"

#include "core/data/memdata.h"
#include "core/settings/RegionalSettings.h"
#include "testsupport/scopedhook.h"

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The grid window on a station with a second transaction type for service
// items: type 2 ("Υπηρεσίες") on the series 51 of the service receipts (kind
// 49), a service item 3003 at 10.00, a customer of tax id 123456789 and a
// loyalty card L55; operator 1 logged in.
class NextReceiptTest : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
                            "REC_VERSION) VALUES (51, 'ΑΠΥ', 'Απόδειξη υπηρεσιών', 49, 'T', 0, 4, 1)"));
        Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                            "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                            "VALUES (2, 2, 'Υπηρεσίες', 'T', 51, 0, 'F', 0, 'F', 1)"));
        SetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION2"), 2);
        addItem(3, QStringLiteral("3003"), 10.0);
        Exec(QStringLiteral("UPDATE ITEM SET ITT_ID = 3 WHERE IT_ID = 3"));
        Exec(QStringLiteral("UPDATE ITEMPRICE SET ITT_ID = 3 WHERE IT_ID = 3"));
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) "
                            "VALUES (700, 2, 'Π700', 'ΠΕΛΑΤΗΣ ΤΙΜΟΛΟΓΙΟΥ', '123456789')"));
        Exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_ACTIVE) "
                            "VALUES ('L55', 'ΚΑΤΟΧΟΣ', CURRENT_DATE, 'T')"));
    }

    void TearDown() override
    {
        form.reset();
        PosWindowTest::TearDown();
    }

    // The default customer 900, with a tax id when taxId is not empty.
    void setDefaultCustomer(const QString &taxId)
    {
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) "
                            "VALUES (900, 2, 'ΛΙΑΝ', 'ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ', :AFM)"),
             {{QStringLiteral("AFM"), taxId.isEmpty() ? QVariant() : QVariant(taxId)}});
        SetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 900);
    }

    void openGrid()
    {
        form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        ASSERT_TRUE(form->Activate());
    }

    void typeKeys(const QString &keys) { type(*form, keys); }

    // The engine's customer search, as the CUSTOMER command runs it.
    void selectCustomer(const QString &text)
    {
        TCustomerSearch search;
        ClearRecord(search);
        search.Text.setText(text);
        QByteArray record(reinterpret_cast<const char *>(&search), sizeof search);
        ASSERT_EQ(form->Engine().Host().SelectRecord(record), 1);
    }

    // Pays amount in cash and starts the next receipt.
    void payAndStartNext(const QString &amount)
    {
        T_Retail &engine = form->Engine();
        QString typed = amount;
        form->QueueCommand(QStringLiteral("[SUBTOTAL]") + typed.replace(u'.', RegionalDecimalSeparator())
                           + QStringLiteral("[CASH]"));
        form->FeedQueue();
        ASSERT_NE(engine.State(), S::Sales) << "the receipt is paid";
        if (engine.State() != S::Free)
            engine.SetState(S::Free);
    }

    bool holdsCommittedLine(const QString &code) const
    {
        for (const auto &line : form->Engine().Receipt.Lines())
            if (line.rec.Code.text() == code && line.rec.Committed)
                return true;
        return false;
    }

    std::unique_ptr<TRetailGridForm> form;
};

// Each new receipt starts with the default customer found by its tax id; a
// service item waits for the next receipt, which is opened with the second
// transaction type, the waiting receipt's customer and card, and its lines.
// The receipt after that is an ordinary one again.
TEST_F(NextReceiptTest, TheWaitingDocumentOpensTheNextReceiptWithItsCustomerCardAndType)
{
    setDefaultCustomer(QStringLiteral("999999999"));
    openGrid();
    T_Retail &engine = form->Engine();
    EXPECT_EQ(engine.Receipt.Header().TransCustomerAfm.text(), QStringLiteral("999999999"))
        << "the default customer is looked up by its tax id";
    EXPECT_EQ(engine.Session.CustomerName(), QStringLiteral("ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ"));
    EXPECT_EQ(engine.Session.CustomerId(), 900);

    typeKeys(QStringLiteral("1001\n"));
    selectCustomer(QStringLiteral("123456789"));
    ASSERT_EQ(engine.Loyalty.FindLoyaltyCard(QStringLiteral("L55")), 1);
    typeKeys(QStringLiteral("3003\n"));
    ASSERT_TRUE(form->WaitingDocument()) << "the service item may not go on this receipt";
    EXPECT_EQ(form->SalesMDS2().RecordCount(), 1);
    EXPECT_FALSE(holdsCommittedLine(QStringLiteral("3003")));

    payAndStartNext(QStringLiteral("2.50"));
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    const TReceiptRec &receipt = engine.Receipt.Header();
    EXPECT_EQ(receipt.TransType, 2) << "the second transaction type";
    EXPECT_EQ(receipt.TransSeries, 51);
    EXPECT_EQ(receipt.TransCustomerAfm.text(), QStringLiteral("123456789")) << "the waiting receipt's customer";
    EXPECT_EQ(engine.Session.CustomerId(), 700);
    EXPECT_EQ(engine.Session.CustomerName(), QStringLiteral("ΠΕΛΑΤΗΣ ΤΙΜΟΛΟΓΙΟΥ"));
    EXPECT_EQ(ReceiptCard(engine).CardNo.text(), QStringLiteral("L55")) << "and its card";
    EXPECT_TRUE(holdsCommittedLine(QStringLiteral("3003"))) << "the waiting line is a line of this receipt";
    EXPECT_FALSE(holdsCommittedLine(QStringLiteral("1001")));
    EXPECT_FALSE(form->WaitingDocument());
    EXPECT_TRUE(form->SalesMDS2().IsEmpty());
    EXPECT_DOUBLE_EQ(receipt.Total, 10.0);

    payAndStartNext(QStringLiteral("10.00"));
    EXPECT_EQ(engine.Receipt.Header().TransType, 1) << "the follow-up happens once";
    EXPECT_EQ(engine.Receipt.Header().TransCustomerAfm.text(), QStringLiteral("999999999"));
    EXPECT_EQ(engine.Session.CustomerId(), 900);
    EXPECT_TRUE(ReceiptCard(engine).CardNo.text().isEmpty());
    EXPECT_FALSE(holdsCommittedLine(QStringLiteral("3003")));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = 51 AND ACC_ID = 700 AND RC_CARDNO = 'L55'"))
                  .toInt(),
              1)
        << "the follow-up receipt was stored for its customer and card";
}

// A customer chosen on an earlier receipt does not reach the follow-up of a
// later one whose customer was never chosen.
TEST_F(NextReceiptTest, AnEarlierReceiptsCustomerIsNotCarriedIntoALaterFollowUp)
{
    setDefaultCustomer(QString());
    openGrid();
    T_Retail &engine = form->Engine();
    EXPECT_TRUE(engine.Receipt.Header().TransCustomerAfm.text().isEmpty());

    typeKeys(QStringLiteral("1001\n"));
    selectCustomer(QStringLiteral("123456789"));
    payAndStartNext(QStringLiteral("2.50"));
    EXPECT_EQ(engine.Receipt.Header().TransType, 1);
    EXPECT_EQ(engine.Session.CustomerId(), 900);

    typeKeys(QStringLiteral("1001\n3003\n"));
    ASSERT_TRUE(form->WaitingDocument());
    payAndStartNext(QStringLiteral("2.50"));
    EXPECT_EQ(engine.Receipt.Header().TransType, 2);
    EXPECT_TRUE(holdsCommittedLine(QStringLiteral("3003")));
    EXPECT_EQ(engine.Session.CustomerId(), 900) << "this receipt's customer was the default one";
    EXPECT_TRUE(engine.Receipt.Header().TransCustomerAfm.text().isEmpty());
}

// The price check closed and opened again before the first one is deleted:
// the second gets the typed keys, and once both are gone the keys reach the
// sales window again.
TEST_F(NextReceiptTest, APriceCheckOpenedAgainBeforeTheFirstIsDeletedKeepsTheKeys)
{
    openGrid();
    T_Retail &engine = form->Engine();
    engine.PushState(S::VerifyPrice);
    QPointer<TRetailVerifyPriceForm> first = form->findChild<TRetailVerifyPriceForm *>();
    ASSERT_TRUE(first);
    engine.PopState();
    engine.PushState(S::VerifyPrice);
    TRetailVerifyPriceForm *second = nullptr;
    for (TRetailVerifyPriceForm *check : form->findChildren<TRetailVerifyPriceForm *>())
        if (check != first)
            second = check;
    ASSERT_TRUE(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first) << "the first check is gone while the second is open";

    ASSERT_TRUE(engine.HostAnswers(RetailHostCall::SendKeys));
    engine.Host().SendKeys(QStringLiteral("2002"));
    EXPECT_EQ(second->EditBarCode->text(), QStringLiteral("2002")) << "the open check gets the typed keys";

    engine.PopState();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->findChild<TRetailVerifyPriceForm *>());
    typeKeys(QStringLiteral("1001\n"));
    EXPECT_TRUE(holdsCommittedLine(QStringLiteral("1001"))) << "the keys reach the sales window again";
}

// Two dialogs ending in the wrong order: the one still open keeps the engine's
// requests, and when both are gone the window's own handler answers again.
TEST_F(NextReceiptTest, DialogsEndingOutOfOrderHandTheRequestsOnSoundly)
{
    openGrid();
    T_Retail &engine = form->Engine();
    QList<RetailRequest> windowRequests;
    HostSpy spy(engine);
    spy.command = [&windowRequests](const QString &, RetailRequest code, const TRetailRequestLine *) {
        windowRequests << code;
        return qint32(0);
    };
    auto first = std::make_unique<TRetailInputDataForm>(&engine, form.get(), QStringLiteral("Α"), QString(), QString());
    auto second = std::make_unique<TRetailInputDataForm>(&engine, form.get(), QStringLiteral("Β"), QString(), QString());
    first.reset();
    second->setResult(QDialog::Accepted);
    engine.Request(RetailRequest::Cancel);
    EXPECT_EQ(second->result(), int(QDialog::Rejected)) << "the open dialog still has the requests";
    EXPECT_TRUE(windowRequests.isEmpty());
    second.reset();
    engine.Request(RetailRequest::Logout);
    EXPECT_EQ(windowRequests, QList<RetailRequest>{RetailRequest::Logout});
}

// The touch window marks itself for the database layer, whose list choosers
// take the window's own font less two there and the main panel's less two in
// the grid window; the touch window takes the main window's font setting.
TEST_F(NextReceiptTest, TheListChoosersFollowTheWindowKind)
{
    openGrid();
    EXPECT_FALSE(form->TouchWindow());
    QFont panelFont = form->PanelStatic->font();
    panelFont.setPointSize(15);
    form->PanelStatic->setFont(panelFont);
    EXPECT_EQ(form->ChooserFontSize(), 13);

    const TScopedHook fontSetting(RetailServiceHooks().UserFontSetting, [] { return 3; });
    TRetailGridTouchForm touch;
    EXPECT_TRUE(touch.TouchWindow());
    EXPECT_EQ(touch.UserFontSetting, 3);
    QFont own = touch.font();
    own.setPointSize(12);
    touch.setFont(own);
    EXPECT_EQ(touch.ChooserFontSize(), 10);
}

} // namespace
