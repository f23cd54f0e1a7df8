/*
 * Checks the read-only side of the account windows: the totals grids and charts, the period
 * statement, the mail menu and the list of production documents. Rows are seeded with SQL first,
 * then a window is opened, an account browsed and the page concerned brought to the front, since
 * the checks read what that page has loaded. Dialogs are caught by replacing the window's
 * ExecDialog with a lambda that inspects them instead of running them. The product list tests add
 * documents on top of the same fiscal year, and some of them use the list form directly without an
 * account window.
 */
#include "party_fixture.h"

#include <items/forms/AccountFinPreview.h>
#include <items/forms/AccountTotalsCharts.h>
#include <items/forms/CustomerForm.h>
#include <items/forms/ProductList.h>
#include <items/forms/SupplierForm.h>

#include <framework/output/MailFrm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/settings/MainState.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Customers 101 and 102 in a fiscal year around the working date with twelve
// monthly and four periodic periods.
class PartyViewsTest : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        if (HasFatalFailure())
            return;
        // The fiscal year follows the working date, so expected dates have to be built from this
        // value and never from a fixed year.
        year = GetWorkingDate().date().year();
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (77, '%1', '%1', '%1-01-01', '%1-12-31')")
                 .arg(year));
        // Months are period type 1 with the ids 7701 to 7712. The last day is the first of the
        // next month less one day, which also gets February right in leap years.
        for (int month = 1; month <= 12; ++month)
            exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                                "VALUES (%1, 77, 1, %2, 'Μήνας %2', '%3', '%4')")
                     .arg(7700 + month)
                     .arg(month)
                     .arg(QDate(year, month, 1).toString(Qt::ISODate),
                          QDate(year, month, 1).addMonths(1).addDays(-1).toString(Qt::ISODate)));
        // Quarters are period type 2 with the ids 7721 to 7724. Quarter 2 starts in month 2 * 3 -
        // 2 = 4 and ends three months later less a day, on 30 June.
        for (int quarter = 1; quarter <= 4; ++quarter)
            exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                                "VALUES (%1, 77, 2, %2, 'Τρίμηνο %2', '%3', '%4')")
                     .arg(7720 + quarter)
                     .arg(quarter)
                     .arg(QDate(year, quarter * 3 - 2, 1).toString(Qt::ISODate),
                          QDate(year, quarter * 3 - 2, 1).addMonths(3).addDays(-1).toString(Qt::ISODate)));
        addAccount(101, 2, QStringLiteral("Π101"));
        addAccount(102, 2, QStringLiteral("Π102"));
    }

    // The debit is written twice, to ATL_V1 and ATL_TZR, through the repeated %4. Nothing is added
    // up here: a quarter needs a row of its own besides those of its months.
    void addTotal(int accId, int type, int fpId, double debit, double credit)
    {
        exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) "
                            "VALUES (%1, %2, %3, %4, %5, %4)")
                 .arg(accId)
                 .arg(type)
                 .arg(fpId)
                 .arg(debit)
                 .arg(credit));
    }

    void showPage(QWidget *page)
    {
        // Events are processed before returning, so work the page change has queued is done when
        // the caller reads the page.
        form->MainPgCtrl->setCurrentWidget(page);
        QApplication::processEvents();
    }

    int year = 0;
};

