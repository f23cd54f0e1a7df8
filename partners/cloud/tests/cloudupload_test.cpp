/*
 * Drives UploadReceiptToCloud from a receipt row to the form that arrives at the stub, and checks
 * the mark left in RC_UPLOADED: null for a receipt not tried, 0 for a failed attempt, 1 for an
 * accepted one. Rows, the stub's answer and any changed setting have to be in place before the
 * call. Two more tests cover the splitting of the station list and the sales file, which is built
 * from receipts too.
 */
#include <partners/cloud/KCloudDBDM.h>
#include <partners/cloud/KCloudDM.h>

#include "cloudfixture.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/settings/MainState.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// A receipt row as the till stores it; null columns stay null.
struct TReceiptRow
{
    // The defaults describe a receipt that qualifies for upload, so a test names just what
    // differs. Designated initializers must follow the order of these fields. Value and Net3 are
    // texts, so their digits enter the SQL exactly as written.
    int Id = 1;
    int Pos = 3;
    int Kind = 0;
    int State = 0;
    QString Time = QStringLiteral("10:11:12.5000");
    QString Value = QStringLiteral("12.5");
    QString Net3 = QStringLiteral("-3.75");
};

class CloudUploadTest : public CloudStubTest
{
protected:
    static void addReceipt(const TReceiptRow &row)
    {
        // Each arg() fills the lowest marker left, so the calls have to keep this order; the last
        // one fills %6 and %7 together. Fixed values reappear in the expected output: 2.4 as
        // rcvat1, CA_POS 2 as capos, 000042 as rcno. Net and VAT columns left out here are sent as
        // 0.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VALUE, RC_TOTNV3, RC_TOTFV1, RC_VATFLAG, CA_POS, PA_ID) VALUES "
                            "(%1, %2, '2026-03-07', '%3', %4, 1, '000042', 1, %5, %6, %7, 2.4, 1, 2, 0)")
                 .arg(row.Id)
                 .arg(row.Pos)
                 .arg(row.Time)
                 .arg(row.Kind)
                 .arg(row.State)
                 .arg(row.Value, row.Net3));
    }

    static void addPayment(int id, int rcId, int kind, const QString &value)
    {
        // PT_POS is fixed at 3, the default Pos of TReceiptRow, so these payments go with receipts
        // of that position.
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (%1, %2, 3, %3, %4, '2026-03-07', '10:11:12', 1)")
                 .arg(id)
                 .arg(rcId)
                 .arg(kind)
                 .arg(value));
    }

    QVariant uploaded(int rcId) const
    {
        return committed(QStringLiteral("SELECT RC_UPLOADED FROM RECEIPT WHERE RC_ID = %1 AND RC_POS = 3").arg(rcId));
    }

    // The fields of the one form the stub received.
    std::map<QString, QString> postedForm() const
    {
        const auto requests = stub->Requests();
        EXPECT_EQ(requests.size(), 1u);
        std::map<QString, QString> form;
        if (requests.empty())
            return form;
        for (const QString &pair : QString::fromStdString(requests.back().body).split(u'&')) {
            const qsizetype eq = pair.indexOf(u'=');
            form[pair.left(eq)] = pair.mid(eq + 1);
        }
        return form;
    }

};

