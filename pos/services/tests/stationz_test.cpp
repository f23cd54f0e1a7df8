#include "servicesfixture.h"

#include <pos/services/RetailStationZ.h>

#include <core/db/fberror.h>

#include <testsupport/childtest.h>
#include <testsupport/testdatabase.h>
#include <testsupport/upgradesection.h>

#include <QProcess>

#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Station = 7;
constexpr int SalesSeries = 901;
constexpr int ReturnsSeries = 902;

// Where a Z report ends early, as a station killed there ends it (the server rolls back
// what a dead station left uncommitted): before anything is stored, after its rows are
// written but before the commit (wherever inside the store the kill lands, nothing of
// it is committed), or after the commit, before the cashier saw the report (who then
// takes the Z report again).
enum class Kill { None, AfterRead, AfterStore, AfterCommit };

const char *KillName(Kill kill)
{
    switch (kill) {
    case Kill::None: return "none";
    case Kill::AfterRead: return "after the read";
    case Kill::AfterStore: return "after the store";
    case Kill::AfterCommit: return "after the commit";
    }
    return "";
}

std::string Joined(const QStringList &texts)
{
    return texts.join(u' ').toStdString();
}

// The station's receipts and Z reports, on the template database; times are given
// explicitly: the server's time is what the window passes as now, a receipt's time
// is the till's clock.
class StationZTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        Exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (901, 'ΑΛΠ', 'Αποδείξεις', 46)"_s);
        Exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (902, 'ΑΠΕ', 'Επιστροφές', 47)"_s);
    }

    // A receipt stamped at, worth cents (net and 24 % VAT of category 1).
    static void AddReceipt(int id, const QDateTime &at, qint64 cents, int series = SalesSeries, int pos = Station,
                           int state = 0)
    {
        const qint64 vat = (cents * 24 + 62) / 124;
        Exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
             "RC_VATFLAG, RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE, RC_NO, RC_TOTNV1, RC_TOTFV1) VALUES (:ID, :POS, "
             ":POS, :D, :T, 46, :DS, 50, :STATE, 1, 'T', 0, 5, :V, :NO, :NV, :FV)"_s,
             {{u"ID"_s, id}, {u"POS"_s, pos}, {u"D"_s, at.date()}, {u"T"_s, at.time()}, {u"DS"_s, series},
              {u"STATE"_s, state}, {u"V"_s, cents / 100.0}, {u"NO"_s, u"%1"_s.arg(id, 6, 10, QChar(u'0'))},
              {u"NV"_s, (cents - vat) / 100.0}, {u"FV"_s, vat / 100.0}});
    }

    // A Z report taken as the station's window takes it, in a transaction of its own,
    // ended where kill says. The totals read (and stored, when it got that far).
    static TStationZTotals TakeZ(const QDateTime &now, Kill kill = Kill::None, qint32 pos = Station)
    {
        fb::Transaction own(&DataMod->IBase);
        own.start();
        TStationZTotals totals = ReadStationZTotals(own, pos, now);
        if (kill != Kill::AfterRead) {
            StoreStationZReport(own, totals);
            if (kill != Kill::AfterStore)
                own.commit();
        }
        if (own.isActive())
            own.rollback();
        return totals;
    }

    static qint64 Cents(double value) { return qRound64(value * 100.0); }

    // The station's stored Z reports in number order, "number:cents" each.
    static QStringList StoredZ(qint32 pos = Station)
    {
        Tr().commitRetaining();
        QString sum;
        for (int n = 1; n <= 8; ++n)
            sum += u" + COALESCE(ZR_TV%1, 0) + COALESCE(ZR_FV%1, 0)"_s.arg(n);
        fb::Query rows(&Tr(), u"SELECT ZR_NO, 0"_s + sum + u" FROM ZREPORT WHERE ZR_POS = :POS ORDER BY ZR_NO, ZR_ID"_s);
        rows.setParam(u"POS"_s, pos);
        rows.execute();
        QStringList stored;
        while (rows.next())
            stored << u"%1:%2"_s.arg(rows.asInt64(0)).arg(Cents(rows.asDouble(1)));
        return stored;
    }

    // Which Z report (by number) counted each receipt, "receipt:number".
    static QStringList CountedReceipts()
    {
        Tr().commitRetaining();
        fb::Query rows(&Tr(), u"SELECT C.RC_ID, Z.ZR_NO FROM ZREPORTRECEIPT C LEFT JOIN ZREPORT Z ON Z.ZR_ID = C.ZR_ID "
                              "ORDER BY C.RC_ID"_s);
        rows.execute();
        QStringList counted;
        while (rows.next())
            counted << u"%1:%2"_s.arg(rows.asInt64(0)).arg(rows.isNull(1) ? -1 : rows.asInt64(1));
        return counted;
    }
};

