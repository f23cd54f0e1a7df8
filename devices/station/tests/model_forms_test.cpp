/*
 * Exercises the station and terminal parameter dialogs against in-memory device holders, without a
 * real device. A typical test fills a holder's Params bytes, hands the holder to a form through
 * Device, loads it by LoadParams or by showing the form, changes some widgets and then checks the
 * bytes written back. StoreParams(true), or PCNameChanged(true) on terminal forms, writes the
 * holder, while the false variant is the comparison that tells whether something changed. Fake
 * drivers and keyboards come in through the global factories and registries, which the fixture
 * holds in scoped hooks. Message boxes are answered by the fixture and their texts collected, so
 * no test waits for a user.
 */
#include "devices/station/AdvertiserPanel.h"
#include "devices/station/Cash2Form.h"
#include "devices/station/StationRegistration.h"
#include "devices/fiscal/CasioConfig.h"
#include "devices/station/models/CasioPrmForms.h"
#include "devices/station/models/FiscalModelForms.h"
#include "devices/station/models/StationKeyMap.h"
#include "devices/station/models/TerminalKeyboard.h"
#include "devices/station/models/TerminalModelForms.h"
#include "devices/station/models/TerminalPrmForms.h"

#include <testsupport/loopbackftpserver.h>

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/ParamForms.h>
#include <devices/holders/RetailClientDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalDeviceDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_KeyboardDM.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/security/SLib.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/namedchild.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The model code under which the tests register their own drivers. A holder must carry this same
// code for the factory to pick the fake.
constexpr qint32 FakeModelCode = 254;

// A driver that answers its VAT rates and fills its department table at once.
class TablesDriver final : public T_PointOfSalesDM
{
public:
    TablesDriver()
    {
        ModelName = QStringLiteral("Tables POS");
        m_settings.Mode = 2;
    }
    bool ReadVatRates(TArrVatData &rates) override
    {
        // Four entries, yet the department test expects three VAT rows in the form. Keep the two
        // in step when a rate is added here.
        rates = {0.0, 6.0, 13.0, 24.0};
        return true;
    }
    bool ReadDepartments() override
    {
        // The default element at index 0 takes a place in the list but gives no row in the form:
        // the department test expects exactly two rows, with DepVat 2 and 3.
        Departments = {TDepData{}, TDepData{2, QStringLiteral("ΓΑΛΑ"), 0}, TDepData{3, QStringLiteral("ΨΩΜΙ"), 1}};
        return true;
    }
};

// The IBM terminal's own keyboard and device report.
class FakeTerminalKeyboard final : public TTerminalKeyboard
{
public:
    // Writable so that a test can swap the keyboard under an open form. The default key table is
    // expected for 1 and an empty map for 2.
    int Number = 1;
    int KeyboardNumber() const override { return Number; }
};

// Derives from TTerminalKeyboardOwner as well, which gives a form a way from the driver to its
// keyboard and device report.
class IbmDriver final : public T_PointOfSalesDM, public TTerminalKeyboardOwner
{
public:
    IbmDriver() { ModelName = QStringLiteral("IBM 4694"); }
    // The pointer leads to a member of this driver, so it is valid only as long as the driver
    // lives.
    TTerminalKeyboard *PosKeyboard() override { return HasKeyboard ? &Keys : nullptr; }
    QString BuildDeviceReport() override { return QStringLiteral("Terminal 12, keyboard 1"); }
    FakeTerminalKeyboard Keys;
    bool HasKeyboard = true;
};

// A serial keyboard whose default port is 9600, even parity, 8 bits, 1 stop bit.
class FakeKeyboard final : public T_KeyboardDM
{
public:
    // The defaults test expects COM4, 9600 and even parity on the form after this string is
    // applied, so a change here must be followed there.
    FakeKeyboard() { DefaultParams = QByteArray::fromHex("000602010104"); }
    bool OpenKeyboard() override { return true; }
};

// Shared fixture. The hook members are built before SetUp and destroyed after TearDown, so they
// span the whole test body, including the registrations a test makes in the global registries.
class ModelFormsTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Each message is recorded and answered with Yes at once. The lambda captures the fixture,
        // so the answerer must not outlive it.
        m_answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
            shown << request.text;
            return int(mrYes);
        });
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the answerer is gone before the base
        // fixture cleans up.
        m_answerer.reset();
        DataModTest::TearDown();
    }
    // A station holder whose driver is made by maker.
    void AttachDriver(TRetailClientDM &holder, std::function<std::unique_ptr<T_PointOfSalesDM>()> maker)
    {
        // The registration comes first because CreateDriverByModel needs a maker for the code that
        // SetDeviceType has just set.
        FiscalDriverFactory().Register(FakeModelCode, std::move(maker));
        holder.SetDeviceType(FakeModelCode);
        holder.CreateDriverByModel();
    }

    // Message texts in the order they appeared. Tests compare the whole list, so an unexpected
    // extra message also fails them.
    QStringList shown;
    const TScopedHook<TFiscalDriverFactory> m_factory{FiscalDriverFactory()};
    const TScopedHook<TPeripheralRegistry> m_peripherals{PeripheralRegistry()};
    const TScopedHook<TParamFormRegistry> m_fiscalForms{FiscalParamForms()};
    const TScopedHook<TParamFormRegistry> m_terminalForms{TerminalParamForms()};

private:
    std::unique_ptr<MessageAnswerer> m_answerer;
};

// -- The station key map ---------------------------------------------------------------

