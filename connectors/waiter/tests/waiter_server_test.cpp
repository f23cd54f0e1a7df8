/*
 * Drives the waiter server from the handheld's side: a fake handheld connects to its port and
 * sends a table, the new order waits in the posting queue, and a hand-called Timer1Timer posts it.
 * The tests then compare the stored rows, the messages sent back and whatever the server passed to
 * its hooks, which the fixture collects in lists. Setup rows come before the order, and messages()
 * needs the handheld that sendOrder creates. Amounts, numbers and dates are exact because prices,
 * counter and clock are fixed in SetUp.
 */
#include <connectors/waiter/WaiterServerDM.h>

#include <devices/links/TCPConnectionDM.h>
#include <devices/links/WaiterDataFiles.h>
#include <devices/links/tests/links_fixture.h>

#include <core/text/debugtrace.h>
#include <core/data/AppInfo.h>
#include <core/text/codepages.h>
#include <documents/model/DocumentNumbering.h>

#include <testsupport/itemsfixture.h>
#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

#include <QTcpServer>

#include <stdexcept>
#include <vector>

namespace {

// Waiter and Series repeat ids that SetUp writes as literals (USER_ID 5, DS_ID 900), so a change
// here needs the same change there. Waiter also travels as a single byte in the login record.
constexpr int Waiter = 5;
constexpr int Station = 3;
constexpr int Series = 900;

// A handheld order line: price id, quantity in thousandths, add-ons and text.
QByteArray WaiterLine(qint32 priceId, qint32 thousandths, const QString &text = QString(),
                      const QList<qint32> &added = {}, const QList<qint32> &removed = {})
{
    // Starts from a complete record in the new state and overwrites fields in place with values of
    // equal length, so later offsets do not shift. The quantity takes bytes 8 to 11, low byte
    // first: 2000 becomes d0 07 00 00.
    QByteArray line = OrderLine(priceId, FNBLineNew);
    QByteArray quantity;
    AppendLe32(quantity, thousandths);
    line.replace(8, 4, quantity);
    // Added ids fill four-byte places from 20, so {4, 6} goes to 20 and 24. Removed ids begin at
    // 60, which leaves room for ten added ones; an eleventh would land on the first removed id.
    for (int i = 0; i < added.size(); ++i) {
        QByteArray id;
        AppendLe32(id, added[i]);
        line.replace(20 + 4 * i, 4, id);
    }
    // Ten removed ids fit between 60 and the text at 100.
    for (int i = 0; i < removed.size(); ++i) {
        QByteArray id;
        AppendLe32(id, removed[i]);
        line.replace(60 + 4 * i, 4, id);
    }
    // The cut to 20 comes after the conversion, so it counts bytes of the record and not UTF-16
    // units. The text then ends at byte 120 at the latest, and an empty text changes nothing.
    const QByteArray name = ConvertCodePage(text, CodePageWindowsGreek).left(20);
    line.replace(100, name.size(), name);
    return line;
}

// The server on a database with one waiter, his series (numbered from 7), a
// retail customer, a cash payment, VAT 13% ("1") and 24% ("2") and two items.
class WaiterServerTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // Emptying VAT first leaves exactly these two rates, so slots 1 and 2 are the ones a line
        // can fall into.
        exec(QStringLiteral("DELETE FROM VAT"));
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 13, 13)"));
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, '2', 24, 24)"));
        exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID) VALUES (5, 'W5', 'Νίκος', 0)"));
        exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE) VALUES (8, 'S8')"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (500, 'ΛΙΑΝ', 2)"));
        exec(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, PK_ID) VALUES (3, 3, 'Μετρητά', 1)"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PM2_ID) VALUES (1, '1', 3)"));
        // The series ties the rows above together: DS_ACCCODE names account 500 by its code, and
        // PA_ID 1 leads through PAYTYPE to payment mode 3. DS_NUMBER is the last number given, so
        // the first document becomes 000008.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_ACCCODE, PA_ID, WH_ID, DS_FLAG, "
                            "DS_NUMBER, DS_AUTO) VALUES (900, 'ΣΕΡ', 46, 'ΛΙΑΝ', 1, 1, 0, 7, 'F')"));
        // This match gives the waiter his seller and series; without a seller in it nothing is
        // posted.
        exec(QStringLiteral("INSERT INTO FNB_USERMATCH (USER_ID, SL_ID, DS_ID) VALUES (5, 8, 900)"));
        addItem(1, QStringLiteral("C1"));
        addPrice(11, 1, QStringLiteral("1001"), {}, {}, QStringLiteral("2.50"));
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = '2' WHERE IP_ID = 11"));
        addItem(2, QStringLiteral("C2"));
        addPrice(12, 2, QStringLiteral("1002"), {}, {}, QStringLiteral("1.125"));
        // No VAT row has code 9, so this item reaches the document's value but none of its VAT
        // totals. Its price of 1.125 has a third decimal to show where amounts are rounded.
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = '9' WHERE IP_ID = 12"));
        // Committed so that other transactions, such as those the tests open to check results, can
        // read these rows.
        DataMod->IBTransaction.commit();

        TWaiterServerHooks hooks;
        hooks.Database = &DataMod->IBase;
        hooks.StationNumber = Station;
        // The print is recorded before the hook throws or answers, so a failing one still counts
        // in prints. A filled FeatureField is what tells a kitchen ticket from the receipt and its
        // copies.
        hooks.Print = [this](const TWaiterPrint &print) {
            prints.push_back(print);
            if (throwTickets && !print.FeatureField.isEmpty())
                throw std::runtime_error("printer gone");
            return print.FeatureField.isEmpty() ? printReceipts : printTickets;
        };
        hooks.ErrorBox = [this](const QString &text) { boxes.append(text); };
        hooks.PostingError = [this](const QString &text) { postingErrors.append(text); };
        hooks.Notice = [this](const QString &text, bool) { notices.append(text); };
        // A fixed clock makes the stored dates and times comparable as text; the 250 ms reappear
        // as 21:15:30.250.
        hooks.Now = [] { return QDateTime(QDate(2026, 6, 2), QTime(21, 15, 30, 250)); };
        server = std::make_unique<TWaiterServerDM>(hooks);
        // Port 0 lets the system pick a free port, which sendOrder then asks the transport for.
        ASSERT_TRUE(server->Start(0));
    }

    void TearDown() override
    {
        // The handheld goes before the server it is connected to, and the server before the base
        // fixture takes down what its hooks and database pointer refer to.
        handheld.reset();
        server.reset();
        ItemsTest::TearDown();
    }

    // The waiter's handheld, logged in, sends one bill of one order on the table,
    // the order stamped with its waiter's number.
    void sendOrder(int table, const QList<QByteArray> &lines, int stamp = Waiter)
    {
        // Connects and logs in on the first call alone; later orders of a test use the same
        // connection.
        if (!handheld) {
            handheld = std::make_unique<FakeHandheld>(server->Transport().ServerPort());
            handheld->send(LOGIN_RECORD, QByteArray(1, char(Waiter)));
            handheld->takeOne();
        }
        // One bill with one order. The stamp is part of the order and independent of the login, so
        // a test can send another waiter's number over this connection.
        handheld->send(TABLE_UPDATE_RECORD, HandheldTable(table, 1, 1, { { 1, 0, { { 1, quint32(stamp), lines } } } }));
        handheld->takeOne();
    }

    // The text messages the handheld got.
    QStringList messages()
    {
        handheld->take(0);
        // The condition never holds, so this pumps events for the full 50 ms and gives messages
        // already on their way time to arrive.
        PumpUntil([] { return false; }, 50);
        QStringList texts;
        // Other kinds of records may be waiting too, so they are skipped by type.
        for (const WireRecord &record : handheld->waiting())
            if (record.type == MESSAGE_RECORD)
                texts.append(ConvertCodePage(record.payload, CodePageWindowsGreek));
        return texts;
    }

    // Opens its own transaction on each call, so the answer comes from what has been committed and
    // not from the view of a longer-lived transaction.
    static QVariant committedValue(const QString &sql)
    {
        fb::Transaction transaction(&DataMod->IBase);
        return fb::SelectValue(transaction, sql);
    }

    std::unique_ptr<TWaiterServerDM> server;
    // Null until the first sendOrder.
    std::unique_ptr<FakeHandheld> handheld;
    std::vector<TWaiterPrint> prints;
    QStringList boxes;
    QStringList postingErrors;
    QStringList notices;
    bool printReceipts = true;
    bool printTickets = true;
    // The print hook looks at this at each call, so a test can set it after SetUp has started the
    // server.
    bool throwTickets = false;
};

