/*
 * Runs the stock count windows TStockDocForm and TStockDoc2Form against a test database and checks
 * how a counted quantity becomes a stock movement. The fixture seeds one item with a book stock of
 * 12, started() opens a window ready for typing, and countLine() enters a count on a new line but
 * leaves that line unposted. The rule behind nearly all expected figures is movement = counted -
 * book stock, and value = movement x cost. The tests read the line first in the window, then,
 * after SaveRecord(), in the committed tables. The last tests fill the lines through the text,
 * terminal and store imports instead of typing.
 */
#include <testsupport/docforms/docforms_fixture.h>
#include <testsupport/docforms/documentdialogs.h>

#include <documents/forms/DocumentLineImport.h>
#include <documents/forms/StockDocForm.h>
#include <documents/import/TerminalImport.h>
#include <documents/model/DocumentModel.h>

#include <items/forms/ItemForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

#include <testsupport/namedchild.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

// An item of standard cost 2.50 valued by COST_MODE 2, barcode B11 with a book
// stock of 12 in warehouse 1, and the physical inventory series 13.
class StockDocFormTest : public DocFormsTest
{
protected:
    // The base SetUp() and the session come first because the rows below refer to the item that
    // addBarcodeItem() creates. LoadAppSettings() comes last: COST_MODE is written straight to the
    // table, so the settings must be read again before a window uses them.
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("UPDATE ITEM SET IT_SUGGCOST = 2.5 WHERE IT_ID = 1"));
        // The value of 30 agrees with the quantity: 12 pieces x 2.50. IP_ID 11 returns in the
        // stored line of TheStoredRowsKeepEveryColumn.
        execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                               "ITL_V2, IT_BARCODE) VALUES (11, 1, 0, 1, 1, 12, 0, 30, 0, 'B11')"));
        // DK_ID 211 is the kind that the saved header and lines carry, and DS_NUMBER 0 makes
        // 000001 the first number given out.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE) VALUES (13, 'ΦΑ', 'Φυσική Απογραφή', 211, 0, 'T', 0, 4)"));
        execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('COST_MODE', 2) MATCHING (PRM_NAME)"));
        LoadAppSettings();
    }

    // COST_MODE goes back to 0 and the settings are reloaded before the base TearDown(), while the
    // session still stands. Otherwise mode 2 would stay in the loaded settings for tests that run
    // later in the same process.
    void TearDown() override
    {
        execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('COST_MODE', 0) MATCHING (PRM_NAME)"));
        LoadAppSettings();
        DocFormsTest::TearDown();
    }

    // A new count of the window begun unattended.
    template <typename Form>
    Form &started()
    {
        // DefaultSeries is set before show(), so the window already has its series when it begins
        // its new document. The events are then processed so that the document is open before the
        // switches below are changed.
        auto *window = new Form;
        windows.append(window);
        window->DefaultSeries = 13;
        window->show();
        QApplication::processEvents();
        // These keep a save from stopping at a dialog that nobody would answer. A test that wants
        // to see whether payment is asked for sets SkipPaymentDialog back to false afterwards.
        window->SkipPaymentDialog = true;
        window->NoBalanceNotice = true;
        window->SetUnattended(true);
        window->DocumentSave().Options().Switches = TPostingSwitches::All();
        QApplication::processEvents();
        return *window;
    }

    // A line of the barcode with its counted quantity.
    void countLine(TStockDocForm &doc, double counted)
    {
        // The barcode goes in before the count because its look-up brings the item, the cost and
        // the book stock, from which the movement is worked out once IS_STQUANT is set. The line
        // stays in insert state, so a caller that needs it stored must call Post().
        doc.LinesDataSet().Append();
        doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("B11"));
        QApplication::processEvents();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_STQUANT")).SetAsFloat(counted);
    }

    // Reads the current record, whether it is still being typed or already posted. A test that
    // wants another line has to move to it first.
    double line(TStockDocForm &doc, const char *name) { return doc.LinesDataSet().FieldByName(QLatin1String(name)).AsFloat(); }

    // Sees only what saved documents have changed; lines still open in a window do not count.
    double stock() { return committed(QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(1, 1, 1)")).toDouble(); }
};

// 10 counted against 12 gives -2, and -2 x 2.5 gives -5. IS_VALUE equals IS_NETVALUE, so no VAT is
// added to a count.
TEST_F(StockDocFormTest, CountBelowTheBookStockPostsTheDifference)
{
    auto &doc = started<TStockDocForm>();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    EXPECT_EQ(doc.windowTitle(), QStringLiteral("Φυσική Απογραφή"));
    EXPECT_EQ(doc.DocField(QStringLiteral("RC_STATE")).AsInteger(), 6);
    EXPECT_EQ(doc.DocField(QStringLiteral("WH_ID")).AsInteger(), 1);
    EXPECT_EQ(doc.DocField(QStringLiteral("ACC_CODE")).AsString(), QStringLiteral("0000")) << "the physical inventory account";

    countLine(doc, 10);
    EXPECT_DOUBLE_EQ(line(doc, "IS_PRICE"), 2.5) << "the standard cost";
    EXPECT_DOUBLE_EQ(line(doc, "IS_QUANT"), -2);
    EXPECT_DOUBLE_EQ(line(doc, "IS_NETVALUE"), -5);
    EXPECT_DOUBLE_EQ(line(doc, "IS_VALUE"), -5);
    // The line's comment keeps the book stock that the count was compared with, so the stored row
    // still tells where the difference came from.
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IS_COMMENT")).AsString(), QStringLiteral("Προηγ. Υπόλοιπο Απ.: 12"));
    // The grid shows the book stock in its own column, "Υπόλ. Αποθ.", beside the count,
    // while the line is typed and once it is posted.
    int column = -1;
    // The column is looked up by its title, so the test does not depend on the order of the grid's
    // columns. If the title is missing, column stays -1 and the ASSERT_GE stops the test before
    // the index is used.
    for (int i = 0; i < doc.DetailGrid->model()->columnCount(); ++i)
        if (doc.DetailGrid->model()->headerData(i, Qt::Horizontal).toString() == u"Υπόλ. Αποθ.")
            column = i;
    ASSERT_GE(column, 0);
    EXPECT_FALSE(doc.DetailGrid->isColumnHidden(column));
    EXPECT_EQ(doc.DetailGrid->model()->index(0, column).data().toString().toStdString(), "12");
    doc.LinesDataSet().Post();
    EXPECT_DOUBLE_EQ(line(doc, "stock"), 12);
    EXPECT_EQ(doc.DetailGrid->model()->index(0, column).data().toString().toStdString(), "12");

    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // Joining the columns as text in SQL also checks their stored decimals: three for the
    // quantities, two for the value.
    EXPECT_EQ(committed(QStringLiteral("SELECT IS_STQUANT || '/' || IS_QUANT || '/' || IS_VALUE FROM ITEMSALE")).toString(),
              QStringLiteral("10.000/-2.000/-5.00"));
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_STATE FROM RECEIPT")).toInt(), 6);
    // 12 - 2 = 10: after the save the book stock equals what was counted.
    EXPECT_DOUBLE_EQ(stock(), 10) << "the saved count lowers the stock by 2";
}

// A count one piece below the book stock: the footer shows the -1 move, the save
// asks for no payment, and the stored header carries what its lines sum to (value
// and net of the VAT slot), as the program's own file check expects of a document.
TEST_F(StockDocFormTest, ASavedCountCarriesItsLinesSumsAndIsNotPaid)
{
    auto &doc = started<TStockDocForm>();
    int paymentDialogs = 0;
    // started() had switched the payment step off. It is switched on again here, or the check for
    // zero payment dialogs would prove nothing.
    doc.SkipPaymentDialog = false;
    // The replacement counts the call and answers true, so an unexpected payment dialog would show
    // up as a failed count and not as a test that hangs.
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunPaymentDialog, [&paymentDialogs](TDocumentForm &) {
        ++paymentDialogs;
        return true;
    });
    countLine(doc, 11);
    doc.LinesDataSet().Post();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(doc.Totals().Quantity, -1);
    // The expected text is built with the same locale and number of decimals as the settings, so
    // it holds whatever the machine's decimal sign is.
    EXPECT_EQ(NamedChild<QLabel>(doc, QStringLiteral("LblQuantity"))->text(), QStringLiteral("Ποσότητα: %1").arg(QLocale().toString(-1.0, 'f', AppSettings().QuantDecimals)));
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(paymentDialogs, 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PAYMENT")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT SUM(IS_VALUE) || '/' || SUM(IS_NETVALUE) FROM ITEMSALE")).toString(),
              QStringLiteral("-2.50/-2.500"));
    // COALESCE is needed because a single NULL among the eight slots would make the whole sum
    // NULL. One piece less at 2.5 gives -2.5 on both sides of the slash.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_VALUE || '/' || (COALESCE(RC_TOTNV1, 0) + COALESCE(RC_TOTNV2, 0) + "
                                       "COALESCE(RC_TOTNV3, 0) + COALESCE(RC_TOTNV4, 0) + COALESCE(RC_TOTNV5, 0) + "
                                       "COALESCE(RC_TOTNV6, 0) + COALESCE(RC_TOTNV7, 0) + COALESCE(RC_TOTNV8, 0)) "
                                       "FROM RECEIPT"))
                  .toString(),
              QStringLiteral("-2.500/-2.500"));
    EXPECT_DOUBLE_EQ(stock(), 11);
}

