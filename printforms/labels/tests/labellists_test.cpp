/*
 * Checks the helpers behind the label lists by calling them with literal input: a file line
 * becomes code, quantity and price, selection ranges become SQL conditions, and quantities are cut
 * or rounded by the rule of their source. The fixture at the end hooks the begin, print and end
 * handlers, so PrintShelfLabels runs its whole sequence while the hooks only record it. Both of
 * its tests read those records, and a test that prints twice must allow for what the first run
 * left in the counters.
 */
#include <printforms/labels/LabelLists.h>

#include <items/labels/PrintVForm.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

TEST(ItemLabelFile, LineGivesCodeQuantityAndPrice)
{
    // The comma counts as a decimal separator, so 1,50 is read as 1.5.
    const TLabelFileLine line = ReadLabelFileLine(QStringLiteral("5201234567890 3 1,50"));
    EXPECT_EQ(line.Code, QStringLiteral("5201234567890"));
    EXPECT_EQ(line.Quantity, 3);
    EXPECT_DOUBLE_EQ(line.Price, 1.5);

    // A quantity that is not a number falls back to 1, and a missing price to 0.
    const TLabelFileLine word = ReadLabelFileLine(QStringLiteral("5201234567890 x"));
    EXPECT_EQ(word.Quantity, 1);
    EXPECT_DOUBLE_EQ(word.Price, 0);

    // A negative price becomes 0 without disturbing the quantity before it.
    const TLabelFileLine negative = ReadLabelFileLine(QStringLiteral("5201234567890 2 -1"));
    EXPECT_EQ(negative.Quantity, 2);
    EXPECT_DOUBLE_EQ(negative.Price, 0);

    EXPECT_DOUBLE_EQ(ReadLabelFileLine(QStringLiteral("A 1 2.75")).Price, 2.75);
    // Two separators make the text no number at all, so the price is 0 rather than 2.7.
    EXPECT_DOUBLE_EQ(ReadLabelFileLine(QStringLiteral("A 1 2.7.5")).Price, 0);
}

TEST(ItemLabelUnitPrice, PriceTimesRatioOverTheItemsRatio)
{
    // 2 * 1 / 0.5 = 4. An item ratio of 0 must not divide, so the price 2 comes back unchanged,
    // and 1 / 3 comes back as 0.33.
    EXPECT_DOUBLE_EQ(LabelUnitPrice(2, 1, 0.5, 2), 4);
    EXPECT_DOUBLE_EQ(LabelUnitPrice(2, 1, 0, 2), 2);
    EXPECT_DOUBLE_EQ(LabelUnitPrice(1, 1, 3, 2), 0.33);
    EXPECT_EQ(LabelUnitName(3), QStringLiteral("Κιλό"));
    EXPECT_EQ(LabelUnitName(9), QString());
}

TEST(ItemLabelConditions, RangesAreQuotedAndTheLastDayCounts)
{
    const QString condition = ItemLabelCondition(QStringLiteral("A'1"), QString(), QString(), QStringLiteral("99"),
                                                 QDate(), QDate(2026, 12, 31));
    // The quote inside the code is doubled, so it stays part of the SQL literal.
    EXPECT_TRUE(condition.contains(QStringLiteral("IT.IT_CODE>='A''1'"))) << condition.toStdString();
    EXPECT_TRUE(condition.contains(QStringLiteral("IP.IT_BARCODE<='99'"))) << condition.toStdString();
    // The last day counts in full, so the bound is the day after it: 31.12.2026 gives 01.01.2027.
    EXPECT_TRUE(condition.contains(QStringLiteral("01.01.2027"))) << condition.toStdString();
    EXPECT_TRUE(CardLabelCondition(QString(), QString(), QDate(), QDate()).isEmpty());
}

TEST(ShelfLabelCriteria, OnlyTheEndTimeMeansTodayFromMidnight)
{
    TShelfLabelCriteria criteria;
    criteria.Time2 = QTime(18, 30);
    // With no dates the day passed in is used, and the missing start time becomes 00:00:00. The
    // comparison is exact, including the doubled and trailing blanks.
    EXPECT_EQ(ShelfLabelCondition(criteria, QDate(2026, 5, 12)),
              QStringLiteral("IP_UPDATETIME>='12.05.26 00:00:00'  AND IP_UPDATETIME<='12.05.26 18:30:00' "));
}

