/*
 * Checks the binary files built for waiter handhelds from database rows: fixed-width records in
 * data and, for items and add-ons, an index of positions and counts. The tests insert rows, call
 * BuildWaiterDataFile with 1 for items, 2 for add-ons or 3 for users, and compare the result with
 * bytes assembled by Text1253 and Ints. Rounding and colour conversion are also checked on their
 * own.
 */
#include "links_fixture.h"

#include <devices/links/WaiterDataFiles.h>

#include <core/text/codepages.h>

#include <testsupport/itemsfixture.h>

#include <gtest/gtest.h>

namespace {

// Cuts by characters before converting and pads by bytes after; the two widths agree because code
// page 1253 uses one byte per character.
QByteArray Text1253(const QString &text, int width)
{
    QByteArray bytes = ConvertCodePage(text.left(width), CodePageWindowsGreek);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

QByteArray Ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 value : values)
        AppendLe32(bytes, value);
    return bytes;
}

class WaiterDataFilesTest : public ItemsTest
{
protected:
    static void addKey(
        int id, int level, const QString &desc, const QString &data, qint32 color = 0, qint32 fontColor = 0)
    {
        exec(QStringLiteral(
            "INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, "
            "PTK_FONTCOLOR, PTK_FONTSIZE, REC_VERSION) VALUES (7, %1, %2, '%3', '%4', %5, %6, 8, 0)")
                 .arg(id)
                 .arg(level)
                 .arg(desc, data)
                 .arg(color)
                 .arg(fontColor));
    }
    static void addFeature(int id, int table, const QString &code, const QString &desc)
    {
        exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
                            "VALUES (%1, %2, '%3', '%4', 0)")
                 .arg(id)
                 .arg(table)
                 .arg(code, desc));
    }
};

TEST_F(WaiterDataFilesTest, ItemsFileHoldsTheItemAndMenuKeysByLevel)
{
    addItem(1, QStringLiteral("C1"));
    exec(QStringLiteral("UPDATE ITEM SET IF13_ID = 42 WHERE IT_ID = 1"));
    // The price 1.0050 is expected as 101 hundredths, and the code 1234567 as its first five
    // characters.
    addPrice(11, 1, QStringLiteral("1234567"), {}, {}, QStringLiteral("1.0050"));
    // 31 characters long, so the 30-wide field loses the last letter.
    const QString coffee = QStringLiteral("Φρέντο εσπρέσο με γάλα και μέλι");
    addKey(201, 0, coffee, QStringLiteral(" 1234567 [PLU]"), 0x00112233, 0x000000FF);
    addKey(202, 0, QStringLiteral("Ποτά"), QStringLiteral("3[MENU]"));
    addKey(203, 0, QStringLiteral("Άγνωστο"), QStringLiteral("999[PLU]"));
    addKey(204, -1, QStringLiteral("Κρυφό"), QStringLiteral("4[MENU]"));
    addKey(205, 0, QStringLiteral("Άλλο"), QStringLiteral("x"));
    addKey(216, 1, QStringLiteral("Φρέντο"), QStringLiteral("1234567[PLU]"));

    QByteArray data;
    QByteArray index;
    BuildWaiterDataFile(DataMod->IBTransaction, 7, 1, data, index);

    // Three of the six keys remain: 203 names a code no item has, 204 has level -1, and the data
    // of 205 carries neither [PLU] nor [MENU]. The spaces around the code of 201 do no harm.
    ASSERT_EQ(data.size(), 3 * WaiterItemRecordSize);
    // A record is 4 + 5 + 30 + 6 * 4 = 63 bytes: price id, code, text, then six integers, among
    // them the price, the item's IF13_ID 42 and the two colours.
    const QByteArray coffeeKey
        = Ints({ 11 }) + "12345" + Text1253(coffee, 30) + Ints({ 101, 0, 42, 1, 0x00332211, 0x00FF0000 });
    ASSERT_EQ(coffeeKey.size(), WaiterItemRecordSize);
    EXPECT_EQ(data.left(63).toHex(), coffeeKey.toHex());
    const QByteArray menuKey
        = Ints({ 0 }) + "     " + Text1253(QStringLiteral("Ποτά"), 30) + Ints({ 0, 3, 0, 2, 0, 0 });
    EXPECT_EQ(data.mid(63, 63).toHex(), menuKey.toHex());
    // The third record starts at 126, and its fourth trailing integer at 4 + 5 + 30 + 12 = 51. Key
    // 216 gives 16 there, as 201 gave 1 and 202 gave 2.
    EXPECT_EQ(ReadLe32(data, 126 + 51), 16);
    // Pairs of first record and record count by level: level 0 starts at 0 with 2, level 1 at 2
    // with 1.
    EXPECT_EQ(index.toHex(), Ints({ 0, 2, 2, 1 }).toHex());
}

