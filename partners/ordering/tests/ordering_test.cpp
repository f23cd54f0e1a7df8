/*
 * Tests the ordering code from order numbers and supplier lists to order files and their delivery.
 * The database tests work on a copy with the program folder moved to a temporary one, so that
 * written files can be listed and compared byte by byte. Delivery runs with recording functions in
 * place of FTP, mail and head office, and with a fixed clock that makes file names predictable.
 * The program folder and the decimal separator are shared by the process, so tests that change
 * them put the earlier value back.
 */
#include <partners/ordering/OrderDelivery.h>
#include <partners/ordering/OrderFiles.h>
#include <partners/ordering/OrderLineImport.h>
#include <partners/ordering/OrderNumbering.h>
#include <partners/ordering/SupplierList.h>
#include <core/workbook/PartnerWorkbook.h>

#include <testsupport/datamodfixture.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <cerrno>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike here.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A database copy with the program folder in a temporary folder.
class OrderingTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Saved before the change so that TearDown can put it back for the tests that follow.
        savedFolder = ProgramFolder();
        SetProgramFolder(folder.path());
        // The helpers below run their SQL in this transaction, so it has to be active before a
        // test body starts.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }
    void TearDown() override
    {
        SetProgramFolder(savedFolder);
        DataModTest::TearDown();
    }

    fb::Transaction &transaction() { return DataMod->IBTransaction; }
    QVariant value(const QString &sql) { return fb::SelectValue(transaction(), sql); }
    void exec(const QString &sql) { fb::ExecuteWrite(transaction(), sql); }
    // Sorted by name, so that a test can compare the list directly; subfolders are left out.
    QStringList folderFiles() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    // Removes the folder and its files when the fixture is destroyed.
    QTemporaryDir folder;
    QString savedFolder;
};

// Covers the counter of a profile: showing a number reserves nothing, and the number is taken when
// the order is saved.
TEST_F(OrderingTest, AutomaticNumbersAreTakenAtSaveInTheSavingTransaction)
{
    // The counter holds the last number given out, so 41 means that 42 comes next.
    exec(u"INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE, ORP_NUMBER) VALUES (7, 'P1', 41)"_s);
    // The number shown when the profile is picked.
    const QString shown = FormatOrderNumber(value(u"SELECT ORP_NUMBER FROM ORDERPARAM WHERE ORP_ID = 7"_s).toInt() + 1);
    EXPECT_EQ(shown, u"000042"_s);

    // Two orders started from the same pick and saved in turn get 42 and 43.
    EXPECT_EQ(OrderNumberToStore(shown, shown, TakeOrderNumber(transaction(), 7)), u"000042"_s);
    // The field still holds the number shown at the start, so the order takes the new 43 and not
    // the 42 already used.
    EXPECT_EQ(OrderNumberToStore(shown, shown, TakeOrderNumber(transaction(), 7)), u"000043"_s);
    // A number typed over the shown one is kept; the counter still moves on.
    EXPECT_EQ(OrderNumberToStore(u"A7"_s, shown, TakeOrderNumber(transaction(), 7)), u"A7"_s);
    // Three takes from 41 give 44; the one for the typed number A7 counts too.
    EXPECT_EQ(value(u"SELECT ORP_NUMBER FROM ORDERPARAM WHERE ORP_ID = 7"_s).toInt(), 44);
    // An unknown profile gives -1 instead of a number.
    EXPECT_EQ(TakeOrderNumber(transaction(), 999), -1);
}

