/*
 * Checks how a binary store-order stream, and a Palm database holding such streams, are parsed,
 * using bytes built here instead of sample files. PutInt and PutText write the primitives, Section
 * and Stream assemble them into the input of TSTOREOrder::ParseData, and PalmFile wraps pieces of
 * sections in numbered records that WriteFile puts on disk for ReadPalmOrderDocuments. The last
 * test goes through the ReadPalmOrderFile hook and checks the import's own order type. The
 * builders spell out the expected layout, so a change to the parser's field order has to be made
 * here too.
 */
#include <devices/drivers/peripherals/PeripheralDrivers.h>
#include <devices/drivers/peripherals/StoreOrder.h>

#include <core/text/codepages.h>
#include <documents/import/TerminalImport.h>
#include <testsupport/scopedhook.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Appends the value least significant byte first, whatever the host's byte order: 2026 (0x07EA)
// becomes EA 07 00 00. The cast to quint32 keeps the shift free of sign extension for negative
// values.
void PutInt(QByteArray &bytes, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((quint32(value) >> (8 * i)) & 0xFF));
}

// The length byte counts encoded bytes, not QString characters, so the text is converted first:
// "5201" becomes 04 and four digits. One byte holds the length, so a test text must stay within
// 255 bytes.
void PutText(QByteArray &bytes, const QString &text)
{
    const QByteArray encoded = ConvertCodePage(text, CodePageWindowsGreek);
    bytes.append(char(encoded.size()));
    bytes.append(encoded);
}

// Fields in the order Section writes them. The three numbers between Quantity and Code2 are not
// held here, because Section writes them as the constants 3, 4 and 5.
struct Line
{
    QString Code, Barcode, Description;
    qint32 Price = 0, Quantity = 0;
    QString Code2;
};

// One section: its 16-byte prefix, name and count (name first for kind 4), lines.
QByteArray Section(qint32 documentKind, qint32 prefixKind, const QDate &date, const QString &name,
                   const QList<Line> &lines)
{
    QByteArray bytes;
    // The prefix carries prefixKind while the layout below follows documentKind, so a test can
    // write a section whose own kind disagrees with the document's.
    PutInt(bytes, prefixKind);
    PutInt(bytes, date.day());
    PutInt(bytes, date.month());
    PutInt(bytes, date.year());
    if (documentKind == 4) {
        PutText(bytes, name);
        PutInt(bytes, qint32(lines.size()));
    } else {
        PutInt(bytes, qint32(lines.size()));
        PutText(bytes, name);
    }
    for (const Line &line : lines) {
        PutText(bytes, line.Code);
        PutText(bytes, line.Barcode);
        PutText(bytes, line.Description);
        PutInt(bytes, line.Price);
        PutInt(bytes, line.Quantity);
        PutInt(bytes, 3);
        PutInt(bytes, 4);
        PutInt(bytes, 5);
        PutText(bytes, line.Code2);
    }
    return bytes;
}

// No number of sections is written: they follow the header text directly and end where the bytes
// end.
QByteArray Stream(const QString &header, const QByteArray &sections)
{
    QByteArray bytes;
    PutText(bytes, header);
    return bytes + sections;
}

