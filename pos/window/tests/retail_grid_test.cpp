/*
 * Drives the retail grid window from end to end: keys and bracketed commands go into the window's
 * queue, FeedQueue hands them to the engine, and the tests read the outcome back from the engine's
 * receipt, the in-memory line tables and the visible widgets. A shared fixture supplies the
 * database rows, a test fiscal driver, the window and a recorder that answers message boxes.
 * Activate has to run before the engine takes input, and the device hook has to be set before
 * that. Two parameterised suites check the pure line-style and column-step rules without a window,
 * and one plain test checks the discount arithmetic. Modal windows block the call that opens them,
 * so timers started beforehand inspect and close them.
 */
#include "pos/window/PosWindowRegistration.h"
#include <testsupport/retailaccess.h>
#include <testsupport/devices/possettings.h>
#include "pos/window/RetailDialogs.h"
#include "pos/window/TRetailGridForm.h"
#include "pos/window/TRetailGridRules.h"
#include "pos/window/TRetailLineData.h"
#include "pos/window/TRetailVerifyPriceForm.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/RetailConvert.h"
#include "pos/engine/T_Retail.h"

#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "devices/fiscal/TNonePosDM.h"
#include "devices/holders/DatabaseDeviceTables.h"
#include "framework/recordforms/FDBGrid.h"
#include "framework/recordforms/ProjClss.h"
#include "items/forms/ProductionDocumentDriver.h"

#include "core/data/AppInfo.h"
#include "core/data/DataMod.h"
#include "core/data/EAbort.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/settings/MainState.h"
#include "core/settings/RegionalSettings.h"
#include "core/data/displayformat.h"
#include "core/ui/ColorNumber.h"
#include "core/ui/MessageAnswerer.h"
#include "testsupport/datamodfixture.h"
#include "testsupport/scopedhook.h"

#include <core/appfolder.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using R = RetailRequest;
using S = RetailState;

// The grid window on a site database with a VAT category "A", a retail series
// behind transaction type 1 and two items at 2.50 and 20.00; operator 1 logged in.
class GridWindowTest : public DataModTest
{
protected:
    // The base fixture comes first because the station and items are written to its database. The
    // window is built but not activated here, so a test can still change the login, the device
    // hook or the database before calling Activate.
    void SetUp() override
    {
        DataModTest::SetUp();
        AddRetailStation();
        AddRetailItem(1, QStringLiteral("1001"), 2.5);
        AddRetailItem(2, QStringLiteral("2002"), 20.0);
        driver.SetVatRates({0, 24});
        form = std::make_unique<TRetailGridForm>();
        // The unique_ptr owns the window. With delete-on-close left on, closing it would free the
        // object a second time when the pointer is reset.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // The hook hands out the address of a fixture member, so the window must go before the
        // driver does. Tests that replace the hook with a local driver reset the window themselves
        // for the same reason.
        form->ConnectRetailClient = [this] { return &driver; };
        form->CouponPauseMs = 0;
        form->SetLoginText(QStringLiteral("1"));
    }

    // The window is destroyed while the driver and the database fixture still exist. The site
    // number belongs to shared program state, so it goes back to 0 and does not carry over into
    // the next test.
    void TearDown() override
    {
        form.reset();
        MainState().SiteNumber = 0;
        DataModTest::TearDown();
    }

    // Types keys into the window's queue and feeds them to the engine; paced, each key reaches
    // the window, the engine and the grid before the next, as at a user's pace.
    void type(const QString &keys, bool paced = false)
    {
        // A newline in the text stands for Enter and every other character goes through toLatin1,
        // so key strings have to stay within Latin-1. Unpaced, all the keys are waiting in the
        // queue before the single FeedQueue at the end.
        for (const QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(form.get(), Qt::Key_Return);
            else
                QTest::keyClick(form.get(), c.toLatin1());
            if (paced) {
                form->FeedQueue();
                QCoreApplication::processEvents();
            }
        }
        form->FeedQueue();
    }

    // Names the field under the grid's cursor, or gives an empty string when no field is selected,
    // so a lost selection shows up as a failed comparison and not as a crash.
    QString columnName() const
    {
        const TField *field = form->GridSales()->SelectedField();
        return field ? field->FieldName() : QString();
    }

    // Declared before the window, so even without TearDown the reverse order of member destruction
    // removes the window first.
    TTestPosDM driver;
    std::unique_ptr<TRetailGridForm> form;
    // Collects each message request in the order it was raised. Tests that expect no message loop
    // over this list and report each text as a failure; others check its size and wording.
    QList<MessageRequest> boxes;
    // Answers in place of a user. A question that offers Yes gets Yes or No according to
    // answerYes, and anything else gets OK. The flag is read at the time of the question, so a
    // test may flip it halfway.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request;
        return request.buttons.contains(mrYes) ? int(answerYes ? mrYes : mrNo) : int(mrOk);
    }};
    bool answerYes = true;
    // The exchange installs a player that does nothing while the fixture is being constructed, so
    // the tests make no sound, and keeps the previous player in this member.
    const TTonePlayer silent = std::exchange(RetailTonePlayer(), [](int, int) { });
};

// Creates the window by its registered name, as a menu would, and takes ownership of the raw
// pointer the registry returns. The cast proves the name leads to the right class and not just to
// some widget.
TEST_F(GridWindowTest, TheMenuNameOpensTheGridWindow)
{
    TFormRegistry registry;
    RegisterPosWindowForms(registry);
    std::unique_ptr<QWidget> window(registry.Create(QStringLiteral("TRetailGridForm")));
    ASSERT_TRUE(window);
    EXPECT_TRUE(qobject_cast<TRetailGridForm *>(window.get()));
    EXPECT_EQ(window->size(), QSize(1024, 768)) << "laid out for 1024 x 768";
}

