#pragma once

#include <partners/ordering/ReceiptComparison.h>

#include <core/forms/BForm.h>

#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class QPushButton;
class QToolButton;
class TDBGrid;
class TdxMemData;

// "Έλεγχος δελτίων παραλαβής": two item lists ("Είσοδος 1" and "Είσοδος 2"), each
// from a text file, an Excel layout, a purchase document, a portable terminal,
// the store terminals or a supplier order, matched by barcode with a verdict per
// item; the chosen verdicts are printed.
class TCompareForm final : public T_BForm
{
    Q_OBJECT
public:
    // The sources in the order of the choice boxes.
    enum TSource { srcFile, srcExcel, srcDocument, srcTerminal, srcAndroid, srcOrder };

    explicit TCompareForm(QWidget *parent = nullptr);
    ~TCompareForm() override;

    void NewComparison();
    // Loads input 1 or 2 (index 0 or 1) from its chosen source; reload asks whether to add.
    void LoadInput(int input, bool reload);
    void AddInputLines(int input, const QStringList &lines, const QString &sourceName);
    void Compare();
    void PrintResults();
    // Fills the report table with the result rows of the ticked verdicts, in the grid's order; its row count.
    int FillReport(const QList<int> &types);

    QList<TCompareInputRow> Inputs[2];
    QList<TCompareResultRow> Result;
    QComboBox *SourceBox[2];
    QPushButton *ReloadButton[2];
    QPushButton *ShowButton[2];
    QToolButton *NewButton;
    QToolButton *CompareButton;
    QToolButton *PrintButton;
    TdxMemData *ResultMD;
    TdxMemData *ReportMD;
    TDBGrid *ResultGrid;

    // The lines of a source and its name; replaceable by tests. An empty result loads nothing.
    std::function<bool(int input, TSource source, QStringList &lines, QString &name)> ReadSource;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool ReadProgramSource(int input, TSource source, QStringList &lines, QString &name);
    bool ReadTextSource(QStringList &lines, QString &name);
    bool ReadExcelSource(QStringList &lines, QString &name);
    bool ReadDocumentSource(int input, bool order, QStringList &lines, QString &name);
    bool ReadTerminalSource(QStringList &lines, QString &name);
    // Before adding to a filled input: Yes adds, No empties it first, Cancel stops.
    bool AskAdd(int input);
    void SourceChanged(int input);
    void ShowInput(int input);
    void FillResultTable();
    // Sorts the result by the column's field; a second click on it reverses the order.
    void TitleClick(int column);
    bool BothDocuments() const;
};