TEST(StoreOrder, SectionsNamesAndLines)
{
    const QDate day(2026, 3, 4);
    const Line milk{QStringLiteral("C1"), QStringLiteral("5201"), QStringLiteral("Γάλα φρέσκο1"), 125, 2500,
                    QStringLiteral("X")};
    // Kind 1: the name after the count; the second section's prefix kind 4 changes nothing.
    TSTOREOrder order;
    // The second section is laid out count first under prefix kind 4. A parser that chose the
    // layout per section would take the count's first byte, 2, for the length of a name and lose
    // its place.
    ASSERT_TRUE(order.ParseData(Stream(QStringLiteral("ΚΕΦ"), Section(1, 1, day, QStringLiteral("Α"), {milk})
                                                                 + Section(1, 4, day, QStringLiteral("Β"), {milk, milk}))));
    EXPECT_EQ(order.Kind, 1);
    EXPECT_EQ(order.Date, QDateTime(day, QTime(0, 0)));
    EXPECT_EQ(order.Header, QStringLiteral("ΚΕΦ"));
    EXPECT_EQ(order.Name, QStringLiteral("Β"));
    ASSERT_EQ(order.GetLineCount(), 3);
    EXPECT_EQ(order.GetLine(0).SectionName, QStringLiteral("Α"));
    EXPECT_EQ(order.GetLine(2).SectionName, QStringLiteral("Β"));
    EXPECT_EQ(order.GetLine(0).Barcode, QStringLiteral("5201"));
    EXPECT_EQ(order.GetLine(0).Description, QStringLiteral("Γάλα φρέσκο1"));
    EXPECT_EQ(order.GetLine(0).Price, 125);
    EXPECT_EQ(order.GetLine(0).Quantity, 2500);
    EXPECT_EQ(order.GetLine(0).Number5, 5);
    EXPECT_EQ(order.GetLine(0).Code2, QStringLiteral("X"));

    // Kind 4: the name before the count.
    TSTOREOrder prices;
    ASSERT_TRUE(prices.ParseData(Stream(QString(), Section(4, 4, day, QStringLiteral("Τιμές"), {milk}))));
    EXPECT_EQ(prices.Name, QStringLiteral("Τιμές"));
    ASSERT_EQ(prices.GetLineCount(), 1);
    EXPECT_EQ(prices.GetLine(0).Barcode, QStringLiteral("5201"));

    // Only a header and an empty first section.
    TSTOREOrder empty;
    ASSERT_TRUE(empty.ParseData(Stream(QString(), Section(8, 8, day, QStringLiteral("Παραλαβή"), {}))));
    EXPECT_EQ(empty.Kind, 8);
    EXPECT_EQ(empty.Name, QStringLiteral("Παραλαβή"));
    EXPECT_EQ(empty.GetLineCount(), 0);
}

TEST(StoreOrder, LongTextsAreCutButReadWhole)
{
    // The code has 14 characters and the barcode 20, while 10 and 15 are expected to be kept. The
    // rest must still be consumed: stopping after 15 would make the barcode's sixteenth character
    // the length byte of the description.
    const Line line{QStringLiteral("CODE-123456789"), QStringLiteral("12345678901234567890"),
                    QStringLiteral("Περιγραφή"), 99, 1000, QStringLiteral("K")};
    TSTOREOrder order;
    ASSERT_TRUE(order.ParseData(Stream(QString(), Section(1, 1, QDate(2026, 1, 1), QStringLiteral("S"), {line}))));
    ASSERT_EQ(order.GetLineCount(), 1);
    EXPECT_EQ(order.GetLine(0).Code, QStringLiteral("CODE-12345"));
    EXPECT_EQ(order.GetLine(0).Barcode, QStringLiteral("123456789012345"));
    // The description after the 20-character barcode is read in full.
    EXPECT_EQ(order.GetLine(0).Description, QStringLiteral("Περιγραφή"));
    EXPECT_EQ(order.GetLine(0).Price, 99);
}

