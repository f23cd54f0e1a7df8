/*
 * Tests the import settings windows, the Excel layout window and the window that compares two
 * lists of items. The settings tests open a window by its class name, change fields and boxes,
 * save, and read the rows back from APPINFO, DOCEXCEL and the VAT tables. The compare tests feed
 * lines through ReadSource in place of real files, then look at the result list, the colours and
 * order of the grid, and the rows prepared for printing.
 */
#include <partners/forms/CompareForm.h>
#include <partners/forms/DocImpExcelForm.h>
#include <partners/forms/DocImpPrmForms.h>
#include <partners/forms/OrderingCellDelegate.h>
#include <partners/forms/OrderingForms.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>

#include <testsupport/forms/itemsidefixture.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CompareFormsTest : public ItemSideTest
{
protected:
    void SetUp() override
    {
        ItemSideTest::SetUp();
        // The tests open windows by class name, so the ordering windows must be registered first.
        RegisterOrderingForms(*registry);
        // The format settings are shared by the whole program, so the old separator is kept here
        // and put back in TearDown.
        saved = ProgramFormatSettings().decimalSeparator;
        ProgramFormatSettings().decimalSeparator = u',';
    }
    void TearDown() override
    {
        ProgramFormatSettings().decimalSeparator = saved;
        ItemSideTest::TearDown();
    }
    // Stores an item and a price row that carries its barcode, valid from today. The id also makes
    // the code, so 9001 becomes 'I9001'. The barcode is placed in the SQL as it is, so it must not
    // contain a quote.
    void addItem(int id, const QString &barcode)
    {
        const QString number = QString::number(id);
        execute(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES ("_s + number +
                u", 'I"_s + number + u"', 'Είδος', 'Είδος', 1, CURRENT_DATE)"_s);
        execute(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES ("_s + number +
                u", "_s + number + u", '"_s + barcode + u"', 1, CURRENT_DATE)"_s);
    }
    // Both inputs from text files with the given lines, compared.
    void compare(TCompareForm &form, const QStringList &lines1, const QStringList &lines2)
    {
        // Captures the lines by value, because the form keeps the function after this call has
        // returned. Input 0 is the first list and any other the second.
        form.ReadSource = [lines1, lines2](int input, TCompareForm::TSource, QStringList &lines, QString &name) {
            lines = input == 0 ? lines1 : lines2;
            name = u"f.txt"_s;
            return true;
        };
        for (QComboBox *box : form.SourceBox) {
            box->setCurrentIndex(0);
            // QComboBox emits activated only for a choice by the user, so setting the index alone
            // would start nothing. The comparison runs once both boxes have a source.
            Q_EMIT box->activated(0);
        }
    }
    // Reads column 1 from the grid's model, so the list comes in the order the grid shows.
    static QStringList barcodes(const TCompareForm &form)
    {
        QStringList result;
        for (int row = 0; row < form.ResultGrid->model()->rowCount(); ++row)
            result.append(form.ResultGrid->model()->index(row, 1).data().toString());
        return result;
    }
    // Asks the delegate for the style it would paint with, so colours can be checked without
    // reading pixels. The exception makes the test fail with a message if the grid has another
    // delegate.
    static TOrderingCellStyle cellStyle(const TCompareForm &form, int row, int column)
    {
        const auto *delegate = dynamic_cast<const TOrderingCellDelegate *>(form.ResultGrid->itemDelegate());
        if (!delegate)
            throw std::runtime_error("the result grid draws its cells plainly");
        return delegate->CellStyle(form.ResultGrid->model()->index(row, column));
    }

    // A setting keeps its value either as text in PRM_VALUE or as a number in PRM_INT, and
    // COALESCE takes whichever is filled. A key without a row gives an invalid QVariant.
    QVariant stored(const char *key) const
    {
        return committed(u"SELECT COALESCE(PRM_VALUE, PRM_INT) FROM APPINFO WHERE PRM_NAME = '"_s + QLatin1String(key) +
                         u"'"_s);
    }

    QChar saved;
};

TEST_F(CompareFormsTest, TextImportSettingsStoreTheirOwnDefaultsAndKeys)
{
    EXPECT_FALSE(stored("DOCSEP").isValid());
    // The cast to a reference throws if the name opens a window of another class.
    auto &form = dynamic_cast<TDocImpPrmForm &>(open("TDocImpPrmForm"));
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), u"Παράμετροι Εισαγωγής Παραστατικών"_s);
    // There was no DOCSEP row before, so opening the window is what stores the default 1.
    EXPECT_EQ(stored("DOCSEP").toInt(), 1);
    // Unknown items off: the separator and the rest are disabled and the VAT page hidden.
    EXPECT_FALSE(form.impItCbox->isChecked());
    EXPECT_FALSE(form.SepCBox->isEnabled());
    EXPECT_FALSE(form.Pages->isTabVisible(1));
    form.impItCbox->click();
    EXPECT_TRUE(form.SepCBox->isEnabled());
    EXPECT_TRUE(form.Pages->isTabVisible(1));
    // isVisibleTo tells whether the edit would show with the form, whatever the state of the form
    // itself.
    EXPECT_FALSE(form.SepOtherEdt->isVisibleTo(&form));
    // Separator 4 is the one that needs a character of its own, so the edit for it appears.
    form.PrmFDS->FieldByName(u"CSID"_s).SetAsInteger(4);
    EXPECT_TRUE(form.SepOtherEdt->isVisibleTo(&form));
    form.PrmFDS->FieldByName(u"CSOTHER"_s).SetAsString(u"|"_s);
    form.PrmFDS->FieldByName(u"FTPFILE"_s).SetAsString(u"doc.txt"_s);
    form.grab().save(ProgramFolder() + u"/h82-docimp.png"_s);
    form.ParamOKClick();
    QApplication::processEvents();
    EXPECT_EQ(stored("IMPORT_ITEM").toString(), u"T"_s);
    EXPECT_EQ(stored("DOCSEP").toInt(), 4);
    EXPECT_EQ(stored("DOCSEP_OTHER").toString(), u"|"_s);
    EXPECT_EQ(stored("IMPFTPFILE").toString(), u"doc.txt"_s);
    // Choices left alone are stored as -1, so their keys exist after the save.
    EXPECT_EQ(stored("IMPFTPID").toInt(), -1);
    EXPECT_EQ(stored("IMPGLGROUP").toInt(), -1);
}

