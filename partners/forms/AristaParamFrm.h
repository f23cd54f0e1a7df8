#pragma once

#include <framework/recordforms/PForm.h>

#include <functional>

class QCheckBox;
class QToolButton;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;
class TFIBDataSet;

// "Παράμετροι Άριστα": the settings of the ZUV bridge (APPINFO ZUV_*): the
// folders of the item and sales files, the retail customer, the series of the
// imported receipts, the partner's two tills with their cash desks, the timer's
// interval and its two jobs.
class TAristaParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TAristaParamForm(QWidget *parent = nullptr);
    ~TAristaParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // The browse buttons: the chosen folder, with a trailing delimiter, into the path.
    void OpenSBtnClick();
    void SpeedButton1Click();
    // Either check box: the record counts as modified.
    void dxfCheckBox1Click();

    // The folder dialog ("Επιλογή Φακέλου") from a start folder; empty when cancelled. Tests replace it.
    std::function<QString(const QString &start)> ChooseFolder;

    TDBEdit *ItemPathEdt;
    QToolButton *OpenSBtn;
    TDBEdit *AccountEdt;
    TDBEdit *SalesPathEdt;
    QToolButton *SpeedButton1;
    TDBLookupComboBox *SeriesCodeCBox;
    TDBLookupComboBox *SeriesDescCBox;
    TDBEdit *Pos1Edt;
    TDBLookupComboBox *RcPos1CBox;
    TDBLookupComboBox *RcPos1DescCBox;
    TDBEdit *Pos2Edt;
    TDBLookupComboBox *RcPos2CBox;
    TDBLookupComboBox *RcPos2DescCBox;
    TDBEdit *PollingEdt;
    QCheckBox *ItemCheckBox;
    QCheckBox *SalesCheckBox;
    TFIBDataSet *DocSeriesFDS;
    TDataSource *DocSeriesSource;
    TFIBDataSet *CashFDS;
    TDataSource *CashSource;

protected:
    void FormCreate() override;

private:
    void BrowseInto(const QString &field);
};