// For station 1 the first part is 1,000,000,000 - 1 = 999999999, followed by 42 padded to
// 00000042. Station 3 gives 999999997.
TEST(WaiterReceiptBarcode, StationAndReceiptId)
{
    EXPECT_EQ(WaiterReceiptBarcode(1, 42), QStringLiteral("R99999999900000042"));
    EXPECT_EQ(WaiterReceiptBarcode(3, 7), QStringLiteral("R99999999700000007"));
}

// Writes a record with the test's helper and reads it back with the server's reader, so both must
// agree on the offsets. The lists return just the ids written: places left unfilled must not show
// up as ids.
TEST(WaiterLineRecord, ReadsQuantityAddonsAndText)
{
    const TWaiterLine line = ReadWaiterLine(WaiterLine(11, 2500, QStringLiteral("Καφές"), { 4, 6 }, { 9 }));
    EXPECT_EQ(line.PriceId, 11);
    EXPECT_EQ(line.Quantity, 2500);
    EXPECT_EQ(line.Added, (QList<qint32> { 4, 6 }));
    EXPECT_EQ(line.Removed, (QList<qint32> { 9 }));
    EXPECT_EQ(line.Text, QStringLiteral("Καφές"));
}

// Follows one order through the whole path, from the socket to the receipt, its lines, the
// payment, the series counter, the print and the state kept in memory.
TEST_F(WaiterServerTest, AnOrderFromTheHandheldIsPostedAsANumberedPrintedDocument)
{
    sendOrder(4, { WaiterLine(11, 2000, QStringLiteral("Φρέντο"), { 4 }, { 9 }), WaiterLine(12, 1000) });
    // Arrival only queues the order. The timer's handler is called directly, so the test decides
    // when posting happens.
    ASSERT_EQ(server->PostQueueCount(), 1);
    server->Timer1Timer();

    fb::Transaction transaction(&DataMod->IBase);
    auto receipt = fb::SelectRows(transaction,
                                  QStringLiteral("SELECT RC_NO, RC_VALUE, RC_OPERATOR, ACC_ID, SL_ID, RC_COMMENT, RC_POS, "
                                                 "RC_BARCODE, RC_TOTNV2, RC_TOTFV2, RC_PRINTED, RC_ID FROM RECEIPT"));
    ASSERT_TRUE(receipt->next());
    EXPECT_EQ(receipt->asString(0), QStringLiteral("000008"));
    // 2 x 2.50 + 1 x 1.125 = 6.125: the total keeps the third decimal, although the second line is
    // stored rounded as 1.13.
    EXPECT_DOUBLE_EQ(receipt->asDouble(1), 6.125);
    EXPECT_EQ(receipt->asInt64(2), Waiter);
    // Reached through the series' account code, not sent by the handheld.
    EXPECT_EQ(receipt->asInt64(3), 500);
    EXPECT_EQ(receipt->asInt64(4), 8);
    EXPECT_EQ(receipt->asString(5), QStringLiteral("Τραπέζι 04"));
    EXPECT_EQ(receipt->asInt64(6), Station);
    EXPECT_EQ(receipt->asString(7), WaiterReceiptBarcode(Station, int(receipt->asInt64(11))));
    // 5.00 at 24%: net 4.03; the item of VAT code 9 adds to no slot.
    EXPECT_DOUBLE_EQ(receipt->asDouble(8), 4.03);
    // The VAT is the remainder, 5.00 - 4.03, so net and VAT add up to the line's value again.
    EXPECT_DOUBLE_EQ(receipt->asDouble(9), 0.97);
    EXPECT_EQ(receipt->asString(10), QStringLiteral("T"));
    EXPECT_FALSE(receipt->next());

    // Sorted by price id, so item 11 comes first whatever order the rows were stored in.
    auto lines = fb::SelectRows(transaction, QStringLiteral("SELECT IS_VALUE, IS_NETVALUE, IS_ADDONS, IS_POS FROM "
                                                            "ITEMSALE ORDER BY IP_ID"));
    ASSERT_TRUE(lines->next());
    EXPECT_DOUBLE_EQ(lines->asDouble(0), 5.0);
    EXPECT_DOUBLE_EQ(lines->asDouble(1), 4.03);
    // Both lists share one field: added ids stay positive and removed ones are negated, so 4 and 9
    // become 04000000 f7ffffff. Comparing as hex keeps a failure readable.
    QByteArray addons;
    AppendLe32(addons, 4);
    AppendLe32(addons, -9);
    EXPECT_EQ(lines->asBytes(2).toHex(), addons.toHex());
    ASSERT_TRUE(lines->next());
    EXPECT_DOUBLE_EQ(lines->asDouble(0), 1.13);
    // Without a rate for code 9 the net value stays zero.
    EXPECT_DOUBLE_EQ(lines->asDouble(1), 0.0);
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT PT_VALUE FROM PAYMENT")).toDouble(), 6.125);
    // The counter moved from 7 to 8 together with the document numbered 000008.
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 900")).toInt(), 8);

    // The series has no copies and no kitchen feature is set up, so the receipt is the sole print.
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].Title, QStringLiteral("Παραστατικό"));
    EXPECT_EQ(prints[0].Position, Station);
    // The server marks the line in its own copy of the table, and that mark keeps the order from
    // being posted again.
    EXPECT_EQ(FNBLineStatus(server->FindTable(4)->GetBill(0)->GetOrder(0)->GetLine(0)), FNBLinePosted);
    EXPECT_TRUE(boxes.isEmpty());
}

