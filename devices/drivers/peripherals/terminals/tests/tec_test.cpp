/*
 * Checks the scale driver at three depths: the text lines it writes and reads, the order of its
 * control commands against an in-process fake, and child processes run through a shell script.
 * Small builders lay out sales lines by column, and the reader turns them into documents. In the
 * driver tests a factory hands out fakes that report into the fixture's vectors, so a test sets
 * its script, initialises the driver, acts, and then compares command numbers and file contents.
 * The process tests extend that fixture with a configured program and create drivers from the
 * registered factory.
 */
#include <devices/drivers/peripherals/terminals/TecFiles.h>
#include <devices/drivers/peripherals/terminals/TecH9000DM.h>
#include <devices/drivers/peripherals/terminals/TecTransfer.h>
#include <devices/drivers/peripherals/terminals/TecTransferCommand.h>
#include <devices/drivers/peripherals/terminals/TerminalDrivers.h>

#include <devices/holders/DriverFactories.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ModalResult.h>

#include <testsupport/scriptedanswers.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

struct Command
{
    int type;
    int command;
    QString options;
    QString file;
    QByteArray content; // the file as the control found it
};

// The scale's control: records every command with the file it was given and,
// for the commands that fetch from the scale, writes the next scripted file.
class FakeTecTransfer final : public TecTransfer
{
public:
    std::vector<Command> *commands = nullptr;
    std::deque<QByteArray> *polls = nullptr; // what command 182 writes, in turn
    int failing = -1;                        // a command that fails

    int Start() override { return 1; }
    // Zero means success, anything else a failed transfer. The call is recorded before the failure
    // is decided, so a command that fails still shows up in Numbers().
    int Transfer(int type, int command, const QString &options, const QString &file) override
    {
        // Read first, because command 182 may replace this same file below. A file that cannot be
        // opened is recorded with empty content.
        QFile f(file);
        QByteArray content;
        if (f.open(QIODevice::ReadOnly))
            content = f.readAll();
        commands->push_back({type, command, options, file, content});
        if (command == failing)
            return 1;
        // Each poll uses up one scripted file and overwrites what the previous poll left. With the
        // queue empty the file stays as it is and the call still succeeds.
        if (command == 182 && polls && !polls->empty()) {
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(polls->front());
            polls->pop_front();
        }
        return 0;
    }
};

// Overlays text at a 1-based column, padding with blanks when the line is too short. Put("01", 3,
// "000001") needs 3 - 1 + 6 = 8 characters, so the line grows to 8 and becomes "01000001".
QByteArray Put(QByteArray line, int position, const QByteArray &text)
{
    if (line.size() < position - 1 + text.size())
        line = line.leftJustified(position - 1 + text.size(), ' ');
    line.replace(position - 1, text.size(), text);
    return line;
}

// The six-digit key fills columns 3-8 and the line number 9-10, which is 00 for a header. After
// blanks come the date in 24-29 and the time in 30-35: "240314" and "093005" are read back as 14
// March 2024, 9:30:05.
QByteArray Header(const QByteArray &key, const QByteArray &date, const QByteArray &time)
{
    return Put(Put(Put(Put("01", 3, key), 9, "00"), 24, date), 30, time);
}

// Item 1 has 01 in columns 9-10, between a header's 00 and a trailer's 99. Quantity fills 22-28
// and value 46-52, both zero-padded to seven: a value of 299 becomes 0000299 and is read back as
// 2.99, while a quantity of 1500 stays 1500. The padding does not look for digits, which lets a
// test pass "x" as an unreadable quantity.
QByteArray ItemLine(const QByteArray &key, int number, const QByteArray &code, const QByteArray &quantity,
                    const QByteArray &value)
{
    QByteArray line = Put(Put("01", 3, key), 9, QByteArray::number(number).rightJustified(2, '0'));
    line = Put(Put(line, 11, "01"), 18, code);
    line = Put(Put(line, 22, quantity.rightJustified(7, '0')), 38, "0000100");
    return Put(line, 46, value.rightJustified(7, '0'));
}

