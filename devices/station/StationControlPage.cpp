// The station set-up form's page "Έλεγχος": the device's on-screen display followed, the status page
// refreshed every second, the operator commands and the programming dialogs.
#include "StationControlPage.h"

#include "Cash2FormWidgets_p.h"
#include "ProgrammingForms.h"
#include "StationSettings.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/peripherals/DisplayLineMirror.h>

#include <core/ModalResult.h>

#include <QDateTime>
#include <QGridLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>

using namespace Cash2FormWidgets;
using namespace StationSettings;

// Builds the widgets and connects the buttons, but follows nothing yet: the timer and the display
// mirror stay idle until StartMonitor().
TControlPage::TControlPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabControl"), Tr("Έλεγχος"))
    , m_refresh(new QTimer(this))
    , m_mirror(std::make_unique<TDisplayLineMirror>())
{
    QWidget *page = ScrollingContent();
    m_line1 = Edit(QStringLiteral("DLine1"));
    m_line2 = Edit(QStringLiteral("DLine2"));
    for (QLineEdit *line : {m_line1, m_line2}) {
        line->setReadOnly(true);
        line->setStyleSheet(QStringLiteral("background: black; color: lime;"));
        line->setFont(QFont(QStringLiteral("Courier")));
    }
    // 19 blanks and a zero make a 20-character line with the 0 at its right end, shown until the
    // mirror writes something else.
    m_line1->setText(QString(19, u' ') + u'0');
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("TabStatus"));
    auto *commands = new QWidget;
    commands->setObjectName(QStringLiteral("TabUserControl"));
    auto *programming = new QWidget;
    programming->setObjectName(QStringLiteral("TabPosProgramming"));
    m_pages->addTab(status, Tr("Κατάσταση"));
    m_pages->addTab(commands, Tr("Χειρισμός"));
    m_pages->addTab(programming, Tr("Προγραμματισμός"));
    // The index is the order of the addTab() calls above: 2 is the programming tab. Inserting a
    // tab before it would hide the wrong one.
    m_pages->setTabVisible(2, false);

    auto *statusBox = new QGroupBox(Tr("Status / Κατάσταση"));
    BoldHeading(statusBox);
    m_status = new QLabel(QStringLiteral("OFF-LINE"));
    m_status->setObjectName(QStringLiteral("CashStatus1"));
    m_status->setStyleSheet(QStringLiteral("color: red;"));
    auto readOnly = [](const QString &name) {
        QLineEdit *edit = Edit(name);
        edit->setReadOnly(true);
        return edit;
    };
    m_date = readOnly(QStringLiteral("CashDate"));
    m_version = readOnly(QStringLiteral("CashVersion"));
    m_softVersion = readOnly(QStringLiteral("CashSoftVersion"));
    m_receipt = readOnly(QStringLiteral("VoucherStatus"));
    m_fiscalNumber = readOnly(QStringLiteral("CashFiscalNo"));
    m_operateTime = readOnly(QStringLiteral("OperateTime"));
    // Names, labels and m_counters run in parallel: entry i of each belongs to the same counter,
    // and RefreshStatus() relies on this order too.
    const QStringList counterNames{QStringLiteral("ErrorNAK"), QStringLiteral("ErrorCHK"), QStringLiteral("ErrorSKIP"),
                                   QStringLiteral("ErrorERR"), QStringLiteral("ErrorNR"),  QStringLiteral("ErrorDSR"),
                                   QStringLiteral("ErrorCTS")};
    const QStringList counterLabels{QStringLiteral("NAK"), QStringLiteral("CHK"), QStringLiteral("SKIP"),
                                    QStringLiteral("ERR"), QStringLiteral("No Response"), QStringLiteral("DSR"),
                                    QStringLiteral("CTS")};
    // Loops over the array's fixed size, so both string lists need at least as many entries as
    // m_counters.
    for (size_t i = 0; i < m_counters.size(); ++i)
        m_counters[i] = readOnly(counterNames.at(qsizetype(i)));
    m_capabilities = new QPlainTextEdit;
    m_capabilities->setObjectName(QStringLiteral("MemoCapabilities"));
    m_capabilities->setReadOnly(true);
    auto *statusForm = new QFormLayout(statusBox);
    auto row = [&](const QString &label, QWidget *field) { statusForm->addRow(new QLabel(label), field); };
    statusForm->addRow(m_status);
    row(Tr("Ημερομηνία"), m_date);
    row(Tr("Firmware Version"), m_version);
    row(Tr("Software Version"), m_softVersion);
    row(Tr("Απόδειξη"), m_receipt);
    row(Tr("Αριθμός Μητρώου"), m_fiscalNumber);
    row(Tr("Χρόνος Λειτουργίας"), m_operateTime);
    auto *counters = new QGridLayout;
    for (int i = 0; i < int(m_counters.size()); ++i) {
        // Four label and field pairs to a row, each pair taking two columns. Counter 5 goes to row
        // 1, with its label in column 2 and its field in column 3.
        counters->addWidget(new QLabel(counterLabels.at(i)), i / 4, (i % 4) * 2);
        counters->addWidget(m_counters[size_t(i)], i / 4, (i % 4) * 2 + 1);
    }
    statusForm->addRow(counters);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->addWidget(statusBox);
    statusLayout->addWidget(new QLabel(Tr("Ειδικές Δυνατότητες / Περιορισμοί")));
    statusLayout->addWidget(m_capabilities, 1);

    auto *xReport = Button(QStringLiteral("X Report"), QStringLiteral("BtnXreport"));
    auto *zReport = Button(QStringLiteral("Z Report"), QStringLiteral("BtnZreport"));
    auto *feed1 = Button(Tr("Aπ^"), QStringLiteral("BtnFeed1"));
    auto *feed2 = Button(Tr("Ημ^"), QStringLiteral("BtnFeed2"));
    auto *coupon = Button(Tr("Κ^"), QStringLiteral("CouponBtn"));
    auto *checkEft = Button(QStringLiteral("Check EFTPOS"), QStringLiteral("SpeedButton2"));
    auto *controlLayout = new QGridLayout(commands);
    controlLayout->addWidget(xReport, 0, 0);
    controlLayout->addWidget(zReport, 0, 1);
    controlLayout->addWidget(feed1, 1, 0);
    controlLayout->addWidget(feed2, 1, 1);
    controlLayout->addWidget(coupon, 2, 0);
    controlLayout->addWidget(checkEft, 2, 1);
    controlLayout->setRowStretch(3, 1);
    connect(xReport, &QPushButton::clicked, this, &TControlPage::XReport);
    connect(zReport, &QPushButton::clicked, this, &TControlPage::ZReport);
    // Both paper buttons share Feed(); the number given here is passed on unchanged to
    // AdvancePaper().
    connect(feed1, &QPushButton::clicked, this, [this] { Feed(0); });
    connect(feed2, &QPushButton::clicked, this, [this] { Feed(1); });
    connect(coupon, &QPushButton::clicked, this, &TControlPage::Coupon);
    connect(checkEft, &QPushButton::clicked, this, &TControlPage::CheckEft);

    auto *header = Button(Tr("Στοιχεία εκδότη"), QStringLiteral("BtnProgHeader"));
    auto *departments = Button(Tr("Τμήματα"), QStringLiteral("BtnProgDepartments"));
    auto *vats = Button(Tr("Κατηγορίες ΦΠΑ"), QStringLiteral("BtnProgVATs"));
    auto *payments = Button(Tr("Κινήσεις Είσπραξης"), QStringLiteral("BtnProgPayments"));
    // The buttons that Showing() enables or disables according to the connection; each of them
    // opens a dialog that reads from the device first.
    m_programming = {departments, vats, payments};
    auto *backup = Button(Tr("   Backup"), QStringLiteral("BtnBackup"));
    auto *restore = Button(Tr("   Restore"), QStringLiteral("BtnRestore"));
    auto *progLayout = new QGridLayout(programming);
    progLayout->addWidget(header, 0, 0);
    progLayout->addWidget(departments, 0, 1);
    progLayout->addWidget(vats, 1, 0);
    progLayout->addWidget(payments, 1, 1);
    progLayout->addWidget(backup, 2, 0);
    progLayout->addWidget(restore, 2, 1);
    progLayout->setRowStretch(3, 1);
    connect(vats, &QPushButton::clicked, this, &TControlPage::ProgramVats);
    connect(departments, &QPushButton::clicked, this, &TControlPage::ProgramDepartments);
    connect(payments, &QPushButton::clicked, this, &TControlPage::ProgramPayments);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_line1);
    layout->addWidget(m_line2);
    layout->addWidget(m_pages, 1);
    // Only the period is set here, one second; StartMonitor() starts the timer.
    m_refresh->setInterval(1000);
    connect(m_refresh, &QTimer::timeout, this, &TControlPage::RefreshStatus);
}