TEST(SupplierLineTest, FieldsFiltersAndNumbers)
{
    // A line with its separator and store settings, whether it enters the list, and the numbers it
    // must give. For lines that are dropped the numbers are placeholders and are not compared.
    struct Case
    {
        const char *line;
        QChar separator;
        bool okMarkets;
        bool okProfile;
        bool enters;
        double price;
        double ratio;
        int type;
    } const cases[] = {
        {"B1;Desc;1,25", u';', false, false, true, 1.25, 0, 0},
        {"B1;Desc;1.25;kg;box;1,5;C7;3", u';', false, false, true, 1.25, 1.5, 3},
        // The ratio takes only the program's decimal separator, the type only digits.
        {"B1;Desc;x;kg;box;1.5;C7;3a", u';', false, false, true, 0, 0, 0},
        {"B1;;1,25", u';', false, false, false, 0, 0, 0},
        {"B1 Desc 2", u' ', false, false, true, 2, 0, 0},
        {"\"B 1\",\"Desc, long\",3", u',', false, false, true, 3, 0, 0},
        // OK Markets: the OK profile drops codes beginning with 0; any profile drops a status other than "Α".
        {"B1;Desc;1;;;;012;1", u';', true, true, false, 0, 0, 0},
        {"B1;Desc;1;;;;012;1", u';', true, false, true, 1, 0, 1},
        {"B1;Desc;1;;;;12;1;Β", u';', true, false, false, 0, 0, 0},
        {"B1;Desc;1;;;;12;1;Α", u';', true, true, true, 1, 0, 1},
        {"B1;Desc;1;;;;12;1;", u';', true, true, true, 1, 0, 1},
        {"B1;Desc;1;;;;12;1;Β", u';', false, false, true, 1, 0, 1},
    };
    const QChar saved = ProgramFormatSettings().decimalSeparator;
    // The ratio depends on this setting: "1,5" must give 1.5 and "1.5" must give 0.
    ProgramFormatSettings().decimalSeparator = u',';
    for (const Case &c : cases) {
        TSupplierListOptions options;
        options.OkMarkets = c.okMarkets;
        options.OkProfile = c.okProfile;
        // Converted from UTF-8 because the status letters in the table are Greek.
        const std::optional<TSupplierItem> item = ParseSupplierLine(QString::fromUtf8(c.line), c.separator, options);
        ASSERT_EQ(item.has_value(), c.enters) << c.line;
        if (!item)
            continue;
        EXPECT_DOUBLE_EQ(item->Price, c.price) << c.line;
        EXPECT_DOUBLE_EQ(item->UnitRatio, c.ratio) << c.line;
        EXPECT_EQ(item->Type, c.type) << c.line;
    }
    ProgramFormatSettings().decimalSeparator = saved;

    TSupplierListOptions quoted;
    // Quotes protect a blank or a separator inside a field, and they are not part of the stored
    // text.
    const std::optional<TSupplierItem> item = ParseSupplierLine(u"\"B 1\",\"Desc, long\",3"_s, u',', quoted);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Barcode, u"B 1"_s);
    EXPECT_EQ(item->Description, u"Desc, long"_s);
    // The separator of each profile setting.
    const struct
    {
        // Index 4 takes its mark from the second column, and a blank when that is empty. An index
        // outside the known ones, such as 9, gives a blank too.
        int index;
        const char *other;
        QChar separator;
    } separators[] = {{0, "", u' '}, {1, "", u'\t'}, {2, "", u';'}, {3, "", u','}, {4, "|", u'|'}, {4, "", u' '}, {9, "", u' '}};
    for (const auto &s : separators) {
        TSupplierListOptions options;
        options.SeparatorIndex = s.index;
        options.SeparatorChar = QString::fromUtf8(s.other);
        EXPECT_EQ(SupplierListSeparator(options), s.separator) << s.index;
    }
}