// Line number 99 closes the document. The total sits in columns 34-42, zero-padded to nine, on the
// same scale as the item values: 299 + 100 = 399.
QByteArray Trailer(const QByteArray &key, const QByteArray &total)
{
    return Put(Put(Put(Put("01", 3, key), 9, "99"), 11, "08"), 34, total.rightJustified(9, '0'));
}

// The order terminals' item list as the driver reads it.
void OpenItemList(TdxMemData &items)
{
    items.AddField(u"IT_CODE"_s, ftString, 25);
    items.AddField(u"IT_DESC2"_s, ftString, 39);
    items.AddField(u"IP_PRICE"_s, ftFloat);
    items.AddField(u"IT_WGTM"_s, ftInteger);
    items.Open();
}

void AddItem(TdxMemData &items, const QString &code, double price, int key)
{
    items.Append();
    items.FieldByName(u"IT_CODE"_s).SetAsString(code);
    items.FieldByName(u"IT_DESC2"_s).SetAsString(u"ΤΥΡΙ"_s);
    items.FieldByName(u"IP_PRICE"_s).SetAsFloat(price);
    items.FieldByName(u"IT_WGTM"_s).SetAsInteger(key);
    items.Post();
}

// The price 1.99 becomes 199 hundredths, right-aligned in six characters. The description goes out
// in a single-byte Greek encoding, so its four letters are four bytes, padded to 52. A code
// containing a letter yields no line at all.
TEST(TecFiles, PluAndKeyLines)
{
    const std::optional<QByteArray> plu = TecPluLine(u"123"_s, u"ΤΥΡΙ"_s, 1.99);
    ASSERT_TRUE(plu.has_value());
    const QList<QByteArray> fields = plu->split(',');
    ASSERT_EQ(fields.size(), 14);
    EXPECT_EQ(fields[0], "01");
    EXPECT_EQ(fields[1], "000123");
    EXPECT_EQ(fields[5], QByteArray("\xD4\xD5\xD1\xC9").leftJustified(52, ' '));
    EXPECT_EQ(fields[9], "   199");
    EXPECT_EQ(fields[12], "01");
    EXPECT_EQ(fields[13], "00000101" "0000000000" "00000000");
    EXPECT_FALSE(TecPluLine(u"A12"_s, u"X"_s, 1.0).has_value());

    // The key number takes four digits; the code is padded to six and followed by eight zeros, so
    // 123 gives 000123 and then 00000000.
    EXPECT_EQ(TecKeyLine(170, u"123"_s), QByteArray("01,0170,0022,00012300000000,00,00"));
    EXPECT_TRUE(IsTecPresetKey(101));
    EXPECT_TRUE(IsTecPresetKey(170));
    EXPECT_FALSE(IsTecPresetKey(100));
    EXPECT_FALSE(IsTecPresetKey(171));
}

TEST(TecFiles, SalesBecomeDocumentsAtTheirTrailers)
{
    std::vector<T_DevDocument> documents;
    TTecSalesReader reader([&documents](const T_DevDocument &d) { documents.push_back(d); });
    QByteArray file;
    for (const QByteArray &line :
         {Header("000001", "240314", "093005"), ItemLine("000001", 1, "0123", "1500", "299"),
          ItemLine("000001", 2, "0456", "1", "100"), QByteArray("garbled"), Trailer("000001", "399"),
          Header("000002", "240315", "100000"), ItemLine("000002", 2, "0789", "2", "50"),
          ItemLine("000002", 3, "0790", "x", "50"), Trailer("000002", "50")})
        file += line + "\r\n";
    file += '\x1a';
    reader.ReadSales(file);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].DocumentNo, u"000001"_s);
    EXPECT_EQ(documents[0].DateTime, QDateTime(QDate(2024, 3, 14), QTime(9, 30, 5)));
    ASSERT_EQ(documents[0].Lines.size(), 2u);
    EXPECT_EQ(documents[0].Lines[0].Barcode, u"0123"_s);
    EXPECT_DOUBLE_EQ(documents[0].Lines[0].Quantity, 1500.0);
    EXPECT_DOUBLE_EQ(documents[0].Lines[0].Value, 2.99);
    EXPECT_EQ(documents[0].Lines[1].Barcode, u"0456"_s);
    EXPECT_EQ(documents[1].DocumentNo, u"000002"_s);
    // Line 1 never came and line 3's quantity cannot be read: only line 2 is
    // whole; line 3 keeps its code.
    ASSERT_EQ(documents[1].Lines.size(), 2u);
    EXPECT_EQ(documents[1].Lines[0].Barcode, u"0789"_s);
    EXPECT_DOUBLE_EQ(documents[1].Lines[0].Value, 0.5);
    EXPECT_EQ(documents[1].Lines[1].Barcode, u"0790"_s);
    EXPECT_DOUBLE_EQ(documents[1].Lines[1].Value, 0.0);
    // The total is that of the last document only: 0.50, not 3.99 + 0.50 = 4.49. It stays readable
    // after the trailer, although the document being built has been emptied.
    EXPECT_DOUBLE_EQ(reader.Total(), 0.5);
    EXPECT_TRUE(reader.Document().Lines.empty());
}

