#pragma once

#include <core/forms/ModlFrm.h>

#include <QString>

class QModelIndex;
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
