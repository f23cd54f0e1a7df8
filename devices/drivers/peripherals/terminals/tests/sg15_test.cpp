/*
 * Covers the SG15 price checker driver from its single functions up to a conversation over TCP.
 * Request parsing, settings, screen lines and answer texts are checked as plain functions. The
 * last fixture stores a terminal row in a test database and activates its holder, which creates
 * the driver and starts its server. A socket then asks for prices as a checker would, and the
 * bytes received are compared with screens built by the helpers here.
 */
#include <devices/drivers/peripherals/terminals/ShuttleSG15DM.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/TerminalDeviceData.h>
#include <devices/terminals/PriceCheckerTerminalDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/settings/RegionalSettings.h>
#include <core/text/environment.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Clear("\x1b%", 2);

// One screen line: escape B with the character set, escape dot with the size, the text in UTF-8
// and the end byte 0x03. The first literal is split because B is a hex digit and would be read as
// part of \x1b.
QByteArray Line(char set, char size, const QString &text)
{
    return QByteArray("\x1b" "B") + set + "\x1b." + size + text.toUtf8() + '\x03';
}

struct RequestCase
{
    const char *request;
    const char *code; // nullptr: refused
};

class PriceRequestTest : public testing::TestWithParam<RequestCase>
{
};

// A refused request gives no value, which differs from an empty code.
TEST_P(PriceRequestTest, TakesTheCodeBetweenPrefixAndCR)
{
    const std::optional<QByteArray> code = ParsePriceRequest(GetParam().request);
    if (!GetParam().code)
        EXPECT_FALSE(code.has_value());
    else
        EXPECT_EQ(code, QByteArray(GetParam().code));
}

// Leading F characters are skipped, one, several or none. The carriage return is required, any
// other letter in front refuses the request, and so does a request with no code left between
// prefix and end.
INSTANTIATE_TEST_SUITE_P(SG15, PriceRequestTest,
                         testing::Values(RequestCase{"F5201234567894\r", "5201234567894"},
                                         RequestCase{"FF123\r", "123"}, RequestCase{"123\r", "123"},
                                         RequestCase{"F123", nullptr}, RequestCase{"X123\r", nullptr},
                                         RequestCase{"F\r", nullptr}, RequestCase{"\r", nullptr},
                                         RequestCase{"", nullptr}));

TEST(SG15Settings, DefaultsRangesAndPort)
{
    // Empty data gives the defaults, while the 13 zero bytes below give no settings at all, so the
    // result has to be checked before use.
    const std::optional<TSG15Settings> defaults = ReadSG15Settings(QByteArray());
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->Port, 9101);
    EXPECT_FALSE(defaults->ExtraLines);
    const std::optional<TSG15Settings> stored = ReadSG15Settings(DefaultPriceCheckerData());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->CharacterSet, defaults->CharacterSet);
    EXPECT_EQ(stored->Size, defaults->Size);
    EXPECT_EQ(stored->Port, 9101);
    EXPECT_FALSE(ReadSG15Settings(QByteArray(13, '\0')).has_value());

    // A value out of range does not refuse the whole record: byte 1, the first line's character
    // set, and byte 5, the second line's size, fall back to 0, and the T in byte 7 is still read
    // as extra lines on.
    QByteArray odd = DefaultPriceCheckerData();
    odd[1] = 2; // no such character set
    odd[5] = 3; // no such size
    odd[7] = 'T';
    const std::optional<TSG15Settings> read = ReadSG15Settings(odd);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->CharacterSet[0], 0);
    EXPECT_EQ(read->Size[1], 0);
    EXPECT_TRUE(read->ExtraLines);
}

TEST(SG15Screen, LinesCarryTheirCharacterSetAndSize)
{
    // The amount is rounded to two decimals and right-aligned in eight characters before the euro
    // sign: 1.5 gives four blanks and 1,50, and 12.345 gives three blanks and 12.35.
    EXPECT_EQ(SG15PriceLine(1.5, u','), u"    1,50 €"_s);
    EXPECT_EQ(SG15PriceLine(12.345, u'.'), u"   12.35 €"_s);
    const TSG15Settings defaults;
    // An empty text still gets its codes and end byte, so a screen has three end bytes whatever it
    // shows; Ask relies on that count.
    EXPECT_EQ(SG15Screen(defaults, {u"Γάλα"_s, u"2"_s, QString()}),
              Clear + Line('0', '0', u"Γάλα"_s) + Line('1', '5', u"2"_s) + Line('0', '7', QString()));
}

struct AnswerCase
{
    const char *name;
    bool found;
    int kind;
    bool extraLines;
    const char *line1;
    const char *line2;
    const char *line3;
};

class SG15AnswerTest : public testing::TestWithParam<AnswerCase>
{
};

// The answer's texts and numbers are the same for each case, so differences between the lines come
// only from found, kind and extraLines.
TEST_P(SG15AnswerTest, ShowsTheAnswerOfItsKind)
{
    const AnswerCase &c = GetParam();
    TPriceAnswer answer;
    answer.Found = c.found;
    answer.AnswerKind = c.kind;
    answer.Description = u"Καφές"_s;
    answer.Price = 2;
    answer.Points = 15;
    answer.CardBalance1 = u"120"_s;
    const std::array<QString, 3> lines = SG15AnswerLines(answer, c.extraLines, u'.');
    EXPECT_EQ(lines[0], QString::fromUtf8(c.line1));
    EXPECT_EQ(lines[1], QString::fromUtf8(c.line2));
    EXPECT_EQ(lines[2], QString::fromUtf8(c.line3));
}

