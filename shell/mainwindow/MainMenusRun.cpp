/*
 * Runs the menu commands that open a window modally or do more than open one. The row's Special
 * value decides the path in runSpecial: to the environment's OpenChildForm, to runModal, to a
 * station service or to a dialog function. Modal windows come from the registry by class name, get
 * their right id and other inputs as dynamic properties, and only then go to execModal. execModal
 * takes over the window and has freed it by the time it returns, so its callers must not touch the
 * pointer afterwards. Hooks of the environment may be unset, and each is tested before it is
 * called.
 */
#include "MainMenus.h"
#include "ParentForm.h"

#include "BusinessCommands.h"
#include "StationServices.h"
#include "UtilityCommands.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/forms/ModlFrm.h>
#include <core/ui/Dlgs.h>
#include <framework/login/LoginCommands.h>
#include <framework/recordforms/ProjClss.h>

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

namespace {

// Runs a window as a modal dialog over owner and frees it; a window designed as
// an MDI child runs inside a plain dialog frame.
void execModal(QWidget *form, QWidget *owner, bool centred)
{
    // The window may delete itself while its event loop runs. The guard then turns null, so the
    // deletes below never free it twice.
    QPointer<QWidget> guard(form);
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        // The flags are given again because reparenting without them would turn the dialog into a
        // widget embedded in owner instead of a window of its own.
        dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
        if (centred && owner)
            CenterWindowOnRect(dialog, owner->geometry());
        dialog->exec();
    } else {
        // A plain widget has no exec(), so the frame supplies the modal loop.
        QDialog frame(owner);
        frame.setWindowTitle(form->windowTitle());
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(form);
        // A form that deletes itself on closing takes the frame down with it, which ends exec()
        // below.
        QObject::connect(form, &QObject::destroyed, &frame, &QDialog::accept);
        frame.resize(form->size());
        if (centred && owner)
            CenterWindowOnRect(&frame, owner->geometry());
        frame.exec();
        // A window still open when the frame was closed is freed while the frame
        // lives: freed with the frame's children, its end would reach the frame
        // half destroyed.
        if (guard) {
            QObject::disconnect(guard.data(), &QObject::destroyed, &frame, nullptr);
            delete guard.data();
        }
    }
    // Frees a dialog that is still alive; after the frame branch the guard is null and this does
    // nothing.
    delete guard.data();
}

} // namespace

// Does nothing when the registry gives no window. The properties are set before execModal because
// that call returns only after the window has ended.
void TMainMenus::runModal(const QString &className, const TMenuCommandDef &def, TCommandKind kind)
{
    QWidget *form = FormRegistry().Create(className);
    if (!form)
        return;
    // The window's own rights follow the command's right id, as for an MDI child.
    form->setProperty("Tag", def.RightId);
    form->setProperty("HelpContext", def.RightId);
    // Only ModalCentred centres the window; Modal and ModalNormal run alike here.
    execModal(form, m_env.MainWindow, kind == TCommandKind::ModalCentred);
}

