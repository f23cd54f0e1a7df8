/*
 * Checks the supplier line readers and writer, the price-list import into a dataset, and the
 * storing of offers in a database. The line tests work on plain strings. The import tests fill an
 * in-memory dataset through PriceListLines, run TPriceListImport on it and compare whole rows as
 * text. The offer test runs on the ItemsTest fixture and reads the stored row back with SQL. Today
 * is passed in as a fixed date wherever a line or row test compares with it, so those results do
 * not depend on the day of the run.
 */
#include <partners/ordering/PartnerFileFields.h>
#include <partners/supplierdata/OfferStore.h>
#include <partners/supplierdata/PriceListImport.h>
#include <partners/supplierdata/SupplierLines.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <testsupport/itemsfixture.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SupplierLines, Separators)
{
    // The last two cases are the fallbacks: code 4 with no character given, and an unknown code,
    // which ignores the character it is given.
    for (const auto &[code, other, separator] :
         {std::tuple{0, u""_s, u' '}, {1, u""_s, u'\t'}, {2, u""_s, u';'}, {3, u""_s, u','}, {4, u"|"_s, u'|'},
          {4, u""_s, u' '}, {9, u"|"_s, u' '}})
        EXPECT_EQ(SupplierSeparator(code, other), QChar(separator)) << code;
}

TEST(SupplierLines, PriceListLines)
{
    // The outer blanks are trimmed, and "," and "." are both taken as the decimal mark within one
    // line.
    const auto line = ReadPriceListLine(u"  B;1,20;2.50;0;0  "_s, u';');
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Barcode, u"B"_s);
    EXPECT_DOUBLE_EQ(line->BuyPrice, 1.20);
    EXPECT_DOUBLE_EQ(line->SalePrice, 2.50);
    EXPECT_DOUBLE_EQ(line->DiscP, 0);
    // The quotes keep the blank inside the barcode although a blank is the separator here. The
    // line ends after the selling price, so both discounts are read from empty fields.
    const auto quoted = ReadPriceListLine(u"\"B 1\" 1 2"_s, u' ');
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->Barcode, u"B 1"_s);
    EXPECT_DOUBLE_EQ(quoted->DiscP, 0) << "a discount may be left out";
    EXPECT_DOUBLE_EQ(quoted->DiscV, 0);
    // The limit from both sides: 25 characters are refused and 24 accepted. The third line has an
    // empty first field.
    EXPECT_FALSE(ReadPriceListLine(QString(25, u'1') + u";1;2"_s, u';'));
    EXPECT_TRUE(ReadPriceListLine(QString(24, u'1') + u";1;2"_s, u';'));
    EXPECT_FALSE(ReadPriceListLine(u";1;2"_s, u';'));

    // An amount that cannot be read refuses the line, naming the field, instead of reading 0.
    const std::pair<QString, QString> refused[] = {
        { u"B abc 2"_s, u"2 (τιμή αγοράς)"_s },
        { u"B 1"_s, u"3 (τιμή πώλησης)"_s },
        { u"B 1 1.2.3"_s, u"3 (τιμή πώλησης)"_s },
        { u"B 1 2 -4"_s, u"4 (έκπτωση %)"_s },
        { u"B 1 2 0 1e308"_s, u"5 (έκπτωση αξιακή)"_s },
        { u"B 99999999999999999999 2"_s, u"2 (τιμή αγοράς)"_s },
    };
    // Each text has one bad amount: letters, a missing field, two decimal marks, a minus sign, an
    // exponent, and more than 12 digits before the mark.
    for (const auto &[text, field] : refused) {
        SCOPED_TRACE(text.toStdString());
        try {
            // The failure below is reached only when nothing was thrown, so a line that is wrongly
            // accepted cannot pass unnoticed.
            ReadPriceListLine(text, u' ');
            ADD_FAILURE() << "read";
        } catch (const ERefusedField &error) {
            EXPECT_EQ(error.Field, field);
        }
    }
}

