/*
 * Tests the window that turns the sales of composed items within a date range into production
 * documents. A case inserts recipes and sales, opens the window and presses OK; the window gets
 * its documents from a global factory, which here hands out fakes that write what they are asked
 * to do into a shared list. The cases then compare that list with the sales: components leave as
 * negative lines, the item enters as a positive one, and its value balances the components. Faults
 * are set before OK is pressed, to see which failures skip a line, a document or the whole run.
 */
#include "itemform_fixture.h"

#include <items/forms/ProductMass.h>
#include <items/forms/ProductionDocumentDriver.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/dataseterror.h>
#include <core/settings/MainState.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// What the window did to one production document.
struct RecordedLine
{
    QString barcode;
    double quantity = 0;
    // Empty when the window passed no value, which is expected for component lines; the item's own
    // line carries one.
    std::optional<double> lineValue;
};

// One entry per document constructed, also when its preparation or its save fails.
struct RecordedDocument
{
    bool prepared = false;
    QString comment;
    QList<RecordedLine> lines;
    bool saved = false;
    // DOC_VALUE as it was read, when it was.
    std::optional<double> valueRead;
};

// Failures the fake documents are told to produce.
struct DocumentFaults
{
    // Barcodes for which AppendLine throws, be it a component or the produced item.
    QSet<QString> failingBarcodes;
    // Prepare fails for the documents with these numbers (0 = the first made).
    QSet<int> failingPrepares;
    // Makes Save() return false without throwing.
    bool refuseSave = false;
};

// A production document that records what it is asked to do. Its DOC_VALUE is
// 1.25 per unit of every line without its own value, as a document pricing the
// components at their buying price would give.
class RecordingDocument final : public TProductionDocument
{
public:
    // The document remembers its position in the list and not a pointer to its entry, because a
    // later document can make the vector reallocate. The position is taken before the entry is
    // added, so the first document gets 0.
    RecordingDocument(std::vector<RecordedDocument> &log, const DocumentFaults &faults)
        : m_log(log), m_faults(faults), m_index(log.size())
    {
        m_log.emplace_back();
    }

    void Prepare() override
    {
        // Throws before anything is recorded, so a failed document stays in the list as unprepared
        // and without lines.
        if (m_faults.failingPrepares.contains(int(m_index)))
            throw DataSetError(QStringLiteral("Δεν βρέθηκε σειρά παραστατικών"));
        doc().prepared = true;
    }
    void SetHeader(const TProductionHeader &) override {}
    void AppendLine(const TProductionLine &line) override
    {
        // A refused line is not recorded, which lets the cases count only the accepted ones.
        if (m_faults.failingBarcodes.contains(line.Barcode))
            throw DataSetError(QStringLiteral("Άγνωστο είδος ") + line.Barcode);
        doc().lines.append({line.Barcode, line.Quantity, line.LineValue});
    }
    // With components of -60 and -15 and no item line yet, this gives -75 * 1.25 = -93.75. The
    // result is also kept, so a case can prove that the window read it and when the item's line
    // value was derived from it.
    double DocumentValue() override
    {
        double value = 0;
        for (const RecordedLine &line : std::as_const(doc().lines))
            value += line.lineValue ? *line.lineValue : line.quantity * 1.25;
        doc().valueRead = value;
        return value;
    }
    void SetComment(const QString &comment) override { doc().comment = comment; }
    bool Save() override
    {
        doc().saved = !m_faults.refuseSave;
        return doc().saved;
    }

private:
    // Looked up afresh on each call, since a reference kept from earlier could be left dangling
    // when the list grows.
    RecordedDocument &doc() { return m_log[m_index]; }

    std::vector<RecordedDocument> &m_log;
    const DocumentFaults &m_faults;
    std::size_t m_index;
};

