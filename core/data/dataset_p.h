#pragma once

// The record store shared by TDataSet and its descendants.

#include "dataset.h"
#include "datasource.h"
#include "field.h"
#include "packedrecord.h"
#include "params.h"
#include "recordlist.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>
#include <unordered_map>
#include <unordered_set>

// Field names match whatever their case: a hash and an equality that fold case as
// they go, without a folded copy of the name.
struct TFoldedNameHash
{
    size_t operator()(const QString &name) const noexcept
    {
        size_t hash = 0;
        for (const QChar c : name)
            hash = hash * 31 + (c.isSurrogate() ? 0u : c.toCaseFolded().unicode());
        return hash;
    }
};

struct TFoldedNameEqual
{
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
};

struct TDeletedRecord
{
    TRecord record;
    int position = 0;
};

struct TDataSet::Private
{
    int tag = 0;
    TDataSetState state = dsInactive;
    bool readOnly = false;
    bool cachedUpdates = false;
    bool modified = false;
    bool bof = true;
    bool eof = true;
    int cur = -1;

    int disableCount = 0;
    TDataSetState disableState = dsInactive;

    std::vector<std::unique_ptr<TField>> declared;
    std::vector<std::unique_ptr<TField>> dynamic;
    // Captions given to columns' fields, for the fields later opens make of them.
    QHash<QString, QString> columnLabels;
    std::vector<TField *> fields;
    std::vector<TField *> slots;
    bool hasCalc = false;
    // While a dataset opens: its declared data fields by name, and the names of the
    // fields bound so far.
    std::unordered_map<QString, std::vector<TField *>, TFoldedNameHash, TFoldedNameEqual> declaredByName;
    std::unordered_set<QString, TFoldedNameHash, TFoldedNameEqual> boundNames;

    TRecordList rows;
    bool allFetched = true;
    int batchSize = 0;
    std::vector<TDeletedRecord> deleted;
    TBookmark nextId = 0;
    quint64 nextSeq = 0;
    quint64 openSerial = 0;
    TRecordValues editBuffer;
    // Set while calculated fields are computed or another record is read for a grid:
    // the record every field reads (and, computing, writes).
    TRecordValues *readBuffer = nullptr;
    // Set instead of readBuffer while a grid reads a record still packed.
    const TPackedRecord *readPacked = nullptr;
    // The row of readBuffer or readPacked while it is set; the calculated fields of a row ask for its number.
    int readRow = -1;

    TParams params;
    std::vector<TDataSource *> sources;
    QPointer<TDataSource> masterSource;
    quint64 masterIdentity = 0;

    int slotCount() const { return static_cast<int>(slots.size()); }
    int count() const { return static_cast<int>(rows.size()); }
    bool editing() const { return state == dsEdit || state == dsInsert; }
    // The values of a record, the pending ones for the record in edit or insert;
    // a packed record is unpacked.
    TRecordValues &valuesOf(int row)
    {
        if (row == cur && editing())
            return editBuffer;
        return rows[static_cast<size_t>(row)].Values();
    }
    // One value of a record, the pending one for the record in edit or insert.
    QVariant valueAt(int row, int slot) const
    {
        if (row == cur && editing())
            return slot >= 0 && slot < static_cast<int>(editBuffer.size()) ? editBuffer[static_cast<size_t>(slot)]
                                                                           : QVariant();
        return rows[static_cast<size_t>(row)].Value(slot);
    }
};

// Restores a value when the scope ends, whatever the outcome.
template<typename T>
class ValueRestorer final
{
public:
    ValueRestorer(T &target, T value) : m_target(target), m_saved(target) { m_target = value; }
    ~ValueRestorer() { m_target = m_saved; }
    ValueRestorer(const ValueRestorer &) = delete;
    ValueRestorer &operator=(const ValueRestorer &) = delete;

private:
    T &m_target;
    T m_saved;
};

// Keeps a dataset's controls disabled for the scope. Enabling them may reopen
// detail datasets; a failure there propagates unless another exception is already
// on its way.
class ControlsDisabler final
{
public:
    explicit ControlsDisabler(TDataSet &dataSet)
        : m_dataSet(dataSet), m_exceptions(std::uncaught_exceptions())
    {
        m_dataSet.DisableControls();
    }
    ~ControlsDisabler() noexcept(false)
    {
        if (std::uncaught_exceptions() > m_exceptions) {
            try {
                m_dataSet.EnableControls();
            } catch (...) {
            }
        } else {
            m_dataSet.EnableControls();
        }
    }
    ControlsDisabler(const ControlsDisabler &) = delete;
    ControlsDisabler &operator=(const ControlsDisabler &) = delete;

private:
    TDataSet &m_dataSet;
    int m_exceptions;
};