TEST(WaiterDataFileValuesTest, PricesAndColoursAsTheHandheldsTakeThem)
{
    // Input is in ten-thousandths. Halves round away from zero on both sides: 10050 is 100.5
    // hundredths and gives 101, -10050 gives -101.
    const std::pair<qint64, qint32> prices[]
        = { { 10050, 101 }, { 10049, 100 }, { -10050, -101 }, { 0, 0 }, { 123456789, 1234568 } };
    for (const auto &[tenThousandths, hundredths] : prices)
        EXPECT_EQ(WaiterPrice(tenThousandths), hundredths) << tenThousandths;
    // The lowest and third bytes change places; the middle one stays.
    EXPECT_EQ(WaiterColor(0x00112233), 0x00332211);
    EXPECT_EQ(WaiterColor(0x000000FF), 0x00FF0000);
}

TEST_F(WaiterDataFilesTest, AddOnsFileListsEachGroupsAddOnsByCode)
{
    // Groups are rows of table 13; the add-ons of the group with code 1 are in table 30001, those
    // of code 2 in 30002.
    addFeature(500, 13, QStringLiteral("1"), QStringLiteral("Καφέδες"));
    addFeature(501, 13, QStringLiteral("2"), QStringLiteral("Αναψυκτικά"));
    addFeature(600, 30001, QStringLiteral("B"), QStringLiteral("Ζάχαρη"));
    addFeature(601, 30001, QStringLiteral("A"), QStringLiteral("Γάλα"));
    addFeature(602, 30002, QStringLiteral("A"), QStringLiteral("Πάγος"));

    QByteArray data;
    QByteArray index;
    BuildWaiterDataFile(DataMod->IBTransaction, 0, 2, data, index);
    const QByteArray expected = Ints({ 601 }) + Text1253(QStringLiteral("Γάλα"), 30) + Ints({ 600 })
        + Text1253(QStringLiteral("Ζάχαρη"), 30) + Ints({ 602 }) + Text1253(QStringLiteral("Πάγος"), 30);
    EXPECT_EQ(data.toHex(), expected.toHex());
    // Three integers per group: its id, its first record and its record count. Code order puts 601
    // (A) before 600 (B).
    EXPECT_EQ(index.toHex(), Ints({ 500, 0, 2, 501, 2, 1 }).toHex());
}

TEST_F(WaiterDataFilesTest, UsersFileCarriesNoPassword)
{
    exec(QStringLiteral(
        "INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, USER_SALT) "
        "VALUES (9001, 'U9001', 'Γεώργιος Παπαδόπουλος', 1, 'T', 'c2VjcmV0ZGlnZXN0', 'saltsaltsaltsalt')"));
    QByteArray data;
    // Starts non-empty to show that the call clears an index the users file does not have.
    QByteArray index("x");
    BuildWaiterDataFile(DataMod->IBTransaction, 0, 3, data, index);

    ASSERT_GE(data.size(), WaiterUserRecordSize);
    EXPECT_EQ(data.size() % WaiterUserRecordSize, 0);
    EXPECT_TRUE(index.isEmpty());
    // The name has 21 characters and is cut to 20; ten blanks follow, then the user id
    // right-aligned in five.
    EXPECT_EQ(data.right(WaiterUserRecordSize).toHex(),
        QByteArray(Text1253(QStringLiteral("Γεώργιος Παπαδόπουλος"), 20) + QByteArray(10, ' ') + " 9001")
            .toHex());
    // Checks the blank column for the users already in the database as well, not just the one
    // inserted here.
    for (qsizetype offset = 0; offset < data.size(); offset += WaiterUserRecordSize)
        EXPECT_EQ(data.mid(offset + 20, 10), QByteArray(10, ' '));
}

} // namespace