// Kind 42 goes out as rckind=1. The payment of kind 41 arrives as the cash value 8.25 and that of
// kind 44 as the coupon value 4.25; the card value stays 0 because no such payment was added. The
// station is given as pos1 while the list holds POS1, so case does not matter.
TEST_F(CloudUploadTest, ReturnReceiptIsPostedAsTheServiceReadsIt)
{
    addReceipt({.Id = 7, .Kind = 42});
    addPayment(1, 7, 41, QStringLiteral("8.25"));
    addPayment(2, 7, 44, QStringLiteral("4.25"));
    stub->Answer(200, "ok");

    EXPECT_TRUE(UploadReceiptToCloud(7, 3, QStringLiteral("pos1")));

    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/rest/100/receipts/");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Authorization"),
              "Basic " + QByteArray("RESTUSER:s3cret").toBase64().toStdString());
    // The names in the service's order, the values as written (no percent-encoding).
    EXPECT_EQ(requests[0].body,
              "rcdate=2026-03-07&rctime=1899-12-30 10:11:12.500&rcid=7&rcpos=3&capos=2&rcno=000042&rckind=1"
              "&totalvalue=12.5&rcvat1=2.4&rcvat2=0&rcvat3=0&rcvat4=0&rcvat5=0"
              "&rcnet1=0&rcnet2=0&rcnet3=-3.75&rcnet4=0&rcnet5=0"
              "&paymentcashvalue=8.25&paymentcardvalue=0&paymentcouponvalue=4.25&cardno=&cardcredit=0&carddebit=0");
    EXPECT_EQ(uploaded(7).toInt(), 1);
}

TEST_F(CloudUploadTest, KindsAndTimesOfThePost)
{
    struct Case
    {
        int kind;
        QString time;
        QString rckind, rctime;
    };
    // Milliseconds are written with at least two digits: .0500 is 50 ms and becomes .50, .0050 is
    // 5 ms and becomes .05, no fraction gives .00, and the 500 ms of the test above gives .500.
    // They must not be read as decimal fractions. Kind 43 is sent as 1, kinds 0 and 46 as 0.
    const Case cases[] = {
        {0, QStringLiteral("00:00:00"), QStringLiteral("0"), QStringLiteral("1899-12-30 00:00:00.00")},
        {43, QStringLiteral("23:59:58.0500"), QStringLiteral("1"), QStringLiteral("1899-12-30 23:59:58.50")},
        {46, QStringLiteral("08:05:09.0050"), QStringLiteral("0"), QStringLiteral("1899-12-30 08:05:09.05")},
    };
    stub->Answer(200, "");
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A new id each time: an accepted receipt is not sent again, so reusing one would fail the
        // assertion below.
        addReceipt({.Id = ++id, .Kind = c.kind, .Time = c.time});
        ASSERT_TRUE(UploadReceiptToCloud(id, 3, QStringLiteral("POS2")));
        // The stub keeps the earlier requests too, so the newest is taken from the back.
        const auto requests = stub->Requests();
        const QUrlQuery form(QString::fromStdString(requests.back().body));
        EXPECT_EQ(form.queryItemValue(QStringLiteral("rckind")), c.rckind);
        EXPECT_EQ(form.queryItemValue(QStringLiteral("rctime")), c.rctime);
    }
}

TEST_F(CloudUploadTest, CardDataOnlyWithTheCardOption)
{
    addReceipt({.Id = 5});
    // 12 and 30 differ so that an exchange would show: RC_PTDEB belongs in carddebit, RC_PTCRED in
    // cardcredit.
    exec(QStringLiteral("UPDATE RECEIPT SET RC_CARDNO = 'C-77', RC_PTDEB = 12, RC_PTCRED = 30 WHERE RC_ID = 5"));
    stub->Answer(200, "");
    SetAppInfoValue(QStringLiteral("CLOUD_CARD_ENABLED"), QStringLiteral("T"));
    ASSERT_TRUE(UploadReceiptToCloud(5, 3, QStringLiteral("POS1")));
    const QUrlQuery form(QString::fromStdString(stub->Requests().back().body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("cardno")), QStringLiteral("C-77"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("carddebit")), QStringLiteral("12"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("cardcredit")), QStringLiteral("30"));
}

