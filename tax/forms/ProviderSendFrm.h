#pragma once

#include <core/forms/ModlFrm.h>

#include <memory>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class TProvider;
class TProviderDocumentExchange;

namespace fb {
class Connection;
}

// The site's provider (PROVIDER_ID) with its stored account; raises EProviderError
// when the id is not registered.
std::unique_ptr<TProvider> CreateSiteProvider();

// "Αποτελέσματα αποστολής ηλεκτρονικής τιμολόγησης": every exchange with the
// e-invoicing provider about one document goes through this window. A caller
// creates it, runs one operation and shows it or turns it into the failure
// dialog. The work is done by its TProviderDocumentExchange; the window shows the
// reply, the status, uid, mark and the error lines.
class TProviderSendForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // The site's provider over the program's database and journal.
    explicit TProviderSendForm(QWidget *parent = nullptr);
    // A provider, database and journal of the caller's (tests).
    TProviderSendForm(std::unique_ptr<TProvider> provider, fb::Connection &connection, const QString &journalPath,
                      QWidget *parent = nullptr);
    ~TProviderSendForm() override;

    TProviderDocumentExchange &Exchange() const { return *m_exchange; }

    bool SendDocument(const QString &externalSystemId, const QByteArray &json, qint32 userId, qint32 rcPos,
                      qint32 rcId, qint32 transmissionType);
    bool RecoverDocument(const QString &externalSystemId, qint32 rcId, qint32 rcPos);
    bool RefreshPublishStatus(const QString &externalSystemId, qint32 rcId, qint32 rcPos);
    bool CancelDocument(const QString &externalSystemId, const QString &mark, qint32 rcPos, qint32 rcId);
    bool UploadDocumentFile(const QString &name, qint32 rcId, qint32 rcPos);

    // Turns the window into "Αποτυχία αποστολής παραστατικού στον Πάροχο": dialog
    // border, the reply hidden, 270 high.
    void MakeFailureDialog();
    // Fills the window from the exchange's view.
    void ShowView();

    // "Αποθήκευση παραστατικού XML" and "Αντιγραφή στο πρόχειρο".
    void SaveClick();
    void CopyClick();

    QLineEdit *StatusEdt;
    QLineEdit *UIDEdt;
    QLineEdit *MarkEdt;
    QWidget *ErrorPanel;
    QListWidget *ErrorList;
    QPlainTextEdit *JsonMemo;
    QTabWidget *Pages;
    QStatusBar *StatusBar;

private:
    void BuildWindow();
    void CopyErrorLine();

    std::unique_ptr<TProviderDocumentExchange> m_exchange;
};

// Creates a send form, refreshes the publish status and, on failure, shows the
// failure dialog when showOnFailure.
bool ProviderRefreshPublishStatus(const QString &externalSystemId, qint32 rcId, qint32 rcPos, bool showOnFailure);
// Recovers the document through form (or a form of its own, freed here); on
// failure form becomes the failure dialog (its caller shows it).
bool ProviderRecoverDocument(TProviderSendForm *form, const QString &externalSystemId, qint32 rcId, qint32 rcPos);
