#pragma once

#include <framework/recordforms/AuxForm.h>

#include <functional>

class TField;

// "Κωδικοί CPV": the table CPVCODES. Typing a code fetches its description from
// the cloud service; a failed fetch leaves the description empty, and the record
// then waits for one typed by hand.
class TCPVCodesForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TCPVCodesForm(QWidget *parent = nullptr);
    ~TCPVCodesForm() override;

    // The set-text handler of CPV_CODE: the code as typed, then its description.
    void DataTableCPV_CODESetText(TField &field, const QString &text);

    // The cloud request for a code (FetchCpvDescription with the settings'
    // access); the failure, when there is one, in the second argument. Tests replace it.
    std::function<QString(const QString &code, QString &failure)> Fetch;
};
