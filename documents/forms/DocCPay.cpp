/*
 * Edits the card details of one payment row in a one-row memory buffer and copies them back when
 * OK passes the checks. Keys are first gathered by CMChildKey; when the keyboard pauses,
 * TimerKeyboardTimer either fills the buffer from a card swipe or hands the keys on to the focused
 * control. The buffer's field validators check typed values, while m_shown, m_filling and
 * m_leavingExpiry silence them when the form itself writes. CheckNumber must run before the
 * instalment limit is read, because it is what fills that limit.
 */
#include "DocCPay.h"

#include <documents/model/CreditCards.h>
#include <documents/model/MSR.h>

#include <core/data/EAbort.h>
#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/forms/FormOptions.h>
#include <core/forms/MaintCursor.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString CCID = QStringLiteral("CCID");
const QString CCODE = QStringLiteral("CCODE");
const QString CNAME = QStringLiteral("CNAME");
const QString CDATESTR = QStringLiteral("CDATESTR");
const QString CDATE = QStringLiteral("CDATE");
const QString CDESC = QStringLiteral("CDESC");
const QString CINSTALMENT = QStringLiteral("CINSTALMENT");
const QString CMAXINSTALMENT = QStringLiteral("CMAXINSTALMENT");

constexpr int InstalmentPanelHeight = 60;
constexpr int HeightWithInstalments = 200;

TDBEdit *BoundEdit(QWidget *parent, TDataSource *source, const QString &field, const char *name)
{
    return new TDBEdit(parent, source, field, QLatin1String(name));
}

bool IsKeypadDigit(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::KeypadModifier) && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

// A row's field, when the payment rows have one that can be written.
TField *WritableField(TDataSet &dataSet, const QString &name)
{
    TField *field = dataSet.FindField(name);
    // A lookup field is passed over like an absent one, so WriteBack writes only to columns that
    // hold a value of their own.
    return field && field->FieldKind() != fkLookup ? field : nullptr;
}

void ClearText(QString &text)
{
    text.fill(QLatin1Char(' '));
    text.clear();
}

} // namespace

