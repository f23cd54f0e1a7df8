/*
 * Checks the fixed-width item lines of the Casio terminal, the two index columns added to them,
 * and the driver that moves the files. Single lines are compared by column range from a table of
 * cases, and the index columns with a small list worked out by hand. The driver tests give the
 * driver a device factory that puts a temporary folder in place of the docked terminal, so
 * sending, fetching and receiving become file copies that can be read back. Two fixture flags make
 * that device undocked or unwilling to delete.
 */
#include <devices/drivers/peripherals/terminals/CasioDTX5DM.h>
#include <devices/drivers/peripherals/terminals/CasioItemsFile.h>
#include <devices/links/ActiveSyncRapi.h>
#include <devices/terminals/StoreItemImport.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// With the default lot and a price below 1000 the item fits its line, so a case changes just the
// value it is about. The barcode is 520 followed by the code.
TCasioItem Item(const QString &code, double price, qint32 lot = 1)
{
    TCasioItem item;
    item.Description = u"ΓΑΛΑ ΦΡΕΣΚΟ"_s;
    item.VatText = u"2"_s;
    item.Code = code;
    item.Barcode = u"520"_s + code;
    item.Price = price;
    item.LotSize = lot;
    item.Active = u"A"_s;
    item.SupplierCode = u"30.001"_s;
    return item;
}

// Columns count from 1 and both ends are included: 64 to 68 becomes mid(63, 5).
QByteArray Columns(const QByteArray &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1);
}

// One item and the text expected in columns from to to of its line; the range is not used when no
// line is expected.
struct LineCase
{
    const char *name;
    TCasioItem item;
    int from;
    int to;
    const char *expected; // nullptr: the item is left out
};

class CasioLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(CasioLineTest, FillsItsColumns)
{
    const LineCase &c = GetParam();
    const std::optional<QByteArray> line = CasioItemLine(c.item);
    // An item that does not fit yields no line at all, so the case ends before anything is read
    // from it.
    if (!c.expected) {
        EXPECT_FALSE(line.has_value());
        return;
    }
    ASSERT_TRUE(line.has_value());
    // Checked whatever columns the case looks at, because a field of the wrong width would shift
    // those after it.
    EXPECT_EQ(line->size(), CasioDataWidth);
    EXPECT_EQ(Columns(*line, c.from, c.to), QByteArray(c.expected));
}

// With flag 1 the line takes its lot from LotSize2 in place of LotSize: lot 5 with second lot 12
// is expected as 012.
TCasioItem WithFlags(TCasioItem item, qint32 flags, qint32 lot2)
{
    item.Flags = flags;
    item.LotSize2 = lot2;
    return item;
}

TCasioItem WithDescription(TCasioItem item, const QString &description, const QString &vat)
{
    item.Description = description;
    item.VatText = vat;
    return item;
}

TCasioItem Inactive(TCasioItem item)
{
    item.Active = u"I"_s;
    return item;
}