TEST(StationKeyMapTest, MapsKeepTheirLayout)
{
    // A key map is a string in which the position is the key and the character its code. Here
    // position 0 holds 65 and position 1 holds 66, while 255, the null character and everything
    // past the end read as 0.
    const QList<int> keys = StationKeyMap::KeysOfMap(QStringLiteral("AB") + QChar(255) + QChar(0));
    EXPECT_EQ(keys.mid(0, 5), (QList<int>{65, 66, 0, 0, 0})) << "255 and the missing keys read as 0";
    // The way back is not an exact mirror: the four characters grow to 256, and the null at
    // position 3 comes back as 255.
    const QString map = StationKeyMap::MapOfKeys(keys);
    ASSERT_EQ(map.size(), 256);
    EXPECT_EQ(map.at(0), QChar(65));
    EXPECT_EQ(map.at(3), QChar(255)) << "a key mapped to 0 is stored as 255";
    EXPECT_EQ(map.at(255), QChar(255));
    // The table is one character short of a full map, with positions 0 to 254. The checked entries
    // map a key to itself, for example 186 to 0xba.
    const QString ibm = StationKeyMap::Ibm4694DefaultMap();
    ASSERT_EQ(ibm.size(), 255);
    EXPECT_EQ(ibm.at(8), QChar(0x08));
    EXPECT_EQ(ibm.at(13), QChar(0x0d));
    EXPECT_EQ(ibm.at(186), QChar(0xba));
    EXPECT_EQ(ibm.at(222), QChar(0xde));
    EXPECT_EQ(StationKeyMap::KeysOfMap(ibm).at(255), 0) << "the table has no entry for key 255";
}

// Follows a four-character map through the grid and back. The form expands it to 256 rows, one row
// is edited to 0, and the stored map must have full length with 255 wherever the key is 0.
TEST_F(ModelFormsTest, KeyGridStoresTheWholeMap)
{
    TRetailClientDM holder;
    holder.KeyMap = QStringLiteral("0123");
    T_Cash2Form form;
    TdxMemData *vKeyMDS = NamedChild<TdxMemData>(form, QStringLiteral("VKeyMDS"));
    form.Device = &holder;
    form.LoadParams();
    vKeyMDS->First();
    EXPECT_EQ(vKeyMDS->FieldByName(QStringLiteral("vKeyDesc")).AsString(), QStringLiteral("0"));
    vKeyMDS->Next();
    vKeyMDS->Edit();
    // Row 1 held the character 1. After the edit its code is 0, which has to be written as 255 and
    // not as a null character.
    vKeyMDS->FieldByName(QStringLiteral("vKey")).SetValue(0);
    vKeyMDS->Post();
    EXPECT_TRUE(form.StoreParams(true));
    ASSERT_EQ(holder.KeyMap.size(), 256);
    EXPECT_EQ(holder.KeyMap.at(0), u'0');
    EXPECT_EQ(holder.KeyMap.at(1), QChar(255)) << "a key mapped to 0";
    EXPECT_EQ(holder.KeyMap.at(2), u'2');
    EXPECT_EQ(holder.KeyMap.at(4), QChar(255)) << "keys the short map did not hold";
    // One row stands for one key position, so adding or removing a row would break the link
    // between row and key. The data set refuses both by throwing.
    EXPECT_ANY_THROW(vKeyMDS->Append());
    EXPECT_ANY_THROW(vKeyMDS->Delete());
    EXPECT_EQ(vKeyMDS->RecordCount(), 256) << "rows are neither inserted nor deleted";

    // A second form reads back what the first one stored. Its comparison must find no change,
    // which shows that the 255 padding survives a load and a store unaltered.
    T_Cash2Form again;
    TdxMemData *againVKeyMDS = NamedChild<TdxMemData>(again, QStringLiteral("VKeyMDS"));
    again.Device = &holder;
    again.LoadParams();
    EXPECT_FALSE(again.StoreParams(false));
    againVKeyMDS->First();
    againVKeyMDS->Next();
    EXPECT_EQ(againVKeyMDS->FieldByName(QStringLiteral("vKey")).AsInteger(), 0);
}

// The same dialog class serves a plain fiscal printer too, and in that case it must leave KeyMap
// empty even on a full store.
TEST_F(ModelFormsTest, OnlyTheStationKeepsAKeyMap)
{
    T_FiscalDeviceDM printer;
    printer.Params = QByteArray(106, '\0');
    T_Cash2Form form;
    form.Device = &printer;
    form.LoadParams();
    // Storing first puts the bytes into the form's own shape, so the comparison below works on
    // what the form itself wrote.
    form.StoreParams(true);
    EXPECT_TRUE(printer.KeyMap.isEmpty());
    EXPECT_FALSE(form.StoreParams(false)) << "a printer's dialog changes nothing when nothing was edited";
}

// Checks two effects of focus in the key grid: the application-wide key map is suspended so that
// raw keys arrive, and a pressed key moves the cursor to the row with its scan code.
TEST_F(ModelFormsTest, KeysPressedInTheGridSelectTheirRow)
{
    TRetailClientDM holder;
    T_Cash2Form form;
    TDBGrid *posKeyGrid = NamedChild<TDBGrid>(form, QStringLiteral("PosKeyGrid"));
    TdxMemData *vKeyMDS = NamedChild<TdxMemData>(form, QStringLiteral("VKeyMDS"));
    form.Device = &holder;
    form.show();
    QApplication::processEvents();
    // Set before the grid gets the focus, so there is a value to put aside on entry and to bring
    // back on leaving.
    ApplicationKeyMap() = QStringLiteral("installed");
    // The page has to be the current one first, since a widget on a hidden page cannot take the
    // focus right away.
    form.PageControl->setCurrentWidget(NamedChild<QWidget>(form, QStringLiteral("TabKeyBoard")));
    posKeyGrid->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(ApplicationKeyMap().isEmpty()) << "cleared while the grid has the focus";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key synchronously, so the selected row can be checked on the next
    // line without running the event loop.
    QApplication::sendEvent(posKeyGrid, &enter);
    EXPECT_EQ(vKeyMDS->FieldByName(QStringLiteral("ScanCode")).AsInteger(), 13);
    EXPECT_EQ(posKeyGrid->currentIndex().column(), 1) << "the description column";
    // The keypad modifier decides the row. Keypad 5 has the Windows virtual key code 101, whereas
    // the 5 of the digit row would be 53.
    QKeyEvent pad(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    QApplication::sendEvent(posKeyGrid, &pad);
    EXPECT_EQ(vKeyMDS->FieldByName(QStringLiteral("ScanCode")).AsInteger(), 101);
    // Moving the focus out of the grid is what brings the saved map back, so the focus events must
    // be processed before the check.
    form.BtnOk->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ApplicationKeyMap(), QStringLiteral("installed"));
    // The map is global state. It is emptied so that the text set above does not reach later
    // tests.
    ApplicationKeyMap().clear();
    form.reject();
}