// Member order matters: the driver is declared last and so destroyed first, while the vectors that
// its callbacks and fakes point into still exist. The program folder is shared by the whole
// process, so SetUp saves it and TearDown puts it back.
class TecDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previousFolder = ProgramFolder();
        SetProgramFolder(m_program.path());
        driver.DeviceNumber = 3;
        driver.OnError = [this] { errors.push_back(driver.LastError.Text); };
        driver.OnDocument = [this](const T_DevDocument &d) { documents.push_back(d); };
    }
    void TearDown() override
    {
        driver.Timer.stop();
        SetProgramFolder(m_previousFolder);
    }

    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const Command &c : commands)
            numbers.push_back(c.command);
        return numbers;
    }

    QTemporaryDir m_program;
    QString m_previousFolder;
    std::vector<Command> commands;
    std::deque<QByteArray> polls;
    int failing = -1;
    std::vector<QString> errors;
    std::vector<T_DevDocument> documents;
    // The factory runs after construction and copies failing at that moment, so a test sets
    // failing before InitDevice. The commands and polls are shared by pointer and can be changed
    // later.
    TTECH9000DM driver{[this] {
        auto transfer = std::make_unique<FakeTecTransfer>();
        transfer->commands = &commands;
        transfer->polls = &polls;
        transfer->failing = failing;
        return transfer;
    }};
};

// A driver built without a factory has nowhere to get a control from. InitDevice refuses with a
// message of its own, and RunCommand fails as well.
TEST_F(TecDriverTest, WithoutAControlTheDeviceDoesNotStart)
{
    TTECH9000DM bare;
    EXPECT_FALSE(bare.InitDevice());
    EXPECT_EQ(bare.LastError.Text, u"Ο έλεγχος μεταφοράς της ζυγαριάς TEC δεν είναι διαθέσιμος σε αυτό το σύστημα"_s);
    EXPECT_FALSE(bare.RunCommand(65, false, QString(), false));
}

// Key 171 is one above the limit: its item still gets a PLU line but no key line, one error is
// reported, and Send succeeds all the same. The PLU file (98) goes out before the key file (155).
TEST_F(TecDriverTest, SendsThePluAndKeyFiles)
{
    ASSERT_TRUE(driver.InitDevice());
    TdxMemData items;
    OpenItemList(items);
    AddItem(items, u"123"_s, 1.99, 170);
    AddItem(items, u"124"_s, 2.50, 171);
    ASSERT_TRUE(driver.Send(items, nullptr));
    ASSERT_EQ(Numbers(), (std::vector<int>{98, 155}));
    EXPECT_EQ(commands[0].type, 2);
    EXPECT_EQ(commands[0].options, u"01"_s);
    EXPECT_EQ(commands[0].file, driver.DriverFile());
    EXPECT_TRUE(driver.DriverFile().endsWith(u"TEC0003.TXT"_s));
    const QList<QByteArray> plu = commands[0].content.split('\n');
    ASSERT_EQ(plu.size(), 3);
    EXPECT_TRUE(plu[0].startsWith("01,000123,"));
    EXPECT_TRUE(plu[1].startsWith("01,000124,"));
    EXPECT_EQ(plu[2], "\x1a");
    EXPECT_EQ(commands[1].content, QByteArray("01,0170,0022,00012300000000,00,00\r\n\x1a"));
    EXPECT_EQ(errors, (std::vector<QString>{u"Κωδικός πλήκτρου εκτός ορίων (101-170) [171]"_s}));
    EXPECT_EQ(driver.LastError.Code, 1);
}