// Every column of the rows a posted order stores.
TEST_F(WaiterServerTest, ThePostedRowsKeepEveryColumn)
{
    addItem(3, QStringLiteral("C3"));
    addPrice(13, 3, QStringLiteral("1003"), {}, {}, QStringLiteral("3.10"));
    // A letter stands for the digit code of its place: B is the 24% of code 2.
    exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = 'B' WHERE IP_ID = 13"));
    DataMod->IBTransaction.commit();
    // The cases run in order on one database, so the second continues the first: RC_ID 2, number
    // 000009, IS_ID 3. Its amounts are 1.5 x 3.10 = 4.65, net 4.65 / 1.24 = 3.75 and VAT 0.90,
    // counted in slot 2 because B is the second letter. Adding or moving a case changes the ids
    // expected after it.
    const struct
    {
        const char *name;
        int table;
        // Stored as RETAIL_DOCSERIES2 before the order is sent; -1 matches none of the series
        // inserted here.
        int retailSeries;
        QList<QByteArray> lines;
        // The receipt first, then its lines and last its payment, as StoredDocumentRows returns
        // them.
        QStringList rows;
    } cases[] = {
        { "two lines, one of a VAT code without a slot", 4, -1,
            { WaiterLine(11, 2000, QStringLiteral("Φρέντο"), { 4, 6 }, { 9 }), WaiterLine(12, 1000) },
            { "RECEIPT: RC_ID=1; RC_POS=3; RC_DATE=2026-06-02; RC_TIME=21:15:30.250; RC_KIND=46; DS_ID=900; "
              "RC_NO=000008; ACC_ID=500; RC_OPERATOR=5; RC_STATE=0; RC_VALUE=6.125; RC_DISC=0.000; "
              "RC_TOTNV1=0.000; RC_TOTNV2=4.030; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
              "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.970; "
              "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
              "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=T; RC_TRANSD=F; RC_COMMENT=Τραπέζι 04; CA_POS=3; "
              "PA_ID=1; SD_ID=0; SL_ID=8; WH_ID=1; RC_BARCODE=R99999999700000001; RC_CARDNUM=0; "
              "REC_VERSION=2",
                "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=3; IS_KIND=46; IP_ID=11; IT_BARCODE=1001; "
                "IS_QUANT=2.000; "
                "IS_QUANT2=0.00; IS_PRICE=2.5000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=4.030; IS_VALUE=5.00; "
                "VAT_CODE=2; VAT_DATA=24.000; IS_DATE=2026-06-02; IS_TIME=21:15:30.250; ACC_ID=500; "
                "IS_ADDONS=0400000006000000f7ffffff; REC_VERSION=1",
                "ITEMSALE: IS_ID=2; RC_ID=1; IS_POS=3; IS_KIND=46; IP_ID=12; IT_BARCODE=1002; "
                "IS_QUANT=1.000; "
                "IS_QUANT2=0.00; IS_PRICE=1.1250; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=0.000; IS_VALUE=1.13; "
                "VAT_CODE=9; VAT_DATA=0.000; IS_DATE=2026-06-02; IS_TIME=21:15:30.250; ACC_ID=500; "
                "IS_ADDONS=; "
                "REC_VERSION=2",
                "PAYMENT: PT_ID=1; RC_ID=1; PT_POS=3; PK_ID=1; PM_ID=3; PT_VALUE=6.125; PT_CURRVALUE=6.125; "
                "PT_DATE=2026-06-02; PT_TIME=21:15:30.250; ACC_ID=500; PT_CARDNO=; PT_CARDNAME=; "
                "REC_VERSION=1" } },
        { "retail series, table 50, a letter VAT code", 50, Series, { WaiterLine(13, 1500) },
            { "RECEIPT: RC_ID=2; RC_POS=3; RC_DATE=2026-06-02; RC_TIME=21:15:30.250; RC_KIND=46; DS_ID=900; "
              "RC_NO=000009; ACC_ID=500; RC_OPERATOR=5; RC_STATE=1; RC_VALUE=4.650; RC_DISC=0.000; "
              "RC_TOTNV1=0.000; RC_TOTNV2=3.750; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
              "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.900; "
              "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
              "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; RC_COMMENT=Τραπέζι 50; CA_POS=3; "
              "PA_ID=1; SD_ID=0; SL_ID=8; WH_ID=1; RC_BARCODE=R99999999700000002; RC_CARDNUM=0; "
              "REC_VERSION=3",
                "ITEMSALE: IS_ID=3; RC_ID=2; IS_POS=3; IS_KIND=46; IP_ID=13; IT_BARCODE=1003; "
                "IS_QUANT=1.500; "
                "IS_QUANT2=0.00; IS_PRICE=3.1000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=3.750; IS_VALUE=4.65; "
                "VAT_CODE=B; VAT_DATA=0.000; IS_DATE=2026-06-02; IS_TIME=21:15:30.250; ACC_ID=500; "
                "IS_ADDONS=; "
                "REC_VERSION=3",
                "PAYMENT: PT_ID=2; RC_ID=2; PT_POS=3; PK_ID=1; PM_ID=3; PT_VALUE=4.650; PT_CURRVALUE=4.650; "
                "PT_DATE=2026-06-02; PT_TIME=21:15:30.250; ACC_ID=500; PT_CARDNO=; PT_CARDNAME=; "
                "REC_VERSION=2" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), c.retailSeries);
        sendOrder(c.table, c.lines);
        // Exactly one in the second round as well, which shows that the order posted before has
        // left the queue.
        ASSERT_EQ(server->PostQueueCount(), 1);
        server->Timer1Timer();
        fb::Transaction transaction(&DataMod->IBase);
        // Ids rise from one document to the next, so the highest is the one just posted.
        const int rcId
            = fb::SelectValue(transaction, QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
        EXPECT_EQ(StoredDocumentRows(transaction, rcId, Station), c.rows);
    }
}

// A line's VAT slot is the place of its code's letter or digit, as every document
// counts it, even when the VAT table does not begin with the first code.
TEST_F(WaiterServerTest, ALineCountsInTheSlotOfItsCodeWhereverTheVatTableBegins)
{
    // With the 13% row gone, the 24% row is the first in the table. The amounts must still land in
    // RC_TOTNV2, where the digit of code 2 puts them; counting rows would move them to slot 1.
    exec(QStringLiteral("DELETE FROM VAT WHERE VAT_ID = 1"));
    DataMod->IBTransaction.commit();
    sendOrder(4, { WaiterLine(11, 2000) });
    server->Timer1Timer();
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                  QStringLiteral(
                      "SELECT RC_TOTNV1, RC_TOTNV2, RC_TOTFV2, (SELECT IS_NETVALUE FROM ITEMSALE) AS NET "
                      "FROM RECEIPT")),
        QStringList { QStringLiteral("RC_TOTNV1=0.000; RC_TOTNV2=4.030; RC_TOTFV2=0.970; NET=4.030") });
}

