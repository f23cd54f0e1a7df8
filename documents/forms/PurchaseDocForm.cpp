/*
 * Adapts the document window to purchases and to orders from customers and to suppliers. After a
 * purchase is saved, DocumentSaved transmits it, lets the base finish, offers the recalculation of
 * sale prices and, unless the source is already marked converted, enters a linked copy in the
 * series that DS3_ID names. The copy is filled by a second, hidden window of the same class, and
 * m_linkedCopyRunning keeps that one from copying in turn. The order windows narrow searches and
 * series to one document kind flag and start without a default series. The windows opened along
 * the way are replaceable callbacks, and an empty one is skipped.
 */
#include "PurchaseDocForm.h"

#include <documents/model/DocumentTransmission.h>
#include <items/forms/PriceRecalcForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/data/EAbort.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <memory>
#include <vector>

namespace {

QString Sql(const char *text)
{
    return QLatin1String(text);
}

// A source line as the linked copy takes it.
struct TSourceLine
{
    QString Barcode;
    double Quantity = 0;
    // The value after the line's discount; divided by the quantity it gives the copy's price.
    double LineValue = 0;
    // Used only when the quantity is practically zero and cannot divide the line value.
    double Price = 0;
};

} // namespace

// Wraps the handler the field has at this moment, so it must be called after that handler is
// attached; a later assignment to OnSetText would drop the check. Blank text returns without an
// exception, so the caller sees no error and the old value stays.
void RefuseEmptyBarcodeText(TField &barcode)
{
    const auto setText = barcode.OnSetText;
    barcode.OnSetText = [setText](TField &field, const QString &text) {
        if (text.trimmed().isEmpty())
            return;
        if (setText)
            setText(field, text);
        else
            field.SetAsString(text);
    };
}

