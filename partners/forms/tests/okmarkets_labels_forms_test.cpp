/*
 * Tests the designer for perforated labels and the window that lists and prints them. addDesign()
 * and promotions() supply a stored design and a chain workbook; rows get into the list by hand, as
 * separated text lines or from the workbook, and rows() turns the list back into text for
 * comparison. Printing is caught by a hook that receives the finished run, so texts, blank
 * positions and page geometry can be checked without a printer. The windows work on the database
 * and their questions go to the shared answers object, which fixes the order of the tear-down.
 */
#include <partners/forms/OKForms.h>
#include <partners/forms/OKItemDrawLabelFrm.h>
#include <partners/forms/OKPrintDrawLabelsFrm.h>
#include <partners/okmarkets/OkPromotionLabels.h>
#include <core/appfolder.h>
#include <core/workbook/PartnerWorkbook.h>
#include <printforms/labels/LabelDesign.h>
#include <printforms/labels/LabelPainter.h>
#include <printforms/labels/LabelSheet.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>
#include <partners/okmarkets/tests/okdatabasetest.h>
#include <testsupport/registrywindows.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The perforated-label windows over a template database, opened through the
// registry as the menu opens them; every message box answered Yes and recorded.
class OkLabelFormsTest : public OkDatabaseTest
{
protected:
    // The forms are registered after the database is ready, and before any test asks the registry
    // for one by name.
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        RegisterOkMarketsForms(windows.Registry);
    }
    // The windows close first, while the database they read is still there and any question they
    // raise is still answered. Then the answering stops, and the base class goes last.
    void TearDown() override
    {
        windows.CloseAll();
        answers.Stop();
        OkDatabaseTest::TearDown();
    }

    // A design of the kind: two columns of 60 x 40 mm labels on A4 with the
    // description, the offer text, the "from" text and the final price.
    static int addDesign(int kind, const QString &code)
    {
        TLabelDesign design;
        design.Page.Width = 210;
        design.Page.Length = 297;
        design.Page.Columns = 2;
        design.Page.TopMargin = 10;
        design.Page.BottomMargin = 10;
        design.Page.LeftMargin = 5;
        design.Page.ColumnGap = 10;
        design.Page.RightMargin = 75;
        design.Page.LabelHeight = 40;
        design.Page.RowGap = 5;
        for (const char *binding : {"IT_DESC", "IT_TEXT", "IT_TEXT1", "IT_PRICE2"}) {
            TLabelObject text;
            text.Kind = TLabelObjectKind::DbLabel;
            text.Text = QLatin1String(binding);
            // The object count before the append sets the place, so the four texts stand at 0, 30,
            // 60 and 90. Being 25 high, they do not overlap.
            text.Top = int(design.Objects.size()) * 30;
            text.Width = 200;
            text.Height = 25;
            design.Objects.append(text);
        }
        // The last object is the one bound to IT_PRICE2. Its two decimals are why the printed
        // price reads 1,50 for an entered 1,5.
        design.Objects.last().Decimals = QStringLiteral("2");
        const int id = value(QStringLiteral("SELECT GEN_ID(LABEL_SEQ, 1) FROM RDB$DATABASE")).toInt();
        fb::Query insert(&DataMod->IBTransaction, QStringLiteral("INSERT INTO LABEL (LB_ID, LB_KIND, LB_CODE, LB_DESC, "
                                                                 "LB_DATA) VALUES (:ID, :KIND, :CODE, 'Περφορέ', :DATA)"));
        insert.setParam(QStringLiteral("ID"), id);
        insert.setParam(QStringLiteral("KIND"), kind);
        insert.setParam(QStringLiteral("CODE"), code);
        // The design is first turned into text and then into the bytes of the column. The designer
        // test reads it back through the two opposite steps.
        insert.setParam(QStringLiteral("DATA"), LabelDesignBytes(LabelDesignText(design)));
        insert.execute();
        // Commits the design so it is stored for the windows, while the transaction stays open for
        // the statements that follow.
        DataMod->IBTransaction.commitRetaining();
        return id;
    }

    // Sheet 1 of the chain's promotions workbook: two small labels, one large.
    QString promotions() const
    {
        TNewWorkbook book;
        const auto row = [&book](int n, const QString &code, const QString &desc, double price1, const QString &text,
                                 double price2, const QString &size) {
            book.SetText(n, 1, code);
            book.SetText(n, 2, desc);
            book.SetText(n, 3, QStringLiteral("ΚΙΛ"));
            book.SetNumber(n, 4, price1);
            book.SetText(n, 5, text);
            book.SetNumber(n, 6, price2);
            book.SetNumber(n, 7, price1);
            book.SetNumber(n, 8, price2);
            if (!size.isEmpty())
                book.SetText(n, 9, size);
        };
        row(1, u"500"_s, u"Γάλα"_s, 1.99, u"1+1"_s, 1.5, u"Μικρό"_s);
        row(2, u"600"_s, u"Τυρί"_s, 9.8, u"-30%"_s, 6.86, QString());
        row(3, u"700"_s, u"Μέλι"_s, 7, QString(), 6, u"Μεγάλο"_s);
        const QString file = QDir(db.folder()).filePath(QStringLiteral("promo.xlsx"));
        book.SaveAs(file);
        return file;
    }

    // The list's rows as "code|description|from text|unit text".
    static QStringList rows(TOKPrintDrawLabelsForm &form)
    {
        QStringList result;
        for (form.Labels->First(); !form.Labels->Eof(); form.Labels->Next()) {
            QStringList fields;
            for (const char *name : {"IT_CODE", "IT_DESC", "IT_TEXT1", "IT_TEXT3"})
                fields << form.Labels->FieldByName(QLatin1String(name)).AsString();
            result << fields.join(u'|');
        }
        return result;
    }

    TRegistryWindows windows;
    TScriptedAnswers answers{mrYes};
};

