/*
 * Tests TRetailClientDM, the holder of the station's own point-of-sale device. Activation reads
 * the one RETAILCLIENT row and the POSSETUP group it names, creates the driver for the row's type
 * and hands it settings, rates and departments; SaveParams writes the holder's values back. The
 * journal tests fire the driver's events in the order begin, lines, store, and compare the
 * resulting files. Most tests use a recording driver for model 254, while the last two run
 * TNonePosDM to follow receipt numbers over restarts. The tests share the transaction of DataMod
 * and the global factories and journal settings.
 */
#include "devices/holders/DeviceTableBlobs.h"
#include "devices/holders/JournalFiles.h"
#include "devices/holders/RetailClientDM.h"
#include "devices/holders/T_TerminalsDM.h"
#include <testsupport/devices/recordingposdm.h>
#include <testsupport/devices/possettings.h>

#include <devices/fiscal/PeripheralAttachment.h>
#include <devices/fiscal/TNonePosDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs one statement with named parameters in the shared transaction. It does not commit; callers
// do that where the change has to be stored.
void Execute(const QString &sql, const QVariantMap &params = {})
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
}

QByteArray ReadClientFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives 0 for a file that cannot be examined. Equal numbers before and after a call show that the
// file was not replaced.
ino_t ClientFileId(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A retail client whose journal text can be made unable to grow.
class TestRetailClient final : public TRetailClientDM
{
public:
    int refuseGrowthAt = 0; // the 1-based growth that fails; 0 none
    int growths = 0;

protected:
    bool GrowJournalText(const QString &piece) override
    {
        // Every attempt is counted, refused ones too, and only the attempt with exactly this
        // number fails, so growth works again afterwards. Counting starts at 1, which is why 0
        // never matches.
        if (++growths == refuseGrowthAt)
            return false;
        return TRetailClientDM::GrowJournalText(piece);
    }
};

class RetailClientTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        FiscalDriverFactory().Register(254, [this] {
            auto driver = std::make_unique<RecordingPosDM>();
            // Sixteen zero bytes serve as the model's default settings, so a test can recognise
            // them when the stored string is empty.
            Planted(*driver, &TPosDriverFields::DefaultParams) = QByteArray(16, '\0');
            // The journal being written belongs to the next Z report, so 6 here leads to 0007 in
            // the file names.
            Planted(*driver, &TPosDriverFields::LastZNumber) = 6;
            // A borrowed pointer to the newest driver. The holder owns it, so the pointer is good
            // only as long as that holder keeps its driver.
            lastDriver = driver.get();
            return driver;
        });
        PeripheralRegistry().OnScreenDisplay = [](T_PointOfSalesDM &) {
            return std::make_unique<T_CustomerDisplayDM>();
        };
        T_PointOfSalesDM::SetPeripheralAttacher(AttachConfiguredPeripherals);
    }
    void TearDown() override
    {
        // The attacher is static and would outlast the fixture, so it is cleared before the base
        // class tears down.
        T_PointOfSalesDM::SetPeripheralAttacher({});
        DataModTest::TearDown();
    }

    // A POS group and the station's row naming it.
    void AddStation(int groupId = 1, int rowGroupId = 1, const QVariantMap &group = {})
    {
        QVariantMap params{{QStringLiteral("PS_ID"), groupId},
                           {QStringLiteral("PS_DISPLAYTIMER"), 7},
                           {QStringLiteral("PS_TRACE"), QStringLiteral("t")},
                           {QStringLiteral("PS_PRINTMODE"), 3}};
        for (auto it = group.cbegin(); it != group.cend(); ++it)
            params[it.key()] = it.value();
        // Matching on the id overwrites a group that is already there, so the helper also works
        // when the database brings one along or when it is called twice.
        Execute(QStringLiteral("UPDATE OR INSERT INTO POSSETUP (PS_ID, PS_DESC, PS_SCROLLMESSAGE, PS_DISPLAYTIMER, "
                           "PS_TRACE, PS_PRINTMODE, PS_HEADER, PS_FOOTER) VALUES (:PS_ID, 'Ομάδα', 'ΚΑΛΩΣ ΗΡΘΑΤΕ', "
                           ":PS_DISPLAYTIMER, :PS_TRACE, :PS_PRINTMODE, 'ΚΑΤΑΣΤΗΜΑ', 'ΕΥΧΑΡΙΣΤΟΥΜΕ') "
                           "MATCHING (PS_ID)"),
            params);
        // The station's own row replaces the one a new database comes with.
        Execute(QStringLiteral("DELETE FROM RETAILCLIENT"));
        Execute(QStringLiteral("INSERT INTO RETAILCLIENT (RC_TYPE, PS_ID, RC_KEYS, RC_EFT) VALUES (254, :PS_ID, "
                           "'KEYS', '')"),
            {{QStringLiteral("PS_ID"), rowGroupId}});
        DataMod->IBTransaction.commitRetaining();
    }

    // Gives an invalid value when the table has no row. The column is joined into the text because
    // SQL parameters can stand for values only, not for names.
    QVariant StoredValue(const QString &column)
    {
        fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM RETAILCLIENT"));
        query.execute();
        return query.next() ? query.value(0) : QVariant();
    }

    // Activates and sets what the device reported: fiscal number, Z, clock.
    void ActivateWithJournal(TRetailClientDM &holder)
    {
        AddStation();
        // A failed assertion returns from this helper only, not from the test that called it.
        ASSERT_TRUE(holder.Activate());
        // The values are planted after activation because the driver does not exist before it.
        // Fiscal number, Z number 6 plus one and the date give the names
        // ABC123456780007240314_a.txt and _b.txt used below.
        Planted(*holder.PosDriver, &TPosDriverFields::FiscalNumber) = QStringLiteral("ABC12345678");
        Planted(*holder.PosDriver, &TPosDriverFields::DeviceDateTime) = QDateTime(QDate(2024, 3, 14), QTime(12, 0));
        Planted(*holder.PosDriver, &TPosDriverFields::LastZNumber) = 6;
    }

    // Correct only after an activation, which sets the storage folder that BuildJournalPath reads.
    QString JournalPath(const QString &name) const { return BuildJournalPath(1, name) + name; }

    const TScopedHook<TFiscalDriverFactory> m_factory{FiscalDriverFactory()};
    const TScopedHook<TPeripheralRegistry> m_peripherals{PeripheralRegistry()};
    const TScopedHook<TJournalStorage> m_storage{JournalStorage()};
    RecordingPosDM *lastDriver = nullptr;
    QList<MessageRequest> shown;
    // Records each message box and answers it at once, so no test waits for a user and a test can
    // also assert that nothing was shown.
    const MessageAnswerer answerer{[this](const MessageRequest &request) {
        shown << request;
        return 1;
    }};
};