// The clocks of a scenario: the server's (now, as the window passes it, with the
// working date's offset) and the till's, which stamps the receipts.
struct Clocks
{
    QDateTime Server {QDate(2026, 10, 25), QTime(2, 30)};
    int WorkingDays = 0;
    qint64 TillAhead = 0; // seconds

    QDateTime Now() const { return Server.addDays(WorkingDays); }
    QDateTime Till() const { return Server.addSecs(TillAhead); }
};

// One step of a day: a sale, a Z report (perhaps killed), or a clock moved.
struct DayStep
{
    enum Kind { Sale, Z, ServerBack, WorkingDateBack, TillClock } What;
    qint64 Value = 0; // a sale's cents; a clock's seconds
    Kill Killed = Kill::None;
};

DayStep Sale(qint64 cents) { return {DayStep::Sale, cents}; }
DayStep ZReport(Kill kill = Kill::None) { return {DayStep::Z, 0, kill}; }
DayStep ServerBack(qint64 seconds) { return {DayStep::ServerBack, seconds}; }
DayStep WorkingDateBack() { return {DayStep::WorkingDateBack}; }
DayStep TillAhead(qint64 seconds) { return {DayStep::TillClock, seconds}; }

struct ClockCase
{
    const char *Name;
    std::vector<DayStep> Steps;
    // The Z reports stored, "number:cents", in number order.
    QStringList Stored;
};

const ClockCase ClockCases[] = {
    // The till's clock two hours ahead of the server: an empty Z report, taken again
    // after a kill, ends before the one before it.
    {"TillClockAheadOfTheServer",
     {TillAhead(7200), Sale(2000), ZReport(Kill::AfterCommit), ZReport(), Sale(1000), ZReport(Kill::AfterCommit),
      ZReport(), Sale(2000), ZReport()},
     {u"1:2000"_s, u"2:0"_s, u"3:1000"_s, u"4:0"_s, u"5:2000"_s}},
    // The working date moved back a day between two Z reports.
    {"WorkingDateMovedBack", {Sale(1500), ZReport(), WorkingDateBack(), ZReport(), Sale(500), ZReport()},
     {u"1:1500"_s, u"2:0"_s, u"3:500"_s}},
    // The server's clock an hour back at the end of summer time.
    {"ServerClockBackAtTheEndOfSummerTime", {Sale(1200), ZReport(), ServerBack(3600), ZReport(), Sale(800), ZReport()},
     {u"1:1200"_s, u"2:0"_s, u"3:800"_s}},
    // The till's clock behind the server: a receipt stored after a Z report, stamped
    // before its end, is the next one's.
    {"TillClockBehindTheServer", {TillAhead(-3600), Sale(700), ZReport(), Sale(300), ZReport()},
     {u"1:700"_s, u"2:300"_s}},
    // A Z report killed before its commit stores nothing and counts nothing.
    {"KilledBeforeTheCommit", {Sale(400), ZReport(Kill::AfterRead), ZReport(Kill::AfterStore), ZReport(), Sale(100), ZReport()},
     {u"1:400"_s, u"2:100"_s}},
};

