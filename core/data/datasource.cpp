/*
 * Passes what a dataset reports on to its followers. DataEvent runs the matching form handler
 * first, then tells the detail datasets where the event concerns them, and emits the Qt signal for
 * controls last. SetDataSet and the destructor keep both ends of the link in step: the dataset
 * drops this source, and on destruction the details lose their master.
 */
#include "datasource.h"

#include "dataset.h"

#include <algorithm>

TDataSource::TDataSource(QObject *parent) : QObject(parent)
{
}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    // The loop runs over a copy because SetDataSource(nullptr) can lead back to RemoveDetail,
    // which erases from m_details and would invalidate its iterators.
    for (TDataSet *detail : std::vector<TDataSet *>(m_details))
        detail->SetDataSource(nullptr);
}

TDataSet *TDataSource::DataSet() const
{
    return m_dataSet;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    // Sent for a null dataset too: State is then dsInactive and controls get activeChanged(false).
    DataEvent(deActiveChange, nullptr);
}

TDataSetState TDataSource::State() const
{
    return m_dataSet ? m_dataSet->State() : dsInactive;
}

void TDataSource::Edit()
{
    if (m_autoEdit && m_dataSet && m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::AddDetail(TDataSet *detail)
{
    if (std::find(m_details.begin(), m_details.end(), detail) == m_details.end())
        m_details.push_back(detail);
}

void TDataSource::RemoveDetail(TDataSet *detail)
{
    m_details.erase(std::remove(m_details.begin(), m_details.end(), detail), m_details.end());
}

void TDataSource::DataEvent(TDataEvent event, TField *field)
{
    const auto tellDetails = [this] {
        // A copy, so details may attach or detach during MasterChanged without disturbing the
        // loop.
        for (TDataSet *detail : std::vector<TDataSet *>(m_details))
            detail->MasterChanged();
    };
    switch (event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(field);
        Q_EMIT recordChanged(field);
        break;
    case deRecordChange:
        if (OnDataChange)
            OnDataChange(nullptr);
        tellDetails();
        Q_EMIT recordChanged(nullptr);
        break;
    case deDataSetChange:
        if (OnDataChange)
            OnDataChange(nullptr);
        tellDetails();
        Q_EMIT dataSetChanged();
        break;
    case deDataSetScroll:
        if (OnDataChange)
            OnDataChange(nullptr);
        tellDetails();
        Q_EMIT dataSetScrolled();
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData();
        Q_EMIT updateData();
        break;
    case deCheckBrowseMode:
        Q_EMIT checkBrowseMode();
        break;
    case deUpdateState:
        if (OnStateChange)
            OnStateChange();
        Q_EMIT stateChanged(State());
        break;
    case deRecordsFetched:
        Q_EMIT recordsFetched();
        break;
    case deActiveChange:
        tellDetails();
        Q_EMIT activeChanged(m_dataSet && m_dataSet->Active());
        break;
    }
}
