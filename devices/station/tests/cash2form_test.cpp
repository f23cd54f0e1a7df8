/*
 * Exercises the station setup form from loading a holder's settings into its controls to storing
 * them back, along with its device reads, tests and reports. A test sets Device first, then calls
 * LoadParams or shows the form, changes controls found by object name, and checks the holder, the
 * database row or a freshly loaded second form. Fake drivers and peripherals stand in for
 * hardware: they are placed in the shared driver factory and peripheral registry, and the holder's
 * driver is created from its model number. Message boxes are answered by a script that also
 * records their texts, so a test can check what the user was told. The last part derives a form
 * with pages of its own to check that they load and store together with the general ones.
 */
#include "devices/station/AdvertiserPanel.h"
#include "devices/station/Cash2Form.h"
#include "devices/station/ProgrammingForms.h"
#include "devices/station/StationPages.h"
#include "devices/station/StationTablePages.h"
#include "devices/station/StationSettings.h"

#include <core/appfolder.h>
#include <testsupport/loopbackftpserver.h>

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/RetailClientDM.h>
#include <devices/jobs/FiscalPrinterDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CashDrawerDM.h>
#include <devices/peripherals/T_CashScaleDM.h>
#include <devices/peripherals/T_CashTerminalDM.h>
#include <devices/peripherals/T_ScanerDM.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <core/ModalResult.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/namedchild.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SetUp registers the fake driver under this number, and a test gets that driver by passing the
// same number to SetDeviceType before CreateDriverByModel.
constexpr qint32 FakeModel = 254;

// A station driver with three departments, of which number 2 cannot be read,
// recording what it is asked to print and program.
class FakeStationDriver final : public T_PointOfSalesDM
{
public:
    FakeStationDriver()
    {
        ModelName = QStringLiteral("Fake POS");
        m_settings.Mode = 2;
        DepartmentCount = 3;
        Capabilities = 1 | 2 | 8;
    }
    // The position in the list is the VAT code. Position 0 is a filler that gets no row, so these
    // four values make three rows, and code 3 means 24.
    bool ReadVatRates(TArrVatData &rates) override
    {
        rates = {0.0, 6.0, 13.0, 24.0};
        return true;
    }
    // The caller puts the number into DepRec and the rest is filled in around it. Number 2 returns
    // before anything is written, so DepRec then still holds the fields of the previous read. The
    // name made here has 30 characters, longer than the 19 the dialogs keep, so that the cutting
    // can be tested.
    bool ReadDepartments() override
    {
        if (DepRec.Number == 2)
            return false;
        DepRec.Name = QStringLiteral("ΤΜΗΜΑ ΑΡΙΘΜΟΣ %1 ΜΕ ΜΑΚΡΥ ΟΝΟΜΑ").arg(DepRec.Number);
        DepRec.VatIndex = DepRec.Number;
        DepRec.Attribute = 10 + DepRec.Number;
        return true;
    }
    // Notes the record as number:name:VAT:attribute, for example "3:…:3:13", so a test can compare
    // everything that reached the device, and in which order.
    bool ProgramDepartments() override
    {
        programmed << QStringLiteral("%1:%2:%3:%4").arg(DepRec.Number).arg(DepRec.Name).arg(DepRec.VatIndex).arg(DepRec.Attribute);
        return true;
    }
    bool PrintXReport() override
    {
        programmed << QStringLiteral("X");
        return true;
    }
    QStringList programmed;
};

// A scale that always weighs 1.5 kg.
class FakeScale final : public T_CashScaleDM
{
public:
    // The price and the item text passed in are ignored. An empty message together with true
    // stands for a weighing without error.
    bool ReadWeight(double &weight, QString &message, double, const QString &) override
    {
        weight = 1.5;
        message.clear();
        return true;
    }
};

// A scanner that opens and offers its default port (9600, no parity, 8 bits, 1 stop).
class FakeScanner final : public T_ScanerDM
{
public:
    FakeScanner() { DefaultParams = QByteArray::fromHex("0006000101"); }
    bool OpenScanner() override { return true; }
};

// A drawer that counts its openings.
class FakeDrawer final : public T_CashDrawerDM
{
public:
    // The station driver owns the drawer, so the count is kept outside it, in a variable of the
    // test. That variable must outlive the drawer, which is why the test declares it before the
    // holder.
    explicit FakeDrawer(int &openings) : m_openings(openings) {}
    bool OpenPort() override { return true; }
    bool OpenDrawer() override
    {
        ++m_openings;
        return true;
    }

private:
    int &m_openings;
};

// A cash machine that tells who it is.
class FakeCashMachine final : public T_CashTerminalDM
{
public:
    bool OpenTerminal() override { return true; }
    void GetDeviceInfo(QString &deviceName, QString &model, QString &serialNumber) override
    {
        deviceName = QStringLiteral("SelfPay");
        model = QStringLiteral("460");
        serialNumber = QStringLiteral("SN-1");
    }
};

// The station's holder, counting the row writes and activations the form asks for.
class CountingStation final : public TRetailClientDM
{
public:
    int saves = 0;
    int activations = 0;
    // The count is added to the real write and does not replace it, so a test can also read the
    // row back from RETAILCLIENT.
    void SaveParams() override
    {
        ++saves;
        TRetailClientDM::SaveParams();
    }
    // Opens nothing and reports failure, so accepting the form can be tested without a device. The
    // base version is not called.
    bool Activate() override
    {
        ++activations;
        return false;
    }
};

