/*
 * Checks the ASCII connector, from its line formatters and readers up to whole imports and
 * exports, and the lookup of exchange files by name. The plain tests need no stored settings; the
 * fixture tests store a settings record, load it into a connector and exchange files below a
 * temporary folder that serves as the program folder. An import hands rows to the test through
 * callbacks that read the connector's current record. An export goes through Begin, the lines and
 * End, and its files take their final names when the run is prepared and published.
 */
#include <connectors/files/AsciiDM.h>
#include <connectors/files/ExchangeFiles.h>

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/text/codepages.h>
#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fixedline.h"

#include <gtest/gtest.h>

using namespace ConnectorSettings;

namespace {
// A fixed-width line with text placed from column first (counted from 1).

QByteArray ReadAll(const QString &path)
{
    // A file that cannot be opened reads as empty bytes, so a missing file and an empty one look
    // alike here; a test that must tell them apart asks QFile::exists or lists the folder.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    // WriteOnly truncates, so earlier content is replaced. ASSERT_TRUE returns from this function
    // alone: after a failed open the calling test is marked as failed but runs on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Ends the connector's run: its files take their names.
void Publish(TRemoteDbaseDM &connector)
{
    QString error;
    EXPECT_TRUE(connector.PrepareExportRun(error)) << error.toStdString();
    EXPECT_TRUE(connector.PublishExportRun(error)) << error.toStdString();
}

} // namespace

TEST(AsciiFormatTest, TheDocumentIdJoinsSeriesAndNumberIn11Characters)
{
    struct Case
    {
        // The first two ids are 11 characters long as written. The third has 12, so right(11) in
        // the loop takes off one leading blank: what is expected is five blanks, AB and 1234,
        // without the zero that ends the series or those that lead the number.
        QString series, number, id;
    } cases[] = {{QStringLiteral("ABC"), QStringLiteral("123"), QStringLiteral("  ABC   123")},
                 {QStringLiteral("ABCDEF"), QStringLiteral("000123"), QStringLiteral("  ABCDEF123")},
                 {QStringLiteral("AB0 "), QStringLiteral(" 0001234"), QStringLiteral("      AB1234")}};
    for (const Case &c : cases)
        EXPECT_EQ(TAsciiDbaseDM::DocumentId(c.series, c.number), c.id.right(11)) << c.series.toStdString();
}

TEST(AsciiFormatTest, ItemPriceFieldsAreReadOnlyWhenPlainNumbers)
{
    struct Case
    {
        // Comma and dot both serve as the decimal mark, so 12,50 and 12.50 give 12.5. A second
        // dot, a minus sign or an empty field makes the price -1.
        QString field;
        double price;
    } cases[] = {{QStringLiteral("12,50"), 12.5},
                 {QStringLiteral("12.50"), 12.5},
                 {QStringLiteral("1.2.3"), -1},
                 {QStringLiteral("-5"), -1},
                 {QString(), -1},
                 {QStringLiteral("7"), 7}};
    for (const Case &c : cases) {
        TRemoteItemRecord record;
        // A value from an earlier line must not survive in a record that is used again. The line
        // below has no barcode, so the reader has to replace this text with an empty one, which a
        // fresh record could not show.
        record.Barcode = QStringLiteral("kept?");
        TAsciiDbaseDM::ReadItemLine(FixedLine({{1, QStringLiteral("A1")}, {77, c.field}, {142, QStringLiteral("21")}}),
                                    record);
        EXPECT_DOUBLE_EQ(record.RetailPrice, c.price) << c.field.toStdString();
        EXPECT_EQ(record.Code, QStringLiteral("A1"));
        EXPECT_TRUE(record.Barcode.isEmpty()) << "a field of the line is always read";
        EXPECT_EQ(record.BarcodeType, 2);
        EXPECT_DOUBLE_EQ(record.FixQuantity, -1);
    }
}

TEST(AsciiFormatTest, AStockLineOfAReturnKindIsNegativeAndUsesTheMappedKind)
{
    TAsciiDbaseDM connector;
    // The mapping is set straight in the connector's settings, so nothing is loaded first. Kind 3
    // goes into StockLine and comes out as 33, while quantity 2 and the amounts 10 and 8 come out
    // negative, each right-aligned in 13 characters. The time of day, 10:00, does not appear in
    // the line.
    connector.Settings.SetInt16(DocKindCell(Layout::FileDocKinds, 3), 33);
    const QString line = connector.StockLine(QStringLiteral("IT1"), QStringLiteral("520"),
                                             QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 2, 10, 8, 3, 1);
    EXPECT_EQ(line, QStringLiteral("IT1             ") + QStringLiteral("  05/03/2024") + QStringLiteral("  33   1") +
                        QStringLiteral("       -2.000") + QStringLiteral("       -10.00") +
                        QStringLiteral("        -8.00") + QStringLiteral("        -2.00") + u' ' +
                        QStringLiteral("520").leftJustified(25, u' '));
}

class AsciiConnectorTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path());
    }
    // Stores the ASCII record with the folder, code page and separator.
    void storeSettings(const QString &path, int codePage = 0)
    {
        // Code page 0 goes with DOS Greek files and 1 with Windows Greek ones in the tests below.
        // The record has to be stored before LoadSettings is called; commitRetaining commits it
        // and keeps the transaction open.
        TBinaryRecord record = DefaultRecord(Ascii);
        record.SetText(Layout::FilePath, Layout::TextCapacity, path);
        record.SetInt32(Layout::FileCodePage, codePage);
        WriteRemoteData(DataMod->IBTransaction, Ascii, record.Bytes());
        DataMod->IBTransaction.commitRetaining();
    }
    QString file(const QString &name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

TEST_F(AsciiConnectorTest, ItemsAreReadThroughTheMaskAndTheFileIsDeleted)
{
    storeSettings(QStringLiteral(".\\"));
    TAsciiDbaseDM connector;
    bool ok = false;
    connector.LoadSettings(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(connector.Folder(), folder.path() + u'/');
    const QString lines[] = {FixedLine({{1, QStringLiteral("A100")}, {33, QStringLiteral("ΓΑΛΑ TOP")}}),
                             QStringLiteral("      "), QStringLiteral("x"),
                             FixedLine({{1, QStringLiteral("B200")}, {33, QStringLiteral("MAXI")}}),
                             FixedLine({{1, QStringLiteral("A1")}})};
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ConvertCodePage(line, CodePageDosGreek) + "\r\n";
    WriteAll(file(QStringLiteral("item.asc")), bytes);

    QStringList seen;
    int done = 0;
    connector.OnItem = [&](TRemoteDbaseDM &dm) { seen << dm.RemoteItemRecord.Code + u'|' + dm.RemoteItemRecord.Description; };
    connector.OnItemsDone = [&](TRemoteDbaseDM &) { ++done; };
    connector.ImportItems(QStringLiteral("A*"), 0);
    // Latin TOP and Greek ΤΟΡ look the same but are different characters. The expected text is
    // typed in Greek letters, and retyping it in Latin ones would make the test fail.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A100|ΓΑΛΑ ΤΟΡ"), QStringLiteral("A1|")}))
        << "a blank line fires nothing, a short line and B200 miss the mask, TOP turns Greek";
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(connector.Running);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("item.asc"))));

    seen.clear();
    connector.ImportItems(QString(), 0);
    EXPECT_TRUE(seen.isEmpty()) << "a missing file imports nothing";
}

