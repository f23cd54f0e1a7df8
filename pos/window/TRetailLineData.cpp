/*
 * Keeps two in-memory tables, sales and payments, in step with the engine's receipt. Engine
 * changes are written into the rows inside Write, which keeps the dataset handlers from reporting
 * them back. A change made by the cashier goes the other way: the data-change handlers send the
 * row to the engine, and a refusal rewrites the row from the engine's line. The column "aa" ties
 * the two sides together, holding the line's number in the engine counted from 1. Without an
 * engine the handlers do nothing.
 */
#include "TRetailLineData.h"

#include <pos/engine/T_Retail.h>

#include <core/data/datasource.h>
#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QCoreApplication>
#include <QMetaObject>

namespace {

QVariant NullIfZero(double value)
{
    return value == 0.0 ? QVariant() : QVariant(value);
}

// Used for ids as well as amounts. A line without a price gets an empty IP_ID, which is what
// MayCommitLine tests for.
QVariant NullIfZero(qint32 value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

QVariant NullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Writes through SetComputedValue because the columns filled from the engine are nearly all
// declared read-only for the cashier.
void Put(TDataSet &dataSet, const char *name, const QVariant &value)
{
    dataSet.FieldByName(QLatin1String(name)).SetComputedValue(value);
}

// The translation context is fixed by name because these helpers stand outside the class and have
// no tr() of their own.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TRetailLineData", text);
}

// A field with its label; hidden when label is null, read-only as asked.
TField &Declare(TdxMemData &dataSet, const char *name, TFieldType type, int size, const char *label, bool readOnly)
{
    TField &field = dataSet.AddField(QLatin1String(name), type, size);
    if (label)
        field.SetDisplayLabel(Tr(label));
    else
        field.SetVisible(false);
    field.SetReadOnly(readOnly);
    // Returned so that the caller can chain a width, a label or a visibility that differs from the
    // default.
    return field;
}

} // namespace

// The fields are declared and the handlers wired before the tables open, so both tables have their
// full set of columns from the start.
TRetailLineData::TRetailLineData(QObject *parent)
    : QObject(parent)
    , m_sales(new TdxMemData(this))
    , m_payments(new TdxMemData(this))
    , m_salesSrc(new TDataSource(this))
    , m_paymentSrc(new TDataSource(this))
{
    m_sales->SetName(QStringLiteral("SalesMDS"));
    m_payments->SetName(QStringLiteral("PaymentsMDS"));
    AddSaleFields(*m_sales, TSaleList::Sales);
    Declare(*m_payments, "aa", ftInteger, 0, "αα", true);
    Declare(*m_payments, "RC_ID", ftInteger, 0, nullptr, true);
    Declare(*m_payments, "PT_POS", ftInteger, 0, nullptr, true);
    Declare(*m_payments, "PM_ID", ftInteger, 0, nullptr, true);
    // The amount taken is the one payment column the cashier can edit; the others are filled from
    // the engine's payment line.
    Declare(*m_payments, "PT_CURRVALUE", ftCurrency, 0, "Είσπραξη", false).SetDisplayWidth(7);
    Declare(*m_payments, "PM_CODE", ftInteger, 0, "Κωδ", true).SetDisplayWidth(3);
    Declare(*m_payments, "PM_DESC", ftString, 29, "Τρόπος Πληρωμής", true).SetDisplayWidth(11);
    Declare(*m_payments, "CUR_BALANCE", ftFloat, 0, "Ισοτιμία", true);
    Declare(*m_payments, "PT_VALUE", ftCurrency, 0, "Αξία Είσπραξης", true);
    Declare(*m_payments, "PT_CARDNO", ftString, 19, "Αριθμός", true).SetDisplayWidth(14);
    Declare(*m_payments, "PT_CARDNAME", ftString, 19, "Αιτιολογία", true);
    Declare(*m_payments, "PM_READCARD", ftString, 1, nullptr, true);
    Declare(*m_payments, "PM_READACCOUNT", ftString, 1, nullptr, true);
    Declare(*m_payments, "PM_NO", ftInteger, 0, nullptr, true);
    Declare(*m_payments, "PK_ID", ftInteger, 0, nullptr, true);
    Declare(*m_payments, "PT_TERMINALINFO", ftString, 50, nullptr, true);
    Declare(*m_payments, "PT_TRANSACTIONINFO", ftString, 100, nullptr, true);
    m_salesSrc->SetDataSet(m_sales);
    m_paymentSrc->SetDataSet(m_payments);
    WireSales();
    WirePayments();
    m_sales->Open();
    m_payments->Open();
}