// Checks the default button of the keyboard page: it takes the port settings from the keyboard
// object, fills the key map and opens the keyboard again with the new port.
TEST_F(ModelFormsTest, KeyboardDefaultsTakeTheKeyboardsPort)
{
    int made = 0;
    for (int model = 0; model <= 8; ++model) {
        // Models 0 to 8 all get the same counting maker, so the count holds whichever type the
        // form asks for.
        PeripheralRegistry().Keyboards[model] = [&made](T_PointOfSalesDM &) {
            ++made;
            return std::make_unique<FakeKeyboard>();
        };
    }
    TRetailClientDM holder;
    // The keyboard makers take a driver by reference, so the holder needs one before the form can
    // make a keyboard.
    AttachDriver(holder, [] { return std::make_unique<TablesDriver>(); });
    T_Cash2Form form;
    QComboBox *keyboardType = NamedChild<QComboBox>(form, QStringLiteral("KeyboardType"));
    QWidget *panelKeyboardPort = NamedChild<QWidget>(form, QStringLiteral("PanelKeyboardPort"));
    QComboBox *keyboardPort = NamedChild<QComboBox>(form, QStringLiteral("KeyboardPort"));
    form.Device = &holder;
    form.LoadParams();
    keyboardType->setCurrentIndex(4);
    // isHidden is used because the form is never shown. isVisible would be false for each child of
    // a closed window and would prove nothing.
    EXPECT_FALSE(panelKeyboardPort->isHidden());
    keyboardPort->setCurrentIndex(0);
    // Fills only keys 0 to 2, so position 65 would be stored as 255. The 65 found there after the
    // click can only come from the defaults.
    form.LoadKeyMap(QStringLiteral("zzz"));
    // Reset here so that keyboards made while the form loaded or the type was chosen do not enter
    // the count.
    made = 0;
    form.BtnDefKeyClick();
    EXPECT_EQ(keyboardPort->currentText(), QStringLiteral("COM4"));
    EXPECT_EQ(
        NamedChild<QComboBox>(form, QStringLiteral("KeyboardBaud"))->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(NamedChild<QComboBox>(form, QStringLiteral("KeyboardParity"))->currentText(),
        QStringLiteral("Even Parity"));
    EXPECT_EQ(made, 2) << "made for its defaults, then made and opened with the new port";
    const QString map = form.StoredKeyMap();
    EXPECT_EQ(map.at(65), QChar(65));
    EXPECT_EQ(map.at(255), QChar(255)) << "key 255 ends with 0";
    keyboardType->setCurrentIndex(0);
    EXPECT_TRUE(panelKeyboardPort->isHidden());
}

// -- Micrelec ----------------------------------------------------------------------------

TEST_F(ModelFormsTest, MicrelecOptionsLiveInBytes12To15)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.Params[14] = 1;
    holder.ModelCode = 164;
    TMicrelecPrm form;
    form.Device = &holder;
    // LoadParams is not called here. Showing the form loads the values, and the visibility checks
    // need a shown window anyway.
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.StatusCbox->isChecked());
    EXPECT_TRUE(form.TransferFilesCBox->isChecked());
    EXPECT_TRUE(form.InvoiceZCBox->isChecked());
    EXPECT_FALSE(form.WithoutVatAmountCBox->isChecked());
    EXPECT_TRUE(form.InvoiceZCBox->isVisible()) << "model 164 reads its fiscal files";
    EXPECT_TRUE(form.Pictures.Find(QStringLiteral("Ergo3"))->isVisible());
    EXPECT_EQ(form.StatusCbox->text(), QStringLiteral("Status Before Transmit "));
    // Writes the form's state once without edits, so the comparison that follows measures only
    // later changes.
    form.StoreParams(true);
    EXPECT_FALSE(form.StoreParams(false)) << "nothing changed";
    form.StatusCbox->setChecked(false);
    form.WithoutVatAmountCBox->setChecked(true);
    EXPECT_TRUE(form.StoreParams(false));
    form.StoreParams(true);
    // Clearing one box and checking the other both turn a 0 into a 1, in bytes 12 and 15. Bytes 13
    // and 14 keep the values they were loaded with.
    EXPECT_EQ(holder.Params.mid(12, 4), QByteArray::fromHex("01000101"));
    form.reject();
}

