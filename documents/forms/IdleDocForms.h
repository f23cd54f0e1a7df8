#pragma once

#include "PurchaseDocForm.h"
#include "SalesDocForm.h"

#include <QColor>
#include <QStringList>

#include <functional>

class QPushButton;
class TFormRegistry;

// "Εκκρεμή Παραστατικά" of the sales: the pending sales documents (state 1) and
// those already converted (state 2, red and struck out, "Τιμολογημένο").
// "Μετασχ/σμός" starts a new sales document filled with the shown pending
// document's header, lines and payments; its save marks the pending document
// converted (state 2) in the same transaction, so a failed mark fails the save.
// "Διαγραφή Παραστατικών Λίστας" deletes every listed document, each as one unit,
// in the window's transaction: the deletions become final when the window saves
// a document or is closed with Yes to "Να καταχωρηθούν οι μεταβολές;" (No undoes
// them, Cancel keeps the window open).
class TIdleSaleDocs final : public TSalesDocForm
{
    Q_OBJECT
public:
    explicit TIdleSaleDocs(QWidget *parent = nullptr);

    // "Μετασχ/σμός": false when nothing was started.
    bool Button1Click();
    // The jobs entry "Διαγραφή Παραστατικών Λίστας", with its question.
    void DeleteViewedClick();
    // Deletes every listed document; the names of those that could not be deleted.
    QStringList DeleteViewed();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *Button1;
    // The pending lines the last conversion could not enter (it stops at the first).
    QStringList Unentered;
    bool m_converting = false;
};

// "Εκκρεμή Παραστατικά" of the purchases: as the sales window, with the button
// "Μετασχηματισμός" on the record page of a state-1 document and no deletion. A
// pending document's lines are read-only, their fixed cells red (converted before)
// or purple; the new document of a conversion takes typing, with blue fixed cells.
class TIdlePurchaseForm final : public TPurchaseDocForm
{
    Q_OBJECT
public:
    explicit TIdlePurchaseForm(QWidget *parent = nullptr);

    bool TransButtonClick();

    // The colour of the line grid's fixed cells (its column and row titles).
    QColor FixedCellColour() const { return m_fixedCellColour; }

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QPushButton *TransButton;
    QColor m_fixedCellColour;
    // The pending lines the last conversion could not enter (it stops at the first).
    QStringList Unentered;

    void UpdateTransButton();
    bool m_converting = false;
};

// Registers TIdleSaleDocs and TIdlePurchaseForm.
void RegisterIdleDocForms(TFormRegistry &registry);
