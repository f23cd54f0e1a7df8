#pragma once

#include <core/forms/ModlFrm.h>

#include <QString>

#include <functional>

class QComboBox;
class TDataSet;
class TFIBDataSet;
class QLabel;
class QLineEdit;

// "Επιλογή παραμέτρων για την μαζική εισαγωγή παραστατικών": one trading party
// and one document series for imports that enter whole documents. A code or a
// name typed in an edit is searched when the edit is left (the typed text goes
// through the condition builder: "*" is a wildcard, the text never changes the
// statement); one match fills both edits, several open the pick list, none
// tells so. An empty edit, a search without match and a cancelled pick choose
// no account.
class TDocImpParams final : public T_ModalForm
{
    Q_OBJECT
public:
    // accountType: ACC_TYPE of the accounts and DK_TYPE of the series (1
    // suppliers and purchases, 2 customers and sales); label: "Προμηθευτής" or "Πελάτης".
    TDocImpParams(int accountType, const QString &label, QWidget *parent = nullptr);
    ~TDocImpParams() override;

    // After OK: the chosen account (empty code and 0 when none) and series code.
    QString AccountCode() const { return m_accountCode; }
    int AccountId() const { return m_accountId; }
    QString SeriesCode() const;

    // The search of the code edit (byName false) or the name edit.
    void EditExit(bool byName);

    // Picks one of several accounts: the pick list "Επιλογή Εγγραφής" over the
    // search, whose current row is the choice; false when cancelled.
    std::function<bool(TDataSet &accounts)> PickAccount;

    QLabel *AccountLbl;
    QLineEdit *CodeEdt;
    QLineEdit *DescEdt;
    QComboBox *DocSerCBox;
    // The last account search (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM).
    TFIBDataSet *AccountQry;

protected:
    void FormShow() override;

private:
    int m_accountType;
    QString m_accountCode;
    int m_accountId = 0;
};