TRetailLineData::~TRetailLineData() = default;

// Builds one column layout with variations for the three lists. A null label hides a column in
// that list but keeps its data. IS_QUANT2 exists only in the sales list, so code that writes it,
// such as SaleLineChanged, cannot be pointed at the other two.
void TRetailLineData::AddSaleFields(TdxMemData &dataSet, TSaleList list)
{
    const bool sales = list == TSaleList::Sales;
    const bool waiting = list == TSaleList::Waiting;
    const bool materials = list == TSaleList::Materials;
    Declare(dataSet, "aa", ftInteger, 0, "αα", true);
    if (materials)
        Declare(dataSet, "srec", ftInteger, 0, "Πρ.", true);
    // The cashier types codes; the other columns take the cursor only where a
    // station opens them for editing.
    Declare(dataSet, "IT_BARCODE", ftString, 25, "Barcode", !sales);
    Declare(dataSet, "IT_DESC2", ftString, 39, "Περιγραφή", true);
    // Colour and size start hidden in each list, yet the sales list gives them a label, ready for
    // when the columns are shown.
    Declare(dataSet, "IS_COLOR", ftString, 7, sales ? "Χρώμα" : nullptr, true).SetVisible(false);
    Declare(dataSet, "IS_SIZE", ftString, 5, sales ? "Μεγ." : nullptr, true).SetVisible(false);
    Declare(dataSet, "IS_KIND", ftInteger, 0, nullptr, true);
    Declare(dataSet, "IS_QUANT", ftFloat, 0, materials ? "Ποσ." : "Ποσότητα", true);
    if (sales)
        Declare(dataSet, "IS_QUANT2", ftFloat, 0, "Β.Ποσ", true).SetVisible(false);
    Declare(dataSet, "IP_PRICE", ftCurrency, 0, "Τιμή", true);
    Declare(dataSet, "IS_VALUE", ftCurrency, 0, "Αξία", true);
    Declare(dataSet, "IP_ID", ftInteger, 0, nullptr, true);
    Declare(dataSet, "IT_ID", ftInteger, 0, nullptr, true);
    Declare(dataSet, "IK_DESC", ftString, 19, materials ? nullptr : "Αιτιολογία", true);
    Declare(dataSet, "VAT_CODE", ftString, 1, "Φ", true);
    Declare(dataSet, "DP_NO", ftSmallint, 0, nullptr, true);
    Declare(dataSet, "SL_CODE", ftString, 5, "Πωλ.", true);
    if (materials) {
        Declare(dataSet, "SL_DESC", ftString, 35, "Πωλητής", true);
        Declare(dataSet, "SL_ID", ftInteger, 0, nullptr, true);
    }
    Declare(dataSet, "IS_PTVAL", waiting ? ftFloat : ftInteger, 0, materials ? nullptr : "Πόντοι", true);
    Declare(dataSet, "IS_FISCAL", ftBoolean, 0, nullptr, true);
    Declare(dataSet, "VOIDQUANT", ftFloat, 0, nullptr, true);
    Declare(dataSet, "CONVQUANT", ftFloat, 0, nullptr, true);
    Declare(dataSet, "IS_ADDONS", ftBlob, 0, nullptr, true);
    Declare(dataSet, "VAT_DATA", ftFloat, 0, nullptr, true);
    Declare(dataSet, "ITT_ID", ftInteger, 0, nullptr, true);
    if (materials) {
        // Declared without a label so that it starts hidden, then given its label for when it is
        // shown.
        Declare(dataSet, "discount", ftFloat, 0, nullptr, true).SetDisplayLabel(Tr("Έκπτωση"));
        Declare(dataSet, "discOK", ftBoolean, 0, nullptr, true);
    }
}

