#include <testsupport/docforms/documentdialogs.h>
#include <testsupport/docforms/documenttyping.h>
#include <testsupport/namedchild.h>

#include <documents/forms/DocPay.h>
#include <documents/forms/PurchaseDocForm.h>
#include <documents/forms/SalesDocForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/MessageRequest.h>

#include <documents/model/DocumentModel.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One line as the clerk types it: barcode, quantity, price and discount, each ended by Enter.
struct TypedLine
{
    const char *Barcode;
    const char *Quantity;
    const char *Price;
    const char *Discount;
};

// One payment row: the amount, then the pay mode's code.
struct TypedPayment
{
    const char *Amount;
    const char *Mode;
};

struct KeyedDocument
{
    const char *Name;
    bool Purchase;
    int Series;
    const char *Party;
    QList<TypedLine> Lines;
    QList<TypedPayment> Payments;
    // Stored rows: barcode/quantity/price/discount per line, amount/mode per payment, and the document's
    // RC_VALUE.
    const char *StoredLines;
    const char *StoredPayments;
    double Value;
};

void PrintTo(const KeyedDocument &document, std::ostream *out)
{
    *out << document.Name;
}

// A document and its payments typed from the keyboard only, into whatever has the focus.
class KeyedEntry : public DocumentTypingTest
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        execute(QStringLiteral(
            "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
            "DS_PRINTMODE, PA_ID, WH_ID) VALUES (901, 'ΤΑ', 'Αγορές', 23, 41, 'T', %1, 4, 0, 1)")
                    .arg(SeriesFlag::WholesalePrice));
        addSalesSeries(10, QStringLiteral("ΤΔ"), QStringLiteral("Τιμολόγιο"), 43, 41);
        addSalesSeries(11, QStringLiteral("ΠΤ"), QStringLiteral("Πιστωτικό"), 44, 7);
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (3, 3, 'Πληρωμή', 1, 21)"));
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (4, 4, 'Είσπραξη', 1, 41)"));
        SetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QStringLiteral("F"));
        SetAppInfoValue(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), QStringLiteral("F"));
        useSalesSeries(10);
    }

    TDocumentForm &opened(const KeyedDocument &document)
    {
        TDocumentForm *window = nullptr;
        if (document.Purchase)
            window = new TPurchaseDocForm;
        else
            window = new TSalesDocForm;
        windows.append(window);
        window->DefaultSeries = document.Series;
        window->show();
        window->activateWindow();
        settle();
        window->NoBalanceNotice = true;
        return *window;
    }

    static void type(const QString &text) { QTest::keyClicks(nullptr, text); }
    static void key(Qt::Key key) { QTest::keyClick(static_cast<QWidget *>(nullptr), key); }
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void enter(const char *text)
    {
        type(QString::fromUtf8(text));
        key(Qt::Key_Return);
        settle();
    }

    static QString at(TDBGrid &grid)
    {
        const QModelIndex current = grid.currentIndex();
        const TField *field = current.isValid() ? grid.Model().FieldAt(current.column()) : nullptr;
        return field ? field->FieldName() : QString();
    }

    // Tab until the cursor is in column name (a proposed row starts in its first cell).
    static void walkTo(TDBGrid &grid, QStringView name)
    {
        for (int guard = 0; guard < 20 && at(grid) != name; ++guard) {
            key(Qt::Key_Tab);
            settle();
        }
        ASSERT_EQ(at(grid), name);
    }

    // The payment analysis shown, active, with the focus in its grid.
    static void showFocused(TDocPaymentForm &dialog)
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.GridPayments->setFocus();
        settle();
    }

    // The payment analysis typed into: amount, Enter, mode code, Enter per row.
    void typePayments(TDocumentForm &form, const QList<TypedPayment> &payments)
    {
        TDocPaymentForm dialog(form, &form);
        showFocused(dialog);
        for (const TypedPayment &payment : payments) {
            if (!form.PaymentsDataSet().IsEmpty()) {
                // Down on the last row adds the next one; Tab walks on to its amount.
                key(Qt::Key_Down);
                settle();
                walkTo(*dialog.GridPayments, u"PT_CURRVALUE");
            }
            enter(payment.Amount);
            // Enter left the amount: the code typed next is the mode's, the amount stays.
            if (form.PaymentsDataSet().FieldByName(QStringLiteral("PM_ID")).IsNull())
                ASSERT_EQ(at(*dialog.GridPayments).toStdString(), "PM_CODE")
                    << texts().join(u'|').toStdString();
            else
                walkTo(*dialog.GridPayments, u"PM_CODE");
            enter(payment.Mode);
            EXPECT_EQ(form.PaymentsDataSet().FieldByName(QStringLiteral("PM_ID")).AsString(),
                QString::fromUtf8(payment.Mode))
                << texts().join(u'|').toStdString();
            EXPECT_EQ(form.PaymentsDataSet().FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(),
                QString::fromUtf8(payment.Amount).replace(u',', u'.').toDouble());
        }
        dialog.close();
        settle();
    }
};