TEST_F(CompareFormsTest, ChainImportSettingsOfferTwoCheckFields)
{
    auto &form = dynamic_cast<TMasImpPrmForm &>(open("TMasImpPrmForm"));
    QApplication::processEvents();
    EXPECT_EQ(form.ChkFldCBox->count(), 2);
    form.PluBox->click();
    form.ParamOKClick();
    QApplication::processEvents();
    EXPECT_EQ(stored("MAS_IMPORT_PLUITEM").toString(), u"T"_s);
    // The check field was not touched, so 1 is what the window stores by default.
    EXPECT_EQ(stored("MAS_CHKFIELD").toInt(), 1);
    EXPECT_EQ(stored("MAS_STOCKUNIT").toInt(), -1);
}

TEST_F(CompareFormsTest, ExcelLayoutsKeepTheirBoxesAndVatRows)
{
    auto &form = dynamic_cast<TExcelParamForm &>(open("TExcelParamForm"));
    EXPECT_EQ(form.windowTitle(), u"Παράμετροι Excel"_s);
    // Starts a new layout, so the boxes below show the values a fresh record gets.
    form.GoInsert();
    form.ExcelFDS->FieldByName(u"DE_CODE"_s).SetAsString(u"L1"_s);
    form.ExcelFDS->FieldByName(u"DE_DESC"_s).SetAsString(u"Προμηθευτής Α"_s);
    form.ExcelFDS->FieldByName(u"DE_TYPE"_s).SetAsInteger(1);
    EXPECT_FALSE(form.PreviewBox->isChecked());
    EXPECT_FALSE(form.Pages->isTabVisible(1));
    form.PreviewBox->click();
    // Replaces the file dialog and has to be set before the file button's handler runs.
    form.ChooseFile = [](const QString &) { return u"/srv/files/list.xlsx"_s; };
    form.FileButtonClick();
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    // The preview box was clicked and gives T, the item import box was not and gives F. In SQL a
    // null part makes the whole joined text null, so this also proves that both flags were
    // written.
    EXPECT_EQ(committed(u"SELECT DE_PREVIEW || DE_ITEMIMPORT || DE_FILENAME FROM DOCEXCEL WHERE DE_CODE = 'L1'"_s)
                  .toString(),
              u"TF/srv/files/list.xlsx"_s);
    // Only the folder of the chosen file is remembered, without the file name.
    EXPECT_EQ(committed(u"SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LAST_PATH'"_s).toString(), u"/srv/files"_s);
    form.grab().save(ProgramFolder() + u"/h82-excelparam.png"_s);

    // Updated: the boxes are written back the same way.
    form.ItemImportBox->click();
    EXPECT_TRUE(form.Pages->isTabVisible(1));
    form.PreviewBox->click();
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    // Both boxes were clicked once more, so the flags change places from TF to FT.
    EXPECT_EQ(committed(u"SELECT DE_PREVIEW || DE_ITEMIMPORT FROM DOCEXCEL WHERE DE_CODE = 'L1'"_s).toString(), u"FT"_s);
}

