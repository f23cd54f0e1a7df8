// One ledger, every view. Random sequences of the documents a shop keeps (sales at
// the till, mixed receipts with a line taken back, returns at the till, invoices with
// lines taken back, credit notes paid back under the receiving and the paying pay
// kind, payments added, edits and deletes), on a new database and on one carried over
// from a build that posted returns as sales (its totals as that build left them, then
// the upgrade). After each sequence, for every customer and item: the totals the saves
// posted are the totals the rebuild makes, each statement ends there, the item
// columns of the sales reports count the stock moved, the back office's stock file
// (ITEMSALE.ASC) and sales file (SALESDOC.ASC) tell the same quantities, each
// platform invoice that can be sent sums to its document and the customer's turnover
// is what the invoices say; every receipt the till closed can be sent, and the
// invoice builder refuses a document exactly when the rule the till and the windows
// check by does. The sales text file (ITEMSALE.ASC in code page 737), the till's
// daily report (items sold, takings per pay mode and per seller), the device's cash
// analysis, the driver's payments per pay kind, the collections reports, mass
// production and the stock count's book stock tell the same stock and takings.
// Fixed seeds in the suite; HESTOVA_LEDGER_SEQUENCES runs more (HESTOVA_LEDGER_SEED
// the first seed), printing what each view said.

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/files/AsciiDM.h>
#include <connectors/imports/ItemSalesFile.h>
#include <connectors/imports/SalesExport.h>

#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentNumbering.h>
#include <documents/model/DocumentSave.h>
#include <documents/model/DocumentTotals.h>
#include <documents/model/PlatformLines.h>
#include <documents/model/StockCount.h>

#include <items/forms/ProductMass.h>
#include <items/forms/ProductionDocumentDriver.h>

#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetRep.h>
#include <pos/services/RetailDailyReport.h>
#include <pos/services/RetailPlatformCheck.h>
#include <pos/services/TRetailReceiptStore.h>
#include <pos/window/TRetailDBRequests.h>

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>
#include <reports/forms/SimplePrinterDialog.h>
#include <reports/engine/PrinterDialog.h>
#include <reports/windows/ReportWindowsRegistration.h>

#include <tax/mydata/MyDataInvoiceBuilder.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>
#include <testsupport/generatedreceipts.h>
#include <testsupport/retailaccess.h>
#include <testsupport/olderposting.h>
#include <testsupport/scopedhook.h>
#include <testsupport/upgradesection.h>

#include <QDialog>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace {

// Year is the single year everything happens in. Its row in the fiscal years has id 1, which
// openShop stores as FiscalYearId and the views pass to ITEMFIN, ACCOUNTFIN and RebuildYearTotals.
// The reports are asked for 1 January to 31 December, so a document dated outside the year would
// be missing from some views and not from others.
constexpr int Year = 2026;
constexpr int Customers[] = {10, 11};

// The shop's items: price row = item, VAT slot of the till, classification.
struct TShopItem
{
    // The id is also the item's place in Items: lines are looked up as Items[Item - 1] and IP_ID
    // is set to the same number. Ids must therefore run from 1 without gaps and in order. The item
    // code is "I" and the barcode "B" with this number after it.
    int Id;
    int Slot;       // 1: 24%, 2: 13%, 3: 6%
    double Price;   // with VAT
    const char *Category;
};
// Items 1 and 2 share a VAT slot but not a classification, so a receipt can be in order per VAT
// rate and still go below zero for one classification. Three sales of item 1 (37.20) with one of
// item 2 taken back (7.50) leave 29.70 in slot 1, but -7.50 under category1_3.
constexpr TShopItem Items[] = {{1, 1, 12.40, "category1_1"},
                               {2, 1, 7.50, "category1_3"},
                               {3, 2, 5.65, "category1_1"},
                               {4, 3, 3.18, "category1_1"}};
// Slot 4 and anything else gives 0, which is the rate openShop stores for the fourth VAT row; none
// of the items uses it.
constexpr double SlotRate(int slot)
{
    return slot == 1 ? 24 : slot == 2 ? 13 : slot == 3 ? 6 : 0;
}

// Series: the till's receipt and return, the invoice and the credit note, with the
// platform's invoice types and the back office's document kinds.
constexpr int TillSeries = 50, ReturnSeries = 52, InvoiceSeries = 60, CreditSeries = 61;

// Amounts are compared as whole cents, because sums of doubles that stand for the same money can
// differ in their last digits. Halves round away from zero.
qint64 Cents(double value)
{
    return std::llround(value * 100.0);
}

// Used where the posted figure itself must be a whole number of cents. The net of 7.50 at 24% is
// 6.0484, kept as 6.05, and the VAT is then the difference 1.45, so net and VAT still add up to
// the value.
double RoundCents(double value)
{
    return double(Cents(value)) / 100.0;
}

// What one run of the views found: the disagreements per view, each kept with an example.
struct TViewFindings
{
    // Keyed by the view's name, so several differing items or customers of one view add to one
    // count. The test fails on the sum of these counts, not on the examples.
    std::map<QString, int> Count;
    QStringList Examples;
    void Add(const QString &view, const QString &example)
    {
        // The count rises for each disagreement, while the texts stop at eight so that one broken
        // view does not flood the output.
        ++Count[view];
        if (Examples.size() < 8)
            Examples << view + QStringLiteral(": ") + example;
    }
    int Total() const
    {
        int total = 0;
        for (const auto &[view, n] : Count)
            total += n;
        return total;
    }
};