TEST_F(RetailClientTest, ActivationReadsTheRowAndItsGroup)
{
    AddStation();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    EXPECT_EQ(holder.GetStatus(), 3);
    EXPECT_EQ(holder.ModelCode, 254);
    // The group stores seconds and the timers run in milliseconds: 7 becomes 7000, for both
    // timers.
    EXPECT_EQ(holder.DisplayTimer1, 7000);
    EXPECT_EQ(holder.DisplayTimer2, 7000);
    // The group was stored with a small t, which does not switch tracing on.
    EXPECT_FALSE(holder.PortTrace);
    EXPECT_EQ(holder.PrintModeFlags, 3);
    EXPECT_EQ(holder.DisplayIdleText, QStringLiteral("ΚΑΛΩΣ ΗΡΘΑΤΕ"));
    EXPECT_EQ(holder.Description, QStringLiteral("Εντατική λιανική POS"));
    EXPECT_EQ(holder.KeyMap, QStringLiteral("KEYS"));
    // Activation also hands the key map to the application, not just to the holder.
    EXPECT_EQ(ApplicationKeyMap(), QStringLiteral("KEYS"));
    EXPECT_FALSE(holder.IsBoundToOtherPC());
    ASSERT_NE(lastDriver, nullptr);
    // The same values have to arrive at the driver and, below, at the timers of the on-screen
    // display.
    EXPECT_EQ(lastDriver->Settings().DisplayTimer1, 7000);
    EXPECT_EQ(lastDriver->Settings().DisplayTimer2, 7000);
    ASSERT_NE(holder.GetOnScreenDisplay(), nullptr);
    EXPECT_EQ(holder.GetOnScreenDisplay()->Timer1.interval(), 7000);
    EXPECT_EQ(holder.GetOnScreenDisplay()->Timer2.interval(), 7000);
    EXPECT_EQ(lastDriver->GetFooterLines().Strings(0), QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ"));
    // Activation is what points the journal storage at the program folder. The fixture sets no
    // folder itself.
    EXPECT_EQ(JournalStorage().PrimaryFolder, ProgramFolder());
    EXPECT_TRUE(JournalStorage().UseSubFolders);
    // The empty stored string gave the model's default, kept for the next save.
    EXPECT_EQ(holder.Params, QByteArray(16, '\0'));
    EXPECT_TRUE(shown.isEmpty());
    holder.Deactivate();
}

TEST_F(RetailClientTest, TraceFlagNeedsCapitalT)
{
    AddStation(1, 1, {{QStringLiteral("PS_TRACE"), QStringLiteral("T")}});
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    EXPECT_TRUE(holder.PortTrace);
    // The holder's flag is a bool; the driver receives it as the number 1.
    EXPECT_EQ(lastDriver->Settings().PortTrace, 1);
}

TEST_F(RetailClientTest, RowWithoutItsGroupIsRefusedAndNothingIsWritten)
{
    // Group 1 exists, but the station's row names group 5.
    AddStation(1, 5);
    TRetailClientDM holder;
    EXPECT_FALSE(holder.Activate());
    EXPECT_FALSE(holder.Active);
    EXPECT_EQ(holder.PosDriver, nullptr);
    // The refusal comes before the factory is asked, so no driver was ever made.
    EXPECT_EQ(lastDriver, nullptr);
    EXPECT_FALSE(holder.LastError.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    // The model's default settings must not be stored for a station that was refused.
    EXPECT_TRUE(StoredValue(QStringLiteral("RC_DATA")).isNull());

    // A station without a row fails in the same way as one without a group.
    Execute(QStringLiteral("DELETE FROM RETAILCLIENT"));
    TRetailClientDM empty;
    EXPECT_FALSE(empty.Activate());
}

TEST_F(RetailClientTest, EmptyRatesComeFromTheVatTable)
{
    Execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Α', 13, 0)"));
    Execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, 'C', 24, 0)"));
    Execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (3, 'X', 99, 0)"));
    Execute(QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DEP_DEFVAT) "
                       "VALUES (1, 2, 'ΠΟΛΥ ΜΑΚΡΥ ΟΝΟΜΑ ΤΜ', 2, 'T')"));
    Execute(QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DEP_DEFVAT) VALUES (2, 0, 'Μηδέν', 1, 'T')"));
    AddStation();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    // The code of a VAT row picks the index: the first row gives 13 at 1 and C gives 24 at 3. No
    // row fills index 2, so it stays 0, and the 99 of code X is left out.
    EXPECT_EQ(lastDriver->GetVatRates(), (TArrVatData{0, 13, 0, 24}));
    // Departments are indexed by their number, so number 2 makes three entries, 0 to 2.
    ASSERT_EQ(lastDriver->GetDepartments().size(), 3);
    // The department's row refers to VAT_ID 2, whose code C stands for index 3. The driver gets
    // the index, not the id.
    EXPECT_EQ(lastDriver->GetDepartments()[2].VatIndex, 3);
    EXPECT_EQ(lastDriver->GetDepartments()[2].DefaultForVat, 1);
    EXPECT_EQ(lastDriver->GetDepartments()[2].Name, QStringLiteral("ΠΟΛΥ ΜΑΚΡΥ ΟΝΟΜΑ ΤΜ"));
    // No row has number 1, so the entry is only a filler. The row with number 0 must not slip into
    // it.
    EXPECT_EQ(lastDriver->GetDepartments()[1].VatIndex, 0);
    // The holder keeps its own (empty) tables.
    EXPECT_TRUE(holder.VatRates.isEmpty());
}