TPaymentCardForm::TPaymentCardForm(TDataSet &payments, fb::Transaction &cards, const QDate &workingDate,
                                   QWidget *parent)
    : T_ModalForm(parent)
    , TimerKeyboard(new QTimer(this))
    , m_payments(payments)
    , m_cards(cards)
    , m_workingDate(workingDate)
    , m_card(new TdxMemData(this))
    , m_cardSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("TPaymentCardForm"));
    setWindowTitle(tr("Πιστωτική Κάρτα"));

    m_card->AddField(CCID, ftInteger);
    m_card->AddField(CCODE, ftString, 19).SetRequired(true);
    m_card->AddField(CNAME, ftString, 19).SetRequired(true);
    m_card->AddField(CDATESTR, ftString, 19);
    m_card->AddField(CDATE, ftDate);
    m_card->AddField(CDESC, ftString, 29);
    m_card->AddField(CINSTALMENT, ftInteger);
    m_card->AddField(CMAXINSTALMENT, ftInteger);
    m_cardSource->SetDataSet(m_card);

    auto *fields = new QFormLayout;
    EdtCardNo = BoundEdit(PanClient, m_cardSource, CCODE, "EdtCardNo");
    EdtCardName = BoundEdit(PanClient, m_cardSource, CNAME, "EdtCardName");
    cCardExpireDate = BoundEdit(PanClient, m_cardSource, CDATESTR, "cCardExpireDate");
    fields->addRow(tr("Αριθμός Κάρτας"), EdtCardNo);
    fields->addRow(tr("Κάτοχος"), EdtCardName);
    fields->addRow(tr("Λήξη"), cCardExpireDate);

    PanInstalment = new QWidget(PanClient);
    PanInstalment->setObjectName(QStringLiteral("PanInstalment"));
    auto *instalments = new QFormLayout(PanInstalment);
    instalments->setContentsMargins(0, 0, 0, 0);
    EdtCardDesc = BoundEdit(PanInstalment, m_cardSource, CDESC, "EdtCardDesc");
    EdtInstalment = BoundEdit(PanInstalment, m_cardSource, CINSTALMENT, "EdtInstalment");
    EdtMaxInstalment = BoundEdit(PanInstalment, m_cardSource, CMAXINSTALMENT, "EdtMaxInstalment");
    EdtCardDesc->SetReadOnly(true);
    EdtMaxInstalment->SetReadOnly(true);
    instalments->addRow(tr("Κάρτα"), EdtCardDesc);
    instalments->addRow(tr("Δόσεις"), EdtInstalment);
    instalments->addRow(tr("Μέγιστο"), EdtMaxInstalment);

    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(fields);
    layout->addWidget(PanInstalment);
    layout->addStretch(1);

    TimerKeyboard->setObjectName(QStringLiteral("TimerKeyboard"));
    TimerKeyboard->setSingleShot(true);
    TimerKeyboard->setInterval(KeyboardPause);
    connect(TimerKeyboard, &QTimer::timeout, this, &TPaymentCardForm::TimerKeyboardTimer);

    m_card->FieldByName(CCODE).OnValidate = [this](TField &) { cCardFDSCCODEValidate(); };
    m_card->FieldByName(CDATESTR).OnValidate = [this](TField &) { cCardFDSCDATEValidate(); };
    // The full date is written back through a queued call, because this handler runs while the
    // same field is still being set. Only a typed date accepted by the validator leaves
    // m_expiryText filled, and m_leavingExpiry keeps the second write from queuing a third.
    m_card->FieldByName(CDATESTR).OnChange = [this](TField &) {
        if (!m_leavingExpiry && !m_expiryText.isEmpty())
            QMetaObject::invokeMethod(this, [this] { cCardExpireDateExit(); }, Qt::QueuedConnection);
    };
    m_card->FieldByName(CINSTALMENT).OnValidate = [this](TField &) { cCardFDSCINSTALMENTValidate(); };
    // The edits need a row to work on, so one is appended at once. The handlers set above stay
    // quiet until FormShow raises m_shown.
    m_card->Open();
    m_card->Append();
}

TPaymentCardForm::~TPaymentCardForm()
{
    TimerKeyboard->stop();
    // A wait cursor pushed during a burst of keys must be popped here if the window goes before
    // the timer fires, or it would outlive the window.
    if (m_cursorPushed)
        MaintCursor().PopCursor();
    ClearCapture();
}

void TPaymentCardForm::FormCreate()
{
    T_ModalForm::FormCreate();
    resize(width(), 160);
    PanInstalment->hide();
}

void TPaymentCardForm::FormShow()
{
    T_ModalForm::FormShow();
    // A column that the payment rows lack reads as null, so the form also works on rows without
    // the joined card columns.
    const auto value = [this](const char *name) {
        const TField *field = m_payments.FindField(QLatin1String(name));
        return field ? field->Value() : QVariant();
    };
    // Values loaded from the row are not validated, so a stored card that is no longer accepted
    // can still be shown; done checks it again on OK.
    m_filling = true;
    m_card->FieldByName(CCID).SetValue(value("CC_ID"));
    m_card->FieldByName(CCODE).SetValue(value("PT_CARDNO").toString().left(19));
    m_card->FieldByName(CNAME).SetValue(value("PT_CARDNAME").toString().left(19));
    m_card->FieldByName(CDESC).SetValue(value("CC_DESC").toString().left(29));
    m_card->FieldByName(CMAXINSTALMENT).SetValue(value("CC_INSTALMENT"));
    m_card->FieldByName(CINSTALMENT).SetValue(value("PT_INSTALMENT"));
    const QDate expiry = value("PT_EXPDATE").toDate();
    m_card->FieldByName(CDATE).SetValue(expiry.isValid() ? QVariant(expiry) : QVariant());
    m_card->FieldByName(CDATESTR).SetValue(expiry.isValid() ? DateToStr(expiry) : QString());
    m_filling = false;
    // The instalment panel opens for a row that already names a card kind or already has
    // instalments.
    ShowInstalments(m_card->FieldByName(CCID).AsInteger() > 0 || m_card->FieldByName(CINSTALMENT).AsInteger() > 0);
    m_shown = true;
    EdtCardNo->setFocus();
}

