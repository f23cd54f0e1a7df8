// The station set-up form's pages of settings texts (fields ended by character 30): the card terminals, the
// cash machine, the advertising screen, and the receipt's texts.
#include "StationTextPages.h"

#include "AdvertiserPanel.h"
#include "Cash2FormWidgets_p.h"
#include "StationHooks.h"
#include "StationSettings.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_RetailClientDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CashTerminalDM.h>

#include <core/numbers/TextHelpers.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QHBoxLayout>
#include <QPlainTextEdit>

using namespace Cash2FormWidgets;
using namespace StationSettings;

namespace {

// Shared by the two places where a peripheral needs something that may not be registered: pairing
// a card terminal and showing the cash machine's details.
QString NotAvailable()
{
    return Tr("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

// A missing holder gives false as well, since qobject_cast of null is null.
bool IsStation(const TStationPageHost &host)
{
    return qobject_cast<T_RetailClientDM *>(host.Holder()) != nullptr;
}

} // namespace

// -- Card terminals ----------------------------------------------------------------------------

TCardTerminalPage::TCardTerminalPage(TStationPageHost &host, int terminal)
    : TStationPage(host, terminal == 1 ? QStringLiteral("TabPos1") : QStringLiteral("TabPos2"),
                   terminal == 1 ? Tr("Τερματικό POS-1") : Tr("Τερματικό POS-2"))
    , m_terminal(terminal)
{
    QWidget *page = ScrollingContent();
    // The terminal number becomes part of the object names, as in "EFTTerminal1Port", so the two
    // instances of this page keep their controls apart.
    const QString prefix = QStringLiteral("EFTTerminal%1").arg(terminal);
    m_ip = Edit(prefix + QStringLiteral("IP"));
    m_port = Edit(prefix + QStringLiteral("Port"));
    // The positions matter: 0 is "none" and 1 the terminal type. SetDefaults and Pair test for
    // these numbers, so a new type belongs at the end.
    m_type = List({Tr("Όχι"), QStringLiteral("EDPS")}, prefix + QStringLiteral("Type"));
    m_serial = Edit(prefix + QStringLiteral("Serial"));
    m_time = Spin(prefix + QStringLiteral("Time"), 30, 180, 180);
    auto *pair = Button(QStringLiteral("..."), prefix + QStringLiteral("PairBtn"));
    m_test = Button(Tr("Δοκιμή"), prefix + QStringLiteral("TestBtn"));
    m_test->hide();
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), prefix + QStringLiteral("Default"));
    connect(pair, &QPushButton::clicked, this, &TCardTerminalPage::Pair);
    connect(m_test, &QPushButton::clicked, this, &TCardTerminalPage::Test);
    connect(defaults, &QPushButton::clicked, this, &TCardTerminalPage::SetDefaults);
    // The rows may be arranged freely: the order of the stored text comes from fields(), not from
    // this form.
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    form->addRow(Tr("Διεύθυνση (IP)"), m_ip);
    form->addRow(Tr("Θύρα (Port)"), m_port);
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(m_serial, 1);
    serialRow->addWidget(pair);
    form->addRow(Tr("Serial"), serialRow);
    form->addRow(Tr("Δευτερόλεπτα"), m_time);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    // Giving the page as parent installs the layout and makes the page the owner of the controls
    // in it.
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// The order here is the storage format: address, port, type, serial number, seconds. Load and
// Store both use this list, so they agree with each other, but moving or inserting an entry would
// shift the fields of texts already stored.
std::vector<TSettingsField> TCardTerminalPage::fields() const
{
    return {TextField(m_ip), TextField(m_port), ListField(m_type), TextField(m_serial), SpinField(m_time)};
}

// Terminal 1 has its own settings text; the other instance uses the second one.
void TCardTerminalPage::Load(const TStationSettings &settings)
{
    LoadSettingsText(m_terminal == 1 ? settings.EftParams : settings.Eft2Params, fields());
    // A stored type the list cannot show leaves it without a selection; it is then put on "none",
    // so the checks on the position below and the next Store have a definite value.
    if (m_type->currentIndex() < 0)
        m_type->setCurrentIndex(0);
}

// The conditional expression yields the member itself, not a copy, so the assignment writes into
// the settings of this page's terminal.
void TCardTerminalPage::Store(TStationSettings &settings) const
{
    (m_terminal == 1 ? settings.EftParams : settings.Eft2Params) = BuildSettingsText(fields());
}

// The page is offered only where the holder is a retail client.
bool TCardTerminalPage::ShownForHolder() const
{
    return IsStation(Host);
}

// Acts only when the type at position 1 is chosen, as the values belong to it. Serial number and
// seconds are left as they are.
void TCardTerminalPage::SetDefaults()
{
    if (m_type->currentIndex() != 1)
        return;
    m_ip->setText(QStringLiteral("192.168.1.100"));
    m_port->setText(QStringLiteral("8888"));
}

// Runs from the values on the page, not from stored settings, so a terminal can be paired before
// the form is saved. The serial number field changes only on success.
void TCardTerminalPage::Pair()
{
    // Covers both "none" (0) and a list without a selection (-1).
    if (m_type->currentIndex() <= 0)
        return;
    // The hook is a function that need not be set, so it is tested before the call and the user is
    // told when it is absent.
    if (!StationHooks().PairCardTerminal) {
        ShowMessageKind(NotAvailable(), QString(), MessageIcon::Warning);
        return;
    }
    // Not const, unlike the guards elsewhere, because the error branch restores the cursor early.
    TCursorGuard busy;
    QString terminalId;
    QString error;
    // A port that is not a number is passed as 0, which is what toInt gives for it. The hook
    // reports through the last two arguments: the serial number on success, a message on failure.
    if (StationHooks().PairCardTerminal(m_ip->text(), m_port->text().toInt(), m_time->value(), terminalId, error))
        m_serial->setText(terminalId);
    else if (!error.isEmpty()) {
        // The busy cursor is taken back before the message appears, so the user does not face a
        // wait cursor while having to answer. A failure without a message ends silently.
        busy.Restore();
        ShowMessageKind(error, QString(), MessageIcon::Warning);
    }
}

// Uses the settings text of the holder, not the fields on the page, so changes not yet stored have
// no effect on it.
void TCardTerminalPage::Test()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver || !Host.Holder())
        return;
    m_test->setEnabled(false);
    const TCursorGuard busy;
    // The terminal is attached with its own settings first, because the payment below addresses it
    // by number.
    if (m_terminal == 1)
        driver->AttachEftTerminal1(true, Host.Holder()->EftParams);
    else
        driver->AttachEftTerminal2(true, Host.Holder()->Eft2Params);
    TEFTInput input;
    input.Amount = 0.01;
    TEFTReplyRec reply;
    driver->EftPayment(m_terminal, input, reply);
    m_test->setEnabled(true);
}