TEST_F(AsciiConnectorTest, CustomersAreReadWithTheirPriceList)
{
    storeSettings(QString(), 1);
    TAsciiDbaseDM connector;
    bool ok = false;
    connector.LoadSettings(ok);
    // The second line has no line end and must still be read. Column 221 holds the price list, and
    // x, which is no number, gives 0.
    WriteAll(file(QStringLiteral("CUSTOMER.ASC")),
             ConvertCodePage(FixedLine({{1, QStringLiteral("C1")}, {33, QStringLiteral("ΠΑΠΑΣ")}, {221, QStringLiteral("3")}}),
                             CodePageWindowsGreek) +
                 "\r\n" + ConvertCodePage(FixedLine({{1, QStringLiteral("C2")}, {221, QStringLiteral("x")}}), CodePageWindowsGreek));
    QStringList seen;
    connector.OnCustomer = [&](TRemoteDbaseDM &dm) {
        seen << dm.RemoteCustomerRecord.Code + u'|' + dm.RemoteCustomerRecord.Name + u'|' +
                    QString::number(dm.RemoteCustomerRecord.PriceList);
    };
    connector.ImportCustomers(QString(), 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("C1|ΠΑΠΑΣ|3"), QStringLiteral("C2||0")}));
}

TEST_F(AsciiConnectorTest, AScheduledRunAppendsAndAUserRunReplaces)
{
    storeSettings(QStringLiteral("exchange"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("exchange")));
    const QString sales = QDir(folder.path()).filePath(QStringLiteral("exchange/SALESDOC.ASC"));
    WriteAll(sales, "old line\r\n");
    TAsciiDbaseDM connector;
    bool ok = false;
    connector.LoadSettings(ok);
    TRemoteDbaseDM::DocumentLine line;
    line.SeriesCode = QStringLiteral("ΤΔΑ");
    line.DocNumber = QStringLiteral("123");
    line.Date = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    // Date carries midnight, so the 09:05:07 expected in the line can come from this field alone.
    line.Time = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
    line.NewDocument = true;

    connector.Unattended = true;
    connector.BeginDocumentExport(2);
    ok = false;
    connector.ExportDocumentLine(line, ok);
    connector.EndDocumentExport();
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadAll(sales), QByteArray("old line\r\n")) << "the lines wait aside until the run ends";
    Publish(connector);
    const QByteArray appended = ReadAll(sales);
    EXPECT_TRUE(appended.startsWith("old line\r\n\r\n")) << "appended after an empty separator line";
    // The offset 12 is the old line with its line end, 10 bytes, plus 2 bytes for the empty
    // separator line. The new line runs from there to its own line end and begins with the series
    // and number joined in 11 characters.
    const QString written = ConvertCodePage(appended.mid(12, appended.indexOf("\r\n", 12) - 12), CodePageDosGreek);
    EXPECT_TRUE(written.startsWith(QStringLiteral("  ΤΔΑ   123  15/03/2024 09:05:07"))) << written.toStdString();

    connector.Unattended = false;
    connector.BeginDocumentExport(2);
    connector.ExportDocumentLine(line, ok);
    connector.EndDocumentExport();
    Publish(connector);
    EXPECT_FALSE(ReadAll(sales).contains("old line")) << "a user run replaces the file";
}