void TPaymentCardForm::ShowInstalments(bool visible)
{
    PanInstalment->setVisible(visible);
    if (visible)
        resize(width(), HeightWithInstalments);
}

// Returning true keeps the key from its control for now; false lets it through. A key re-sent by
// HandOnKeys is counted in m_resent and passes once, since gathering it again would send it round
// without end.
bool TPaymentCardForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (m_resent > 0) {
        // One of the keys handed on after a pause: it reaches its control unchanged.
        --m_resent;
        KeyResent = false;
        return false;
    }
    const int key = event->key();
    // The first Tab in the dialog's life is swallowed without being gathered, so it neither moves
    // the focus nor starts the timer.
    if (key == Qt::Key_Tab && !m_firstTabSeen) {
        m_firstTabSeen = true;
        return true;
    }
    // A modifier alone is dropped; its effect comes with the modifiers stored for the key that
    // follows.
    if (IsModifierKey(key))
        return true;

    m_keys.append(TKey{key, event->modifiers(), event->text()});
    const QString text = event->text();
    if (IsKeypadDigit(event) && text.isEmpty()) {
        m_altCode.append(QChar(u'0' + (key - Qt::Key_0)));
    } else if (event->modifiers() & Qt::AltModifier) {
        m_altCode.append(text);
    } else {
        // The first key without Alt closes a run of Alt codes: "5152" becomes the characters 51
        // and 52, "34", placed ahead of this key's own text.
        if (!m_altCode.isEmpty()) {
            // Alt codes: each pair of digits the character of that decimal code.
            for (qsizetype i = 0; i + 1 < m_altCode.size(); i += 2)
                m_swipe.append(QChar(static_cast<char16_t>(m_altCode.mid(i, 2).toInt())));
            m_altCode.clear();
        }
        m_swipe.append(text);
    }

    // The timer is still active only from the second key of a burst, so a single keystroke never
    // shows the wait cursor.
    if (TimerKeyboard->isActive() && !m_cursorPushed) {
        MaintCursor().PushCursor(Qt::WaitCursor);
        m_cursorPushed = true;
    }
    // Starting a running timer begins its interval afresh, so the keys are read only after 55 ms
    // without a new one.
    TimerKeyboard->start();
    return true;
}

// Ends a burst in one of three ways. Track data with an expiry date fills the form, tracks without
// one are refused as a card, and text that holds no track was ordinary typing and goes to the
// controls. m_keys is cleared in the first two cases, so swiped characters never reach an edit.
void TPaymentCardForm::TimerKeyboardTimer()
{
    TimerKeyboard->stop();
    if (m_cursorPushed) {
        MaintCursor().PopCursor();
        m_cursorPushed = false;
    }
    TMSR msr;
    msr.SetTrackData(m_swipe);
    ClearText(m_altCode);

    if (msr.HasExpiryDate()) {
        ClearCapture();
        FillFromSwipe(msr);
    } else if (!msr.Track1().isEmpty() || !msr.Track2().isEmpty()) {
        ClearCapture();
        ShowMessageKind(tr("Μη επιτρεπτή κάρτα"), QString(), MessageIcon::Warning);
    } else {
        ClearText(m_swipe);
        HandOnKeys();
    }
    msr.SetTrackData(QString());
}

