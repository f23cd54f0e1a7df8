#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <core/forms/ModlFrm.h>

#include <QString>

class QModelIndex;
class TDBEdit;
class TDBGrid;
class TDataSource;
class TFIBDataSet;
class TdxMemData;

namespace fb {
class Transaction;
}

// What a saved branch-update scenario (SYNCHROSET row) holds of the window.
struct TScenarioSettings
{
    QString ImpCheck;
    QString ExpCheck;
    QString BranchCheck;
    QString ImpFilters;
    QString ExpFilters;
    QString ItemScenario;
    int Commit = 0;
};

// Whether any scenario is stored (the load dialog opens only then).
bool ScenariosExist(fb::Transaction &transaction);

// "Ανάκτηση αποθηκευμένου σεναρίου": the stored scenarios; OK (or a double click)
// hands over the current one.
class TSynchroSetLoadFrm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TSynchroSetLoadFrm(QWidget *parent = nullptr);
    ~TSynchroSetLoadFrm() override;

    // The current row's settings, code and description.
    TScenarioSettings ReadScenario() const;
    QString Code() const;
    QString Desc() const;

    TFIBDataSet *ScenarioFDS;
    TDataSource *ScenarioSource;
    TDBGrid *ScenarioGrid;
};

// "Παράμετροι Εισαγωγής": the parameters of one import row. Only row 1 ("Αγορές")
// has any: the purchase series whose documents are imported.
class TBrUpdateImpParams final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TBrUpdateImpParams(QWidget *parent = nullptr);
    ~TBrUpdateImpParams() override;

    // Whether import row (from 1) has a parameter page.
    static bool RowHasParameters(int row);
    // Lists the purchase series and ticks those of the stored filter.
    void ParseSeriesFilter(const QString &filter);
    // The filter of the ticked series (empty when none is ticked).
    QString BuildSeriesFilter() const;
    // A double click in "Επιλογή" ticks or clears the series.
    void SeriesGridDblClick(const QModelIndex &index);

    TdxMemData *SeriesMDS;
    TDataSource *SeriesSource;
    TDBGrid *SeriesGrid;
};

// "Αποθήκευση σεναρίου": stores the branch update window's settings under a
// scenario code. A code typed while inserting is a pattern for the next free
// code; saving over a stored scenario asks first, and a No keeps its stored
// settings (a changed description is still saved).
class TSynchroSetSaveFrm final : public T_GenDbForm
{
    Q_OBJECT
public:
    // currentCode: the window's current scenario (empty for none); settings: what to store.
    TSynchroSetSaveFrm(const QString &currentCode, const TScenarioSettings &settings, QWidget *parent = nullptr);
    ~TSynchroSetSaveFrm() override;

    // No scenario is stored under the code.
    bool IsScenarioCodeFree(const QString &code);
    // The stored scenario of the current code differs from the settings to store.
    bool CurrentDiffers();

    TFIBDataSet *ScenarioFDS;
    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    // Code and description of the row last saved (the window's new current scenario).
    QString SavedCode;
    QString SavedDesc;

protected:
    void FormShow() override;

private:
    void WriteSettings();

    QString m_currentCode;
    TScenarioSettings m_settings;
};