bool TRetailLineData::Writing() const
{
    return m_writing > 0;
}

// Tells the handlers to keep quiet: no engine, a Write in progress, or the engine inside a
// callback. The engine is tested first, so a handler that gets false may use m_engine without a
// check of its own.
bool TRetailLineData::EngineWriting() const
{
    return !m_engine || m_writing > 0 || m_engine->InsideCallback();
}

// Runs the work with the handlers silenced. A counter is used because calls nest: during Refill,
// SaleLineChanged raises it from 1 to 2 and back to 1, and the outer call stays protected until it
// ends.
void TRetailLineData::Write(const std::function<void()> &work)
{
    ++m_writing;
    // The destructor lowers the count even when the work leaves by an exception; otherwise the
    // handlers would stay silent for good.
    struct Leave
    {
        int &count;
        ~Leave() { --count; }
    } leave{m_writing};
    work();
}

// Connects the sales table to the engine. Each handler first asks EngineWriting, since the
// engine's own appends, posts and cursor moves raise the same events as the cashier's.
void TRetailLineData::WireSales()
{
    TdxMemData &sales = *m_sales;
    sales.BeforeInsert = [this](TDataSet &) {
        if (EngineWriting())
            return;
        // The engine opens the line itself; its request brings the row.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // This runs later from the event loop, after the refused insert has unwound, so
                // the engine and its last line are tested again at that moment. A line still open
                // by then is kept and no second one is started.
                if (m_engine && (m_engine->Receipt.Lines().empty() || m_engine->Receipt.Lines().back().rec.Committed))
                    m_engine->BeginNewLine();
            },
            Qt::QueuedConnection);
        Abort();
    };
    sales.AfterInsert = [this](TDataSet &) {
        if (!EngineWriting())
            m_engine->SetInputMode(1);
    };
    // Blocks edits and posts that do not come from inside Write, so a stored row cannot drift from
    // its engine line. Typing into a row that is already being inserted needs no Edit and still
    // gets through.
    const auto refuse = [this](TDataSet &) {
        if (!EngineWriting())
            Abort();
    };
    sales.BeforeEdit = refuse;
    sales.BeforePost = refuse;
    sales.AfterPost = [this](TDataSet &) {
        if (!EngineWriting())
            m_engine->Lines.CommitSaleLine();
    };
    sales.AfterCancel = [this](TDataSet &) {
        if (!EngineWriting())
            m_engine->Lines.DropOpenSaleLine();
    };
    // Moving to a row makes its line the engine's current one. Moves made inside Write, such as
    // Last or Locate, must not do this, or refreshing the table would change the selection.
    sales.AfterScroll = [this](TDataSet &dataSet) {
        if (!EngineWriting() && !dataSet.IsEmpty())
            m_engine->Lines.SetCurrentSaleLine(dataSet.FieldByName(QStringLiteral("aa")).AsInteger());
    };
    m_salesSrc->OnDataChange = [this](TField *field) { SalesDataChanged(field); };
}