// The only department refers to VAT row 77, which does not exist, so nothing usable is left and
// both departments and rates fall back to the defaults. The six entries include the one at index
// 0.
TEST_F(RetailClientTest, DepartmentsWithoutMatchingVatGiveTheDefaults)
{
    Execute(QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID) VALUES (1, 1, 'Α', 77)"));
    AddStation();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    ASSERT_EQ(lastDriver->GetDepartments().size(), 6);
    EXPECT_EQ(lastDriver->GetDepartments()[1].Name, QStringLiteral("ΤΜΗΜΑ-1"));
    EXPECT_EQ(lastDriver->GetVatRates(), DefaultVatRates());
}

TEST_F(RetailClientTest, StoredTablesAndSettingsRoundTrip)
{
    AddStation();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    // These assignments change the holder only. Nothing reaches the table before SaveParams.
    holder.VatRates = {0, 6, 13, 24};
    // Entry 0 is a blank so that the department lands at index 1, its number.
    holder.Departments = {TDepData{}, TDepData{3, QStringLiteral("ΑΡΤΟΣ"), 1}};
    holder.SaleTypes = {TSaleTypeData{2, QStringLiteral("ΧΟΝΔΡΙΚΗ"), 9}};
    // A zero byte and 0xFF show that the settings are stored as binary. The explicit length keeps
    // the zero from ending the array.
    holder.Params = QByteArray("\x00\x06\xff\x01", 4);
    // Character 30 closes each field of this text, so the control character has to survive the
    // round trip too.
    holder.EftParams = QStringLiteral("10.0.0.1") + QChar(30) + u"9000" + QChar(30);
    holder.KeyMap = QStringLiteral("MAP2");
    holder.SaveParams();
    EXPECT_TRUE(shown.isEmpty());
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(StoredValue(QStringLiteral("RC_VAT")).toByteArray(), EncodeVatRatesBlob({0, 6, 13, 24}));
    holder.Deactivate();

    TRetailClientDM again;
    ASSERT_TRUE(again.Activate());
    // Stored rates are used as they are. The VAT table is consulted only when they are empty.
    EXPECT_EQ(again.VatRates, (TArrVatData{0, 6, 13, 24}));
    EXPECT_EQ(again.Departments[1].Name, QStringLiteral("ΑΡΤΟΣ"));
    EXPECT_EQ(again.SaleTypes[0].SaleTypeId, 9);
    EXPECT_EQ(again.Params, QByteArray("\x00\x06\xff\x01", 4));
    EXPECT_EQ(again.EftParams, holder.EftParams);
    EXPECT_EQ(again.KeyMap, QStringLiteral("MAP2"));
    // The pointer now names the second holder's driver, because the factory replaced it during the
    // second activation.
    EXPECT_EQ(lastDriver->GetVatRates(), (TArrVatData{0, 6, 13, 24}));
}