class Cash2FormTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Registered anew for each test, as every test runs on a fixture object of its own.
        FiscalDriverFactory().Register(FakeModel, [] { return std::make_unique<FakeStationDriver>(); });
    }
    void TearDown() override
    {
        answers.Stop();
        DataModTest::TearDown();
    }

    // The holder's settings made what the form stores for them, so that a
    // second form finds nothing changed.
    static void Normalise(T_FiscalDeviceDM &holder)
    {
        // One pass through a form brings the settings to the form's own layout, such as a
        // configuration string lengthened to 106 bytes. Without it the first comparison could find
        // differences that no user made.
        T_Cash2Form form;
        form.Device = &holder;
        form.LoadParams();
        form.StoreParams(true);
    }

    // A column name cannot be a query parameter, so it is put into the statement text, and callers
    // pass literals. The first row alone is read. No row and a null both give an empty text, so a
    // test that expects a value should check for emptiness first.
    QString StoredText(const char *column)
    {
        fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT %1 FROM RETAILCLIENT").arg(QLatin1String(column)));
        query.execute();
        return query.next() && !query.isNull(0) ? query.asString(0) : QString();
    }

    // The texts of the message boxes shown so far.
    QStringList shown() const { return answers.Texts(); }

    // Every message box answered from a script (Yes when it has run out).
    TScriptedAnswers answers{mrYes};
    // The driver factory and the peripheral registry are reached through global functions and
    // shared by whatever runs in the process, so the fixture holds a scoped hook on each for as
    // long as a test lasts.
    const TScopedHook<TFiscalDriverFactory> m_factory{FiscalDriverFactory()};
    const TScopedHook<TPeripheralRegistry> m_peripherals{PeripheralRegistry()};
};

TEST_F(Cash2FormTest, ScannerTimeoutStoresItsByteAndLoadsBack)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    T_Cash2Form form;
    QComboBox *scanerTicks = NamedChild<QComboBox>(form, QStringLiteral("ScanerTicks"));
    form.Device = &holder;
    form.LoadParams();
    NamedChild<QComboBox>(form, QStringLiteral("ScanerTerm"))
        ->setCurrentIndex(StationSettings::TimeoutTermination);
    // Position 4 of the list is 440 ms, and under the timeout termination byte 66 of the
    // configuration string must then be 79.
    scanerTicks->setCurrentIndex(4);
    EXPECT_EQ(scanerTicks->currentText(), QStringLiteral("440 ms"));
    EXPECT_TRUE(form.StoreParams(true));
    EXPECT_EQ(quint8(holder.Params.at(66)), 79);

    // A second form is used because the first one's controls already show the chosen values. Here
    // they can come from the holder alone.
    T_Cash2Form again;
    again.Device = &holder;
    again.LoadParams();
    EXPECT_EQ(
        NamedChild<QComboBox>(again, QStringLiteral("ScanerTerm"))->currentText(), QStringLiteral("TimeOut"));
    EXPECT_EQ(
        NamedChild<QComboBox>(again, QStringLiteral("ScanerTicks"))->currentText(), QStringLiteral("440 ms"));
}

TEST_F(Cash2FormTest, ConfigurationStringKeepsWhatNoControlWrites)
{
    TRetailClientDM holder;
    // Sixteen bytes are far fewer than the 106 the form stores, so this covers both reading a
    // short string and lengthening it. Bytes 12 to 15 get the marks 0xAC to 0xAF, which must come
    // through the store untouched.
    holder.Params = QByteArray(16, '\x07');
    for (int i = 12; i < 16; ++i)
        holder.Params[i] = char(0xA0 + i);
    T_Cash2Form form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(NamedChild<QComboBox>(form, QStringLiteral("POSBaud"))->currentText(), QStringLiteral("19200"))
        << "byte 1 is the baud position";
    EXPECT_EQ(NamedChild<QComboBox>(form, QStringLiteral("DisplayType"))->currentIndex(), -1)
        << "a short string leaves the later lists empty";
    form.StoreParams(true);
    ASSERT_EQ(holder.Params.size(), 106);
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(quint8(holder.Params.at(i)), 0xA0 + i);
    // A list with nothing selected has index -1, which becomes 255 when it is stored in one byte.
    EXPECT_EQ(quint8(holder.Params.at(25)), 255) << "a list without a selection stores 255";
    EXPECT_EQ(quint8(holder.Params.at(45)), 255);
    EXPECT_EQ(holder.Params.at(16), '\0') << "the bytes added are zero";
}