// The footer follows the line being counted, before it is left: a second line typed after a
// posted one counts at once, as the lines add up.
TEST_F(StockDocFormTest, TheTotalsFollowTheLineBeingCounted)
{
    auto &doc = started<TStockDocForm>();
    countLine(doc, 11);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(doc.Totals().Quantity, -1) << "the first line, not yet posted";
    doc.LinesDataSet().Post();
    countLine(doc, 15);
    QApplication::processEvents();
    // 11 - 12 = -1 and 15 - 12 = 3, together 2. The second line is also measured against 12, so an
    // unsaved line of the same document does not change the book stock for the next one.
    EXPECT_DOUBLE_EQ(doc.Totals().Quantity, 2) << "-1 and 3, the second line still being typed";
    EXPECT_EQ(NamedChild<QLabel>(doc, QStringLiteral("LblQuantity"))->text(), QStringLiteral("Ποσότητα: %1").arg(QLocale().toString(2.0, 'f', AppSettings().QuantDecimals)));
}

// Every column of every row a physical inventory stores, its counted quantity
// included, and the header's sums of its lines.
TEST_F(StockDocFormTest, TheStoredRowsKeepEveryColumn)
{
    auto &doc = started<TStockDocForm>();
    doc.DocField(QStringLiteral("RC_TIME")).SetValue(QTime(12, 0));
    countLine(doc, 10);
    doc.LinesDataSet().Post();
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // The whole -5.000 lies in RC_TOTNV1 and RC_TOTFV1 stays 0.000, although the line carries
    // VAT_DATA 24.000. Dates and times appear as <today> and <set> because their values change
    // from run to run.
    const QStringList expected{"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=<today>; RC_TIME=<set>; RC_KIND=211; DS_ID=13; "
                                "RC_NO=000001; ACC_ID=1; RC_OPERATOR=0; RC_STATE=6; RC_VALUE=-5.000; RC_DISC=0.000; "
                                "RC_TOTNV1=-5.000; RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; "
                                "RC_TOTNV5=0.000; RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; "
                                "RC_TOTFV1=0.000; RC_TOTFV2=0.000; RC_TOTFV3=0.000; RC_TOTFV4=0.000; "
                                "RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; RC_TOTFV8=0.000; "
                                "RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; CA_POS=1; PA_ID=0; SD_ID=0; WH_ID=1; "
                                "RC_BARCODE=R99999999900000001; RC_PTDEB=0.00; RC_PTDEB2=0.00; RC_PTCRED=0.00; "
                                "RC_PTCRED2=0.00; REC_VERSION=1",
                               "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=1; IS_KIND=211; IP_ID=11; IT_BARCODE=B11; "
                                "IS_QUANT=-2.000; IS_QUANT2=0.00; IS_QUANT4=0.000; IS_QUANT5=0.000; IS_STQUANT=10.000; "
                                "IS_PRICE=2.5000; IS_DISCP=0; IS_NETVALUE=-5.000; IS_VALUE=-5.00; VAT_CODE=1; "
                                "VAT_DATA=24.000; IS_DATE=<today>; IS_TIME=<set>; ACC_ID=1; "
                                "IS_COMMENT=Προηγ. Υπόλοιπο Απ.: 12; IS_PFLAG=0; REC_VERSION=1"};
    const QStringList rows = LastDocumentRows(GetWorkingDate().date());
    // The rows are compared as whole texts, so a column that is added, lost, moved or given
    // another value fails the test, and the message prints all the rows found.
    EXPECT_EQ(rows, expected) << rows.join(u'\n').toStdString();
}