// Follows a list from its bytes on disk to the rows of the work table, then empties the table and
// tries a missing file.
TEST_F(OrderingTest, TextListEntersTheWorkTableInItsCodePage)
{
    const QString path = folder.filePath(u"list.txt"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "Ααι" in code page 737, the "437" choice.
        file.write("B1;Desc;1,25\r\n;NoBarcode;3\r\nB2;\x80\x98\xa0;2\r\nB3\r\n");
    }
    // Starts as true, so the check below proves that a successful read resets it.
    bool failed = true;
    const QStringList lines = ReadSupplierTextFile(path, 1, failed);
    ASSERT_FALSE(failed);
    // Four lines, not five: the line break at the end of the file does not add an empty one.
    ASSERT_EQ(lines.size(), 4);
    TSupplierListOptions options;
    options.SeparatorIndex = 2;
    options.CodePage = 1;
    // B1 and B2 are stored. The second line has no barcode and B3 has no description, so neither
    // enters.
    EXPECT_EQ(StoreSupplierLines(transaction(), lines, SupplierListSeparator(options), options), 2);
    // The list must survive this commit, as the count on the same connection shows.
    transaction().commitRetaining();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ORDERLINETMP"_s).toInt(), 2);
    // Each connection keeps its own list: another station sees none of it.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ORDERLINETMP"_s).toInt(), 0);
    EXPECT_DOUBLE_EQ(value(u"SELECT IP_PRICE FROM ORDERLINETMP WHERE IT_BARCODE = 'B1'"_s).toDouble(), 1.25);
    // In SQL a NULL makes the whole concatenation NULL, hence COALESCE around the texts. The
    // missing columns end as empty texts, ratio 0 with three decimals and type 0.
    EXPECT_EQ(value(u"SELECT COALESCE(STOCKUNIT1, '') || '|' || COALESCE(STOCKUNIT2, '') || '|' || "
                    u"STOCKVALUE || '|' || COALESCE(IT_CODE, '') || '|' || IT_TYPE FROM ORDERLINETMP "
                    u"WHERE IT_BARCODE = 'B1'"_s)
                  .toString(),
              u"||0.000||0"_s);
    // Shows that the three DOS bytes arrived in the table as Greek letters.
    EXPECT_EQ(value(u"SELECT IT_DESC FROM ORDERLINETMP WHERE IT_BARCODE = 'B2'"_s).toString(), u"Ααι"_s);

    TSupplierListWriter writer(transaction());
    writer.Clear();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ORDERLINETMP"_s).toInt(), 0);
    // The flag is false from the first read, so true can only come from this call.
    ReadSupplierTextFile(folder.filePath(u"missing.txt"_s), 0, failed);
    EXPECT_TRUE(failed);
}