// A run with nothing to send leaves no empty files behind, and a file an earlier
// run left for the ERP is not emptied; the first line creates the file.
TEST_F(AsciiConnectorTest, AnExportWithoutLinesWritesNoFileAndKeepsTheLastOne)
{
    storeSettings(QStringLiteral(".\\"));
    TAsciiDbaseDM connector;
    bool ok = false;
    connector.LoadSettings(ok);
    WriteAll(file(QStringLiteral("RECEIPT.ASC")), "waiting for the ERP\r\n");
    int keyField = -1;
    connector.BeginStockExport(keyField);
    connector.EndStockExport();
    connector.BeginPaymentExport(2);
    connector.EndPaymentExport();
    connector.BeginDocumentExport(2);
    connector.EndDocumentExport();
    Publish(connector);
    // Hidden entries are listed too, so a working file left behind under a dot name would also
    // fail the test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("RECEIPT.ASC")});
    EXPECT_EQ(ReadAll(file(QStringLiteral("RECEIPT.ASC"))), QByteArray("waiting for the ERP\r\n"));

    connector.BeginStockExport(keyField);
    ok = false;
    connector.ExportStockLine(QStringLiteral("IT"), QString(), QDateTime(QDate(2026, 3, 2), QTime()), 1, 2, 2, 1, 1, ok);
    connector.EndStockExport();
    EXPECT_TRUE(ok);
    Publish(connector);
    EXPECT_TRUE(ReadAll(file(QStringLiteral("ITEMSALE.ASC"))).startsWith("IT "));
    EXPECT_EQ(connector.ExportDestination(),
              QStringLiteral("Τα αρχεία της εμπορικής εφαρμογής γράφονται στο φάκελο «%1/» (ορίζεται στις "
                             "παραμέτρους «Ascii Files»).")
                  .arg(folder.path()));
}

TEST_F(AsciiConnectorTest, AnUnwritableFolderAnswersNotOk)
{
    storeSettings(QDir(folder.path()).filePath(QStringLiteral("missing/folder")));
    TAsciiDbaseDM connector;
    bool ok = false;
    connector.LoadSettings(ok);
    int keyField = -1;
    connector.BeginStockExport(keyField);
    EXPECT_EQ(keyField, 0);
    // ok goes in as true before each line, so the test passes only if the connector itself writes
    // the refusal into it.
    ok = true;
    connector.ExportStockLine(QStringLiteral("IT"), QString(), QDateTime::currentDateTime(), 1, 1, 1, 1, 1, ok);
    EXPECT_FALSE(ok);
    connector.BeginPaymentExport(2);
    ok = true;
    connector.ExportPayment(TRemoteDbaseDM::Payment(), ok);
    EXPECT_FALSE(ok);
    connector.BeginDocumentExport(1);
    ok = true;
    connector.ExportDocumentLine(TRemoteDbaseDM::DocumentLine(), ok);
    EXPECT_FALSE(ok);
    connector.BeginCustomerExport();
    EXPECT_EQ(connector.ExportCustomer(TRemoteCustomerRecord()), 0);
    // The run can no longer reach the ERP, and says why.
    QString error;
    EXPECT_FALSE(connector.PrepareExportRun(error));
    // The reason is the operating system's own text for a missing path, in the wording of Unix
    // systems.
    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << error.toStdString();
    EXPECT_EQ(connector.ExportRunError(), error);
}

TEST(ExchangeFilesTest, AFileIsFoundByItsExactNameOrTheOneDifferingInCase)
{
    QTemporaryDir dir;
    const auto touch = [&](const QString &name) { WriteAll(QDir(dir.path()).filePath(name), "x"); };
    touch(QStringLiteral("20240315.iim"));
    touch(QStringLiteral("20240315.esp"));
    // These two names differ in case alone, so the test needs a file system that tells case apart.
    // On another one the second call would write over the first file and leave a single candidate.
    touch(QStringLiteral("Twice.TXT"));
    touch(QStringLiteral("twice.txt"));
    const QString base = dir.path() + u'/';
    EXPECT_EQ(ExchangeFiles::FindFile(dir.path(), QStringLiteral("20240315.IIM")), base + QStringLiteral("20240315.iim"));
    EXPECT_EQ(ExchangeFiles::WithExtension(base + QStringLiteral("20240315.iim"), QStringLiteral(".ESP")),
              base + QStringLiteral("20240315.esp"));
    // With two candidates the name comes back as it was asked for, although no file has that
    // spelling.
    EXPECT_EQ(ExchangeFiles::FindFile(dir.path(), QStringLiteral("TWICE.txt")), base + QStringLiteral("TWICE.txt"))
        << "two candidates: none is taken";
}
