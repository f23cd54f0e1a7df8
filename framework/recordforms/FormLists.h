#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;

namespace fb {
class Transaction;
}

// The pick lists of a window: datasets it owns, left alone by the window's
// opening rules and opened together before its records.
class TFormLists
{
public:
    TFormLists(QObject &owner, fb::Transaction &transaction);

    // A list over sql on the window's transaction. A list naming its table opens
    // only while the table exists (a table that comes with a later subsystem):
    // until then it stays empty.
    TDataSet *Query(const QString &name, const QString &sql, const QString &table = QString());
    // A list of fixed "key=word" lines (fields Key and Value).
    TDataSet *Fixed(const QString &name, const QStringList &lines);
    void OpenAll();

private:
    struct TListEntry
    {
        TDataSet *DataSet;
        QString Table;
    };
    QObject &m_owner;
    fb::Transaction &m_transaction;
    QList<TListEntry> m_lists;
};

// The controls of record pages: an edit over field of source ("Ed" + field), and
// a drop-down over field that picks key from list, showing text ("Cb" + field + "_" + text).
TDBEdit *BoundEdit(TDataSource &source, const QString &field, QWidget *parent);
TDBLookupComboBox *BoundPick(TDataSource &source, const QString &field, TDataSource *list, const QString &key,
                             const QString &text, QWidget *parent);
