#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <QList>

class QTabWidget;
class TDataSource;
class TFIBDataSet;

// "Δεδομένα Συναλλασσoμένων (GDPR)": per kind of trading party, which fields
// are masked for operator groups 1, 2 and 3. A double click toggles the flag of
// the clicked column and stores it at once.
class TUserRightFieldsForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TUserRightFieldsForm(QWidget *parent = nullptr);
    ~TUserRightFieldsForm() override;

    // The kinds of trading party, one page each: 20001, 30001, 80002, 80004.
    static const QList<int> &PageJobIds();
    // "T" becomes "F", anything else "T".
    static QString ToggledFlag(const QString &flag);

    // Remembers the clicked column (1 to 3 for the group flags) of the page's grid.
    void GridCellClick(int page, int column);
    // Toggles the remembered column's flag on the page's current row and stores it.
    void GridDblClick(int page);

    QTabWidget *Pages;
    QList<TFIBDataSet *> FieldSets;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TFIBDataSet *BufferFDS;
    QList<TDBGrid *> m_grids;
    int m_column = 0;
};