// The header shows the card with its next visit number, in the card mode's
// colour while the card is valid and in black once it has expired.
TEST_F(GridWindowTest, TheHeaderShowsTheCardWithItsNextVisit)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    TCardRec card;
    ClearRecord(card);
    card.CardNo.setText(QStringLiteral("7700123"));
    // 41 visits are on record, so the label must show the coming one: 41 + 1 = 42, padded to five
    // digits as 00042.
    card.Visits = 41;
    card.Category = 3;
    card.CategoryColor = 0xFF0000;
    engine.Receipt.SetCardCustomer(card, TestReceiptKey());
    engine.Request(R::HeaderChanged);
    EXPECT_EQ(form->LabelLoyCode->text(), QStringLiteral("7700123 - 00042"));
    EXPECT_TRUE(form->LabelLoyCode->font().bold());
    EXPECT_EQ(form->LabelLoyCode->palette().color(QPalette::WindowText), ColorFromNumber(0xFF0000));

    // The change is made on the local record, so the card is set on the receipt again and
    // HeaderChanged requested before the labels are read. The category colour stays in the record,
    // which shows that the flag alone turns the text black and not bold.
    card.CategoryOff = 1;
    engine.Receipt.SetCardCustomer(card, TestReceiptKey());
    engine.Request(R::HeaderChanged);
    EXPECT_FALSE(form->LabelLoyCode->font().bold());
    EXPECT_EQ(form->LabelLoyCode->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// One set of inputs to RetailLineStyle with the style expected from it. The quantity and the
// voided quantity are also given as display texts, the form in which the grid's cells hold them.
struct StyleCase
{
    qint32 kind;
    double voided;
    const char *quantity;
    const char *voidText;
    bool fiscal;
    double convert;
    qint64 colour; // -1: the grid's own
    bool bold;
    bool italic;
    bool strike;
};

class GridLineStyle : public ::testing::TestWithParam<StyleCase>
{
};

// A negative expected colour means the style must leave its colour invalid, so that the grid's own
// colour applies. Comparing with a real colour there would hide the difference between no colour
// and a default one.
TEST_P(GridLineStyle, KindsVoidsFiscalAndConvertedLinesHaveTheirStyle)
{
    const StyleCase c = GetParam();
    const TRetailLineStyle style = RetailLineStyle(c.kind, c.voided, QString::fromLatin1(c.quantity),
                                                   QString::fromLatin1(c.voidText), c.fiscal, c.convert);
    if (c.colour < 0)
        EXPECT_FALSE(style.Color.isValid());
    else
        EXPECT_EQ(style.Color, ColorFromNumber(c.colour));
    EXPECT_EQ(style.Bold, c.bold);
    EXPECT_EQ(style.Italic, c.italic);
    EXPECT_EQ(style.StrikeOut, c.strike);
}

// A void of 2 out of "2" is whole and turns colour 255, while 1 out of "2" is partial and keeps
// the colour of kind 2; both are struck out. The last case shows that a converted quantity shares
// colour 255 but is italic and not struck out, so colour alone does not identify a void.
INSTANTIATE_TEST_SUITE_P(
    Lines, GridLineStyle,
    ::testing::Values(StyleCase{0, 0, "1", "", false, 0, -1, false, false, false},
                      // the whole line voided: struck out and red
                      StyleCase{0, 2, "2", "2", false, 0, 255, false, false, true},
                      // partly voided: struck out in its kind's colour
                      StyleCase{2, 1, "2", "1", false, 0, 0xFF0000, false, false, true},
                      StyleCase{6, 0, "1", "", false, 0, 0x8000, true, false, false},
                      StyleCase{7, 0, "1", "", true, 0, 33023, true, false, false},
                      StyleCase{0, 0, "3", "", false, 1, 255, false, true, false}));

// A sold line voided whole: its row holds the voided quantity, which draws it struck out and red.
TEST_F(GridWindowTest, AVoidedLineIsDrawnStruckOutAndRed)
{
    ASSERT_TRUE(form->Activate());
    type(QStringLiteral("1001\n2002\n"));
    // The command puts the engine into voiding, and the code typed next names what to void. Three
    // rows result: row 0 is the sold 1001, row 1 the sold 2002 and row 2 the void itself.
    form->QueueCommand(QStringLiteral("[VOID]"));
    form->FeedQueue();
    type(QStringLiteral("1001\n"));
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    TdxMemData &sales = form->Lines().SalesMDS();
    // At least three and not exactly three, because a row for the line still open may follow the
    // void.
    ASSERT_GE(sales.RecordCount(), 3) << "the void has a row of its own";
    const auto field = [&sales](const char *name) -> const TField & { return sales.FieldByName(QLatin1String(name)); };
    // Equal display texts are how the row says that its whole quantity was voided. The style below
    // is worked out from the same cells, so this step also covers the data behind the drawing.
    EXPECT_EQ(sales.DisplayTextAt(0, field("VOIDQUANT")), sales.DisplayTextAt(0, field("IS_QUANT")));
    const TRetailLineStyle voided =
        RetailLineStyle(sales.ValueAt(0, field("IS_KIND")).toInt(), sales.ValueAt(0, field("VOIDQUANT")).toDouble(),
                        sales.DisplayTextAt(0, field("IS_QUANT")), sales.DisplayTextAt(0, field("VOIDQUANT")),
                        sales.ValueAt(0, field("IS_FISCAL")).toBool(), sales.ValueAt(0, field("CONVQUANT")).toDouble());
    EXPECT_TRUE(voided.StrikeOut);
    EXPECT_EQ(voided.Color, ColorFromNumber(255));
    // The void line carries kind 1 and its own description, while the line it cancels stays in the
    // list with its voided quantity filled in.
    EXPECT_EQ(sales.ValueAt(2, field("IS_KIND")).toInt(), 1) << "the void line";
    EXPECT_EQ(sales.DisplayTextAt(2, field("IK_DESC")), QStringLiteral("Ακύρωση"));
    EXPECT_FALSE(sales.ValueAt(1, field("VOIDQUANT")).toDouble() > 0) << "the other line is untouched";
}

// Enter after a code ends the line while every column right of the barcode is
// read-only; once the quantity column takes input, Enter moves there instead
// and the line waits for it.
TEST_F(GridWindowTest, EnterAfterACodeEndsTheLineOrMovesToTheNextEditableColumn)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    // With the quantity still read-only there is no column to move to, so Enter commits the line
    // and the cursor returns to the barcode column in input mode 1.
    type(QStringLiteral("1001\n"));
    ASSERT_EQ(engine.State(), S::Sales);
    ASSERT_FALSE(engine.Receipt.Lines().empty());
    EXPECT_TRUE(engine.Receipt.Lines().front().rec.Committed) << "the line ended";
    EXPECT_EQ(columnName(), QStringLiteral("IT_BARCODE"));
    EXPECT_EQ(engine.CurrentInputMode(), 1);

    TdxMemData &sales = form->Lines().SalesMDS();
    sales.FieldByName(QStringLiteral("IS_QUANT")).SetReadOnly(false);
    // Counts the finished lines, leaving out a last line that is still open. With 1001 committed
    // and an empty line open behind it the size is 2 and the count 1; without the open line it is
    // 1 as well. Either way, typing 2002 must give exactly one more than this.
    const std::size_t committed = engine.Receipt.Lines().size() - (engine.Receipt.Lines().back().rec.Committed ? 0 : 1);
    type(QStringLiteral("2002\n"));
    ASSERT_EQ(engine.Receipt.Lines().size(), committed + 1) << "the line stays open";
    EXPECT_FALSE(engine.Receipt.Lines().back().rec.Committed);
    EXPECT_EQ(engine.Receipt.Lines().back().rec.Code.text(), QStringLiteral("2002"));
    EXPECT_EQ(columnName(), QStringLiteral("IS_QUANT")) << "the description is read-only and skipped";
    // The input mode has to follow the cursor: 1 went with the barcode column and 3 goes with the
    // quantity column. If they drifted apart, typed digits would be taken for the wrong field.
    EXPECT_EQ(engine.CurrentInputMode(), 3);
}

