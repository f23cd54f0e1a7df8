/*
 * Builds the settings dialogs of several register families and of a draft printer on top of shared
 * base forms. A dialog adds its own controls as a data section, and those with pictures register
 * them by model code in the constructor, for FormShow to pick from. Loading lets the base fill its
 * part first and then reads the dialog's own bytes at fixed offsets of Device->Params, or the text
 * in Device->Params2 for the printer. Storing extends the byte record, runs the base, then
 * compares or writes those same offsets, so the two methods must agree on them. The iPalm dialog
 * instead replaces the VAT and department pages with its own.
 */
#include "FiscalModelForms.h"

#include <devices/station/StationPages.h>
#include <devices/station/StationTablePages.h>

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/text/textparsers.h>
#include <core/ui/CursorGuard.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

namespace {

QCheckBox *NewCheck(const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QComboBox *NewList(const QStringList &items, const QString &name)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    list->addItems(items);
    // Adding items to an empty combo box selects the first one, so the choice is cleared after
    // that; -1 means nothing is chosen yet.
    list->setCurrentIndex(-1);
    return list;
}

} // namespace

// -- Pictures ----------------------------------------------------------------------

namespace {

// The panel gets its layout here, so that it is complete when the initializer list hands it to
// Pictures.
QWidget *NewPicturePanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PicturePanel"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

} // namespace

// Pictures is built from PicturePanel, so PicturePanel must be declared first in the class:
// members are initialised in the order of their declaration, not of this list.
TModelCash2Form::TModelCash2Form(QWidget *parent)
    : T_Cash2Form(parent)
    , PicturePanel(NewPicturePanel())
    , Pictures(PicturePanel)
{
    AddDataSection(PicturePanel, true);
}

// Derived constructors have registered their pictures by the time the form is shown; the model
// code of the device then picks among them. Without a device no picture is asked for.
void TModelCash2Form::FormShow()
{
    T_Cash2Form::FormShow();
    if (Device)
        Pictures.Show(Device->ModelCode);
}

// -- No device, Sarema ---------------------------------------------------------------

TNoPosPrm::TNoPosPrm(QWidget *parent) : T_Cash2Form(parent)
{
    setObjectName(QStringLiteral("TNoPosPrm"));
    DevicePortPage().HidePort();
    BtnDefaultPrm->hide();
}

TSaremaPrm::TSaremaPrm(QWidget *parent) : TModelCash2Form(parent)
{
    setObjectName(QStringLiteral("TSaremaPrm"));
    // One picture can serve several model codes: 3, 17 and 18 share this one.
    Pictures.Add(QStringLiteral("ImageSarema"), {3, 17, 18});
    Pictures.Add(QStringLiteral("ImageOpale"), {24, 25, 126});
    Pictures.Add(QStringLiteral("Image8"), {143});
}

TSaremaXPrm::TSaremaXPrm(QWidget *parent) : TModelCash2Form(parent)
{
    setObjectName(QStringLiteral("TSaremaXPrm"));
    DevicePortPage().HidePort();
    BtnDefaultPrm->hide();
    Pictures.Add(QStringLiteral("ImagePOS"), {153});
    Pictures.Add(QStringLiteral("SaremaFirst"), {162});
}

// -- Eutron ----------------------------------------------------------------------------

QString EutronProtocolCode(int baud, int parity, int dataBits, int stopBits, bool connectionPhase)
{
    // The arguments are indexes into the port lists, not rates. The position in this table gives
    // the first digit: index 3 becomes 1 and index 8 becomes 5.
    static const QList<int> bauds{3, 4, 5, 6, 8, 9};
    // A value that is not in the table gives -1 + 1 = 0, which marks it as unsupported. This
    // covers index 7, missing from the table, and -1, a list with no choice.
    const int baudDigit = int(bauds.indexOf(baud)) + 1;
    // An empty result means the combination has no code. The parity test also keeps the array
    // index below within its three entries.
    if (baudDigit == 0 || (stopBits != 1 && stopBits != 2) || dataBits != 1 || parity < 0 || parity > 2)
        return QString();
    // Parity indexes 1 and 2 change places in the code: index 1 is written as 2, and index 2 as 1.
    static const char parityDigits[] = {'0', '2', '1'};
    // For baud index 8, parity 1, data 1, stop 1 and the connection phase on, the parts are 5, 2,
    // 1, 8 and 3, giving 52183. With the phase off the last digit is 7, giving 52187.
    QString code = QString::number(baudDigit);
    code += QLatin1Char(parityDigits[parity]);
    code += QString::number(stopBits);
    code += QLatin1Char('8');
    code += QLatin1Char(connectionPhase ? '3' : '7');
    return code;
}

