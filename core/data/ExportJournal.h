#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

class TExportFile;

namespace fb {
class Connection;
class Transaction;
}

// The export files of a run and what the run marks as sent (a line's
// IS_UPDTIME, an order's status) are committed together: the run writes its files
// aside (TExportFile, core/text/exportfiles.h), records them in its own transaction
// beside its marks, commits, and only then puts them in place and forgets the record.
// A run killed or failed between that commit and the last rename leaves its record;
// the next run of this computer places the files first (PlacePendingExportFiles), so
// what reached the peer is exactly what was marked, once. A run that ends before the
// commit leaves neither marks nor files.
//
// The records are APPINFO rows "EXPORTFILES_<key>" (PRM_VALUE the computer, PRM_DESC
// what wrote them, PRM_DATE when, PRM_DATA the files as JSON with their paths
// percent-encoded); they belong to the computer whose folders hold the hidden files.

// Records files (TExportFile::Record of each, finished) in transaction; returns the
// record's key, which ForgetExportFiles takes after the files are in place.
QString RecordExportFiles(fb::Transaction &transaction, const QJsonArray &files, const QString &writer);
// Deletes a record whose files are in place, in a transaction of its own. A failure
// is traced: the next run finds the files in place and deletes the record then.
void ForgetExportFiles(fb::Connection &database, const QString &key);
// Places the files of this computer's records and deletes the records whose files
// are all in place; placed gets their targets. Returns, in words, what still waits
// (a folder that refuses the file, a run of this computer that still writes it): a
// run that depends on those files being in place first does not start while the
// list is not empty. A run that would replace a file just placed ends after placing
// it, so that the ERP gets it before anything replaces it.
QStringList PlacePendingExportFiles(fb::Connection &database, QStringList *placed = nullptr);

// Puts files written aside (TExportFile) in place as one set, in their order: all
// are finished (synced) first, so a disk that fills puts none in place; with a
// database their record is committed before the first rename, so a run killed
// between two renames is completed by PlacePendingExportFiles (at the next start
// or run of this computer). False with the words of the first failure: without a
// database the files not yet placed are dropped, with one they wait for the next run.
bool PublishExportFiles(const QList<TExportFile *> &files, fb::Connection *database, const QString &writer,
                        QString &error);
