/*
 * Takes lines of a fixed-column document file through their whole course: formatted and encoded,
 * decoded and read back, grouped into documents, then checked against a database. The layout,
 * number, date and plan tests run on plain values; the check tests derive from DocumentsTest and
 * use its station and exec. SampleLine supplies one good line, and the tests built on it change
 * just the fields they are about, so an expected error or skip follows from that change.
 */
#include "documentsfixture.h"

#include <documents/model/DocumentFile.h>

#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <gtest/gtest.h>

namespace {

// The date lies between the lock date of 31 January and the working date of 1 April used further
// down, and the check tests accept its series, customer and barcode. Its numbers have one decimal
// at most, so the three decimals written to the file hold them without loss.
TDocumentFileLine SampleLine()
{
    TDocumentFileLine line;
    line.Date = QDate(2026, 3, 9);
    line.SeriesCode = QStringLiteral("ΤΠ");
    line.Number = QStringLiteral("000042");
    line.AccountCode = QStringLiteral("C001");
    line.DocDiscount = 5;
    line.Barcode = QStringLiteral("B11");
    line.Quantity = 2.5;
    line.Price = 10.2;
    line.LineDiscount = 0;
    line.SuggPrice = 12.4;
    line.SellerCode = QStringLiteral("S1");
    line.LineComment = QStringLiteral("Γραμμή");
    line.DocComment = QStringLiteral("Σχόλιο");
    line.Description = QStringLiteral("Είδος 1");
    return line;
}

TEST(DocumentFileLayout, ALineIsWrittenInItsColumnsAndReadBackFromThem)
{
    const QString text = FormatDocumentFileLine(SampleLine());
    // The size counts characters, since the line is still a QString here. The description starts
    // at column 205 and its text has 7 characters, so 243 means that it too is padded, to 39
    // columns.
    EXPECT_EQ(text.size(), 243);
    // Here first counts from 1, hence the minus 1 in the call of mid. The blanks at the end of
    // content test the padding as well: the date fills columns 1 to 8, and column 9 must be blank
    // before the series starts at 10.
    struct Column
    {
        int first;
        QString content;
    };
    for (const Column &column :
         {Column{1, QStringLiteral("09/03/26 ")}, Column{10, QStringLiteral("ΤΠ     ")},
          Column{17, QStringLiteral("000042 ")}, Column{24, QStringLiteral("C001            ")},
          Column{40, QStringLiteral("5,000        ")}, Column{53, QStringLiteral("B11             ")},
          Column{69, QStringLiteral("2,500      ")}, Column{80, QStringLiteral("10,200       ")},
          Column{93, QStringLiteral("0,000        ")}, Column{106, QStringLiteral("12,400       ")},
          Column{119, QStringLiteral("S1    ")}, Column{125, QStringLiteral("Γραμμή ")},
          Column{165, QStringLiteral("Σχόλιο ")}, Column{205, QStringLiteral("Είδος 1")}})
        EXPECT_EQ(text.mid(column.first - 1, column.content.size()), column.content) << column.first;

    // The record holds text with the padding gone; dates and numbers are parsed by separate calls.
    // Text that is no valid number can therefore still be quoted in an error, as the "-2" message
    // further down shows.
    const TDocumentFileRecord record = ReadDocumentFileLine(text);
    EXPECT_EQ(record.Date, QStringLiteral("09/03/26"));
    EXPECT_EQ(ParseDocumentFileDate(record.Date), QDate(2026, 3, 9));
    EXPECT_EQ(record.SeriesCode, QStringLiteral("ΤΠ"));
    EXPECT_EQ(record.Number, QStringLiteral("000042"));
    EXPECT_EQ(record.AccountCode, QStringLiteral("C001"));
    EXPECT_EQ(record.Barcode, QStringLiteral("B11"));
    EXPECT_DOUBLE_EQ(DocumentFileNumber(record.Quantity), 2.5);
    EXPECT_DOUBLE_EQ(DocumentFileNumber(record.Price), 10.2);
    EXPECT_DOUBLE_EQ(DocumentFileNumber(record.DocDiscount), 5);
    EXPECT_DOUBLE_EQ(DocumentFileNumber(record.SuggPrice), 12.4);
    EXPECT_EQ(record.SellerCode, QStringLiteral("S1"));
    EXPECT_EQ(record.LineComment, QStringLiteral("Γραμμή"));
    EXPECT_EQ(record.DocComment, QStringLiteral("Σχόλιο"));
    EXPECT_EQ(record.Description, QStringLiteral("Είδος 1"));

    // An empty line is encoded as a bare line break, so the bytes end in two breaks: the first
    // closes the text, the second is the empty line itself. Decoding has to return that empty
    // entry and no third one, because an empty line ends a document when the import is planned.
    const QByteArray bytes = EncodeDocumentFile({text, QString()});
    EXPECT_TRUE(bytes.endsWith("\r\n\r\n"));
    // Index 9 is column 10, the first letter of the series, which holds only if each character
    // before it takes one byte. The cast to char matters where char is signed: the stored byte is
    // then negative and would not equal the int 0xD4.
    EXPECT_EQ(bytes.at(9), char(0xD4)) << "Τ in code page 1253";
    EXPECT_EQ(DecodeDocumentFile(bytes), QStringList({text, QString()}));
}

struct NumberCase
{
    const char *text;
    bool valid;
    double value;
};

class DocumentFileNumbers : public testing::TestWithParam<NumberCase>
{
};

TEST_P(DocumentFileNumbers, CommaAndPointReadAlikeSignsAndThousandsAreErrors)
{
    const NumberCase &c = GetParam();
    // Refused text reads as 0, so the value alone cannot tell "-3" from a real 0. Code that needs
    // the difference has to ask IsDocumentFileNumber too.
    EXPECT_EQ(IsDocumentFileNumber(QString::fromUtf8(c.text)), c.valid) << c.text;
    EXPECT_DOUBLE_EQ(DocumentFileNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// A single comma or point is a decimal sign. Two separators make the text invalid, so "1.234,5" is
// not read as 1234.5 but refused.
INSTANTIATE_TEST_SUITE_P(Table, DocumentFileNumbers,
                         testing::Values(NumberCase{"2,5", true, 2.5}, NumberCase{"2.5", true, 2.5},
                                         NumberCase{"12", true, 12}, NumberCase{"-3", false, 0},
                                         NumberCase{"1.234,5", false, 0}, NumberCase{"1,2,3", false, 0},
                                         NumberCase{"x1", false, 0}));

struct DateCase
{
    const char *text;
    QDate date;
};

class DocumentFileDates : public testing::TestWithParam<DateCase>
{
};

TEST_P(DocumentFileDates, TwoDigitYearsAreOfThe2000s)
{
    // A refused date is expected as a null QDate, and two null dates compare equal, so one
    // assertion covers good and bad rows.
    EXPECT_EQ(ParseDocumentFileDate(QString::fromUtf8(GetParam().text)), GetParam().date) << GetParam().text;
}

// The year is 2000 plus the two digits, with no pivot year: 99 gives 2099, not 1999. A day the
// month lacks (31/02), a four-digit year and empty text give a null date.
INSTANTIATE_TEST_SUITE_P(Table, DocumentFileDates,
                         testing::Values(DateCase{"09/03/26", QDate(2026, 3, 9)}, DateCase{"31/12/99", QDate(2099, 12, 31)},
                                         DateCase{"01/01/00", QDate(2000, 1, 1)}, DateCase{"31/02/26", QDate()},
                                         DateCase{"9/3/2026", QDate()}, DateCase{"", QDate()}));

TEST(DocumentFilePlan, AnEmptyLineEndsADocumentAndALineWithoutDateTakesTheLastOne)
{
    TDocumentFileLine first = SampleLine();
    TDocumentFileLine undated = SampleLine();
    undated.Date = QDate();
    TDocumentFileLine locked = SampleLine();
    locked.Date = QDate(2026, 1, 5);
    // The first two lines form one document and the third entry, being empty, closes it. The last
    // empty entry closes the second document and must not open a third.
    const QStringList lines{FormatDocumentFileLine(first), FormatDocumentFileLine(undated), QString(),
                            FormatDocumentFileLine(locked), QString()};
    const QList<TDocumentFileDocument> documents = PlanDocumentFileImport(lines, QDate(2026, 1, 31), QDate(2026, 4, 1));
    ASSERT_EQ(documents.size(), 2);
    ASSERT_EQ(documents.at(0).Lines.size(), 2);
    EXPECT_EQ(documents.at(0).Lines.at(1).Date, QDate(2026, 3, 9));
    EXPECT_EQ(documents.at(0).Lines.at(1).LineNumber, 2);
    EXPECT_TRUE(documents.at(0).Save);
    // A document on the locked side keeps its place in the list but has no lines, so callers have
    // to look at Save before they use Lines. Here 5 January lies before the lock date of 31
    // January.
    EXPECT_TRUE(documents.at(1).Lines.isEmpty());
    EXPECT_FALSE(documents.at(1).Save) << "dated on the lock date's side: skipped";
}

// The check pass against a database with the fixture's series "ΤΠ" (sales) and
// customer C001, and a purchase series "ΑΓ" of unique numbering.
class DocumentFileCheckTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the statements below work on its database, and the
        // update needs its series with DS_ID 10 to exist.
        DocumentsTest::SetUp();
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                            "DS_PRINTMODE, DS_DOCUNIQUE) VALUES (20, 'ΑΓ', 'Αγορά', 22, 0, 'F', 0, 4, 'T')"));
        // With this flag on, the duplicate check applies to the sales series as well; the last
        // test turns it off again.
        exec(QStringLiteral("UPDATE DOCSERIES SET DS_DOCUNIQUE = 'T' WHERE DS_ID = 10"));
        params.DocType = 2;
        // This label becomes part of the message for an unknown account, "C999 - Άγνωστος
        // Πελάτης".
        params.AccountLabel = QStringLiteral("Πελάτης");
        params.LockDate = QDate(2026, 1, 31);
        params.WorkingDate = QDate(2026, 4, 1);
    }

    TDocumentFileCheck check(const QList<TDocumentFileLine> &file)
    {
        QStringList lines;
        for (const TDocumentFileLine &line : file)
            lines << FormatDocumentFileLine(line);
        // The transaction is started only when idle, so that a test can call check more than once.
        fb::Transaction &transaction = station->Transaction;
        if (!transaction.isActive())
            transaction.start();
        return CheckDocumentFile(transaction, lines, params);
    }

    TDocumentFileCheckParams params;
};

