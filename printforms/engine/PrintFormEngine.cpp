/*
 * Prints a database record through a form stored in VFORM. Print opens a run with Begin, binds the
 * record, settles printer and form, prints, and closes the run with End; a prepared run is opened
 * beforehand and stays open afterwards, so it can serve several records. While the form is
 * rendered, its formulas ask Reference for numbered values, and Reference moves the main query on
 * and computes the line as the renderer's pass advances. The current row, the line's amounts and
 * the running sums are shared members, so a record must be bound before rendering, and m_busy
 * refuses nested prints.
 */
#include "PrintFormEngine.h"

#include "PrintFormQueries.h"
#include "PrintFormVatSlots.h"

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentModel.h>
#include <documents/model/IssuerIdentity.h>

#include <core/formula/Eval.h>
#include <core/numbers/VatCode.h>

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <cmath>
#include <exception>

namespace {

// The context string is part of the translation key, so changing it loses the existing
// translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("TPrintFormEngine", text);
}

void Warn(const QString &text)
{
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}

// Prices, discounts and rates are doubles, so they are compared with this margin: 10.00001 equals
// 10, while 10.01 does not.
constexpr double Tolerance = 0.0001;

} // namespace

// Picks the form used when neither the caller nor the series names one. A payment gets the payment
// receipt; otherwise the series decides, so an INV_CODE of 11.1 gives the receipt, and 1.1 gives
// the invoice unless the series' DK_ID is in the retail list. The result is 0 when VFORM has no
// such form, which PrepareOutput reports as a missing form.
int DeliveredPrintForm(fb::Transaction &transaction, int seriesId, int kind)
{
    int form = DeliveredForm::Invoice;
    if (kind == PrintFormKind::Payment) {
        form = DeliveredForm::PaymentReceipt;
    } else {
        const QVariant retail = fb::SelectValue(
            transaction,
            QStringLiteral("SELECT 1 FROM DOCSERIES WHERE DS_ID = :ID AND (DK_ID IN (%1) "
                           "OR COALESCE(TRIM(INV_CODE), '') STARTING WITH '11.')")
                .arg(QLatin1String(RetailReceiptKindList)),
            {{QStringLiteral("ID"), seriesId}});
        if (!retail.isNull() && retail.isValid())
            form = DeliveredForm::Receipt;
    }
    const QVariant exists = fb::SelectValue(transaction, QStringLiteral("SELECT VF_ID FROM VFORM WHERE VF_ID = :ID"),
                                            {{QStringLiteral("ID"), form}});
    return exists.isNull() || !exists.isValid() ? 0 : form;
}

namespace {

} // namespace

TPrintFormEngine::TPrintFormEngine() = default;
TPrintFormEngine::~TPrintFormEngine() = default;

// Every call returns the same engine, created on the first one, so callers share a single run and
// its state.
TPrintFormEngine &TPrintFormEngine::Instance()
{
    static TPrintFormEngine engine;
    return engine;
}

bool TPrintFormEngine::isDocumentKind() const
{
    return m_kind == PrintFormKind::Document || m_kind == PrintFormKind::DocumentFeature
           || m_kind == PrintFormKind::DocumentGrouped || m_kind == PrintFormKind::Payment;
}

// Unlike isDocumentKind, this leaves out Payment: a payment takes its printer and form from a
// series, but has no sale lines to compute and no VAT slots to fill.
bool TPrintFormEngine::hasLines() const
{
    return m_kind == PrintFormKind::Document || m_kind == PrintFormKind::DocumentFeature
           || m_kind == PrintFormKind::DocumentGrouped;
}