TEST_F(RetailClientTest, KeyMapOfEveryCodeIsStoredAndReadBack)
{
    AddStation();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    QString map;
    for (int code = 0; code < 256; ++code)
        map += QChar(255 - code);
    holder.KeyMap = map;
    holder.SaveParams();
    EXPECT_TRUE(shown.isEmpty()) << "codes 0 and 255 and those without a 1253 character are storable";
    DataMod->IBTransaction.commitRetaining();
    // The column holds two hexadecimal digits per key: codes 255, 254 and 253 give FF, FE and FD.
    // Codes that have no character in the column's code page can be stored this way.
    EXPECT_TRUE(StoredValue(QStringLiteral("RC_KEYS")).toString().startsWith(QStringLiteral("FFFEFD")));
    holder.Deactivate();
    TRetailClientDM again;
    ASSERT_TRUE(again.Activate());
    EXPECT_EQ(again.KeyMap, map);
    EXPECT_EQ(ApplicationKeyMap(), map);
}

// A map stored one byte per key (databases that hold one from before) reads
// back with its codes: 0xC1 is key 193, and the bytes code page 1253 leaves
// undefined (0xAA, 0xD2) keep their codes. Saved again it keeps them.
TEST_F(RetailClientTest, AMapOfOneBytePerKeyReadsBackWithItsCodes)
{
    AddStation();
    QByteArray bytes;
    QString map;
    for (int code = 0; code < 256; ++code) {
        // Each byte equals its place except at 65, 66 and 67, which get the three bytes worth
        // checking on their own.
        const int key = code == 65 ? 0xC1 : code == 66 ? 0xAA : code == 67 ? 0xD2 : code;
        bytes += char(key);
        map += QChar(key);
    }
    ASSERT_EQ(bytes.at(0xC1), char(0xC1));
    // A hexadecimal literal with a cast puts the raw bytes into the column. Text passed as a
    // parameter would go through a character conversion, which the undefined bytes could not pass.
    Execute(QStringLiteral("UPDATE RETAILCLIENT SET RC_KEYS = CAST(x'") + QString::fromLatin1(bytes.toHex())
            + QStringLiteral("' AS VARCHAR(256) CHARACTER SET WIN1253)"));
    DataMod->IBTransaction.commitRetaining();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    ASSERT_EQ(holder.KeyMap.size(), 256);
    // Code page 1253 reads 0xC1 as capital alpha, Unicode 913. The map holds key codes, so 193 is
    // wanted.
    EXPECT_EQ(holder.KeyMap.at(65).unicode(), 193) << "not the Greek letter's 913";
    EXPECT_EQ(holder.KeyMap.at(66).unicode(), 0xAA);
    EXPECT_EQ(holder.KeyMap.at(67).unicode(), 0xD2);
    EXPECT_EQ(holder.KeyMap, map);
    // Saving and loading once more shows that a map read in the old form is not altered when it is
    // written.
    holder.SaveParams();
    holder.Deactivate();
    DataMod->IBTransaction.commitRetaining();
    TRetailClientDM again;
    ASSERT_TRUE(again.Activate());
    EXPECT_EQ(again.KeyMap, map);
}