TEST_F(DocumentFileCheckTest, AWellFormedFileHasNoErrors)
{
    TDocumentFileLine line = SampleLine();
    // The other check tests keep the code S1 and get no error for it; this one shows that a blank
    // seller is accepted too.
    line.SellerCode.clear();
    const TDocumentFileCheck result = check({line});
    EXPECT_TRUE(result.Errors.isEmpty()) << result.Errors.join(u'|').toStdString();
    EXPECT_FALSE(result.LockNotice);
}

TEST_F(DocumentFileCheckTest, EachFaultOfALineIsListedWithItsLineNumber)
{
    TDocumentFileLine unknown = SampleLine();
    unknown.SeriesCode = QStringLiteral("ΖΖ");
    unknown.Barcode = QStringLiteral("NOPE");
    unknown.Description = QStringLiteral("Άγνωστο");
    TDocumentFileLine foreignKind = SampleLine();
    foreignKind.SeriesCode = QStringLiteral("ΑΓ");
    foreignKind.AccountCode = QStringLiteral("C999");
    const TDocumentFileCheck result = check({unknown, foreignKind});
    // Errors follow the order of the lines and, within a line, barcode, series, account. An
    // unknown series brings two messages, that it does not exist and that the document cannot be
    // imported. The purchase series exists but does not fit DocType 2, so it brings just the
    // second.
    EXPECT_EQ(result.Errors,
              QStringList({QStringLiteral("NOPE Άγνωστο - Άγνωστο barcode, γραμμή: 1"),
                           QStringLiteral("ΖΖ - H σειρά παραστατικού δεν υπάρχει, γραμμή: 1"),
                           QStringLiteral("ΖΖ - Το παραστατικό δεν μπορεί να εισαχθεί, γραμμή: 1"),
                           QStringLiteral("ΑΓ - Το παραστατικό δεν μπορεί να εισαχθεί, γραμμή: 2"),
                           QStringLiteral("C999 - Άγνωστος Πελάτης, γραμμή: 2")}));
}

