#pragma once

#include <core/forms/BForm.h>

class QComboBox;
class QPushButton;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

// "Αρχεία τερματικών αποθήκης": the documents the handhelds posted, one type at
// a time (every user's for operators of group 0, else the operator's own), the
// lines of the current one, their print and their export to a text file.
class TStoreInfo2Form final : public T_BForm
{
    Q_OBJECT
public:
    explicit TStoreInfo2Form(QWidget *parent = nullptr);
    ~TStoreInfo2Form() override;

    // The type list's entries and the document types they select.
    static QList<int> ListedTypes();

    // Shows the documents of the type at the index of the type list.
    void TypeListChange(int index);
    // Reopens the lines of the current document.
    void OpenDocumentLines();
    // "Εκτύπωση": the print-destination dialog over the lines.
    void PrintClick();
    // "Εξαγωγή ειδών σε αρχείο".
    void ExportClick();
    // The export lines of the current document, the current line kept.
    QStringList ExportLines();

    int DocumentType() const { return m_type; }

    QComboBox *TypeList;
    TFIBDataSet *StoreDocumentsQry;
    TFIBDataSet *StoreDocItemsQry;
    TDataSource *DocumentsSource;
    TDataSource *ItemsSource;
    TDBGrid *DocumentsGrid;
    TDBGrid *ItemsGrid;
    QPushButton *BtnPrint;

protected:
    void FormShow() override;

private:
    QString documentName() const;

    int m_type = 0;
    bool m_filterSet = false;
};