// Resets the state of the run before opening the formula evaluator. Exceptions are traced and come
// back as false.
bool TPrintFormEngine::Begin(fb::Transaction *transaction, int kind, int printerId, int formId, const QString &title,
                             bool loadNow)
{
    Q_UNUSED(title);
    if (m_busy) {
        AddDebugTrace(QStringLiteral("PrintForm"), QStringLiteral("a print was asked for while one is running"));
        return false;
    }
    try {
        m_transaction = transaction;
        m_kind = kind;
        m_printerId = printerId;
        m_formId = formId;
        m_fiscalPrinterId = 0;
        // LoadForm can only switch this off, so each run has to start with it on.
        m_graphic = true;
        m_output = PrintFormOutputKind::None;
        m_formLoads = 0;
        m_printerLoads = 0;
        m_template.clear();
        m_lines = {};
        // While this is false, PrepareOutput takes non-zero printer and form ids as given, since
        // there is no row yet to read a series from.
        m_bound = false;
        m_row.Clear();
        m_main = std::make_unique<fb::Query>(transaction);
        SetQueries();
        m_open = EvalInit(false, true, false, true, 200);
        if (!m_open)
            return false;
        // Both ids are needed to load this early. With either one missing, loading waits until
        // Print has bound a record whose series can supply it.
        if (loadNow && printerId != 0 && formId != 0)
            return PrepareOutput();
        return true;
    } catch (const std::exception &error) {
        AddDebugTrace(QStringLiteral("PrintForm"), QString::fromUtf8(error.what()));
        return false;
    }
}

void TPrintFormEngine::End()
{
    // A run is not closed from inside one of its own prints.
    if (m_busy)
        return;
    // EvalDone is paired with a successful EvalInit only, so calling End twice, or after a failed
    // Begin, does not close the evaluator again.
    if (m_open)
        EvalDone();
    m_open = false;
    m_main.reset();
    m_row.Clear();
    m_ahead.Clear();
    m_payments.clear();
    m_template.clear();
    m_lines = {};
}

void TPrintFormEngine::SetQueries()
{
    m_mainSql = PrintFormMainSql(m_kind);
    m_paymentSql = PrintFormPaymentSql(m_kind);
    m_categoryRate.fill(0.0);
    m_vatRates.clear();
    m_vatRatesRead = false;
}

// Reads the form's header and its numbered lines and hands both to the renderer. A missing form is
// the only case that returns false; too many records per page only brings a warning.
bool TPrintFormEngine::LoadForm()
{
    ++m_formLoads;
    fb::Query form(m_transaction, QStringLiteral("SELECT * FROM VFORM WHERE VF_ID = :ID"));
    form.setParam(QStringLiteral("ID"), m_formId);
    form.execute();
    if (!form.next()) {
        Warn(tr("Προβλημα στην ανάγνωση της φόρμας"));
        return false;
    }
    m_template = PrintFormTemplate(form.value(QStringLiteral("VF_MEMO")).toString());
    m_graphic = m_graphic && form.value(QStringLiteral("VF_GRAPH")).toString() == QLatin1String("T");
    m_a4Layout = form.value(QStringLiteral("VF_GRAPHPRM")).toString();
    m_orientation = form.value(QStringLiteral("VF_ORIENTATION")).toInt();
    m_qrSize = form.value(QStringLiteral("VF_QRSIZE")).toInt();
    form.close();

    // Numbers that this form does not define must stay empty instead of keeping the previous
    // form's formulas.
    m_lines = {};
    fb::Query lines(m_transaction, QStringLiteral("SELECT * FROM VFORMDETAIL WHERE VF_ID = :ID"));
    lines.setParam(QStringLiteral("ID"), m_formId);
    lines.execute();
    while (lines.next()) {
        const int number = lines.value(QStringLiteral("VFD_NO")).toInt();
        // The number is used directly as an index into m_lines, so anything outside 1 to 200 is
        // skipped.
        if (number < 1 || number > 200)
            continue;
        PrintFormLine &line = m_lines[size_t(number)];
        line.Formula = lines.value(QStringLiteral("VFD_DATA")).toString().left(255);
        line.Width = qint8(lines.value(QStringLiteral("VFD_LENGTH")).toInt());
        line.Decimals = qint8(lines.value(QStringLiteral("VFD_DECIMALS")).toInt());
        line.Align = qint8(lines.value(QStringLiteral("VFD_ALIGN")).toInt());
    }
    m_renderer.SetTemplate(m_template);
    // The renderer gets a pointer, not a copy, so m_lines has to stay in place while the renderer
    // uses it.
    m_renderer.SetLines(&m_lines);
    if (m_renderer.DeclaredRecordsPerPage() > TPrintFormRenderer::MaxRecordsPerPage)
        Warn(tr("Η φόρμα ορίζει %1 εγγραφές ανά σελίδα, περισσότερες από όσες χωρά μια σελίδα: τυπώνονται %2 ανά σελίδα")
                 .arg(m_renderer.DeclaredRecordsPerPage())
                 .arg(TPrintFormRenderer::MaxRecordsPerPage));
    return true;
}