// Writes a small workbook, reads it back as joined lines and stores them through the same path as
// a text list.
TEST_F(OrderingTest, ExcelListReadsNumberColumnsAsNumbers)
{
    const QChar saved = ProgramFormatSettings().decimalSeparator;
    ProgramFormatSettings().decimalSeparator = u',';
    const QString path = folder.filePath(u"list.xlsx"_s);
    TNewWorkbook book;
    // The first row has real number cells, the second has words in both number columns; the cells
    // not set here test the empty case.
    book.SetText(1, 1, u"B1"_s);
    book.SetText(1, 2, u"Ζάχαρη"_s);
    book.SetNumber(1, 3, 1.25);
    book.SetText(1, 4, u"kg"_s);
    book.SetNumber(1, 6, 1.5);
    book.SetText(2, 1, u"B2"_s);
    book.SetText(2, 2, u"Αλάτι"_s);
    book.SetText(2, 3, u"abc"_s);
    book.SetText(2, 6, u"x"_s);
    book.SaveAs(path);

    ASSERT_TRUE(IsSupplierExcelFile(path));
    EXPECT_FALSE(IsSupplierExcelFile(u"list.txt"_s));
    const QStringList lines = ReadSupplierExcelFile(path);
    const QChar sep(SupplierExcelSeparator);
    ASSERT_EQ(lines.size(), 2);
    // 1.25 and 1.5 come back with a comma, since the texts follow the program's separator. The
    // empty fifth column keeps its place between the separators.
    EXPECT_EQ(lines[0], QStringList({u"B1"_s, u"Ζάχαρη"_s, u"1,25"_s, u"kg"_s, QString(), u"1,5"_s}).join(sep));
    // Words in the number columns become "0", while the two empty unit cells stay empty.
    EXPECT_EQ(lines[1], QStringList({u"B2"_s, u"Αλάτι"_s, u"0"_s, QString(), QString(), u"0"_s}).join(sep));
    // Default options leave the store filters off, so both rows enter. The separator is passed by
    // hand because it belongs to the sheet reader and not to a profile.
    EXPECT_EQ(StoreSupplierLines(transaction(), lines, sep, {}), 2);
    EXPECT_DOUBLE_EQ(value(u"SELECT STOCKVALUE FROM ORDERLINETMP WHERE IT_BARCODE = 'B1'"_s).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(value(u"SELECT IP_PRICE FROM ORDERLINETMP WHERE IT_BARCODE = 'B2'"_s).toDouble(), 0);
    ProgramFormatSettings().decimalSeparator = saved;
    // A workbook that cannot be opened throws, unlike the text reader, which reports through its
    // flag.
    EXPECT_THROW(ReadSupplierExcelFile(folder.filePath(u"missing.xlsx"_s)), EWorkbookError);
}

// Checks the path alone; no file is touched, so the folder need not exist.
TEST(SupplierDownloadTest, TheLocalCopyStaysInTheProgramFolder)
{
    const QString saved = ProgramFolder();
    SetProgramFolder(u"/srv/shop"_s);
    EXPECT_EQ(SupplierDownloadPath(u"items.txt"_s), u"/srv/shop/$$$items.txt"_s);
    // The folder parts of the remote name are dropped, so neither "../" nor backslashes lead out
    // of the program folder.
    EXPECT_EQ(SupplierDownloadPath(u"../../etc/items.txt"_s), u"/srv/shop/$$$items.txt"_s);
    EXPECT_EQ(SupplierDownloadPath(u"..\\x\\items.txt"_s), u"/srv/shop/$$$items.txt"_s);
    SetProgramFolder(saved);
}

// Runs the line import against a map that stands in for the order, with the real lookup in the
// work table.
TEST_F(OrderingTest, ImportedLinesAreCheckedAgainstTheListAndTheOrder)
{
    exec(u"INSERT INTO ORDERLINETMP (IT_BARCODE, IT_DESC, IT_CODE) VALUES ('B1', 'One', 'S1')"_s);
    exec(u"INSERT INTO ORDERLINETMP (IT_BARCODE, IT_DESC, IT_CODE) VALUES ('B2', 'Two', 'S2')"_s);
    QMap<QString, double> order;
    TOrderLineTarget target;
    // Mode 0 with the store flag off looks the barcode up in the supplier's list, where B1 and B2
    // were just added.
    target.Known = [this](const QString &barcode) { return KnownOrderBarcode(transaction(), barcode, 0, false); };
    target.HasLine = [&order](const QString &barcode) { return order.contains(barcode); };
    // B2 is known but refused with an exception, to show that a failure while adding becomes an
    // error entry and does not stop the import.
    target.AppendLine = [&order](const QString &barcode, double quantity) {
        if (barcode == u"B2")
            throw std::runtime_error("refused");
        order.insert(barcode, quantity);
    };
    // Of the five lines the first is stored and the blank one passes silently. The second B1, the
    // unknown X9 and the refused B2 give three errors in the order of the lines.
    const QList<TOrderImportError> errors =
        ImportOrderLines({u"B1 2,5"_s, u"   "_s, u"B1 3"_s, u"X9 1 ignored"_s, u"B2 1"_s}, u' ', false, target);
    // The repeated B1 does not change the quantity: 2.5 stays and 3 appears in the error.
    EXPECT_EQ(order, (QMap<QString, double>{{u"B1"_s, 2.5}}));
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0].Barcode, u"B1"_s);
    EXPECT_EQ(errors[0].Quant, u"3"_s);
    EXPECT_EQ(errors[0].Comment, u"Το barcode υπάρχει ξανά."_s);
    EXPECT_EQ(errors[1].Comment, u"Άγνωστο barcode"_s);
    EXPECT_EQ(errors[2].Comment, u"Μη αναμενόμενο σφάλμα"_s);

    // Terminal lines carry a description after the record separator.
    order.clear();
    const QChar rs(30);
    const QList<TOrderImportError> unknown =
        ImportOrderLines({u"X1"_s + rs + u"  2.00"_s + rs + u"Άγνωστο"_s}, rs, true, target);
    // The blanks before 2.00 are gone in the error, and the description from the line lets the
    // user recognise an item that the list does not know.
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown[0].Name, u"Άγνωστο"_s);
    EXPECT_EQ(unknown[0].Quant, u"2.00"_s);
}