// The connection is logged in as 5 while the order carries stamp 6. Operator and seller both
// follow the stamp: user 6 and, from his match row, seller 9.
TEST_F(WaiterServerTest, TheOrderStampNamesTheWaiterWhoeverIsLoggedIn)
{
    exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID) VALUES (6, 'W6', 'Μαρία', 0)"));
    exec(QStringLiteral("INSERT INTO FNB_USERMATCH (USER_ID, SL_ID, DS_ID) VALUES (6, 9, 900)"));
    sendOrder(4, { WaiterLine(12, 1000) }, 6);
    server->Timer1Timer();
    fb::Transaction transaction(&DataMod->IBase);
    auto receipt = fb::SelectRows(transaction, QStringLiteral("SELECT RC_OPERATOR, SL_ID FROM RECEIPT"));
    ASSERT_TRUE(receipt->next());
    EXPECT_EQ(receipt->asInt64(0), 6);
    EXPECT_EQ(receipt->asInt64(1), 9);
}

// On table 50 the receipt itself is not printed, yet the series' copies and the kitchen tickets
// are.
TEST_F(WaiterServerTest, TableFiftyPostsWithoutTheReceiptButWithCopiesAndTickets)
{
    // This row asks for two copies. The next one has print mode 4 and adds none, as the count of
    // three prints below shows.
    exec(QStringLiteral("INSERT INTO DOCSERIESPRINT (DSP_NO, DS_ID, PR_ID, VF_ID, DSP_COPIES, DSP_PRINTMODE) "
                        "VALUES (1, 900, 2, 3, 2, 0)"));
    exec(QStringLiteral("INSERT INTO DOCSERIESPRINT (DSP_NO, DS_ID, PR_ID, VF_ID, DSP_COPIES, DSP_PRINTMODE) "
                        "VALUES (2, 900, 2, 3, 1, 4)"));
    // The two numbers in IF_DATA come back below as printer 5 and form 6 of the ticket.
    exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, IF_DATA) VALUES "
                        "(70, 14, '1', 'Κουζίνα', x'0500000006000000')"));
    // Here the printer is 0, so this feature gets no ticket.
    exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, IF_DATA) VALUES "
                        "(71, 14, '2', 'Χωρίς εκτυπωτή', x'0000000006000000')"));
    DataMod->IBTransaction.commit();
    sendOrder(50, { WaiterLine(11, 1000) });
    server->Timer1Timer();

    // Two copies and one ticket. An assertion that ends the test, because the lines below index
    // into prints.
    ASSERT_EQ(prints.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(prints[size_t(i)].FormId, 3);
        EXPECT_EQ(prints[size_t(i)].PrinterId, 2);
        EXPECT_TRUE(prints[size_t(i)].FeatureField.isEmpty());
    }
    EXPECT_EQ(prints[2].Title, QStringLiteral("Παραγγελία"));
    EXPECT_EQ(prints[2].FeatureId, 70);
    // Built from the feature's table number, IF_TBNO 14.
    EXPECT_EQ(prints[2].FeatureField, QStringLiteral("IF14_ID"));
    EXPECT_EQ(prints[2].PrinterId, 5);
    EXPECT_EQ(prints[2].FormId, 6);
    // The flag stands for the receipt itself; printed copies do not set it.
    EXPECT_EQ(committedValue(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT")).toString(), QStringLiteral("F"));
}

// The document is stored before the tickets are printed, so a printer that throws costs the waiter
// a message but neither undoes the document nor leaves the order open.
TEST_F(WaiterServerTest, AFailingKitchenTicketStillMarksTheOrderPostedOnce)
{
    exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, IF_DATA) VALUES "
                        "(70, 14, '1', 'Κουζίνα', x'0500000006000000')"));
    DataMod->IBTransaction.commit();
    throwTickets = true;
    sendOrder(4, { WaiterLine(11, 1000) });
    server->Timer1Timer();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("Παρουσιάστηκε σφάλμα \r\nκατά την εκτύπωση \r\nτης απόδειξης") });
    EXPECT_EQ(FNBLineStatus(server->FindTable(4)->GetBill(0)->GetOrder(0)->GetLine(0)), FNBLinePosted);
    // Neither the next tick nor the same table sent again posts it a second time.
    server->Timer1Timer();
    // The handheld sends the line as new again, but the server goes by the posted state it holds
    // for this order.
    sendOrder(4, { WaiterLine(11, 1000) });
    server->Timer1Timer();
    EXPECT_EQ(committedValue(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
}

// Price id 99 has no row. The order is all or nothing: the valid first line is not stored either.
TEST_F(WaiterServerTest, AMissingItemPostsNothingAndTellsTheWaiterItsText)
{
    sendOrder(4, { WaiterLine(11, 1000), WaiterLine(99, 1000, QStringLiteral("Σουβλάκι  ")) });
    server->Timer1Timer();
    EXPECT_EQ(committedValue(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
    EXPECT_EQ(committedValue(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 0);
    // Still 7, so a refused order uses up no number and leaves no gap in the series.
    EXPECT_EQ(committedValue(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 900")).toInt(), 7);
    // With no item to take a name from, the message uses the text sent in the line, without its
    // trailing spaces.
    EXPECT_EQ(messages(), QStringList { QStringLiteral("Το είδος Σουβλάκι δεν υπάρχει.") });
    // Nothing was written: the order waits as new for the handheld's next update of the table.
    EXPECT_EQ(FNBLineStatus(server->FindTable(4)->GetBill(0)->GetOrder(0)->GetLine(0)), FNBLineNew);
    // The order has left the queue although its line is still new, so the timer alone does not
    // retry it; a new update of the table does.
    EXPECT_EQ(server->PostQueueCount(), 0);
    sendOrder(4, { WaiterLine(11, 1000), WaiterLine(99, 1000, QStringLiteral("Σουβλάκι  ")) });
    // The update arrives over the socket, so the test pumps events until it is queued, for two
    // seconds at most.
    EXPECT_TRUE(PumpUntil([this] { return server->PostQueueCount() == 1; }, 2000));
}

// The server waits for no one: the reason goes to the log, never to a box, and the
// next order is posted at once.
TEST_F(WaiterServerTest, APreparationErrorIsLoggedWithoutABoxAndTellsTheWaiter)
{
    // The new match row has a series but no SL_ID, which makes the preparation fail for want of a
    // seller.
    exec(QStringLiteral("DELETE FROM FNB_USERMATCH"));
    exec(QStringLiteral("INSERT INTO FNB_USERMATCH (USER_ID, DS_ID) VALUES (5, 900)"));
    DataMod->IBTransaction.commit();
    // The switch is global to the program, so its old value is kept and put back right after the
    // posting.
    const bool trace = DebugSwitch();
    SetDebugSwitch(true);
    sendOrder(4, { WaiterLine(11, 1000) });
    server->Timer1Timer();
    SetDebugSwitch(trace);
    EXPECT_TRUE(boxes.isEmpty());
    // The hook and the trace get the exact reason, while the waiter's handheld gets a general
    // text.
    EXPECT_EQ(postingErrors, QStringList { QStringLiteral("Δεν υπάρχει πωλητής.") });
    EXPECT_TRUE(DebugTraceBuffer().contains(QStringLiteral("Δεν υπάρχει πωλητής.")));
    EXPECT_EQ(messages(), QStringList { QStringLiteral("Παρουσιάστηκε σφάλμα \r\nκατά την καταχώρηση \r\nτης απόδειξης") });
    EXPECT_EQ(committedValue(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
}

// With DS_FLAG 1 the series takes its numbers from the one in DS2_ID. That linked series must be
// automatic; the waiter's own has DS_AUTO 'F' and posts well when it is not linked.
TEST_F(WaiterServerTest, ALinkedSeriesThatIsNotAutomaticFailsThePosting)
{
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO) VALUES (901, 'ΚΟΙ', 46, 20, 'F')"));
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = 1, DS2_ID = 901 WHERE DS_ID = 900"));
    DataMod->IBTransaction.commit();
    sendOrder(4, { WaiterLine(11, 1000) });
    server->Timer1Timer();
    EXPECT_EQ(committedValue(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
    EXPECT_EQ(messages(), QStringList { QStringLiteral("Παρουσιάστηκε σφάλμα \r\nκατά την καταχώρηση \r\nτης απόδειξης") });

    // Made automatic, the shared counter numbers the document.
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_AUTO = 'T' WHERE DS_ID = 901"));
    DataMod->IBTransaction.commit();
    // Posts straight from the table the server still holds, with zero-based bill and order
    // indexes, needing neither the handheld nor the timer.
    EXPECT_TRUE(server->PostOrder(4, 0, 0, Waiter));
    // 21 follows the linked series' 20; series 900's own counter would have given 000008.
    EXPECT_EQ(committedValue(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000021"));
}

TEST_F(WaiterServerTest, ANumberTakenByAnotherStationIsNotGivenAgain)
{
    // Another station saved in the waiter's series after this server last read it.
    {
        // The block ends this transaction before the order is sent, so the taken number is
        // committed and nothing of it stays open.
        fb::Transaction other(&DataMod->IBase);
        other.start();
        EXPECT_EQ(TakeDocNumber(other, Series), QStringLiteral("000008"));
        other.commit();
    }
    sendOrder(4, { WaiterLine(11, 1000) });
    server->Timer1Timer();
    // A server relying on the 7 it found at its start would give 000008 a second time, so the
    // counter has to be read when posting.
    EXPECT_EQ(committedValue(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000009"));
}

TEST_F(WaiterServerTest, DataFilesAndNotices)
{
    exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (40, 13, '1', 'Καφέδες')"));
    exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (41, 30001, '1', '%1')")
             .arg(QString(35, QChar(u'Ζ'))));
    DataMod->IBTransaction.commit();
    QByteArray data;
    QByteArray index;
    server->OnGetDataFile(2, 0, data, index);
    // Two features were added above, yet the file is exactly one record long.
    EXPECT_EQ(data.size(), WaiterAddonRecordSize);

    // An order without lines is enough here: the test needs the connection and the login, not a
    // document.
    sendOrder(4, {});
    handheld.reset();
    // Waits for a third notice after the handheld has gone, but does not insist on it; the checks
    // below need the first two.
    PumpUntil([this] { return notices.size() >= 3; }, 2000);
    ASSERT_GE(notices.size(), 2);
    // The address in the middle depends on the machine, so just the two ends are compared.
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("\r\n   Το τερματικό με ip: ")));
    EXPECT_TRUE(notices[0].endsWith(QStringLiteral("  συνδέθηκε")));
    EXPECT_EQ(notices[1], QStringLiteral("\r\n   Ο χρήστης Νίκος  είναι συνδεμένος"));
}

TEST_F(WaiterServerTest, AStartedServerListensOnTheStoredPortAndAPortInUseShowsTheBox)
{
    // Occupies a free port and stores it as the server's own, which makes the first start fail in
    // a predictable way.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    SetAppInfoInt(QStringLiteral("WIRELESS_WAITER_PORT"), taken.serverPort());
    QObject owner;
    // Only the hooks a start needs are set; the others stay empty, as no order is posted here.
    TWaiterServerHooks hooks;
    hooks.Database = &DataMod->IBase;
    hooks.ErrorBox = [this](const QString &text) { boxes.append(text); };
    EXPECT_FALSE(StartWaiterServer(&owner, hooks));
    EXPECT_EQ(boxes, QStringList { QStringLiteral(
                         "There was a problem initializing application.\r\nApplications port is used.\r\nApplication "
                         "will close.") });
    // A server that could not listen is still kept as the running one and belongs to its owner.
    EXPECT_EQ(RunningWaiterServer()->parent(), &owner);

    // Read before closing, since a closed QTcpServer reports port 0.
    const quint16 port = taken.serverPort();
    taken.close();
    QObject second;
    // The first server still exists at this point, and the later start takes its place as the
    // running one.
    EXPECT_TRUE(StartWaiterServer(&second, hooks));
    EXPECT_EQ(RunningWaiterServer()->Transport().ServerPort(), port);
}

// Both keys lie on level 0, but no price has barcode 7777, so the file holds one item. The level's
// count must be 1 as well: a count of 2 would not match the records in the file.
TEST_F(WaiterServerTest, TheMenuLeavesOutAKeyWithoutAPriceRowFromItsLevelCount)
{
    exec(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR, "
                        "PTK_FONTSIZE, REC_VERSION) VALUES "
                        "(0, 201, 0, 'Καφές', '1001[PLU]', 0, 0, 8, 0)"));
    exec(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR, "
                        "PTK_FONTSIZE, REC_VERSION) VALUES "
                        "(0, 202, 0, 'Χωρίς τιμή', '7777[PLU]', 0, 0, 8, 0)"));
    DataMod->IBTransaction.commit();
    QByteArray data;
    QByteArray index;
    server->OnGetDataFile(1, 0, data, index);
    EXPECT_EQ(data.size(), WaiterItemRecordSize);
    // The expected index is one pair: level 0, then its number of items.
    QByteArray level;
    AppendLe32(level, 0);
    AppendLe32(level, 1);
    EXPECT_EQ(index.toHex(), level.toHex());
}

} // namespace
