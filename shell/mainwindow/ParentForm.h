#pragma once

#include "MainFrm.h"

#include <core/settings/FiscalYear.h>

#include <QVariant>

#include <functional>
#include <memory>

class QSystemTrayIcon;
class TRemoteDbaseDM;
class TTaskTimer;

// What the menus, module bar and shortcut list add to the main window; the
// installer of the main menus fills these, and the main window calls them.
struct TMainMenuHooks
{
    // The rights pass over menus, tool bars and the module bar.
    std::function<void()> ApplyRights;
    // Fill and store the shortcut list.
    std::function<void()> LoadShortcuts;
    std::function<void()> SaveShortcuts;
    // Presses the retail-sale tool button ("/POS").
    std::function<void()> OpenRetailSale;
    // Whether the menu command with this Greek source caption can run in this version.
    std::function<bool(const char *caption)> CommandAvailable;
};

// The application's main window: the state of the running program that the
// rest of the program reads (operator, group, site, working date, connectors),
// the start-up chain after the database is open, the station's services and
// the orderly shutdown with its closing questions.
class TParentForm : public T_MainForm
{
    Q_OBJECT
public:
    explicit TParentForm(QWidget *parent = nullptr);
    ~TParentForm() override;

    void LoadShortcuts() override;
    void SaveShortcuts() override;
    void LoadSettings() override;
    bool StartUp() override;
    bool AskWorkingDate() override;

    // The operator log-in dialog; true with the new operator, false keeps the previous one.
    bool LogIn();
    // "Αλλαγή Χρήστη": log-in, then the rights again and status panel 2.
    void ChangeUser();
    // "Αλλαγή Ημερομηνίας": the working date again; a refusal keeps the old date.
    void ChangeWorkingDate();
    // Whether the database path names this computer.
    bool IsDatabaseLocal() const;
    // Status panels 3, 4 and 6 from the working date and the current fiscal year.
    void RefreshStatus();
    // The rights pass, through the menus' hook.
    void ApplyRights();
    // Arms the task timer once (after the first successful start-up).
    void ArmTaskTimer();
    // SIGTERM or SIGINT: the program ends as after a close, but asks nothing,
    // since nobody may be there to answer. The settings are saved, the
    // station's devices closed and the message loop ended with 0; the caller's
    // teardown stops the store server and the other station services with the
    // window, frees the sales window (an open receipt stays in its recovery
    // journal, written as each line was taken, and comes back at the next
    // start) and closes the database module.
    void EndOnSignal();
    // The registered message of the label-scale loader arrived.
    void ScaleLoaderMessage();
    // The start-up warning about the VAT update; it names the command's menu path only while
    // the command can run.
    QString VatUpdateWarning() const;

    // The module shown (module bar and menus).
    int CurrentModule = 0;
    // The site's back-office partner kind (APPINFO BACKOFFICE_KIND, default 0).
    int BackOfficeKind = 0;
    // -1 until the sales command reads it, then the station's font size plus 1.
    QVariant RetailFontSize = -1;
    // Kind of ERP connector in use; 4 before the schedule record is read.
    int ConnectorKind = 4;
    // The window's hold on the ERP connectors of the kind and the Smile file
    // module (MainWindowErpLink().Attach); windows reach them through ErpConnectors().
    std::shared_ptr<void> ErpConnectorHolder;
    // Makes the connector of kind and loads its settings; a connector that
    // cannot connect is kept and warned about ("Ανεπιτυχής σύνδεση με την
    // εμπορική εφαρμογή"). nullptr for a kind without a connector.
    TRemoteDbaseDM *CreateErpConnector(int kind);
    bool BranchUpdateRunning = false;
    bool ScaleLoaderDone = false;
    // The fiscal year of the working date.
    TFiscalYearRec CurrentFiscalYear;

    TMainMenuHooks MenuHooks;
    QSystemTrayIcon *TrayIcon = nullptr;
    TTaskTimer *TaskTimer = nullptr;

protected:
    bool ContinueClose() override;
    void StartUpDone() override;

private:
    void startStationServices();
    void runStartActions();
    void pendingDocumentsCheck(const QString &flagKey, const QString &sql, const QString &question,
                               const QString &formClass);

    bool m_menusInstalled = false;
    bool m_endingOnSignal = false;
};

// The one main window, while it exists.
extern TParentForm *ParentForm;

// Installs the main menus, tool bars, module bar and shortcut list on the main
// window (filling its MenuHooks); the start-up chain runs it once, after the
// log-in and before the rights pass. Set by the program block.
std::function<void(TParentForm &)> &MainMenuInstaller();
