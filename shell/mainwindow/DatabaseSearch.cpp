/*
 * Finds and opens the database by walking through numbered attempts until one connects, the user
 * cancels or an error ends the search. Run holds the order and the decisions and reaches the
 * database and the message boxes only through virtual methods, which TDataModSearch implements
 * over the global DataMod. After each failed Connect, Run asks OdsRejected and HeldElsewhere why
 * it failed, so both must describe the latest attempt.
 */
#include "DatabaseSearch.h"

#include <core/data/DataMod.h>
#include <core/db/DatabasePath.h>
#include <core/forms/DbaseNameForm.h>
#include <core/text/filelocks.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QLineEdit>

namespace {

QString translate(const char *text)
{
    return QCoreApplication::translate("T_MainForm", text);
}

} // namespace

bool TDatabaseSearch::Run(const QString &dbaseArgument, const QString &programFolderFile, const QString &settingsPath)
{
    m_attempts.clear();
    ShowStatusText(QStringLiteral("Open DataBase"));
    int attempt = 1;
    QString path;
    QString lastTried;
    QString held; // the first path another program was found holding
    bool connected = false;
    while (!connected) {
        // Tested at the top of each round, so a refusal by the previous Connect ends the search
        // before another path is tried.
        if (OdsRejected()) {
            ShowError(translate("Μη υποστηριζόμενη έκδοση αρχείου βάσης.\r\nΗ εφαρμογή διακόπτεται."));
            return false;
        }
        switch (attempt) {
        case 1:
            path = dbaseArgument;
            break;
        case 2:
            path = programFolderFile;
            break;
        case 3:
            path = QStringLiteral("LocalHost:") + programFolderFile;
            break;
        case 4:
            path = settingsPath;
            break;
        default:
            // Reached only after the fixed places, so a file held in attempt 2 still leaves
            // attempts 3 and 4 to be tried. A path typed in the dialog and found held ends the
            // search here on the next round.
            if (!held.isEmpty()) {
                TellHeld(held);
                ShowStatusText(QString());
                return false;
            }
            path = lastTried;
            if (!AskPath(path)) {
                ShowStatusText(QString());
                return false;
            }
            break;
        }
        path = path.trimmed();
        // An empty path counts as a failed attempt without a Connect, and lastTried keeps the last
        // real path for the dialog.
        if (!path.isEmpty()) {
            lastTried = path;
            m_attempts.append(path);
            connected = Connect(path);
            if (!connected && held.isEmpty() && HeldElsewhere())
                held = path;
        }
        if (!connected) {
            // Without an argument the attempts run 1, 2, 3, 4, 5; with one they run 1, 5. Attempt
            // 5 is never left by counting, so the dialog returns until a path opens or the search
            // ends.
            if (attempt == 1)
                attempt = dbaseArgument.isEmpty() ? 2 : 5;
            else if (attempt < 5)
                ++attempt;
        }
    }
    ShowStatusText(QString());
    return true;
}

bool TDataModSearch::Connect(const QString &path)
{
    // Closes any open connection first, so that the name is set while disconnected and the next
    // call opens the new path.
    DataMod->SetConnected(false);
    DataMod->SetDatabaseName(path);
    DataMod->SetConnected(true);
    return DataMod->GetConnected();
}

bool TDataModSearch::OdsRejected() const
{
    return DataMod->OdsRejected;
}

bool TDataModSearch::HeldElsewhere() const
{
    return DataMod->HeldElsewhere;
}

void TDataModSearch::TellHeld(const QString &path)
{
    DatabaseProtocol protocol = DatabaseProtocol::Local;
    QString server;
    QString file;
    ParseDatabasePath(path, protocol, server, file);
    // The program holding a file of this computer is the one the kernel lists
    // with a lock on it.
    const bool here = protocol == DatabaseProtocol::Local
        || (protocol == DatabaseProtocol::TCP && server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
    const qint64 holder = here ? FileLockHolder(file, false) : 0;
    const QString heldBy = holder > 0
        ? translate("Η βάση δεδομένων %1 είναι ανοιχτή σε άλλο πρόγραμμα: %2.").arg(path, ProcessText(holder))
        : translate("Η βάση δεδομένων %1 είναι ανοιχτή σε άλλο πρόγραμμα.").arg(path);
    ShowMessageKind(heldBy + QStringLiteral("\r\n")
                        + translate("Ένα αρχείο βάσης που ανοίγει απευθείας το χρησιμοποιεί ένα πρόγραμμα κάθε φορά. "
                                    "Για περισσότερους σταθμούς ή προγράμματα στην ίδια βάση, όλα την ανοίγουν μέσω "
                                    "του Firebird server: /DBASE:LocalHost:%1")
                              .arg(file)
                        + QStringLiteral("\r\n") + translate("Η εφαρμογή διακόπτεται."),
                    QString(), MessageIcon::Error);
}

bool TDataModSearch::AskPath(QString &path)
{
    ShowMessageKind(translate("Δεν βρέθηκε το αρχείο: ") + path, QString(), MessageIcon::Warning);
    TDbaseNameForm dialog;
    dialog.EditDbName->setText(path);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    path = dialog.EditDbName->text();
    return true;
}

void TDataModSearch::ShowError(const QString &text)
{
    ShowMessageKind(text, QString(), MessageIcon::Error);
}
