#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// A listed document: its key and the name it is told by ("ΤΠΥ000012").
struct TListedDocument
{
    int RcId = 0;
    int RcPos = 0;
    QString Name;
};

// Deletes the listed documents (payments, lines, header) on the caller's
// transaction, which the caller commits. The three deletes of a document are one
// unit: when one fails, that document's earlier deletes are undone (a savepoint)
// and it is left whole; the names of the documents left are returned.
QStringList DeleteListedDocuments(fb::Transaction &transaction, const QList<TListedDocument> &documents);