// These refusals come before any attempt: nothing is posted and RC_UPLOADED stays null, whereas a
// post that fails leaves 0.
TEST_F(CloudUploadTest, StationsOutsideTheListOrSwitchedOffSendNothing)
{
    addReceipt({.Id = 1});
    EXPECT_FALSE(UploadReceiptToCloud(1, 3, QStringLiteral("POS3")));
    // Without quotes this entry splits into MY and PC, so a station called MY PC matches neither.
    SetAppInfoData(QStringLiteral("CLOUD_PC"), QStringLiteral("MY PC"));
    EXPECT_FALSE(UploadReceiptToCloud(1, 3, QStringLiteral("MY PC")));
    // POS1 is listed here so that the switch alone can stop the upload.
    SetAppInfoData(QStringLiteral("CLOUD_PC"), QStringLiteral("POS1"));
    SetAppInfoValue(QStringLiteral("CLOUD_ENABLED"), QStringLiteral("F"));
    EXPECT_FALSE(UploadReceiptToCloud(1, 3, QStringLiteral("POS1")));
    EXPECT_TRUE(stub->Requests().empty());
    EXPECT_TRUE(uploaded(1).isNull());
}

// Needs no fixture, since the function works on the text alone. Entries come back in upper case. A
// comma followed by a blank separates once and yields no empty entry.
TEST(CloudPcList, EntriesAreSplitByCommasAndBlanksUnlessQuoted)
{
    struct Case
    {
        QString list;
        QStringList entries;
    };
    const Case cases[] = {
        {QStringLiteral("POS1, pos2"), {QStringLiteral("POS1"), QStringLiteral("POS2")}},
        {QStringLiteral("MY PC"), {QStringLiteral("MY"), QStringLiteral("PC")}},
        {QStringLiteral("\"MY PC\",till"), {QStringLiteral("MY PC"), QStringLiteral("TILL")}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CloudPcEntries(c.list), c.entries) << c.list.toStdString();
}

TEST_F(CloudUploadTest, FailedPostsAreMarkedSilently)
{
    // Lowered limits keep the time-out case short; the hook has to live as long as the loop below.
    const TScopedHook timeouts(CloudTimeouts(), TCloudTimeouts{300, 1000});
    const TScriptedAnswers noBoxes;
    // A port nobody listens on, and one that takes connections but never answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The system picked a free port, and its number must be read while the server still listens.
    // After close() connections to it are refused.
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    QTcpServer silent;
    // The system completes the TCP connect by itself, but the TLS handshake then gets no answer,
    // so this case ends by time-out and not by refusal.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    // The order matters: the last two cases overwrite CLOUD_URL and nothing sets it back, so the
    // cases that need the stub come first.
    const Case cases[] = {
        {"401", [&] { stub->Answer(401, "Unauthorized"); }},
        {"500", [&] { stub->Answer(500, "Error"); }},
        {"refused",
         [&] {
             SetAppInfoValue(QStringLiteral("CLOUD_URL"), QStringLiteral("https://127.0.0.1:%1/").arg(refusedPort));
         }},
        {"time-out",
         [&] {
             SetAppInfoValue(QStringLiteral("CLOUD_URL"),
                             QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort()));
         }},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addReceipt({.Id = ++id});
        c.arrange();
        EXPECT_FALSE(UploadReceiptToCloud(id, 3, QStringLiteral("POS1")));
        EXPECT_EQ(uploaded(id), QVariant(0));
    }
    EXPECT_TRUE(noBoxes.Asked.isEmpty());
}

// A mark of 1 is final, while 0 can still turn into 1. Receipts 2 and 3 each differ from the good
// one in a single column, so each shows one condition by itself.
TEST_F(CloudUploadTest, MarksOfRepeatedAndUnqualifiedAttempts)
{
    addReceipt({.Id = 1});
    addReceipt({.Id = 2, .Kind = 1});
    addReceipt({.Id = 3, .State = 1});
    stub->Answer(200, "");
    ASSERT_TRUE(UploadReceiptToCloud(1, 3, QStringLiteral("POS1")));
    // A second press on a list not reopened: no row, no post, the 1 stays.
    EXPECT_FALSE(UploadReceiptToCloud(1, 3, QStringLiteral("POS1")));
    EXPECT_EQ(uploaded(1), QVariant(1));
    EXPECT_EQ(stub->Requests().size(), 1u);
    // Another kind or state finds no row and is marked as failed.
    EXPECT_FALSE(UploadReceiptToCloud(2, 3, QStringLiteral("POS1")));
    EXPECT_FALSE(UploadReceiptToCloud(3, 3, QStringLiteral("POS1")));
    EXPECT_EQ(uploaded(2), QVariant(0));
    EXPECT_EQ(uploaded(3), QVariant(0));
    // A failed one is accepted later.
    stub->Answer(500, "");
    addReceipt({.Id = 4});
    EXPECT_FALSE(UploadReceiptToCloud(4, 3, QStringLiteral("POS1")));
    stub->Answer(200, "");
    EXPECT_TRUE(UploadReceiptToCloud(4, 3, QStringLiteral("POS1")));
    EXPECT_EQ(uploaded(4), QVariant(1));
}

