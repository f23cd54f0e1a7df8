/*
 * Drives the item window's lookups, combo boxes, barcode menu and side pages on a small set of
 * features, accounts and one item with a price row. A typical test puts the window on item 1 in
 * edit, acts through a field's text, a combo signal or a menu command, reads the dataset's fields,
 * then saves and reads the stored row by SQL. Rows are written before the window opens, so that it
 * finds them when it loads. The parameterized tests share one body for the typed lookups and one
 * for the combo boxes, and take fields and values from a table.
 */
#include "itemform_fixture.h"

#include <items/forms/ItemSidePage.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class ItemLookupTest : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        // Each row is id, table number, code and description. Tables 1 and 2 both hold a
        // description that starts with Κόκκινο (102 and 103), so a search that ignored the table
        // number would find two rows.
        const char *features[] = {"101, 1, 'K1', 'Μπλε'", "102, 1, 'K2', 'Κόκκινο'", "103, 2, 'K3', 'Κόκκινο πλαίσιο'",
                                  "111, 11, 'Z1', 'Φρούτα'", "112, 12, 'G1', 'Λαχανικά'", "114, 14, 'P1', 'Κουζίνα'"};
        for (const char *row : features)
            exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (%1, 0)")
                     .arg(QString::fromUtf8(row)));
        // The last value is ACC_TYPE: 501 and 502 have 1 and can be chosen for the item, 503 has 0
        // and is the customer that the supplier field must refuse.
        const char *accounts[] = {"501, 'S501', 'Προμηθευτής Α', 1", "502, 'S502', 'Εργοστάσιο Παραγωγής', 1",
                                  "503, 'S503', 'Πελάτης', 0"};
        for (const char *row : accounts)
            exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) VALUES (%1, 0)")
                     .arg(QString::fromUtf8(row)));
        addItem(1, QStringLiteral("K1"));
        addPrice(10, 1, QStringLiteral("5201"));
    }

    // Sets the text on the field itself, so that its lookup runs, then lets pending events run
    // before the caller looks at the other fields. An exception from a refused text is not caught
    // here, so the caller sees it.
    void type(const char *field, const QString &text)
    {
        form->ItemFDS->FieldByName(QLatin1String(field)).SetText(text);
        QApplication::processEvents();
    }
};

// One typed entry and the id, code and description that the item must show for it. The typed field
// is one of the code or description fields, so a part such as *κκιν* must be replaced by the full
// Κόκκινο.
struct LookupCase
{
    const char *typedField;
    QString typed;
    // Also put into the SELECT after the save, so it has to name a column of ITEM and not just a
    // field of the window's dataset.
    const char *idField;
    int id;
    const char *codeField;
    QString code;
    const char *descField;
    QString desc;
};

class ItemLookupCaseTest : public ItemLookupTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(ItemLookupCaseTest, TypedCodeOrPartOfTheDescriptionFillsTheThreeFieldsAndIsSaved)
{
    const LookupCase &c = GetParam();
    edit(1);
    type(c.typedField, c.typed);
    // The queue answers a message box with Yes unseen, so only the log can tell that the lookup
    // asked something.
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(get(c.idField).toInt(), c.id);
    EXPECT_EQ(get(c.codeField).toString(), c.code);
    EXPECT_EQ(get(c.descField).toString(), c.desc);
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM ITEM WHERE IT_ID = 1").arg(QLatin1String(c.idField))).toInt(), c.id);
}

