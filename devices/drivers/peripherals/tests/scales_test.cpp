// The checkout scales against a scripted scale on a pty.
#include "../CheckoutScales.h"

#include <core/appfolder.h>
#include <core/text/ticktimer.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <testsupport/devices/ptydevice.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A scale peer: each request is answered by the script (nothing when it gives a null answer).
class ScaleTest : public ::testing::Test
{
public:
    // The outcome of one read: the result and the two out parameters of ReadWeight, kept together
    // so that a table row can hold the expected values.
    struct TRead
    {
        bool ok;
        double weight;
        QString message;
    };

protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        // The driver finds COM7 through this variable, so it opens the slave side of the pty while
        // the test answers on the master side.
        qputenv("HESTOVA_COM7", pty.SlavePath().toLocal8Bit());
        pty.OnData = [this](const QByteArray &chunk) {
            // The request is recorded before the script is asked, so attempts that get no answer
            // are counted as well. The counts in the tests take each arriving chunk as one
            // request.
            requests << chunk;
            const QByteArray answer = script ? script(chunk) : QByteArray();
            if (!answer.isEmpty())
                pty.Send(answer);
        };
    }
    // The pty goes away with the fixture, so the variable must not go on naming it.
    void TearDown() override { qunsetenv("HESTOVA_COM7"); }

    // The scale of the model connected on COM7.
    std::unique_ptr<T_CashScaleDM> Scale(int model)
    {
        TPeripheralRegistry registry;
        RegisterScaleDrivers(registry);
        T_PointOfSalesDM *none = nullptr;
        auto scale = registry.Scales.at(model)(*none);
        QByteArray descriptor = scale->DefaultParams;
        // The port byte counts from zero, so 6 stands for COM7. The rest of the descriptor stays
        // at the model's defaults.
        descriptor[0] = 6; // COM7
        // The model code goes on the end of the default parameters to complete the descriptor.
        EXPECT_TRUE(scale->Connect(nullptr, descriptor + char(model)));
        return scale;
    }

    TRead Read(T_CashScaleDM &scale, double price = 0, const QString &text = QString())
    {
        // The weight starts at -1, a value no successful row expects, so a read that reports
        // success without setting it is noticed.
        TRead read{false, -1, QString()};
        read.ok = scale.ReadWeight(read.weight, read.message, price, text);
        return read;
    }

    PtyDevice pty;
    // Declared before the clock hook, whose functions read and advance it through the fixture.
    qint64 now = 0;
    // Every reading of the clock moves it 5 ms on, so the waits end by themselves.
    const TScopedHook<TTickClock> clockHook{TickClock(),
                                            TTickClock{[this] { return now += 5; }, [this](qint64 ms) { now += ms; }}};
    // Empty means a scale that never answers. Tests replace it between reads on the same
    // connection.
    std::function<QByteArray(const QByteArray &request)> script;
    // It keeps growing for the whole test, so tests that count attempts clear it just before the
    // read.
    QList<QByteArray> requests;
};

// Successful reads are expected to carry this text too, so only the result tells success from
// failure, never the message.
const QString Closed = QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ");

// A Digi answer with its check byte (DS-782 at 37 over 1-36, DS-984 at 20 over 1-19).
QByteArray WithDigiCheck(QByteArray answer, int checkAt)
{
    // The check is the XOR of all bytes before its own position.
    char check = 0;
    for (int i = 0; i < checkAt - 1; ++i)
        check = char(check ^ answer.at(i));
    // A check equal to CR, LF or NUL is replaced by a fixed other value, so it cannot be mistaken
    // for a line end or a string end inside the answer.
    if (check == '\r')
        check = 0x1d;
    else if (check == '\n')
        check = 0x1a;
    else if (check == 0)
        check = 0x10;
    // Positions count from 1, so check byte 37 is stored at index 36.
    answer[checkAt - 1] = check;
    return answer;
}

// The answer with another check byte.
QByteArray Spoiled(QByteArray answer, int checkAt)
{
    // Flipping one bit always gives a value other than the right one.
    answer[checkAt - 1] = char(answer.at(checkAt - 1) ^ 0x01);
    return answer;
}

// Two reads agree; the weight counts only for a read that succeeded.
void ExpectRead(const ScaleTest::TRead &read, const ScaleTest::TRead &expected)
{
    // On failure the weight is not compared, so the -1 in the failing rows is only a filler.
    EXPECT_EQ(read.ok, expected.ok);
    if (expected.ok) {
        EXPECT_DOUBLE_EQ(read.weight, expected.weight);
    }
    EXPECT_EQ(read.message, expected.message);
}

