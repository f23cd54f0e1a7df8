#pragma once

#include <framework/recordforms/DPForm.h>

#include <functional>

class QCheckBox;
class QPushButton;
class TFIBDataSet;

// "Παράμετροι φυλλαδίου excel": the templates of the flyer import (PROSPECTUSEXCEL):
// the workbook, its sheet, the cells of the flyer's code, title and dates and the
// columns of its item lines.
class TExcelProspectusParamForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TExcelProspectusParamForm(QWidget *parent = nullptr);
    ~TExcelProspectusParamForm() override;

    // Picks the workbook, starting in LAST_PATH; the chosen file's folder becomes LAST_PATH.
    void OpenDialogClick();
    void CommonPriceCBoxClick();
    void ProspectusExcelFDSAfterScroll();

    // The open dialog (tests replace it); an empty name cancels.
    std::function<QString(QWidget *parent, const QString &folder)> AskWorkbook;

    TFIBDataSet *ProspectusExcelFDS;
    QCheckBox *CommonPriceCBox;
    QPushButton *OpenDialog;

protected:
    void FormShow() override;

private:
    bool m_loading = false;
};