// The arrows skip read-only columns; right on the last editable column stays.
TEST_F(GridWindowTest, ArrowRightOnTheLastEditableColumnDoesNotMove)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("1001\n"));
    // Making the quantity writable leaves two editable columns, the barcode and the quantity, so
    // one step right and one step left reach both edges.
    form->Lines().SalesMDS().FieldByName(QStringLiteral("IS_QUANT")).SetReadOnly(false);
    ASSERT_TRUE(form->FocusColumn(QStringLiteral("IT_BARCODE")));
    engine.Request(R::Right);
    EXPECT_EQ(columnName(), QStringLiteral("IS_QUANT"));
    engine.Request(R::Right);
    EXPECT_EQ(columnName(), QStringLiteral("IS_QUANT")) << "nothing editable further right";
    engine.Request(R::Left);
    EXPECT_EQ(columnName(), QStringLiteral("IT_BARCODE"));
    engine.Request(R::Left);
    EXPECT_EQ(columnName(), QStringLiteral("IT_BARCODE")) << "nor further left";
}

// One call of NextEditableColumn with its expected result. The list says for each column whether
// it takes input, and the last two fields are the column to land on and whether the move goes on
// to the next row.
struct StepCase
{
    QList<bool> editable;
    int from;
    bool right;
    bool wrap;
    bool realLine;
    int to;
    bool nextRow;
};

class GridColumnStep : public ::testing::TestWithParam<StepCase>
{
};

// nextRow is an output argument. It starts as false, so the cases expecting false also hold if the
// function leaves it alone when no row change is due.
TEST_P(GridColumnStep, MovesOverReadOnlyColumnsAndTurnsOrWrapsAtTheEdge)
{
    const StepCase c = GetParam();
    bool nextRow = false;
    EXPECT_EQ(NextEditableColumn(c.editable, c.from, c.right, c.wrap, c.realLine, nextRow), c.to);
    EXPECT_EQ(nextRow, c.nextRow);
}

// In the five-column cases columns 1 and 3 are editable. Right from 1 skips 2 and lands on 3;
// right from 3 stays there without wrapping, and with wrapping returns to 1. The row advances on
// that wrap for a real line and not otherwise. Left from 1 wraps to 3 on the same row. With
// nothing editable the cursor stays where it was and the row does not change, even with wrapping
// on.
INSTANTIATE_TEST_SUITE_P(
    Columns, GridColumnStep,
    ::testing::Values(StepCase{{false, true, false, true, false}, 1, true, false, false, 3, false},
                      StepCase{{false, true, false, true, false}, 3, true, false, false, 3, false},
                      StepCase{{false, true, false, true, false}, 3, true, true, true, 1, true},
                      StepCase{{false, true, false, true, false}, 3, true, true, false, 1, false},
                      StepCase{{false, true, false, true, false}, 1, false, true, false, 3, false},
                      StepCase{{false, false, false}, 1, true, true, true, 1, false}));

// The second 10 percent is taken from the reduced value: 20.00 becomes 18.00, then 16.20. The
// reported discount is measured against the unit price, (20.00 - 16.20) / 20.00 = 19 percent, and
// not 10 + 10 = 20. A unit price of zero gives 0 percent, since there is nothing to divide by.
// Halves round to the even neighbour, so 2.5 goes to 2 and 3.5 to 4.
TEST(GridMaterialDiscount, ASecondDiscountIsTheWholeDiscountAgainstTheUnitPrice)
{
    const TMaterialDiscount first = ApplyMaterialDiscount(10, 20.0, 20.0, 0);
    EXPECT_DOUBLE_EQ(first.Value, 18.0);
    EXPECT_DOUBLE_EQ(first.Discount, 10.0);
    const TMaterialDiscount second = ApplyMaterialDiscount(10, first.Value, 20.0, first.Discount);
    EXPECT_DOUBLE_EQ(second.Value, 16.2);
    EXPECT_DOUBLE_EQ(second.Discount, 19.0);
    EXPECT_DOUBLE_EQ(ApplyMaterialDiscount(10, 18.0, 0.0, 10).Discount, 0.0) << "no price, no percent";
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}