void PrintTo(const ClockCase &test, std::ostream *out)
{
    *out << test.Name;
}

class StationZClockTest : public StationZTest, public ::testing::WithParamInterface<ClockCase>
{
};

// Each Z report counts exactly the receipts no Z report before it counted, whatever
// the server's clock, the working date and the till's clock say.
TEST_P(StationZClockTest, EachZReportCountsTheReceiptsNoEarlierOneCounted)
{
    Clocks clocks;
    int receipt = 0;
    for (const DayStep &step : GetParam().Steps) {
        clocks.Server = clocks.Server.addSecs(300);
        switch (step.What) {
        case DayStep::Sale: AddReceipt(++receipt, clocks.Till(), step.Value); break;
        case DayStep::Z: TakeZ(clocks.Now(), step.Killed); break;
        case DayStep::ServerBack: clocks.Server = clocks.Server.addSecs(-step.Value); break;
        case DayStep::WorkingDateBack: --clocks.WorkingDays; break;
        case DayStep::TillClock: clocks.TillAhead = step.Value; break;
        }
    }
    EXPECT_EQ(Joined(StoredZ()), Joined(GetParam().Stored));
    const TStationZTotals after = ReadStationZTotals(Tr(), Station, clocks.Now());
    EXPECT_EQ(after.Receipts, 0) << "a receipt no Z report counted";
    EXPECT_EQ(after.ZNo, GetParam().Stored.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, StationZClockTest, ::testing::ValuesIn(ClockCases),
    [](const ::testing::TestParamInfo<ClockCase> &info) { return std::string(info.param.Name); });

// A generated day as it must have come out: the receipts no Z report counted, and
// each stored Z report's receipts, by number.
struct ZModel
{
    std::map<int, qint64> Uncounted;          // receipt, cents
    std::vector<std::map<int, qint64>> Taken; // by Z number - 1

    void TakeAll()
    {
        Taken.push_back(Uncounted);
        Uncounted.clear();
    }
};

class StationZModelTest : public StationZTest
{
protected:
    // What must hold after any step: each receipt of the station in exactly one stored
    // Z report, the numbers 1..n once each, each report's values its receipts' sums,
    // and the running totals those of the receipts none counted.
    static void Check(const ZModel &model, const QDateTime &now, const std::string &where)
    {
        SCOPED_TRACE(where);
        QStringList stored;
        QStringList counted;
        std::map<int, int> numberOf;
        for (std::size_t z = 0; z < model.Taken.size(); ++z) {
            qint64 cents = 0;
            for (const auto &[id, value] : model.Taken[z]) {
                cents += value;
                numberOf[id] = int(z + 1);
            }
            stored << u"%1:%2"_s.arg(z + 1).arg(cents);
        }
        for (const auto &[id, number] : numberOf)
            counted << u"%1:%2"_s.arg(id).arg(number);
        ASSERT_EQ(Joined(StoredZ()), Joined(stored));
        ASSERT_EQ(Joined(CountedReceipts()), Joined(counted));
        qint64 running = 0;
        for (const auto &[id, value] : model.Uncounted)
            running += value;
        const TStationZTotals x = ReadStationZTotals(Tr(), Station, now);
        ASSERT_EQ(x.Receipts, int(model.Uncounted.size()));
        ASSERT_EQ(Cents(x.Total()), running);
        ASSERT_EQ(x.ZNo, int(model.Taken.size() + 1));
    }

    // One generated day: sales stamped by a till clock behind, right or a day ahead,
    // returns, receipts of another station and pending ones (no Z report of the station
    // counts them), the server's clock set back an hour, the working date moved back
    // and forth, and Z reports killed at each step and taken again.
    void RunDay(unsigned seed, int steps)
    {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (HESTOVA_STATIONZ_SEED repeats it)");
        Exec(u"DELETE FROM ZREPORTRECEIPT"_s);
        Exec(u"DELETE FROM ZREPORT"_s);
        Exec(u"DELETE FROM RECEIPT"_s);
        std::mt19937 random(seed);
        const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
        const qint64 tillOffsets[] = {-5400, 0, 0, 7200, 86400};
        const Kill kills[] = {Kill::None, Kill::None, Kill::AfterRead, Kill::AfterStore, Kill::AfterCommit};
        Clocks clocks;
        ZModel model;
        int receipt = 0;
        for (int step = 0; step < steps; ++step) {
            clocks.Server = clocks.Server.addSecs(60 + qint64(random() % 900));
            if (chance(8))
                clocks.Server = clocks.Server.addSecs(-3600);
            if (chance(8))
                clocks.WorkingDays = clocks.WorkingDays == 0 ? -1 : 0;
            if (chance(25))
                clocks.TillAhead = tillOffsets[random() % std::size(tillOffsets)];
            const int roll = int(random() % 100);
            if (roll < 50) {
                const qint64 cents = 50 + qint64(random() % 5000);
                AddReceipt(++receipt, clocks.Till(), cents);
                model.Uncounted[receipt] = cents;
            } else if (roll < 55) {
                const qint64 cents = 50 + qint64(random() % 1000);
                AddReceipt(++receipt, clocks.Till(), cents, ReturnsSeries);
                model.Uncounted[receipt] = -cents;
            } else if (roll < 60) {
                AddReceipt(++receipt, clocks.Till(), 999, SalesSeries, Station + 1);
            } else if (roll < 64) {
                AddReceipt(++receipt, clocks.Till(), 888, SalesSeries, Station, 4);
            } else {
                const Kill kill = kills[random() % std::size(kills)];
                const std::string what = "step " + std::to_string(step) + ", a Z report killed " + KillName(kill);
                TakeZ(clocks.Now(), kill);
                if (kill == Kill::None || kill == Kill::AfterCommit)
                    model.TakeAll();
                Check(model, clocks.Now(), what);
                if (kill != Kill::None && !HasFatalFailure()) {
                    // The cashier takes the Z report again.
                    TakeZ(clocks.Now());
                    model.TakeAll();
                    Check(model, clocks.Now(), what + ", taken again");
                }
            }
            if (HasFatalFailure())
                return;
        }
        Check(model, clocks.Now(), "the day's end");
    }
};

// Generated days against the model: a fixed set of seeds here; HESTOVA_STATIONZ_SEEDS
// runs that many more from HESTOVA_STATIONZ_SEED (a long run, outside the suite).
TEST_F(StationZModelTest, GeneratedDaysCountEachReceiptInExactlyOneZReport)
{
    const unsigned first = qEnvironmentVariableIsSet("HESTOVA_STATIONZ_SEED")
                               ? qEnvironmentVariable("HESTOVA_STATIONZ_SEED").toUInt()
                               : 1;
    const int seeds = qEnvironmentVariableIsSet("HESTOVA_STATIONZ_SEEDS")
                          ? qEnvironmentVariableIntValue("HESTOVA_STATIONZ_SEEDS")
                          : 12;
    for (int n = 0; n < seeds; ++n) {
        RunDay(first + unsigned(n), 40);
        if (HasFatalFailure())
            return;
    }
}

// The report's own counting: a return counts against the day, a receipt of another
// station or one still pending not at all; the stored values are the sums of the
// receipts the Z report counted, and one stored after its transaction began is the
// next one's.
TEST_F(StationZTest, TheZReportStoresTheSumsOfTheReceiptsItCounted)
{
    const QDateTime noon(QDate(2026, 5, 11), QTime(12, 0));
    AddReceipt(1, noon.addSecs(-600), 12400);
    AddReceipt(2, noon.addSecs(600), 1240, ReturnsSeries);
    AddReceipt(3, noon.addSecs(-400), 5000, SalesSeries, Station + 1);
    AddReceipt(4, noon.addSecs(-300), 7000, SalesSeries, Station, 4);
    const TStationZTotals x = ReadStationZTotals(Tr(), Station, noon);
    EXPECT_EQ(x.Receipts, 2);
    EXPECT_EQ(Cents(x.Total()), 11160);
    fb::Transaction own(&DataMod->IBase);
    own.start();
    TStationZTotals z = ReadStationZTotals(own, Station, noon);
    AddReceipt(5, noon.addSecs(60), 2480);
    StoreStationZReport(own, z);
    own.commit();
    EXPECT_EQ(z.Receipts, 2);
    EXPECT_EQ(Cents(z.Total()), 11160);
    EXPECT_EQ(Cents(z.Net[0]), 9000);
    EXPECT_EQ(Cents(z.Vat[0]), 2160);
    EXPECT_EQ(z.Until, noon.addSecs(600)) << "the latest receipt, stamped after now";
    EXPECT_EQ(Joined(StoredZ()), Joined(QStringList{u"1:11160"_s}));
    EXPECT_EQ(Cents(Value(u"SELECT ZR_FV1 FROM ZREPORT"_s).toDouble()), 2160);
    EXPECT_EQ(Value(u"SELECT ZR_DATE + ZR_TIME FROM ZREPORT"_s).toDateTime(), noon.addSecs(600));
    EXPECT_EQ(Joined(CountedReceipts()), Joined((QStringList{u"1:1"_s, u"2:1"_s})));
    const TStationZTotals next = TakeZ(noon.addSecs(120));
    EXPECT_EQ(next.ZNo, 2);
    EXPECT_EQ(Cents(next.Total()), 2480);
    EXPECT_EQ(next.Since, noon.addSecs(600));
    EXPECT_EQ(Joined(CountedReceipts()), Joined((QStringList{u"1:1"_s, u"2:1"_s, u"5:2"_s})));
}

// A Z report of the station while another of it is open in its own transaction
// waits for it, then stores nothing; the cashier is told in words. With receipts to
// count and without (then only the number stands between them).
TEST_F(StationZTest, ASecondZReportOfTheStationAtTheSameMomentStoresNothing)
{
    const QDateTime noon(QDate(2026, 5, 11), QTime(12, 0));
    for (const qint64 cents : {1000, 0}) {
        SCOPED_TRACE(cents ? "a receipt to count" : "nothing to count");
        if (cents)
            AddReceipt(1, noon, cents);
        fb::Transaction first(&DataMod->IBase);
        first.start();
        TStationZTotals taken = ReadStationZTotals(first, Station, noon);
        fb::Transaction second(&DataMod->IBase);
        second.start();
        TStationZTotals late = ReadStationZTotals(second, Station, noon);
        EXPECT_EQ(late.ZNo, taken.ZNo);
        StoreStationZReport(first, taken);
        first.commit();
        try {
            StoreStationZReport(second, late);
            ADD_FAILURE() << "a second Z report number " << late.ZNo << " stored";
        } catch (const EStationZTaken &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                u"Την ίδια στιγμή εκδόθηκε άλλο Z για το ταμείο 7. Αυτό το Z δεν καταχωρήθηκε."_s);
        }
        second.rollback();
    }
    EXPECT_EQ(Joined(StoredZ()), "1:1000 2:0");
    EXPECT_EQ(Joined(CountedReceipts()), "1:1");
}

