#pragma once

#include <core/forms/ModlFrm.h>

#include <QString>

class QLabel;
class QProgressBar;
class TFormRegistry;

namespace fb {
class Transaction;
}

// The re-update dialogs: OK rebuilds the movement rows of the working fiscal
// year's totals from the documents, by the rule the on-line posting follows, in a
// transaction of their own; a failure is rolled back and shown, and the dialog
// stays open. They say when on-line posting of their totals is switched off, since
// then they are the only way the totals follow the documents.
class TReUpdateForm : public T_ModalForm
{
    Q_OBJECT
public:
    // False when the rebuild failed: nothing of it is kept, LastError says why and,
    // unless ShowErrors is off (the scheduler's unattended run), a box has shown it.
    bool Rebuild();
    // OK: the rebuild, then "Η επανενημέρωση ολοκληρώθηκε." and the dialog closes;
    // after a failure it stays open.
    void BtnOkClick();

    bool ShowErrors = true;
    QString LastError;

    QLabel *LblInfo;
    QLabel *LblPostingOff;
    QProgressBar *Gauge;

protected:
    // postingNote: what the dialog says while posting of its totals is off (empty: on).
    TReUpdateForm(QWidget *parent, const QString &caption, const QString &postingNote);
    virtual void RunRebuild(fb::Transaction &transaction, int fyId) = 0;
};

// "Re-Update Αποθήκης": the stock totals (ITEMPTOTAL).
class TReUpdateItemForm final : public TReUpdateForm
{
    Q_OBJECT
public:
    explicit TReUpdateItemForm(QWidget *parent = nullptr);

protected:
    void RunRebuild(fb::Transaction &transaction, int fyId) override;
};

// "Re-Update Πελατών / Προμηθευτών": the party totals (ACCOUNTTOTAL).
class TReUpdateAccountForm final : public TReUpdateForm
{
    Q_OBJECT
public:
    explicit TReUpdateAccountForm(QWidget *parent = nullptr);

protected:
    void RunRebuild(fb::Transaction &transaction, int fyId) override;
};

// Tells the user that a re-update they started has finished ("Η επανενημέρωση ολοκληρώθηκε.").
void ShowReUpdateDone();

void RegisterReUpdateForms(TFormRegistry &registry);
