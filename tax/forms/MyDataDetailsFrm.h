#pragma once

#include <tax/mydata/MyDataTypes.h>

#include <core/forms/ModlFrm.h>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QGroupBox;
class TMyDataInvoiceBuilder;
struct TMyDataDocument;

namespace fb {
class Transaction;
}

// "Ανάλυση παραστατικού (τύπος ...)": the myDATA invoice of one saved document, its
// XML and schema check, and the commands that send, cancel or confirm it. The
// invoice is built by TMyDataInvoiceBuilder; the window only shows it. It can
// also show an invoice fetched from the platform read-only (ShowInvoice).
class TMyDataDetailsForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // Builds on the main database's transaction.
    explicit TMyDataDetailsForm(QWidget *parent = nullptr);
    TMyDataDetailsForm(fb::Transaction &transaction, QWidget *parent = nullptr);
    ~TMyDataDetailsForm() override;

    // Builds the document's invoice and fills the window; returns the UTF-8 XML.
    QByteArray BuildInvoice(int rcId, int rcPos);
    // Shows an invoice that was not built here (one the platform returned),
    // read-only: no commands, no double-click actions, xmlText on the XML page.
    void ShowInvoice(const TInvoice &invoice, const QString &xmlText);

    TMyDataInvoiceBuilder &Builder();
    const TMyDataDocument &Document() const;
    // The last built invoice XML, pretty-printed.
    QString XmlText() const;
    // The mark of a send made from this window; empty otherwise.
    QString SentMarkResult;

    // The commands.
    void SendClick(bool fromXmlPage);
    void CancelClick();
    void ConfirmClick();
    void ShowOriginalClick();
    // Fills the XML page (editor and schema check) the first time it is opened.
    void ShowXmlPage();
    void SaveXml();

    QTabWidget *Pages;
    QPushButton *BtnSend;
    QPushButton *BtnCancelDoc;
    QPushButton *BtnOriginal;
    QPushButton *BtnConfirm;
    QPushButton *BtnXmlSend;
    QPlainTextEdit *XmlEdit;
    QPlainTextEdit *ValidationText;
    QWidget *ValidationPanel;
    QTableWidget *LinesGrid;
    QTableWidget *TaxesGrid;
    QGroupBox *PaymentGroup;
    QGroupBox *TaxesGroup;
    QStatusBar *XmlStatus;

private:
    void BuildWindow();
    void FillContent(const TInvoice &invoice);
    void ShowCaretPosition();

    std::unique_ptr<TMyDataInvoiceBuilder> m_builder;
    bool m_readOnly = false;
    struct Fields;
    std::unique_ptr<Fields> m_fields;
};