// Two processes of one station over the server each take the Z report of the same
// receipts at once: both have read what they would count before either stores.
class StationZServerTest : public StationZTest
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        StationZTest::SetUp();
    }

    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }
};

// A station's process: reads the Z report's totals, says so, waits for "GO" on its
// input, stores and commits; then says what became of it.
TEST(StationZChild, DISABLED_TakesTheZReportAtTheBarrier)
{
    ScopedDataMod dataMod(qEnvironmentVariable("HESTOVA_STATIONZ_DB"));
    const QDateTime now = QDateTime::fromString(qEnvironmentVariable("HESTOVA_STATIONZ_NOW"), Qt::ISODate);
    fb::Transaction own(&DataMod->IBase);
    own.start();
    TStationZTotals totals = ReadStationZTotals(own, Station, now);
    std::cout << "\nZREAD " << totals.ZNo << ' ' << totals.Receipts << std::endl;
    std::string go;
    std::getline(std::cin, go);
    try {
        StoreStationZReport(own, totals);
        own.commit();
        std::cout << "\nSTORED " << totals.ZNo << ' ' << totals.Receipts << ' ' << qRound64(totals.Total() * 100)
                  << std::endl;
    } catch (const EStationZTaken &error) {
        own.rollback();
        std::cout << "\nTAKEN " << error.what() << std::endl;
    }
}