TEST_F(RetailClientTest, OddLengthBlobKeepsWholeRecordsAndWritesNothing)
{
    AddStation();
    // Two whole rates followed by three bytes that do not make up another record.
    const QByteArray damaged = EncodeVatRatesBlob({0, 13}) + QByteArray("\x01\x02\x03", 3);
    Execute(QStringLiteral("UPDATE RETAILCLIENT SET RC_VAT = :RC_VAT"), {{QStringLiteral("RC_VAT"), damaged}});
    DataMod->IBTransaction.commitRetaining();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    EXPECT_EQ(holder.VatRates, (TArrVatData{0, 13}));
    EXPECT_EQ(lastDriver->GetVatRates(), (TArrVatData{0, 13}));
    // Activation reads the damaged value but does not replace it with the shortened table.
    EXPECT_EQ(StoredValue(QStringLiteral("RC_VAT")).toByteArray(), damaged);
}

TEST_F(RetailClientTest, CurrencyDecimalsOfTheMainCurrency)
{
    TRetailClientDM holder;
    // Works without activation, and a new database gives two decimals.
    EXPECT_EQ(holder.GetCurrencyDecimals(), 2);
    // Changes every currency, so it does not matter which row is the main one.
    Execute(QStringLiteral("UPDATE CURRENCY SET CUR_MODE = 0"));
    EXPECT_EQ(holder.GetCurrencyDecimals(), 0);
}

TEST_F(RetailClientTest, PosErrorIsAModalBox)
{
    AddStation();
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    Planted(*lastDriver, &TPosDriverFields::LastError).Text = QStringLiteral("ΧΑΡΤΙ");
    // The event carries no text. The holder takes it from the driver's LastError, so that has to
    // be planted first.
    lastDriver->Events().OnErrorShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].routine, MessageRoutine::ShowMessageKind);
    EXPECT_EQ(shown[0].text, QStringLiteral("Σφάλμα POS: ΧΑΡΤΙ"));
}