// The two edge cases of the difference: 12 - 12 = 0, and 4 - 0 = 4 where there is no book stock.
// An item without a stock row in the warehouse counts as 0, and the comment says so too.
TEST_F(StockDocFormTest, CountEqualToTheBookStockMovesNothingAndAnUnstockedItemCountsIn)
{
    // BR_ID is copied from warehouse 1, so both warehouses belong to the same branch.
    execute(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) SELECT 2, '2', 'Δεύτερη', BR_ID FROM WHOUSE "
                           "WHERE WH_ID = 1"));
    auto &doc = started<TStockDocForm>();
    countLine(doc, 12);
    EXPECT_DOUBLE_EQ(line(doc, "IS_QUANT"), 0);
    // The first line is posted before the warehouse changes, so the new warehouse is tried on a
    // fresh line only.
    doc.LinesDataSet().Post();
    // Warehouse 2 holds none of the item: the whole count is an inbound movement.
    doc.DocField(QStringLiteral("WH_ID")).SetAsInteger(2);
    countLine(doc, 4);
    EXPECT_DOUBLE_EQ(line(doc, "IS_QUANT"), 4);
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IS_COMMENT")).AsString(), QStringLiteral("Προηγ. Υπόλοιπο Απ.: 0"));
}

// The dated window reads the book stock at the document date: a count saved at the
// end of the year is left out of a count dated today.
TEST_F(StockDocFormTest, DatedCountUsesTheStockAtItsDate)
{
    // The later count must be dated after today but within the same year, which is impossible on
    // 31 December; the test is skipped on that day.
    const QDate yearEnd(today.year(), 12, 31);
    if (today == yearEnd)
        GTEST_SKIP() << "needs a day after the working date in the year";
    {
        auto &later = started<TStockDocForm>();
        later.DocField(QStringLiteral("RC_DATE")).SetValue(yearEnd);
        countLine(later, 10);
        later.LinesDataSet().Post();
        ASSERT_TRUE(later.SaveRecord()) << later.LastRefusal().toStdString();
    }
    // ITEMFIN already includes the count dated at the year's end, so it gives 10. The dated window
    // must not use this figure: with 10 the movement below would be 11 - 10 = 1, while the stock
    // at today's date gives 11 - 12 = -1.
    ASSERT_DOUBLE_EQ(stock(), 10);
    auto &doc = started<TStockDoc2Form>();
    EXPECT_EQ(doc.windowTitle(), QStringLiteral("Φυσική Απογραφή / Ημερομηνία"));
    countLine(doc, 11);
    EXPECT_DOUBLE_EQ(line(doc, "IS_QUANT"), -1) << "the stock of 12 at today's date";
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IS_COMMENT")).AsString(), QStringLiteral("Προηγ. Υπόλοιπο Απ.: 12"));
}

