/*
 * Drives the maintenance windows of the small tables around an item (units, colours, sizes,
 * features, price lists, departments) the way an operator would. A test opens a window by class
 * name, narrows it with aux() or dual(), edits through its datasets and presses OK. It then
 * compares the prompts gathered in texts() and reads the stored rows back with committed().
 * Several windows share one table and differ just by a table number or account type, so many
 * checks look at values that the window filled in itself.
 */
#include <testsupport/forms/itemsidefixture.h>

#include <items/forms/ColorForm.h>
#include <items/forms/DetailGridForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/EAbort.h>

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// Comparing the whole of texts() with this one-element list shows both that the question was asked
// and that no other message appeared.
const QStringList SaveQuestion { QStringLiteral("Να καταχωρηθεί η εγγραφή;") };

// Throws because a gtest ASSERT cannot be used in a function that returns a value; the exception
// fails the test before a null pointer is used.
TDetailGridForm &dual(T_GenForm &form)
{
    auto *detail = qobject_cast<TDetailGridForm *>(&form);
    if (!detail)
        throw std::runtime_error("not a dual window");
    return *detail;
}

void setText(TDataSet &dataSet, const char *field, const QString &text)
{
    dataSet.FieldByName(QLatin1String(field)).SetAsString(text);
}

TEST_F(ItemSideTest, StockUnitIsInsertedSavedAndListedAgain)
{
    T_AuxForm &form = aux(open("TStockUnitsForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Μονάδες Μέτρησης"));
    ASSERT_TRUE(form.DataTable->Active());
    // Every column's title reads whole ("Κωδικός", not "Κωδικό…").
    for (int column = 0; column < form.MasterGrid->model()->columnCount(); ++column) {
        if (!form.MasterGrid->isColumnHidden(column)) {
            // The header's size hint is the width the title needs, so a narrower column would cut
            // it off.
            EXPECT_GE(form.MasterGrid->columnWidth(column), form.MasterGrid->horizontalHeader()->sectionSizeHint(column))
                << form.MasterGrid->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        }
    }
    form.GoInsert();
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    setText(*form.DataTable, "SU_CODE", QStringLiteral("ΤΕΜ"));
    setText(*form.DataTable, "SU_DESC", QStringLiteral("Τεμάχια"));
    form.AFormOKClick();
    // Events posted during the OK click are handled here, before the prompts and the stored row
    // are examined.
    QApplication::processEvents();
    EXPECT_EQ(texts(), SaveQuestion);
    EXPECT_EQ(committed(QStringLiteral("SELECT SU_DESC FROM STOCKUNIT WHERE SU_CODE = 'ΤΕΜ'")).toString(),
        QStringLiteral("Τεμάχια"));

    // A second window has to read the unit from the database. It also shows that the unit received
    // an SU_ID, which the test never set.
    T_AuxForm &again = aux(open("TStockUnitsForm"));
    ASSERT_TRUE(again.DataTable->Locate(QStringLiteral("SU_CODE"), QStringLiteral("ΤΕΜ")));
    EXPECT_GT(again.DataTable->FieldByName(QStringLiteral("SU_ID")).AsInteger(), 0);
}

