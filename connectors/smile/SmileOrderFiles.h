#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

namespace odbc {
class Connection;
}

// What the order-file window selects: open Smile purchase orders by date,
// supplier code range and order series, for one store.
struct TSmileOrderFileSelection
{
    QDate fromDate;
    QDate toDate;
    QString supplierFrom;
    QString supplierTo;
    QStringList series; // the checked series codes
    QString store;      // "599" or "598"
    int promotion = 0;
};

// The two order files of the partner chain from Smile purchase orders.
class TSmileOrderFiles final
{
public:
    TSmileOrderFiles(odbc::Connection &connection, const TSmileOrderFileSelection &selection);

    QString HeaderFileName() const; // "PRHD<store>.SEQ"
    QString LineFileName() const;   // "PRDT<store>.SEQ"

    // One header record per order, in order code order.
    QByteArray HeaderText();
    // One line record per used order line.
    QByteArray LineText();

private:
    odbc::Connection &m_connection;
    TSmileOrderFileSelection m_selection;
};

// Writes each text as the whole of its file (TExportFile): the files take their
// names together once all are on the disk, or none does and the earlier files stay
// as they were; with a database their record lets a later start complete a run
// killed between two renames (ExportJournal.h). False with the words why.
bool ReplaceFiles(const QList<QPair<QString, QByteArray>> &files, fb::Connection *database, QString &error);
// One file so.
bool ReplaceFile(const QString &fileName, const QByteArray &text, QString *error = nullptr);
