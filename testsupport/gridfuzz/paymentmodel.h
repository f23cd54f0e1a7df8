#pragma once

#include "gridmodel.h"

// The pay modes a payment grid knows: the codes of its side (the first the one proposed for an
// amount without a mode) and codes of no mode of its side, which it refuses.
struct TPayModes
{
    QStringList Codes;
    QStringList Refused;
};

// The payment rows of a receipt or payment window ("Αποδείξεις Είσπραξης", "Αποδείξεις
// Πληρωμής") and of a document's payment analysis, written from their rules: an amount takes
// the side's first mode, which a code typed after it replaces; Enter walks as Tab; Down on the
// last row starts a row; Escape puts the row being typed back; the delete command deletes the
// current row; the payable shown is what the rows add up to at every step. Model columns: 0
// the amount, 1 the mode's code, then the cells the walk passes (passive).
class TPaymentRowsModel : public TGridModel
{
public:
    enum TWindow
    {
        Receipts,   // the lines of a receipt or payment window
        Analysis,   // the payment analysis a document's save opens
    };

    // passive: the fields of the cells the walk passes after the code; seed: the stored rows
    // (amount, code) a stored document opens with, or the proposed row the analysis opens
    // with; confirmEdit: the question the first change of a stored document asks (empty: none).
    TPaymentRowsModel(TWindow window, TPayModes modes, const QStringList &passive, std::vector<QStringList> seed,
        bool stored, QString confirmEdit = {});

    QList<TGridStep::TKind> Vocabulary() const override;
    QString ValueFor(std::mt19937 &random, int serial) const override;
    // The rows' sum, as the payable shows it.
    double Payable() const;
    // The document was saved (or the analysis closed).
    bool Done() const { return m_closed; }

protected:
    void TypeText(const QString &text) override;
    void TabKey() override;
    void EnterKey() override;
    void UpKey() override;
    void DownKey() override;
    void InsertKey() override;
    void DeleteCommand() override;
    void EscapeKey() override;
    void ClickCell(int row, int column) override;
    void OkCommand() override;
    void CloseCommand(bool yes) override;
    QString Refusal(int row, int column, const QString &text) const override;
    bool Walks(int row, int column) const override;

private:
    void AppendRow();
    // The open cell taken; an amount taken into a row without a mode gets the proposed one.
    bool Take();
    // Leaves the current row for row, the cursor in column: an empty new row is dropped.
    void Leave(int row, int column);
    bool Save();
    void Edited();

    TWindow m_window;
    TPayModes m_modes;
    bool m_stored;
    QString m_confirmEdit;
    bool m_confirmed = false;
    bool m_modified = false;
    // The row the window added last and posted with its proposed mode, while the cursor has not
    // left it and no code was typed into it (Escape drops it); -1 when none.
    int m_typedRow = -1;
    // The current row holds a change not yet posted, and what it held before.
    bool m_dirty = false;
    QStringList m_held;
    // The analysis: Escape with nothing to put back sent the focus out of the grid to the
    // footer's first box (the dialog's next control), where Tab is the dialog's Enter, which
    // accepts it as Αποδοχή does (and Enter, the dialog's Tab, moves on along the footer).
    bool m_footer = false;
    // Keys on the footer: Tab accepts the analysis, any other is left open; true
    // when the key was the footer's.
    bool FooterKey(bool accepts);
    // The analysis: what the document has to pay (its seed rows' sum), whose rest a new row proposes.
    double m_due = 0;
    // The analysis: the current row has its amount and no mode, which it never posts without.
    bool WithoutMode(int row) const;
};
