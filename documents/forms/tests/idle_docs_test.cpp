/*
 * Runs the conversion of pending documents, the deletion of listed ones and the copying of a
 * transfer, and compares what the windows show with what is committed in the database. A document
 * is first saved through an ordinary TDocumentForm and then rewritten with SQL into the state a
 * test needs. A conversion window is opened next and narrowed to that document by a filter.
 * Conversion has two steps: a button loads the pending document into a new one, and SaveRecord
 * stores the new one and marks the old.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/Doc2PendTrasform.h>
#include <documents/forms/DocumentForm.h>
#include <documents/forms/IdleDocForms.h>
#include <documents/model/DocumentModel.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <testsupport/namedchild.h>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Item B11, customers C001 and C002 (tax id 111111111), the sales series 10 "ΤΔ"
// numbered from 41 (the sales default) and 12 "ΤΛ" whose default party is C002.
class IdleDocsTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG, ACC_AFM) "
                               "VALUES (11, 2, 'C002', 'Λιανική', 1, '111111111')"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 41, 'T', 0, 4, 4, 0)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID, DS_ACCCODE) "
                               "VALUES (12, 'ΤΛ', 'Λιανική', 43, 0, 'T', 0, 4, 4, 0, 'C002')"));
        // Series 10 becomes the default for new sales; a test that needs the series with a default
        // party switches this value to 12 before it opens its window.
        SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 10);
    }

    // A pending sale (state 1) of C001 with two pieces of B11 and the till's tax id; its RC_ID.
    int pending(const QString &taxId = QStringLiteral("123456789"))
    {
        // The sale goes through the real form, so its lines, payment and number are stored as the
        // program stores them; only the pending state is added afterwards by SQL.
        auto *doc = new TDocumentForm(2);
        windows.append(doc);
        doc->DefaultSeries = 10;
        doc->show();
        // Events are processed after showing the form and after entering the customer and the
        // barcode, so that work queued by one step is done before the next step relies on it.
        QApplication::processEvents();
        doc->SkipPaymentDialog = true;
        doc->NoBalanceNotice = true;
        doc->DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("C001"));
        QApplication::processEvents();
        doc->LinesDataSet().Append();
        doc->LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B11"));
        QApplication::processEvents();
        doc->LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(2);
        doc->LinesDataSet().Post();
        doc->SetUnattended(true);
        EXPECT_TRUE(doc->SaveRecord()) << doc->LastRefusal().toStdString();
        // The highest RC_ID is taken as the sale just saved, which holds as long as ids rise and
        // nothing else inserts a receipt in between.
        const int id = committed(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
        // The form stores a finished document; this update turns it into a pending one and adds
        // the tax id. It runs after the save, since it needs the stored row's id.
        execute(QStringLiteral("UPDATE RECEIPT SET RC_STATE = 1, RC_CDATA = '%1' WHERE RC_ID = %2").arg(taxId).arg(id));
        return id;
    }

    TIdleSaleDocs &idle(int id)
    {
        auto *window = new TIdleSaleDocs;
        windows.append(window);
        window->show();
        QApplication::processEvents();
        window->SkipPaymentDialog = true;
        window->NoBalanceNotice = true;
        // With the list cut down to one document, the click that follows can only convert that
        // one. A test with several documents replaces this filter with its own.
        window->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(id));
        return *window;
    }

    // Reads the committed value, so a mark still waiting in a window's open transaction does not
    // show here.
    int state(int id) { return committed(QStringLiteral("SELECT RC_STATE FROM RECEIPT WHERE RC_ID = %1").arg(id)).toInt(); }
};

// Button1Click fills a new document from the pending one and leaves the stored row alone; the mark
// appears together with the successful SaveRecord. A conversion given up halfway therefore leaves
// nothing to undo in the pending sale.
TEST_F(IdleDocsTest, AConvertedPendingSaleIsMarkedInvoicedByTheSaveOfItsNewDocument)
{
    const int id = pending();
    TIdleSaleDocs &window = idle(id);
    ASSERT_EQ(window.DocumentFDS->RecordCount(), 1);
    ASSERT_TRUE(window.Button1Click());
    EXPECT_EQ(window.DocField(QStringLiteral("ACC_CODE")).AsString(), QStringLiteral("C001"));
    EXPECT_EQ(window.DocField(QStringLiteral("RC_CDATA")).AsString(), QStringLiteral("123456789"));
    ASSERT_EQ(window.LinesDataSet().RecordCount(), 1);
    EXPECT_EQ(state(id), rsOpen) << "nothing is marked before the save";
    window.SetUnattended(true);
    ASSERT_TRUE(window.SaveRecord()) << window.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(state(id), rsInvoiced);
    // Exactly one further document exists, in state 0: the conversion adds a document beside the
    // pending one and does not turn the pending row itself into the invoice.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_STATE = 0 AND RC_ID <> %1").arg(id)).toInt(), 1);

    // Filtering on the old id again makes the fields checked below those of the original sale, not
    // those of the document just saved.
    window.Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(id));
    EXPECT_EQ(window.DocField(QStringLiteral("STATE_TEXT")).AsString(), QStringLiteral("Τιμολογημένο"));
    EXPECT_EQ(window.StruckOutState, rsInvoiced) << "drawn red and struck out";
}

// Cancelling after the button click must leave neither the mark nor a half-made document: the
// state is unchanged and the one receipt counted is the pending sale itself.
TEST_F(IdleDocsTest, ACancelledConversionLeavesThePendingSaleAsItWas)
{
    const int id = pending();
    TIdleSaleDocs &window = idle(id);
    ASSERT_TRUE(window.Button1Click());
    window.GoCancel();
    EXPECT_EQ(state(id), rsOpen);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
}

// Both the pending sale and the default sales series use 12, the series with default party C002.
// No account has tax id 999999999 (C002 has 111111111, C001 has none), so the message appears and
// ACC_ID stays null instead of falling back to C002 or C001. With series 10, the first test keeps
// C001 although its tax id 123456789 matches no account either.
TEST_F(IdleDocsTest, ATillTaxIdOfNoCustomerIsToldAndLeavesTheCustomerEmpty)
{
    const int id = pending(QStringLiteral("999999999"));
    execute(QStringLiteral("UPDATE RECEIPT SET DS_ID = 12 WHERE RC_ID = %1").arg(id));
    SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 12);
    TIdleSaleDocs &window = idle(id);
    ASSERT_TRUE(window.Button1Click());
    EXPECT_TRUE(texts().contains(QStringLiteral("Δεν υπάρχει ο πελάτης με ΑΦΜ 999999999")))
        << texts().join(u'|').toStdString();
    EXPECT_TRUE(window.DocField(QStringLiteral("ACC_ID")).IsNull());
}

// The listed documents are deleted in the window's transaction: nothing is final
// until the window is closed with Yes; No undoes the deletions, Cancel keeps the
// window open with them still pending.
TEST_F(IdleDocsTest, ListedDeletionsBecomeFinalOnlyWhenTheWindowKeepsThem)
{
    struct Case
    {
        const char *name;
        QList<int> answers; // to "Να καταχωρηθούν οι μεταβολές;", one per close
        int left;           // pending documents stored at the end
    };
    // In the third case the first close is cancelled, so the window stays and both documents are
    // still stored; the second close asks again and Yes brings the count from 2 to 0.
    const Case cases[] = {{"Yes", {mrYes}, 0}, {"No", {mrNo}, 2}, {"Cancel, then Yes", {mrCancel, mrYes}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int first = pending();
        const int second = pending();
        TIdleSaleDocs &window = idle(first);
        // Replaces the one-document filter set by idle(), so that DeleteViewedClick has both
        // documents of this round in its list and no others.
        window.Controller()->SetFilter(QStringLiteral("DOC.RC_ID IN (%1, %2)").arg(first).arg(second));
        ASSERT_EQ(window.DocumentFDS->RecordCount(), 2);
        // This answer is for the deletion itself; the answers to the question on closing are set
        // separately in the loop below.
        answers = {mrYes};
        window.DeleteViewedClick();
        EXPECT_TRUE(window.DocumentFDS->IsEmpty());
        // The same count serves three times: after the deletion, after a cancelled close and at
        // the end. The window's list is already empty while this still gives 2, because the
        // deletion is not committed yet.
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID IN (%1, %2)").arg(first).arg(second);
        EXPECT_EQ(committed(stored).toInt(), 2) << "not final before the window keeps them";
        for (qsizetype i = 0; i < c.answers.size(); ++i) {
            answers = {c.answers.at(i)};
            // Messages pile up over the cases, so the question is counted before each close and
            // must have come exactly once more afterwards.
            const qsizetype asked = texts().count(QStringLiteral("Να καταχωρηθούν οι μεταβολές;"));
            window.close();
            EXPECT_EQ(texts().count(QStringLiteral("Να καταχωρηθούν οι μεταβολές;")), asked + 1);
            // The window is still used after close(), so it has to outlive being closed; only
            // Cancel leaves it visible.
            EXPECT_EQ(window.isVisible(), c.answers.at(i) == mrCancel);
            if (c.answers.at(i) == mrCancel) {
                EXPECT_EQ(committed(stored).toInt(), 2);
            }
        }
        EXPECT_EQ(committed(stored).toInt(), c.left);
        // The No case leaves its two documents stored, so the tables are emptied for the next
        // case. Lines and payments go before the receipts they refer to by RC_ID.
        execute(QStringLiteral("DELETE FROM ITEMSALE"));
        execute(QStringLiteral("DELETE FROM PAYMENT"));
        execute(QStringLiteral("DELETE FROM RECEIPT"));
    }
}

// The copy is written from the receiver's point of view: a transfer from warehouse 1 to 2 becomes
// a document in state 4 with warehouses 2 and 1, and the original's number is kept as its
// reference.
TEST_F(IdleDocsTest, TheTransferWindowCopiesATransferForTheReceivingSide)
{
    execute(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID, WH_LOCAL) VALUES (2, '2', 'Β', 1, 'F')"));
    // The source document has account 10, so the 11 expected in the copy can only come from this
    // branch setting.
    execute(QStringLiteral("UPDATE BRANCH SET ACC_ID = 11 WHERE BR_ID = 1"));
    const int id = pending();
    execute(QStringLiteral("UPDATE RECEIPT SET RC_STATE = 0, WH_ID = 1, WH_ID2 = 2 WHERE RC_ID = %1").arg(id));
    const TTransferCopyResult result = RunTransferCopy();
    EXPECT_FALSE(result.Failed) << result.Error.toStdString();
    EXPECT_EQ(result.Copied, 1);
    // Joining the columns checks them in one comparison, and a null in any of them would make the
    // whole text null and fail it. The reference ends in 000042 because series ΤΔ stood at 41 when
    // the source was saved.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_STATE || '|' || WH_ID || '|' || WH_ID2 || '|' || ACC_ID || '|' || RC_REFDOC "
                                       "FROM RECEIPT WHERE RC_ID <> %1")
                            .arg(id))
                  .toString(),
              QStringLiteral("4|2|1|11|ΤΔ000042"));
}

// Follows one purchase through its three looks on the record page: pending is read-only and
// purple, under conversion is editable and blue, converted is read-only and red. The button shows
// only in the first.
TEST_F(IdleDocsTest, APendingPurchaseIsConvertedFromItsRecordPageAndAnUnknownSupplierIsTold)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (20, 1, 'S001', 'Προμηθευτής', 1)"));
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                           "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (20, 'ΤΑ', 'Αγορά', 23, 0, 'F', 0, 4, 4, 0)"));
    SetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), QStringLiteral("F"));
    const int id = pending();
    // Turns the pending sale into a pending purchase of supplier S001 with its own number Α-7.
    // Lines and payments carry their own ACC_ID, so the two updates below must move them to the
    // same account.
    execute(QStringLiteral("UPDATE RECEIPT SET DS_ID = 20, RC_KIND = 23, ACC_ID = 20, RC_NO = 'Α-7' WHERE RC_ID = %1").arg(id));
    execute(QStringLiteral("UPDATE ITEMSALE SET ACC_ID = 20 WHERE RC_ID = %1").arg(id));
    execute(QStringLiteral("UPDATE PAYMENT SET ACC_ID = 20 WHERE RC_ID = %1").arg(id));

    auto *window = new TIdlePurchaseForm;
    windows.append(window);
    window->show();
    QApplication::processEvents();
    window->NoBalanceNotice = true;
    window->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(id));
    // The button and the colours belong to the record page, so the window has to switch to it
    // after the filter has picked the document.
    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    QApplication::processEvents();
    EXPECT_TRUE(NamedChild<QPushButton>(*window, QStringLiteral("TransButton"))->isVisibleTo(window)) << "a state-1 document on the record page";
    EXPECT_TRUE(window->DetailGrid->ReadOnly());
    EXPECT_EQ(window->FixedCellColour(), QColor(128, 0, 128));
    ASSERT_TRUE(window->TransButtonClick());
    EXPECT_FALSE(NamedChild<QPushButton>(*window, QStringLiteral("TransButton"))->isVisibleTo(window)) << "hidden during the conversion";
    EXPECT_FALSE(window->DetailGrid->ReadOnly());
    EXPECT_EQ(window->FixedCellColour(), QColor(0, 0, 255));
    EXPECT_EQ(window->DocField(QStringLiteral("ACC_CODE")).AsString(), QStringLiteral("S001"));
    EXPECT_EQ(window->DocField(QStringLiteral("RC_NO")).AsString(), QStringLiteral("Α-7"));
    window->SetUnattended(true);
    ASSERT_TRUE(window->SaveRecord()) << window->LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(state(id), rsInvoiced);
    {
        // A second window reads the document afresh, so the red colour and the hidden button come
        // from the stored state and not from what the first window remembers.
        auto *again = new TIdlePurchaseForm;
        windows.append(again);
        again->show();
        QApplication::processEvents();
        again->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(id));
        again->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
        QApplication::processEvents();
        EXPECT_TRUE(again->DetailGrid->ReadOnly());
        EXPECT_EQ(again->FixedCellColour(), QColor(255, 0, 0)) << "converted before";
        EXPECT_FALSE(NamedChild<QPushButton>(*again, QStringLiteral("TransButton"))->isVisibleTo(again));
    }

    // The document is made pending again, now with account 10, which is a customer (ACC_TYPE 2)
    // and not a supplier (ACC_TYPE 1). The conversion still starts and returns true, but tells
    // that the supplier does not exist.
    execute(QStringLiteral("UPDATE RECEIPT SET RC_STATE = 1, ACC_ID = 10 WHERE RC_ID = %1").arg(id));
    window->SetUnattended(false);
    window->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(id));
    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    ASSERT_TRUE(window->TransButtonClick());
    EXPECT_TRUE(texts().contains(QStringLiteral("Δεν υπάρχει ο προμηθευτής")));
}

} // namespace
