#pragma once

#include <core/forms/BForm.h>

#include <documents/import/TerminalImport.h>

#include <QList>
#include <QStringList>

#include <vector>

class QComboBox;
class QListWidget;
class TDataSource;
class TDBGrid;
class TdxMemData;
struct TTransferTerminal;

// "Αρχεία τερματικών αποθήκης" of the older store terminals: fetches the order
// file of a store terminal of this computer and shows the documents of a record
// kind and the lines of the chosen one, to print or export.
class TStoreInfoForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TStoreInfoForm(QWidget *parent = nullptr);
    ~TStoreInfoForm() override;

    // The kind list's entries and the record kinds they select.
    static QList<int> ListedKinds();

    // Fetches the order file of the chosen terminal and lists the documents of
    // the kind at the index of the kind list.
    void KindListChange(int index);
    // Shows the lines of the document at the index of the document list.
    void DocumentListChange(int index);
    // Fills the line table from "barcode<30>value" texts.
    void FillDocumentLines(const QStringList &texts);
    // The IT_DESC of the price row of a barcode, empty when there is none.
    QString GetItemDescription(const QString &barcode);
    // OK: the print-destination dialog over the lines.
    void PrintClick();
    // "Εξαγωγή ειδών σε αρχείο".
    void ExportClick();
    QStringList ExportLines();

    int Kind() const { return m_kind; }

    QComboBox *TerminalChoice;
    QListWidget *KindList;
    QListWidget *DocumentList;
    TdxMemData *LinesMDS;
    TDataSource *LinesSource;
    TDBGrid *LinesGrid;
    QList<TTerminalOrder> Orders;

protected:
    void FormShow() override;

private:
    // Fetches the chosen terminal's order file into Orders; false when it fails.
    bool receiveOrders();

    std::vector<TTransferTerminal> m_terminals;
    // The position in Orders of each entry of the document list.
    QList<int> m_documents;
    int m_kind = 0;
};