// The fixture holds a till and a back-office station that write to the same database, and the
// views that read it back. The random steps go through the program's own save paths; the SQL
// written here sets the shop up and reads results. The id sets m_officeDocuments and
// m_tillReceipts tell later steps what there is to edit or delete, so each save and delete must
// keep them up to date.
class LedgerViews : public DataModTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since openShop writes through the DataMod it sets up.
        DataModTest::SetUp();
        RegisterReportWindows(m_reports);
        openShop();
    }

    void TearDown() override
    {
        // The station goes before the base, because the till's transaction belongs to DataMod's
        // connection and the office connection has the same file open.
        closeStation();
        DataModTest::TearDown();
    }

    // A new database for the next sequence: the template's copy again, the shop in it.
    void freshDatabase()
    {
        // The order matters: the stations and DataMod let go of the file before it is removed and
        // replaced by the template's copy. The assertion below leaves just this method, so the
        // caller has to wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test.
        closeStation();
        DataModTest::TearDown();
        QFile::remove(db.path());
        ASSERT_TRUE(QFile::copy(TestDatabase::asyncTemplatePath(), db.path()));
        // QFile::copy carries over the permissions of the source, so the copy is made writable
        // explicitly.
        QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner);
        // Ids of the previous database mean nothing in the new one; an edit or delete drawn from
        // them would open a document that is not there.
        m_officeDocuments.clear();
        m_tillReceipts.clear();
        // The base's SetUp is called and not this class's own, so the report windows are not
        // registered a second time in m_reports, which lives as long as the test.
        DataModTest::SetUp();
        openShop();
    }

    // The shop's year, customers, VAT rates, items and series, and its stations.
    void openShop()
    {
        AddFiscalYear([](const QString &sql) { exec(sql); }, 1, Year);
        for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"COMPANY_AFM", "094000000"}, {"COMPANY_COUNTRY", "GR"}, {"COMPANY_BRANCHNO", "0"},
                 {"ONLINE_UPDATE", "T"}, {"ONLINE_UPDATE_ITEM", "T"}})
            SetAppInfoValue(QLatin1String(key), QString::fromUtf8(value));
        SetAppInfoInt(QStringLiteral("FiscalYearId"), 1);
        // Pay mode 1 is the one addPayment uses for back-office payments. It gets the code '3',
        // which the next statement makes sure exists among the platform's payment codes.
        exec(QStringLiteral("UPDATE PAYMODE SET PMT_CODE = '3' WHERE PM_ID = 1"));
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_PAYMENTS (PMT_CODE, PMT_NAME) VALUES ('3', 'Μετρητά') "
                            "MATCHING (PMT_CODE)"));
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS, CA_HOUSE) VALUES (1, 1, 'Ταμείο', 1, 3)"));
        // The last digit of the customer's id completes the tax number, so customers 10 and 11 get
        // different ones ending in 0 and 1. Ids that share a last digit would share the number as
        // well.
        for (const int id : Customers)
            exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, CN_CODE, ACC_VATFLAG) "
                                "VALUES (%1, 2, 'C%1', 'Πελάτης %1', '80000000%2', 'GR', 1)")
                     .arg(id)
                     .arg(id % 10));
        // The letters are taken by slot number, the same way officeDocument fills VAT_CODE, so
        // slot 2 is Β in the VAT table and on the invoice's line.
        for (int slot = 1; slot <= 4; ++slot)
            exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                                "VALUES (%1, '%2', %3, %3, 1)")
                     .arg(slot)
                     .arg(QChar(u"ΑΒΓΔ"[slot - 1]))
                     .arg(SlotRate(slot)));
        for (const TShopItem &item : Items) {
            exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, CLS_CODE, CLT_CODE, "
                                "REC_DATE, IT_COMPOQUANT) VALUES (%1, 'I%1', 'Είδος %1', 'Είδος %1', %2, 0, '%3', "
                                "'E3_561_003', CURRENT_DATE, 1)")
                     .arg(item.Id)
                     .arg(item.Slot)
                     .arg(QLatin1String(item.Category)));
            // The price row gets the item's own number as IP_ID, which lets a line's IP_ID be read
            // back as the item. The price holds from 1 January, so it is valid for any day dayOf
            // draws. The description ends in the item's number, which the till's item report is
            // later read by.
            exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1) "
                                "VALUES (%1, %1, 'B%1', 'Είδος %1', %2, '%3-01-01')")
                     .arg(item.Id)
                     .arg(item.Price)
                     .arg(Year));
            // Every item is made of the next one, for mass production.
            exec(QStringLiteral("INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (%1, %1, %2, 1)")
                     .arg(item.Id)
                     .arg(item.Id % 4 + 1));
        }
        // One row per series: its id, code, document kind, platform invoice type and reference
        // kind. The reference kinds 1 to 4 are what erpFiles reads back from the sales file to
        // tell sales from returns, so changing them here means changing the test for 2 and 4
        // there.
        const struct
        {
            int id;
            const char *code;
            int kind;
            const char *type;
            int refKind;
        } series[] = {{TillSeries, "ΑΛΠ", 0, "11.1", 1},
                      {ReturnSeries, "ΑΠΕ", 47, "11.4", 2},
                      {InvoiceSeries, "ΤΔΑ", 43, "1.1", 3},
                      {CreditSeries, "ΠΤΑ", 44, "5.2", 4}};
        // Each series stores its documents in the shop's warehouse, the till's too.
        for (const auto &s : series)
            exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_FLAG, "
                                "DS_PRINTMODE, INV_CODE, CLS_CODE, CLT_CODE, CLT_CODE1, DS_REFKIND, DS_REFCODE, "
                                "WH_ID, REC_VERSION) VALUES (%1, '%2', 'Σειρά %2', %3, 'T', 0, 0, 4, '%4', 'category1_1', "
                                "'E3_561_003', 'VAT_361', %5, 'R%5', 1, 1)")
                     .arg(s.id)
                     .arg(QString::fromUtf8(s.code))
                     .arg(s.kind)
                     .arg(QLatin1String(s.type))
                     .arg(s.refKind));
        // The till's report counts the series of its transactions: the till's two,
        // and through the station's overrides the back office's two as well.
        exec(QStringLiteral("DELETE FROM POSTRANSACTION"));
        // Transactions 3 and 4 point to the till's receipt series here; the station's
        // PS_TRANSACTION text written next names the invoice and the credit note series for them.
        for (const auto &[code, series] : {std::pair{1, TillSeries}, std::pair{2, ReturnSeries}, std::pair{3, TillSeries},
                                           std::pair{4, TillSeries}})
            exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                                "PTR_REQDISC, REC_VERSION) VALUES (%1, %1, 'Κίνηση %1', 'T', %2, 0, 'F', 1)")
                     .arg(code)
                     .arg(series));
        // The overrides are lines of the form "code=series" separated by CR LF, giving "3=60" and
        // "4=61". Only the setup rows that a retail client refers to are changed.
        exec(QStringLiteral("UPDATE POSSETUP SET PS_TRANSACTION = '3=%1' || ASCII_CHAR(13) || ASCII_CHAR(10) || '4=%2' "
                            "WHERE PS_ID IN (SELECT PS_ID FROM RETAILCLIENT)")
                 .arg(InvoiceSeries)
                 .arg(CreditSeries));
        openStation();
    }

    // Static, so that it can be handed as a plain function to helpers that run SQL, as carryOver
    // does with PostAsTheOlderBuild.
    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
    }
    static QVariant value(const QString &sql)
    {
        // Reads go through DataMod's transaction, which is started here when it is not active.
        // Several methods below run a trivial select through this one before building a query of
        // their own on that transaction, so that it is active by then; without it they would
        // depend on an earlier call having started it.
        fb::Transaction &transaction = DataMod->IBTransaction;
        if (!transaction.isActive())
            transaction.start();
        transaction.commitRetaining();
        return fb::SelectValue(transaction, sql);
    }

    // The till (the engine and its receipt store) and a back-office station (the
    // headless document datasets and their save), each on a connection of its own.
    void openStation()
    {
        // The till shares DataMod's connection but has its own transaction, while the office below
        // opens a second connection to the same file. What one station saves thus reaches the
        // other only through commits. Both read committed data and wait on a lock instead of
        // failing at once.
        m_tillTransaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        m_tillTransaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                      QStringLiteral("wait")});
        generatedreceipts::SetStationSlots(m_engine);
        m_store = std::make_unique<TRetailReceiptStore>(*m_tillTransaction, m_engine);
        // The site number is the 1 that officeDocument writes to RC_POS and tillReport asks for,
        // so the till's and the office's documents fall under the same station in the daily
        // report.
        m_store->SiteNumber = 1;
        m_store->StationName = QStringLiteral("TILL1");
        // Items and accounts are both posted at the save, to match TPostingSwitches::All on the
        // office side. With either off, the posted totals would lack the till's share and differ
        // from the rebuild.
        m_store->PostItems = m_store->PostAccounts = true;
        m_platform = std::make_unique<TRetailPlatformCheck>(DataMod->IBTransaction);
        m_office = std::make_unique<fb::Connection>();
        m_office->setDatabaseName(databasePath());
        m_office->setParams(DataMod->IBase.params());
        m_office->open();
        m_officeTransaction = std::make_unique<fb::Transaction>(m_office.get());
        m_officeTransaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                        QStringLiteral("wait")});
        // The save works on the datasets of m_sets and on the office transaction, so these are
        // made in this order and taken down in the reverse one by closeStation.
        m_sets = std::make_unique<TDocumentDataSets>(*m_officeTransaction);
        m_save = std::make_unique<TDocumentSave>(m_sets->Sets(), *m_officeTransaction);
    }

    // Each part is checked before use, so closing a station that is already closed does nothing;
    // carryOver and freshDatabase rely on being able to close and reopen within one test.
    void closeStation()
    {
        m_save.reset();
        m_sets.reset();
        // A transaction still active is rolled back before its connection is closed, so unfinished
        // work of a failed step does not reach the database.
        if (m_officeTransaction && m_officeTransaction->isActive())
            m_officeTransaction->rollback();
        m_officeTransaction.reset();
        if (m_office)
            m_office->close();
        m_office.reset();
        m_platform.reset();
        m_store.reset();
        if (m_tillTransaction && m_tillTransaction->isActive())
            m_tillTransaction->rollback();
        m_tillTransaction.reset();
    }

    // Draws 1 January plus 0 to 300 days, at the latest 28 October. This leaves room for
    // carryOver, which dates a return one day after its sale, to stay in the same year.
    static QDate dayOf(std::mt19937 &random)
    {
        return QDate(Year, 1, 1).addDays(std::uniform_int_distribution<int>(0, 300)(random));
    }

    // ---- The till ----

    // One line of the till: an item, its quantity (below zero: taken back).
    struct TTillLine
    {
        int Item;
        double Quantity;
    };

    // A receipt of the till's sale (kind 0) or return (kind 47) series, its lines
    // entered one by one as the cashier keys them: a line the till refuses (its VAT
    // rate and classification would go below zero) is not taken, and a receipt the
    // till would not close is not stored. Paid in cash to its amount. Its RC_ID, 0
    // when nothing was stored.
    int tillReceipt(bool returnSeries, const QDate &day, int customer, const std::vector<TTillLine> &lines)
    {
        // The receipt starts from the engine's present status, with the header fields that matter
        // here replaced. The engine is one object for all receipts of the test, so the empty
        // RestoreLines below is what clears the lines of the receipt before.
        TStatusRec status = m_engine.Receipt.StatusRecord();
        status.Receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime(day, QTime(12, 0)));
        status.Receipt.TransSeries = returnSeries ? ReturnSeries : TillSeries;
        status.Receipt.ReceiptKind = returnSeries ? 47 : 0;
        status.Receipt.Fiscal = 1;
        status.Receipt.CustomerId = customer;
        // The number goes up even when the receipt ends up not stored, so numbers can have gaps
        // but do not repeat within a test. The seventh attempt is 000007.
        status.Receipt.ReceiptNo.setText(QStringLiteral("%1").arg(++m_tillNumber, 6, 10, QLatin1Char('0')));
        m_engine.Receipt.RestoreStatus(status, TestReceiptKey());
        m_engine.Receipt.RestoreLines({}, {}, TestReceiptKey());
        int taken = 0;
        for (const TTillLine &line : lines) {
            const TShopItem &item = Items[line.Item - 1];
            auto sale = std::make_unique<TSaleLine>();
            // The engine takes a positive quantity and tells the direction by the line's kind: -1
            // becomes a Refund line of quantity 1. Back-office lines do it the other way, with a
            // negative quantity.
            sale->rec.Kind = line.Quantity < 0 ? SaleLineKind::Refund : SaleLineKind::Sale;
            sale->rec.Quantity = std::fabs(line.Quantity);
            sale->rec.Price = item.Price;
            sale->rec.VatCode = generatedreceipts::SlotLetters[item.Slot - 1];
            sale->rec.VatRate = SlotRate(item.Slot);
            sale->rec.PriceId = sale->rec.ItemId = item.Id;
            sale->rec.Code.setText(QStringLiteral("B%1").arg(item.Id));
            // Counted from the lines taken and not from those tried, so a refused line leaves no
            // gap in the positions.
            sale->rec.JournalPos = taken + 1;
            // The line being entered is checked before it is committed, as the till checks it.
            sale->rec.Committed = 0;
            m_engine.Receipt.AddLine(std::move(sale), TestReceiptKey());
            m_engine.RecalcReceiptTotals();
            // An empty text means the line is accepted. The false asks about a line still being
            // entered; the check before payment below passes true for the whole receipt. The
            // totals are recalculated first, so the check sees the receipt with this line in it.
            if (!m_platform->Refusal(m_engine.Receipt, false).isEmpty()) {
                ++TillRefusedLines;
                // The refused line has to leave the receipt and the totals be made again, or the
                // following line would be judged and the cash paid with its amount still in them.
                m_engine.Receipt.DropOpenLine(TestReceiptKey());
                m_engine.RecalcReceiptTotals();
                continue;
            }
            // The line just added is the last one, so it is found by the number of lines less one
            // and marked as committed.
            m_engine.Receipt.ChangeLine(m_engine.Receipt.Lines().size() - 1, TestReceiptKey()).rec.Committed = 1;
            ++taken;
        }
        // When all lines were refused there is nothing to close. This is not counted as a refused
        // receipt, as its lines already are.
        if (taken == 0)
            return 0;
        // A receipt can pass line by line and still be worth nothing: one piece of item 3 sold and
        // one taken back come to 5.65 - 5.65 = 0. Anything under half a cent is not closed, and it
        // counts as refused just like a receipt the platform check turns down.
        if (!m_platform->Refusal(m_engine.Receipt, true).isEmpty() || m_engine.Receipt.Header().Total < 0.005) {
            ++TillRefusedReceipts;
            return 0;
        }
        // Payment comes after the last recalculation, because the cash paid is the receipt's
        // amount at this moment.
        generatedreceipts::PayInCash(m_engine);
        // A save that does not begin gives 0 without failing the test, whereas one that begins and
        // is not stored fails the expectation below.
        if (m_store->BeginReceiptSave() != 1)
            return 0;
        const TReceiptSaveResult result = m_store->SaveReceipt();
        EXPECT_TRUE(result.Stored()) << result.Error.toStdString();
        if (!result.Stored())
            return 0;
        // Recorded by its id, both for later deletes and for checkViews, which treats a refused
        // invoice of these ids as a disagreement.
        m_tillReceipts.insert(m_store->ReceiptId());
        return m_store->ReceiptId();
    }

    // ---- The back office ----

    struct TOfficeLine
    {
        int Item;
        double Quantity;
    };
    struct TOfficePayment
    {
        // Kind 41 takes money in and 47 pays it out. This is a different numbering from the
        // document kinds, where 47 is the till's return.
        int PayKind;
        double Value;
    };

    // An invoice (kind 43) or a credit note (kind 44) of a customer, its lines priced
    // with VAT as the window prices them, its header the sums of its lines.
    int officeDocument(int series, const QDate &day, int customer, const std::vector<TOfficeLine> &lines,
                       const std::vector<TOfficePayment> &payments)
    {
        TDocumentSaveOptions &options = m_save->Options();
        options.Switches = TPostingSwitches::All();
        options.LocalWarehouse = 1;
        if (!m_officeTransaction->isActive())
            m_officeTransaction->start();
        // The counter's series comes from the numbering, read in the same transaction that the
        // save will use. The options object is kept between saves, so openStored has to replace
        // this value before it saves a stored document.
        options.CounterSeries = GetNextDocNumber(*m_officeTransaction, series).CounterSeries;
        m_sets->OpenNew();
        const TDocumentSets sets = m_sets->Sets();
        const int kind = series == CreditSeries ? 44 : 43;
        TFIBDataSet &header = *sets.Header;
        header.Append();
        const auto set = [&header](const char *name, const QVariant &v) {
            header.FieldByName(QLatin1String(name)).SetValue(v);
        };
        set("RC_POS", 1);
        set("RC_DATE", day);
        set("RC_TIME", QTime(10, 0));
        set("RC_KIND", kind);
        set("DS_ID", series);
        set("ACC_ID", customer);
        set("RC_STATE", 0);
        set("RC_VATFLAG", 1);
        set("RC_PRINTED", QStringLiteral("F"));
        set("PA_ID", 0);
        set("WH_ID", 1);
        set("CA_POS", 1);
        double total = 0;
        // One sum per VAT slot, at index slot - 1, for the eight pairs of header fields RC_TOTNV
        // and RC_TOTFV. Slots without lines stay 0 and are written as 0.
        double net[8] = {}, vat[8] = {};
        for (const TOfficeLine &line : lines) {
            const TShopItem &item = Items[line.Item - 1];
            // The net is rounded per line and the VAT is what remains. Three pieces of item 2 are
            // 22.50, net 18.15 and VAT 4.35. The header adds up these rounded figures, and does
            // not round the net of a sum, so that it stays equal to its lines to the cent. A line
            // taken back has a negative quantity and lowers all three sums.
            const double value = RoundCents(line.Quantity * item.Price);
            const double lineNet = RoundCents(value * 100.0 / (100.0 + SlotRate(item.Slot)));
            total += value;
            net[item.Slot - 1] += lineNet;
            vat[item.Slot - 1] += value - lineNet;
            sets.Lines->Append();
            const auto put = [&sets](const char *name, const QVariant &v) {
                sets.Lines->FieldByName(QLatin1String(name)).SetValue(v);
            };
            // A line taken back keeps the document's kind; its negative quantity alone says that
            // it goes the other way.
            put("IS_KIND", kind);
            put("IP_ID", item.Id);
            put("IT_BARCODE", QStringLiteral("B%1").arg(item.Id));
            put("IS_QUANT", line.Quantity);
            put("IS_PRICE", item.Price);
            put("IS_VALUE", value);
            put("IS_NETVALUE", lineNet);
            put("VAT_DATA", SlotRate(item.Slot));
            put("VAT_CODE", QString(QChar(u"ΑΒΓΔ"[item.Slot - 1])));
            put("IS_DATE", day);
            put("IS_TIME", QTime(10, 0));
            put("ACC_ID", customer);
            sets.Lines->Post();
        }
        // The sums can be written only now that all lines are known. They have to be in the header
        // before the save, since the totals, the customer's turnover and the platform's sums are
        // later compared with them.
        header.Edit();
        set("RC_VALUE", RoundCents(total));
        for (int slot = 1; slot <= 8; ++slot) {
            header.FieldByName(QStringLiteral("RC_TOTNV%1").arg(slot)).SetValue(RoundCents(net[slot - 1]));
            header.FieldByName(QStringLiteral("RC_TOTFV%1").arg(slot)).SetValue(RoundCents(vat[slot - 1]));
        }
        header.Post();
        for (const TOfficePayment &payment : payments)
            addPayment(sets, payment, day, customer);
        const TDocumentSaveResult result = m_save->Save();
        EXPECT_TRUE(result.Saved) << result.Message.toStdString();
        if (!result.Saved)
            return 0;
        // Reads the new id as the highest one, inside the office's own transaction. This holds as
        // long as ids rise and no one else stores a receipt in between, which is so here because
        // the steps run one after another.
        const int id = fb::SelectValue(*m_officeTransaction, QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
        m_officeDocuments.insert(id);
        return id;
    }

    // The payment carries its own date and customer, so whoever changes these on the header must
    // change them here too, as editDocument does for the date. The amount is not tied to the
    // document's value.
    static void addPayment(const TDocumentSets &sets, const TOfficePayment &payment, const QDate &day, int customer)
    {
        sets.Payments->Append();
        const auto put = [&sets](const char *name, const QVariant &v) {
            sets.Payments->FieldByName(QLatin1String(name)).SetValue(v);
        };
        put("PK_ID", payment.PayKind);
        put("PM_ID", 1);
        put("PT_VALUE", payment.Value);
        put("PT_DATE", day);
        put("PT_TIME", QTime(10, 0));
        put("ACC_ID", customer);
        sets.Payments->Post();
    }

    // Opens a stored document for an edit or a delete, till receipts included. The options are set
    // anew each time because officeDocument leaves its own values in the same object; -1 replaces
    // the counter's series, as no new number is drawn here.
    void openStored(int rcId)
    {
        if (!m_officeTransaction->isActive())
            m_officeTransaction->start();
        m_save->Options().Switches = TPostingSwitches::All();
        m_save->Options().LocalWarehouse = 1;
        m_save->Options().CounterSeries = -1;
        m_sets->Open(rcId, 1);
    }

    // Edits of a stored document: a payment added, a line's quantity changed (the
    // header's sums with it), the date moved.
    void editDocument(int rcId, std::mt19937 &random)
    {
        openStored(rcId);
        const TDocumentSets sets = m_sets->Sets();
        TFIBDataSet &header = *sets.Header;
        const int customer = header.FieldByName(QStringLiteral("ACC_ID")).AsInteger();
        const QDate day = header.FieldByName(QStringLiteral("RC_DATE")).AsDate();
        // One of three edits is drawn: 0 adds a payment, 1 changes the first line, 2 moves the
        // date. A document without lines gets its date moved when 1 is drawn.
        const int what = std::uniform_int_distribution<int>(0, 2)(random);
        if (what == 0) {
            // Adds 0.01 to 9.00 under the receiving kind, to credit notes as well as invoices.
            addPayment(sets, {41, double(std::uniform_int_distribution<int>(1, 900)(random)) / 100.0}, day, customer);
        } else if (what == 1 && !sets.Lines->IsEmpty()) {
            sets.Lines->First();
            const int item = sets.Lines->FieldByName(QStringLiteral("IP_ID")).AsInteger();
            const TShopItem &shop = Items[item - 1];
            // The old figures are read before the line is edited, because the header is corrected
            // by the difference and the line no longer has them after the post.
            const double oldValue = sets.Lines->FieldByName(QStringLiteral("IS_VALUE")).AsFloat();
            const double oldNet = sets.Lines->FieldByName(QStringLiteral("IS_NETVALUE")).AsFloat();
            // The new quantity is 1 to 4 and so always positive: a line that was taken back turns
            // into a sold one, which makes the posting reverse its direction as well as change its
            // size.
            const double quantity = double(std::uniform_int_distribution<int>(1, 4)(random));
            const double value = RoundCents(quantity * shop.Price);
            const double net = RoundCents(value * 100.0 / (100.0 + SlotRate(shop.Slot)));
            sets.Lines->Edit();
            sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
            sets.Lines->FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(value);
            sets.Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(net);
            sets.Lines->Post();
            header.Edit();
            const auto add = [&header](const QString &name, double delta) {
                TField &field = header.FieldByName(name);
                field.SetAsFloat(RoundCents(field.AsFloat() + delta));
            };
            // The header moves by the change of this one line, leaving the other lines' share
            // alone. Item 4 going from 1 to 3 pieces takes the value from 3.18 to 9.54 and the net
            // from 3.00 to 9.00, so RC_VALUE gains 6.36, RC_TOTNV3 6.00 and RC_TOTFV3 0.36.
            add(QStringLiteral("RC_VALUE"), value - oldValue);
            add(QStringLiteral("RC_TOTNV%1").arg(shop.Slot), net - oldNet);
            add(QStringLiteral("RC_TOTFV%1").arg(shop.Slot), (value - net) - (oldValue - oldNet));
            header.Post();
        } else {
            header.Edit();
            header.FieldByName(QStringLiteral("RC_DATE")).SetValue(dayOf(random));
            header.Post();
            // Lines and payments hold dates of their own. If they stayed behind, the views that go
            // by the document's date and those that go by the row's date would put the same goods
            // or money on different days.
            for (TFIBDataSet *rows : {sets.Lines, sets.Payments}) {
                const char *date = rows == sets.Lines ? "IS_DATE" : "PT_DATE";
                for (rows->First(); !rows->Eof(); rows->Next()) {
                    rows->Edit();
                    rows->FieldByName(QLatin1String(date)).SetValue(header.FieldByName(QStringLiteral("RC_DATE")).Value());
                    rows->Post();
                }
            }
        }
        const TDocumentSaveResult result = m_save->Save();
        EXPECT_TRUE(result.Saved) << result.Message.toStdString();
    }

    // Save(true) deletes the opened document through the same posting path as an ordinary save, so
    // its share has to come out of the totals again. The id is in one of the two sets, and erasing
    // it from the other does nothing.
    void deleteDocument(int rcId)
    {
        openStored(rcId);
        const TDocumentSaveResult result = m_save->Save(true);
        EXPECT_TRUE(result.Saved) << result.Message.toStdString();
        m_officeDocuments.erase(rcId);
        m_tillReceipts.erase(rcId);
    }

    // ---- One sequence ----

    void runSequence(std::mt19937 &random, int steps)
    {
        // All draws come from one generator, so adding, removing or moving a draw changes what
        // follows for a given seed, and a seed noted from an earlier run no longer gives the same
        // sequence.
        std::uniform_int_distribution<int> roll(0, 99), item(1, 4), count(1, 3);
        const auto customer = [&] { return Customers[roll(random) % 2]; };
        for (int step = 0; step < steps; ++step) {
            // The roll of 0 to 99 sets the mix: 22 in 100 till sales, 14 mixed receipts, 14 till
            // returns, 14 invoices, 12 credit notes, 14 edits and 10 deletes. With no office
            // document to edit, the share of the edits goes to the deletes.
            const int r = roll(random);
            const QDate day = dayOf(random);
            if (r < 22) {
                std::vector<TTillLine> lines;
                for (int n = count(random); n > 0; --n)
                    lines.push_back({item(random), double(count(random))});
                tillReceipt(false, day, customer(), lines);
                // Steps counts what was tried, not what was stored; receipts the till turned down
                // are in its counters of refusals.
                ++Steps["till sale"];
            } else if (r < 36) {
                // A mixed receipt: a sale and a line taken back, of another item at times.
                tillReceipt(false, day, customer(), {{item(random), double(count(random))}, {item(random), -1}});
                ++Steps["mixed receipt"];
            } else if (r < 50) {
                std::vector<TTillLine> lines;
                // The draws 1, 2 and 3 become 2, 1 and 2 lines. Quantities are positive here,
                // since the return series itself says that the goods come back.
                for (int n = count(random) % 2 + 1; n > 0; --n)
                    lines.push_back({item(random), double(count(random))});
                tillReceipt(true, day, customer(), lines);
                ++Steps["till return"];
            } else if (r < 64) {
                std::vector<TOfficeLine> lines;
                // About one line in four is taken back, with no check that something was sold
                // before. An invoice can thus go below zero for a rate or as a whole, which is how
                // the sequences reach documents that the platform's rule refuses.
                for (int n = count(random); n > 0; --n)
                    lines.push_back({item(random), double(count(random)) * (roll(random) < 25 ? -1 : 1)});
                std::vector<TOfficePayment> payments;
                if (roll(random) < 60)
                    payments.push_back({41, double(std::uniform_int_distribution<int>(100, 2000)(random)) / 100.0});
                officeDocument(InvoiceSeries, day, customer(), lines, payments);
                ++Steps["invoice"];
            } else if (r < 76) {
                std::vector<TOfficePayment> payments;
                // 0 pays under the receiving kind, 1 under the paying kind and 2 under both, so a
                // credit note always has at least one payment.
                const int paid = std::uniform_int_distribution<int>(0, 2)(random);
                if (paid != 1)
                    payments.push_back({41, double(std::uniform_int_distribution<int>(100, 1500)(random)) / 100.0});
                if (paid != 0)
                    payments.push_back({47, double(std::uniform_int_distribution<int>(100, 1500)(random)) / 100.0});
                officeDocument(CreditSeries, day, customer(), {{item(random), double(count(random))}}, payments);
                ++Steps["credit note"];
            } else if (r < 90 && !m_officeDocuments.empty()) {
                // Only back-office documents are edited. A set has no access by position, so the
                // iterator is moved forward by a drawn number of steps.
                auto at = m_officeDocuments.begin();
                std::advance(at, std::uniform_int_distribution<std::size_t>(0, m_officeDocuments.size() - 1)(random));
                editDocument(*at, random);
                ++Steps["edit"];
            } else {
                // Office documents and till receipts are put into one list so that each stored
                // document has the same chance. With nothing stored the step passes without an
                // effect and is not counted.
                std::vector<int> stored(m_officeDocuments.begin(), m_officeDocuments.end());
                stored.insert(stored.end(), m_tillReceipts.begin(), m_tillReceipts.end());
                if (stored.empty())
                    continue;
                deleteDocument(stored[std::uniform_int_distribution<std::size_t>(0, stored.size() - 1)(random)]);
                ++Steps["delete"];
            }
        }
    }

    // A database carried over from the build that posted returns as sales: returns
    // of the till and credit notes paid back under the receiving pay kind, then the
    // totals as that build left them (every line and payment with its own kind's
    // sign), then the upgrade.
    void carryOver(std::mt19937 &random)
    {
        // Three rounds give items 1 to 3 a sale of two pieces and a return of one the day after,
        // and give the other customer a credit note for the next item with 5.00 paid under kind
        // 41. These documents stay in the id sets, so the random steps that follow can edit and
        // delete them after the upgrade.
        for (int n = 0; n < 3; ++n) {
            const QDate day = dayOf(random);
            tillReceipt(false, day, Customers[n % 2], {{n % 4 + 1, 2}});
            tillReceipt(true, day.addDays(1), Customers[n % 2], {{n % 4 + 1, 1}});
            officeDocument(CreditSeries, day, Customers[(n + 1) % 2], {{(n + 1) % 4 + 1, 1}}, {{41, 5}});
        }
        // Runs after the documents are saved, because it replaces the totals that today's saves
        // have just posted with those of the older build.
        PostAsTheOlderBuild(exec);
        const TUpgradeSection step = UpgradeSectionHolding(QStringLiteral("ONLINE_UPDATE_ITEM"));
        // Without a starting point the upgrade could not be run from the right place, and the case
        // would test nothing; so this ends the test.
        ASSERT_FALSE(step.Before.isEmpty());
        // The stations are closed during the upgrade, so that no transaction or open dataset of
        // theirs is in its way, and opened again for the steps that follow.
        closeStation();
        // The upgrade answers with an error text, empty when it went through. Compared as a
        // std::string, the text is readable in the test's output.
        ASSERT_EQ(RunUpgradeFrom(step.Before).toStdString(), "");
        openStation();
    }

    // ---- The views ----

    // Every type-1 total row with a figure, one text each.
    static QStringList totalRows()
    {
        QStringList rows;
        fb::Transaction &t = DataMod->IBTransaction;
        // Called for its effect on the shared transaction, not for the 1 it returns.
        value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        for (const char *sql : {"SELECT 'I' || IP_ID || '/' || FP_ID || '/' || WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2 "
                                "FROM ITEMPTOTAL WHERE ITL_TYPE = 1 ORDER BY IP_ID, FP_ID, WH_ID",
                                "SELECT 'A' || ACC_ID || '/' || FP_ID, ATL_V1, ATL_V2, ATL_TZR FROM ACCOUNTTOTAL "
                                "WHERE ATL_TYPE = 1 ORDER BY ACC_ID, FP_ID"}) {
            fb::Query rowsQuery(&t, QLatin1String(sql));
            rowsQuery.execute();
            while (rowsQuery.next()) {
                QString row = rowsQuery.asString(0);
                bool any = false;
                // Column 0 is the row's key and the rest are figures, so both selects can share
                // this loop whatever their number of columns. A null counts as 0.
                for (int i = 1; i < rowsQuery.columnCount(); ++i) {
                    const double v = rowsQuery.isNull(i) ? 0 : rowsQuery.asDouble(i);
                    any = any || Cents(v) != 0;
                    row += QStringLiteral(" %1").arg(v, 0, 'f', 2);
                }
                // Rows of nothing but zeros are left out: a deleted document can leave such a row
                // behind in the posted totals where a rebuild makes none, and that is no
                // difference in the figures.
                if (any)
                    rows << row;
            }
        }
        return rows;
    }

    static double number(const QString &sql)
    {
        return value(sql).toDouble();
    }

    // The figures of the last row of a statement ("a b ..."); zeros when it has none.
    static QString lastRow(const QString &sql, int columns)
    {
        value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        // Each row overwrites the one before, so what remains is the end of the statement, where
        // its running sums stand. The order is the one the procedure returns.
        QStringList last;
        while (query.next()) {
            last.clear();
            for (int i = 0; i < columns; ++i)
                last << QString::number(query.isNull(i) ? 0.0 : query.asDouble(i), 'f', 2);
        }
        // An item or customer without movements has no statement rows, and its totals are zeros;
        // filling up to the asked number of columns makes the two texts equal.
        while (last.size() < columns)
            last << QStringLiteral("0.00");
        return last.join(u' ');
    }

    // The rows a report window hands its print dialog, after a run over the year.
    std::vector<QVariantMap> reportRows(const QString &className)
    {
        // Runs a report window without a user. The window's ExecDialog is replaced by a function
        // that copies the rows of the dataset behind the print dialog into rows, declared before
        // the window so that it outlives it. An unknown class name or another sort of window gives
        // no rows, which shows as a disagreement once there is something to count.
        std::vector<QVariantMap> rows;
        std::unique_ptr<QWidget> widget(m_reports.Create(className));
        auto *form = qobject_cast<TReportFormBase *>(widget.get());
        if (!form)
            return rows;
        // The unique_ptr owns the window, so it must not also delete itself on closing.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ExecDialog = [&rows, form](QDialog &dialog) {
            TDataSet *data = nullptr;
            // The two families of report forms have a print dialog of their own type. The
            // comparison makes sure that the dialog being shown is that one, so another dialog the
            // form opens adds no rows.
            if (auto *configurable = qobject_cast<T_PrintForm *>(form); configurable && &dialog == configurable->PrinterDialog)
                data = configurable->PrinterDialog->DataSet();
            if (auto *simple = qobject_cast<T_PrintBaseForm *>(form); simple && &dialog == simple->PrinterDialog)
                data = simple->PrinterDialog->DataSet();
            if (data)
                for (data->First(); !data->Eof(); data->Next()) {
                    QVariantMap row;
                    // Names are put in capitals, since the callers look the columns up that way.
                    for (const TField *field : data->Fields())
                        row.insert(field->FieldName().toUpper(), field->Value());
                    rows.push_back(row);
                }
            // Cancel ends the run after the rows are read, so nothing is printed.
            return int(mrCancel);
        };
        form->show();
        form->ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(QDate(Year, 1, 1));
        form->ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(QDate(Year, 12, 31));
        if (auto *configurable = qobject_cast<T_PrintForm *>(form))
            configurable->BtnOKClick();
        else if (auto *simple = qobject_cast<T_PrintBaseForm *>(form))
            simple->BtnOKClick();
        return rows;
    }

    // Quantities per item code of the back office's files, written into folder.
    struct TErpFiles
    {
        std::map<QString, double> Stock; // ITEMSALE.ASC: quantity x out factor of its kind
        std::map<QString, double> Sales; // SALESDOC.ASC: quantity, taken back by the return kinds
    };
    TErpFiles erpFiles()
    {
        // The folder and its files go when the method returns, so both files are read into the
        // maps before that.
        QTemporaryDir folder;
        TAsciiDbaseDM connector;
        connector.Settings.SetText(ConnectorSettings::Layout::FilePath, ConnectorSettings::Layout::TextCapacity,
                                   folder.path() + u'/');
        connector.Settings.SetInt32(ConnectorSettings::Layout::FileCodePage, 1);
        // All 256 cells are set to -1, so no document kind is given a number of its own in the
        // file. The reading below takes the kind in the file for a DK_ID, and a kind renamed by
        // the settings would find the wrong factor.
        for (int kind = 0; kind < 256; ++kind)
            connector.Settings.SetInt16(ConnectorSettings::DocKindCell(ConnectorSettings::Layout::FileDocKinds, kind), -1);
        connector.Settings.SetInt32(ConnectorSettings::Layout::AsciiDocSeparator, 1);
        TErpSalesExport run(DataMod->IBase, connector);
        run.Option.DateFrom = QDate(Year, 1, 1);
        // Till receipts and back-office documents are both asked for, in the stock file and in the
        // sales file, since the totals they are compared with hold both.
        run.Option.StockRetail = run.Option.StockDocuments = true;
        run.Option.DocRetail = run.Option.DocSales = true;
        run.Option.IncludeExported = true;
        run.Run();
        std::map<int, int> outFactor;
        {
            value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            fb::Query kinds(&DataMod->IBTransaction, QStringLiteral("SELECT DK_ID, DK_ST_OQF FROM DOCKIND"));
            kinds.execute();
            // A kind without a factor counts as 0, that is as moving nothing out, and so does a
            // number in the file that DOCKIND does not have.
            while (kinds.next())
                outFactor[int(kinds.asInt64(0))] = kinds.isNull(1) ? 0 : int(kinds.asInt64(1));
        }
        TErpFiles files;
        QFile stock(folder.filePath(QStringLiteral("ITEMSALE.ASC")));
        if (stock.open(QIODevice::ReadOnly))
            for (const QByteArray &raw : stock.readAll().split('\n')) {
                // The columns are fixed: the code in the first 16 characters, the kind in 4 from
                // position 28 and the quantity in 13 from position 36. A line shorter than 36 + 13
                // = 49 has no whole quantity and is passed over, as is the empty piece after the
                // last line break.
                const QString line = QString::fromLatin1(raw).trimmed();
                if (line.size() < 49)
                    continue;
                files.Stock[line.left(16).trimmed()]
                    += line.mid(36, 13).trimmed().toDouble() * outFactor[line.mid(28, 4).trimmed().toInt()];
            }
        // The back office knows the series by their kinds: 1 receipts and 3 invoices
        // sell, 2 returns and 4 credit notes take back.
        QFile sales(folder.filePath(QStringLiteral("SALESDOC.ASC")));
        if (sales.open(QIODevice::ReadOnly))
            for (const QByteArray &raw : sales.readAll().split('\n')) {
                const QString line = QString::fromLatin1(raw).trimmed();
                if (line.size() < 118)
                    continue;
                // The columns are cut from the untrimmed text, because removing blanks at the
                // start would shift them all. The trimmed one serves only for the length: the
                // quantity ends at 108 + 10 = 118.
                const QString text = QString::fromLatin1(raw);
                const int refKind = text.mid(32, 4).trimmed().toInt();
                const double quantity = text.mid(108, 10).trimmed().toDouble();
                files.Sales[text.mid(77, 15).trimmed()] += refKind == 2 || refKind == 4 ? -quantity : quantity;
            }
        return files;
    }

    // What the sales text file (ITEMSALE.ASC in code page 737) tells sold, per item
    // code: each sales line's quantity, a return's below zero. Error says why a run failed.
    static std::map<QString, double> textFileSales(QString &error)
    {
        std::map<QString, double> sold;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ITEMSALE.ASC"));
        TItemSalesTextFile file(DataMod->IBase);
        file.DateFrom = QDate(Year, 1, 1);
        file.DateTo = QDate(Year, 12, 31);
        file.IncludeExported = true;
        QFile written(path);
        // If the file cannot be written or opened, the empty result comes with the run's own error
        // text, which checkTillAndStockViews reports as a finding.
        if (!file.Write(path) || !written.open(QIODevice::ReadOnly)) {
            error = file.Error;
            return sold;
        }
        const QString marker = QStringLiteral("ΔΔ0000000 ");
        for (const QString &line : ConvertCodePage(written.readAll(), CodePageDosGreek).split(QStringLiteral("\r\n")))
            if (line.size() >= 47 && line.mid(14, marker.size()) == marker)
                sold[line.left(13).trimmed()] += line.mid(36, 10).trimmed().replace(u',', u'.').toDouble();
        return sold;
    }

    // The days of the valid documents.
    static std::vector<QDate> documentDays()
    {
        // The daily views answer for one day at a time, so their figures are added up over these
        // days. Distinct days matter: a day listed twice would count its sales and takings twice.
        value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        std::vector<QDate> days;
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT DISTINCT RC_DATE FROM RECEIPT WHERE RC_STATE = 0 ORDER BY 1"));
        query.execute();
        while (query.next())
            days.push_back(query.asDate(0));
        return days;
    }

    // The lines of the till's daily report of a kind on a day, for the station (POS 1).
    static QStringList tillReport(const QDate &day, const char *kind)
    {
        TDailyReportSettings settings;
        // The working date and the clock are both set to noon of the asked day, so the result does
        // not depend on when the test is run.
        settings.WorkingDate = settings.Now = QDateTime(day, QTime(12, 0));
        settings.FiscalYearStart = QDate(Year, 1, 1);
        settings.PosNo = 1;
        QStringList lines;
        for (const TReportLine &line : BuildDailyCashReport(DataMod->IBTransaction, settings, QLatin1String(kind)).Lines)
            lines << line.Text;
        return lines;
    }

    // The figure at the end of a report line, with either decimal separator.
    static double lineFigure(const QString &line)
    {
        // Takes the last word of the line, however many blanks align it: "ΣΥΝΟΛΟ    12,40" gives
        // 12.40. A last word that is not a number gives 0.
        return line.section(u' ', -1, -1, QString::SectionSkipEmpty).replace(u',', u'.').toDouble();
    }

    // The figure of the line of a report that starts with label; 0 when there is none.
    static double labelledFigure(const QStringList &lines, const QString &label)
    {
        // The first line that starts with the label decides; later ones, such as a second total,
        // are not read.
        for (const QString &line : lines)
            if (line.startsWith(label))
                return lineFigure(line);
        return 0;
    }

    // A production document that keeps its lines; the last one is the item made.
    class TRecordedProduction final : public TProductionDocument
    {
    public:
        // Each document made by the factory opens a new list in the caller's vector, and
        // AppendLine writes to the last list. This works while one document is finished before the
        // next is made.
        explicit TRecordedProduction(std::vector<std::vector<TProductionLine>> &documents) : m_documents(documents)
        {
            m_documents.emplace_back();
        }
        void Prepare() override {}
        void SetHeader(const TProductionHeader &) override {}
        void AppendLine(const TProductionLine &line) override { m_documents.back().push_back(line); }
        double DocumentValue() override { return 0; }
        void SetComment(const QString &) override {}
        // Answers true so that the window carries on as after a real save, while nothing reaches
        // the database and the stock the other views read stays as it was.
        bool Save() override { return true; }

    private:
        std::vector<std::vector<TProductionLine>> &m_documents;
    };

    // What mass production makes of each item over the year, per item code.
    static std::map<QString, double> massProduction()
    {
        std::vector<std::vector<TProductionLine>> documents;
        // The hook puts the recording factory in place for the length of this method, so
        // production run elsewhere gets the usual documents again.
        const TScopedHook<TProductionDocumentFactory> factory(
            ProductionDocumentFactory(), [&documents] { return std::make_unique<TRecordedProduction>(documents); });
        // The window may delete itself once it has done its work. Deferred deletions are carried
        // out below, the QPointer then turns null, and deleting null does nothing; if the window
        // is still there, it is deleted here.
        QPointer<TProductMass> window = new TProductMass;
        window->EdDate1->setDate(QDate(Year, 1, 1));
        window->EdDate2->setDate(QDate(Year, 12, 31));
        window->BtnOKClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
        // The last line of a document is the item made and the ones before it are its components,
        // so only the last is counted. Its barcode "B3" becomes the code "I3" that the totals are
        // keyed by.
        std::map<QString, double> made;
        for (const std::vector<TProductionLine> &lines : documents)
            if (!lines.empty())
                made[QStringLiteral("I") + lines.back().Barcode.mid(1)] += lines.back().Quantity;
        return made;
    }

    // The document's lines as the platform's rule reads them.
    static std::vector<TPlatformInput> storedInputs(fb::Transaction &t, int rcId)
    {
        std::vector<TPlatformInput> inputs;
        // Runs in step with inputs: items[i] is the item of inputs[i]. The set beside it holds
        // each id once, so that the items are read from the database in one go after the lines.
        std::vector<int> items;
        std::set<int> ids;
        fb::Query lines(&t, QStringLiteral("SELECT S.IS_KIND, S.IS_QUANT, S.IS_NETVALUE, S.IS_VALUE, S.VAT_DATA, "
                                           "S.VAT_CODE, P.IT_ID FROM ITEMSALE S JOIN ITEMPRICE P ON P.IP_ID = S.IP_ID "
                                           "WHERE S.RC_ID = :ID AND S.IS_POS = 1 ORDER BY S.IS_ID"));
        lines.setParam(QStringLiteral("ID"), rcId);
        lines.execute();
        while (lines.next()) {
            TPlatformInput input;
            input.Kind = int(lines.asInt64(0));
            input.Quantity = lines.asDouble(1);
            input.Net = lines.asDouble(2);
            // The VAT is the value less the net, the same way officeDocument splits a line, so no
            // second rounding comes in: 12.40 less 10.00 is 2.40.
            input.Vat = lines.asDouble(3) - input.Net;
            input.VatRate = lines.value(4);
            input.VatCode = lines.isNull(5) ? QString() : lines.asString(5).trimmed();
            inputs.push_back(input);
            items.push_back(int(lines.asInt64(6)));
            ids.insert(items.back());
        }
        const std::map<int, TPlatformItem> read = ReadPlatformItems(t, ids);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i].Item = read.at(items[i]);
        return inputs;
    }

    // Each view against the totals; the disagreements found.
    TViewFindings checkViews()
    {
        // The order of the checks matters. The posted totals are read first, because the rebuild
        // overwrites them; the views after that are compared with the rebuilt ones.
        TViewFindings found;
        // The totals the saves posted are those the rebuild makes.
        const QStringList posted = totalRows();
        fb::Transaction &t = DataMod->IBTransaction;
        RebuildYearTotals(t, 1, 1);
        t.commitRetaining();
        const QStringList rebuilt = totalRows();
        if (posted != rebuilt) {
            // The example names posted rows the rebuild does not have. When the rebuild merely has
            // additional rows the example is empty, but the disagreement still counts.
            QStringList differing;
            for (const QString &row : posted)
                if (!rebuilt.contains(row))
                    differing << row;
            found.Add(QStringLiteral("totals against the rebuild"), differing.mid(0, 3).join(QStringLiteral(", ")));
        }
        // Each statement ends where its totals stand.
        for (const TShopItem &item : Items) {
            // Opening and incoming figures are added on the side of the totals, as the statement's
            // running sums start from the opening ones. Quantities and values are compared as text
            // with two decimals.
            const QString totals = lastRow(QStringLiteral("SELECT IT_QUANT0 + IT_INQUANT, IT_OUTQUANT, IT_VALUE0 + IT_INVALUE, "
                                                          "IT_OUTVALUE FROM ITEMFIN(%1, 1, -1)").arg(item.Id), 4);
            const QString statement = lastRow(QStringLiteral("SELECT IS_PINQUANT, IS_POUTQUANT, IS_PINVALUE, IS_POUTVALUE "
                                                             "FROM ITEMSTATEMENT(%1, '%2-01-01', '%2-12-31')")
                                                  .arg(item.Id)
                                                  .arg(Year), 4);
            if (statement != totals)
                found.Add(QStringLiteral("item statement"),
                          QStringLiteral("I%1 %2 against %3").arg(item.Id).arg(statement, totals));
        }
        for (const int customer : Customers)
            for (const QDate &from : {QDate(Year, 1, 1), QDate(Year, 7, 1)}) {
                const QString totals = lastRow(QStringLiteral("SELECT ACC_DEBIT1, ACC_CREDIT1 FROM ACCOUNTFIN(%1, 1)")
                                                   .arg(customer), 2);
                const QString statement
                    = lastRow(QStringLiteral("SELECT ACC_PDEBIT, ACC_PCREDIT FROM ACCOUNTSTATEMENT(%1, '%2', '%3-12-31', 0)")
                                  .arg(customer)
                                  .arg(from.toString(Qt::ISODate))
                                  .arg(Year), 2);
                if (statement != totals)
                    found.Add(QStringLiteral("account statement"),
                              QStringLiteral("C%1 from %2: %3 against %4").arg(customer).arg(from.toString(Qt::ISODate),
                                                                                              statement, totals));
            }
        // The item columns of the sales reports count the stock moved out.
        std::map<QString, double> outQuantity;
        // The quantity that went out per item code is the figure that the sales reports, the
        // files, the till's report and mass production are all held against.
        for (const TShopItem &item : Items)
            outQuantity[QStringLiteral("I%1").arg(item.Id)]
                = number(QStringLiteral("SELECT IT_OUTQUANT FROM ITEMFIN(%1, 1, -1)").arg(item.Id));
        const struct
        {
            const char *window;
            const char *code;
            const char *quantity;
        } reports[] = {{"TSalesItem", "IT_BARCODE", "TOT_QUANT"}, {"TReportItemJournal", "IT_CODE", "OUTQ"}};
        for (const auto &report : reports) {
            std::map<QString, double> counted;
            for (const QVariantMap &row : reportRows(QLatin1String(report.window))) {
                // One report names the item by its barcode and the other by its code, so "B2" is
                // turned into "I2" before adding. An item can fill several rows, hence the sum.
                QString code = row.value(QLatin1String(report.code)).toString().trimmed();
                if (code.startsWith(u'B'))
                    code.replace(0, 1, u'I');
                counted[code] += row.value(QLatin1String(report.quantity)).toDouble();
            }
            // Quantities are compared in whole thousandths. An item the report does not list is
            // read as 0, which is right just when nothing of it went out.
            for (const auto &[code, quantity] : outQuantity)
                if (std::llround(counted[code] * 1000) != std::llround(quantity * 1000))
                    found.Add(QLatin1String(report.window),
                              QStringLiteral("%1 %2 against %3").arg(code).arg(counted[code]).arg(quantity));
        }
        // The back office's files tell the same quantities.
        const TErpFiles files = erpFiles();
        for (const auto &[code, quantity] : outQuantity) {
            const auto told = [&](const std::map<QString, double> &file) {
                const auto at = file.find(code);
                return at == file.end() ? 0.0 : at->second;
            };
            if (std::llround(told(files.Stock) * 1000) != std::llround(quantity * 1000))
                found.Add(QStringLiteral("ITEMSALE.ASC"),
                          QStringLiteral("%1 %2 against %3").arg(code).arg(told(files.Stock)).arg(quantity));
            if (std::llround(told(files.Sales) * 1000) != std::llround(quantity * 1000))
                found.Add(QStringLiteral("SALESDOC.ASC"),
                          QStringLiteral("%1 %2 against %3").arg(code).arg(told(files.Sales)).arg(quantity));
        }
        // The platform's invoices.
        fb::Transaction read(&DataMod->IBase);
        // The builder and the platform's rule read in a transaction of their own, started after
        // the rebuild was committed.
        read.start();
        TMyDataInvoiceBuilder builder(read);
        builder.XsdFile = QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/InvoicesDoc-v1.0.10.xsd");
        // Kept in whole cents, so that adding many documents brings no rounding error into the
        // comparison at the end.
        std::map<int, qint64> turnover;
        fb::Query documents(&read, QStringLiteral("SELECT R.RC_ID, R.DS_ID, R.ACC_ID, R.RC_VALUE, COALESCE(R.RC_TOTNV1, 0) + "
                                                  "COALESCE(R.RC_TOTNV2, 0) + COALESCE(R.RC_TOTNV3, 0) + "
                                                  "COALESCE(R.RC_TOTNV4, 0), DS.INV_CODE FROM RECEIPT R JOIN DOCSERIES DS "
                                                  "ON DS.DS_ID = R.DS_ID WHERE R.RC_STATE = 0 ORDER BY R.RC_ID"));
        documents.execute();
        struct TStored
        {
            int Id, Series, Customer;
            double Value, Net;
            QString Type;
        };
        // The documents are read to the end and the query is closed before the builder works in
        // the same transaction.
        std::vector<TStored> stored;
        while (documents.next())
            stored.push_back({int(documents.asInt64(0)), int(documents.asInt64(1)), int(documents.asInt64(2)),
                              documents.asDouble(3), documents.asDouble(4), documents.asString(5).trimmed()});
        documents.close();
        for (const TStored &document : stored) {
            builder.BuildInvoice(document.Id, 1);
            ++Invoices;
            // Amounts in the database are positive for returns and credit notes as well, so the
            // sign comes from the invoice type. An invoice of net 20.00 and a credit note of net
            // 6.05 make 2000 - 605 = 1395 cents.
            const bool credit = document.Type == u"11.4" || document.Type == u"5.2";
            // Added before the refusal is looked at, since a document the platform would not take
            // still counts in the customer's turnover.
            turnover[document.Customer] += (credit ? -1 : 1) * Cents(document.Net);
            const TPlatformSeries series = ReadPlatformSeries(read, document.Series);
            // The rule is asked directly, on the stored lines, and its answer is held against what
            // the builder did with the same document. Either one refusing alone is a disagreement.
            const bool sendable = PlatformLineRefusals(series, PlatformLines(series, storedInputs(read, document.Id))).empty();
            if (sendable != builder.Refusal.isEmpty())
                found.Add(QStringLiteral("one rule"), QStringLiteral("document %1: the rule %2, the builder %3")
                                                          .arg(document.Id)
                                                          .arg(sendable ? u"sends" : u"refuses", builder.Refusal.left(100)));
            // A refused office document is merely counted, because the random invoices can break
            // the rule. A refused till receipt is a finding, as tillReceipt stores none that the
            // same check turned down at the till.
            if (!builder.Refusal.isEmpty()) {
                ++RefusedInvoices;
                if (m_tillReceipts.count(document.Id))
                    found.Add(QStringLiteral("till receipt not sendable"),
                              QStringLiteral("%1: %2").arg(document.Id).arg(builder.Refusal.left(100)));
                continue;
            }
            const TInvoiceSummary &summary = builder.Invoice().invoiceSummary;
            // Net and gross are both compared, since an error in the VAT alone would leave the net
            // right.
            if (Cents(summary.totalNetValue.toDouble()) != Cents(document.Net)
                || Cents(summary.totalGrossValue.toDouble()) != Cents(document.Value))
                found.Add(QStringLiteral("platform XML sums"),
                          QStringLiteral("%1: %2/%3 against %4/%5")
                              .arg(document.Id)
                              .arg(summary.totalNetValue, summary.totalGrossValue)
                              .arg(document.Net)
                              .arg(document.Value));
        }
        read.commit();
        for (const int customer : Customers) {
            // Both figures are in cents, also in the example text: 1395 there means 13.95.
            const qint64 kept = Cents(number(QStringLiteral("SELECT ACC_TZIROS FROM ACCOUNTFIN(%1, 1)").arg(customer)));
            if (kept != turnover[customer])
                found.Add(QStringLiteral("turnover against the invoices"),
                          QStringLiteral("C%1 %2 against %3").arg(customer).arg(kept).arg(turnover[customer]));
        }
        checkTillAndStockViews(found, outQuantity);
        return found;
    }

    // The sales text file, the till's daily report day by day, the device's cash
    // analysis, the driver's payments per pay kind, the collections reports, mass
    // production and the stock count's book stock, against the totals: the stock
    // moved out per item, the stock left, and the takings, which are what the
    // customers' accounts were credited with (every document of the shop is a
    // customer's, and only payments credit them).
    void checkTillAndStockViews(TViewFindings &found, const std::map<QString, double> &outQuantity)
    {
        QString textError;
        std::map<QString, std::map<QString, double>> sold;
        sold[QStringLiteral("ITEMSALE.ASC (737)")] = textFileSales(textError);
        if (!textError.isEmpty())
            found.Add(QStringLiteral("ITEMSALE.ASC (737)"), textError);
        sold[QStringLiteral("mass production")] = massProduction();
        std::map<QString, double> takings;
        // Each view starts at 0, so one that finds no takings at all is still compared below,
        // instead of being missing from the map and passing unnoticed.
        for (const char *view : {"till report, takings", "till report, sellers", "device's cash analysis",
                                 "driver's payments per pay kind", "TRepHFS", "TReportPayment01", "TRCasDetail"})
            takings[QLatin1String(view)] = 0;
        const QString tillItems = QStringLiteral("till report, items");
        // Makes the entry for the same reason: without a single item line the view would otherwise
        // not be compared.
        sold[tillItems];
        fb::Transaction &t = DataMod->IBTransaction;
        for (const QDate &day : documentDays()) {
            const QStringList items = tillReport(day, "8");
            // The item lines start two lines after the heading and end at the line with the
            // pieces. If the heading is missing, indexOf gives -1 and n is 1, so the loop does not
            // run.
            for (qsizetype n = items.indexOf(QStringLiteral("ΑΝΑΛΥΣΗ ΠΩΛΗΣΕΩΝ ΕΙΔΩΝ")) + 2;
                 n > 1 && n < items.size() && !items[n].startsWith(QStringLiteral("ΤΕΜΑΧΙΑ")); ++n)
                sold[tillItems][QStringLiteral("I") + items[n].left(24).section(u' ', 1, 1)] += lineFigure(items[n]);
            takings[QStringLiteral("till report, takings")] += labelledFigure(tillReport(day, "2"), QStringLiteral("ΣΥΝΟΛΟ"));
            takings[QStringLiteral("till report, sellers")] += labelledFigure(tillReport(day, "7"), QStringLiteral("ΣΥΝΟΛΟ"));
            // The first line is left out, as it is not one of the amounts to be added.
            for (const QString &line : DayReportLines(t, day, 1).mid(1))
                takings[QStringLiteral("device's cash analysis")] += lineFigure(line);
            for (const auto &payments : PaymentTotalsByKind(t, day))
                takings[QStringLiteral("driver's payments per pay kind")] += payments.Value;
        }
        // Goes by the items of the totals, so an item that a view does not mention is read as 0
        // and reported if some of it went out.
        for (const auto &[view, quantities] : sold)
            for (const auto &[code, quantity] : outQuantity) {
                const auto at = quantities.find(code);
                const double told = at == quantities.end() ? 0.0 : at->second;
                if (std::llround(told * 1000) != std::llround(quantity * 1000))
                    found.Add(view, QStringLiteral("%1 %2 against %3").arg(code).arg(told).arg(quantity));
            }
        for (const TShopItem &item : Items) {
            // The book stock at the end of the year is compared with what remains in the totals,
            // both for warehouse 1, where all documents of the shop are stored.
            const double book = BookStockAtDate(t, false, QString(), item.Id, QDate(Year, 1, 1), QDate(Year, 12, 31), 1);
            const double left = number(QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(%1, 1, 1)").arg(item.Id));
            if (std::llround(book * 1000) != std::llround(left * 1000))
                found.Add(QStringLiteral("stock count's book stock"), QStringLiteral("I%1 %2 against %3").arg(item.Id).arg(book).arg(left));
        }
        const struct
        {
            const char *window;
            const char *column;
        } collections[] = {{"TRepHFS", "PT_VALUE"}, {"TReportPayment01", "TOT"}, {"TRCasDetail", "PT_VALUE"}};
        // The collections reports are run once over the whole year, so their rows are added up
        // directly and not day by day.
        for (const auto &report : collections)
            for (const QVariantMap &row : reportRows(QLatin1String(report.window)))
                takings[QLatin1String(report.window)] += row.value(QLatin1String(report.column)).toDouble();
        // The credits of both customers together, since the takings views do not tell the
        // customers apart.
        double credited = 0;
        for (const int customer : Customers)
            credited += number(QStringLiteral("SELECT ACC_CREDIT1 FROM ACCOUNTFIN(%1, 1)").arg(customer));
        for (const auto &[view, amount] : takings)
            if (Cents(amount) != Cents(credited))
                found.Add(view, QStringLiteral("%1 against %2").arg(amount, 0, 'f', 2).arg(credited, 0, 'f', 2));
    }

    // What the runs did, for the report of a long run.
    std::map<std::string, int> Steps;
    // These run on through all sequences of a test; freshDatabase does not set them back, and the
    // line printed at the end is their sum.
    int TillRefusedLines = 0, TillRefusedReceipts = 0, Invoices = 0, RefusedInvoices = 0;

private:
    // Members are destroyed from the last to the first, so the order here matters as it does in
    // closeStation: the save before its datasets, these before their transaction, and that before
    // its connection.
    T_Retail m_engine;
    std::unique_ptr<fb::Transaction> m_tillTransaction;
    std::unique_ptr<TRetailReceiptStore> m_store;
    std::unique_ptr<TRetailPlatformCheck> m_platform;
    std::unique_ptr<fb::Connection> m_office;
    std::unique_ptr<fb::Transaction> m_officeTransaction;
    std::unique_ptr<TDocumentDataSets> m_sets;
    std::unique_ptr<TDocumentSave> m_save;
    // Ordered sets, so that a drawn position means the same document each time a seed is run.
    std::set<int> m_officeDocuments, m_tillReceipts;
    int m_tillNumber = 0;
    TFormRegistry m_reports;
    // Answers each message box with OK, so that no report or window waits for a user.
    const MessageAnswerer m_answerer{[](const MessageRequest &) { return int(mrOk); }};
};