// Sets both parameters without asking hasParam first, so the SQL passed in is expected to name :ID
// and :RC_POS.
void TPrintFormEngine::executeForRecord(fb::Query &query) const
{
    query.setParam(QStringLiteral("ID"), m_recordId);
    query.setParam(QStringLiteral("RC_POS"), m_recordPos);
    query.execute();
}

int TPrintFormEngine::countRows(const QString &sql)
{
    fb::Query count(m_transaction, sql);
    executeForRecord(count);
    return count.next() ? int(count.asInt64(0)) : 0;
}

// Counts runs of neighbouring rows with the same item, price and discount, so rows A, A, B, A give
// 3. The result becomes the number of printed lines, so the fields and the tolerance must stay the
// same as in readGroup.
int TPrintFormEngine::countGroups()
{
    fb::Query lines(m_transaction,
                    QStringLiteral(" SELECT IT_ID,IS_PRICE,IS_DISCP FROM ITEMSALE ISL LEFT OUTER JOIN ITEMPRICE IP "
                                   "ON ISL.IP_ID = IP.IP_ID WHERE ISL.RC_ID = :ID AND ISL.IS_POS = :RC_POS"));
    executeForRecord(lines);
    int groups = 0;
    QVariant item;
    double price = 0.0;
    double discount = 0.0;
    while (lines.next()) {
        const QVariant rowItem = lines.value(0);
        const double rowPrice = lines.value(1).toDouble();
        const double rowDiscount = lines.value(2).toDouble();
        // The test for zero groups lets the first row open a group even when its item is Null and
        // its price and discount are 0, which would equal the starting values.
        if (groups == 0 || rowItem != item || std::fabs(rowPrice - price) > Tolerance
            || std::fabs(rowDiscount - discount) > Tolerance)
            ++groups;
        item = rowItem;
        price = rowPrice;
        discount = rowDiscount;
    }
    return groups;
}

// Compares the row with the wanted feature. The column named by m_featureField decides when it
// holds 1 or more; when it is missing, Null or 0, the id is taken from the first four bytes of
// IF_DATA.
bool TPrintFormEngine::matchesFeature(const TPrintFormRow &row) const
{
    const double field = row.Number(m_featureField);
    if (field >= 1)
        return int(field) == m_featureId;
    const QByteArray data = row.Bytes(QStringLiteral("IF_DATA"));
    if (data.size() < 4)
        return false;
    // The lowest byte comes first: 2C 01 00 00 is 44 + 256 = 300. The casts to uchar keep a byte
    // of 80 hex or more from being sign-extended over the higher bytes.
    const qint32 value = qint32(quint32(uchar(data[0])) | quint32(uchar(data[1])) << 8
                                | quint32(uchar(data[2])) << 16 | quint32(uchar(data[3])) << 24);
    return value == m_featureId;
}

// Counts by the same test that BindRecord and stepLine use to skip rows. A feature field that is
// not in this select reads as 0, so the comparison then falls back to IF_DATA.
int TPrintFormEngine::countFeatureLines()
{
    fb::Query lines(m_transaction,
                    QStringLiteral("SELECT IF1.IF_DATA,IT.IF14_ID, IT.IF15_ID FROM ITEMSALE ISL "
                                   "LEFT OUTER JOIN ITEMPRICE IP ON ISL.IP_ID = IP.IP_ID "
                                   "LEFT OUTER JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
                                   "LEFT OUTER JOIN ITEMFEATURE IF1  ON IT.IF1_ID  = IF1.IF_ID "
                                   "WHERE ISL.RC_ID = :ID AND ISL.IS_POS = :RC_POS "));
    executeForRecord(lines);
    TPrintFormRow row;
    row.SetColumns(lines);
    int count = 0;
    while (lines.next()) {
        row.Read(lines);
        if (matchesFeature(row))
            ++count;
    }
    return count;
}

