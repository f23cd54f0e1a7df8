/*
 * Makes and recognises journal file names, derives folders from them and stores content by
 * replacing whole files. JournalFileName builds a name, IsJournalFileName checks one position by
 * position, and JournalSubFolder cuts the fiscal and Z numbers out of it. BuildJournalPath joins
 * that with the folders in JournalStorage, one shared object, so a change there affects the paths
 * built afterwards. UpdateStoredJournalFile takes its paths from BuildJournalPath and writes
 * through ReplaceJournalFile.
 */
#include "JournalFiles.h"

#include <core/text/textfiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// The character at a 1-based position; a blank past the end.
QChar At(const QString &text, int position)
{
    // The blank matches none of the letters, digits or underscores tested for, so a position out
    // of range fails the check instead of reading outside the text.
    return position >= 1 && position <= text.size() ? text.at(position - 1) : QChar(u' ');
}

bool IsDigitAt(const QString &text, int from, int to, bool questionMark)
{
    for (int position = from; position <= to; ++position) {
        const QChar c = At(text, position);
        if (!(c >= u'0' && c <= u'9') && !(questionMark && c == u'?'))
            return false;
    }
    return true;
}

// 'A' to 'Z' or a Greek capital.
bool IsCapitalLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c.unicode() >= 0x0391 && c.unicode() <= 0x03A9);
}

QString JournalFileName(const QString &fiscalNumber, qint32 zNumber, const QDateTime &date, char16_t letter)
{
    // A device clock never read counts as day 0 of the calendar, 30 December 1899.
    const QDate day = date.isValid() ? date.date() : QDate(1899, 12, 30);
    // Widening to 64 bits lets even the lowest qint32 be negated without overflow; -7 becomes
    // "-0007". Padding only adds zeros and never cuts digits.
    const QString z = zNumber < 0 ? u'-' + QString::number(-qint64(zNumber)).rightJustified(4, u'0')
                                  : QString::number(zNumber).rightJustified(4, u'0');
    return fiscalNumber + z + day.toString(QStringLiteral("yyMMdd")) + u'_' + QChar(letter) + QStringLiteral(".txt");
}

int LastSystemError()
{
    // 0 means success to the callers, so a failure that left errno at 0 must be reported as
    // something else.
    return errno != 0 ? errno : -1;
}

} // namespace

TJournalStorage &JournalStorage()
{
    static TJournalStorage storage;
    return storage;
}

QString JournalFileNameA(const QString &fiscalNumber, qint32 zNumber, const QDateTime &date)
{
    return JournalFileName(fiscalNumber, zNumber, date, u'a');
}

QString JournalFileNameB(const QString &fiscalNumber, qint32 zNumber, const QDateTime &date)
{
    return JournalFileName(fiscalNumber, zNumber, date, u'b');
}

bool IsJournalFileName(const QString &name)
{
    const QString upper = name.toUpper();
    int k = 0;
    // k is 1 for names with two leading letters instead of three, and moves every later position
    // one to the left. ABC123456780007240314_a.txt has 27 characters, so k is 0: letters at 1 to
    // 3, digits from 4 to 21, the underscore at 22 and the letter at 23.
    if (upper.size() == 27 || upper.size() == 31)
        k = 0;
    else if (upper.size() == 26 || upper.size() == 30)
        k = 1;
    else
        return false;
    for (int position = 1; position <= 3 - k; ++position) {
        if (!IsCapitalLetter(At(upper, position)))
            return false;
    }
    // A question mark may stand for a digit in the last six positions only, the date in the names
    // made here.
    if (!IsDigitAt(upper, 4 - k, 11 - k, false) || !IsDigitAt(upper, 12 - k, 15 - k, false)
        || !IsDigitAt(upper, 16 - k, 21 - k, true))
        return false;
    if (At(upper, 22 - k) != u'_' && At(upper, 26 - k) != u'_')
        return false;
    const QChar shortLetter = At(upper, 23 - k);
    const QChar longLetter = At(upper, 27 - k);
    if (shortLetter != u'A' && shortLetter != u'B' && !(longLetter >= u'A' && longLetter <= u'E')
        && longLetter != u'S')
        return false;
    return upper.mid(23 - k, 4) == u".TXT" || upper.mid(27 - k, 4) == u".TXT";
}