// The mass production window on a private copy of the schema, with the recording
// documents installed in the factory; message boxes are answered and kept by the
// item fixture.
class ProductMassTest : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        // The hook sits in an optional so that it can be installed after the base fixture is set
        // up and released before that is taken down.
        m_factory.emplace(ProductionDocumentFactory(),
                          [this] { return std::make_unique<RecordingDocument>(documents, faults); });
        // Taken from the server, because the test rows are dated with its CURRENT_DATE.
        today = value(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    }
    void TearDown() override
    {
        // The pointer is null when the window has already closed and deleted itself, and deleting
        // null does nothing. A window still open goes first, before the factory and the database
        // it works with.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_factory.reset();
        ItemFormTest::TearDown();
    }

    // An item with batch size batch and one barcode "B<id>" priced from today on
    // (from tomorrow with futurePrice: then it has no current price row).
    static void addComposedItem(int id, double batch, bool futurePrice = false)
    {
        addItem(id, QStringLiteral("P%1").arg(id), QStringLiteral("IT_COMPOQUANT"), QString::number(batch));
        // The price row gets the item's id as its key; addSale() relies on this when it stores the
        // item number as IP_ID.
        addPrice(id, id, QStringLiteral("B%1").arg(id), QStringLiteral("IP_DATEVALID1"),
                 futurePrice ? QStringLiteral("CURRENT_DATE + 1") : QStringLiteral("CURRENT_DATE"));
    }
    static void addComponent(int item, int component, double quantity)
    {
        // The counter lives as long as the test program, so keys do not repeat from one case to
        // the next.
        static int next = 1;
        exec(QStringLiteral("INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (%1, %2, %3, %4)")
                 .arg(next++)
                 .arg(item)
                 .arg(component)
                 .arg(quantity));
    }
    // A document line of the item's barcode row, daysBack days before today, on a
    // document of its own of the line's kind (of documentKind when given: a till's
    // return holds lines of the till's sale kind).
    static void addSale(int item, int kind, double quantity, int daysBack = 0, int documentKind = -1)
    {
        // One number serves as the key of both the document and its single line, so each call
        // makes a pair of its own.
        static int next = 1;
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                            "RC_VATFLAG, PA_ID) VALUES (%1, 1, CURRENT_DATE - %3, CURRENT_TIME, %2, 1, 1, 0, 1, 0)")
                 .arg(next)
                 .arg(documentKind < 0 ? kind : documentKind)
                 .arg(daysBack));
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_DATE, "
                            "IS_TIME, ACC_ID) VALUES (%1, %1, 1, %2, %3, %4, 0, CURRENT_DATE - %5, CURRENT_TIME, 1)")
                 .arg(next++)
                 .arg(kind)
                 .arg(item)
                 .arg(quantity)
                 .arg(daysBack));
    }

    // Item 10 made of 2 of item 20 and half of item 21, batch size batch.
    static void addRecipe(double batch)
    {
        // The components are items with a batch size too, but without components of their own, so
        // they are not produced themselves.
        addComposedItem(10, batch);
        addComposedItem(20, 1);
        addComposedItem(21, 1);
        addComponent(10, 20, 2);
        addComponent(10, 21, 0.5);
    }
    // Item 11, batch size 5, made of one item 20, with 3 sold today: 5 to produce.
    static void addSecondRecipe()
    {
        addComposedItem(11, 5);
        addComponent(11, 20, 1);
        // 3 sold with a batch size of 5 round up to one whole batch.
        addSale(11, 46, 3);
    }

    TProductMass &openMass()
    {
        // The window deletes itself when it closes, which is why it is held by a QPointer. Calling
        // this again replaces the pointer, so the earlier window must be gone by then.
        window = new TProductMass;
        window->show();
        QApplication::processEvents();
        return *window;
    }
    // OK, and the deferred deletion of the window when it closed.
    void runOk()
    {
        window->BtnOK->click();
        // Qt does not carry out a deleteLater() from plain event processing at this level, so the
        // deletion is forced here; otherwise the window pointer would not yet be null in the
        // checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString comment(const QDate &from, const QDate &to) const
    {
        return QStringLiteral("Αυτ.παραγωγή (%1 - %2)")
            .arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")));
    }

    QPointer<TProductMass> window;
    std::optional<TScopedHook<TProductionDocumentFactory>> m_factory;
    // The fakes keep references to this list and to the faults, so both must outlive the documents
    // the window creates.
    std::vector<RecordedDocument> documents;
    DocumentFaults faults;
    QDate today;
};