// Puts the same condition on the document search and on the series list. The flag goes into the
// SQL as it stands, so it must be a column name, and both statements must know the alias DK. A
// kind whose flag is null is left out too, since null <> 0 is not true in SQL.
void RestrictToOrderKinds(TDocForm &form, const QString &kindFlag)
{
    const QString condition = QStringLiteral("DK.") + kindFlag + QStringLiteral(" <> 0");
    const auto setFilter = form.FormAction().OnSetFilter;
    form.FormAction().OnSetFilter = [setFilter, condition](bool &result, QString &filter) {
        if (setFilter)
            setFilter(result, filter);
        // A search for RC_NO = 5 becomes RC_NO = 5 AND DK.DK_OR_AWF <> 0 in the supplier orders;
        // an empty search becomes the condition alone.
        filter = filter.trimmed().isEmpty() ? condition : filter + QStringLiteral(" AND ") + condition;
    };
    TFIBDataSet &series = *form.DocSeriesFDS;
    QString sql = series.SelectSQL();
    // The condition has to stand before the sort clause, or at the very end when there is none. It
    // opens with AND if the statement already has a WHERE, otherwise with WHERE.
    const qsizetype order = sql.lastIndexOf(QStringLiteral(" ORDER BY"));
    sql.insert(order < 0 ? sql.size() : order,
               (sql.contains(QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + condition);
    // The statement is changed while the dataset is closed and then opened again, so that the list
    // already loaded is replaced by the restricted one.
    series.Close();
    series.SetSelectSQL(sql);
    series.Open();
}

TPurchaseDocForm::TPurchaseDocForm(QWidget *parent)
    : TPurchaseDocForm(false, parent)
{
}

// With orders true, the sale price recalculation stays off and no default series is used; the rest
// of the window is the same.
TPurchaseDocForm::TPurchaseDocForm(bool orders, QWidget *parent)
    : TDocumentForm(static_cast<int>(TDocType::Purchases), parent)
    , m_orders(orders)
{
    setObjectName(QStringLiteral("PurchaseDocForm"));
    setWindowTitle(tr("Αγορές"));
    PopupMenuJobs->addSeparator();
    QAction *recalc = PopupMenuJobs->addAction(tr("Επανακοστολόγιση ειδών παρ/κού"));
    connect(recalc, &QAction::triggered, this, &TPurchaseDocForm::MenuReCalcPriceClick);
    m_purchaseDialogs.RunRecalcPrices = [](TPurchaseDocForm &form) {
        TReCalcPriceForm window(&form);
        window.Open(form.DocumentFDS->FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                    form.DocumentFDS->FieldByName(QStringLiteral("RC_POS")).AsInteger());
        window.exec();
    };
    // Tells first which lines are lacking, then opens the stored copy by its key in a new modal
    // window. The hidden form that entered it is used only to read that key.
    m_purchaseDialogs.ShowLinkedCopy = [](TPurchaseDocForm &copy, const QStringList &unentered) {
        if (!unentered.isEmpty())
            ShowMessageKind(tr("Οι παρακάτω γραμμές δεν καταχωρήθηκαν στο συνδεδεμένο παραστατικό:") + QStringLiteral("\r\n")
                                + unentered.join(QStringLiteral("\r\n")),
                            QString(), MessageIcon::Warning);
        const QString condition = QStringLiteral("DOC.RC_POS = %1 AND DOC.RC_ID = %2")
                                      .arg(copy.DocumentFDS->FieldByName(QStringLiteral("RC_POS")).AsInteger())
                                      .arg(copy.DocumentFDS->FieldByName(QStringLiteral("RC_ID")).AsInteger());
        OpenRecordWindowModal(QStringLiteral("TPurchaseDocForm"), condition, 50001);
    };
    // Purchases look items up at their permanent prices only, never at an offer.
    QString itemSql = ItemFDS->SelectSQL();
    // Works on the exact text: if the GETPRICE call in the base's select is written differently,
    // nothing is replaced and no error shows it.
    itemSql.replace(QStringLiteral("GETPRICE(IP.IT_BARCODE, 0, "), QStringLiteral("GETPRICE(IP.IT_BARCODE, 1, "));
    ItemFDS->SetSelectSQL(itemSql);
    ItemFDS->ParamByName(QStringLiteral("ACC_PRICEID")).SetValue(0);
}

TPurchaseDocForm::~TPurchaseDocForm() = default;

void TPurchaseDocForm::FormCreate()
{
    // Either parameter is enough, and both count as T when not set. Recalculation is therefore off
    // only for orders or when both hold something other than T.
    m_recalcEnabled = !m_orders
                    && (GetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QStringLiteral("T")) == u"T"
                        || GetAppInfoValue(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), QStringLiteral("T")) == u"T");
    // A series given beforehand wins over the parameter. The linked copy relies on this to open in
    // the series its source names.
    if (!m_orders && DefaultSeries < 0)
        DefaultSeries = GetAppInfoInt(QStringLiteral("PURCHASE_DOCSERIES"), -1);
    if (DefaultPartyCode.isEmpty())
        DefaultPartyCode = GetAppInfoValue(QStringLiteral("PURCHASE_SUPPLIER"), QString());
    TDocumentForm::FormCreate();
    RefuseEmptyBarcodeText(StrnFDS->FieldByName(QStringLiteral("IT_BARCODE")));
}

void TPurchaseDocForm::SetDocumentDefaults()
{
    // Orders never start with a default series.
    if (m_orders)
        DefaultSeries = -1;
    TDocumentForm::SetDocumentDefaults();
}

void TPurchaseDocForm::DelivCodeDblClick()
{
    OpenRepresentativeWindow(QStringLiteral("TSupplierForm"), 30001);
}

// Looks for a stored document with the same party, series and number and RC_STATE 0, within the
// calendar year of the working date. The base's answer counts only when this query throws.
bool TPurchaseDocForm::IsDuplicateDocument()
{
    const bool inherited = TDocumentForm::IsDuplicateDocument();
    try {
        const int year = GetWorkingDate().date().year();
        const auto header = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
        return !fb::SelectValue(IBTransaction(),
                                Sql("SELECT RC_ID FROM RECEIPT WHERE ACC_ID = :ACC_ID AND DS_ID = :DS_ID AND RC_NO = :RC_NO "
                                    "AND RC_STATE = 0 AND RC_DATE >= :DATE1 AND RC_DATE <= :DATE2"),
                                {{QStringLiteral("ACC_ID"), header("ACC_ID")},
                                 {QStringLiteral("DS_ID"), header("DS_ID")},
                                 {QStringLiteral("RC_NO"), header("RC_NO")},
                                 {QStringLiteral("DATE1"), QDate(year, 1, 1)},
                                 {QStringLiteral("DATE2"), QDate(year, 12, 31)}})
                    .isNull();
    } catch (const std::exception &) {
        return inherited;
    }
}