// The shop's barcode and the supplier's barcode differ, and the supplier code S1 is the link
// between them.
TEST_F(OrderingTest, OkMarketsKnowsAnItemThroughItsSupplierCode)
{
    exec(u"INSERT INTO ORDERLINETMP (IT_BARCODE, IT_DESC, IT_CODE) VALUES ('SUPB', 'One', 'S1')"_s);
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_SUPCODE) "
         u"VALUES (9001, 'I9001', 'Item', 'Item', 1, CURRENT_DATE, 'S1')"_s);
    exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
         u"VALUES (9001, 9001, 'SHOPB', 1, CURRENT_DATE)"_s);
    // SHOPB leads to item 9001, its supplier code S1 to the list row with that code, and the
    // answer is that row's barcode, SUPB.
    EXPECT_EQ(KnownOrderBarcode(transaction(), u"SHOPB"_s, 0, true), std::optional<QString>(u"SUPB"_s));
    // Without the store flag the detour through the supplier code is not taken, so the shop's
    // barcode is unknown.
    EXPECT_EQ(KnownOrderBarcode(transaction(), u"SHOPB"_s, 0, false), std::nullopt);
    EXPECT_EQ(KnownOrderBarcode(transaction(), u"SUPB"_s, 0, false), std::optional<QString>(u"SUPB"_s));
    // Import mode 2 asks the item master.
    EXPECT_EQ(KnownOrderBarcode(transaction(), u"SUPB"_s, 2, false), std::nullopt);
    EXPECT_EQ(KnownOrderBarcode(transaction(), u"SHOPB"_s, 2, false), std::optional<QString>(u"SHOPB"_s));
}

TEST(OrderFileNamesTest, NamesAndCategoryLines)
{
    // Day, month and year all differ, so a swapped date part would show in the names.
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 8, 7));
    // Without a name pattern the name is built from the serial, the time as year to second, and
    // the order number.
    EXPECT_EQ(OrderFileBaseName(QString(), 3, u"42"_s, now) + OrderFileExtension(0), u"3_250304090807_42.txt"_s);
    // In the pattern the date mark is replaced by day, month and four-digit year, and the order
    // number does not appear.
    EXPECT_EQ(OrderFileBaseName(u"ord_:DATE"_s, 3, u"42"_s, now) + OrderFileExtension(1), u"ord_04032025.xlsx"_s);
    EXPECT_EQ(OrderFileExtension(10), QString());
    EXPECT_EQ(CategoryFileName(now, 2), u"250304_090807_2.ov"_s);
    // After the leading 0 the code is set right in six places and the quantity in nine with three
    // decimals, 16 characters in all.
    EXPECT_EQ(CategoryLine(u"471"_s, 2), u"0   471    2.000"_s);
    EXPECT_EQ(CategoryLine(u"471"_s, 2).size(), 16);
    // A code of seven digits is not cut; it widens the line to 17 characters. The decimal mark is
    // a point here.
    EXPECT_EQ(CategoryLine(u"1234567"_s, 12.5), u"01234567   12.500"_s);
}

