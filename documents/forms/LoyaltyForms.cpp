/*
 * Forms for loyalty cards: the card categories with their colours, the rebuilding of the card
 * totals, and the zeroing of points over a range of cards. The rebuild runs in a transaction of
 * its own and succeeds or fails as a whole, while the zeroing reads the balances through the
 * shared transaction and then opens one points document per card. The colour chooser and the
 * document opener are replaceable functions, so the logic around them does not depend on a
 * particular dialog. The last function makes the forms available by name.
 */
#include "LoyaltyForms.h"

#include "CardForm.h"
#include "DocPresentListForm.h"
#include "DocumentLoyaltyPoint.h"
#include "ReUpdateForms.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TLoyaltyForms", text);
}

// Paints the colour column as a plain block of the row's colour.
class TColorCellDelegate final : public QStyledItemDelegate
{
public:
    TColorCellDelegate(TDataSet *rows, int column, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_rows(rows)
        , m_column(column)
    {
    }
    // Takes the colour from the record at the grid row's position, not from the cell text, so the
    // number itself is not drawn. Other columns, or a closed table, get the normal painting; a
    // null colour leaves the cell unpainted.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TField *field = m_rows->FindField(u"CM_COLOR"_s);
        if (index.column() != m_column || !field || !m_rows->Active()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QVariant value = m_rows->ValueAt(index.row(), *field);
        if (value.isNull())
            return;
        painter->fillRect(option.rect, ColorFromNumber(value.toLongLong(), Qt::white));
    }

private:
    TDataSet *m_rows;
    int m_column;
};

} // namespace

// --- TCardModeForm

TCardModeForm::TCardModeForm()
    : TSideTableForm(u"CardModeForm"_s, Tr("Κατηγορίες Καρτών"), u"SELECT * FROM CARDMODE /*FLT1*/ ORDER BY /*ORD1*/ CM_CODE"_s,
                     u"CARDMODE"_s, u"CM_ID"_s, {u"CM_CODE"_s, u"CM_DESC"_s, u"CM_COLOR"_s}, u"CARDMODE_SEQ"_s)
{
    Column(u"CM_CODE"_s, ftString, 5, Tr("Κωδικός"), true);
    Column(u"CM_DESC"_s, ftString, 39, Tr("Περιγραφή"));
    // Read-only keeps the user from typing a colour number; ColorDblClick lifts this for its own
    // assignment.
    Column(u"CM_COLOR"_s, ftInteger, 10, Tr("Χρώμα")).SetReadOnly(true);
    Finish();
    // Column 2 is the 0-based place of CM_COLOR, the third column defined above. Putting another
    // column before it means changing this number.
    MasterGrid->setItemDelegate(new TColorCellDelegate(DataTable, 2, MasterGrid));
    ChooseColor = [this](const QColor &current) { return QColorDialog::getColor(current, this, Tr("Χρώμα")); };
    // After the inherited double-click of the list.
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, [this] { ColorDblClick(); });
}

// Does nothing on a closed or empty table, and an invalid colour, which is what a cancelled dialog
// returns, keeps the old value. The change stays in the edited record; posting is left to the
// form's usual save.
void TCardModeForm::ColorDblClick()
{
    if (!DataTable->Active() || DataTable->IsEmpty() || !ChooseColor)
        return;
    TField &color = DataTable->FieldByName(u"CM_COLOR"_s);
    const QColor chosen = ChooseColor(ColorFromNumber(color.AsInteger(), Qt::white));
    if (!chosen.isValid())
        return;
    // Only a browsed record needs Edit; one already being edited or inserted keeps its state and
    // its other unsaved values.
    if (DataTable->State() == dsBrowse)
        DataTable->Edit();
    color.SetReadOnly(false);
    color.SetAsInteger(ColorToNumber(chosen));
    color.SetReadOnly(true);
}

// --- TReUpdateCardForm

TReUpdateCardForm::TReUpdateCardForm(QWidget *parent)
    : T_ModalForm(parent)
{
    setObjectName(u"ReUpdateCardForm"_s);
    setWindowTitle(Tr("Επανενημέρωση Καρτών"));
    auto *layout = new QVBoxLayout(PanClient);
    LblInfo = new QLabel(Tr("Επανενημέρωση των συνόλων των καρτών από τα παραστατικά"), PanClient);
    Gauge = new QProgressBar(PanClient);
    Gauge->setObjectName(u"Gauge"_s);
    // The steps match the values set in Run: 1 and 2 for the preparations, 5 after the rebuild, 6
    // after the commit.
    Gauge->setRange(0, 6);
    Gauge->setValue(0);
    Gauge->hide();
    layout->addWidget(LblInfo);
    layout->addWidget(Gauge);
    // Without this the base form's own handler could also run on the click and close the dialog
    // beside Run.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Run(); });
    resize(width(), 136);
}