// A discount of a line is spread over that line's materials; a receipt discount
// over every material, after the question when the station asks it.
TEST_F(GridWindowTest, ADiscountIsSpreadOverTheMaterialsOfItsLine)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("2002\n1001\n"));
    ASSERT_GE(engine.Receipt.Lines().size(), 2u);
    engine.Request(R::MaterialLine, QStringLiteral("0"));
    engine.Request(R::MaterialLine, QStringLiteral("1"));
    TdxMemData &materials = form->SalesMDS3();
    ASSERT_EQ(materials.RecordCount(), 2);
    // Locate moves the table's current record, and the two values are then read from that record.
    // Whatever is read directly from the table afterwards therefore belongs to the row asked for
    // last.
    const auto row = [&materials](int srec) {
        EXPECT_TRUE(materials.Locate(QStringLiteral("srec"), srec));
        return std::pair{materials.FieldByName(QStringLiteral("IS_VALUE")).AsFloat(),
                         materials.FieldByName(QStringLiteral("discount")).AsFloat()};
    };
    EXPECT_EQ(form->SplitDiscountOverMaterials(0, -10), 1);
    EXPECT_EQ(row(0), (std::pair{18.0, 10.0}));
    EXPECT_EQ(row(1), (std::pair{2.5, 0.0})) << "the other line's materials keep their value";
    EXPECT_TRUE(materials.FieldByName(QStringLiteral("discOK")).IsNull());
    EXPECT_EQ(form->SplitDiscountOverMaterials(0, 10), 1);
    // The second discount builds on the first: 18.00 less 10 percent is 16.20, which is 19 percent
    // off the original 20.00.
    EXPECT_EQ(row(0), (std::pair{16.2, 19.0}));

    engine.Lines.SetupLineSettings().AskSplitDiscount = true;
    answerYes = false;
    // A line index of -1 means the whole receipt, which is the case that asks first. The answer No
    // gives a count of 0 and leaves the values alone.
    EXPECT_EQ(form->SplitDiscountOverMaterials(-1, 10), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().text, QStringLiteral("Να γίνει επιμερισμός της έκπτωσης στα υλικά; "));
    EXPECT_EQ(row(1), (std::pair{2.5, 0.0})) << "No changes nothing";

    engine.Request(R::DeleteMaterials, QStringLiteral("0"));
    EXPECT_EQ(materials.RecordCount(), 1);
    EXPECT_EQ(row(1).first, 2.5) << "the materials of other lines stay";
}

// A line that may not go on this receipt waits for the next one: it is listed
// under the receipt with its total, and the next receipt starts with it.
TEST_F(GridWindowTest, AWaitingLineStartsTheNextReceipt)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("2002\n1001\n"));
    ASSERT_EQ(engine.Request(R::WaitingLine, QStringLiteral("0")), 1);
    EXPECT_TRUE(form->WaitingDocument());
    EXPECT_EQ(form->SalesMDS2().RecordCount(), 1);
    EXPECT_DOUBLE_EQ(form->WaitingTotal(), 20.0);
    EXPECT_TRUE(form->PanelTransaction->isVisibleTo(form.get()));
    EXPECT_TRUE(form->LabelTotal1->isVisibleTo(form.get()));
    // The points in the literal are all decimal marks, so replacing each of them gives the text as
    // the program's own settings would write it.
    EXPECT_EQ(form->LabelTotal1->text(),
              QStringLiteral("22.50 + 20.00 = 42.50€").replace(u'.', ProgramFormatSettings().decimalSeparator));

    // Pays exactly the 22.50 of the running receipt, without the waiting 20.00. The amount is
    // typed with the regional decimal separator, as a user would key it.
    form->QueueCommand(QStringLiteral("[SUBTOTAL]22") + RegionalDecimalSeparator() + QStringLiteral("50[CASH]"));
    form->FeedQueue();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_NE(engine.State(), S::Sales);
    // Entering the free state is what starts the next receipt. At that point the waiting line
    // moves over, the waiting list empties and its panel disappears.
    engine.SetState(S::Free);
    EXPECT_FALSE(form->WaitingDocument());
    EXPECT_TRUE(form->SalesMDS2().IsEmpty());
    EXPECT_FALSE(form->PanelTransaction->isVisibleTo(form.get()));
    // Searches the whole receipt, because the position of the carried line is not the point and an
    // open line may stand beside it. It must arrive committed, with its quantity of 1.
    bool found = false;
    for (const auto &line : engine.Receipt.Lines())
        found = found || (line.rec.Code.text() == u"2002" && line.rec.Committed && line.rec.Quantity == 1.0);
    EXPECT_TRUE(found) << "the waiting line is a line of the new receipt";
    EXPECT_TRUE(form->LabelTotal1->isVisibleTo(form.get()));
}

// The line lists follow the engine: a code typed into the open row reaches the
// engine's line, dropping that row drops the line, a committed row refuses an
// edit, and a refill after recovery numbers the rows as the engine's lines.
TEST_F(GridWindowTest, TheLineListsMirrorTheEngineAndRefuseOtherEdits)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("1001\n2002\n"));
    TdxMemData &sales = form->Lines().SalesMDS();
    // The row of the open line exists only as a pending insert, which is why Cancel further down
    // can remove it and take the engine's line along.
    ASSERT_EQ(sales.State(), dsInsert) << "the open line's row";
    sales.FieldByName(QStringLiteral("IT_BARCODE")).SetValue(QStringLiteral("1002"));
    EXPECT_EQ(engine.Receipt.Lines().back().rec.Code.text(), QStringLiteral("1002"));
    EXPECT_FALSE(engine.Receipt.Lines().back().rec.Committed);
    sales.Cancel();
    ASSERT_EQ(engine.Receipt.Lines().size(), 2u);
    EXPECT_TRUE(engine.Receipt.Lines().back().rec.Committed) << "the open line went with its row";

    sales.First();
    // The first row belongs to a committed line, so the edit is refused with EAbort. The table
    // must be back in browse state with the old code, or the next write would land in a
    // half-opened edit.
    EXPECT_THROW(sales.Edit(), EAbort);
    EXPECT_EQ(sales.State(), dsBrowse);
    EXPECT_EQ(sales.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("1001"));

    form->Lines().Refill();
    ASSERT_EQ(sales.RecordCount(), 2);
    sales.Last();
    // Row numbers count from 1 while the engine's line list counts from 0, so the second line has
    // number 2. The rebuilt list has no row for an open line: two committed lines, two records.
    EXPECT_EQ(sales.FieldByName(QStringLiteral("aa")).AsInteger(), 2);
    EXPECT_EQ(sales.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("2002"));
    EXPECT_EQ(sales.FieldByName(QStringLiteral("IK_DESC")).AsString(), QStringLiteral("Λιανική"));
    // The refused edit left through an exception, so this makes sure the engine's callback marker
    // was cleared on that way out as well. If it stayed set, the engine would still count itself
    // as inside a callback.
    EXPECT_FALSE(engine.InsideCallback());
}