TEST_F(ItemSideTest, NewColourJoinsThePaletteShownAndTakesItsBarcodePart)
{
    execute(QStringLiteral("INSERT INTO COLORPAL (CP_ID, CP_CODE, CP_DESC) VALUES (7, 'P7', 'Καλοκαίρι')"));
    execute(QStringLiteral("INSERT INTO COLORPAL (CP_ID, CP_CODE, CP_DESC) VALUES (8, 'P8', 'Χειμώνας')"));
    // Drawing the id from COLOR_SEQ moves the sequence on, so a later id taken from it cannot
    // collide with this row.
    execute(QStringLiteral("INSERT INTO COLOR (CL_ID, CL_CODE, CL_DESC, CL_CODE2, CP_ID) "
                           "VALUES (GEN_ID(COLOR_SEQ, 1), 'ΜΑΥ', 'Μαύρο', 'ΜΑΥ', 8)"));
    auto *form = qobject_cast<TColorForm *>(&open("TColorForm"));
    ASSERT_NE(form, nullptr);
    // Palette 8 is shown first to prove that its colour can be listed at all; otherwise the zero
    // under palette 7 would mean little.
    form->SetPalette(8);
    EXPECT_EQ(form->DataTable->RecordCount(), 1);
    form->SetPalette(7);
    EXPECT_EQ(form->DataTable->RecordCount(), 0) << "palette 8's colours are not listed under 7";

    form->GoInsert();
    setText(*form->DataTable, "CL_CODE", QStringLiteral("ΚΟΚΚΙΝΟ"));
    // The barcode part is there as soon as the code is set, before any save: the seven letters of
    // ΚΟΚΚΙΝΟ give the first three, ΚΟΚ.
    EXPECT_EQ(form->DataTable->FieldByName(QStringLiteral("CL_CODE2")).AsString(), QStringLiteral("ΚΟΚ"));
    setText(*form->DataTable, "CL_DESC", QStringLiteral("Κόκκινο"));
    form->AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(texts(), SaveQuestion);
    // The test never writes CP_ID, so the 7 can come just from the palette last passed to
    // SetPalette.
    EXPECT_EQ(committed(QStringLiteral("SELECT CP_ID FROM COLOR WHERE CL_CODE = 'ΚΟΚΚΙΝΟ'")).toInt(), 7);
    EXPECT_EQ(committed(QStringLiteral("SELECT CL_CODE2 FROM COLOR WHERE CL_CODE = 'ΚΟΚΚΙΝΟ'")).toString(),
        QStringLiteral("ΚΟΚ"));
}

// The colour list opened without a palette: a new colour is refused in words that name
// the palette and where colours are kept, never the hidden column, and nothing is stored.
TEST_F(ItemSideTest, AColourWithoutAPaletteIsRefusedInWords)
{
    auto *form = qobject_cast<TColorForm *>(&open("TColorForm"));
    ASSERT_NE(form, nullptr);
    form->GoInsert();
    ASSERT_EQ(form->GetState(), T_GenBase::fsInsert);
    setText(*form->DataTable, "CL_CODE", QStringLiteral("ΚΟΚΚΙΝΟ"));
    form->AFormOKClick();
    QApplication::processEvents();
    // The messages are joined so that the wording can be searched without fixing how many there
    // are or in which order they come.
    const QString shown = texts().join(u'|');
    EXPECT_TRUE(shown.contains(QStringLiteral("Ανεπαρκή στοιχεία: Χρωματολόγιο"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("«Χρώμα / Μέγεθος» › «Χρωματολόγιο»"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("CP_ID"))) << shown.toStdString();
    // Counts the whole table, so it relies on no colour being present when the test starts.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM COLOR")).toInt(), 0);
}

TEST_F(ItemSideTest, ItemTableListTakesOnlyItemTablesAndDeletesNothing)
{
    T_AuxForm &form = aux(open("TItemFeatureForm"));
    ASSERT_EQ(form.DataTable->RecordCount(), 9);
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("IF_CODE")).AsString(), QStringLiteral("1"));
    // Row 8 is the last of nine, counted from zero. Sorted as text, a code starting with 3 to 9
    // would come after 24.
    EXPECT_EQ(form.DataTable->ValueAt(8, form.DataTable->FieldByName(QStringLiteral("IF_CODE"))).toString(),
        QStringLiteral("24"))
        << "ordered by the table number as a number";
    form.close();
    QApplication::processEvents();

    for (const char *refused : { "10", "A" }) {
        // Each refused code gets a fresh window, so an insert left pending by the previous round
        // cannot affect it.
        T_AuxForm &table = aux(open("TItemFeatureForm"));
        leaveGridEditor(table);
        table.GoInsert();
        ASSERT_EQ(table.DataTable->State(), dsInsert) << refused;
        setText(*table.DataTable, "IF_CODE", QLatin1String(refused));
        setText(*table.DataTable, "IF_DESC", QStringLiteral("Άλλο"));
        // Prompts from the earlier round are dropped, since texts() is compared as a whole below.
        answers.Asked.clear();
        table.AFormOKClick();
        QApplication::processEvents();
        // The refusal is silent, so this check cannot tell it from a successful save; the counts
        // at the end of the test do that.
        EXPECT_EQ(texts(), SaveQuestion) << "no message of its own: " << refused;
    }

    T_AuxForm &table = aux(open("TItemFeatureForm"));
    EXPECT_EQ(table.DataTable->RecordCount(), 9);
    table.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(table.DataTable->RecordCount(), 9);
    // Rows with IF_TBNO 0 are the list of tables itself. Checking the database as well as the
    // dataset shows that the delete request changed neither.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE WHERE IF_TBNO = 0")).toInt(), 9);
    // There is no condition on IF_TBNO here, so a refused code stored under another table number
    // would be found too.
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE WHERE IF_CODE IN ('10', 'A')")).toInt(),
        0);
}

