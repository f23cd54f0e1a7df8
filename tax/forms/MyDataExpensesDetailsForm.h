#pragma once

#include "ReceivedWindowParts.h"

#include <core/forms/ModlFrm.h>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TInvoiceExpensesClassificationXML;

// "Ανάλυση εξόδου (τύπος InvoiceExpensesClassificationType)": one received
// invoice (the current row of the document source) with its classification rows
// (the line source, two per invoice line). Builds and shows the expense
// classification document, matches the invoice with a purchase document, and
// sends the classification or a rejection through the send window. The books
// search opens it read-only to show what the platform returned.
class TMyDataExpensesDetailsForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TMyDataExpensesDetailsForm(QWidget *parent = nullptr);
    ~TMyDataExpensesDetailsForm() override;

    // The received-document row and the classification rows the dialog works on.
    void SetSources(TDataSource *documentSource, TDataSource *lineSource);

    // Builds the classification of the current invoice from the rows; the text, in UTF-8.
    QByteArray BuildClassificationXml();
    // Builds the rejection of the current invoice (transaction mode 1, no lines); the text, in UTF-8.
    QByteArray BuildRejectionXml();
    // "Αποστολή παραστατικού", "Ακύρωση παραστατικού".
    void SendDocButtonClick();
    void CancelDocButtonClick();
    // "Αναζήτηση": matches the invoice with a purchase document of the issuer in the period.
    void SpeedButton1Click();
    // Double-click on "Παραστατικό": the matched purchase document.
    void DBEdit2Click();
    // Shows the document and its validation the first time the XML page opens.
    void PageControl1Change();
    // "Αποθήκευση παραστατικού XML", "Αντιγραφή στο πρόχειρο".
    void SaveToolButtonClick();
    void ToolButton1Click();

    // The last built document, pretty-printed.
    QString DocumentText() const { return m_documentText; }
    // The schema the documents are checked against.
    QString XsdFile() const;

    // The send window of an operation and how it is shown. Tests replace them.
    TReceivedWindowHooks Hooks;
    // The pick list over the purchase documents found; true with the chosen one current.
    std::function<bool(TDataSet &documents)> PickDocument;
    // The save dialog with the proposed name; the chosen file, empty when cancelled.
    std::function<QString(QWidget *parent, const QString &proposed)> ChooseFile;

    QTabWidget *PageControl1;
    QWidget *ContentPage;
    QWidget *XmlPage;
    TDBEdit *DBEdit1;
    TDBEdit *DBEdit2;
    QWidget *MatchPanel;
    QDateEdit *DateEdit1;
    QDateEdit *DateEdit2;
    QPushButton *SpeedButton1;
    TDBGrid *DBGrid1;
    QWidget *ButtonPanel;
    QPushButton *SendDocButton;
    QPushButton *CancelDocButton;
    QPushButton *ShowOriginalButton;
    QToolButton *SaveToolButton;
    QToolButton *ToolButton1;
    QPlainTextEdit *Memo1;
    QWidget *ResultsPanel;
    QPlainTextEdit *Memo2;
    QStatusBar *StatusBar1;
    QLabel *CaretPanel;
    QLabel *FilePanel;
    // The double-click on "Παραστατικό" opens the document.
    bool DocumentDblClickEnabled = true;

private:
    TDataSet *Document() const;
    QString DocumentField(const char *name) const;
    QString SeriesAndNumber() const;
    bool Rejected() const;
    void ShowCaretPosition();
    void ShowCaretText(int line, int column);
    QByteArray Keep(TInvoiceExpensesClassificationXML &xml);
    // Sends (or rejects) with the text and stores the returned mark in the row.
    void RunSend(bool reject);

    TDataSource *m_documentSource = nullptr;
    TDataSource *m_lineSource = nullptr;
    std::unique_ptr<TInvoiceExpensesClassificationXML> m_classificationXml;
    QString m_documentText;
};
