// The sales update through the ASCII file connector, whole or not at all: the ERP's
// files ("ITEMSALE.ASC", "RECEIPT.ASC", "SALESDOC.ASC") and the marks of the lines
// and payments are committed together. A folder that refuses a file, a disk that
// fills inside a record, a file that cannot be opened: the run says why, counts it,
// leaves the files byte for byte and marks nothing. A run killed (SIGKILL, in a
// process of its own) at any step: the next run sends each record once, none cut.
// The same for the "ITEMSALE.ASC" text file of "Ενημέρωση Εμπορικής Εφαρμογής" by file.

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/files/AsciiDM.h>
#include <connectors/files/AtlDM.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcStatement.h>
#include <connectors/imports/ItemSalesFile.h>
#include <connectors/imports/PartyRefresh.h>
#include <connectors/imports/SalesExport.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>
#include <testsupport/childtest.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <csignal>

using namespace ConnectorSettings;

namespace {

constexpr int Documents = 6;   // sales documents of three lines and one payment each
constexpr int RetailReceipts = 2; // retail receipts of two lines: the stock movements
const QDate Day(2026, 3, 2);

// The widths of the records of the files.
constexpr int DocumentRecord = 230;
constexpr int PaymentRecord = 176;
constexpr int StockRecord = 114;
constexpr int TextHeader = 36;
constexpr int TextLine = 70;

const QByteArray EarlierDocuments = "  T01    90  01/03/2026 09:00:00  42  00      0.00     10.00 K1     (an earlier run)\r\n";

QString Path(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The records of a file (its lines that are not empty, as DOS Greek text).
QStringList Records(const QString &path)
{
    QStringList records;
    for (const QString &line : ConvertCodePage(Contents(path), CodePageDosGreek).split(QStringLiteral("\r\n")))
        if (!line.isEmpty())
            records << line;
    return records;
}

// The Atlantis ERP on the PostgreSQL peer (scripts/postgres-server), in a schema of
// this test's own that the connector reaches through its connection string.
class PeerAtlantisRun final : public TAtlantisDM
{
public:
    explicit PeerAtlantisRun(QString link) : m_link(std::move(link)) {}

protected:
    QString connectionString() const override { return m_link; }

private:
    QString m_link;
};

// Seeds the documents and the ASCII connector's settings, each run of a test on
// the same database: DataMod is open only inside a run, since a child process
// takes the database while it runs.
class SalesUpdateFilesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(db.folder()).mkpath(QStringLiteral("erp")));
        exchange = Path(db.folder(), QStringLiteral("erp"));
        ScopedDataMod dataMod(db.path());
        fb::Transaction &transaction = DataMod->IBTransaction;
        if (!transaction.isActive())
            transaction.start();
        const auto exec = [&](const QString &sql) { fb::ExecuteWrite(transaction, sql); };
        for (const char *sql : {
                 "INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Β', 13, 13)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', 'Α1', 'Α1', 1)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (2, 'A2', 'Α2', 'Α2', 1)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (3, 'A3', 'Α3', 'Α3', 1)",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (10, 1, '5201')",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (20, 2, '5202')",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (30, 3, '5203')",
                 "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (501, 'ΤΔΑ', 42, 1, 'T01')",
                 "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (510, 'ΑΛΠ', 0, 0, 'R01')",
                 "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (700, 2, 'K1', 'ΠΕΛΑΤΗΣ')",
                 "INSERT INTO CASH (CA_ID, CA_NO, CA_POS, CA_HOUSE) VALUES (1, 4, 1, 3)",
                 "UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('RETAIL_DOCSERIES', 510) MATCHING (PRM_NAME)"})
            exec(QString::fromUtf8(sql));
        int line = 0;
        for (int d = 1; d <= Documents + RetailReceipts; ++d) {
            const bool retail = d > Documents;
            exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                                "RC_STATE, CA_POS, RC_VALUE, RC_VATFLAG, PA_ID) VALUES (%1, 1, '%2', '10:00', %3, %4, "
                                "'%5', 700, 0, 1, 10, 1, 1)")
                     .arg(d)
                     .arg(Day.toString(Qt::ISODate))
                     .arg(retail ? 0 : 42)
                     .arg(retail ? 510 : 501)
                     .arg(d, 6, 10, QChar(u'0')));
            for (int item = 1; item <= (retail ? 2 : 3); ++item)
                exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, "
                                    "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID, VAT_CODE) VALUES (%1, %2, 1, %3, %4, %5, "
                                    "%6, %6, '%7', '10:00', 700, 'Β')")
                         .arg(++line)
                         .arg(d)
                         .arg(retail ? 0 : 42)
                         .arg(item * 10)
                         .arg(d)
                         .arg(d * 2.5)
                         .arg(Day.toString(Qt::ISODate)));
            if (!retail)
                exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, "
                                    "ACC_ID) VALUES (%1, %1, 1, 1, %2, '%3', '10:00', 700)")
                             .arg(d)
                             .arg(d * 7.5)
                             .arg(Day.toString(Qt::ISODate)));
        }
        TBinaryRecord settings = DefaultRecord(Ascii);
        settings.SetText(Layout::FilePath, Layout::TextCapacity, exchange);
        settings.SetInt32(Layout::FileCodePage, 0);
        settings.SetInt32(Layout::AsciiDocSeparator, 1);
        WriteRemoteData(transaction, Ascii, settings.Bytes());
        transaction.commit();
        Put(Path(exchange, QStringLiteral("SALESDOC.ASC")), EarlierDocuments);
    }

    // A run of the sales update through the connector make gives (a scheduled run
    // of the ASCII connector by default; a database ERP takes no stock lines here);
    // the words of its failure, empty when it succeeded; its errors in errors.
    QString runUpdate(QStringList *errors = nullptr, TSalesExportCounts *sent = nullptr, bool unattended = true,
                      const std::function<std::unique_ptr<TRemoteDbaseDM>()> &make = {})
    {
        ScopedDataMod dataMod(db.path());
        const std::unique_ptr<TRemoteDbaseDM> connector = make ? make() : std::make_unique<TAsciiDbaseDM>();
        bool ok = false;
        connector->LoadSettings(ok);
        TErpSalesExport run(DataMod->IBase, *connector);
        run.Option.DateFrom = Day;
        run.Option.Unattended = unattended;
        run.Option.StockRetail = !make;
        QString failure;
        try {
            run.Run();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (errors)
            *errors = run.Errors;
        if (sent)
            *sent = run.Sent;
        return failure;
    }

    // Runs the update in a child process over this database and folder (the ERP's
    // link for "odbc:" steps) and kills it (SIGKILL) at the step; false when it was
    // not killed there.
    bool killedAt(const char *step, const QString &folder)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HESTOVA_KILL_STEP"), QString::fromUtf8(step));
        environment.insert(QStringLiteral("HESTOVA_KILL_DATABASE"), db.path());
        environment.insert(QStringLiteral("HESTOVA_KILL_FOLDER"), folder);
        if (!StartChildTest(child, "SalesUpdateKilled.DISABLED_RunsUntilItsStep", environment))
            return false;
        child.waitForFinished(-1);
        if (child.exitStatus() == QProcess::CrashExit)
            return true;
        ADD_FAILURE() << child.readAll().toStdString();
        return false;
    }

    // Lines and payments marked as sent.
    QPair<int, int> marked()
    {
        ScopedDataMod dataMod(db.path());
        const int lines = fb::SelectValue(DataMod->IBTransaction,
                                          QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE IS_UPDTIME IS NOT NULL"))
                              .toInt();
        const int payments = fb::SelectValue(DataMod->IBTransaction,
                                             QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PT_UPDTIME IS NOT NULL"))
                                 .toInt();
        DataMod->IBTransaction.commit();
        return {lines, payments};
    }

    // Records of files that wait to be placed.
    int pending()
    {
        ScopedDataMod dataMod(db.path());
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME STARTING WITH 'EXPORTFILES_'"))
            .toInt();
    }

    // The ERP's files hold the earlier run's records and then each record of
    // the seeded sales once, whole.
    void expectEachRecordOnce()
    {
        const QStringList documents = Records(Path(exchange, QStringLiteral("SALESDOC.ASC")));
        ASSERT_FALSE(documents.isEmpty());
        EXPECT_TRUE(Contents(Path(exchange, QStringLiteral("SALESDOC.ASC"))).startsWith(EarlierDocuments))
            << "the earlier run's records stay first, byte for byte";
        EXPECT_EQ(documents.size(), 1 + Documents * 3);
        EXPECT_EQ(QSet<QString>(documents.begin(), documents.end()).size(), documents.size()) << "no record twice";
        for (const QString &record : documents.mid(1))
            EXPECT_EQ(record.size(), DocumentRecord) << "cut: " << record.toStdString();
        const QStringList payments = Records(Path(exchange, QStringLiteral("RECEIPT.ASC")));
        EXPECT_EQ(payments.size(), Documents);
        EXPECT_EQ(QSet<QString>(payments.begin(), payments.end()).size(), payments.size());
        for (const QString &record : payments)
            EXPECT_EQ(record.size(), PaymentRecord) << "cut: " << record.toStdString();
        const QStringList stock = Records(Path(exchange, QStringLiteral("ITEMSALE.ASC")));
        EXPECT_EQ(stock.size(), 2) << "A1 and A2 of the day's retail receipts";
        for (const QString &record : stock)
            EXPECT_EQ(record.size(), StockRecord) << "cut: " << record.toStdString();
        const QStringList hidden =
            QDir(exchange).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
        EXPECT_EQ(marked(), qMakePair(Documents * 3 + RetailReceipts * 2, Documents));
        EXPECT_EQ(pending(), 0) << "no record of files waits after a run";
    }

    QString exchange;
    TScopedHook<TExportFileFaults> faults{ExportFileFaults()};
};

// A file the folder refuses, a disk full inside a record and a read-only folder:
// the run counts the failure in words, the ERP's files stay as they were, nothing
// is marked, and the next run sends each record once.
TEST_F(SalesUpdateFilesTest, AFileThatFailsLeavesTheFilesAndTheMarksAsTheyWere)
{
    const struct
    {
        const char *name;
        TExportFileFaults fault;
        const char *words;
    } cases[] = {
        {"RECEIPT.ASC cannot be opened", {EACCES, -1, 0, QStringLiteral("RECEIPT.ASC")}, "Permission denied"},
        {"SALESDOC.ASC full inside its 6th record",
         {0, qint64(EarlierDocuments.size()) + 4 * (2 + 3 * (DocumentRecord + 2)) + 2 + 2 * (DocumentRecord + 2) + 140,
          0, QStringLiteral("SALESDOC.ASC")},
         "No space left on device"},
        {"ITEMSALE.ASC full at its first byte", {0, 0, 0, QStringLiteral("ITEMSALE.ASC")}, "No space left on device"},
        {"read-only folder", {EROFS, -1, 0, QString()}, "Read-only file system"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExportFileFaults() = c.fault;
        QStringList errors;
        TSalesExportCounts sent;
        const QString failure = runUpdate(&errors, &sent);
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.words))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("Τίποτα δεν στάλθηκε"))) << failure.toStdString();
        EXPECT_FALSE(errors.isEmpty()) << "a failure is counted, never 0 errors";
        EXPECT_EQ(sent.DocumentLines + sent.Payments + sent.StockLines, 0);
        EXPECT_EQ(Contents(Path(exchange, QStringLiteral("SALESDOC.ASC"))), EarlierDocuments);
        EXPECT_FALSE(QFile::exists(Path(exchange, QStringLiteral("RECEIPT.ASC"))));
        EXPECT_FALSE(QFile::exists(Path(exchange, QStringLiteral("ITEMSALE.ASC"))));
        EXPECT_EQ(marked(), qMakePair(0, 0));
    }
    ExportFileFaults() = {};
    EXPECT_TRUE(runUpdate().isEmpty());
    expectEachRecordOnce();
    EXPECT_TRUE(runUpdate().isEmpty()) << "nothing left to send";
    expectEachRecordOnce();
}