TEST_F(ScaleTest, DigiStatusAndWeightFields)
{
    struct Case
    {
        QByteArray answer;
        int requests;
        TRead read;
    };
    // The second character is the status, and B alone gives a weight at the first attempt. The
    // decimal sign may be a comma or a point. Any other status has the request repeated, up to
    // four in all, before its message is reported. No answer also takes four attempts but leaves
    // the default text.
    const Case cases[] = {
        {"SB\r001,234\r\n", 1, {true, 1.234, Closed}},
        {"SB\r001.234\r\n", 1, {true, 1.234, Closed}},
        {"SC\r000,000\r\n", 4, {false, -1, QStringLiteral("Μηδενικό βάρος")}}, // "C" is no "B": four attempts
        {"SF\r001,000\r\n", 4, {false, -1, QStringLiteral("Αρνητικό βάρος")}},
        {"SH\r001,000\r\n", 4, {false, -1, QStringLiteral("Βάρος εκτός ορίων (overflow)")}},
        {"SP\r001,000\r\n", 4, {false, -1, QStringLiteral("Βάρος εκτός ορίων (underflow)")}},
        {"S@\r001,000\r\n", 4, {false, -1, QStringLiteral("Το βάρος δεν σταθεροποιήθηκε")}},
        {QByteArray(), 4, {false, -1, Closed}},
    };
    auto scale = Scale(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.constData());
        requests.clear();
        script = [&c](const QByteArray &) { return c.answer; };
        const TRead read = Read(*scale);
        ExpectRead(read, c.read);
        EXPECT_EQ(requests.size(), c.requests);
        // Each attempt asks with the single byte ENQ.
        EXPECT_EQ(requests.value(0), QByteArray("\x05"));
    }
}

TEST_F(ScaleTest, DigiCheckBytesDecideTheLongAnswers)
{
    // The header takes 11 characters and the filler 25, so the question mark sits at position 37,
    // where WithDigiCheck writes the check byte, and LF makes 38.
    QByteArray ds782 = "SB\r001,500\r" + QByteArray(25, 'x') + "?\n";
    ASSERT_EQ(ds782.size(), 38);
    // Here 11 and 8 characters come first, which puts the check byte at position 20 of 21.
    QByteArray ds984 = "SB\r002,000\r" + QByteArray(8, 'y') + "?\n";
    ASSERT_EQ(ds984.size(), 21);
    struct Case
    {
        int model;
        QByteArray answer;
        int requests;
        TRead read;
    };
    const Case cases[] = {
        {9, WithDigiCheck(ds782, 37), 1, {true, 1.5, Closed}},
        {9, Spoiled(WithDigiCheck(ds782, 37), 37), 8, {false, -1, Closed}}, // a wrong check byte: eight attempts
        {10, WithDigiCheck(ds984, 20), 1, {true, 2.0, Closed}},
        {10, Spoiled(WithDigiCheck(ds984, 20), 20), 8, {false, -1, Closed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        auto scale = Scale(c.model);
        // Anything sent while connecting is dropped, so that only the attempts of the read are
        // counted.
        requests.clear();
        script = [&c](const QByteArray &) { return c.answer; };
        const TRead read = Read(*scale);
        ExpectRead(read, c.read);
        EXPECT_EQ(requests.size(), c.requests);
    }
}

TEST_F(ScaleTest, MettlerToledoDialogue)
{
    // The price goes out in hundredths, rounded: 0.125 is 12.5 and becomes 000013. The Greek name
    // is turned into Latin capitals and cut to 13 characters.
    EXPECT_EQ(TMettlerToledoDM::PriceRecord(0.125, QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ ΠΛΗΡΕΣ")),
              QByteArray("\x04\x02" "05\x1b" "000013\x1b" "0000\x1b" "GALA FRESKO P\x03"));
    // The name field starts at offset 17, after 2 + 3 + 7 + 5 bytes. A shorter name is padded with
    // spaces to the full 13.
    EXPECT_EQ(TMettlerToledoDM::PriceRecord(2, QStringLiteral("ΜΗΛΑ")).mid(17, 13), QByteArray("MHLA         "));

    auto scale = Scale(2);
    // ACK, then the poll brings record 02 with 1,250 grams.
    script = [](const QByteArray &request) -> QByteArray {
        // The price record 05 must be acknowledged before the driver polls with EOT ENQ for the
        // weight.
        if (request.startsWith("\x04\x02" "05"))
            return "\x06";
        if (request == "\x04\x05")
            return "\x02" "02\x1b" "3\x1b" "01250\x03";
        return {};
    };
    TRead read = Read(*scale, 0.125, QStringLiteral("ΜΗΛΑ"));
    EXPECT_TRUE(read.ok);
    // The five digits are grams, so 01250 reads as 1.25 kilograms.
    EXPECT_DOUBLE_EQ(read.weight, 1.25);
    EXPECT_EQ(read.message, Closed);

    // NAK, then record 09 with the error code.
    for (const auto &[code, message] : {std::pair{QByteArray("21"), QStringLiteral("21 ΑΜΕΤΑΒΛΗΤΟ ΒΑΡΟΣ")},
                                        std::pair{QByteArray("11"), QStringLiteral("11 ΛΑΘΟΣ ΤΙΜΗ")},
                                        std::pair{QByteArray("01"), QStringLiteral("01 ")}}) {
        // The code is captured by value, as a structured binding of the loop.
        script = [code](const QByteArray &request) -> QByteArray {
            // After a NAK the driver asks for the reason with record 08 instead of polling for a
            // weight. The message is the code, a space and its text; code 01 has no text, so only
            // "01 " is left.
            if (request.startsWith("\x04\x02" "05"))
                return "\x15";
            if (request == "\x04\x02" "08\x03")
                return "\x02" "09\x1b" + code + "\x03";
            return {};
        };
        read = Read(*scale, 1, QStringLiteral("X"));
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message, message);
    }

    // A poll answered by another record reads no weight.
    script = [](const QByteArray &request) -> QByteArray {
        // The price is accepted, but the poll brings record 03 instead of 02. Its content must not
        // be taken for a weight.
        return request.startsWith("\x04\x02" "05") ? QByteArray("\x06") : QByteArray("\x02" "03\x1b" "99\x03");
    };
    read = Read(*scale, 1, QStringLiteral("X"));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, Closed);

    // No answer at all: three attempts.
    script = {};
    requests.clear();
    read = Read(*scale, 1, QStringLiteral("X"));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, Closed);
    // Without an acknowledgement the driver never gets to the poll, so all three requests are
    // tries at sending the price.
    EXPECT_EQ(requests.size(), 3);
}

