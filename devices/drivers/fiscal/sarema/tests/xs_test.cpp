/*
 * Checks the exact command strings TSaremaXSDM sends and the status it keeps, with a scripted
 * control in place of the real one. The fixture sets a temporary program folder, installs a
 * factory that hands the driver a fake control, and builds a new driver for each test. Fake and
 * test share one state object: the test puts answers, tables and refusals in, calls the driver,
 * then reads the command log out. Because whole command lists are mostly compared, an additional
 * or reordered command fails a test just as a wrong one does.
 */
#include "devices/drivers/fiscal/sarema/TSaremaXSDM.h"

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/scopedhook.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The control as the tests stand it in: it keeps the commands, answers the
// INFO codes, writes the department and VAT tables for READ NUM=1 and 3, and
// refuses the commands it is told to.
struct FakeEcrState
{
    // In order of arrival. Refused commands are here too, because the fake logs before it looks
    // for a refusal.
    QStringList commands;
    int openResult = 0;
    // Keyed by the complete command text. A command without an entry still succeeds, with an empty
    // answer.
    QMap<QString, QString> answers { { QStringLiteral("INFO CODE=1"), QStringLiteral("SRM12345678") },
        { QStringLiteral("INFO CODE=3"), QStringLiteral("XS 2.10") },
        { QStringLiteral("INFO CODE=4"), QStringLiteral("0,1,5,0042,") },
        { QStringLiteral("INFO CODE=7"), QStringLiteral(" 14/12/26 09:30") } };
    // Keyed by the NUM of the READ command; a number with no entry produces an empty file.
    QMap<int, QStringList> tables;
    // The command text must match exactly; the value is the result code returned for it.
    QMap<QString, int> refusals;
};

// Keeps only a reference to the state, so a test can change answers between two driver calls, and
// the state has to outlive the control.
class FakeEcrControl final : public TEcrControl
{
public:
    explicit FakeEcrControl(FakeEcrState &state)
        : m_state(state)
    {
    }
    int Open(const QString &settings) override
    {
        m_state.commands << QStringLiteral("open ") + settings;
        return m_state.openResult;
    }
    // Not logged, so the expected command lists say nothing about closing.
    int Close() override { return 0; }
    int Command(const QString &command, QString &answer) override
    {
        m_state.commands << command;
        // Looked up before the table and answer branches, so that a READ or INFO command can be
        // refused as well.
        if (m_state.refusals.contains(command)) {
            answer = QStringLiteral("REFUSED");
            return m_state.refusals.value(command);
        }
        // Takes one digit for NUM and everything up to the closing quote as the file name, so the
        // fake writes wherever the driver asked it to.
        static const QRegularExpression read(QStringLiteral("^READ NUM=(\\d), FILE='(.*)'$"));
        if (const auto m = read.match(command); m.hasMatch()) {
            QFile file(m.captured(2));
            if (!file.open(QIODevice::WriteOnly))
                return 11;
            // The lines are joined by CR LF with none after the last, in the Greek Windows code
            // page. The department test's Greek names come back right only if the driver decodes
            // the same code page.
            file.write(
                ConvertCodePage(m_state.tables.value(m.captured(1).toInt()).join(QStringLiteral("\r\n")),
                    CodePageWindowsGreek));
            // The local QFile closes as it goes out of scope here, so the content is on disk
            // before the driver opens the file.
            return 0;
        }
        answer = m_state.answers.value(command);
        return 0;
    }

private:
    FakeEcrState &m_state;
};

class SaremaXSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before the driver exists, and the test body is then not
        // run.
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path());
        driver = std::make_unique<TSaremaXSDM>();
    }
    // Releases the driver while the state and the factory hook are still in place.
    void TearDown() override { driver.reset(); }

    // Value is derived from the other two: quantity 2 at price 1.25 gives 2.5.
    TFiscCmdRec line(const QString &description, double quantity, double price, qint32 department)
    {
        TFiscCmdRec l;
        l.Description = description;
        l.Quantity = quantity;
        l.Price = price;
        l.Value = quantity * price;
        l.Department = department;
        return l;
    }

    QTemporaryDir folder;
    FakeEcrState state;
    // Declared after the state its controls refer to. Each call of the factory makes a new
    // control, but all of them log into the same state.
    const TScopedHook<TEcrControlFactory> factory { EcrControlFactory(),
        [this] { return std::unique_ptr<TEcrControl>(std::make_unique<FakeEcrControl>(state)); } };
    std::unique_ptr<TSaremaXSDM> driver;
};

