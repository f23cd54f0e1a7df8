/*
 * Runs the document picker on a test database and checks which documents an operator is offered
 * and what text a chosen one yields. The fixture stores four documents of different types and
 * owners, all with the same two lines. The helper pick() prepares the answer to the list dialog
 * before it calls the picker, then hands back the names shown and the text. Who is asking depends
 * on the UserId of the login session, so a test sets it before it picks. The last test calls the
 * format and SQL functions directly.
 */
#include "storefixture.h"

#include <exchange/storeforms/StoreDocumentPicker.h>
#include <exchange/storeserver/StoreDocuments.h>

#include <testsupport/modaldialoganswerer.h>

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/ModalResult.h>

#include <gtest/gtest.h>

namespace {

class StoreDocumentPickerTest : public StoreFormsTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it adds the operators 50 and 51, who own the documents below.
        StoreFormsTest::SetUp();
        addItem(1, QStringLiteral("I1"));
        addPrice(10, 1, QStringLiteral("5201"), {}, {}, QStringLiteral("2.5"));
        exec(QStringLiteral("UPDATE ITEMPRICE SET IT_DESC = 'Είδος I1' WHERE IP_ID = 10"));
        // Only the receipt belongs to 50. The times differ so that the order of the list can be
        // checked: the docket of 09:00 is expected above the receipt of 08:00.
        addDocument(1, QStringLiteral("Receipt of admin"), sdtReceipts, 50, QStringLiteral("08:00:00"));
        addDocument(2, QStringLiteral("Docket of operator"), sdtDockets, 51, QStringLiteral("09:00:00"));
        addDocument(3, QStringLiteral("Price list"), sdtPriceLists, 51, QStringLiteral("10:00:00"));
        addDocument(4, QStringLiteral("Order"), sdtOrders, 51, QStringLiteral("11:00:00"));
        for (int document : {1, 2, 3, 4}) {
            // The line ids stay unique because they derive from the document: document 2 gets 20
            // and 21.
            addDocumentLine(document * 10, document, QStringLiteral("5201"), QStringLiteral("1.25"),
                            QStringLiteral("1234.567"));
            // No ITEMPRICE row has this barcode. The texts expected below hold the 5201 line
            // alone, so this one must be left out.
            addDocumentLine(document * 10 + 1, document, QStringLiteral("NOPRICE"), QStringLiteral("1"),
                            QStringLiteral("1"));
        }
    }

    // Picks the first document the list shows (or cancels) and tells the names shown.
    bool pick(const QList<int> &types, QChar separator, bool accept, QStringList &shown, QString &text)
    {
        ModalDialogAnswerer answerer([&](QWidget *window) {
            auto *list = qobject_cast<T_ListForm *>(window);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Επιλογή Εγγραφής"));
            TDataSet &documents = *list->SrcList->DataSet();
            for (int row = 0; row < documents.RecordCount(); ++row)
                shown << documents.ValueAt(row, documents.FieldByName(QStringLiteral("SD_NAME"))).toString();
            // The cursor goes back to the top, so that Ok takes the first document shown.
            documents.First();
            list->done(accept ? mrOk : mrCancel);
        });
        QString error;
        const bool picked = PickStoreDocumentLines(types, separator, text, error);
        // Holds for Ok and for cancel: a cancelled choice is told by the return value, not by an
        // error.
        EXPECT_TRUE(error.isEmpty());
        return picked;
    }
};

TEST_F(StoreDocumentPickerTest, GroupZeroSeesEveryUsersDocumentsOthersOnlyTheirOwn)
{
    QStringList shown;
    QString text;
    CurrentLoginSession().UserId = 50;
    EXPECT_TRUE(IsGroupZeroOperator());
    // Types 1 and 8 take in the receipt and the docket; the price list and the order stay out even
    // for group 0.
    pick({1, 8}, u' ', false, shown, text);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Docket of operator"), QStringLiteral("Receipt of admin")}));

    shown.clear();
    CurrentLoginSession().UserId = 51;
    EXPECT_FALSE(IsGroupZeroOperator());
    pick({1, 8}, u' ', false, shown, text);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Docket of operator")});
}

TEST_F(StoreDocumentPickerTest, AnswersTheLinesOfTheChosenDocumentInTheFormatOfItsTypes)
{
    struct Case
    {
        QList<int> types;
        QChar separator;
        QString lines;
    };
    const QChar rs(30);
    // The documents hold the same lines, so the texts differ only through the types and the
    // separator. Types 1 and 8 give the barcode padded to 15 and the quantity 1234.567 as 1234,57
    // in 9 places; types 6 and 2 give the price 1.25 instead. With character 30 as separator the
    // number takes 8 places and the description follows, padded to 39.
    const QList<Case> cases{
        {{1, 8}, u' ', QStringLiteral("5201           ") + QStringLiteral("  1234,57")},
        {{6, 2}, u' ', QStringLiteral("5201           ") + QStringLiteral("     1,25")},
        {{2}, rs, QStringLiteral("5201           ") + rs + QStringLiteral(" 1234,57") + rs
                      + QStringLiteral("Είδος I1").leftJustified(39, u' ')},
    };
    CurrentLoginSession().UserId = 51;
    for (const Case &c : cases) {
        QStringList shown;
        QString text;
        EXPECT_TRUE(pick(c.types, c.separator, true, shown, text));
        EXPECT_EQ(text, c.lines) << c.types.first();
    }
}

TEST_F(StoreDocumentPickerTest, CancellingAnswersNoTextAndNoError)
{
    CurrentLoginSession().UserId = 50;
    QStringList shown;
    QString text;
    // None of the four documents has type 7, so the list opens empty before it is cancelled.
    EXPECT_FALSE(pick({7}, u' ', false, shown, text));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(text.isEmpty());
}

TEST(StoreDocumentStatements, PriceAndOrderFormatsKeepLongBarcodesWhole)
{
    // The barcode of 17 characters overruns its 15 places uncut and pushes the number to the
    // right, which keeps its own 9 places.
    EXPECT_EQ(StoreDocumentLineText({7}, u' ', QStringLiteral("12345678901234567"), 0, 2, {}),
              QStringLiteral("12345678901234567     2,00"));
    EXPECT_EQ(StoreDocumentLineText({5}, u' ', QStringLiteral("1"), 0, -0.5, {}),
              QStringLiteral("1              ") + QStringLiteral("    -0,50"));
    // With true the condition starts at the type; with false the user comes before it. An empty
    // type list becomes IN (0), as SQL does not accept empty brackets.
    EXPECT_TRUE(StoreDocumentListSql({1, 8}, true).contains(QStringLiteral("WHERE SD.SD_TYPE IN (1,8) ")));
    EXPECT_TRUE(StoreDocumentListSql({}, false).contains(
        QStringLiteral("WHERE SD.USER_ID=:USERID AND SD.SD_TYPE IN (0) ")));
}

} // namespace
