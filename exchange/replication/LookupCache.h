#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// The target rows the reference steps of an engine found by their match keys,
// kept while the engine writes to the same target, so that a run (and the runs
// after it, the tables of one branch's import) reads each referenced row once: an
// item, a party or a series met again is taken from here. A write of the engine
// to a table forgets that table's rows, a rollback of the target everything.
// Assumed of the surroundings: while the engine writes to a target, no one else
// changes the rows it looks up there, nor does a trigger of a table it writes
// change another table it looks up (the schema's triggers change only CARDTOTAL
// and a receipt's own columns); what others change is read by the next branch.
class TLookupCache final
{
public:
    using Rows = std::vector<QVariantList>;

    // The rows kept for the statement (a lookup's text, the same for every step
    // that reads the table so) and the key values bound; nullptr when none are.
    const Rows *Find(const QString &table, const QString &statement, const QVariantList &key) const;
    void Keep(const QString &table, const QString &statement, const QVariantList &key, const Rows &rows);
    // The engine wrote to the table: what was kept of it may no longer hold.
    void Forget(const QString &table);
    void Clear();
    int Size() const { return m_size; }

    // Beyond this many keys the rows kept are let go and kept again as met, so
    // that a long import holds no more than this.
    static constexpr int MaxKeys = 50000;

private:
    static QString KeyText(const QString &statement, const QVariantList &key);

    QHash<QString, QHash<QString, Rows>> m_tables;
    int m_size = 0;
};
