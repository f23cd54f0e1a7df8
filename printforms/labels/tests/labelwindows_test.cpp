/*
 * Drives the label windows against a test database: printing item, card and shelf labels,
 * designing labels and print forms, and picking purchase documents. A test inserts its rows, opens
 * a window by its class name, calls the window's own methods, and then looks at the list, the
 * database or the run caught by a print hook. Message boxes are answered from a script and their
 * texts kept, so a test can check what the user was asked. The last suite closes the circle: a
 * label is printed, scanned with an external tool and looked up as at the till.
 */
#include <printforms/labels/DrawLabels.h>
#include <printforms/labels/ItemPrintLabels.h>
#include <printforms/labels/LabelDesign.h>
#include <printforms/labels/LabelPainter.h>
#include <printforms/labels/LabelsRegistration.h>
#include <printforms/labels/Prlabels1.h>
#include <printforms/labels/VFormDesign.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/datasource.h>
#include <core/data/memdata.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/MessageAnswerer.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>
#include <items/labels/PrintVForm.h>
#include <pos/engine/RetailRecords.h>
#include <pos/window/TRetailItemLookup.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/registrywindows.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTabWidget>
#include <QTimer>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Common ground of the window tests: the test database from the base class, the registry that
// opens windows, and scripted answers for message boxes.
class LabelWindowTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Windows are opened by class name, so the label forms must be registered before a test
        // calls open.
        RegisterLabelForms(windows.Registry);
    }
    void TearDown() override
    {
        // The windows close first, while boxes are still answered and the database still exists;
        // the base class goes last.
        windows.CloseAll();
        answers.Stop();
        DataModTest::TearDown();
    }

    // T must be the class registered under className, since the caller gets the window back as
    // that type.
    template <typename T>
    T &open(const char *className)
    {
        return windows.Open<T>(className);
    }

    static void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        // Commits the change but keeps the transaction open for the statements that follow.
        DataMod->IBTransaction.commitRetaining();
    }
    static QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    // An item with a current price row.
    static void addItem(int id, const QString &barcode, double price, const QString &ratio = QStringLiteral("NULL"))
    {
        // The item and its price row share one id, so a test can use the same number for either.
        // The ratio is pasted in as SQL text, which is why its default is the word NULL.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_IVRATIO) "
                            "VALUES (%1, 'C%1', 'Είδος %1', 'Είδος %1', 1, CURRENT_DATE, %2)")
                 .arg(id)
                 .arg(ratio));
        // The descriptions differ from those of the item row on purpose of comparison: Σύντομη 7
        // in a list can only come from the price row, Είδος 7 from the item.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, "
                            "IP_DATEVALID1, IP_UPDATETIME, REC_VERSION) VALUES (%1, %1, '%2', %3, 'Περιγραφή %1', "
                            "'Σύντομη %1', CURRENT_DATE, CURRENT_TIMESTAMP, 1)")
                 .arg(id)
                 .arg(barcode)
                 .arg(price));
    }

    // Stores a design the way the windows read it, as bytes made from its text, and returns its id
    // for ChooseDesign. Kind 1 belongs to the item labels and kind 2 to the card labels.
    static int addDesign(int kind, const TLabelDesign &design)
    {
        const int id = value(QStringLiteral("SELECT GEN_ID(LABEL_SEQ, 1) FROM DUAL")).toInt();
        fb::Query insert(&DataMod->IBTransaction,
                         QStringLiteral("INSERT INTO LABEL (LB_ID, LB_KIND, LB_CODE, LB_DESC, LB_DATA) VALUES "
                                        "(:ID, :KIND, 'L1', 'Ράφι', :DATA)"));
        insert.setParam(QStringLiteral("ID"), id);
        insert.setParam(QStringLiteral("KIND"), kind);
        // Passed as a parameter because the value is binary and could not be written into the
        // statement like the others.
        insert.setParam(QStringLiteral("DATA"), LabelDesignBytes(LabelDesignText(design)));
        insert.execute();
        DataMod->IBTransaction.commitRetaining();
        return id;
    }

    // Writes the bytes as given, into the folder of the test database. The file is closed when the
    // function returns, so a window can read it at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(db.folder()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    TRegistryWindows windows;
    // Every message box answered from a script (Yes when it has run out).
    TScriptedAnswers answers{mrYes};
    // The texts of the boxes shown so far.
    QStringList shown() const { return answers.Texts(); }
};

// A design with a single text field bound to the given name or display label. It fills a page with
// 24 labels: eight rows need 8 * 30 + 7 * 5 = 275 mm of the 277 mm between the margins, in three
// columns.
TLabelDesign BoundShelfDesign(const QString &binding)
{
    TLabelDesign design;
    design.Page.Width = 210;
    design.Page.Length = 297;
    design.Page.Columns = 3;
    design.Page.TopMargin = design.Page.BottomMargin = 10;
    design.Page.LabelHeight = 30;
    design.Page.RowGap = 5;
    TLabelObject text;
    text.Kind = TLabelObjectKind::DbLabel;
    text.Text = binding;
    text.Width = 100;
    text.Height = 20;
    design.Objects.append(text);
    return design;
}