// Prices are cents, right-aligned in five columns: 12.34 gives " 1234", 999.99 gives "99999", and
// 1000.00 would need six digits, so the item is dropped. Lots have three digits, 0 is written as
// 001, and 1000 drops the item. The description is cut to 34 characters and the first character of
// the VAT text follows it directly: 40 X and "9Z" give 34 X and 9. Greek letters take one byte
// each; that literal is split because \xC2 would otherwise swallow the digit 1 after it.
INSTANTIATE_TEST_SUITE_P(
    Casio, CasioLineTest,
    testing::Values(LineCase{"Price", Item(u"1"_s, 12.34), 64, 68, " 1234"},
                    LineCase{"PriceBelowThousand", Item(u"1"_s, 999.99), 64, 68, "99999"},
                    LineCase{"PriceOfThousand", Item(u"1"_s, 1000.0), 64, 68, nullptr},
                    LineCase{"LotZero", Item(u"1"_s, 1.0, 0), 69, 71, "001"},
                    LineCase{"LotOfFlags", WithFlags(Item(u"1"_s, 1.0, 5), 1, 12), 69, 71, "012"},
                    LineCase{"LotOfThousand", Item(u"1"_s, 1.0, 1000), 69, 71, nullptr},
                    LineCase{"LotOfFlagsThousand", WithFlags(Item(u"1"_s, 1.0, 5), 1, 1000), 69, 71, nullptr},
                    LineCase{"Active", Item(u"1"_s, 1.0), 72, 72, "1"},
                    LineCase{"Inactive", Inactive(Item(u"1"_s, 1.0)), 72, 72, "3"},
                    LineCase{"Code", Item(u"ABC"_s, 1.0), 36, 50, "ABC            "},
                    LineCase{"Supplier", Item(u"1"_s, 1.0), 73, 82, "30.001    "},
                    LineCase{"LongDescription",
                             WithDescription(Item(u"1"_s, 1.0), QString(40, u'X'), u"9Z"_s), 1, 35,
                             "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX9"},
                    LineCase{"GreekDescription", WithDescription(Item(u"1"_s, 1.0), u"ΑΒ"_s, u"1"_s), 1, 4,
                             "\xC1\xC2" "1 "}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// An index column does not hold a line's own rank: line i holds the number of the line that comes
// i-th in key order. Reading the column downwards therefore visits the lines sorted.
TEST(CasioIndexColumns, PointEachLineAtTheLineOfItsPlaceInKeyOrder)
{
    TCasioItemLines lines;
    std::vector<QByteArray> data;
    for (const QString &code : {u"B"_s, u"A"_s, u"X"_s, u"C"_s}) {
        TCasioItem item = Item(code, code == u"X"_s ? 1000.0 : 1.0); // X does not fit and is left out
        // Barcodes in the reverse order of the codes.
        item.Barcode = code == u"B"_s ? u"2"_s : code == u"A"_s ? u"3"_s : u"1"_s;
        // A refused item must not take up a line number, or the indexes of the lines after it
        // would be off by one.
        EXPECT_EQ(lines.Append(item), code != u"X"_s);
        if (code != u"X"_s)
            data.push_back(*CasioItemLine(item));
    }
    // Comes after the last Append, since the order is known only when all keys are there.
    lines.AppendIndexColumns();
    ASSERT_EQ(lines.Count(), 3);
    const QByteArray codeIndexes[] = {"00001", "00000", "00002"};
    const QByteArray barcodeIndexes[] = {"00002", "00000", "00001"};
    for (qsizetype i = 0; i < 3; ++i) {
        const QByteArray line = lines.Line(i).toByteArray();
        EXPECT_EQ(line.size(), CasioLineWidth);
        // Adding the indexes leaves the data part as CasioItemLine made it; the two five-digit
        // numbers follow in columns 83 to 92.
        EXPECT_EQ(line.left(CasioDataWidth), data[size_t(i)]) << i;
        EXPECT_EQ(Columns(line, 83, 87), codeIndexes[i]) << i;
        EXPECT_EQ(Columns(line, 88, 92), barcodeIndexes[i]) << i;
    }
}

// A docked terminal's storage in a folder; deletions can be refused as when the
// terminal's application holds a file open.
class HeldFileDevice final : public TActiveSyncDevice
{
public:
    // Passes each call on to a folder device; only DeleteFile can behave differently.
    HeldFileDevice(const QString &folder, bool refuseDelete) : m_inner(folder), m_refuseDelete(refuseDelete) {}
    bool Connect() override { return m_inner.Connect(); }
    void Disconnect() override { m_inner.Disconnect(); }
    int CreateFile(const QString &path, bool forWriting) override { return m_inner.CreateFile(path, forWriting); }
    qint64 GetFileSize(int handle) override { return m_inner.GetFileSize(handle); }
    qint64 ReadFile(int handle, char *data, qint64 size) override { return m_inner.ReadFile(handle, data, size); }
    bool WriteFile(int handle, const char *data, qint64 size) override { return m_inner.WriteFile(handle, data, size); }
    void CloseHandle(int handle) override { m_inner.CloseHandle(handle); }
    // When refusing, the folder is not asked at all, so the file stays where it is and the caller
    // just sees false.
    bool DeleteFile(const QString &path) override { return !m_refuseDelete && m_inner.DeleteFile(path); }
    bool FileExists(const QString &path) override { return m_inner.FileExists(path); }

private:
    TFolderActiveSyncDevice m_inner;
    bool m_refuseDelete;
};

// Uses two temporary folders: m_program serves as the program folder and m_terminal as the
// terminal's storage. The driver works on the items data set, and its error events are collected
// in errors.
class CasioDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder is shared by the whole process, so the earlier one is kept for
        // TearDown to put back.
        m_previousFolder = ProgramFolder();
        SetProgramFolder(m_program.path());
        items.AddField(u"IT_CODE"_s, ftString, 25);
        items.AddField(u"IT_BARCODE"_s, ftString, 25);
        items.AddField(u"IT_DESC2"_s, ftString, 39);
        items.AddField(u"IP_PRICE"_s, ftFloat);
        items.AddField(u"VR_DATA"_s, ftString, 10);
        items.AddField(u"IT_LOTSIZE"_s, ftInteger);
        items.AddField(u"IT_LOTSIZE2"_s, ftInteger);
        items.AddField(u"IT_FLAGS"_s, ftInteger);
        items.AddField(u"IT_ACTIVE"_s, ftString, 1);
        items.AddField(u"ACC_CODE"_s, ftString, 15);
        items.Open();
        // Shows up again as the .002 ending of the received orders file.
        driver.DeviceNumber = 2;
        // Keeps the code of each reported error in order, so a test can check which calls raised
        // the event as well as the last error.
        driver.OnError = [this] { errors.push_back(driver.LastError.Code); };
        ASSERT_TRUE(driver.InitDevice());
    }
    void TearDown() override { SetProgramFolder(m_previousFolder); }

    // Posting leaves the data set on the new row, so the tests go back with First() before Send.
    void AddItem(const QString &code, double price, qint32 lot)
    {
        items.Append();
        items.FieldByName(u"IT_CODE"_s).SetAsString(code);
        items.FieldByName(u"IT_BARCODE"_s).SetAsString(u"520"_s + code);
        items.FieldByName(u"IT_DESC2"_s).SetAsString(u"ΕΙΔΟΣ "_s + code);
        items.FieldByName(u"IP_PRICE"_s).SetAsFloat(price);
        items.FieldByName(u"VR_DATA"_s).SetAsString(u"2"_s);
        items.FieldByName(u"IT_LOTSIZE"_s).SetAsInteger(lot);
        items.FieldByName(u"IT_FLAGS"_s).SetAsInteger(0);
        items.FieldByName(u"IT_ACTIVE"_s).SetAsString(u"A"_s);
        items.FieldByName(u"ACC_CODE"_s).SetAsString(u"S1"_s);
        items.Post();
    }

    QString DevicePath(const QString &name) const { return QDir(m_terminal.path()).filePath(u"superwaba/store/"_s + name); }

    QTemporaryDir m_program;
    QTemporaryDir m_terminal;
    QString m_previousFolder;
    bool docked = true;
    bool holdItems = false;
    TdxMemData items;
    std::vector<qint32> errors;
    // The driver calls this when it needs a device, and the flags are read at that moment, so a
    // test can undock the terminal between two calls on the same driver.
    TCasioDTX5DM driver{[this]() -> std::unique_ptr<TActiveSyncDevice> {
        return std::make_unique<HeldFileDevice>(docked ? m_terminal.path() : QString(), holdItems);
    }};
};