TEST_F(Cash2FormTest, VatRowsBecomeTheHoldersTable)
{
    TRetailClientDM holder;
    T_Cash2Form form;
    form.Device = &holder;
    form.LoadParams();
    // Only the rate is set; the form gives the codes itself, 1 to 4 in the order the rows are
    // added.
    for (const double rate : {6.5, 13.0, 23.0, 24.0}) {
        form.VatMDS->Append();
        form.VatMDS->FieldByName(QStringLiteral("VatData")).SetAsFloat(rate);
        form.VatMDS->Post();
    }
    TDBGrid *grid = NamedChild<TDBGrid>(form, QStringLiteral("VATGrid"));
    // Puts the cursor on the code column on purpose; the grid must move it on to the rate beside
    // it.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(grid->currentIndex().column(), 1) << "the code column is passed over";
    // Deleting the last category leaves 1 to 3; deleting the first renumbers the rest.
    form.VatMDS->Last();
    form.VatMDS->Delete();
    form.StoreParams(true);
    // The holder's list is indexed by VAT code, so a 0.0 filler stands at position 0. With 24
    // deleted, 6.5, 13 and 23 remain as codes 1 to 3.
    EXPECT_EQ(holder.VatRates, (TArrVatData{0.0, 6.5, 13.0, 23.0}));

    // Now 6.5 goes, and 13 and 23 move up from codes 2 and 3 to 1 and 2, so the codes stay without
    // gaps.
    form.VatMDS->First();
    form.VatMDS->Delete();
    QList<int> codes;
    for (form.VatMDS->First(); !form.VatMDS->Eof(); form.VatMDS->Next())
        codes << form.VatMDS->FieldByName(QStringLiteral("VatCode")).AsInteger();
    EXPECT_EQ(codes, (QList<int>{1, 2}));
}