// The shared line import enters counted quantities and costs; an unknown code is listed.
TEST_F(StockDocFormTest, ImportedLinesAreCountedQuantities)
{
    auto &doc = started<TStockDocForm>();
    auto *lineImport = doc.findChild<TDocumentLineImport *>();
    ASSERT_NE(lineImport, nullptr);
    QStringList listed;
    // The error list is caught here in place of being shown, so the test can compare it and no
    // window waits for an answer.
    lineImport->ShowErrorList = [&listed](const QString &, const QStringList &errors) { listed = errors; };
    answers = {mrYes};
    const TLineImportResult result =
        doc.ImportCountLines({QStringLiteral("B11 12,5 3.10"), QStringLiteral("  X9 3 7.5 "), QStringLiteral("Y1")}, true);
    EXPECT_EQ(result.LinesAdded, 1);
    EXPECT_EQ(listed, QStringList({QStringLiteral("X9 3 7.5 - Άγνωστο barcode"), QStringLiteral("Y1 - Άγνωστο barcode")}));
    doc.LinesDataSet().First();
    EXPECT_DOUBLE_EQ(line(doc, "IS_STQUANT"), 12.5);
    EXPECT_DOUBLE_EQ(line(doc, "IS_PRICE"), 3.1);
    EXPECT_DOUBLE_EQ(line(doc, "IS_QUANT"), 0.5);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    EXPECT_DOUBLE_EQ(stock(), 12.5);
}