// Rebuilds the totals and closes the dialog in either case, with OK or Cancel. An exception
// becomes the failure text, and an empty text means success for the message, the dialog result and
// the return value.
bool TReUpdateCardForm::Run()
{
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    Gauge->show();
    TCursorGuard hourglass;
    QString failure;
    try {
        // A separate transaction, so that neither commit nor rollback touches pending work in the
        // shared one.
        fb::Transaction transaction;
        transaction.setConnection(&DataMod->IBase);
        transaction.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        transaction.start();
        try {
            const int site = SiteSerialId(transaction);
            Gauge->setValue(1);
            const QList<int> positions = CardTotalPositions(transaction, site);
            Gauge->setValue(2);
            RebuildCardTotals(transaction, site, positions);
            Gauge->setValue(5);
            transaction.commit();
            Gauge->setValue(6);
        } catch (...) {
            // Undoes the partly rebuilt totals, then passes the exception on to the outer handler,
            // which turns it into the message.
            if (transaction.isActive())
                transaction.rollback();
            throw;
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Restored before the message box, so the user does not answer it under an hourglass.
    hourglass.Restore();
    if (failure.isEmpty())
        ShowReUpdateDone();
    else
        ShowMessageKind(failure, QString(), MessageIcon::Error);
    done(failure.isEmpty() ? mrOk : mrCancel);
    return failure.isEmpty();
}

// --- TZeroPointForm

TZeroPointForm::TZeroPointForm(QWidget *parent)
    : T_BForm(parent)
{
    setObjectName(u"ZeroPointForm"_s);
    setWindowTitle(Tr("Μηδενισμός πόντων"));
    auto *layout = new QFormLayout(PanMain);
    EdFrom = new QLineEdit(PanMain);
    EdFrom->setObjectName(u"EdFrom"_s);
    EdFrom->setMaxLength(15);
    EdTo = new QLineEdit(PanMain);
    EdTo->setObjectName(u"EdTo"_s);
    EdTo->setMaxLength(15);
    ChkCollection1 = new QCheckBox(Tr("Μηδενισμός συλογής 1"), PanMain);
    ChkCollection2 = new QCheckBox(Tr("Μηδενισμός συλογής 2"), PanMain);
    BtnOk = new QPushButton(Tr("Αποδοχή"), PanMain);
    BtnOk->setObjectName(u"BtnOk"_s);
    layout->addRow(Tr("Απο κάρτα"), EdFrom);
    layout->addRow(Tr("εως κάρτα"), EdTo);
    layout->addRow(ChkCollection1);
    layout->addRow(ChkCollection2);
    layout->addRow(BtnOk);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Run(); });
    OpenDocument = [this](const TPointsDocumentRequest &request) {
        return RunPointsDocument(request, true, this);
    };
}

// Returns the number of documents saved, and 0 when neither collection is ticked. All balances are
// read before the first document opens, so the query and the hourglass are gone by the time the
// user works in a document.
int TZeroPointForm::Run()
{
    const bool first = ChkCollection1->isChecked();
    const bool second = ChkCollection2->isChecked();
    if (!first && !second)
        return 0;
    QString condition;
    AddRangeCondition(condition, EdFrom->text().trimmed(), EdTo->text().trimmed(), u"C.CD_CODE"_s);
    struct TCard
    {
        QString Code;
        TCardTotals Totals;
    };
    QList<TCard> cards;
    {
        TCursorGuard hourglass;
        fb::Transaction &transaction = DataMod->IBTransaction;
        if (!transaction.isActive())
            transaction.start();
        // Commits what is pending in the shared transaction and keeps it active; unsaved work of
        // others on it becomes final here.
        transaction.commitRetaining();
        // The left join keeps cards for which GETPOINTS returns no row; their null amounts count
        // as 0.0. With an empty condition the WHERE is left out and all cards are read.
        fb::Query query(&transaction,
                        u"SELECT C.CD_CODE, P.CD_DEBIT1, P.CD_CREDIT1, P.CD_DEBIT2, P.CD_CREDIT2 FROM CARD C "
                        "LEFT JOIN GETPOINTS(C.CD_CODE, 0) P ON P.CD_CODE = C.CD_CODE %1 ORDER BY C.CD_CODE"_s.arg(
                            condition.isEmpty() ? QString() : u"WHERE "_s + condition));
        query.execute();
        while (query.next()) {
            const auto amount = [&query](int column) { return query.isNull(column) ? 0.0 : query.asDouble(column); };
            cards.append({query.asString(0), {amount(1), amount(2), amount(3), amount(4)}});
        }
    }
    int saved = 0;
    for (const TCard &card : std::as_const(cards)) {
        // The first document that is not saved ends the run: if the third of five is cancelled,
        // the result is 2 and the last two are not opened. Documents already saved stay.
        if (!OpenDocument({card.Code, ZeroingPresets(card.Totals, first, second), Tr("Μηδενισμός Πόντων")}))
            break;
        ++saved;
    }
    return saved;
}

void RegisterLoyaltyForms(TFormRegistry &registry)
{
    // Each entry is a factory, so a form is built only when its name is asked for.
    registry.Register(u"TCardModeForm"_s, [] { return new TCardModeForm; });
    registry.Register(u"TReUpdateCardForm"_s, [] { return new TReUpdateCardForm; });
    registry.Register(u"TZeroPointForm"_s, [] { return new TZeroPointForm; });
    registry.Register(u"TSelectCardFrm"_s, [] { return new TSelectCardFrm; });
    registry.Register(u"TDocPresentListForm"_s, [] { return new TDocPresentListForm; });
    RegisterCardForms(registry);
}
