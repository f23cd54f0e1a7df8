#pragma once

#include "PromotionRules.h"

#include <core/forms/BForm.h>

#include <framework/recordforms/PForm.h>

#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace fb {
class Transaction;
}

// "Loyalty Cards - Παράμετροι": whether loyalty cards are in use, whether their
// codes are EAN-13 codes, their prefix and the period that makes one visit
// (LOYALTYCARDS, LOYALTYCARDS_EAN13, LOYALTYCARDS_PREFIX, LOYALTYCARDS_TIMERANGE).
class TLoyalPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TLoyalPrmForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;

    QCheckBox *ChkActive;
    QCheckBox *ChkEan13;
    QLabel *LblPrefix;
    QLineEdit *EdPrefix;
    QComboBox *CbTimeRange;

private:
    void Changed();
    void UpdateEnabled();
};

// Inserts the cards of a range on the transaction (CD_CODE, CD_DATE now,
// REC_VERSION from CARD_VER), calling progress after each; returns the codes
// whose insert failed, each with its reason. Nothing is committed.
QList<QStringList> CreateLoyaltyCards(fb::Transaction &transaction, const TCardRange &range,
                                      const std::function<void(qint64 done)> &progress = {});

// "Αυτόματη δημιουργία εκπτωτικών καρτών": creates the cards of a range of codes
// in one transaction; the codes that could not be stored go to an error list.
class TLoyAutoForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TLoyAutoForm(QWidget *parent = nullptr);
    ~TLoyAutoForm() override;

    // OK: reads the codes, asks, creates and commits; after a run it closes the window.
    void OkClick();
    // "Σφάλματα": the error list through the print-destination dialog.
    void ErrorsClick();
    bool Finished() const { return m_finished; }
    const QList<QStringList> &Errors() const { return m_errors; }

    QLineEdit *EdFrom;
    QLineEdit *EdTo;
    QPushButton *BtnRun;
    QPushButton *BtnClose;
    QPushButton *BtnErrors;
    QProgressBar *Progress;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool m_ean = false;
    bool m_finished = false;
    bool m_warned = false;
    QList<QStringList> m_errors;
};
