// Every payment grid typed into through one table of cases, as a clerk types: keys 30 ms
// apart through the event loop, clicks between them, rows deleted, Escape, a save the
// window refuses. The payment rows stored afterwards and the total the window showed
// are compared with what was typed. The grids: the lines of "Αποδείξεις Είσπραξης" and
// "Αποδείξεις Πληρωμής", and a sales document's payment analysis.
#include <testsupport/docforms/documentdialogs.h>
#include <testsupport/docforms/gridscript.h>
#include <testsupport/docforms/paymentwindowtyping.h>

#include <documents/forms/DocPay.h>
#include <documents/forms/ReceiptForm.h>
#include <documents/forms/DocumentForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>

#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One payment grid: the window it lies in, the party, and two rows as typed (amount and
// the pay mode's code).
struct TPaymentGrid
{
    const char *Name;
    enum { Receipts, Payments, Analysis } Window;
    const char *Party;
    const char *Amount1, *Mode1, *Amount2, *Mode2;
};

void PrintTo(const TPaymentGrid &grid, std::ostream *out)
{
    *out << grid.Name;
}

const TPaymentGrid PaymentGrids[] = {
    { "Receipts", TPaymentGrid::Receipts, "C001", "15", "1", "4", "44" },
    { "Payments", TPaymentGrid::Payments, "S001", "50", "21", "7", "29" },
    { "Analysis", TPaymentGrid::Analysis, "C001", "9", "1", "3", "44" },
};

// One way of typing. Script in keys: {R1} and {R2} type a row (amount, Sep, code, Sep),
// {A1} {M1} {A2} {M2} the amounts and codes alone, {@r.FIELD} clicks row r's cell of FIELD
// (L: the last row), {Del} deletes the current row through the grid's menu. PartyLate: the
// party is typed only after a first save, which the window refuses for want of it.
// Expected: the stored rows in order, 1 and 2 the typed rows, X the first row with the
// second amount.
struct TPaymentCase
{
    const char *Name;
    const char *Script;
    const char *Sep;
    bool PartyLate;
    const char *Expected;
};

void PrintTo(const TPaymentCase &c, std::ostream *out)
{
    *out << c.Name;
}

const TPaymentCase PaymentCases[] = {
    { "EnterWalksAndDownStartsTheNextRow", "{R1}{Down}{R2}", "{Enter}", false, "1 2" },
    { "TabWalksAndDownStartsTheNextRow", "{R1}{Down}{R2}", "{Tab}", false, "1 2" },
    { "AClickBetweenKeysMovesTheCursorThere", "{A1}{@L.PM_CODE}{M1}{Enter}{Down}{A2}{@L.PM_CODE}{M2}{Enter}", "{Enter}",
        false, "1 2" },
    { "AClickOnAStoredRowEditsThatRow", "{R1}{@0.PT_CURRVALUE}{A2}{Enter}", "{Enter}", false, "X" },
    // Insert is the payment window's own key (the document saved, the next one started); the
    // analysis takes it as no key of its own. Either way the row typed is stored once.
    { "InsertKeepsTheRowTyped", "{R1}{Ins}", "{Enter}", false, "1" },
    { "DeleteDeletesThatRowOnly", "{R1}{Down}{R2}{@0.PT_CURRVALUE}{Del}", "{Enter}", false, "2" },
    { "EscapeDropsARowBeingTyped", "{R1}{Down}{A2}{Enter}{Esc}", "{Enter}", false, "1" },
    { "EscapePutsAnEditedRowBack", "{R1}{@0.PT_CURRVALUE}{A2}{Enter}{Esc}", "{Enter}", false, "1" },
    { "EscapeAfterARowIsTypedKeepsIt", "{R1}{Esc}", "{Tab}", false, "1" },
    { "TheCellTypedLastIsTakenByTheSave", "{R1}{Down}{A2}{Enter}{M2}", "{Enter}", false, "1 2" },
    { "ARefusedSaveKeepsTheRowsTyped", "{R1}", "{Enter}", true, "1" },
};

