#pragma once

#include <framework/recordforms/PForm.h>

#include <functional>

class QToolButton;
class TDBEdit;

// "Παράμετροι ΜΥΦ": the VAT number of the filing business (MYF_AFM) and the
// location of the MYF schema (MYF_XSD_FILE), a file or a web address.
class TMYFParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TMYFParamForm(QWidget *parent = nullptr);
    ~TMYFParamForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Picks a schema file and puts its name into XSDFILE.
    void OpenSBtnClick();

    // The file-open dialog: the chosen file, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *parent)> ChooseFile;

    TDBEdit *AfmEdit;
    TDBEdit *XsdFileEdit;
    QToolButton *OpenSBtn;
};