// Loads all payments into memory at once, each as its own copy of the row. An empty SQL text means
// the kind has no payments to list.
void TPrintFormEngine::readPayments()
{
    m_payments.clear();
    if (m_paymentSql.isEmpty())
        return;
    fb::Query payments(m_transaction, m_paymentSql);
    executeForRecord(payments);
    TPrintFormRow row;
    row.SetColumns(payments);
    while (payments.next()) {
        row.Read(payments);
        m_payments.push_back(row);
    }
}

// At the end of the result the row is left untouched, so m_row still holds the last row read when
// the form goes on past its lines.
bool TPrintFormEngine::fetch(TPrintFormRow &row)
{
    if (!m_main || !m_main->isOpen() || !m_main->next())
        return false;
    row.Read(*m_main);
    return true;
}

// Points the run at one record: counts its lines and payments, runs the main query, fetches the
// first line and fills the VAT slots. It returns false when no line of a feature document matches,
// and then Print prints nothing.
bool TPrintFormEngine::BindRecord(int recordId, int recordPos)
{
    m_recordId = recordId;
    m_recordPos = recordPos;
    m_bound = false;
    m_renderer.Restart();
    m_lineIndex = 0;
    m_lineCount = 0;
    m_paymentCount = 0;
    m_payments.clear();
    if (!m_main)
        m_main = std::make_unique<fb::Query>(m_transaction);
    m_main->close();
    const QString paymentCount = QStringLiteral(
        "SELECT COUNT(*) FROM PAYMENT PT WHERE PT.RC_ID = :ID AND PT.PT_POS = :RC_POS");
    switch (m_kind) {
    case PrintFormKind::Document:
        m_lineCount = countRows(QStringLiteral(
            " SELECT COUNT(*) FROM ITEMSALE ISL WHERE ISL.RC_ID = :ID AND ISL.IS_POS = :RC_POS"));
        m_paymentCount = countRows(paymentCount);
        break;
    case PrintFormKind::DocumentGrouped:
        m_lineCount = countGroups();
        m_paymentCount = countRows(paymentCount);
        break;
    case PrintFormKind::DocumentFeature:
        m_lineCount = countFeatureLines();
        if (m_lineCount == 0)
            return false;
        m_paymentCount = countRows(paymentCount);
        break;
    case PrintFormKind::Payment:
        // For a payment the payments themselves are the lines, so both counts are the same.
        m_lineCount = m_paymentCount = countRows(paymentCount);
        break;
    case PrintFormKind::Loyalty:
        m_lineCount = countRows(QStringLiteral(" SELECT COUNT(*) FROM RECEIPTPRESENT RP  WHERE RP.RC_ID = :ID "
                                               " AND RP.RC_POS = :RC_POS"));
        break;
    default:
        break;
    }

    m_main->setTransaction(m_transaction);
    m_main->setSql(m_mainSql);
    m_main->prepare();
    // The main SQL differs by kind, so each parameter is set only when the text names it.
    if (m_main->hasParam(QStringLiteral("FY_ID")))
        m_main->setParam(QStringLiteral("FY_ID"), MainState().FiscalYearId);
    if (m_main->hasParam(QStringLiteral("RC_POS")))
        m_main->setParam(QStringLiteral("RC_POS"), recordPos);
    if (m_main->hasParam(QStringLiteral("ID")))
        m_main->setParam(QStringLiteral("ID"), recordId);
    if (m_main->hasParam(QStringLiteral("SERIALID")))
        m_main->setParam(QStringLiteral("SERIALID"), GetAppInfoInt(QStringLiteral("SERIALID"), 0));
    m_main->execute();
    // Both rows need the column index before the first fetch. SetColumns also empties them, so
    // nothing of the previous record remains when the query returns no row.
    m_row.SetColumns(*m_main);
    m_ahead.SetColumns(*m_main);
    m_aheadValid = false;
    m_sumQuantity = m_sumNet = m_sumTotal = m_sumGross = 0.0;
    m_line = {};

    if (m_kind == PrintFormKind::DocumentGrouped) {
        // Grouping works one row ahead: m_ahead must hold the first row of a group before
        // readGroup is called.
        m_aheadValid = fetch(m_ahead);
        readGroup();
    } else {
        // The condition does all the work. A feature document fetches until a row matches or the
        // result ends; the other kinds stop after one fetch.
        while (fetch(m_row) && m_kind == PrintFormKind::DocumentFeature && !matchesFeature(m_row)) {
        }
    }
    if (m_kind == PrintFormKind::Document || m_kind == PrintFormKind::DocumentGrouped)
        readPayments();
    m_slotRateRead.fill(false);
    if (hasLines()) {
        m_categoryRate.fill(0.0);
        const std::array<std::optional<double>, 9> rates = DocumentVatSlotRates(*m_transaction, recordId, recordPos);
        // Slot 0 is left out because computeLine uses 0 for a line without a VAT code. Slots
        // without a stored rate stay 0 until a line supplies one.
        for (size_t slot = 1; slot < rates.size(); ++slot)
            if (rates[slot]) {
                m_categoryRate[slot] = *rates[slot];
                m_slotRateRead[slot] = true;
            }
    }
    const bool item = m_kind == PrintFormKind::ItemLabel || m_kind == PrintFormKind::ItemLabelAnyRow
                      || m_kind == PrintFormKind::ItemLabelPlain;
    // The first line is already in m_row, so the index starts at 1: a reference in pass 1 stays on
    // that line, and pass 2 steps to the second.
    m_lineIndex = item ? 0 : 1;
    m_bound = true;
    return true;
}

