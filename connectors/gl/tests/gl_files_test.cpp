/*
 * Feeds hand-built article lines and customers to WriteExportFiles and compares the bytes on disk
 * with the records expected for the Kef, Atlantis, Ascii and Epsilon B, C and XML types. The
 * fixtures supply a documents path and a parties path in a temporary folder and read the results
 * back. Failing runs are judged by what the folder holds afterwards: no file at all, or the files
 * of the earlier run unchanged. The closing pair test starts a second process that dies between
 * two renames, then completes the pair through the database that process used.
 */
#include <connectors/gl/EpsilonGLXML.h>
#include <connectors/gl/GlExportFiles.h>

#include <core/data/DataMod.h>
#include <core/data/ExportJournal.h>
#include <core/numbers/EConvertError.h>
#include <core/text/exportfiles.h>
#include <testsupport/childtest.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// Gives a complete line, so a test changes just the field it is about. CRD_FLAG follows the debit:
// amounts 12.5 and 0 give "0", amounts 0 and 12.5 give "1". A negative debit such as -0.125 still
// counts as a debit.
TGlArticleLine line(const QDate &date, double debit, double credit, const QString &comment = QStringLiteral("ΠΕΛΑΤΗΣ"))
{
    TGlArticleLine l;
    l.GTM_TRCODE = QStringLiteral("7");
    l.GTM_GLCODE = QStringLiteral("30-00-0001");
    l.GTM_COMMENT = comment;
    l.GTM_DATE = date;
    // Nine characters: three letters, three digits and three spaces. The expected text rows repeat
    // this padding.
    l.GTM_DOC = QStringLiteral("ΤΔΑ581   ");
    l.GTM_TYPE = QStringLiteral("0");
    l.GTM_KEPYO = QStringLiteral("1");
    l.DEBIT = debit;
    l.CREDIT = credit;
    l.CRD_FLAG = debit != 0 ? QStringLiteral("0") : QStringLiteral("1");
    l.GTM_GGLCODE = QStringLiteral("C1");
    l.NETVAULE = 12.5;
    l.VATVALUE = 0;
    l.id = 42;
    return l;
}

// Reads the value as little-endian on any host, and the address need not be aligned. The offset is
// not checked, so the callers assert the size of the output first.
double doubleAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<double>(bytes.constData() + offset);
}

qint16 int16At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint16>(bytes.constData() + offset);
}

// A customer with its code and name, the other fields empty.
TGlCustomer customer(const QString &code, const QString &name)
{
    TGlCustomer c;
    c.CODE = code;
    c.NAME = name;
    return c;
}

