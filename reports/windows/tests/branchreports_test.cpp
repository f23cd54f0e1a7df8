/*
 * Checks the turnover report per store against a small set of branches and daily totals. The
 * fixture writes five branches, the tests add days from DAILYZ, set the period to March 2024, run
 * the form and compare the collected rows or the condition text. Stores are picked through the
 * real selection dialog, answered by a callback.
 */
#include "reportwindowsfixture.h"

#include <framework/recordforms/MultiSelect.h>

#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BranchReportsTest : public ReportWindowsTest
{
protected:
    void SetUp() override
    {
        ReportWindowsTest::SetUp();
        // Clears the table so that ids 1 to 5 are free and the dialog's rows 0 to 4 are the stores
        // A01 to A05.
        Exec(u"DELETE FROM BRANCH"_s);
        for (int i = 1; i <= 5; ++i)
            Exec(u"INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (%1, 'A0%1', 'Κατάστημα %1', %1)"_s.arg(i));
    }

    // Splits the value into 80% net and 20% VAT, so 100 is stored as 80 and 20. The serial goes to
    // DZ_POS and belongs to the branch with the same BR_SN.
    void AddDay(int id, int serial, const QDate &date, double value, int receipts)
    {
        Exec(u"INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, DZ_VALUE, DZ_NVALUE, DZ_FVALUE, DZ_RECEIPTCNT, REC_VERSION) "
             "VALUES (%1, '%2', %3, %4, %5, %6, %7, 0)"_s.arg(id)
                 .arg(date.toString(Qt::ISODate))
                 .arg(serial)
                 .arg(value)
                 .arg(value * 0.8)
                 .arg(value * 0.2)
                 .arg(receipts));
    }

    T_PrintForm *OpenTurnover()
    {
        auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSaleBranch"_s));
        if (form) {
            SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
            SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
        }
        return form;
    }

    void Choose(T_PrintForm &form, const std::vector<int> &rows)
    {
        // The callback holds a reference to rows, so it may not outlive this call; sendEvent
        // delivers the double click at once, and Answer is reset afterwards.
        Answer = [&rows](QDialog &dialog) {
            auto *selector = qobject_cast<TMultiSelector *>(&dialog);
            if (!selector)
                return int(mrCancel);
            for (int row : rows)
                selector->CheckListBox->item(row)->setCheckState(Qt::Checked);
            selector->BtnOkClick();
            return int(mrOk);
        };
        auto *edit = form.findChild<QWidget *>(u"BRANCH"_s);
        ASSERT_TRUE(edit);
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &click);
        Answer = nullptr;
    }
};

TEST_F(BranchReportsTest, TurnoverSumsEachStoreOverTheDaysAndKeepsUnknownSerials)
{
    AddDay(1, 1, QDate(2024, 3, 5), 100, 10);
    AddDay(2, 1, QDate(2024, 3, 6), 50, 4);
    // No branch has serial 9, so this day must come out under an empty store name. The next one,
    // on 1 April, lies outside the period.
    AddDay(3, 9, QDate(2024, 3, 6), 7, 1);
    AddDay(4, 2, QDate(2024, 4, 1), 70, 1);
    auto *form = OpenTurnover();
    ASSERT_TRUE(form);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u);
    std::map<QString, QVariantMap> byStore;
    for (const QVariantMap &row : Rows)
        byStore[row.value(u"BR_DESC"_s).toString()] = row;
    EXPECT_DOUBLE_EQ(byStore[u"Κατάστημα 1"_s].value(u"DZ_VALUE"_s).toDouble(), 150);
    EXPECT_EQ(byStore[u"Κατάστημα 1"_s].value(u"DZ_RECEIPTCNT"_s).toInt(), 14);
    ASSERT_TRUE(byStore.count(QString()));
    EXPECT_DOUBLE_EQ(byStore[QString()].value(u"DZ_VALUE"_s).toDouble(), 7);
}

TEST_F(BranchReportsTest, ChosenStoresGoInQuotedAndAllOrNoneAddNothing)
{
    AddDay(1, 1, QDate(2024, 3, 5), 100, 10);
    AddDay(2, 3, QDate(2024, 3, 5), 30, 3);
    auto *form = OpenTurnover();
    ASSERT_TRUE(form);
    Choose(*form, {0, 2});
    form->BtnOKClick();
    EXPECT_TRUE(form->PrmCondition.contains(u"BR_CODE IN ('A01','A03')")) << form->PrmCondition.toStdString();
    EXPECT_EQ(Rows.size(), 2u);

    Choose(*form, {0, 1, 2, 3, 4});
    form->BtnOKClick();
    EXPECT_FALSE(form->PrmCondition.contains(u"BR_CODE")) << form->PrmCondition.toStdString();

    SetParameter(*form, u"BRANCH"_s, QString());
    Choose(*form, {1});
    // The quotes and brackets must be taken as part of a store code, which matches no branch, so
    // no row may come back.
    SetParameter(*form, u"BRANCH"_s, u"A01') OR ('1'='1"_s);
    // Drops the rows of the earlier runs, so the check below speaks of this run alone.
    Rows.clear();
    form->BtnOKClick();
    EXPECT_TRUE(Rows.empty()) << form->PrmCondition.toStdString();
}

} // namespace