TEST_F(DocumentFileCheckTest, AMinusQuantityIsAnErrorAndALockedDateOnlyANotice)
{
    TDocumentFileLine line = SampleLine();
    line.Date = QDate(2026, 1, 20);
    QStringList lines{FormatDocumentFileLine(line)};
    // Index 68 is column 69, where the quantity starts. The new text is exactly as long as the
    // part it replaces, so the later columns stay where they are.
    lines[0].replace(68, 10, QStringLiteral("-2        "));
    fb::Transaction &transaction = station->Transaction;
    transaction.start();
    const TDocumentFileCheck result = CheckDocumentFile(transaction, lines, params);
    EXPECT_EQ(result.Errors, QStringList{QStringLiteral("-2 - Λανθασμένη ποσότητα, γραμμή: 1")});
    // The date of 20 January lies before the lock date, yet the list above holds the quantity
    // error alone: a locked date is reported through this flag.
    EXPECT_TRUE(result.LockNotice);
}

TEST_F(DocumentFileCheckTest, TheDuplicateCheckFollowsTheSeriesOfTheLine)
{
    const TDocumentSaveResult saved = saveNew(*station, 10, QDate(2026, 3, 9), {{11, 1, 10}});
    ASSERT_TRUE(saved.Saved) << saved.Message.toStdString();
    TDocumentFileLine line = SampleLine();
    const TDocumentFileCheck unique = check({line});
    // This message names the document number and no line number, unlike the errors of single
    // lines.
    EXPECT_EQ(unique.Errors, QStringList{QStringLiteral(
                                 "To παραστατικό(000042) υπάρχει με κοινά στοιχεία (Συναλλασόμενος / Σειρά / Αρίθμηση)")});
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_DOCUNIQUE = 'F' WHERE DS_ID = 10"));
    // The stored document is still there and the line is the same; just the flag of the series
    // differs, so that flag decides whether a duplicate is an error.
    EXPECT_TRUE(check({line}).Errors.isEmpty());
}

} // namespace
