#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TDBEdit;

// "Παράμετροι Ηλεκτρονικής Αποστολής": the MAIL_* parameters TEmailDM sends
// with, the choice between the program's SMTP client and the desktop's mail
// client, and a connection test. The password is kept scrambled and its edit
// never shows it.
class TMailPararmFrm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TMailPararmFrm(QWidget *parent = nullptr);
    ~TMailPararmFrm() override;

    void LoadParams() override;
    void SaveParams() override;

    // One of the two client boxes was clicked: it is checked, the other not.
    void BtnClick(QCheckBox *clicked);
    void MapiPreviewfCBoxClick();
    // A port outside 1..65535 typed while editing becomes 25 after "Λάθος Θύρα".
    void PortEdtExit();
    // "Δοκιμή σύνδεσης" with the values on the form.
    void TestBtnClick();
    // Connects to the SMTP server of the form (STARTTLS, TLS 1.2 or newer) and
    // logs in; the error text of the failure, empty on success.
    QString TestSmtp();
    // Sends "Test" through the desktop's mail client; its result code.
    int TestDefaultClient();

    // Only for tests against a loopback server that speaks plain SMTP.
    void SetStartTlsRequired(bool on) { m_startTlsRequired = on; }

    QCheckBox *DefaultClientCBox;
    QCheckBox *SmtpClientCBox;
    QCheckBox *MapiPreviewfCBox;
    QGroupBox *SmtpGroup;
    TDBEdit *ServerEdt;
    TDBEdit *PortEdt;
    TDBEdit *SenderEdt;
    TDBEdit *Account1Edt;
    TDBEdit *Account2Edt;
    TDBEdit *PasswordEdt;
    TDBEdit *SubjectEdt;
    QPushButton *TestBtn;

private:
    void ShowClientChoice(bool smtp);

    bool m_startTlsRequired = true;
};