TEST_F(RetailClientTest, JournalBlockWithUnchangedNames)
{
    TRetailClientDM holder;
    ActivateWithJournal(holder);
    T_PointOfSalesDM &driver = *holder.PosDriver;
    const QString a = QStringLiteral("ABC123456780007240314_a.txt");
    const QString b = QStringLiteral("ABC123456780007240314_b.txt");
    // An empty name asks the holder to build the names itself. The beginning creates both files:
    // the "a" file empty, the "b" file with a dash in place of the signature.
    ASSERT_TRUE(driver.Events().OnEJournalBegin(QString()));
    // The path is spelled out here to check the folders without the help of BuildJournalPath.
    EXPECT_EQ(ReadClientFile(ProgramFolder() + QStringLiteral("/ABC12345678/0007/") + a), QByteArray());
    EXPECT_EQ(ReadClientFile(JournalPath(b)), QByteArray("-"));
    // Lines are gathered in memory, and the "a" file normally gets them only when the block is
    // stored.
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("ΓΡΑΜΜΗ 1"), QString()));
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("ΓΡΑΜΜΗ 2"), QString()));
    ASSERT_TRUE(driver.Events().OnEJournalStore(QStringLiteral("SIGNATURE"), 7, QString(), 0, 0));
    // The file is written in the Windows Greek code page with a line end after each line, so
    // comparing it with UTF-8 text would fail.
    const QByteArray text = ConvertCodePage(QStringLiteral("ΓΡΑΜΜΗ 1\r\nΓΡΑΜΜΗ 2\r\n"), CodePageWindowsGreek);
    EXPECT_EQ(ReadClientFile(JournalPath(a)), text);
    EXPECT_EQ(ReadClientFile(JournalPath(b)), QByteArray("SIGNATURE"));

    // The same text again leaves the stored "a" file as it is.
    const ino_t stored = ClientFileId(JournalPath(a));
    // The first store keeps the gathered text and the names, so the block can be stored a second
    // time with another signature.
    ASSERT_TRUE(driver.Events().OnEJournalStore(QStringLiteral("SIGNATURE 2"), 7, QString(), 0, 0));
    EXPECT_EQ(ClientFileId(JournalPath(a)), stored);
    EXPECT_EQ(ReadClientFile(JournalPath(b)), QByteArray("SIGNATURE 2"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(RetailClientTest, BlockThatCouldNotGrowKeepsAllLinesWhenTheZNumberChanges)
{
    TestRetailClient holder;
    ActivateWithJournal(holder);
    T_PointOfSalesDM &driver = *holder.PosDriver;
    // Each line is one growth, so L1 and L2 are taken and L3 is refused.
    holder.refuseGrowthAt = 3;
    ASSERT_TRUE(driver.Events().OnEJournalBegin(QString()));
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("L%1").arg(n), QString()));
    const QString oldA = QStringLiteral("ABC123456780007240314_a.txt");
    // What was gathered before the text could not grow is on the medium already.
    EXPECT_EQ(ReadClientFile(JournalPath(oldA)), QByteArray("L1\r\nL2\r\n"));

    Planted(driver, &TPosDriverFields::LastZNumber) = 7; // a Z report in the middle of the block
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("L4"), QString()));
    // At this point L1 and L2 are in the old "a" file, while L3 and L4 are in memory. Storing has
    // to join them, in that order, under the name for Z number 8.
    ASSERT_TRUE(driver.Events().OnEJournalStore(QStringLiteral("END"), 8, QString(), 0, 0));
    const QString newA = QStringLiteral("ABC123456780008240314_a.txt");
    const QString newB = QStringLiteral("ABC123456780008240314_b.txt");
    EXPECT_EQ(ReadClientFile(JournalPath(newA)), QByteArray("L1\r\nL2\r\nL3\r\nL4\r\n"));
    EXPECT_EQ(ReadClientFile(JournalPath(newB)), QByteArray("END"));
    // Both files under the old name go once the new ones are written, so the block exists only
    // once.
    EXPECT_FALSE(QFile::exists(JournalPath(oldA)));
    EXPECT_FALSE(QFile::exists(JournalPath(QStringLiteral("ABC123456780007240314_b.txt"))));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(RetailClientTest, BlockWithTheDriversFileNameAndATextThatCouldNotGrow)
{
    TestRetailClient holder;
    ActivateWithJournal(holder);
    T_PointOfSalesDM &driver = *holder.PosDriver;
    const QString name = QStringLiteral("EJ0001.TXT");
    // The second growth is refused: A is written to the file, and B starts the text in memory
    // again.
    holder.refuseGrowthAt = 2;
    ASSERT_TRUE(driver.Events().OnEJournalBegin(name));
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("A"), name));
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("B"), name));
    // The driver's own name is not a journal name, so the file lies directly in the program folder
    // and not in a sub folder.
    EXPECT_EQ(ReadClientFile(ProgramFolder() + u'/' + name), QByteArray("A\r\n"));
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("C"), name));
    ASSERT_TRUE(driver.Events().OnEJournalStore(QStringLiteral("NOT STORED"), 7, name, 0, 0));
    // B and C are added behind the A already in the file. With a name given by the driver the
    // signature does not appear in it.
    EXPECT_EQ(ReadClientFile(ProgramFolder() + u'/' + name), QByteArray("A\r\nB\r\nC\r\n"));
}

