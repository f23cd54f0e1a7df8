/*
 * Imports small text files into the target database and checks the stored rows, the error codes,
 * the commits and the progress calls. A test builds a definition text with a table, a code page
 * and one formula per field. WriteFile puts the lines on disk, and the engine turns them into rows
 * by means of the formulas. The result is read back through SQL, mostly from CARDMODE, which SetUp
 * empties so that counts start at zero. Batch size, dictionary and callbacks are set on the engine
 * before the import starts.
 */
#include "transferfixture.h"

#include <core/text/codepages.h>

#include <QDate>
#include <QFile>

// The transfer-file import into the target database (slot 1 stays empty).
class FileImportTest : public TransferTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the lines below already use the engine and the target
        // database.
        TransferTest::SetUp();
        engine->SetDatabase(1, nullptr);
        // The template's own card categories are no part of these files.
        Exec(target, QStringLiteral("DELETE FROM CARDMODE"));
    }

    // Writes the bytes into a file of the test's folder and returns its path.
    QString WriteFile(const QByteArray &bytes)
    {
        // The path is the same on every call and the file is truncated, so a test has one transfer
        // file at a time and a second import replaces the first one's bytes.
        const QString path = targetDb.folder() + QStringLiteral("/transfer.txt");
        // The file is closed when this object goes out of scope on return, which flushes the bytes
        // before the engine opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // A definition of the table with the code page and the fields' formulas, in
    // the key case the definition window writes.
    static QString Definition(const QString &table, const QString &codePage, const QStringList &fields)
    {
        QStringList lines{QStringLiteral("TABLE=") + table, QStringLiteral("CPID=") + codePage,
            QStringLiteral("Desc=Δοκιμή")};
        // The fields are numbered from 0 in list order: "CM_COLOR=7" as third entry becomes
        // Field[2].Name=CM_COLOR and Field[2].Function=7.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Only the first '=' separates name and formula, so a formula may itself contain one.
            const qsizetype eq = fields[i].indexOf(u'=');
            lines.append(QStringLiteral("Field[%1].Name=%2").arg(i).arg(fields[i].left(eq)));
            lines.append(QStringLiteral("Field[%1].Function=%2").arg(i).arg(fields[i].mid(eq + 1)));
        }
        return lines.join(QStringLiteral("\r\n"));
    }

    // Card categories: the code in columns 1-7 (cut to the field's 5 characters),
    // the description from column 8 and a colour given by the formula.
    static QString CardModes(const QString &colour = QStringLiteral("7"))
    {
        return Definition(QStringLiteral("CARDMODE"), QStringLiteral("0"),
            {QStringLiteral("CM_CODE=TRIM(COPY(\\L,0\\,1,7))"), QStringLiteral("CM_DESC=TRIM(COPY(\\L,0\\,8,40))"),
                QStringLiteral("CM_COLOR=") + colour});
    }

    // An exception becomes a test failure that shows the engine's messages, and the result is then
    // false. A plain false from the engine adds no failure here, so callers wrap the call in
    // EXPECT_TRUE.
    bool ImportOk(const QString &definition, const QByteArray &bytes)
    {
        try {
            return engine->ImportFromFile(definition, WriteFile(bytes));
        } catch (const std::exception &) {
            ADD_FAILURE() << Messages();
            return false;
        }
    }

    // One "code|description|colour" string per row. The rows come sorted by code, so expected
    // lists have to be written in that order.
    QStringList StoredCardModes()
    {
        QStringList rows;
        const auto query = fb::SelectRows(target.IBTransaction,
            QStringLiteral("SELECT CM_CODE, CM_DESC, CM_COLOR FROM CARDMODE ORDER BY CM_CODE"));
        while (query->next())
            rows.append(QStringLiteral("%1|%2|%3").arg(query->asString(0), query->asString(1)).arg(query->asInt64(2)));
        return rows;
    }
};