std::string CaseName(const testing::TestParamInfo<std::tuple<TPaymentGrid, TPaymentCase>> &info)
{
    return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
}

class PaymentGridTyping : public PaymentWindowTest,
                          public testing::WithParamInterface<std::tuple<TPaymentGrid, TPaymentCase>>
{
protected:
    static constexpr int SalesSeries = 905;

    void SetUp() override
    {
        PaymentWindowTest::SetUp();
        // A second mode on each side, of a kind with no card or cheque data.
        execute(QStringLiteral("INSERT INTO PAYKIND (PK_ID, PK_DESC, PK_TYPE, PK_AC_DF, PK_AC_CF, PK_CASH_F, PK_CC_F, "
                               "PK_CHK_F) VALUES (29, 'Πληρωμή Λοιπά', 1, 1, 0, 0, 0, 0)"));
        execute(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (29, 29, 'Λοιπά', 1, 29)"));
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (44, 44, 'Κουπόνια', 1, 44)"));
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (%1, 'ΤΔ', 'Τιμολόγιο', 43, 1, 'T', 0, 4, 4, 0)")
                    .arg(SalesSeries));
        SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), SalesSeries);
        DataMod->IBTransaction.commitRetaining();
    }

    // The keys of c's script for grid, with the rows and values put in.
    static QString Script(const TPaymentGrid &grid, const TPaymentCase &c)
    {
        const QString sep = QString::fromUtf8(c.Sep);
        const auto row = [&sep](const char *amount, const char *mode) -> QString {
            return QLatin1String(amount) + sep + QLatin1String(mode) + sep;
        };
        return QString::fromUtf8(c.Script)
            .replace(QStringLiteral("{R1}"), row(grid.Amount1, grid.Mode1))
            .replace(QStringLiteral("{R2}"), row(grid.Amount2, grid.Mode2))
            .replace(QStringLiteral("{A1}"), QLatin1String(grid.Amount1))
            .replace(QStringLiteral("{M1}"), QLatin1String(grid.Mode1))
            .replace(QStringLiteral("{A2}"), QLatin1String(grid.Amount2))
            .replace(QStringLiteral("{M2}"), QLatin1String(grid.Mode2));
    }

    // The stored payment rows, "amount/code" in the order they were added.
    QString StoredRows()
    {
        return committed(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT CAST(P.PT_CURRVALUE AS NUMERIC(9,2)) || '/' "
                                        "|| M.PM_CODE R FROM PAYMENT P JOIN PAYMODE M ON M.PM_ID = P.PM_ID "
                                        "ORDER BY P.PT_ID)"))
            .toString();
    }

    static QString Expected(const TPaymentGrid &grid, const TPaymentCase &c, double &total)
    {
        QStringList rows;
        total = 0;
        for (const QString &which : QString::fromUtf8(c.Expected).split(u' ')) {
            const char *amount = which == u"2" || which == u"X" ? grid.Amount2 : grid.Amount1;
            const char *mode = which == u"2" ? grid.Mode2 : grid.Mode1;
            total += QString::fromLatin1(amount).toDouble();
            rows << QStringLiteral("%1/%2").arg(QString::fromLatin1(amount).toDouble(), 0, 'f', 2).arg(QLatin1String(mode));
        }
        return rows.join(u' ');
    }

    // A payment window: the party (now or after a refused save), a click on the lines, the script, the save.
    void TypeIntoPaymentWindow(const TPaymentGrid &grid, const TPaymentCase &c, QString &shownTotal)
    {
        TReceiptForm &form = openedPayments(grid.Window == TPaymentGrid::Payments);
        ASSERT_EQ(form.GetState(), T_GenBase::fsInsert) << form.LastRefusal().toStdString();
        TFDBGrid &lines = *form.DetailGrid;
        form.EdPartyCode->setFocus();
        QApplication::processEvents();
        TPacedInput start;
        if (!c.PartyLate)
            start.Keys(QLatin1String(grid.Party) + QStringLiteral("{Enter}"));
        start.Click(lines.viewport(), QPoint(lines.viewport()->width() / 2, lines.viewport()->height() / 2)).Play();
        PlayGridScript(lines, Script(grid, c));
        // Insert is the window's: it saved the document and started the next one.
        if (!StoredRows().isEmpty())
            return;
        // The total as it shows once the lines are left for the OK button.
        form.BtnOK->setFocus();
        QApplication::processEvents();
        shownTotal = form.EdPayable->text();
        if (c.PartyLate) {
            EXPECT_FALSE(form.SaveRecord());
            EXPECT_TRUE(StoredRows().isEmpty());
            form.EdPartyCode->setFocus();
            QApplication::processEvents();
            TPacedInput party;
            party.Keys(QLatin1String(grid.Party) + QStringLiteral("{Enter}")).Play();
        }
        EXPECT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    }

    // A sales document of one line whose save opens the payment analysis, typed into by the script.
    void TypeIntoPaymentAnalysis(const TPaymentGrid &grid, const TPaymentCase &c, QString &shownTotal)
    {
        TDocumentForm *form = &openedSales(SalesSeries);
        ASSERT_EQ(form->GetState(), T_GenBase::fsInsert) << form->LastRefusal().toStdString();
        int analyses = 0;
        ReplaceDialog(*form, &TDocumentForm::TDialogs::RunPaymentDialog, [&](TDocumentForm &document) {
            TDocPaymentForm dialog(document, &document);
            dialog.show();
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialog.GridPayments->setFocus();
            QApplication::processEvents();
            if (analyses++ == 0)
                PlayGridScript(*dialog.GridPayments, Script(grid, c));
            dialog.accept();
            QApplication::processEvents();
            EXPECT_FALSE(dialog.isVisible()) << texts().join(u'|').toStdString();
            // The footer's payment once the rows are taken.
            shownTotal = dialog.EdtPayment->text();
            return true;
        });
        TPacedInput start;
        form->EdPartyCode->setFocus();
        QApplication::processEvents();
        if (!c.PartyLate)
            start.Keys(QLatin1String(grid.Party) + QStringLiteral("{Enter}"));
        start.Click(form->DetailGrid->viewport(), QPoint(20, 10)).Keys(QStringLiteral("B11{Enter}")).Play();
        if (c.PartyLate) {
            EXPECT_FALSE(form->SaveRecord());
            EXPECT_EQ(analyses, 1);
            EXPECT_TRUE(StoredRows().isEmpty());
            // The window system gives the window back its activation once the analysis has closed.
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            form->EdPartyCode->setFocus();
            QApplication::processEvents();
            TPacedInput party;
            party.Keys(QLatin1String(grid.Party) + QStringLiteral("{Enter}")).Play();
        }
        EXPECT_TRUE(form->SaveRecord()) << form->LastRefusal().toStdString() << texts().join(u'|').toStdString();
        EXPECT_GE(analyses, 1);
    }
};

TEST_P(PaymentGridTyping, TheStoredPaymentsAndTheTotalShownAreWhatWasTyped)
{
    const auto &[grid, c] = GetParam();
    QString shownTotal;
    if (grid.Window == TPaymentGrid::Analysis)
        TypeIntoPaymentAnalysis(grid, c, shownTotal);
    else
        TypeIntoPaymentWindow(grid, c, shownTotal);
    double total = 0;
    EXPECT_EQ(StoredRows().toStdString(), Expected(grid, c, total).toStdString()) << texts().join(u'|').toStdString();
    if (!shownTotal.isEmpty()) {
        EXPECT_DOUBLE_EQ(shown(shownTotal), total) << shownTotal.toStdString();
    }
    if (grid.Window != TPaymentGrid::Analysis) {
        EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(RC_VALUE) FROM RECEIPT")).toDouble(), total);
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, PaymentGridTyping,
    testing::Combine(testing::ValuesIn(PaymentGrids), testing::ValuesIn(PaymentCases)), CaseName);

} // namespace