// Stars stand for any text around the typed part, and capitals match small letters: *ΠΑΡΑΓΩΓ*
// finds Εργοστάσιο Παραγωγής. The values follow the member order of LookupCase.
INSTANTIATE_TEST_SUITE_P(
    Fields, ItemLookupCaseTest,
    ::testing::Values(
        LookupCase{"IF1_CODE", QStringLiteral("K2"), "IF1_ID", 102, "IF1_CODE", QStringLiteral("K2"), "IF1_DESC",
                   QStringLiteral("Κόκκινο")},
        // Only the rows of the field's own table are searched: table 2 holds "Κόκκινο πλαίσιο" too.
        LookupCase{"IF1_DESC", QStringLiteral("*κκιν*"), "IF1_ID", 102, "IF1_CODE", QStringLiteral("K2"), "IF1_DESC",
                   QStringLiteral("Κόκκινο")},
        LookupCase{"IF_SCALECODE", QStringLiteral("Z1"), "IT_SCALEID", 111, "IF_SCALECODE", QStringLiteral("Z1"),
                   "IF_SCALEDESC", QStringLiteral("Φρούτα")},
        LookupCase{"IF12_DESC", QStringLiteral("*χανικ*"), "IF12_ID", 112, "IF12_CODE", QStringLiteral("G1"),
                   "IF12_DESC", QStringLiteral("Λαχανικά")},
        // The alternative preparation department is chosen from the preparation departments.
        LookupCase{"IF15_CODE", QStringLiteral("P1"), "IF15_ID", 114, "IF15_CODE", QStringLiteral("P1"), "IF15_DESC",
                   QStringLiteral("Κουζίνα")},
        LookupCase{"ACC_CODE", QStringLiteral("S501"), "ACC_ID", 501, "ACC_CODE", QStringLiteral("S501"), "ACC_NAME",
                   QStringLiteral("Προμηθευτής Α")},
        LookupCase{"FACT_NAME", QStringLiteral("*ΠΑΡΑΓΩΓ*"), "IT_FACTACCID", 502, "FACT_CODE", QStringLiteral("S502"),
                   "FACT_NAME", QStringLiteral("Εργοστάσιο Παραγωγής")}));

