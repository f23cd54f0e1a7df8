/*
 * Checks the steps around the drivers when scales are updated: deriving prefix and code from a
 * barcode, telling whether a scale is chosen, building the item filter, and running the update
 * itself. The run is tested without hardware or dialogs: ScaleRun fills a TScaleUpdateHost with
 * functions that hand out fake drivers, answer questions from a prepared list and write what
 * happens into one shared log. UpdateScales and UpdateOneScale are then judged by the order of the
 * entries in that log.
 */
#include <testsupport/devices/scalesimulator.h>

#include <devices/scales/ScaleModels.h>
#include <devices/scales/ScaleUpdate.h>
#include <devices/scales/T_ScaleDeviceDM.h>

#include <core/ModalResult.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// The first four fields are the input, the last three the expected result. Prefix and code are
// empty whenever the item is not valid.
struct TDeriveCase
{
    const char *Barcode;
    qint32 Memory;
    qint32 BarcodeType;
    bool FiveDigitsOnly;
    bool Valid;
    const char *Prefix;
    const char *Code;
};

class DeriveFields : public ::testing::TestWithParam<TDeriveCase>
{
};

TEST_P(DeriveFields, ValidPrefixAndCode)
{
    const TDeriveCase &c = GetParam();
    // Pairs of a prefix and a barcode type. \"21\" and \"2\" overlap on purpose: a barcode that
    // starts with 21 must come out with 21 and not with 2.
    const QList<TScaleBarcodeRule> rules { { QStringLiteral("28"), 1 }, { QStringLiteral("21"), 2 },
                                           { QStringLiteral("2"), 1 } };
    const TScaleItemFields fields = DeriveScaleItemFields(QLatin1String(c.Barcode), c.Memory, c.BarcodeType, rules,
                                                          c.FiveDigitsOnly);
    EXPECT_EQ(fields.Valid, c.Valid);
    EXPECT_EQ(fields.Prefix, QLatin1String(c.Prefix));
    EXPECT_EQ(fields.Code, QLatin1String(c.Code));
}

// A long barcode takes its prefix from the rules and its code from the third to the seventh digit:
// 2112345015007 gives 21 and 12345, and 2912345 gives rule 2 with the same code. A bare five-digit
// code takes its prefix from the type, 29 for 1 and 21 for 2; types 0 and 3 give none. Other
// lengths, a letter in the code, a prefix without a rule and memory 0 are not valid.
INSTANTIATE_TEST_SUITE_P(
    Barcodes, DeriveFields,
    ::testing::Values(TDeriveCase { "2112345015007", 5, 0, false, true, "21", "12345" },
                      TDeriveCase { "2112345015007", 5, 0, true, false, "", "" },
                      TDeriveCase { "2912345", 5, 0, false, true, "2", "12345" },
                      TDeriveCase { "12345", 5, 1, false, true, "29", "12345" },
                      TDeriveCase { "12345", 5, 2, true, true, "21", "12345" },
                      TDeriveCase { "12345", 5, 0, false, false, "", "" },
                      TDeriveCase { "12345", 5, 3, false, false, "", "" },
                      TDeriveCase { "211234", 5, 1, false, false, "", "" },
                      TDeriveCase { "21123450150071", 5, 1, false, false, "", "" },
                      TDeriveCase { "3112345015007", 5, 0, false, false, "", "" },
                      TDeriveCase { "2112345015007", 0, 0, false, false, "", "" },
                      TDeriveCase { "21123A5015007", 5, 0, false, false, "", "" },
                      TDeriveCase { "", 5, 1, false, false, "", "" }));

// The list is compared number by number: 2 is not chosen by \"1,12\" although the digit occurs in
// it. The first argument chooses every scale, even with an empty list.
TEST(ScaleChoice, WholeNumbersOfTheChosenList)
{
    EXPECT_TRUE(IsScaleChosen(false, QStringLiteral("1,12"), 1));
    EXPECT_FALSE(IsScaleChosen(false, QStringLiteral("1,12"), 2));
    EXPECT_TRUE(IsScaleChosen(false, QStringLiteral("1,12"), 12));
    EXPECT_FALSE(IsScaleChosen(false, QString(), 1));
    EXPECT_TRUE(IsScaleChosen(true, QString(), 3));
}