TEST_F(PartyViewsTest, TheChartsHoldThePeriodFiguresOfTheCurrentAccount)
{
    // Months 1 and 3 get figures and month 2 gets none of this type, which leaves a gap to check.
    // The quarter's row is 100 + 30.5 = 130.5, matching its months.
    addTotal(101, 1, 7701, 100, 40);
    addTotal(101, 1, 7703, 30.5, 0);
    addTotal(101, 2, 7702, 999, 999); // another kind of total
    addTotal(102, 1, 7701, 7, 8);
    addTotal(101, 1, 7721, 130.5, 40);
    open(new TCustomerForm, 1);
    browse(101);
    showPage(form->TabMonthly);

    TAccountTotalsCharts &monthly = *form->Totals1Charts;
    EXPECT_EQ(monthly.TotalsMDS->objectName(), QStringLiteral("Totals1MDS"));
    // Twelve rows are expected although only two months have totals: the periods decide the rows,
    // not the totals.
    ASSERT_EQ(monthly.TotalsMDS->RecordCount(), 12);
    EXPECT_EQ(monthly.LineName(TAccountTotalsCharts::lnDebit), QStringLiteral("Χρέωση"));
    EXPECT_EQ(monthly.LineName(TAccountTotalsCharts::lnCredit), QStringLiteral("Πίστωση"));
    const QStringList months = monthly.PeriodLabels();
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first(), QStringLiteral("Μήνας 1"));
    EXPECT_EQ(months.last(), QStringLiteral("Μήνας 12"));
    const QList<QPointF> debit = monthly.LinePoints(TAccountTotalsCharts::lnDebit);
    const QList<QPointF> credit = monthly.LinePoints(TAccountTotalsCharts::lnCredit);
    ASSERT_EQ(debit.size(), 12);
    ASSERT_EQ(credit.size(), 12);
    EXPECT_EQ(debit.at(0), QPointF(0, 100));
    EXPECT_EQ(credit.at(0), QPointF(0, 40));
    // A month without totals is drawn as zero so that the line has a point there, while the
    // dataset keeps the value null and the grid cell blank. The 999 of the other total type must
    // not turn up here.
    EXPECT_EQ(debit.at(1), QPointF(1, 0));
    EXPECT_EQ(debit.at(2), QPointF(2, 30.5));
    EXPECT_EQ(credit.at(2), QPointF(2, 0));
    monthly.TotalsMDS->First();
    EXPECT_EQ(monthly.TotalsMDS->FieldByName(QStringLiteral("FP_NO")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(monthly.TotalsMDS->FieldByName(QStringLiteral("ATL_V1")).AsFloat(), 100);
    monthly.TotalsMDS->Next();
    EXPECT_TRUE(monthly.TotalsMDS->FieldByName(QStringLiteral("ATL_V1")).Value().isNull());
    EXPECT_EQ(monthly.TotalsMDS->FieldByName(QStringLiteral("ATL_V1")).DisplayText(), QString());

    showPage(form->TabPeriodic);
    TAccountTotalsCharts &periodic = *form->Totals2Charts;
    // Quarters are labelled with the bare period number, unlike the months, which show their
    // names.
    EXPECT_EQ(periodic.PeriodLabels(), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                    QStringLiteral("4")}));
    EXPECT_EQ(periodic.LinePoints(TAccountTotalsCharts::lnDebit).value(0), QPointF(0, 130.5));

    // The same chart object must reload for the new account. Its first point becomes 7, and the
    // 30.5 of account 101 in the third month must be gone.
    browse(102);
    showPage(form->TabMonthly);
    EXPECT_EQ(monthly.LinePoints(TAccountTotalsCharts::lnDebit).value(0), QPointF(0, 7));
    EXPECT_EQ(monthly.LinePoints(TAccountTotalsCharts::lnDebit).value(2), QPointF(2, 0));
}

TEST_F(PartyViewsTest, ADoubleClickOnATotalsRowOpensThatPeriodsStatement)
{
    addTotal(101, 1, 7703, 30.5, 0);
    open(new TCustomerForm, 1);
    browse(101);
    struct Opened
    {
        int accId, fpType, fpNo;
    };
    QList<Opened> opened;
    form->ExecDialog = [&](QDialog &dialog) {
        auto *preview = qobject_cast<TFinAccPreviewForm *>(&dialog);
        // A failed ASSERT leaves only the lambda, not the test. The size check after the loop
        // catches that case, because nothing was appended.
        ASSERT_NE(preview, nullptr);
        opened.append({preview->AccId, preview->FpType, preview->FpNo});
    };
    for (TAccountTotalsCharts *charts : {form->Totals1Charts, form->Totals2Charts}) {
        showPage(charts->parentWidget());
        charts->TotalsMDS->First();
        // Two rows on from the first is period number 3 on both pages. The third quarter has no
        // totals at all, yet its row must still open a statement.
        charts->TotalsMDS->MoveBy(2);
        // Emits the grid's signal directly, so no mouse position has to be worked out offscreen.
        charts->Grid->doubleClicked(charts->Grid->currentIndex());
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).accId, 101);
    EXPECT_EQ(opened.at(0).fpType, 1);
    EXPECT_EQ(opened.at(0).fpNo, 3);
    EXPECT_EQ(opened.at(1).fpType, 2);
    EXPECT_EQ(opened.at(1).fpNo, 3);
}

