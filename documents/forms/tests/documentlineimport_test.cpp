/*
 * Checks the ways lines get into a sales document other than by typing: text lines, merged
 * quantities, a chain's file of purchase documents and orders of a portable terminal, and the
 * export back to a text file. Each test opens a document with started(), fetches the
 * TDocumentLineImport that belongs to the window and calls it directly. Its dialogs are members
 * holding functions, which the tests replace to collect error lists or to choose for the user.
 * Results are compared through lines(), which writes each line of the form as a short text, or
 * through committed() once something has been stored. The series, prices and fiscal years must be
 * in place before started().
 */
#include <testsupport/docforms/docforms_fixture.h>
#include <testsupport/docforms/documentdialogs.h>

#include <documents/forms/DocumentDialogs.h>
#include <documents/forms/DocumentForm.h>
#include <documents/forms/DocumentLineImport.h>
#include <documents/import/ItemCreation.h>
#include <documents/model/DocumentModel.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <core/db/fbtransaction.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ModalResult.h>

#include <framework/recordforms/FDBGrid.h>

#include <QApplication>
#include <QFile>
#include <QAction>
#include <QKeyEvent>
#include <QLocale>
#include <QScopeGuard>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// GoogleTest finds this by argument lookup, so it has to be in the namespace of QString and
// declared before the comparisons that use it. It makes a failed comparison show readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A sales series at wholesale prices, items B11 (10.00) and B21 (5.00) with 24 % VAT
// and a customer.
class DocumentLineImportTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
        // One number serves as item id and price id, and one price as both retail and wholesale.
        // Tests that must tell the two prices apart change one of them first. The prices are valid
        // from yesterday, so they apply to a document of today.
        for (const auto &[id, barcode, price] :
             {std::tuple{1, "B11", 10}, std::tuple{2, "B21", 5}}) {
            execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                                   "VALUES (%1, 'I%1', 'Είδος', 'Είδος', 1, CURRENT_DATE)")
                        .arg(id));
            execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, "
                                   "IP_DATEVALID1) VALUES (%1, %1, '%2', %3, %3, CURRENT_DATE - 1)")
                        .arg(id)
                        .arg(QLatin1String(barcode))
                        .arg(price));
        }
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID, PM2_ID) VALUES (1, '1', 'Μετρητά', 1, 1)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, PA_ID, WH_ID, PM_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 0, 'T', %1, 4, 1, 1, 1)")
                    .arg(SeriesFlag::WholesalePrice));
    }

    // As the series is read when the new document begins, it is set before show(). The customer
    // follows once the document is in insert state, so imported lines find a complete header.
    TDocumentForm &started()
    {
        auto *window = new TDocumentForm(static_cast<int>(TDocType::Sales));
        windows.append(window);
        window->DefaultSeries = 10;
        window->show();
        QApplication::processEvents();
        window->SkipPaymentDialog = true;
        window->NoBalanceNotice = true;
        window->SetUnattended(true);
        window->DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
        QApplication::processEvents();
        return *window;
    }

    // The window owns its importer as a child object, so the test uses the very instance that the
    // window's keys and menu entries use.
    static TDocumentLineImport &import(TDocumentForm &doc)
    {
        auto *import = doc.findChild<TDocumentLineImport *>();
        EXPECT_NE(import, nullptr);
        return *import;
    }

    // The stored lines of the form: "barcode quantity price discount".
    static QStringList lines(TDocumentForm &doc)
    {
        QStringList result;
        TFIBDataSet &set = doc.LinesDataSet();
        // A line still in entry is posted first, because moving the cursor needs a settled record
        // and the line should be counted. The walk leaves the cursor at the end, so a test that
        // needs a certain line has to move there afterwards.
        if (set.State() != dsBrowse)
            set.Post();
        for (set.First(); !set.Eof(); set.Next())
            result.append(QStringLiteral("%1 %2 %3 %4")
                              .arg(set.FieldByName(QStringLiteral("IT_BARCODE")).AsString())
                              .arg(set.FieldByName(QStringLiteral("IS_QUANT")).AsFloat())
                              .arg(set.FieldByName(QStringLiteral("IS_PRICE")).AsFloat())
                              .arg(set.FieldByName(QStringLiteral("IS_DISCP")).AsFloat()));
        return result;
    }
};

