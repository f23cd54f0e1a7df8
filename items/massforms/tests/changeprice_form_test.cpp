#include "massformsfixture.h"

#include <items/massforms/ChangePriceForm.h>

#include <core/data/fibdataset.h>
#include <core/db/fbtransaction.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ChangePriceFormTest : public MassFormsTest
{
protected:
    TChangePriceForm &form()
    {
        TChangePriceForm &window = open<TChangePriceForm>("TChangePriceForm");
        window.ChooseFile = [this] { return fileName; };
        return window;
    }

    void writeFile(const QByteArray &text)
    {
        fileName = dir.filePath(QStringLiteral("list.txt"));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static void chooseValue(TChangePriceForm &window, const QString &value)
    {
        window.RetailTab.Options->button(int(TPriceFormulaKind::Value))->setChecked(true);
        window.RetailTab.Value->setText(value);
    }

    QTemporaryDir dir;
    QString fileName;
};

TEST_F(ChangePriceFormTest, OkWithoutFilterIsRefusedUntilTheListWasImported)
{
    TChangePriceForm &window = form();
    grab(window, QStringLiteral("changeprice"));
    chooseValue(window, QStringLiteral("5"));
    window.BtnOKClick();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Δεν έχουν επιλεχθεί φίλτρα"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_DOUBLE_EQ(price(11), 10);

    // A file with one known and one unknown barcode: "No" lists the current row only.
    writeFile("1002 3\r\n9999\r\n");
    answers.Asked.clear();
    answers = {mrNo, mrNo};
    window.GridMenu->actions().at(3)->trigger();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Έλεγχος πολλαπλών Barcode;"));
    EXPECT_TRUE(answers.Texts().value(1).startsWith(QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές")));
    EXPECT_EQ(window.ListedRows().size(), 1);
    answers.Asked.clear();
    window.BtnOKClick();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Εκτύπωση αλλαγών τιμών;")});
    EXPECT_DOUBLE_EQ(price(12), 5);
    EXPECT_DOUBLE_EQ(price(11), 10);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 12")).toInt(), 9);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ChangePriceFormTest, CancelledFileDialogStillLeavesListMode)
{
    TChangePriceForm &window = form();
    fileName.clear();
    window.GridMenu->actions().at(3)->trigger();
    EXPECT_TRUE(window.ListMode());
    window.BtnOKClick();
    EXPECT_FALSE(answers.Texts().contains(QStringLiteral("Δεν έχουν επιλεχθεί φίλτρα")));
}

TEST_F(ChangePriceFormTest, QuotedFilterFindsItsRowAndChangesNothingElse)
{
    TChangePriceForm &window = form();
    window.Code1->setText(QStringLiteral("O'N"));
    window.Code2->setText(QStringLiteral("O'N"));
    window.ApplyListFilters();
    ASSERT_EQ(window.ListedRows().size(), 1);
    window.RetailTab.Multipliers[int(TPriceFormulaKind::RetailPrice)]->setText(QStringLiteral("2"));
    window.BtnOKClick();
    EXPECT_DOUBLE_EQ(price(31), 14);
    EXPECT_DOUBLE_EQ(price(11), 10);
    EXPECT_DOUBLE_EQ(price(21), 4);
}

TEST_F(ChangePriceFormTest, LockConflictRollsBackAndKeepsTheWindowWithItsList)
{
    TChangePriceForm &window = form();
    window.Transaction.rollback();
    window.Transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    window.Code1->setText(QStringLiteral("A*"));
    window.ApplyListFilters();
    ASSERT_EQ(window.ListedRows().size(), 3);
    fb::Transaction locker(&DataMod->IBase);
    locker.start();
    fb::Query lock(&locker, QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = IP_PRICE WHERE IP_ID = 21"));
    lock.execute();
    chooseValue(window, QStringLiteral("9"));
    answers.Asked.clear();
    window.BtnOKClick();
    locker.rollback();
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_TRUE(answers.Texts().value(0).contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive)
                || answers.Texts().value(0).contains(QStringLiteral("deadlock"), Qt::CaseInsensitive))
        << answers.Texts().value(0).toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ListedRows().size(), 3);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10);
}

} // namespace