class GlFilesTest : public ::testing::Test
{
protected:
    // Returns the documents file only; a test that needs the other file calls read(parties()). The
    // paths stay the same within a test, so a later call replaces the earlier output.
    QByteArray write(TGlFileType type, const std::vector<TGlArticleLine> &lines,
                     const std::vector<TGlCustomer> &customers = {})
    {
        WriteExportFiles(type, lines, customers, docs(), parties());
        return read(docs());
    }
    static QByteArray read(const QString &path)
    {
        // The marker text keeps a file that was never created apart from one that exists and is
        // empty.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString docs() const { return dir.filePath(QStringLiteral("sub/docs.txt")); }
    QString parties() const { return dir.filePath(QStringLiteral("parties.txt")); }
    // The documents go into a subfolder of their own, so a test can list that folder without
    // meeting the parties file.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub")))); }

    QTemporaryDir dir;
};

TEST_F(GlFilesTest, KefRecordsCarryTheDayNumberAndAmountsRoundedAwayFromZero)
{
    // 0.125 is exact in binary and therefore a true tie: rounding away from zero gives 0.13 and
    // -0.13, where rounding half to even would give 0.12.
    const QByteArray bytes = write(TGlFileType::Kef, {line(QDate(1973, 1, 1), 0.125, 0), line(QDate(1972, 12, 31), -0.125, 0)});
    ASSERT_EQ(bytes.size(), 2 * 74);
    EXPECT_EQ(int16At(bytes, 0), 1);
    // 1 January 1973 is day 1, which makes 31 December 1972 day 0.
    EXPECT_EQ(int16At(bytes, 2), 1);
    EXPECT_EQ(int16At(bytes, 74), 2); // another date, another article
    EXPECT_EQ(int16At(bytes, 74 + 2), 0);
    EXPECT_EQ(int16At(bytes, 30), 7);
    EXPECT_DOUBLE_EQ(doubleAt(bytes, 58), 0.13);
    EXPECT_DOUBLE_EQ(doubleAt(bytes, 74 + 58), -0.13);
    // A QByteArray built from a bare pointer ends at the first zero byte, so this reads the text
    // without the padding after it.
    EXPECT_EQ(QByteArray(bytes.constData() + 14), QByteArray("30-00-0001"));
    // ΠΕΛΑΤΗΣ in the DOS Greek page
    EXPECT_EQ(QByteArray(bytes.constData() + 32), QByteArray("\x8f\x84\x8a\x80\x92\x86\x91"));
}

TEST_F(GlFilesTest, ADescriptionIsCutToItsFieldInEachBinaryAndTextType)
{
    const QString forty(40, QLatin1Char('x'));
    const QByteArray kef = write(TGlFileType::Kef, {line(QDate(2026, 1, 1), 1, 0, forty)});
    // The text starts at offset 32 and the amount at 58, which leaves 26 bytes: 25 characters and
    // the terminating zero.
    EXPECT_EQ(QByteArray(kef.constData() + 32).size(), 25);
    const QByteArray atl = write(TGlFileType::Atlantis, {line(QDate(2026, 1, 1), 1, 0, forty)});
    ASSERT_EQ(atl.size(), 2 * 136);
    // The first 136 bytes are the header, so the line's record starts at 136. Within it the text
    // runs from 48 to the amount at 88: 39 characters and a terminating zero.
    EXPECT_EQ(QByteArray(atl.constData() + 136 + 48).size(), 39);
    EXPECT_DOUBLE_EQ(doubleAt(atl, 136 + 88), 1.0);
}

TEST_F(GlFilesTest, AnEmptyArticleListGivesTheEmptyOutputOfEachType)
{
    const std::vector<TGlCustomer> party{customer(QStringLiteral("C1"), QStringLiteral("ΠΕΛΑΤΗΣ"))};
    // Comparing with an empty array also proves that the file was created, because a missing one
    // would read as "<missing>".
    EXPECT_EQ(write(TGlFileType::Kef, {}), QByteArray());
    const QByteArray atl = write(TGlFileType::Atlantis, {});
    ASSERT_EQ(atl.size(), 136);
    EXPECT_TRUE(atl.startsWith("vv40"));
    // The header is 136 bytes long, and the four of "vv40" leave 132 zeros.
    EXPECT_EQ(atl.count('\0'), 132);
    EXPECT_EQ(write(TGlFileType::Ascii, {}), QByteArray());
    EXPECT_EQ(write(TGlFileType::EpsilonB, {}, party), QByteArray());
    // The parties are written although there are no articles. Type B gives six fields for each
    // party, and type C below gives eleven, with a 0 in the sixth.
    EXPECT_EQ(read(parties()), QByteArray("C1;\xd0\xc5\xcb\xc1\xd4\xc7\xd3;;;;\r\n"));
    EXPECT_EQ(write(TGlFileType::EpsilonC, {}, party), QByteArray());
    EXPECT_EQ(read(parties()), QByteArray("C1;\xd0\xc5\xcb\xc1\xd4\xc7\xd3;;;;0;;;;;\r\n"));
    EXPECT_EQ(write(TGlFileType::EpsilonXml, {}),
              QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-7\"?><DATA><ARTICLES/><CUSTOMERS/><ACCOUNTS/></DATA>"));
}

TEST_F(GlFilesTest, AsciiLinesSeparateArticlesByAnEmptyLine)
{
    // Date, document and party match the first line, while the type and the debit or credit side
    // differ. The line is expected to open article 000002.
    TGlArticleLine payment = line(QDate(2026, 3, 5), 0, 0.125);
    payment.GTM_TYPE = QStringLiteral("2");
    const QByteArray text = write(TGlFileType::Ascii, {line(QDate(2026, 3, 5), 0.125, 0), payment});
    const QList<QByteArray> rows = text.split('\n');
    // Four pieces: the first line, the empty separator, the second line and the empty rest after
    // the last line break. Splitting at the line feed leaves the carriage return at the end of
    // each row.
    ASSERT_EQ(rows.size(), 4);
    // The literal is broken before 581 because a hex escape takes in every hex digit that follows
    // it. The seven-letter name and the 32 spaces fill 39 characters.
    EXPECT_EQ(rows[0], QByteArray("000001 007 \xd4\xc4\xc1" "581     05/03/2026 \xd0\xc5\xcb\xc1\xd4\xc7\xd3") +
                           QByteArray(32, ' ') + QByteArray(" 30-00-0001") + QByteArray(16, ' ') +
                           QByteArray("        0,13         0,00\r"));
    EXPECT_EQ(rows[1], QByteArray("\r"));
    EXPECT_TRUE(rows[2].startsWith("000002 007 "));
}