TEST_F(ItemSideTest, ItemTableListAcceptsAMissingItemTable)
{
    // Removing 22 makes room for a code the list does accept. The steps are those of the refused
    // codes, so the different outcome rests on the code alone.
    execute(QStringLiteral("DELETE FROM ITEMFEATURE WHERE IF_TBNO = 0 AND IF_CODE = '22'"));
    T_AuxForm &form = aux(open("TItemFeatureForm"));
    leaveGridEditor(form);
    form.GoInsert();
    setText(*form.DataTable, "IF_CODE", QStringLiteral("22"));
    setText(*form.DataTable, "IF_DESC", QStringLiteral("Εποχή"));
    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(
        committed(QStringLiteral("SELECT IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0 AND IF_CODE = '22'"))
            .toString(),
        QStringLiteral("Εποχή"));
}

TEST_F(ItemSideTest, WeighingCategoriesAndGroupsKeepToTheirOwnTables)
{
    T_AuxForm &categories = aux(open("TItemScaleForm"));
    EXPECT_EQ(categories.windowTitle(), QStringLiteral("Κατηγορίες Ζύγισης"));
    // The code's length depends on the window: 5 characters for categories here and 11 for groups
    // below, though both are kept in ITEMFEATURE.
    EXPECT_EQ(categories.DataTable->FieldByName(QStringLiteral("IF_CODE")).Size(), 5);
    categories.GoInsert();
    // Read straight after GoInsert, so the table number comes from the window and not from
    // anything typed.
    EXPECT_EQ(categories.DataTable->FieldByName(QStringLiteral("IF_TBNO")).AsInteger(), 11);
    setText(*categories.DataTable, "IF_CODE", QStringLiteral("ΚΡΕ"));
    setText(*categories.DataTable, "IF_DESC", QStringLiteral("Κρέατα"));
    categories.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT IF_TBNO FROM ITEMFEATURE WHERE IF_CODE = 'ΚΡΕ'")).toInt(), 11);

    T_AuxForm &groups = aux(open("TScaleFeatureForm"));
    EXPECT_EQ(groups.DataTable->FieldByName(QStringLiteral("IF_CODE")).Size(), 11);
    // The category saved a moment ago is in the same table under number 11, so an empty list shows
    // that groups read number 12 alone.
    EXPECT_EQ(groups.DataTable->RecordCount(), 0);
    EXPECT_FALSE(groups.RecDel->isVisible());
    groups.GoInsert();
    EXPECT_EQ(groups.DataTable->FieldByName(QStringLiteral("IF_TBNO")).AsInteger(), 12);
    EXPECT_TRUE(groups.DataTable->FieldByName(QStringLiteral("IF_CODE")).AsString().isEmpty());
}

TEST_F(ItemSideTest, PriceListNamesAreEditedByNumber)
{
    T_AuxForm &form = aux(open("TCustomerPrice"));
    EXPECT_EQ(form.DataTable->RecordCount(), 10);
    // CP_ID is the number of a price list here, whereas in COLOR and COLORPAL it identifies a
    // palette.
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("CP_ID"), 3));
    form.DataTable->Edit();
    setText(*form.DataTable, "CP_DESC", QStringLiteral("Χονδρέμποροι"));
    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT CP_DESC FROM CUSTOMERPRICE WHERE CP_ID = 3")).toString(),
        QStringLiteral("Χονδρέμποροι"));
}