// Fields are barcode, quantity, price and discount, separated by spaces, with a decimal comma. Two
// of the four lines are bad, one in its quantity and one in its barcode. They are reported while
// the good ones are still added, so an error does not stop the import.
TEST_F(DocumentLineImportTest, TextLinesEnterTheFormAsTypedLines)
{
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    QStringList listed;
    lineImport.ShowErrorList = [&listed](const QString &, const QStringList &errors) { listed = errors; };
    answers = {mrYes};
    const TLineImportResult result = lineImport.ImportLines(
        {QStringLiteral("B11 3 2,50"), QStringLiteral("B21 x"), QStringLiteral("X 3"), QStringLiteral("B21 2 0 10")},
        TInsParam(), true);
    EXPECT_EQ(result.LinesAdded, 2);
    EXPECT_EQ(listed, QStringList({QStringLiteral("B21 x - Μη αναμενόμενο σφάλμα"),
                                   QStringLiteral("X  3 - Άγνωστο barcode")}));
    // The price 0 of the last line means none given, so the 5.00 of the price list is used. The
    // 2,50 of the first line is kept although the list says 10.00.
    EXPECT_EQ(lines(doc), QStringList({QStringLiteral("B11 3 2.5 0"), QStringLiteral("B21 2 5 10")}));
    // Both flags must be down again after the import. Otherwise lines typed later would be treated
    // as imported ones or would not update the totals.
    EXPECT_FALSE(doc.ImportingLines());
    EXPECT_FALSE(doc.RecalcSuspended);
    EXPECT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 2);
}

TEST_F(DocumentLineImportTest, ALineWithoutPriceTakesThePriceOfTheSeriesSource)
{
    // A retail series of a new shop: B11 sells at 10.00 retail, 8.00 wholesale.
    execute(QStringLiteral("UPDATE ITEMPRICE SET IP_WHPRICE = 8 WHERE IP_ID = 1"));
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = %1 WHERE DS_ID = 10").arg(SeriesFlag::RetailWithVat));
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    lineImport.ShowErrorList = [](const QString &, const QStringList &) {};
    answers = {mrYes};
    // A missing price and a price of 0 both take the 10.00 of the series source, while a price
    // given in the line, 7,50, wins over it.
    const TLineImportResult result = lineImport.ImportLines(
        {QStringLiteral("B11 2"), QStringLiteral("B11 1 0"), QStringLiteral("B11 1 7,50")}, TInsParam(), true);
    EXPECT_EQ(result.LinesAdded, 3);
    EXPECT_EQ(lines(doc), QStringList({QStringLiteral("B11 2 10 0"), QStringLiteral("B11 1 10 0"),
                                       QStringLiteral("B11 1 7.5 0")}));
}