TEST_F(StationZServerTest, TwoProcessesOfTheStationTakeOneZReportBetweenThem)
{
    const QDateTime noon(QDate(2026, 5, 11), QTime(12, 0));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HESTOVA_STATIONZ_DB"_s, databasePath());
    environment.insert(u"HESTOVA_STATIONZ_NOW"_s, noon.toString(Qt::ISODate));
    // Odd trials add as many receipts as their number; even ones take an empty Z report.
    QStringList expected;
    int receipts = 0;
    for (int trial = 1; trial <= 6; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int count = trial % 2 ? trial : 0;
        for (int n = 0; n < count; ++n) {
            ++receipts;
            AddReceipt(receipts, noon.addSecs(receipts), 100 * trial);
        }
        QProcess stations[2];
        QByteArray outputs[2];
        for (QProcess &station : stations)
            ASSERT_TRUE(StartChildTest(station, "StationZChild.DISABLED_TakesTheZReportAtTheBarrier", environment));
        const QDeadlineTimer deadline(60000);
        for (int s = 0; s < 2; ++s) {
            QByteArray read;
            ASSERT_TRUE(ReadMarkedLine(stations[s], "ZREAD ", deadline, outputs[s], read)) << outputs[s].toStdString();
            EXPECT_EQ(read.toStdString(), std::to_string(trial) + ' ' + std::to_string(count));
        }
        // Both have read what they would count: now both store.
        for (QProcess &station : stations)
            station.write("GO\n");
        QStringList ends;
        for (int s = 0; s < 2; ++s) {
            ASSERT_TRUE(stations[s].waitForFinished(60000)) << outputs[s].toStdString();
            outputs[s] += stations[s].readAll();
            qsizetype at = outputs[s].indexOf("\nSTORED ");
            if (at < 0)
                at = outputs[s].indexOf("\nTAKEN ");
            ASSERT_GE(at, 0) << outputs[s].toStdString();
            ends << QString::fromUtf8(outputs[s].mid(at + 1, outputs[s].indexOf('\n', at + 1) - at - 1));
        }
        ends.sort();
        const qint64 cents = 100 * trial * count;
        EXPECT_EQ(Joined(ends), Joined({u"STORED %1 %2 %3"_s.arg(trial).arg(count).arg(cents),
                                        u"TAKEN Την ίδια στιγμή εκδόθηκε άλλο Z για το ταμείο 7. Αυτό το Z δεν "
                                        "καταχωρήθηκε."_s}));
        expected << u"%1:%2"_s.arg(trial).arg(cents);
        EXPECT_EQ(Joined(StoredZ()), Joined(expected));
    }
    EXPECT_EQ(Value(u"SELECT COUNT(*) || '/' || COUNT(DISTINCT ZR_ID) FROM ZREPORTRECEIPT"_s).toString(), u"9/3"_s)
        << "each receipt counted once";
}