TEST(StoreOrder, AnImpossibleDateKeepsTheParseTimeAndAShortStreamFails)
{
    // Written by hand because Section takes a QDate, and an invalid QDate returns 0 for day, month
    // and year, so 31 February cannot be passed through it.
    QByteArray sections;
    PutInt(sections, 1);
    PutInt(sections, 31);
    PutInt(sections, 2);
    PutInt(sections, 2026);
    PutInt(sections, 0);
    PutText(sections, QStringLiteral("Χ"));
    const QDateTime before = QDateTime::currentDateTime();
    TSTOREOrder order;
    ASSERT_TRUE(order.ParseData(Stream(QString(), sections)));
    EXPECT_GE(order.Date, before.addSecs(-1));
    EXPECT_LE(order.Date, QDateTime::currentDateTime());

    const Line line{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D"), 1, 1, QString()};
    const QByteArray whole = Stream(QString(), Section(1, 1, QDate(2026, 1, 1), QStringLiteral("S"), {line}));
    // The cuts fall inside the kind number, inside the line count at bytes 17 to 20, and just
    // before the last byte, which is the length of the empty Code2.
    for (qsizetype cut : {qsizetype(3), qsizetype(20), whole.size() - 1}) {
        TSTOREOrder shortOrder;
        EXPECT_FALSE(shortOrder.ParseData(whole.left(cut))) << cut;
    }
    // A count that promises more lines than the stream holds.
    QByteArray lying = Stream(QString(), Section(1, 1, QDate(2026, 1, 1), QStringLiteral("S"), {line}));
    // Byte 0 is the empty header's length and the prefix takes the next 16, so byte 17 is the low
    // byte of the count. It goes from 1 to 2 while only one line follows.
    lying[1 + 16] = char(2);
    TSTOREOrder counted;
    EXPECT_FALSE(counted.ParseData(lying));
}

// A Palm database of records, each its sequence number and a piece of a stream
// without its header text.
QByteArray PalmFile(const QList<QPair<qint32, QByteArray>> &records, const QList<qint32> &forcedOffsets = {})
{
    QByteArray header(76, '\0');
    const int count = int(records.size());
    // The count is big-endian at bytes 76 and 77, and the index offsets are big-endian too; only
    // the sequence number inside a record is little-endian, through PutInt.
    header.append(char(count >> 8));
    header.append(char(count & 0xFF));
    // Records start after the 78 header bytes and one 8-byte index entry per record: with two
    // records the first lies at 94.
    qint32 offset = qint32(78 + 8 * count);
    QByteArray index;
    QByteArray body;
    for (int i = 0; i < count; ++i) {
        const qint32 at = i < forcedOffsets.size() ? forcedOffsets.at(i) : offset;
        for (int shift : {24, 16, 8, 0})
            index.append(char((quint32(at) >> shift) & 0xFF));
        index.append(QByteArray(4, '\0'));
        QByteArray record;
        PutInt(record, records.at(i).first);
        record.append(records.at(i).second);
        body.append(record);
        offset += qint32(record.size());
    }
    return header + index + body;
}

QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // Each call in one directory replaces the same file, so a test has to read it before writing
    // the next. The QFile closes on return, before the reader opens the path.
    const QString path = dir.filePath(QStringLiteral("$orders$.000"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(PalmOrderFile, SequenceNumbersJoinRecordsIntoDocuments)
{
    const QDate day(2026, 5, 6);
    auto document = [&](qint32 kind, const QString &name) {
        const Line line{QStringLiteral("C"), name, QStringLiteral("D"), 1, 1000, QString()};
        return Section(kind, kind, day, name, {line});
    };
    // A document split over records 1-2 (the second piece continues its section).
    const QByteArray first = document(1, QStringLiteral("A"));
    // Number 0 opens a document and 1 and 2 carry it on, so six records give three documents. Cuts
    // fall inside values: byte 10 is within the month, and byte 21 parts the length byte of the
    // name "C" from its letter, so the pieces must be joined before parsing.
    const QList<QPair<qint32, QByteArray>> records{{0, first.left(10)},
                                                   {1, first.mid(10)},
                                                   {0, document(3, QStringLiteral("B"))},
                                                   {0, document(8, QStringLiteral("C")).left(16)},
                                                   {1, document(8, QStringLiteral("C")).mid(16, 5)},
                                                   {2, document(8, QStringLiteral("C")).mid(21)}};
    QTemporaryDir dir;
    const auto orders = ReadPalmOrderDocuments(WriteFile(dir, PalmFile(records)));
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0]->Kind, 1);
    EXPECT_EQ(orders[0]->Name, QStringLiteral("A"));
    EXPECT_EQ(orders[1]->Kind, 3);
    EXPECT_EQ(orders[2]->Kind, 8);
    EXPECT_EQ(orders[2]->GetLine(0).Barcode, QStringLiteral("C"));

    // A first record numbered 5 starts a document; the next continues it only as 1.
    const QByteArray kind2 = document(2, QStringLiteral("L"));
    const auto started = ReadPalmOrderDocuments(
        WriteFile(dir, PalmFile({{5, kind2.left(8)}, {1, kind2.mid(8)}, {0, document(4, QStringLiteral("P"))}})));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0]->Kind, 2);
    EXPECT_EQ(started[1]->Kind, 4);

    EXPECT_TRUE(ReadPalmOrderDocuments(WriteFile(dir, PalmFile({}))).empty());
    EXPECT_TRUE(ReadPalmOrderDocuments(dir.filePath(QStringLiteral("missing"))).empty());
}