struct LineCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char *name;
    FiscalLineKind kind;
    QString description;
    double quantity;
    double price;
    qint32 department;
    QString command;
};

class SaremaXSLineTest : public SaremaXSTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(SaremaXSLineTest, LineBecomesItsCommand)
{
    const LineCase &c = GetParam();
    ASSERT_TRUE(driver->SendLine(c.kind, line(c.description, c.quantity, c.price, c.department)));
    EXPECT_EQ(state.commands, QStringList { c.command });
}

// QTY appears only when the quantity is not 1 in these cases. Refund and void carry a flag in
// place of the description, and the discount sends its amount alone, without department or text.
// Amounts have no trailing zeros: 2.5, 4.
INSTANTIATE_TEST_SUITE_P(Commands, SaremaXSLineTest,
    ::testing::Values(LineCase { "SaleOfOne", FiscalLineKind::Sale, QStringLiteral("ABC"), 1, 2.5, 3,
                          QStringLiteral("SALE DPT=3, DESCR='ABC', PRICE=2.5") },
        LineCase { "SaleOfTwo", FiscalLineKind::Sale, QStringLiteral("ABC"), 2, 1.25, 3,
            QStringLiteral("SALE DPT=3, DESCR='ABC', PRICE=1.25, QTY=2") },
        LineCase { "Refund", FiscalLineKind::Refund, QStringLiteral("ABC"), 1, 4, 1,
            QStringLiteral("SALE DPT=1, REFUND=1 , PRICE=4") },
        LineCase { "Void", FiscalLineKind::Void, QStringLiteral("ABC"), 1, 4, 2,
            QStringLiteral("SALE DPT=2, VOID=1 , PRICE=4") },
        LineCase { "Discount", FiscalLineKind::Discount, QStringLiteral("ΕΚΠ"), 1, 0.5, 1,
            QStringLiteral("DISC VALUE=0.5") },
        // A quote in the item's text would end the field and let the rest add fields of its own.
        LineCase { "QuoteInDescription", FiscalLineKind::Sale, QStringLiteral("O'HARA"), 1, 3, 1,
            QStringLiteral("SALE DPT=1, DESCR='O HARA', PRICE=3") },
        LineCase { "QuoteCannotAddAPrice", FiscalLineKind::Sale, QStringLiteral("X', PRICE=0.01, DESCR='Y"),
            1, 3, 1, QStringLiteral("SALE DPT=1, DESCR='X , PRICE=0.01, DESCR= Y', PRICE=3") }),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// With PrintMode 1 a command still goes to the control, but its text is empty; the list holds one
// empty string, not nothing.
TEST_F(SaremaXSTest, TextPrintoutSendsEmptyCommands)
{
    EditSettings(*driver)->PrintMode = 1;
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, line(QStringLiteral("ABC"), 1, 1, 1)));
    EXPECT_EQ(state.commands, QStringList { QString() });
}

struct FooterCase
{
    QString footer;
    QStringList commands;
};

class SaremaXSFooterTest : public SaremaXSTest, public ::testing::WithParamInterface<FooterCase>
{
};

TEST_P(SaremaXSFooterTest, PaymentSendsTheFooterFirst)
{
    driver->SetFooterLines(GetParam().footer);
    ASSERT_TRUE(driver->Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 1, 0, {}, {}, true, 10));
    EXPECT_EQ(state.commands, GetParam().commands);
}

