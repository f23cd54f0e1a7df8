#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>
#include <QList>
#include <QString>

class QLabel;
class QTimer;
class QWidget;
class TDataSet;
class TDataSource;
class TDBEdit;
class TdxMemData;

namespace fb {
class Transaction;
}

// TPaymentCardForm, "Πιστωτική Κάρτα": the card details of one payment row
// (number, holder, expiry, instalments), typed or swiped through a
// keyboard-wedge reader. Every key meant for one of its controls comes to the
// dialog first (CMChildKey); keys less than 55 ms apart are gathered and read
// by TMSR when the keyboard pauses; ordinary typing is handed on to the focused
// control as re-sent keys, which pass the dialog once. The swipe lives only in
// the dialog's buffers and is cleared after each pause; OK writes the accepted
// card into the payment row, anything else leaves the row as it was.
class TPaymentCardForm : public T_ModalForm
{
    Q_OBJECT
public:
    // payments: the payment rows, positioned on the row to fill; cards: the
    // transaction CREDITCARD is read on; workingDate: expiries before it are refused.
    TPaymentCardForm(TDataSet &payments, fb::Transaction &cards, const QDate &workingDate, QWidget *parent = nullptr);
    ~TPaymentCardForm() override;

    // The pause after which gathered keys are read: 55 ms.
    static constexpr int KeyboardPause = 55;

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    // OK closes only with an accepted, unexpired card (FormCloseQuery).
    void done(int result) override;

    TDBEdit *EdtCardNo;
    TDBEdit *EdtCardName;
    TDBEdit *cCardExpireDate;
    QWidget *PanInstalment;
    TDBEdit *EdtCardDesc;
    TDBEdit *EdtInstalment;
    TDBEdit *EdtMaxInstalment;
    QTimer *TimerKeyboard;

    // The card buffer (CCID, CCODE, CNAME, CDATESTR, CDATE, CDESC, CINSTALMENT, CMAXINSTALMENT).
    TdxMemData &CardBuffer() const { return *m_card; }

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    struct TKey
    {
        int Key = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
    };

    void TimerKeyboardTimer();
    void FillFromSwipe(const class TMSR &msr);
    // The number check: fills CCID, CDESC, CMAXINSTALMENT; a rejected number is warned.
    bool CheckNumber(const QString &number);
    // The expiry check of CDATE; an expired card is warned.
    bool CheckExpiry();
    void ShowInstalments(bool visible);
    void HandOnKeys();
    void PressOrMoveOn();
    void cCardFDSCCODEValidate();
    void cCardFDSCDATEValidate();
    void cCardFDSCINSTALMENTValidate();
    void cCardExpireDateExit();
    void WriteBack();
    void ClearCapture();

    TDataSet &m_payments;
    fb::Transaction &m_cards;
    QDate m_workingDate;
    TdxMemData *m_card;
    TDataSource *m_cardSource;

    QString m_swipe;        // characters of the keys since the last pause
    QString m_altCode;      // digits typed with Alt held
    QList<TKey> m_keys;     // the keys since the last pause, to hand on
    int m_resent = 0;       // handed-on keys still to pass the dialog
    bool m_firstTabSeen = false;
    bool m_cursorPushed = false;
    bool m_filling = false;
    bool m_shown = false;
    bool m_leavingExpiry = false;
    QString m_expiryText;   // the expiry as the box shows it after a typed date
};