// Follows the same pattern as the sales table, with insertion refused and handed to the engine.
void TRetailLineData::WirePayments()
{
    TdxMemData &payments = *m_payments;
    payments.BeforeInsert = [this](TDataSet &) {
        if (EngineWriting())
            return;
        // Queued so that the refused insert is finished before the engine opens a payment. The
        // engine may be gone by then, hence the test.
        QMetaObject::invokeMethod(
            this, [this] { if (m_engine) m_engine->Payments.PreparePaymentLine(); }, Qt::QueuedConnection);
        Abort();
    };
    const auto refuse = [this](TDataSet &) {
        if (!EngineWriting())
            Abort();
    };
    payments.BeforeEdit = refuse;
    payments.BeforePost = refuse;
    payments.AfterPost = [this](TDataSet &) {
        if (!EngineWriting())
            m_engine->Payments.CommitPayment(true);
    };
    payments.AfterCancel = [this](TDataSet &) {
        if (!EngineWriting())
            m_engine->Payments.LeavePayment();
    };
    // Scrolling the payments re-selects the sale line of the current sales row only.
    payments.AfterScroll = [this](TDataSet &) {
        // With no sales row there is no line number to read, so the engine's selection stays as it
        // is.
        if (!EngineWriting() && !m_sales->IsEmpty())
            m_engine->Lines.SetCurrentSaleLine(m_sales->FieldByName(QStringLiteral("aa")).AsInteger());
    };
    m_paymentSrc->OnDataChange = [this](TField *field) { PaymentDataChanged(field); };
}

// Sends a typed change to the engine. A null field stands for a change of the whole record, not of
// one value, and is ignored, as is "aa", which is the row's link and not data.
void TRetailLineData::SalesDataChanged(TField *field)
{
    if (EngineWriting() || !field || m_engine->Receipt.Lines().empty() || field->FieldName() == u"aa")
        return;
    const qint32 count = qint32(m_engine->Receipt.Lines().size());
    qint32 n = m_sales->FieldByName(QStringLiteral("aa")).AsInteger();
    // A row not yet numbered reads 0 and stands for the last line: with 3 lines, 0 or 7 becomes 3,
    // while 2 stays 2. While an order is being converted the last line is used whatever the row
    // says.
    if (n <= 0 || n > count || m_engine->Session.ConvertsOrder())
        n = count;
    const auto text = [this](const char *name) { return m_sales->FieldByName(QLatin1String(name)).AsString(); };
    const auto number = [this](const char *name) { return m_sales->FieldByName(QLatin1String(name)).AsFloat(); };
    // The whole row is sent, not just the changed field, so the engine can compare it with its
    // line.
    TSaleLineEdit edit;
    edit.Code = text("IT_BARCODE");
    edit.Description = text("IT_DESC2");
    edit.Quantity = number("IS_QUANT");
    edit.Price = number("IP_PRICE");
    edit.Value = number("IS_VALUE");
    edit.PriceId = m_sales->FieldByName(QStringLiteral("IP_ID")).AsInteger();
    edit.ItemId = m_sales->FieldByName(QStringLiteral("IT_ID")).AsInteger();
    if (!m_engine->Lines.ChangeSaleLine(n, edit)) {
        // Refused: the line stays as it was and so does its row.
        SaleLineChanged(n);
        if (ResetDisplay)
            ResetDisplay();
    }
}

// Sends a typed payment change to the engine in the same way. A number outside 1 to the count
// again means the last payment, here with no exception for orders.
void TRetailLineData::PaymentDataChanged(TField *field)
{
    if (EngineWriting() || !field || m_engine->Receipt.Payments().empty() || field->FieldName() == u"aa")
        return;
    const qint32 count = qint32(m_engine->Receipt.Payments().size());
    qint32 n = m_payments->FieldByName(QStringLiteral("aa")).AsInteger();
    if (n <= 0 || n > count)
        n = count;
    TPaymentLineEdit edit;
    edit.CurrencyAmount = m_payments->FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat();
    edit.Amount = m_payments->FieldByName(QStringLiteral("PT_VALUE")).AsFloat();
    edit.PmId = m_payments->FieldByName(QStringLiteral("PM_ID")).AsInteger();
    edit.PmCode = m_payments->FieldByName(QStringLiteral("PM_CODE")).AsInteger();
    edit.Rate = m_payments->FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat();
    // On refusal the row is filled again from the engine's unchanged payment. That runs inside
    // Write, so it does not come back here as a new change.
    if (!m_engine->Payments.ChangePaymentLine(n, edit)) {
        PaymentLineChanged(n);
        if (ResetDisplay)
            ResetDisplay();
    }
}

