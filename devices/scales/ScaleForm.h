#pragma once

#include <framework/recordforms/AuxForm.h>

#include <functional>

class QPushButton;
class T_ModalForm;
class TFormRegistry;
class TLookupDataSet;

// "Ζυγιστικές Μηχανές": the label scales (table SCALE) with their model, port
// settings and the parameter dialog of each model.
class TScaleForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TScaleForm(QWidget *parent = nullptr);
    ~TScaleForm() override;

    // "Παράμετροι" or a double-click: the dialog of the row's model, then the
    // row saved (OK) or its pending edit cancelled.
    void ParamsClick();

    TLookupDataSet *ModelLDS;
    TLookupDataSet *PortLDS;
    TLookupDataSet *BaudLDS;
    TLookupDataSet *ParityLDS;
    TLookupDataSet *DataBitsLDS;
    TLookupDataSet *StopBitsLDS;
    QPushButton *ButtonPrm;
    // Runs a dialog modally; replaceable for tests.
    std::function<int(T_ModalForm &dialog)> ExecDialog;

protected:
    void FormCreate() override;
};

void RegisterScaleForm(TFormRegistry &registry);