// While nobody is logged in the window shows the engine's two display lines and no grid.
TEST_F(GridWindowTest, LoggedOutTheWindowShowsTheDisplayLines)
{
    // The login is cleared before Activate, so the engine comes up closed and not free. The window
    // is shown because isVisible is false for the children of a hidden window.
    form->SetLoginText(QString());
    form->show();
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(form->Engine().State(), S::Closed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->PanelLogout->isVisible());
    EXPECT_FALSE(form->PanelSales->isVisible());
    EXPECT_FALSE(form->PanelHeader->isVisible());
    EXPECT_EQ(form->DisplayLL1->text(), form->DisplayLine(1));
    EXPECT_FALSE(form->DisplayLL1->text().isEmpty());
    form->grab().save(ProgramFolder() + QStringLiteral("/pos_grid_logout.png"));
}

// Typing as a cashier does, with the window's events processed after each key:
// the typed code shows in the open row's code cell and Enter sells it.
TEST_F(GridWindowTest, KeysTypedIntoTheShownWindowSellTheCode)
{
    form->show();
    ASSERT_TRUE(form->Activate());
    // focusWidget returns something only while one of the application's windows is active, and the
    // test reads the cell editor through it.
    QApplication::setActiveWindow(form.get());
    T_Retail &engine = form->Engine();
    for (const char key : {'2', '0', '0', '2'}) {
        QTest::keyClick(form->GridSales(), key);
        form->FeedQueue();
        QCoreApplication::processEvents();
    }
    // The code must be in two places at once, the engine's typed keys and the cell editor. Enter
    // then has to sell it once, although both hold it.
    EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QStringLiteral("2002"));
    const auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the code is typed into the open row's cell";
    EXPECT_EQ(editor->text(), QStringLiteral("2002"));
    QTest::keyClick(form->GridSales(), Qt::Key_Return);
    form->FeedQueue();
    QCoreApplication::processEvents();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_FALSE(engine.Receipt.Lines().empty());
    EXPECT_EQ(engine.Receipt.Lines().front().rec.Code.text(), QStringLiteral("2002"));
    EXPECT_TRUE(engine.Receipt.Lines().front().rec.Committed);
    TdxMemData &sales = form->Lines().SalesMDS();
    // No leftover row may remain from the editor: the table has as many rows as the engine has
    // lines, the open one included.
    EXPECT_EQ(sales.RecordCount(), int(engine.Receipt.Lines().size()));
    EXPECT_EQ(columnName(), QStringLiteral("IT_BARCODE"));
}

// A scanner types the whole code and its ENTER as keys, all of them before the
// keyboard timer runs or with gaps that let it run between them: the first scan
// after the window opens keeps every digit. The parameter is the gap in ms.
class GridScan : public GridWindowTest, public ::testing::WithParamInterface<int>
{
};

// Does not call FeedQueue itself, so the window's own keyboard timer has to empty the queue. That
// makes the test cover keys arriving before, between and after timer runs while the focus moves
// into the cell editor.
TEST_P(GridScan, TheFirstScanAfterOpeningKeepsTheWholeCode)
{
    const QString code = QStringLiteral("5201234567894");
    AddRetailItem(3, code, 1.8);
    // Opened as the menu opens it: shown, then activated from the event loop.
    form->show();
    QApplication::setActiveWindow(form.get());
    // Activation comes from an event posted while the window is shown, so events are processed
    // until it has happened. The limit of 20 rounds makes a missing activation a failed test and
    // not an endless loop.
    for (int i = 0; i < 20 && !form->Activated(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form->Activated());
    T_Retail &engine = form->Engine();
    const auto press = [this](int key) {
        // Looks up the focus again for each key, as a real keyboard would deliver it. The first
        // digit may open a cell editor, and the following ones must then go there and not to the
        // window.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        // The cast from character to key works because Qt's codes for the digit keys equal the
        // character codes of the digits.
        QTest::keyClick(target, Qt::Key(key));
        if (GetParam() > 0)
            QTest::qWait(GetParam());
    };
    for (const QChar c : code)
        press(c.unicode());
    press(Qt::Key_Return);
    const auto committed = [&engine] {
        return std::any_of(engine.Receipt.Lines().begin(), engine.Receipt.Lines().end(),
                           [](const auto &line) { return line.rec.Committed != 0; });
    };
    // Waits up to 50 times 20 ms, about one second, for the timer to process the scan, and stops
    // as soon as a line is committed.
    for (int i = 0; i < 50 && !committed(); ++i)
        QTest::qWait(20);
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_TRUE(committed());
    EXPECT_EQ(engine.Receipt.Lines().front().rec.Code.text(), code);
    EXPECT_EQ(ShownLineCodes(*form), QStringList{code});
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Gaps, GridScan, ::testing::Values(0, 70));

// The production document a stored receipt with materials makes, as the
// production subsystem would be driven.
class FakeProductionDocument final : public TProductionDocument
{
public:
    // Keeps a reference to the caller's list, which must outlive the document. The list therefore
    // remains readable after the document has been destroyed.
    explicit FakeProductionDocument(QStringList &log) : m_log(log) {}
    void Prepare() override { m_log << QStringLiteral("prepare"); }
    void SetHeader(const TProductionHeader &) override { m_log << QStringLiteral("header"); }
    void AppendLine(const TProductionLine &line) override { m_log << line.Barcode; }
    double DocumentValue() override { return 0.0; }
    void SetComment(const QString &comment) override { m_log << comment; }
    bool Save() override
    {
        // Saving is logged before reporting success, so the log shows both that it happened and
        // where it came in the order of calls.
        m_log << QStringLiteral("save");
        return true;
    }

private:
    QStringList &m_log;
};

// With automatic production on, a stored receipt whose lines left materials
// makes the production document, naming the receipt; without materials none.
TEST_F(GridWindowTest, AStoredReceiptWithMaterialsMakesTheProductionDocument)
{
    Exec(QStringLiteral("UPDATE POSSETUP SET PS_AUTOCREATEPRODUCTDOC = 'T'"));
    QStringList log;
    QString statusWhileMade;
    // The hook replaces the factory for the length of this test. The replacement also copies the
    // text of status panel 8 at the moment of creation, because the panel is empty again by the
    // time the receipt is finished.
    const TScopedHook production(ProductionDocumentFactory(), [&]() -> std::unique_ptr<TProductionDocument> {
        statusWhileMade = form->StatusPanel(8);
        return std::make_unique<FakeProductionDocument>(log);
    });
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    const QString comma = QString(RegionalDecimalSeparator());
    type(QStringLiteral("1001\n"));
    // The first receipt has no materials and is paid exactly, 2.50, so it is stored and the log
    // must stay empty. The second differs by its one material and must fill the log.
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2") + comma + QStringLiteral("50[CASH]"));
    form->FeedQueue();
    EXPECT_TRUE(log.isEmpty()) << "no materials, no production document";

    engine.SetState(S::Free);
    type(QStringLiteral("2002\n"));
    engine.Request(R::MaterialLine, QStringLiteral("0"));
    ASSERT_EQ(form->SalesMDS3().RecordCount(), 1);
    form->QueueCommand(QStringLiteral("[SUBTOTAL]20") + comma + QStringLiteral("00[CASH]"));
    form->FeedQueue();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    // The calls must begin with prepare and end with save. In between exactly one entry carries
    // the automatic production comment with the receipt's name; the remaining entries are not
    // counted.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.first(), QStringLiteral("prepare"));
    EXPECT_EQ(log.filter(QStringLiteral("Αυτ.παραγωγή (ΑΛΠ")).size(), 1) << log.join(u'|').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("save"));
    EXPECT_EQ(statusWhileMade, QStringLiteral("Δημιουργία Δ.Παραγωγής"));
    EXPECT_TRUE(form->StatusPanel(8).isEmpty());
}