TEST_F(ScaleTest, SingleAnswerModels)
{
    struct Case
    {
        int model;
        QByteArray answer;
        TRead read;
    };
    // The FX-130 sends five digits of grams after its two leading characters. The Epelsa sends a
    // decimal text, whose blanks are ignored and whose minus sign is an error. The ICS needs the
    // prefix 99 before six digits of grams, so 99001234 gives 1.234, while another prefix or a
    // letter among the digits is an error. For all three, a weight of zero fails the read.
    const Case cases[] = {
        {3, "?i01250\x03", {true, 1.25, Closed}},                                 // FX-130
        {3, "?i00000\x03", {false, -1, QStringLiteral("ΜΗΔΕΝΙKΟ ΒΑΡΟΣ")}},
        {7, " 1,500 \r", {true, 1.5, Closed}},                                    // Epelsa
        {7, "-0,500\r", {false, -1, QStringLiteral("Σφάλμα ζύγισης")}},
        {7, "0,000\r", {false, -1, QStringLiteral("Μηδενικό βάρος")}},
        {8, "99001234" + QByteArray(8, '0') + "\r\n", {true, 1.234, Closed}},     // ICS G310
        {8, "99000000" + QByteArray(8, '0') + "\r\n", {false, -1, QStringLiteral("Μηδενικό βάρος")}},
        {8, "990A1B2C" + QByteArray(8, '0') + "\r\n", {false, -1, QStringLiteral("Σφάλμα ζύγισης")}},
        {8, "12345678" + QByteArray(8, '0') + "\r\n", {false, -1, QStringLiteral("Σφάλμα ζύγισης")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.constData());
        auto scale = Scale(c.model);
        script = [&c](const QByteArray &) { return c.answer; };
        const TRead read = Read(*scale);
        ExpectRead(read, c.read);
    }
}

TEST_F(ScaleTest, AclasPairAndStatus)
{
    // A frame of 12 characters, its check byte (the XOR of characters 3 to 11) and EOT:
    // 14 characters in all.
    const auto answer = [](const QByteArray &body) -> QByteArray {
        // Indexes 2 to 10 are characters 3 to 11: the status, the sign, the number and the first
        // letter of the unit. STX, the character after it and the last letter stay outside the
        // check.
        char check = 0;
        for (int i = 2; i < 11; ++i)
            check = char(check ^ body.at(i));
        return body + check;
    };
    struct Case
    {
        QByteArray weightAnswer;
        TRead read;
    };
    // The third character is the status: S gives a weight, F is out of range and U is not settled.
    // The fourth is a blank or a minus sign, and a minus fails the read even with status S. The
    // unit may be in small or capital letters.
    const Case cases[] = {
        {answer("\x02" "0S 01.250kg"), {true, 1.25, Closed}},
        {answer("\x02" "0S 00.000KG"), {false, -1, QStringLiteral("Μηδενικό βάρος")}},
        {answer("\x02" "0F 01.250kg"), {false, -1, QStringLiteral("Βάρος εκτός ορίων")}},
        {answer("\x02" "0U 01.250KG"), {false, -1, QStringLiteral("Το βάρος δεν σταθεροποιήθηκε")}},
        {answer("\x02" "0S-01.250kg"), {false, -1, QStringLiteral("Το βάρος ειναι αρνητικό")}},
    };
    auto scale = Scale(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.weightAnswer.constData());
        script = [&c](const QByteArray &request) -> QByteArray {
            // A read takes two exchanges: ENQ is answered by ACK, and the driver's next request
            // brings the weight frame, closed by EOT.
            return request == "\x05" ? QByteArray("\x06") : c.weightAnswer + "\x04";
        };
        const TRead read = Read(*scale);
        ExpectRead(read, c.read);
    }
    // A bad check byte is never accepted: nine pairs, then no weight.
    requests.clear();
    script = [&answer](const QByteArray &request) -> QByteArray {
        // Position 13 is the check byte, right after the 12 characters of the body.
        return request == "\x05" ? QByteArray("\x06") : Spoiled(answer("\x02" "0S 01.250kg"), 13) + "\x04";
    };
    const TRead read = Read(*scale);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, Closed);
    // Nine pairs of two requests each. The frame would read as 1.25 if the check were ignored.
    EXPECT_EQ(requests.size(), 18);
}