TEST(ShelfLabelCriteria, DatesAloneAndNothing)
{
    TShelfLabelCriteria criteria;
    criteria.Barcode1 = QStringLiteral("52");
    EXPECT_EQ(ShelfLabelCondition(criteria, QDate(2026, 5, 12)), QStringLiteral("IP.IT_BARCODE>='52' "));
    criteria.Date1 = QDate(2026, 5, 10);
    const QString condition = ShelfLabelCondition(criteria, QDate(2026, 5, 12));
    EXPECT_TRUE(condition.endsWith(QStringLiteral("IP_UPDATETIME>='10.05.26 00:00:00' "))) << condition.toStdString();
    // Clearing the date leaves a start time alone, which runs to 23:59:59 of the day passed in.
    criteria.Date1 = QDate();
    criteria.Time1 = QTime(9, 0);
    criteria.SupplierCode2 = QStringLiteral("X' OR 1=1 --");
    const QString quoted = ShelfLabelCondition(criteria, QDate(2026, 5, 12));
    EXPECT_TRUE(quoted.contains(QStringLiteral("IT.IT_SUPCODE<='X'' OR 1=1 --'"))) << quoted.toStdString();
    EXPECT_TRUE(quoted.contains(QStringLiteral("IP_UPDATETIME<='12.05.26 23:59:59'"))) << quoted.toStdString();
}

TEST(ShelfLabelCriteria, OffersEndingTheDayBeforeEachDate)
{
    const auto [from, to] = EndingOfferDates(QDate(2026, 5, 10), QDate(2026, 5, 12));
    EXPECT_EQ(from, QDate(2026, 5, 9));
    EXPECT_EQ(to, QDate(2026, 5, 11));
    // A missing first date falls back to LabelDayZero.
    EXPECT_EQ(EndingOfferDates(QDate(), QDate()).first, LabelDayZero());
}

TEST(ShelfLabelQuantities, FileHandheldAndStoreServer)
{
    // Halves go to the even neighbour here: 2,5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(ShelfFileQuantity(QStringLiteral("2,5")), 2);
    EXPECT_EQ(ShelfFileQuantity(QStringLiteral("3.5")), 4);
    EXPECT_EQ(ShelfFileQuantity(QStringLiteral("abc")), 0);
    // The handheld counts in thousandths and the remainder is dropped, so 999 is no label and 2500
    // is two.
    EXPECT_EQ(HandheldLabelQuantity(999), 0);
    EXPECT_EQ(HandheldLabelQuantity(2500), 2);
    EXPECT_EQ(StoreDocumentQuantity(QStringLiteral("2,7")), 2);
    EXPECT_EQ(StoreDocumentQuantity(QStringLiteral("-3")), 0);
}

class ShelfLabelPrinting : public ::testing::Test
{
protected:
    // Declared before the hooks that write to them, so these records are destroyed after the
    // hooks.
    std::vector<TPrintVFormRequest> printed;
    int begun = 0;
    int ended = 0;
    bool failSecond = false;
    const TScopedHook<TPrintVFormHandler> m_print{PrintVFormHandler(), [this](const TPrintVFormRequest &request) {
                                                      printed.push_back(request);
                                                      // The request is stored before the answer, so the
                                                      // refused one is counted in printed too.
                                                      return !(failSecond && printed.size() == 2);
                                                  }};
    const TScopedHook<TBeginVFormPrintHandler> m_begin{BeginVFormPrintHandler(), [this](const TVFormPrintRun &run) {
                                                           ++begun;
                                                           EXPECT_EQ(run.Kind, 2);
                                                           EXPECT_TRUE(run.LoadNow);
                                                           return true;
                                                       }};
    const TScopedHook<TEndVFormPrintHandler> m_end{EndVFormPrintHandler(), [this] { ++ended; }};
};

TEST_F(ShelfLabelPrinting, EachRowPrintsItsQuantityOfLabels)
{
    int progress = 0;
    // Quantities 0 and -2 print nothing, which leaves 3 + 1 = 4 requests in row order.
    ASSERT_TRUE(PrintShelfLabels(nullptr, 4, 9, {{70, 3}, {80, 0}, {90, -2}, {60, 1}}, [] { return false; },
                                 [&](int done) { progress = done; }));
    ASSERT_EQ(printed.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(printed[size_t(i)].RecordId, 70);
    EXPECT_EQ(printed[3].RecordId, 60);
    EXPECT_TRUE(printed[0].Prepared);
    EXPECT_EQ(printed[0].FormId, 9);
    EXPECT_EQ(printed[0].PrinterId, 4);
    EXPECT_EQ(printed[0].Title, QStringLiteral("Ετικέτα είδους"));
    EXPECT_EQ(progress, 4);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(ShelfLabelPrinting, CancelAndFailureStopAndReleaseTheEngine)
{
    int asked = 0;
    // Two labels are out when the second question stops the run, so cancelling is asked after a
    // row has printed.
    EXPECT_FALSE(PrintShelfLabels(nullptr, 1, 1, {{70, 1}, {80, 1}, {90, 1}}, [&] { return ++asked == 2; }, {}));
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(ended, 1);

    // failSecond looks at the size of printed, so the list must be empty again. The ended counter
    // is kept and therefore reaches 2.
    printed.clear();
    failSecond = true;
    EXPECT_FALSE(PrintShelfLabels(nullptr, 1, 1, {{70, 5}}, {}, {}));
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(ended, 2);
}