void TPaymentCardForm::FillFromSwipe(const TMSR &msr)
{
    EdtCardNo->setFocus();
    const QDate expiry = msr.GetExpiryDate();
    // The validators are silenced while the four values go in, since CDATE is written after
    // CDATESTR and the number is checked below. The flag is lowered on an exception too, or later
    // typing would go unchecked.
    m_filling = true;
    try {
        m_card->FieldByName(CCODE).SetValue(msr.GetCardNumber().left(19));
        m_card->FieldByName(CNAME).SetValue(msr.GetCardHolder().left(19));
        m_card->FieldByName(CDATESTR).SetValue(expiry.isValid() ? DateToStr(expiry) : QString());
        m_card->FieldByName(CDATE).SetValue(expiry.isValid() ? QVariant(expiry) : QVariant());
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
    m_card->FieldByName(CINSTALMENT).SetValue(0);
    // The number comes first because CheckNumber also fills CMAXINSTALMENT, read on the next line;
    // a refused number skips the expiry check, so one warning is shown, not two.
    const bool passes = CheckNumber(m_card->FieldByName(CCODE).AsString()) && CheckExpiry();
    const bool instalments = passes && m_card->FieldByName(CMAXINSTALMENT).AsInteger() > 0;
    PanInstalment->setVisible(instalments);
    if (instalments) {
        resize(width(), HeightWithInstalments);
        EdtInstalment->setFocus();
    } else {
        BtnOk->setFocus();
    }
}

void TPaymentCardForm::HandOnKeys()
{
    // Each key goes to the control that has the focus when its turn comes, so a
    // Tab among them moves the later keys on as it would have.
    const QList<TKey> keys = m_keys;
    m_keys.clear();
    for (const TKey &key : keys) {
        // Queued calls run in the order they were made, after this method returns, which keeps the
        // typed order.
        QMetaObject::invokeMethod(
            this,
            [this, key] {
                // These keys are carried out here instead of being re-sent: a focused button is
                // clicked, and from an edit the focus moves on.
                if (key.Key == Qt::Key_Tab || key.Key == Qt::Key_Return || key.Key == Qt::Key_Enter) {
                    PressOrMoveOn();
                    return;
                }
                QWidget *target = QApplication::focusWidget();
                if (!target || target->window() != this)
                    return;
                // Counted before the key is sent, so that CMChildKey already expects it.
                ++m_resent;
                ResendKey(target, key.Key, key.Modifiers, key.Text);
            },
            Qt::QueuedConnection);
    }
}

void TPaymentCardForm::PressOrMoveOn()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(focused)) {
        button->click();
        return;
    }
    if (auto *edit = qobject_cast<TDBEdit *>(focused)) {
        // The typed text is written as leaving the edit would.
        try {
            m_card->UpdateRecord();
        } catch (const std::exception &) {
            // A refused value keeps the focus in its edit with the text selected, ready to be
            // typed over.
            edit->selectAll();
            return;
        }
    }
    FocusNextControl(focused);
}

// Looks the number up in the card kinds read anew on each call, and overwrites the kind,
// description and instalment limit even when the number is refused, so nothing of an earlier card
// remains.
bool TPaymentCardForm::CheckNumber(const QString &number)
{
    const TCardCheck check = CheckCardNumber(ReadCreditCards(m_cards), number);
    m_card->FieldByName(CCID).SetValue(check.CcId ? QVariant(*check.CcId) : QVariant());
    m_card->FieldByName(CDESC).SetValue(check.Desc.left(29));
    m_card->FieldByName(CMAXINSTALMENT).SetValue(check.MaxInstalments);
    const bool instalments = check.Accepted && check.MaxInstalments > 0;
    PanInstalment->setVisible(instalments);
    if (instalments)
        resize(width(), HeightWithInstalments);
    if (!check.Accepted)
        ShowMessageKind(tr("Μή αποδεκτή πιστωτική κάρτα"), QString(), MessageIcon::Warning);
    return check.Accepted;
}