// Writes the same two lines as text, category file and workbook, then checks that failed writes
// leave the earlier files alone.
TEST_F(OrderingTest, OrderFilesHoldTheLines)
{
    const QChar saved = ProgramFormatSettings().decimalSeparator;
    ProgramFormatSettings().decimalSeparator = u',';
    // The last number of each line is its category: B1 belongs to 1 and B2 to 2.
    const QList<TOrderFileLine> lines{{u"B1"_s, u"Ζάχαρη"_s, 2.5, u"471"_s, 1}, {u"B2"_s, u"Αλάτι"_s, 12, u"9"_s, 2}};
    const QString text = folder.filePath(u"o.txt"_s);
    ASSERT_TRUE(WriteTextOrderFile(text, lines, u';'));
    // Barcode and quantity alone, with the program's decimal comma and Windows line ends.
    EXPECT_EQ(ReadBytes(text), QByteArray("B1;2,5\r\nB2;12\r\n"));
    const QString category = folder.filePath(u"c.ov"_s);
    ASSERT_TRUE(WriteCategoryOrderFile(category, lines, 2));
    // Of the two lines B2 alone is in category 2.
    EXPECT_EQ(ReadBytes(category), QByteArray("0     9   12.000\r\n"));
    // No line belongs to category 3, yet the call succeeds. It leaves no file, and the one just
    // written under that name is gone.
    ASSERT_TRUE(WriteCategoryOrderFile(category, lines, 3));
    EXPECT_FALSE(IsNonEmptyFile(category));
    EXPECT_FALSE(QFile::exists(category));
    EXPECT_FALSE(WriteTextOrderFile(folder.filePath(u"no/such/folder/o.txt"_s), lines, u';'));

    const QString excel = folder.filePath(u"o.xlsx"_s);
    WriteExcelOrderFile(excel, lines);
    TWorkbookFile book(excel);
    // A heading row comes before the two lines, so B1 is in row 2 and B2 in row 3.
    EXPECT_EQ(book.UsedRowCount(), 3);
    EXPECT_EQ(book.Text(1, 2), u"Περιγραφή"_s);
    EXPECT_EQ(book.Text(2, 2), u"Ζάχαρη"_s);
    EXPECT_EQ(book.Value(3, 3).toDouble(), 12);

    // A disk that fills on the way, or a folder that refuses the file: no cut
    // order file, the earlier one of that name as it was.
    const QByteArray earlierExcel = ReadBytes(excel);
    // The first fault lets the file open and fails during writing, the second refuses the opening
    // itself.
    for (const TExportFileFaults &fault : {TExportFileFaults{0, 5, 0, QString()}, TExportFileFaults{EROFS, -1, 0, QString()}}) {
        const TScopedHook faults(ExportFileFaults(), fault);
        EXPECT_FALSE(WriteTextOrderFile(text, lines, u';'));
        // The workbook library writes the file itself: only the folder's refusal reaches it here.
        if (fault.OpenError) {
            EXPECT_THROW(WriteExcelOrderFile(excel, lines), EWorkbookError);
        }
    }
    // Still the content of the first write, so neither fault left a shortened file under that
    // name.
    EXPECT_EQ(ReadBytes(text), QByteArray("B1;2,5\r\nB2;12\r\n"));
    EXPECT_EQ(ReadBytes(excel), earlierExcel);
    ProgramFormatSettings().decimalSeparator = saved;
}

