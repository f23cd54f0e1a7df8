#pragma once

#include <QString>
#include <QStringList>

class TIBData;

// What the system information shows about this workstation and its database.
// Readings that fail give what they got (an empty text, 0).

// Whether a server name of a database path names this computer: "localhost",
// "127.0.0.1" or this computer's name, in any case.
bool IsThisComputer(const QString &server);
// The IPv4 addresses of this computer's network interfaces, loopback excluded.
QStringList GetLocalIPAddresses();
// "#.##" with " bytes" up to 1,024, then " KB", " MB" and " GB".
QString FormatByteSize(qint64 count);
// The size of the main database: allocated pages times page size while
// connected, else the size of a local database file by its full path; 0 when
// neither can be read.
qint64 GetDatabaseFileSize();
QString GetDatabaseFileSizeText();
// GetDatabaseFileSize in MB, rounded to 2 decimals.
double GetDatabaseFileSizeMB();
// Total and free bytes of the file system holding path (a database path's file
// part is used); total and free stay unchanged when it cannot be read.
void GetDiskSpace(const QString &path, qint64 &total, qint64 &free);
int GetDatabasePageCount(TIBData &database);
int GetDatabasePageSize(TIBData &database);
int GetDatabaseUserCount(TIBData &database);
// "11.0" Firebird 2.0, "11.1" 2.1, "11.2" 2.5, "12.0" Firebird 3, else "Firebird".
QString OdsVersionName(int major, int minor);
QString GetOdsVersionName(TIBData &database);
QString GetServerVersionText(TIBData &database);
// The program version as "major.minor.patch".
QString GetProgramVersionText();

// Readings of the workstation.
QString GetProcessorName();
QString GetSignedInUser();
QString GetOperatingSystemText();
QString GetLanguageText();
QString GetFreeResourcesText();
QString GetMemoryInUseText();
QStringList GetPrinterNames();

// The lines of the system information listing.
QStringList BuildSystemInformation();
// What "copy" takes from line number index (from 0) of the listing: the value of
// lines 2 to 38, later lines whole, nothing for the first lines, separators and blanks.
QString SystemInformationCopyText(const QStringList &lines, int index);