// Appends an empty row that has no number yet. It stays in insert state, and that state is how
// SaleLineChanged recognises it as the row of the last line.
void TRetailLineData::NewLineOpened()
{
    Write([this] { m_sales->Append(); });
}

// Stores the row that SaleLineChanged left open. With no insert or edit pending there is nothing
// to post.
void TRetailLineData::LineCommitted()
{
    Write([this] {
        if (m_sales->State() == dsInsert || m_sales->State() == dsEdit)
            m_sales->Post();
    });
}

// Drops rows the engine no longer has a line for, working back from the end. A pending insert or
// edit is cancelled first so that its row is not kept by accident.
void TRetailLineData::ReceiptRefreshed()
{
    Write([this] {
        if (m_sales->State() == dsInsert || m_sales->State() == dsEdit)
            m_sales->Cancel();
        // A row of the open line that was posted on the way goes with the line.
        const std::size_t count = m_engine ? m_engine->Receipt.Lines().size() : 0;
        const bool openLine = count > 0 && !m_engine->Receipt.Lines().back().rec.Committed;
        m_sales->Last();
        while (!m_sales->IsEmpty()) {
            const TField &aa = m_sales->FieldByName(QStringLiteral("aa"));
            const qint32 n = aa.IsNull() ? 0 : aa.AsInteger();
            // A row stays when its number belongs to a committed line. With 3 lines and the last
            // one open, row 3 is deleted and row 2 ends the loop; with all three committed, row 3
            // stays.
            if (n > 0 && !(openLine && std::size_t(n) == count) && std::size_t(n) <= count)
                break;
            // The rows of an order being sold piece by piece are no engine line's.
            if (n == 0 && m_sales->FieldByName(QStringLiteral("CONVQUANT")).AsFloat() > 0)
                break;
            // The last row is tested again after each deletion, and the loop stops at the first
            // one that may stay. Rows above it are not looked at.
            m_sales->Delete();
            m_sales->Last();
        }
    });
}

// Answers 1 when the current row has a price id, and -1 when it has none or there is no row. It
// reads the table, so the row must already hold the engine's values.
qint32 TRetailLineData::MayCommitLine() const
{
    if (!m_sales->Active() || m_sales->IsEmpty())
        return -1;
    return m_sales->FieldByName(QStringLiteral("IP_ID")).IsNull() ? -1 : 1;
}

// The new row is numbered later by PaymentLineChanged, which finds it by its insert state.
void TRetailLineData::PaymentLineOpened()
{
    Write([this] { m_payments->Append(); });
}

// Stores the payment row in progress, if there is one.
void TRetailLineData::PaymentsChanged()
{
    Write([this] {
        if (m_payments->State() == dsInsert || m_payments->State() == dsEdit)
            m_payments->Post();
    });
}

// Trims the payment rows from the end as ReceiptRefreshed does for sales, but makes no exception
// for an open line: with 2 payments, row 2 stays and row 3 or an unnumbered row goes.
void TRetailLineData::PaymentsRefreshed()
{
    Write([this] {
        if (m_payments->State() == dsInsert || m_payments->State() == dsEdit)
            m_payments->Cancel();
        const std::size_t count = m_engine ? m_engine->Receipt.Payments().size() : 0;
        m_payments->Last();
        while (!m_payments->IsEmpty()) {
            const TField &aa = m_payments->FieldByName(QStringLiteral("aa"));
            if (!aa.IsNull() && aa.AsInteger() > 0 && std::size_t(aa.AsInteger()) <= count)
                break;
            m_payments->Delete();
            m_payments->Last();
        }
    });
}