TEutronPrm::TEutronPrm(QWidget *parent)
    : TModelCash2Form(parent)
    , DTRCbox(NewCheck(QStringLiteral("CTS/DTR"), QStringLiteral("DTRCbox")))
    , ENQCbox(NewCheck(QStringLiteral("Connection Phase"), QStringLiteral("ENQCbox")))
    , Protocol(new QLineEdit)
{
    setObjectName(QStringLiteral("TEutronPrm"));
    Pictures.Add(QStringLiteral("Image1000"), {1, 5, 107, 110});
    Pictures.Add(QStringLiteral("ImageSerena"), {23, 124});
    Pictures.Add(QStringLiteral("ImageEuroShop"), {30});
    Protocol->setObjectName(QStringLiteral("Protocol"));
    Protocol->setReadOnly(true);
    // The box is hidden, yet it still carries byte 10 of the record from LoadParams to
    // StoreParams.
    DTRCbox->hide();
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    form->addRow(QString(), DTRCbox);
    form->addRow(QString(), ENQCbox);
    form->addRow(tr("Πρωτόκολλο"), Protocol);
    AddDataSection(panel);
    // The code depends on the port settings, so a change in any of the port's lists works it out
    // again.
    for (QComboBox *list : DevicePortPage().Port().Lists())
        connect(list, &QComboBox::currentIndexChanged, this, &TEutronPrm::DataChange);
    connect(ENQCbox, &QCheckBox::clicked, this, &TEutronPrm::DataChange);
}

// Protocol is only a read-only display of the current choices; an unsupported combination shows a
// message in place of a code.
void TEutronPrm::DataChange()
{
    const TPortControls &port = DevicePortPage().Port();
    const QString code = EutronProtocolCode(port.Baud->currentIndex(), port.Parity->currentIndex(),
                                            port.Data->currentIndex(), port.Stop->currentIndex(), ENQCbox->isChecked());
    Protocol->setText(code.isEmpty() ? tr("Δεν υποστηρίζεται") : code);
}

void TEutronPrm::LoadParams()
{
    TModelCash2Form::LoadParams();
    if (Device) {
        const QByteArray &params = Device->Params;
        // The two bytes are tested separately, since a record of 11 bytes holds byte 10 but not
        // byte 11. A missing byte leaves its box as it was.
        if (params.size() > 10)
            DTRCbox->setChecked(quint8(params.at(10)) == 1);
        if (params.size() > 11)
            ENQCbox->setChecked(quint8(params.at(11)) == 1);
    }
    // Setting the box from code does not emit clicked, so the display is refreshed here, after
    // both the port and the box are loaded.
    DataChange();
}

bool TEutronPrm::StoreParams(bool store)
{
    if (!Device)
        return TModelCash2Form::StoreParams(store);
    // Offsets 10 and 11 need a record of at least 12 bytes, so it is extended before the base and
    // the code below work on it.
    ModelBytes::Extend(Device->Params, 12);
    const bool changed = TModelCash2Form::StoreParams(store);
    // Store stands on the left of ||, so it runs even when the base has already reported a change;
    // the other way round, these bytes could go unwritten.
    return ModelBytes::Store(Device->Params,
                             {{10, quint8(DTRCbox->isChecked() ? 1 : 0)}, {11, quint8(ENQCbox->isChecked() ? 1 : 0)}},
                             store)
           || changed;
}

// -- Sharp -----------------------------------------------------------------------------

TSharp455Prm::TSharp455Prm(QWidget *parent) : T_Cash2Form(parent), TerminalNo(new QSpinBox)
{
    setObjectName(QStringLiteral("TSharp455Prm"));
    TerminalNo->setObjectName(QStringLiteral("TerminalNo"));
    // The spin box limits what it is given: a stored 0 appears as 1 and a stored 40 as 25. The
    // value therefore fits the single byte that StoreParams writes.
    TerminalNo->setRange(1, 25);
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Terminal No"), TerminalNo);
    AddDataSection(panel);
}

void TSharp455Prm::LoadParams()
{
    T_Cash2Form::LoadParams();
    // A record shorter than 11 bytes has no byte 10, and the terminal number is then 1.
    if (Device)
        TerminalNo->setValue(Device->Params.size() < 11 ? 1 : ModelBytes::At(Device->Params, 10));
}