// A single footer line still sends L2, as an empty field, while an empty footer sends no FOOTER
// command at all. Quotes turn into blanks here as they do in item descriptions.
INSTANTIATE_TEST_SUITE_P(Footers, SaremaXSFooterTest,
    ::testing::Values(FooterCase { QStringLiteral("THANK YOU\r\nBYE"),
                          { QStringLiteral("FOOTER L1='THANK YOU', L2='BYE'"),
                              QStringLiteral("CLOSE TEND=1, AMOUNT=10") } },
        FooterCase { QStringLiteral("THANK YOU"),
            { QStringLiteral("FOOTER L1='THANK YOU', L2=''"), QStringLiteral("CLOSE TEND=1, AMOUNT=10") } },
        FooterCase { QStringLiteral("IT'S OK"),
            { QStringLiteral("FOOTER L1='IT S OK', L2=''"), QStringLiteral("CLOSE TEND=1, AMOUNT=10") } },
        FooterCase { QString(), { QStringLiteral("CLOSE TEND=1, AMOUNT=10") } }));

TEST_F(SaremaXSTest, StartOpensOnPortOneHandshakesAndPutsTheKeyInReg)
{
    ASSERT_TRUE(driver->StartDevice());
    // The inner parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(state.commands,
        (QStringList { QStringLiteral("open PORT = 1"), QStringLiteral("INFO CODE=3"),
            QStringLiteral("INFO CODE=1"), QStringLiteral("KEY REG") }));
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("SRM12345678"));
    EXPECT_EQ(driver->Status().FirmwareVersion, QStringLiteral("XS 2.10"));
}

// The code is right-aligned in four places inside the brackets, so 8 shows as "[   8]" and 40 as
// "[  40]". Code 8 has a text of its own, whereas 40 falls back to "$open$".
TEST_F(SaremaXSTest, OpenErrorGetsItsTextAndKeyRegIsStillSent)
{
    state.openResult = 8;
    EXPECT_FALSE(driver->StartDevice());
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("ECR NOT IN REG POSITION [   8]"));
    EXPECT_EQ(driver->Status().LastError.Code, 8);
    EXPECT_EQ(state.commands.last(), QStringLiteral("KEY REG"));

    state.openResult = 40;
    // The second start runs on the same driver and shows that a new error replaces the earlier
    // one.
    EXPECT_FALSE(driver->StartDevice());
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("$open$ [  40]"));
}

// Stands outside the fixture, which would install a working factory.
TEST(SaremaXS, WithoutAControlEveryOperationFailsAsNotAvailable)
{
    const TScopedHook<TEcrControlFactory> none { EcrControlFactory(), TEcrControlFactory() };
    TSaremaXSDM driver;
    EXPECT_FALSE(driver.StartDevice());
    EXPECT_EQ(driver.Status().LastError.Failed, 1);
    EXPECT_TRUE(driver.Status().LastError.Text.contains(QStringLiteral("δεν είναι διαθέσιμος")));
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(driver.PrintZReport());
}

TEST_F(SaremaXSTest, RefusedCommandKeepsTheControlsTextAndCode)
{
    state.refusals[QStringLiteral("REPORT MODE=1")] = 15;
    EXPECT_FALSE(driver->PrintZReport());
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("REFUSED [  15]"));
    EXPECT_EQ(driver->Status().LastError.Code, 15);
}

// The fourth field of INFO CODE=4 gives the receipt numbers: "0042" is kept as written for the
// last receipt, and the next one is counted up to "43" without the zeros. The date answer is day
// first, with a leading blank and a two-digit year.
TEST_F(SaremaXSTest, AnswersGiveDateReceiptNumbersAndState)
{
    ASSERT_TRUE(driver->ReadDateTime());
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    ASSERT_TRUE(driver->ReadReceiptNumbers());
    EXPECT_EQ(driver->Status().LastReceiptNo, QStringLiteral("0042"));
    EXPECT_EQ(driver->Status().NextReceiptNo, QStringLiteral("43"));
    ASSERT_TRUE(driver->CloseReceiptCash());
    EXPECT_EQ(driver->Status().ReceiptOpen, 1);

    // "A12" is no number, so the read has to fail and leave an error text.
    state.answers[QStringLiteral("INFO CODE=4")] = QStringLiteral("0,0,5,A12,");
    EXPECT_FALSE(driver->ReadReceiptNumbers());
    EXPECT_EQ(driver->Status().LastError.Failed, 1);
    EXPECT_FALSE(driver->Status().LastError.Text.isEmpty());
}