void expectLine(const RecordedLine &line, const char *barcode, double quantity)
{
    EXPECT_EQ(line.barcode, QLatin1String(barcode));
    EXPECT_DOUBLE_EQ(line.quantity, quantity);
}

// Document lines of the composed item in the range and the quantity it is produced in.
struct QuantityCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    double batch;
    // The item's lines today: kind, quantity and their document's kind (-1: the line's).
    struct Sale
    {
        int kind;
        double quantity;
        int documentKind = -1;
    };
    std::vector<Sale> sales;
    // Expected quantity of the item's line, negative when returns outweigh sales.
    double produced;
};

class ProductMassQuantityTest : public ProductMassTest, public ::testing::WithParamInterface<QuantityCase>
{
};

TEST_P(ProductMassQuantityTest, OneDocumentWithComponentsAndItemLine)
{
    const QuantityCase &c = GetParam();
    addRecipe(c.batch);
    for (const QuantityCase::Sale &sale : c.sales)
        addSale(10, sale.kind, sale.quantity, 0, sale.documentKind);
    openMass();
    // Both dates start at the working date, so the sales of today are covered without touching the
    // editors.
    EXPECT_EQ(window->EdDate1->date(), GetWorkingDate().date());
    EXPECT_EQ(window->EdDate2->date(), GetWorkingDate().date());
    runOk();

    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    ASSERT_EQ(documents.size(), 1u);
    const RecordedDocument &doc = documents.front();
    EXPECT_TRUE(doc.prepared);
    EXPECT_TRUE(doc.saved);
    EXPECT_EQ(doc.comment, comment(today, today));
    ASSERT_EQ(doc.lines.size(), 3);
    // The order of the components is not fixed, so they are sorted by barcode; the item's line has
    // to come after them.
    QList<RecordedLine> components = doc.lines.mid(0, 2);
    std::sort(components.begin(), components.end(),
              [](const RecordedLine &a, const RecordedLine &b) { return a.barcode < b.barcode; });
    // Using up components gives negative quantities: for 30 produced, -60 of B20 and -15 of B21. A
    // net return of 23 turns the signs round.
    expectLine(components[0], "B20", -2 * c.produced);
    expectLine(components[1], "B21", -0.5 * c.produced);
    EXPECT_FALSE(components[0].lineValue);
    EXPECT_FALSE(components[1].lineValue);
    expectLine(doc.lines[2], "B10", c.produced);
    ASSERT_TRUE(doc.valueRead);
    // One item uses 2 + 0.5 = 2.5 units at 1.25 each, so 30 items give -93.75.
    EXPECT_DOUBLE_EQ(*doc.valueRead, -2.5 * 1.25 * c.produced);
    ASSERT_TRUE(doc.lines[2].lineValue);
    // The item's line takes the opposite of the components' value, which brings the document to
    // zero.
    EXPECT_DOUBLE_EQ(*doc.lines[2].lineValue, -*doc.valueRead);
}

// 23 sold in batches of 10 become 30, while a net return, 10 - 33 = -23, is not rounded. In the
// mixed case adding up all four lines would give 33 and so 40, not 30. In the till case the line
// of 2 has a sale's kind and counts as a return through its document: 5 - 2 = 3.
INSTANTIATE_TEST_SUITE_P(Quantities, ProductMassQuantityTest,
    ::testing::Values(QuantityCase{"RoundedUpToWholeBatches", 10, {{46, 23}}, 30},
                      QuantityCase{"WholeBatchesStay", 10, {{46, 20}}, 20},
                      QuantityCase{"KindsSignTheLines", 10, {{46, 20}, {0, 8}, {146, 3}, {47, 2}}, 30},
                      QuantityCase{"NetReturnIsNegative", 10, {{46, 10}, {47, 33}}, -23},
                      // A return at the till: its lines carry the till's sale kind.
                      QuantityCase{"TillReturnCountsAgainstTheSale", 1, {{0, 5}, {0, 2, 47}}, 3},
                      QuantityCase{"BatchOfOne", 1, {{46, 7}}, 7}),
    [](const ::testing::TestParamInfo<QuantityCase> &info) { return std::string(info.param.name); });