TEST_F(ItemSideTest, CustomerFeatureValueBelongsToTheSelectedTableAndToCustomers)
{
    TDetailGridForm &customers = dual(open("TCustFeatDetailForm"));
    EXPECT_EQ(customers.Master->RecordCount(), 8);
    ASSERT_TRUE(customers.Master->Locate(QStringLiteral("AF_CODE"), QStringLiteral("3")));
    ASSERT_TRUE(customers.Detail->Active());
    customers.MenuNewDetailClick();
    ASSERT_EQ(customers.Detail->State(), dsInsert);
    // The selected master row's AF_CODE, the text 3, becomes the number of the table that the new
    // value belongs to.
    EXPECT_EQ(customers.Detail->FieldByName(QStringLiteral("AF_TBNO")).AsInteger(), 3);
    EXPECT_EQ(customers.Detail->FieldByName(QStringLiteral("ACC_TYPE")).AsInteger(), 2);
    setText(*customers.Detail, "AF_CODE", QStringLiteral("Χ1"));
    setText(*customers.Detail, "AF_DESC", QStringLiteral("Χονδρική"));
    // The detail row is posted by hand before OK, so the window's button has a finished row to
    // store.
    customers.Detail->Post();
    customers.BtnOKClick();
    QApplication::processEvents();
    // Table number and account type are joined into one text, so a single comparison covers both:
    // table 3 and type 2 give 3/2.
    EXPECT_EQ(committed(QStringLiteral(
                            "SELECT AF_TBNO || '/' || ACC_TYPE FROM ACCOUNTFEATURE WHERE AF_CODE = 'Χ1'"))
                  .toString(),
        QStringLiteral("3/2"));

    TDetailGridForm &suppliers = dual(open("TSuppFeatDetailForm"));
    ASSERT_TRUE(suppliers.Master->Locate(QStringLiteral("AF_CODE"), QStringLiteral("3")));
    // Suppliers also have a table 3, yet the value just stored under that number is not listed,
    // because ACC_TYPE separates customers (2) from suppliers (1).
    EXPECT_EQ(suppliers.Detail->RecordCount(), 0);
    EXPECT_EQ(suppliers.Master->FieldByName(QStringLiteral("ACC_TYPE")).AsInteger(), 1);
}

TEST_F(ItemSideTest, ItemFeatureValueGetsTheSelectedTable)
{
    TDetailGridForm &form = dual(open("TItemFeatDetailForm"));
    ASSERT_TRUE(form.Master->Locate(QStringLiteral("IF_CODE"), QStringLiteral("21")));
    form.MenuNewDetailClick();
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("IF_TBNO")).AsInteger(), 21);
    EXPECT_TRUE(form.Detail->FieldByName(QStringLiteral("IF_CODE")).AsString().isEmpty());
    setText(*form.Detail, "IF_CODE", QStringLiteral("ΚΑΛ"));
    setText(*form.Detail, "IF_DESC", QStringLiteral("Καλοκαίρι"));
    form.Detail->Post();
    form.BtnOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT IF_TBNO FROM ITEMFEATURE WHERE IF_CODE = 'ΚΑΛ'")).toInt(), 21);

    // The window is opened afresh, so the row to be deleted is one read back from the database and
    // not one still held from the insert.
    TDetailGridForm &again = dual(open("TItemFeatDetailForm"));
    ASSERT_TRUE(again.Master->Locate(QStringLiteral("IF_CODE"), QStringLiteral("21")));
    // Exactly one row must be present, so that the delete below is sure to hit the value added
    // above.
    ASSERT_EQ(again.Detail->RecordCount(), 1);
    again.MenuDeleteDetailClick();
    // The deletion is checked in the database after OK, as the insert was.
    again.BtnOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE WHERE IF_CODE = 'ΚΑΛ'")).toInt(), 0);
}

