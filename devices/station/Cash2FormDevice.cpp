// The station set-up form's work on the live device: tabs by holder, the status
// page, the operator commands, the reads of the device tables and the
// programming dialogs.
#include "Cash2Form.h"

#include "ProgrammingForms.h"
#include "StationHooks.h"
#include "StationSettings.h"

#include <devices/fiscal/PosTransferSelect.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_RetailClientDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/jobs/T_FiscalPrinterDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CashDrawerDM.h>
#include <devices/peripherals/T_CashScaleDM.h>
#include <devices/peripherals/T_CashTerminalDM.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>
#include <devices/peripherals/T_ModemDM.h>
#include <devices/peripherals/T_ScanerDM.h>

#include <framework/output/FtpDM.h>

#include <core/data/AppInfo.h>
#include <core/numbers/TextHelpers.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/memdata.h>
#include <core/settings/PrintLists.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <exception>

using namespace StationSettings;


T_PointOfSalesDM *T_Cash2Form::Driver() const
{
    // The holder owns the driver, so the pointer must not be deleted or kept beyond the holder.
    // Commands below test it for null first, and a non-null result also proves that Device is set.
    return Device ? Device->PosDriver.get() : nullptr;
}

QByteArray T_Cash2Form::Descriptor(const TPortControls &port, QComboBox *model, const QByteArray &options) const
{
    // The layout is one byte per port list in the order of Lists(), one byte for the model, then
    // the options unchanged. With five lists and two option bytes that makes 5 + 1 + 2 = 8 bytes,
    // so reordering the lists would change what each position means.
    QByteArray descriptor;
    for (QComboBox *list : port.Lists())
        descriptor.append(char(ByteOfChoice(list->currentIndex())));
    descriptor.append(char(ByteOfChoice(model->currentIndex())));
    descriptor.append(options);
    return descriptor;
}

bool T_Cash2Form::ConfirmCommand()
{
    // Also serves as the null check for the report commands, which use Device straight after a
    // true result.
    return Device && Device->GetStatus() == 3 && AskQuestion(tr("Επιβεβαίωση"), QString(), mrNo) == mrYes;
}

// -- Showing and closing ------------------------------------------------------------

void T_Cash2Form::showTabsForHolder()
{
    // The cast of a null holder gives null, so without a holder the station tabs are hidden like
    // the rest.
    const bool station = qobject_cast<T_RetailClientDM *>(Device) != nullptr;
    const bool cashRegister = Device && Device->Kind == HolderKind::CashRegister;
    const bool printer = qobject_cast<T_FiscalPrinterDM *>(Device) != nullptr;
    bool loyalty = false;
    if (cashRegister) {
        // Reading the setting can throw; a failure counts as switched off, so the form still
        // opens.
        try {
            loyalty = GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
        } catch (const std::exception &) {
            loyalty = false;
        }
    }
    // Driver() is tested before its status is read, because a cash register may have no driver.
    const bool posScale = cashRegister && Driver() && Driver()->Status().HasPosScale;
    for (QWidget *tab : {TabKeyBoard, TabScaner, TabModem, TabPos1, TabPos2, TabAdvertiser, TabMonitor, TabCashTerminal})
        setTabShown(tab, station);
    setTabShown(TabScaner2, cashRegister);
    // Scanner type 2 hides the scale tab whatever the holder is. A station with type 1 shows it,
    // while a cash register shows it only if its driver reports a scale as well.
    setTabShown(TabScale, (station || posScale) && ScanerType->currentIndex() != 2);
    setTabShown(TabHeaders, false);
    setTabShown(TabPrinter, cashRegister && loyalty);
    Timer->setVisible(printer);
    TimerLabel->setVisible(printer);
}

void T_Cash2Form::FormShow()
{
    T_CashForm::FormShow();
    resize(700, 500);
    // Sampled once when the form is shown; RefreshStatus() does not touch these buttons.
    const bool communicating = Device && Device->Communicating;
    for (QPushButton *button : {BtnGetVat, BtnGetDep, BtnGetPay, BtnProgDepartments, BtnProgVATs, BtnProgPayments})
        button->setEnabled(communicating);
    showTabsForHolder();
    UpdateDisplayColours();
    if (T_PointOfSalesDM *driver = Driver()) {
        ModemCallStatus->setText(driver->Status().CallerIdActive ? tr("Αναγνώριση Κλήσης Ενεργή")
                                                        : tr("Αναγνώριση Κλήσης Ανενεργή"));
    }
    StartMonitor();
    if (T_PointOfSalesDM *driver = Driver())
        MemoCapabilities->setPlainText(CapabilityLines(driver->Status().Capabilities).join(u'\n'));
    UpdateModemPorts();
}