// Empties the code in a row still being inserted, and leaves stored rows alone.
void TRetailLineData::ClearTypedCode()
{
    Write([this] {
        if (m_sales->State() != dsInsert)
            return;
        // The open line, the engine's last, owns the row once it has an item.
        const std::size_t count = m_engine ? m_engine->Receipt.Lines().size() : 0;
        // A price id or an item id is enough to show that the code was accepted. Clearing it then
        // would leave the row without the code its engine line still has.
        if (count > 0 && !m_engine->Receipt.Lines().back().rec.Committed
            && (m_engine->Receipt.Lines().back().rec.PriceId > 0 || m_engine->Receipt.Lines().back().rec.ItemId > 0))
            return;
        TField &code = m_sales->FieldByName(QStringLiteral("IT_BARCODE"));
        if (!code.IsNull())
            code.Clear();
    });
}

// Copies engine line n into its row. Returns false when there is no engine, n is outside 1 to the
// line count, or no row is found for a line other than the last.
bool TRetailLineData::SaleLineChanged(qint32 n)
{
    if (!m_engine || n <= 0 || std::size_t(n) > m_engine->Receipt.Lines().size())
        return false;
    bool found = false;
    Write([this, n, &found] {
        TdxMemData &sales = *m_sales;
        // The row being inserted belongs to the open line, the engine's last; a
        // change of another line while it is open goes to that line's own row.
        const bool openLine = std::size_t(n) == m_engine->Receipt.Lines().size();
        // The cursor already stands on the right row in three cases: during a refill, on the
        // inserted row when n is the last line, or when the row's number is n. Otherwise Locate
        // has to move it.
        bool current = m_refilling || (sales.State() == dsInsert && openLine)
                       || (!sales.IsEmpty() && sales.FieldByName(QStringLiteral("aa")).AsInteger() == n);
        if (!current && !sales.Locate(QStringLiteral("aa"), n)) {
            // The open line whose empty row went when another row was reached gets it back.
            if (!openLine)
                return;
            sales.Append();
            current = true;
        }
        found = true;
        // A row being inserted can be written as it is; a stored one must be put into edit state
        // first. If the row was already current, it is left unposted for the caller or
        // LineCommitted to store.
        if (sales.State() == dsBrowse)
            sales.Edit();
        const TSaleLine &engineLine = m_engine->Receipt.Lines()[std::size_t(n - 1)];
        const TSalesRec &line = engineLine.rec;
        Put(sales, "IT_BARCODE", line.Code.text());
        Put(sales, "IT_DESC2", line.Description.text());
        Put(sales, "IP_ID", NullIfZero(line.PriceId));
        Put(sales, "IT_ID", NullIfZero(line.ItemId));
        Put(sales, "IS_PTVAL", NullIfZero(line.Points));
        Put(sales, "IS_QUANT", NullIfZero(line.Quantity));
        Put(sales, "IS_QUANT2", NullIfZero(line.SecondQuantity));
        Put(sales, "IP_PRICE", NullIfZero(line.Price));
        Put(sales, "IS_VALUE", NullIfZero(line.Value));
        // Cut to the sizes declared for the two columns, 7 and 5 characters.
        Put(sales, "IS_COLOR", engineLine.color.left(7));
        Put(sales, "IS_SIZE", engineLine.size.left(5));
        Put(sales, "IS_KIND", qint32(line.Kind));
        Put(sales, "IK_DESC", KindName ? KindName(line.Kind) : QString());
        Put(sales, "VAT_CODE", VatCodeText(line.VatCode));
        Put(sales, "VAT_DATA", line.VatRate);
        Put(sales, "VOIDQUANT", line.VoidedQuantity);
        Put(sales, "DP_NO", int(line.Department));
        Put(sales, "ITT_ID", line.ItemType);
        // Gives a new row its number, by which later calls and the scroll handler find it.
        Put(sales, "aa", n);
        // A row reached away from the open line keeps its new values at once.
        if (!current)
            sales.Post();
    });
    return found;
}

