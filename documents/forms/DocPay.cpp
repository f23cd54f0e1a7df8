/*
 * Lets the user split the payment of a document over the rows of a grid; the datasets belong to
 * the owner object, which also supplies the totals and the transaction. The cursor is led through
 * each row in stages: the amount, then the pay mode, then the rest. A change of PM_ID is noted by
 * PaymentDataChange and handled later by PaymentModeChosen, which refuses an overpayment, runs the
 * card dialog or posts the row. m_modePending, m_modeRowKey and m_valueBefore carry the state
 * between those steps. Both ways of closing take the open cell first and then settle the row
 * through GridPaymentsExit.
 */
#include "DocPay.h"

#include "DocCPay.h"

#include <documents/model/DocumentCalculator.h>

#include <core/data/EAbort.h>
#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/forms/FormOptions.h>
#include <core/numbers/Rounding.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <core/ui/StyledCellDelegate.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString PM_ID = QStringLiteral("PM_ID");
const QString PT_VALUE = QStringLiteral("PT_VALUE");
const QString PT_CURRVALUE = QStringLiteral("PT_CURRVALUE");

// Paints a payment row as the dialog shows it (refunds red, the amount bold, the
// kind italic) and leaves editing to the grid's own delegate.
TStyledCellDelegate *NewPaymentCellDelegate(QAbstractItemDelegate *inner, TDBGrid *grid)
{
    return new TStyledCellDelegate(
        inner,
        [grid](QStyleOptionViewItem &option, const QModelIndex &index) {
            // The field is found through the grid's model, so the styling follows the field
            // wherever its column stands.
            const TField *shown = grid->Model().FieldAt(index.column());
            const QString name = shown ? shown->FieldName() : QString();
            if (name == PT_VALUE)
                option.font.setBold(true);
            if (name == QLatin1String("PK_CODE") || name == QLatin1String("PK_DESC"))
                option.font.setItalic(true);
            if (TDataSet *payments = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr) {
                if (const TField *value = payments->FindField(PT_VALUE)) {
                    // The value is read for the painted row, not the dataset's current one. The
                    // small margin keeps rounding residue in the normal colour: -0.00001 is not
                    // red, -0.01 is.
                    if (payments->ValueAt(index.row(), *value).toDouble() < -0.0001)
                        SetCellTextColor(option, QColor(255, 0, 0));
                }
            }
        },
        grid);
}

TDBEdit *FooterEdit(QWidget *parent, TDataSource *source, const QString &field, const char *name)
{
    auto *edit = new TDBEdit(parent, source, field, QLatin1String(name));
    edit->SetReadOnly(true);
    return edit;
}

// A dataset without the field gives 0, so a caller need not know which fields the owner's dataset
// has.
double FieldFloat(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    return field ? field->AsFloat() : 0;
}

int FieldInt(const TDataSet &dataSet, const char *name)
{
    const TField *field = dataSet.FindField(QLatin1String(name));
    return field ? field->AsInteger() : 0;
}

} // namespace

// Words the refusal of a typed pay-mode code. The query looks at the code alone, without the side,
// so it can tell a code that does not exist from one that belongs to another kind of document:
// with payKindType 1, an unknown code gets the first message, while a code found in PAYMODE is
// named with its description as not being a supplier mode.
QString PayModeCodeRefusal(fb::Transaction &transaction, int code, int payKindType)
{
    const QString where = QCoreApplication::translate(
        "TDocPaymentForm", "(Βοηθητικά/Παράμετροι/Παραστατικών/Τρόποι (Τύποι) Πληρωμής)");
    const QVariant other = fb::SelectValue(transaction,
        QStringLiteral("SELECT FIRST 1 PM_DESC FROM PAYMODE WHERE PM_CODE = :CODE ORDER BY PM_ID"),
        { { QStringLiteral("CODE"), code } });
    if (other.isNull())
        return QCoreApplication::translate("TDocPaymentForm", "Δεν υπάρχει τρόπος πληρωμής με κωδικό %1.")
                   .arg(code)
            + QStringLiteral("\r\n") + where;
    QString side;
    switch (payKindType) {
    case 1:
        side = QCoreApplication::translate("TDocPaymentForm", "τρόπος πληρωμής προμηθευτών");
        break;
    case 2:
        side = QCoreApplication::translate("TDocPaymentForm", "τρόπος είσπραξης από πελάτες");
        break;
    default:
        side = QCoreApplication::translate("TDocPaymentForm", "τρόπος πληρωμής αυτού του παραστατικού");
        break;
    }
    // The code fills %1 first; description and side then go in together in one call, so a "%3"
    // inside a description is not taken for a place marker.
    return QCoreApplication::translate(
               "TDocPaymentForm", "Ο κωδικός %1 είναι του τρόπου «%2», που δεν είναι %3.")
               .arg(code)
               .arg(other.toString().trimmed(), side)
        + QStringLiteral("\r\n") + where;
}

