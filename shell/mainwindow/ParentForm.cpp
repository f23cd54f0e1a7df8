/*
 * Carries the main window through its life: start-up, the changes of date and operator, the status
 * bar and the end. StartUp asks for the working date, the supervisor password and the log-in in
 * that order, then installs the menus, applies the rights and starts the services of this
 * computer; a refusal at one of the three questions stops it with false. Steps the program can do
 * without run through optionalStep, so that an error in one is shown and the next still runs. The
 * menus are reached only through MenuHooks and the ERP connectors through MainWindowErpLink, and
 * both may be unfilled.
 */
#include "ParentForm.h"

#include "HestovaApplication.h"
#include "MainWindowHooks.h"
#include "StartupChecks.h"
#include "StationServices.h"
#include "StatusPanels.h"
#include "TaskTimer.h"

#include <framework/login/LoginCommands.h>
#include <framework/login/LoginSession.h>
#include <framework/maintenance/BackUpFrm.h>
#include <framework/output/UserSql.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/ExportJournal.h>
#include <core/db/fbquery.h>
#include <core/forms/SysInfo.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/settings/PrintLists.h>
#include <core/text/debugtrace.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/usersettings.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QEventLoop>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>

TParentForm *ParentForm = nullptr;

namespace {

// Pending means a receipt of the last 182 days, not older than the MYDATA_DOCDATE setting, whose
// series has an INV_CODE and which has no mark yet. Without that setting's row the comparison is
// null and no receipt qualifies.
const QString PendingMyDataSql = QStringLiteral(
    "SELECT R.RC_DATE, M.MY_MARK FROM RECEIPT R LEFT OUTER JOIN MYDATA M ON M.RC_ID=R.RC_ID AND M.RC_POS=R.RC_POS "
    "LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID WHERE (R.RC_DATE >= CURRENT_DATE-182 AND "
    "R.RC_DATE>=(SELECT A.PRM_DATE FROM APPINFO A WHERE A.PRM_NAME='MYDATA_DOCDATE')) AND M.MY_MARK IS NULL AND "
    "DS.INV_CODE IS NOT NULL");
// A mark from either table is enough: a receipt without PR_MARK but with MY_MARK is not pending.
const QString PendingProviderSql = QStringLiteral(
    "SELECT R.RC_DATE, IIF(P.PR_MARK IS NULL,M.MY_MARK, PR_MARK) AS PR_MARK FROM RECEIPT R LEFT OUTER JOIN "
    "PROVIDER P ON P.RC_ID=R.RC_ID AND P.RC_POS=R.RC_POS LEFT OUTER JOIN MYDATA M ON M.RC_ID=R.RC_ID AND "
    "M.RC_POS=R.RC_POS LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID WHERE R.RC_DATE >= CURRENT_DATE-182 AND "
    "DS.INV_CODE IS NOT NULL GROUP BY 1,2 HAVING IIF(P.PR_MARK IS NULL,M.MY_MARK, PR_MARK) IS NULL ORDER BY 2");

// Only the exact text T is true; t or 1 reads as false.
bool appInfoFlag(const QString &key, const QString &defaultValue)
{
    return GetAppInfoValue(key, defaultValue) == u"T";
}

// Runs one optional step of the start-up; an error is shown and the start-up goes on without it.
void optionalStep(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

// Shows a window modally whether it is a dialog or a plain window.
void showModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    // The form must outlive its closing, because the timer below still reads it and the caller
    // frees it.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QTimer poll;
    // A plain window has no exec() to wait in, so its visibility is looked at every 100 ms and the
    // loop ends soon after it closes.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!form->isVisible())
            loop.quit();
    });
    poll.start(100);
    loop.exec();
}

} // namespace

TParentForm::TParentForm(QWidget *parent)
    : T_MainForm(parent)
    , TaskTimer(new TTaskTimer(this))
{
    ParentForm = this;
    if (MainWindowErpLink().Attach)
        ErpConnectorHolder = MainWindowErpLink().Attach(*this);
    DefaultDbaseFile = QStringLiteral("HESTOVA.FDB");
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(windowIcon(), this);
        TrayIcon->setToolTip(QApplication::applicationDisplayName());
        TrayIcon->show();
    }
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    RetailFontSize = -1;
    connect(Timer, &QTimer::timeout, this, &TParentForm::RefreshStatus);
    TaskTimer->ShowProgress = [this](const QString &text) { Status().SetText(7, text); };
    // Called from the constructor, this runs the version of this class, even if a derived class
    // overrides it.
    LoadSettings();
}

TParentForm::~TParentForm()
{
    // The global pointer is cleared only if it still points here, so a newer window's entry is
    // left alone.
    if (ParentForm == this)
        ParentForm = nullptr;
    // Released by hand while this window's members still exist, since the holder was made with a
    // reference to it.
    ErpConnectorHolder.reset();
}

