#pragma once

#include <tax/providers/InvProviderTypes.h>

#include <core/forms/ModlFrm.h>

#include <functional>
#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TDBGrid;
class TProvider;
class TProviderDocumentData;
class TProviderSendForm;
struct TJsonDataSet;

// "Ανάλυση ηλεκτρονικού τιμολογίου": what goes to the e-invoicing provider for
// one document (issuer, counterpart, header, lines, payments, public-sector
// details and the JSON itself), with the commands that send, cancel, verify or
// open it. It also asks the provider for a card-payment signature.
class TProviderDetailsForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // The site's provider with its stored account.
    explicit TProviderDetailsForm(QWidget *parent = nullptr);
    // A provider of the caller's (tests).
    TProviderDetailsForm(std::unique_ptr<TProvider> provider, QWidget *parent = nullptr);
    ~TProviderDetailsForm() override;

    TProvider *Provider() const { return m_provider.get(); }
    const TProviderDocumentData &Data() const { return *m_data; }
    // PROVIDER_TRANSMISSIONTYPE when the window was made.
    qint32 TransmissionType = 0;
    // The laid-out JSON of the document.
    QString JsonText;

    // Reads the document, fills the grids and builds its JSON (compact, into json);
    // a document the JSON cannot be built from raises EProviderError.
    void BuildDocumentJson(const QString &externalSystemId, qint32 rcId, qint32 rcPos, QString &json);
    // The card-payment request; response stays empty unless the provider signed it.
    void RequestPayment(const TProviderPaymentRec &payment, TResponseRec &response);

    // "Αποστολή": asks, then sends (or recovers a document the provider may hold)
    // through a send form that is shown; the window then closes.
    void SendClick();
    // The debug-only "Αποστολή": the same with the JSON as edited.
    void DebugSendClick();
    // "Ακύρωση" of a despatch note.
    void CancelClick();
    // "Επιβεβαίωση": the QR link in the browser.
    void VerifyClick();
    // "Ανοιγμα PDF".
    void OpenPdfClick();
    // "Παραστατικό": the sales or purchase document window.
    void DocumentClick();
    // The JSON tools.
    void SaveJsonClick();
    void CopyJsonClick();

    // Opens the provider's PDF (fileName) and the program's own (the document code
    // in the Latin keys of its Greek letters + ".pdf") of "_Invoices" when they exist.
    static void OpenDocumentPdfs(const QString &fileName, const QString &documentCode);

    // Makes the send form of a command (empty: the site's provider).
    std::function<std::unique_ptr<TProviderSendForm>()> SendFormFactory;
    // Shows the send form of a command (empty: modally).
    std::function<void(TProviderSendForm &form)> ShowSendForm;

    QTabWidget *Pages;
    TDBGrid *IssuerGrid;
    TDBGrid *HeaderGrid;
    TDBGrid *LinesGrid;
    TDBGrid *PaymentsGrid;
    TDBGrid *CounterpartGrid;
    TDBGrid *PublishGrid;
    TDBGrid *DeliveryGrid;
    QWidget *DelayWarning;
    QWidget *PublicPage;
    QPushButton *SendBtn;
    QPushButton *DocumentBtn;
    QPushButton *VerifyBtn;
    QPushButton *PdfBtn;
    QPushButton *CancelDocBtn;
    QPushButton *PublicSendBtn;
    QPushButton *PublicDocumentBtn;
    QPushButton *PublicVerifyBtn;
    QPushButton *PublicPdfBtn;
    QToolButton *DebugSendBtn;
    QPlainTextEdit *JsonMemo;
    QStatusBar *JsonStatus;

protected:
    void FormShow() override;

private:
    void BuildWindow();
    void FillGrids();
    void PageChange(int page);
    std::unique_ptr<TProviderSendForm> NewSendForm();
    QString Header(const char *name) const;
    void ShowCaret();

    std::unique_ptr<TProvider> m_provider;
    std::unique_ptr<TProviderDocumentData> m_data;
};
