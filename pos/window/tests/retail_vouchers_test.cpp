// Gift vouchers taken by the tills' payments: a voucher is held for one receipt
// from its check on, used by the transaction that stores that receipt, and given
// back when its line or its receipt goes; it pays at most what it is worth.

#include "pos/window/tests/poswindowfixture.h"
#include "pos/window/tests/otherstation.h"
#include <testsupport/retailaccess.h>
#include "pos/window/tests/voucherfixture.h"

#include "pos/services/TRetailReceiptStore.h"
#include "pos/window/RetailDialogs.h"
#include "pos/window/TRetailLineData.h"

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/T_Retail.h"

#include "core/data/DataMod.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"

#include "testsupport/modaldialoganswerer.h"
#include "testsupport/pacedinput.h"

#include <gtest/gtest.h>

#include <functional>

#include <optional>

namespace {

using namespace Qt::StringLiterals;
using Outcome = TGiftVoucherCheck::Outcome;

// One station's receipt store over the site database, as its sales window has it:
// a transaction like the window's, the station's name and journal, an engine
// holding a receipt of 10.00 on series 50 that its payments are added to.
struct StoreTill
{
    explicit StoreTill(const QString &station, const QString &journal = QStringLiteral("/tills/a/tmprec.dat"))
    {
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        store.SiteNumber = 1;
        store.StationName = station;
        engine.Journal.SetPath(journal);
        ArrangeStatus(engine.Receipt, [](TStatusRec &s) {
            TReceiptRec &receipt = s.Receipt;
            receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
            receipt.TransSeries = 50;
            receipt.Fiscal = 1;
            receipt.Total = 10.0;
            receipt.GrossByVat[0] = 10.0;
            receipt.NetByVat[0] = 8.06;
            receipt.ReceiptNo.setText(QStringLiteral("000042"));
        });
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.PriceId = 1;
        line->rec.ItemId = 1;
        line->rec.Code.setText(QStringLiteral("1001"));
        line->rec.Quantity = 1;
        line->rec.Price = line->rec.Value = line->rec.Amount = 10.0;
        line->rec.NetAmount = 8.06;
        line->rec.VatCode = 'A';
        line->rec.VatRate = 24;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
    }
    ~StoreTill()
    {
        if (transaction.isActive())
            transaction.rollback();
    }

    // The voucher of code held for a payment line of amount, added to the receipt.
    TGiftVoucherCheck Pay(const QString &code, double amount, bool committed = true)
    {
        const TGiftVoucherCheck check = store.CheckGiftVoucher(code, amount);
        TPayLineRec payment{};
        payment.Committed = committed ? 1 : 0;
        payment.Value = payment.Amount = payment.CurrencyAmount = amount;
        payment.PmId = 1;
        payment.PayKind = 44;
        payment.VoucherId = check.Result == Outcome::Held ? check.Id : 0;
        engine.Receipt.AddPayment(payment, TestReceiptKey());
        return check;
    }

    TReceiptSaveResult Save()
    {
        EXPECT_EQ(store.BeginReceiptSave(), 1);
        return store.SaveReceipt();
    }

    T_Retail engine;
    fb::Transaction transaction{&DataMod->IBase};
    TRetailReceiptStore store{transaction, engine};
};

class GiftVoucherStore : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        AddVoucherCampaigns();
    }

    // A till's receipt of another number: a series takes each device number once.
    static void Numbered(StoreTill &till, int number)
    {
        ArrangeStatus(till.engine.Receipt, [number](TStatusRec &s) {
            s.Receipt.ReceiptNo.setText(QStringLiteral("%1").arg(number, 6, 10, QChar(u'0')));
        });
    }
};

// ---- What a voucher is worth --------------------------------------------------

// A coupon of the campaign valid today (worth 5.00 unless the case says) offered
// for an amount: held when it is free and worth the amount, its kept balance
// (above 0) counting before the campaign's value.
struct WorthCase
{
    const char *name;
    int status;
    std::optional<double> balance;
    std::optional<double> value; // GV_VALUE of the campaign
    double amount;
    Outcome outcome;
    double worth;
};

void PrintTo(const WorthCase &c, std::ostream *out)
{
    *out << c.name;
}

class GiftVoucherWorth : public GiftVoucherStore, public ::testing::WithParamInterface<WorthCase>
{
};