// A delivery with recording transports.
class OrderDeliveryTest : public OrderingTest
{
protected:
    // The functions read the result members when they are called, so a test can change an outcome
    // between two sends. What they record adds up over the sends of one test unless the test
    // clears it.
    void SetUp() override
    {
        OrderingTest::SetUp();
        hooks.Upload = [this](const TOrderFtpServer &, const QString &folder, const QString &local, const QString &remote) {
            uploads.append(folder + u'/' + remote);
            // The bytes are read during the upload because a successful delivery deletes the local
            // file afterwards.
            uploadedBytes.append(ReadBytes(local));
            return uploadResult;
        };
        hooks.Mail = [this](const QString &recipient, const QString &subject, const QStringList &body,
                            const QString &attachment, bool) {
            // Joined into one text, so a single comparison covers recipient, subject, attachment
            // name and body.
            mails.append(recipient + u'|' + subject + u'|' + QFileInfo(attachment).fileName() + u'|' + body.join(u'/'));
            return mailResult;
        };
        hooks.SendToHeadOffice = [this](qint64 id) {
            headOffice.append(id);
            return headOfficeResult;
        };
        hooks.ConfirmResend = [this] { return confirmResend; };
        hooks.MarkSent = [this] { ++marked; };
        // The prefixes keep errors and warnings apart in one list.
        hooks.Error = [this](const QString &text) { messages.append(u"E:"_s + text); };
        hooks.Warning = [this](const QString &text) { messages.append(u"W:"_s + text); };
        order.Id = 5;
        order.No = u"42"_s;
        order.Serial = 3;
        // One line in category 1 and one in category 2; category 3 stays without lines.
        order.Lines = {{u"B1"_s, u"One"_s, 2, u"471"_s, 1}, {u"B2"_s, u"Two"_s, 1, u"9"_s, 2}};
    }

    // Builds a new delivery each time, so what lasts from one send to the next is the order with
    // its status and the files in the folder. The fixed time gives a repeated send the same file
    // name.
    void send()
    {
        TOrderDelivery delivery(profile, hooks);
        delivery.Now = [] { return QDateTime(QDate(2025, 3, 4), QTime(9, 8, 7)); };
        delivery.SendOrder(order);
    }

    TOrderExportProfile profile;
    TOrderDeliveryHooks hooks;
    TOrderToSend order;
    QStringList uploads;
    QList<QByteArray> uploadedBytes;
    QStringList mails;
    QList<qint64> headOffice;
    QStringList messages;
    int marked = 0;
    TFtpUploadResult uploadResult = TFtpUploadResult::Uploaded;
    bool mailResult = true;
    bool headOfficeResult = true;
    bool confirmResend = false;
};

// With an untouched profile the file itself is the result, so it stays in the folder.
TEST_F(OrderDeliveryTest, LocalModeLeavesTheFileAndMarksTheOrderSent)
{
    send();
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(order.Status, 1);
    EXPECT_EQ(folderFiles(), QStringList{u"3_250304090807_42.txt"_s});
    EXPECT_TRUE(messages.isEmpty());
    // Sent again: a new file, the status stays.
    send();
    // The order is marked once, at the change from open to sent, not again at a repeat.
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(order.Status, 1);
}