class KeyboardEntryTest : public KeyedEntry, public testing::WithParamInterface<KeyedDocument>
{
};

TEST_P(KeyboardEntryTest, TheDocumentAndItsPaymentsAreTypedWithKeysOnly)
{
    const KeyedDocument &document = GetParam();
    TDocumentForm &doc = opened(document);
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunPaymentDialog, [&](TDocumentForm &form) {
        typePayments(form, document.Payments);
        return true;
    });

    // The party's code typed into its box, then straight on to the lines.
    doc.EdPartyCode->setFocus();
    settle();
    enter(document.Party);
    ASSERT_FALSE(doc.DocField(QStringLiteral("ACC_ID")).IsNull()) << texts().join(u'|').toStdString();
    doc.DetailGrid->setFocus();
    settle();

    TFDBGrid &grid = *doc.DetailGrid;
    int row = 0;
    for (const TypedLine &line : document.Lines) {
        // The empty grid starts its first line with the first key typed.
        if (row > 0) {
            ASSERT_EQ(at(grid).toStdString(), "IT_BARCODE") << row;
            ASSERT_EQ(grid.currentIndex().row(), row);
        }
        enter(line.Barcode);
        ASSERT_EQ(at(grid).toStdString(), "IS_QUANT") << texts().join(u'|').toStdString();
        enter(line.Quantity);
        ASSERT_EQ(at(grid).toStdString(), "IS_PRICE");
        enter(line.Price);
        ASSERT_EQ(at(grid).toStdString(), "IS_DISCP");
        enter(line.Discount);
        // The line's last cells walked past with Tab, on to the next line.
        for (int guard = 0; guard < 10 && grid.currentIndex().row() == row; ++guard) {
            key(Qt::Key_Tab);
            settle();
        }
        ++row;
    }
    // Each line shows its own running number.
    ASSERT_EQ(grid.Model().FieldAt(0)->FieldName().toStdString(), "AA");
    for (int line = 0; line < document.Lines.size(); ++line)
        EXPECT_EQ(grid.model()->index(line, 0).data().toString(), QString::number(line + 1)) << line;
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();

    EXPECT_EQ(
        committed(
            QStringLiteral(
                "SELECT LIST(L, ',') FROM (SELECT IT_BARCODE || '/' || CAST(IS_QUANT AS NUMERIC(9,2)) "
                "|| '/' || CAST(IS_PRICE AS NUMERIC(9,2)) || '/' || CAST(IS_DISCP AS NUMERIC(9,2)) AS L "
                "FROM ITEMSALE ORDER BY IS_ID)"))
            .toString()
            .toStdString(),
        document.StoredLines);
    EXPECT_EQ(
        committed(QStringLiteral(
                      "SELECT LIST(P, ',') FROM (SELECT CAST(PT_VALUE AS NUMERIC(9,2)) || '/' || PM_ID AS P "
                      "FROM PAYMENT ORDER BY PT_ID)"))
            .toString()
            .toStdString(),
        document.StoredPayments);
    EXPECT_DOUBLE_EQ(
        committed(QStringLiteral("SELECT CAST(RC_VALUE AS NUMERIC(9,2)) FROM RECEIPT")).toDouble(),
        document.Value);
}