// A typed line value becomes the discount of a priced line and the cost of a line
// without one.
TEST_F(StockDocFormTest, ATypedLineValueGivesTheDiscountOrTheCost)
{
    // Both cases type 90 as the line value. In the first, 52 - 12 = 40 pieces at 2.5 are worth
    // 100, so 90 means a discount of 10 per cent. In the second there is no cost to discount, so
    // 90 / 3 pieces gives a price of 30.
    const struct
    {
        const char *name;
        double cost;
        double counted;
        double discount;
        double price;
    } cases[] = {
        {"a line worth 100", 2.5, 52, 10, 2.5},
        {"a line without cost moving 3", 0, 15, 0, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cost is changed before the barcode is entered, since the line takes its cost from
        // the item at that moment.
        execute(QStringLiteral("UPDATE ITEM SET IT_SUGGCOST = %1 WHERE IT_ID = 1").arg(c.cost));
        auto &doc = started<TStockDocForm>();
        countLine(doc, c.counted);
        doc.LinesDataSet().FieldByName(QStringLiteral("LINEVAL")).SetText(QStringLiteral("90"));
        EXPECT_DOUBLE_EQ(line(doc, "IS_DISCP"), c.discount);
        EXPECT_DOUBLE_EQ(line(doc, "IS_PRICE"), c.price);
        doc.LinesDataSet().Post();
        EXPECT_DOUBLE_EQ(line(doc, "IS_PRICE"), c.price) << "kept when the line is posted";
        // A second line is posted so that the first is really left and then opened again. Counting
        // it anew works out the movement again but must keep the price: in the second case the
        // item's own cost is 0, and taking it again would lose the 30.
        countLine(doc, 1);
        doc.LinesDataSet().Post();
        doc.LinesDataSet().First();
        doc.LinesDataSet().Edit();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_STQUANT")).SetAsFloat(c.counted + 1);
        EXPECT_DOUBLE_EQ(line(doc, "IS_PRICE"), c.price) << "kept when the line is counted again";
        doc.LinesDataSet().Post();
        // Leaves the document without saving, so the book stock is still 12 for the next case.
        doc.GoCancel();
    }
}

// The terminals bring their stock documents as counted quantities; a double-click
// on a line opens its item.
TEST_F(StockDocFormTest, TerminalStockDocumentsAreCountedAndALineOpensItsItem)
{
    // Two documents arrive, one of orders and one of stock, with different quantities, so a mix-up
    // would show. Only the stock document may be offered. Quantities come in thousandths: 7250 is
    // 7.25, and 7.25 - 12 = -4.75.
    const TScopedHook terminal(ReceiveTerminalOrders(), [](QList<TTerminalOrder> &orders, QString &) {
        orders = {{TerminalRecordKind::Orders, QDate(2026, 3, 1), QStringLiteral("Παραγγελία"), {{QStringLiteral("B11"), {}, 9000, 0}}},
                  {TerminalRecordKind::Stock, QDate(2026, 3, 2), QStringLiteral("Ράφι"), {{QStringLiteral("B11"), {}, 7250, 0}}}};
        return true;
    });
    QList<int> types;
    // Notes which document types are asked for and returns a line whose barcode does not exist, so
    // the store import must end in the error list.
    const TScopedHook store(SelectStoreDocumentLines(), [&types](const QList<int> &asked, QChar, QString &text, QString &) {
        types = asked;
        text = QStringLiteral("Z9 4");
        return true;
    });
    auto &doc = started<TStockDocForm>();
    auto *lineImport = doc.findChild<TDocumentLineImport *>();
    ASSERT_NE(lineImport, nullptr);
    QStringList offered;
    lineImport->ChooseDocuments = [&offered](const QStringList &texts) {
        offered = texts;
        // The index counts within the list offered, not within all the documents received.
        return QList<int>{0};
    };
    QStringList listed;
    lineImport->ShowErrorList = [&listed](const QString &, const QStringList &errors) { listed = errors; };
    const QList<QAction *> entries = doc.PopupMenu->actions();
    ASSERT_TRUE(std::none_of(entries.begin(), entries.end(), [lineImport](QAction *action) {
        return action == lineImport->MenuTerminalImport || action == lineImport->MenuNewTerminalImport
               || action == lineImport->MenuItemImport;
    })) << "the generic entries give way to the count's own";
    QAction *terminalEntry = doc.findChild<QAction *>(QStringLiteral("MenuCountTerminalImport"));
    ASSERT_NE(terminalEntry, nullptr);
    ASSERT_TRUE(entries.contains(terminalEntry));
    terminalEntry->trigger();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.at(0).startsWith(QStringLiteral(" 2 02/03/2026"))) << offered.at(0).toStdString();
    doc.LinesDataSet().First();
    EXPECT_DOUBLE_EQ(line(doc, "IS_STQUANT"), 7.25);
    EXPECT_DOUBLE_EQ(line(doc, "IS_QUANT"), -4.75);

    answers = {mrYes};
    doc.ImportFromStore();
    EXPECT_EQ(types, QList<int>{7});
    EXPECT_EQ(listed, QStringList{QStringLiteral("Z9 4 - Άγνωστο barcode")}) << texts().join(u'|').toStdString();

    // The program's registry, as the double-click reaches it.
    FormRegistry().Register(QStringLiteral("TItemForm"), [] { return new TItemForm; });
    // Removes the entry however the test ends, so later tests do not find TItemForm registered.
    const auto unregister = qScopeGuard([] { FormRegistry().Unregister(QStringLiteral("TItemForm")); });
    QString opened;
    // Must be queued before OpenLineItem(), because it runs while that call is still handling
    // events. It reads the code of the visible item window and closes it, which lets the call
    // return. If no such window opens, the code stays empty and the check fails.
    QTimer::singleShot(0, [&opened] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *item = qobject_cast<TItemForm *>(window); item && item->isVisible()) {
                opened = item->MasterSource().DataSet()->FieldByName(QStringLiteral("IT_CODE")).AsString();
                item->close();
            }
    });
    doc.LinesDataSet().First();
    doc.OpenLineItem();
    EXPECT_EQ(opened, QStringLiteral("I1"));
}