TEST_P(GiftVoucherWorth, AVoucherPaysAtMostWhatItIsWorth)
{
    const WorthCase &c = GetParam();
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER SET GV_VALUE = :V WHERE GV_ID = 1"),
         {{QStringLiteral("V"), c.value ? QVariant(*c.value) : QVariant()}});
    Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                        "REC_VERSION) VALUES (1, 50, 'C50', :B, :S, 0)"),
         {{QStringLiteral("B"), c.balance ? QVariant(*c.balance) : QVariant()}, {QStringLiteral("S"), c.status}});
    StoreTill till(QStringLiteral("TILL1"));
    const TGiftVoucherCheck check = till.store.CheckGiftVoucher(QStringLiteral("C50"), c.amount);
    EXPECT_EQ(check.Result, c.outcome);
    if (c.outcome == Outcome::Held) {
        EXPECT_EQ(check.Id, 50);
    }
    if (c.outcome == Outcome::AboveWorth) {
        EXPECT_DOUBLE_EQ(check.Worth, c.worth);
    }
    EXPECT_EQ(VoucherState(50), c.outcome == Outcome::Held ? QStringLiteral("3 TILL1") : QString::number(c.status))
        << "held at once, or left as it was";
}

INSTANTIATE_TEST_SUITE_P(Cases, GiftVoucherWorth,
    ::testing::Values(
        WorthCase{"FreeForItsValue", 0, 0.0, 5.0, 5.0, Outcome::Held, 5.0},
        WorthCase{"FreeForLess", 0, 0.0, 5.0, 2.5, Outcome::Held, 5.0},
        WorthCase{"FreeForACentMore", 0, 0.0, 5.0, 5.01, Outcome::AboveWorth, 5.0},
        WorthCase{"FreeForTwiceItsValue", 0, 0.0, 5.0, 10.0, Outcome::AboveWorth, 5.0},
        WorthCase{"PartUsedForItsBalance", 2, 3.0, 20.0, 3.0, Outcome::Held, 3.0},
        WorthCase{"PartUsedForMoreThanItsBalance", 2, 3.0, 20.0, 4.0, Outcome::AboveWorth, 3.0},
        WorthCase{"FreeWithABalanceKept", 0, 7.5, 20.0, 8.0, Outcome::AboveWorth, 7.5},
        WorthCase{"NoBalanceKeptTakesTheValue", 2, std::nullopt, 20.0, 20.0, Outcome::Held, 20.0},
        WorthCase{"ACampaignWithoutValue", 0, 0.0, std::nullopt, 1.0, Outcome::AboveWorth, 0.0},
        WorthCase{"Used", 1, 0.0, 5.0, 1.0, Outcome::Invalid, 0.0},
        WorthCase{"HeldElsewhere", 3, 0.0, 5.0, 1.0, Outcome::InUse, 0.0}),
    [](const ::testing::TestParamInfo<WorthCase> &info) { return std::string(info.param.name); });

TEST_F(GiftVoucherStore, UnknownCodesAndOtherCampaignsAreRefusedAndChangeNothing)
{
    StoreTill till(QStringLiteral("TILL1"));
    for (const char *code : {"NOSUCH", "", "OLD1", "GV' OR ''='", "gv1"}) {
        const TGiftVoucherCheck check = till.store.CheckGiftVoucher(QString::fromUtf8(code), 1.0);
        EXPECT_EQ(check.Result, Outcome::Invalid) << code;
    }
    EXPECT_EQ(VoucherStates(), QStringLiteral("GV1:0 GV2:0 GV3:0 OLD1:0"));
}

// ---- Two tills -------------------------------------------------------------

// Two stations check one voucher, each way round: the first holds it, the second
// is refused at its own check and told where it is held, and takes it once the
// first gives it back. A station's second line with the same voucher is refused too.
TEST_F(GiftVoucherStore, OneVoucherIsHeldByOneTillAtATime)
{
    StoreTill one(QStringLiteral("TILL1"));
    StoreTill two(QStringLiteral("TILL2"));
    for (auto [first, second] : {std::pair{&one, &two}, std::pair{&two, &one}}) {
        const TGiftVoucherCheck held = first->store.CheckGiftVoucher(QStringLiteral("GV1"), 5.0);
        ASSERT_EQ(held.Result, Outcome::Held);
        const TGiftVoucherCheck refused = second->store.CheckGiftVoucher(QStringLiteral("GV1"), 5.0);
        EXPECT_EQ(refused.Result, Outcome::InUse);
        EXPECT_EQ(refused.Holder, u"1 ("_s + first->store.StationName + u')');
        EXPECT_EQ(first->store.CheckGiftVoucher(QStringLiteral("GV1"), 1.0).Result, Outcome::InUse) << "twice at one till";
        second->store.ReleaseGiftVoucher(held.Id);
        EXPECT_EQ(VoucherState(held.Id), QStringLiteral("3 ") + first->store.StationName) << "only its holder gives it back";
        first->store.ReleaseGiftVoucher(held.Id);
        EXPECT_EQ(VoucherState(held.Id), QStringLiteral("0"));
    }
}

// ---- The receipt's end --------------------------------------------------------

