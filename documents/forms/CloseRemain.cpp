/*
 * Dialog for carrying the balances of the current fiscal year into the next one, with a shared
 * base form and two concrete forms, for stock items and for customers and suppliers. The base
 * constructor finds both years and shows them. An OK click checks the years, asks for confirmation
 * and hands a TYearClosing to the virtual RunClosing, which each concrete form answers with its
 * own kind of closing. The result decides the message and whether the dialog closes. All database
 * work goes through the one transaction of DataMod.
 */
#include "CloseRemain.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Starts the shared transaction on demand, so a call after a commit or rollback gets an active one
// again. It dereferences DataMod, so DataMod must exist before the call.
fb::Transaction &work()
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    return transaction;
}

// Leaves both edits untouched when there is no data module, the id is 0 or the year has no row.
void showYear(int yearId, QLineEdit *code, QLineEdit *name)
{
    if (!DataMod || yearId == 0)
        return;
    fb::Query query(&work(), QStringLiteral("SELECT FY_CODE, FY_NAME FROM FISCALYEAR WHERE FY_ID = :FY_ID"));
    query.setParam(QStringLiteral("FY_ID"), yearId);
    query.execute();
    if (!query.next())
        return;
    code->setText(query.asString(0).trimmed());
    name->setText(query.asString(1));
}

QLineEdit *readOnlyEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TCloseRemainForm::TCloseRemainForm(QWidget *parent) : T_ModalForm(parent)
{
    auto *warning = new QLabel(tr("ΠΡΟΣΟΧΗ: "), PanClient);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    auto *explanation = new QLabel(
        tr("Η διαδικασία αυτή αντικαθιστά την απογραφή της επόμενης χρήσης με τα υπόλοιπα ειδών της τρέχουσας."),
        PanClient);
    explanation->setWordWrap(true);
    EdCurrentCode = readOnlyEdit(PanClient);
    EdCurrentName = readOnlyEdit(PanClient);
    EdNextCode = readOnlyEdit(PanClient);
    EdNextName = readOnlyEdit(PanClient);
    Progress = new QProgressBar(PanClient);
    Progress->setRange(0, 4);
    Progress->setValue(0);
    Progress->hide();
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(warning, explanation);
    // The edits are created on PanClient; adding them to the row's layout makes the row widget
    // their parent.
    const auto yearRow = [this, layout](const QString &caption, QLineEdit *code, QLineEdit *name) {
        auto *row = new QWidget(PanClient);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        code->setMaximumWidth(80);
        rowLayout->addWidget(code);
        rowLayout->addWidget(name, 1);
        layout->addRow(caption, row);
    };
    yearRow(tr("Τρέχουσα Χρήση"), EdCurrentCode, EdCurrentName);
    yearRow(tr("Επόμενη Χρήση"), EdNextCode, EdNextName);
    layout->addRow(Progress);

    if (DataMod) {
        m_currentYearId = MainState().FiscalYearId;
        // The year id from the main state counts only if FISCALYEAR still has it. With id 7 and no
        // such row, the id becomes 0, the search for the next year is skipped, the edits stay
        // blank and OK ends in the missing year warning.
        if (!fb::SelectValue(work(), QStringLiteral("SELECT FY_ID FROM FISCALYEAR WHERE FY_ID = :FY_ID"),
                             {{QStringLiteral("FY_ID"), m_currentYearId}})
                 .isValid())
            m_currentYearId = 0;
        if (m_currentYearId != 0)
            m_nextYearId = NextFiscalYearOf(work(), m_currentYearId);
        showYear(m_currentYearId, EdCurrentCode, EdCurrentName);
        showYear(m_nextYearId, EdNextCode, EdNextName);
    }

    // Drops the connections made so far from BtnOk to this form. One left in place would run
    // beside BtnOkClick and could close the dialog before the closing has run.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TCloseRemainForm::BtnOkClick);
}

TCloseRemainForm::~TCloseRemainForm() = default;

void TCloseRemainForm::BtnOkClick()
{
    const QString noYear = tr("Δεν έχει ορισθεί περίοδος χρήσης");
    if (m_currentYearId == 0 || m_nextYearId == 0) {
        ShowMessageKind(noYear, QString(), MessageIcon::Warning);
        done(mrCancel);
        return;
    }
    // Any answer but mrYes cancels the whole dialog, before anything is written.
    if (AskQuestion(tr("ΠΡΟΣΟΧΗ. Η απογραφή θα αντικατασταθεί. Επιβεβαίωση"), QString(), mrNone) != mrYes) {
        done(mrCancel);
        return;
    }
    TYearClosing closing(work(), m_currentYearId, m_nextYearId);
    // The step number goes straight to the bar, whose range is 0 to 4; QProgressBar ignores a
    // value outside it.
    closing.StepDone = [this](int step) { Progress->setValue(step); };
    Progress->setValue(0);
    Progress->show();
    TClosingResult result = TClosingResult::Closed;
    try {
        result = RunClosing(closing);
    } catch (const fb::DatabaseError &error) {
        // Rolled back: both years are as they were.
        Progress->hide();
        // The dialog stays open after a database error, so OK can be pressed again; work() then
        // supplies an active transaction.
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
        return;
    }
    switch (result) {
    case TClosingResult::Closed:
        ShowMessageKind(tr("Η μεταφορά υπολοίπων ολοκληρώθηκε."), QString(), MessageIcon::Information);
        done(mrOk);
        return;
    // Only this result keeps the dialog open; the others end it, with mrOk after a completed
    // closing and mrCancel when a year or period is missing.
    case TClosingResult::NoCostMode:
        Progress->hide();
        ShowMessageKind(tr("Η μέθοδος κόστους των παραμέτρων αποθήκης δεν είναι έγκυρη"), QString(),
                        MessageIcon::Warning);
        return;
    case TClosingResult::NoYear:
    case TClosingResult::NoPeriod:
        ShowMessageKind(noYear, QString(), MessageIcon::Warning);
        done(mrCancel);
        return;
    }
}

TCloseStockRemain::TCloseStockRemain(QWidget *parent) : TCloseRemainForm(parent)
{
    setObjectName(QStringLiteral("CloseStockRemain"));
    setWindowTitle(tr("Κλείσιμο Χρήσης / Μεταφορά Υπολοίπων Ειδών Αποθήκης"));
}

TClosingResult TCloseStockRemain::RunClosing(TYearClosing &closing)
{
    // The cost mode is read at the click, not when the dialog opens.
    return closing.CloseStock(AppSettings().CostMode);
}

TCloseCustomerRemain::TCloseCustomerRemain(QWidget *parent) : TCloseRemainForm(parent)
{
    setObjectName(QStringLiteral("CloseCustomerRemain"));
    setWindowTitle(tr("Κλείσιμο Χρήσης / Μεταφορά Υπολοίπων Πελατών / Προμηθευτών"));
}

TClosingResult TCloseCustomerRemain::RunClosing(TYearClosing &closing)
{
    return closing.CloseAccounts();
}

void RegisterCloseRemainForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCloseStockRemain"), [] { return new TCloseStockRemain; });
    registry.Register(QStringLiteral("TCloseCustomerRemain"), [] { return new TCloseCustomerRemain; });
}