QString JournalSubFolder(const QString &name)
{
    const QString upper = name.toUpper();
    // Positions count from 1 but mid counts from 0, hence zFrom - 1. The parts come from the
    // upper-case name, so names differing only in case share a folder.
    const auto folders = [&upper](int fiscalLength, int zFrom) -> QString {
        return upper.left(fiscalLength) + u'/' + upper.mid(zFrom - 1, 4) + u'/';
    };
    switch (upper.size()) {
    case 26:
        if (At(upper, 22) == u'A' || At(upper, 22) == u'B')
            return folders(10, 11);
        break;
    case 27:
        if (At(upper, 23) == u'A' || At(upper, 23) == u'B')
            return folders(11, 12);
        break;
    case 30:
    case 31: {
        const int k = upper.size() == 30 ? 1 : 0;
        // The letter decides where the four digits of the second folder are taken from: with 31
        // characters, positions 18 to 21 for A, B and E, but 12 to 15 for C, D and S.
        const QChar letter = At(upper, 27 - k);
        if (letter == u'A' || letter == u'B' || letter == u'E')
            return folders(11 - k, 18 - k);
        if (letter == u'C' || letter == u'D' || letter == u'S')
            return folders(11 - k, 12 - k);
        break;
    }
    default:
        break;
    }
    return QString();
}

QString BuildJournalPath(int medium, const QString &fileName)
{
    const TJournalStorage &storage = JournalStorage();
    QString folder = medium == 2 ? storage.AlternativeFolder : storage.PrimaryFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    // Medium 2 without a folder gets no sub-folder either, so its path stays empty and callers can
    // see that it is not set. Medium 1 with an empty folder still gets a relative path.
    if (storage.UseSubFolders && IsJournalFileName(fileName) && (medium != 2 || !folder.isEmpty()))
        folder += JournalSubFolder(fileName);
    return folder;
}

int ReplaceJournalFile(const QString &path, const QByteArray &content)
{
    // Cleared first, so that an error left by some earlier call is not reported as the cause of a
    // failure here.
    errno = 0;
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakePrivatePath(folder))
        return LastSystemError();
    // Journal texts are the receipts themselves: only the program's user reads them.
    QSaveFile file(path);
    // The permissions are narrowed before any content is written. A return before commit leaves
    // the target untouched, as QSaveFile then discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return LastSystemError();
    if (file.write(content) != content.size()) {
        // The error is read before cancelWriting, whose own system calls could change errno.
        const int error = LastSystemError();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return LastSystemError();
    return 0;
}

int UpdateStoredJournalFile(int medium, const QString &newName, const QString &oldName, const QByteArray &content)
{
    const QString path = BuildJournalPath(medium, newName) + newName;
    if (newName != oldName) {
        if (const int error = ReplaceJournalFile(path, content); error != 0)
            return error;
        // Even a successful replace may leave errno set, so it is cleared again before the delete.
        // If the delete fails, both files exist and the new one is complete.
        errno = 0;
        if (!QFile::remove(BuildJournalPath(medium, oldName) + oldName))
            return LastSystemError();
        return 0;
    }
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        const QByteArray text = stored.readAll();
        // A read error must not pass for a match, so the content counts as the same only after a
        // clean read.
        const bool same = stored.error() == QFileDevice::NoError && text == content;
        // Closed before the replacement, since Windows may refuse to rename over a file that is
        // still open.
        stored.close();
        if (same)
            return 0;
    }
    return ReplaceJournalFile(path, content);
}