TEST(SupplierLines, PriceListExportCutsTheBarcodeAndWritesThreeDecimals)
{
    // Each amount takes a blank and 8 places: "1,200" has 5 characters, so 4 blanks stand before
    // it, and "10,000" has 3.
    EXPECT_EQ(PriceListExportLine(QString(30, u'7'), 1.2, 2.5, 0, 10),
              QString(25, u'7') + u"    1,200    2,500    0,000   10,000"_s);
    // A short barcode is padded, so the line is 25 + 4 * 9 = 61 characters long here too.
    EXPECT_EQ(PriceListExportLine(u"B"_s, 0, 0, 0, 0).size(), 25 + 4 * 9);
}

TEST(SupplierLines, OfferLines)
{
    const QDate today(2020, 6, 1);
    // Three blanks after the barcode count as one separator, otherwise the date would not be the
    // second field. The dates use "." and "-" to cover both replacements.
    const TOfferLine offer = ReadOfferLine(u"B   01.03.2017 31-03-2017 10 0 spring"_s, today);
    EXPECT_EQ(offer.Barcode, u"B"_s);
    EXPECT_EQ(offer.Date1, QDate(2017, 3, 1));
    EXPECT_EQ(offer.Date2, QDate(2017, 3, 31));
    EXPECT_DOUBLE_EQ(offer.DiscP, 10);
    EXPECT_DOUBLE_EQ(offer.DiscV, 0);
    EXPECT_EQ(offer.Comment, u"spring"_s);
    // 31 February does not exist, so the end date falls back to today. The empty quotes hold the
    // place of the discount value; without them the comment would be read as that discount.
    const TOfferLine unreadable = ReadOfferLine(u"B 01/03/2017 31/02/2017 1,5 \"\" \"two words\""_s, today);
    EXPECT_EQ(unreadable.Date2, today);
    EXPECT_DOUBLE_EQ(unreadable.DiscP, 1.5);
    EXPECT_DOUBLE_EQ(unreadable.DiscV, 0) << "a discount left empty";
    EXPECT_EQ(unreadable.Comment, u"two words"_s);
    // A discount that cannot be read refuses the line rather than storing 0.
    const std::pair<QString, QString> refused[] = {{u"B 01/03/2017 31/03/2017 1,5 x"_s, u"5 (έκπτωση αξιακή)"_s},
                                                   {u"B 01/03/2017 31/03/2017 -10 0"_s, u"4 (έκπτωση %)"_s},
                                                   {u"B 01/03/2017 31/03/2017 1e308 0"_s, u"4 (έκπτωση %)"_s}};
    for (const auto &[text, field] : refused) {
        SCOPED_TRACE(text.toStdString());
        try {
            ReadOfferLine(text, today);
            ADD_FAILURE() << "read";
        } catch (const ERefusedField &error) {
            EXPECT_EQ(error.Field, field);
        }
    }
}

namespace {

// A price list's lines as the window's detail holds them.
class PriceListLines
{
public:
    // Public, as the tests hand the dataset itself to the import.
    TdxMemData Set;

    PriceListLines()
    {
        Set.AddField(u"IT_BARCODE"_s, ftString, 25);
        Set.AddField(u"PLD_BUYPRICE"_s, ftFloat);
        Set.AddField(u"PLD_SALEPRICE"_s, ftFloat);
        Set.AddField(u"PLD_DISCP"_s, ftFloat);
        Set.AddField(u"PLD_DISCV"_s, ftFloat);
        Set.AddField(u"PLD_UPDDATE"_s, ftDate);
        Set.Open();
    }

    void Add(const QString &barcode, double buy, double sale, const QDate &changed)
    {
        Set.Append();
        Set.FieldByName(u"IT_BARCODE"_s).SetAsString(barcode);
        Set.FieldByName(u"PLD_BUYPRICE"_s).SetAsFloat(buy);
        Set.FieldByName(u"PLD_SALEPRICE"_s).SetAsFloat(sale);
        Set.FieldByName(u"PLD_DISCP"_s).SetAsFloat(0);
        Set.FieldByName(u"PLD_DISCV"_s).SetAsFloat(0);
        Set.FieldByName(u"PLD_UPDDATE"_s).SetValue(changed);
        Set.Post();
    }

