#pragma once

#include "OfferedPrinters.h"
#include "PrinterDataRecord.h"

#include <core/forms/ModlFrm.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// "Παράμετροι Εκτύπωσης": the printer and the number of copies before a report
// goes to paper. Lists only the printers marked for the dialog's kind, shows the
// chosen printer's path on this computer, and keeps the record of the printer
// chosen last. After OK (modal result 1) the caller reads Record(), Path() (empty:
// no printer or no path, print nothing) and Copies().
class T_PrinterChoiceForm : public T_ModalForm
{
    Q_OBJECT
public:
    const PrinterDataRecord &Record() const { return m_record; }
    QString Path() const;
    int Copies() const;
    // The printers offered, in list order.
    const QList<TOfferedPrinter> &Printers() const { return m_printers; }

    // "Εκτυπωτής": the offered printers by description.
    QComboBox *ComboBoxPrinter;
    // The chosen printer's path on this computer.
    QLabel *PathLabel;
    // "Αριθ. Αντιτύπων".
    QSpinBox *CopiesEdit;

protected:
    T_PrinterChoiceForm(TPrinterKind kind, QWidget *parent);
    void FormCreate() override;
    void FormShow() override;
    // The printer at index of the list became the chosen one.
    virtual void PrinterChosen(int index);
    // The layout of the group " Παράμετροι ", for the text dialog's check boxes.
    class QFormLayout *ParamsLayout;

    PrinterDataRecord m_record;

private:
    TPrinterKind m_kind;
    QList<TOfferedPrinter> m_printers;
};

// The text (draft) printer choice: also condensed and elite printing, and the
// printer's code page.
class T_PrintPrmForm final : public T_PrinterChoiceForm
{
    Q_OBJECT
public:
    explicit T_PrintPrmForm(QWidget *parent = nullptr);

    bool Condensed() const;
    bool Elite() const;

    // "928", "437" or "851".
    QLabel *CodePage;
    QCheckBox *cboxCondensed;
    QCheckBox *cboxElite;

protected:
    void PrinterChosen(int index) override;
};

// The graphic (printer driver) printer choice.
class T_WinPrintPrmForm final : public T_PrinterChoiceForm
{
    Q_OBJECT
public:
    explicit T_WinPrintPrmForm(QWidget *parent = nullptr);
};
