#pragma once

#include "RemoteStock.h"

#include <core/forms/BForm.h>
#include <core/forms/ModlFrm.h>

#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDBGrid;
class TDataSource;
class TFIBDataSet;
class TIBData;
class TMultiSelector;
class TdxMemData;

// "Αναζήτηση Είδους": picks an item by code or description ("*" is the wildcard).
class TRetailItCodeSearch final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TRetailItCodeSearch(QWidget *parent = nullptr);
    ~TRetailItCodeSearch() override;

    // Opens with the pattern ("*" appended when it has none); true with the chosen
    // item's code and description, false (both empty) when nothing was chosen.
    static bool Execute(QWidget *parent, const QString &pattern, QString &code, QString &desc);
    // Lists the items whose code (byDesc false) or description matches the field's text.
    void Search(bool byDesc);
    // The current row of the list as the result; false when the list is empty.
    bool TakeRow();

    QLineEdit *EdCode;
    QLineEdit *EdDesc;
    TFIBDataSet *ItemFDS;
    TDataSource *ItemSource;
    TDBGrid *ItemGrid;
    QString ResultCode;
    QString ResultDesc;
};

// "Υπόλοιπα ανά Χρώμα - Μέγεθος": the stock of one item in other stores of the
// chain, by barcode, colour and size, read from each chosen store's database in
// turn, with five column filters and sorting by any column.
class TRemoteRemainForm final : public T_BForm
{
    Q_OBJECT
public:
    // The filter columns, in the order of their buttons.
    enum TFilterColumn { fcBarcode = 0, fcBranch, fcColor, fcSize, fcRemain, FilterColumnCount };

    // connectionModule: the head-office connection module exists on this station.
    explicit TRemoteRemainForm(bool connectionModule, QWidget *parent = nullptr);
    ~TRemoteRemainForm() override;

    // OK: reads the stock of the item from the stores of the store field.
    void BtnOKClick();
    // The store chooser over the store list (a click in the store field).
    void ChooseBranches();
    // The item search with the code field's pattern; a chosen item replaces both fields.
    void PickItem();
    // The filter of a column: its distinct values to choose from.
    void FilterClick(TFilterColumn column);
    // "Όλα": every collected row shown again, the remembered choices forgotten.
    void AllClick();
    // Shows the collected rows that pass the five filters (and, with positiveOnly, have stock above 0).
    void RebuildView(bool positiveOnly);
    // A click on a column title: ascending by a new column, then flipping.
    void TitleClick(int column);

    // Reads a store's stock by serial into the rows; -1 when it cannot be reached.
    std::function<int(qint64 serial, const QString &code, QList<TRemoteStockRow> &rows)> RemoteStock;
    // Runs a chooser; true on OK (tests answer it instead).
    std::function<bool(TMultiSelector &selector)> RunSelector;
    // Runs the item search; true with a chosen code and description.
    std::function<bool(const QString &pattern, QString &code, QString &desc)> ItemSearch;
    // Asks before a second run; the modal result of the question.
    std::function<int()> AskRerun;

    QLineEdit *EdCode;
    QLineEdit *EdDesc;
    QLineEdit *EdBranches;
    std::array<QPushButton *, FilterColumnCount> FilterButtons{};
    QPushButton *BtnAll;
    QPlainTextEdit *LogMemo;
    TdxMemData *BranchMDS;
    TdxMemData *RemainMDS;
    TDataSource *RemainSource;
    TDBGrid *RemainGrid;
    bool PositiveOnly = true;
    // The remembered choice of each filter: a comma list of positions from 1.
    std::array<QString, FilterColumnCount> FilterChoices;
    bool ColorEnabled = false;
    bool HasRun() const { return m_ran; }
    // The rows read by the last run (with their five filter flags).
    int CollectedCount() const { return int(m_rows.size()); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TRow
    {
        TRemoteStockRow Data;
        std::array<bool, FilterColumnCount> Visible{true, true, true, true, true};
    };
    static QString ColumnText(const TRemoteStockRow &row, TFilterColumn column);
    void Log(const QString &text);

    QList<TRow> m_rows;
    bool m_dataOpen = false;
    bool m_ran = false;
    bool m_running = false;
    std::unique_ptr<TIBData> m_remote;
};