TEST_F(ScaleTest, BizerbaTakesItsLogNumberFromTheFile)
{
    QTemporaryDir folder;
    const QString oldFolder = ProgramFolder();
    SetProgramFolder(folder.path());
    // 256 records of 18 bytes, all zero except the one filled in next.
    QByteArray records(256 * 18, '\0');
    // Record 10 starts at byte 180, and its six-character number begins 2 bytes into it.
    records.replace(10 * 18 + 2, 6, "LOG010");
    QFile file(QDir(folder.path()).filePath(QStringLiteral("LOGNUMS.DAT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(records);
    file.close();
    EXPECT_EQ(TBizerbaCS300ScaleDM::LogNumber(file.fileName(), 10), QByteArray("LOG010"));
    // Record 300 would start at byte 5400, past the 4608 bytes of the file, and gives an empty
    // number.
    EXPECT_TRUE(TBizerbaCS300ScaleDM::LogNumber(file.fileName(), 300).isEmpty());

    auto scale = Scale(4);
    script = [](const QByteArray &request) -> QByteArray {
        // The scale refuses the first log number and names the record to use in hexadecimal: 0A is
        // record 10. The driver must look that record up in the file and answer with LOG010.
        if (request == "\x04\x04\x02" "10\x1b" "AB123\x03")
            return "\x02" "11\x1b" "2" "0A\x03"; // log number record 10
        // Record 04 brings the weight, here 750 grams. All other requests are simply acknowledged.
        if (request.startsWith("\x02" "04"))
            return "\x02" "02\x1b" "3\x1b" "00750\x03";
        return "\x06";
    };
    TRead read = Read(*scale);
    EXPECT_TRUE(read.ok);
    EXPECT_DOUBLE_EQ(read.weight, 0.75);
    EXPECT_EQ(read.message, Closed);
    // This shows that the number really came from the file and was sent to the scale.
    EXPECT_TRUE(requests.contains(QByteArray("\x04\x04\x02" "10\x1b" "LOG010\x03")));

    // The script still demands a log number, so the next read has to open the file and reports
    // that it is missing.
    file.remove();
    read = Read(*scale);
    EXPECT_EQ(read.message, QStringLiteral("Το αρχείο LOGNUMS.DAT δεν βρέθηκε"));
    script = {};
    read = Read(*scale);
    EXPECT_FALSE(read.ok);
    SetProgramFolder(oldFolder);
}

TEST(ScaleModels, EveryModelIsRegisteredWithItsDefaults)
{
    TPeripheralRegistry registry;
    RegisterScaleDrivers(registry);
    T_PointOfSalesDM *none = nullptr;
    for (const TCheckoutScaleModel &model : CheckoutScaleModels()) {
        SCOPED_TRACE(model.ClassName);
        // at() throws for a code that was not registered, so a model listed without a driver fails
        // the test.
        const auto scale = registry.Scales.at(model.Code)(*none);
        EXPECT_STREQ(scale->metaObject()->className(), model.ClassName);
        EXPECT_EQ(scale->DefaultParams, model.DefaultDescriptor);
        // A descriptor of four bytes is too short and must be refused, whatever the model.
        EXPECT_FALSE(scale->Connect(nullptr, QByteArray(4, '\0')));
    }
}

} // namespace