TEST(PalmOrderFile, BadOffsetsAndBrokenDocumentsAreSkipped)
{
    const QDate day(2026, 5, 6);
    const Line line{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D"), 1, 1000, QString()};
    const QByteArray good = Section(1, 1, day, QStringLiteral("G"), {line});
    QTemporaryDir dir;
    // The second record's offset lies past the end of the file; the third is a
    // broken document (a cut line) and the fourth a good one.
    QByteArray file = PalmFile({{0, good}, {0, good}, {0, good.left(good.size() - 3)}, {0, good}});
    const qint32 pastEnd = qint32(file.size() + 100);
    // The 78 header bytes and one 8-byte entry lead to the second record's entry, whose first four
    // bytes are its big-endian offset.
    const qsizetype entry = 78 + 8;
    for (int i = 0; i < 4; ++i)
        file[entry + i] = char((quint32(pastEnd) >> (24 - 8 * i)) & 0xFF);
    const auto orders = ReadPalmOrderDocuments(WriteFile(dir, file));
    // Record 1 would end where record 2's offset says, past the file: both are
    // skipped; the broken document is dropped; the last one is read.
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->Name, QStringLiteral("G"));
    EXPECT_EQ(orders[0]->GetLineCount(), 1);

    // A truncated file: the index promises records the file does not hold.
    EXPECT_TRUE(ReadPalmOrderDocuments(WriteFile(dir, file.left(80))).empty());
}

TEST(PalmOrderFile, TheRegisteredReaderHandsTheImportsTheirLines)
{
    const TScopedHook reader(ReadPalmOrderFile());
    RegisterPeripheralDrivers();
    const Line line{QStringLiteral("C"), QStringLiteral("5201"), QStringLiteral("Γάλα1"), 250, 1234, QString()};
    QTemporaryDir dir;
    const QString path = WriteFile(dir, PalmFile({{0, Section(1, 1, QDate(2026, 5, 6), QStringLiteral("Π"), {line})}}));
    QList<TTerminalOrder> orders;
    QString error;
    ASSERT_TRUE(ReadPalmOrderFile()(path, orders, error));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].Kind, 1);
    EXPECT_EQ(orders[0].Date, QDate(2026, 5, 6));
    EXPECT_EQ(orders[0].Text, QStringLiteral("Π"));
    ASSERT_EQ(orders[0].Lines.size(), 1);
    EXPECT_EQ(orders[0].Lines[0].Barcode, QStringLiteral("5201"));
    EXPECT_EQ(orders[0].Lines[0].Description, QStringLiteral("Γάλα1"));
    // The numbers arrive unscaled: Quantity 1234 as thousandths, meaning 1.234, and Price 250 as
    // hundredths, meaning 2.50.
    EXPECT_EQ(orders[0].Lines[0].Thousandths, 1234);
    EXPECT_EQ(orders[0].Lines[0].Hundredths, 250);
    // No file: no documents and no error.
    orders.clear();
    EXPECT_TRUE(ReadPalmOrderFile()(dir.filePath(QStringLiteral("none")), orders, error));
    EXPECT_TRUE(orders.isEmpty());
}

} // namespace
