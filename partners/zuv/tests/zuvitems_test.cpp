/*
 * Checks the item export from the single line up to the finished file. The plain tests call
 * ZuvItemLine, ZuvItemExported and ZuvItemMarked on rows built by hand and need no database. The
 * fixture tests either run the item query over the prepared items or feed ExportItems from a list
 * through reader, so that the query and the writing are tested apart. The file tests build on each
 * other: each export finds the file the one before it left.
 */
#include "zuvfixture.h"

#include <partners/zuv/ZuvItemExport.h>

#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>

#include <QFile>
#include <QFileInfo>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

namespace {

// A row with a fixed VAT id and description; the tests vary the code, barcode, unit and price,
// which the export and marking cases turn on.
TZuvItemRow Row(const QString &code, const QString &barcode, int unit, double price = 1)
{
    TZuvItemRow row;
    row.Code = code;
    row.Barcode = barcode;
    row.StockUnit = unit;
    row.Price = price;
    row.VatId = 2;
    row.Desc = QStringLiteral("Γάλα");
    return row;
}

// Pins the fixed columns, counted from 0. The price starts at 147 and is padded to 8 characters,
// which gives the length of 155; the description of 60 letters is cut to the 56 of its column.
TEST(ZuvItemFile, LineLayout)
{
    TZuvItemRow row = Row(QStringLiteral("501"), QStringLiteral("5201234567890"), 1, 4.5);
    row.Desc = QString(60, u'Δ');
    const QString line = ZuvItemLine(row);
    ASSERT_EQ(line.size(), 155);
    EXPECT_EQ(line.mid(0, 14), QStringLiteral("501           "));
    EXPECT_EQ(line.mid(14, 10), QString(10, u' '));
    EXPECT_EQ(line.mid(24, 14), QStringLiteral("5201234567890 "));
    EXPECT_EQ(line.mid(38, 11), QString(11, u' '));
    EXPECT_EQ(line.mid(49, 1), QStringLiteral("2"));
    EXPECT_EQ(line.mid(63, 56), QString(56, u'Δ'));
    EXPECT_EQ(line.mid(134, 1), QStringLiteral("1"));
    EXPECT_EQ(line.mid(147), QStringLiteral("4,50    "));

    // Rounding to two decimals makes this "100000,00", 9 characters in a column of 8. The price is
    // the last field, so the line grows to 156 instead of losing a digit. A null VAT id leaves its
    // column blank.
    row.Price = 99999.999;
    row.VatId = QVariant();
    const QString longer = ZuvItemLine(row);
    EXPECT_EQ(longer.size(), 156);
    EXPECT_EQ(longer.mid(147), QStringLiteral("100000,00"));
    EXPECT_EQ(longer.mid(49, 1), QStringLiteral(" "));
}

TEST(ZuvItemFile, ExportRuleAndGridMarking)
{
    struct Case
    {
        TZuvItemRow row;
        bool exported, marked;
    };
    // Marked is not the opposite of exported: the first row is both and the sixth is neither. With
    // unit 1 a code of 14 digits is exported and one of 15 is not, while the first row, with unit
    // 2, passes with a longer code that has letters.
    const Case cases[] = {
        {Row(QStringLiteral("AB-12345678901234"), QStringLiteral("2012345678901"), 2), true, true},
        {Row(QStringLiteral("12345678901234"), QStringLiteral("5201234567890"), 1), true, false},
        {Row(QStringLiteral("123456789012345"), QStringLiteral("5201234567890"), 1), false, true},
        {Row(QStringLiteral("501"), QStringLiteral("52012X"), 1), false, true},
        {Row(QStringLiteral("501"), QStringLiteral("5201234"), 2), false, true},
        {Row(QStringLiteral("501"), QStringLiteral("5201"), 2), false, false},
        {Row(QString(), QStringLiteral("5201"), 1), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.Code.toStdString() + " " + c.row.Barcode.toStdString());
        EXPECT_EQ(ZuvItemExported(c.row), c.exported);
        EXPECT_EQ(ZuvItemMarked(c.row), c.marked);
    }
}

class ZuvItemExportTest : public ZuvTest
{
protected:
    // The rows of the item list for the day, as the window's grid reads them.
    QList<TZuvItemRow> listed(const QDate &day)
    {
        QList<TZuvItemRow> rows;
        // The range runs from the start of the day to ZuvDayEnd, because IP_UPDATETIME holds a
        // time as well as a date.
        const auto query = fb::SelectRows(DataMod->IBTransaction, ZuvItemSelect(),
                                          {{QStringLiteral("IPDATE1"), day.startOfDay()},
                                           {QStringLiteral("IPDATE2"), ZuvDayEnd(day)}});
        while (query->next()) {
            TZuvItemRow row;
            row.Code = query->value(QStringLiteral("IT_CODE")).toString();
            row.Barcode = query->value(QStringLiteral("IT_BARCODE")).toString();
            // Kept as a QVariant, since the query can give no VAT id, as it does for item 505
            // below; a number would turn that into 0.
            row.VatId = query->value(QStringLiteral("VAT_ID"));
            row.Desc = query->value(QStringLiteral("IT_DESC")).toString();
            row.StockUnit = query->value(QStringLiteral("STOCK_UNIT")).toInt();
            row.Price = query->value(QStringLiteral("IP_PRICE")).toDouble();
            rows.append(row);
        }
        return rows;
    }