TEST_F(DocumentLineImportTest, PlusRepeatsThePreviousItemAndExportWritesFixedLines)
{
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    lineImport.ImportLines({QStringLiteral("B21 2 1,5 10")}, TInsParam(), true);
    // The key works on an empty new line, so one is appended first. Only the item is repeated: the
    // new line gets quantity 1, the list price 5 and no discount, not the 2, 1.5 and 10 of the
    // line above.
    doc.LinesDataSet().Append();
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    QApplication::sendEvent(doc.DetailGrid, &plus);
    EXPECT_EQ(lines(doc), QStringList({QStringLiteral("B21 2 1.5 10"), QStringLiteral("B21 1 5 0")}));
    // "+" on a line that has an item does nothing.
    doc.LinesDataSet().Last();
    QApplication::sendEvent(doc.DetailGrid, &plus);
    EXPECT_EQ(lines(doc).size(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // The cursor is put on the first line so that the check after the export can show that it came
    // back there, although the export walks through all lines.
    doc.LinesDataSet().First();
    ASSERT_TRUE(lineImport.ExportLines(path, TExportPrice::Document));
    EXPECT_EQ(doc.LinesDataSet().RecNo(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = file.readAll().split('\n');
    // Two lines make three parts, since the text after the last line end is an empty part.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written.at(0).size(), 93); // 92 characters and CR
    EXPECT_TRUE(written.at(0).startsWith(QByteArray("B21").append(QByteArray(22, ' ')).append("    2")));
    // The folder does not exist, so the file cannot be opened, and the export reports that by
    // returning false.
    EXPECT_FALSE(lineImport.ExportLines(dir.filePath(QStringLiteral("none/out.txt")), TExportPrice::Document));
}

// The export writes code page 1253 (one byte a character, so a Greek comment keeps
// the 92-byte line) at the chosen price; the costs take the working fiscal year.
TEST_F(DocumentLineImportTest, ExportWritesCodePage1253AtTheWorkingYearsCosts)
{
    // Holds the default locale of the moment. The guard puts it back on leaving the test, also
    // when an assertion ends it early, so the decimal comma does not leak into other tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    // Working in the year after next: its previous year is next year, while the
    // year of today's date has none before it.
    for (const int id : {2, 3})
        execute(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                               "VALUES (%1, '%2', 'Χρήση', '%2-01-01', '%2-12-31')")
                    .arg(id)
                    .arg(today.year() + id - 1));
    // The working year is chosen by id: 3 is the year after next, and id 2, next year, comes
    // before it. This is set before the window is opened.
    MainState().FiscalYearId = 3;
    execute(QStringLiteral("UPDATE ITEM SET IT_SUGGCOST = 3.25 WHERE IT_ID = 2"));
    SetAppInfoInt(QStringLiteral("COST_MODE"), 2);
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    lineImport.ImportLines({QStringLiteral("B21 2 1,5 10 Σχόλιο")}, TInsParam(), true);

    struct Case
    {
        TExportPrice choice;
        QByteArray price;
    };
    // Each choice has a price that shows its source: 1,50 from the document line, 3,25 from the
    // item's cost in both years, 5,00 from the price list.
    const Case cases[] = {{TExportPrice::Document, "    1,50"},
                          {TExportPrice::CostThisYear, "    3,25"},
                          {TExportPrice::CostPreviousYear, "    3,25"},
                          {TExportPrice::Retail, "    5,00"}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.choice));
        ASSERT_TRUE(lineImport.ExportLines(path, c.choice));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The widths add up to the fixed line: barcode 25, quantity with its space 10, price 8,
        // discount with its spaces 10, comment 39, which makes 92 characters before the line end.
        EXPECT_EQ(file.readAll(), QByteArray("B21") + QByteArray(22, ' ') + "    2,000 " + c.price + "   10,000 " +
                                      "\xd3\xf7\xfc\xeb\xe9\xef" + QByteArray(33, ' ') + "\r\n");
    }

    // A cost mode that names no cost says so and writes no file.
    SetAppInfoInt(QStringLiteral("COST_MODE"), 7);
    const QString refused = dir.filePath(QStringLiteral("refused.txt"));
    // The cost mode is checked before the file is created, so no empty file is left behind. The
    // user gets the reason and not the general message about a failed write.
    EXPECT_FALSE(lineImport.ExportLines(refused, TExportPrice::CostThisYear));
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_TRUE(texts().contains(UnknownCostModeText(7)));
    EXPECT_FALSE(texts().contains(QStringLiteral("Σφάλμα κατά την εγγραφή του αρχείου")));
}

// The third field is the value of the line, not its price. Quantities and values are summed, 2 + 3
// = 5 and 20 + 40 = 60, and the price becomes 60 / 5 = 12. An unknown barcode is returned as an
// error and adds no line.
TEST_F(DocumentLineImportTest, MergeAddsQuantitiesToTheLineOfTheBarcode)
{
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    const QStringList errors =
        lineImport.MergeLines({QStringLiteral("B11 2 20 A"), QStringLiteral("B11 3 40 B"), QStringLiteral("Q 1 1")},
                              QStringLiteral("NoShow"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Q 1 1 - Άγνωστο barcode")});
    const QStringList stored = lines(doc);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().startsWith(QStringLiteral("B11 5 12"))) << stored.first().toStdString();
    // The references of the merged lines are joined with a comma, so the one line still names both
    // sources.
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IS_REFDOC")).AsString(), QStringLiteral("A,B"));
}

TEST_F(DocumentLineImportTest, ChainFileBecomesSavedPurchaseDocuments)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (20, 1, 'S01', 'Προμ')"));
    // DS_AUTO is 'F' here, unlike in the sales series, and the saved documents carry the numbers
    // of the file, as the query for 7002 shows.
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                           "DS_PRINTMODE) VALUES (30, 'ΤΑΓ', 'Αγορές', (SELECT FIRST 1 DK_ID FROM DOCKIND "
                           "WHERE DK_TYPE = 1 ORDER BY DK_ID), 0, 'F', 0, 4)"));
    // Builds a line of fixed columns, which are counted from 1. Each value overwrites as many
    // blanks as it is long, so the line keeps its 180 characters and the later columns do not
    // shift.
    const auto line = [](const char *number, const char *quantity, const char *code) {
        QString text(180, u' ');
        const auto put = [&text](int column, const QString &value) { text.replace(column - 1, value.size(), value); };
        put(1, QStringLiteral("20260305"));
        put(39, QLatin1String(number));
        put(63, QStringLiteral("Είδος"));
        put(113, QLatin1String(quantity));
        put(142, QStringLiteral("12"));
        put(158, QStringLiteral("12"));
        put(166, QLatin1String(code));
        return text;
    };
    // Two short lines carry the codes 0011 and 0021 next to the barcodes, and the document lines
    // refer to the items by those codes. The number 7002 appears twice and must become one
    // document with two lines, so three lines give two documents.
    const QString file = QStringList({QStringLiteral("68 0011 0B11 0"), QStringLiteral("68 0021 0B21 0"),
                                      line("7001", "2", "0011"), line("7002", "3", "0021"),
                                      line("7002", "1", "0011")})
                             .join(u'\n');
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    QStringList report;
    lineImport.ShowErrorList = [&report](const QString &, const QStringList &lines) { report = lines; };
    TChainChoice choice;
    choice.SupplierCode = QStringLiteral("S01");
    choice.SupplierId = 20;
    choice.SeriesCode = QStringLiteral("ΤΑΓ");
    const TChainImportResult result = lineImport.ImportChainFile(file, choice);
    EXPECT_EQ(result.Saved, 2) << result.Errors.join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = 30 AND ACC_ID = 20")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID "
                                       "WHERE R.RC_NO = '7002'"))
                  .toInt(),
              2);
    // The document in the window is untouched.
    EXPECT_TRUE(lines(doc).isEmpty());
}

