/*
 * Lists and edits the opening balances of one account type for the fiscal year current when the
 * window is built. The constructor finds the year's opening period, lays out the columns and takes
 * over the writing of rows, so inserts, edits and deletes reach ACCOUNTTOTAL through
 * OnUpdateRecord. A typed code passes through codeChanged, which fills in the account and its
 * present opening before the row is posted. An import skips the grid: it adds its lines directly,
 * commits, and reads the list again. Both routes share IBTransaction1 and m_openingPeriod, and the
 * four small classes at the end differ in name, caption and account type.
 */
#include "AccountInventory.h"

#include <documents/model/OpeningBalances.h>
#include <documents/model/TotalRows.h>
#include <documents/model/YearClosing.h>

#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QAction>

namespace {

// The rows come from all periods of the year, not from the opening period alone, so each one
// carries its own FP_ID for later writes. PRE_V1 and PRE_V2 read the same two columns as ATL_V1
// and ATL_V2: while a listed row is edited, they go on showing the figures it had when it was
// read.
QString listSql(int fyId, int accType)
{
    // Both numbers are the program's own; nothing typed goes into the text.
    return QStringLiteral("SELECT T.ACC_ID, T.ATL_TYPE, T.FP_ID, T.ATL_V1, T.ATL_V2, A.ACC_CODE, A.ACC_NAME, "
                          "T.ATL_V1 AS PRE_V1, T.ATL_V2 AS PRE_V2 FROM ACCOUNTTOTAL T "
                          "JOIN ACCOUNT A ON A.ACC_ID = T.ACC_ID JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID "
                          "WHERE T.ATL_TYPE = 0 AND FP.FY_ID = %1 AND A.ACC_TYPE = %2 ORDER BY /*ORD1*/ A.ACC_CODE")
        .arg(fyId)
        .arg(accType);
}

// A read-only column written by the window itself.
void setShown(TDataSet &row, const char *name, const QVariant &value)
{
    row.FieldByName(QLatin1String(name)).SetComputedValue(value);
}

// A blank amount counts as zero, so leaving the credit empty beside a debit of 100 hands on 100
// and 0 and never a NULL.
double amountOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

} // namespace