    // The function holds its own copy of the rows and its position in them, so a temporary list
    // may be passed. It is spent after one pass; each export below gets a new one.
    static std::function<bool(TZuvItemRow &)> reader(const QList<TZuvItemRow> &rows)
    {
        return [rows, n = qsizetype(0)](TZuvItemRow &row) mutable {
            if (n >= rows.size())
                return false;
            row = rows.at(n++);
            return true;
        };
    }
};

TEST_F(ZuvItemExportTest, TodaysPricesInForceOfActiveItems)
{
    // An inactive item, a price row changed yesterday and one replaced by a newer row are not listed.
    addItem(4, QStringLiteral("504"), 1, QStringLiteral("504"));
    exec(QStringLiteral("UPDATE ITEM SET IT_ACTIVE = 'D' WHERE IT_ID = 4"));
    // A VAT row with rate 0: its item is still listed, but with an empty VAT id, the gap in
    // "505/505//1/2.5".
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (5, 'Ζ', 0, 0)"));
    addItem(5, QStringLiteral("505"), 5, QStringLiteral("505"), 0, QStringLiteral("2.5"));
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_UPDATETIME = CURRENT_TIMESTAMP - 1 WHERE IP_ID = 2"));
    // Both price rows of item 3 were updated today, so only the later IP_DATEVALID1 makes row 31,
    // with price 7, take the place of row 3.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1, "
                        "IP_UPDATETIME) VALUES (31, 3, '2000000000017', 'Νέα τιμή', 7, CURRENT_DATE, "
                        "CURRENT_TIMESTAMP)"));
    const QList<TZuvItemRow> rows = listed(QDate::currentDate());
    QStringList seen;
    for (const TZuvItemRow &row : rows)
        seen.append(row.Code + u'/' + row.Barcode + u'/' + row.VatId.toString() + u'/' + QString::number(row.StockUnit)
                    + u'/' + QString::number(row.Price));
    // Sorted because the test does not pin the order of the query's rows.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("501/123/3/1/1"), QStringLiteral("505/505//1/2.5"),
                                 QStringLiteral("777/2000000000017/2/1/7")}));
}

TEST_F(ZuvItemExportTest, FileIsWrittenWholeOrLeftAlone)
{
    const QString file = ZuvItemFileName(settings.ItemPath);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // With no rows at all the file is not touched, unlike the export further down whose only row
    // is left out: that one counts as written and leaves an empty file.
    EXPECT_EQ(ExportItems(reader({}), settings.ItemPath), TZuvExportResult::Nothing);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    kept.close();

    const TZuvItemRow piece = Row(QStringLiteral("501"), QStringLiteral("123"), 1, 4.5);
    const TZuvItemRow weighed = Row(QStringLiteral("X-1"), QStringLiteral("2000000000017"), 2);
    const TZuvItemRow left = Row(QStringLiteral("123456789012345"), QStringLiteral("123"), 1);
    EXPECT_EQ(ExportItems(reader({piece, left, weighed}), settings.ItemPath), TZuvExportResult::Written);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The row left out leaves no blank line, the others keep their order, and the last line also
    // ends with CR LF.
    EXPECT_EQ(written.readAll(), ConvertCodePage(ZuvItemLine(piece) + QStringLiteral("\r\n") + ZuvItemLine(weighed)
                                                     + QStringLiteral("\r\n"),
                                                 CodePageWindowsGreek));
    written.close();

    EXPECT_EQ(ExportItems(reader({left}), settings.ItemPath), TZuvExportResult::Written);
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // A disk that fills inside the line: the partner keeps the earlier file, not a cut one or none.
    EXPECT_EQ(ExportItems(reader({piece}), settings.ItemPath), TZuvExportResult::Written);
    // One line of 155 characters and its line end, 157 bytes in the one-byte Greek code page.
    const qint64 earlier = QFileInfo(file).size();
    {
        // The block ends the hook's life right after this one export.
        const TScopedHook faults(ExportFileFaults(), TExportFileFaults{0, 100, 0, QString()});
        EXPECT_EQ(ExportItems(reader({piece, weighed}), settings.ItemPath), TZuvExportResult::WriteFailed);
    }
    EXPECT_EQ(QFileInfo(file).size(), earlier);

    // A folder below a file cannot be made.
    EXPECT_EQ(ExportItems(reader({piece}), file + QStringLiteral("/sub/")), TZuvExportResult::WriteFailed);
}

} // namespace