TEST_F(ModelFormsTest, MicrelecExtraBoxesFollowTheModel)
{
    TRetailClientDM holder;
    // Twelve bytes, indexes 0 to 11, so the option bytes from 12 on are absent. The form must
    // still open.
    holder.Params = QByteArray::fromHex("000000000000000000000000");
    holder.ModelCode = 52;
    TMicrelecPrm form;
    form.Device = &holder;
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.TransferFilesCBox->isVisible()) << "52 is in the list, though it has no picture";
    EXPECT_FALSE(form.Pictures.Find(QStringLiteral("Ergo3"))->isVisible());
    form.reject();

    holder.ModelCode = 14;
    // Model 14 hides the transfer box, but byte 13 still passes through it: 1 loads as unchecked,
    // and checking the hidden box writes 0.
    holder.Params = QByteArray(106, '\0');
    holder.Params[13] = 1;
    TMicrelecPrm cosmos;
    cosmos.Device = &holder;
    cosmos.show();
    QApplication::processEvents();
    EXPECT_FALSE(cosmos.TransferFilesCBox->isVisible());
    EXPECT_TRUE(cosmos.Pictures.Find(QStringLiteral("ImageCosmos"))->isVisible());
    EXPECT_FALSE(cosmos.TransferFilesCBox->isChecked()) << "hidden, yet loaded";
    cosmos.TransferFilesCBox->setChecked(true);
    cosmos.StoreParams(true);
    EXPECT_EQ(holder.Params.at(13), '\0') << "and written back";
    cosmos.reject();
}

// -- Eutron, Sharp, SAM4S, iPalm -------------------------------------------------------------

struct EutronCase
{
    int Baud, Parity, Data, Stop;
    bool Enq;
    const char *Code;
};

class EutronCodes : public ::testing::TestWithParam<EutronCase>
{
};

TEST_P(EutronCodes, FollowThePortSettings)
{
    const EutronCase &c = GetParam();
    EXPECT_EQ(EutronProtocolCode(c.Baud, c.Parity, c.Data, c.Stop, c.Enq).toStdString(), std::string(c.Code));
}

// The first two rows differ only in Enq, which turns the last digit from 7 into 3. Each of the
// five rows with an empty code departs from the valid 6, 0, 1, 1 in a single setting, so each
// tests one rejection on its own: baud 7, data 0, parity 3, stop 0 and baud 10.
INSTANTIATE_TEST_SUITE_P(Ports, EutronCodes,
                         ::testing::Values(EutronCase{6, 0, 1, 1, false, "40187"}, EutronCase{6, 0, 1, 1, true, "40183"},
                                           EutronCase{3, 2, 1, 2, false, "11287"}, EutronCase{9, 1, 1, 1, true, "62183"},
                                           EutronCase{7, 0, 1, 1, false, ""}, EutronCase{6, 0, 0, 1, false, ""},
                                           EutronCase{6, 3, 1, 1, false, ""}, EutronCase{6, 0, 1, 0, false, ""},
                                           EutronCase{10, 0, 1, 1, false, ""}));

// The protocol text is computed from the port boxes and must follow each change at once, without a
// store in between.
TEST_F(ModelFormsTest, EutronShowsTheCodeOfItsPort)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.Params[1] = 6;  // 9600
    holder.Params[3] = 1; // 8 bits
    holder.Params[4] = 1;  // 1 stop bit
    TEutronPrm form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.Protocol->text(), QStringLiteral("40187"));
    // click() toggles the box and emits clicked as a user would. setChecked would change the state
    // without that signal.
    form.ENQCbox->click();
    EXPECT_EQ(form.Protocol->text(), QStringLiteral("40183"));
    EXPECT_TRUE(form.StoreParams(false));
    // Index 7 has no protocol code, so the text turns into the Greek for not supported. The choice
    // is still stored: byte 1 becomes 7.
    NamedChild<QComboBox>(form, QStringLiteral("POSBaud"))->setCurrentIndex(7);
    EXPECT_EQ(form.Protocol->text(), QStringLiteral("Δεν υποστηρίζεται"));
    form.StoreParams(true);
    EXPECT_EQ(holder.Params.at(11), '\1');
    EXPECT_EQ(holder.Params.at(1), '\7');
}

// Older or foreign holders may carry fewer bytes than a model uses. The forms must read the
// missing ones as defaults and lengthen the string when storing.
TEST_F(ModelFormsTest, ShortStringsGrowToTheModelsBytes)
{
    TRetailClientDM holder;
    holder.Params = QByteArray("\x02\x06\x00\x01\x01", 5);
    TSAM4SPrm sam4s;
    sam4s.Device = &holder;
    sam4s.LoadParams();
    EXPECT_FALSE(sam4s.QuantCbox->isChecked());
    // Even the comparison lengthens the string, here from 5 to 13 bytes. The gap from byte 5 to
    // byte 11 must be zeros and not leftover memory.
    sam4s.StoreParams(false);
    ASSERT_EQ(holder.Params.size(), 13);
    EXPECT_EQ(holder.Params.mid(5, 7), QByteArray(7, '\0'));

    // Ten bytes end at index 9, so the terminal number at byte 10 is missing and the form falls
    // back to 1. Storing 25 has to create that byte.
    holder.Params = QByteArray(10, '\0');
    TSharp455Prm sharp;
    sharp.Device = &holder;
    sharp.LoadParams();
    EXPECT_EQ(sharp.TerminalNo->value(), 1) << "a string without byte 10";
    sharp.TerminalNo->setValue(25);
    sharp.StoreParams(true);
    EXPECT_EQ(quint8(holder.Params.at(10)), 25);
}

// The fake driver fills its tables inside the call, so the rows must be there as soon as the click
// returns, with no event loop run.
TEST_F(ModelFormsTest, IPalmReadsItsDepartmentsAtOnce)
{
    TRetailClientDM holder;
    AttachDriver(holder, [] { return std::make_unique<TablesDriver>(); });
    TiPalmPrm form;
    form.Device = &holder;
    form.LoadParams();
    NamedChild<QPushButton>(form, QStringLiteral("BtnGetDep"))->click();
    QList<int> vats;
    for (form.DepMDS->First(); !form.DepMDS->Eof(); form.DepMDS->Next())
        vats << form.DepMDS->FieldByName(QStringLiteral("DepVat")).AsInteger();
    // Two rows from a list of three departments: the empty entry at index 0 is left out.
    EXPECT_EQ(vats, (QList<int>{2, 3}));
    EXPECT_EQ(form.VatMDS->RecordCount(), 3);
}