TEST_F(GlFilesTest, EpsilonTextLinesKeepFifteenFieldsWhenANameHoldsASeparator)
{
    TGlArticleLine l = line(QDate(2026, 3, 5), 12.5, 0, QStringLiteral("A;B"));
    const QByteArray c = write(TGlFileType::EpsilonC, {l});
    // The semicolon in the name becomes a comma; left as it is, it would shift the later fields by
    // one.
    EXPECT_EQ(c, QByteArray("42;7;1;0;C1;05/03/2026;A,B;\xd4\xc4\xc1" "581   ;12,5;0;30-00-0001;0;12,5;\xd4\xc4\xc1"
                            "581   ;A,B\r\n"));
    // Carriage return and line feed each turn into a space, so "P\r\n1" comes out as "P  1" and
    // the record stays on one row.
    l.ACC_CODE = QStringLiteral("P\r\n1");
    TGlArticleLine noAccount = l;
    noAccount.GTM_GLCODE.clear();
    const QByteArray b = write(TGlFileType::EpsilonB, {l, noAccount, l});
    const QList<QByteArray> rows = b.split('\n');
    ASSERT_EQ(rows.size(), 3); // the line without an account is skipped
    EXPECT_EQ(rows[0].split(';').size(), 15);
    EXPECT_TRUE(rows[0].startsWith("42;7;0;0;P  1; 05/03/2026 ;A,B;"));
}

// With one shared path the second file would replace the first, so the call has to throw before it
// creates anything.
TEST_F(GlFilesTest, OnePathForBothEpsilonFilesIsRefusedBeforeAnythingIsWritten)
{
    for (TGlFileType type : {TGlFileType::EpsilonB, TGlFileType::EpsilonC}) {
        EXPECT_THROW(WriteExportFiles(type, {line(QDate(2026, 1, 1), 1, 0)}, {}, docs(), docs()), TGlFileError);
        EXPECT_FALSE(QFile::exists(docs()));
    }
}

class GlFilesOfEachTypeTest : public GlFilesTest, public ::testing::WithParamInterface<TGlFileType>
{
protected:
    // Lists whatever ordinary files lie in both folders instead of asking for known names, so a
    // temporary file left behind would show up too.
    QStringList filesOnDisk() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files))
            names << QStringLiteral("sub/") + name;
        return names;
    }
};

TEST_P(GlFilesOfEachTypeTest, ATransactionCodeThatIsNotAnIntegerLeavesNoFileOfTheRun)
{
    const TGlFileType type = GetParam();
    TGlArticleLine bad = line(QDate(2026, 1, 2), 1, 0);
    bad.GTM_TRCODE = QStringLiteral("7a");
    // The bad code stands in the third line, after two lines that convert without error, so the
    // failure comes with part of the input already accepted.
    const std::vector<TGlArticleLine> failing{line(QDate(2026, 1, 1), 1, 0), line(QDate(2026, 1, 1), 0, 1), bad};
    const std::vector<TGlCustomer> party{customer(QStringLiteral("C1"), QStringLiteral("ΠΕΛΑΤΗΣ"))};

    EXPECT_THROW(WriteExportFiles(type, failing, party, docs(), parties()), EConvertError);
    EXPECT_EQ(filesOnDisk(), QStringList());

    // The files of an earlier complete run stay as they were.
    WriteExportFiles(type, {line(QDate(2026, 1, 1), 1, 0)}, party, docs(), parties());
    const QStringList earlier = filesOnDisk();
    const QByteArray documents = read(docs());
    const QByteArray partiesFile = read(parties());
    EXPECT_THROW(WriteExportFiles(type, failing, party, docs(), parties()), EConvertError);
    EXPECT_EQ(filesOnDisk(), earlier);
    EXPECT_EQ(read(docs()), documents);
    // For a type that writes no parties file, both reads give "<missing>" and the comparison still
    // holds.
    EXPECT_EQ(read(parties()), partiesFile);
}

