#pragma once

#include "GenBase.h"

#include <core/ui/CursorGuard.h>

#include <QPointer>

// A detail dataset linked to the form's master source.
struct T_GenBase::Link
{
    TDataSet *dataSet = nullptr;
    // The master source it had at creation.
    TDataSource *source = nullptr;
};

// A data source whose dataset is linked to the master source.
struct T_GenBase::SourceLink
{
    TDataSource *source = nullptr;
    std::function<void(TField *)> ownDataChange;
};

// One step of the cycle: the hourglass and the controller's flags for the time of
// the step, given back in every outcome.
class T_GenBase::StepScope final
{
public:
    explicit StepScope(T_GenBase &cycle);
    ~StepScope();
    StepScope(const StepScope &) = delete;
    StepScope &operator=(const StepScope &) = delete;

private:
    T_GenBase &m_cycle;
    bool m_events;
    bool m_controls;
    TCursorGuard m_hourglass;
};