// Defined here because the header only forward-declares TDisplayLineMirror, and the unique_ptr
// needs the complete type to delete it.
TControlPage::~TControlPage() = default;

void TControlPage::Showing()
{
    // Without a holder this is false as well, so the programming buttons are disabled both when
    // there is no device and when it is not communicating.
    const bool communicating = Host.Holder() && Host.Holder()->Communicating;
    for (QPushButton *button : std::as_const(m_programming))
        button->setEnabled(communicating);
    // Without a driver the capabilities keep the text they had.
    if (T_PointOfSalesDM *driver = Host.Driver())
        m_capabilities->setPlainText(CapabilityLines(driver->Status().Capabilities).join(u'\n'));
}

void TControlPage::Entered()
{
    // Returns to the status tab whichever tab was left open before.
    m_pages->setCurrentIndex(0);
}

void TControlPage::StartMonitor()
{
    T_FiscalDeviceDM *holder = Host.Holder();
    // Gives the mirror the holder's on-screen display, or null without a holder, and one setter
    // for each line. The setters capture the line edits themselves, so the mirror must let go of
    // them before the page is destroyed; StopMonitor() does that.
    m_mirror->Take(holder ? holder->GetOnScreenDisplay() : nullptr,
                   {[line = m_line1](const QString &text) { line->setText(text); },
                    [line = m_line2](const QString &text) { line->setText(text); }});
    // The first tick comes a full second later; status needed sooner takes a direct call of
    // RefreshStatus().
    m_refresh->start();
}

