/*
 * Checks TMYFv6: the text of the statement, its amounts, the saved file and the validation against
 * a schema on disk or on the web. FillMyfSample builds one statement through the Add calls, and
 * the tests look at it through XmlText, SaveToFile or Validate. The web tests run in a fixture
 * that serves the schema from a local HTTPS stub and points the client to the stub's certificate
 * authority through an environment variable. The locale and that variable are process-wide, so
 * they are set back after use.
 */
#include <testsupport/net/httpsstub.h>

#include <tax/mydata/MyfStatement.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString MyfTestSchema()
{
    return QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/myf/packages.xsd");
}

// The schema as bytes, for the stub to serve; empty if the file cannot be read.
QByteArray MyfSchemaBytes()
{
    QFile file(MyfTestSchema());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A statement with one row in every section, as the window exports it.
void FillMyfSample(TMYFv6 &statement)
{
    // The Add calls take no parent, so their order decides the structure: first the package, then
    // a group, then the rows of that group. The null branch still gives an attribute, branch="".
    statement.AddPackage(QStringLiteral("094000000"), QStringLiteral("3"), QStringLiteral("2026"), QString());
    statement.AddGroupedRevenues(QStringLiteral("replace"));
    statement.AddRevenue(QStringLiteral("800000001"), MyfAmountText(1234.5), MyfAmountText(296.28),
                         QStringLiteral("2"), QStringLiteral("normal"), QStringLiteral("2026-03-10"));
    statement.AddGroupedCashRegisters(QStringLiteral("replace"));
    // The null register number comes out as the empty element <cashreg_id/>; it is not left out.
    statement.AddCashRegister(QString(), MyfAmountText(10), MyfAmountText(2.4), QStringLiteral("2026-03-11"));
    statement.AddGroupedExpenses(QStringLiteral("replace"));
    // A credit row carries negative amounts and a negative count of invoices, and the signs must
    // reach the text unchanged.
    statement.AddExpense(QStringLiteral("800000002"), MyfAmountText(-50), MyfAmountText(-12),
                         QStringLiteral("-1"), QStringLiteral("credit"), QStringLiteral("1"),
                         QStringLiteral("2026-03-12"));
    // Other expenses have no group: each call adds an element of its own directly under the
    // package.
    statement.AddOtherExpenses(MyfAmountText(7), MyfAmountText(1.68), QStringLiteral("2026-03-13"));
    statement.AddOtherExpenses(MyfAmountText(8), MyfAmountText(1.92), QStringLiteral("2026-03-14"));
}

} // namespace

TEST(MyfStatement, ElementsComeInTheStatementsOrderWithTextsAsGiven)
{
    TMYFv6 statement;
    FillMyfSample(statement);
    // XmlText gives the bare document without an XML declaration, which SaveToFile puts in front.
    // The whole text is compared, so order and empty values are pinned as well.
    EXPECT_EQ(statement.XmlText(),
              QStringLiteral(
                  "<packages><package actor_afm=\"094000000\" month=\"3\" year=\"2026\" branch=\"\">"
                  "<groupedRevenues action=\"replace\"><revenue><afm>800000001</afm><amount>1234.50</amount>"
                  "<tax>296.28</tax><invoices>2</invoices><note>normal</note><date>2026-03-10</date></revenue>"
                  "</groupedRevenues>"
                  "<groupedCashRegisters action=\"replace\"><cashregister><cashreg_id/><amount>10.00</amount>"
                  "<tax>2.40</tax><date>2026-03-11</date></cashregister></groupedCashRegisters>"
                  "<groupedExpenses action=\"replace\"><expense><afm>800000002</afm><amount>-50.00</amount>"
                  "<tax>-12.00</tax><invoices>-1</invoices><note>credit</note><nonObl>1</nonObl>"
                  "<date>2026-03-12</date></expense></groupedExpenses>"
                  "<otherExpenses><amount>7.00</amount><tax>1.68</tax><date>2026-03-13</date></otherExpenses>"
                  "<otherExpenses><amount>8.00</amount><tax>1.92</tax><date>2026-03-14</date></otherExpenses>"
                  "</package></packages>"));
}

TEST(MyfStatement, AmountsAreWrittenWithAPointWhateverTheLocale)
{
    // A default-constructed QLocale copies the current default, so it has to be taken before the
    // change to be of use in restoring it. The Greek locale writes a decimal comma and would give
    // "1234,50" if the amounts followed it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    EXPECT_EQ(MyfAmountText(1234.5), QLatin1String("1234.50"));
    // 0.125 is exact in binary, so this is a true tie: it goes away from zero to 0.13, and
    // likewise to -0.13 below. Rounding half to even would give 0.12.
    EXPECT_EQ(MyfAmountText(0.125), QLatin1String("0.13"));
    EXPECT_EQ(MyfAmountText(-0.125), QLatin1String("-0.13"));
    EXPECT_EQ(MyfAmountText(0), QLatin1String("0.00"));
    QLocale::setDefault(before);
}