// Even an empty list is sent as command 98. Its failure makes Send return false before 155 is
// tried.
TEST_F(TecDriverTest, AFailedPluTransferSendsNoKeys)
{
    failing = 98;
    ASSERT_TRUE(driver.InitDevice());
    TdxMemData items;
    items.AddField(u"IT_CODE"_s, ftString, 25);
    items.Open();
    EXPECT_FALSE(driver.Send(items, nullptr));
    EXPECT_EQ(Numbers(), (std::vector<int>{98}));
}

// Pending updates are files whose four digits name the command to run: $TEC0301.TXT is sent as 301
// once the user agrees, after 65 and 59. The empty $TEC0200.TXT is deleted with no question and no
// command, so one scripted answer is enough.
TEST_F(TecDriverTest, ConnectsSendsPendingUpdatesAndPollsForSales)
{
    QFile empty(QDir(m_program.path()).filePath(u"$TEC0200.TXT"_s));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile update(QDir(m_program.path()).filePath(u"$TEC0301.TXT"_s));
    ASSERT_TRUE(update.open(QIODevice::WriteOnly));
    update.write("update");
    update.close();
    ASSERT_TRUE(driver.InitDevice());
    TScriptedAnswers answers;
    answers = {mrYes};
    ASSERT_TRUE(driver.Connect());
    EXPECT_EQ(answers.Texts(), QStringList{u"Ενημέρωση μηχανής με τον κωδικό 301"_s});
    EXPECT_FALSE(QFile::exists(empty.fileName()));
    ASSERT_EQ(Numbers(), (std::vector<int>{65, 59, 301}));
    EXPECT_EQ(commands[2].content, QByteArray("update"));
    EXPECT_TRUE(driver.Timer.isActive());

    // The scale is still writing its sales: no Ctrl-Z yet.
    const QByteArray first = Header("000001", "240314", "093005") + "\r\n" + ItemLine("000001", 1, "0123", "1", "299")
        + "\r\n" + Trailer("000001", "299") + "\r\n";
    // The second file repeats the first document, so delivering anything from the unfinished read
    // would show up as three documents instead of two. Command 338 follows only the poll whose
    // file ended with Ctrl-Z.
    polls = {first, first + Header("000002", "240314", "100000") + "\r\n" + Trailer("000002", "0") + "\r\n\x1a"};
    commands.clear();
    driver.TimerTimer();
    EXPECT_EQ(Numbers(), (std::vector<int>{182}));
    EXPECT_EQ(commands[0].options, u"01eeeeeeeeeeeeee"_s);
    EXPECT_TRUE(documents.empty());
    EXPECT_TRUE(driver.Timer.isActive());

    driver.TimerTimer();
    EXPECT_EQ(Numbers(), (std::vector<int>{182, 182, 338}));
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].DocumentNo, u"000001"_s);
    EXPECT_EQ(documents[0].Lines.size(), 1u);
    EXPECT_EQ(documents[1].DocumentNo, u"000002"_s);
    EXPECT_TRUE(documents[1].Lines.empty());

    commands.clear();
    // False is the expected answer even though command 66 succeeded and the timer is off, so it
    // does not signal a failure here.
    EXPECT_FALSE(driver.Stop());
    EXPECT_EQ(Numbers(), (std::vector<int>{66}));
    EXPECT_FALSE(driver.Timer.isActive());
}

// Command 65 succeeds and 59 fails. Connect has to report that and leave the timer off, or polling
// would begin on a connection that was never completed.
TEST_F(TecDriverTest, AFailedConnectCommandLeavesThePollOff)
{
    failing = 59;
    ASSERT_TRUE(driver.InitDevice());
    EXPECT_FALSE(driver.Connect());
    EXPECT_FALSE(driver.Timer.isActive());
}