// Returns nullptr without a holder, without the hook or for a kind that has no connector. A
// connector that failed to reach its database is still returned, after a warning, so a result is
// no proof of a connection.
TRemoteDbaseDM *TParentForm::CreateErpConnector(int kind)
{
    if (!ErpConnectorHolder || !MainWindowErpLink().CreateConnector)
        return nullptr;
    bool ok = false;
    TRemoteDbaseDM *connector = MainWindowErpLink().CreateConnector(kind, ok);
    if (!connector)
        return nullptr;
    if (!ok)
        ShowMessageKind(tr("Ανεπιτυχής σύνδεση με την εμπορική εφαρμογή"), QString(), MessageIcon::Warning);
    return connector;
}

void TParentForm::LoadSettings()
{
    {
        const auto settings = UserSettings();
        const int fontSize = settings->value(QStringLiteral("Settings/FontSize"), 8).toInt();
        // Written back so that the key exists after the first run, with 8 as its value.
        settings->setValue(QStringLiteral("Settings/FontSize"), fontSize);
    }
    T_MainForm::LoadSettings();
}

void TParentForm::LoadShortcuts()
{
    if (MenuHooks.LoadShortcuts)
        MenuHooks.LoadShortcuts();
}

void TParentForm::SaveShortcuts()
{
    if (MenuHooks.SaveShortcuts)
        MenuHooks.SaveShortcuts();
}

void TParentForm::ApplyRights()
{
    if (MenuHooks.ApplyRights)
        MenuHooks.ApplyRights();
}

bool TParentForm::AskWorkingDate()
{
    if (!T_MainForm::AskWorkingDate())
        return false;
    GetFiscalYear(CurrentFiscalYear, GetWorkingDate());
    MainState().FiscalYearId = CurrentFiscalYear.FY_ID;
    // A date without a fiscal year is only warned about: the method still returns true and the
    // work goes on.
    if (CurrentFiscalYear.FY_ID < 1)
        ShowMessageKind(tr("Δεν υπάρχει ορισμένη περίοδος χρήσης (έτος) για την ημερομηνία"), QString(), MessageIcon::Warning);
    RefreshStatus();
    return true;
}

void TParentForm::ChangeWorkingDate()
{
    // The flag is set only while the question runs, to tell a change from the menu from the
    // question at start-up.
    AskingDateFromMenu = true;
    AskWorkingDate();
    AskingDateFromMenu = false;
    RefreshStatus();
}

bool TParentForm::LogIn()
{
    return LogInOperator(this, CurrentLoginSession());
}

void TParentForm::ChangeUser()
{
    // A cancelled log-in leaves the rights and the name shown as they were.
    if (!LogIn())
        return;
    ApplyRights();
    Status().SetText(2, CurrentLoginSession().UserName);
}

// Without a data module the answer is false, so the backup question at the end is not asked.
bool TParentForm::IsDatabaseLocal() const
{
    return DataMod && IsDatabasePathLocal(DataMod->DatabasePath, GetLocalIPAddresses());
}

// Run by the timer and after each change of date. Panel 3 shows the working date, 4 the fiscal
// year and 6 the station slot; the date turns maroon when it is offset from the real one.
void TParentForm::RefreshStatus()
{
    const QDateTime workingDate = GetWorkingDate();
    Status().SetText(3, FormatDateTime(QStringLiteral("dddd, dd-mm-yyyy"), workingDate));
    Status().SetColor(3, MainState().DateOffset != 0 ? TStatusPanels::Maroon : QColor(Qt::black));
    // Without a connection the year read last stays in force and on show.
    if (DataMod && DataMod->GetConnected()) {
        GetFiscalYear(CurrentFiscalYear, workingDate);
        MainState().FiscalYearId = CurrentFiscalYear.FY_ID;
    }
    Status().SetText(4, CurrentFiscalYear.FY_NAME);
    const QDateTime now = QDateTime::currentDateTime();
    // Compares the computer's clock, not the working date: with a year that ended on 31 December,
    // the name turns maroon in January. No year (id 0) never counts as outside.
    const bool outside = CurrentFiscalYear.FY_ID != 0
        && (now > CurrentFiscalYear.FY_DATE2 || now < CurrentFiscalYear.FY_DATE1);
    Status().SetColor(4, outside ? TStatusPanels::Maroon : QColor(Qt::black));
    Status().SetText(6, StationSlot != 0 ? u' ' + QString::number(StationSlot) : QStringLiteral(" "));
    // Draws the panels at once, but also lets other waiting events run, so other slots may run
    // before this method returns.
    QCoreApplication::processEvents();
}

void TParentForm::ArmTaskTimer()
{
    TaskTimer->Arm();
}

void TParentForm::ScaleLoaderMessage()
{
    ScaleLoaderDone = true;
}

