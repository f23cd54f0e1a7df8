/*
 * Checks how fixed-width exchange lines turn into records and feature rows. The first two tests
 * pass single lines, built by column with FixedLine, to the static readers of TSmileDBaseDM and
 * need no files. The last test writes whole files in the DOS Greek code page to a temporary
 * directory, imports them twice with one TSmileDBaseDM and compares the ITEMFEATURE rows and the
 * number of OnItem calls after each run.
 */
#include <connectors/files/SmileDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/text/codepages.h>
#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fixedline.h"

#include <gtest/gtest.h>

namespace {

// Opening with WriteOnly truncates, so a second call with the same path replaces the file. The
// QFile closes on return, which puts the lines on disk before the import reads them. A failed
// ASSERT_TRUE leaves only this helper; the calling test goes on.
void WriteDosLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString &line : lines)
        file.write(ConvertCodePage(line, CodePageDosGreek) + "\r\n");
}

} // namespace

TEST(SmileLinesTest, AnItemWithoutParentIsItsOwnParentAndGroupsJoinIntoTheSubfamily)
{
    TRemoteItemRecord record;
    // Both fields are filled beforehand to tell a field the reader resets (RetailPrice, 9 to 0)
    // from one it leaves alone (LinkCode).
    record.RetailPrice = 9;
    record.LinkCode = QStringLiteral("kept");
    TSmileDBaseDM::ReadItemLine(FixedLine({{7, QStringLiteral("100200")},
                                           {19, QStringLiteral("ΓΑΛΑ MAXI")},
                                           {79, QStringLiteral("01")},
                                           {84, QStringLiteral("002")},
                                           {89, QStringLiteral("003")},
                                           {94, QStringLiteral("004")},
                                           {178, QStringLiteral("3")},
                                           {229, QStringLiteral("12,5")},
                                           {267, QStringLiteral("A20240315")}}),
                                record);
    EXPECT_EQ(record.Code, QStringLiteral("100200"));
    EXPECT_EQ(record.ParentCode, QStringLiteral("100200"));
    // The two literals look alike but differ: the line holds MAXI in Latin letters, and the record
    // must hold the Greek capitals of the same shape.
    EXPECT_EQ(record.Description, QStringLiteral("ΓΑΛΑ ΜΑΧΙ"));
    // The four group codes are joined in column order: 01 + 002 + 003 + 004.
    EXPECT_EQ(record.Subfamily, QStringLiteral("01002003004"));
    EXPECT_EQ(record.VatCode, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(record.LotSize, 12.5);
    EXPECT_EQ(record.Active, QStringLiteral("A"));
    // Column 267 holds the one-letter active flag and the date follows directly at 268, so
    // "A20240315" fills two fields.
    EXPECT_EQ(record.InsertDate, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(record.RetailPrice, 0);
    EXPECT_EQ(record.LinkCode, QStringLiteral("kept")) << "fields the file does not carry keep theirs";

    // With a parent at column 206 the fallback to the item's own code must not apply; it would
    // give 100300.
    TSmileDBaseDM::ReadItemLine(FixedLine({{7, QStringLiteral("100300")}, {206, QStringLiteral("100200")}}), record);
    EXPECT_EQ(record.ParentCode, QStringLiteral("100200"));
}

TEST(SmileLinesTest, DocumentDatesSupplierCostsAndBadNumbers)
{
    TRemoteDocumentLineRecord line;
    // A fixed day is passed in as today, so the fallback for invalid dates can be compared
    // exactly.
    const QDate today(2026, 1, 2);
    TSmileDBaseDM::ReadDocumentLine(FixedLine({{1, QStringLiteral("00173")},
                                               {17, QStringLiteral("240315")},
                                               {23, QStringLiteral("241399")},
                                               {44, QStringLiteral("00002500")},
                                               {57, QStringLiteral("x")}}),
                                    line, today);
    // Document dates have two-digit years, and 24 must become 2024, not 1924.
    EXPECT_EQ(line.DocDate.date(), QDate(2024, 3, 15));
    EXPECT_EQ(line.DeliveryDate.date(), today) << "an invalid date is today";
    // The quantity has three implied decimals: 00002500 is 2500 thousandths, so 2.5.
    EXPECT_DOUBLE_EQ(line.Quantity, 2.5);
    EXPECT_DOUBLE_EQ(line.Price, 0) << "not a number";

    TRemoteItemRecord item;
    TSmileDBaseDM::ReadSupplierPriceLine(
        FixedLine({{7, QStringLiteral("1002")}, {14, QStringLiteral("01250")}, {19, QStringLiteral("20240101")},
                   {27, QStringLiteral("3.40")}}),
        item);
    // The net cost has two implied decimals (01250 is 12.50), while the supplier price in the same
    // line carries its own decimal point.
    EXPECT_DOUBLE_EQ(item.NetCost, 12.5);
    EXPECT_DOUBLE_EQ(item.SupplierPrice, 3.4);
    EXPECT_EQ(item.SupplierPriceDate.date(), QDate(2024, 1, 1));
}

// Adds a temporary directory for the exchange files, removed with the fixture, to the database
// fixture.
class SmileImportTest : public DataModTest
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Returns the features as "table:code:description", sorted so that whole lists can be
    // compared. Only codes starting with 9 count, which keeps other rows of the table out of the
    // result.
    QStringList features()
    {
        const auto rows = fb::SelectRows(
            DataMod->IBTransaction,
            QStringLiteral("SELECT IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO BETWEEN 1 AND 4 AND IF_CODE STARTING WITH '9' "
                           "ORDER BY IF_TBNO, IF_CODE"));
        QStringList found;
        while (rows->next())
            found << QStringLiteral("%1:%2:%3").arg(rows->asString(0), rows->asString(1), rows->asString(2));
        return found;
    }
    QTemporaryDir dir;
};

TEST_F(SmileImportTest, TheSameGroupFileTwiceInsertsNothingNewAndUpdatesChangedDescriptions)
{
    const auto group = [](const QString &c1, const QString &c2, const QString &c3, const QString &c4,
                          const QString &desc) {
        return FixedLine({{8, c1}, {13, c2}, {18, c3}, {23, c4}, {33, desc}});
    };
    // The last filled group column picks the table, and table 4 takes the joined code: 91 goes to
    // table 1, 001 to table 2, and 91, 001, 002, 003 to table 4 as 91001002003. The last line
    // fills column 28, beyond those four, and must be left out.
    QStringList lines{group(QStringLiteral("91"), QString(), QString(), QString(), QStringLiteral("ΤΡΟΦΙΜΑ")),
                      group(QStringLiteral("91"), QStringLiteral("001"), QString(), QString(), QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ")),
                      group(QStringLiteral("91"), QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
                            QStringLiteral("ΓΙΑΟΥΡΤΙΑ")),
                      FixedLine({{8, QStringLiteral("92")}, {28, QStringLiteral("005")}, {33, QStringLiteral("SKIP")}})};
    WriteDosLines(path(QStringLiteral("feed.iig")), lines);
    TSmileDBaseDM smile;
    int items = 0;
    smile.OnItem = [&](TRemoteDbaseDM &) { ++items; };
    // The item file does not exist and its extension is in capitals, yet the group file feed.iig
    // beside it must be found and imported.
    smile.ImportItems(path(QStringLiteral("feed.IIM")), 0);
    const QStringList first{QStringLiteral("1:91:ΤΡΟΦΙΜΑ"), QStringLiteral("4:91001002003:ΓΙΑΟΥΡΤΙΑ")};
    EXPECT_EQ(features(), first) << "c2 001 is table 2 with code 001, not starting with 9";
    EXPECT_EQ(smile.FeatureMDS.size(), 3);
    EXPECT_EQ(items, 0) << "no item file";

    // Counts the whole table, so a second 001 in table 2, which features() does not list, would
    // show too.
    const QVariant countBefore = fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE"));
    lines[0] = group(QStringLiteral("91"), QString(), QString(), QString(), QStringLiteral("ΤΡΟΦΙΜΑ ΝΕΑ"));
    WriteDosLines(path(QStringLiteral("feed.iig")), lines);
    WriteDosLines(path(QStringLiteral("feed.iim")), {FixedLine({{7, QStringLiteral("1")}}), QStringLiteral("   "),
                                                      FixedLine({{7, QStringLiteral("2")}})});
    // The same object and counter are used again; the first run left items at 0, so the 2 below
    // comes from this run alone.
    smile.ImportItems(path(QStringLiteral("feed.iim")), 0);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE")), countBefore);
    EXPECT_EQ(features(), (QStringList{QStringLiteral("1:91:ΤΡΟΦΙΜΑ ΝΕΑ"), QStringLiteral("4:91001002003:ΓΙΑΟΥΡΤΙΑ")}));
    EXPECT_EQ(items, 2) << "the blank line is skipped";
}