INSTANTIATE_TEST_SUITE_P(FileTypes, GlFilesOfEachTypeTest,
                         ::testing::Values(TGlFileType::Kef, TGlFileType::Atlantis, TGlFileType::Ascii,
                                           TGlFileType::EpsilonB, TGlFileType::EpsilonC, TGlFileType::EpsilonXml));

TEST_F(GlFilesTest, AnUnwritablePartiesFileLeavesNoDocumentsFile)
{
    for (TGlFileType type : {TGlFileType::EpsilonB, TGlFileType::EpsilonC}) {
        SCOPED_TRACE(int(type));
        // The folder "none" does not exist, so the parties file cannot be created, and the
        // documents must not appear without it.
        EXPECT_THROW(WriteExportFiles(type, {line(QDate(2026, 1, 1), 1, 0)}, {}, docs(),
                                      dir.filePath(QStringLiteral("none/parties.csv"))),
                     TGlFileError);
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList());
    }
}

TEST_F(GlFilesTest, AnUnwritableDocumentsPathRaisesTheFileError)
{
    EXPECT_THROW(WriteExportFiles(TGlFileType::Kef, {}, {}, dir.filePath(QStringLiteral("none/x/y")), parties()),
                 TGlFileError);
}

TEST_F(GlFilesTest, TheXmlFileIsWellFormedAndADetailWithoutGroupFieldsHasFiveChildren)
{
    const std::vector<TGlCustomer> party{customer(QStringLiteral("C1"), QStringLiteral("Α&Β <ΕΠΕ>"))};
    const QByteArray xml = write(TGlFileType::EpsilonXml, {line(QDate(2026, 3, 5), 12.5, 0), line(QDate(2026, 3, 5), 0, 12.5)}, party);
    EXPECT_TRUE(xml.contains("<ARTICLE DGRS=\"\"><MTYPE>7</MTYPE><ISKEPYO>0</ISKEPYO><CUSTID>C1</CUSTID>"));
    EXPECT_TRUE(xml.contains("<DETAIL><LCODE>30-00-0001</LCODE><CRDB>0</CRDB><AMOUNT>12,5</AMOUNT><INVOICE>"));
    EXPECT_TRUE(xml.contains("<NAME>\xc1&amp;\xc2 &lt;\xc5\xd0\xc5&gt;</NAME>"));
    // Debit and credit of the same date, document and type form one article with two details.
    EXPECT_EQ(xml.count("<ARTICLE "), 1);
    EXPECT_EQ(xml.count("<DETAIL>"), 2);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The byte checks above have already run, so a machine without the tool loses only the check
    // by an outside parser.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), docs()});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    QProcess count;
    // DETAIL[1] selects the first detail under each parent. With a single article that is one
    // element, so the count is its number of children.
    count.start(xmllint, {QStringLiteral("--xpath"), QStringLiteral("count(//DETAIL[1]/*)"), docs()});
    ASSERT_TRUE(count.waitForFinished(30000));
    EXPECT_EQ(count.readAllStandardOutput().trimmed(), QByteArray("5"));
}

TEST(EpsilonXmlTest, AccountsCarryTheirDgrsAndASecondCallRepeatsTheSections)
{
    TTypeC_EpsilonXML xml;
    TAccount account;
    account.LCODE = QStringLiteral("70");
    xml.Accounts << account;
    TTypeC_Article article;
    article.CIRCUIT = QStringLiteral("1");
    xml.Articles << article;
    const QByteArray first = xml.GetXML();
    EXPECT_TRUE(first.contains("<ACCOUNT DGRS=\"\"><LCODE>70</LCODE></ACCOUNT>"));
    EXPECT_TRUE(first.contains("<ARTICLE CIRCUIT=\"1\" DGRS=\"\"><DETAILS/></ARTICLE>"));
    // The object keeps what it has already produced: the second result holds the sections twice,
    // unlike the first.
    EXPECT_EQ(xml.GetXML().count("<ARTICLES>"), 2);
}

} // namespace