bool TPaymentCardForm::CheckExpiry()
{
    // Judged by CDATE, the date behind the box, not by the text shown in CDATESTR.
    if (!IsCardExpired(m_card->FieldByName(CDATE).AsDate(), m_workingDate))
        return true;
    ShowMessageKind(tr("Η πιστωτική κάρτα έχει λήξει"), QString(), MessageIcon::Warning);
    return false;
}

void TPaymentCardForm::cCardFDSCCODEValidate()
{
    if (!m_shown || m_filling)
        return;
    // Instalments chosen for the former card are dropped before the new card brings its own limit.
    m_card->FieldByName(CINSTALMENT).SetValue(0);
    if (!CheckNumber(m_card->FieldByName(CCODE).AsString()))
        Abort();
}

void TPaymentCardForm::cCardFDSCDATEValidate()
{
    if (!m_shown || m_filling || m_leavingExpiry)
        return;
    const TTypedExpiry typed = ParseTypedExpiry(m_card->FieldByName(CDATESTR).AsString());
    if (typed.Result == TTypedExpiry::Empty)
        return;
    if (typed.Result == TTypedExpiry::Invalid) {
        ShowMessageKind(tr("Μή αποδεκτή ημερομηνία"), QString(), MessageIcon::Warning);
        Abort();
    }
    m_card->FieldByName(CDATE).SetValue(typed.Value);
    // The text the box will show is kept for cCardExpireDateExit, which replaces the short form
    // the user typed once this write is over.
    m_expiryText = DateToStr(typed.Value);
    if (!CheckExpiry())
        Abort();
}

void TPaymentCardForm::cCardExpireDateExit()
{
    if (m_expiryText.isEmpty())
        return;
    m_leavingExpiry = true;
    try {
        m_card->FieldByName(CDATESTR).SetValue(m_expiryText);
    } catch (const std::exception &) {
        // The shown text stays as typed.
    }
    m_leavingExpiry = false;
    m_expiryText.clear();
}

void TPaymentCardForm::cCardFDSCINSTALMENTValidate()
{
    if (!m_shown || m_filling)
        return;
    // With a limit of 12, 12 instalments pass and 13 are refused; a null limit reads as 0 and
    // allows none.
    if (m_card->FieldByName(CINSTALMENT).AsInteger() > m_card->FieldByName(CMAXINSTALMENT).AsInteger())
        ShowErrorAbort(tr("Μή επιτρεπτός αριθμός δόσεων"));
}

void TPaymentCardForm::done(int result)
{
    // Returning without the base call keeps the window open. UpdateRecord first takes text still
    // being typed, and both checks run again because values loaded by FormShow have not been
    // validated.
    if (result == mrOk) {
        try {
            m_card->UpdateRecord();
        } catch (const std::exception &) {
            return;
        }
        if (!CheckNumber(m_card->FieldByName(CCODE).AsString()) || !CheckExpiry())
            return;
        WriteBack();
    }
    TimerKeyboard->stop();
    ClearCapture();
    T_ModalForm::done(result);
}

void TPaymentCardForm::WriteBack()
{
    // The row is put into edit if it is not there yet, but not posted; that is left to the owner
    // of the payment rows.
    if (m_payments.State() != dsEdit && m_payments.State() != dsInsert)
        m_payments.Edit();
    const std::pair<const char *, const QString *> columns[] = {
        {"CC_ID", &CCID},         {"PT_CARDNO", &CCODE},    {"PT_CARDNAME", &CNAME},
        {"PT_INSTALMENT", &CINSTALMENT}, {"PT_EXPDATE", &CDATE}, {"CC_DESC", &CDESC},
        {"CC_INSTALMENT", &CMAXINSTALMENT},
    };
    for (const auto &[column, buffer] : columns) {
        if (TField *field = WritableField(m_payments, QLatin1String(column)))
            field->SetValue(m_card->FieldByName(*buffer).Value());
    }
}

void TPaymentCardForm::ClearCapture()
{
    ClearText(m_swipe);
    ClearText(m_altCode);
    for (TKey &key : m_keys)
        ClearText(key.Text);
    m_keys.clear();
}