TEST_F(LabelWindowTest, ItemLabelsPrintBlankPositionsAndOneLabelPerUnit)
{
    addItem(7, QStringLiteral("5201234567894"), 2.5);
    const int design = addDesign(1, BoundShelfDesign(QStringLiteral("Συν.Περιγραφή")));
    TLabelRun printed;
    // Catches the run that would be shown in the preview; the copy outlives the call and is
    // checked below.
    const TScopedHook preview(LabelPreviewShower(), [&printed](QWidget *, const TLabelRun &run) { printed = run; });
    auto &form = open<TItemPrintLabels>("TItemPrintLabels");
    form.ChooseDesign(design);
    EXPECT_EQ(form.LabelsOnPage(), 24);
    // One less than a page, so at least one label still falls on the first page.
    EXPECT_EQ(form.BlankEdit->maximum(), 23);
    form.SetBlankLabels(2);
    ASSERT_TRUE(form.AddListRow(QStringLiteral("5201234567894"), 3));
    // The short description is the price row's, not the item's.
    EXPECT_EQ(form.List->FieldByName(QStringLiteral("IT_DESC21")).AsString(), QStringLiteral("Σύντομη 7"));
    form.OkButtonClick();
    ASSERT_EQ(printed.Records.size(), 3);
    EXPECT_EQ(printed.Blanks, 2);
    EXPECT_EQ(printed.Columns, 3);
    EXPECT_EQ(printed.Records[2].Texts.value(0), QStringLiteral("Σύντομη 7"));
    // The quantity was expanded in the window's own list, so one row of 3 has become three rows.
    EXPECT_EQ(form.List->RecordCount(), 3);
}

TEST_F(LabelWindowTest, EmptyListIsOfferedAndMissingBindingStops)
{
    addItem(7, QStringLiteral("5201234567894"), 2.5);
    const int design = addDesign(1, BoundShelfDesign(QStringLiteral("IT_SUGGCOST")));
    // Counts previews, since both presses of OK must end without one.
    int previews = 0;
    const TScopedHook preview(LabelPreviewShower(), [&previews](QWidget *, const TLabelRun &) { ++previews; });
    auto &form = open<TItemPrintLabels>("TItemPrintLabels");
    form.ChooseDesign(design);
    // With an empty list OK first asks whether to build it. The script answers Yes, the list is
    // filled and the call ends there.
    form.OkButtonClick();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Να δημιουργηθεί λίστα ετικεττών")});
    EXPECT_EQ(form.List->RecordCount(), 1) << "the list is filled from the source, nothing printed";
    EXPECT_EQ(previews, 0);
    // Now there is a row, so this press gets as far as the bindings; the list has no IT_SUGGCOST
    // and the run stops with the message.
    form.OkButtonClick();
    EXPECT_EQ(shown().last(), QStringLiteral("Σφάλμα στον ορισμό μεταβλητού πεδίου.\r\nΗ εκτύπωση διακόπτεται."));
    EXPECT_EQ(previews, 0);
}

TEST_F(LabelWindowTest, ItemFileLineSetsQuantityAndPriceAndUnknownCodesAreListed)
{
    addItem(7, QStringLiteral("5201234567894"), 2.5);
    auto &form = open<TItemPrintLabels>("TItemPrintLabels");
    // One line with a known barcode, a quantity and a price, and one whose code no item has.
    const QString file = writeFile(QStringLiteral("labels.txt"), "5201234567894 3 1,50\r\n999 2\r\n");
    // Replaces the default script, so the boxes shown during the import are answered with OK
    // instead of Yes.
    answers = {mrOk, mrOk};
    const QStringList missed = form.ImportFile(file);
    // The missed line comes back whole, with its quantity, not just its code.
    EXPECT_EQ(missed, QStringList{QStringLiteral("999 2")});
    ASSERT_EQ(form.List->RecordCount(), 1);
    form.List->First();
    EXPECT_EQ(form.List->FieldByName(QStringLiteral("QUANT")).AsInteger(), 3);
    // The price in the file wins over the stored 2.5.
    EXPECT_DOUBLE_EQ(form.List->FieldByName(QStringLiteral("PRICE2")).AsFloat(), 1.5);
    EXPECT_TRUE(shown().contains(QStringLiteral("Δεν βρέθηκαν εγγραφές"))) << shown().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabelWindowTest, UnitPriceFromTheStoredRatio)
{
    // A unit with volume kind 3 and ratio 1, the figures the unit price below is worked out from.
    exec(QStringLiteral("INSERT INTO ITEMVOLUMERATIO (IVR_ID, IVR_CODE, IVR_DESC, IVR_VOL, IVR_RATIO) "
                        "VALUES (90, 'KG90', 'Κιλό', 3, 1)"));
    addItem(7, QStringLiteral("5201234567894"), 2, QStringLiteral("0.5"));
    // addItem leaves the item without a unit, so the link is made afterwards.
    exec(QStringLiteral("UPDATE ITEM SET IVR_ID = 90 WHERE IT_ID = 7"));
    auto &form = open<TItemPrintLabels>("TItemPrintLabels");
    ASSERT_TRUE(form.AddListRow(QStringLiteral("5201234567894"), 1));
    // In the list this field holds the price per unit, not the stored ratio: 2 * 1 / 0.5 = 4.
    EXPECT_DOUBLE_EQ(form.List->FieldByName(QStringLiteral("IT_IVRATIO")).AsFloat(), 4);
    EXPECT_EQ(form.List->FieldByName(QStringLiteral("IVR_DESC")).AsString(), QStringLiteral("Κιλό"));
}

TEST_F(LabelWindowTest, CardDesignBindingAnAddressStops)
{
    exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_ADDRESS, CD_DATE) VALUES ('K1', 'Πελάτης', 'Οδός', CURRENT_DATE)"));
    int previews = 0;
    const TScopedHook preview(LabelPreviewShower(), [&previews](QWidget *, const TLabelRun &) { ++previews; });
    // Both designs are of kind 2 and differ only in the field they bind. The address exists in the
    // table, yet a design bound to it is refused.
    const int address = addDesign(2, BoundShelfDesign(QStringLiteral("CD_ADDRESS")));
    const int name = addDesign(2, BoundShelfDesign(QStringLiteral("CD_NAME")));
    auto &form = open<TCardPrintLabels>("TCardPrintLabels");
    form.ChooseDesign(address);
    form.OkButtonClick();
    // The whole list of texts is compared, so this also shows that no other box came before the
    // message.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Σφάλμα στον ορισμό μεταβλητού πεδίου.\r\nΗ εκτύπωση διακόπτεται.")});
    form.ChooseDesign(name);
    form.OkButtonClick();
    // Only the second design reached the preview; the counter was still running during the first.
    EXPECT_EQ(previews, 1);
}

