// A till receipt is stored and sent to the tax platform as one amount: what the
// customer paid is the stored receipt's value, its payment and the gross of the
// invoice the platform receives, whose summary is the sum of its lines. Checked
// on receipts made from a fixed seed and on kept receipts with a line percent.

#include "servicesfixture.h"
#include <testsupport/retailaccess.h>

#include "pos/services/TRetailReceiptStore.h"

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/T_Retail.h"

#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataXML.h>

#include <core/data/AppInfo.h>

#include <testsupport/generatedreceipts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace generatedreceipts;

qint64 Cents(double value)
{
    return std::llround(value * 100.0);
}

qint64 Cents(const QString &xmlAmount)
{
    return std::llround(xmlAmount.toDouble() * 100.0);
}

// Site 1 with the four VAT slots, a retail receipt series 50 of the platform's
// type "11.1" (classified "category1_1" / "E3_561_003"), its cash desk, an item
// of each slot (price row = slot) and the company's tax number.
class TillReceiptInvoices : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        SetStationSlots(engine);
        SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("094000000"));
        SetAppInfoValue(QStringLiteral("COMPANY_COUNTRY"), QStringLiteral("GR"));
        SetAppInfoValue(QStringLiteral("COMPANY_BRANCHNO"), QStringLiteral("0"));
        Exec(QStringLiteral("UPDATE PAYMODE SET PMT_CODE = '3' WHERE PM_ID = 1"));
        Exec(QStringLiteral(
            "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
            "INV_CODE, CLS_CODE, CLT_CODE, REC_VERSION) VALUES (50, 'ΑΛΠ', 'Απόδειξη', 0, 'T', 5, 4, "
            "'11.1', 'category1_1', 'E3_561_003', 1)"));
        Exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (1, 1, 'Ταμείο 1', 1)"));
        for (int slot = 1; slot <= 4; ++slot) {
            Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                                "VALUES (:ID, :CODE, :RATE, :RATE, 1)"),
                { { QStringLiteral("ID"), slot },
                    { QStringLiteral("CODE"), QString(QChar(u"ΑΒΓΔ"[slot - 1])) },
                    { QStringLiteral("RATE"), SlotRates[std::size_t(slot - 1)] } });
            Exec(QStringLiteral(
                     "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, REC_DATE) "
                     "VALUES (:ID, :CODE, 'Είδος', 'Είδος', :ID, 0, CURRENT_DATE)"),
                { { QStringLiteral("ID"), slot },
                    { QStringLiteral("CODE"), QStringLiteral("I%1").arg(slot) } });
            Exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                                "VALUES (:ID, :ID, :CODE, 1, CURRENT_DATE)"),
                { { QStringLiteral("ID"), slot },
                    { QStringLiteral("CODE"), QStringLiteral("B%1").arg(slot) } });
        }
        transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        transaction->setParams(
            { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait") });
        store = std::make_unique<TRetailReceiptStore>(*transaction, engine);
        store->SiteNumber = 1;
        store->StationName = QStringLiteral("TILL1");
    }

    void TearDown() override
    {
        store.reset();
        if (transaction->isActive())
            transaction->rollback();
        transaction.reset();
        ServicesTest::TearDown();
    }

    // The receipt entered, paid in cash to the amount it asks and stored under
    // number; its RC_ID.
    int stored(const std::vector<TTypedLine> &lines, int number)
    {
        TStatusRec status = engine.Receipt.StatusRecord();
        status.Receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime());
        status.Receipt.TransSeries = 50;
        status.Receipt.Fiscal = 1;
        status.Receipt.ReceiptNo.setText(QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')));
        engine.Receipt.RestoreStatus(status, TestReceiptKey());
        EnterReceipt(engine, lines);
        PayInCash(engine);
        EXPECT_EQ(store->BeginReceiptSave(), 1);
        const TReceiptSaveResult result = store->SaveReceipt();
        EXPECT_TRUE(result.Stored()) << result.Error.toStdString();
        return store->ReceiptId();
    }

    // What is wrong with the stored receipt and its invoice, in words; empty when
    // the amount asked is the stored value, the payment and the invoice's gross,
    // the invoice's summary the sum of its lines and its XML valid (or, for a
    // category below zero, the invoice refused in words).
    QString check(int rcId)
    {
        fb::Transaction read(&DataMod->IBase);
        TMyDataInvoiceBuilder builder(read);
        builder.XsdFile = QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/InvoicesDoc-v1.0.10.xsd");
        builder.BuildInvoice(rcId, 1);
        const TInvoice &invoice = builder.Invoice();
        const qint64 asked = Cents(engine.Receipt.Header().Total);
        const QVariantMap key { { QStringLiteral("ID"), rcId } };
        const qint64 storedValue = Cents(
            fb::SelectValue(read, QStringLiteral("SELECT RC_VALUE FROM RECEIPT WHERE RC_ID = :ID"), key)
                .toDouble());
        const qint64 lineValues = Cents(
            fb::SelectValue(read, QStringLiteral("SELECT SUM(IS_VALUE) FROM ITEMSALE WHERE RC_ID = :ID"), key)
                .toDouble());
        QString out;
        if (storedValue != asked || lineValues != asked)
            out += QStringLiteral(" asked %1, stored %2, its lines %3;")
                       .arg(asked)
                       .arg(storedValue)
                       .arg(lineValues);
        bool negative = false;
        for (double gross : engine.Receipt.Header().GrossByVat)
            negative = negative || Cents(gross) < 0;
        if (negative != !builder.Refusal.isEmpty())
            out += QStringLiteral(" refusal '%1' with a category below zero: %2;")
                       .arg(builder.Refusal)
                       .arg(negative);
        if (negative)
            return out;
        qint64 net = 0, vat = 0;
        for (const TInvoiceDetails &line : invoice.invoiceDetails) {
            net += Cents(line.netValue);
            vat += Cents(line.vatAmount);
        }
        const TInvoiceSummary &s = invoice.invoiceSummary;
        if (Cents(s.totalNetValue) != net || Cents(s.totalVatAmount) != vat
            || Cents(s.totalGrossValue) != net + vat)
            out += QStringLiteral(" summary %1/%2/%3 against lines %4/%5;")
                       .arg(s.totalNetValue, s.totalVatAmount, s.totalGrossValue)
                       .arg(net)
                       .arg(vat);
        if (Cents(s.totalGrossValue) != asked || Cents(invoice.paymentMethods.amount) != asked)
            out += QStringLiteral(" invoice gross %1 and payment %2 against %3 asked;")
                       .arg(s.totalGrossValue, invoice.paymentMethods.amount)
                       .arg(asked);
        const QString schema = builder.Writer().Validate();
        if (!schema.isEmpty())
            out += QStringLiteral(" schema: ") + schema.left(160);
        read.commit();
        return out;
    }

    T_Retail engine;
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<TRetailReceiptStore> store;
};