// Merges the group that starts at m_ahead into m_row and m_groupQuantity. Two rows of 2 and 3
// pieces with equal item, price and discount give one line of 5 when the stock factors add up to 1
// or -1. Afterwards m_row is the group's last row and m_ahead the first row of the next group.
void TPrintFormEngine::readGroup()
{
    if (!m_aheadValid)
        return;
    // The absolute value drops the direction of the stock movement: factors 0 and -1 count the
    // quantity once, and two zeros make it 0.
    const auto quantity = [](const TPrintFormRow &row) {
        return row.Number(QStringLiteral("IS_QUANT"))
               * std::fabs(row.Number(QStringLiteral("DK_ST_IQF")) + row.Number(QStringLiteral("DK_ST_OQF")));
    };
    m_row = m_ahead;
    const QVariant item = m_row.Value(QStringLiteral("IT_ID"));
    const double price = m_row.Number(QStringLiteral("IS_PRICE"));
    const double discount = m_row.Number(QStringLiteral("IS_DISCP"));
    m_groupQuantity = quantity(m_row);
    // When the result ends, m_aheadValid becomes false here and the next call returns at once,
    // leaving the last group in place.
    while ((m_aheadValid = fetch(m_ahead))) {
        if (m_ahead.Value(QStringLiteral("IT_ID")) != item
            || std::fabs(m_ahead.Number(QStringLiteral("IS_PRICE")) - price) > Tolerance
            || std::fabs(m_ahead.Number(QStringLiteral("IS_DISCP")) - discount) > Tolerance)
            break;
        m_row = m_ahead;
        m_groupQuantity += quantity(m_row);
    }
}

void TPrintFormEngine::stepLine()
{
    ++m_lineIndex;
    if (m_kind == PrintFormKind::DocumentGrouped)
        readGroup();
    else
        while (fetch(m_row) && m_kind == PrintFormKind::DocumentFeature && !matchesFeature(m_row)) {
        }
    // Clears the Computed mark, so that computeLine works out the new line.
    m_line = {};
}

// A line the till priced: one of the till's own kinds (sale, void, item discount,
// refund, mark-up, coupon, total and sticker discount) on a document a point of
// sale wrote. The till and the on-line cash registers keep the receipt's currency
// (RC_CURRENCY); the document windows and the imports, which price by the series,
// leave it empty, also on a series of the till's kind.
bool TPrintFormEngine::IsTillLine(const TPrintFormRow &row)
{
    const QVariant kind = row.Value(QStringLiteral("IS_KIND"));
    // A Null kind would convert to 0, which lies within the till's range, so it has to be ruled
    // out first.
    if (kind.isNull() || row.Value(QStringLiteral("RC_CURRENCY")).isNull())
        return false;
    const int id = kind.toInt();
    return id >= 0 && id <= 7;
}