TEST_F(Cash2FormTest, MalformedNumberStopsTheTextAndEmptyModelsShowNo)
{
    TRetailClientDM holder;
    // The fields are read in order, and the third should be a number. At "x" the reading stops:
    // address and port are already in their controls, while SER1 and 60 are never reached.
    holder.EftParams = StationSettings::JoinFields(
        {QStringLiteral("10.0.0.5"), QStringLiteral("8888"), QStringLiteral("x"), QStringLiteral("SER1"), QStringLiteral("60")});
    T_Cash2Form form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(
        NamedChild<QLineEdit>(form, QStringLiteral("EFTTerminal1IP"))->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(
        NamedChild<QLineEdit>(form, QStringLiteral("EFTTerminal1Port"))->text(), QStringLiteral("8888"));
    EXPECT_TRUE(NamedChild<QLineEdit>(form, QStringLiteral("EFTTerminal1Serial"))->text().isEmpty())
        << "reading ended at the malformed model";
    // The control keeps its initial 180, not the 60 in the text, because that field lies after the
    // malformed one.
    EXPECT_EQ(NamedChild<QSpinBox>(form, QStringLiteral("EFTTerminal1Time"))->value(), 180);
    EXPECT_EQ(NamedChild<QComboBox>(form, QStringLiteral("EFTTerminal1Type"))->currentText(),
        QStringLiteral("Όχι"));
    EXPECT_EQ(
        NamedChild<QComboBox>(form, QStringLiteral("EFTTerminal2Type"))->currentText(), QStringLiteral("Όχι"))
        << "an empty text shows no model";
    EXPECT_EQ(NamedChild<QSpinBox>(form, QStringLiteral("EFTTerminal2Time"))->value(), 180);
    EXPECT_EQ(NamedChild<QComboBox>(form, QStringLiteral("CashTerminalType"))->currentIndex(), 0);
}

TEST_F(Cash2FormTest, FtpPasswordIsStoredScrambledAndComesBack)
{
    CountingStation holder;
    T_Cash2Form form;
    TAdvertiserPanel *advertiserPages = NamedChild<TAdvertiserPanel>(form, QStringLiteral("AdvertiserPages"));
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(advertiserPages->FTPPasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(
        NamedChild<QLineEdit>(form, QStringLiteral("CashTerminalPassword"))->echoMode(), QLineEdit::Password);
    advertiserPages->FolderCBox->setCurrentIndex(1);
    advertiserPages->FTPPasswordEdit->setText(QStringLiteral("s3cret!"));
    form.StoreParams(true);
    // StoreParams only fills the holder. The row in the database is written by this separate call,
    // which StoredText depends on.
    holder.SaveParams();
    const QString stored = StoredText("RC_ADVDISPLAY");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    // Field 4 holds the password in scrambled form. If the field were absent, value_or gives an
    // empty text and the comparison fails cleanly.
    EXPECT_EQ(StationSettings::TFieldReader(stored).Text(4).value_or(QString()),
              ScrambledPasswordText(QStringLiteral("s3cret!")));

    T_Cash2Form again;
    TAdvertiserPanel *againAdvertiserPages
        = NamedChild<TAdvertiserPanel>(again, QStringLiteral("AdvertiserPages"));
    again.Device = &holder;
    again.LoadParams();
    EXPECT_EQ(againAdvertiserPages->FTPPasswordEdit->text(), QStringLiteral("s3cret!"));
    againAdvertiserPages->FTPPasswordEdit->clear();
    again.StoreParams(true);
    // A missing field would read as "?", so this passes only when field 4 is there and empty. A
    // cleared password is thus stored as empty and not as the scrambled form of nothing.
    EXPECT_TRUE(StationSettings::TFieldReader(holder.AdvDisplayParams).Text(4).value_or(QStringLiteral("?")).isEmpty());
}

TEST_F(Cash2FormTest, OkWithoutDifferenceWritesNothingAndAChangeWritesTheRow)
{
    CountingStation holder;
    holder.Params = QByteArray(106, '\0');
    Normalise(holder);
    {
        T_Cash2Form form;
        form.Device = &holder;
        // LoadParams is not called here: with Device set, showing the form loads it. The events
        // are processed so that the form is ready before the click.
        form.show();
        QApplication::processEvents();
        form.BtnOk->click();
        // The dialog still ends as accepted, although the row was not written and the device not
        // activated.
        EXPECT_EQ(form.result(), int(mrOk));
        EXPECT_EQ(holder.saves, 0);
        EXPECT_EQ(holder.activations, 0);
    }
    T_Cash2Form form;
    form.Device = &holder;
    form.show();
    QApplication::processEvents();
    NamedChild<QLineEdit>(form, QStringLiteral("EFTTerminal1IP"))->setText(QStringLiteral("192.168.1.7"));
    form.BtnOk->click();
    EXPECT_EQ(holder.saves, 1);
    // The form asks for activation once after the write, although this holder's Activate returns
    // false.
    EXPECT_EQ(holder.activations, 1);
    // The address is the first field of the terminal's text, so the stored column must begin with
    // it.
    EXPECT_TRUE(StoredText("RC_EFT").startsWith(QStringLiteral("192.168.1.7")));
    EXPECT_TRUE(shown().isEmpty()) << "a device that is not running is not asked about";
}

TEST_F(Cash2FormTest, DepartmentNamesCountAsAChangeAtEveryAcceptance)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.Departments = {TDepData(), TDepData{1, QStringLiteral("ΤΜΗΜΑ-1"), 1}};
    Normalise(holder);
    // Storing leaves the holder's department without its name. The test therefore puts the name
    // back, to get a holder that differs from what the form would store.
    EXPECT_TRUE(holder.Departments.at(1).Name.isEmpty());
    holder.Departments[1].Name = QStringLiteral("ΤΜΗΜΑ-1");
    T_Cash2Form form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_EQ(form.DepMDS->FieldByName(QStringLiteral("DepDesc")).AsString(), QStringLiteral("ΤΜΗΜΑ-1"));
    // Nothing was edited, yet the result is true: the table the form builds has no names and the
    // holder's has one, so the comparison finds a difference each time.
    EXPECT_TRUE(form.StoreParams(false));
}

TEST_F(Cash2FormTest, ScaleTestWeighsATestItem)
{
    // The position in the registry is the position in the form's scale list: 1 has a driver, 2 has
    // none and leads to the error below.
    PeripheralRegistry().Scales[1] = [](T_PointOfSalesDM &) { return std::make_unique<FakeScale>(); };
    TRetailClientDM holder;
    holder.SetDeviceType(FakeModel);
    holder.CreateDriverByModel();
    ASSERT_NE(holder.PosDriver, nullptr);
    T_Cash2Form form;
    QComboBox *scaleType = NamedChild<QComboBox>(form, QStringLiteral("ScaleType"));
    form.Device = &holder;
    form.LoadParams();
    scaleType->setCurrentIndex(1);
    NamedChild<QComboBox>(form, QStringLiteral("ComPort3"))->setCurrentIndex(2);
    form.ScaleTest();
    ASSERT_EQ(shown().size(), 1);
    // The weight of 1.5 comes from the fake scale and the price of 12.34 from the form, giving 1.5
    // x 12.34 = 18.51. Each number is padded to six places.
    EXPECT_EQ(shown().at(0), QStringLiteral("TEST ITEM\r\n 1.500 x  12.34 =  18.51"));

    answers.Asked.clear();
    scaleType->setCurrentIndex(2);
    form.ScaleTest();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Σφάλμα στην ενεργοποίηση της ζυγιστικής")})
        << "a model without a driver attaches no scale";
}

TEST_F(Cash2FormTest, ScannedBlankShowsInHexAndADifferentEndSwitchesTheTermination)
{
    TRetailClientDM holder;
    T_Cash2Form form;
    QComboBox *scanerTerm = NamedChild<QComboBox>(form, QStringLiteral("ScanerTerm"));
    form.Device = &holder;
    form.LoadParams();
    scanerTerm->setCurrentIndex(0);
    // The first text is the frame as it came from the port, the second the code without its
    // ending. What the frame has beyond the code, here CR LF, selects the termination, so the list
    // moves from position 0 to CRLF.
    form.ScannerReceived(QStringLiteral("A B\r\n"), QStringLiteral("A B"));
    EXPECT_EQ(NamedChild<QLineEdit>(form, QStringLiteral("ScanerReceived"))->text(),
        QStringLiteral("A [20]B [CR] [LF]"));
    EXPECT_EQ(
        NamedChild<QLineEdit>(form, QStringLiteral("ScanerSent"))->text(), QStringLiteral("A [20]B {Enter}"));
    EXPECT_EQ(scanerTerm->currentText(), QStringLiteral("CRLF"));
    // The rest of this frame is CR CR, which matches no entry, so the earlier choice stays.
    form.ScannerReceived(QStringLiteral("12\r\r"), QStringLiteral("12"));
    EXPECT_EQ(scanerTerm->currentText(), QStringLiteral("CRLF")) << "two CRs change nothing";
}

TEST_F(Cash2FormTest, TabsFollowTheKindOfHolder)
{
    TFiscalPrinterDM printer;
    T_Cash2Form form;
    form.Device = &printer;
    form.show();
    QApplication::processEvents();
    // Asks the tab control and not the page: a page that is not current is hidden anyway, so its
    // own isVisible would say nothing about its tab. A page outside the control has index -1,
    // which also counts as not visible.
    const auto shownTab = [&form](QWidget *tab) { return form.PageControl->isTabVisible(form.PageControl->indexOf(tab)); };
    EXPECT_TRUE(NamedChild<QDoubleSpinBox>(form, QStringLiteral("Timer"))->isVisible());
    for (QWidget *tab : { NamedChild<QWidget>(form, QStringLiteral("TabKeyBoard")),
             NamedChild<QWidget>(form, QStringLiteral("TabScaner")),
             NamedChild<QWidget>(form, QStringLiteral("TabModem")),
             NamedChild<QWidget>(form, QStringLiteral("TabPos1")),
             NamedChild<QWidget>(form, QStringLiteral("TabPos2")),
             NamedChild<QWidget>(form, QStringLiteral("TabAdvertiser")),
             NamedChild<QWidget>(form, QStringLiteral("TabMonitor")),
             NamedChild<QWidget>(form, QStringLiteral("TabCashTerminal")),
             NamedChild<QWidget>(form, QStringLiteral("TabHeaders")) })
        EXPECT_FALSE(shownTab(tab)) << tab->objectName().toStdString();
    EXPECT_TRUE(shownTab(NamedChild<QWidget>(form, QStringLiteral("TabVat"))));
    EXPECT_TRUE(shownTab(NamedChild<QWidget>(form, QStringLiteral("TabControl"))));
    form.reject();

    TRetailClientDM station;
    T_Cash2Form stationForm;
    QWidget *stationFormTabScale = NamedChild<QWidget>(stationForm, QStringLiteral("TabScale"));
    stationForm.Device = &station;
    stationForm.show();
    QApplication::processEvents();
    EXPECT_FALSE(NamedChild<QDoubleSpinBox>(stationForm, QStringLiteral("Timer"))->isVisible());
    EXPECT_TRUE(stationForm.PageControl->isTabVisible(stationForm.PageControl->indexOf(stationFormTabScale)));
    // One device now does both jobs, so the separate scale goes back to position 0 and its tab
    // disappears.
    NamedChild<QComboBox>(stationForm, QStringLiteral("ScanerType"))->setCurrentIndex(2);
    EXPECT_EQ(NamedChild<QComboBox>(stationForm, QStringLiteral("ScaleType"))->currentIndex(), 0)
        << "the scanner-scale takes the scale's place";
    EXPECT_FALSE(
        stationForm.PageControl->isTabVisible(stationForm.PageControl->indexOf(stationFormTabScale)));
    // Pictures of the pages to look at.
    for (QWidget *tab :
        { stationForm.TabData, NamedChild<QWidget>(stationForm, QStringLiteral("TabDisplay3")),
            NamedChild<QWidget>(stationForm, QStringLiteral("TabScaner")),
            NamedChild<QWidget>(stationForm, QStringLiteral("TabControl")),
            NamedChild<QWidget>(stationForm, QStringLiteral("TabAdvertiser")) }) {
        // Each page must be current and painted before it is grabbed. The pictures go to the
        // program folder and are not compared with anything, so they cannot fail the test.
        stationForm.PageControl->setCurrentWidget(tab);
        QApplication::processEvents();
        stationForm.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("station-setup-%1.png").arg(tab->objectName())));
    }
    stationForm.reject();
}