// Escape walks from the lines to the footer and on to the OK button without opening
// the payment analysis, and more Escapes there do not open it either; saving still does.
TEST_P(KeyboardEntryTest, EscapeWalksToTheOkButtonWithoutOpeningThePayments)
{
    const KeyedDocument &document = GetParam();
    TDocumentForm &doc = opened(document);
    int dialogs = 0;
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunPaymentDialog, [&](TDocumentForm &form) {
        ++dialogs;
        typePayments(form, document.Payments);
        return true;
    });
    doc.EdPartyCode->setFocus();
    settle();
    enter(document.Party);
    doc.DetailGrid->setFocus();
    settle();
    const TypedLine &line = document.Lines.first();
    for (const char *cell : { line.Barcode, line.Quantity, line.Price, line.Discount })
        enter(cell);
    for (int guard = 0; guard < 6 && QApplication::focusWidget() != doc.BtnOK; ++guard) {
        key(Qt::Key_Escape);
        settle();
    }
    EXPECT_EQ(QApplication::focusWidget(), doc.BtnOK);
    for (int more = 0; more < 3 && QApplication::focusWidget(); ++more) {
        key(Qt::Key_Escape);
        settle();
    }
    EXPECT_EQ(QApplication::focusWidget(), doc.BtnOK);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(doc.isVisible());
    EXPECT_EQ(doc.GetState(), T_GenBase::fsInsert);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);

    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, KeyboardEntryTest,
    testing::Values(
        // 3 x 10.00 + 2 x 25.00 less 10 % = 75.00 net, with 24 % VAT 93.00; paid 50 and 43.
        KeyedDocument { "Purchase", true, 901, "S001",
            { { "B11", "3", "10", "0" }, { "B12", "2", "25", "10" } }, { { "50", "3" }, { "43", "3" } },
            "B11/3.00/10.00/0.00,B12/2.00/25.00/10.00", "50.00/3,43.00/3", 93 },
        // 2 x 12.40 + 1 x 31.00 less 5 % = 24.80 + 29.45 = 54.25 net, with 24 % VAT 67.27; paid 30 and 37.27.
        KeyedDocument { "Sale", false, 10, "C001",
            { { "B11", "2", "12,40", "0" }, { "B12", "1", "31", "5" } }, { { "30", "4" }, { "37,27", "4" } },
            "B11/2.00/12.40/0.00,B12/1.00/31.00/5.00", "30.00/4,37.27/4", 67.27 },
        // A credit note of one returned item at 12.40 net, 15.38 with VAT, refunded in full.
        KeyedDocument { "CreditNote", false, 11, "C001", { { "B11", "1", "12,40", "0" } },
            { { "15,38", "4" } }, "B11/1.00/12.40/0.00", "15.38/4", 15.38 }),
    [](const testing::TestParamInfo<KeyedDocument> &info) { return std::string(info.param.Name); });

// The purchase window's footer and lines as the clerk keys them in: the pieces of the
// lines, also on a kind that moves no stock (an invoice whose goods come with a
// delivery note of their own), and each line's value with the decimals of money.
class PurchaseFooter : public KeyedEntry, public testing::WithParamInterface<int>
{
};