TEST_F(CloudUploadTest, DebugRunShowsTheAnswerHeaders)
{
    addReceipt({.Id = 1});
    stub->Answer(401, "");
    QList<std::pair<bool, QString>> shown;
    const TScopedHook hook(CloudDebugAnswer(),
                           [&](bool accepted, const QString &headers) { shown.append({accepted, headers}); });
    // Just an EXPECT_ stands between the two switch calls: an ASSERT_ could leave the test with
    // the debug run still on for later ones.
    SetDebugSwitch(true);
    EXPECT_FALSE(UploadReceiptToCloud(1, 3, QStringLiteral("POS1")));
    SetDebugSwitch(false);
    // Stops here unless there is exactly one report, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].first);
    EXPECT_TRUE(shown[0].second.startsWith(QStringLiteral("HTTP/1.1 401"))) << shown[0].second.toStdString();
}

TEST_F(CloudUploadTest, SalesFileLines)
{
    addReceipt({.Id = 9, .Kind = 43, .Time = QStringLiteral("09:30:00")});
    exec(QStringLiteral("UPDATE RECEIPT SET RC_VALUE = NULL WHERE RC_ID = 9"));
    addPayment(1, 9, 42, QStringLiteral("3.5"));
    const auto rows = fb::SelectRows(DataMod->IBTransaction, CloudReceiptSelect(QStringLiteral("AND R.RC_ID = 9")));
    ASSERT_TRUE(rows->next());
    // The record is filled through a function from column name to value, so the rows must stay on
    // the current row while it runs.
    const TCloudReceiptRecord record =
        CloudReceiptRecord([&rows](const QString &column) { return rows->value(column); }, false);
    // The null RC_VALUE becomes the 0 after kind 1. Then come five net values with -3.75 in third
    // place, five VAT values starting with 2.4, and at the end cash 0, card 3.5 (the payment of
    // kind 42) and coupon 0. Net stands before VAT here, the reverse of the posted form.
    EXPECT_EQ(CloudSalesCsvLine(QString(), record),
              QStringLiteral(";2026-03-07;1899-12-30 09:30:00.00;9;2;000042;1;0;0;0;-3.75;0;0;2.4;0;0;0;0;0;3.5;0"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CloudSales.csv"));
    // The first letter is a Greek kappa, so the bytes show the conversion to the Greek code page.
    // Each line, the last included, ends in CR LF.
    ASSERT_TRUE(WriteCloudSalesCsv(file, {QStringLiteral("Κ1;a"), QStringLiteral("b")}));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ConvertCodePage(QStringLiteral("Κ1;a"), CodePageWindowsGreek) + "\r\nb\r\n");
    written.close();
    // A disk that fills on the way: false with the words, the earlier file as it was.
    const TScopedHook faults(ExportFileFaults(), TExportFileFaults{0, 4, 0, QString()});
    QString error;
    EXPECT_FALSE(WriteCloudSalesCsv(file, {QStringLiteral("c;d")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    // Comparing all the bytes matters: a write straight into the old file would leave it cut or
    // mixed.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ConvertCodePage(QStringLiteral("Κ1;a"), CodePageWindowsGreek) + "\r\nb\r\n");
}

} // namespace