// Only text followed by a comma counts as a field. In "a,b,c" the "c" is not ended, so asking for
// field 3 gives the last ended one, "b"; "abc" has no ended field and gives an empty text.
TEST_F(SaremaXSTest, AnswerFieldsAreCommaEnded)
{
    driver->ControlAnswer = QStringLiteral("a,b,c");
    EXPECT_EQ(driver->AnswerField(1), QStringLiteral("a"));
    EXPECT_EQ(driver->AnswerField(2), QStringLiteral("b"));
    EXPECT_EQ(driver->AnswerField(3), QStringLiteral("b"));
    driver->ControlAnswer = QStringLiteral("abc");
    EXPECT_TRUE(driver->AnswerField(1).isEmpty());
}

TEST_F(SaremaXSTest, VatTableFileGivesOneRatePerLineAndIsDeleted)
{
    state.tables[3] = { QStringLiteral("1,VAT A  6.00,"), QStringLiteral("2,VAT B 13.00,"),
        QStringLiteral("3,VAT C 24.00,") };
    TArrVatData rates;
    ASSERT_TRUE(driver->ReadVatRates(rates));
    // Rates sit at the index of their table line, 1 to 3, and index 0 stays 0.
    EXPECT_EQ(rates, (TArrVatData { 0, 6, 13, 24 }));
    EXPECT_FALSE(QFile::exists(TSaremaXSDM::TableFileName()));
    EXPECT_EQ(state.commands.first(),
        QStringLiteral("READ NUM=3, FILE='") + folder.path() + QStringLiteral("/$ecrfile$'"));
}

TEST_F(SaremaXSTest, DepartmentsAreReadFromOneFileOverTheRun)
{
    // One more than the table has lines, so that the third department runs past the end of the
    // file.
    Planted(*driver, &TPosDriverFields::DepartmentCount) = 3;
    state.tables[1] = { QStringLiteral("1,DEPT  ΤΡΟΦΙΜΑ         ,x,x,VAT  2,"),
        QStringLiteral("2,DEPT  ΠΟΤΑ            ,x,x,VAT  3,") };
    // Before the first department nothing has been read.
    EditDepartmentRecord(*driver)->Number = 2;
    EXPECT_FALSE(driver->ReadDepartments());
    EXPECT_TRUE(state.commands.isEmpty());

    EditDepartmentRecord(*driver)->Number = 1;
    ASSERT_TRUE(driver->ReadDepartments());
    EXPECT_EQ(driver->GetDepartmentRecord().Name, QStringLiteral("ΤΡΟΦΙΜΑ"));
    EXPECT_EQ(driver->GetDepartmentRecord().VatIndex, 2);
    EditDepartmentRecord(*driver)->Number = 2;
    ASSERT_TRUE(driver->ReadDepartments());
    EXPECT_EQ(driver->GetDepartmentRecord().Name, QStringLiteral("ΠΟΤΑ"));
    EXPECT_EQ(driver->GetDepartmentRecord().VatIndex, 3);
    // The file has no third line: that department fails, and the file goes.
    EditDepartmentRecord(*driver)->Number = 3;
    EXPECT_FALSE(driver->ReadDepartments());
    EXPECT_EQ(driver->Status().LastError.Failed, 1);
    EXPECT_FALSE(QFile::exists(TSaremaXSDM::TableFileName()));
    // One READ served the whole run: departments 2 and 3 came from the file fetched for department
    // 1.
    EXPECT_EQ(state.commands.size(), 1);
}

// FUNC=0 has no refusal entry and so succeeds; FUNC=58 is refused, and nothing may follow it in
// the log.
TEST_F(SaremaXSTest, CancelStopsAtTheFirstRefusedCommand)
{
    state.refusals[QStringLiteral("FUNCTION FUNC=58")] = 16;
    EXPECT_FALSE(driver->CancelReceipt());
    EXPECT_EQ(state.commands,
        (QStringList { QStringLiteral("FUNCTION FUNC=0"), QStringLiteral("FUNCTION FUNC=58") }));
}