TEST_F(DocumentLineImportTest, TerminalDocumentsOfTheChosenKindAreImported)
{
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    TTerminalOrder order{TerminalRecordKind::Orders, QDate(2026, 3, 4), QStringLiteral("Α"),
                         {{QStringLiteral("B11"), QString(), 1234, 0}, {QStringLiteral("B21"), QString(), 2000, 0}}};
    TTerminalOrder other{TerminalRecordKind::Receipts, QDate(2026, 3, 4), QStringLiteral("Β"),
                         {{QStringLiteral("B21"), QString(), 9000, 0}}};
    QStringList offered;
    // The chosen index refers to the list offered, which holds only documents of the wanted kind.
    // The order was passed second but is offered alone, so it is number 0.
    lineImport.ChooseDocuments = [&offered](const QStringList &texts) {
        offered = texts;
        return QList<int>{0};
    };
    lineImport.ImportTerminalOrders({other, order}, TerminalRecordKind::Orders);
    EXPECT_EQ(offered.size(), 1);
    // Terminal quantities are in thousandths: 2000 becomes 2, and 1234 becomes 1.234, which the
    // line keeps as 1.23. The prices 10 and 5 come from the price list.
    EXPECT_EQ(lines(doc), QStringList({QStringLiteral("B11 1.23 10 0"), QStringLiteral("B21 2 5 0")}));
}