// HESTOVA_LEDGER_SEQUENCES sequences (3 in the suite) from HESTOVA_LEDGER_SEED on.
int Sequences()
{
    // A variable that is not set or is not a number reads as 0, which like a negative value gives
    // the suite's three sequences.
    const int asked = qEnvironmentVariableIntValue("HESTOVA_LEDGER_SEQUENCES");
    return asked > 0 ? asked : 3;
}

unsigned FirstSeed()
{
    const int asked = qEnvironmentVariableIntValue("HESTOVA_LEDGER_SEED");
    return asked > 0 ? unsigned(asked) : 166u;
}

struct LedgerCase
{
    const char *name;
    bool carriedOver;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its bytes.
void PrintTo(const LedgerCase &c, std::ostream *os)
{
    *os << c.name;
}

// Adds the parameter to the fixture, which itself knows nothing of the two cases.
class LedgerSequences : public LedgerViews, public ::testing::WithParamInterface<LedgerCase>
{
};

TEST_P(LedgerSequences, EveryViewAgreesWithWhatPostingStored)
{
    TViewFindings all;
    for (int k = 0; k < Sequences(); ++k) {
        const unsigned seed = FirstSeed() + unsigned(k);
        // A new generator for each sequence, so the third sequence of the default run can be
        // repeated alone with seed 168 and one sequence, without going through the first two.
        std::mt19937 random(seed);
        // The first sequence uses the database SetUp has made; the later ones begin with a new
        // one, so no documents are left over from the one before.
        if (k > 0) {
            ASSERT_NO_FATAL_FAILURE(freshDatabase());
        }
        if (GetParam().carriedOver) {
            ASSERT_NO_FATAL_FAILURE(carryOver(random));
        }
        runSequence(random, 24);
        const TViewFindings found = checkViews();
        // Findings are gathered over all sequences, and the examples get their seed put in front
        // so that the failing one can be run again.
        for (const auto &[view, n] : found.Count)
            all.Count[view] += n;
        for (const QString &example : found.Examples)
            if (all.Examples.size() < 8)
                all.Examples << QStringLiteral("seed %1, ").arg(seed) + example;
    }
    QString steps;
    for (const auto &[what, n] : Steps)
        steps += QStringLiteral("%1 %2, ").arg(QString::fromStdString(what)).arg(n);
    QString views;
    for (const auto &[view, n] : all.Count)
        views += QStringLiteral("%1: %2; ").arg(view).arg(n);
    // Printed on success too, so that a long run shows how much it covered: a run with few
    // invoices or many refusals proves less than its zero disagreements suggest.
    std::printf("[ ledger ] %s, %d sequences from seed %u: %s till lines refused %d, till receipts refused %d, "
                "invoices %d (refused %d); disagreements %d %s\n",
                GetParam().name, Sequences(), FirstSeed(), qPrintable(steps), TillRefusedLines, TillRefusedReceipts,
                Invoices, RefusedInvoices, all.Total(), qPrintable(views));
    // The one expectation comes after the loop, so a disagreement in an early sequence does not
    // keep the later ones from running.
    EXPECT_EQ(all.Total(), 0) << all.Examples.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, LedgerSequences,
                         ::testing::Values(LedgerCase{"NewDatabase", false}, LedgerCase{"CarriedOver", true}),
                         [](const ::testing::TestParamInfo<LedgerCase> &info) { return std::string(info.param.name); });

} // namespace