TEST_F(CasioDriverTest, SendsTheItemsThatFitWithTheirIndexes)
{
    AddItem(u"3"_s, 12.34, 1);
    AddItem(u"1"_s, 1000.0, 1);  // too dear for the price columns
    AddItem(u"2"_s, 2.5, 1000);  // lot too large for its columns
    AddItem(u"1"_s, 0.99, 0);
    QPlainTextEdit log;
    items.First();
    ASSERT_TRUE(driver.Send(items, &log));
    EXPECT_EQ(driver.LastError.Code, 0);

    QFile sent(DevicePath(u"items.dat"_s));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = sent.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last CR LF
    for (int i = 0; i < 2; ++i) {
        // Splitting at the line feed leaves the carriage return on the line, one byte more than
        // its width.
        EXPECT_EQ(lines[i].size(), CasioLineWidth + 1) << i; // and its CR
        EXPECT_TRUE(lines[i].endsWith('\r'));
    }
    EXPECT_EQ(Columns(lines[0], 36, 37), "3 ");
    EXPECT_EQ(Columns(lines[0], 64, 68), " 1234");
    EXPECT_EQ(Columns(lines[0], 83, 92), "0000100001");
    // The lot of 0 is written as 1.
    EXPECT_EQ(Columns(lines[1], 69, 71), "001");
    EXPECT_EQ(Columns(lines[1], 83, 92), "0000000000");
    EXPECT_TRUE(log.toPlainText().contains(u"Δημιουργία αρχείου ειδών:    2 εγγραφές"_s)) << log.toPlainText().toStdString();
    EXPECT_TRUE(log.toPlainText().contains(u"Μεταφορά δεδομένων :"_s.leftJustified(25) + u"  100%"_s))
        << log.toPlainText().toStdString();

    // The import window reads the file the terminal gives back.
    ASSERT_TRUE(driver.Fetch(nullptr));
    std::vector<std::optional<TTerminalItemRecord>> records;
    QString error;
    ASSERT_TRUE(ReadCasioItemsFile(driver.LocalItemsFile(), records, error));
    ASSERT_EQ(records.size(), 2u);
    // The VAT character directly follows the description in the line, and the reader returns them
    // together: "ΕΙΔΟΣ 3" and "2".
    EXPECT_EQ(records[0]->Description, u"ΕΙΔΟΣ 32"_s);
    EXPECT_EQ(records[0]->ItemCode, u"3"_s);
    EXPECT_EQ(records[0]->Barcode, u"5203"_s);
    // The price comes back as the text of its cents, without the leading blank.
    EXPECT_EQ(records[0]->Price, u"1234"_s);
    EXPECT_EQ(records[0]->SupplierCode, u"S1"_s);
}

