#pragma once

#include <core/data/dataset.h>

// Freezes a dataset's display (DisableControls) for the object's lifetime.
class ControlsFrozen final
{
public:
    explicit ControlsFrozen(TDataSet &dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet.DisableControls();
    }
    ~ControlsFrozen() { m_dataSet.EnableControls(); }
    ControlsFrozen(const ControlsFrozen &) = delete;
    ControlsFrozen &operator=(const ControlsFrozen &) = delete;

private:
    TDataSet &m_dataSet;
};
