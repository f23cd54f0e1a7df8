/*
 * Resolves stored paths to files on disk, cuts fixed columns out of text lines and converts
 * numbers, dates and code pages, keeping no state between calls. The richer helpers build on the
 * plain ones: WithExtension ends in FindFile, TextField in Columns and ReadNumber in
 * ReadPlainNumber, so the matching, range and digit rules each sit in one place. Input that does
 * not fit comes back as an ordinary result, such as an empty text, false or an invalid date-time.
 */
#include "ExchangeFiles.h"

#include <core/appfolder.h>
#include <core/text/codepages.h>

#include <QDir>
#include <QFileInfo>

namespace ExchangeFiles {

QString LocalFolder(const QString &storedPath)
{
    QString path = storedPath.trimmed();
    path.replace(u'\\', u'/');
    // Backslashes are already turned here, so a stored ".\" matches "./" and ".\data" becomes
    // "data/" under the program folder.
    if (path.isEmpty() || path == u"." || path == u"./")
        path = ProgramFolder();
    else if (path.startsWith(u"./"))
        path = QDir(ProgramFolder()).filePath(path.mid(2));
    else if (QFileInfo(path).isRelative())
        path = QDir(ProgramFolder()).filePath(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString FindFile(const QString &folder, const QString &name)
{
    QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    QString found;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A second match, say Items.iim beside ITEMS.IIM for items.iim, makes the choice
        // ambiguous, so the missing exact path is returned instead of an arbitrary file.
        if (!found.isEmpty())
            return exact;
        found = entry;
    }
    return found.isEmpty() ? exact : dir.filePath(found);
}

QString WithExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    // The dot is sought in the file name alone, so one in a folder name is never cut; "a.b.txt"
    // with ".iim" gives "a.b.iim".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return FindFile(info.path(), name + extension);
}

QString Columns(const QString &line, int first, int last)
{
    if (first < 1 || last < first)
        return QString();
    return line.mid(first - 1, last - first + 1);
}

QString TextField(const QString &line, int first, int last, int width)
{
    return Columns(line, first, last).trimmed().left(width);
}

bool ReadPlainNumber(const QString &text, double &value)
{
    if (text.isEmpty())
        return false;
    int separators = 0;
    for (QChar c : text) {
        if (c == u',' || c == u'.')
            ++separators;
        else if (c < u'0' || c > u'9')
            return false;
    }
    // The second test rejects a lone "," or ".", which has a separator but no digit.
    if (separators > 1 || text.size() == separators)
        return false;
    QString plain = text;
    plain.replace(u',', u'.');
    bool ok = false;
    const double read = plain.toDouble(&ok);
    if (ok)
        value = read;
    return ok;
}

bool ReadNumber(const QString &text, double &value)
{
    QString plain = text.trimmed();
    bool negative = false;
    if (plain.startsWith(u'-') || plain.startsWith(u'+')) {
        negative = plain.startsWith(u'-');
        // Only one sign is taken off; "+-5" and "- 5" still fail in ReadPlainNumber.
        plain.remove(0, 1);
    }
    double read = 0;
    if (!ReadPlainNumber(plain, read))
        return false;
    value = negative ? -read : read;
    return true;
}

QDateTime ReadCompactDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QString DecodeLine(const QByteArray &bytes, bool dosGreek)
{
    return ConvertCodePage(bytes, dosGreek ? CodePageDosGreek : CodePageWindowsGreek);
}

QByteArray EncodeLine(const QString &text, bool dosGreek)
{
    return ConvertCodePage(text, dosGreek ? CodePageDosGreek : CodePageWindowsGreek);
}

bool IsBlankLine(const QString &line)
{
    for (QChar c : line)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

QString LeftAligned(const QString &text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

QString RightAligned(const QString &text, int width)
{
    return text.left(width).rightJustified(width, u' ');
}

int DayNumber(const QDate &date)
{
    // 1 January 1900 gives 2; an invalid date gives 0, the same as the base day.
    return int(QDate(1899, 12, 30).daysTo(date));
}

} // namespace ExchangeFiles