TEST_F(ItemSideTest, PaletteWindowGivesNewColoursThePalette)
{
    TDetailGridForm &form = dual(open("TColorPalForm"));
    form.GoInsert();
    setText(*form.Master, "CP_CODE", QStringLiteral("ΚΑΛ"));
    // The colour is added while its palette is still an unsaved insert, so the window has to link
    // the two itself.
    form.MenuNewDetailClick();
    setText(*form.Detail, "CL_CODE", QStringLiteral("ΜΠΛΕ"));
    form.Detail->Post();
    form.BtnOKClick();
    QApplication::processEvents();
    // One question covers the palette and its colour together.
    EXPECT_EQ(texts(), SaveQuestion);
    const int palette = committed(QStringLiteral("SELECT CP_ID FROM COLORPAL WHERE CP_CODE = 'ΚΑΛ'")).toInt();
    // A query that finds no row converts to 0, so without this check a missing palette and a
    // missing colour would match each other below.
    EXPECT_GT(palette, 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT CP_ID FROM COLOR WHERE CL_CODE = 'ΜΠΛΕ'")).toInt(), palette);
}

TEST_F(ItemSideTest, SizeColumnsAreReadFromAndWrittenToTheSizeList)
{
    execute(QStringLiteral("INSERT INTO SIZES (SZ_ID, SZ_CODE, SZ_DESC) VALUES (1, 'ΓΕΝ', 'Γενικό')"));
    execute(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (1, 1, 'S')"));
    execute(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (2, 1, 'M')"));
    execute(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (3, 1, 'L')"));
    // The three ids above were written by hand, so the generator is moved to 3 and its next value
    // is 4.
    execute(QStringLiteral("SET GENERATOR SIZEDETAIL_SEQ TO 3"));
    T_AuxForm &form = aux(open("TSizesForm"));
    ASSERT_EQ(form.DataTable->RecordCount(), 1);
    // The SZ_ columns are filled from the SIZEDETAIL rows in order, so the second row, M, appears
    // in SZ_02.
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SZ_02")).AsString(), QStringLiteral("M"));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SZ_03")).AsString(), QStringLiteral("L"));
    EXPECT_FALSE(form.IsModified()) << "filling the columns is no change";

    form.DataTable->Edit();
    // Emptying a column removes its row and filling an unused one adds a row. From S, M, L the
    // table goes to S, L, XL, with the new size last because its id is the highest.
    setText(*form.DataTable, "SZ_02", QString());
    setText(*form.DataTable, "SZ_04", QStringLiteral("XL"));
    form.AFormOKClick();
    QApplication::processEvents();
    // The inner query sorts by id so that LIST joins the codes in a fixed order.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(SD_CODE, ',') FROM (SELECT SD_CODE FROM SIZEDETAIL "
                                       "WHERE SZ_ID = 1 ORDER BY SD_ID)"))
                  .toString(),
        QStringLiteral("S,L,XL"));
}

TEST_F(ItemSideTest, DepartmentsShowTheirVatCodeAndTheVatOfTheirBarcodesItem)
{
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (91, 'Ζ', 24, 17)"));
    execute(QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DP_CODE, DEP_DEFVAT) "
                           "VALUES (1, 4, 'Γενικό', 91, '999', 'T')"));
    T_AuxForm &form = aux(open("TDepartMentForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Τμήματα"));
    ASSERT_EQ(form.DataTable->RecordCount(), 1);
    // This is the department's own VAT, found through VAT_ID 91; the VATID field checked last is
    // that of the item behind barcode 999.
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("VAT_CODE")).AsString(), QStringLiteral("Ζ"));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("DEP_DEFAULT")).AsString(), QStringLiteral("Ναι"));
    // The proposed department's column shows its title whole, in bold as the current column's
    // title is drawn, with the header's margin on either side, and lies inside the window.
    const int proposed = static_cast<int>(form.MasterGrid->Columns().size()) - 1;
    const QHeaderView &header = *form.MasterGrid->horizontalHeader();
    const QString title = form.MasterGrid->model()->headerData(proposed, Qt::Horizontal).toString();
    EXPECT_EQ(title, QStringLiteral("Προτειν"));
    QFont bold = header.font();
    bold.setBold(true);
    // The bold text width plus four header margins must fit: with a margin of 4 pixels, the column
    // needs 16 more than the text.
    EXPECT_LE(QFontMetrics(bold).horizontalAdvance(title) + 4 * header.style()->pixelMetric(QStyle::PM_HeaderMargin),
        form.MasterGrid->columnWidth(proposed));
    // The column's left edge plus its width is its right edge, which must not pass the visible
    // area.
    EXPECT_LE(form.MasterGrid->columnViewportPosition(proposed) + form.MasterGrid->columnWidth(proposed),
        form.MasterGrid->viewport()->width());
    EXPECT_TRUE(form.DataTable->FieldByName(QStringLiteral("VATID")).IsNull())
        << "a barcode without a price row has no item VAT, so the row is drawn red";
}

} // namespace