TEST_F(OkLabelFormsTest, TheDesignerKeepsKind10DesignsOverTheOkFields)
{
    // Only a foreign design is stored, so the list of this window must come up empty. It also
    // stays in the table for the count made by the second designer.
    addDesign(1, u"R1"_s);
    auto &form = windows.Open<TOKItemDrawLabelForm>("TOKItemDrawLabelForm");
    EXPECT_EQ(form.windowTitle(), u"Σχεδιασμός ετικετών ΟΚ Markets"_s);
    EXPECT_TRUE(form.Master->IsEmpty()) << "a design of another kind is not listed";
    form.GoInsert();
    form.Master->FieldByName(QStringLiteral("LB_CODE")).SetAsString(QStringLiteral("P1"));
    form.Master->FieldByName(QStringLiteral("LB_DESC")).SetAsString(QStringLiteral("Περφορέ μικρό"));
    form.ColumnsEdit->setValue(3);
    form.LabelHeightEdit->setValue(38);
    form.TopEdit->setValue(12.5);
    TLabelObjectWidget *offer = form.DropObject(TLabelObjectKind::DbLabel, QPoint(10, 10));
    // This is a copy. Changing it has no effect on the label until SetObject() hands it back.
    TLabelObject object = offer->Object();
    // The text is given as the caption a user picks, while the stored design holds the field
    // behind it: this one is saved as IT_TEXT, and the unit price caption below as IT_PRICE4.
    object.Text = QStringLiteral("Κείμενο Προσφοράς");
    offer->SetObject(object);
    TLabelObjectWidget *unitPrice = form.DropObject(TLabelObjectKind::DbLabel, QPoint(10, 60));
    object = unitPrice->Object();
    object.Text = QStringLiteral("Λιανική Τιμή / Μ.Μ.");
    unitPrice->SetObject(object);
    ASSERT_TRUE(form.SaveRecord()) << answers.Texts().join(u'|').toStdString();
    form.grab().save(ProgramFolder() + QStringLiteral("/ok_draw_labels.png"));

    // The design is read from the table and not from the window, so the checks cover what was
    // really written, including the kind 10 in the condition.
    const TLabelDesign saved = ReadLabelDesign(LabelDesignFromBytes(
        value(QStringLiteral("SELECT LB_DATA FROM LABEL WHERE LB_CODE = 'P1' AND LB_KIND = 10")).toByteArray()));
    EXPECT_DOUBLE_EQ(saved.Page.Columns, 3);
    EXPECT_DOUBLE_EQ(saved.Page.LabelHeight, 38);
    EXPECT_DOUBLE_EQ(saved.Page.TopMargin, 12.5);
    ASSERT_EQ(saved.Objects.size(), 2);
    EXPECT_EQ(saved.Objects[0].Text, u"IT_TEXT"_s);
    EXPECT_EQ(saved.Objects[1].Text, u"IT_PRICE4"_s);

    // A second designer reads the stored design back.
    auto &again = windows.Open<TOKItemDrawLabelForm>("TOKItemDrawLabelForm");
    // Two designs are stored by now, of kinds 1 and 10, and just the second counts here.
    ASSERT_EQ(again.Master->RecordCount(), 1);
    again.ReadDesign(LabelDesignFromBytes(again.Master->FieldByName(QStringLiteral("LB_DATA")).AsBytes()));
    EXPECT_EQ(again.ColumnsEdit->value(), 3);
    EXPECT_DOUBLE_EQ(again.LabelHeightEdit->value(), 38);
    EXPECT_DOUBLE_EQ(again.TopEdit->value(), 12.5);
    const TLabelDesign shown = again.CurrentDesign();
    ASSERT_EQ(shown.Objects.size(), 2);
    // The field name must come back unchanged. If the window turned it into a caption without
    // reversing that, saving again would store a binding the printing window does not know.
    EXPECT_EQ(shown.Objects[1].Text, u"IT_PRICE4"_s);
}