TEST_F(LabelWindowTest, DesignerSavesTheDesignOfItsKind)
{
    auto &form = open<TItemDrawLabels>("TItemDrawLabels");
    // Starts a new record, which the fields and the dropped objects below then belong to.
    form.GoInsert();
    form.Master->FieldByName(QStringLiteral("LB_CODE")).SetAsString(QStringLiteral("R1"));
    form.Master->FieldByName(QStringLiteral("LB_DESC")).SetAsString(QStringLiteral("Ράφι"));
    EXPECT_DOUBLE_EQ(form.LabelHeightEdit->value(), 295);
    form.ColumnsEdit->setValue(3);
    // Dropped off the grid on purpose, so that snapping has something to do.
    TLabelObjectWidget *field = form.DropObject(TLabelObjectKind::DbLabel, QPoint(17, 25));
    TLabelObject object = field->Object();
    // Typed as a display label; the saved design below holds the field name instead.
    object.Text = QStringLiteral("Συν.Περιγραφή");
    field->SetObject(object);
    // Moves the object from 17, 25 to 12, 24, the place found in the saved design.
    form.SnapToGridObject(field);
    form.DropObject(TLabelObjectKind::Barcode, QPoint(0, 30));
    ASSERT_TRUE(form.SaveRecord());
    // Selecting by kind 1 as well shows that the window stored its own kind with the record.
    const QByteArray bytes = value(QStringLiteral("SELECT LB_DATA FROM LABEL WHERE LB_CODE = 'R1' AND LB_KIND = 1"))
                                 .toByteArray();
    // Undoes the two steps of addDesign in reverse: bytes to text, then text to design.
    const TLabelDesign saved = ReadLabelDesign(LabelDesignFromBytes(bytes));
    EXPECT_DOUBLE_EQ(saved.Page.Columns, 3);
    ASSERT_EQ(saved.Objects.size(), 2);
    // The label Συν.Περιγραφή was resolved to its field.
    EXPECT_EQ(saved.Objects[0].Text, QStringLiteral("IT_DESC21"));
    EXPECT_EQ(QPoint(saved.Objects[0].Left, saved.Objects[0].Top), QPoint(12, 24));
    EXPECT_EQ(saved.Objects[1].Kind, TLabelObjectKind::Barcode);
    // The width a bar code gets when it is dropped, as nothing here sets one.
    EXPECT_EQ(saved.Objects[1].Width, 200);
}

TEST_F(LabelWindowTest, PrintFormLinesAreCheckedAsTyped)
{
    exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_NO, VF_DESC, DK_ID, VF_MEMO, REC_VERSION) "
                        "VALUES (1, 1, 'Τιμολόγιο', 1, '#', 1)"));
    auto &form = open<TVFormDesignForm>("TVFormDesignForm");
    ASSERT_FALSE(form.Master->IsEmpty());
    form.MenuNewDetailClick();
    TField &number = form.Detail->FieldByName(QStringLiteral("VFD_NO"));
    // One value just below and one just above the limits. Each shows the box and also throws, so
    // the assignment does not go through quietly.
    EXPECT_ANY_THROW(number.SetAsInteger(0));
    EXPECT_ANY_THROW(number.SetAsInteger(201));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Εκτός ορίων (1-200)"), QStringLiteral("Εκτός ορίων (1-200)")}));
    number.SetAsInteger(5);
    // Setting the formula looks the field up and fills the comment with its name.
    form.Detail->FieldByName(QStringLiteral("VFD_DATA")).SetAsString(QStringLiteral("&52"));
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("VFD_COMMENT")).AsString(), QStringLiteral("(Επωνυμία πελάτη)"));
    // An unfinished call is refused while typing. The message ends with the formula on a line of
    // its own.
    EXPECT_ANY_THROW(form.Detail->FieldByName(QStringLiteral("VFD_DATA")).SetAsString(QStringLiteral("LEFT(")));
    EXPECT_TRUE(shown().last().endsWith(QStringLiteral("\r\nLEFT("))) << shown().last().toStdString();
}

TEST_F(LabelWindowTest, PrintFormExportedAndImportedIsTheSame)
{
    exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_NO, VF_DESC, DK_ID, VF_MEMO, VF_GRAPH, REC_VERSION) "
                        "VALUES (1, 1, 'Ετικέτα', 2, '#\r\n@1 @2\r\n#(0)\r\n#\r\n', 'T', 1)"));
    // The ids come from the sequence, so lines added later by the import get other numbers.
    exec(QStringLiteral("INSERT INTO VFORMDETAIL (VFD_ID, VF_ID, VFD_NO, VFD_DATA, VFD_LENGTH, VFD_DECIMALS, "
                        "VFD_ALIGN, VFD_COMMENT, REC_VERSION) VALUES (GEN_ID(VFORMDETAIL_SEQ, 1), 1, 1, '&1', 15, 0, 1, '(Κωδικός είδους)', 1)"));
    // The second line has no comment, so an empty value has to survive the round trip too.
    exec(QStringLiteral("INSERT INTO VFORMDETAIL (VFD_ID, VF_ID, VFD_NO, VFD_DATA, VFD_LENGTH, VFD_DECIMALS, "
                        "VFD_ALIGN, VFD_COMMENT, REC_VERSION) VALUES (GEN_ID(VFORMDETAIL_SEQ, 1), 1, 2, '&5', 8, 2, 2, NULL, 1)"));
    auto &form = open<TVFormDesignForm>("TVFormDesignForm");
    TPrintFormFile exported;
    ASSERT_TRUE(form.ExportForm(exported));
    // The template keeps its \r\n line ends, although it passes through an editor.
    EXPECT_EQ(exported.Template, QStringLiteral("#\r\n@1 @2\r\n#(0)\r\n#\r\n"));
    ASSERT_EQ(exported.Lines.size(), 2);
    const QString path = QDir(db.folder()).filePath(QStringLiteral("form.frm"));
    ASSERT_TRUE(form.ExportToFile(path));

    // Change the form, then read the file back: the exported form returns, unsaved.
    form.TemplateEdit->setPlainText(QStringLiteral("άλλο"));
    // The last line is removed so that the import has to bring it back, not merely overwrite it.
    form.Detail->Last();
    form.Detail->Delete();
    ASSERT_TRUE(form.ImportFromFile(path));
    EXPECT_EQ(value(QStringLiteral("SELECT VF_MEMO FROM VFORM WHERE VF_ID = 1")).toString(), QStringLiteral("#\r\n@1 @2\r\n#(0)\r\n#\r\n"))
        << "nothing stored before the save";
    // A second export, taken after the save, is compared with the first part by part.
    TPrintFormFile again;
    ASSERT_TRUE(form.SaveRecord()) << shown().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form.ExportForm(again));
    EXPECT_EQ(again.Template, exported.Template);
    EXPECT_EQ(again.Lines, exported.Lines);
    EXPECT_EQ(again.Settings, exported.Settings);
    // The imported lines replaced those already there; added to them they would be more than two.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM VFORMDETAIL WHERE VF_ID = 1")).toInt(), 2);
}