void TMainMenus::runSpecial(const TMenuCommandDef &def, QAction *action)
{
    const QString className = def.ClassName ? QString::fromLatin1(def.ClassName) : QString();
    switch (def.Special) {
    case TSpecialCommand::StockInventory:
        // A missing hook counts as no fiscal year, and so does an id of 0 or less; id 1 passes.
        if (!m_env.FiscalYearId || m_env.FiscalYearId() <= 0) {
            ShowMessageKind(QCoreApplication::translate(
                                "MainMenus", "Δεν έχει γίνει είσοδος σε χρήση\r\n -Δημιουργία χρήσης "
                                             "\"Παράμετροι/Χρήσεις/Χρήσεις-Περίοδοι\"\r\n -Είσοδος σε χρήση "
                                             "\"Ενότητες/Αλλαγή Ημερομηνίας\""),
                            QString(), MessageIcon::Error);
            return;
        }
        if (m_env.OpenChildForm)
            m_env.OpenChildForm(className, action);
        return;
    case TSpecialCommand::RetailSale:
        runRetailSale();
        return;
    case TSpecialCommand::BackOfficeChoice: {
        // The window depends on the right id and the partner kind at the moment of the click, not
        // on the row's ClassName. An empty name opens nothing.
        const QString window = BackOfficeWindow(def.RightId, backOfficeKind());
        if (!window.isEmpty() && m_env.OpenChildForm)
            m_env.OpenChildForm(window, action);
        return;
    }
    case TSpecialCommand::HeadOfficeItems:
        // The service needs a real TParentForm; with any other main window, such as a test's, the
        // command does nothing.
        if (auto *parent = qobject_cast<TParentForm *>(m_env.MainWindow))
            StationServices().Run(StationService::HeadOfficeItems, *parent);
        return;
    case TSpecialCommand::HeadOfficePoints:
        if (auto *parent = qobject_cast<TParentForm *>(m_env.MainWindow))
            StationServices().Run(StationService::HeadOfficePoints, *parent);
        return;
    case TSpecialCommand::RemoteRemain:
        if (m_env.OpenChildForm)
            m_env.OpenChildForm(className, action);
        return;
    case TSpecialCommand::BranchUpdate:
        // Without the hook no update counts as running, and the dialog opens.
        if (m_env.BranchUpdateRunning && m_env.BranchUpdateRunning())
            return;
        runModal(className, def, TCommandKind::Modal);
        return;
    case TSpecialCommand::WaiterTables: {
        QWidget *form = FormRegistry().Create(className);
        if (!form)
            return;
        form->setProperty("Tag", def.RightId);
        // This is why the window does not go through runModal: it needs the server module as well,
        // before its loop starts.
        form->setProperty("ServerModule", StationService::WaiterServer);
        execModal(form, m_env.MainWindow, false);
        return;
    }
    case TSpecialCommand::SendDailyReports:
        runModal(className, def, TCommandKind::Modal);
        return;
    case TSpecialCommand::Printers:
        if (m_env.OpenChildForm) {
            // Queued, so the message reaches the window from the event loop, after OpenChildForm
            // and this handler have finished.
            if (QWidget *form = m_env.OpenChildForm(className, action))
                QMetaObject::invokeMethod(form, "UserMessage", Qt::QueuedConnection, Q_ARG(int, 1), Q_ARG(int, 0));
        }
        return;
    case TSpecialCommand::Rebuild:
        RunRebuildCommand(m_env.MainWindow);
        return;
    case TSpecialCommand::Supervisor:
        ShowSupervisorDialog(m_env.MainWindow);
        return;
    case TSpecialCommand::Font:
        if (m_env.FontAction)
            m_env.FontAction->trigger();
        return;
    default:
        return;
    }
}

void TMainMenus::runRetailSale()
{
    if (!DataMod)
        return;
    fb::Transaction &transaction = DataMod->IBTransaction;
    // One row names the station; its PS_ID then selects the set-up row below.
    const QVariant posId = fb::SelectValue(transaction, QStringLiteral("SELECT FIRST 1 PS_ID FROM RETAILCLIENT"));
    int touchMode = 0;
    int fontSize = 0;
    fb::Query setup(&transaction,
                    QStringLiteral("SELECT PS_TOUCHMODE, PS_FONTSIZE FROM POSSETUP WHERE PS_ID = :PS_ID"));
    setup.setParam(QStringLiteral("PS_ID"), posId);
    setup.execute();
    // Without a set-up row both values stay 0, which opens TRetailGridForm with font size 1. Null
    // columns count as 0 too.
    if (setup.next()) {
        touchMode = setup.isNull(0) ? 0 : int(setup.asInt64(0));
        fontSize = setup.isNull(1) ? 0 : int(setup.asInt64(1));
    }
    setup.close();
    // The stored size is raised by one, so 8 becomes 9, while -1 is passed on unchanged.
    if (fontSize > -1)
        ++fontSize;
    if (m_env.SetRetailFontSize)
        m_env.SetRetailFontSize(fontSize);
    QString className;
    // Only modes 0 and 1 have a window; a mode of 2 ends here with nothing opened.
    if (touchMode == 0)
        className = QStringLiteral("TRetailGridForm");
    else if (touchMode == 1)
        className = QStringLiteral("TRetailGridTouchForm");
    else
        return;
    QWidget *form = FormRegistry().Create(className);
    if (!form)
        return;
    // The right id is fixed here, since this method is not given the command's row.
    form->setProperty("Tag", 730001);
    // The till opens for the operator of this session, named by his id.
    form->setProperty("UserId", m_env.UserId ? m_env.UserId() : 0);
    execModal(form, m_env.MainWindow, false);
}