    // Gives one record as text, numbered from 1, with the amounts in field order and the change
    // date as day and month. A null amount shows as "-", so a test can tell a field left empty
    // from a stored 0. It moves the dataset's current record.
    QString Row(int recNo)
    {
        Set.SetRecNo(recNo);
        const auto text = [this](const QString &name) {
            const TField &field = Set.FieldByName(name);
            return field.IsNull() ? u"-"_s : QString::number(field.AsFloat());
        };
        return Set.FieldByName(u"IT_BARCODE"_s).AsString() + u' ' + text(u"PLD_BUYPRICE"_s) + u' ' + text(u"PLD_SALEPRICE"_s)
            + u' ' + text(u"PLD_DISCP"_s) + u' ' + text(u"PLD_DISCV"_s) + u' '
            + Set.FieldByName(u"PLD_UPDDATE"_s).AsDate().toString(u"dd/MM"_s);
    }
};

} // namespace

TEST(PriceListImport, IntoAnEmptyListEveryLineIsAppendedAndZerosStayEmpty)
{
    // The list starts empty, so the repeated barcode B gives two rows instead of an update. The
    // other two lines have a barcode of 25 characters and an empty one: they are dropped without
    // an error, although their selling price is missing as well.
    PriceListLines lines;
    TPriceListImport import;
    import.Today = QDate(2020, 6, 1);
    import.Import(lines.Set, {u"B;1,20;2.50;0;0"_s, u"B;3;0;5;0"_s, QString(25, u'9') + u";1"_s, u";1"_s}, u';');
    ASSERT_EQ(lines.Set.RecordCount(), 2);
    EXPECT_EQ(lines.Row(1), u"B 1.2 2.5 0 0 01/06"_s);
    // The selling price of 0 is left null, while the discount of 0 is read back as 0.
    EXPECT_EQ(lines.Row(2), u"B 3 - 5 0 01/06"_s);
    EXPECT_TRUE(import.Errors.isEmpty());
}

TEST(PriceListImport, IntoAListWithLinesTheFirstLineOfABarcodeFollowsTheFile)
{
    // The old date tells which rows the import touched: a row that still shows 01/01 was left
    // alone. A is in the list twice, to show which of its rows is matched.
    PriceListLines lines;
    const QDate before(2020, 1, 1);
    lines.Add(u"A"_s, 1, 2, before);
    lines.Add(u"B"_s, 1, 2, before);
    lines.Add(u"A"_s, 7, 7, before);
    TPriceListImport import;
    import.Today = QDate(2020, 6, 1);
    import.Import(lines.Set, {u"A 1 2 0 0"_s, u"B 1 0 0 0"_s, u"N 4 5 0 0"_s, u"N 4 6 0 0"_s}, u' ');
    ASSERT_EQ(lines.Set.RecordCount(), 4);
    EXPECT_EQ(lines.Row(1), u"A 1 2 0 0 01/01"_s); // unchanged
    EXPECT_EQ(lines.Row(2), u"B 1 0 0 0 01/06"_s); // a zero amount is set on an existing line
    EXPECT_EQ(lines.Row(3), u"A 7 7 0 0 01/01"_s); // only the first line of a barcode
    EXPECT_EQ(lines.Row(4), u"N 4 6 0 0 01/06"_s); // the second occurrence updates the line the first added
}

TEST(PriceListImport, ALineThatCannotBeAppendedIsListed)
{
    // SetBarcode is replaced by one that throws a general exception for a single barcode, so the
    // failure comes while the row is being filled and not while the line is read.
    PriceListLines lines;
    TPriceListImport import;
    import.SetBarcode = [](TDataSet &set, const QString &barcode) {
        if (barcode == u"BAD")
            throw std::runtime_error("refused");
        set.FieldByName(u"IT_BARCODE"_s).SetAsString(barcode);
    };
    import.Import(lines.Set, { u"BAD 1 2"_s, u"OK 1 2"_s }, u' ');
    // The list names the line with a general message, the half-filled row is not kept, and the
    // next line is still imported.
    EXPECT_EQ(import.Errors, QStringList { u"BAD 1 2 - Μη αναμενόμενο σφάλμα"_s });
    EXPECT_EQ(lines.Set.RecordCount(), 1);
}