// FUNCTION without a number lists the functions the situation allows (mode
// above 0, status text naming it) and answers the chosen one's number.
TEST_F(GridWindowTest, TheFunctionListOffersWhatTheSituationAllows)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    // Builds one row of the function table: its code, whether it is switched on (a mode above 0)
    // and the status text that lists the states in which it may run.
    const auto right = [](const char *code, qint32 mode, const char *status) {
        TRetailRight row;
        row.FnCode = QString::fromLatin1(code);
        row.Description = QStringLiteral("Λειτουργία ") + row.FnCode;
        row.FnMode = mode;
        row.FnStatus = QString::fromLatin1(status);
        return row;
    };
    // The till is free, so the status text must contain 0. Code 10 ("0") and code 50 ("01") pass;
    // 20 would match but has mode 0, and the texts "3" and "12" of 30 and 40 do not name the
    // state.
    engine.SetupSettings().Rights = {right("10", 1, "0"), right("20", 0, "0"), right("30", 1, "3"), right("40", 1, "12"),
                     right("50", 1, "01")};
    QStringList offered;
    // The function request opens a modal list and does not return until it closes. The timer is
    // started beforehand and fires inside the list's own event loop, where it reads the rows and
    // then sends Down and Enter through the same engine.
    QTimer::singleShot(0, [&] {
        if (auto *list = qobject_cast<TRetailFunction *>(QApplication::activeModalWidget())) {
            for (int row = 0; row < list->Grid()->rowCount(); ++row)
                offered << list->Grid()->item(row, 1)->text();
        }
        engine.Request(R::Down);
        engine.Request(R::Enter);
    });
    // The answer is the position in the full table, counted from 1, and not the position in the
    // shown list: code 50 is second on screen but fifth in Rights.
    EXPECT_EQ(engine.Request(R::Function), 5) << "the second row offered is the fifth function";
    EXPECT_EQ(offered, (QStringList{QStringLiteral("10"), QStringLiteral("50")}));
    // Cancelling must give -1, which cannot be mistaken for a position because those start at 1.
    QTimer::singleShot(0, [&] { engine.Request(R::Cancel); });
    EXPECT_EQ(engine.Request(R::Function), -1);
}

// F12 with a receipt open lists the receipt's own functions from the station's function
// table, not the free till's; a free till's function typed by its code says why it cannot run.
TEST_F(GridWindowTest, F12WithAReceiptOpenListsTheReceiptsFunctions)
{
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("1001\n"));
    ASSERT_EQ(engine.State(), S::Sales);
    QStringList offered;
    // F12 opens the list modally during FeedQueue, so the rows have to be collected from a timer.
    // The reject at the end closes the list; without it FeedQueue would not return.
    QTimer::singleShot(0, [&] {
        if (auto *list = qobject_cast<TRetailFunction *>(QApplication::activeModalWidget())) {
            for (int row = 0; row < list->Grid()->rowCount(); ++row)
                offered << list->Grid()->item(row, 1)->text();
            list->grab().save(ProgramFolder() + QStringLiteral("/grid_functions_receipt.png"));
            list->reject();
        }
    });
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    QCoreApplication::processEvents();
    for (const char *own : {"005", "006", "012", "013"})
        EXPECT_TRUE(offered.contains(QLatin1String(own))) << own << " in " << offered.join(u' ').toStdString();
    for (const char *freeTill : {"007", "008", "041"})
        EXPECT_FALSE(offered.contains(QLatin1String(freeTill))) << freeTill << " in " << offered.join(u' ').toStdString();
    // Drops what was recorded so far, so that the one box expected below can only come from the
    // refused function.
    boxes.clear();
    type(QStringLiteral("008"), true);
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1);
    // Compares the end of the text, which leaves room for a lead-in before the reason.
    EXPECT_TRUE(boxes.front().text.endsWith(
        QStringLiteral("Η εργασία «Z-Report» (008) δεν εκτελείται τώρα: υπάρχει ανοικτή απόδειξη.")))
        << boxes.front().text.toStdString();
    // The refused code 008 must not stay behind as a typed code: the sold item is still the one
    // line shown.
    EXPECT_EQ(ShownLineCodes(*form), QStringList{QStringLiteral("1001")});
}

