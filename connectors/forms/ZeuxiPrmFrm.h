#pragma once

#include <connectors/erp/BinaryRecord.h>

#include <framework/recordforms/PForm.h>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TVatRefGrid;

// "Παράμετροι BackOffice" of the Entersoft staging connector (kind 7): the
// connection string of the staging database and the maps of document series,
// payment modes, branches' pending-delivery series and VAT categories to the
// ERP's codes, kept in the settings record of REMOTE row 7 and in VATREF.
class TRemoteZeuxiPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TRemoteZeuxiPrmForm(QWidget *parent = nullptr);
    ~TRemoteZeuxiPrmForm() override;

    void LoadParams() override;
    // Writes the whole record; an empty series cell or a failed write refuses the save.
    void SaveParams() override;

    // "...": the connection-string dialog seeded with the text shown; a result
    // longer than the record holds is refused with "Connection String".
    void ConnectionBtnClick();
    // "Δοκιμή Σύνδεσης": opens an ODBC connection on the text shown and says how it went.
    void TestBtnClick();
    // Sets the connection string as the dialog's result would; false (and the
    // error shown) when it is too long.
    bool SetConnectionString(const QString &text);

    // The record built from the fields and the grids over the one loaded.
    TBinaryRecord BuiltRecord() const;

    QPlainTextEdit *PathEdit;
    QPushButton *ConnectionBtn;
    QPushButton *TestBtn;
    QTabWidget *Pages;
    QTableWidget *SeriesGrid;
    QTableWidget *PayModeGrid;
    QTableWidget *IdleGrid;
    TVatRefGrid *VatGrid;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillGrids();
    // A mapping cell typed: cut to the cell's capacity; an emptied series cell is
    // refused with its message and gets back the text it held.
    void cellChanged(QTableWidget *grid, QTableWidgetItem *item);
    bool isSeriesCell(const QTableWidget *grid, const QTableWidgetItem *item) const;
    QString emptySeriesMessage(const QTableWidget *grid, int row, int column) const;

    TBinaryRecord m_record;
    bool m_filling = false;
    // Once shown, the window always counts as changed: it rebuilds the record each time.
    bool m_shown = false;
};