// -- The cash machine -------------------------------------------------------------------------------

TCashMachinePage::TCashMachinePage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabCashTerminal"), Tr("Μηχανισμός Μετρητών"))
{
    QWidget *page = ScrollingContent();
    m_ip = Edit(QStringLiteral("CashTerminalIP"));
    m_port = Edit(QStringLiteral("CashTerminalPort"));
    // Position 1 is the machine; Entered looks for the same number in the stored text and in the
    // registry.
    m_type = List({Tr("Όχι"), QStringLiteral("Cashmatic SelfPay 460")}, QStringLiteral("CashTerminalType"));
    m_user = Edit(QStringLiteral("CashTerminalUser"));
    m_userName = Edit(QStringLiteral("CashTerminalUserName"));
    m_password = Edit(QStringLiteral("CashTerminalPassword"), true);
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("CashTerminalMemo"));
    // The memo is output only: Entered writes the device details or a notice into it, and Store
    // does not read it.
    m_memo->setReadOnly(true);
    auto *test = Button(Tr("Δοκιμή"), QStringLiteral("CashTerminalTestBtn"));
    test->hide();
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnCashTerminalDefault"));
    connect(test, &QPushButton::clicked, this, &TCashMachinePage::Test);
    connect(defaults, &QPushButton::clicked, this, &TCashMachinePage::SetDefaults);
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    form->addRow(Tr("Διεύθυνση (IP)"), m_ip);
    form->addRow(Tr("Θύρα (Port)"), m_port);
    form->addRow(Tr("Χειριστής"), m_user);
    form->addRow(Tr("Username"), m_userName);
    form->addRow(Tr("Password"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_memo, 1);
}

// The type has to stay the third field, because Entered picks field 3 directly out of the stored
// text. As on the card terminal page, the order is the storage format and differs from that of the
// form.
std::vector<TSettingsField> TCashMachinePage::fields() const
{
    return {TextField(m_ip),   TextField(m_port),     ListField(m_type),
            TextField(m_user), TextField(m_userName), TextField(m_password)};
}

// An unknown type falls back to "none", as on the card terminal page.
void TCashMachinePage::Load(const TStationSettings &settings)
{
    LoadSettingsText(settings.CashTerminalParams, fields());
    if (m_type->currentIndex() < 0)
        m_type->setCurrentIndex(0);
}

void TCashMachinePage::Store(TStationSettings &settings) const
{
    settings.CashTerminalParams = BuildSettingsText(fields());
}

bool TCashMachinePage::ShownForHolder() const
{
    return IsStation(Host);
}

// Applies whatever type is chosen; the type, user name and password stay untouched.
void TCashMachinePage::SetDefaults()
{
    m_port->setText(QStringLiteral("50301"));
    m_ip->setText(QStringLiteral("192.168.1.100"));
    m_user->setText(QStringLiteral("0"));
}

