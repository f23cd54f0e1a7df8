#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The compose window "Αποστολή Νέου Μηνύματος": recipient, copies, subject,
// attachment and text; sends through TMailForm::DeliverMail.
class TMailForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TMailForm(QWidget *parent = nullptr);

    // Sends by SMTP (copies from the copies edit) or hands the mail to the desktop's
    // client (copies from copiesText), as MAIL_DEFAULT_CLIENT says; true when sent.
    bool DeliverMail(const QString &recipient, const QString &subject, bool showDialog, const QStringList &body,
                     const QString &copiesText, const QString &attachment);
    // Fills recipient address, subject and attachment, puts body (one line each) in
    // the text and focuses the send button.
    void Compose(const QString &recipient, const QString &subject, const QString &attachment,
                 const QStringList &body = {});

    int AccountType = 0;
    QString InitialAccountCode;
    bool QuietLookup = false;
    bool MailDialog = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void BtnOKClick();
    void OpenSBtnClick();
    // Finds the party of the typed code, name or address in ACCOUNT.
    void CodeEdtExit(QLineEdit *edit);

    QLineEdit *m_codeEdt;
    QLineEdit *m_nameEdt;
    QLineEdit *m_addressEdt;
    QLineEdit *m_copiesEdt;
    QLineEdit *m_copyCodeEdt;
    QLineEdit *m_subjectEdt;
    QLineEdit *m_attachmentEdt;
    QPlainTextEdit *m_textEdt;
    QPushButton *m_sendBtn;
    QString m_lookupSql;
};