// The transfer command a site configures, played by a shell script: it notes
// its working folder and arguments, writes the scale's sales file for command
// 182, and fails (exit 3) or hangs for the commands the test names.
class TecCommandTest : public TecDriverTest
{
protected:
    // The environment variable must be set before a driver is initialised, but need not be set
    // before registration: the last test changes it without registering again.
    void SetUp() override
    {
        TecDriverTest::SetUp();
        QDir(m_control.path()).mkpath(u"."_s);
        // The log line is written before shift 2 drops the two configured arguments, so it shows
        // them too. After that $1 is the type, $2 the command, $3 the options and $4 the file.
        // Logging also precedes the hang and fail checks, so runs that end badly are counted. With
        // exec, sleep replaces the shell, and killing the process leaves no child behind.
        const QByteArray script = "#!/bin/sh\n"
                                  "ctl='" + m_control.path().toUtf8() + "'\n"
                                  "{ printf '%s' \"$(pwd)\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo; }"
                                  " >> \"$ctl/runs.log\"\n"
                                  "shift 2\n"
                                  "if [ -f \"$ctl/hang$2\" ]; then exec sleep 30; fi\n"
                                  "if [ \"$2\" = 182 ] && [ -f \"$ctl/poll\" ]; then cp \"$ctl/poll\" \"$4\"; fi\n"
                                  "if [ -f \"$ctl/fail$2\" ]; then exit 3; fi\n"
                                  "exit 0\n";
        m_script = m_control.filePath(u"tec xfer.sh"_s);
        QFile file(m_script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The program's path has a blank: the setting quotes it.
        qputenv("HESTOVA_TEC_TRANSFER", ("\"" + m_script + "\" --scale 3").toUtf8());
        RegisterStoreTerminalDrivers();
    }
    void TearDown() override
    {
        qunsetenv("HESTOVA_TEC_TRANSFER");
        TecDriverTest::TearDown();
    }

    // An empty marker is enough for fail98 or hang155, as the script only tests that the file
    // exists; poll carries content to be copied over the transfer file.
    void Mark(const QString &name, const QByteArray &content = QByteArray())
    {
        QFile file(m_control.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every run: working folder, then the arguments.
    QList<QStringList> Runs() const
    {
        // Before the first run there is no log, and the result is an empty list.
        QFile file(m_control.filePath(u"runs.log"_s));
        QList<QStringList> runs;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                runs << line.split(u'|');
        }
        return runs;
    }

    // The expected log entry for a command. The fixture's own driver only supplies the file name
    // here, which matches the tested driver's because both have number 3 and the same program
    // folder. The folder is canonical because pwd may resolve links in the temporary path.
    QStringList Run(int command) const
    {
        return {QFileInfo(m_program.path()).canonicalFilePath(), u"--scale"_s, u"3"_s, u"2"_s,
                QString::number(command), command == 182 || command == 338 ? u"01eeeeeeeeeeeeee"_s : u"01"_s,
                driver.DriverFile()};
    }

    QTemporaryDir m_control;
    QString m_script;
};

TEST_F(TecCommandTest, TheRegisteredDriverRunsTheConfiguredCommandForEveryTransfer)
{
    std::unique_ptr<T_DeviceDM> made = TerminalDriverFactory().Create(1101);
    ASSERT_TRUE(made);
    auto *tec = qobject_cast<TTECH9000DM *>(made.get());
    ASSERT_NE(tec, nullptr);
    tec->DeviceNumber = 3;
    std::vector<T_DevDocument> received;
    tec->OnDocument = [&received](const T_DevDocument &d) { received.push_back(d); };
    ASSERT_TRUE(tec->InitDevice()) << tec->LastError.Text.toStdString();
    ASSERT_TRUE(tec->ConnectDevice());
    EXPECT_TRUE(tec->Timer.isActive());
    // Stopped so that the direct call below is the only poll; one more from the timer would add a
    // 182 to the runs compared at the end.
    tec->Timer.stop();

    Mark(u"poll"_s, Header("000007", "261214", "101500") + "\r\n" + ItemLine("000007", 1, "0042", "2", "350")
                        + "\r\n" + Trailer("000007", "350") + "\r\n\x1a");
    tec->TimerTimer();
    tec->Timer.stop();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].DocumentNo, u"000007"_s);
    ASSERT_EQ(received[0].Lines.size(), 1u);
    EXPECT_EQ(received[0].Lines[0].Barcode, u"0042"_s);
    EXPECT_DOUBLE_EQ(received[0].Lines[0].Value, 3.5);