bool TSharp455Prm::StoreParams(bool store)
{
    if (!Device)
        return T_Cash2Form::StoreParams(store);
    // Byte 10 is the eleventh byte, hence the length of 11.
    ModelBytes::Extend(Device->Params, 11);
    const bool changed = T_Cash2Form::StoreParams(store);
    return ModelBytes::Store(Device->Params, {{10, quint8(TerminalNo->value())}}, store) || changed;
}

// -- SAM4S -----------------------------------------------------------------------------

TSAM4SPrm::TSAM4SPrm(QWidget *parent)
    : TModelCash2Form(parent)
    , QuantCbox(NewCheck(QStringLiteral("Float Quantity Support"), QStringLiteral("QuantCbox")))
{
    setObjectName(QStringLiteral("TSAM4SPrm"));
    Pictures.Add(QStringLiteral("Sam230Img"), {155});
    // Hidden, but still loaded from and stored to byte 12.
    QuantCbox->hide();
    AddDataSection(QuantCbox);
}

void TSAM4SPrm::LoadParams()
{
    TModelCash2Form::LoadParams();
    // Byte 12 exists only from a length of 13; with a shorter record the box keeps its state.
    if (Device && Device->Params.size() > 12)
        QuantCbox->setChecked(quint8(Device->Params.at(12)) == 1);
}

bool TSAM4SPrm::StoreParams(bool store)
{
    if (!Device)
        return TModelCash2Form::StoreParams(store);
    ModelBytes::Extend(Device->Params, 13);
    const bool changed = TModelCash2Form::StoreParams(store);
    // The base has run already and its result is joined on the right, so that Store is not
    // skipped.
    return ModelBytes::Store(Device->Params, {{12, quint8(QuantCbox->isChecked() ? 1 : 0)}}, store) || changed;
}

// -- iPalm -----------------------------------------------------------------------------

namespace {

// The iPalm's VAT rates: the general reading, then the driver's own table of rates once more.
class TiPalmVatPage final : public TVatPage
{
public:
    using TVatPage::TVatPage;
    void Read() override
    {
        // The guard lives until the method returns, so it spans both readings.
        const TCursorGuard busy;
        TVatPage::Read();
        T_PointOfSalesDM *driver = Host.Driver();
        TArrVatData rates;
        // The driver's table is filled in last and so decides what is shown. With no driver, or
        // after a failed reading, the result of the general reading stays.
        if (driver && driver->ReadVatRates(rates))
            Fill(rates);
    }
};

// The iPalm's departments: its VAT rates, then its whole department table in one reading.
class TiPalmDepartmentPage final : public TDepartmentPage
{
public:
    using TDepartmentPage::TDepartmentPage;
    void Read() override
    {
        const TCursorGuard busy;
        // The VAT page is read first through its own Read, so the rates are renewed even if the
        // department reading then fails.
        Vat.Read();
        T_PointOfSalesDM *driver = Host.Driver();
        // The departments are taken from the driver only after a successful reading; otherwise the
        // page keeps its rows.
        if (driver && driver->ReadDepartments())
            Fill(driver->GetDepartments());
    }
};

} // namespace

TiPalmPrm::TiPalmPrm(QWidget *parent) : T_Cash2Form(parent)
{
    setObjectName(QStringLiteral("TiPalmPrm"));
    // The order matters: the department page is given the page that VatPage() returns, so the VAT
    // page has to be replaced first. Its Read then runs the iPalm reading.
    ReplacePage(new TiPalmVatPage(*this, *VatMDS, VatSource, *DepMDS));
    ReplacePage(new TiPalmDepartmentPage(*this, *DepMDS, DepSource, VatPage()));
}

// Read is virtual, so the button reaches the page installed in the constructor; BtnGetDepClick
// works the same way.
void TiPalmPrm::BtnGetVatClick()
{
    VatPage().Read();
}

void TiPalmPrm::BtnGetDepClick()
{
    DepartmentPage().Read();
}

// -- Micrelec --------------------------------------------------------------------------