TEST_F(LabelWindowTest, RefusedImportLineStopsTheImport)
{
    exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_NO, VF_DESC, DK_ID, VF_MEMO, REC_VERSION) "
                        "VALUES (1, 1, 'Τιμολόγιο', 1, '#', 1)"));
    auto &form = open<TVFormDesignForm>("TVFormDesignForm");
    EXPECT_FALSE(form.ImportFile({QStringLiteral("[Section 1]"), QStringLiteral("@1"), QStringLiteral("[Section 2]"),
                                  QStringLiteral("3;&52;30;0;1;;"), QStringLiteral(""), QStringLiteral("4;&53;"),
                                  QStringLiteral("[End]")}));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Εκτός ορίων (1-200)")});
    // The line accepted before the refusal stays in the window, while the table below has none.
    EXPECT_EQ(form.Detail->RecordCount(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM VFORMDETAIL WHERE VF_ID = 1")).toInt(), 0);
}

TEST_F(LabelWindowTest, ShelfListPrintsEachRowItsQuantityAndListsUnknownBarcodes)
{
    addItem(7, QStringLiteral("5201234567894"), 2.5);
    addItem(8, QStringLiteral("5201234567801"), 3);
    auto &form = open<TPrlabels1>("TPrlabels1");
    // The quantities follow the shelf file rule: 2,5 gives 2 and 3.5 gives 4. The middle line has
    // a barcode that no item carries and no quantity.
    const QString file = writeFile(QStringLiteral("shelf.asc"), "5201234567894 2,5\r\n777\r\n5201234567801 3.5\r\n");
    form.ImportFile(file);
    // The unknown barcode goes to the error list instead of the print list, and the import carries
    // on after it.
    ASSERT_EQ(form.ListFDS->RecordCount(), 2);
    ASSERT_EQ(form.ErrorMDS->RecordCount(), 1);
    form.ErrorMDS->First();
    EXPECT_EQ(form.ErrorMDS->FieldByName(QStringLiteral("BARCODE")).AsString(), QStringLiteral("777"));
    EXPECT_EQ(form.ErrorMDS->FieldByName(QStringLiteral("COMMENT")).AsString(), QStringLiteral("Αγνωστο Είδος"));
    // isVisibleTo looks at the button's own state under the form, so the form itself need not be
    // on screen.
    EXPECT_TRUE(form.ErrorBtn->isVisibleTo(&form));

    std::vector<int> printed;
    // Records only the price row of each label; returning true lets the run go on.
    const TScopedHook print(PrintVFormHandler(), [&printed](const TPrintVFormRequest &request) {
        printed.push_back(request.RecordId);
        return true;
    });
    const TScopedHook begin(BeginVFormPrintHandler(), [](const TVFormPrintRun &) { return true; });
    int ended = 0;
    const TScopedHook end(EndVFormPrintHandler(), [&ended] { ++ended; });
    form.BtnOKClick();
    // Two labels for the first row and four for the second, in the order of the file.
    EXPECT_EQ(printed, (std::vector<int>{7, 7, 8, 8, 8, 8}));
    EXPECT_EQ(ended, 1);
    // The button can be used again once the run is over.
    EXPECT_TRUE(form.BtnOK->isEnabled());
}

TEST_F(LabelWindowTest, ShelfListFillsFromTheCriteriaFirst)
{
    addItem(7, QStringLiteral("5201234567894"), 2.5);
    addItem(8, QStringLiteral("5201234567801"), 3);
    auto &form = open<TPrlabels1>("TPrlabels1");
    // The same barcode as both ends of the range selects just that item.
    form.Barcode1->setText(QStringLiteral("5201234567801"));
    form.Barcode2->setText(QStringLiteral("5201234567801"));
    form.Copies->setValue(2);
    // The list is empty, so OK offers to fill it from the criteria, and the script answers Yes.
    form.BtnOKClick();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Να δημιουργηθεί λίστα από τις συνθήκες επιλογής")});
    ASSERT_EQ(form.Rows().size(), 1);
    EXPECT_EQ(form.Rows()[0].ItemPriceId, 8);
    // The number of copies in the window becomes the quantity of the row.
    EXPECT_EQ(form.Rows()[0].Quantity, 2);
}

TEST_F(LabelWindowTest, ItemSourceSortsByTheChosenLabels)
{
    addItem(7, QStringLiteral("5201234567894"), 2.5);
    addItem(8, QStringLiteral("5201234567801"), 3);
    // Α sorts before Σύντομη 7, so item 8 must come first when the list is sorted by description,
    // although its id is higher.
    exec(QStringLiteral("UPDATE ITEMPRICE SET IT_DESC2 = 'Α' WHERE IP_ID = 8"));
    auto &form = open<TItemPrintLabels>("TItemPrintLabels");
    // The user sorts by display labels; the statement must contain the field names, in the order
    // chosen.
    form.SetSortLabels({QStringLiteral("Συν.Περιγραφή"), QStringLiteral("Κωδικός")});
    form.ReopenSource();
    EXPECT_TRUE(form.ItemSource->SelectSQL().endsWith(QStringLiteral(" ORDER BY IT_DESC21,IT_CODE")))
        << form.ItemSource->SelectSQL().toStdString();
    form.ItemSource->First();
    EXPECT_EQ(form.ItemSource->FieldByName(QStringLiteral("IP_ID")).AsInteger(), 8);
    // Only the lower end is set. The barcode of item 8, ending in 801, lies below the one ending
    // in 894 and drops out.
    form.Barcode1->setText(QStringLiteral("5201234567894"));
    form.ReopenSource();
    EXPECT_EQ(form.ItemSource->RecordCount(), 1);
    EXPECT_EQ(form.ItemSource->FieldByName(QStringLiteral("IP_ID")).AsInteger(), 7);
}

TEST_F(LabelWindowTest, OffersEndingTheDayBeforeTheRangeJoinTheList)
{
    // Five items, each with its normal price and an offer ending on the day of its number, so item
    // 9 has an offer that ends on 9 May 2026.
    for (int day = 8; day <= 12; ++day) {
        addItem(day, QStringLiteral("520000000%1").arg(day, 2, 10, QLatin1Char('0')), 1);
        // The offer row gets id 100 + day to keep clear of the normal price row, whose id is the
        // day itself. The day is padded to two digits because it is part of both the barcode and
        // the date.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, IP_DATEVALID1, "
                            "IP_DATEVALID2, REC_VERSION) VALUES (%1, %2, '520000000%3', 0.5, 'Προσφορά', 'Προσφορά', "
                            "'2026-05-01', '2026-05-%3', 1)")
                 .arg(100 + day)
                 .arg(day)
                 .arg(day, 2, 10, QLatin1Char('0')));
    }
    auto &form = open<TPrlabels1>("TPrlabels1");
    // The range of 10 to 12 May is moved back by one day, so offers ending on 9, 10 and 11 May are
    // wanted and those of the 8th and 12th are not.
    form.ValidDate1->setDate(QDate(2026, 5, 10));
    form.ValidDate2->setDate(QDate(2026, 5, 12));
    form.CheckBox1->setChecked(true);
    form.FillFromCriteria();
    QStringList barcodes;
    for (int row = 0; row < form.ListFDS->RecordCount(); ++row)
        barcodes.append(form.ListFDS->ValueAt(row, form.ListFDS->FieldByName(QStringLiteral("IT_BARCODE"))).toString());
    // The order of the list is not what is tested, so the barcodes are sorted before comparing.
    barcodes.sort();
    EXPECT_EQ(barcodes, (QStringList{QStringLiteral("52000000009"), QStringLiteral("52000000010"),
                                     QStringLiteral("52000000011")}));
}

