/*
 * Makes one production document for each row the sales query finds, using hidden documents from
 * ProductionDocumentFactory(). BtnOKClick reads the rows with ReadProduction and passes them one
 * by one to ProduceItem, which reads the components, posts them as negative lines, posts the
 * produced item and saves. A document that fails does not stop the run. Status and count updates
 * process pending events during the run, so m_running and the disabled buttons keep the user from
 * starting a second run or closing the window.
 */
#include "ProductMass.h"

#include "ProductionDocumentDriver.h"

#include <items/parties/ProductionQuantity.h>

#include <framework/recordforms/ProjClss.h>

#include <core/datacontrols/dateedit.h>
#include <core/data/DataMod.h>
#include <core/data/ReturnSign.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/ui/CursorGuard.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <exception>

namespace {

// Per barcode of every item with components: the quantity of its lines between
// the dates, signed by the stock-out factor of the line's kind and the line's sign
// over its document's kind (LineSignSql), so a return at the till counts against
// the sales as the stock holds it.
QString ProductionSelect()
{
    // Grouping is by barcode, so an item sold under two barcodes gives two rows and two documents.
    // Both dates are included. HK is the kind of the whole document and DK the kind of the line;
    // the LEFT JOIN keeps lines whose document kind is not found. With a factor of 1, a sale of 3
    // and a return of 1 with sign -1 sum to 2.
    return QStringLiteral(
               "SELECT IP.IT_BARCODE, IT.IT_ID, IT.IT_COMPOQUANT, SUM (ITS.IS_QUANT*DK.DK_ST_OQF*%1) AS QUANT "
               "FROM ITEM IT JOIN ITEMPRICE IP ON IT.IT_ID = IP.IT_ID JOIN ITEMSALE ITS ON ITS.IP_ID=IP.IP_ID "
               "JOIN DOCKIND DK ON ITS.IS_KIND=DK.DK_ID JOIN RECEIPT R ON R.RC_ID = ITS.RC_ID AND R.RC_POS = "
               "ITS.IS_POS LEFT JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND WHERE ITS.IS_DATE >= :DATE1 AND "
               "ITS.IS_DATE <= :DATE2 AND EXISTS (SELECT IT_ID FROM ITEMCOMPONENT IC WHERE IC.IT_ID = IT.IT_ID) "
               "GROUP BY IP.IT_BARCODE, IT.IT_ID, IT.IT_COMPOQUANT")
        .arg(LineSignSql(QStringLiteral("HK"), QStringLiteral("DK")));
}

// The components of an item: each barcode's current price row, its average buying
// price in the fiscal year and the component quantity per unit of the item.
const QString RecipeSelect = QStringLiteral(
    "SELECT IP.IT_BARCODE, ITF2.IT_ABUYPRICE, IC.IC_QUANT FROM ITEMCOMPONENT IC "
    "JOIN ITEMPRICE IP ON IP.IT_ID = IC.IT_ID2 "
    "LEFT OUTER JOIN ITEMFIN (IP.IT_ID,:FY_ID,-1) ITF2 ON IP.IT_ID = ITF2.IT_ID "
    "WHERE IC.IT_ID=:IT_ID AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0))");

// An item without a batch size, or a sum over nothing but nulls, comes back as null from the
// database and counts as 0 here.
double NumberOrZero(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0.0 : query.asDouble(column);
}

} // namespace

TProductMass::TProductMass(QWidget *parent)
    : T_BForm(parent)
    , EdDate1(new TDateEdit(PanMain))
    , EdDate2(new TDateEdit(PanMain))
    , LblCount(new QLabel(QStringLiteral("0"), PanMain))
{
    setObjectName(QStringLiteral("ProductMass"));
    setWindowTitle(tr("Μαζική Παραγωγή"));
    EdDate1->setObjectName(QStringLiteral("EdDate1"));
    EdDate2->setObjectName(QStringLiteral("EdDate2"));
    LblCount->setObjectName(QStringLiteral("LblCount"));
    // Both dates start at the working date, so an untouched form covers that single day.
    const QDate today = GetWorkingDate().date();
    for (QDateEdit *date : {EdDate1, EdDate2}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setDate(today);
    }
    auto *layout = new QGridLayout(PanMain);
    layout->addWidget(new QLabel(tr("Ημερομηνία Απο"), PanMain), 0, 0);
    layout->addWidget(EdDate1, 0, 1);
    layout->addWidget(new QLabel(tr("Εως"), PanMain), 1, 0);
    layout->addWidget(EdDate2, 1, 1);
    layout->addWidget(new QLabel(tr("Παραστατικά"), PanMain), 2, 0);
    layout->addWidget(LblCount, 2, 1);
    layout->setRowStretch(3, 1);
    StatusBar->show();
    connect(BtnOK, &QPushButton::clicked, this, &TProductMass::BtnOKClick);
    resize(360, 200);
}

TProductMass::~TProductMass() = default;

void TProductMass::closeEvent(QCloseEvent *event)
{
    // ShowStatus and ProduceItem process events in the middle of the run, so a close request can
    // arrive while BtnOKClick is still on the stack. It is refused until the run has cleared
    // m_running.
    if (m_running) {
        event->ignore();
        return;
    }
    T_BForm::closeEvent(event);
}