// Whether the series prices its lines with VAT: a price box with VAT on a sales kind,
// or no price box on the till's own kind (documents/model, PriceSourceOf).
bool TPrintFormEngine::SeriesPricesIncludeVat(const TPrintFormRow &row)
{
    const int flags = int(row.Number(QStringLiteral("DS_FLAG")));
    TDocKind kind;
    kind.Id = int(row.Number(QStringLiteral("RC_KIND")));
    kind.Type = int(row.Number(QStringLiteral("DK_TYPE")));
    // The series flags count only for sales; for any other type the prices are taken as being
    // without VAT.
    if (kind.Type != static_cast<int>(TDocType::Sales))
        return false;
    return (flags & SeriesFlag::RetailWithVat) || (flags & SeriesFlag::SuggestedRetail)
        || PriceSourceOf(flags, kind) == TPriceSource::RetailWithVat;
}

// Turns the current row into the line's amounts and adds them to the running sums. Two pieces at
// 12.40 with 24% VAT included and 50% discount give gross 24.80, discounted 12.40, net 10.00,
// discount without VAT 10.00 and total 12.40.
void TPrintFormEngine::computeLine()
{
    // Reference calls this for each value asked for, and without the guard a line with five fields
    // would be summed five times.
    if (m_line.Computed)
        return;
    const TPrintFormRow &row = m_row;
    // The till prices every line with VAT, whatever its series says, and keeps the
    // line's amount with VAT and its net as it showed and totalled them.
    const bool tillLine = IsTillLine(row);
    const bool includesVat = tillLine || SeriesPricesIncludeVat(row);
    const double discountFactor = 1.0 - row.Number(QStringLiteral("IS_DISCP")) / 100.0;
    const double itemRate = row.Number(QStringLiteral("VAT_DATA"));
    const int vatFlag = int(row.Number(QStringLiteral("RC_VATFLAG")));
    // RC_VATFLAG 0 applies no VAT, 2 applies the second rate, and any other value the item's own
    // rate.
    const double appliedRate = vatFlag == 0 ? 0.0 : vatFlag == 2 ? row.Number(QStringLiteral("VAT_DATA2")) : itemRate;
    // VAT is taken out at the item's rate even when the document applies another. With flag 0, a
    // price of 12.40 including 24% gives net 10.00 and total 10.00.
    const double divisor = includesVat ? 100.0 / (itemRate + 100.0) : 1.0;
    const double lineQuantity = m_kind == PrintFormKind::DocumentGrouped
                                    ? m_groupQuantity
                                    : row.Number(QStringLiteral("IS_QUANT"))
                                          * std::fabs(row.Number(QStringLiteral("DK_ST_IQF"))
                                                      + row.Number(QStringLiteral("DK_ST_OQF")));
    const double gross = m_kind == PrintFormKind::DocumentGrouped
                             ? m_groupQuantity * row.Number(QStringLiteral("IS_PRICE"))
                             : row.Number(QStringLiteral("IS_PRICE")) * row.Number(QStringLiteral("IS_QUANT"));
    // Stored amounts belong to a single row. A group's m_row is only its last row, so groups are
    // always calculated from the summed quantity.
    const bool storedAmounts = tillLine && !row.Value(QStringLiteral("IS_VALUE")).isNull()
        && !row.Value(QStringLiteral("IS_NETVALUE")).isNull() && m_kind != PrintFormKind::DocumentGrouped;
    const double discounted
        = storedAmounts ? row.Number(QStringLiteral("IS_VALUE")) : RoundAmount(gross * discountFactor);
    const double net
        = storedAmounts ? row.Number(QStringLiteral("IS_NETVALUE")) : RoundAmount(discounted * divisor);
    m_line.Computed = true;
    m_line.Gross = gross;
    m_line.Net = net;
    m_line.Discount = gross * divisor - net;
    m_line.Divisor = divisor;
    m_line.AppliedRate = appliedRate;
    m_line.DiffersOrExcludes = std::fabs(itemRate - appliedRate) > Tolerance || !includesVat;
    // When the price already holds the applied VAT, the discounted amount is the total; rebuilding
    // it from the rounded net could give a slightly different figure.
    m_line.Total = m_line.DiffersOrExcludes ? RoundAmount(net * (1.0 + appliedRate / 100.0)) : discounted;
    m_line.Quantity = lineQuantity;
    // Only the quantity becomes 0; the line's net, total and gross still go into the sums.
    if (int(row.Number(QStringLiteral("DK_ID"))) == 222 && row.Number(QStringLiteral("IS_QUANT")) < 0)
        m_line.Quantity = 0.0;

    // These are running sums: they cover the lines reached so far and are complete only after the
    // last line has been computed.
    m_sumQuantity += m_line.Quantity;
    m_sumNet += m_line.Net;
    m_sumTotal += m_line.Total;
    m_sumGross += m_line.Gross;
    // A slot whose rate the document's stored figures gave keeps it.
    const QString code = row.Text(QStringLiteral("VAT_CODE"));
    const int category = code.isEmpty() ? 0 : VatCodeToIndex(code.at(0));
    // Otherwise the rate comes from the lines, and a later line of the same category replaces the
    // rate of an earlier one.
    if (category > 0 && !m_slotRateRead[size_t(category)])
        m_categoryRate[size_t(category)] = appliedRate;
}