TEST_F(GiftVoucherStore, AStoredReceiptUsesItsVouchersInTheTransactionThatStoresIt)
{
    StoreTill till(QStringLiteral("TILL1"));
    ASSERT_EQ(till.Pay(QStringLiteral("GV1"), 5.0).Result, Outcome::Held);
    ASSERT_EQ(till.Pay(QStringLiteral("GV2"), 5.0, false).Result, Outcome::Held) << "a line left uncommitted";
    TPayLineRec cash{};
    cash.Committed = 1;
    cash.Value = cash.Amount = cash.CurrencyAmount = 5.0;
    cash.PmId = 1;
    cash.PayKind = 41;
    till.engine.Receipt.AddPayment(cash, TestReceiptKey());

    // A store that fails (the receipt's key is one a receipt holds) uses nothing.
    Exec(QStringLiteral("SET GENERATOR RECEIPT_SEQ TO 0"));
    Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, PA_ID, REC_VERSION) VALUES (1, 1, CURRENT_DATE, CURRENT_TIME, 0, 50, 0, 0, 1, 0, 0)"));
    const TReceiptSaveResult failed = till.Save();
    ASSERT_FALSE(failed.Stored());
    EXPECT_EQ(VoucherState(1), QStringLiteral("3 TILL1")) << "still held for the receipt that was not stored";
    EXPECT_EQ(VoucherState(2), QStringLiteral("3 TILL1"));
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), 0);

    Exec(QStringLiteral("DELETE FROM RECEIPT"));
    // What comes after the commit (upload, transmission, copies) finds the voucher used.
    QString whileUploading;
    till.store.AfterStored = [&whileUploading] { whileUploading = VoucherState(1); };
    const TReceiptSaveResult stored = till.Save();
    EXPECT_EQ(whileUploading, QStringLiteral("1"));
    ASSERT_TRUE(stored.Stored()) << stored.Error.toStdString();
    EXPECT_TRUE(stored.Notice.isEmpty());
    EXPECT_EQ(VoucherStates(), QStringLiteral("GV1:1 GV2:0 GV3:0 OLD1:0"))
        << "the committed payment's voucher used, the uncommitted line's back";
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), 2);
    EXPECT_EQ(HoldRows(), 0);
}

struct EndCase
{
    const char *name;
    int status;      // of the voucher before it was held
    bool voided;     // the receipt voided, else stored and removed again after a failed print
};

void PrintTo(const EndCase &c, std::ostream *out)
{
    *out << c.name;
}

class GiftVoucherReceiptGone : public GiftVoucherStore, public ::testing::WithParamInterface<EndCase>
{
};