// -- Draft printer ------------------------------------------------------------------------

TEST_F(ModelFormsTest, DraftPrinterKeepsItsSecondText)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.Params2 = QStringLiteral("\"Not installed\";1;1");
    TDraftPrinter form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.PPort->currentIndex(), -1);
    EXPECT_EQ(form.CodePageCbox->currentText(), QStringLiteral("928"));
    EXPECT_EQ(form.ComboEmulation->currentText(), QStringLiteral("IBM emulation"));
    EXPECT_TRUE(form.StoreParams(true));
    EXPECT_EQ(holder.Params2, QStringLiteral(";1;1")) << "a printer that is not installed is stored empty";

    // Neither abc nor 9x counts as a number, although the second starts with a digit. Both boxes
    // must land on index 0 and not on an empty choice.
    holder.Params2 = QStringLiteral("x;abc;9x");
    form.LoadParams();
    EXPECT_EQ(form.CodePageCbox->currentIndex(), 0) << "unreadable numbers give index 0";
    EXPECT_EQ(form.ComboEmulation->currentIndex(), 0);

    // This model has a fixed code page. The stored index 0 is overridden by 928 on loading, the
    // box is locked, and storing writes index 1 while the emulation keeps its 0.
    holder.Params2 = QStringLiteral("x;0;0");
    TPosiflex7000 posiflex;
    posiflex.Device = &holder;
    posiflex.LoadParams();
    EXPECT_EQ(posiflex.CodePageCbox->currentText(), QStringLiteral("928"));
    EXPECT_FALSE(posiflex.CodePageCbox->isEnabled());
    posiflex.StoreParams(true);
    EXPECT_EQ(holder.Params2, QStringLiteral(";1;0"));
}

// -- IBM and CTR400 ------------------------------------------------------------------------

TEST_F(ModelFormsTest, IbmFormRoutesTheTerminalsKeysWhileShown)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.Params[0] = 12;
    // Borrowed pointer to the driver made for the holder. It lets the test press keys and swap the
    // keyboard number; the maker passes the ownership on.
    IbmDriver *driver = nullptr;
    AttachDriver(holder, [&driver] {
        auto made = std::make_unique<IbmDriver>();
        driver = made.get();
        return made;
    });
    ASSERT_NE(driver, nullptr);
    int driverKeys = 0;
    // Installed before the form opens, so that there is a handler for the form to displace and
    // restore.
    driver->Keys.OnKey = [&driverKeys](int) { ++driverKeys; };
    {
        // The inner block ends the form's life before the last check on the driver's handler.
        TIBMPos4694 form;
        form.Device = &holder;
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.TerminalSpin->value(), 12);
        EXPECT_EQ(form.InfoMemo->toPlainText(), QStringLiteral("Terminal 12, keyboard 1"));
        // Key 40 goes to the form and selects row 40 in the grid, while the driver's own counter
        // stays at 0.
        driver->Keys.OnKey(40);
        EXPECT_EQ(driverKeys, 0);
        EXPECT_EQ(NamedChild<TdxMemData>(form, QStringLiteral("VKeyMDS"))
                      ->FieldByName(QStringLiteral("ScanCode"))
                      .AsInteger(),
            40);
        form.DefKeyBtnClick();
        EXPECT_EQ(form.StoredKeyMap().at(13), QChar(0x0d));
        EXPECT_EQ(form.StoredKeyMap().at(0), QChar(255));
        // The default table belongs to keyboard 1. With number 2 the same button clears the map,
        // which is stored as 256 characters of 255.
        driver->Keys.Number = 2;
        form.DefKeyBtnClick();
        EXPECT_EQ(form.StoredKeyMap(), QString(256, QChar(255))) << "another keyboard: every key 0";
        // Above 127 on purpose: the byte is a signed char when read through at(), hence the quint8
        // cast in the check.
        form.TerminalSpin->setValue(200);
        form.StoreParams(true);
        EXPECT_EQ(quint8(holder.Params.at(0)), 200) << "the terminal number wins over the port";
        form.reject();
    }
    driver->Keys.OnKey(40);
    EXPECT_EQ(driverKeys, 1) << "the driver's handler is back";

    TIBMPos4610 ibm4610;
    ibm4610.Device = &holder;
    ibm4610.LoadParams();
    // The keyboard number is still 2 here, yet the default table is loaded, so this dialog does
    // not depend on it. Key 0 is stored as 255, keys 1 and 2 as themselves.
    ibm4610.DefKeyBtnClick();
    EXPECT_EQ(ibm4610.StoredKeyMap().left(3), QString(QChar(255)) + QChar(1) + QChar(2));
    ibm4610.ChkBoxEmphasized->setChecked(true);
    ibm4610.StoreParams(true);
    EXPECT_EQ(holder.Params.at(1), '\1');
}