TEST(ScaleFilter, RulePrefixesArePassedAsParameters)
{
    TScaleItemCriteria criteria;
    criteria.Barcode1 = QStringLiteral("21*");
    criteria.Memory1 = QStringLiteral("5");
    criteria.Memory2 = QStringLiteral("90");
    // The index counts from zero, the column from one, so Feature[2] ends up as IF3_ID.
    criteria.Feature[2] = 14;
    criteria.ScaleCategory = 3;
    criteria.PriceChangedFrom = QDate(2026, 3, 4);
    // The first prefix contains a quote and a condition of its own. It must turn up unchanged in
    // Params, while the SQL text holds only the name BR_CODE1.
    const TScaleItemFilter filter
        = BuildScaleItemFilter(criteria, { { QStringLiteral("2' OR 1=1 --"), 1 }, { QStringLiteral("28"), 2 } });
    EXPECT_FALSE(filter.Condition.contains(QStringLiteral("1=1"))) << filter.Condition.toStdString();
    EXPECT_TRUE(filter.Condition.startsWith(QStringLiteral(
        "((CP.ITT_ID = 2) OR (ITEM.IT_SCALEID IS NOT NULL) OR (ITEM.BT_ID IN (1,2)) OR (ITEM.IT_WGTM > 0) OR "
        "(CP.IT_BARCODE STARTING WITH :BR_CODE1) OR (CP.IT_BARCODE STARTING WITH :BR_CODE2))  AND ((CP.IP_PRICE > 0)")))
        << filter.Condition.toStdString();
    // The criteria, unlike the rule prefixes, are written into the condition itself, and the '*'
    // of the barcode becomes '%' for LIKE. For the date only the column and the operator are
    // compared.
    for (const char *part : { "CP.IT_BARCODE LIKE '21%'", "ITEM.IT_WGTM>='5'", "ITEM.IT_WGTM<='90'", "ITEM.IF3_ID=14",
                              "ITEM.IT_SCALEID=3", "CP.IP_UPDATETIME>=" })
        EXPECT_TRUE(filter.Condition.contains(QLatin1String(part))) << part << " in " << filter.Condition.toStdString();
    EXPECT_EQ(filter.Params.value(QStringLiteral("BR_CODE1")).toString(), QStringLiteral("2' OR 1=1 --"));
    EXPECT_EQ(filter.Params.value(QStringLiteral("BR_CODE2")).toString(), QStringLiteral("28"));
}

// A driver that records what it was given and answers as it is told.
class TFakeScaleDM final : public T_ScaleDeviceDM
{
public:
    // The log is held by reference and belongs to the fixture, so openings and sends stand in one
    // sequence with the warnings and questions, and remain after the driver is destroyed.
    TFakeScaleDM(std::vector<QString> &log, bool connects, bool sends, qint32 error)
        : m_log(log), m_connects(connects), m_sends(sends), m_error(error)
    {
    }
    bool OpenScale(const TScaleRow &row) override
    {
        m_log.push_back(QStringLiteral("open ") + row.SC_DESC);
        return m_connects;
    }
    bool SendItems(TScaleItemSet &items) override
    {
        // Counts from the current position and does not go back to the start. A second \"send 1\"
        // after a retry therefore proves that the update rewound the items first; otherwise it
        // would read \"send 0\".
        int count = 0;
        for (; !items.Eof(); items.Next())
            ++count;
        m_log.push_back(QStringLiteral("send %1").arg(count));
        // Set whatever SendItems returns, so a test can have a send that reports success and still
        // leaves an error code.
        ScaleError = m_error;
        return m_sends;
    }

private:
    std::vector<QString> &m_log;
    bool m_connects;
    bool m_sends;
    qint32 m_error;
};

class ScaleRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers are used up in the order given. When none is left the answer is No, which ends
        // the retries, so a test without answers cannot loop. The focused button is logged after
        // the text.
        host.Ask = [this](const QString &text, int focused) {
            log.push_back(QStringLiteral("ask ") + text + QStringLiteral(" %1").arg(focused));
            if (answers.empty())
                return int(mrNo);
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        host.Warn = [this](const QString &text) { log.push_back(QStringLiteral("warn ") + text); };
        host.CreateDriver = [this](int model) -> std::unique_ptr<T_ScaleDeviceDM> {
            if (model < 1 || model > 12)
                return nullptr;
            // count is asked first because operator[] would insert an entry of false, false, 0 for
            // a model the test did not mention; such a model should connect and send without
            // error.
            const auto behaviour = behaviours.count(model) ? behaviours[model] : std::tuple { true, true, 0 };
            return std::make_unique<TFakeScaleDM>(log, std::get<0>(behaviour), std::get<1>(behaviour),
                                                  std::get<2>(behaviour));
        };
        // Twelve scales, one for each model the factory accepts, named S1 to S12 so that the log
        // shows which one was opened.
        for (int n = 1; n <= 12; ++n) {
            TScaleRow row;
            row.SCT_ID = n;
            row.SC_DESC = QStringLiteral("S%1").arg(n);
            scales.push_back(row);
        }
        items.Rows = { ScaleItem(1, QStringLiteral("00001"), QStringLiteral("A"), 1) };
    }

    std::vector<QString> log;
    std::vector<int> answers;
    std::map<int, std::tuple<bool, bool, qint32>> behaviours;
    std::vector<TScaleRow> scales;
    TScaleItemList items;
    TScaleUpdateHost host;
};

