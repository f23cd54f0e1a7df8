#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The electronic-journal files of the fiscal devices: the pair "_a.txt" (the
// journal text) and "_b.txt" (the closing data) of a block, named by fiscal
// number, Z number and device date, kept in sub-folders by fiscal number and
// Z number under a storage folder.

// Where journal files are stored; shared by every holder that stores them.
struct TJournalStorage
{
    QString PrimaryFolder;     // medium 1
    QString AlternativeFolder; // medium 2; empty for none
    bool UseSubFolders = false;
};
TJournalStorage &JournalStorage();

// fiscal number + Z number in four digits + date "yyMMdd" + "_a.txt" / "_b.txt":
// ABC12345678, 7, 14 March 2024 give ABC123456780007240314_a.txt.
QString JournalFileNameA(const QString &fiscalNumber, qint32 zNumber, const QDateTime &date);
QString JournalFileNameB(const QString &fiscalNumber, qint32 zNumber, const QDateTime &date);

// A name of the pairs the program writes (26 or 27 characters) or of the long
// form devices use (30 or 31 characters); letter case ignored.
bool IsJournalFileName(const QString &name);

// The sub-folder of a journal file, ending with '/': "ABC12345678/0007/" for
// ABC123456780007240314_a.txt; empty for any other name.
QString JournalSubFolder(const QString &name);

// The folder of a journal file on medium 1 or 2, ending with '/' (empty when
// the medium's folder is empty and no sub-folder applies); the caller appends
// the name.
QString BuildJournalPath(int medium, const QString &fileName);

// Writes the content whole to the path, creating its folders: a temporary file
// beside it is written and renamed over the target, so the stored file is
// either the old one or the new one, never a part. 0, or the system's error
// number (-1 when the system gave none).
int ReplaceJournalFile(const QString &path, const QByteArray &content);

// Brings the stored file of newName on the medium to the content. With another
// old name the content is written under the new name and only then the old
// file deleted (a failed delete counts as a failure); with the same name the
// file is written only when it cannot be read or holds something else.
// 0, or the system's error number.
int UpdateStoredJournalFile(int medium, const QString &newName, const QString &oldName, const QByteArray &content);