void T_Cash2Form::FormCreate()
{
    T_CashForm::FormCreate();
    bool loyalty = false;
    try {
        loyalty = GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
        if (loyalty) {
            LoadPrintersList();
            LoadVFormList();
        }
    } catch (const std::exception &) {
        // A failure while loading either list also lands here, and both combo boxes are then left
        // as they were.
        loyalty = false;
    }
    if (!loyalty)
        return;
    ExtraPrinter->clear();
    // Items are added in list order, so a combo index is also the index into PrintersList(). The
    // const view keeps the loop from detaching a shared Qt container.
    for (const TPrintersRec &printer : std::as_const(PrintersList()))
        ExtraPrinter->addItem(printer.PR_DESC);
    // Qt selects the first item added to an empty combo box, so the selection is cleared to show
    // that nothing has been chosen yet.
    ExtraPrinter->setCurrentIndex(-1);
    ExtraVForm->clear();
    for (const TVFormRec &form : std::as_const(VFormList()))
        ExtraVForm->addItem(form.VF_DESC);
    ExtraVForm->setCurrentIndex(-1);
}

bool T_Cash2Form::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the key grid are decided entirely by KeyGridEvent() and do not reach the base
    // filter.
    if (PosKeyGrid && watched == PosKeyGrid)
        return KeyGridEvent(event);
    if (event->type() == QEvent::MouseButtonDblClick && (watched == LabelColorPnl || watched == BackColorPnl)) {
        // The unchecked cast holds because watched has just been matched against the two colour
        // labels.
        auto *panel = static_cast<QLabel *>(watched);
        const QColor colour = m_dialogs.ChooseColor(panel->palette().color(QPalette::Window));
        // A cancelled colour dialog returns an invalid colour, and the panel then keeps its own.
        // The double click is consumed either way.
        if (colour.isValid())
            setPanelColour(panel, ColorToNumber(colour), true);
        return true;
    }
    return T_CashForm::eventFilter(watched, event);
}

void T_Cash2Form::closeEvent(QCloseEvent *event)
{
    // The grid is left and the monitor stopped while the form is still intact, before the base
    // handles the close.
    keyGridFocusChanged(false);
    StopMonitor();
    T_CashForm::closeEvent(event);
}

// -- Following the device ----------------------------------------------------------

void T_Cash2Form::StartMonitor()
{
    // The mirror is given the holder's display, or null without a holder, and one setter per line.
    // The lambdas hold the label pointers by value, so they depend on the labels and not on this
    // call's scope.
    m_mirror.Take(Device ? Device->GetOnScreenDisplay() : nullptr,
                  {[line = DLine1](const QString &text) { line->setText(text); },
                   [line = DLine2](const QString &text) { line->setText(text); }});
    TimerRefresh.start();
}

void T_Cash2Form::StopMonitor()
{
    // The timer stops before the display is released, so no tick falls between the two. Release()
    // gets functions that read the lines back, the counterpart of the setters passed to Take().
    TimerRefresh.stop();
    m_mirror.Release(Device ? Device->GetOnScreenDisplay() : nullptr,
                     {[line = DLine1] { return line->text(); }, [line = DLine2] { return line->text(); }});
}

void T_Cash2Form::RefreshStatus()
{
    if (!Device)
        return;
    // Off-line, the status text and the operating time keep what they last showed; the fields
    // below are refreshed regardless.
    if (Device->Communicating) {
        CashStatus1->setText(QStringLiteral("ON-LINE"));
        const QDateTime opened = Device->GetOpenedAt();
        if (opened.isValid())
            OperateTime->setText(ElapsedText(qMax<qint64>(0, opened.secsTo(QDateTime::currentDateTime()))));
    }
    const QDateTime clock = Device->GetDeviceDateTime();
    // A clock at or before the start of 1970 UTC counts as not set and leaves the field blank.
    CashDate->setText(clock.isValid() && clock.toMSecsSinceEpoch() > 0
                          ? QLocale().toString(clock, QLocale::ShortFormat)
                          : QString());
    CashVersion->setText(Device->GetFirmwareVersion());
    CashFiscalNo->setText(Device->GetFiscalNumber());
    CashSoftVersion->setText(Device->GetSoftwareVersion());
    VoucherStatus->setText(Device->GetReceiptOpen() ? tr("Ανοικτή απόδειξη") : tr("Κλειστή απόδειξη"));
    // NAK, CHK, SKIP, ERR, No Response, DSR, CTS.
    const int counters[] = {0, 3, 1, 2, 4, 5, 6};
    // The labels are in a different order from the holder's counters, and the table above
    // translates: the second label shows counter 3 and the third counter 1. It has seven entries,
    // so ErrorCounters must not hold more. Numbers are padded to four places, so 7 gets three
    // spaces in front.
    for (size_t i = 0; i < ErrorCounters.size(); ++i)
        ErrorCounters[i]->setText(QString::asprintf("%4d", Device->GetCommCounter(counters[i])));
}

// -- Operator commands ---------------------------------------------------------------------

void T_Cash2Form::XReportClick()
{
    if (ConfirmCommand())
        Device->RunXReport();
}

void T_Cash2Form::ZReportClick()
{
    if (ConfirmCommand())
        Device->RunZReport();
}

void T_Cash2Form::CheckEftClick()
{
    if (ConfirmCommand())
        Device->CheckEftTerminal();
}