// HESTOVA_GENERATED_RECEIPTS sets how many receipts a run stores (60 in the suite:
// each is a stored receipt and a built invoice).
int StoredCount()
{
    const int asked = qEnvironmentVariableIntValue("HESTOVA_GENERATED_RECEIPTS");
    return asked > 0 ? asked : 60;
}

TEST_F(TillReceiptInvoices, GeneratedReceiptsAreOneAmountStoredAndSent)
{
    std::mt19937 random(1560);
    const int count = StoredCount();
    int differing = 0, refused = 0;
    QStringList examples;
    for (int k = 1; k <= count; ++k) {
        // Half of them with returns, some of which take a category below zero.
        const std::vector<TTypedLine> lines = GenerateReceipt(random, k % 2 == 0);
        const QString found = check(stored(lines, k));
        bool negative = false;
        for (double gross : engine.Receipt.Header().GrossByVat)
            negative = negative || Cents(gross) < 0;
        refused += negative ? 1 : 0;
        if (!found.isEmpty()) {
            ++differing;
            if (examples.size() < 3)
                examples << found + QStringLiteral("\n    ") + Describe(lines);
        }
    }
    std::printf("[ generated ] %d stored receipts (%d with a category below zero, refused): %d differ\n",
        count, refused, differing);
    EXPECT_EQ(differing, 0) << examples.join(u'\n').toStdString();
}

// 1 x 10.00 at 24% with 10% off asked 10.00 and stored 9.00 in its category: its
// invoice said 7.26 + 1.74 against a payment of 10.00.
TEST_F(TillReceiptInvoices, ALinePercentIsOneAmountForTheStoreAndThePlatform)
{
    const int rcId = stored({ { K::Sale, 1, 10.00, 10, 1 }, { K::Sale, 2.5, 3.99, 0, 2 } }, 1);
    EXPECT_EQ(check(rcId).toStdString(), "");
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 18.98);
    const TInvoiceSummary &s = [&] {
        fb::Transaction read(&DataMod->IBase);
        TMyDataInvoiceBuilder builder(read);
        builder.BuildInvoice(rcId, 1);
        return builder.Invoice().invoiceSummary;
    }();
    EXPECT_EQ(s.totalNetValue, "16.09");
    EXPECT_EQ(s.totalVatAmount, "2.89");
    EXPECT_EQ(s.totalGrossValue, "18.98");
    EXPECT_DOUBLE_EQ(fb::SelectValue(DataMod->IBTransaction,
                         QStringLiteral("SELECT IS_DISC FROM ITEMSALE WHERE RC_ID = :ID AND IP_ID = 1"),
                         { { QStringLiteral("ID"), rcId } })
                         .toDouble(),
        -1.0)
        << "the line percent is the line's discount";
}

} // namespace