TEST(DrawingControls, EdgesResizeInsideMovesAndOnlyWhileActive)
{
    QWidget area;
    area.resize(400, 300);
    auto *object = new QWidget(&area);
    // The right edge is 100 + 40 - 1 = 139, as Qt counts the last pixel.
    object->setGeometry(100, 50, 40, 30);
    TDrawingControls drawing;
    drawing.Add(object);
    // Sends the event straight to the object. The global position is worked out from where the
    // object stands at that moment.
    const auto mouse = [object](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(object->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(object, &event);
    };
    // A whole drag: press, one move and release. The move names no button of its own and only
    // reports the left one as held, as Qt does.
    const auto drag = [&](QPoint from, QPoint by) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
    };
    // The point is 2 pixels from the left edge, so this would resize if the controls were active.
    drag(QPoint(2, 15), QPoint(30, 0));
    EXPECT_EQ(object->geometry(), QRect(100, 50, 40, 30)) << "inactive: nothing moves";
    EXPECT_FALSE(drawing.Moved());

    drawing.SetActive(true);
    // The same drag now pulls the left edge by 30. That would leave 10 pixels, but the width stops
    // at 15 while the right edge stays at 139.
    drag(QPoint(2, 15), QPoint(30, 0));
    EXPECT_EQ(object->width(), 15);
    EXPECT_EQ(object->geometry().right(), 139);
    EXPECT_TRUE(drawing.Moved());
    // Six pixels in counts as inside, so the object moves whole: from 125, 50 by 10, 20 to 135,
    // 70.
    drag(QPoint(6, 6), QPoint(10, 20));
    EXPECT_EQ(object->geometry(), QRect(135, 70, 15, 30));
}