TEST_F(PartyViewsTest, TheCheckBoxSwitchesBetweenGridAndChart)
{
    open(new TCustomerForm, 1);
    browse(101);
    for (TAccountTotalsCharts *charts : {form->Totals1Charts, form->Totals2Charts}) {
        // isVisible is true only when the parents are shown as well, so the page must be in front
        // before the panels are checked.
        showPage(charts->parentWidget());
        EXPECT_EQ(charts->ChartChkBox->text(), QStringLiteral("Γραφική Ανάλυση  "));
        EXPECT_TRUE(charts->GridPanel->isVisible());
        EXPECT_FALSE(charts->ChartPanel->isVisible());
        charts->ChartChkBox->setChecked(true);
        EXPECT_FALSE(charts->GridPanel->isVisible());
        EXPECT_TRUE(charts->ChartPanel->isVisible());
        charts->ChartChkBox->setChecked(false);
        EXPECT_TRUE(charts->GridPanel->isVisible());
        EXPECT_FALSE(charts->ChartPanel->isVisible());
    }
}

TEST_F(PartyViewsTest, TheMailMenuOpensTheMailWindowForTheAccount)
{
    struct Row
    {
        TAccountForm *window;
        int accId;
        const char *code;
        int type;
    };
    addAccount(201, 1, QStringLiteral("Σ201"));
    // Both windows are created with the list, before the first pass. The call to open takes them
    // over one by one and deletes the customer window when the supplier's turn comes, so a row's
    // window must not be used after its own pass.
    for (const Row &row : {Row{new TCustomerForm, 101, "Π101", 2}, Row{new TSupplierForm, 201, "Σ201", 1}}) {
        SCOPED_TRACE(row.code);
        open(row.window, 1);
        browse(row.accId);
        QStringList opened;
        // Starts at a value no account here has as its type, so a dialog that was never opened
        // fails the comparison.
        int type = -1;
        bool modal = false;
        form->ExecDialog = [&](QDialog &dialog) {
            auto *mail = qobject_cast<TMailForm *>(&dialog);
            ASSERT_NE(mail, nullptr);
            opened.append(mail->InitialAccountCode);
            type = mail->AccountType;
            // Records that the mail window was given the account window as its parent.
            modal = mail->parentWidget() == form.data();
        };
        EXPECT_TRUE(form->MenuSendEmail->isVisible());
        EXPECT_EQ(form->MenuSendEmail->text(), QStringLiteral("Αποστολή Email"));
        EXPECT_FALSE(form->MenuSkypeCall->isVisible());
        form->MenuSendEmail->trigger();
        // Comparing the whole list also proves that the menu opened the window exactly once.
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(row.code)});
        EXPECT_EQ(type, row.type);
        EXPECT_TRUE(modal);
    }
}

// Production documents (kind 180) and one other kind, in series of their own.
class PartyProductListTest : public PartyViewsTest
{
protected:
    void SetUp() override
    {
        PartyViewsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The kinds may already exist in the schema, so they are updated or inserted by key.
        // Either way the tests find the description and type given here.
        exec(QStringLiteral("UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (180, 'Παραγωγή', 9) MATCHING (DK_ID)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (22, 'Τιμολόγιο Αγοράς', 1) MATCHING (DK_ID)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (880, 'ΠΡ', 'Δελτίο Παραγωγής', 180)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (881, 'ΤΑ', 'Τιμολόγιο', 22)"));
        // Account 300 fills ACC_ID of the documents, and the customer goes into ACC3_ID. A list
        // that searched by ACC_ID would find nothing for a customer.
        addAccount(300, 6, QStringLiteral("ΚΑΤ"));
    }

    void addDocument(int id, int kind, int series, const QDate &date, int customer)
    {
        // The id serves as the document number too, because %1 appears twice. Document 2 of series
        // ΠΡ is therefore expected to read "ΠΡ2".
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, ACC3_ID, "
                            "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 2, '%2', CURRENT_TIME, %3, %4, '%1', "
                            "300, %5, 0, 1, 'F', 0)")
                 .arg(id)
                 .arg(date.toString(Qt::ISODate))
                 .arg(kind)
                 .arg(series)
                 .arg(customer));
    }

    QDate day(int month, int dayOfMonth) const { return QDate(year, month, dayOfMonth); }
};