// Kind 1 adds the offer text, kind 2 the item's points, and kind 3 shows the card balance with no
// price. Without the third line an offer still shows its price, but a card has nowhere to put its
// balance and is answered like an unknown code.
INSTANTIATE_TEST_SUITE_P(
    SG15, SG15AnswerTest,
    testing::Values(AnswerCase{"NotFound", false, 0, true, "", "ΑΓΝΩΣΤΟ", ""},
                    AnswerCase{"Price", true, 0, true, "Καφές", "    2.00 €", ""},
                    AnswerCase{"Offer", true, 1, true, "Καφές", "    2.00 €", "* ΠΡΟΣΦΟΡΑ *"},
                    AnswerCase{"OfferWithoutThirdLine", true, 1, false, "Καφές", "    2.00 €", ""},
                    AnswerCase{"Points", true, 2, true, "Καφές", "    2.00 €", "ΠΟΝΤΟΙ: 15"},
                    AnswerCase{"Card", true, 3, true, "Καφές", "", "ΠΟΝΤΟΙ: 120"},
                    AnswerCase{"CardWithoutThirdLine", true, 3, false, "", "ΑΓΝΩΣΤΟ", ""}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// A price checker of this computer whose holder answers from the database, on
// a port the system chooses.
class SG15CheckerTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Has to come before Activate(), which creates the driver from the row's TR_TYPE, 1401.
        TerminalDriverFactory().Register(1401, [] { return std::make_unique<TShuttleSG15DM>(); });
        Execute(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"_s);
        Execute(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
                "VALUES (1, 'I1', 'Γάλα', 'Γάλα', 1, CURRENT_DATE, 'A')"_s);
        Execute(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, VAT_CODE, "
                "IP_DATEVALID1) VALUES (1001, 1, '5201234567894', 1.5, 'Γάλα', 'Γάλα', '1', CURRENT_DATE - 1)"_s);
        TPriceCheckerData settings;
        settings.LineSize = {0, 1, 0};
        settings.LineAlignment = {0, 2, 1};
        settings.Port = u"0"_s;
        fb::Query insert(&DataMod->IBTransaction,
                         u"INSERT INTO TERMINAL (TR_ID, TR_KIND, TR_DESC, TR_TYPE, TR_PCNAME, TR_ENABLE, TR_DATA) "
                         "VALUES (1, 6, 'Είσοδος', 1401, :PC, 'T', :DATA)"_s);
        // The row is stored under this computer's own name, so the test works on whichever machine
        // runs it.
        insert.setParam(u"PC"_s, GetPCName());
        insert.setParam(u"DATA"_s, EncodePriceCheckerData(settings));
        insert.execute();
        DataMod->IBTransaction.commitRetaining();
        holder = std::make_unique<TPriceCheckerTerminalDM>();
        holder->RowId = 1;
        ASSERT_TRUE(holder->Activate());
    }
    void TearDown() override
    {
        // The holder answers from the database, so it goes before the base class takes that down.
        holder.reset();
        DataModTest::TearDown();
    }

    static void Execute(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
    }

    // Sends a request and reads until a whole screen (three lines) has come.
    static QByteArray Ask(QTcpSocket &socket, const QByteArray &request)
    {
        QByteArray received;
        socket.write(request);
        QDeadlineTimer deadline(5000);
        // The driver's server runs in this same thread, so events are processed here or no answer
        // would come. After five seconds whatever has arrived is returned, and the comparison in
        // the test then fails.
        while (received.count('\x03') < 3 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            received += socket.readAll();
        }
        return received;
    }

    const TScopedHook<TTerminalDriverFactory> drivers{TerminalDriverFactory()};
    const TScopedHook<int> site{MainState().SiteNumber, 1};
    std::unique_ptr<TPriceCheckerTerminalDM> holder;
};

TEST_F(SG15CheckerTest, AnswersEachRequestWithTheHoldersLookUp)
{
    auto *driver = dynamic_cast<TShuttleSG15DM *>(holder->Driver.get());
    ASSERT_NE(driver, nullptr);
    // The stored port is 0, so the port really in use has to be asked from the driver.
    ASSERT_NE(driver->ServerPort(), 0);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, driver->ServerPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The new checker's screen is cleared first.
    QByteArray answer = Ask(socket, "F5201234567894\r");
    const QString price = SG15PriceLine(1.5, RegionalDecimalSeparator());
    // The first clear is sent on connecting and the second begins the answer's own screen.
    EXPECT_EQ(answer, Clear + Clear + Line('0', '0', u"Γάλα"_s) + Line('1', '5', price) + Line('0', '7', QString()));

    // Without a carriage return the request is malformed and is answered at once with the error
    // text; the driver does not wait for the rest.
    answer = Ask(socket, "9999");
    EXPECT_EQ(answer, SG15Screen(driver->Settings(), {QString(), u"ΣΦΑΛΜΑ"_s, QString()}));
    // Well formed but not in the database, so it gets the unknown text and not the error text.
    answer = Ask(socket, "F0000000000000\r");
    EXPECT_EQ(answer, SG15Screen(driver->Settings(), {QString(), u"ΑΓΝΩΣΤΟ"_s, QString()}));
    EXPECT_TRUE(holder->Deactivate());
}

} // namespace