// Sets up two VAT rows for one layout and a row in the similar table VATREF, then deletes one of
// the layout's rows and saves. The other two must survive.
TEST_F(CompareFormsTest, DeletingALayoutsVatRowLeavesTheRest)
{
    execute(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (900, '9', 13, 0, 0)"_s);
    // DE_ITEMIMPORT 'T' is what makes the item import box come up checked.
    execute(u"INSERT INTO DOCEXCEL (DE_ID, DE_CODE, DE_DESC, DE_TYPE, DE_ITEMIMPORT) VALUES (900, 'L9', 'Α', 1, 'T')"_s);
    execute(u"INSERT INTO VATDEREF (VR_ID, DE_ID, VR_DATA, VAT_ID) VALUES (901, 900, '13', 900)"_s);
    execute(u"INSERT INTO VATDEREF (VR_ID, DE_ID, VR_DATA, VAT_ID) VALUES (902, 900, '24', 900)"_s);
    execute(u"INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (903, 100, '13', 1)"_s);
    auto &form = dynamic_cast<TExcelParamForm &>(open("TExcelParamForm"));
    QApplication::processEvents();
    EXPECT_TRUE(form.ItemImportBox->isChecked());
    ASSERT_EQ(form.VatFDS->RecordCount(), 2);
    form.VatFDS->First();
    form.VatFDS->Delete();
    // The row was deleted directly on its dataset, so the form is told of the change before it
    // saves.
    form.SetModified(true);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    // LIST joins the remaining ids into one text, so "902" alone proves that 901 went and nothing
    // else did.
    EXPECT_EQ(committed(u"SELECT LIST(VR_ID) FROM VATDEREF"_s).toString(), u"902"_s);
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM VATREF WHERE VR_ID = 903"_s).toInt(), 1);
}

TEST_F(CompareFormsTest, ChoosingBothSourcesCompares)
{
    execute(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
            u"VALUES (9001, 'I1', 'Ζάχαρη', 'Ζάχαρη', 1, CURRENT_DATE)"_s);
    execute(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
            u"VALUES (9001, 9001, 'K1', 1, CURRENT_DATE)"_s);
    TCompareForm form;
    form.ReadSource = [](int input, TCompareForm::TSource source, QStringList &lines, QString &name) {
        EXPECT_EQ(source, TCompareForm::srcFile);
        // The two K1 lines of the first input add up to 2 + 3 = 5, which equals the 5 of the
        // second. X1 occurs only in the first and has no item.
        lines = input == 0 ? QStringList{u"K1 2 0"_s, u"K1 3 0"_s, u"X1 1 0"_s} : QStringList{u"K1 5 0"_s};
        name = u"f.txt"_s;
        return true;
    };
    form.show();
    for (QComboBox *box : form.SourceBox) {
        box->setCurrentIndex(0);
        Q_EMIT box->activated(0);
    }
    // One result for each barcode, not for each line: K1 and X1.
    ASSERT_EQ(form.Result.size(), 2);
    EXPECT_EQ(form.ResultMD->RecordCount(), 2);
    EXPECT_EQ(form.ResultMD->FieldByName(u"TYPEDESC"_s).AsString(), u"Η εγγραφή είναι όμοια"_s);
    EXPECT_DOUBLE_EQ(form.ResultMD->FieldByName(u"IT_QUANT1"_s).AsFloat(), 5);
    // The set chooses which kinds of result are printed; kind 4 takes X1 and leaves the matching
    // K1 out.
    EXPECT_EQ(form.FillReport({4}), 1);
    EXPECT_EQ(form.ReportMD->FieldByName(u"IT_BARCODE"_s).AsString(), u"X1"_s);
    form.grab().save(ProgramFolder() + u"/h82-compare.png"_s);
    // A close request with a result only empties it.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.Result.isEmpty());
    EXPECT_TRUE(form.close());
}

TEST_F(CompareFormsTest, ResultCellsTakeTheirColoursAndTitlesSortTheGrid)
{
    addItem(9001, u"K1"_s);
    addItem(9003, u"K3"_s);
    TCompareForm form;
    form.show();
    // Gives one row of each sort: K1 differs with 5 against 4, K3 is equal with 1 against 1, and
    // X1 is missing from the second input.
    compare(form, {u"K1 2 0"_s, u"K1 3 0"_s, u"K3 1 0"_s, u"X1 1 0"_s}, {u"K1 4 0"_s, u"K3 1 0"_s});
    ASSERT_EQ(barcodes(form), (QStringList{u"K1"_s, u"K3"_s, u"X1"_s}));
    form.grab().save(ProgramFolder() + u"/h82-comparecolours.png"_s);

    // Columns: 0 code, 1 barcode, 3 quantity 1, 4 quantity 2, 5 difference, 9 verdict.
    const QColor blue(0xC2, 0xDF, 0xFC);
    const QColor orange(0xFB, 0xDB, 0xAC);
    const QColor white(Qt::white);
    // Expected look of single cells. An invalid QColor() as text means that the delegate sets no
    // colour of its own. K1 and X1 get a bold difference and a red verdict, while the equal K3
    // stays plain.
    const struct
    {
        int row;
        int column;
        QColor background;
        QColor text;
        bool bold;
    } cells[] = {
        {0, 0, white, QColor(), false},  {0, 3, blue, QColor(), false},   {0, 4, orange, QColor(), false},
        {0, 5, white, QColor(), true},   {0, 9, white, Qt::red, false},   {1, 3, blue, QColor(), false},
        {1, 5, white, QColor(), false},  {1, 9, white, QColor(), false},  {2, 4, orange, QColor(), false},
        {2, 5, white, QColor(), true},   {2, 9, white, Qt::red, false},
    };
    for (const auto &c : cells) {
        const TOrderingCellStyle style = cellStyle(form, c.row, c.column);
        EXPECT_EQ(style.Background, c.background) << c.row << ',' << c.column;
        EXPECT_EQ(style.Text, c.text) << c.row << ',' << c.column;
        EXPECT_EQ(style.Bold, c.bold) << c.row << ',' << c.column;
    }

    // A click on "Ποσότητα-2" sorts by it, a second click reverses it (a missing quantity stays
    // first), a click on "Barcode" sorts by barcode again; printing follows the grid.
    QHeaderView *titles = form.ResultGrid->horizontalHeader();
    // Emits the header's signal as a click would. Second quantities are none for X1, 1 for K3 and
    // 4 for K1, which gives the order below.
    Q_EMIT titles->sectionClicked(4);
    EXPECT_EQ(barcodes(form), (QStringList{u"X1"_s, u"K3"_s, u"K1"_s}));
    // X1 has moved to the first row and is still red, so the style follows the record and not the
    // row number.
    EXPECT_EQ(cellStyle(form, 0, 9).Text, QColor(Qt::red));
    // Kind 0 adds K1, whose quantities differ, to X1; the equal K3 is not printed.
    EXPECT_EQ(form.FillReport({0, 4}), 2);
    EXPECT_EQ(form.ReportMD->FieldByName(u"IT_BARCODE"_s).AsString(), u"X1"_s);
    Q_EMIT titles->sectionClicked(4);
    // Reversed, K1 with 4 comes before K3 with 1, while X1 without a quantity keeps its place.
    EXPECT_EQ(barcodes(form), (QStringList{u"X1"_s, u"K1"_s, u"K3"_s}));
    Q_EMIT titles->sectionClicked(4);
    EXPECT_EQ(barcodes(form), (QStringList{u"X1"_s, u"K3"_s, u"K1"_s}));
    // Another column starts in ascending order, whatever direction the last one had.
    Q_EMIT titles->sectionClicked(1);
    EXPECT_EQ(barcodes(form), (QStringList{u"K1"_s, u"K3"_s, u"X1"_s}));
    Q_EMIT titles->sectionClicked(1);
    EXPECT_EQ(barcodes(form), (QStringList{u"X1"_s, u"K3"_s, u"K1"_s}));
    // A new comparison comes sorted by barcode.
    compare(form, {u"K3 1 0"_s, u"K1 1 0"_s}, {u"K1 1 0"_s});
    EXPECT_EQ(barcodes(form), (QStringList{u"K1"_s, u"K3"_s}));
}

} // namespace
