#pragma once

#include "GenForm.h"

#include <QString>

#include <functional>
#include <memory>

namespace fb {
class Transaction;
}

// The key values a user report list gets from the current record of a window.
struct TReportRecord
{
    // Report mode: 1 items, 2 trading accounts, 3 documents, 4 cash desks, 5 cards, 6 branches.
    int Kind = 0;
    // IT_ID, ACC_ID, RC_ID, CA_POS, CD_CODE or BR_SN by the kind.
    QVariant RecordId;
    // RC_POS of a document.
    QVariant Pos;
    // ACC_EMAIL or CD_EMAIL.
    QString Email;
};

// Opens the user report list (TReportListForm) modally on a record; filled by the
// reports subsystem at start-up. Until then the report button says that it is
// not available.
using TReportListOpener = std::function<void(QWidget *parent, const TReportRecord &record)>;
TReportListOpener &ReportListOpener();

// Creates the registered record window className and shows it modally on the
// records that match condition with the rights of its own menu command: the
// right id of the table of openable forms for a window the table names, else
// rightId. The window deletes itself when it closes. False, with nothing shown,
// when no record window of that name is registered.
bool OpenRecordWindowModal(const QString &className, const QString &condition, int rightId);

// The base of the database record forms: the generic record form with the
// operator's rights on the window, read from USERRIGHT at every show for the
// form's right id (Tag) and operator group, a transaction of its own, and a
// report button that opens the user reports on the current record.
class T_GenDbForm : public T_GenForm
{
    Q_OBJECT
public:
    explicit T_GenDbForm(QWidget *parent = nullptr);
    ~T_GenDbForm() override;

    // Shows one record modally with the rights of the menu command rightId.
    void ShowRecordModalAs(const QString &condition, int rightId);
    void ToolReportClick();
    // The key values of the current master record for ReportKind; false when the kind's key is empty.
    bool CurrentReportRecord(TReportRecord &record) const;

    // 0 when the form has no reports, else the report mode (set after construction).
    int ReportKind() const { return m_reportKind; }
    void SetReportKind(int kind) { m_reportKind = kind; }

    // A transaction of the window on DataMod's database.
    fb::Transaction &IBTransaction() const { return *m_transaction; }

    // "Ενεργοποίηση Εγγραφής", disabled by bit 0 of the rights word.
    QAction *RecEnable;
    // "Επιλογή εκτύπωσης", shown when the form has reports.
    QToolButton *ToolReport;

protected:
    // The inherited step, then USERRIGHT for (Tag, operator group) on the five items.
    void ApplyUserRights() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
    int m_reportKind = 0;
};