// When a file cannot take its name after the marks are committed, the run says so;
// the file waits beside its place and the next run puts it there before anything
// new: each record reaches the ERP once.
TEST_F(SalesUpdateFilesTest, AFileThatCouldNotTakeItsNameIsPlacedByTheNextRun)
{
    ExportFileFaults() = {0, -1, EACCES, QStringLiteral("SALESDOC.ASC")};
    QStringList errors;
    const QString failure = runUpdate(&errors);
    EXPECT_TRUE(failure.contains(QStringLiteral("περιμένουν δίπλα στη θέση τους"))) << failure.toStdString();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Contents(Path(exchange, QStringLiteral("SALESDOC.ASC"))), EarlierDocuments);
    EXPECT_EQ(pending(), 1);
    ExportFileFaults() = {};
    // A run started by the user would replace the file: it places it and ends, saying so.
    TSalesExportCounts sent;
    EXPECT_TRUE(runUpdate(nullptr, &sent, false).isEmpty());
    EXPECT_TRUE(sent.EndedAfterPlacing);
    EXPECT_TRUE(sent.Text(QString()).startsWith(QStringLiteral("Μπήκαν στη θέση τους τα αρχεία"))) << sent.Text(QString()).toStdString();
    expectEachRecordOnce();
    EXPECT_TRUE(runUpdate().isEmpty());
    expectEachRecordOnce();
}