TEST_F(RetailClientTest, FailedBlockKeepsItsFilesAndStops)
{
    TRetailClientDM holder;
    ActivateWithJournal(holder);
    T_PointOfSalesDM &driver = *holder.PosDriver;
    ASSERT_TRUE(driver.Events().OnEJournalBegin(QString()));
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("L1"), QString()));
    const QString a = QStringLiteral("ABC123456780007240314_a.txt");
    // The "a" file gets contents of its own, so that any later write to it would show.
    ASSERT_EQ(ReplaceJournalFile(JournalPath(a), "STORED"), 0);
    // The Z number changed and the new Z folder cannot be made: a file holds its place.
    Planted(driver, &TPosDriverFields::LastZNumber) = 7;
    // Z number 8 needs a folder named 0008, and this file prevents it.
    ASSERT_EQ(ReplaceJournalFile(ProgramFolder() + QStringLiteral("/ABC12345678/0008"), "FILE"), 0);
    shown.clear();
    // The failure is returned to the driver as well as shown to the user.
    EXPECT_FALSE(driver.Events().OnEJournalStore(QStringLiteral("END"), 8, QString(), 0, 0));
    // The old files may go only after the new ones are written. That write failed, so both must
    // still be there.
    EXPECT_EQ(ReadClientFile(JournalPath(a)), QByteArray("STORED"));
    EXPECT_EQ(ReadClientFile(JournalPath(QStringLiteral("ABC123456780007240314_b.txt"))), QByteArray("-"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().routine, MessageRoutine::ShowMessageKind);
    EXPECT_TRUE(shown.last().text.contains(QStringLiteral("κατά την αποθήκευση των φορολογικών αρχείων\r\n"
                                                          "Απαιτείται έλεγχος τεχνικού\r\n"
                                                          "Η λειτουργία του Φ/E διακόπτεται")));
    // Two different messages come: first the one about the failed write, last the one saying that
    // the device's operation stops.
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("κατά την καταχώρηση στο αποθηκευτικό μέσο")));
}