// The payment counterpart of SaleLineChanged, with the same three ways to recognise the current
// row and the same rule that only the last line may get a new row.
bool TRetailLineData::PaymentLineChanged(qint32 n)
{
    if (!m_engine || n <= 0 || std::size_t(n) > m_engine->Receipt.Payments().size())
        return false;
    bool found = false;
    Write([this, n, &found] {
        TdxMemData &payments = *m_payments;
        const bool openLine = std::size_t(n) == m_engine->Receipt.Payments().size();
        bool current = m_refilling || (payments.State() == dsInsert && openLine)
                       || (!payments.IsEmpty() && payments.FieldByName(QStringLiteral("aa")).AsInteger() == n);
        if (!current && !payments.Locate(QStringLiteral("aa"), n)) {
            // Without a row, an earlier payment is left out; adding it now would put it at the
            // end, out of order.
            if (!openLine)
                return;
            payments.Append();
            current = true;
        }
        found = true;
        if (payments.State() == dsBrowse)
            payments.Edit();
        const TPayLineRec &line = m_engine->Receipt.Payments()[std::size_t(n - 1)];
        Put(payments, "CUR_BALANCE", line.Rate);
        Put(payments, "PT_CURRVALUE", NullIfZero(line.CurrencyAmount));
        Put(payments, "PT_VALUE", NullIfZero(line.Amount));
        Put(payments, "PM_ID", NullIfZero(line.PmId));
        Put(payments, "PM_CODE", NullIfZero(line.PmCode));
        // Empty card and terminal texts are stored as NULL, so a payment without a card shows
        // blank columns.
        Put(payments, "PT_CARDNO", NullIfEmpty(line.CardNo.text()));
        Put(payments, "PT_CARDNAME", NullIfEmpty(line.CardName.text()));
        Put(payments, "PT_TRANSACTIONINFO", NullIfEmpty(line.TransactionInfo.text()));
        Put(payments, "PT_TERMINALINFO", NullIfEmpty(line.TerminalInfo.text()));
        Put(payments, "PM_DESC", line.Name.text());
        Put(payments, "aa", n);
        if (!current)
            payments.Post();
    });
    return found;
}

// Rebuilds both tables from the engine's receipt, for when the rows cannot be brought up to date
// one at a time.
void TRetailLineData::Refill()
{
    if (!m_engine)
        return;
    // The engine writes, and each line goes into its new row, until the end however it ends.
    struct Refilling
    {
        // Lifts both marks when the function is left, also by an exception. Left set, m_refilling
        // would make later changes overwrite whichever row is current.
        TRetailLineData &data;
        ~Refilling()
        {
            data.m_refilling = false;
            data.m_engine->SetInsideCallback(false);
        }
    } refilling{*this};
    m_engine->SetInsideCallback(true);
    m_refilling = true;
    Write([this] {
        // Closing and reopening empties the tables while keeping their columns.
        m_sales->Close();
        m_sales->Open();
        m_payments->Close();
        m_payments->Open();
        for (qint32 n = 1; n <= qint32(m_engine->Receipt.Lines().size()); ++n) {
            // The order matters: the row must exist before it is filled, and is posted here
            // because SaleLineChanged does not post a current row.
            m_sales->Append();
            SaleLineChanged(n);
            m_sales->Post();
        }
        for (qint32 n = 1; n <= qint32(m_engine->Receipt.Payments().size()); ++n) {
            m_payments->Append();
            PaymentLineChanged(n);
            m_payments->Post();
        }
    });
}

// Empties both tables and leaves the engine's receipt as it is. Inside Write, so the events raised
// on the way do not reach the engine.
void TRetailLineData::Clear()
{
    Write([this] {
        m_sales->Close();
        m_sales->Open();
        m_payments->Close();
        m_payments->Open();
    });
}