TEST_F(ProductMassTest, NoSalesOfComposedItemsMakeNoDocument)
{
    addRecipe(10);
    addComposedItem(30, 1);
    // Item 30 is sold today but has no components, and item 10 has a recipe but was sold three
    // days ago, outside the default range.
    addSale(30, 46, 5);
    addSale(10, 46, 4, 3);
    openMass();
    runOk();

    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(documents.empty());
    // Having nothing to produce is not a failure: the window closes without a message.
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(ProductMassTest, DateRangeChoosesTheLinesAndNamesTheDocument)
{
    addRecipe(1);
    addSale(10, 46, 4, 3);
    addSale(10, 46, 2, 1);
    // Lies one day before the chosen range and is large enough to spoil the total if it were
    // counted.
    addSale(10, 46, 100, 5);
    openMass();
    window->EdDate1->setDate(today.addDays(-4));
    window->EdDate2->setDate(today.addDays(-1));
    runOk();

    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front().comment, comment(today.addDays(-4), today.addDays(-1)));
    ASSERT_EQ(documents.front().lines.size(), 3);
    // 4 + 2 = 6; the second sale falls on the last day of the range, so that day is included.
    expectLine(documents.front().lines[2], "B10", 6);
}

TEST_F(ProductMassTest, ComponentsWithoutCurrentPriceRowAreLeftOut)
{
    addRecipe(10);
    // Item 22 belongs to the recipe but its price starts tomorrow, so it has no barcode row to be
    // booked with today.
    addComposedItem(22, 1, true);
    addComponent(10, 22, 3);
    addSale(10, 46, 23);
    // Item 11's only component has no current price row.
    addComposedItem(11, 10);
    addComposedItem(23, 1, true);
    addComponent(11, 23, 1);
    addSale(11, 46, 5);
    openMass();
    runOk();

    // The two documents may come in either order, so the loop tells them apart by the barcode of
    // their last line.
    ASSERT_EQ(documents.size(), 2u);
    for (const RecordedDocument &doc : documents) {
        EXPECT_TRUE(doc.saved);
        ASSERT_FALSE(doc.lines.isEmpty());
        if (doc.lines.last().barcode == QLatin1String("B10")) {
            ASSERT_EQ(doc.lines.size(), 3);
            for (const RecordedLine &line : doc.lines)
                EXPECT_NE(line.barcode, QLatin1String("B22"));
            expectLine(doc.lines.last(), "B10", 30);
        } else {
            ASSERT_EQ(doc.lines.size(), 1);
            // With no component booked, the item is produced in quantity 0 although 5 were sold.
            expectLine(doc.lines.front(), "B11", 0);
            // The fallback of -1 makes a missing line value fail, as opposed to a value of 0.
            EXPECT_DOUBLE_EQ(doc.lines.front().lineValue.value_or(-1), 0);
        }
    }
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(ProductMassTest, FailingComponentKeepsTheDocumentWithoutItemLine)
{
    addRecipe(10);
    addSale(10, 46, 23);
    faults.failingBarcodes = {QStringLiteral("B21")};
    openMass();
    runOk();

    ASSERT_EQ(documents.size(), 1u);
    EXPECT_TRUE(documents.front().saved);
    // B20 stays with -2 * 30 = -60. The item's line is left out, yet the document is saved and no
    // error is shown.
    ASSERT_EQ(documents.front().lines.size(), 1);
    expectLine(documents.front().lines.front(), "B20", -60);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(ProductMassTest, FailingItemLineIsIgnored)
{
    addRecipe(10);
    addSale(10, 46, 20);
    faults.failingBarcodes = {QStringLiteral("B10")};
    openMass();
    runOk();

    ASSERT_EQ(documents.size(), 1u);
    EXPECT_TRUE(documents.front().saved);
    // Both components remain when only the item's own line is refused.
    EXPECT_EQ(documents.front().lines.size(), 2);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(ProductMassTest, FailedPreparationSkipsOnlyThatItem)
{
    addRecipe(10);
    addSale(10, 46, 20);
    addSecondRecipe();
    // 0 is the document made first, whichever item that is; the checks below allow for both
    // orders.
    faults.failingPrepares = {0};
    openMass();
    runOk();

    ASSERT_EQ(documents.size(), 2u);
    EXPECT_FALSE(documents[0].saved);
    EXPECT_TRUE(documents[0].lines.isEmpty());
    EXPECT_TRUE(documents[1].saved);
    // Item 10 has two components and its own line, item 11 one component and its own line.
    EXPECT_EQ(documents[1].lines.size(), documents[1].lines.last().barcode == QLatin1String("B10") ? 3 : 2);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(ProductMassTest, NothingSavedReportsFailure)
{
    addRecipe(10);
    addSale(10, 46, 20);
    faults.refuseSave = true;
    openMass();
    runOk();

    ASSERT_EQ(documents.size(), 1u);
    EXPECT_FALSE(documents.front().saved);
    // Sales were there to be produced but no document was saved, and that is reported; the window
    // closes all the same.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Η εργασία απέτυχε")});
    EXPECT_TRUE(window.isNull());
}

TEST_F(ProductMassTest, BatchSizeZeroSkipsTheItem)
{
    addRecipe(0);
    addSale(10, 46, 20);
    addSecondRecipe();
    openMass();
    runOk();

    ASSERT_EQ(documents.size(), 1u);
    ASSERT_EQ(documents.front().lines.size(), 2);
    // Only item 11 is produced, 5 pieces of it with one B20 each; the item with batch size 0 gets
    // no document.
    expectLine(documents.front().lines[0], "B20", -5);
    expectLine(documents.front().lines[1], "B11", 5);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    documents.clear();
    // Now only the item with batch size 0 has sales. Unlike a run without any sales, this one ends
    // with the failure message.
    exec(QStringLiteral("DELETE FROM ITEMSALE WHERE IP_ID = 11"));
    openMass();
    runOk();
    EXPECT_TRUE(documents.empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Η εργασία απέτυχε")});
}

TEST_F(ProductMassTest, WithoutProductionDocumentsNothingIsMade)
{
    addRecipe(10);
    addSale(10, 46, 23);
    // Clears the factory that SetUp() installed, which stands for a program without production
    // documents.
    ProductionDocumentFactory() = nullptr;
    openMass();
    runOk();

    // The window stays open after this message, so TearDown() has to delete it.
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->DocumentCount(), 0);
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral("Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση")});
}

TEST_F(ProductMassTest, CounterShowsThePreparedDocuments)
{
    addRecipe(10);
    addSale(10, 46, 20);
    addSecondRecipe();
    openMass();
    int shownWhileRunning = -1;
    ProductionDocumentFactory() = [this, &shownWhileRunning] {
        // One entry in the list means that the second document is about to be made, so the label
        // must already count the first. The lambda refers to a local variable, which is still
        // alive because runOk() finishes within the case.
        if (documents.size() == 1)
            shownWhileRunning = window->LblCount->text().toInt();
        return std::make_unique<RecordingDocument>(documents, faults);
    };
    runOk();

    EXPECT_EQ(documents.size(), 2u);
    EXPECT_EQ(shownWhileRunning, 1);
}

TEST(ProductionForms, RegistersTheMassProductionWindow)
{
    TFormRegistry registry;
    RegisterProductionForms(registry);
    QWidget *window = registry.Create(QStringLiteral("TProductMass"));
    // An expectation and not an assertion, so that the widget is deleted below even when its type
    // is wrong.
    EXPECT_NE(qobject_cast<TProductMass *>(window), nullptr);
    delete window;
}

} // namespace