bool TParentForm::StartUp()
{
    LoadAppSettings();
    BackOfficeKind = GetAppInfoInt(QStringLiteral("BACKOFFICE_KIND"), 0);
    for (const char *key : {"ADVERTISER_ENABLED", "MONITOR_ENABLED", "CASH_TERMINAL_ENABLED", "MYDATA_ENABLED",
                            "PROVIDER_ID"})
        SetAppInfoInt(QLatin1String(key), 1);
    if (!AskWorkingDate())
        return false;
    if (!CheckSupervisorPassword(this))
        return false;
    if (!LogIn())
        return false;
    // The flag keeps a second StartUp from adding the menus twice. ApplyRights follows because new
    // menus have not been through the rights pass.
    if (!m_menusInstalled && MainMenuInstaller()) {
        MainMenuInstaller()(*this);
        m_menusInstalled = true;
    }
    ApplyRights();
    // The rights pass changes the menus, and a change of the menus closes the splash.
    CloseSplash();
    optionalStep([this] { StationServices().Run(StationService::TraceLogPurge, *this); });
    // A report user left with a password the program once published gets one of its own making.
    optionalStep([] { RenewReportUser(DataMod->IBase); });
    optionalStep([this] { ShowConsistencyWarnings(CurrentFiscalYear.FY_ID); });
    update();
    // With no stored value the flag reads F, so the warning appears until the setting is T.
    if (!appInfoFlag(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("F")))
        ShowMessageKind(VatUpdateWarning(), QString(), MessageIcon::Warning);
    optionalStep([] {
        if (IsLoyaltyCardsEnabled()) {
            LoadPrintersList();
            LoadVFormList();
        }
    });
    // The services come before the start actions, so that a window opened by /POS finds them
    // already tried.
    startStationServices();
    ShowStatusText(QString());
    runStartActions();
    Status().SetText(2, CurrentLoginSession().UserName);
    return true;
}

QString TParentForm::VatUpdateWarning() const
{
    // The command is looked up by this caption, so the text must stay equal to the one in the menu
    // table. The answer decides whether the warning names the menu path or says that the command
    // is not available yet.
    static const char *const command = "Επανενημέρωση ΦΠΑ κινήσεων";
    if (MenuHooks.CommandAvailable && MenuHooks.CommandAvailable(command))
        return tr("Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ\r\nΒοηθητικά/Αρχεία/Επανενημέρωση ΦΠΑ κινήσεων");
    return tr("Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ\r\n"
              "Η εργασία «Επανενημέρωση ΦΠΑ κινήσεων» δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση.");
}

void TParentForm::StartUpDone()
{
    ArmTaskTimer();
}

// Each service has its own step, so one that fails does not keep the later ones from starting.
// Several run on one computer only, chosen by comparing a stored name with this computer's.
void TParentForm::startStationServices()
{
    TStationServices &services = StationServices();
    const QString pcName = GetPCName();
    // Export files a run of this computer marked as sent but did not put in place
    // (the program ended between its commit and its renames) go to their folders
    // first; what still waits is traced, and the next export run names it.
    optionalStep([] {
        for (const QString &waiting : PlacePendingExportFiles(DataMod->IBase))
            AddDebugTrace(QStringLiteral("ExportFiles"), waiting);
    });
    optionalStep([&] {
        if (IsHeadOfficeLinkEnabled())
            services.Run(StationService::HeadOfficeConnection, *this);
    });
    optionalStep([&] {
        if (appInfoFlag(QStringLiteral("SUPP_RUNONSTARTUP"), QStringLiteral("F")))
            services.Run(StationService::SupplierPriceList, *this);
    });
    optionalStep([&] {
        if (appInfoFlag(QStringLiteral("DISC_RUNONSTARTUP"), QStringLiteral("F")))
            services.Run(StationService::SupplierOffers, *this);
    });
    optionalStep([&] { services.Run(StationService::TerminalDevices, *this); });
    optionalStep([&] {
        if (appInfoFlag(QStringLiteral("FNB_ENABLE"), QStringLiteral("F"))
            && GetAppInfoValue(QStringLiteral("WIRELESS_WAITER_SERVER"), QString()) == pcName)
            services.Run(StationService::WaiterServer, *this);
    });
    optionalStep([&] {
        const QString storePc = GetAppInfoValue(QStringLiteral("STORE_PCNAME"), QString());
        // The test for an empty name keeps an unset store computer from matching a computer whose
        // own name could not be read.
        if (!storePc.isEmpty() && storePc == pcName)
            services.Run(StationService::StoreServer, *this);
    });
    // Set first, so that kind 4 stands when there is no hook, no stored schedule or an error while
    // reading it.
    ConnectorKind = 4;
    optionalStep([&] {
        if (!MainWindowErpLink().ReadSchedule)
            return;
        const std::optional<TErpSchedule> schedule = MainWindowErpLink().ReadSchedule();
        if (!schedule)
            return;
        // Every computer takes the connector kind, but only the one named in the schedule runs the
        // update, and only with a mode above 0.
        ConnectorKind = schedule->ConnectorKind;
        if (schedule->UpdateMode > 0 && schedule->PcName == pcName)
            services.Run(StationService::RemoteUpdate, *this);
    });
    // Comes after the schedule because it uses the kind read there; the early returns above leave
    // only their own step.
    optionalStep([&] { CreateErpConnector(ConnectorKind); });
    ShowStatusText(QString());
    optionalStep([&] {
        if (DataMod->IsLocalDatabase)
            services.Run(StationService::HeadOfficeAutoUpdate, *this);
    });
}