TEST_F(Cash2FormTest, FtpTestConnectsWithTheTypedSettings)
{
    QTemporaryDir root;
    LoopbackFtpServer server;
    QString reason;
    // A machine where the local server cannot start skips the test instead of failing it, as the
    // form is not to blame.
    if (!server.Start(root.path(), reason))
        GTEST_SKIP() << reason.toStdString();
    TRetailClientDM holder;
    T_Cash2Form form;
    TAdvertiserPanel *advertiserPages = NamedChild<TAdvertiserPanel>(form, QStringLiteral("AdvertiserPages"));
    form.Device = &holder;
    form.LoadParams();
    advertiserPages->FTPIpEdit->setText(QStringLiteral("127.0.0.1"));
    advertiserPages->FTPUserEdit->setText(LoopbackFtpServer::User);
    advertiserPages->FTPPasswordEdit->setText(LoopbackFtpServer::Password);
    advertiserPages->FTPPortEdit->setText(QString::number(server.Port()));
    // The connection uses what stands in the controls; StoreParams has not been called, so the
    // holder knows nothing of these settings.
    form.FtpTest();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Η σύνδεση ήταν επιτυχής")});

    answers.Asked.clear();
    advertiserPages->FTPPasswordEdit->setText(QStringLiteral("wrong"));
    form.FtpTest();
    // The right password is put back, so the second failure can come only from the port text,
    // which is not a number.
    advertiserPages->FTPPasswordEdit->setText(LoopbackFtpServer::Password);
    advertiserPages->FTPPortEdit->setText(QStringLiteral("21a"));
    form.FtpTest();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Αποτυχία σύνδεσης"), QStringLiteral("Αποτυχία σύνδεσης")}));
}

