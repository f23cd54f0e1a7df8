#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QLabel;
class TDBDateEdit;
class TDBEdit;

// "Ρυθμίσεις Κεντρικού": the head office's identity and database, the start dates of
// the two daily reports, the computer that holds the link and a parameter lock,
// with a connection test on the typed values.
class THestPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit THestPrmForm(QWidget *parent = nullptr);
    ~THestPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // "Δοκιμή Σύνδεσης ": the connection test on the typed, unsaved values.
    void TestBtnClick();
    // Ticked: this computer's name; cleared: no name.
    void PCBoxClick();
    // Leaving the name: the box ticked exactly when it names this computer.
    void PCNameExit();
    // The enabled state of every control from the lock and the two send boxes.
    void ApplyLock();

    // The message of a connection test's result (1 success, 0, -1, -2, -3, -5).
    static QString TestResultText(int result);

    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    TDBEdit *EdSerial;
    TDBEdit *EdAddress;
    TDBEdit *EdDatabase;
    TDBEdit *EdPCName;
    QCheckBox *PCBox;
    QCheckBox *SendBox;
    QCheckBox *SendBox1;
    TDBDateEdit *EdDate;
    TDBDateEdit *EdDate1;
    QLabel *LblDate;
    QLabel *LblDate1;
    QCheckBox *LockBox;
    QPushButton *TestBtn;

private:
    void Field(const char *name, const QVariant &value);

    // The stored lock: every control stays disabled until the window closes.
    bool m_locked = false;
};
