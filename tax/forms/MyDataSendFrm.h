#pragma once

#include <tax/mydata/MyDataTypes.h>

#include <core/forms/ModlFrm.h>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStatusBar;
class QWidget;
class TMyDataSender;
struct TMyDataSettings;

namespace fb {
class Connection;
}

// "Αποτελέσματα αποστολής παραστατικού στην ΑΑΔΕ": every exchange with the tax
// platform goes through this window. A caller creates it, runs one operation and
// shows it (to let the user read the answer) or frees it. The work is done by its
// TMyDataSender; the window shows the answer, its status, uid, mark and errors.
class TMyDataSendForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // Reads the settings and the logged-in user of the program's main database.
    explicit TMyDataSendForm(QWidget *parent = nullptr);
    // With the caller's settings, database, computer name and user (tests, threads of their own).
    TMyDataSendForm(const TMyDataSettings &settings, fb::Connection &connection, const QString &pcName,
                    int loggedUserId, QWidget *parent = nullptr);
    ~TMyDataSendForm() override;

    TMyDataSender &Sender();
    bool SendAllowed() const;

    // The operations (each does nothing when SendAllowed is false); they show the answer.
    void SendInvoice(const QByteArray &xml, int rcId, int userId, int rcPos);
    void CancelInvoice(const QString &mark, int rcPos, int rcId);
    QString SendExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos, int rcId);
    QString RejectExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos, int rcId);
    // Fetches: on a status other than 0 the answer is shown and the result is empty.
    TInvoices FetchTransmittedInvoices(const QString &mark);
    TInvoices FetchInvoices(const QString &mark);
    TCancels FetchCancelledInvoices(const QString &mark);
    TInvoiceExpensesClassifications FetchExpensesClassifications(const QString &mark);
    TInvoiceIncomeClassifications FetchIncomeClassifications(const QString &mark);
    bool HasMore() const;

    QString SentMark() const;
    QString SentQrUrl() const;

    // Fills the window from the client's last answer.
    void ShowResponse();
    // Turns the window into "Αποτυχία αποστολής παραστατικού στην ΑΑΔΕ".
    void MakeFailureDialog();

    // The window's parts, for its callers and tests.
    QLineEdit *StatusEdit;
    QLineEdit *UidEdit;
    QLineEdit *MarkEdit;
    QWidget *ErrorPanel;
    QListWidget *ErrorList;
    QPlainTextEdit *XmlEdit;
    QWidget *LowerPanel;
    QStatusBar *XmlStatus;

private:
    void BuildWindow();
    void AfterOperation();
    void SaveAnswer();
    void ShowCaretPosition();

    std::unique_ptr<TMyDataSender> m_sender;
};