// Answers the formula evaluator's request for a numbered value. It first brings the row and the
// line's amounts up to the renderer's pass, then lets the kind's own method fill the result. An
// exception leaves an empty value and a trace entry, so one failing field does not stop the print.
void TPrintFormEngine::Reference(int number, int loopCounter, const QString &name, FormulaValue &result,
                                 int &errorOffset, int &context)
{
    Q_UNUSED(name);
    errorOffset = 0;
    context = 0;
    result = FormulaValue();
    const int pass = m_renderer.Pass();
    try {
        const bool steps = m_kind == PrintFormKind::Document || m_kind == PrintFormKind::DocumentFeature
                           || m_kind == PrintFormKind::Payment || m_kind == PrintFormKind::DocumentGrouped
                           || m_kind == PrintFormKind::Loyalty;
        if (steps && pass > m_lineIndex)
            stepLine();
        if (hasLines() && pass <= m_lineCount)
            computeLine();
        switch (m_kind) {
        case PrintFormKind::Document:
        case PrintFormKind::DocumentFeature:
        case PrintFormKind::Payment:
        case PrintFormKind::DocumentGrouped:
            documentValue(number, loopCounter, result);
            break;
        case PrintFormKind::Loyalty:
            loyaltyValue(number, result);
            break;
        default:
            itemValue(number, result);
            break;
        }
    } catch (const std::exception &error) {
        result = FormulaValue();
        AddDebugTrace(QStringLiteral("PrintForm"), QString::fromUtf8(error.what()));
    }
    // These numbers bring the index level with the pass, so later references in the same pass do
    // not step the row again.
    if ((isDocumentKind() && number > 200)
        || (m_kind == PrintFormKind::Loyalty && ((number >= 40 && number <= 49) || (number >= 90 && number <= 99))))
        m_lineIndex = pass;
}

FormulaReferenceCallback TPrintFormEngine::referenceCallback()
{
    // The callback captures this engine, so it must not be called after the engine is gone.
    return [this](int number, int loopCounter, const QString &name, FormulaValue &result, int &errorOffset,
                  int &context) { Reference(number, loopCounter, name, result, errorOffset, context); };
}

QString TPrintFormEngine::Render()
{
    // The line count comes from BindRecord, so a record has to be bound first.
    return m_renderer.Render(m_lineCount, referenceCallback());
}