// A line cut short or holding an unreadable amount changes nothing: it is listed by
// file, line and field, and the lines after it are read.
TEST(PriceListImport, ARefusedLineIsListedByNameAndLeavesItsBarcodeAlone)
{
    // B appears twice in the file: first cut short, then whole. The row must take its values from
    // the second line only.
    PriceListLines lines;
    const QDate before(2020, 1, 1);
    lines.Add(u"B"_s, 1, 5, before);
    TPriceListImport import;
    import.Today = QDate(2020, 6, 1);
    import.FileName = u"list.txt"_s;
    import.Import(
        lines.Set, { u"B;1,20"_s, u"A;1;2"_s, u"C;1;-5"_s, u"D;1;99999999999999999999"_s, u"B;2;6"_s }, u';');
    EXPECT_EQ(import.Errors,
        (QStringList {
            u"Αρχείο list.txt, γραμμή 1, πεδίο 3 (τιμή πώλησης): κενό πεδίο. Η γραμμή δεν καταχωρήθηκε."_s,
            u"Αρχείο list.txt, γραμμή 3, πεδίο 3 (τιμή πώλησης): αρνητικός αριθμός «-5». Η γραμμή δεν "
            u"καταχωρήθηκε."_s,
            u"Αρχείο list.txt, γραμμή 4, πεδίο 3 (τιμή πώλησης): αριθμός εκτός ορίων "
            u"«99999999999999999999». Η γραμμή δεν καταχωρήθηκε."_s }));
    ASSERT_EQ(lines.Set.RecordCount(), 2);
    EXPECT_EQ(lines.Row(1), u"B 2 6 0 0 01/06"_s) << "the truncated line did not set a selling price of 0";
    EXPECT_EQ(lines.Row(2), u"A 1 2 0 0 01/06"_s);
}

class OfferStoreTest : public ItemsTest
{
};

// StoreOffer returns true when it adds an offer and false when it finds one with the same
// supplier, barcode and dates and updates it.
TEST_F(OfferStoreTest, TheSameSupplierBarcodeAndDatesUpdateOneOffer)
{
    exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME) VALUES (50, 'S1', 1, 'Προμηθευτής')"_s);
    const TOfferLine line = ReadOfferLine(u"B 01.03.2017 31-03-2017 10 0 spring"_s, QDate::currentDate());
    TOfferRow offer{50, line.Barcode, line.Date1, line.Date2, line.DiscP, line.DiscV, line.Comment};
    EXPECT_TRUE(StoreOffer(DataMod->IBTransaction, offer));
    // Set far back, so that the last check can see the update renew the date; otherwise both calls
    // would leave the same day.
    exec(u"UPDATE DISCOUNT SET DSC_UPDDATE = '2001-01-01'"_s);
    offer.DiscP = 12;
    EXPECT_FALSE(StoreOffer(DataMod->IBTransaction, offer));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM DISCOUNT"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(u"SELECT DSC_DISCP FROM DISCOUNT"_s).toDouble(), 12);
    EXPECT_EQ(value(u"SELECT DSC_COMMENT FROM DISCOUNT"_s).toString(), u"spring"_s);
    EXPECT_EQ(value(u"SELECT DSC_DATE1 || ' ' || DSC_DATE2 FROM DISCOUNT"_s).toString(), u"2017-03-01 2017-03-31"_s);
    // Compared with the database's own current date, not with the clock of the test program.
    EXPECT_EQ(value(u"SELECT DSC_UPDDATE FROM DISCOUNT"_s).toDate(), value(u"SELECT CURRENT_DATE FROM DUAL"_s).toDate());
}