// This dialog keeps its settings in an ini file under the program folder as well as in the holder.
// The test follows that file from loading through rewriting to opening it.
TEST_F(ModelFormsTest, Ctr400WritesTheVendorsFileOnEveryComparison)
{
    QTemporaryDir folder;
    // The program folder is global, so the old value is kept here and set again at the end.
    const QString previous = ProgramFolder();
    SetProgramFolder(folder.path());
    const QString ini = Ctr400OposIniFile();
    EXPECT_EQ(ini, QDir(folder.path()).absoluteFilePath(QStringLiteral("ZAVORUD/CTR_OPOS/opos.ini")));
    QDir().mkpath(QFileInfo(ini).absolutePath());
    {
        // The block matters: QSettings writes its pending values when it is destroyed, so the file
        // is complete before the form reads it.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("POS-3/SN"), QStringLiteral("CTR0001"));
        settings.setValue(QStringLiteral("POS-3/COMPORT"), 2);
        settings.setValue(QStringLiteral("POS-3/TCP"), 1);
        settings.setValue(QStringLiteral("POS-3/IP"), QStringLiteral("10.0.0.9"));
        settings.setValue(QStringLiteral("POS-3/LASTZ"), 17);
    }
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    // Byte 0 is the station number and selects the POS-3 section written above.
    holder.Params[0] = 3;
    TCTR400Prm form;
    form.Device = &holder;
    QList<QUrl> opened;
    // Replaces the desktop call with a recorder, so nothing is launched and the addresses can be
    // checked.
    form.OpenUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    form.LoadParams();
    EXPECT_EQ(form.SNMask->text(), QStringLiteral("CTR0001"));
    EXPECT_EQ(
        NamedChild<QComboBox>(form, QStringLiteral("POSComport"))->currentText(), QStringLiteral("COM2"));
    EXPECT_TRUE(form.IPMask->isEnabled());
    form.StoreParams(false);
    // Opened only after the rewrite, so it reads the new content. The earlier LASTZ of 17 must be
    // gone, while COMPORT keeps its 2.
    QSettings written(ini, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("POS-3/LASTZ")).toInt(), 0) << "the comparison rewrites the file";
    // It holds the activation key: the owner's alone.
    EXPECT_EQ(QFile::permissions(ini) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // Qt reports owner, user, group and other bits separately. The mask 0x7077 drops the user
    // bits, which only repeat the rights of the current user. A folder also needs the execute bit
    // so that its owner can enter it.
    EXPECT_EQ(QFile::permissions(QFileInfo(ini).absolutePath()) & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(written.value(QStringLiteral("POS-3/COMPORT")).toInt(), 2);
    // The stored path ends with a slash, which absolutePath() itself does not add.
    EXPECT_EQ(written.value(QStringLiteral("GLOBAL/JournalPath")).toString(), QDir(folder.path()).absolutePath() + u'/');

    form.ParamFileBtnClick();
    // The folder named after the serial number does not exist yet, so this call gives the path
    // message and opens nothing. After mkpath the same call succeeds, which leaves two opened
    // addresses in all.
    form.FiscalFilesBtnClick();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Η διαδρομή δεν βρέθηκε")});
    QDir(folder.path()).mkpath(QStringLiteral("CTR0001"));
    form.FiscalFilesBtnClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).toLocalFile(), ini);
    EXPECT_TRUE(opened.at(1).toLocalFile().endsWith(QStringLiteral("/CTR0001")));
    SetProgramFolder(previous);
}

// -- Casio ---------------------------------------------------------------------------------

TEST_F(ModelFormsTest, Casio300TRecord)
{
    TRetailClientDM holder;
    holder.Params = TCasio300TConfig::Defaults().Encode();
    TCasio300TPrm form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.Directory->text(), QStringLiteral(".\\"));
    EXPECT_EQ(form.ScanNo->text(), QStringLiteral("4800"));
    EXPECT_EQ(form.MachineCbox->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(form.StoreParams(false));
    // The stored machine number is the index plus one, so index 4 becomes 5 in byte 141.
    form.MachineCbox->setCurrentIndex(4);
    EXPECT_TRUE(form.StoreParams(true));
    ASSERT_EQ(holder.Params.size(), 144);
    EXPECT_EQ(holder.Params.at(141), '\5');

    // Twenty bytes do not make a record, so the form opens with empty fields instead of reading
    // the ones as settings. Storing still writes a full record, and the missing machine choice,
    // index -1, becomes 0.
    holder.Params = QByteArray(20, '\1');
    TCasio300TPrm shortForm;
    shortForm.Device = &holder;
    shortForm.LoadParams();
    EXPECT_TRUE(shortForm.Directory->text().isEmpty());
    EXPECT_EQ(shortForm.MachineCbox->currentIndex(), -1);
    shortForm.StoreParams(true);
    ASSERT_EQ(holder.Params.size(), 144);
    EXPECT_EQ(holder.Params.at(141), '\0');
}

// Loads a record cut to its short form. The fields inside the short part survive, while those
// beyond it take defaults and are written in full length on the next store.
TEST_F(ModelFormsTest, Casio3000Record)
{
    TCasio3000Config stored = TCasio3000Config::Defaults();
    stored.PluMax = 40000;
    stored.RegisterNo = 3;
    stored.Modem = 1;
    stored.Phone = QStringLiteral("2101234567");
    TRetailClientDM holder;
    // The cut loses PluMax: 40000 was encoded, but the form shows 1000 and stores that. The
    // register number, modem choice and phone lie within the short part.
    holder.Params = stored.Encode().left(TCasio3000Config::ShortSize);
    TCasio3000Prm form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.PluNo->text(), QStringLiteral("1000"));
    EXPECT_EQ(form.CommTypeCbox->currentIndex(), 1);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(form.ComboBox1->isEnabled());
    EXPECT_TRUE(form.EditPhone->isEnabled());
    EXPECT_EQ(form.TimerEdits[0]->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.StoreParams(false)) << "the length alone counts as a change";
    // The file name is kept with a length byte at 14 and room for 127 characters, so the 130 typed
    // here are shortened to 127.
    form.PrmFile->setText(QString(130, u'p'));
    form.StoreParams(true);
    ASSERT_EQ(holder.Params.size(), 204);
    const TCasio3000Config back = TCasio3000Config::Decode(holder.Params);
    EXPECT_EQ(back.PluMax, 1000);
    EXPECT_EQ(back.ProfileFile.size(), 127);
    EXPECT_EQ(back.RegisterNo, 3);
    EXPECT_EQ(back.Phone, QStringLiteral("2101234567"));
    EXPECT_EQ(quint8(holder.Params.at(14)), 127);

    // Without the modem choice the register number does not apply: its box is disabled and 0
    // replaces the 3 on storing.
    form.CommTypeCbox->setCurrentIndex(0);
    EXPECT_FALSE(form.ComboBox1->isEnabled());
    form.StoreParams(true);
    EXPECT_EQ(TCasio3000Config::Decode(holder.Params).RegisterNo, 0);
}