void TControlPage::StopMonitor()
{
    // The timer stops first, so no further refresh is triggered once the display is released.
    m_refresh->stop();
    T_FiscalDeviceDM *holder = Host.Holder();
    // The counterpart of Take(): here the mirror gets functions that read the two lines instead of
    // setting them.
    m_mirror->Release(holder ? holder->GetOnScreenDisplay() : nullptr,
                      {[line = m_line1] { return line->text(); }, [line = m_line2] { return line->text(); }});
}

void TControlPage::RefreshStatus()
{
    T_FiscalDeviceDM *holder = Host.Holder();
    // Without a holder the fields keep what they last showed.
    if (!holder)
        return;
    if (holder->Communicating) {
        m_status->setText(QStringLiteral("ON-LINE"));
        const QDateTime opened = holder->GetOpenedAt();
        // An invalid opening time leaves the operating time as it was. qMax() covers a computer
        // clock set back after opening: opened at 10:00:05 with the clock now at 10:00:00 gives -5
        // seconds, shown as 0.
        if (opened.isValid())
            m_operateTime->setText(ElapsedText(qMax<qint64>(0, opened.secsTo(QDateTime::currentDateTime()))));
    }
    const QDateTime clock = holder->GetDeviceDateTime();
    // An invalid device clock, or one at or before the start of 1970, shows as an empty field
    // instead of a misleading date.
    m_date->setText(clock.isValid() && clock.toMSecsSinceEpoch() > 0 ? QLocale().toString(clock, QLocale::ShortFormat)
                                                                     : QString());
    m_version->setText(holder->GetFirmwareVersion());
    m_fiscalNumber->setText(holder->GetFiscalNumber());
    m_softVersion->setText(holder->GetSoftwareVersion());
    m_receipt->setText(holder->GetReceiptOpen() ? Tr("Ανοικτή απόδειξη") : Tr("Κλειστή απόδειξη"));
    // NAK, CHK, SKIP, ERR, No Response, DSR, CTS.
    const int counters[] = {0, 3, 1, 2, 4, 5, 6};
    // The table translates the place on the page into the holder's own counter number: place 1
    // (CHK) shows counter 3, place 2 (SKIP) counter 1 and place 3 (ERR) counter 2, while the
    // others match. The text is padded to four characters, so 7 becomes three blanks and a 7.
    for (size_t i = 0; i < m_counters.size(); ++i)
        m_counters[i]->setText(QString::asprintf("%4d", holder->GetCommCounter(counters[i])));
}