TEST_F(LabelWindowTest, PickListsTypeIntoTheFormula)
{
    exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_NO, VF_DESC, DK_ID, VF_MEMO, REC_VERSION) "
                        "VALUES (1, 1, 'Τιμολόγιο', 1, '#', 1)"));
    auto &form = open<TVFormDesignForm>("TVFormDesignForm");
    QStringList offered;
    // Answers the pick lists without showing them. It notes the title and returns the index of the
    // wanted row, found by its first column: TRUE in the list of functions, 52 in the list of
    // fields.
    form.ChooseRow = [&offered](const QString &title, const QStringList &first, const QStringList &) {
        offered.append(title);
        return int(first.indexOf(title == QStringLiteral("Επιλογή συνάρτησης") ? QStringLiteral("TRUE")
                                                                              : QStringLiteral("52")));
    };
    form.MenuNewDetailClick();
    form.Detail->FieldByName(QStringLiteral("VFD_NO")).SetAsInteger(1);
    // The pick writes the field with its & sign and fills the comment, just as typing it does.
    form.PickField();
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("VFD_DATA")).AsString(), QStringLiteral("&52"));
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("VFD_COMMENT")).AsString(), QStringLiteral("(Επωνυμία πελάτη)"));
    // The first line is stored before a second one is started.
    form.Detail->Post();
    form.MenuNewDetailClick();
    form.Detail->FieldByName(QStringLiteral("VFD_NO")).SetAsInteger(2);
    form.PickFunction();
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("VFD_DATA")).AsString(), QStringLiteral("TRUE"));
    // No box appeared, so both picked texts passed the check that refuses wrong formulas.
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Διαθέσιμα πεδία"), QStringLiteral("Επιλογή συνάρτησης")}));
}

TEST_F(LabelWindowTest, DesignerAreaTakesOnlyToolsDroppedOnIt)
{
    auto &form = open<TCardLabels>("TCardLabels");
    EXPECT_FALSE(form.PhotoTool->isVisibleTo(&form)) << "card data has no binary field";
    form.GoInsert();
    // The area is visible only when its tab is in front. The tab widget is found by asking each
    // one whether it holds the area's page, three parents up; indexOf gives -1 for the others.
    for (QTabWidget *pages : form.findChildren<QTabWidget *>()) {
        if (pages->indexOf(form.LabelArea->parentWidget()->parentWidget()->parentWidget()) >= 0)
            pages->setCurrentIndex(1);
    }
    // Lets the change of tab take effect before visibility is asked.
    QApplication::processEvents();
    ASSERT_TRUE(form.LabelArea->isVisible());
    // Sends the enter and the drop event as a mouse drag would, both at 30, 40, with the data
    // under the given format.
    const auto drop = [&form](const QString &format, const QByteArray &data) {
        QMimeData mime;
        mime.setData(format, data);
        QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.LabelArea, &enter);
        QDropEvent event(QPointF(30, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.LabelArea, &event);
    };
    drop(QStringLiteral("application/x-hestova-label-tool"), QByteArray::number(int(TLabelObjectKind::Label)));
    // Plain text holding a number must be ignored, although the number alone could be read as a
    // kind. Only the object from the tool's own format is there afterwards.
    drop(QStringLiteral("text/plain"), QByteArrayLiteral("1"));
    ASSERT_EQ(form.Objects().size(), 1);
    EXPECT_EQ(form.Objects()[0]->Object().Kind, TLabelObjectKind::Label);
    // The object stands exactly where it was dropped, without snapping, and is selected at once.
    EXPECT_EQ(form.Objects()[0]->pos(), QPoint(30, 40));
    EXPECT_EQ(form.Selected(), form.Objects()[0]);
}

TEST(TemplateHighlighter, ColoursTheTokensOfEachLine)
{
    QTextDocument document;
    TTemplateHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("#(0);Επαναλαμβανόμενο\n@5 ^crlf <%SP1>"));
    // Colours the text right away, so the formats can be read without running the event loop.
    highlighter.rehighlight();
    // Finds the format range covering a position in a line. Ranges run from start up to but not
    // including start + length, and a position in no range gives an invalid colour.
    const auto colourAt = [&document](int block, int position) {
        for (const QTextLayout::FormatRange &range : document.findBlockByNumber(block).layout()->formats()) {
            if (position >= range.start && position < range.start + range.length)
                return range.format.foreground().color();
        }
        return QColor();
    };
    // In the first line positions 0 and 2 lie in the section mark #(0) and position 6 in the
    // comment after the semicolon. In the second, position 1 is the 5 of @5, 4 lies in ^crlf and
    // 11 in <%SP1>.
    EXPECT_EQ(colourAt(0, 0), QColor(0, 0x80, 0));
    EXPECT_EQ(colourAt(0, 2), QColor(0, 0x80, 0));
    EXPECT_EQ(colourAt(0, 6), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(colourAt(1, 1), QColor(0, 0, 0xFF));
    EXPECT_EQ(colourAt(1, 4), QColor(0x80, 0, 0x80));
    EXPECT_EQ(colourAt(1, 11), QColor(0xFF, 0, 0));
    EXPECT_FALSE(colourAt(1, 2).isValid()) << "blanks keep the editor's colour";
}