// A refused code throws, asks one message and leaves the id as it was, while an empty code is
// accepted and clears the id and the description together.
TEST_F(ItemLookupTest, CodeOfAnotherTableOrACustomerIsRefusedAndAnEmptyCodeClearsTheFeature)
{
    exec(QStringLiteral("UPDATE ITEM SET IF1_ID = 101, ACC_ID = 501 WHERE IT_ID = 1"));
    edit(1);
    EXPECT_EQ(get("IF1_CODE").toString(), QStringLiteral("K1"));
    // K3 exists, but in table 2, and IF1_CODE takes codes of table 1.
    EXPECT_ANY_THROW(type("IF1_CODE", QStringLiteral("K3")));
    EXPECT_EQ(get("IF1_ID").toInt(), 101);
    EXPECT_ANY_THROW(type("ACC_CODE", QStringLiteral("S503")));
    EXPECT_EQ(get("ACC_ID").toInt(), 501);
    EXPECT_EQ(answers.Asked.size(), 2);

    type("IF1_CODE", QString());
    EXPECT_TRUE(get("IF1_ID").isNull());
    EXPECT_TRUE(get("IF1_DESC").isNull());
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(value(QStringLiteral("SELECT IF1_ID FROM ITEM WHERE IT_ID = 1")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 501);
}

// Rows of table 0 hold the captions of the other tables: IF_CODE is the number of the table that
// IF_DESC names.
TEST_F(ItemLookupTest, FeatureCaptionsComeFromTableZero)
{
    // A plain UPDATE, so the schema must already hold the row for table 1; the rows for 13 to 15
    // are updated or inserted, whichever is needed.
    exec(QStringLiteral("UPDATE ITEMFEATURE SET IF_DESC = 'Χρώμα' WHERE IF_TBNO = 0 AND IF_CODE = '1'"));
    exec(QStringLiteral("UPDATE OR INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
                        "VALUES (9013, 0, '13', 'Πρόσθετα', 0) MATCHING (IF_TBNO, IF_CODE)"));
    exec(QStringLiteral("UPDATE OR INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
                        "VALUES (9014, 0, '14', 'Κουζίνες', 0) MATCHING (IF_TBNO, IF_CODE)"));
    exec(QStringLiteral("UPDATE OR INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
                        "VALUES (9015, 0, '15', 'Δεύτερη κουζίνα', 0) MATCHING (IF_TBNO, IF_CODE)"));
    TItemForm &f = open(1);
    const auto label = [&f](const char *field) {
        return f.ItemFDS->FieldByName(QLatin1String(field)).DisplayLabel();
    };
    const auto pageLabel = [&f](const char *name) { return f.findChild<QLabel *>(QLatin1String(name))->text(); };
    EXPECT_EQ(pageLabel("FeatureLbl1"), QStringLiteral("Χρώμα"));
    EXPECT_EQ(label("IF1_DESC"), QStringLiteral("Χρώμα"));
    EXPECT_EQ(label("IF1_CODE"), QStringLiteral("Κωδ(Χρώμα)"));
    // Table 2 is not renamed here, so its label shows that the new caption of table 1 did not
    // spread to it.
    EXPECT_EQ(pageLabel("FeatureLbl2"), QStringLiteral("Κατηγορία-2"));
    // Tables 13 and 14 name their fields only; row "15" names the alternative department.
    EXPECT_EQ(label("IF13_DESC"), QStringLiteral("Πρόσθετα"));
    EXPECT_EQ(pageLabel("FeatureLbl13"), QStringLiteral("Ομάδα Πρόσθετων"));
    EXPECT_EQ(label("IF14_CODE"), QStringLiteral("Κωδ(Κουζίνες)"));
    EXPECT_EQ(label("IF15_DESC"), QStringLiteral("Δεύτερη κουζίνα"));
}

struct ComboCase
{
    const char *combo;
    QString text;
    const char *field;
    // Compared as text, so the type in which the dataset or the server returns the number does not
    // matter.
    QVariant stored;
};

class ItemComboTest : public ItemLookupTest, public ::testing::WithParamInterface<ComboCase>
{
};

TEST_P(ItemComboTest, PickedChoiceIsStoredInTheItemAndSaved)
{
    const ComboCase &c = GetParam();
    exec(QStringLiteral("INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC, REC_VERSION) VALUES (7, 'KG', 'Κιλό', 0)"));
    TItemForm &f = edit(1);
    auto *combo = f.findChild<TDBLookupComboBox *>(QLatin1String(c.combo));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(c.text);
    ASSERT_GE(index, 0) << c.combo;
    // Qt sends activated for a user's choice and not when code changes the index, so the test
    // sends the signal itself.
    Q_EMIT combo->activated(index);
    EXPECT_EQ(get(c.field).toString(), c.stored.toString());
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM ITEM WHERE IT_ID = 1").arg(QLatin1String(c.field))).toString(),
              c.stored.toString());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ItemComboTest,
    ::testing::Values(ComboCase{"VAT_IDCBox", QStringLiteral("13,0"), "VAT_ID", 2},
                      ComboCase{"ITT_IDCBox", QStringLiteral("Είδος Παροχής Υπηρεσιών"), "ITT_ID", 3},
                      ComboCase{"SU3_IDCBox", QStringLiteral("Κιλό"), "SU3_ID", 7},
                      ComboCase{"IT_TAXTYPECBox", QStringLiteral("Χαρτόσημο"), "IT_TAXTYPE", 4},
                      ComboCase{"BT_IDCBox", QStringLiteral("(21) Μεταβλητής Αξίας"), "BT_ID", 2}));

// Item 1 starts in VAT category 1, shown as 24,0, with the exemption code disabled. Choosing 0,0
// stores category 3, brings its code E and enables the exemption code. The group choice is checked
// by its two account labels, and nothing is saved.
TEST_F(ItemLookupTest, VatChoiceSetsTheVatCodeAndExemptionAndTheGroupShowsItsAccounts)
{
    TItemForm &f = edit(1);
    auto *vat = f.findChild<TDBLookupComboBox *>(QStringLiteral("VAT_IDCBox"));
    ASSERT_NE(vat, nullptr);
    EXPECT_EQ(vat->currentText(), QStringLiteral("24,0"));
    EXPECT_FALSE(f.VexCodeEdit->isEnabled());
    Q_EMIT vat->activated(vat->findText(QStringLiteral("0,0")));
    EXPECT_EQ(get("VAT_ID").toInt(), 3);
    EXPECT_EQ(get("VT_CODE").toString(), QStringLiteral("E"));
    EXPECT_TRUE(f.VexCodeEdit->isEnabled());

    const int group = f.GlGroupCBox->findText(QStringLiteral("Εμπορεύματα"));
    ASSERT_GE(group, 0);
    Q_EMIT f.GlGroupCBox->activated(group);
    EXPECT_EQ(f.GlSalesCodeLbl->text(), QStringLiteral("70"));
    EXPECT_EQ(f.GlPurchaseCodeLbl->text(), QStringLiteral("20"));
}