TEST_P(PurchaseFooter, ShowsThePiecesOfTheLinesAndTheirValuesWithTheirDecimals)
{
    execute(QStringLiteral(
        "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, DS_PRINTMODE, PA_ID, WH_ID) "
        "VALUES (905, 'ΤΙ', 'Τιμολόγιο Αγοράς', %1, 0, 'T', %2, 4, 0, 1)")
                .arg(GetParam())
                .arg(SeriesFlag::WholesalePrice));
    TDocumentForm &doc = opened(KeyedDocument { "Purchase", true, 905, "S001", {}, {}, "", "", 0 });
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    doc.EdPartyCode->setFocus();
    settle();
    enter("S001");
    doc.DetailGrid->setFocus();
    settle();
    TFDBGrid &grid = *doc.DetailGrid;
    const TypedLine lines[] = { { "B11", "10", "1", "0" }, { "B12", "20", "1", "0" } };
    int row = 0;
    for (const TypedLine &line : lines) {
        for (const char *cell : { line.Barcode, line.Quantity, line.Price, line.Discount })
            enter(cell);
        for (int guard = 0; guard < 10 && grid.currentIndex().row() == row; ++guard) {
            key(Qt::Key_Tab);
            settle();
        }
        ++row;
    }
    EXPECT_EQ(NamedChild<QLabel>(doc, QStringLiteral("LblQuantity"))->text().toStdString(), "Ποσότητα: 30") << texts().join(u'|').toStdString();
    int column = 0;
    while (column < grid.model()->columnCount() && grid.Model().FieldAt(column)->FieldName() != u"IS_VALUE")
        ++column;
    ASSERT_LT(column, grid.model()->columnCount());
    EXPECT_EQ(grid.model()->index(0, column).data().toString().toStdString(), "12,40");
    EXPECT_EQ(grid.model()->index(1, column).data().toString().toStdString(), "24,80");
}

// 23 brings the goods in, 22 (an invoice alone) and 21 (an order) move no stock.
INSTANTIATE_TEST_SUITE_P(Kinds, PurchaseFooter, testing::Values(23, 22, 21));

// The party's balance notice and a window manager: after a box closes the manager
// activates the document again, some time later, and gives the focus back to the control
// the window had when the box closed. A clerk who clicks the lines before that
// activation arrives types the item code into whatever the activation focused: the
// notice must not close while the focus is still on its way out of the party's code.
class BalanceNoticeFocus : public KeyedEntry, public testing::WithParamInterface<bool>
{
protected:
    // A key as the window system delivers it, with nothing else run meanwhile.
    static void press(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
};

TEST_P(BalanceNoticeFocus, TheItemCodeTypedAfterClickingTheLinesLandsInTheLine)
{
    const bool clickBeforeEventsRun = GetParam();
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1) "
                           "VALUES (13, 1, '1001', 12.40, 10, CURRENT_DATE - 1)"));
    execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) "
                           "VALUES (10, 0, %1, 50, 0)").arg(today.month()));
    TDocumentForm &doc = opened(KeyedDocument { "CreditNote", false, 11, "C001", {}, {}, "", "", 0 });
    doc.NoBalanceNotice = false;
    int activations = 0;
    answers.Rule = [&](const MessageRequest &box) -> std::optional<int> {
        QTimer::singleShot(0, &doc, [&activations, remembered = QPointer<QWidget>(doc.focusWidget())] {
            ++activations;
            if (remembered)
                remembered->setFocus(Qt::ActiveWindowFocusReason);
        });
        return box.buttons.value(0, mrOk);
    };

    doc.EdPartyCode->setFocus();
    settle();
    type(QStringLiteral("C001"));
    press(Qt::Key_Return);
    if (!clickBeforeEventsRun)
        settle();
    QTest::mouseClick(doc.DetailGrid->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    settle();
    enter("1001");

    EXPECT_EQ(texts().join(u'|').toStdString(), "Ο πελάτης έχει υπόλοιπο (50)");
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(doc.DocField(QStringLiteral("ACC_NAME")).AsString().toStdString(), "Πελάτης");
    ASSERT_TRUE(doc.LinesDataSet().Active());
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).AsString().toStdString(), "1001");
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IT_ID")).AsInteger(), 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, BalanceNoticeFocus, testing::Bool(),
    [](const testing::TestParamInfo<bool> &info) {
        return std::string(info.param ? "ClickBeforeTheQueuedEventsRun" : "ClickAfterTheQueuedEventsRan");
    });