void TControlPage::XReport()
{
    // ConfirmCommand() is the gate for the reports and the EFTPOS check. The holder is then used
    // without a test of its own, so a true answer has to mean that there is one.
    if (Host.ConfirmCommand())
        Host.Holder()->RunXReport();
}

void TControlPage::ZReport()
{
    if (Host.ConfirmCommand())
        Host.Holder()->RunZReport();
}

void TControlPage::CheckEft()
{
    if (Host.ConfirmCommand())
        Host.Holder()->CheckEftTerminal();
}

void TControlPage::Feed(qint32 lines)
{
    // Paper is advanced without asking, unlike the reports; it takes only a driver to be present.
    if (Host.Driver())
        Host.Holder()->AdvancePaper(lines);
}

void TControlPage::Coupon()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    const QString lineEnd = QStringLiteral("\r\n");
    // The test text holds Latin and Greek letters in both cases, with accents and diaereses, so
    // the printout shows how the device renders each group. Every line, the last included, ends
    // with CR LF.
    driver->PrintCoupon(QStringLiteral("Δοκιμαστική εκτύπωση κουπονιού") + lineEnd
                            + QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + lineEnd
                            + QStringLiteral("abcdefghijklmnopqrstuvwxyz") + lineEnd
                            + QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ ΆΈΉΊΌΎΏ ΪΫ") + lineEnd
                            + QStringLiteral("αβγδεζηθικλμνξοπρστυφχψω άέήίόύώ ϊϋΐΰ") + lineEnd,
                        QStringLiteral("KOYΠΟΝΙ"));
}

void TControlPage::ProgramVats()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    T_PgmVatForm dialog(*driver, window());
    // The rates are read before the dialog opens, so the operator starts from what the device
    // holds. Any result other than mrOk discards the edits with the dialog.
    dialog.ReadRates();
    if (Host.PageDialogs().ExecDialog(dialog) == mrOk)
        dialog.ProgramRates();
}

void TControlPage::ProgramDepartments()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // The driver is passed twice because it serves both as the table transfers and as the records
    // that give the department count.
    T_PgmDepForm dialog(*driver, *driver, window());
    dialog.ReadDepartments();
    if (Host.PageDialogs().ExecDialog(dialog) == mrOk)
        dialog.ProgramDepartments();
}

void TControlPage::ProgramPayments()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    TPosProgrammingForm dialog(*driver, *driver, window());
    dialog.ReadPayments();
    // This dialog's OK button ends with mrYes once the question is confirmed; a test for mrOk, as
    // in the other two, would never send anything.
    if (Host.PageDialogs().ExecDialog(dialog) == mrYes)
        dialog.ProgramPayments();
}