// The steps a run is killed at, in the child; "phase@n" kills after n records of a
// phase, a step name once the run has passed it, "file NAME" once that file has
// taken its name.
const char *const KillSteps[] = {
    "stock",           "payments@3", "payments 2", "documents@10", "documents 2",
    "recorded",        "committed",  "file ITEMSALE.ASC", "file RECEIPT.ASC", "published",
};

// Runs the sales update over the database and folder of the environment and
// kills itself (SIGKILL) at the step HESTOVA_KILL_STEP names.
TEST(SalesUpdateKilled, DISABLED_RunsUntilItsStep)
{
    const QString step = qEnvironmentVariable("HESTOVA_KILL_STEP");
    const auto killAt = [&step](const QString &reached) {
        if (reached == step)
            ::raise(SIGKILL);
    };
    ScopedDataMod dataMod(qEnvironmentVariable("HESTOVA_KILL_DATABASE"));
    const TScopedHook fileSteps(ExportFileStep(), [&](const QString &reached) {
        if (reached.startsWith(QStringLiteral("published ")))
            killAt(QStringLiteral("file ") + QFileInfo(reached.section(u' ', 1)).fileName());
    });
    // The sales update over a connector, killed at "<prefix><phase>@<n>" or a step of the run.
    const auto update = [&](TRemoteDbaseDM &erp, const QString &prefix, bool unattended, bool stock) {
        bool ok = false;
        erp.LoadSettings(ok);
        TErpSalesExport run(DataMod->IBase, erp);
        run.Option.DateFrom = Day;
        run.Option.Unattended = unattended;
        run.Option.StockRetail = stock;
        QString phase;
        run.Label = [&](const QString &label) {
            if (!label.isEmpty())
                phase = label == QStringLiteral("Εισπράξεις") ? QStringLiteral("payments") : QStringLiteral("documents");
        };
        run.Progress = [&](int position, int) { killAt(prefix + phase + u'@' + QString::number(position)); };
        run.Step = [&](const QString &reached) { killAt(prefix + reached); };
        run.Run();
    };
    if (step.startsWith(QStringLiteral("odbc:"))) {
        PeerAtlantisRun erp(qEnvironmentVariable("HESTOVA_KILL_FOLDER"));
        update(erp, QStringLiteral("odbc:"), false, false);
    } else if (step.startsWith(QStringLiteral("text:"))) {
        TItemSalesTextFile file(DataMod->IBase);
        file.DateFrom = file.DateTo = Day;
        file.Step = [&](const QString &reached) { killAt(QStringLiteral("text:") + reached); };
        file.Write(Path(qEnvironmentVariable("HESTOVA_KILL_FOLDER"), QStringLiteral("ITEMSALE.ASC")));
    } else {
        TAsciiDbaseDM connector;
        update(connector, QString(), true, true);
    }
    printf("KILLSTEP-NOT-REACHED\n");
}