// The payment analysis names its columns in words, the amount by the document's side.
TEST_F(KeyedEntry, ThePaymentColumnsAreCaptionedByTheDocumentsSide)
{
    for (const bool purchase : {false, true}) {
        TDocumentForm &doc = opened(KeyedDocument { purchase ? "Purchase" : "Sale", purchase, purchase ? 901 : 10,
                                                    purchase ? "S001" : "C001", {}, {}, "", "", 0 });
        TDocPaymentForm dialog(doc, &doc);
        showFocused(dialog);
        QStringList titles;
        const QAbstractItemModel *model = dialog.GridPayments->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (!dialog.GridPayments->isColumnHidden(column))
                titles << model->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(titles.mid(0, 5), (QStringList { QStringLiteral("α/α"), purchase ? QStringLiteral("Πληρωμή") : QStringLiteral("Είσπραξη"),
                                                 QStringLiteral("Κωδ"), QStringLiteral("Τρόπος Πληρωμής"), QStringLiteral("Αξία") }))
            << titles.join(u'|').toStdString();
        for (const QString &title : titles)
            EXPECT_FALSE(title.contains(u'_')) << title.toStdString();
        dialog.close();
        settle();
    }
}

// A code typed into the payment analysis that is no mode of the document's side: the
// window says which it is, the cursor stays on the code with the amount kept, and the
// right code typed next is taken.
struct WrongModeCase
{
    const char *Name;
    bool Purchase;
    int Series;
    const char *Party;
    const char *Typed;
    const char *Message;
    const char *Right;
};

void PrintTo(const WrongModeCase &c, std::ostream *out)
{
    *out << c.Name;
}

class WrongModeCode : public KeyedEntry, public testing::WithParamInterface<WrongModeCase>
{
};

TEST_P(WrongModeCode, TheWindowNamesWhatTheCodeIsAndKeepsTheCursor)
{
    const WrongModeCase &c = GetParam();
    TDocumentForm &doc = opened(KeyedDocument { c.Name, c.Purchase, c.Series, c.Party, {}, {}, "", "", 0 });
    doc.EdPartyCode->setFocus();
    settle();
    enter(c.Party);
    TDocPaymentForm dialog(doc, &doc);
    showFocused(dialog);
    enter("20");
    ASSERT_EQ(at(*dialog.GridPayments).toStdString(), "PM_CODE");
    answers.Asked.clear();

    enter(c.Typed);
    EXPECT_EQ(texts(),
        QStringList { QString::fromUtf8(c.Message)
            + QStringLiteral("\r\n(Βοηθητικά/Παράμετροι/Παραστατικών/Τρόποι (Τύποι) Πληρωμής)") });
    ASSERT_FALSE(answers.Asked.isEmpty());
    EXPECT_EQ(answers.Asked.last().icon, MessageIcon::Error);
    EXPECT_EQ(at(*dialog.GridPayments).toStdString(), "PM_CODE");
    EXPECT_TRUE(doc.PaymentsDataSet().FieldByName(QStringLiteral("PM_ID")).IsNull());
    EXPECT_DOUBLE_EQ(doc.PaymentsDataSet().FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(), 20);

    enter(c.Right);
    EXPECT_EQ(doc.PaymentsDataSet().FieldByName(QStringLiteral("PM_CODE")).AsString(), QString::fromUtf8(c.Right))
        << texts().join(u'|').toStdString();
    EXPECT_FALSE(doc.PaymentsDataSet().FieldByName(QStringLiteral("PM_ID")).IsNull());
    dialog.close();
    settle();
}

INSTANTIATE_TEST_SUITE_P(Payments, WrongModeCode,
    testing::Values(
        // The tills' cash mode typed into a purchase's payments.
        WrongModeCase { "CustomerModeOnAPurchase", true, 901, "S001", "1",
            "Ο κωδικός 1 είναι του τρόπου «Μετρητά», που δεν είναι τρόπος πληρωμής προμηθευτών.", "3" },
        // The delivered supplier cash mode typed into a sale's payments.
        WrongModeCase { "SupplierModeOnASale", false, 10, "C001", "21",
            "Ο κωδικός 21 είναι του τρόπου «Μετρητά», που δεν είναι τρόπος είσπραξης από πελάτες.", "4" },
        // A code no mode has.
        WrongModeCase {
            "UnknownCode", true, 901, "S001", "99", "Δεν υπάρχει τρόπος πληρωμής με κωδικό 99.", "21" }),
    [](const testing::TestParamInfo<WrongModeCase> &info) { return std::string(info.param.Name); });

} // namespace