void TParentForm::runStartActions()
{
    // Actions run in the order given. An unknown one, or /POS without its hook, is passed over.
    for (const QString &action : std::as_const(CommandLine.StartActions)) {
        optionalStep([&] {
            if (action == u"/POS" && MenuHooks.OpenRetailSale)
                MenuHooks.OpenRetailSale();
            else if (action == u"/LIVEDEBUG")
                StationServices().Run(StationService::LiveDebug, *this);
        });
    }
}

void TParentForm::EndOnSignal()
{
    // A second signal during the ending does nothing.
    if (m_endingOnSignal)
        return;
    m_endingOnSignal = true;
    CloseSplash();
    // A failure is written to the standard error, never shown: the end goes on.
    try {
        SaveSettings();
        StationServices().Run(StationService::CloseTerminalDevices, *this, false);
    } catch (const std::exception &error) {
        qWarning("Ending on a signal: %s", error.what());
    } catch (...) {
        qWarning("Ending on a signal: an unknown error");
    }
    // Ends the event loop directly, without the questions of ContinueClose, which nobody may be
    // there to answer.
    QApplication::exit(0);
}

bool TParentForm::ContinueClose()
{
    // This alone can keep the window open. The steps after it may ask or fail, but the close goes
    // on whatever comes of them.
    if (!StationServices().Run(StationService::CloseTerminalDevices, *this))
        return false;
    optionalStep([this] {
        pendingDocumentsCheck(QStringLiteral("MYDATACHECKONCLOSE"), PendingMyDataSql,
                              tr("Υπάρχουν εκκρεμή παραστατικά για αποστολή στην ΑΑΔΕ."), QStringLiteral("TMyDataForm"));
    });
    optionalStep([this] {
        pendingDocumentsCheck(QStringLiteral("PROVIDER_CHECKONCLOSE"), PendingProviderSql,
                              tr("Υπάρχουν εκκρεμή παραστατικά για αποστολή στον Πάροχο."), QStringLiteral("TProviderForm"));
    });
    optionalStep([this] {
        // The conditions run from left to right, so the question comes only when the setting
        // allows it and the database is on this computer. The setting counts as T unless stored
        // otherwise.
        if (appInfoFlag(QStringLiteral("BCK_SHOWDIALOG"), QStringLiteral("T")) && IsDatabaseLocal()
            && AskQuestion(tr("Να δημιουργηθεί αντίγραφο ασφαλείας;"), QString(), mrNo) == mrYes) {
            TBackUpForm backup(this);
            backup.exec();
        }
    });
    return true;
}

void TParentForm::pendingDocumentsCheck(const QString &flagKey, const QString &sql, const QString &question,
                                        const QString &formClass)
{
    // An unregistered window ends the check before the query, as there would be nothing to open
    // for a yes.
    if (!appInfoFlag(flagKey, QStringLiteral("F")) || !FormRegistry().IsRegistered(formClass))
        return;
    {
        // One row is enough to ask. The block ends the query before the question, so it is not
        // held open while the user thinks.
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        if (!query.next())
            return;
    }
    if (AskQuestion(question, QString(), mrNo) != mrYes)
        return;
    std::unique_ptr<QWidget> form(FormRegistry().Create(formClass));
    if (!form)
        return;
    // The same 182 days as in the queries, so that the window's period reaches back to the
    // receipts that caused the question. The call is made by name because only a QWidget is known
    // here.
    QMetaObject::invokeMethod(form.get(), "MoveFirstDateBack", Q_ARG(int, 182));
    form->adjustSize();
    // Needs the final size from adjustSize: with the main window's centre at 800, 500 and a form
    // of 400 by 300, its corner goes to 601, 351.
    form->move(frameGeometry().center() - form->rect().center());
    showModal(form.get());
}

// Returns a reference, so the installer is set by assigning to the result. It is empty until then,
// and StartUp tests it before the call.
std::function<void(TParentForm &)> &MainMenuInstaller()
{
    static std::function<void(TParentForm &)> installer;
    return installer;
}