QDate TPaymentOwner::PaymentWorkingDate() const
{
    return GetWorkingDate().date();
}

// The owner is kept by reference and must outlive the dialog. Its payment source may be null here,
// which the constructor tests, but Payments() needs both the source and its dataset.
TDocPaymentForm::TDocPaymentForm(TPaymentOwner &owner, QWidget *parent)
    : T_ModalForm(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("TDocPaymentForm"));
    setWindowTitle(tr("Ανάλυση Πληρωμής"));

    GridPayments = new TDBGrid(PanClient);
    GridPayments->setObjectName(QStringLiteral("GridPayments"));
    GridPayments->SetDataSource(owner.PaymentSource());
    GridPayments->AppendRows = true;
    // The grid asks the same rule that GridPaymentsColEnter applies, so both agree on which cells
    // take the cursor.
    GridPayments->ColumnTest = [this](int column) { return CanEnterColumn(column); };
    // The grid's present delegate is read before it is replaced and stays in use inside the new
    // one; a Qt view does not delete a delegate it gives up.
    GridPayments->setItemDelegate(NewPaymentCellDelegate(GridPayments->itemDelegate(), GridPayments));
    // The amount first, then the mode's code that Enter walks on to; titles are the fields' captions.
    QList<TDBGrid::TColumn> columns;
    if (const TDataSet *payments = owner.PaymentSource() ? owner.PaymentSource()->DataSet() : nullptr) {
        for (const char *name : {"AA", "PT_CURRVALUE", "PM_CODE", "PM_DESC", "PT_VALUE", "PK_DESC", "PT_CHECKDATE",
                                 "PT_CARDNO", "PT_CARDNAME", "PT_INSTALMENT"})
            if (payments->FindField(QLatin1String(name)))
                columns.append({QLatin1String(name), QString(), 0, true});
    }
    // With none of the listed fields in the dataset, no columns are declared and the grid keeps
    // its own.
    if (!columns.isEmpty())
        GridPayments->SetColumns(columns);

    auto *remove = new QAction(tr("Διαγραφή"), GridPayments);
    remove->setObjectName(QStringLiteral("MenuDeleteDetail"));
    connect(remove, &QAction::triggered, this, &TDocPaymentForm::MenuDeleteDetailClick);
    GridPayments->addAction(remove);
    GridPayments->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *footer = new QHBoxLayout;
    const auto addFooter = [&](const QString &caption, TDBEdit *edit, bool bold, bool red) {
        auto *label = new QLabel(caption, PanClient);
        QFont font = edit->font();
        font.setBold(bold);
        label->setFont(font);
        edit->setFont(font);
        if (red) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Text, QColor(255, 0, 0));
            edit->setPalette(palette);
        }
        footer->addWidget(label);
        footer->addWidget(edit);
    };
    EdtPayment = FooterEdit(PanClient, owner.HeaderSource(), QStringLiteral("DOC_PAYMENT"), "EdtPayment");
    EdtPayTotal = FooterEdit(PanClient, owner.HeaderSource(), QStringLiteral("DOC_PAYTOTAL"), "EdtPayTotal");
    EdtPayRefund = FooterEdit(PanClient, owner.HeaderSource(), QStringLiteral("DOC_PAYREFUND"), "EdtPayRefund");
    addFooter(tr("Πληρωμή"), EdtPayment, true, false);
    addFooter(tr("Σύνολο"), EdtPayTotal, false, false);
    addFooter(tr("Ρέστα"), EdtPayRefund, true, true);

    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(GridPayments, 1);
    layout->addLayout(footer);

    if (TDataSource *source = owner.PaymentSource()) {
        connect(source, &TDataSource::recordChanged, this, &TDocPaymentForm::PaymentDataChange);
        connect(source, &TDataSource::dataSetScrolled, this, &TDocPaymentForm::DataSetBeforeScroll);
        // Remembers the amount the row held before this edit, for the overpayment test in
        // PaymentModeChosen. A new row counts as 0; a stored row of 50 being changed to 80 keeps
        // 50 here.
        connect(source, &TDataSource::stateChanged, this, [this](TDataSetState state) {
            if (state == dsEdit || state == dsInsert)
                m_valueBefore = state == dsInsert ? 0 : FieldFloat(Payments(), PT_VALUE);
        });
    }
    // Connected after the data source and columns are set: a Qt view gets a new selection model
    // whenever its model is replaced, and a connection to the old one would be lost.
    connect(GridPayments->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { GridPaymentsColEnter(current.row(), current.column()); });
}