TEST_F(Cash2FormTest, HooksOfLaterDriversSayTheyAreNotAvailable)
{
    TRetailClientDM holder;
    T_Cash2Form form;
    form.Device = &holder;
    form.LoadParams();
    NamedChild<QComboBox>(form, QStringLiteral("EFTTerminal1Type"))->setCurrentIndex(1);
    // With a model selected the pairing still answers only with a message. The serial number must
    // stay empty, since no terminal gave one.
    form.EftPair(1);
    form.WeatherTest();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"),
                                  QStringLiteral("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση")}));
    EXPECT_TRUE(NamedChild<QLineEdit>(form, QStringLiteral("EFTTerminal1Serial"))->text().isEmpty());
}

TEST_F(Cash2FormTest, DeviceTablesAreReadIntoTheForm)
{
    TRetailClientDM holder;
    holder.SetDeviceType(FakeModel);
    holder.CreateDriverByModel();
    T_Cash2Form form;
    form.Device = &holder;
    form.LoadParams();
    // Reading the departments also reads the VAT rates first, because each department row shows
    // the rate its VAT code stands for.
    form.GetDepClick();
    ASSERT_EQ(form.VatMDS->RecordCount(), 3) << "the VAT read comes first";
    ASSERT_EQ(form.DepMDS->RecordCount(), 3);
    form.DepMDS->First();
    EXPECT_EQ(form.DepMDS->FieldByName(QStringLiteral("DepDesc")).AsString().size(), 19);
    EXPECT_EQ(form.DepMDS->FieldByName(QStringLiteral("DepDefault")).AsString(), QStringLiteral("Ναι"));
    form.DepMDS->Next();
    // A department that cannot be read keeps its row, with VAT 0 and no name, so the later ones
    // stay at their own numbers.
    EXPECT_EQ(form.DepMDS->FieldByName(QStringLiteral("DepVat")).AsInteger(), 0) << "number 2 failed";
    EXPECT_TRUE(form.DepMDS->FieldByName(QStringLiteral("DepDesc")).AsString().isEmpty());
    EXPECT_EQ(form.DepMDS->FieldByName(QStringLiteral("DepDefault")).AsString(), QStringLiteral("Όχι"));
    form.DepMDS->Next();
    // Department 3 has VAT code 3, which leads to the last of the rates just read, 24.
    EXPECT_DOUBLE_EQ(form.DepMDS->FieldByName(QStringLiteral("DepVatData")).AsFloat(), 24.0);

    form.ClearVatTable();
    EXPECT_TRUE(form.VatMDS->IsEmpty());
    EXPECT_TRUE(form.DepMDS->IsEmpty()) << "clearing the VAT table empties the departments too";
    form.StoreParams(true);
    // With no rows the holder's list is wholly empty; not even the 0.0 filler at position 0 is
    // stored.
    EXPECT_TRUE(holder.VatRates.isEmpty());
    EXPECT_TRUE(holder.Departments.isEmpty());
}

TEST_F(Cash2FormTest, DepartmentProgrammingWritesEachRowToItsNumber)
{
    FakeStationDriver driver;
    T_PgmDepForm dialog(driver, driver);
    dialog.ReadDepartments();
    // Unlike the setup form, this dialog leaves out a department that could not be read, so of
    // three numbers two rows remain.
    ASSERT_EQ(dialog.PrmMDS->RecordCount(), 2);
    ASSERT_TRUE(dialog.ProgramDepartments());
    // The second row is written to number 3, not 2: the number comes from the row's own record and
    // not from its position. The names arrive cut to 19 characters, the last of them a blank, and
    // the attributes 11 and 13 go back as they were read.
    EXPECT_EQ(driver.programmed, (QStringList{QStringLiteral("1:ΤΜΗΜΑ ΑΡΙΘΜΟΣ 1 ΜΕ :1:11"),
                                              QStringLiteral("3:ΤΜΗΜΑ ΑΡΙΘΜΟΣ 3 ΜΕ :3:13")}));
}