// An older database: Z reports stored twice under one number by the race, and the
// receipts its Z reports counted by their time. The upgrade keeps every row, makes
// each number once from then on, and leaves counted what those Z reports counted.
class StationZUpgradeTest : public StationZTest
{
protected:
    static void Undo(std::initializer_list<const char *> statements)
    {
        Tr().commit();
        for (const char *statement : statements)
            DataMod->ExecSQL(QString::fromLatin1(statement), true);
        if (!Tr().isActive())
            Tr().start();
    }

    static void AddOlderZ(int id, int pos, int number, const QDateTime &at, qint64 cents)
    {
        Exec(u"INSERT INTO ZREPORT (ZR_ID, ZR_POS, ZR_NO, ZR_DATE, ZR_TIME, ZR_TV1, ZR_FV1) "
             "VALUES (:ID, :POS, :NO, :D, :T, :V, 0)"_s,
             {{u"ID"_s, id}, {u"POS"_s, pos}, {u"NO"_s, number}, {u"D"_s, at.isValid() ? QVariant(at.date()) : QVariant()},
              {u"T"_s, at.isValid() ? QVariant(at.time()) : QVariant()}, {u"V"_s, cents / 100.0}});
    }

    static QString Repeats()
    {
        return Value(u"SELECT LIST(ZR_REPEAT, ',') FROM (SELECT ZR_REPEAT FROM ZREPORT ORDER BY ZR_ID)"_s).toString();
    }
};