void TProductMass::ShowStatus(const QString &text)
{
    StatusBar->showMessage(text);
    // The run holds the event loop, so without this call the new text would not be painted until
    // the end.
    QCoreApplication::processEvents();
}

QList<TProductMass::TProducedItem> TProductMass::ReadProduction() const
{
    fb::Query query(&DataMod->IBTransaction, ProductionSelect());
    query.setParam(QStringLiteral("DATE1"), EdDate1->date());
    query.setParam(QStringLiteral("DATE2"), EdDate2->date());
    query.execute();
    QList<TProducedItem> items;
    while (query.next())
        items.append({query.asString(0), static_cast<int>(query.asInt64(1)), NumberOrZero(query, 2),
                      NumberOrZero(query, 3)});
    return items;
}

QList<TProductMass::TComponentLine> TProductMass::ReadComponents(int itemId) const
{
    // The select's columns are read by position: 0 is the barcode and 2 the quantity per unit of
    // the item. A change to the select list must keep these places.
    fb::Query query(&DataMod->IBTransaction, RecipeSelect);
    query.setParam(QStringLiteral("IT_ID"), itemId);
    query.setParam(QStringLiteral("FY_ID"), MainState().FiscalYearId);
    query.execute();
    QList<TComponentLine> components;
    while (query.next())
        components.append({query.asString(0), NumberOrZero(query, 2)});
    return components;
}

// Works in three steps: prepare a document, post its lines, save it. Exceptions are caught at each
// step and end up as a false result or a skipped line, so the caller's loop goes on to the next
// item.
bool TProductMass::ProduceItem(const TProducedItem &item, const QString &comment)
{
    bool wholeBatches = true;
    const double produced = ProductionQuantity(item.Quantity, item.BatchSize, wholeBatches);
    QList<TComponentLine> components;
    std::unique_ptr<TProductionDocument> document;
    try {
        components = ReadComponents(item.ItemId);
        // A batch size of 0 leaves nothing to round to: every component would be
        // skipped and the document would hold no line, so the item gets none.
        if (!wholeBatches && !components.isEmpty())
            return false;
        document = ProductionDocumentFactory()();
        if (!document)
            return false;
        document->Prepare();
        document->SetComment(comment);
    } catch (const std::exception &) {
        return false;
    }
    // Counted once the document is prepared, before its lines and Save, so the number shown can be
    // higher than the number saved.
    LblCount->setNum(++m_count);
    QCoreApplication::processEvents();

    // The item line carries the production quantity of its components; an item
    // none of whose components has a current price row is produced with 0.
    const double quantity = components.isEmpty() ? 0.0 : produced;
    bool complete = true;
    for (const TComponentLine &component : components) {
        try {
            // Components leave stock, hence the minus: 0.5 per unit for a quantity of 10 is posted
            // as -5. No line value is given, so the document works it out itself.
            document->AppendLine(component.Barcode, -(component.Quantity * quantity), std::nullopt);
        } catch (const std::exception &) {
            complete = false;
        }
    }
    // The item line must come last, because DocumentValue() then holds the sum of the component
    // lines alone. Turned around, that sum becomes the item's value: components worth -12.40 give
    // an item line of 12.40.
    if (complete) {
        try {
            document->AppendLine(item.Barcode, quantity, -document->DocumentValue());
        } catch (const std::exception &) {
        }
    }
    try {
        return document->Save();
    } catch (const std::exception &) {
        return false;
    }
}

void TProductMass::BtnOKClick()
{
    if (m_running)
        return;
    // Checked before the run state is set, so the window stays open and usable after the message.
    if (!ProductionDocumentFactory()) {
        ShowMessageKind(tr("Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
        return;
    }
    m_running = true;
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    TCursorGuard hourglass;
    QList<TProducedItem> items;
    try {
        ShowStatus(tr("Καταμέτρηση κινήσεων στο χρονικό διάστημα"));
        items = ReadProduction();
    } catch (const fb::DatabaseError &error) {
        // The cursor, the flag and the buttons are restored before the message appears, and the
        // window stays open so that the user can try again.
        hourglass.Restore();
        m_running = false;
        BtnOK->setEnabled(true);
        BtnCancel->setEnabled(true);
        StatusBar->clearMessage();
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
        return;
    }
    ShowStatus(tr("Δημιουργία παραστατικών"));
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QString comment = QStringLiteral("Αυτ.παραγωγή (") + EdDate1->date().toString(format) + QStringLiteral(" - ")
                            + EdDate2->date().toString(format) + QStringLiteral(")");
    int saved = 0;
    for (const TProducedItem &item : std::as_const(items)) {
        if (ProduceItem(item, comment))
            ++saved;
    }
    hourglass.Restore();
    // This must come before CloseWindow, as closeEvent ignores a close while the flag is set.
    m_running = false;
    // A period with no items closes without a message; the warning is for a run that found items
    // and saved none.
    if (!items.isEmpty() && saved == 0)
        ShowMessageKind(tr("Η εργασία απέτυχε"), QString(), MessageIcon::Warning);
    CloseWindow();
}

void RegisterProductionForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TProductMass"), [] { return new TProductMass; });
}