TEST_F(Cash2FormTest, StatusPageAndCommandsFollowTheDevice)
{
    TRetailClientDM holder;
    holder.SetDeviceType(FakeModel);
    holder.CreateDriverByModel();
    // The cast holds because the factory creates a FakeStationDriver for FakeModel.
    auto *driver = static_cast<FakeStationDriver *>(holder.PosDriver.get());
    Planted(*driver, &TPosDriverFields::Displays)[1] = std::make_unique<T_CustomerDisplayDM>();
    QString line = QStringLiteral("ΚΑΛΗΜΕΡΑ");
    driver->GetDisplay(1)->WriteLine(1, line, 0);
    // Seven different values, so a counter shown in the wrong control is noticed: position 0 must
    // appear as NAK, 3 as CHK and 6 as CTS.
    Planted(*driver, &TPosDriverFields::CommCounters) = { 1, 2, 3, 4, 5, 6, 7 };
    // 26 hours and 5 seconds ago shows as 1 day 02:00:05. The check below leaves out the last
    // digit, which gives the test a few seconds to run.
    Planted(*driver, &TPosDriverFields::OpenedAt) = QDateTime::currentDateTime().addSecs(-(26 * 3600 + 5));
    // No device is opened, so the state of a running, answering one is set by hand for the status
    // page to show.
    holder.Active = true;
    holder.Communicating = true;
    QString lastShown;
    {
        T_Cash2Form form;
        QLineEdit *dLine1 = NamedChild<QLineEdit>(form, QStringLiteral("DLine1"));
        QPlainTextEdit *memoCapabilities
            = NamedChild<QPlainTextEdit>(form, QStringLiteral("MemoCapabilities"));
        form.Device = &holder;
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(dLine1->text().startsWith(QStringLiteral("ΚΑΛΗΜΕΡΑ")));
        EXPECT_TRUE(memoCapabilities->toPlainText().contains(QStringLiteral("στο τέλος της απόδειξης")));
        EXPECT_TRUE(memoCapabilities->toPlainText().contains(QStringLiteral("-ΠΟΛΛΑΠΛΕΣ ΕΚΠΤΩΣΕΙΣ")));
        form.RefreshStatus();
        EXPECT_EQ(NamedChild<QLabel>(form, QStringLiteral("CashStatus1"))->text(), QStringLiteral("ON-LINE"));
        EXPECT_TRUE(NamedChild<QLineEdit>(form, QStringLiteral("OperateTime"))
                        ->text()
                        .startsWith(QStringLiteral("1 ημ 02:00:0")));
        EXPECT_EQ(NamedChild<QLineEdit>(form, QStringLiteral("ErrorNAK"))->text(), QStringLiteral("   1"))
            << "NAK";
        EXPECT_EQ(NamedChild<QLineEdit>(form, QStringLiteral("ErrorCHK"))->text(), QStringLiteral("   4"))
            << "CHK is counter 3";
        EXPECT_EQ(NamedChild<QLineEdit>(form, QStringLiteral("ErrorCTS"))->text(), QStringLiteral("   7"))
            << "CTS is counter 6";
        EXPECT_EQ(NamedChild<QLineEdit>(form, QStringLiteral("VoucherStatus"))->text(),
            QStringLiteral("Κλειστή απόδειξη"));

        QString shownLine = QStringLiteral("ΑΛΛΑΓΗ");
        driver->GetDisplay(1)->WriteLine(1, shownLine, 0);
        // No refresh is called in between: the display passes each line straight to the form's
        // control while the form is open.
        EXPECT_TRUE(dLine1->text().startsWith(QStringLiteral("ΑΛΛΑΓΗ")))
            << "the display writes into the form";

        answers.Asked.clear();
        // The script holds a single No. The first report is refused, and the second finds the
        // script used up and gets Yes.
        answers = {mrNo};
        form.XReportClick();
        EXPECT_TRUE(driver->programmed.isEmpty()) << "No prints nothing";
        form.XReportClick();
        EXPECT_EQ(driver->programmed, QStringList{QStringLiteral("X")});
        EXPECT_TRUE(dLine1->text().startsWith(QStringLiteral("X-Report"))) << "the report shows on the form";
        // Copied out because the form and its controls are gone when the display is checked after
        // the block.
        lastShown = dLine1->text();
        form.reject();
    }
    EXPECT_FALSE(driver->GetDisplay(1)->LineMirrors[0]) << "closing gives the display its lines back";
    EXPECT_EQ(driver->GetDisplay(1)->LineText(1), lastShown);
}

