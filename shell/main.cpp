// The program block: reads the command line, creates the database module and
// opens the site database by the program's search order.
#include <core/appfolder.h>
#include <core/db/DataMod.h>
#include <core/schema/TConvForm.h>
#include <core/ui/Dlgs.h>
#include <core/usersettings.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>

namespace {

const QString DefaultDatabaseFile = QStringLiteral("HESTOVA.FDB");

bool tryConnect(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    DataMod->SetDatabaseName(path);
    DataMod->SetConnected(true);
    return DataMod->GetConnected();
}

// Opens the site database: the "/DBASE:" path (whose failure goes straight to
// the file dialog), "HESTOVA.FDB" in the program folder, the same through
// "LocalHost:", the last database of this user, then the file dialog until the
// user succeeds or cancels.
bool openSiteDatabase(const QString &commandLinePath)
{
    bool connected = false;
    if (!commandLinePath.isEmpty()) {
        connected = tryConnect(commandLinePath);
    } else {
        const QString local = QDir(ProgramFolder()).filePath(DefaultDatabaseFile);
        const auto settings = UserSettings();
        connected = tryConnect(local) || (!DataMod->OdsRejected && tryConnect(QStringLiteral("LocalHost:") + local))
            || (!DataMod->OdsRejected && tryConnect(settings->value(QStringLiteral("dbase/FileName")).toString()));
    }
    while (!connected && !DataMod->OdsRejected) {
        const QString file = QFileDialog::getOpenFileName(nullptr, QCoreApplication::translate("Startup", "Βάση δεδομένων"),
                                                          ProgramFolder(), QStringLiteral("*.FDB *.fdb"));
        if (file.isEmpty())
            return false;
        connected = tryConnect(file);
    }
    const QString wrongFile = QCoreApplication::translate("Startup", "Μη υποστηριζόμενη έκδοση αρχείου βάσης.\r\nΗ εφαρμογή διακόπτεται.");
    if (DataMod->OdsRejected) {
        ShowMessageKind(wrongFile, QString(), 4);
        return false;
    }
    if (!DataMod->ServerOk()) {
        ShowMessageKind(QCoreApplication::translate("Startup", "Μη υποστηριζόμενη έκδοση Firebird.\r\nΗ εφαρμογή διακόπτεται."),
                        QString(), 4);
        return false;
    }
    if (!DataMod->DatabaseFileOk()) {
        ShowMessageKind(wrongFile, QString(), 4);
        return false;
    }
    UserSettings()->setValue(QStringLiteral("dbase/FileName"), DataMod->DatabasePath);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hestova"));
    QApplication::setApplicationVersion(QStringLiteral(HESTOVA_VERSION));

    QString databasePath;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument.toUpper().startsWith(QLatin1String("/DBASE:")))
            databasePath = argument.mid(7);
    }

    CreateDataMod();
    bool ready = openSiteDatabase(databasePath);
    if (ready) {
        // Bring the schema up to the program's version before anything reads it.
        TConvForm conversion;
        ready = conversion.RunConversion();
    }
    DestroyDataMod();
    return ready ? 0 : 1;
}