TMicrelecPrm::TMicrelecPrm(QWidget *parent)
    : TModelCash2Form(parent)
    , StatusCbox(NewCheck(QStringLiteral("Status Before Transmit "), QStringLiteral("StatusCbox")))
    , TransferFilesCBox(NewCheck(tr("Ανάγνωση Φορ/κών Αρχείων στο κλείσιμο της απόδειξης "),
                                 QStringLiteral("TransferFilesCBox")))
    , InvoiceZCBox(NewCheck(tr("Εκτύπωση αντιγράφων τιμολογίων κατά την έκδοση του Z "), QStringLiteral("InvoiceZCBox")))
    , WithoutVatAmountCBox(NewCheck(tr("Αξίες χωρίς ΦΠΑ "), QStringLiteral("WithoutVatAmountCBox")))
{
    setObjectName(QStringLiteral("TMicrelecPrm"));
    Pictures.Add(QStringLiteral("ImageCosmos"), {14, 118});
    Pictures.Add(QStringLiteral("ImageProline10"), {28, 131});
    Pictures.Add(QStringLiteral("ImageToshiba"), {31, 136});
    Pictures.Add(QStringLiteral("ImageDL80"), {32, 139});
    Pictures.Add(QStringLiteral("ImageEpson220"), {33, 140});
    Pictures.Add(QStringLiteral("ImageDelmac"), {34, 141});
    Pictures.Add(QStringLiteral("ImageHitec458"), {38, 150});
    Pictures.Add(QStringLiteral("ProlineNova"), {39, 151});
    Pictures.Add(QStringLiteral("ElioWeb"), {40, 154});
    Pictures.Add(QStringLiteral("Mirka"), {41, 157});
    Pictures.Add(QStringLiteral("MercatoII"), {44});
    Pictures.Add(QStringLiteral("ImagePosiF"), {117});
    Pictures.Add(QStringLiteral("ImageErgo"), {119});
    Pictures.Add(QStringLiteral("ImageSam350"), {125});
    Pictures.Add(QStringLiteral("Ergo3"), {152, 164});
    Pictures.Add(QStringLiteral("Citizen"), {160});
    Pictures.Add(QStringLiteral("NovaplusImg"), {165});
    Pictures.Add(QStringLiteral("CitizenImg"), {166});
    Pictures.Add(QStringLiteral("ErgoPlusImg"), {167});
    Pictures.Add(QStringLiteral("HydraImg"), {168});
    Pictures.Add(QStringLiteral("CitizenIIIImg"), {169});
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("MicrelecOptions"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox *box : {StatusCbox, TransferFilesCBox, InvoiceZCBox, WithoutVatAmountCBox})
        layout->addWidget(box);
    // These three stay hidden until FormShow knows the model. LoadParams and StoreParams handle
    // their bytes for every model, shown or not.
    for (QCheckBox *box : {TransferFilesCBox, InvoiceZCBox, WithoutVatAmountCBox})
        box->hide();
    AddDataSection(panel);
}

void TMicrelecPrm::FormShow()
{
    TModelCash2Form::FormShow();
    // The models that read their fiscal files themselves (52 as the family's list has it).
    static const QList<qint32> filesModels{52, 164, 166, 167, 168, 169};
    // Sharing a picture does not mean sharing the options: 152 and 164 both use Ergo3, but only
    // 164 is in this list.
    const bool extra = Device && filesModels.contains(Device->ModelCode);
    for (QCheckBox *box : {TransferFilesCBox, InvoiceZCBox, WithoutVatAmountCBox})
        box->setVisible(extra);
}

void TMicrelecPrm::LoadParams()
{
    TModelCash2Form::LoadParams();
    // Below 13 bytes there is not even byte 12, and all four boxes keep their state.
    if (!Device || Device->Params.size() < 13)
        return;
    const QByteArray &params = Device->Params;
    // Bytes 12 and 13 are inverted, with 0 meaning checked, while in bytes 14 and 15 a 1 means
    // checked. The values 0, 1, 1, 0 therefore check StatusCbox and InvoiceZCBox only. StoreParams
    // has to mirror this.
    StatusCbox->setChecked(ModelBytes::At(params, 12) == 0);
    TransferFilesCBox->setChecked(ModelBytes::At(params, 13) == 0);
    InvoiceZCBox->setChecked(ModelBytes::At(params, 14) == 1);
    WithoutVatAmountCBox->setChecked(ModelBytes::At(params, 15) == 1);
}

bool TMicrelecPrm::StoreParams(bool store)
{
    if (!Device)
        return TModelCash2Form::StoreParams(store);
    // The last offset used is 15, so the record must hold 16 bytes.
    ModelBytes::Extend(Device->Params, 16);
    const bool changed = TModelCash2Form::StoreParams(store);
    return ModelBytes::Store(Device->Params,
                             {{12, quint8(StatusCbox->isChecked() ? 0 : 1)},
                              {13, quint8(TransferFilesCBox->isChecked() ? 0 : 1)},
                              {14, quint8(InvoiceZCBox->isChecked() ? 1 : 0)},
                              {15, quint8(WithoutVatAmountCBox->isChecked() ? 1 : 0)}},
                             store)
           || changed;
}