TEST_F(PartyProductListTest, TheListHoldsTheCustomersProductionDocumentsOfTheRange)
{
    // Documents 1 and 2 are inserted against their date order, so sorting by id instead of date
    // would show.
    addDocument(1, 180, 880, day(3, 10), 101);
    addDocument(2, 180, 880, day(2, 5), 101);
    addDocument(3, 180, 880, day(2, 20), 102); // another customer
    addDocument(4, 22, 881, day(2, 25), 101);  // not a production document
    addDocument(5, 180, 880, day(6, 1), 101);  // after the range
    addDocument(6, 180, 880, day(1, 31), 101); // before the range
    addDocument(7, 180, 880, day(4, 30), 101); // on the last day

    open(new TCustomerForm, 1);
    browse(101);
    showPage(form->TabStatement);
    EXPECT_TRUE(form->DocListBtn->isVisible());
    // Both ends of the range count: document 7, dated on the last day, must be listed, while
    // document 6, one day before the first, must not.
    form->StatementDate1->setDate(day(2, 1));
    form->StatementDate2->setDate(day(4, 30));
    struct Line
    {
        int number;
        QDate date;
        QString doc;
        int id;
    };
    QList<Line> lines;
    // The dialog is read inside the lambda only. Afterwards this pointer is just compared with
    // null, as the dialog need not exist any more.
    TProductListForm *seen = nullptr;
    form->ExecDialog = [&](QDialog &dialog) {
        seen = qobject_cast<TProductListForm *>(&dialog);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->ACCID, 101);
        EXPECT_EQ(seen->RCDATE1, day(2, 1));
        EXPECT_EQ(seen->RCDATE2, day(4, 30));
        TdxMemData &list = *seen->ProductMDS;
        for (list.First(); !list.Eof(); list.Next()) {
            lines.append({list.FieldByName(QStringLiteral("AA")).AsInteger(), list.FieldByName(QStringLiteral("RC_DATE")).AsDate(),
                          list.FieldByName(QStringLiteral("DOC")).AsString(), list.FieldByName(QStringLiteral("DocId")).AsInteger()});
            EXPECT_EQ(list.FieldByName(QStringLiteral("DocKind")).AsInteger(), 180);
            EXPECT_EQ(list.FieldByName(QStringLiteral("DocPos")).AsInteger(), 2);
            EXPECT_EQ(list.FieldByName(QStringLiteral("DS_DESC")).AsString(), QStringLiteral("Δελτίο Παραγωγής"));
            EXPECT_EQ(list.FieldByName(QStringLiteral("ACC_CODE")).AsString(), QStringLiteral("ΚΑΤ"));
        }
    };
    form->DocListBtn->click();
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).number, 1);
    EXPECT_EQ(lines.at(0).id, 2);
    EXPECT_EQ(lines.at(0).date, day(2, 5));
    EXPECT_EQ(lines.at(0).doc, QStringLiteral("ΠΡ2"));
    EXPECT_EQ(lines.at(1).number, 2);
    EXPECT_EQ(lines.at(1).id, 1);
    EXPECT_EQ(lines.at(2).number, 3);
    EXPECT_EQ(lines.at(2).id, 7);
}

TEST_F(PartyProductListTest, ACustomerWithoutProductionDocumentsGetsAnEmptyList)
{
    addDocument(1, 180, 880, day(3, 10), 101);
    // The form is filled without an account window, so the customer and both dates must be set
    // before FillList.
    TProductListForm list;
    list.ACCID = 102;
    list.RCDATE1 = day(1, 1);
    list.RCDATE2 = day(12, 31);
    list.FillList();
    EXPECT_EQ(list.ProductMDS->RecordCount(), 0);
    // With no current line there is nothing to open: the call returns false and, unlike the case
    // of the missing window, shows no message.
    EXPECT_FALSE(list.OpenDocument());
    EXPECT_TRUE(answers.Asked.isEmpty());
}

TEST_F(PartyProductListTest, OpeningADocumentWithoutTheProductionWindowTellsTheUser)
{
    // The message depends on this form not being registered. Once it is, OpenDocument would take
    // another path, so the test stops here instead of failing on the text.
    ASSERT_FALSE(FormRegistry().IsRegistered(QStringLiteral("TProductionDocForm")));
    addDocument(1, 180, 880, day(3, 10), 101);
    TProductListForm list;
    list.ACCID = 101;
    list.RCDATE1 = day(1, 1);
    list.RCDATE2 = day(12, 31);
    list.FillList();
    ASSERT_EQ(list.ProductMDS->RecordCount(), 1);
    EXPECT_FALSE(list.OpenDocument());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση")});
}

TEST_F(PartyProductListTest, OnlyTheCustomerWindowOffersTheOtherDocuments)
{
    open(new TSupplierForm, 1);
    // Asks isHidden rather than isVisible because the statement page is not in front. On a page
    // behind another, isVisible is false even for a button that is offered, and the two windows
    // would look alike.
    EXPECT_TRUE(form->DocListBtn->isHidden());
    open(new TCustomerForm, 1);
    EXPECT_FALSE(form->DocListBtn->isHidden());
}

} // namespace