TDocPaymentForm::~TDocPaymentForm() = default;

// Must not be called without a payment source and dataset; GridPaymentsExit, which can run without
// them, tests them itself.
TDataSet &TDocPaymentForm::Payments() const
{
    return *m_owner.PaymentSource()->DataSet();
}

void TDocPaymentForm::FormCreate()
{
    T_ModalForm::FormCreate();
}

void TDocPaymentForm::FormShow()
{
    T_ModalForm::FormShow();
    resize(700, 300);
    // With no last cell, the first cell entered counts as a forward move.
    m_lastRow = -1;
    m_lastColumn = -1;
    // The row number usually stands in column 0 and takes no cursor, so the dialog starts on
    // column 1. Without a current cell the grid's row is -1, which becomes 0.
    if (!CanEnterColumn(0) && GridPayments->model()->columnCount() > 1)
        GridPayments->setCurrentIndex(GridPayments->model()->index(std::max(0, GridPayments->currentIndex().row()), 1));
    GridPayments->setFocus();
}

// Decides by the state of the dataset's current payment, in stages. While the amount is null only
// PT_CURRVALUE is open; with an amount of 20 but no mode, the amount, PM_CODE and PM_DESC are
// open; once PM_ID is set, each visible column that can be written is. A dataset without one of
// these fields skips that stage.
bool TDocPaymentForm::CanEnterColumn(int column) const
{
    // The grid's columns are the declared ones or, without a declaration, the dataset's.
    const TDataSet &payments = Payments();
    const TField *field = GridPayments->Model().FieldAt(column);
    // A calculated column (the row's number) is shown, never typed into.
    if (!field || GridPayments->isColumnHidden(column) || field->ReadOnly() || field->FieldKind() == fkCalculated
        || GridPayments->ReadOnly())
        return false;
    const QString name = field->FieldName();
    const TField *currValue = payments.FindField(PT_CURRVALUE);
    if (currValue && currValue->IsNull())
        return name == PT_CURRVALUE;
    const TField *mode = payments.FindField(PM_ID);
    if (mode && mode->IsNull())
        return name == PT_CURRVALUE || name == QLatin1String("PM_CODE") || name == QLatin1String("PM_DESC");
    return true;
}