TEST_F(ItemLookupTest, BarcodeMenuCopiesCutsAndPastesTheCurrentRowsBarcode)
{
    // With a second price row it shows which row a command works on: cut and paste happen on row
    // 11, and row 10 must still hold 5201 after the save.
    addPrice(11, 1, QStringLiteral("5202"));
    TItemForm &f = edit(1);
    ASSERT_TRUE(f.ItemPriceFDS->Locate(QStringLiteral("IP_ID"), 10));
    f.BarcodeCopyCmd->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5201"));
    ASSERT_TRUE(f.ItemPriceFDS->Locate(QStringLiteral("IP_ID"), 11));
    f.BarcodeCutCmd->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5202"));
    EXPECT_TRUE(f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString().isEmpty());
    // A new clipboard text, so the pasted value cannot be the one just cut; the spaces round 5203
    // must be gone in the saved row.
    QGuiApplication::clipboard()->setText(QStringLiteral(" 5203 "));
    f.BarcodePasteCmd->trigger();
    f.ItemPriceFDS->Post();
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 11")).toString(),
              QStringLiteral("5203"));
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 10")).toString(),
              QStringLiteral("5201"));
}

// A side page that counts what the window tells it.
class CountingPage final : public TItemSidePage
{
public:
    using TItemSidePage::TItemSidePage;
    // Counts the notice without recording the item, so shownItem tells which item the page was
    // last shown for, not which one is current.
    void ItemChanged() override { ++changes; }
    void PageShown() override
    {
        ++shows;
        shownItem = ItemId();
    }
    int changes = 0;
    int shows = 0;
    QVariant shownItem;
};

// A page is told of another item whether it is in view or not, but PageShown runs only when it
// comes into view or the item changes while it is there.
TEST_F(ItemLookupTest, SidePagesAreToldOfAnotherItemAndOfComingIntoView)
{
    addItem(2, QStringLiteral("K2"));
    TItemForm &f = open(1);
    TItemSideContext context;
    context.Form = &f;
    context.Item = f.ItemFDS;
    context.Prices = f.ItemPriceFDS;
    auto *page = new CountingPage(context, f.MainPgCtrl);
    f.AddSidePage(page, QStringLiteral("Δοκιμή"), f.TabOffers);
    EXPECT_EQ(f.MainPgCtrl->indexOf(page) + 1, f.MainPgCtrl->indexOf(f.TabOffers));
    EXPECT_EQ(f.SidePages().last(), page);

    f.Controller()->SetFilter(QStringLiteral("IT.IT_ID IN (1, 2)"));
    ASSERT_TRUE(run(T_GenBase::acBrowse));
    ASSERT_TRUE(f.ItemFDS->Locate(QStringLiteral("IT_ID"), 1));
    QApplication::processEvents();
    EXPECT_EQ(page->shows, 0);

    f.MainPgCtrl->setCurrentWidget(page);
    EXPECT_EQ(page->shows, 1);
    EXPECT_EQ(page->shownItem.toInt(), 1);

    const int changes = page->changes;
    f.ItemFDS->Locate(QStringLiteral("IT_ID"), 2);
    QApplication::processEvents();
    EXPECT_GT(page->changes, changes);
    // The page in view is read again for the new item.
    EXPECT_EQ(page->shownItem.toInt(), 2);

    // With the page behind another tab, a move must still raise changes but leave shows alone.
    f.MainPgCtrl->setCurrentWidget(f.TabPrices);
    const int shows = page->shows;
    const int changes2 = page->changes;
    f.ItemFDS->Locate(QStringLiteral("IT_ID"), 1);
    QApplication::processEvents();
    EXPECT_GT(page->changes, changes2);
    EXPECT_EQ(page->shows, shows);
}

} // namespace
