#pragma once

#include "SalesParams.h"

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Παράμετροι Πωλήσεων": the suggested sales series and customer and the switches
// of the sales document form.
class TSalesPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TSalesPrmForm(QWidget *parent = nullptr);
    ~TSalesPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // Code with description, and description alone, of the same choices.
    QComboBox *CbSeriesCode;
    QComboBox *CbSeriesName;
    QLineEdit *EdCustomer;
    QCheckBox *ChkNewLine;
    QCheckBox *ChkQuant2;
    QCheckBox *ChkAltPriceList;
    QCheckBox *ChkQuantFromValue;

private:
    void Changed();

    QList<TDocSeriesChoice> m_series;
    TSalesParams m_loaded;
};
