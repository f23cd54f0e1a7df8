/*
 * Reads facts about the workstation and the main database and lays them out as a text listing with
 * fixed columns. Workstation readings come from Qt, the environment and /proc; database readings
 * come from the open connection, with the local file as a fallback for the size.
 * BuildSystemInformation gathers them into lines, and SystemInformationCopyText later takes the
 * value back out of a line by its position. The two therefore depend on the same column widths and
 * line order.
 */
#include "SysInfo.h"

#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/DatabasePath.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberFormat.h>
#include <core/numbers/Rounding.h>
#include <core/settings/RegionalSettings.h>
#include <core/text/environment.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkInterface>
#include <QPrinterInfo>
#include <QStorageInfo>
#include <QSysInfo>
#include <QVersionNumber>

namespace {

constexpr int LabelWidth = 25;
constexpr int SeparatorWidth = 86;
// LabelWidth plus the one space that entry() inserts: 25 + 1 = 26. Change these together, or
// copied values lose characters or gain blanks.
constexpr int ValueColumn = 26;
constexpr int LastValueLine = 38;

QString translate(const char *text)
{
    return QCoreApplication::translate("SystemInformation", text);
}

QString entry(const QString &label, const QString &value)
{
    // A short label is padded, so the 6 letters of "Έκδοση" get 19 blanks and the separating
    // space, and the value starts at 26. leftJustified does not cut a longer label; it would push
    // the value past ValueColumn.
    return label.leftJustified(LabelWidth) + u' ' + value;
}

QString separator()
{
    return QString(SeparatorWidth, u'-');
}

// A value of /proc/meminfo in bytes; 0 when it cannot be read.
qint64 memInfo(const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the whole content is read at once instead of
    // relying on the size or the end of the file.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The colon makes the match exact, so that "Active" would not pick up "Active(anon)".
        if (line.startsWith(QByteArray(name + ':'))) {
            // simplified() collapses the padding between name and number: "MemTotal:   16000000
            // kB" gives "16000000" and "kB". The unit is 1024 bytes, hence the factor below.
            const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
            return parts.value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// The local file of a database path, when the database is on this computer.
QString localDatabaseFile(const QString &path)
{
    DatabaseProtocol protocol;
    QString server;
    QString file;
    ParseDatabasePath(path, protocol, server, file);
    // A TCP path that names this computer counts as local too, since its file can be reached
    // directly. For other servers the empty result tells the caller that there is no file to look
    // at.
    const bool local = protocol == DatabaseProtocol::Local || (protocol == DatabaseProtocol::TCP && IsThisComputer(server));
    return local ? file : QString();
}

} // namespace

bool IsThisComputer(const QString &server)
{
    return server.compare(u"localhost", Qt::CaseInsensitive) == 0 || server == u"127.0.0.1"
        || server.compare(GetPCName(), Qt::CaseInsensitive) == 0;
}

QStringList GetLocalIPAddresses()
{
    QStringList addresses;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : all) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses.append(address.toString());
    }
    return addresses;
}

QString FormatByteSize(qint64 count)
{
    const QString mask = QStringLiteral("#.##");
    constexpr double Kilo = 1024.0;
    // Each limit still belongs to the smaller unit: 1024 stays in bytes, 1536 becomes 1.5 KB, and
    // 1048576 is shown as 1024 KB. Zero and negative counts also take this branch.
    if (count <= 1024)
        return FormatFloat(mask, static_cast<double>(count)) + QStringLiteral(" bytes");
    if (count <= 1048576)
        return FormatFloat(mask, count / Kilo) + QStringLiteral(" KB");
    if (count <= 1073741824)
        return FormatFloat(mask, count / (Kilo * Kilo)) + QStringLiteral(" MB");
    return FormatFloat(mask, count / (Kilo * Kilo * Kilo)) + QStringLiteral(" GB");
}