namespace {

// Shared by the killed child and the parent's reference run, so the files of both processes can be
// compared byte for byte.
const std::vector<TGlArticleLine> PairLines{line(QDate(2026, 3, 5), 12.5, 0), line(QDate(2026, 3, 5), 0, 12.5)};
const std::vector<TGlCustomer> PairParties{customer(QStringLiteral("C1"), QStringLiteral("ΠΕΛΑΤΗΣ")),
                                           customer(QStringLiteral("C2"), QStringLiteral("ΑΛΛΟΣ"))};

// Writes the Epsilon C' pair into the folder of the environment over the database
// of the environment and kills itself (SIGKILL) once its first file took its name.
TEST(GlPairKilled, DISABLED_BetweenItsRenames)
{
    const QString folder = qEnvironmentVariable("HESTOVA_KILL_FOLDER");
    ScopedDataMod dataMod(qEnvironmentVariable("HESTOVA_KILL_DATABASE"));
    // SIGKILL cannot be caught, so no destructor or cleanup runs and the disk stays exactly as it
    // was after the first rename.
    const TScopedHook steps(ExportFileStep(), [](const QString &step) {
        if (step.startsWith(QStringLiteral("published ")))
            ::raise(SIGKILL);
    });
    WriteExportFiles(TGlFileType::EpsilonC, PairLines, PairParties, QDir(folder).filePath(QStringLiteral("docs.txt")),
                     QDir(folder).filePath(QStringLiteral("parties.txt")), &DataMod->IBase);
    // Reached only if no step began with "published ". The child then ends normally, and the
    // parent's crash assertion prints this text.
    printf("KILLSTEP-NOT-REACHED\n");
}

class GlPairTest : public DatabaseTest
{
protected:
    QString docs() const { return QDir(db.folder()).filePath(QStringLiteral("docs.txt")); }
    QString parties() const { return QDir(db.folder()).filePath(QStringLiteral("parties.txt")); }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    TScopedHook<TExportFileFaults> faults{ExportFileFaults()};
};

// The documents and parties files of a run take their names together: a disk
// that fills on either leaves both files of the earlier run; a run killed
// between the two renames is completed at the next start, so the documents
// never stay beside another run's parties.
TEST_F(GlPairTest, TheDocumentsAndThePartiesTakeTheirNamesTogether)
{
    // Date, lines and customer differ from the pair data, so an unwanted replacement would change
    // the bytes compared below.
    WriteExportFiles(TGlFileType::EpsilonC, {line(QDate(2026, 1, 1), 1, 0)}, {customer(QStringLiteral("C0"), QStringLiteral("Π"))},
                     docs(), parties());
    const QByteArray earlierDocs = read(docs()), earlierParties = read(parties());
    for (const char *full : {"docs.txt", "parties.txt"}) {
        SCOPED_TRACE(full);
        // The last value names the file that the fault strikes, so each pass breaks the other half
        // of the pair.
        ExportFileFaults() = {0, 20, 0, QString::fromLatin1(full)};
        try {
            WriteExportFiles(TGlFileType::EpsilonC, PairLines, PairParties, docs(), parties());
            ADD_FAILURE() << "a full disk must fail the run";
        } catch (const TGlFileError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("No space left on device")));
        }
        EXPECT_EQ(read(docs()), earlierDocs);
        EXPECT_EQ(read(parties()), earlierParties);
    }
    // The settings still name parties.txt after the loop and would otherwise remain in force for
    // the runs that follow.
    ExportFileFaults() = {};

    QTemporaryDir reference;
    WriteExportFiles(TGlFileType::EpsilonC, PairLines, PairParties, QDir(reference.path()).filePath(QStringLiteral("d")),
                     QDir(reference.path()).filePath(QStringLiteral("p")));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HESTOVA_KILL_FOLDER"), db.folder());
    environment.insert(QStringLiteral("HESTOVA_KILL_DATABASE"), db.path());
    // The DISABLED_ prefix keeps the killed test out of normal runs, so it is started here by its
    // full name.
    ASSERT_TRUE(StartChildTest(child, "GlPairKilled.DISABLED_BetweenItsRenames", environment));
    child.waitForFinished(-1);
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    EXPECT_EQ(read(parties()), read(QDir(reference.path()).filePath(QStringLiteral("p")))) << "the parties go first";
    EXPECT_EQ(read(docs()), earlierDocs);

    // The database is opened only after the child has ended. The call below stands for the next
    // start: it must place the documents and leave the published parties as they are.
    ScopedDataMod dataMod(db.path());
    EXPECT_TRUE(PlacePendingExportFiles(DataMod->IBase).isEmpty());
    EXPECT_EQ(read(docs()), read(QDir(reference.path()).filePath(QStringLiteral("d"))));
    EXPECT_EQ(read(parties()), read(QDir(reference.path()).filePath(QStringLiteral("p"))));
}

} // namespace