TEST_F(DocumentLineImportTest, UnknownItemsAreCreatedFirstOrLeaveNothing)
{
    // The fixture inserts its items with fixed ids, so the generators are moved well past them.
    // Otherwise a new item could get an id already in use.
    execute(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100"));
    execute(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    TInsParam params;
    params.ImportItems = true;
    params.Separator = u';';
    params.ItemCodePrefix = QStringLiteral("N");
    // Both lines name the same unknown barcode, which must lead to one new item and two document
    // lines.
    const QStringList file{QStringLiteral("U1;2;;;;;Νέο;;0"), QStringLiteral("U1;3;;;;;Νέο;;0")};
    int dialogs = 0;
    // Stands in for the dialog of new items: it fills in the VAT that the file does not give and
    // creates the items for real. The return value tells the importer whether they were committed
    // and the lines may follow.
    lineImport.CreateUnknownItems = [&dialogs](QList<TNewItemRow> &rows) {
        ++dialogs;
        for (TNewItemRow &row : rows)
            row.VatId = 1;
        return CreateImportedItems(*DataMod->IBTransaction.connection(), rows).Committed;
    };
    answers = {mrNo};
    lineImport.ImportLines(file, params, true);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(lines(doc).isEmpty());
    // After a No neither a temporary item nor one with the prefix may remain in the database.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_DESC = 'tmp' OR IT_CODE STARTING 'N'")).toInt(), 0);

    answers = {mrYes};
    lineImport.ImportLines(file, params, true);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 1);
    const QStringList added = lines(doc);
    ASSERT_EQ(added.size(), 2);
    // Only barcode and quantity are compared, as the rest of the line does not matter here.
    EXPECT_TRUE(added.at(0).startsWith(QStringLiteral("U1 2 ")));
    EXPECT_TRUE(added.at(1).startsWith(QStringLiteral("U1 3 ")));
}

TEST_F(DocumentLineImportTest, F6AndF12OpenTheLastPricesAndTheLineDetails)
{
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    lineImport.ImportLines({QStringLiteral("B11 1")}, TInsParam(), true);
    // Both keys act on the current line, so the cursor is put on the imported one first. The
    // replaced dialogs only count, and each key must reach its own dialog once.
    doc.LinesDataSet().First();
    int details = 0;
    int prices = 0;
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunLineDialog, [&details](TDocumentForm &) {
        ++details;
        return true;
    });
    lineImport.ShowLastPrices = [&prices] { ++prices; };
    for (const Qt::Key key : {Qt::Key_F6, Qt::Key_F12}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(doc.DetailGrid, &press);
    }
    EXPECT_EQ(prices, 1);
    EXPECT_EQ(details, 1);
}

// The hidden jobs entry opens the cancelling-document window as a window of its
// own (not a child of the main window), modally, and frees it when it closes.
TEST_F(DocumentLineImportTest, TheHiddenVoidEntryOpensTheCancellingWindowModally)
{
    TDocumentForm &doc = started();
    TDocumentLineImport &lineImport = import(doc);
    EXPECT_FALSE(lineImport.MenuVoidDocument->isVisible());
    EXPECT_EQ(lineImport.MenuVoidDocument->text(), QStringLiteral("Έκδοση Ακυρωτικού"));
    QPointer<QWidget> shown;
    bool modal = false;
    // trigger() does not return until the modal window is closed, so the check is queued
    // beforehand and runs inside that window's event loop. Closing the window there is what lets
    // trigger() return.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TDocumentVoidForm *>(top) && top->isVisible()) {
                shown = top;
                modal = top->isModal();
                top->close();
            }
    });
    lineImport.MenuVoidDocument->trigger();
    // Deferred deletion waits for an event loop, and the test is not running one at this point.
    // The pending deletions are therefore carried out by hand, after which the QPointer turns null
    // if the window was freed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(shown.isNull()) << "freed when it closes";
}