// On the station without a fiscal device, a report's code typed in the free till and F12
// (007, the X report): no row of the sales grid stands behind the report window or stays
// after it, and the next code sells as typed.
TEST_F(GridWindowTest, AFunctionsCodeLeavesNoRowBehindTheReportWindow)
{
    TNonePosDM demo;
    demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
    demo.SetDepartments(ReadDatabaseDepartments(DataMod->IBTransaction));
    // Replaces the fixture's driver before Activate, so the window connects to the device-less
    // one. Its VAT rates and departments come from the database, since there is no device to
    // supply them.
    form->ConnectRetailClient = [&demo] { return &demo; };
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    QStringList reports;
    // Starts at -1, a count no table can have, so the check for 0 fails if no report window ever
    // appeared.
    int rowsBehind = -1;
    QTimer close;
    close.setInterval(10);
    // Repeats every 10 ms and not just once, because the paced typing processes events and a
    // single shot could fire before the report window exists. Each run that finds a modal window
    // notes its title, counts the rows behind it and closes it, which lets FeedQueue return.
    QObject::connect(&close, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            reports << modal->windowTitle();
            rowsBehind = form->Lines().SalesMDS().RecordCount();
            form->grab().save(ProgramFolder() + QStringLiteral("/grid_behind_report.png"));
            modal->close();
        }
    });
    close.start();
    type(QStringLiteral("007"), true);
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    QCoreApplication::processEvents();
    close.stop();
    // Exactly one title is expected, so a report opened twice fails here as well as one that did
    // not open.
    EXPECT_EQ(reports, QStringList{QStringLiteral("X-Report")});
    EXPECT_EQ(rowsBehind, 0) << "a row stands behind the report window";
    EXPECT_EQ(form->Lines().SalesMDS().RecordCount(), 0) << "a row stays after the report";
    // Selling an item afterwards shows that 007 was used up: if its digits were still pending, the
    // line's code would not be a plain 1001.
    type(QStringLiteral("1001\n"));
    EXPECT_EQ(ShownLineCodes(*form), QStringList{QStringLiteral("1001")});
    form.reset(); // before the driver it holds
}

// A function's code typed at the payment grid and F12 (009, the subtotal) is the function's,
// not an amount: no payment of 9 and no "9,00" in the grid's Είσπραξη cell.
TEST_F(GridWindowTest, AFunctionsCodeTypedAtThePaymentGridIsNoAmount)
{
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("1001\n"));
    form->QueueCommand(QStringLiteral("[SUBTOTAL]"));
    form->FeedQueue();
    QCoreApplication::processEvents();
    ASSERT_EQ(engine.State(), S::Subtotal);
    for (const char key : {'0', '0', '9'}) {
        // At the subtotal the focus is in the payment grid, so the keys go to the focused widget,
        // where they could be taken for an amount. F12 then has to claim them as code 009.
        QTest::keyClick(QApplication::focusWidget(), key);
        form->FeedQueue();
        QCoreApplication::processEvents();
    }
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    QCoreApplication::processEvents();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    TdxMemData &payments = form->Lines().PaymentsMDS();
    const TField &typed = payments.FieldByName(QStringLiteral("PT_CURRVALUE"));
    // Checks every payment row and not just the current one, since a stray amount could have been
    // left in another row.
    for (int row = 0; row < payments.RecordCount(); ++row)
        EXPECT_EQ(payments.ValueAt(row, typed).toDouble(), 0.0) << "row " << row;
    const auto *editor = qobject_cast<const QLineEdit *>(QApplication::focusWidget());
    // The editor may be null here. Its text in the message is read only when the expectation
    // fails, and that requires an editor with text in it.
    EXPECT_TRUE(!editor || editor->text().isEmpty()) << editor->text().toStdString();
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
}

// The status bar at 1024 x 768 shows the device's model name whole, also the no-device
// driver's long one.
TEST_F(GridWindowTest, TheStatusBarShowsTheDevicesNameWhole)
{
    TNonePosDM demo;
    demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
    form->ConnectRetailClient = [&demo] { return &demo; };
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QCoreApplication::processEvents();
    const QString model = QStringLiteral("** Χωρίς σύνδεση / DEMO **");
    const QLabel *panel = nullptr;
    // The same model text could appear in another label of the window, so only a label placed
    // directly in a status bar counts.
    for (const QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == model && qobject_cast<QStatusBar *>(label->parentWidget()))
            panel = label;
    ASSERT_NE(panel, nullptr);
    // The panel must be at least as wide as the text measured in its own font; any narrower and
    // the name would be cut off.
    EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(model)) << panel->width();
    form->grab().save(ProgramFolder() + QStringLiteral("/grid_statusbar_demo.png"));
    form.reset(); // before the driver it holds
}

// The amount typed into the shown payment grid pays the receipt, with a comma or a point.
class GridPaymentTyping : public GridWindowTest, public ::testing::WithParamInterface<char>
{
};