TEST_F(OkLabelFormsTest, TheListPrintsOneLabelPerRowWithTheChosenKind10Design)
{
    addDesign(1, u"R1"_s);
    const int design = addDesign(10, u"P1"_s);
    // The preview hook copies each run into this list, so a run can be examined after the button
    // handler has returned.
    QList<TLabelRun> printed;
    const TScopedHook preview(LabelPreviewShower(), [&printed](QWidget *, const TLabelRun &run) { printed << run; });
    auto &form = windows.Open<TOKPrintDrawLabelsForm>("TOKPrintDrawLabelsForm");
    EXPECT_EQ(form.windowTitle(), u"Ετικέτες Περφορέ ΟΚ Markets"_s);
    EXPECT_FALSE(form.ListButton->isVisible());
    EXPECT_FALSE(form.SortButton->isVisible());
    EXPECT_EQ(form.DesignCombo->count(), 2) << "no design, and the one of kind 10";
    ASSERT_EQ(form.Labels->RecordCount(), 1) << "the list starts with one empty row";
    EXPECT_DOUBLE_EQ(form.Labels->FieldByName(QStringLiteral("IT_PRICE1")).AsFloat(), 0);
    EXPECT_EQ(form.Labels->FieldByName(QStringLiteral("IT_PRICE1")).DisplayText(), u"0,00"_s);

    const QChar s = OkPromotionLabels::LineSeparator;
    // Amounts in these lines use the decimal comma. The fifth field feeds the "from" text and the
    // seventh the unit text, and a zero leaves the text empty: 1,99 and 2,5 give both texts in the
    // first row, 0 and 0 give neither in the second, and 7 and 0 give just the first in the third.
    form.AddLabelRows({QStringList{u"500"_s, u"Γάλα"_s, u"ΚΙΛ"_s, u"1+1"_s, u"1,99"_s, u"1,5"_s, u"2,5"_s, u"1"_s}.join(s),
                       QStringList{u"600"_s, u"Τυρί"_s, u"ΤΕΜ"_s, u"-30%"_s, u"0"_s, u"6,86"_s, u"0"_s, u"0"_s}.join(s),
                       QStringList{u"700"_s, u"Μέλι"_s, u"ΚΙΛ"_s, QString(), u"7"_s, u"6"_s, u"0"_s, u"0"_s}.join(s)});
    // The empty row the list started with is gone: the first real rows take its place.
    EXPECT_EQ(rows(form), (QStringList{u"500|Γάλα|Από 1,99€|Αρχ.Τιμή/ΚΙΛ 2,50€"_s, u"600|Τυρί||"_s,
                                       u"700|Μέλι|Από 7,00€|"_s}));
    form.ChooseDesign(design);
    // The usable height is 297 - 10 - 10 = 277. Six labels of 40 with five gaps of 5 need 265 and
    // a seventh would need 310, so there are six per column and twelve on the page.
    EXPECT_EQ(form.LabelsOnPage(), 12);
    form.SetBlankLabels(5);
    form.OkButtonClick();
    ASSERT_EQ(printed.size(), 1) << answers.Texts().join(u'|').toStdString();
    const TLabelRun &run = printed.first();
    EXPECT_EQ(run.Blanks, 5);
    EXPECT_EQ(run.Columns, 2);
    ASSERT_EQ(run.Records.size(), 3);
    // The texts come in the order in which addDesign() appended its objects: description, offer
    // text, "from" text, final price.
    const QList<QStringList> texts = {{u"Γάλα"_s, u"1+1"_s, u"Από 1,99€"_s, u"1,50"_s},
                                      {u"Τυρί"_s, u"-30%"_s, QString(), u"6,86"_s},
                                      {u"Μέλι"_s, QString(), u"Από 7,00€"_s, u"6,00"_s}};
    for (int n = 0; n < 3; ++n) {
        for (int object = 0; object < 4; ++object)
            EXPECT_EQ(run.Records[n].Texts.value(object), texts[n][object]) << n << "/" << object;
    }
    // Five blank positions down the first column, then the labels: the last
    // position of column 1 and the first two of column 2.
    const QList<TLabelPosition> positions = LabelSheetPositions(run.Design.Page, run.Columns, run.Blanks + 3);
    // Labels are 45 apart, height plus gap. The sixth position is at 10 + 5 * 45 = 235 in the
    // first column. The second column begins at 5 + 60 + 10 = 75 and starts again from the top, at
    // 10 and then 55.
    EXPECT_EQ(positions.mid(5), (QList<TLabelPosition>{{0, 0, 5, 235}, {0, 1, 75, 10}, {0, 1, 75, 55}}));
    // Five blanks and three labels use eight of the twelve positions. Blanks count towards the
    // page, so eight of them with five labels would need a second one.
    EXPECT_EQ(LabelPageCount(run), 1);
    form.grab().save(ProgramFolder() + QStringLiteral("/ok_perforated_labels.png"));
}