void T_Cash2Form::Feed1Click()
{
    // Paper feed asks for no confirmation and does not test the status; a driver is enough.
    if (Driver())
        Device->AdvancePaper(0);
}

void T_Cash2Form::Feed2Click()
{
    if (Driver())
        Device->AdvancePaper(1);
}

void T_Cash2Form::CouponClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    const QString lineEnd = QStringLiteral("\r\n");
    // Prints at once, without confirmation. The text runs through Latin and Greek letters in both
    // cases, with accents, so the printout shows how the printer renders each of them.
    driver->PrintCoupon(QStringLiteral("Δοκιμαστική εκτύπωση κουπονιού") + lineEnd
                            + QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + lineEnd
                            + QStringLiteral("abcdefghijklmnopqrstuvwxyz") + lineEnd
                            + QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ ΆΈΉΊΌΎΏ ΪΫ") + lineEnd
                            + QStringLiteral("αβγδεζηθικλμνξοπρστυφχψω άέήίόύώ ϊϋΐΰ") + lineEnd,
                        QStringLiteral("KOYΠΟΝΙ"));
}

// -- Reading the device tables ----------------------------------------------------------------

void T_Cash2Form::GetVatClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    // The guard lasts until the method returns, on the early exits too.
    const TCursorGuard busy;
    TArrVatData rates;
    // If the read fails, the rows already shown stay as they are.
    if (driver->LoadVatRates(rates))
        fillVatRows(rates);
}

void T_Cash2Form::GetDepClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    // Departments refer to VAT rates by index, so the rates are read first to bring both tables
    // from the same device.
    GetVatClick();
    const TCursorGuard busy;
    TArrDepData table;
    for (qint32 n = 1; n <= driver->Status().DepartmentCount; ++n) {
        // The number must be selected before each read, since ReadDepartment() takes no argument.
        SelectDepartmentNumber(*driver, n);
        if (!driver->ReadDepartment())
            continue;
        // Grows the table until index n exists. If departments 1 and 2 cannot be read and 3 can,
        // it grows to four entries, and 0 to 2 stay at their defaults; entry 0 is never filled,
        // because numbering starts at 1.
        while (table.size() <= n)
            table.append(TDepData());
        const TFiscDepRec &department = driver->GetDepartmentRecord();
        // Only the first 19 characters of the name are kept, so a name of 25 loses its last 6.
        table[n] = TDepData{department.VatIndex, department.Name.left(19), 1};
    }
    fillDepartmentRows(table);
}

void T_Cash2Form::GetPayClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    GetVatClick();
    const TCursorGuard busy;
    TArrPayData table;
    for (qint32 n = 1; n <= driver->Status().PaymentKindCount; ++n) {
        SelectPaymentNumber(*driver, n);
        if (!driver->ReadPaymentName())
            continue;
        // Same scheme as for departments: the index is the payment number asked for, and unread
        // entries below it stay at their defaults.
        while (table.size() <= n)
            table.append(TPayData());
        const TPayData &payment = driver->GetPaymentRecord();
        // The number stored is the one the driver reports in its record, not the loop counter.
        table[n] = TPayData{payment.Number, payment.Name.left(19)};
    }
    fillPaymentRows(table);
}

void T_Cash2Form::GetSaleTypesClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    const TCursorGuard busy;
    if (driver->ReadSaleTypes())
        fillSaleTypeRows(driver->GetSaleTypes());
}

void T_Cash2Form::ClearVatTable()
{
    // Closing and reopening an in-memory table empties it. Department rows go too, because they
    // refer to the VAT rates being cleared.
    for (TdxMemData *rows : {VatMDS, DepMDS}) {
        rows->Close();
        rows->Open();
    }
}

void T_Cash2Form::ClearDepTable()
{
    // The VAT rows stay, as they do not depend on the departments.
    DepMDS->Close();
    DepMDS->Open();
}

void T_Cash2Form::ClearPayTable()
{
    PayMDS->Close();
    PayMDS->Open();
}

// -- Programming ------------------------------------------------------------------------------------

void T_Cash2Form::ProgVatsClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    T_PgmVatForm dialog(*driver, this);
    // The dialog is filled from the device before it opens, so the operator edits the current
    // rates. Nothing is programmed unless it ends with mrOk.
    dialog.ReadRates();
    if (m_dialogs.ExecDialog(dialog) == mrOk)
        dialog.ProgramRates();
}

void T_Cash2Form::ProgDepartmentsClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    T_PgmDepForm dialog(*driver, *driver, this);
    dialog.ReadDepartments();
    // Runs after the dialog has closed but while the object still exists, so the edited values are
    // still there to send.
    if (m_dialogs.ExecDialog(dialog) == mrOk)
        dialog.ProgramDepartments();
}

void T_Cash2Form::ProgPaymentsClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    TPosProgrammingForm dialog(*driver, *driver, this);
    dialog.ReadPayments();
    // This dialog confirms with mrYes, unlike the two above; a result of mrOk would program
    // nothing.
    if (m_dialogs.ExecDialog(dialog) == mrYes)
        dialog.ProgramPayments();
}