// Sends the same order twice, first with a failing mail and then with a working one.
TEST_F(OrderDeliveryTest, EmailedFilesAreDeletedOnlyWhenTheMailWentOut)
{
    profile.EmailSend = true;
    profile.EmailReceiver = u"sup@example.org"_s;
    profile.EmailSubject = u"Παραγγελία"_s;
    order.Comment = u"Παράδοση Τρίτη"_s;
    mailResult = false;
    send();
    // The order number is added to the subject, and the order's comment forms the body.
    EXPECT_EQ(mails, QStringList{u"sup@example.org|Παραγγελία #42|3_250304090807_42.txt|Παράδοση Τρίτη"_s});
    EXPECT_EQ(messages, QStringList{u"W:Σφάλμα κατά την αποστολή της παραγγελίας."_s});
    EXPECT_EQ(order.Status, 0);
    // After the failed mail the file is still there.
    EXPECT_EQ(folderFiles().size(), 1);
    mailResult = true;
    send();
    EXPECT_EQ(order.Status, 1);
    // The second send uses the same file name, so after its deletion the folder is empty.
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(OrderDeliveryTest, FtpFailuresLeaveTheOrderOpen)
{
    profile.Mode = OrderExportMode::Ftp;
    profile.FtpFolder = u"in"_s;
    // For each upload result: the message or none, the status of the order and the number of files
    // left. The successful case has to come last, since it changes the status that the others
    // expect to be 0.
    const struct
    {
        TFtpUploadResult result;
        const char *message;
        int status;
        int files;
    } cases[] = {
        {TFtpUploadResult::UploadFailed, "W:Σφάλμα κατά την αποστολή της παραγγελίας.", 0, 1},
        {TFtpUploadResult::ConnectFailed, "E:Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή.", 0, 1},
        {TFtpUploadResult::Uploaded, nullptr, 1, 0},
    };
    for (const auto &c : cases) {
        // Messages add up between sends, so they are cleared to compare those of one case.
        messages.clear();
        uploadResult = c.result;
        send();
        EXPECT_EQ(uploads.constLast(), u"in/3_250304090807_42.txt"_s);
        EXPECT_EQ(messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(order.Status, c.status);
        // Two failed sends still leave one file, because the second writes under the same name.
        EXPECT_EQ(folderFiles().size(), c.files);
    }
}

TEST_F(OrderDeliveryTest, EmptyOrderFilesAreNotUploaded)
{
    profile.Mode = OrderExportMode::Ftp;
    // Without lines nothing is uploaded, the order stays open and no empty file remains.
    order.Lines.clear();
    send();
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_EQ(order.Status, 0);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(OrderDeliveryTest, HeadOfficeModeSendsTheOrderId)
{
    profile.Mode = OrderExportMode::HeadOffice;
    headOfficeResult = false;
    send();
    // The recorder gets the id of the order, not a file.
    EXPECT_EQ(headOffice, QList<qint64>{5});
    EXPECT_EQ(messages, QStringList{u"W:Σφάλμα κατά την αποστολή της παραγγελίας."_s});
    EXPECT_EQ(order.Status, 0);
    // The order stayed open after the failure, so it can be sent again without a question.
    headOfficeResult = true;
    send();
    EXPECT_EQ(order.Status, 1);
    // The file built for the head office stays.
    EXPECT_EQ(folderFiles().size(), 1);
}

TEST_F(OrderDeliveryTest, CategoryFilesGoOnlyForTheTickedCategories)
{
    profile.FileType = OrderFileType::OkMarkets;
    profile.Mode = OrderExportMode::Local;
    // The index is one less than the category number: unticking 0 and 2 leaves category 2, to
    // which B2 belongs.
    order.Categories[0] = false;
    order.Categories[2] = false;
    send();
    // The file is uploaded although the mode is local, so this file type decides the way by
    // itself. The name starts with "/" because the recorder puts it between the empty FTP folder
    // and the file name.
    EXPECT_EQ(uploads, QStringList{u"/250304_090807_2.ov"_s});
    EXPECT_EQ(uploadedBytes, QList<QByteArray>{QByteArray("0     9    1.000\r\n")});
    EXPECT_EQ(order.Status, 1);
    EXPECT_TRUE(folderFiles().isEmpty());
    // A sent order asks first; No sends nothing.
    send();
    EXPECT_EQ(uploads.size(), 1);
    // A ticked category without lines leaves no file.
    order.Categories[2] = true;
    order.Categories[1] = false;
    // Answers yes this time, so the missing upload comes from category 3 having no lines and not
    // from the question.
    confirmResend = true;
    send();
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(OrderDeliveryTest, AWriteErrorLeavesTheOrderOpen)
{
    // Points to a folder that does not exist, so writing the order file fails.
    SetProgramFolder(folder.filePath(u"missing"_s));
    send();
    EXPECT_EQ(messages, QStringList{u"E:Σφάλμα κατά την εγγραφή του αρχείου"_s});
    EXPECT_EQ(order.Status, 0);
    // Neither the status nor the mark may move when no file was written.
    EXPECT_EQ(marked, 0);
    // An order without an id is left alone: the folder is still missing, yet no write error
    // appears, so the send ends before writing.
    order.Id = 0;
    messages.clear();
    send();
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