TEST_F(LabelWindowTest, NewPrintFormStartsFromTheEmptyTemplate)
{
    auto &form = open<TVFormDesignForm>("TVFormDesignForm");
    form.GoInsert();
    // The editor gives its lines with plain \n, so the expected text is written that way.
    EXPECT_EQ(form.TemplateEdit->toPlainText(),
              QStringLiteral("#;Τμήμα επικεφαλίδων (header part)\n\n#(0);Επαναλαμβανόμενο τμήμα\n\n"
                             "#;Τμήμα συνόλων(Footer Part)\n#\n#\n"));
    // The fields a new form needs before it is saved.
    form.Master->FieldByName(QStringLiteral("VF_NO")).SetAsInteger(9);
    form.Master->FieldByName(QStringLiteral("VF_DESC")).SetAsString(QStringLiteral("Ράφι"));
    // The entry at index 1 is stored as 2, as the query on DK_ID shows.
    form.FormTypeCombo->setCurrentIndex(1);
    form.GraphicsCheck->setChecked(true);
    ASSERT_TRUE(form.SaveRecord()) << shown().join(QLatin1Char('|')).toStdString();
    // The untouched text is stored exactly as NewPrintFormTemplate gives it.
    EXPECT_EQ(value(QStringLiteral("SELECT VF_MEMO FROM VFORM WHERE VF_NO = 9")).toString(), NewPrintFormTemplate());
    EXPECT_EQ(value(QStringLiteral("SELECT DK_ID FROM VFORM WHERE VF_NO = 9")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT VF_GRAPH FROM VFORM WHERE VF_NO = 9")).toString(), QStringLiteral("T"));
    // Graphics settings are stored although the test sets none itself.
    EXPECT_FALSE(value(QStringLiteral("SELECT VF_GRAPHPRM FROM VFORM WHERE VF_NO = 9")).toString().isEmpty());
}

// Purchases of the working year to pick from: 7001 in force, 7002 cancelled;
// the pick list is answered by choosing the row named or by closing it.
class PurchaseLinesTest : public LabelWindowTest
{
protected:
    // Builds the chain a purchase needs: year, document kind, series, supplier and items, then two
    // documents with one line each.
    void SetUp() override
    {
        LabelWindowTest::SetUp();
        // The year runs from ten days before today to ten days after, so documents dated today
        // fall inside it whenever the test runs.
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) VALUES "
                            "(77, '77', 'Χρήση', DATEADD(-10 DAY TO CURRENT_DATE), DATEADD(10 DAY TO CURRENT_DATE))"));
        MainState().FiscalYearId = 77;
        exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (901, 'Αγορά', 1)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                            "VALUES (901, 'ΤΔΑ', 'Τιμολόγιο Αγοράς', 901, 'F', 0, 1)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (950, 1, 'Π950', "
                            "'Προμηθευτής')"));
        addItem(1, QStringLiteral("5201"), 1.0);
        addItem(2, QStringLiteral("5202"), 2.0);
        // The pair is the document's id and its state, 0 in force and 1 cancelled. The id is also
        // used as the number, so after the series code the documents read ΤΔΑ7001 and ΤΔΑ7002.
        for (const auto &[id, state] : {std::pair{7001, 0}, std::pair{7002, 1}}) {
            exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                                "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES (%1, 1, "
                                "CURRENT_DATE, CURRENT_TIME, 901, 901, '%1', 950, %2, 0, 0, 'F', 1, 1)")
                     .arg(id)
                     .arg(state));
        }
        // The document in force has 3 pieces of barcode 5201; the cancelled one below has 5 of
        // 5202, so the lines show which document was taken.
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_PRICE, "
                            "IS_VALUE, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) VALUES (1, 7001, 1, 0, 1, '5201', 3, 1, 3, "
                            "CURRENT_DATE, CURRENT_TIME, 950, 1)"));
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_PRICE, "
                            "IS_VALUE, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) VALUES (2, 7002, 1, 0, 2, '5202', 5, 2, 10, "
                            "CURRENT_DATE, CURRENT_TIME, 950, 1)"));
    }

    void TearDown() override
    {
        // The year is kept in the program's global state, so it must be put back before the next
        // test.
        MainState().FiscalYearId = 0;
        LabelWindowTest::TearDown();
    }

    // Answers the pick list when it shows: the row of the document named, or
    // Cancel when none is; the documents it offered are kept.
    void whenPicked(const QString &document)
    {
        // The pick list blocks its caller, so this has to be started before the list is opened.
        // The timer then fires inside the event loop that runs while the list is showing.
        QTimer::singleShot(0, [this, document] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *pick = qobject_cast<T_ListForm *>(top);
                if (!pick || !pick->isVisible())
                    continue;
                TDataSet *rows = pick->SrcList->DataSet();
                // Walks through all rows even after a match, so that offered holds the complete
                // list.
                bool found = false;
                for (rows->First(); !rows->Eof(); rows->Next()) {
                    offered.append(rows->FieldByName(QStringLiteral("DOC")).AsString());
                    if (!found && offered.last() == document)
                        found = true;
                }
                if (found) {
                    // The first walk ended past the last row. This one brings the cursor back to
                    // the chosen document, and it is sure to stop because the document was found.
                    for (rows->First(); rows->FieldByName(QStringLiteral("DOC")).AsString() != document;)
                        rows->Next();
                }
                // Closes the list as the user would, which lets the waiting call return.
                pick->done(found ? mrOk : mrCancel);
                return;
            }
            // The list is not on screen yet, so the search is set up again for the next round of
            // the event loop.
            whenPicked(document);
        });
    }

    QStringList offered;
};

TEST_F(PurchaseLinesTest, ThePickedDocumentsLinesComeBackWithTheirQuantities)
{
    whenPicked(QStringLiteral("ΤΔΑ7001"));
    // With false, cancelled documents are offered as well, as the last check of this test shows.
    const auto lines = PickPurchaseLabelLines(nullptr, false);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 1);
    // Trimmed, so blanks around the barcode do not matter.
    EXPECT_EQ(lines->first().first.trimmed(), QStringLiteral("5201"));
    EXPECT_DOUBLE_EQ(lines->first().second, 3.0);
    EXPECT_TRUE(offered.contains(QStringLiteral("ΤΔΑ7002"))) << offered.join(u',').toStdString();
}

TEST_F(PurchaseLinesTest, OnlyDocumentsInForceAreOfferedWhenAskedAndCancelGivesNothing)
{
    // Asks for the cancelled document. It is not offered when only those in force are wanted, so
    // the helper finds no match and cancels.
    whenPicked(QStringLiteral("ΤΔΑ7002"));
    // Cancelling gives no value at all, which a caller can tell apart from a document without
    // lines.
    EXPECT_FALSE(PickPurchaseLabelLines(nullptr, true).has_value());
    EXPECT_EQ(offered, QStringList{QStringLiteral("ΤΔΑ7001")});
}