// A run killed at each step, then the next run: no record twice, none cut, none
// lost; killed before its commit a run leaves the files and marks as they were.
TEST_F(SalesUpdateFilesTest, ARunKilledAtAnyStepIsSentOnceByTheNextRun)
{
    for (const char *step : KillSteps) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(killedAt(step, exchange));

        const QPair<int, int> afterKill = marked();
        const bool committed = afterKill.first > 0;
        if (!committed)
            EXPECT_EQ(Contents(Path(exchange, QStringLiteral("SALESDOC.ASC"))), EarlierDocuments)
                << "killed before its commit: the ERP's file as it was";
        else
            EXPECT_EQ(afterKill, qMakePair(Documents * 3 + RetailReceipts * 2, Documents)) << "all marked or none";
        EXPECT_TRUE(runUpdate().isEmpty());
        expectEachRecordOnce();

        // The next step starts from the same sales, unsent.
        ScopedDataMod dataMod(db.path());
        fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("UPDATE ITEMSALE SET IS_UPDTIME = NULL"));
        fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("UPDATE PAYMENT SET PT_UPDTIME = NULL"));
        DataMod->IBTransaction.commit();
        for (const char *name : {"RECEIPT.ASC", "ITEMSALE.ASC"})
            QFile::remove(Path(exchange, QString::fromLatin1(name)));
        Put(Path(exchange, QStringLiteral("SALESDOC.ASC")), EarlierDocuments);
    }
}

