#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class TDataSet;
class TdxMemData;

// The grouped view of a document's lines: one row per item with the summed
// quantity and value and the price value / quantity (0 when the quantity is 0),
// beside a detail table DocDetMDS of the underlying lines. LoadLines builds it;
// SaveLines writes a price or discount typed on a group row into every line of
// that item, deletes the lines of deleted group rows and appends the lines that
// were never stored.
class TCSDocDataSet final : public QObject
{
    Q_OBJECT
public:
    using TValidRecordEvent = std::function<bool(TDataSet &dataSet)>;

    explicit TCSDocDataSet(QObject *parent = nullptr);
    ~TCSDocDataSet() override;

    // The document lines; their fields must exist (the dataset open) when Loaded runs.
    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *lines);
    // Lines it refuses stay as they are on write-back.
    TValidRecordEvent OnValidRecord;

    // Creates DocDetMDS and the group fields copied from the lines, and chains the
    // group rows' before-delete handler so that a deleted group takes its detail rows along.
    void Loaded();
    // Builds the group rows from the lines.
    void LoadLines();
    // Writes the group rows back into the lines and closes DocDetMDS; nothing unless
    // DocDetMDS is open.
    void SaveLines();

    // The group rows the grid shows.
    TdxMemData &Groups() const { return *m_groups; }
    TdxMemData &DocDetMDS() const { return *m_details; }

private:
    void CopyFields(TDataSet &target, const TDataSet &source, const QStringList &skipped);
    void DeleteDetails(int groupId);

    TdxMemData *m_groups;
    TdxMemData *m_details;
    QPointer<TDataSet> m_lines;
};