// -- Terminal dialogs -------------------------------------------------------------------------

TEST_F(ModelFormsTest, PriceCheckerFormEditsItsLayout)
{
    T_TerminalDeviceDM holder;
    // Byte 1 gives the first line's size, byte 2 the second's. The third line has no byte, so its
    // box shows no choice, and this is stored as 0xff.
    holder.Params = QByteArray::fromHex("070100");
    TPriceChekerPrm form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.SizeLine[0]->currentText(), QStringLiteral("Μεγάλο"));
    EXPECT_EQ(form.SizeLine[1]->currentText(), QStringLiteral("Κανονικό"));
    EXPECT_EQ(form.SizeLine[2]->currentIndex(), -1);
    EXPECT_TRUE(form.StPort->text().isEmpty());
    EXPECT_TRUE(form.PCNameChanged(true));
    ASSERT_EQ(holder.Params.size(), 14);
    EXPECT_EQ(holder.Params.left(7), QByteArray::fromHex("070100ffffffff"));
    EXPECT_EQ(holder.Params.at(7), 'F');

    // Twenty bytes are not this form's layout. The line settings are still taken from it, so 1
    // gives centred text, but the port is left empty.
    holder.Params = QByteArray(20, '\1');
    form.LoadParams();
    EXPECT_EQ(form.AlignLine[2]->currentText(), QStringLiteral("Κεντρό"));
    EXPECT_TRUE(form.StPort->text().isEmpty()) << "another layout has no port here";
    form.StPort->setText(QStringLiteral("9101"));
    form.PCNameChanged(true);
    ASSERT_EQ(holder.Params.size(), 14);
    EXPECT_EQ(holder.Params.at(0), '\0');
    // The port is stored as a length byte followed by its digits. The literal is split in two
    // because a hex escape would otherwise swallow the 9 that follows.
    EXPECT_EQ(holder.Params.mid(8, 5), QByteArray("\x04" "9101"));
    EXPECT_FALSE(form.PCNameChanged(false));
}

// Two bytes give the port and baud only. The three remaining boxes have no choice, and their index
// -1 is written as the byte ff.
TEST_F(ModelFormsTest, ShelfLabelPortWithoutChoiceStores255)
{
    T_TerminalDeviceDM holder;
    holder.Params = QByteArray::fromHex("0206");
    TELABELSEM30Prm form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.Port.Port->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(form.Port.Baud->currentText(), QStringLiteral("9600"));
    EXPECT_TRUE(form.PCNameChanged(true));
    EXPECT_EQ(holder.Params, QByteArray::fromHex("0206ffffff"));
}

// The settings are one text of terminated fields, numbered from 1 by the reader. Loading goes
// field by field and ends at the first number it cannot read, keeping what it has loaded so far.
TEST_F(ModelFormsTest, AdvertiserTextStopsAtItsFirstBadNumber)
{
    T_TerminalDeviceDM holder;
    // Field 7 is empty where a number belongs, so the 6 in field 8 must not reach the aspect ratio
    // box.
    QStringList fields{QStringLiteral("1"), QStringLiteral("/pics/"), QStringLiteral("user"),
                       ScrambledPasswordText(QStringLiteral("pw")), QStringLiteral("10.0.0.1"), QStringLiteral("21"),
                       QString(), QStringLiteral("6")};
    holder.Params = StationSettings::JoinFields(fields).toLatin1();
    TAdvertiserParamForm form;
    form.Device = &holder;
    // Taken before loading, so the later check shows that the box was left as it stood and does
    // not rely on a particular default.
    const int ratio = form.Advertiser->AspectRatioCBox->currentIndex();
    form.LoadParams();
    EXPECT_EQ(form.Advertiser->FolderEdit->text(), QStringLiteral("/pics/"));
    EXPECT_EQ(form.Advertiser->FTPPasswordEdit->text(), QStringLiteral("pw"));
    EXPECT_EQ(form.Advertiser->FTPPasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Advertiser->AspectRatioCBox->currentIndex(), ratio) << "loading stopped at field 7";

    form.Advertiser->IntervalSEdit->setValue(15);
    form.Advertiser->ScrollingCBox->setChecked(true);
    // Scrolling and blinking exclude each other: checking the second clears the first.
    form.Advertiser->BlinkingCBox->setChecked(true);
    EXPECT_FALSE(form.Advertiser->ScrollingCBox->isChecked());
    EXPECT_TRUE(form.PCNameChanged(true));
    const QString text = QString::fromLatin1(holder.Params);
    const StationSettings::TFieldReader reader(text);
    // A store writes the complete set of 34 fields, although only eight were loaded.
    EXPECT_EQ(text.count(StationSettings::FieldEnd), 34);
    EXPECT_EQ(reader.Text(4).value_or(QString()), ScrambledPasswordText(QStringLiteral("pw")));
    // The password is stored in its scrambled form in field 4, and its plain text must not occur
    // anywhere in the stored string.
    EXPECT_FALSE(text.contains(QStringLiteral("pw")));
    EXPECT_EQ(reader.Text(7).value_or(QString()), QStringLiteral("15"));
    EXPECT_EQ(reader.Text(34).value_or(QString()), QStringLiteral("1"));
    EXPECT_FALSE(form.PCNameChanged(false));
}