// The sample has a line of blanks, an empty line and a last line without a line end. The first two
// give no row, the last one does, so five lines store three rows.
TEST_F(FileImportTest, LinesEndedByCrLfOrLfGiveTheSameRows)
{
    const QByteArray lines = ConvertCodePage(QStringLiteral("ΚΑΤ1xxxΧρυσή\n   \nΚΑΤ2xxxΑργυρή\n\nΚΑΤ3xxxΒασική"),
        CodePageWindowsGreek);
    QByteArray crlf = lines;
    // In the Greek Windows code page a character is one byte, so replacing the byte LF touches
    // line ends only.
    crlf.replace("\n", "\r\n");
    const QStringList expected{QStringLiteral("ΚΑΤ1x|Χρυσή|7"), QStringLiteral("ΚΑΤ2x|Αργυρή|7"),
        QStringLiteral("ΚΑΤ3x|Βασική|7")};

    // One call follows per stored row, with the running count, and one more closes the import: 1,
    // 2, 3 and again 3. The skipped lines cause no call.
    QList<int> counts;
    engine->OnProgress = [&counts](int, int count) { counts.append(count); };
    EXPECT_TRUE(ImportOk(CardModes(), lines));
    EXPECT_EQ(StoredCardModes(), expected);
    EXPECT_EQ(engine->RowsCommitted, 3);
    EXPECT_EQ(counts, QList<int>({1, 2, 3, 3}));

    // Without emptying the table the second import would find its codes present and leave the rows
    // alone, and the comparison would pass on the first import's rows.
    Exec(target, QStringLiteral("DELETE FROM CARDMODE"));
    EXPECT_TRUE(ImportOk(CardModes(), crlf));
    EXPECT_EQ(StoredCardModes(), expected);
}

// K1 is matched by its code and keeps its old description and colour, although the line brings
// others; only K2 is inserted.
TEST_F(FileImportTest, AnExistingRowIsNotChanged)
{
    Exec(target, QStringLiteral("INSERT INTO CARDMODE (CM_ID, CM_CODE, CM_DESC, CM_COLOR) VALUES (1, 'K1', 'Παλιά', 1)"));
    // The first number drawn after this restart is 11. K2 getting 11 below also shows that the
    // matched K1 line, which comes first, used up no number.
    Exec(target, QStringLiteral("ALTER SEQUENCE CARDMODE_SEQ RESTART WITH 10"));
    EXPECT_TRUE(ImportOk(CardModes(), ConvertCodePage(QStringLiteral("K1     Νέα\nK2     Δεύτερη\n"), CodePageWindowsGreek)));
    EXPECT_EQ(StoredCardModes(), QStringList({QStringLiteral("K1|Παλιά|1"), QStringLiteral("K2|Δεύτερη|7")}));
    EXPECT_EQ(Count(target, QStringLiteral("SELECT CM_ID FROM CARDMODE WHERE CM_CODE='K2'")), 11);
}

// The definition fills only CM_DESC, so CM_CODE, by which card categories are matched, stays
// without a value. Such lines are passed over without failing the import, which still returns
// true.
TEST_F(FileImportTest, ALineWithoutItsMatchKeyIsSkipped)
{
    const QString definition = Definition(QStringLiteral("CARDMODE"), QStringLiteral("0"),
        {QStringLiteral("CM_DESC=COPY(\\L,0\\,1,10)")});
    EXPECT_TRUE(ImportOk(definition, QByteArray("one\ntwo\n")));
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM CARDMODE")), 0);
}

// One formula for the integer field CM_COLOR with the value and the message it must lead to.
struct ConversionCase
{
    const char *name;
    // Goes into the definition as it stands, so a text value needs its own single quotes inside
    // the C++ string.
    const char *colourFormula;
    // A value that is no integer is expected as 0: the row is stored all the same.
    int storedColour;
    const char *message; // the message sent, empty for none
};

class FileImportConversion : public FileImportTest, public ::testing::WithParamInterface<ConversionCase>
{
};

// Fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3, not -4. Text is converted
// after its outer blanks are dropped, so ' 12 ' gives 12, while '12a' is not read up to the letter
// but gives 0 and a message.
TEST_P(FileImportConversion, AnIntegerFieldTakesTheFormulasValue)
{
    const ConversionCase &c = GetParam();
    EXPECT_TRUE(ImportOk(CardModes(QString::fromUtf8(c.colourFormula)), QByteArray("K1     One")));
    // Count returns the number the query selects, here the colour itself and not a number of rows.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT CM_COLOR FROM CARDMODE WHERE CM_CODE='K1'")), c.storedColour)
        << c.name;
    if (*c.message)
        EXPECT_EQ(messages, QStringList({QString::fromUtf8(c.message)})) << c.name;
    else
        EXPECT_TRUE(messages.isEmpty()) << Messages();
}

INSTANTIATE_TEST_SUITE_P(Cases, FileImportConversion,
    ::testing::Values(ConversionCase{"positive", "3.9", 3, ""}, ConversionCase{"negative", "-3.9", -3, ""},
        ConversionCase{"text", "' 12 '", 12, ""}, ConversionCase{"no integer", "'12a'", 0, "Σφάλμα (κωδ:013)"}),
    [](const ::testing::TestParamInfo<ConversionCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no integer"
        // becomes "no_integer". The names must also differ from one another within the suite.
        std::string name = info.param.name;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Float and date fields read by fixed columns: 1-4 the barcode, 6-10 the quantity, 12-21 the date.
// The third line has neither a number nor a date in its columns, yet its row is stored with zero
// values.
TEST_F(FileImportTest, FloatsAndDatesAreReadOrGiveZeroWithAMessage)
{
    // A small dictionary of one table with a float and a date field.
    auto dictionary = std::make_unique<T_DataDef>();
    dictionary->AddTable(QStringLiteral("DAILYBARCODE"), QStringLiteral("Ημερήσια αναφορά Barcode"), 1, {}, {});
    const QString table = QStringLiteral("DAILYBARCODE");
    dictionary->AddField(table, QStringLiteral("DB_ID"), {}, 3, 0, 0, 3, QStringLiteral("GEN_ID(DAILYBARCODE_SEQ,1)"), {}, {});
    dictionary->AddField(table, QStringLiteral("DB_BARCODE"), {}, 1, 25, 1, 17, {}, {}, {});
    dictionary->AddField(table, QStringLiteral("DB_QUANT"), {}, 6, 0, 1, 0, {}, {}, {});
    dictionary->AddField(table, QStringLiteral("DB_DATE"), {}, 9, 0, 1, 0, {}, {}, {});
    // The engine takes over this dictionary in place of its own, so the import knows just this one
    // table. It has to happen before the import looks up the definition's table.
    engine->Dictionary = std::move(dictionary);
    const QString definition = Definition(table, QStringLiteral("0"),
        {QStringLiteral("DB_BARCODE=COPY(\\L,0\\,1,4)"), QStringLiteral("DB_QUANT=COPY(\\L,0\\,6,5)"),
            QStringLiteral("DB_DATE=COPY(\\L,0\\,12,10)")});
    // With this direction the expected codes begin with 1 (114, 116), while the imports that leave
    // it alone expect 013 or 018 for a bad value or a refused row.
    engine->Direction = 1;
    // Both decimal comma and decimal point are read, dates are day first, and a two-digit year
    // falls in this century: 2/3/24 is stored as 2024-03-02.
    EXPECT_TRUE(ImportOk(definition, QByteArray("B001 12,50 01/02/2024\nB002 -3.5  2/3/24\nB003 abc   not a date\n")));
    // Both messages come from line B003, the quantity's before the date's, in the order of the
    // fields.
    EXPECT_EQ(messages, QStringList({QStringLiteral("Σφάλμα (κωδ:114)"), QStringLiteral("Σφάλμα (κωδ:116)")}));
    const auto rows = fb::SelectRows(target.IBTransaction,
        QStringLiteral("SELECT DB_BARCODE, DB_QUANT, DB_DATE FROM DAILYBARCODE ORDER BY DB_BARCODE"));
    QStringList stored;
    while (rows->next())
        stored.append(QStringLiteral("%1 %2 %3").arg(rows->asString(0)).arg(rows->asDouble(1)).arg(rows->asDate(2).toString(Qt::ISODate)));
    // 1899-12-30 is day zero of the date count, the date counterpart of the quantity 0 in the same
    // row.
    EXPECT_EQ(stored,
        QStringList({QStringLiteral("B001 12.5 2024-02-01"), QStringLiteral("B002 -3.5 2024-03-02"),
            QStringLiteral("B003 0 1899-12-30")}));
}

// 2500 rows at 1000 a batch are committed after 1000, after 2000 and once more for the remaining
// 500. Here the first progress argument is a percentage of the file, the second the number of
// rows.
TEST_F(FileImportTest, ManyLinesAreCommittedInBatchesWithTheShareOfTheFileAsProgress)
{
    QByteArray bytes;
    // The padded number gives each line the same 31 bytes, so the share of bytes read grows evenly
    // with the lines. The Greek text is UTF-8 but lies behind column 5, where the formula does not
    // reach.
    for (int i = 1; i <= 2500; ++i)
        bytes += QStringLiteral("K%1  Κατηγορία %1\n").arg(i, 4, 10, QChar(u'0')).toUtf8();
    QList<int> values;
    QList<int> counts;
    engine->OnProgress = [&](int value, int count) {
        values.append(value);
        counts.append(count);
    };
    EXPECT_TRUE(ImportOk(Definition(QStringLiteral("CARDMODE"), QStringLiteral("0"),
                             {QStringLiteral("CM_CODE=COPY(\\L,0\\,1,5)")}),
        bytes));
    EXPECT_EQ(commits.size(), 3);
    EXPECT_EQ(engine->RowsCommitted, 2500);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM CARDMODE")), 2500);
    EXPECT_EQ(counts.last(), 2500);
    EXPECT_EQ(values.first(), 0);
    // Index 1249 is the 1250th call: 1250 lines are 38750 of 77500 bytes, exactly half, with the
    // current line included.
    EXPECT_EQ(values[1249], 50);
    EXPECT_EQ(values.last(), 100);
    EXPECT_TRUE(std::is_sorted(values.cbegin(), values.cend()));
}

// Definition codes 1, 2 and 3 are tried in turn; 2 and 3 lead to the same code page. A wrong
// conversion would show as different Greek letters in the description.
TEST_F(FileImportTest, DosCodePagesAreConvertedBeforeTheFormulas)
{
    const QString text = QStringLiteral("K1     Άλφα Ωμέγα");
    for (const auto &[cpid, codePage] : {std::pair{1, CodePageDosGreek}, std::pair{2, CodePageDosGreek2Alt},
             std::pair{3, CodePageDosGreek2Alt}}) {
        // The code K1 returns in each pass and an existing row is not changed, so a leftover row
        // would keep the text of the pass before.
        Exec(target, QStringLiteral("DELETE FROM CARDMODE"));
        const QString definition = Definition(QStringLiteral("CARDMODE"), QString::number(cpid),
            {QStringLiteral("CM_CODE=COPY(\\L,0\\,1,7)"), QStringLiteral("CM_DESC=TRIM(COPY(\\L,0\\,8,40))")});
        EXPECT_TRUE(ImportOk(definition, ConvertCodePage(text, codePage)));
        EXPECT_EQ(Value(target, QStringLiteral("SELECT CM_DESC FROM CARDMODE")).toString(), QStringLiteral("Άλφα Ωμέγα"))
            << cpid;
    }
}

// A definition the engine must refuse, with the messages expected at the end of its list.
struct BadDefinitionCase
{
    const char *name;
    const char *table;
    const char *codePage;
    // Compared with the end of the message list only, so messages ahead of these do not fail the
    // test.
    QStringList lastMessages;
};

class FileImportBadDefinition : public FileImportTest, public ::testing::WithParamInterface<BadDefinitionCase>
{
};

// The refusal is an exception, not a false result. An unknown table gives 06 and then 07, an
// unreadable code page number gives 07.
TEST_P(FileImportBadDefinition, IsRefusedWithAMessageAndWritesNothing)
{
    const BadDefinitionCase &c = GetParam();
    const QString definition = Definition(QString::fromUtf8(c.table), QString::fromUtf8(c.codePage),
        {QStringLiteral("CM_CODE=COPY(\\L,0\\,1,5)")});
    EXPECT_THROW(engine->ImportFromFile(definition, WriteFile("K1\n")), ETransferError);
    // Stops the test when there are too few messages, because the start position in the next line
    // would be negative.
    ASSERT_GE(messages.size(), c.lastMessages.size());
    EXPECT_EQ(messages.mid(messages.size() - c.lastMessages.size()), c.lastMessages) << Messages();
    // Zero proves that nothing was written only because SetUp has emptied the table.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM CARDMODE")), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileImportBadDefinition,
    ::testing::Values(BadDefinitionCase{"no such table", "NOSUCH", "0",
                          {QStringLiteral("Σφάλμα (κωδ:06)"), QStringLiteral("Σφάλμα (κωδ:07)")}},
        BadDefinitionCase{"code page not a number", "CARDMODE", "1253a", {QStringLiteral("Σφάλμα (κωδ:07)")}}),
    [](const ::testing::TestParamInfo<BadDefinitionCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(FileImportTest, AFailingLineStopsTheImportAfterTheLastBatch)
{
    // The third line's new key is taken: its insert fails in the second batch.
    Exec(target, QStringLiteral("INSERT INTO CARDMODE (CM_ID, CM_CODE) VALUES (3, 'ZZ')"));
    // The next numbers are 1, 2 and 3, so K1 and K2 get free ids and K3 meets the row ZZ.
    Exec(target, QStringLiteral("ALTER SEQUENCE CARDMODE_SEQ RESTART WITH 0"));
    const QByteArray bytes = "K1     Πρώτη\nK2     Δεύτερη\nK3     Τρίτη\nK4     Τέταρτη\n";
    // Two rows a batch put K1 and K2 into a commit of their own before K3 fails.
    engine->SetCommitEvery(2);
    const QString definition = Definition(QStringLiteral("CARDMODE"), QStringLiteral("0"),
        {QStringLiteral("CM_CODE=COPY(\\L,0\\,1,5)"), QStringLiteral("CM_DESC=COPY(\\L,0\\,8,80)")});
    EXPECT_THROW(engine->ImportFromFile(definition, WriteFile(ConvertCodePage(QString::fromUtf8(bytes),
                                                        CodePageWindowsGreek))),
        ETransferError);
    // One message for the failed row and three for the end of the import; whatever stands between
    // them is left open.
    ASSERT_GE(messages.size(), 4) << Messages();
    EXPECT_EQ(messages.first(), QStringLiteral("Σφάλμα (κωδ:018)"));
    EXPECT_EQ(messages.mid(messages.size() - 3),
        QStringList({QStringLiteral("Σφάλμα (κωδ:05)"), QStringLiteral("Σφάλμα (κωδ:06)"), QStringLiteral("Σφάλμα (κωδ:07)")}));
    EXPECT_EQ(engine->RowsCommitted, 2);
    // The three rows are ZZ, K1 and K2. K4 is not stored although nothing is wrong with it,
    // because the import has ended.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM CARDMODE")), 3);
}

// Here the rows go in without trouble and the commit itself is refused. The list therefore starts
// with 04 and has no 018, the code for a row that fails.
TEST_F(FileImportTest, AFailedCommitStopsTheImportAtTheLastBatch)
{
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_COMMIT 'commit refused'"));
    // The trigger sees 2 rows at the first commit and lets it pass, and 4 at the second, which it
    // refuses. K3 and K4 are lost with that batch and K5 is not stored either.
    Exec(target, QStringLiteral("CREATE TRIGGER TEST_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                                "IF ((SELECT COUNT(*) FROM CARDMODE) > 3) THEN EXCEPTION E_TEST_COMMIT; END"));
    engine->SetCommitEvery(2);
    EXPECT_THROW(engine->ImportFromFile(CardModes(), WriteFile("K1     a\nK2     b\nK3     c\nK4     d\nK5     e\n")),
        ETransferError);
    EXPECT_EQ(messages,
        QStringList({QStringLiteral("Σφάλμα (κωδ:04)"), QStringLiteral("Σφάλμα (κωδ:05)"), QStringLiteral("Σφάλμα (κωδ:06)"),
            QStringLiteral("Σφάλμα (κωδ:07)")}))
        << Messages();
    EXPECT_EQ(engine->RowsCommitted, 2);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM CARDMODE")), 2);
}

// An answer of the row error handler and the rows that must be stored after it.
struct FileRowErrorCase
{
    const char *name;
    TRowErrorAction action;
    QStringList stored;
};

// Adds the parameter to the fixture, so both answers run against the same file and trigger.
class FileRowErrors : public FileImportTest, public ::testing::WithParamInterface<FileRowErrorCase>
{
};

// A line the target refuses goes to the handler with its number (blank lines counted),
// its text and its messages; skipped, the other lines are imported; stopped, the import
// ends with nothing stored since the last commit.
TEST_P(FileRowErrors, ARefusedLineGoesToTheHandlerThatSkipsOrStops)
{
    const FileRowErrorCase &c = GetParam();
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'line refused'"));
    // Only the code BAD is refused, and by the database, so the line passes the formulas and fails
    // at its insert.
    Exec(target,
        QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR CARDMODE BEFORE INSERT AS BEGIN "
                       "IF (NEW.CM_CODE = 'BAD') THEN EXCEPTION E_TEST_REFUSED; END"));
    QList<TRowError> failures;
    // The error is copied into a list outside the handler and can be examined after the import has
    // ended.
    engine->OnRowError = [&](const TRowError &error) {
        failures.append(error);
        return c.action;
    };

    // Stays false when the import throws, so the check below holds for Stop whether it ends by
    // exception or by a false result.
    bool finished = false;
    try {
        finished
            = engine->ImportFromFile(CardModes(), WriteFile("KAT1   Gold\n\nBAD    Lead\nKAT3   Silver\n"));
    } catch (const ETransferError &) {
    }

    ASSERT_EQ(failures.size(), 1) << Messages();
    EXPECT_EQ(failures[0].TableKey, QStringLiteral("CARDMODE"));
    EXPECT_EQ(failures[0].RowNumber, 3);
    EXPECT_EQ(failures[0].Row, QStringLiteral("BAD    Lead"));
    EXPECT_EQ(failures[0].Messages.value(0), QStringLiteral("Σφάλμα (κωδ:018)"))
        << failures[0].Messages.join(u'\n').toStdString();
    EXPECT_EQ(finished, c.action == TRowErrorAction::Skip);
    EXPECT_EQ(StoredCardModes(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Actions, FileRowErrors,
    ::testing::Values(FileRowErrorCase { "Skip", TRowErrorAction::Skip,
                          { QStringLiteral("KAT1|Gold|7"), QStringLiteral("KAT3|Silver|7") } },
        FileRowErrorCase { "Stop", TRowErrorAction::Stop, {} }),
    [](const ::testing::TestParamInfo<FileRowErrorCase> &info) { return std::string(info.param.name); });