TEST_F(CasioDriverTest, TellsWhatKeepsATransferFromHappening)
{
    // The terminal's application holds its item file.
    QDir().mkpath(QDir(m_terminal.path()).filePath(u"superwaba/store"_s));
    QFile held(DevicePath(u"items.dat"_s));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.close();
    // The device now refuses to delete the items.dat created above, which the driver reports as
    // error 3.
    holdItems = true;
    AddItem(u"1"_s, 1.0, 1);
    items.First();
    EXPECT_FALSE(driver.Send(items, nullptr));
    EXPECT_EQ(driver.LastError.Code, 3);
    EXPECT_EQ(driver.LastError.Text, u"Η εφαρμογή του τερματικού έχει ανοικτή διαδικασία"_s);

    // No orders on the terminal.
    EXPECT_FALSE(driver.Receive(1));
    EXPECT_EQ(driver.LastError.Code, 5);

    // Not docked: nothing is copied.
    docked = false;
    EXPECT_FALSE(driver.Receive(1));
    EXPECT_EQ(driver.LastError.Code, 2);
    EXPECT_EQ(driver.LastError.Text, u"Το τερματικό δεν επικοινωνεί. (ActiveSync fail)"_s);
    EXPECT_FALSE(QFile::exists(driver.LocalOrdersFile()));
    EXPECT_FALSE(driver.Connect());
    // Three failed transfers, three events. The failed Connect() above adds none, so a caller has
    // to look at its result.
    EXPECT_EQ(errors, (std::vector<qint32>{3, 5, 2}));
}

TEST_F(CasioDriverTest, ReceivesTheOrdersIntoTheTerminalsOrderFile)
{
    QDir().mkpath(QDir(m_terminal.path()).filePath(u"superwaba/store"_s));
    QFile orders(DevicePath(u"orders.pdb"_s));
    ASSERT_TRUE(orders.open(QIODevice::WriteOnly));
    orders.write("palm database");
    // Closing writes out the buffered bytes before the driver reads the file through its own
    // handle.
    orders.close();
    EXPECT_TRUE(driver.Connect());
    ASSERT_TRUE(driver.Receive(1));
    // The ending is DeviceNumber in three digits: 2 gives .002.
    EXPECT_TRUE(driver.LocalOrdersFile().endsWith(u"$orders$.002"_s));
    QFile local(driver.LocalOrdersFile());
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), QByteArray("palm database"));
}

} // namespace