// Moves the cursor past columns that may not be entered. Each refused column queues a step to its
// neighbour, and entering that one calls this again. Example with all ten columns and a null
// amount: leaving column 1 for 2 runs on through 9, wraps to 0 and ends on 1, the amount.
void TDocPaymentForm::GridPaymentsColEnter(int row, int column)
{
    if (m_moving || column < 0)
        return;
    // The direction comes from the last cell entered, refused ones included, so a step back over a
    // closed column goes on backward instead of returning to where it came from.
    const bool backward = row < m_lastRow || (row == m_lastRow && column < m_lastColumn);
    m_lastRow = row;
    m_lastColumn = column;
    if (CanEnterColumn(column)) {
        m_tried.clear();
        // An entered look-up column opens its pick list at once, in the cursor's row, as the
        // code tables' look-up cells do: a key typed next lands in the list, never in a cell
        // that a list opened later would have taken it from.
        const TField *field = GridPayments->Model().FieldAt(column);
        // While a chosen mode waits for PaymentModeChosen the list stays shut, since that call may
        // still post, cancel or leave the row.
        if (field && field->FieldKind() == fkLookup && field->LookupDataSet() && !m_modePending && KeyboardMap)
            GridPayments->OpenLookupList();
        return;
    }
    m_tried.insert(column);
    const int count = GridPayments->model()->columnCount();
    // Ends the walk once as many different columns have refused as the grid has; without this a
    // row with no open column would keep queuing steps for ever.
    if (static_cast<int>(m_tried.size()) >= std::min(count, 256)) {
        m_tried.clear();
        return;
    }
    int next = backward ? column - 1 : column + 1;
    if (next >= count)
        next = 0;
    // Going back past column 0 lands on column 1 rather than on the last column. This also
    // finishes a forward wrap, because arriving at 0 from 9 in the same row counts as backward.
    if (next < 0)
        next = std::min(1, count - 1);
    // The row is the grid's own when the move runs: the cursor may have moved meanwhile,
    // and once it has left the refused column (a new row put it in its first cell) it stays.
    QMetaObject::invokeMethod(
        this,
        [this, column, next] {
            const QModelIndex current = GridPayments->currentIndex();
            if (current.row() >= 0 && current.column() == column)
                GridPayments->setCurrentIndex(GridPayments->model()->index(current.row(), next));
        },
        Qt::QueuedConnection);
}

// After a change of row the old position says nothing about direction; with -1 in both, the next
// cell entered counts as a forward move.
void TDocPaymentForm::DataSetBeforeScroll()
{
    m_lastRow = -1;
    m_lastColumn = -1;
}

void TDocPaymentForm::PaymentDataChange(TField *field)
{
    // Ignores changes that are not the user's choice of a mode: a notice without a field, another
    // field, the owner filling the row itself, and anything while an earlier choice is still
    // waiting.
    if (!field || field->FieldName() != PM_ID || m_owner.FillingPaymentRow() || m_modePending)
        return;
    // The handling runs later, so the row's key is kept to recognise whether the cursor is still
    // on that row.
    m_modeRowKey = Payments().FindField(QStringLiteral("PT_ID")) ? Payments().FieldByName(QStringLiteral("PT_ID")).Value()
                                                                  : QVariant();
    m_modePending = true;
    // Queued so that the row is not posted or cancelled from inside the field change that reported
    // the mode.
    QMetaObject::invokeMethod(this, &TDocPaymentForm::PaymentModeChosen, Qt::QueuedConnection);
}

