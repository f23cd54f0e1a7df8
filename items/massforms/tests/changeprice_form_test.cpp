/*
 * Runs the price change window against a test database, from filters, an imported file or typed
 * rows through to the stored prices. Each test opens the window through form(), which replaces the
 * file dialog with a prepared name, and queues the answers to the questions it expects. Prices are
 * then checked both for the rows that should change and for neighbours that should not. The last
 * test provokes a lock conflict to show that nothing is half stored.
 */
#include "massformsfixture.h"

#include <items/massforms/ChangePriceForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbtransaction.h>
#include <framework/recordforms/ListForm.h>
#include <testsupport/modaldialoganswerer.h>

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
        // The hook reads fileName when it is called, so a test may write or clear the file after
        // opening the window.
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
        // The value formula has to be selected as well, since the text alone does not say which
        // formula applies.
        window.RetailTab.Options->button(int(TPriceFormulaKind::Value))->setChecked(true);
        window.RetailTab.Value->setText(value);
    }

    QTemporaryDir dir;
    QString fileName;
};

// The same OK is refused while there is neither a filter nor a list, and accepted once a file has
// been imported.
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
    // The import is reached by its position, the fourth entry, so a change in the menu's order
    // breaks this test.
    window.GridMenu->actions().at(3)->trigger();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Έλεγχος πολλαπλών Barcode;"));
    EXPECT_TRUE(answers.Texts().value(1).startsWith(QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές")));
    EXPECT_EQ(window.ListedRows().size(), 1);
    answers.Asked.clear();
    window.BtnOKClick();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Εκτύπωση αλλαγών τιμών;")});
    // Row 12 belongs to barcode 1002 and takes the typed value 5. Row 11 is another barcode of the
    // same item and keeps 10, because "No" was answered to checking multiple barcodes.
    EXPECT_DOUBLE_EQ(price(12), 5);
    EXPECT_DOUBLE_EQ(price(11), 10);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 12")).toInt(), 9);
    EXPECT_FALSE(window.isVisible());
}

// An empty name stands for a cancelled dialog. The window has entered list mode all the same, so
// OK no longer complains about missing filters.
TEST_F(ChangePriceFormTest, CancelledFileDialogStillLeavesListMode)
{
    TChangePriceForm &window = form();
    fileName.clear();
    window.GridMenu->actions().at(3)->trigger();
    EXPECT_TRUE(window.ListMode());
    window.BtnOKClick();
    EXPECT_FALSE(answers.Texts().contains(QStringLiteral("Δεν έχουν επιλεχθεί φίλτρα")));
}

// The apostrophe in the code must be quoted on its way into the SQL, or the search would fail.
// With a multiplier of 2 the price 7 becomes 14, while the rows of the other items stay at 10 and
// 4.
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

TEST_F(ChangePriceFormTest, TypedValuesAreLookedUpAndSeveralMatchesOpenThePickList)
{
    TChangePriceForm &window = form();
    TFIBDataSet &list = *window.ItemFDS;
    // Appends a row only when none is being edited, so a test can append first and then type into
    // that same row. SetText takes the path of typed input and so sets off the look-up.
    const auto type = [&list](const char *field, const QString &text) {
        if (list.State() != dsInsert && list.State() != dsEdit)
            list.Append();
        list.FieldByName(QLatin1String(field)).SetText(text);
    };
    const auto listed = [&list](const char *field) { return list.FieldByName(QLatin1String(field)).AsString(); };
    // One match each: barcode, code (quote included), price id, description.
    const struct
    {
        const char *Field;
        QString Typed;
        QString PriceId;
        QString Code;
    } single[] = {{"IT_BARCODE", QStringLiteral("2001"), QStringLiteral("21"), QStringLiteral("A2")},
                  {"IT_CODE", QStringLiteral("O'N"), QStringLiteral("31"), QStringLiteral("O'N")},
                  {"IP_ID", QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("A1")},
                  {"IT_DESC", QStringLiteral("Είδος A2"), QStringLiteral("21"), QStringLiteral("A2")}};
    for (const auto &row : single) {
        type(row.Field, row.Typed);
        EXPECT_EQ(listed("IP_ID"), row.PriceId) << row.Field;
        EXPECT_EQ(listed("IT_CODE"), row.Code) << row.Field;
        EXPECT_EQ(listed("IT_BARCODE").isEmpty(), false) << row.Field;
        list.Post();
    }
    // The code of an item with two barcodes opens the pick list; the second is taken.
    QStringList offered;
    // The pick list is modal and would block the test, so this callback works it from inside; a
    // dialog of any other kind is closed to keep the test from hanging.
    ModalDialogAnswerer picker([&offered](QWidget *dialog) {
        auto *pick = qobject_cast<T_ListForm *>(dialog);
        if (!pick) {
            dialog->close();
            return;
        }
        TDataSet *rows = pick->SrcList->DataSet();
        for (rows->First(); !rows->Eof(); rows->Next())
            offered.append(rows->FieldByName(QStringLiteral("IT_BARCODE")).AsString());
        // Reading the rows left the cursor at the end, so it goes back to the first and one step
        // on, to barcode 1002.
        rows->First();
        rows->Next();
        pick->GrdListDblClick();
    });
    type("IT_CODE", QStringLiteral("A1"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(listed("IP_ID"), QStringLiteral("12"));
    EXPECT_EQ(listed("IT_BARCODE"), QStringLiteral("1002"));
    list.Post();
    // Nothing found: refused with the look-up's message, the row keeps what it had.
    list.Append();
    answers.Asked.clear();
    EXPECT_THROW(type("IT_BARCODE", QStringLiteral("9999")), std::exception);
    EXPECT_TRUE(answers.Texts().value(0).startsWith(QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές")))
        << answers.Texts().value(0).toStdString();
    EXPECT_TRUE(list.FieldByName(QStringLiteral("IT_BARCODE")).IsNull());
    list.Cancel();
    // Four single matches and the picked one make five; the refused row was cancelled and does not
    // count.
    EXPECT_EQ(window.ListedRows().size(), 5);
}

TEST_F(ChangePriceFormTest, LockConflictRollsBackAndKeepsTheWindowWithItsList)
{
    TChangePriceForm &window = form();
    window.Transaction().rollback();
    // With nowait the conflict is reported at once. Waiting would hang the test, because the lock
    // is released further down in this same thread. The rollback comes first so that the
    // parameters apply to a newly started transaction.
    window.Transaction().setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    window.Code1->setText(QStringLiteral("A*"));
    window.ApplyListFilters();
    ASSERT_EQ(window.ListedRows().size(), 3);
    fb::Transaction locker(&DataMod->IBase);
    locker.start();
    // Changes no value, but the pending update locks row 21, one of the three rows listed.
    fb::Query lock(&locker, QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = IP_PRICE WHERE IP_ID = 21"));
    lock.execute();
    chooseValue(window, QStringLiteral("9"));
    answers.Asked.clear();
    window.BtnOKClick();
    // Released before the checks, so a failing assertion cannot leave the row locked.
    locker.rollback();
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_TRUE(answers.Texts().value(0).contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive)
                || answers.Texts().value(0).contains(QStringLiteral("deadlock"), Qt::CaseInsensitive))
        << answers.Texts().value(0).toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ListedRows().size(), 3);
    // Row 11 is in the list but was never locked; its old price shows that the whole change was
    // undone, not just the blocked row.
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10);
}

} // namespace
