#pragma once

#include <core/forms/BForm.h>

#include <QString>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// Sends a short text to chosen addressees: the addressees are the rows of
// AddresseeFDS (first field the key offered for choice, second the name,
// third the address). Every addressee the text could not reach is reported
// by name at the end.
class TTerminalMessageForm : public T_BForm
{
    Q_OBJECT
public:
    ~TTerminalMessageForm() override;

    // Sends the memo's text to the addressees chosen.
    void BtnOKClick();
    // Sends to the chosen keys (the selector's comma list); the failure text,
    // empty when every one was reached.
    QString SendToSelection(const QString &text, const QString &selection);
    // Sends the text to one address; the base reaches nobody.
    virtual bool SendMessage(const QString &text, const QString &address);

    // Chooses the addressees: the comma list of their keys, empty when the
    // user chose none. By default the multi-selector.
    std::function<QString()> ChooseAddressees;

    QPlainTextEdit *Memo;
    QPushButton *BtnSend;
    TFIBDataSet *AddresseeFDS;

protected:
    TTerminalMessageForm(const QString &addresseeSql, QWidget *parent);
    void FormCreate() override;
    void FormShow() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};

// "Αποστολη μηνύματος σε φορητά τερματικά": the users are the addressees and
// a message goes to the waiter hand-held each is logged in on. Without the
// waiter link of this program nobody is reached.
class TWaiterTermMsg final : public TTerminalMessageForm
{
    Q_OBJECT
public:
    explicit TWaiterTermMsg(QWidget *parent = nullptr);

    bool SendMessage(const QString &text, const QString &address) override;
};