    EXPECT_FALSE(tec->StopDevice());
    QList<QStringList> runs = Runs();
    for (QStringList &run : runs)
        run[0] = QFileInfo(run[0]).canonicalFilePath();
    EXPECT_EQ(runs, (QList<QStringList>{Run(65), Run(59), Run(182), Run(338), Run(66)}));
}

// Transfer returns the program's exit code, 0 or 3 here, and -1 when the run timed out or was
// refused. The script would sleep for 30 seconds, so the 3-second limit ends it.
TEST_F(TecCommandTest, AFailingOrHangingCommandFailsItsTransfer)
{
    ASSERT_TRUE(driver.InitDevice());
    TTecTransferCommand command(u"\""_s + m_script + u"\" --scale 3"_s);
    command.RunTimeoutMs = 3000; // long enough for the runs that end on a loaded machine
    ASSERT_EQ(command.Start(), 1);
    EXPECT_EQ(command.Transfer(2, 98, u"01"_s, driver.DriverFile()), 0);
    Mark(u"fail98"_s);
    EXPECT_EQ(command.Transfer(2, 98, u"01"_s, driver.DriverFile()), 3);
    Mark(u"hang155"_s);
    // A transfer asked for while that one hangs (a window's, during the events of the wait) is refused.
    int nested = 0;
    // The fail98 marker is still there, so a nested run that got through would return 3 and add a
    // log entry; -1 shows it was refused. Had the wait handled no events, the initial 0 would
    // remain.
    QTimer::singleShot(50, [&] { nested = command.Transfer(2, 98, u"01"_s, driver.DriverFile()); });
    const qsizetype before = Runs().size();
    EXPECT_EQ(command.Transfer(2, 155, u"01"_s, driver.DriverFile()), -1);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(Runs().size(), before + 1) << "the nested transfer never started";

    // Through the driver: a refused PLU file sends no keys.
    std::unique_ptr<T_DeviceDM> made = TerminalDriverFactory().Create(1101);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->InitDevice());
    TdxMemData items;
    OpenItemList(items);
    // Key 120 is in range, so a key file would be due if command 98 had not failed on the marker
    // left from above.
    AddItem(items, u"42"_s, 0.5, 120);
    const qsizetype beforeSend = Runs().size();
    EXPECT_FALSE(made->SendData(items, nullptr));
    EXPECT_EQ(Runs().size(), beforeSend + 1) << "command 155 is not run after a refused 98";
}

// Two messages keep the causes apart: no control available at all, and a configured command that
// cannot be started. The latter is tried with a full path and with a bare program name.
TEST_F(TecCommandTest, WithoutARunnableCommandTheDeviceDoesNotStart)
{
    qputenv("HESTOVA_TEC_TRANSFER", "");
    std::unique_ptr<T_DeviceDM> unset = TerminalDriverFactory().Create(1101);
    ASSERT_TRUE(unset);
    EXPECT_FALSE(unset->InitDevice());
    EXPECT_EQ(unset->LastError.Text, u"Ο έλεγχος μεταφοράς της ζυγαριάς TEC δεν είναι διαθέσιμος σε αυτό το σύστημα"_s);

    for (const QByteArray &missing : {QByteArray("/nonexistent/tecxfer 1"), QByteArray("no-such-tec-transfer-program")}) {
        qputenv("HESTOVA_TEC_TRANSFER", missing);
        std::unique_ptr<T_DeviceDM> made = TerminalDriverFactory().Create(1101);
        ASSERT_TRUE(made);
        EXPECT_FALSE(made->InitDevice()) << missing.constData();
        EXPECT_EQ(made->LastError.Text, u"Ο έλεγχος μεταφοράς της ζυγαριάς TEC δεν ξεκίνησε"_s);
    }
    EXPECT_TRUE(Runs().isEmpty());
}

} // namespace