TEST_F(OkLabelFormsTest, ARunWithoutRowsOrWithoutADesignPrintsNothing)
{
    const int design = addDesign(10, u"P1"_s);
    int previews = 0;
    const TScopedHook preview(LabelPreviewShower(), [&previews](QWidget *, const TLabelRun &) { ++previews; });
    auto &form = windows.Open<TOKPrintDrawLabelsForm>("TOKPrintDrawLabelsForm");
    // The list still has its starting row, so this press fails for want of a design alone. The
    // next one has a design but no row, which separates the two messages.
    form.OkButtonClick();
    EXPECT_EQ(answers.Texts(), QStringList{u"Δεν έχει επιλεχθεί φόρμα"_s});
    form.ChooseDesign(design);
    form.MenuDeleteDetailClick();
    EXPECT_TRUE(form.Labels->IsEmpty());
    form.OkButtonClick();
    EXPECT_EQ(answers.Texts().last(), u"Δεν βρέθηκαν σχετικές εγγραφές"_s);
    EXPECT_EQ(previews, 0);
}

TEST_F(OkLabelFormsTest, WorkbookImportsTakeTheAskedSizeAndKeepTheRowsOfEarlierImports)
{
    const QString file = promotions();
    auto &form = windows.Open<TOKPrintDrawLabelsForm>("TOKPrintDrawLabelsForm");
    // Replaces the file dialog, which would otherwise wait for a user.
    form.ChooseFile = [&file] { return file; };
    // Neither sheet ticked: nothing is read, and the empty row the list starts with goes.
    form.ImportLabelsFromExcel(OkPromotionLabels::SmallSize);
    EXPECT_TRUE(form.Labels->IsEmpty());
    // An empty list takes the rows.
    form.InstoreCheck->setChecked(true);
    // The size is an argument of the import, so one workbook is read once per size, and each pass
    // takes just its own rows.
    form.ImportLabelsFromExcel(OkPromotionLabels::SmallSize);
    EXPECT_EQ(rows(form), (QStringList{u"500|Γάλα|Από 1,99€|Αρχ.Τιμή/ΚΙΛ 1,99€"_s, u"600|Τυρί|Από 9,80€|Αρχ.Τιμή/ΚΙΛ 9,80€"_s}))
        << "the row without a size follows the small row above it";
    // The same file again, now for the large size: row 700 is the one that matches, and it is
    // added behind the two rows already listed.
    form.ImportLabelsFromExcel(OkPromotionLabels::LargeSize);
    EXPECT_EQ(rows(form), (QStringList{u"500|Γάλα|Από 1,99€|Αρχ.Τιμή/ΚΙΛ 1,99€"_s, u"600|Τυρί|Από 9,80€|Αρχ.Τιμή/ΚΙΛ 9,80€"_s,
                                       u"700|Μέλι|Από 7,00€|Αρχ.Τιμή/ΚΙΛ 7,00€"_s}))
        << "the second import keeps every row of the first";
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(u'|').toStdString();
    // A cancelled file dialog changes nothing; an unreadable workbook is reported.
    form.ChooseFile = [] { return QString(); };
    form.ImportLabelsFromExcel(OkPromotionLabels::SmallSize);
    const QString broken = QDir(db.folder()).filePath(QStringLiteral("broken.xlsx"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a workbook");
    out.close();
    form.ChooseFile = [&broken] { return broken; };
    form.ImportLabelsFromExcel(OkPromotionLabels::SmallSize);
    // Exactly one message after two imports: the cancelled dialog was silent and the broken file
    // was reported. The three rows read earlier are still listed.
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().first().contains(broken));
    EXPECT_EQ(form.Labels->RecordCount(), 3);
}

// A row whose price is no number is left out and named in one warning after the
// other rows are in.
TEST_F(OkLabelFormsTest, AWorkbookRowWithAPriceThatIsNoNumberIsNamedAndLeftOut)
{
    TNewWorkbook book;
    book.SetText(1, 1, u"500"_s);
    book.SetText(1, 2, u"Γάλα"_s);
    book.SetNumber(1, 4, 1.99);
    book.SetText(1, 9, u"Μικρό"_s);
    // This row has no size of its own and follows the small row above it, so it is left out for
    // its price and not for its size. The first row shows that empty cells, such as the unit and
    // the second price, do not keep a row out.
    book.SetText(2, 1, u"600"_s);
    book.SetText(2, 2, u"Τυρί"_s);
    book.SetText(2, 4, u"δύο"_s);
    const QString file = QDir(db.folder()).filePath(QStringLiteral("promo.xlsx"));
    book.SaveAs(file);
    auto &form = windows.Open<TOKPrintDrawLabelsForm>("TOKPrintDrawLabelsForm");
    form.ChooseFile = [&file] { return file; };
    form.InstoreCheck->setChecked(true);
    form.ImportLabelsFromExcel(OkPromotionLabels::SmallSize);
    EXPECT_EQ(form.Labels->RecordCount(), 1);
    // The message gives the file name without its folder, then row, sheet and column counted from
    // 1, and the text that was found, so the user can go straight to the cell.
    EXPECT_EQ(answers.Texts(), QStringList{u"Αρχείο promo.xlsx, γραμμή 2, πεδίο φύλλο 1, στήλη 4: δεν είναι αριθμός "
                                           u"«δύο». Η γραμμή δεν καταχωρήθηκε."_s});
}

TEST_F(OkLabelFormsTest, MovedItemsKeepsOnlyItemsSoldWithinHalfAYear)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (11, 2, 'C1', 'Λιανική')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (20, 'ΑΛ', 'Λιανική', 0)"));
    exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (1, '1', 'Μετρητά')"));
    // 500 last sold 200 days ago, 600 100 days ago; 700 is no item of the store.
    for (const auto &[id, days] : {std::pair{500, 200}, std::pair{600, 100}}) {
        // The store's own code gets an A in front, A500 for instance, so it differs from the
        // workbook's code. The plain 500 stands in IT_SUPCODE and in the barcode.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (%1, 'A%1', "
                            "'%1', 'Α', 'Α', 1)").arg(id));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (%1, %1, '%1', "
                            "CURRENT_DATE)").arg(id));
        // Dates are counted back from CURRENT_DATE so the test does not age. Half a year is about
        // 182 days, which puts 200 outside and 100 inside with room to spare.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, RC_VATFLAG, PA_ID) "
                            "VALUES (%1, 1, CURRENT_DATE - %2, '10:00:00', 0, 20, '%1', 11, 0, 1, 1)").arg(id).arg(days));
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, IS_NETVALUE, "
                            "IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, 1), %1, 1, 0, %1, 1, 1, 1, "
                            "1, CURRENT_DATE - %2, '10:00:00', 11)").arg(id).arg(days));
    }
    const QString file = promotions();
    auto &form = windows.Open<TOKPrintDrawLabelsForm>("TOKPrintDrawLabelsForm");
    form.ChooseFile = [&file] { return file; };
    form.InstoreCheck->setChecked(true);
    form.MovedItemsCheck->setChecked(true);
    // Both sizes are imported so that each workbook row gets its chance: 700 is large and would be
    // missed by the small pass in any case. Row 600 takes its size from row 500, even though 500
    // itself is dropped.
    for (const QString &size : {OkPromotionLabels::SmallSize, OkPromotionLabels::LargeSize})
        form.ImportLabelsFromExcel(size);
    EXPECT_EQ(rows(form), QStringList{u"600|Τυρί|Από 9,80€|Αρχ.Τιμή/ΚΙΛ 9,80€"_s});
}

TEST_F(OkLabelFormsTest, ANewRowGoesInAtTheCurrentPosition)
{
    auto &form = windows.Open<TOKPrintDrawLabelsForm>("TOKPrintDrawLabelsForm");
    const QChar s = OkPromotionLabels::LineSeparator;
    // Lines with just two fields are accepted here.
    form.AddLabelRows({QStringList{u"1"_s, u"Α"_s}.join(s), QStringList{u"2"_s, u"Β"_s}.join(s)});
    // The insert works at the current row, so the cursor is put on the first one before the button
    // handler runs.
    form.Labels->First();
    form.NewDetailClick();
    form.Labels->FieldByName(QStringLiteral("IT_CODE")).SetAsString(QStringLiteral("9"));
    // The new row belongs to the list only after Post(). Moving to the first row then shows that
    // it went in ahead of the old first row and was not appended.
    form.Labels->Post();
    form.Labels->First();
    EXPECT_EQ(form.Labels->FieldByName(QStringLiteral("IT_CODE")).AsString(), u"9"_s);
    // Two added rows and the new one; the empty row from the start is not among them.
    EXPECT_EQ(form.Labels->RecordCount(), 3);
}

} // namespace
