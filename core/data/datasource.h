#pragma once

#include "datatypes.h"
#include "field.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class TDataSet;

// The link between a dataset and whoever follows it: data-aware controls connect
// to its signals, detail datasets name it as their master source, and form code
// hooks its three events. Signals and events are quiet while the dataset's controls
// are disabled.
//
// Signals (for controls; connect directly, on the dataset's thread):
//   activeChanged(active)  the dataset opened or closed: rebuild columns and rows
//   dataSetChanged()       rows were added, removed, reloaded or reordered
//   recordsFetched()       rows read on were added after the rows held
//   dataSetScrolled()      another record became current
//   recordChanged(field)   a value of the current record changed (field null: all)
//   stateChanged(state)    browse/edit/insert changed
//   updateData()           a post starts: write pending editor text into the field;
//                          a slot may throw to stop the post
//   checkBrowseMode()      the record is about to be left (scroll, refresh, insert):
//                          an editor writes the value typed into it into the record,
//                          still current; a slot may throw to stop the move
class TDataSource final : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    // dsInactive without a dataset.
    TDataSetState State() const;
    // Whether an editor may put the dataset into edit at the first keystroke.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }
    // What an editor calls before it changes a field: Edit when AutoEdit is on and
    // the dataset is browsing.
    void Edit();

    // Form-side events, single handlers to be chained like the dataset's events.
    std::function<void(TField *field)> OnDataChange;
    std::function<void()> OnStateChange;
    std::function<void()> OnUpdateData;

Q_SIGNALS:
    void activeChanged(bool active);
    void dataSetChanged();
    void recordsFetched();
    void dataSetScrolled();
    void recordChanged(TField *field);
    void stateChanged(TDataSetState state);
    void updateData();
    void checkBrowseMode();

private:
    friend class TDataSet;
    void DataEvent(TDataEvent event, TField *field);
    void AddDetail(TDataSet *detail);
    void RemoveDetail(TDataSet *detail);

    QPointer<TDataSet> m_dataSet;
    std::vector<TDataSet *> m_details;
    bool m_autoEdit = true;
};