// Finishes a row after its mode was chosen, in one of three ways: an overpayment is refused and
// the row put back, a mode that asks for card details opens the card dialog, and any other mode
// posts the row at once. m_modePending stays set throughout, so changes of PM_ID made by these
// steps do not queue another call.
void TDocPaymentForm::PaymentModeChosen()
{
    TDataSet &payments = Payments();
    // The row the mode was chosen on; a row the cursor left meanwhile was posted as it left.
    if (payments.FindField(QStringLiteral("PT_ID")) && payments.FieldByName(QStringLiteral("PT_ID")).Value() != m_modeRowKey) {
        m_modePending = false;
        return;
    }
    try {
        // Only the lowest bit of PM_FLAG counts: 1 and 3 let the payment exceed the total, 0 and 2
        // do not.
        const bool mayExceed = FieldInt(payments, "PM_FLAG") & 1;
        if (m_owner.StrictPayment() && !mayExceed
            && IsOverPayment(FieldFloat(payments, PT_VALUE), m_owner.PaymentsPaid(), m_valueBefore,
                             m_owner.LinesGross())) {
            ShowMessageKind(tr("Η πληρωμή υπερβαίνει το σύνολο της απόδειξης"), QString(), MessageIcon::Warning);
            // Puts the row back to what it was, or drops it if new, and then opens a fresh row for
            // another try.
            payments.Cancel();
            SelectFirstColumn();
            payments.Append();
        } else if (FieldInt(payments, "PM_ID") > 0 && FieldInt(payments, "PK_CC_F") == 1
                   && FieldInt(payments, "PM_REQUEST") == 1) {
            // Read before the dialog, because Cancel ends the insert. Only a cancelled new row is
            // replaced by another new one; a cancelled change returns to the stored row.
            const bool inserting = payments.State() == dsInsert;
            if (RunCardDialog(payments) == mrOk) {
                // After OK the cursor goes on to the next payment, and past the last one a new row
                // is begun.
                payments.Next();
                if (payments.Eof())
                    payments.Append();
            } else {
                payments.Cancel();
                if (inserting)
                    payments.Append();
            }
            SelectFirstColumn();
        } else {
            // The row may have left edit before this queued call ran, and the fields below can
            // only be set while it is in edit.
            if (payments.State() != dsEdit && payments.State() != dsInsert)
                payments.Edit();
            // A row switched from a card mode to another one must not keep its old instalments,
            // card number and name.
            payments.FieldByName(QStringLiteral("PT_INSTALMENT")).SetValue(0);
            payments.FieldByName(QStringLiteral("PT_CARDNO")).SetValue(QString());
            payments.FieldByName(QStringLiteral("PT_CARDNAME")).SetValue(QString());
            payments.Post();
        }
    } catch (const EAbort &) {
        // A refused post keeps the row in edit for the user.
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    // Reached after a caught error too. If it stayed set, PaymentDataChange would ignore every
    // later choice of a mode.
    m_modePending = false;
}

int TDocPaymentForm::RunCardDialog(TDataSet &payments)
{
    TPaymentCardForm card(payments, m_owner.PaymentTransaction(), m_owner.PaymentWorkingDate(), this);
    return card.exec();
}

// Settles a row still in edit when the dialog closes. Without a payment kind the row is unfinished
// and is dropped; with one, the owner is asked to refresh the payments. The callers run TakeEdit
// first, so a value still in the open cell is counted.
void TDocPaymentForm::GridPaymentsExit()
{
    TDataSource *source = m_owner.PaymentSource();
    if (!source || !source->DataSet() || !source->DataSet()->Active())
        return;
    TDataSet &payments = *source->DataSet();
    const TField *kind = payments.FindField(QStringLiteral("PK_ID"));
    if ((payments.State() == dsEdit || payments.State() == dsInsert) && kind && kind->IsNull()) {
        payments.Cancel();
        return;
    }
    if (payments.State() == dsEdit || payments.State() == dsInsert)
        m_owner.RefreshPayments(1);
}

// Aims at column 0 and relies on GridPaymentsColEnter: when the row number there refuses the
// cursor, it is moved on to column 1, the amount.
void TDocPaymentForm::SelectFirstColumn()
{
    const int row = std::max(0, GridPayments->currentIndex().row());
    GridPayments->setCurrentIndex(GridPayments->model()->index(row, 0));
}

void TDocPaymentForm::MenuDeleteDetailClick()
{
    TDataSet &payments = Payments();
    // A row not yet stored is only abandoned; Delete is for stored rows. With nothing to remove
    // the cursor stays where it is.
    if (payments.State() == dsInsert)
        payments.Cancel();
    else if (!payments.IsEmpty())
        payments.Delete();
    else
        return;
    // The row the cursor lands on is entered at its first column, as after a row whose change
    // was put back: a key typed next is its amount, not a pay-mode code for a row not chosen.
    SelectFirstColumn();
}

void TDocPaymentForm::DoEscape()
{
    const QWidget *focused = QApplication::focusWidget();
    // The focus may be in a cell's editor, a child of the grid, so that counts as the grid too.
    // The first Escape undoes the row's change; only when there is nothing to put back does the
    // key act as in other dialogs.
    if (focused && (focused == GridPayments || GridPayments->isAncestorOf(focused)) && GridPayments->PutRowBack())
        return;
    T_ModalForm::DoEscape();
}

void TDocPaymentForm::closeEvent(QCloseEvent *event)
{
    // The value typed into the open cell is taken first; a refused one keeps the dialog open on it.
    if (!GridPayments->TakeEdit()) {
        event->ignore();
        return;
    }
    GridPaymentsExit();
    T_ModalForm::closeEvent(event);
}

// Ending with a result follows the same order as closeEvent: a refused cell value returns early,
// so the dialog stays open, and the row is settled before the base class closes the window.
void TDocPaymentForm::done(int result)
{
    if (!GridPayments->TakeEdit())
        return;
    GridPaymentsExit();
    T_ModalForm::done(result);
}
