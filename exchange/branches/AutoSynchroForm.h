#pragma once

#include <framework/recordforms/SideTableForm.h>

#include <functional>

class TMultiSelector;

// " Χρονοπρογραμματισμός Αυτόματων Ενημέρωσεων": the schedule of the scheduler
// (SYNCSETSCEDULE), each row a scenario or a rebuild job, its time and whether it is
// on. With the ERP staging link (kind 3) the refresh tasks run after and before the
// scenario are shown and chosen by a double click.
class TAutoSynchroForm final : public TSideTableForm
{
    Q_OBJECT
public:
    explicit TAutoSynchroForm(QWidget *parent = nullptr);
    ~TAutoSynchroForm() override;

    // The ERP task numbers and texts of the two lists.
    static QList<QPair<int, QString>> ErpTasks(bool before);
    // A double click in an ERP column: the task chooser over its list, the current
    // numbers ticked; the chosen numbers go back as a comma list.
    void ErpColumnDblClick(const QString &fieldName);

    // Shows the chooser; true on OK. Tests answer it themselves.
    std::function<bool(TMultiSelector &)> RunSelector;
};