// Only the chosen scales are opened, in the order of the rows. After a success nothing is asked,
// so the log holds no other entries.
TEST_F(ScaleRun, ChosenScalesOneAndTwelveSkipTwo)
{
    UpdateScales(scales, false, QStringLiteral("1,12"), items, host);
    EXPECT_EQ(log, (std::vector<QString> { QStringLiteral("open S1"), QStringLiteral("send 1"),
                                           QStringLiteral("open S12"), QStringLiteral("send 1") }));
}

TEST_F(ScaleRun, FailureWarnsAsksForRetryThenWhetherToStop)
{
    // Scale 2 connects but its send fails; scale 3 sends successfully but leaves ScaleError 2,
    // which counts as a failure too and has its own warning.
    behaviours[2] = { true, false, 0 };
    behaviours[3] = { true, true, 2 };
    // In order: scale 2 is retried, fails again and is not retried, the run goes on; scale 3 is
    // not retried and the run is stopped. Scale 4 is chosen as well but does not appear in the
    // log.
    answers = { mrYes, mrNo, mrNo, mrNo, mrYes };
    UpdateScales(scales, false, QStringLiteral("2,3,4"), items, host);
    const QString retry = QStringLiteral("ask Επανάληψη διαδικασίας ενημέρωσης της ίδιας ζυγιστικής 6");
    const QString stop = QStringLiteral("ask Να διακοπεί η ενημέρωση και των άλλων ζυγιστικών 7");
    const QString comm = QStringLiteral("warn Πρόβλημα στην επικοινωνία με τη ζυγιστική");
    EXPECT_EQ(log, (std::vector<QString> { QStringLiteral("open S2"), QStringLiteral("send 1"), comm, retry,
                                           QStringLiteral("open S2"), QStringLiteral("send 1"), comm, retry, stop,
                                           QStringLiteral("open S3"), QStringLiteral("send 1"),
                                           QStringLiteral("warn Η ζυγιστική είναι απασχολημένη"), retry, stop }));
}

// A PLU file that cannot be written ends the run; the hourglass goes with it.
class TThrowingScaleDM final : public T_ScaleDeviceDM
{
public:
    bool SendItems(TScaleItemSet &) override { throw std::runtime_error("file"); }
};

TEST_F(ScaleRun, ErrorInsideTheSendEndsTheRunWithTheCursorRestored)
{
    int busy = 0;
    // Adds 1 for each switch on and takes 1 off for each switch off, so 0 at the end means that
    // every call was paired, also when the exception leaves the run.
    host.SetBusy = [&](bool on) { busy += on ? 1 : -1; };
    host.CreateDriver = [](int) { return std::make_unique<TThrowingScaleDM>(); };
    // The exception reaches the caller as it is; it is not turned into a warning and a question as
    // a failed send would be.
    EXPECT_THROW(UpdateScales(scales, true, QString(), items, host), std::runtime_error);
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(log.empty()) << "no question after the error";
}

TEST_F(ScaleRun, UnknownModelAndFailedConnectionAreCodeOne)
{
    int busy = 0;
    host.SetBusy = [&](bool on) { busy += on ? 1 : -1; };
    scales[0].SCT_ID = 13;
    behaviours[2] = { false, true, 0 };
    // The capture copies the fixture's function before the new one is assigned, so the wrapper
    // calls the old function and not itself.
    host.CreateDriver = [inner = host.CreateDriver](int model) { return inner(model); };
    EXPECT_FALSE(UpdateOneScale(scales[0], items, host));
    EXPECT_FALSE(UpdateOneScale(scales[1], items, host));
    const QString comm = QStringLiteral("warn Πρόβλημα στην επικοινωνία με τη ζυγιστική");
    const QString retry = QStringLiteral("ask Επανάληψη διαδικασίας ενημέρωσης της ίδιας ζυγιστικής 6");
    // Model 13 gets no driver, so there is no \"open\" for it; model 2 is opened but nothing is
    // sent. Both end in the same warning. UpdateOneScale asks only about a retry; the question
    // whether to stop belongs to UpdateScales.
    EXPECT_EQ(log, (std::vector<QString> { comm, retry, QStringLiteral("open S2"), comm, retry }));
    EXPECT_EQ(busy, 0);
    // From here on the real factory is tested, not the one of the host: 0 and 13 lie just outside
    // its range of 1 to 12.
    EXPECT_EQ(CreateScaleDriver(0), nullptr);
    EXPECT_EQ(CreateScaleDriver(13), nullptr);
    for (int model = 1; model <= 12; ++model)
        EXPECT_NE(CreateScaleDriver(model), nullptr) << model;
}

} // namespace