TEST_F(RetailClientTest, TransferGivenUpEndsTheBlockAndLeavesItsFiles)
{
    TRetailClientDM holder;
    ActivateWithJournal(holder);
    T_PointOfSalesDM &driver = *holder.PosDriver;
    ASSERT_TRUE(driver.Events().OnEJournalBegin(QString()));
    ASSERT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("L1"), QString()));
    ASSERT_TRUE(driver.Events().OnZAbort(1));
    // The block's files stay as the beginning wrote them; no message.
    EXPECT_EQ(ReadClientFile(JournalPath(QStringLiteral("ABC123456780007240314_a.txt"))), QByteArray());
    EXPECT_EQ(ReadClientFile(JournalPath(QStringLiteral("ABC123456780007240314_b.txt"))), QByteArray("-"));
    // Text and name are both cleared, so the lines of the abandoned block cannot end up in the
    // next one.
    EXPECT_TRUE(holder.Journal.JournalTextA.isEmpty());
    EXPECT_TRUE(holder.Journal.JournalNameA.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(RetailClientTest, RegistryCreatesTheStationDevice)
{
    AddStation();
    // The fixture has no hook on the holder factory, so this test brings its own before
    // registering.
    const TScopedHook<THolderFactory> holders{DeviceHolderFactory()};
    DeviceHolderFactory().Register(HolderKind::RetailClient, [] { return std::make_unique<TRetailClientDM>(); });
    TTerminalDevicesDM registry;
    EXPECT_TRUE(registry.CreateRetailClient());
    ASSERT_NE(registry.RetailClient, nullptr);
    EXPECT_EQ(registry.RetailClient->GetStatus(), 3);
    EXPECT_TRUE(registry.FreeRetailClient());
    EXPECT_EQ(registry.RetailClient, nullptr);
}

// The station without a device goes on counting its receipts where its last
// run stopped: the receipt numbers of a restarted till never start over at 1.
TEST_F(RetailClientTest, TheStationWithoutDeviceCountsOnAcrossStarts)
{
    // Model 100 gets the real driver for a station without a device, not the recording one,
    // because its counting is under test.
    FiscalDriverFactory().Register(100, [] { return std::make_unique<TNonePosDM>(); });
    AddStation();
    Execute(QStringLiteral("UPDATE RETAILCLIENT SET RC_TYPE = 100"));
    DataMod->IBTransaction.commitRetaining();
    // Stands for one run of the program: a new holder is activated, makes its receipts and is shut
    // down. Only what was stored can pass from one call to the next.
    const auto run = [](int receipts) {
        TRetailClientDM holder;
        // Assertions that return early need a void function, so a failed activation is reported as
        // a list that matches no expected one.
        if (!holder.Activate() || !holder.PosDriver)
            return QStringList{QStringLiteral("not active")};
        QStringList numbers;
        for (int i = 0; i < receipts; ++i) {
            // The numbers are read before the receipt is opened, so the value is the number that
            // receipt will get.
            holder.PosDriver->ReadReceiptNumbers();
            numbers << holder.PosDriver->Status().NextReceiptNo;
            holder.PosDriver->BeginReceipt({}, {}, {});
            holder.PosDriver->FinishReceipt();
        }
        holder.Deactivate();
        return numbers;
    };
    // Between receipts the station reads the number its next receipt takes, as a device does.
    EXPECT_EQ(run(2), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(run(1), QStringList{QStringLiteral("3")}) << "the second start goes on from the first";
    EXPECT_EQ(run(1), QStringList{QStringLiteral("4")});
}

// Stopped with a receipt open (the program killed between the opening and the
// end): the next start finds that receipt open under its number, as a device
// holds its open receipt; voided and sent again it keeps the number, and the
// receipt after it takes the next one.
TEST_F(RetailClientTest, TheStationWithoutDeviceFindsItsOpenReceiptAfterAStop)
{
    FiscalDriverFactory().Register(100, [] { return std::make_unique<TNonePosDM>(); });
    AddStation();
    Execute(QStringLiteral("UPDATE RETAILCLIENT SET RC_TYPE = 100"));
    DataMod->IBTransaction.commitRetaining();
    {
        TRetailClientDM holder;
        ASSERT_TRUE(holder.Activate());
        ASSERT_NE(holder.PosDriver, nullptr);
        // These two finished receipts take numbers 1 and 2, so the one left open has number 3.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(holder.PosDriver->BeginReceipt({}, {}, {}));
            ASSERT_TRUE(holder.PosDriver->FinishReceipt());
        }
        ASSERT_TRUE(holder.PosDriver->BeginReceipt({}, {}, {}));
        holder.PosDriver->ReadReceiptNumbers();
        ASSERT_EQ(holder.PosDriver->Status().NextReceiptNo, QStringLiteral("3"));
        // Killed here: nothing the driver does on the way out is kept.
        auto *demo = qobject_cast<TNonePosDM *>(holder.PosDriver.get());
        ASSERT_NE(demo, nullptr);
        // Detaches the driver's state callback, so whatever happens when the holder is destroyed
        // at the end of the block is not recorded. Deactivate is left out for the same reason.
        demo->StateReached = nullptr;
    }
    TRetailClientDM holder;
    ASSERT_TRUE(holder.Activate());
    T_PointOfSalesDM &driver = *holder.PosDriver;
    ASSERT_TRUE(driver.ReadReceiptNumbers());
    // The open receipt was recorded when it began, since nothing after that point could be stored.
    EXPECT_EQ(driver.Status().ReceiptOpen, 1) << "the receipt is still open";
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("3"));
    // Voiding closes the receipt without using up its number, so the next one opened is 3 again.
    ASSERT_TRUE(driver.VoidReceipt());
    ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("3")) << "the number the customer saw";
    ASSERT_TRUE(driver.FinishReceipt());
    ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
    driver.ReadReceiptNumbers();
    // Only finishing number 3 moves the count on, to 4.
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("4"));
    ASSERT_TRUE(driver.FinishReceipt());
    holder.Deactivate();
}

} // namespace