// "ITEMSALE.ASC" by file: a disk full inside a receipt leaves the earlier file and
// marks nothing; killed at each step, the next run writes each line once.
TEST_F(SalesUpdateFilesTest, TheTextFileIsWrittenWholeWithItsMarks)
{
    const QString target = Path(exchange, QStringLiteral("ITEMSALE.ASC"));
    const auto write = [&](QString *error = nullptr) {
        ScopedDataMod dataMod(db.path());
        TItemSalesTextFile file(DataMod->IBase);
        file.DateFrom = file.DateTo = Day;
        const bool written = file.Write(target);
        if (error)
            *error = file.Error;
        return written;
    };
    const auto expectEachLineOnce = [&] {
        const QStringList records = Records(target);
        EXPECT_EQ(records.size(), (Documents + RetailReceipts) * 1 + Documents * 3 + RetailReceipts * 2);
        for (const QString &record : records)
            EXPECT_TRUE(record.size() == TextHeader || record.size() == TextLine) << record.toStdString();
        EXPECT_EQ(marked().first, Documents * 3 + RetailReceipts * 2);
    };
    Put(target, "earlier\r\n");
    ExportFileFaults() = {0, 1000, 0, QStringLiteral("ITEMSALE.ASC")};
    QString error;
    EXPECT_FALSE(write(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    EXPECT_EQ(Contents(target), QByteArray("earlier\r\n"));
    EXPECT_EQ(marked(), qMakePair(0, 0));
    ExportFileFaults() = {};

    for (const char *step : {"text:receipt 3", "text:recorded", "text:committed"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(killedAt(step, exchange));
        const int afterKill = marked().first;
        if (afterKill == 0)
            EXPECT_EQ(Contents(target), QByteArray("earlier\r\n"));
        else
            EXPECT_EQ(afterKill, Documents * 3 + RetailReceipts * 2) << "all marked or none";
        // The next run writes the file, or places the one the killed run committed
        // and ends there (a new file would replace it).
        const bool written = write(&error);
        EXPECT_TRUE(written) << error.toStdString();
        expectEachLineOnce();
        EXPECT_EQ(pending(), 0);
        ScopedDataMod dataMod(db.path());
        fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("UPDATE ITEMSALE SET IS_UPDTIME = NULL"));
        DataMod->IBTransaction.commit();
        Put(target, "earlier\r\n");
    }
}

// The customers go to "CUSTOMER.ASC" whole: a disk full on the way leaves the
// earlier file, says why and counts none sent.
TEST_F(SalesUpdateFilesTest, TheCustomerFileIsWrittenWholeOrNotAtAll)
{
    const QString target = Path(exchange, QStringLiteral("CUSTOMER.ASC"));
    Put(target, "earlier\r\n");
    ScopedDataMod dataMod(db.path());
    fb::ExecuteWrite(DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (701, 2, 'K2', 'Β')"));
    DataMod->IBTransaction.commitRetaining();
    TAsciiDbaseDM connector;
    bool ok = false;
    connector.LoadSettings(ok);
    for (const qint64 space : {qint64(100), qint64(-1)}) {
        ExportFileFaults().SpaceLeft = space;
        connector.BeginCustomerExport();
        TCustomerExport customers(DataMod->IBase, connector);
        QString failure;
        try {
            customers.Run();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (space >= 0) {
            EXPECT_TRUE(failure.contains(QStringLiteral("No space left on device"))) << failure.toStdString();
            EXPECT_EQ(customers.Position, 0);
            EXPECT_EQ(Contents(target), QByteArray("earlier\r\n"));
        } else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(customers.Position, 2);
            EXPECT_EQ(Records(target).size(), 2);
        }
    }
}

// The sales update through a database ERP: the rows of a run are one transaction
// of the ERP's link, committed with the marks. A statement the ERP refuses in the
// middle, or a run killed in the middle, leaves its tables as they were and nothing
// marked; the next run sends each row once.
TEST_F(SalesUpdateFilesTest, ADatabaseErpTakesARunWholeOrNotAtAll)
{
    const QString target = qEnvironmentVariable("HESTOVA_ODBC_TEST");
    if (target.isEmpty())
        GTEST_SKIP() << "HESTOVA_ODBC_TEST is not set (scripts/postgres-server)";
    const QString schema = QStringLiteral("salesrun_%1").arg(QCoreApplication::applicationPid());
    const QString link = target + QStringLiteral(";ConnSettings={SET search_path TO ") + schema + u'}';
    odbc::Connection admin;
    admin.Open(target);
    const auto run = [&](const QString &sql) {
        odbc::Statement statement(admin);
        statement.ExecDirect(sql);
    };
    // The rows of a table and how many of them differ (by document and item or line).
    const auto count = [&](const QString &table) {
        odbc::Statement statement(admin);
        const QString key = table.contains(QStringLiteral("SALES")) ? QStringLiteral("ITEMCODE")
                                                                    : QStringLiteral("CAST(LINENUM AS VARCHAR(5))");
        statement.ExecDirect(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT TRADECODE || '/' || %3) FROM %1.%2")
                                 .arg(schema, table, key));
        statement.Next();
        return qMakePair(statement.Value(0).toInt(), statement.Value(1).toInt());
    };
    run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    run(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    QStringList sizes;
    for (int size = 1; size <= 20; ++size)
        sizes << QStringLiteral("SIZE%1 FLOAT").arg(size);
    run(QStringLiteral("CREATE TABLE %1.Z1_SALESIMP_KESTRANO (DSRID VARCHAR(5), TRADECODE VARCHAR(60), DSRNUMBER "
                       "INTEGER, DATE INTEGER, ACCCODE VARCHAR(17), BRAID VARCHAR(10), ITEMCODE VARCHAR(16), "
                       "COLORCODE VARCHAR(15), PRICE FLOAT, PRCDISC1 FLOAT, QTY FLOAT CHECK (QTY < 4), %2, SEQ "
                       "INTEGER)")
            .arg(schema, sizes.join(QStringLiteral(", "))));
    run(QStringLiteral("CREATE TABLE %1.Z1_RECEIPT_KESTRANO (DSRID INTEGER, TRADECODE VARCHAR(50), FTRDATE INTEGER, "
                       "BRAID INTEGER, CUSCODE VARCHAR(17), TRNID INTEGER, BLLID VARCHAR(16), LINEVALUE FLOAT, "
                       "CREDITCARDNUM VARCHAR(30), ISCREDITCARD INTEGER, INSTALLMENTS INTEGER, DUEDATE INTEGER, "
                       "LINENUM INTEGER)")
            .arg(schema));
    {
        ScopedDataMod dataMod(db.path());
        TBinaryRecord record = DefaultRecord(Atlantis);
        record.SetText(Layout::AtlantisPath, Layout::TextCapacity, QStringLiteral("HestovaTest"));
        WriteRemoteData(DataMod->IBTransaction, Atlantis, record.Bytes());
        DataMod->IBTransaction.commit();
    }
    const auto update = [&](QStringList *errors) {
        return runUpdate(errors, nullptr, false, [&link] { return std::make_unique<PeerAtlantisRun>(link); });
    };

    // The fourth document's lines hold quantity 4, which the ERP refuses.
    QStringList errors;
    const QString failure = update(&errors);
    EXPECT_TRUE(failure.contains(QStringLiteral("Τίποτα δεν στάλθηκε"))) << failure.toStdString();
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(count(QStringLiteral("Z1_SALESIMP_KESTRANO")).first, 0) << "the three documents before it went back";
    EXPECT_EQ(count(QStringLiteral("Z1_RECEIPT_KESTRANO")).first, 0);
    EXPECT_EQ(marked(), qMakePair(0, 0));

    // Killed in the middle of the documents, in a process of its own.
    run(QStringLiteral("ALTER TABLE %1.Z1_SALESIMP_KESTRANO DROP CONSTRAINT z1_salesimp_kestrano_qty_check").arg(schema));
    ASSERT_TRUE(killedAt("odbc:documents@10", link));
    EXPECT_EQ(count(QStringLiteral("Z1_SALESIMP_KESTRANO")).first, 0) << "the link's transaction died with it";
    EXPECT_EQ(marked(), qMakePair(0, 0));

    EXPECT_TRUE(update(&errors).isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("Z1_SALESIMP_KESTRANO")), qMakePair(Documents * 3, Documents * 3));
    EXPECT_EQ(count(QStringLiteral("Z1_RECEIPT_KESTRANO")), qMakePair(Documents, Documents));
    EXPECT_EQ(marked(), qMakePair(Documents * 3, Documents));
    EXPECT_TRUE(update(&errors).isEmpty());
    EXPECT_EQ(count(QStringLiteral("Z1_SALESIMP_KESTRANO")).first, Documents * 3) << "nothing twice";
    run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
}

} // namespace
