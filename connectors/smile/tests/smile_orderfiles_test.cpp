/*
 * Checks the text of the order header and line files built from purchase orders in the peer
 * database, and the replacing of such files on disk. SmileOrderFilesTest seeds orders of which a
 * selection takes only some, then compares what TSmileOrderFiles returns byte for byte. The seed
 * rows go in before the fixture's connection opens, and each test adjusts its own copy of the
 * selection. The ReplaceFile tests use no database, only a temporary folder, so they also run
 * where the peer tests are skipped.
 */
#include "smilepeer.h"

#include <connectors/smile/SmileOrderFiles.h>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SmileOrderFilesTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so without this check the
        // statements below would still run.
        if (IsSkipped())
            return;
        run(QStringLiteral("UPDATE FixtureSlots SET n = 2"));
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode) VALUES (1, '00173'), (2, '00178')"));
        run(QStringLiteral("INSERT INTO VAT VALUES (1, '1', 24)"));
        run(QStringLiteral("INSERT INTO StockItem (sFileId, sCode, sName, sStandcost, sVATCode, sUnitsRel, "
                           "sSuplCode) VALUES (7, '4711', 'ΓΑΛΑ', 1.5, '1', 12, 'S7')"));
        // For supplier 00173 only ΠΑΡ000123 may come out: ΠΑΡ000124 belongs to the second
        // supplier, ΠΑΡ000125 differs by its status 1, and ΑΛΛ000001 is of another series.
        const char *orders[][4] = {{"ΠΑΡ000123", "1", "2"}, {"ΠΑΡ000124", "2", "2"}, {"ΠΑΡ000125", "1", "1"},
                                   {"ΑΛΛ000001", "1", "2"}};
        for (const auto &order : orders)
            run(QStringLiteral("INSERT INTO PurchOrders (poDocum, poDate, poDueDate, pFileId, poStatus) "
                               "VALUES (?, '2024-03-05', '2024-03-07', ?, ?)"),
                {QString::fromUtf8(order[0]), QString::fromUtf8(order[1]).toInt(), QString::fromUtf8(order[2])});
        // Nothing here inserts order lines; they appear with the orders, so this update has to
        // follow the inserts above.
        run(QStringLiteral("UPDATE PrchOrdTrn SET sFileId = 7, ploQuant = 25 WHERE ploNum = 1"));
        connection.Open(link());
    }

    TSmileOrderFileSelection selection()
    {
        return {QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), QString(), {QStringLiteral("ΠΑΡ")},
                QStringLiteral("599"), 0};
    }

    odbc::Connection connection;
};

TEST_F(SmileOrderFilesTest, OpenOrdersOfTheSeriesAndSupplierRange)
{
    TSmileOrderFileSelection chosen = selection();
    chosen.supplierFrom = QStringLiteral("00173");
    chosen.supplierTo = QStringLiteral("00173");
    TSmileOrderFiles files(connection, chosen);
    EXPECT_EQ(files.HeaderText(), QByteArray("025990202403050001230001732024030720240307\r\n"));
    // The item code is right-aligned in 7 characters and the name fills 40. 24% becomes 2400, the
    // quantity 25 is in thousandths, the price 1.5 in hundredths, and 25 units in packs of 12 take
    // 3 packs.
    EXPECT_EQ(files.LineText(), QByteArray("02599020240305000123") + "   4711" + "\x82\x80\x8A\x80"
                                    + QByteArray(36, ' ') + "2400" "000025000" "00003" "000000150" "012"
                                    + "S7             \r\n");
    EXPECT_EQ(files.HeaderFileName(), QStringLiteral("PRHD599.SEQ"));
    EXPECT_EQ(files.LineFileName(), QStringLiteral("PRDT599.SEQ"));
}

TEST_F(SmileOrderFilesTest, AQuoteInTheRangeSelectsByThatText)
{
    TSmileOrderFileSelection chosen = selection();
    // Bound as a value, the text is only a lower limit. No supplier code lies between it and 00173
    // in the peer's ordering, so no header comes out.
    chosen.supplierFrom = QStringLiteral("' OR '1'='1");
    chosen.supplierTo = QStringLiteral("00173");
    EXPECT_TRUE(TSmileOrderFiles(connection, chosen).HeaderText().isEmpty());
    chosen.supplierFrom = QStringLiteral("00178");
    // An empty upper end leaves the range open, so 00178 alone selects the order of the second
    // supplier.
    chosen.supplierTo.clear();
    EXPECT_EQ(TSmileOrderFiles(connection, chosen).HeaderText().left(20), QByteArray("02599020240305000124"));
}

TEST(ReplaceFile, AnUnwritableFolderFails)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("PRHD599.SEQ"));
    ASSERT_TRUE(ReplaceFile(name, "old"));
    ASSERT_TRUE(ReplaceFile(name, "new"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
    // A folder that is a file: neither root nor anyone can write there.
    QString error;
    EXPECT_FALSE(ReplaceFile(name + QStringLiteral("/PRDT599.SEQ"), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("PRDT599.SEQ"))) << error.toStdString();
}

// The header and line files reach the folder together: a disk that fills inside
// the second leaves both files of the earlier run byte for byte.
TEST(ReplaceFile, TheHeaderAndLineFilesTakeTheirNamesTogether)
{
    QTemporaryDir dir;
    const QString header = dir.filePath(QStringLiteral("PRHD599.SEQ")), lines = dir.filePath(QStringLiteral("PRDT599.SEQ"));
    QString error;
    ASSERT_TRUE(ReplaceFiles({{header, "old header"}, {lines, "old lines"}}, nullptr, error));
    // The hook goes in after the first run has written its files. The fault names the second file,
    // so the failure comes when the first is already under way.
    const TScopedHook faults(ExportFileFaults(), TExportFileFaults{0, 5, 0, QStringLiteral("PRDT599.SEQ")});
    EXPECT_FALSE(ReplaceFiles({{header, "new header"}, {lines, "new lines"}}, nullptr, error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    for (const auto &[path, text] : {std::pair{header, QByteArray("old header")}, std::pair{lines, QByteArray("old lines")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), text);
    }
    // Hidden files are counted too, because a leftover temporary file could have a name starting
    // with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left aside";
}

} // namespace