// Settles the printer and the form, then loads both. A non-zero id already set wins, then the one
// of the series, and for the form lastly DeliveredPrintForm. With printer 0 and form 12, only the
// printer is looked up. Once a document is bound, its row must carry a DS_ID even when both ids
// were given.
bool TPrintFormEngine::PrepareOutput()
{
    // A run opened before any record is bound takes the ids it was given.
    if (isDocumentKind() && (m_bound || m_printerId == 0 || m_formId == 0)) {
        const QVariant series = m_row.Value(QStringLiteral("DS_ID"));
        if (series.isNull() || !series.isValid()) {
            Warn(tr("Δεν βρέθηκε σειρά παραστατικού"));
            return false;
        }
        // The field name goes into the SQL text itself, so only fixed column names may be passed.
        // A Null column converts to 0, which means not set.
        const auto seriesValue = [this, &series](const char *field) {
            return fb::SelectValue(*m_transaction,
                                   QStringLiteral("SELECT %1 FROM DOCSERIES WHERE DS_ID = :ID").arg(QLatin1StringView(field)),
                                   {{QStringLiteral("ID"), series}})
                .toInt();
        };
        if (m_printerId == 0)
            m_printerId = seriesValue("PR_ID");
        if (m_printerId == 0) {
            Warn(tr("Δεν έχει ορισθεί εκτυπωτής"));
            return false;
        }
        if (m_formId == 0)
            m_formId = seriesValue("VF_ID");
        if (m_formId == 0)
            m_formId = DeliveredPrintForm(*m_transaction, series.toInt(), m_kind);
        if (m_formId == 0) {
            Warn(tr("Δεν έχει ορισθεί φόρμα εκτύπωσης"));
            return false;
        }
    }
    if (!LoadForm())
        return false;
    return loadPrinter();
}

// Prints one record. An unprepared print closes any run left open, opens its own and closes it at
// the end; a prepared one needs a run already opened by Begin and leaves it open for the next
// record.
bool TPrintFormEngine::Print(fb::Transaction *transaction, int kind, int recordId, int recordPos, int printerId,
                             int formId, const QString &title, bool prepared)
{
    if (m_busy) {
        AddDebugTrace(QStringLiteral("PrintForm"), QStringLiteral("a print was asked for while one is running"));
        return false;
    }
    if (!prepared) {
        End();
        if (!Begin(transaction, kind, printerId, formId, title, false))
            return false;
    } else if (!m_open) {
        AddDebugTrace(QStringLiteral("PrintForm"), QStringLiteral("a prepared print without an open run"));
        return false;
    }
    // Set only now because End and Begin both refuse to work while it is set.
    m_busy = true;
    bool done = false;
    try {
        done = BindRecord(recordId, recordPos);
        // A prepared run loads its form and printer once: after the first success both ids are
        // set, and later records go straight to printing.
        if (done && (!prepared || m_printerId == 0 || m_formId == 0))
            done = PrepareOutput();
        if (done)
            done = print(title);
    } catch (const std::exception &error) {
        AddDebugTrace(QStringLiteral("PrintForm"), QString::fromUtf8(error.what()));
        done = false;
    }
    // Has to be cleared before the End below, which would otherwise return without closing the
    // run. The catch above makes sure that exceptions get here too.
    m_busy = false;
    // A fiscal document printed without the issuer's tax number: told once for it.
    if (done && m_transaction && (m_kind == PrintFormKind::Document || m_kind == PrintFormKind::Payment
                 || m_kind == PrintFormKind::DocumentGrouped)) {
        // The record is already printed, so a failure here is only traced and does not change the
        // result.
        try {
            WarnMissingIssuerTaxId(*m_transaction, recordId, recordPos, &Warn);
        } catch (const std::exception &error) {
            AddDebugTrace(QStringLiteral("PrintForm"), QString::fromUtf8(error.what()));
        }
    }
    if (!prepared)
        End();
    return done;
}

bool TPrintFormEngine::PrintForFeature(fb::Transaction *transaction, int kind, int recordId, int recordPos,
                                       int printerId, int formId, const QString &title, int featureId,
                                       const QString &featureField)
{
    // Checked here as well as in Print, because a running print still reads the two feature
    // members set below.
    if (m_busy)
        return false;
    m_featureId = featureId;
    // Row lookups are case-sensitive and the column names are stored in upper case.
    m_featureField = featureField.toUpper();
    return Print(transaction, kind, recordId, recordPos, printerId, formId, title, false);
}
