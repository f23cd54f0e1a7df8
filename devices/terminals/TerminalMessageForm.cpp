/*
 * Sends a typed message to addressees picked from a query and reports the failed ones together.
 * The send button takes the text, asks ChooseAddressees for a comma-separated list of codes, and
 * SendToSelection walks the addressee rows and calls the virtual SendMessage for each chosen one.
 * A derived form supplies the query and the way of sending. The query must return code, name and
 * address in that order, because the columns are read by position.
 */
#include "TerminalMessageForm.h"

#include "TerminalTransfer.h"

#include <framework/recordforms/MultiSelect.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTerminalMessageForm::TTerminalMessageForm(const QString &addresseeSql, QWidget *parent)
    : T_BForm(parent)
    , Memo(new QPlainTextEdit(PanMain))
    , BtnSend(new QPushButton(tr("Αποστολή"), PanMain))
    , AddresseeFDS(new TFIBDataSet(this))
{
    m_transaction = NewWindowTransaction();
    AddresseeFDS->setObjectName(QStringLiteral("AddresseeFDS"));
    AddresseeFDS->SetTransaction(m_transaction.get());
    AddresseeFDS->SetSelectSQL(addresseeSql);
    Memo->setObjectName(QStringLiteral("Memo"));
    BtnSend->setObjectName(QStringLiteral("BtnSend"));
    BtnOK->hide();
    // Held in a function member, so another way of choosing can be put in its place. A cancelled
    // dialog gives an empty text, which SendToSelection takes as nobody.
    ChooseAddressees = [this]() -> QString {
        TMultiSelector selector(this);
        selector.DataSrc->SetDataSet(AddresseeFDS);
        if (selector.exec() != QDialog::Accepted)
            return QString();
        return selector.Selection;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnSend);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(new QLabel(tr("Μήνυμα"), PanMain));
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
    connect(BtnSend, &QPushButton::clicked, this, &TTerminalMessageForm::BtnOKClick);
}

TTerminalMessageForm::~TTerminalMessageForm()
{
    // Deleted by hand because, as a child object, it would otherwise outlive m_transaction, which
    // it uses.
    delete AddresseeFDS;
    if (m_transaction->isActive())
        m_transaction->commit();
}

void TTerminalMessageForm::FormCreate()
{
    T_BForm::FormCreate();
    // Without a connection the form still opens, but the list stays closed and SendToSelection
    // then sends nothing.
    if (!m_transaction->connection())
        return;
    m_transaction->start();
    AddresseeFDS->Open();
}

void TTerminalMessageForm::FormShow()
{
    T_BForm::FormShow();
    resize(400, 150);
}

bool TTerminalMessageForm::SendMessage(const QString &, const QString &)
{
    // Counts as a failed send, so a form that does not override this reports each chosen
    // addressee.
    return false;
}

QString TTerminalMessageForm::SendToSelection(const QString &text, const QString &selection)
{
    QString failures;
    if (selection.isEmpty() || !AddresseeFDS->Active())
        return failures;
    // The commas on both sides make whole codes match: 12,3 becomes ,12,3, in which ,3, is found
    // but ,1, is not, although 12 begins with 1.
    const QString chosen = u',' + selection + u',';
    for (AddresseeFDS->First(); !AddresseeFDS->Eof(); AddresseeFDS->Next()) {
        if (!chosen.contains(u',' + AddresseeFDS->Field(0)->AsString() + u','))
            continue;
        // A failure adds a line with the name and the loop goes on, so one unreachable addressee
        // does not stop the rest.
        if (!SendMessage(text, AddresseeFDS->Field(2)->AsString()))
            failures += tr("Αποτυχία αποστολής στον ") + AddresseeFDS->Field(1)->AsString() + QStringLiteral("\r\n");
    }
    return failures;
}

void TTerminalMessageForm::BtnOKClick()
{
    const QString text = Memo->toPlainText();
    if (text.isEmpty())
        return;
    const QString selection = ChooseAddressees ? ChooseAddressees() : QString();
    const QString failures = SendToSelection(text, selection);
    // Nothing here closes the form or clears the text, so the same message can be sent again to
    // others.
    if (!failures.isEmpty())
        ShowMessageKind(failures, QString(), MessageIcon::Error);
}

// USER_CODE is matched with the selection, USER_NAME appears in the failure text and USER_ID is
// handed to SendMessage as the address.
TWaiterTermMsg::TWaiterTermMsg(QWidget *parent)
    : TTerminalMessageForm(QStringLiteral("SELECT USER_CODE, USER_NAME, USER_ID FROM USERS "), parent)
{
    setObjectName(QStringLiteral("WaiterTermMsg"));
    setWindowTitle(tr("Αποστολη μηνύματος σε φορητά τερματικά"));
}

bool TWaiterTermMsg::SendMessage(const QString &text, const QString &address)
{
    // The waiter link is not part of this program: no hand-held is connected.
    return TTerminalMessageForm::SendMessage(text, address);
}