TEST_F(StationZUpgradeTest, AnOlderDatabaseKeepsItsZReportsAndWhatTheyCounted)
{
    // The first step adds the column; the second (which ends at after) fills it.
    const QString before = UpgradeSectionHolding(u"ALTER TABLE ZREPORT ADD ZR_REPEAT"_s).Before;
    const QString after = UpgradeSectionHolding(u"ADD CONSTRAINT UNQ_ZREPORT_NO"_s).Before;
    ASSERT_FALSE(before.isEmpty()) << "no upgrade step keeps a Z report's receipts";
    ASSERT_FALSE(after.isEmpty());
    Undo({"ALTER TABLE ZREPORT DROP CONSTRAINT UNQ_ZREPORT_NO", "DROP TABLE ZREPORTRECEIPT",
          "ALTER TABLE ZREPORT DROP ZR_REPEAT"});
    const QDateTime day(QDate(2026, 5, 11), QTime(20, 0));
    AddReceipt(1, day.addDays(-1).addSecs(-3600), 1000);
    AddOlderZ(1, Station, 1, day.addDays(-1), 1000);
    AddReceipt(2, day.addSecs(-7200), 500);
    AddOlderZ(2, Station, 2, day, 500);
    // The same receipts again, under the same number, by a second process at once.
    AddOlderZ(3, Station, 2, day.addSecs(1), 500);
    AddReceipt(3, day.addSecs(600), 300);
    // Another station, whose last Z report has no time: its next one counts everything.
    AddOlderZ(4, Station + 1, 1, QDateTime(), 0);
    AddReceipt(4, day.addSecs(-60), 200, SalesSeries, Station + 1);
    Exec(u"SET GENERATOR ZREPORT_SEQ TO 4"_s);
    ASSERT_EQ(RunUpgradeFrom(before).toStdString(), "");

    EXPECT_EQ(Joined(StoredZ()), Joined((QStringList{u"1:1000"_s, u"2:500"_s, u"2:500"_s}))) << "every row kept";
    EXPECT_EQ(Repeats(), u"0,0,1,0"_s);
    EXPECT_EQ(Joined(CountedReceipts()), Joined((QStringList{u"1:-1"_s, u"2:-1"_s}))) << "counted before the reports kept them";

    // A run stopped between the steps runs the second again, and a run from before them
    // (a database rewound, a step numbered anew) finds them done.
    Undo({"ALTER TABLE ZREPORT DROP CONSTRAINT UNQ_ZREPORT_NO", "DROP INDEX ZREPORTRECEIPT_INDX_ZREPORT"});
    ASSERT_EQ(RunUpgradeFrom(after).toStdString(), "");
    ASSERT_EQ(RunUpgradeFrom(before).toStdString(), "");
    EXPECT_EQ(Repeats(), u"0,0,1,0"_s);
    EXPECT_EQ(Joined(CountedReceipts()), Joined((QStringList{u"1:-1"_s, u"2:-1"_s})));
    EXPECT_EQ(Value(u"SELECT LIST(I, ',') FROM (SELECT TRIM(RDB$INDEX_NAME) || '=' || COALESCE(RDB$UNIQUE_FLAG, 0) "
                    "AS I FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('UNQ_ZREPORT_NO', 'ZREPORTRECEIPT_INDX_ZREPORT') "
                    "ORDER BY RDB$INDEX_NAME)"_s)
                  .toString()
                  .toStdString(),
        "UNQ_ZREPORT_NO=1,ZREPORTRECEIPT_INDX_ZREPORT=0");

    // The next Z report counts what came after the last one, under the next number.
    const TStationZTotals z = TakeZ(day.addSecs(900));
    EXPECT_EQ(z.ZNo, 3);
    EXPECT_EQ(Cents(z.Total()), 300);
    EXPECT_THROW(AddOlderZ(9, Station, 3, day, 0), fb::DatabaseError) << "a number taken twice";
    Tr().rollbackRetaining();
    EXPECT_EQ(TakeZ(day.addSecs(960), Kill::None, Station + 1).Receipts, 1);
}