qint64 GetDatabaseFileSize()
{
    if (!DataMod)
        return 0;
    if (DataMod->GetConnected()) {
        try {
            // The cast widens the page count before the multiplication. 300,000 pages of 8,192
            // bytes are 2,457,600,000 bytes, more than a 32-bit int holds.
            return static_cast<qint64>(GetDatabasePageCount(*DataMod)) * GetDatabasePageSize(*DataMod);
        } catch (const std::exception &) {
            // Fall back on the file.
        }
    }
    const QString file = localDatabaseFile(DataMod->DatabasePath);
    // A database on another server has no local file and gives 0, as does a file that does not
    // exist.
    return file.isEmpty() ? 0 : QFileInfo(file).size();
}

QString GetDatabaseFileSizeText()
{
    return FormatByteSize(GetDatabaseFileSize());
}

double GetDatabaseFileSizeMB()
{
    return RoundDecimals(2, static_cast<double>(GetDatabaseFileSize()) / 1048576.0);
}

void GetDiskSpace(const QString &path, qint64 &total, qint64 &free)
{
    DatabaseProtocol protocol;
    QString server;
    QString file;
    ParseDatabasePath(path, protocol, server, file);
    const QFileInfo info(file);
    // When the file does not exist yet, its folder is asked instead, so the space can be read
    // before a database is created.
    const QStorageInfo storage(info.exists() ? info.absoluteFilePath() : info.absolutePath());
    // Returns without touching total and free, so callers must set them to a meaningful value
    // beforehand.
    if (!storage.isValid() || !storage.isReady())
        return;
    total = storage.bytesTotal();
    // bytesAvailable is what the current user may still write, which can be less than the free
    // blocks of the file system.
    free = storage.bytesAvailable();
}

int GetDatabasePageCount(TIBData &database)
{
    // A failing query throws to the caller; both users in this file catch it.
    return fb::SelectValue(database.IBTransaction, QStringLiteral("SELECT MON$PAGES FROM MON$DATABASE")).toInt();
}

int GetDatabasePageSize(TIBData &database)
{
    return database.IBase.pageSize();
}

int GetDatabaseUserCount(TIBData &database)
{
    return static_cast<int>(database.IBase.attachedUserNames().size());
}

QString OdsVersionName(int major, int minor)
{
    if (major == 11 && minor == 0)
        return QStringLiteral("Firebird 2.0");
    if (major == 11 && minor == 1)
        return QStringLiteral("Firebird 2.1");
    if (major == 11 && minor == 2)
        return QStringLiteral("Firebird 2.5");
    if (major == 12 && minor == 0)
        return QStringLiteral("Firebird 3");
    return QStringLiteral("Firebird");
}

QString GetOdsVersionName(TIBData &database)
{
    return OdsVersionName(database.IBase.odsMajorVersion(), database.IBase.odsMinorVersion());
}

QString GetServerVersionText(TIBData &database)
{
    return database.IBase.serverVersion();
}

QString GetProgramVersionText()
{
    // Missing parts count as 0, so "2.1" becomes "2.1.0", and a suffix after the numbers is
    // dropped.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
}

QString GetProcessorName()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            // The line is repeated for each logical processor; the first one is enough. Processors
            // whose cpuinfo has no such line fall through to the architecture name.
            if (line.startsWith("model name")) {
                const int colon = line.indexOf(':');
                if (colon >= 0)
                    return QString::fromUtf8(line.mid(colon + 1).trimmed());
            }
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

QString GetSignedInUser()
{
    const QString user = qEnvironmentVariable("USER");
    // LOGNAME stands in when USER is unset or empty, as can happen outside a login session.
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

QString GetOperatingSystemText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" Version ") + QSysInfo::kernelVersion();
}