// A document still being inserted has no stored row to recalculate from, so the user is told to
// save first.
void TPurchaseDocForm::MenuReCalcPriceClick()
{
    if (GetState() == T_GenBase::fsInsert) {
        ShowMessageKind(tr("Επανακοστολόγιση γίνεται μόνο σε αποθηκευμένα παραστατικά"), QString(), MessageIcon::Warning);
        return;
    }
    RecalcSalePrices(false);
}

// The one gate for both the menu and the save. The tests return without a message, so a menu click
// on a document that does not qualify does nothing.
void TPurchaseDocForm::RecalcSalePrices(bool afterSave)
{
    if (!m_recalcEnabled || !m_purchaseDialogs.RunRecalcPrices || !DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return;
    // A form driven by code opens no window.
    if (afterSave && Unattended())
        return;
    // One of the two is enough: a ValueIn of 0 goes on when Recalc is set and stops when it is
    // not.
    if (Series().Kind.ValueIn <= 0 && !Series().Recalc)
        return;
    if (afterSave) {
        // The hourglass of the save is taken away while the window is open.
        TCursorGuard hourglass;
        hourglass.Restore();
        m_purchaseDialogs.RunRecalcPrices(*this);
    } else {
        m_purchaseDialogs.RunRecalcPrices(*this);
    }
}

void TPurchaseDocForm::DocumentSaved(TApplyMode mode)
{
    // A deleted document has nothing to send, recalculate or copy; only the base's own follow-up
    // runs.
    if (mode == amDelete) {
        TDocumentForm::DocumentSaved(mode);
        return;
    }
    const auto header = [this](const char *name) -> TField & { return DocumentFDS->FieldByName(QLatin1String(name)); };
    // The key is read before the base call and the dialogs, so that the later steps still address
    // the document just saved.
    const int rcId = header("RC_ID").AsInteger();
    const int rcPos = header("RC_POS").AsInteger();
    TTransmissionOutcome outcome;
    try {
        // A null DS_SENDMODE is passed on as 0.
        const int sendMode = fb::SelectValue(IBTransaction(), Sql("SELECT DS_SENDMODE FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                             {{QStringLiteral("DS_ID"), header("DS_ID").AsInteger()}})
                                 .toInt();
        outcome = TransmitSavedDocument({rcId, rcPos, CurrentLoginSession().UserId, true, sendMode});
    } catch (const std::exception &) {
        // The document is saved; a failing transmission never undoes it.
    }
    // When the transmission throws, the outcome keeps its initial state and no notice appears. A
    // form driven by code shows none in any case.
    if (!outcome.Notice.isEmpty() && !Unattended())
        ShowMessageKind(outcome.Notice, QString(), MessageIcon::Information);
    TDocumentForm::DocumentSaved(mode);
    RecalcSalePrices(true);
    // The hidden copy stops here. Otherwise a linked series with a DS3_ID of its own would start
    // another copy, and two series naming each other would never end.
    if (m_linkedCopyRunning)
        return;
    // The stored mark decides: a source copied before is never copied again, whatever the form still shows.
    const QString converted = fb::SelectValue(IBTransaction(),
                                              Sql("SELECT RC_TRANSD FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                                              {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}})
                                  .toString();
    if (converted == u"T")
        return;
    // A copy that is refused or not called for returns normally, so the upload follows with or
    // without one.
    CreateLinkedDocument();
    UploadProviderFile(outcome, header("DS_CODE").AsString().trimmed(), header("RC_NO").AsString().trimmed(), rcId, rcPos);
}

// Enters the saved document again in its linked series: reads the source lines, types them into a
// hidden window, saves it and shows the result. Without a positive DS3_ID there is nothing to do.
// The source stays saved whatever happens to the copy.
void TPurchaseDocForm::CreateLinkedDocument()
{
    TDataSet &source = *DocumentFDS;
    const auto value = [&source](const char *name) { return source.FieldByName(QLatin1String(name)).Value(); };
    const QVariant linked = fb::SelectValue(IBTransaction(), Sql("SELECT DS3_ID FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                            {{QStringLiteral("DS_ID"), value("DS_ID")}});
    if (linked.isNull() || linked.toInt() <= 0)
        return;
    const int rcId = value("RC_ID").toInt();
    const int rcPos = value("RC_POS").toInt();
    const QString refDoc = fb::SelectValue(IBTransaction(),
                                           Sql("SELECT RC_REFDOC FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                                           {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}})
                               .toString();
    // Collected before the copy's window exists, so the source lines are walked once and the
    // events processed later cannot disturb the walk.
    std::vector<TSourceLine> lines;
    {
        TDataSet &strn = *StrnFDS;
        // Keeps the grid from following the walk; the bookmark then takes the user back to the
        // line they were on.
        strn.DisableControls();
        const TBookmark position = strn.Bookmark();
        for (strn.First(); !strn.Eof(); strn.Next()) {
            if (strn.FieldByName(QStringLiteral("IT_ID")).IsNull())
                continue;
            lines.push_back({strn.FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                             strn.FieldByName(QStringLiteral("IS_QUANT")).AsFloat(),
                             // The line value is not kept: it is what the line shows.
                             StrToFloat(strn.FieldByName(QStringLiteral("LINEVAL")).Text(), nullptr),
                             strn.FieldByName(QStringLiteral("IS_PRICE")).AsFloat()});
        }
        if (strn.BookmarkValid(position))
            strn.GotoBookmark(position);
        strn.EnableControls();
    }

    auto copy = std::make_unique<TPurchaseDocForm>();
    copy->m_linkedCopyRunning = true;
    copy->m_purchaseDialogs.RunRecalcPrices = m_purchaseDialogs.RunRecalcPrices;
    // The unique_ptr owns the copy, so closing it must not delete it too.
    copy->setAttribute(Qt::WA_DeleteOnClose, false);
    copy->setAttribute(Qt::WA_DontShowOnScreen);
    // Has to be set before the window opens, because FormCreate turns to the parameter when it
    // finds a negative series.
    copy->DefaultSeries = linked.toInt();
    copy->show();
    QCoreApplication::processEvents();
    if (!copy->Controller())
        return;
    if (copy->GetState() != T_GenBase::fsInsert)
        copy->GoInsert();
    // Nothing may wait for an answer on a window that is not visible, so dialogs, notices and
    // look-up messages are turned off before the first field is filled.
    copy->SkipPaymentDialog = true;
    copy->NoBalanceNotice = true;
    copy->SetUnattended(true);
    copy->SetSilentLookup(true);
    QStringList unentered;
    QString failure;
    try {
        TDataSet &header = *copy->DocumentFDS;
        header.FieldByName(QStringLiteral("RC_DATE")).SetValue(value("RC_DATE"));
        // Entered as text so that the party is looked up as if its code had been typed.
        header.FieldByName(QStringLiteral("ACC_CODE")).SetText(source.FieldByName(QStringLiteral("ACC_CODE")).AsString());
        header.FieldByName(QStringLiteral("RC_COMMENT")).SetValue(value("RC_COMMENT"));
        // The copy refers to its source by series code and number: code "AB  " and number "123"
        // give "AB123".
        header.FieldByName(QStringLiteral("RC_REFDOC"))
            .SetAsString(source.FieldByName(QStringLiteral("DS_CODE")).AsString().trimmed()
                         + source.FieldByName(QStringLiteral("RC_NO")).AsString());
        QCoreApplication::processEvents();
        TDataSet &strn = *copy->StrnFDS;
        int number = 0;
        for (const TSourceLine &line : lines) {
            ++number;
            strn.Append();
            bool found = true;
            // Only the silent refusal is handled per line. Another exception leaves the loop and
            // becomes the failure text, and then the copy is not saved at all.
            try {
                strn.FieldByName(QStringLiteral("IT_BARCODE")).SetText(line.Barcode);
                QCoreApplication::processEvents();
            } catch (const EAbort &) {
                // The silent look-up refuses a barcode it cannot find without a message.
                found = false;
            }
            if (!found || strn.FieldByName(QStringLiteral("IT_ID")).IsNull()) {
                // A barcode that no longer resolves: the line is listed, not entered short.
                strn.Cancel();
                unentered << tr("Γραμμή %1: %2").arg(number).arg(line.Barcode.trimmed());
                continue;
            }
            // Two pieces at 10.00 with a line value of 18.00 get the price 18 / 2 = 9.00; the
            // discount itself is not carried over. The absolute value lets negative quantities
            // divide as well: -18 / -2 is again 9.00.
            strn.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(line.Quantity);
            // The price net of the line discount; a line of quantity 0 keeps its own price.
            strn.FieldByName(QStringLiteral("IS_PRICE"))
                .SetAsFloat(std::abs(line.Quantity) > 0.0001 ? line.LineValue / line.Quantity : line.Price);
            strn.Post();
        }
        // The same number as the source, whatever the copy's series counts.
        header.FieldByName(QStringLiteral("RC_NO")).SetValue(value("RC_NO"));
        copy->CounterSeries = -1;
        // The source is marked converted in the copy's saving transaction: both or neither.
        copy->PendingMode = true;
        copy->Source = {rcId, rcPos, refDoc};
    } catch (const std::exception &error) {
        // Kept as text and not thrown further, because the source is already saved and its own
        // save must not appear to fail.
        failure = QString::fromUtf8(error.what());
    }
    // Not tried after a failure above. The reason the form gives for refusing is preferred to the
    // general message.
    if (failure.isEmpty() && !copy->SaveRecord())
        failure = copy->LastRefusal().isEmpty() ? tr("Το συνδεδεμένο παραστατικό δεν αποθηκεύτηκε") : copy->LastRefusal();
    if (!failure.isEmpty()) {
        // Under a form driven by code the failure passes without a message.
        if (!Unattended())
            ShowMessageKind(tr("Το συνδεδεμένο παραστατικό δεν αποθηκεύτηκε") + QStringLiteral("\r\n") + failure, QString(),
                            MessageIcon::Warning);
        return;
    }
    // The copy is handed over in browse state with its look-up messages on again. It is destroyed
    // when this method ends, so the callback must not keep the reference.
    copy->SetSilentLookup(false);
    copy->m_linkedCopyRunning = false;
    copy->SetBrowseState();
    if (m_purchaseDialogs.ShowLinkedCopy)
        m_purchaseDialogs.ShowLinkedCopy(*copy, unentered);
}

TPurchaseOrderForm::TPurchaseOrderForm(QWidget *parent)
    : TPurchaseDocForm(true, parent)
{
    setObjectName(QStringLiteral("PurchaseOrderForm"));
    setWindowTitle(tr("Παραγγελίες σε Προμηθευτή"));
}

// The restriction follows the base call, so that the filter handler and the series query set up by
// then are extended and not overwritten.
void TPurchaseOrderForm::FormCreate()
{
    TPurchaseDocForm::FormCreate();
    RestrictToOrderKinds(*this, QStringLiteral("DK_OR_AWF"));
}

TSalesOrderForm::TSalesOrderForm(QWidget *parent)
    : TSalesDocForm(parent)
{
    setObjectName(QStringLiteral("SalesOrderForm"));
    setWindowTitle(tr("Παραγγελίες Πελατών"));
}

// Extends the sales window's filter and series in the same way, with the flag for customer orders.
void TSalesOrderForm::FormCreate()
{
    TSalesDocForm::FormCreate();
    RestrictToOrderKinds(*this, QStringLiteral("DK_OR_RSF"));
}

// This class descends from the sales window and does not get the rule of the purchase orders, so
// it clears the series itself, before the base uses it.
void TSalesOrderForm::SetDocumentDefaults()
{
    DefaultSeries = -1;
    TSalesDocForm::SetDocumentDefaults();
}

// The names are what callers open the windows by. ShowLinkedCopy asks for "TPurchaseDocForm", so a
// change here has to be made there too.
void RegisterPurchaseForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TPurchaseDocForm"), [] { return new TPurchaseDocForm; });
    registry.Register(QStringLiteral("TPurchaseOrderForm"), [] { return new TPurchaseOrderForm; });
    registry.Register(QStringLiteral("TSalesOrderForm"), [] { return new TSalesOrderForm; });
}