TEST(MyfStatement, ValidatesAgainstALocalSchemaFileAndNamesTheFault)
{
    TMYFv6 statement;
    FillMyfSample(statement);
    statement.XsdFile = MyfTestSchema();
    EXPECT_EQ(statement.Validate(), QString());

    TMYFv6 comma;
    comma.AddPackage(QString(), QString(), QString(), QString());
    // AddOtherExpenses takes the amount as a text and keeps it as given. The comma therefore
    // reaches the schema check, whose message has to quote the faulty value.
    comma.AddOtherExpenses(QStringLiteral("1234,50"), QStringLiteral("0.00"), QStringLiteral("2026-03-13"));
    comma.XsdFile = MyfTestSchema();
    EXPECT_TRUE(comma.Validate().contains(QLatin1String("1234,50"))) << comma.Validate().toStdString();
}

TEST(MyfStatement, AMissingLocationOrFileIsNotFoundButAWebAddressIsNotLookedForOnDisk)
{
    struct Case
    {
        QString location;
        bool web;
    };
    for (const Case &c : {Case{QString(), false}, Case{QStringLiteral("/no/such/packages.xsd"), false},
                          Case{QStringLiteral("www.example.invalid/packages.xsd"), true}}) {
        EXPECT_EQ(TMYFv6::IsWebAddress(c.location), c.web) << c.location.toStdString();
        // Validating the web case would start a download, so only its classification is checked.
        if (c.web)
            continue;
        TMYFv6 statement;
        statement.XsdFile = c.location;
        EXPECT_EQ(statement.Validate(), QLatin1String("XSD File not found.")) << c.location.toStdString();
    }
}

TEST(MyfStatement, SavesTheDocumentAsUtf8Xml)
{
    QTemporaryDir folder;
    TMYFv6 statement;
    FillMyfSample(statement);
    const QString path = folder.filePath(QStringLiteral("myf.xml"));
    ASSERT_TRUE(statement.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The declaration stands on a line of its own before the root element.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<amount>1234.50</amount>"));
    // The subfolder does not exist, and SaveToFile returns false; it does not create it.
    EXPECT_FALSE(statement.SaveToFile(folder.filePath(QStringLiteral("missing/myf.xml"))));
}

// The schema given by a web address is downloaded through the program's HTTPS client.
class MyfWebSchema : public ::testing::Test
{
protected:
    // The certificates are made once and shared by the tests of the suite, while SetUp gives each
    // test its own stub and so its own list of requests.
    static void SetUpTestSuite() { certificates = std::make_unique<TTestCertificates>(QStringLiteral("MYF CA")); }
    static void TearDownTestSuite() { certificates.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(certificates->IsValid());
        // Set before a test validates, so that the download accepts the certificate of the stub.
        // TearDown removes it, so that later tests do not see it.
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        stub = std::make_unique<THttpsStub>(*certificates);
    }
    void TearDown() override { qunsetenv("HESTOVA_HTTPS_CA_FILE"); }

    static std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
};

std::unique_ptr<TTestCertificates> MyfWebSchema::certificates;

TEST_F(MyfWebSchema, AWebLocationIsFetchedAndValidatedAgainst)
{
    stub->Answer(200, MyfSchemaBytes().toStdString());
    TMYFv6 statement;
    FillMyfSample(statement);
    statement.XsdFile = stub->Url(QStringLiteral("www.myf/packages.xsd"));
    EXPECT_EQ(statement.Validate(), QString());
    const auto requests = stub->Requests();
    // One validation makes one request. The size is asserted, not just expected, because the next
    // lines read the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/www.myf/packages.xsd");

    TMYFv6 wrong;
    wrong.AddPackage(QString(), QString(), QString(), QString());
    wrong.AddOtherExpenses(QStringLiteral("x"), QStringLiteral("0.00"), QStringLiteral("2026-03-13"));
    // The same address serves a statement with a faulty amount, which shows that the downloaded
    // schema is really applied.
    wrong.XsdFile = statement.XsdFile;
    EXPECT_FALSE(wrong.Validate().isEmpty());
}

TEST_F(MyfWebSchema, AFailedDownloadNamesTheAddressAndTheFailure)
{
    stub->Answer(404, "gone");
    TMYFv6 statement;
    FillMyfSample(statement);
    statement.XsdFile = stub->Url(QStringLiteral("www.myf/packages.xsd"));
    const QString missing = statement.Validate();
    // The message has to hold both the address and the HTTP status, as either alone would not tell
    // the user what to correct.
    EXPECT_TRUE(missing.contains(statement.XsdFile)) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QLatin1String("404"))) << missing.toStdString();

    // No server is expected on this local port, so the connection itself fails, with no HTTP
    // status. Only the fixed start of the message is compared, because the reason after the colon
    // comes from the network layer.
    const QString closedPort = QStringLiteral("https://127.0.0.1:1/www.myf/packages.xsd");
    statement.XsdFile = closedPort;
    const QString unreachable = statement.Validate();
    EXPECT_TRUE(unreachable.startsWith(QStringLiteral("The schema %1 could not be downloaded: ").arg(closedPort)))
        << unreachable.toStdString();
}