// What a till's scanner reads from a printed label: UPC-A and UPC-E as themselves,
// not widened to EAN-13. Empty when no bar code is read.
QString ScannedCode(const QImage &image)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("label.png"));
    image.save(file);
    QProcess zbar;
    // --raw leaves out the name of the bar code type, so the output is the code alone. The two
    // enable options make the tool report UPC codes in their own form.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Supca.enable"),
                                           QStringLiteral("-Supce.enable"), file});
    zbar.waitForFinished(60000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

struct ScanCase
{
    // Used as the name of the test, so letters and digits only, and different in each case.
    const char *name;
    TLabelBarcodeType type;
    const char *code;
    bool printed; // false: the type cannot carry the code
};

// The window fixture is already a test class, so the parameter comes through the interface and not
// through a second test base.
class LabelBarcodeScan : public LabelWindowTest, public ::testing::WithParamInterface<ScanCase>
{
};

// An item's label printed from the item labels window and scanned at the till
// finds the item; a code its type cannot carry leaves the bar code's box empty.
// (Code 11 is left out: zbar does not read it.)
TEST_P(LabelBarcodeScan, PrintedCodeIsFoundAtTheTill)
{
    // Checked first, so nothing is built when the codes could not be read anyway.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbar-tools is not installed";
    const ScanCase &c = GetParam();
    const QString code = QString::fromUtf8(c.code);
    // The code under test is the item's barcode, so the label, the scan and the search at the till
    // all deal with the same text.
    addItem(7, code, 2.5);
    TLabelDesign design = BoundShelfDesign(QStringLiteral("Συν.Περιγραφή"));
    TLabelObject bars;
    bars.Kind = TLabelObjectKind::Barcode;
    bars.Text = QStringLiteral("BarCode");
    bars.BarcodeType = c.type;
    bars.ShowCode = true;
    // Below the description, which ends at 20, so its dark pixels stay outside the box that is
    // checked later.
    bars.Top = 25;
    bars.Left = 10;
    bars.Width = 240;
    bars.Height = 80;
    bars.Color = LabelWhite;
    design.Objects.append(bars);
    const int id = addDesign(1, design);
    TLabelRun printed;
    const TScopedHook preview(LabelPreviewShower(), [&printed](QWidget *, const TLabelRun &run) { printed = run; });
    auto &form = open<TItemPrintLabels>("TItemPrintLabels");
    form.ChooseDesign(id);
    // The row takes its barcode from the item found by it, so a code that cannot be printed is
    // still accepted into the list.
    ASSERT_TRUE(form.AddListRow(code, 1));
    form.OkButtonClick();
    ASSERT_EQ(printed.Records.size(), 1);

    // The label at 288 dpi.
    const double scale = 3;
    // Millimetres become label pixels here; the image is then three times as large, to give the
    // scanner enough detail.
    const double width = LabelWidth(printed.Design.Page) * LabelPixelsPerMm;
    const double height = printed.Design.Page.LabelHeight * LabelPixelsPerMm;
    QImage label(int(width * scale), int(height * scale), QImage::Format_RGB32);
    label.fill(Qt::white);
    {
        QPainter painter(&label);
        // The label is painted in its own units and enlarged by the painter, so the design needs
        // no change.
        painter.scale(scale, scale);
        PaintLabel(painter, printed.Design, &printed.Records[0], width, height, false);
    }
    const QString scanned = ScannedCode(label);
    if (!c.printed) {
        EXPECT_TRUE(scanned.isEmpty()) << scanned.toStdString();
        // The box in image pixels: left 10 * 3 = 30, top 25 * 3 = 75, 720 wide and 240 high. Only
        // this part is counted, since the description above it is printed in any case.
        const QRect box(int(bars.Left * scale), int(bars.Top * scale), int(bars.Width * scale), int(bars.Height * scale));
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(label.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_EQ(dark, 0);
        return;
    }
    // The scanner must return the code exactly as stored, or the search below would look for
    // something else.
    EXPECT_EQ(scanned, code) << scanned.toStdString();
    TItemRec item;
    bool offered = false;
    // Exactly one item must be found. The callback would be asked to choose between several; it
    // notes the call and answers -1, and the check below shows it was not needed.
    EXPECT_EQ(FindRetailItem(DataMod->IBTransaction, scanned, 1, {}, item,
                             [&offered](const QList<TItemChoice> &) {
                                 offered = true;
                                 return -1;
                             }),
              1);
    EXPECT_FALSE(offered);
    EXPECT_EQ(item.Barcode, code);
}

// The UPC and EAN codes that print are given with their check digit, because the scan returns it
// and must equal the stored barcode. For 01234567890 the UPC-A sum is 3 * 20 + 25 = 85, which
// gives the final 5. Codabar keeps its start and stop letters for the same reason. The last three
// cases cannot be carried by their type: Greek letters, small letters in Code 39 and an EAN-8
// add-on.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LabelBarcodeScan,
    ::testing::Values(ScanCase{"UpcA", TLabelBarcodeType::UpcA, "012345678905", true},
                      ScanCase{"UpcE", TLabelBarcodeType::UpcE, "01234565", true},
                      ScanCase{"Ean8", TLabelBarcodeType::Ean8, "52012341", true},
                      ScanCase{"Ean13", TLabelBarcodeType::Ean13, "5201234567894", true},
                      ScanCase{"Interleaved2of5", TLabelBarcodeType::Interleaved2of5, "12345678", true},
                      ScanCase{"Codabar", TLabelBarcodeType::Codabar, "A123456B", true},
                      ScanCase{"Code39", TLabelBarcodeType::Code39, "ABC-123", true},
                      ScanCase{"Code93", TLabelBarcodeType::Code93, "Abc-123", true},
                      ScanCase{"Code128", TLabelBarcodeType::Code128, "ITEM-a1", true},
                      ScanCase{"Code128Greek", TLabelBarcodeType::Code128, "ΑΒΓ-Δ1", false},
                      ScanCase{"Code39SmallLetters", TLabelBarcodeType::Code39, "abc-123", false},
                      ScanCase{"Ean8AddOn", TLabelBarcodeType::Ean8, "1234+56", false}),
    [](const ::testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

} // namespace
