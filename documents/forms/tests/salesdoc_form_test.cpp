/*
 * Drives the sales document window against a test database and checks what it stores, asks, prints
 * and sends. The fixture seeds a series, a customer, an item and two cards, and hands out windows
 * of two sorts: started() puts its questions to the scripted answers, which texts() reads back,
 * while form() is the same window set unattended. A typical test changes the seed rows first, then
 * opens a window, enters values through its data fields, saves, and compares the committed rows or
 * the calls recorded by hooks. The login session, the site number and the hooks are shared by the
 * whole process, so tests that change them have to put them back. Events are processed between
 * steps because part of the window's work runs from the event loop.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocumentPrint.h>
#include <documents/forms/ReceiptForm.h>
#include <documents/forms/SalesDocForm.h>
#include <documents/forms/SalesLoyalty.h>
#include <documents/model/DocumentTransmission.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/AppInfo.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbedit.h>
#include <core/settings/MainState.h>

#include <testsupport/namedchild.h>
#include <testsupport/scopedhook.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A sales invoice series 10 "ΤΔ" numbered from 41, a customer, an item of barcode
// "01234" at 4.00 and an active loyalty card "K1" whose members' birthdays are in the
// fixture's hands.
class SalesDocFormTest : public DocFormsTest
{
protected:
    // The base fixture comes first because the inserts below go through its helpers. The user
    // group and site number are remembered before being overwritten, so that TearDown can restore
    // them. Tests that need other settings update these rows afterwards, before they open their
    // window.
    void SetUp() override
    {
        DocFormsTest::SetUp();
        m_group = CurrentLoginSession().UserGroupId;
        CurrentLoginSession().UserGroupId = 2;
        m_site = MainState().SiteNumber;
        MainState().SiteNumber = 1;
        // The working date is read once and reused, so the window's clock, the fiscal year and the
        // expected rows agree on the same day.
        today = GetWorkingDate().date();
        addFiscalYear(today);
        execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                               "VALUES (1, 'I1', 'Τυρί', 'Τυρί', 1, CURRENT_DATE)"));
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (11, 1, '01234', 4, CURRENT_DATE)"));
        // A second price of the same item whose 12-digit barcode also starts with 20, the prefix
        // used by the weight rule in the barcode test. It shows whether a barcode is looked up
        // whole or taken apart.
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (12, 1, '200123401500', 4, CURRENT_DATE)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        // DS_NUMBER 41 is the last number used, so the first document saved gets 000042.
        // DS_SENDMODE 4 gives no transmission notice; tests about sending switch the series to 3
        // before saving.
        execute(QStringLiteral(
            "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
            "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 41, 'T', 0, 4, 4, 0)"));
        execute(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_ACTIVE) "
                               "VALUES ('K1', 'Μέλος Ένα', CURRENT_DATE, 'T')"));
        // The inactive card exists only to be refused: its code is in the table, so a failed
        // look-up must come from CD_ACTIVE and not from a missing row.
        execute(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_ACTIVE) "
                               "VALUES ('K9', 'Ανενεργή', CURRENT_DATE, 'F')"));
        // Makes series 10 the suggested one, so a new document starts with its series already
        // filled in.
        SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 10);
    }

    // Restores the process-wide values before the base fixture shuts down, so the next test does
    // not inherit group 2 or site 1.
    void TearDown() override
    {
        CurrentLoginSession().UserGroupId = m_group;
        MainState().SiteNumber = m_site;
        DocFormsTest::TearDown();
    }

    // The window as the user opens it, a new document begun, at noon of today.
    TSalesDocForm &started()
    {
        auto *window = new TSalesDocForm;
        // The window is entered in the fixture's list straight away, before anything that could
        // fail, so the fixture knows of it however the test ends.
        windows.append(window);
        TSalesDocForm::TSalesDialogs dialogs = window->SalesDialogs();
        // The lambda reads today and clock at each call, not once at opening. A test can therefore
        // move clock while a window is open and the window sees the new time.
        dialogs.Now = [this] { return QDateTime(today, clock); };
        window->SetSalesDialogs(std::move(dialogs));
        window->show();
        QApplication::processEvents();
        // The payment dialog and the balance notice are switched off so that they cannot mix with
        // the questions a test counts or answers.
        window->SkipPaymentDialog = true;
        window->NoBalanceNotice = true;
        return *window;
    }

    // The window driven by code.
    TSalesDocForm &form()
    {
        TSalesDocForm &window = started();
        // Unattended is set once the window is up and its new document begun. Tests about warnings
        // or questions must use started() instead, since an unattended save does not ask whether
        // to save.
        window.SetUnattended(true);
        return window;
    }

    // Gives the live field of the header's current record, so a value set through it acts on the
    // open document. The name goes through QLatin1String and must therefore be plain ASCII.
    static TField &header(TSalesDocForm &doc, const char *name)
    {
        return doc.DocumentFDS->FieldByName(QLatin1String(name));
    }

    // The customer and one line of the item.
    void fill(TSalesDocForm &doc)
    {
        // The customer goes in before the line, and the events between them let the work that
        // follows the customer's code finish. Lines then find the customer's price list and VAT
        // flag in place.
        header(doc, "ACC_CODE").SetAsString(QStringLiteral("C001"));
        QApplication::processEvents();
        enterBarcode(doc, QStringLiteral("01234"));
    }

    // SetText is the path of typed text, so the barcode is looked up as if the clerk had entered
    // it. A code with an embedded weight or value is taken apart on the way. The line is posted at
    // once and stays the current record, which lets callers read it back or edit it.
    void enterBarcode(TSalesDocForm &doc, const QString &barcode)
    {
        doc.LinesDataSet().Append();
        doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(barcode);
        doc.LinesDataSet().Post();
    }

    // A line of the item of barcode at quantity and price, as the clerk enters it.
    void enterLine(TSalesDocForm &doc, const char *barcode, double quantity, double price)
    {
        // The line is posted with its barcode first and edited afterwards, so that the quantity
        // and price given here replace what the barcode's look-up filled in. A negative quantity
        // makes the line a return.
        enterBarcode(doc, QLatin1String(barcode));
        QApplication::processEvents();
        doc.LinesDataSet().Edit();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(price);
        doc.LinesDataSet().Post();
        QApplication::processEvents();
    }

    // Takes the highest RC_ID as the document just saved, so it has to be read before another
    // document is stored. It looks at committed rows, which means an unsaved document in a window
    // is not counted.
    int lastDocument() { return committed(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt(); }

    // A stored document of the card at a time of today.
    void storedVisit(const char *time)
    {
        TSalesDocForm &doc = form();
        fill(doc);
        // A failed assertion here leaves only this helper; the calling test goes on to its next
        // statement.
        ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
        // The card and the time are written straight into the stored row, so the earlier visit can
        // lie at any time without turning the window's clock back. The next window then finds this
        // row as the card's last document.
        execute(QStringLiteral("UPDATE RECEIPT SET RC_CARDNO = 'K1', RC_DATE = CURRENT_DATE, RC_TIME = '%1' "
                               "WHERE RC_ID = %2")
                    .arg(QLatin1String(time))
                    .arg(lastDocument()));
        doc.close();
    }

    // Set in SetUp from the working date; the window's clock and the expected rows both use it.
    QDate today;
    // Time of day reported to the open windows. Noon is the starting point for intervals: a visit
    // stored at 11:50 is ten minutes old.
    QTime clock { 12, 0 };

private:
    // The session's user group and the site number as they stood before SetUp, kept for TearDown.
    int m_group = 0;
    int m_site = 0;
};

// Every column of every row a sales window stores, as it wrote them before its
// rows went through the documents' row writer.
TEST_F(SalesDocFormTest, TheStoredRowsKeepEveryColumn)
{
    TSalesDocForm &doc = form();
    fill(doc);
    // The second line has the same barcode as the first but is posted, edited and posted again.
    // That is why its expected row carries REC_VERSION=2 and a comment while the first line has
    // REC_VERSION=1, and why two lines of one item must stay two rows.
    enterBarcode(doc, QStringLiteral("01234"));
    doc.LinesDataSet().Edit();
    doc.LinesDataSet().FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(QStringLiteral("Σχόλιο"));
    doc.LinesDataSet().Post();
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // The header row comes first, then the lines by id. The marks <today> and <set> stand where
    // the date and time would otherwise change from run to run. The number 000042 follows
    // DS_NUMBER 41, and IP_ID=11 is the seeded price of barcode 01234. A column that is added,
    // lost or formatted differently breaks the comparison.
    const QStringList expected{"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=<today>; RC_TIME=<set>; RC_KIND=43; DS_ID=10; "
                                "RC_NO=000042; ACC_ID=10; RC_OPERATOR=0; RC_STATE=0; RC_VALUE=0.000; RC_DISC=0.000; "
                                "RC_TOTNV1=0.000; RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
                                "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.000; "
                                "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
                                "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; CA_POS=1; PA_ID=0; SD_ID=0; "
                                "RC_BARCODE=R99999999900000001; RC_PTDEB=0.00; RC_PTDEB2=0.00; RC_PTCRED=0.00; "
                                "RC_PTCRED2=0.00; REC_VERSION=1",
                               "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=1; IS_KIND=43; IP_ID=11; IT_BARCODE=01234; "
                                "IS_QUANT=1.000; IS_QUANT2=0.00; IS_QUANT4=0.000; IS_QUANT5=0.000; IS_PRICE=0.0000; "
                                "IS_DISCP=0; IS_DISC=0; IS_NETVALUE=0.000; IS_VALUE=0.00; VAT_DATA=0.000; "
                                "IS_DATE=<today>; IS_TIME=<set>; ACC_ID=10; IS_PFLAG=0; REC_VERSION=1",
                               "ITEMSALE: IS_ID=2; RC_ID=1; IS_POS=1; IS_KIND=43; IP_ID=11; IT_BARCODE=01234; "
                                "IS_QUANT=1.000; IS_QUANT2=0.00; IS_QUANT4=0.000; IS_QUANT5=0.000; IS_PRICE=0.0000; "
                                "IS_DISCP=0; IS_DISC=0; IS_NETVALUE=0.000; IS_VALUE=0.00; VAT_DATA=0.000; "
                                "IS_DATE=<today>; IS_TIME=<set>; ACC_ID=10; IS_COMMENT=Σχόλιο; IS_PFLAG=0; REC_VERSION=2"};
    EXPECT_EQ(LastDocumentRows(today), expected);
}

TEST_F(SalesDocFormTest, TheCardOnTheDocumentAndClearingItZeroesThePointsColumns)
{
    TSalesDocForm &doc = form();
    // The document must be a new one before any field is touched, otherwise the checks on its
    // defaults mean nothing.
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << texts().join(u'|').toStdString();
    EXPECT_EQ(header(doc, "DS_ID").AsInteger(), 10) << "SALES_DOCSERIES";
    // The card panel starts hidden; the test follows it through being shown by a card and hidden
    // again when the card goes.
    EXPECT_FALSE(NamedChild<QWidget>(doc, QStringLiteral("PanCard"))->isVisible());

    header(doc, "CD_CODE").SetText(QStringLiteral("K1"));
    EXPECT_EQ(header(doc, "RC_CARDNO").AsString(), QStringLiteral("K1"));
    EXPECT_EQ(header(doc, "CD_NAME").AsString(), QStringLiteral("Μέλος Ένα"));
    // No document of the card is stored yet, so there is no earlier visit to measure an interval
    // from and the visit counts.
    EXPECT_EQ(header(doc, "RC_CARDCNT").AsString(), QStringLiteral("T")) << "the first visit of the day";
    EXPECT_EQ(doc.Loyalty().CardCode, QStringLiteral("K1"));
    EXPECT_TRUE(NamedChild<QWidget>(doc, QStringLiteral("PanCard"))->isVisible());

    // The points are first set to 7 so that the zeros checked below must have been written when
    // the card was cleared, rather than being values that were there from the start.
    for (const char *points : { "RC_PTDEB", "RC_PTDEB2", "RC_PTCRED", "RC_PTCRED2" })
        header(doc, points).SetAsFloat(7);
    header(doc, "CD_CODE").SetText(QString());
    EXPECT_TRUE(header(doc, "RC_CARDNO").IsNull());
    EXPECT_TRUE(header(doc, "RC_CARDCNT").IsNull());
    // Clearing the card treats two groups of columns differently: the card's own fields become
    // null, while the four points columns must hold a real 0. AsFloat alone could not tell the two
    // apart, hence the separate IsNull check.
    for (const char *points : { "RC_PTDEB", "RC_PTDEB2", "RC_PTCRED", "RC_PTCRED2" }) {
        EXPECT_FALSE(header(doc, points).IsNull()) << points;
        EXPECT_EQ(header(doc, points).AsFloat(), 0) << points;
    }
    EXPECT_FALSE(NamedChild<QWidget>(doc, QStringLiteral("PanCard"))->isVisible());
    EXPECT_TRUE(doc.Loyalty().CardCode.isEmpty());

    // An inactive card is not found and the field keeps what it had.
    EXPECT_THROW(header(doc, "CD_CODE").SetText(QStringLiteral("K9")), std::exception);
    // The card had been cleared just above, so the value the field keeps is null. Had the refused
    // code been stored in part, K9 would show here.
    EXPECT_TRUE(header(doc, "RC_CARDNO").IsNull());
}

TEST_F(SalesDocFormTest, AVisitCountsOnceTheIntervalHasPassed)
{
    // With the setting at 1 the window works with a threshold of 16.66. The stored visit at 11:50
    // is 10 minutes old at noon, under the threshold, and 17 minutes old at 12:07, just over it.
    SetAppInfoInt(QStringLiteral("LOYALTYCARDS_TIMERANGE"), 1);
    storedVisit("11:50:00");

    TSalesDocForm &soon = form();
    EXPECT_DOUBLE_EQ(soon.VisitThresholdValue(), 16.66);
    header(soon, "CD_CODE").SetText(QStringLiteral("K1"));
    EXPECT_EQ(header(soon, "RC_CARDCNT").AsString(), QStringLiteral("F"))
        << "10 minutes after the last document";

    // Only the clock moves; the window stays open. The card is taken off and typed again so that
    // the visit is judged anew at the later time.
    clock = QTime(12, 7);
    header(soon, "CD_CODE").SetText(QString());
    header(soon, "CD_CODE").SetText(QStringLiteral("K1"));
    EXPECT_EQ(header(soon, "RC_CARDCNT").AsString(), QStringLiteral("T")) << "17 minutes after";

    // The customer and line are entered after the card, which also shows that filling the rest of
    // the document leaves the card's fields alone.
    fill(soon);
    ASSERT_TRUE(soon.SaveRecord()) << soon.LastRefusal().toStdString();
    // Both columns are joined in one value: in SQL a null on either side makes the whole result
    // null, so K1T proves that the card and the flag were both stored.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_CARDNO || RC_CARDCNT FROM RECEIPT WHERE RC_ID = %1")
                            .arg(lastDocument()))
                  .toString(),
        QStringLiteral("K1T"));
}

TEST_F(SalesDocFormTest, TwoBirthdaysTodayAskForTheGift)
{
    // Two of the three dates fall on today's day and month, 40 and 8 years back, and the third is
    // one day later. The count in the question must therefore be 2, with the near miss left out.
    execute(QStringLiteral("UPDATE CARD SET CD_BIRTHDATE = '%1', CD_BIRTHDATE2 = '%2', CD_BIRTHDATE3 = '%3' "
                           "WHERE CD_CODE = 'K1'")
                .arg(today.addYears(-40).toString(Qt::ISODate), today.addYears(-8).toString(Qt::ISODate),
                    today.addYears(-8).addDays(1).toString(Qt::ISODate)));
    // An interactive window is needed here, because the gift is decided by the user's answer.
    TSalesDocForm &doc = started();
    answers = { mrYes };
    header(doc, "CD_CODE").SetText(QStringLiteral("K1"));
    // Asserted rather than expected, because the lines below index the first question and need it
    // to exist.
    ASSERT_EQ(answers.Asked.size(), 1) << texts().join(u'|').toStdString();
    EXPECT_EQ(answers.Asked[0].text,
        QStringLiteral("Υπάρχουν 2 μέλη στην οικογένια που έχουν γενέθλια σήμερα. \r\n"
                       "Να δωθεί η παροχή στην τρέχουσα απόδειξη;"));
    EXPECT_EQ(answers.Asked[0].defaultButton, mrYes);
    EXPECT_TRUE(doc.Loyalty().BirthdayGift);
    // The bold card name is the visible sign of the granted gift, so it is checked together with
    // the flag.
    EXPECT_TRUE(NamedChild<TDBEdit>(doc, QStringLiteral("EdCardName"))->font().bold());

    // The second round answers No. Clearing the card must first take the bold away, and the same
    // card typed again must ask afresh instead of remembering the earlier Yes.
    answers = { mrNo };
    header(doc, "CD_CODE").SetText(QString());
    EXPECT_FALSE(NamedChild<TDBEdit>(doc, QStringLiteral("EdCardName"))->font().bold());
    header(doc, "CD_CODE").SetText(QStringLiteral("K1"));
    EXPECT_FALSE(doc.Loyalty().BirthdayGift);
}

TEST_F(SalesDocFormTest, WeightAndValueBarcodesEnterTheItemWithTheirQuantity)
{
    // Two rules, told apart by prefix. Under prefix 20 the embedded digits are a weight counted in
    // 0.001; under prefix 21 they are a value counted in 0.01. Both rows are in place before the
    // window opens, and the window must then hold both rules.
    execute(
        QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '20', 1, 0.001)"));
    execute(
        QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (2, '21', 2, 0.01)"));
    TSalesDocForm &doc = form();
    ASSERT_EQ(doc.BarcodeRules().size(), 2u);
    header(doc, "ACC_CODE").SetAsString(QStringLiteral("C001"));
    TDataSet &lines = doc.LinesDataSet();
    // Reads the current line, which after enterBarcode is the one just posted.
    const auto line = [&lines](const char *name) { return lines.FieldByName(QLatin1String(name)).Value(); };

    // 2001234015007 splits into prefix 20, item barcode 01234, digits 01500 and a last digit 7.
    // The quantity is 1500 x 0.001 = 1.5, and the last digit takes no part in it.
    enterBarcode(doc, QStringLiteral("2001234015007"));
    EXPECT_EQ(line("IT_BARCODE").toString(), QStringLiteral("01234"));
    EXPECT_EQ(line("IP_ID").toInt(), 11);
    EXPECT_DOUBLE_EQ(line("IS_QUANT").toDouble(), 1.5);

    // The same layout under prefix 21: 01500 x 0.01 is a value of 15.00. Divided by the item's
    // price of 4 it gives a quantity of 3.75, while the price itself stays 4.
    enterBarcode(doc, QStringLiteral("2101234015007"));
    EXPECT_EQ(line("IT_BARCODE").toString(), QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(line("IS_PRICE").toDouble(), 4);
    EXPECT_DOUBLE_EQ(line("IS_QUANT").toDouble(), 15.0 / 4) << "the value 15.00 over the price";

    // One digit shorter than the codes above, so it is not taken apart although it starts with 20.
    // It is found whole as price 12, with the plain quantity of 1.
    enterBarcode(doc, QStringLiteral("200123401500"));
    EXPECT_EQ(line("IT_BARCODE").toString(), QStringLiteral("200123401500")) << "12 digits keep the barcode";
    EXPECT_EQ(line("IP_ID").toInt(), 12);
    EXPECT_DOUBLE_EQ(line("IS_QUANT").toDouble(), 1);

    // The digits 0A500 do not form a number. The item is still recognised from 01234, and the
    // quantity falls back to 1 instead of 0 or a refused line.
    enterBarcode(doc, QStringLiteral("20012340A5007"));
    EXPECT_EQ(line("IT_BARCODE").toString(), QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(line("IS_QUANT").toDouble(), 1) << "a weight that is not a number";

    EXPECT_TRUE(lines.FieldByName(QStringLiteral("HL")).IsNull()) << "no bonus rule has excluded the line";
    // The line must be in edit state before its barcode can be typed over. The refusal leaves the
    // old value in the field, so the Post below stores the line unchanged.
    lines.Edit();
    EXPECT_THROW(lines.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QString()), EAbort);
    EXPECT_EQ(line("IT_BARCODE").toString(), QStringLiteral("01234"))
        << "an empty barcode is refused silently";
    lines.Post();
    // Four barcodes gave four lines; the refused edit neither added nor removed one.
    EXPECT_EQ(lines.RecordCount(), 4);
}

TEST_F(SalesDocFormTest, ASendingSeriesIsToldOnceThatTransmissionIsNotAvailable)
{
    // Sending is switched on with no transmission hook set by this test, so the save has nobody to
    // send to and must say so.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SENDMODE = 3 WHERE DS_ID = 10"));
    TSalesDocForm &doc = started();
    fill(doc);
    ASSERT_TRUE(doc.SaveRecord()) << texts().join(u'|').toStdString();
    // Counted rather than merely looked for, because the notice must not be repeated within one
    // save.
    EXPECT_EQ(texts().count(TransmissionNotAvailableText()), 1) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1) << "the save stands";

    // The series changes while the window stays open, so the second save shows that the mode is
    // taken from the series as it stands for the new document. The earlier questions are cleared
    // first, or the old notice would be found again.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SENDMODE = 4 WHERE DS_ID = 10"));
    answers.Asked.clear();
    fill(doc);
    ASSERT_TRUE(doc.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_FALSE(texts().contains(TransmissionNotAvailableText())) << texts().join(u'|').toStdString();
}

TEST_F(SalesDocFormTest, TheSavedDocumentIsSentThenPrintedThenItsFileUploaded)
{
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SENDMODE = 3 WHERE DS_ID = 10"));
    // Built before any hook is replaced, so that it holds the hooks as they were. The lambdas
    // below capture the local list by reference and must not stay installed after the test ends.
    const TScopedHook<TDocumentTransmission> keep { DocumentTransmission() };
    QStringList calls;
    DocumentTransmission().SendDocumentToMyData = [&](const TTransmissionRequest &request) {
        // Recording the mode as well as the id shows that the series' send mode reaches the
        // request.
        calls << QStringLiteral("mydata %1 mode %2").arg(request.RcId).arg(request.Mode);
        return TMyDataResult {};
    };
    DocumentTransmission().SendDocumentToProvider
        = [&](const QString &, const TTransmissionRequest &request) {
              calls << QStringLiteral("provider %1").arg(request.RcId);
              return TProviderResult { QString(), QString(), QString(), QStringLiteral("accepted") };
          };
    // The file name handed over is part of what is checked: TD000042 is the series code ΤΔ in
    // Latin letters followed by the six-digit number.
    DocumentTransmission().ProviderUploadDocumentFile = [&](const QString &file, int rcId, int) {
        calls << QStringLiteral("upload %1 %2").arg(file).arg(rcId);
    };
    TSalesDocForm &doc = form();
    fill(doc);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    const int rcId = lastDocument();
    // All three steps append to one list, so this comparison fixes their order as well as their
    // arguments: first myDATA, then the provider, last the upload of the file.
    EXPECT_EQ(calls,
        (QStringList { QStringLiteral("mydata %1 mode 3").arg(rcId), QStringLiteral("provider %1").arg(rcId),
            QStringLiteral("upload TD000042 %1").arg(rcId) }));
}

// The send after a save names its sender by the user's id, whatever the user's code
// reads like: a code that is no number, and a numeric code that is another user's id.
TEST_F(SalesDocFormTest, TheSendAfterASaveNamesTheUserById)
{
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SENDMODE = 3 WHERE DS_ID = 10"));
    const TScopedHook<TDocumentTransmission> keep { DocumentTransmission() };
    // A copy, not a reference: the loop overwrites the session's user, and the last line of the
    // test puts this copy back.
    const TLoginSession session = CurrentLoginSession();
    QList<int> senders;
    DocumentTransmission().SendDocumentToMyData = [&](const TTransmissionRequest &request) {
        senders << request.UserId;
        return TMyDataResult {};
    };
    DocumentTransmission().SendDocumentToProvider = [&](const QString &, const TTransmissionRequest &request) {
        senders << request.UserId;
        return TProviderResult {};
    };
    // The two codes expose different mistakes. Read as a number, ΜΑΡ would give 0 and 7 would name
    // another user; the id is 5 in both rounds, so any use of the code shows up.
    for (const char *code : { "ΜΑΡ", "7" }) {
        SCOPED_TRACE(code);
        CurrentLoginSession().UserId = 5;
        CurrentLoginSession().UserCode = QString::fromUtf8(code);
        senders.clear();
        // The window is opened after the session has been changed, so it works under the user of
        // this round.
        TSalesDocForm &doc = form();
        fill(doc);
        ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
        // Two entries, one from each hook, so both requests must carry the user's id.
        EXPECT_EQ(senders, (QList<int> { 5, 5 }));
    }
    CurrentLoginSession() = session;
}

// A retail credit goes to the platform without a counterpart: saving one for a
// customer without an address warns of nothing that would keep it back, and it is sent.
TEST_F(SalesDocFormTest, ARetailCreditIsSentWithoutWarningThatItWillNotBe)
{
    // Kind, invoice code and send mode change together, before the window opens: the document must
    // be of a type that goes out without a counterpart and on a series that sends.
    execute(QStringLiteral("UPDATE DOCSERIES SET DK_ID = 47, INV_CODE = '11.4', DS_SENDMODE = 3 WHERE DS_ID = 10"));
    const TScopedHook<TDocumentTransmission> keep { DocumentTransmission() };
    int sent = 0;
    DocumentTransmission().SendDocumentToMyData = [&](const TTransmissionRequest &) {
        ++sent;
        return TMyDataResult {};
    };
    // Interactive, because the point is which warnings the user gets to see.
    TSalesDocForm &doc = started();
    fill(doc);
    ASSERT_TRUE(doc.SaveRecord()) << texts().join(u'|').toStdString();
    // The common opening of the warnings about the counterpart. Filtering by it leaves out the
    // question about saving and other messages.
    const QString party = QStringLiteral("Προσοχή! Ο συναλλασσόμενος ");
    EXPECT_EQ(texts().filter(party), QStringList()) << texts().join(u'|').toStdString();
    EXPECT_EQ(sent, 1);

    // An invoice of the same customer is warned about, as before.
    execute(QStringLiteral("UPDATE DOCSERIES SET DK_ID = 43, INV_CODE = '1.1' WHERE DS_ID = 10"));
    // A second window on the changed series. The messages of the first save are still in the list,
    // but none of them began with this text, so the five found below all belong to the invoice.
    TSalesDocForm &invoice = started();
    fill(invoice);
    ASSERT_TRUE(invoice.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(texts().filter(party).size(), 5) << texts().join(u'|').toStdString();
    // The warnings hold nothing back on this side: the invoice reaches the sending hook too, which
    // makes two sends with the retail credit.
    EXPECT_EQ(sent, 2);
}

TEST_F(SalesDocFormTest, TheLoyaltyRulesAreCalledThroughTheirHooks)
{
    const TScopedHook<TLoyaltyHooks> keep { LoyaltyHooks() };
    QStringList calls;
    // The hooks only write down their calls, so the test sees when the window calls them and not
    // what the real rules compute. The list is captured by reference, which is why the hooks may
    // not outlive the test.
    LoyaltyHooks().RecalcLoyalty = [&](TSalesDocForm &, bool finalRun) {
        calls << (finalRun ? QStringLiteral("recalc final") : QStringLiteral("recalc"));
    };
    LoyaltyHooks().OfferPresents
        = [&](TSalesDocForm &form) { calls << QStringLiteral("offer ") + form.Loyalty().CardCode; };
    // Writes 1 when the header already has its id and 0 when it does not. Presents are stored
    // against that id, so the call has to come after the header is written. Inside the lambda,
    // form is the parameter and hides the fixture's method.
    LoyaltyHooks().StorePresents = [&](TSalesDocForm &form, fb::Transaction &) {
        calls << QStringLiteral("store %1").arg(header(form, "RC_ID").IsNull() ? 0 : 1);
    };
    TSalesDocForm &doc = started();
    fill(doc);
    header(doc, "CD_CODE").SetText(QStringLiteral("K1"));
    // Filling the document and typing the card may call the rules as well; the list is emptied so
    // that only the change of RC_VALUE counts.
    calls.clear();
    header(doc, "RC_VALUE").SetAsFloat(12);
    EXPECT_EQ(calls, QStringList { QStringLiteral("recalc") });
    // While the flag is set, a change of the value must not call the rules. It is lowered again at
    // once, since the save below relies on the normal behaviour.
    doc.RecalcSuspended = true;
    header(doc, "RC_VALUE").SetAsFloat(13);
    doc.RecalcSuspended = false;
    EXPECT_EQ(calls.size(), 1) << "not while the totals are recomputed";

    // The user says Yes to saving: the presents are offered before the document is
    // stored, and recorded in the saving transaction once the header is written.
    calls.clear();
    ASSERT_TRUE(doc.SaveRecord()) << texts().join(u'|').toStdString();
    // The exact list also shows that the save itself calls no recalculation here, only the offer
    // and then the store.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("offer K1"), QStringLiteral("store 1") }));

    // A document driven by code is saved without the question, so no present is offered.
    calls.clear();
    // The list was emptied before this window opened, so the single call expected below also shows
    // that opening and filling a document without a card calls no recalculation. The store hook
    // still runs, card or not.
    TSalesDocForm &unattended = form();
    fill(unattended);
    ASSERT_TRUE(unattended.SaveRecord()) << unattended.LastRefusal().toStdString();
    EXPECT_EQ(calls, QStringList { QStringLiteral("store 1") });
}

TEST_F(SalesDocFormTest, TheInstalledLoyaltyRulesEarnTheCardsPointsOnTheWindow)
{
    // A rule of the day earning 12 points on any document with a card.
    execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SERIALID', 1) "
                           "MATCHING (PRM_NAME)"));
    // The rule starts and ends today, so it is in force on the day of the test. Its BN_DATA of 12
    // is the number of points expected further down.
    execute(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, "
                           "BN_VALUE, BN_DATA, REC_VERSION) VALUES (1, '1', 'Α', CURRENT_DATE, CURRENT_DATE, 1, 2, "
                           "1, 12, 0)"));
    const TScopedHook<TLoyaltyHooks> keep { LoyaltyHooks() };
    // The access function is shared state of its own, next to the hooks, so it has its own keeper.
    const TScopedHook<std::function<TSalesLoyaltyAccess(TSalesDocForm &)>> access { SalesLoyaltyAccess() };
    // Emptied first, so that finding it set after InstallLoyaltyHooks proves that this call
    // installed it and not an earlier one.
    SalesLoyaltyAccess() = nullptr;
    InstallLoyaltyHooks();
    ASSERT_TRUE(SalesLoyaltyAccess());

    TSalesDocForm &doc = form();
    fill(doc);
    header(doc, "CD_CODE").SetText(QStringLiteral("K1"));
    // Setting the value is what makes the window call the installed rules. The document is worth 4
    // and earns 12 points, so the points come from the rule's fixed amount and not from the value.
    header(doc, "RC_VALUE").SetAsFloat(4);
    EXPECT_DOUBLE_EQ(header(doc, "RC_PTDEB").AsFloat(), 12);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    // Reading the committed row shows that the points reach the database and do not stay in the
    // window's field.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_PTDEB FROM RECEIPT WHERE RC_ID = %1").arg(lastDocument())).toDouble(),
              12);
}

TEST_F(SalesDocFormTest, AnotherFinalDocumentWithTheNumberIsADuplicateButTheDocumentItselfIsNot)
{
    TSalesDocForm &doc = form();
    fill(doc);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    const int stored = lastDocument();
    // After a save the same window stands on a new document, which the rest of the test fills with
    // a clashing number.
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert);
    fill(doc);
    // 000042 is the number the first save took from the series, typed here by hand. 000043 is
    // still free, so the answer must change with the number alone.
    header(doc, "RC_NO").SetAsString(QStringLiteral("000042"));
    EXPECT_TRUE(doc.IsDuplicateDocument());
    header(doc, "RC_NO").SetAsString(QStringLiteral("000043"));
    EXPECT_FALSE(doc.IsDuplicateDocument());
    // The unsaved second document is dropped before the window is pointed at the stored one, so no
    // half-entered record stands in the way of the filter.
    doc.Controller()->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);

    // Brings the first document back into the window. The check that follows makes sure it is
    // really the one loaded, since an empty result would pass the duplicate test for the wrong
    // reason.
    doc.Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(stored));
    if (!doc.DocumentFDS->Active())
        doc.DocumentFDS->Open();
    ASSERT_EQ(header(doc, "RC_ID").AsInteger(), stored);
    EXPECT_FALSE(doc.IsDuplicateDocument()) << "the stored document does not find itself";
}

TEST_F(SalesDocFormTest, ALinkedItemFollowsItsMainItemWithTheSameQuantity)
{
    // Item 2 names its companion by barcode: DEP is the barcode of price 31, which belongs to item
    // 3. Item 1 has no link code and serves as the control.
    execute(
        QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_LINKCODE) "
                       "VALUES (2, 'I2', 'Νερό', 'Νερό', 1, CURRENT_DATE, 'DEP')"));
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                           "VALUES (3, 'I3', 'Φιάλη', 'Φιάλη', 1, CURRENT_DATE)"));
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                           "VALUES (21, 2, 'W1', 1, CURRENT_DATE)"));
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                           "VALUES (31, 3, 'DEP', 0.1, CURRENT_DATE)"));
    TSalesDocForm &doc = form();
    fill(doc);
    TDataSet &lines = doc.LinesDataSet();
    // The linked line is added from the event loop. Twenty rounds with a short sleep give queued
    // and slightly delayed work time to run, where a single pass might end too early.
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
    };
    settle();
    EXPECT_EQ(lines.RecordCount(), 1) << "an item without a linked item adds nothing";

    lines.Append();
    lines.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("W1"));
    // The entry form's item steps run once the look-up is done, before the quantity is typed.
    QApplication::processEvents();
    // The quantity is changed after the look-up so that 3 differs from the default of 1; the
    // linked line can then only have got its 3 from the main line.
    lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(3);
    lines.Post();
    // Posting the main line only notes the link code. The linked line itself is added after the
    // next line is begun, so that is what the test does next.
    EXPECT_EQ(doc.PendingLinkCode(), QStringLiteral("DEP"));
    lines.Append();
    settle();
    // The code must be used up once the line is in, otherwise the following line would bring the
    // linked item again.
    EXPECT_TRUE(doc.PendingLinkCode().isEmpty());
    EXPECT_EQ(lines.State(), dsInsert) << "a new empty line follows the linked one";
    // Drops the empty line so that only real lines are counted: the plain item, the main item and
    // its linked item make three.
    lines.Cancel();
    ASSERT_EQ(lines.RecordCount(), 3);
    lines.Last();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("DEP"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("IP_ID")).AsInteger(), 31);
    EXPECT_DOUBLE_EQ(lines.FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), 3);
}

TEST_F(SalesDocFormTest, TheCustomersPriceListGivesItsDiscountOnTheBasePrice)
{
    // The customer's price list 2 holds the same barcode at 3.6 with a discount of 10, which is
    // the base price of 4 less 10%. Both ways of pricing lead to the same amount, so the test
    // compares price and discount separately.
    execute(QStringLiteral("UPDATE ACCOUNT SET ACC_PRICEID = 2 WHERE ACC_ID = 10"));
    execute(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, ACC_PRICEID, "
        "IP_CDISC) VALUES (13, 1, '01234', 3.6, CURRENT_DATE, 2, 10)"));
    // Stores the setting, opens a fresh window under it and returns the price and discount of the
    // first line as text, for example 4 10. Every call works on a new window, so one setting does
    // not leak into the next.
    const auto entered = [this](const char *setting) {
        SetAppInfoValue(QStringLiteral("TIMOKATALOGOS_POSOSTO"), QLatin1String(setting));
        TSalesDocForm &doc = form();
        fill(doc);
        const TDataSet &line = doc.LinesDataSet();
        return QStringLiteral("%1 %2")
            .arg(line.FieldByName(QStringLiteral("PRICE")).AsFloat())
            .arg(line.FieldByName(QStringLiteral("IS_DISCP")).AsFloat());
    };
    EXPECT_EQ(entered("F"), QStringLiteral("3.6 0")) << "the price-list price";
    EXPECT_EQ(entered("T"), QStringLiteral("4 10")) << "the base price with the price list's discount";
    // With the setting still at T, a customer on price list 0 gets the base price and no discount:
    // the discount belongs to the list and not to the setting.
    execute(QStringLiteral("UPDATE ACCOUNT SET ACC_PRICEID = 0 WHERE ACC_ID = 10"));
    EXPECT_EQ(entered("T"), QStringLiteral("4 0")) << "a customer without a price list";
}

TEST_F(SalesDocFormTest, TheCustomersReceiptsOpenFromThePopupMenu)
{
    TSalesDocForm &doc = form();
    fill(doc);
    QAction *income = nullptr;
    // The action is found by its caption, so a changed menu text fails at the assertion below
    // instead of triggering something else.
    for (QAction *action : doc.PopupMenu->actions())
        if (action->text() == QStringLiteral("Εισπράξεις/Προκαταβολές"))
            income = action;
    ASSERT_TRUE(income);
    int docType = 0;
    QString party;
    // The dialogs are taken out, changed in one place and given back whole, so the fixture's clock
    // in Now survives the change.
    TSalesDocForm::TSalesDialogs dialogs = doc.SalesDialogs();
    // Takes the place of showing the window: it notes what the receipts form was opened with and
    // closes it, so the test does not wait for a user. The starting values 0 and empty differ from
    // the expected ones, so a call that never came would fail.
    dialogs.ShowReceipts = [&](TReceiptForm &receipts) {
        docType = receipts.DocType();
        party = receipts.DefaultPartyCode;
        receipts.close();
    };
    doc.SetSalesDialogs(std::move(dialogs));
    income->trigger();
    EXPECT_EQ(docType, 4);
    EXPECT_EQ(party, QStringLiteral("C001"));
}

// The representative of a series with DS_SHOWACC2: typed by code (or by tax number under
// DS_CODETOAFM), refused when unknown, opened by a double-click in the customer window.
TEST_F(SalesDocFormTest, TheRepresentativeIsTypedByCodeAndOpensItsCustomerWindow)
{
    // Has both a code and a tax number, since the series option decides which of the two the entry
    // field works on.
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_VATFLAG) "
                           "VALUES (11, 2, 'R001', 'Αντιπρόσωπος Α', '099999999', 1)"));
    {
        TSalesDocForm &plain = started();
        EXPECT_FALSE(NamedChild<QWidget>(plain, QStringLiteral("PanRepresentative"))->isVisibleTo(&plain)) << "not on a series without the option";
        plain.close();
    }
    // Changed between two windows: the option is read for the window opened next, and the first
    // one has already been closed.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SHOWACC2 = 'T' WHERE DS_ID = 10"));
    TSalesDocForm &doc = started();
    TDBEdit *representativeCode = NamedChild<TDBEdit>(doc, QStringLiteral("AccCode2Edt"));
    ASSERT_TRUE(NamedChild<QWidget>(doc, QStringLiteral("PanRepresentative"))->isVisibleTo(&doc));
    EXPECT_EQ(representativeCode->DataField(), QStringLiteral("DLV_CODE"));
    QStringList opened;
    // Notes the request instead of opening a customer window, and returns true as if one had been
    // opened.
    doc.OpenPartyWindow = [&opened](const QString &className, const QString &where, int rightId) {
        opened << className + u'|' + where + u'|' + QString::number(rightId);
        return true;
    };
    // Sends the event straight to the field, so its effect is there when the call returns and no
    // pause is needed.
    const auto doubleClick = [](QWidget *edit) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), edit->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &click);
    };
    // Nobody is set yet, so the double-click must open nothing; the single entry expected later
    // confirms that this click left no trace.
    doubleClick(representativeCode);
    EXPECT_EQ(opened, QStringList()) << "no representative yet";

    fill(doc);
    TField &code = header(doc, "DLV_CODE");
    code.SetText(QStringLiteral("R001"));
    QApplication::processEvents();
    EXPECT_EQ(header(doc, "ACC2_ID").AsInteger(), 11);
    EXPECT_EQ(header(doc, "DLV_NAME").AsString(), QStringLiteral("Αντιπρόσωπος Α"));
    // The number of messages so far. The unknown code has to add at least one, so the refusal is
    // seen by the user as well as thrown.
    const int shown = int(texts().size());
    EXPECT_ANY_THROW(code.SetText(QStringLiteral("NOSUCH")));
    QApplication::processEvents();
    EXPECT_EQ(header(doc, "ACC2_ID").AsInteger(), 11) << "an unknown code keeps the representative";
    EXPECT_GT(texts().size(), shown);

    // The double-click also works on the description field beside the code. The record is chosen
    // by the id 11 and not by the typed text, so the failed attempt above does not affect it.
    doubleClick(NamedChild<TDBEdit>(doc, QStringLiteral("AccDescEdt")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("TCustomerForm|ACC_ID = 11|20001")});
    // The questions of interest are over, so the save runs unattended and needs no scripted
    // answer.
    doc.SetUnattended(true);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC2_ID FROM RECEIPT WHERE RC_ID = %1").arg(lastDocument())).toInt(), 11);
    doc.close();

    // With this option the same edit box is bound to the tax number field instead of the code,
    // which is read here from its data field without typing anything.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_CODETOAFM = 'T' WHERE DS_ID = 10"));
    TSalesDocForm &byTaxNo = started();
    EXPECT_EQ(NamedChild<TDBEdit>(byTaxNo, QStringLiteral("AccCode2Edt"))->DataField(), QStringLiteral("DLV_AFM"));
}

// The e-invoice warnings about a line's item follow the typed barcode; the line stays.
TEST_F(SalesDocFormTest, ALineOfAnItemTheProviderWillMissIsWarnedAndKept)
{
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    // An item without an ITT_ID is what the warning is about; the null is written out so that the
    // test does not depend on the column's default.
    execute(QStringLiteral("UPDATE ITEM SET ITT_ID = NULL WHERE IT_ID = 1"));
    // One round of the loop: the invoice code given to the series and the messages expected from
    // entering the line.
    struct Case
    {
        const char *invCode;
        QStringList warnings;
    };
    const QString lost = QStringLiteral("\r\nΤο παραστατικό δεν θα διαβιβαστεί.");
    // The same item is entered in both rounds. On a series without an invoice code it passes in
    // silence, while under 1.1 it is warned about, so the warning depends on the series as much as
    // on the item.
    for (const Case &each : {Case{"", {}},
                             Case{"1.1", {QStringLiteral("Προσοχή! Το είδος 01234 δεν έχει ειδικά χαρακτηριστικά.") + lost}}}) {
        SCOPED_TRACE(each.invCode);
        execute(QStringLiteral("UPDATE DOCSERIES SET INV_CODE = '%1' WHERE DS_ID = 10").arg(QLatin1String(each.invCode)));
        TSalesDocForm &doc = started();
        header(doc, "ACC_CODE").SetAsString(QStringLiteral("C001"));
        QApplication::processEvents();
        // Emptied after the customer is in, so that warnings about the customer do not count as
        // warnings about the line.
        answers.Asked.clear();
        enterBarcode(doc, QStringLiteral("01234"));
        EXPECT_EQ(texts(), each.warnings) << texts().join(u'|').toStdString();
        EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IT_ID")).AsInteger(), 1);
        EXPECT_EQ(doc.LinesDataSet().State(), dsBrowse) << "the line is posted";
        // The document was never saved, so the window is set unattended before it is closed.
        doc.SetUnattended(true);
        doc.close();
    }
}

// A document whose returns outweigh the sales of their VAT rate cannot go to the
// tax platform as it stands: the clerk is told in words before the save, which
// goes on.
TEST_F(SalesDocFormTest, ReturnsOutweighingTheirRateAreToldBeforeTheSave)
{
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, '2', 13, 6)"));
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, VEX_CODE, REC_DATE) "
                           "VALUES (2, 'I2', 'Γάλα', 'Γάλα', 2, 0, '1', CURRENT_DATE)"));
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                           "VALUES (21, 2, '05678', 5, CURRENT_DATE)"));
    // Both items get an ITT_ID and a VEX_CODE, so no warning about an item mixes with the one
    // about the totals.
    execute(QStringLiteral("UPDATE ITEM SET ITT_ID = 0, VEX_CODE = '1' WHERE IT_ID = 1"));
    execute(QStringLiteral("UPDATE DOCSERIES SET INV_CODE = '11.1' WHERE DS_ID = 10"));
    TSalesDocForm &doc = started();
    header(doc, "ACC_CODE").SetAsString(QStringLiteral("C001"));
    QApplication::processEvents();
    // At 24% the document sells 10.00, and at 13% it takes back 5.00. The whole is still positive,
    // but the 13% group alone stands at -5.00 net and -0.65 VAT, and that group is what the
    // warning names.
    enterLine(doc, "01234", 1, 10.00);
    enterLine(doc, "05678", -1, 5.00);
    // Drops what was said during entry, so the list below holds the messages of the save alone, in
    // order.
    answers.Asked.clear();
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // Told, and then asked whether to save.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Προσοχή! Οι γραμμές ΦΠΑ 13% του παραστατικού έχουν αρνητικό "
                                                   "σύνολο (καθαρή αξία -5.00, ΦΠΑ -0.65): οι επιστροφές υπερβαίνουν "
                                                   "τις πωλήσεις.\r\nΗ ΑΑΔΕ δεν δέχεται αρνητικά ποσά.\r\nΕκδώστε "
                                                   "τις επιστροφές με πιστωτικό παραστατικό.\r\nΤο παραστατικό δεν "
                                                   "θα διαβιβαστεί."),
                                    QStringLiteral("Να καταχωρηθεί η εγγραφή;")}))
        << texts().join(u'|').toStdString();
    // The stored total of the second rate keeps its minus sign: the warning informs the clerk and
    // changes no amount.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TOTNV2 FROM RECEIPT WHERE RC_ID = %1").arg(lastDocument())).toDouble(),
              -5.0);
    doc.SetUnattended(true);
    doc.close();
}

// A document the tax platform's invoice builder would refuse by its lines (grouped
// by VAT rate and classification) is told before the save by the same rule, though
// every VAT rate of it is above zero: the window saves unwarned only what can be sent.
struct PlatformLinesCase
{
    // Also used as the name of the generated test, so it has to be unique among the cases and made
    // of letters and digits only.
    const char *name;
    // The first line is the same in all cases, one piece of 01234 at 10.00; the second line,
    // described by these three fields, makes the difference. A negative quantity is a return.
    const char *secondBarcode;
    double secondQuantity;
    double secondPrice;
    const char *told; // empty: nothing told
};

// googletest finds this function through the type of its argument and prints the case by name in
// failure messages, instead of dumping the bytes of the struct.
void PrintTo(const PlatformLinesCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from the googletest base class, so only the parameter interface is
// added here. SetUp, the seed rows and the window helpers are inherited unchanged.
class PlatformLinesWarning : public SalesDocFormTest, public ::testing::WithParamInterface<PlatformLinesCase>
{
};

TEST_P(PlatformLinesWarning, WhatTheInvoiceBuilderWouldRefuseIsToldBeforeTheSave)
{
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    // Item 1 is goods (category1_1), item 2 at the same rate a service (category1_3).
    execute(QStringLiteral("UPDATE ITEM SET ITT_ID = 0, CLS_CODE = 'category1_1', CLT_CODE = 'E3_561_001' WHERE IT_ID = 1"));
    // Shares VAT rate 1 with item 1 and differs in classification, so the total of the rate can
    // stay positive while one classification within it goes negative.
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, CLS_CODE, CLT_CODE, "
                           "REC_DATE) VALUES (2, 'I2', 'Επισκευή', 'Επισκευή', 1, 0, 'category1_3', 'E3_561_001', "
                           "CURRENT_DATE)"));
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                           "VALUES (21, 2, '05678', 5, CURRENT_DATE)"));
    execute(QStringLiteral("UPDATE DOCSERIES SET INV_CODE = '11.1' WHERE DS_ID = 10"));
    TSalesDocForm &doc = started();
    header(doc, "ACC_CODE").SetAsString(QStringLiteral("C001"));
    QApplication::processEvents();
    enterLine(doc, "01234", 1, 10.00);
    enterLine(doc, GetParam().secondBarcode, GetParam().secondQuantity, GetParam().secondPrice);
    answers.Asked.clear();
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    QStringList expected;
    // Tests the first character: an empty text means that the question about saving is the only
    // message expected.
    if (*GetParam().told)
        expected << QString::fromUtf8(GetParam().told);
    expected << QStringLiteral("Να καταχωρηθεί η εγγραφή;");
    EXPECT_EQ(texts().join(u'|').toStdString(), expected.join(u'|').toStdString());
    doc.SetUnattended(true);
    doc.close();
}

// Four second lines against the first sale of 10.00 at 24%. A returned service of 5.00 leaves the
// rate at +5.00 but its own category at -5.00, with VAT -1.20, and is told. The same item returned
// whole gives 10 - 10 = 0, so no line remains, and this is told in other words. The same item
// returned at 5.00 leaves +5.00 in its category, and a service sold is positive throughout, so
// neither is told.
INSTANTIATE_TEST_SUITE_P(
    Documents, PlatformLinesWarning,
    ::testing::Values(
        PlatformLinesCase{"AReturnOfAnotherClassificationAtTheSameRate", "05678", -1, 5.00,
                          "Προσοχή! Οι γραμμές ΦΠΑ 24% της κατηγορίας category1_3 έχουν αρνητικό σύνολο (καθαρή αξία "
                          "-5.00, ΦΠΑ -1.20): οι επιστροφές υπερβαίνουν τις πωλήσεις της κατηγορίας.\r\nΗ ΑΑΔΕ δεν "
                          "δέχεται αρνητικά ποσά.\r\nΕκδώστε τις επιστροφές με πιστωτικό παραστατικό.\r\nΤο "
                          "παραστατικό δεν θα διαβιβαστεί."},
        PlatformLinesCase{"ASaleTakenBackWhole", "01234", -1, 10.00,
                          "Προσοχή! Οι πωλήσεις και οι επιστροφές του παραστατικού αλληλοαναιρούνται: δεν μένει καμία "
                          "γραμμή για την ΑΑΔΕ, που δεν δέχεται παραστατικό χωρίς γραμμές.\r\nΤο παραστατικό δεν "
                          "θα διαβιβαστεί."},
        PlatformLinesCase{"AReturnOfTheSameClassification", "01234", -1, 5.00, ""},
        PlatformLinesCase{"AServiceSold", "05678", 1, 5.00, ""}),
    [](const ::testing::TestParamInfo<PlatformLinesCase> &info) { return std::string(info.param.name); });

// A new shop has no suggested series in its sales parameters: the window opens
// without one, and the series the user picks from its list gives the document its
// kind and number, so that the sale is saved.
TEST_F(SalesDocFormTest, WithNoSuggestedSeriesTheSeriesPickedInTheWindowSavesTheSale)
{
    // Overrides the series suggested by SetUp; it must be in place before the window opens and
    // begins its document.
    SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), -1);
    TSalesDocForm &doc = started();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    EXPECT_TRUE(header(doc, "DS_ID").IsNull());
    // The series is picked by keyboard as a user would do it: the box needs the focus, and one
    // press of Down chooses the first series in the list, here the only one seeded.
    doc.SeriesBox->setFocus();
    QTest::keyClick(doc.SeriesBox, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(header(doc, "DS_ID").AsInteger(), 10);
    // The document's kind comes from the picked series' DK_ID of 43. It was not known at opening,
    // so it must be filled in at the moment of picking.
    EXPECT_EQ(header(doc, "RC_KIND").AsInteger(), 43);
    fill(doc);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // No filter is needed, since this is the only document stored by the test. Kind, series and
    // number are joined into one value, so a null in any of the three would spoil the whole
    // result.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_KIND || '/' || DS_ID || '/' || RC_NO FROM RECEIPT")).toString(),
              QStringLiteral("43/10/000042"));
}

} // namespace
