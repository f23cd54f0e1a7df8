#pragma once

#include <QString>

class QComboBox;

// Prints copies labels of record id of kind (2: a price row) with the printer and
// label form under title, on the database's default transaction; stops at the
// first label that fails (it has been reported, the rest would fail alike).
bool PrintLabels(int kind, int id, int copies, int printerId, int formId, const QString &title);

// The printer and label-form choice of the label prompts: the printers of PRINTER
// (PR_DESC) and the label forms, the VFORM rows of kind 2 (VF_DESC), in two lists
// that start with nothing chosen.
class TLabelPrinterChoice final
{
public:
    // Fills both lists from the database.
    TLabelPrinterChoice(QComboBox *printers, QComboBox *forms);

    // PR_ID and VF_ID chosen; 0 when none is.
    int PrinterId() const;
    void SetPrinterId(int id);
    int FormId() const;
    void SetFormId(int id);

private:
    QComboBox *m_printers;
    QComboBox *m_forms;
};
