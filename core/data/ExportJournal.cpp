/*
 * Puts a group of export files in place so that an interruption can be made good later.
 * PublishExportFiles finishes all files, commits a journal row listing them in APPINFO, publishes
 * them one by one and then deletes the row. A row that survives is picked up by
 * PlacePendingExportFiles on the same computer, which publishes what it lists and deletes it. The
 * order matters: the row has to be committed before the first file is published.
 */
#include "ExportJournal.h"

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>
#include <core/text/environment.h>
#include <core/text/exportfiles.h>

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <exception>

namespace {

const QString ExportJournalPrefix = QStringLiteral("EXPORTFILES_");
const QString ExportJournalTrace = QStringLiteral("ExportFiles");

QString ExportJournalComputer()
{
    // Writing and searching both use this shortened name, so a longer computer name still finds
    // its own rows.
    return GetPCName().left(65);
}

void StartExportJournal(fb::Transaction &transaction)
{
    // Read committed with rec_version sees the latest committed rows without being blocked by
    // uncommitted changes; wait lets a conflicting write wait for the other transaction instead of
    // failing at once.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    transaction.start();
}

} // namespace

QString RecordExportFiles(fb::Transaction &transaction, const QJsonArray &files, const QString &writer)
{
    // A random 64-bit number in hexadecimal follows the prefix, giving at most 28 characters. The
    // row lasts only if the caller commits, and the returned key is what ForgetExportFiles needs.
    const QString key = ExportJournalPrefix + QString::number(QRandomGenerator::system()->generate64(), 16);
    fb::ExecuteWrite(transaction,
                     QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_DESC, PRM_DATE, PRM_DATA) "
                                    "VALUES (:NAME, :PC, :WRITER, :WHEN, :FILES)"),
                     {{QStringLiteral("NAME"), key},
                      {QStringLiteral("PC"), ExportJournalComputer()},
                      {QStringLiteral("WRITER"), writer.left(39)},
                      {QStringLiteral("WHEN"), QDateTime::currentDateTime()},
                      {QStringLiteral("FILES"), QString::fromLatin1(QJsonDocument(files).toJson(QJsonDocument::Compact))}});
    return key;
}

void ForgetExportFiles(fb::Connection &database, const QString &key)
{
    // An empty key means that no row was written.
    if (key.isEmpty())
        return;
    try {
        fb::Transaction transaction(&database);
        StartExportJournal(transaction);
        fb::ExecuteWrite(transaction, QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"),
                         {{QStringLiteral("NAME"), key}});
        transaction.commit();
    } catch (const std::exception &error) {
        // The failure is only traced: a row left behind is taken up by the next
        // PlacePendingExportFiles.
        AddDebugTrace(ExportJournalTrace, QString::fromUtf8(error.what()));
    }
}

QStringList PlacePendingExportFiles(fb::Connection &database, QStringList *placed)
{
    fb::Transaction transaction(&database);
    StartExportJournal(transaction);
    QList<QPair<QString, QString>> records;
    {
        // STARTING WITH takes the "_" of the prefix literally, where LIKE would read it as a
        // wildcard. The rows are copied out and the result ends with this block, before any of
        // them is deleted.
        const auto rows = fb::SelectRows(transaction,
                                         QStringLiteral("SELECT PRM_NAME, PRM_DATA FROM APPINFO WHERE PRM_NAME "
                                                        "STARTING WITH :PREFIX AND PRM_VALUE = :PC ORDER BY PRM_DATE"),
                                         {{QStringLiteral("PREFIX"), ExportJournalPrefix}, {QStringLiteral("PC"), ExportJournalComputer()}});
        while (rows->next())
            records.append({rows->asString(0), rows->isNull(1) ? QString() : rows->asString(1)});
    }
    QStringList waiting;
    for (const auto &[key, data] : std::as_const(records)) {
        bool whole = true;
        // toLatin1 undoes the fromLatin1 of RecordExportFiles, giving back the UTF-8 bytes of the
        // JSON, so Greek file names survive. A row without data gives an empty list and is simply
        // deleted.
        const QJsonArray files = QJsonDocument::fromJson(data.toLatin1()).array();
        for (const QJsonValue &file : files) {
            QString error;
            bool wasWaiting = false;
            if (!TExportFile::PublishRecorded(file.toObject(), error, &wasWaiting)) {
                // The other files of this record are still tried, but the record itself stays for
                // the next run.
                whole = false;
                waiting << error;
            } else if (wasWaiting && placed) {
                *placed << QDir::toNativeSeparators(TExportFile::RecordedTarget(file.toObject()));
            }
        }
        // A later record may append to the same file: it waits for this one.
        if (!whole)
            break;
        fb::ExecuteWrite(transaction, QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"),
                         {{QStringLiteral("NAME"), key}});
    }
    // Reached after the break too, so the records completed before the failing one are removed.
    transaction.commit();
    return waiting;
}

bool PublishExportFiles(const QList<TExportFile *> &files, fb::Connection *database, const QString &writer,
                        QString &error)
{
    // Nothing is published until every file has finished, so a failure here discards the whole
    // group.
    for (TExportFile *file : files) {
        if (!file->Finish()) {
            error = file->Error();
            for (TExportFile *other : files)
                other->Discard();
            return false;
        }
    }
    QString key;
    if (database) {
        QJsonArray records;
        for (TExportFile *file : files)
            records.append(file->Record());
        try {
            fb::Transaction transaction(database);
            StartExportJournal(transaction);
            key = RecordExportFiles(transaction, records, writer);
            transaction.commit();
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
            for (TExportFile *file : files)
                file->Discard();
            return false;
        }
    }
    // If the second of three files fails, the first stays published. With a database the other two
    // are released, not discarded, because the journal row is still there and lists them for
    // PlacePendingExportFiles; without one nothing could place them later.
    for (TExportFile *file : files) {
        if (file->Publish())
            continue;
        error = file->Error();
        for (TExportFile *rest : files) {
            if (rest->IsPublished())
                continue;
            if (database)
                rest->Release();
            else
                rest->Discard();
        }
        return false;
    }
    if (database)
        ForgetExportFiles(*database, key);
    return true;
}