// Types the amount key by key into the focused cell, with events processed in between, and sends
// the cash command separately. This way the amount has to come from the grid's cell and not from a
// queued command text.
TEST_P(GridPaymentTyping, AnAmountTypedIntoThePaymentGridPays)
{
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    T_Retail &engine = form->Engine();
    type(QStringLiteral("1001\n2002\n"));
    QCoreApplication::processEvents();
    form->QueueCommand(QStringLiteral("[SUBTOTAL]"));
    form->FeedQueue();
    QCoreApplication::processEvents();
    ASSERT_EQ(engine.State(), S::Subtotal);
    // The two items cost 2.50 + 20.00 = 22.50. The amount is typed as 22.5 with either mark, so
    // one decimal digit has to be enough to pay in full and reach the Change state.
    for (const char key : {'2', '2', GetParam(), '5'}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        form->FeedQueue();
        QCoreApplication::processEvents();
    }
    form->QueueCommand(QStringLiteral("[CASH]"));
    form->FeedQueue();
    QCoreApplication::processEvents();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(engine.State(), S::Change);
    TdxMemData &payments = form->Lines().PaymentsMDS();
    ASSERT_GE(payments.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(payments.ValueAt(0, payments.FieldByName(QStringLiteral("PT_VALUE"))).toDouble(), 22.5);
    // The panel beside the payment grid writes its amounts with the grid's decimal mark.
    const QString shownInGrid = payments.DisplayTextAt(0, payments.FieldByName(QStringLiteral("PT_VALUE")));
    const QChar mark = ProgramFormatSettings().decimalSeparator;
    EXPECT_EQ(shownInGrid, QStringLiteral("22") + mark + QStringLiteral("50"));
    EXPECT_EQ(form->LabelPayTotal->text(), shownInGrid);
    // The receipt total is shown with a minus sign opposite the payment, so 22.50 paid against
    // -22.50 leaves the refund at 0.00.
    EXPECT_EQ(form->LabelReceiptTotal->text(), QStringLiteral("-") + shownInGrid);
    EXPECT_EQ(form->LabelMoneyRefund->text(), QStringLiteral("0") + mark + QStringLiteral("00"));
    EXPECT_EQ(form->LabelTotal->text(), shownInGrid) << "the amount due of the header too";
}

INSTANTIATE_TEST_SUITE_P(Separators, GridPaymentTyping, ::testing::Values(',', '.'));

// The price check lives while the engine checks prices and shows the item found.
TEST_F(GridWindowTest, ThePriceCheckWindowLivesWhileTheEngineChecksPrices)
{
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    TItemRec item;
    item.Barcode = QStringLiteral("2002");
    item.Description = QStringLiteral("ΕΙΔΟΣ 2002");
    item.Price = 20.0;
    // ShowItemPrice returns 0 while no price check window exists to take the item and 1 once one
    // has shown it. The last call of the test returns to 0 after the window is gone.
    EXPECT_EQ(engine.Host().ShowItemPrice(QStringLiteral("2002"), 0, item), 0) << "nothing shows it outside the check";
    // Entering the state creates the window as a child of the form, which is how the test finds
    // it. Push and pop are used so that the engine returns to its earlier state afterwards.
    engine.PushState(S::VerifyPrice);
    auto *check = form->findChild<TRetailVerifyPriceForm *>();
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isVisible());
    EXPECT_EQ(engine.Host().ShowItemPrice(QStringLiteral("2002"), 0, item), 1);
    EXPECT_EQ(check->EditBarCode->text(), QStringLiteral("2002"));
    EXPECT_EQ(check->EditDesc->text(), QStringLiteral("ΕΙΔΟΣ 2002"));
    engine.PopState();
    // The window is removed by deferred deletion, which waits for an event of its own. Sending
    // those events explicitly makes it happen now; otherwise findChild could still return the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->findChild<TRetailVerifyPriceForm *>());
    EXPECT_EQ(engine.Host().ShowItemPrice(QStringLiteral("2002"), 0, item), 0);
}

// The window as the cashier sees it, at its design size and at a small one.
TEST_F(GridWindowTest, TheWindowIsUsableLargeAndSmall)
{
    form->show();
    ASSERT_TRUE(form->Activate());
    type(QStringLiteral("1001\n2002\n"));
    EXPECT_FALSE(form->PanelLogout->isVisible());
    EXPECT_TRUE(form->GridSales()->isVisible());
    form->resize(1024, 768);
    QCoreApplication::processEvents();
    // A minimum width above 1024 would keep the window from shrinking to the design size, and the
    // resize just before would not take effect.
    EXPECT_LE(form->minimumSizeHint().width(), 1024) << "the status bar no longer holds the window wider";
    EXPECT_EQ(form->width(), 1024);
    const auto *bar = form->findChild<QStatusBar *>();
    ASSERT_NE(bar, nullptr);
    // Each panel must be wider than 20 pixels and lie wholly inside the bar, so none is squeezed
    // to nothing or pushed off the edge.
    for (const QLabel *panel : bar->findChildren<QLabel *>()) {
        EXPECT_GT(panel->width(), 20) << panel->text().toStdString();
        EXPECT_TRUE(bar->rect().contains(panel->geometry())) << panel->text().toStdString() << " outside the bar";
    }
    form->grab().save(ProgramFolder() + QStringLiteral("/pos_grid_1024.png"));
    form->resize(640, 480);
    QCoreApplication::processEvents();
    // At 640 x 480 the grid must keep the height of at least three default rows and not be
    // squeezed to fit the window.
    EXPECT_GE(form->GridSales()->height(), form->GridSales()->verticalHeader()->defaultSectionSize() * 3)
        << "the grid keeps its rows; the window scrolls";
    form->grab().save(ProgramFolder() + QStringLiteral("/pos_grid_640.png"));
    // A card with 120 points before this receipt: the payment panel shows them.
    TCardRec card;
    ClearRecord(card);
    card.CardNo.setText(QStringLiteral("7700123"));
    card.Points = 120;
    // The card is set before the subtotal is queued, so the payment panel already has a customer
    // with points when it opens.
    form->Engine().Receipt.SetCardCustomer(card, TestReceiptKey());
    form->QueueCommand(QStringLiteral("[SUBTOTAL]"));
    form->FeedQueue();
    form->resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->PanelPayment->isVisible());
    EXPECT_TRUE(form->LoyaltyPanel->isVisible());
    // Checks only the start of the label, since more text may follow the 120 points the card
    // brought along.
    EXPECT_TRUE(form->LabelCardPoints->text().startsWith(QStringLiteral("120")));
    form->grab().save(ProgramFolder() + QStringLiteral("/pos_grid_payment.png"));
}

} // namespace