QString GetLanguageText()
{
    const QLocale locale = QLocale::system();
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (") + locale.name() + u')';
}

QString GetFreeResourcesText()
{
    const qint64 total = memInfo("MemTotal");
    if (total <= 0)
        return {};
    // Multiplying first keeps the integer division useful: 4 GB of 16 GB gives 400 / 16 = 25,
    // whereas dividing first would give 0. Fractions are cut off, not rounded.
    return QString::number(memInfo("MemAvailable") * 100 / total) + u'%';
}

QString GetMemoryInUseText()
{
    const qint64 total = memInfo("MemTotal");
    if (total <= 0)
        return {};
    // MemAvailable includes caches the kernel can give back, so those do not count as memory in
    // use.
    return FormatByteSize(total - memInfo("MemAvailable"));
}

QStringList GetPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QStringList BuildSystemInformation()
{
    QStringList lines;
    QString company = QStringLiteral("DEMO");
    if (DataMod && DataMod->GetConnected()) {
        try {
            company = GetAppInfoValue(QStringLiteral("COMPANY_NAME"), QStringLiteral("DEMO"));
        } catch (const std::exception &) {
            // The listing shows what it can read.
        }
    }
    lines << company + QStringLiteral(" - ") + FormatDateTime(QStringLiteral("ddd, dd/mm/yyyy"), QDateTime::currentDateTime())
          << separator();
    lines << entry(translate("Εφαρμογή"), QGuiApplication::applicationDisplayName())
          << entry(translate("Έκδοση"), GetProgramVersionText()) << QString();

    lines << translate("Σύστημα") << separator() << entry(translate("Υπολογιστής"), GetPCName());
    const QStringList addresses = GetLocalIPAddresses();
    for (int i = 0; i < addresses.size(); ++i)
        lines << entry(translate("Τοπική διεύθυνση - ") + QString::number(i + 1), addresses.at(i));
    lines << entry(translate("Επεξεργαστής"), GetProcessorName()) << entry(translate("Χρήστης"), GetSignedInUser())
          << entry(translate("Λειτουργικό σύστημα"), GetOperatingSystemText())
          << entry(translate("Γλώσσα"), GetLanguageText())
          << entry(translate("Ελεύθεροι πόροι"), GetFreeResourcesText())
          << entry(translate("Χρησιμοποιούμενη μνήμη"), GetMemoryInUseText()) << QString();

    if (DataMod) {
        lines << translate("Βάση Δεδομένων") << separator() << entry(translate("Αρχείο βάσης"), DataMod->DatabasePath)
              << entry(translate("Μέγεθος αρχείου βάσης"), GetDatabaseFileSizeText());
        // Declared outside the try block so that values read before an exception are kept. Without
        // a connection the labels still appear, with empty values, and the number of lines stays
        // the same.
        QString users;
        QString pages;
        QString pageSize;
        QString ods;
        QString server;
        if (DataMod->GetConnected()) {
            try {
                users = QString::number(GetDatabaseUserCount(*DataMod));
                pages = QString::number(GetDatabasePageCount(*DataMod));
                pageSize = QString::number(GetDatabasePageSize(*DataMod));
                ods = GetOdsVersionName(*DataMod);
                server = GetServerVersionText(*DataMod);
            } catch (const std::exception &) {
                // The listing shows what it could read.
            }
        }
        lines << entry(translate("Αριθμός ενεργών χρηστών"), users) << entry(translate("Αριθμός σελίδων"), pages)
              << entry(translate("Μέγεθος σελίδας"), pageSize) << entry(translate("Έκδοση αρχείου βάσης"), ods)
              << entry(translate("Έκδοση Database"), server) << QString();
    }

    lines << translate("Τοπικές μεταβλητές") << separator()
          << entry(translate("Δεκαδικά ψηφία νομίσματος"), QString::number(RegionalCurrencyDecimals()))
          << entry(translate("Διαχωριστής ημερομηνίας"), QString(RegionalDateSeparator()))
          << entry(translate("Διαχωριστικό δεκαδικών"), QString(RegionalDecimalSeparator()))
          << entry(translate("Διαχωριστής χιλιάδων"), QString(ProgramNumberFormat().thousandSeparator)) << QString();

    lines << translate("Εκτυπωτές") << separator() << GetPrinterNames();
    return lines;
}

QString SystemInformationCopyText(const QStringList &lines, int index)
{
    // Row 0 is the title and gives nothing; a negative index, such as a list without a current
    // row, ends here too.
    if (index < 1 || index >= lines.size())
        return {};
    const QString line = lines.at(index);
    // Separators are recognised by their text because their positions move with the number of
    // network addresses.
    if (line.contains(QLatin1String("---")))
        return {};
    // Section headings shorter than 26 characters leave nothing after the cut, so they copy as
    // empty, just like blank lines.
    const QString text = index >= 2 && index <= LastValueLine ? line.mid(ValueColumn) : line;
    return text.trimmed().isEmpty() ? QString() : text;
}
