/*
 * Pins down the byte layout of the stored device tables, then drives a fiscal holder through
 * activation, link test, deactivation and driver events against a recording driver. The fixture
 * registers a maker for model 254, and a driver is built from the fixture's fields at the moment
 * Activate or GetInfo asks for one, so a test sets those fields first. The holder owns the driver
 * it keeps, while the fixture holds just a raw pointer to the latest one. The table tests at the
 * end compare the holder's own VAT and department tables with what the driver receives after
 * activation.
 */
#include "devices/holders/DeviceTableBlobs.h"
#include "devices/holders/T_FiscalDeviceDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include <devices/fiscal/PeripheralAttachment.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <core/text/environment.h>
#include <testsupport/scopedhook.h>

#include <QtEndian>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DeviceTableBlobs, VatRatesAreLittleEndianDoublesFromElementZero)
{
    // Rate i starts at byte 8 * i, so 6.0 lies at byte 8, 24.0 at byte 24, and four rates fill 32
    // bytes. Element zero is stored too, which keeps the VAT category usable as the index.
    const QByteArray blob = EncodeVatRatesBlob({0.0, 6.0, 13.0, 24.0});
    ASSERT_EQ(blob.size(), 32);
    EXPECT_EQ(blob.left(8), QByteArray(8, '\0'));
    EXPECT_EQ(qFromLittleEndian<double>(blob.constData() + 8), 6.0);
    // 24.0 is 1.5 * 2^4, which as an IEEE double is 0x4038000000000000. With the low byte first,
    // 38 40 comes last. The raw bytes are compared so that an encoder and decoder sharing the same
    // wrong order cannot pass.
    EXPECT_EQ(blob.mid(24, 8), QByteArray::fromHex("0000000000003840")); // 24.0
    TArrVatData rates;
    EXPECT_TRUE(DecodeVatRatesBlob(blob, rates));
    EXPECT_EQ(rates, (TArrVatData{0.0, 6.0, 13.0, 24.0}));
    // An empty blob is a valid empty table: decoding succeeds and must clear the four rates left
    // from the call before.
    EXPECT_TRUE(DecodeVatRatesBlob(QByteArray(), rates));
    EXPECT_TRUE(rates.isEmpty());
    EXPECT_EQ(EncodeVatRatesBlob({}), QByteArray());
}