TEST_F(Cash2FormTest, PeripheralsAreTriedWithTheTabsSettings)
{
    int openings = 0;
    PeripheralRegistry().Scanners[1] = [](T_PointOfSalesDM &) { return std::make_unique<FakeScanner>(); };
    PeripheralRegistry().Drawers[1]
        = [&openings](T_PointOfSalesDM &) { return std::make_unique<FakeDrawer>(openings); };
    PeripheralRegistry().CashMachines[1]
        = [](T_PointOfSalesDM &) { return std::make_unique<FakeCashMachine>(); };
    TRetailClientDM holder;
    holder.SetDeviceType(FakeModel);
    holder.CreateDriverByModel();
    holder.CashTerminalParams
        = StationSettings::JoinFields({ QStringLiteral("10.0.0.9"), QStringLiteral("50301"),
            QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("user"), QStringLiteral("pass") });
    T_Cash2Form form;
    QComboBox *scanerBaud = NamedChild<QComboBox>(form, QStringLiteral("ScanerBaud"));
    QWidget *scanerTestBox = NamedChild<QWidget>(form, QStringLiteral("ScanerTestBox"));
    form.Device = &holder;
    form.show();
    QApplication::processEvents();

    NamedChild<QComboBox>(form, QStringLiteral("ScanerType"))->setCurrentIndex(1);
    // Fills the port lists from the default settings of the driver for the chosen scanner type, so
    // the type must be selected first.
    form.ScanerDefaults();
    EXPECT_EQ(scanerBaud->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(
        NamedChild<QComboBox>(form, QStringLiteral("ScanerData"))->currentText(), QStringLiteral("8 bits"));
    NamedChild<QComboBox>(form, QStringLiteral("ScanerTerm"))->setCurrentIndex(0);
    form.ScanerTest();
    ASSERT_NE(holder.PosDriver->GetScanner(), nullptr);
    T_ScanerDM *scanner = holder.PosDriver->GetScanner();
    EXPECT_EQ(scanner->Target, &form) << "the scanner answers the form during the test";
    // isHidden and not isVisible, because the scanner tab need not be the current one, and a
    // widget on another tab is never visible.
    EXPECT_FALSE(scanerTestBox->isHidden());
    // The frame is set before the code is delivered, since the form shows the frame as received,
    // with its ending as [CR], and not the bare code.
    scanner->LastFrame = QStringLiteral("5201\r");
    scanner->OnScannerCode(QStringLiteral("5201"));
    EXPECT_EQ(
        NamedChild<QLineEdit>(form, QStringLiteral("ScanerReceived"))->text(), QStringLiteral("5201 [CR]"));
    scanerBaud->setCurrentIndex(3);
    EXPECT_TRUE(scanerTestBox->isHidden()) << "changing a setting ends the test";

    NamedChild<QComboBox>(form, QStringLiteral("DrawerType"))->setCurrentIndex(1);
    form.DrawerTest();
    EXPECT_EQ(openings, 1);

    // Changing to this tab is what asks the cash machine for its name, model and serial number; no
    // button is pressed.
    form.PageControl->setCurrentWidget(NamedChild<QWidget>(form, QStringLiteral("TabCashTerminal")));
    QApplication::processEvents();
    EXPECT_EQ(NamedChild<QPlainTextEdit>(form, QStringLiteral("CashTerminalMemo"))->toPlainText(),
        QStringLiteral("Ονομα συσκευής : SelfPay\nΜοντέλο : 460\nΣειριακός Αριθμός : SN-1"));
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
    form.reject();
}

// A model's option in a byte of its own: a section of the first tab that loads
// and stores byte 12.
class TOptionSection final : public TStationPage
{
public:
    explicit TOptionSection(TStationPageHost &host)
        : TStationPage(host, QStringLiteral("OptionSection"), QString()), Option(new QCheckBox(this))
    {
    }
    // Only the value 1 ticks the box. A string of 12 bytes or fewer has no byte 12 and leaves it
    // clear, so old short settings load without trouble.
    void Load(const TStationSettings &settings) override
    {
        Option->setChecked(settings.Params.size() > 12 && settings.Params.at(12) == 1);
    }
    // Writes in place and does not lengthen the string, so Params must already have at least 13
    // bytes when the page is stored.
    void Store(TStationSettings &settings) const override { settings.Params[12] = char(Option->isChecked() ? 1 : 0); }
    QCheckBox *Option;
};

// A model's VAT reading of its own in place of the general one.
class TOwnVatPage final : public TVatPage
{
public:
    using TVatPage::TVatPage;
    // Does without a driver, so the VAT command can be tested on a holder that has none. The
    // filler and 9.0 make one row, code 1.
    void Read() override
    {
        ++Reads;
        Fill({0.0, 9.0});
    }
    int Reads = 0;
};

// A model's form: its section, a tab of its own, and the VAT page replaced.
class TOwnModelForm final : public T_Cash2Form
{
public:
    // The general form is complete before these members are made, so its tables and its own VAT
    // page already exist. The new VAT page works on the same tables, which lets the department
    // page and the storing go on unchanged.
    TOwnModelForm()
        : Section(new TOptionSection(*this)), Extra(new TStationPage(*this, QStringLiteral("TabExtra"), QStringLiteral("Extra"))),
          Vat(new TOwnVatPage(*this, *VatMDS, VatSource, *DepMDS))
    {
        AddDataSection(Section);
        AddPage(Extra);
        ReplacePage(Vat);
    }
    TOptionSection *Section;
    TStationPage *Extra;
    TOwnVatPage *Vat;
};

// A model's form adds a section and a tab of its own and puts its own page in
// the place of one: its byte loads and stores with the rest of the string, the
// page it replaced reads no more, and its tab stands where that one stood.
TEST_F(Cash2FormTest, AModelFormAddsItsPagesAndReplacesOne)
{
    TRetailClientDM holder;
    holder.Params = QByteArray(106, '\0');
    holder.Params[12] = 1;
    holder.Params[1] = 6;
    // The expected position is taken from a plain form and not written as a number, so adding or
    // moving general tabs does not break the test.
    const int vatTab = [] {
        T_Cash2Form general;
        return general.PageControl->indexOf(NamedChild<QWidget>(general, QStringLiteral("TabVat")));
    }();
    TOwnModelForm form;
    form.Device = &holder;
    form.LoadParams();
    EXPECT_TRUE(form.Section->Option->isChecked());
    EXPECT_EQ(NamedChild<QComboBox>(form, QStringLiteral("POSBaud"))->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(form.PageControl->indexOf(form.Vat), vatTab);
    EXPECT_EQ(form.PageControl->widget(form.PageControl->count() - 1), form.Extra);
    EXPECT_EQ(&form.VatPage(), form.Vat);

    form.Section->Option->setChecked(false);
    // The form's general command must reach the page that took the place: one read is counted, and
    // its 9.0 is what the holder gets below.
    form.GetVatClick();
    EXPECT_EQ(form.Vat->Reads, 1);
    ASSERT_TRUE(form.StoreParams(true));
    EXPECT_EQ(holder.Params.at(12), '\0');
    EXPECT_EQ(holder.Params.at(1), '\x06') << "the general pages store their bytes beside the model's";
    EXPECT_EQ(holder.VatRates, (TArrVatData{0.0, 9.0}));
    // With false the call is used as a question. It also shows that the model's own byte takes
    // part in the comparison without leaving a lasting difference.
    EXPECT_FALSE(form.StoreParams(false)) << "stored, nothing differs";
}

} // namespace