// Attaches the machine from the holder's stored text and shows how it identifies itself. Edits on
// the page that are not yet stored play no part.
void TCashMachinePage::Entered()
{
    // Cleared before the checks, so that details from an earlier visit do not remain when this one
    // ends early.
    m_memo->clear();
    T_PointOfSalesDM *driver = Host.Driver();
    T_FiscalDeviceDM *holder = Host.Holder();
    if (!driver || !holder)
        return;
    // Type 1 is chosen but nothing is registered under 1: the notice is shown and no attaching is
    // tried.
    if (ExtractRSField(holder->CashTerminalParams, 3) == u"1" && !PeripheralRegistry().CashMachines.count(1)) {
        m_memo->setPlainText(NotAvailable());
        return;
    }
    driver->AttachCashMachine(true, holder->CashTerminalParams);
    // Attaching may leave the driver without a machine; the memo then stays empty.
    if (!driver->GetCashMachine())
        return;
    QString name;
    QString model;
    QString serial;
    // The three strings are filled in by the call and shown as they come.
    driver->GetCashMachine()->GetDeviceInfo(name, model, serial);
    m_memo->setPlainText(Tr("Ονομα συσκευής : ") + name + u'\n' + Tr("Μοντέλο : ") + model + u'\n'
                         + Tr("Σειριακός Αριθμός : ") + serial);
}

// Needs a machine the driver already holds, which Entered attaches; without one it does nothing.
// Only a successful payment is reported here.
void TCashMachinePage::Test()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver || !driver->GetCashMachine())
        return;
    if (driver->GetCashMachine()->StartPayment(50.1))
        ShowMessageKind(Tr("Η πληρωμή ήταν επιτυχής"), QString(), MessageIcon::Information);
}

// -- The advertising screen ---------------------------------------------------------------------------

TAdvertiserPage::TAdvertiserPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabAdvertiser"), Tr("Display Διαφήμισης"))
{
    QWidget *page = ScrollingContent();
    m_type = List({Tr("Όχι"), QStringLiteral("Kestrano Advertiser")}, QStringLiteral("AdvertiserType"));
    m_panel = new TAdvertiserPanel;
    // The panel does not open dialogs itself but asks for a colour, font or folder through these
    // functions. They reach the host's dialogs at the moment of the call, so the page must exist
    // as long as the panel can use them.
    m_panel->ChooseColor = [this](const QColor &initial) { return Host.PageDialogs().ChooseColor(initial); };
    m_panel->ChooseFont = [this](QFont &font) { return Host.PageDialogs().ChooseFont(font); };
    m_panel->ChooseFolder = [this](const QString &current) { return Host.PageDialogs().ChooseFolder(current); };
    auto *typeForm = new QFormLayout;
    typeForm->addRow(Tr("Τύπος"), m_type);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(typeForm);
    layout->addWidget(m_panel, 1);
}

// The type comes last, after the fields the panel supplies. A field added to the panel therefore
// moves the type's number in the stored text.
std::vector<TSettingsField> TAdvertiserPage::fields() const
{
    std::vector<TSettingsField> fields = m_panel->Fields();
    fields.push_back(ListField(m_type));
    return fields;
}

void TAdvertiserPage::Load(const TStationSettings &settings)
{
    LoadSettingsText(settings.AdvDisplayParams, fields());
    // Both updates come after the text is loaded, so that the panel's dependent display follows
    // the loaded values and not the earlier ones.
    m_panel->UpdateResolution();
    m_panel->UpdatePictureSource();
}

void TAdvertiserPage::Store(TStationSettings &settings) const
{
    settings.AdvDisplayParams = BuildSettingsText(fields());
}

bool TAdvertiserPage::ShownForHolder() const
{
    return IsStation(Host);
}

// -- The receipt's texts ---------------------------------------------------------------------------------

TReceiptTextsPage::TReceiptTextsPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabHeaders"), Tr("Κείμενα"))
{
    // The two memos hold free text of several lines; these are kept as two separate settings, not
    // joined into one text of fields.
    QWidget *page = ScrollingContent();
    m_header = new QPlainTextEdit;
    m_header->setObjectName(QStringLiteral("MemoHeader"));
    m_footer = new QPlainTextEdit;
    m_footer->setObjectName(QStringLiteral("MemoFooter"));
    auto *box = new QGroupBox(Tr(" Εκτυπώσιμα Κείμενα "));
    BoldHeading(box);
    auto *form = new QFormLayout(box);
    form->addRow(Tr("Αρχή"), m_header);
    form->addRow(Tr("Τέλος"), m_footer);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
}

void TReceiptTextsPage::Load(const TStationSettings &settings)
{
    m_header->setPlainText(settings.HeaderText);
    m_footer->setPlainText(settings.FooterText);
}

// Line breaks typed in the memos are kept as newline characters in the stored texts.
void TReceiptTextsPage::Store(TStationSettings &settings) const
{
    settings.HeaderText = m_header->toPlainText();
    settings.FooterText = m_footer->toPlainText();
}

// The answer is the same for each holder, unlike the other pages here, which ask whether it is a
// station.
bool TReceiptTextsPage::ShownForHolder() const
{
    return false;
}