// A station whose clock went back: its last Z report ended before an older one did. The
// upgrade counts as taken every receipt up to the latest end of any of its Z reports, so
// the first Z report after it counts none an older one counted; a database that ran the
// step when it claimed only up to the last report's end is mended by the step after.
TEST_F(StationZUpgradeTest, TheReceiptsAreClaimedUpToTheLatestEndOfAnyZReport)
{
    const QString before = UpgradeSectionHolding(u"ALTER TABLE ZREPORT ADD ZR_REPEAT"_s).Before;
    const QString mend = UpgradeSectionHolding(u"INSERT INTO ZREPORTRECEIPT"_s, true).Before;
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(mend.isEmpty());
    ASSERT_NE(mend, UpgradeSectionHolding(u"INSERT INTO ZREPORTRECEIPT"_s).Before) << "a step of its own mends";
    const QDateTime day(QDate(2026, 5, 11), QTime(20, 0));
    const auto olderDatabase = [&] {
        Undo({"ALTER TABLE ZREPORT DROP CONSTRAINT UNQ_ZREPORT_NO", "DROP TABLE ZREPORTRECEIPT",
              "ALTER TABLE ZREPORT DROP ZR_REPEAT"});
        Exec(u"DELETE FROM RECEIPT"_s);
        Exec(u"DELETE FROM ZREPORT"_s);
        AddReceipt(1, day.addSecs(-3600), 1000);
        AddOlderZ(1, Station, 1, day, 1000);
        // The clock went back two hours: the next report ends before the first one did.
        AddReceipt(2, day.addSecs(-6600), 500);
        AddOlderZ(2, Station, 2, day.addSecs(-5400), 500);
        AddReceipt(3, day.addSecs(1800), 300);
        Exec(u"SET GENERATOR ZREPORT_SEQ TO 2"_s);
    };
    olderDatabase();
    ASSERT_EQ(RunUpgradeFrom(before).toStdString(), "");
    EXPECT_EQ(Joined(CountedReceipts()), Joined((QStringList{u"1:-1"_s, u"2:-1"_s})));
    EXPECT_EQ(Cents(TakeZ(day.addSecs(3600)).Total()), 300) << "only what came after both reports";

    // A database that ran the step when it stopped at the last report's end.
    olderDatabase();
    ASSERT_EQ(RunUpgradeFrom(before).toStdString(), "");
    Exec(u"DELETE FROM ZREPORTRECEIPT WHERE RC_ID = 1"_s);
    ASSERT_EQ(RunUpgradeFrom(mend).toStdString(), "");
    EXPECT_EQ(Joined(CountedReceipts()), Joined((QStringList{u"1:-1"_s, u"2:-1"_s})));
    EXPECT_EQ(Cents(TakeZ(day.addSecs(3600)).Total()), 300);
}

} // namespace