// Runs the connection test against a server inside the test process, once with the right password
// and once with a wrong one.
TEST_F(ModelFormsTest, AdvertiserFtpTestReachesTheServer)
{
    QTemporaryDir root;
    LoopbackFtpServer server;
    QString reason;
    // A machine that cannot open the local server skips the test with the reason given, so that
    // this does not count as a failure of the form.
    if (!server.Start(root.path(), reason))
        GTEST_SKIP() << reason.toStdString();
    T_TerminalDeviceDM holder;
    TAdvertiserParamForm form;
    form.Device = &holder;
    form.Advertiser->FTPIpEdit->setText(QStringLiteral("127.0.0.1"));
    form.Advertiser->FTPUserEdit->setText(LoopbackFtpServer::User);
    form.Advertiser->FTPPasswordEdit->setText(LoopbackFtpServer::Password);
    form.Advertiser->FTPPortEdit->setText(QString::number(server.Port()));
    form.Advertiser->FtpTest();
    form.Advertiser->FTPPasswordEdit->setText(QStringLiteral("wrong"));
    form.Advertiser->FtpTest();
    form.Advertiser->WeatherTest();
    // The list is compared in order: success, then failure for the wrong password, then the notice
    // from WeatherTest that the function is not available yet.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Η σύνδεση ήταν επιτυχής"), QStringLiteral("Αποτυχία σύνδεσης"),
                                  QStringLiteral("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση")}));
}

// -- The dialog registries ---------------------------------------------------------------------

TEST_F(ModelFormsTest, DialogsAreChosenByTheKindTheDriverDeclares)
{
    // Registers the station's dialogs. It has to run before the first lookup.
    InstallStationHooks();
    quint8 kind = 0;
    // The maker captures kind by reference, so each driver it makes carries the value current at
    // that moment and the loop need not register again.
    FiscalDriverFactory().Register(FakeModelCode, [&kind] {
        auto driver = std::make_unique<TablesDriver>();
        // Sets the declared kind directly in the driver's field, which spares a driver class for
        // each kind.
        Planted(*driver, &TPosDriverFields::ParamFormKind) = kind;
        return driver;
    });
    TRetailClientDM holder;
    holder.ModelCode = FakeModelCode;
    const QList<QPair<quint8, const char *>> expected{
        {0, "T_Cash2Form"},   {1, "TNoPosPrm"},      {2, "TDraftPrinter"},  {3, "TMicrelecPrm"},
        {4, "TSaremaPrm"},    {5, "TEutronPrm"},     {6, "TSharp455Prm"},   {7, "TSAM4SPrm"},
        {8, "TIBMPos4694"},   {9, "TIBMPos4610"},    {10, "TCasio300TPrm"}, {11, "TCasio3000Prm"},
        {12, "TCTR400Prm"},   {13, "TPosiflex7000"}, {14, "TSaremaXPrm"},   {15, "TiPalmPrm"}};
    for (const auto &[declared, className] : expected) {
        kind = declared;
        const std::unique_ptr<T_ModalForm> form = CreateFiscalParamForm(&holder);
        ASSERT_NE(form, nullptr) << int(declared);
        EXPECT_STREQ(form->metaObject()->className(), className);
    }
    // One past the last kind in the table: an unknown kind yields no dialog instead of a fallback.
    kind = 16;
    EXPECT_EQ(CreateFiscalParamForm(&holder), nullptr);
    // A model for which no driver exists is a different case from an unknown kind: it gets the
    // general dialog, the same class as kind 0.
    holder.ModelCode = 114;
    const std::unique_ptr<T_ModalForm> general = CreateFiscalParamForm(&holder);
    ASSERT_NE(general, nullptr);
    EXPECT_STREQ(general->metaObject()->className(), "T_Cash2Form") << "a model without driver";
    for (int terminalKind : {1, 5, 6})
        EXPECT_TRUE(TerminalParamForms().IsRegistered(terminalKind));
    EXPECT_FALSE(TerminalParamForms().IsRegistered(4)) << "the network modem's dialog is its driver's";
}

// Opens several dialogs and saves a picture of each for a look by eye. The check itself only
// demands a width of at least 480 pixels.
TEST_F(ModelFormsTest, FormsOpenReadableAndGrab)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.ModelCode = 164;
    // A fixed folder under the system's temporary path, so the pictures remain after the run and
    // the next run writes to the same names.
    const QString folder = QDir::temp().absoluteFilePath(QStringLiteral("hestova-model-forms"));
    QDir().mkpath(folder);
    const auto grab = [&folder](QWidget &form, const QString &name) {
        form.show();
        // Lets the layout and the first painting take place before the picture is taken.
        QApplication::processEvents();
        const QImage image = form.grab().toImage();
        EXPECT_GE(image.width(), 480) << name.toStdString();
        image.save(QDir(folder).absoluteFilePath(name + QStringLiteral(".png")));
    };
    TMicrelecPrm micrelec;
    micrelec.Device = &holder;
    grab(micrelec, QStringLiteral("micrelec"));
    T_Cash2Form station;
    station.Device = &holder;
    // Shown before the page is chosen, so the form is already loaded when the keyboard page comes
    // to the front. The second show() in grab leaves an open window as it is.
    station.show();
    station.PageControl->setCurrentWidget(NamedChild<QWidget>(station, QStringLiteral("TabKeyBoard")));
    grab(station, QStringLiteral("keyboard"));
    // The holder is shared by the forms above, so its bytes are replaced with a proper record
    // before the next dialog loads them.
    holder.Params = TCasio3000Config::Defaults().Encode();
    TCasio3000Prm casio;
    casio.Device = &holder;
    grab(casio, QStringLiteral("casio3000"));
    T_TerminalDeviceDM terminal;
    TAdvertiserParamForm advertiser;
    advertiser.Device = &terminal;
    grab(advertiser, QStringLiteral("advertiser"));
    TPriceChekerPrm checker;
    checker.Device = &terminal;
    grab(checker, QStringLiteral("pricechecker"));
}

} // namespace