// A receipt that is not stored gives its vouchers back as they were: voided, or
// removed again after its print failed (a station without a fiscal device).
TEST_P(GiftVoucherReceiptGone, ItsVouchersGoBackAsTheyWere)
{
    const EndCase &c = GetParam();
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = :S, GVB_BALANCE = 6 WHERE GVB_BARCODE = 'GV1'"),
         {{QStringLiteral("S"), c.status}});
    StoreTill till(QStringLiteral("TILL1"));
    ASSERT_EQ(till.Pay(QStringLiteral("GV1"), 5.0).Result, Outcome::Held);
    ASSERT_EQ(till.Pay(QStringLiteral("GV2"), 5.0).Result, Outcome::Held);
    if (c.voided) {
        till.engine.Receipt.EndAs(ReceiptEndKind::Voided, TestReceiptKey());
    } else {
        till.engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
        till.store.PrintDocument = [] { return false; };
    }
    const TReceiptSaveResult result = till.Save();
    EXPECT_EQ(result.Answer(), c.voided ? 1 : 0);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(VoucherStates(), QStringLiteral("GV1:%1 GV2:0 GV3:0 OLD1:0").arg(c.status));
    EXPECT_EQ(Value(QStringLiteral("SELECT GVB_BALANCE FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = 1")).toDouble(), 6.0)
        << "the balance it had";
    EXPECT_EQ(HoldRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, GiftVoucherReceiptGone,
    ::testing::Values(EndCase{"VoidedFree", 0, true}, EndCase{"VoidedPartUsed", 2, true},
                      EndCase{"RemovedFree", 0, false}, EndCase{"RemovedPartUsed", 2, false}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

// At its start a till keeps the holds of the receipt it recovered and gives back
// every other hold of its own; another till's holds, also one on the same
// computer with a journal of its own, are not its to give.
TEST_F(GiftVoucherStore, AStartGivesBackWhatTheRecoveredReceiptDoesNotHold)
{
    StoreTill till(QStringLiteral("TILL1"));
    StoreTill other(QStringLiteral("TILL2"));
    StoreTill beside(QStringLiteral("TILL1"), QStringLiteral("/tills/b/tmprec.dat"));
    ASSERT_EQ(till.Pay(QStringLiteral("GV1"), 5.0).Result, Outcome::Held);
    ASSERT_EQ(till.Pay(QStringLiteral("GV2"), 5.0).Result, Outcome::Held);
    ASSERT_EQ(other.Pay(QStringLiteral("GV3"), 5.0).Result, Outcome::Held);
    ASSERT_EQ(beside.Pay(QStringLiteral("OLD1"), 0.0).Result, Outcome::Invalid);
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GV_ID = 1, GVB_BARCODE = 'GV4' WHERE GVB_BARCODE = 'OLD1'"));
    ASSERT_EQ(beside.Pay(QStringLiteral("GV4"), 5.0).Result, Outcome::Held);
    StoreTill restarted(QStringLiteral("TILL1"));
    restarted.store.KeepGiftVouchers({1});
    EXPECT_EQ(VoucherStates(), QStringLiteral("GV1:3 GV2:0 GV3:3 GV4:3"));
    EXPECT_EQ(VoucherState(1), QStringLiteral("3 TILL1"));
    restarted.store.KeepGiftVouchers({});
    EXPECT_EQ(VoucherStates(), QStringLiteral("GV1:0 GV2:0 GV3:3 GV4:3"));
}

// A receipt whose voucher's hold went (given back by hand meanwhile) uses it when
// it is still free; one another till holds or used is stored all the same (the
// device closed the receipt already) and the cashier is told.
TEST_F(GiftVoucherStore, AVoucherWhoseHoldWentIsUsedWhenFreeAndToldWhenTaken)
{
    StoreTill till(QStringLiteral("TILL1"));
    StoreTill other(QStringLiteral("TILL2"));
    ASSERT_EQ(till.Pay(QStringLiteral("GV1"), 5.0).Result, Outcome::Held);
    ASSERT_EQ(till.Pay(QStringLiteral("GV2"), 5.0).Result, Outcome::Held);
    till.store.KeepGiftVouchers({});
    ASSERT_EQ(other.store.CheckGiftVoucher(QStringLiteral("GV2"), 5.0).Result, Outcome::Held);
    const TReceiptSaveResult stored = till.Save();
    ASSERT_TRUE(stored.Stored()) << stored.Error.toStdString();
    EXPECT_EQ(stored.Notice, QStringLiteral("Το δωροκουπόνι έχει ήδη χρησιμοποιηθεί σε άλλο ταμείο"));
    EXPECT_EQ(VoucherState(1), QStringLiteral("1"));
    EXPECT_EQ(VoucherState(2), QStringLiteral("3 TILL2"));
}

// ---- A voucher paid in part ---------------------------------------------------

// A voucher's balance of 20.00 paid in parts at two tills, one receipt after another:
// each part comes off what it is worth, the rest stays its balance ("Υπολείπεται",
// status 2) for the next receipt, and the last part uses it up.
TEST_F(GiftVoucherStore, AVoucherPaidInPartKeepsTheRestForTheNextReceipt)
{
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_BALANCE = 20 WHERE GVB_ID = 1"));
    const struct
    {
        const char *station;
        double amount;
        const char *left;
    } parts[] = {{"TILL1", 5.0, "2:15.000"}, {"TILL2", 12.5, "2:2.500"}, {"TILL1", 2.5, "1:0.000"}};
    int number = 42;
    for (const auto &part : parts) {
        StoreTill till(QString::fromLatin1(part.station));
        Numbered(till, ++number);
        ASSERT_EQ(till.Pay(QStringLiteral("GV1"), part.amount).Result, Outcome::Held) << part.left;
        const TReceiptSaveResult stored = till.Save();
        ASSERT_TRUE(stored.Stored()) << stored.Error.toStdString();
        EXPECT_TRUE(stored.Notice.isEmpty()) << stored.Notice.toStdString();
        EXPECT_EQ(Value(QStringLiteral("SELECT GVB_STATUS || ':' || GVB_BALANCE FROM GIFT_VOUCHER_BARCODE "
                                       "WHERE GVB_ID = 1"))
                      .toString(),
                  QString::fromLatin1(part.left));
    }
    StoreTill late(QStringLiteral("TILL2"));
    EXPECT_EQ(late.Pay(QStringLiteral("GV1"), 0.5).Result, Outcome::Invalid) << "used up";
    EXPECT_EQ(HoldRows(), 0);
}

// A part taken while the rest is held elsewhere: the second till is refused until the
// first's receipt is stored, then pays at most what is left.
TEST_F(GiftVoucherStore, TwoTillsTakeEachPartOnce)
{
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_BALANCE = 8, GVB_STATUS = 2 WHERE GVB_ID = 1"));
    StoreTill one(QStringLiteral("TILL1"));
    StoreTill two(QStringLiteral("TILL2"));
    Numbered(two, 43);
    ASSERT_EQ(one.Pay(QStringLiteral("GV1"), 5.0).Result, Outcome::Held);
    EXPECT_EQ(two.store.CheckGiftVoucher(QStringLiteral("GV1"), 3.0).Result, Outcome::InUse);
    ASSERT_TRUE(one.Save().Stored());
    const TGiftVoucherCheck more = two.store.CheckGiftVoucher(QStringLiteral("GV1"), 5.0);
    EXPECT_EQ(more.Result, Outcome::AboveWorth);
    EXPECT_DOUBLE_EQ(more.Worth, 3.0);
    ASSERT_EQ(two.Pay(QStringLiteral("GV1"), 3.0).Result, Outcome::Held);
    ASSERT_TRUE(two.Save().Stored());
    EXPECT_EQ(VoucherStates(), QStringLiteral("GV1:1 GV2:0 GV3:0 OLD1:0"));
}

// ---- At the till -------------------------------------------------------------

// The sales window on the test device (or device), the item 1003 of 10.00 rung up
// and keys run after it; the coupons' numbers are the next of codes.
struct VoucherTill
{
    void Run(const QString &keys)
    {
        form->QueueCommand(keys);
        form->FeedQueue();
    }
    RetailState State() const { return form->Engine().State(); }
    QString HeldHere() const { return QStringLiteral("3 ") + form->Store().StationName; }

    std::unique_ptr<TRetailDBForm> form;
    std::unique_ptr<CouponCodes> coupons; // before the window goes, so before the engine
};

class GiftVoucherAtTheTill : public GiftVoucherStore
{
protected:
    VoucherTill open(const QStringList &codes, const QString &keys, T_PointOfSalesDM *device = nullptr)
    {
        VoucherTill till{openWindow(QStringLiteral("1")), nullptr};
        if (device)
            till.form->ConnectRetailClient = [device] { return device; };
        EXPECT_TRUE(till.form->Activate());
        till.coupons = std::make_unique<CouponCodes>(till.form->Engine());
        till.coupons->codes = codes;
        type(*till.form, QStringLiteral("1003\n"));
        till.Run(keys);
        return till;
    }
};

// Each way a receipt paid in part by a voucher ends, in the three device modes:
// completed or closed without more payment it is stored with the voucher used,
// and the next receipt is refused the voucher; voided, the voucher is free and
// the next receipt takes it.
class GiftVoucherTillEnds : public GiftVoucherAtTheTill, public ::testing::WithParamInterface<VoucherRoad>
{
};

TEST_P(GiftVoucherTillEnds, TheVoucherIsUsedWithTheStoredReceiptOnly)
{
    const VoucherRoad &c = GetParam();
    AddVoucherPayMode(c.mode);
    VoucherTill till = open({QStringLiteral("GV1"), QStringLiteral("GV1")}, QStringLiteral("[SUBTOTAL]5,00[PAYMENT5]"));
    ASSERT_EQ(till.State(), S::Payment) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(VoucherState(1), till.HeldHere()) << "held from its check on";
    till.Run(QString::fromUtf8(c.end));
    EXPECT_EQ(till.State(), c.stored ? S::Change : S::Free) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), c.stored ? 1 : 0);
    EXPECT_EQ(VoucherState(1), c.stored ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(HoldRows(), 0);

    boxes.clear();
    type(*till.form, QStringLiteral("1003\n"));
    till.Run(QStringLiteral("[SUBTOTAL]5,00[PAYMENT5]"));
    if (c.stored) {
        EXPECT_EQ(BoxTexts(boxes), QStringLiteral("Το κουπόνι δεν είναι έγκυρο"));
        EXPECT_EQ(till.State(), S::Subtotal);
    } else {
        EXPECT_EQ(till.State(), S::Payment) << BoxTexts(boxes).toStdString();
        EXPECT_EQ(VoucherState(1), till.HeldHere());
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, GiftVoucherTillEnds, ::testing::ValuesIn(VoucherRoads),
    [](const ::testing::TestParamInfo<VoucherRoad> &info) { return std::string(info.param.name); });

// The back office and a till's open receipt paid in part by a voucher, in the three
// device modes (a receipt of 10.00, 5.00 by the coupon). While the till runs its hold
// is guarded: the release is refused, another till is refused the coupon, and the
// receipt is stored with it, once. When the till's connection went (the server
// stopped and came back), its guard went with it and the release goes through; the
// till finds out before its device ends the receipt: the coupon's payment is dropped,
// the cashier told, the rest asked, and the coupon pays the other till's receipt only.
class GiftVoucherReleasedAtTheBackOffice : public GiftVoucherAtTheTill, public ::testing::WithParamInterface<int>
{
};

TEST_P(GiftVoucherReleasedAtTheBackOffice, AVoucherPaysOneReceiptWhateverTheOrder)
{
    const int mode = GetParam();
    AddVoucherPayMode(mode);
    KeptDevice device(db.folder() + QStringLiteral("/device.txt"));
    {
        VoucherTill till = open({QStringLiteral("GV1")}, QStringLiteral("[SUBTOTAL]5,00[PAYMENT5]"), &device);
        ASSERT_EQ(till.State(), S::Payment) << BoxTexts(boxes).toStdString();
        EXPECT_TRUE(TRetailGiftVouchers::Guarded(DataMod->IBase, 1)) << "a running till guards its hold";
        StoreTill other(QStringLiteral("TILL2"));
        EXPECT_EQ(other.store.CheckGiftVoucher(QStringLiteral("GV1"), 5.0).Result, Outcome::InUse);
        till.Run(QStringLiteral("5,00[CASH]"));
        EXPECT_EQ(till.State(), S::Change) << BoxTexts(boxes).toStdString();
        EXPECT_EQ(PaymentsBy(QStringLiteral("GV1")), 1);
        EXPECT_EQ(VoucherState(1), QStringLiteral("1"));
        EXPECT_FALSE(TRetailGiftVouchers::Guarded(DataMod->IBase, 1)) << "the guard ends with the receipt";
    }

    boxes.clear();
    VoucherTill till = open({QStringLiteral("GV2")}, QStringLiteral("[SUBTOTAL]5,00[PAYMENT5]"), &device);
    ASSERT_EQ(till.State(), S::Payment) << BoxTexts(boxes).toStdString();
    const qint64 attachment = Value(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
    const int receiptsBefore = Count(QStringLiteral("RECEIPT"));
    {
        OtherStation office(databasePath(), DataMod->IBase.params());
        office.Hold(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(attachment));
        office.Release();
        // Nothing guards the hold now: the back office releases it, as the voucher
        // window stores a release, and another till's receipt uses the coupon up.
        ASSERT_FALSE(TRetailGiftVouchers::Guarded(office.Connection(), 2));
        office.Hold(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = 1 WHERE GVB_ID = 2"));
        office.Hold(QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = '%1'").arg(TRetailGiftVouchers::HoldName(2)));
        office.Release();
    }
    boxes.clear();
    till.Run(QStringLiteral("5,00[CASH]"));
    EXPECT_EQ(till.State(), S::Payment) << BoxTexts(boxes).toStdString();
    EXPECT_TRUE(BoxTexts(boxes).contains(QStringLiteral("Το κουπόνι GV2 δεν είναι πια δεσμευμένο για αυτή την απόδειξη")))
        << BoxTexts(boxes).toStdString();
    EXPECT_DOUBLE_EQ(till.form->Engine().Receipt.Header().Paid, 5.0) << "the cash counts, the coupon does not";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), receiptsBefore) << "nothing stored before the rest is paid";
    boxes.clear();
    till.Run(QStringLiteral("5,00[CASH]"));
    EXPECT_EQ(till.State(), S::Change) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(PaymentsBy(QStringLiteral("GV2")), 0) << "the coupon paid the other till's receipt only";
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT P JOIN RECEIPT R ON R.RC_ID = P.RC_ID "
                                   "WHERE R.RC_ID = (SELECT MAX(RC_ID) FROM RECEIPT) AND P.PK_ID <> 44"))
                  .toInt(),
              2);
    EXPECT_EQ(VoucherState(2), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Modes, GiftVoucherReleasedAtTheBackOffice, ::testing::Values(0, 1, 3),
    [](const ::testing::TestParamInfo<int> &info) {
        return std::string(info.param == 0 ? "LineByLine" : info.param == 1 ? "AtClosing" : "WithoutDevice");
    });

// Whatever a void does: a void the device refuses leaves the receipt open with
// its voucher held, and the voucher is used when the receipt is then completed,
// or free when a second void goes through.
TEST_F(GiftVoucherAtTheTill, AVoidTheDeviceRefusesLeavesTheVoucherHeldForItsReceipt)
{
    AddVoucherPayMode(0);
    for (const bool completed : {true, false}) {
        // One device for both receipts: its count goes on past the first one stored.
        KeptDevice device(db.folder() + QStringLiteral("/device.txt"));
        const QString code = completed ? QStringLiteral("GV1") : QStringLiteral("GV2");
        const qint32 id = completed ? 1 : 2;
        VoucherTill till = open({code}, QStringLiteral("[SUBTOTAL]5,00[PAYMENT5]"), &device);
        ASSERT_EQ(till.State(), S::Payment) << BoxTexts(boxes).toStdString();
        boxes.clear();
        device.RefuseVoid = true;
        till.Run(QStringLiteral("[VOIDRECEIPT]"));
        EXPECT_TRUE(BoxTexts(boxes).contains(QStringLiteral("Η απόδειξη δεν ακυρώθηκε"))) << BoxTexts(boxes).toStdString();
        EXPECT_EQ(till.State(), S::Payment);
        EXPECT_EQ(VoucherState(id), till.HeldHere()) << "the receipt still holds it";
        device.RefuseVoid = false;
        till.Run(completed ? QStringLiteral("5,00[CASH]") : QStringLiteral("[VOIDRECEIPT]"));
        EXPECT_EQ(till.State(), completed ? S::Change : S::Free) << BoxTexts(boxes).toStdString();
        EXPECT_EQ(VoucherState(id), completed ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(PaymentsBy(code), completed ? 1 : 0);
    }
}

// A voucher offered for more than it is worth is refused with its value; the
// cashier takes it for its value and the rest another way.
TEST_F(GiftVoucherAtTheTill, TheTillRefusesAVoucherForMoreThanItIsWorth)
{
    AddVoucherPayMode(0);
    VoucherTill till = open({QStringLiteral("GV1"), QStringLiteral("GV1")},
                            QStringLiteral("[SUBTOTAL][PAYMENT5][PAYMENT5]"));
    EXPECT_EQ(BoxTexts(boxes), QStringLiteral("Η πληρωμή υπερβαίνει την αξία του κουπονιού (5,00)"));
    EXPECT_EQ(till.State(), S::Subtotal);
    EXPECT_EQ(VoucherState(1), QStringLiteral("0"));
    boxes.clear();
    till.Run(QStringLiteral("5,00[PAYMENT5]5,00[CASH]"));
    EXPECT_EQ(till.State(), S::Change) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(PT_VALUE, ' ') FROM (SELECT PT_VALUE FROM PAYMENT ORDER BY PT_ID)"))
                  .toString(),
              QStringLiteral("5.000 5.000"));
    EXPECT_EQ(VoucherState(1), QStringLiteral("1"));
}

// A coupon refused at its check: while the cashier reads why, the payment grid's
// line names the coupon's pay mode, its number and the reason, not the cash mode
// the line was proposed with; the line is gone once the refusal is read.
struct RefusedCoupon
{
    const char *name;
    const char *code;
    const char *keys;
    const char *setup; // a statement run before, or nothing
    const char *box;
    const char *reason;
    bool racing = false; // the statement is another till's hold under way: not committed while the till checks
};

void PrintTo(const RefusedCoupon &c, std::ostream *out)
{
    *out << c.name;
}

class GiftVoucherRefusedLine : public GiftVoucherAtTheTill, public ::testing::WithParamInterface<RefusedCoupon>
{
};

TEST_P(GiftVoucherRefusedLine, TheGridLineNamesTheCouponAndWhy)
{
    const RefusedCoupon &c = GetParam();
    AddVoucherPayMode(0);
    fb::Transaction other(&DataMod->IBase);
    if (c.racing) {
        other.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        other.start();
        fb::Query(&other, QString::fromUtf8(c.setup)).execute();
    } else if (*c.setup) {
        Exec(QString::fromUtf8(c.setup));
    }
    VoucherTill till{openWindow(QStringLiteral("1")), nullptr};
    ASSERT_TRUE(till.form->Activate());
    till.coupons = std::make_unique<CouponCodes>(till.form->Engine());
    till.coupons->codes = QStringList{QString::fromUtf8(c.code)};
    type(*till.form, QStringLiteral("1003\n"));
    QStringList shown;
    MessageAnswerer reading([&](const MessageRequest &request) {
        boxes << request;
        TdxMemData &payments = till.form->Lines().PaymentsMDS();
        QStringList row;
        for (const char *name : {"PM_DESC", "CUR_BALANCE", "PT_CARDNO", "PT_CARDNAME"})
            row << payments.FieldByName(QString::fromLatin1(name)).DisplayText();
        shown << row.join(u'|');
        return int(mrOk);
    });
    till.Run(QString::fromUtf8(c.keys));
    EXPECT_EQ(BoxTexts(boxes), QString::fromUtf8(c.box));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Κουπόνι|1|%1|%2").arg(QString::fromUtf8(c.code), QString::fromUtf8(c.reason))});
    TdxMemData &payments = till.form->Lines().PaymentsMDS();
    for (payments.First(); !payments.Eof(); payments.Next())
        EXPECT_TRUE(payments.FieldByName(QStringLiteral("PT_CARDNO")).IsNull());
    EXPECT_EQ(till.State(), S::Subtotal);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GiftVoucherRefusedLine,
    ::testing::Values(
        RefusedCoupon{"Unknown", "NOSUCH", "[SUBTOTAL]5,00[PAYMENT5]", "", "Το κουπόνι δεν είναι έγκυρο",
                      "ΜΗ ΑΠΟΔΕΚΤΟ ΚΟΥΠΟΝΙ"},
        RefusedCoupon{"AboveWorth", "GV1", "[SUBTOTAL]6,00[PAYMENT5]", "",
                      "Η πληρωμή υπερβαίνει την αξία του κουπονιού (5,00)", "ΥΠΕΡΒΑΣΗ ΑΞΙΑΣ"},
        RefusedCoupon{"HeldElsewhere", "GV1", "[SUBTOTAL]5,00[PAYMENT5]",
                      "UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = 3 WHERE GVB_ID = 1",
                      "Το κουπόνι το δεσμεύει αυτή τη στιγμή άλλο ταμείο", "ΚΟΥΠΟΝΙ ΣΕ ΧΡΗΣΗ"},
        RefusedCoupon{"HeldByATillNow", "GV1", "[SUBTOTAL]5,00[PAYMENT5]",
                      "UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = 3 WHERE GVB_ID = 1",
                      "Το κουπόνι το δεσμεύει αυτή τη στιγμή άλλο ταμείο", "ΚΟΥΠΟΝΙ ΣΕ ΧΡΗΣΗ", true}),
    [](const ::testing::TestParamInfo<RefusedCoupon> &info) { return std::string(info.param.name); });

// A coupon's code as the back office made it, letters (Latin or Greek) and all, typed
// into "ΑΡΙΘΜΟΣ ΕΝΤΥΠΟΥ:" with the keyboard's own corrections (BackSpace, Ctrl+A over a
// wrong code) or scanned in one burst ending in Enter: the till checks and holds it.
struct TypedCode
{
    const char *name;
    int interval;                                // ms between keys: a scanner's burst or a person
    std::function<void(TPacedInput &)> keys;
    qint32 id;
    bool letterKeys = false; // the station's keyboard has G and V programmed as commands
};

void PrintTo(const TypedCode &c, std::ostream *out)
{
    *out << c.name;
}

class GiftVoucherCodeTyped : public GiftVoucherAtTheTill, public ::testing::WithParamInterface<TypedCode>
{
};

TEST_P(GiftVoucherCodeTyped, TheCodeReachesTheCheckAsTyped)
{
    const TypedCode &c = GetParam();
    AddVoucherPayMode(0);
    Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                        "REC_VERSION) VALUES (1, 20, 'GV0001', 0, 0, 0)"));
    Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                        "REC_VERSION) VALUES (1, 21, 'ΔΩΡΟ-7', 0, 0, 0)"));
    if (c.letterKeys) {
        Exec(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_DESC, VK_DATA) VALUES (905, 'Μετρητά', '[CASH]')"));
        for (const int key : {int('G'), int('V')})
            Exec(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) SELECT PS_ID, :KEY, 905 FROM POSSETUP"),
                 {{QStringLiteral("KEY"), key}});
        ASSERT_GT(Value(QStringLiteral("SELECT COUNT(*) FROM POSKEY WHERE VK_ID = 905")).toInt(), 0);
    }
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    type(*form, QStringLiteral("1003\n"));
    QStringList asked;
    {
        ModalDialogAnswerer dialogs([&](QWidget *dialog) {
            asked << dialog->windowTitle();
            if (qobject_cast<TRetailInputDataForm *>(dialog)) {
                TPacedInput keys(c.interval);
                c.keys(keys);
                keys.Play();
            }
            if (dialog->isVisible())
                dialog->close();
        });
        form->QueueCommand(QStringLiteral("[SUBTOTAL]5,00[PAYMENT5]"));
        form->FeedQueue();
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("ΠΙΣΤΩΤΙΚΟ/ΚΟΥΠΟΝΙ")});
    EXPECT_EQ(form->Engine().State(), S::Payment) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(VoucherState(c.id), QStringLiteral("3 ") + form->Store().StationName) << BoxTexts(boxes).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GiftVoucherCodeTyped,
    ::testing::Values(
        TypedCode{"Typed", 30, [](TPacedInput &keys) { keys.Keys(QStringLiteral("GV0001{Enter}")); }, 20},
        TypedCode{"CorrectedWithBackSpace", 30, [](TPacedInput &keys) { keys.Keys(QStringLiteral("GV00011{Bksp}{Enter}")); },
                  20},
        TypedCode{"WrongCodeSelectedAndTypedOver", 30,
                  [](TPacedInput &keys) {
                      keys.Keys(QStringLiteral("XY12")).Key(Qt::Key_A, Qt::ControlModifier);
                      keys.Keys(QStringLiteral("GV0001{Enter}"));
                  },
                  20},
        TypedCode{"OnAKeyboardWhoseLetterKeysRunCommands", 30,
                  [](TPacedInput &keys) { keys.Keys(QStringLiteral("GV0001{Enter}")); }, 20, true},
        TypedCode{"Scanned", 2, [](TPacedInput &keys) { keys.Keys(QStringLiteral("GV0001{Enter}")); }, 20},
        TypedCode{"Greek", 30, [](TPacedInput &keys) { keys.Keys(QStringLiteral("ΔΩΡΟ-7{Enter}")); }, 21}),
    [](const ::testing::TestParamInfo<TypedCode> &info) { return std::string(info.param.name); });

} // namespace