TAccountInventoryForm::TAccountInventoryForm(const QString &objectName, const QString &caption, int accType)
    : TSideTableForm(objectName, caption, listSql(MainState().FiscalYearId, accType), QStringLiteral("ACCOUNTTOTAL"),
                     QStringLiteral("ACC_ID"), {QStringLiteral("ATL_V1"), QStringLiteral("ATL_V2")}, QString())
    , m_accType(accType)
{
    // OpeningPeriodOf queries through this transaction, so it has to be active before the call.
    fb::Transaction &transaction = IBTransaction1();
    if (!transaction.isActive())
        transaction.start();
    m_openingPeriod = OpeningPeriodOf(transaction, MainState().FiscalYearId);

    TField &code = Column(QStringLiteral("ACC_CODE"), ftString, 15, tr("Κωδικός"), true);
    Column(QStringLiteral("ACC_NAME"), ftString, 39, tr("Περιγραφή")).SetReadOnly(true);
    // The PRE_ columns start with 'P' and become read-only; the ATL_ columns stay open for typing.
    // A column added to this list follows the same first-letter test.
    for (const auto &[name, title] : {std::pair{"PRE_V1", "Χρέωση Απ."}, std::pair{"PRE_V2", "Πίστωση Απ."},
                                      std::pair{"ATL_V1", "Χρέωση"}, std::pair{"ATL_V2", "Πίστωση"}}) {
        TField &amount = Column(QLatin1String(name), ftFloat, 0, tr(title));
        amount.SetDisplayFormat(QStringLiteral("0.000"));
        amount.SetReadOnly(name[0] == 'P');
    }
    // codeChanged empties this column when the code names no account, and the required mark is
    // what stands against posting such a row.
    Hidden(QStringLiteral("ACC_ID"), ftInteger).SetRequired(true);
    Hidden(QStringLiteral("ATL_TYPE"), ftInteger);
    Hidden(QStringLiteral("FP_ID"), ftInteger);
    Finish();
    code.OnChange = [this](TField &) { codeChanged(); };
    // A new row starts from zeros, and its ATL_TYPE of 0 matches the condition of the list's
    // query. ACC_ID and FP_ID stay open until a code is typed.
    OnNewRow([](TDataSet &row) {
        for (const char *name : {"PRE_V1", "PRE_V2", "ATL_V1", "ATL_V2"})
            setShown(row, name, 0.0);
        row.FieldByName(QStringLiteral("ATL_TYPE")).SetAsInteger(0);
    });
    // Every change is written here: a new row adds to the account's opening row (one
    // statement per key), an edit replaces the row's figures, a delete removes it.
    DataTable->OnUpdateRecord = [this](const TFIBUpdate &update) {
        fb::Transaction &transaction = IBTransaction1();
        switch (update.Kind()) {
        case ukInsert: {
            // The amounts are added to what is there: with an opening debit of 100, a new row of
            // 50 leads to 150. The same 50 typed into the listed row would go through ukModify and
            // leave 50.
            TTotalRows rows(transaction);
            AddAccountOpening(rows, m_openingPeriod, update.Value(QStringLiteral("ACC_ID")).toInt(),
                              amountOf(update.Value(QStringLiteral("ATL_V1"))),
                              amountOf(update.Value(QStringLiteral("ATL_V2"))));
            break;
        }
        // The key is taken from the old values, as the row was read. FP_ID comes from the row and
        // not from m_openingPeriod, because a listed row may belong to another period of the year.
        case ukModify: {
            fb::Query query(&transaction,
                            QStringLiteral("UPDATE ACCOUNTTOTAL SET ATL_V1 = :ATL_V1, ATL_V2 = :ATL_V2 "
                                           "WHERE ACC_ID = :ACC_ID AND ATL_TYPE = 0 AND FP_ID = :FP_ID"));
            query.setParam(QStringLiteral("ATL_V1"), amountOf(update.Value(QStringLiteral("ATL_V1"))));
            query.setParam(QStringLiteral("ATL_V2"), amountOf(update.Value(QStringLiteral("ATL_V2"))));
            query.setParam(QStringLiteral("ACC_ID"), update.OldValue(QStringLiteral("ACC_ID")));
            query.setParam(QStringLiteral("FP_ID"), update.OldValue(QStringLiteral("FP_ID")));
            query.execute();
            break;
        }
        case ukDelete: {
            fb::Query query(&transaction, QStringLiteral("DELETE FROM ACCOUNTTOTAL WHERE ACC_ID = :ACC_ID "
                                                         "AND ATL_TYPE = 0 AND FP_ID = :FP_ID"));
            query.setParam(QStringLiteral("ACC_ID"), update.OldValue(QStringLiteral("ACC_ID")));
            query.setParam(QStringLiteral("FP_ID"), update.OldValue(QStringLiteral("FP_ID")));
            query.execute();
            break;
        }
        }
        // Reports the change as already written by the statements above.
        return TUpdateAction::Applied;
    };

    ActImport = new QAction(tr("Εισαγωγή από αρχείο"), this);
    ActImport->setObjectName(QStringLiteral("ActImport"));
    // With this policy Qt builds the grid's context menu from the actions added to the grid, so
    // the import appears on a right click.
    MasterGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    MasterGrid->addAction(ActImport);
    connect(ActImport, &QAction::triggered, this, &TAccountInventoryForm::ImportFromFile);
}

TAccountInventoryForm::~TAccountInventoryForm() = default;

// Turns the typed code into the hidden keys ACC_ID and FP_ID, which the insert needs, and shows
// the name and present opening beside it.
void TAccountInventoryForm::codeChanged()
{
    // On a listed row the keys must stay as read, since the update and delete find their row by
    // them.
    if (DataTable->State() != dsInsert)
        return;
    TOpeningAccount account;
    const bool found = FindOpeningAccount(IBTransaction1(), m_accType,
                                          DataTable->FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed(),
                                          m_openingPeriod, account);
    // An unknown code clears ACC_ID, so the id of a code typed earlier in the same row can't
    // remain and receive the amounts.
    DataTable->FieldByName(QStringLiteral("ACC_ID")).SetValue(found ? QVariant(account.AccId) : QVariant());
    setShown(*DataTable, "ACC_NAME", account.Name);
    setShown(*DataTable, "PRE_V1", account.Debit);
    setShown(*DataTable, "PRE_V2", account.Credit);
    DataTable->FieldByName(QStringLiteral("FP_ID")).SetAsInteger(m_openingPeriod);
}