TEST(DeviceTableBlobs, DepartmentsRoundTripByteForByte)
{
    // Element 0 stays default-built and must give 28 zero bytes. Within a record the VAT category
    // takes bytes 0 to 3, the name length byte 4, the name bytes 5 to 23, the flag byte 24 and
    // filler the last three.
    TArrDepData departments(3);
    departments[1] = TDepData{2, QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ"), 1};
    departments[2] = TDepData{4, QStringLiteral("ΠΟΛΥ ΜΕΓΑΛΟ ΟΝΟΜΑ ΤΜΗΜΑΤΟΣ"), 0};
    const QByteArray blob = EncodeDepartmentsBlob(departments);
    ASSERT_EQ(blob.size(), 3 * 28);
    EXPECT_EQ(blob.left(28), QByteArray(28, '\0'));
    // Department 1: VAT category 2, 13 name bytes in code page 1253, the flag, zero filler.
    EXPECT_EQ(blob.mid(28, 5), QByteArray::fromHex("020000000d"));
    EXPECT_EQ(blob.mid(33, 2), QByteArray("\xc3\xc1"));
    // The name field holds 19 bytes and starts at 33. Thirteen are used, so bytes 46 to 51 must be
    // zeroed rather than left with old memory, or equal tables would give different blobs.
    EXPECT_EQ(blob.mid(46, 6), QByteArray(6, '\0'));
    EXPECT_EQ(blob.at(52), 1);
    EXPECT_EQ(blob.mid(53, 3), QByteArray(3, '\0'));
    // Department 2's name is cut to 19 characters.
    EXPECT_EQ(blob.at(56 + 4), 19);

    TArrDepData decoded;
    ASSERT_TRUE(DecodeDepartmentsBlob(blob, decoded));
    ASSERT_EQ(decoded.size(), 3);
    EXPECT_EQ(decoded[1].VatIndex, 2);
    EXPECT_EQ(decoded[1].Name, QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ"));
    EXPECT_EQ(decoded[1].DefaultForVat, 1);
    EXPECT_EQ(decoded[2].Name, QStringLiteral("ΠΟΛΥ ΜΕΓΑΛΟ ΟΝΟΜΑ Τ"));
    // Cutting the long name happens once, at the first encoding. Loading and saving again must
    // leave the stored bytes as they are.
    EXPECT_EQ(EncodeDepartmentsBlob(decoded), blob);
}

TEST(DeviceTableBlobs, SaleTypesRoundTrip)
{
    const TArrSaleTypes saleTypes{{3, QStringLiteral("ΧΟΝΔΡΙΚΗ"), 7}, {0, QString(), 0}};
    const QByteArray blob = EncodeSaleTypesBlob(saleTypes);
    ASSERT_EQ(blob.size(), 56);
    // The sale type id is a little-endian 32-bit number in the last four bytes of the 28-byte
    // record.
    EXPECT_EQ(blob.mid(24, 4), QByteArray::fromHex("07000000"));
    TArrSaleTypes decoded;
    ASSERT_TRUE(DecodeSaleTypesBlob(blob, decoded));
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded[0].DeviceCode, 3);
    EXPECT_EQ(decoded[0].Name, QStringLiteral("ΧΟΝΔΡΙΚΗ"));
    EXPECT_EQ(decoded[0].SaleTypeId, 7);
    EXPECT_EQ(EncodeSaleTypesBlob(decoded), blob);
}

TEST(DeviceTableBlobs, PartialRecordsAreNeverReadPast)
{
    TArrVatData rates{99.0};
    // Two rates take 16 bytes and three stray bytes follow. The result is false, yet both whole
    // rates are delivered and the old 99.0 is gone, so a caller can get usable data along with a
    // failure.
    EXPECT_FALSE(DecodeVatRatesBlob(EncodeVatRatesBlob({0.0, 13.0}) + QByteArray("\x01\x02\x03", 3), rates));
    EXPECT_EQ(rates, (TArrVatData{0.0, 13.0}));
    // Five bytes hold no whole rate, so the list must end up empty instead of keeping the rates
    // decoded above.
    EXPECT_FALSE(DecodeVatRatesBlob(QByteArray(5, '\x40'), rates));
    EXPECT_TRUE(rates.isEmpty());

    TArrDepData departments;
    QByteArray damaged = EncodeDepartmentsBlob({TDepData{}, TDepData{1, QStringLiteral("Α"), 1}});
    // Two records take 56 bytes. With 55 left, the second is incomplete and is dropped whole, not
    // filled in with zeros.
    damaged.chop(1);
    EXPECT_FALSE(DecodeDepartmentsBlob(damaged, departments));
    EXPECT_EQ(departments.size(), 1);

    // A stored name length beyond the field reads as the field's 19 bytes.
    QByteArray record = EncodeDepartmentsBlob({TDepData{1, QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤ"), 0}});
    // Byte 4 is the name length. Where char is signed, 200 is stored as -56, so the decoder must
    // neither take it as negative nor read 200 bytes out of a 28-byte record. The record still
    // counts as valid.
    record[4] = char(200);
    ASSERT_TRUE(DecodeDepartmentsBlob(record, departments));
    EXPECT_EQ(departments[0].Name, QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤ"));

    TArrSaleTypes saleTypes;
    // One byte short of a single record.
    EXPECT_FALSE(DecodeSaleTypesBlob(QByteArray(27, '\0'), saleTypes));
    EXPECT_TRUE(saleTypes.isEmpty());
}

// A fiscal holder whose event handlers record what reaches them.
class RecordingFiscalHolder final : public T_FiscalDeviceDM
{
public:
    void LookupItem(const QString &code) override { events << QStringLiteral("item ") + code; }
    void AddSaleLine(qint32 kind, double quantity, double, double) override
    {
        // The default number format drops trailing zeros, so a quantity of 2.0 is recorded as "2".
        events << QStringLiteral("line %1 %2").arg(kind).arg(quantity);
    }
    bool BeginJournalBlock(const QString &fileName) override
    {
        events << QStringLiteral("begin ") + fileName;
        // Refusing the block lets a test see that the holder's answer travels back through the
        // driver's event.
        return false;
    }
    // The byte is recorded as a number, not as a character.
    void ModeChanged(quint8 mode) override { events << QStringLiteral("mode %1").arg(mode); }
    bool ConfirmStart() override
    {
        events << QStringLiteral("confirm");
        return confirm;
    }
    QStringList events;
    bool confirm = true;
};

// Gives each test a holder that belongs to this computer and uses model 254, so Activate succeeds
// unless the test changes something.
class FiscalHolderTest : public ::testing::Test
{
protected:
    FiscalHolderTest()
    {
        // The maker captures the fixture and reads openResult and stateAfterFailedOpen at each
        // call. A change made between two activations therefore applies to the next driver.
        FiscalDriverFactory().Register(254, [this] {
            auto driver = std::make_unique<RecordingPosDM>();
            Planted(*driver, &TPosDriverFields::ModelName) = QStringLiteral("Δοκιμαστικό");
            EditSettings(*driver)->Mode = 2;
            Planted(*driver, &TPosDriverFields::ParamFormKind) = 9;
            // The length is given because the string starts with a zero byte. Without it the array
            // would be empty.
            Planted(*driver, &TPosDriverFields::DefaultParams) = QByteArray("\x00\x0a\x00\x01\x01\x01", 6);
            driver->openResult = openResult;
            driver->stateAfterFailedOpen = stateAfterFailedOpen;
            Planted(*driver, &TPosDriverFields::LastZNumber) = 41;
            // Ownership passes to the caller on return, so this pointer is valid just as long as
            // the caller keeps the driver. A driver made for GetInfo also overwrites it.
            lastDriver = driver.get();
            return driver;
        });
        // Model 101 stands for a driver whose construction throws.
        FiscalDriverFactory().Register(101, [] () -> std::unique_ptr<T_PointOfSalesDM> {
            throw std::runtime_error("construction failed");
        });
        // Makes sure that model 100 has no maker, whatever was registered before the test.
        FiscalDriverFactory().Unregister(100);
        holder.ModelCode = 254;
        holder.PCName = GetPCName();
        // The attacher belongs to the class rather than to one driver, so the destructor has to
        // clear it or it would carry over into later tests.
        T_PointOfSalesDM::SetPeripheralAttacher(AttachConfiguredPeripherals);
    }
    ~FiscalHolderTest() override { T_PointOfSalesDM::SetPeripheralAttacher({}); }

    // Both hooks are members so that they exist before the constructor body changes the
    // registries. Members are destroyed in reverse order, so the holder and its driver go before
    // the hooks.
    const TScopedHook<TFiscalDriverFactory> m_factory{FiscalDriverFactory()};
    const TScopedHook<TPeripheralRegistry> m_peripherals{PeripheralRegistry()};
    bool openResult = true;
    std::optional<PosDriverState> stateAfterFailedOpen;
    RecordingPosDM *lastDriver = nullptr;
    RecordingFiscalHolder holder;
};

TEST_F(FiscalHolderTest, DeviceOfAnotherComputerIsRefused)
{
    // An empty computer name does not mean "any computer". It matches none, and no driver is
    // created.
    holder.PCName.clear();
    EXPECT_FALSE(holder.Activate());
    EXPECT_EQ(holder.PosDriver, nullptr);
    EXPECT_EQ(holder.GetStatus(), 5);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(holder.GetStatus()), QStringLiteral("Δικτυακή σύνδεση"));
}

TEST_F(FiscalHolderTest, ThisComputerInAnotherCaseActivates)
{
    const QString name = GetPCName();
    QString otherCase;
    // Swaps the case of each letter and leaves digits and signs alone, so the name differs from
    // the real one in case alone.
    for (const QChar c : name)
        otherCase += c.isUpper() ? c.toLower() : c.toUpper();
    holder.PCName = otherCase;
    ASSERT_TRUE(holder.Activate());
    EXPECT_EQ(holder.GetStatus(), 1);
    ASSERT_NE(holder.PosDriver, nullptr);
    EXPECT_EQ(lastDriver->Settings().ModelCode, 254);
    // The model's default string was used and is kept for the next save.
    EXPECT_EQ(holder.Params, QByteArray("\x00\x0a\x00\x01\x01\x01", 6));
    // The driver already has 41 as its last Z number, but the holder answers 0 until the link test
    // has passed. After it the answer is 41 + 1 = 42.
    EXPECT_EQ(holder.GetNextZNumber(), 0);
    ASSERT_TRUE(holder.Test());
    EXPECT_EQ(holder.GetStatus(), 3);
    EXPECT_EQ(holder.GetNextZNumber(), 42);
    EXPECT_EQ(holder.events, QStringList{QStringLiteral("confirm")});
    EXPECT_TRUE(holder.Deactivate());
    EXPECT_EQ(holder.PosDriver, nullptr);
    EXPECT_EQ(holder.GetStatus(), 4);
    // Deactivation lasts: a later activation is refused although nothing else about the holder has
    // changed.
    EXPECT_FALSE(holder.Activate());
}

TEST_F(FiscalHolderTest, FailedOpenWithPortErrorReportsThePort)
{
    openResult = false;
    stateAfterFailedOpen = PosDriverState::PortError;
    EXPECT_FALSE(holder.Activate());
    EXPECT_FALSE(holder.Active);
    // The driver outlives its failed open because the status comes from its state: PortError gives
    // 2 here, and DriverError gives 7 below.
    ASSERT_NE(holder.PosDriver, nullptr);
    EXPECT_EQ(holder.GetStatus(), 2);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(holder.GetStatus()), QStringLiteral("Σφάλμα στη θύρα επικοινωνίας"));
    // The default parameters are taken over after a successful open, so a failed one leaves
    // nothing that a later save could store.
    EXPECT_TRUE(holder.Params.isEmpty());

    stateAfterFailedOpen = PosDriverState::DriverError;
    EXPECT_FALSE(holder.Activate());
    EXPECT_EQ(holder.GetStatus(), 7);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(7), QStringLiteral("Σφάλμα στo driver επικοινωνίας"));
}

TEST_F(FiscalHolderTest, ModelsWithoutDriverFailTheActivation)
{
    // Model 100 was unregistered and 101 throws, while the fixture registers nothing for 29, 114
    // and 500. All must end alike: no driver, an error text, and empty information instead of an
    // exception.
    for (const qint32 code : {29, 114, 100, 101, 500}) {
        holder.ModelCode = code;
        EXPECT_FALSE(holder.Activate()) << code;
        EXPECT_EQ(holder.PosDriver, nullptr) << code;
        EXPECT_FALSE(holder.LastError.isEmpty()) << code;
        EXPECT_EQ(holder.GetInfo().ModelName, QString()) << code;
    }
    // The loop ended on 500, so the holder now carries that model's result. Models 100 and 101 are
    // activated again to look at their own messages.
    holder.ModelCode = 100;
    holder.Activate();
    EXPECT_TRUE(holder.DriverNotAvailable);
    EXPECT_TRUE(holder.LastError.contains(QStringLiteral("TNonePosDM")));
    holder.ModelCode = 101;
    holder.Activate();
    // The text of the exception becomes the holder's error unchanged.
    EXPECT_EQ(holder.LastError, QStringLiteral("construction failed"));
}

TEST_F(FiscalHolderTest, InfoComesFromADriverForTheMoment)
{
    // The holder is not active, so a driver is made to answer the question and freed again. The
    // check on PosDriver shows that it is not kept.
    const TFD_Info info = holder.GetInfo();
    EXPECT_EQ(info.ModelName, QStringLiteral("Δοκιμαστικό"));
    EXPECT_EQ(info.Mode, 2);
    EXPECT_EQ(info.ParamFormKind, 9);
    EXPECT_EQ(holder.PosDriver, nullptr);
}

TEST_F(FiscalHolderTest, DriverGetsSettingsAndItsEventsReachTheHolder)
{
    holder.DisplayIdleText = QStringLiteral("ΚΑΛΗΜΕΡΑ");
    holder.DisplayTimer1 = 7000;
    holder.DisplayTimer2 = 7000;
    holder.HeaderText = QStringLiteral("ΚΑΤΑΣΤΗΜΑ\r\nΑΘΗΝΑ");
    holder.FooterText = QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ");
    // The holder's switch is a bool, but the driver's setting is a number, so true must arrive as
    // 1.
    holder.PortTrace = true;
    holder.PrintModeFlags = 2;
    holder.Description = QStringLiteral("Ταμείο 1");
    holder.DeviceNumber = 3;
    // The display comes from this registry entry during activation, so the entry has to be set
    // before Activate.
    PeripheralRegistry().OnScreenDisplay = [](T_PointOfSalesDM &) { return std::make_unique<T_CustomerDisplayDM>(); };
    ASSERT_TRUE(holder.Activate());
    T_PointOfSalesDM &driver = *holder.PosDriver;
    EXPECT_EQ(driver.Settings().DisplayIdleText, QStringLiteral("ΚΑΛΗΜΕΡΑ"));
    EXPECT_EQ(driver.Settings().DisplayTimer1, 7000);
    // The footer has no line break and so becomes one line.
    EXPECT_EQ(driver.GetFooterLines().Count(), 1);
    EXPECT_EQ(driver.Settings().PortTrace, 1);
    EXPECT_EQ(driver.Settings().PrintModeFlags, 2);
    EXPECT_EQ(driver.Settings().Description, QStringLiteral("Ταμείο 1"));
    EXPECT_EQ(driver.Settings().DeviceNumber, 3);
    ASSERT_NE(holder.GetOnScreenDisplay(), nullptr);
    EXPECT_EQ(holder.GetOnScreenDisplay()->Timer1.interval(), 7000);
    EXPECT_EQ(holder.GetOnScreenDisplay()->Timer2.interval(), 7000);

    // The events are called directly, as the driver would raise them, to check that activation
    // connected them to the holder's virtual handlers.
    driver.Events().OnLookupItem(QStringLiteral("520"));
    driver.Events().OnSaleLine(3, 2, 1, 2);
    EXPECT_FALSE(driver.Events().OnEJournalBegin(QStringLiteral("x.txt")));
    // The recorder does not override the handler for journal lines, so this true is the base
    // holder's answer and nothing is added to the events.
    EXPECT_TRUE(driver.Events().OnEJournalLine(QStringLiteral("line"), QString()));
    // The mode is a character code; 'R' is 82.
    driver.Events().OnModeChanged(u'R');
    EXPECT_EQ(holder.events, (QStringList{QStringLiteral("item 520"), QStringLiteral("line 3 2"),
                                          QStringLiteral("begin x.txt"), QStringLiteral("mode 82")}));
}

// The holder's two tables before activation, and what the driver must have after it.
struct PrepareCase
{
    const char *name;
    TArrVatData holderRates;
    TArrDepData holderDepartments;
    TArrVatData driverRates;
    int driverDepartments; // element count; 6 with the defaults
    // Guards the look at element 5, which does not exist when the driver received a table of
    // three.
    bool defaultDepartments;
};

class DriverTables : public FiscalHolderTest, public ::testing::WithParamInterface<PrepareCase>
{
};

TEST_P(DriverTables, EmptyOrZeroTablesGiveTheDriverTheDefaults)
{
    const PrepareCase &c = GetParam();
    holder.VatRates = c.holderRates;
    holder.Departments = c.holderDepartments;
    ASSERT_TRUE(holder.Activate());
    EXPECT_EQ(holder.PosDriver->GetVatRates(), c.driverRates);
    ASSERT_EQ(holder.PosDriver->GetDepartments().size(), c.driverDepartments);
    if (c.defaultDepartments) {
        EXPECT_EQ(holder.PosDriver->GetDepartments()[5].Name, QStringLiteral("ΤΜΗΜΑ-5"));
        EXPECT_EQ(holder.PosDriver->GetDepartments()[5].VatIndex, 5);
        EXPECT_EQ(holder.PosDriver->GetDepartments()[5].DefaultForVat, 1);
    }
    // The holder's own tables never take the defaults.
    EXPECT_EQ(holder.VatRates, c.holderRates);
    // Compares the size alone, which is enough to notice the six default departments being written
    // back.
    EXPECT_EQ(holder.Departments.size(), c.holderDepartments.size());
}

// Element 0 is a placeholder, as departments are numbered from 1. One VAT category above zero is
// enough for the table to count as filled in.
const TArrDepData twoDepartments{TDepData{}, TDepData{2, QStringLiteral("ΑΡΤΟΣ"), 1}, TDepData{4, QString(), 0}};
// Names and flags do not make a table usable: with each VAT category at 0 it is replaced by the
// defaults.
const TArrDepData departmentsWithoutVat{TDepData{}, TDepData{0, QStringLiteral("Α"), 1}, TDepData{0, QString(), 0}};

// The two tables are judged apart. In ZeroRates three zero rates are replaced while the
// departments stay; in NoVatCategory the rates 0 and 24 stay while the departments are replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, DriverTables,
    ::testing::Values(PrepareCase{"OwnTables", {0, 6, 13, 24}, twoDepartments, {0, 6, 13, 24}, 3, false},
                      PrepareCase{"OnlyElementZero", {0}, {TDepData{}}, DefaultVatRates(), 6, true},
                      PrepareCase{"ZeroRates", {0, 0, 0}, twoDepartments, DefaultVatRates(), 3, false},
                      PrepareCase{"NoVatCategory", {0, 24}, departmentsWithoutVat, {0, 24}, 6, true},
                      PrepareCase{"Empty", {}, {}, DefaultVatRates(), 6, true}),
    [](const ::testing::TestParamInfo<PrepareCase> &info) { return std::string(info.param.name); });

TEST_F(FiscalHolderTest, NoDriverMeansEmptyAnswers)
{
    // Before activation questions give empty values and actions give false, so callers need not
    // check for a driver first.
    EXPECT_EQ(holder.GetFiscalNumber(), QString());
    EXPECT_FALSE(holder.GetDeviceDateTime().isValid());
    EXPECT_EQ(holder.GetOnScreenDisplay(), nullptr);
    EXPECT_EQ(holder.GetCommCounter(3), 0);
    EXPECT_FALSE(holder.RunXReport());
    EXPECT_FALSE(holder.AdvancePaper(2));
    EXPECT_FALSE(holder.TestDriver());
    EXPECT_FALSE(holder.RunDriver());
    ASSERT_TRUE(holder.Activate());
    Planted(*holder.PosDriver, &TPosDriverFields::CommCounters)[3] = 5;
    EXPECT_EQ(holder.GetCommCounter(3), 5);
    // A counter that was not set reads as 0 instead of failing.
    EXPECT_EQ(holder.GetCommCounter(7), 0);
    EXPECT_TRUE(holder.RunXReport());
    EXPECT_EQ(lastDriver->calls.last(), QStringLiteral("PrintXReport"));
}

} // namespace
