#pragma once

#include <framework/recordforms/DPForm.h>
#include <framework/recordforms/PForm.h>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDBEdit;
class TFIBDataSet;

// "Παράμετροι Επικοινωνίας Skype": switches the Skype link (SKYPE_ENABLE) on or off.
class TSkypeParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TSkypeParamForm(QWidget *parent = nullptr);
    ~TSkypeParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    QCheckBox *EnableBox;
};

// "Παράμετροι FTP": the FTP connections of the report lists and the connectors, the
// password kept scrambled, with a connection test.
class TFTPParamForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TFTPParamForm(QWidget *parent = nullptr);
    ~TFTPParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // Leaving the password: a typed password other than the stored one is a change.
    void PasswordExit();
    // "Δοκιμή σύνδεσης": connects with the row's address, user, password and port.
    void TestBtnClick();

    TFIBDataSet *FtpFDS;
    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    TDBEdit *EdIP;
    TDBEdit *EdPort;
    TDBEdit *EdUser;
    QLineEdit *EdPassword;
    QCheckBox *PassiveBox;
    QPushButton *TestBtn;

private:
    QString StoredPassword() const;
};
