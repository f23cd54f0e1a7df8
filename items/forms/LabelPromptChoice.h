#pragma once

class QComboBox;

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