void TAccountInventoryForm::ImportFromFile()
{
    const QString fileName = ImportFileChooser()(this);
    // An empty name means that no file was chosen; nothing has been touched yet.
    if (fileName.isEmpty())
        return;
    QStringList lines;
    if (!ReadImportLines(fileName, lines)) {
        ShowMessageKind(tr("Το αρχείο δεν διαβάζεται: %1").arg(fileName), QString(), MessageIcon::Warning);
        return;
    }
    ImportLines(lines);
}

// Takes lines from any source, apart from the choice of a file. Lines and Accounts of the result
// run in parallel: entry i of one belongs to entry i of the other.
void TAccountInventoryForm::ImportLines(const QStringList &lines)
{
    fb::Transaction &transaction = IBTransaction1();
    const TAccountOpeningImport import = ReadAccountOpeningLines(transaction, m_accType, m_openingPeriod, lines);
    // The lines read are entered together, in one unit, and the list shows them.
    try {
        TTotalRows rows(transaction);
        for (qsizetype i = 0; i < import.Lines.size(); ++i)
            AddAccountOpening(rows, m_openingPeriod, import.Accounts.at(i).AccId, import.Lines.at(i).Debit,
                              import.Lines.at(i).Credit);
        // Commits whatever is pending in the shared transaction, not just these lines, and keeps
        // it open for the window's further work.
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &error) {
        // A failure at one line undoes the lines before it too, so no part of an import stays
        // behind. The list and m_leftOut then keep their earlier state.
        transaction.rollbackRetaining();
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
        return;
    }
    // The lines were written past the data set, so the query has to run again to show them.
    DataTable->Close();
    DataTable->Open();
    m_leftOut = import.LeftOut;
    // The error list expects rows of cells; each line left out becomes a row with a single cell.
    QList<QStringList> rows;
    for (const QString &line : import.LeftOut)
        rows.append({line});
    OfferImportErrors({tr("Γραμμή")}, rows, windowTitle(), this);
}

// The last number is an ACC_TYPE, which differs from the document types: customers are account
// type 2, while their account documents have type 4.
TCustomerInventoryForm::TCustomerInventoryForm()
    : TAccountInventoryForm(QStringLiteral("CustomerInventoryForm"), tr("Απογραφή Πελάτων (έναρξης χρήσης)"), 2)
{
}

TSupplierInventoryForm::TSupplierInventoryForm()
    : TAccountInventoryForm(QStringLiteral("SupplierInventoryForm"), tr("Απογραφή Προμηθευτών (έναρξη χρήσης)"), 1)
{
}

TExpenseInventoryForm::TExpenseInventoryForm()
    : TAccountInventoryForm(QStringLiteral("ExpenseInventoryForm"), tr("Απογραφή Εξόδων (έναρξη χρήσης)"), 3)
{
}

TIncomeInventoryForm::TIncomeInventoryForm()
    : TAccountInventoryForm(QStringLiteral("IncomeInventoryForm"), tr("Απογραφή Εσόδων (έναρξη χρήσης)"), 4)
{
}

// Stores factories under the class names and builds no window yet. Each window therefore takes the
// fiscal year that is current when its factory runs.
void RegisterAccountInventoryForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCustomerInventoryForm"), [] { return new TCustomerInventoryForm; });
    registry.Register(QStringLiteral("TSupplierInventoryForm"), [] { return new TSupplierInventoryForm; });
    registry.Register(QStringLiteral("TExpenseInventoryForm"), [] { return new TExpenseInventoryForm; });
    registry.Register(QStringLiteral("TIncomeInventoryForm"), [] { return new TIncomeInventoryForm; });
}
