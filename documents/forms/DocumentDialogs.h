#pragma once

#include "DocForm.h"
#include "DocumentFormFaces.h"
#include "RecordForm.h"

#include <core/forms/ModlFrm.h>

#include <array>

class QLabel;
class QLineEdit;
class TDataSet;
class TDBGrid;
class TdxMemData;
class TFIBDataSet;

// The read-only detail of the current line of an entry form: the line's kind,
// date and party, the item and the value steps of the line, and the quantity in
// the other units. Nothing is written. It reads the form through its dialog face.
class TDocumentLineForm final : public T_RecordForm
{
    Q_OBJECT
public:
    explicit TDocumentLineForm(TDocumentDialogFace &owner);
    ~TDocumentLineForm() override;

    // Opens the item's record window on the line's item (double-click on the item grid).
    void ItemGridDblClick();

    QLabel *LblKind;
    QLabel *LblDate;
    QLabel *LblAccount;
    TDBGrid *ItemGrid;
    TDBGrid *ValuesGrid;
    std::array<QLabel *, 3> UnitLabels{};

private:
    TDocumentDialogFace &m_owner;
};

// The cascaded three-step discount of a line: each step takes its percent off
// what the step before left; the total percent is what the three take off the base.
class TDocDiscountForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TDocDiscountForm(QWidget *parent = nullptr);
    ~TDocDiscountForm() override;

    // The base value (price x quantity) and the three steps the dialog starts from.
    void Start(double base, double disc1, double disc2, double disc3);
    // Recomputes the values from the typed steps (as leaving each edit does).
    void Recalculate();
    double Step(int index) const;
    double Value(int index) const;
    double TotalPercent() const { return m_total; }

    std::array<QLineEdit *, 3> DiscEdits{};
    std::array<QLineEdit *, 3> ValueEdits{};
    QLineEdit *TotalEdit;

private:
    double m_base = 0;
    double m_total = 0;
    std::array<double, 3> m_values{};
};

// Runs the cascaded discount on the current line of form: the steps start from the
// stored ones when the base is unchanged or the line has a discount; OK writes
// LINEVAL (which turns into IS_DISCP), the steps and the base. show runs the dialog
// (exec by default) and returns whether it was accepted.
bool RunCascadeDiscount(TDocumentDialogFace &form, const std::function<bool(TDocDiscountForm &)> &show = {});

// The VAT analysis of a document header: one row per VAT class in code order with
// the net and VAT totals of its slot; editable unless the series forbids it.
class TDocVatEditForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TDocVatEditForm(TDataSet &header, QWidget *parent = nullptr);
    ~TDocVatEditForm() override;

    bool Editable = true;
    // Fills the rows from RC_TOTNV1..8 / RC_TOTFV1..8 of the header.
    void LoadSlots();
    // Writes the rows back into the header (OK).
    void SaveSlots();

    TdxMemData *VatMDS;
    TDBGrid *VatGrid;

private:
    TDataSet &m_header;
};

// Runs the VAT analysis for an entry form (its read-only flag from the series).
bool RunVatAnalysis(TDocumentDialogFace &form, const std::function<bool(TDocVatEditForm &)> &show = {});

// The cancelling-document window: the document base form as it stands.
class TDocumentVoidForm final : public TDocForm
{
    Q_OBJECT
public:
    explicit TDocumentVoidForm(QWidget *parent = nullptr);
    ~TDocumentVoidForm() override;
};