// -- Draft printer -----------------------------------------------------------------------

TDraftPrinter::TDraftPrinter(QWidget *parent)
    : T_Cash2Form(parent)
    , PPort(NewList(QPrinterInfo::availablePrinterNames(), QStringLiteral("PPort")))
    , CodePageCbox(NewList({QStringLiteral("437"), QStringLiteral("928")}, QStringLiteral("CodePageCbox")))
    , ComboEmulation(NewList({QStringLiteral("EPSON emulation"), QStringLiteral("IBM emulation")},
                             QStringLiteral("ComboEmulation")))
    , EmulationLabel(new QLabel(QStringLiteral("Emulation")))
{
    setObjectName(QStringLiteral("TDraftPrinter"));
    DevicePortPage().HidePort();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PrinterPanel"));
    auto *form = new QFormLayout(panel);
    form->addRow(tr("Κανάλι Εκτύπωσης"), PPort);
    form->addRow(tr("Κωδικοσελίδα"), CodePageCbox);
    form->addRow(EmulationLabel, ComboEmulation);
    AddDataSection(panel);
}

bool TDraftPrinter::SetDefault()
{
    if (!T_Cash2Form::SetDefault())
        return false;
    // Only the controls change here; the new choices reach Params2 when StoreParams is called with
    // store true.
    CodePageCbox->setCurrentIndex(0);
    ComboEmulation->setCurrentIndex(0);
    return true;
}

void TDraftPrinter::LoadParams()
{
    T_Cash2Form::LoadParams();
    if (!Device)
        return;
    const QString &text = Device->Params2;
    qsizetype pos = 0;
    QString field;
    // Gives the next field, or no value once the text is used up, so that a missing field can be
    // told from an empty one. The position is shared between calls, so the fields must be taken in
    // the order they were stored.
    const auto next = [&]() -> std::optional<QString> {
        if (pos >= text.size())
            return std::nullopt;
        NextCsvToken(pos, text, field, u';');
        return field;
    };
    // A printer name that is not in the list gives -1 and leaves no choice. With an empty text the
    // present choice stays.
    if (const auto printer = next())
        PPort->setCurrentIndex(PPort->findText(*printer));
    // Both lists start at their first entry, which remains wherever a number is missing, malformed
    // or out of range.
    CodePageCbox->setCurrentIndex(0);
    ComboEmulation->setCurrentIndex(0);
    for (QComboBox *list : {CodePageCbox, ComboEmulation}) {
        const auto number = next();
        bool ok = false;
        // For a missing field ok stays false, so the 0 given here is never applied.
        const int index = number ? number->toInt(&ok) : 0;
        // Each list has two entries, so 1 is accepted, while 2 and -1 are refused and leave entry
        // 0.
        if (ok && index >= 0 && index < list->count())
            list->setCurrentIndex(index);
    }
}

bool TDraftPrinter::StoreParams(bool store)
{
    if (!Device)
        return T_Cash2Form::StoreParams(store);
    // The order is printer name, code page index, emulation index, as LoadParams reads them.
    // Choosing the second code page and the first emulation ends the text with ;1;0.
    const QString text = QStringLiteral("%1;%2;%3")
                             .arg(PPort->currentText())
                             .arg(CodePageCbox->currentIndex())
                             .arg(ComboEmulation->currentIndex());
    bool changed = T_Cash2Form::StoreParams(store);
    // The base has already run at this point, so a change in the text cannot prevent its call.
    changed = changed || text != Device->Params2;
    if (store)
        Device->Params2 = text;
    return changed;
}

TPosiflex7000::TPosiflex7000(QWidget *parent) : TDraftPrinter(parent)
{
    setObjectName(QStringLiteral("TPosiflex7000"));
    ComboEmulation->hide();
    EmulationLabel->hide();
    // The list stays visible but cannot be changed by the user; LoadParams sets its value.
    CodePageCbox->setEnabled(false);
}

void TPosiflex7000::LoadParams()
{
    TDraftPrinter::LoadParams();
    // This must come after the base, which sets the list to 0 or to the stored number. Index 1 is
    // the entry 928, so a different stored page is overridden.
    CodePageCbox->setCurrentIndex(1);
}
