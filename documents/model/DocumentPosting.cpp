/*
 * Keeps the stock and account totals in step with documents as they are saved. Each change is
 * booked as a pair: the new values with sign 1 and the stored values with sign -1, so that the
 * difference remains. The amounts are multiplied by the factors of the document, line and payment
 * kinds, and one totals row is added for each fiscal period holding the date. Kinds and periods
 * are read once and kept until StartSave drops them. MoveDocument rebooks stored lines and
 * payments when a header change affects them.
 */
#include "DocumentPosting.h"

#include "DocumentModel.h"
#include "TotalRows.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>

#include <map>
#include <vector>

// Named, not anonymous: the Impl below holds these, and a member of an anonymous type
// draws a warning once this file is compiled in a unity batch.
namespace documentposting_detail {

// One row of FISCALPERIOD; both ends belong to the period, and a row missing either date matches
// nothing.
struct TPeriod
{
    int FpId = 0;
    QDate From;
    QDate To;
};

} // namespace documentposting_detail

namespace {

using documentposting_detail::TPeriod;

int intOf(const fb::Query &query, int column)
{
    // A null column reads as 0, so an empty factor posts nothing.
    return query.isNull(column) ? 0 : int(query.asInt64(column));
}

double doubleOf(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0.0 : query.asDouble(column);
}

} // namespace

TPostingSwitches TPostingSwitches::FromSettings()
{
    // The members are filled by position, so the order here must follow their declaration.
    return {AppSettings().OnlineUpdate, AppSettings().OnlineUpdateItem};
}

// True only when the error is a duplicate key and its message names one of the tables. The name is
// searched for as plain text, with case respected; an empty list gives false.
bool IsKeyConflictOn(const fb::DatabaseError &error, std::initializer_list<QLatin1String> tables)
{
    constexpr long uniqueKeyViolation = 335544665; // isc_unique_key_violation
    constexpr long noDuplicates = 335544349;       // isc_no_dup
    if (error.gdsCode() != uniqueKeyViolation && error.gdsCode() != noDuplicates)
        return false;
    const QString message = error.message();
    for (const QLatin1String table : tables) {
        if (message.contains(table))
            return true;
    }
    return false;
}

bool IsTotalsKeyConflict(const fb::DatabaseError &error)
{
    return IsKeyConflictOn(error, {QLatin1String("ITEMPTOTAL"), QLatin1String("ACCOUNTTOTAL")});
}

int LocalWarehouse()
{
    const int id = AppSettings().LocalWarehouseId;
    // A setting of 0 or less counts as not set and gives warehouse 1.
    return id > 0 ? id : 1;
}

// Holds what a posting reuses between calls: the kind and period lookups, and queries prepared on
// first use. The lookups are dropped by StartSave, while the queries last as long as the object.
struct TDocumentPosting::Impl
{
    explicit Impl(fb::Transaction &transaction) : transaction(transaction) {}

    // Only a reference, so the transaction must outlive the posting object.
    fb::Transaction &transaction;
    TPostingSwitches switches;
    int localWarehouse = 1;

    // Kept apart from the map, so that a table without rows is not queried again on each lookup.
    bool kindsRead = false;
    std::map<int, TDocKind> kinds;
    bool payKindsRead = false;
    std::map<int, TPayKind> payKinds;
    bool periodsRead = false;
    std::vector<TPeriod> periods;

    std::unique_ptr<TTotalRows> totalRows;
    std::unique_ptr<fb::Query> itemOfVariant;
    std::unique_ptr<fb::Query> variantOfItem;
    std::unique_ptr<fb::Query> storedHeader;
    std::unique_ptr<fb::Query> storedLine;
    std::unique_ptr<fb::Query> storedPayment;
    std::unique_ptr<fb::Query> kindsQuery;
    std::unique_ptr<fb::Query> payKindsQuery;
    std::unique_ptr<fb::Query> periodsQuery;

    TTotalRows &rows()
    {
        if (!totalRows)
            totalRows = std::make_unique<TTotalRows>(transaction);
        return *totalRows;
    }

    // The SQL counts only on the first call for a slot; later calls get the query prepared then.
    // Each slot must therefore be used with one statement only.
    fb::Query &query(std::unique_ptr<fb::Query> &slot, const QString &sql)
    {
        if (!slot) {
            slot = std::make_unique<fb::Query>(&transaction, sql);
            slot->prepare();
        }
        return *slot;
    }

    // Reads the whole table on the first lookup and answers from memory afterwards. The reference
    // returned points into the map and is valid until StartSave clears it.
    const TDocKind &kind(int id)
    {
        if (!kindsRead) {
            fb::Query &read = query(kindsQuery, QStringLiteral("SELECT DK_ID, DK_TYPE, DK_AC_DF, DK_AC_CF, DK_ST_IVF, "
                                                               "DK_ST_OVF, DK_ST_IQF, DK_ST_OQF, DK_ST_NVIF, "
                                                               "DK_ST_NVOF, DK_CANC_F FROM DOCKIND"));
            read.execute();
            while (read.next()) {
                TDocKind k;
                k.Id = intOf(read, 0);
                k.Type = intOf(read, 1);
                k.AccountDebit = intOf(read, 2);
                k.AccountCredit = intOf(read, 3);
                k.ValueIn = intOf(read, 4);
                k.ValueOut = intOf(read, 5);
                k.QuantIn = intOf(read, 6);
                k.QuantOut = intOf(read, 7);
                k.NoValueIn = intOf(read, 8);
                k.NoValueOut = intOf(read, 9);
                k.Sign = intOf(read, 10);
                kinds[k.Id] = k;
            }
            // Set after the loop, so a read that throws is repeated by the next lookup.
            kindsRead = true;
        }
        // Static because a reference to it is returned; its zero Sign makes a document of an
        // unknown kind post nothing.
        static const TDocKind none;
        const auto found = kinds.find(id);
        return found == kinds.end() ? none : found->second;
    }

    // Works as kind does, on PAYKIND; an unknown payment kind has zero factors and moves no
    // account.
    const TPayKind &payKind(int id)
    {
        if (!payKindsRead) {
            fb::Query &read =
                query(payKindsQuery, QStringLiteral("SELECT PK_ID, PK_TYPE, PK_AC_DF, PK_AC_CF FROM PAYKIND"));
            read.execute();
            while (read.next()) {
                TPayKind k;
                k.Id = intOf(read, 0);
                k.Type = intOf(read, 1);
                k.AccountDebit = intOf(read, 2);
                k.AccountCredit = intOf(read, 3);
                payKinds[k.Id] = k;
            }
            payKindsRead = true;
        }
        static const TPayKind none;
        const auto found = payKinds.find(id);
        return found == payKinds.end() ? none : found->second;
    }

    // The periods whose range holds the date, in FP_ID order.
    std::vector<int> periodsOf(const QDate &date)
    {
        if (!periodsRead) {
            fb::Query &read =
                query(periodsQuery, QStringLiteral("SELECT FP_ID, FP_DATE1, FP_DATE2 FROM FISCALPERIOD ORDER BY FP_ID"));
            read.execute();
            while (read.next())
                periods.push_back({intOf(read, 0), read.asDate(1), read.asDate(2)});
            periodsRead = true;
        }
        std::vector<int> result;
        // Without a valid date there is no period, and the callers then post nothing.
        if (!date.isValid())
            return result;
        // Periods may overlap, and each match counts: if one covers January and another the whole
        // year, 15 January returns both and is booked in both.
        for (const TPeriod &period : periods)
            if (period.From.isValid() && period.To.isValid() && period.From <= date && period.To >= date)
                result.push_back(period.FpId);
        return result;
    }

    QVariant itemOf(const TPostedLine &line)
    {
        // The line's own item wins; with neither item nor variant the result is null and postLine
        // stops.
        if (!line.ItId.isNull() || line.IpId.isNull())
            return line.ItId;
        fb::Query &read = query(itemOfVariant, QStringLiteral("SELECT IT_ID FROM ITEMPRICE WHERE IP_ID = :IP_ID"));
        read.setParam(QStringLiteral("IP_ID"), line.IpId);
        read.execute();
        const QVariant item = read.next() ? read.value(0) : QVariant();
        read.close();
        return item;
    }

    QVariant variantOf(const TPostedLine &line, const QVariant &item)
    {
        // A line that names its variant keeps it; the lookup serves lines that carry only an item.
        if (!line.IpId.isNull() || item.isNull())
            return line.IpId;
        fb::Query &read =
            query(variantOfItem, QStringLiteral("SELECT MAX(IP_ID) FROM ITEMPRICE WHERE IT_ID = :IT_ID"));
        read.setParam(QStringLiteral("IT_ID"), item);
        read.execute();
        const QVariant variant = read.next() ? read.value(0) : QVariant();
        read.close();
        return variant;
    }

    // Multiplies quantity and net value by the line kind's six factors and adds the result to each
    // period. For 3 pieces worth 30 with QuantOut and ValueOut 1 in an ordinary sale, q2 is 3 and
    // v2 is 30; taking the stored line back gives -3 and -30.
    void postLine(const TPostedLine &line, const TPostedHeader &header, double sign)
    {
        if (!StatePostsLines(header.State))
            return;
        const TDocKind &lineKind = kind(line.Kind);
        const TDocKind &documentKind = kind(header.Kind);
        // Three signs combine: the document's own (-1 cancelling, 0 for nothing), the turn for an
        // ordinary line in a returning document, and new against stored. A till return of 3 pieces
        // thus gives 1 * -1 * 1 and books -3.
        const double c = documentKind.Sign * ReturnSign(documentKind, lineKind) * sign;
        const double q = line.Quant;
        const double v = line.NetValue;
        const double q1 = q * lineKind.QuantIn * c;
        const double q2 = q * lineKind.QuantOut * c;
        const double v1 = v * lineKind.ValueIn * c;
        const double v2 = v * lineKind.ValueOut * c;
        const double nviq = q * lineKind.NoValueIn * c;
        const double nvoq = q * lineKind.NoValueOut * c;
        // Lines that move nothing leave here, before the period, item and variant lookups.
        if (q1 == 0 && q2 == 0 && v1 == 0 && v2 == 0 && nviq == 0 && nvoq == 0)
            return;
        const std::vector<int> fpIds = periodsOf(header.Date);
        if (fpIds.empty())
            return;
        const QVariant item = itemOf(line);
        if (item.isNull())
            return; // a line without an item has no stock
        const QVariant variant = variantOf(line, item);
        // A header without a warehouse, null or 0, books into the local one; sameWarehouse applies
        // the same rule and must stay in line with this.
        const int warehouse = header.WhId.isNull() || header.WhId.toInt() == 0 ? localWarehouse : header.WhId.toInt();
        const TItemTotalAmounts amounts{q1, q2, v1, v2, nviq, nvoq};
        for (const int fpId : fpIds)
            rows().AddItemRow(trtMovement, fpId, variant, item, warehouse, amounts, line.Barcode);
    }

    // Adds the same amounts to each period holding the date; a date outside the known periods
    // books nothing.
    void postAccount(int accId, const QDate &date, double debit, double credit, double turnover)
    {
        if (debit == 0 && credit == 0 && turnover == 0)
            return;
        for (const int fpId : periodsOf(date))
            rows().AddAccountRow(trtMovement, fpId, accId, debit, credit, turnover);
    }

    void postHeader(const TPostedHeader &header, double sign)
    {
        if (!StatePostsAccount(header.State))
            return;
        const TDocKind &k = kind(header.Kind);
        // ReturnSign has no part here: the header is booked by its own kind, whose factors already
        // carry the direction.
        const double c = k.Sign * sign;
        // With AccountDebit 1, AccountCredit 0, a value of 124 and a net total of 100, this books
        // debit 124, credit 0 and turnover 100; a kind with Sign -1 books the negatives. Turnover
        // uses the sum of both factors, so it follows whichever side the kind moves.
        postAccount(header.AccId, header.Date, header.Value * k.AccountDebit * c, header.Value * k.AccountCredit * c,
                    header.NetTotal * (k.AccountDebit + k.AccountCredit) * c);
    }

    // A payment books under its own account and date (PAYMENT.ACC_ID, PT_DATE), as
    // the rebuild reads it; one that carries neither books under its header's.
    void postPayment(const TPostedPayment &payment, const TPostedHeader &header, double sign)
    {
        if (!StatePostsPayments(header.State))
            return;
        const TPayKind &pk = payKind(payment.PkId);
        const TDocKind &documentKind = kind(header.Kind);
        // In a returning document, 50 paid with an ordinary kind whose AccountCredit is 1 books a
        // credit of -50. A payment kind that itself gives back is not turned a second time.
        const double c = documentKind.Sign * ReturnSign(documentKind, pk) * sign;
        const int accId = payment.AccId != 0 ? payment.AccId : header.AccId;
        const QDate date = payment.Date.isValid() ? payment.Date : header.Date;
        // Turnover is passed as 0: a payment moves debit and credit only.
        postAccount(accId, date, payment.Value * pk.AccountDebit * c, payment.Value * pk.AccountCredit * c, 0);
    }
};

TDocumentPosting::TDocumentPosting(fb::Transaction &transaction, TPostingSwitches switches, int localWarehouse)
    : m(std::make_unique<Impl>(transaction))
{
    // Switches and warehouse are fixed here for the object's life; StartSave does not read them
    // again.
    m->switches = switches;
    m->localWarehouse = localWarehouse;
}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
TDocumentPosting::~TDocumentPosting() = default;

const TPostingSwitches &TDocumentPosting::Switches() const
{
    return m->switches;
}

int TDocumentPosting::LocalWarehouse() const
{
    return m->localWarehouse;
}

// Makes the next lookups read kinds and periods afresh, so changes made between saves are seen.
// Prepared queries are kept, but references obtained from kind or payKind before this call are no
// longer valid.
void TDocumentPosting::StartSave()
{
    m->kindsRead = false;
    m->kinds.clear();
    m->payKindsRead = false;
    m->payKinds.clear();
    m->periodsRead = false;
    m->periods.clear();
}

// An insert passes only the new pair, a deletion only the stored pair, a change both. Changing 3
// pieces to 5 books 5 and then -3, leaving 2. A pair with either pointer null is skipped.
void TDocumentPosting::PostItemSaleChange(const TPostedLine *newLine, const TPostedHeader *newHeader,
                                          const TPostedLine *storedLine, const TPostedHeader *storedHeader)
{
    if (!m->switches.Items)
        return;
    if (newLine && newHeader)
        m->postLine(*newLine, *newHeader, 1);
    if (storedLine && storedHeader)
        m->postLine(*storedLine, *storedHeader, -1);
}

// Books the header's amounts only; lines and payments have their own calls, or MoveDocument when
// they stay unchanged.
void TDocumentPosting::PostReceiptChange(const TPostedHeader *newHeader, const TPostedHeader *storedHeader)
{
    if (!m->switches.Accounts)
        return;
    if (newHeader)
        m->postHeader(*newHeader, 1);
    if (storedHeader)
        m->postHeader(*storedHeader, -1);
}

void TDocumentPosting::PostPaymentChange(const TPostedPayment *newPayment, const TPostedHeader *newHeader,
                                         const TPostedPayment *storedPayment, const TPostedHeader *storedHeader)
{
    // Payments follow the Accounts switch, as headers do, since both move account totals.
    if (!m->switches.Accounts)
        return;
    if (newPayment && newHeader)
        m->postPayment(*newPayment, *newHeader, 1);
    if (storedPayment && storedHeader)
        m->postPayment(*storedPayment, *storedHeader, -1);
}

namespace {

bool sameWarehouse(const TPostedHeader &a, const TPostedHeader &b, int localWarehouse)
{
    // Null, 0 and the local warehouse's own id count as the same place, so a change among them
    // moves no stock.
    auto of = [localWarehouse](const QVariant &id) { return id.isNull() || id.toInt() == 0 ? localWarehouse : id.toInt(); };
    return of(a.WhId) == of(b.WhId);
}

} // namespace

// Rebooks lines and payments that did not change themselves but whose header did. The header's own
// amounts are not booked here; PostReceiptChange does that.
void TDocumentPosting::MoveDocument(const TPostedHeader &newHeader, const TPostedHeader &storedHeader)
{
    // Date, kind and state decide the period, the factors and whether anything is posted, so a
    // change in one of them affects both lines and payments.
    const bool sameTotals = newHeader.Date == storedHeader.Date && newHeader.Kind == storedHeader.Kind
                            && newHeader.State == storedHeader.State;
    // Lines depend further on the warehouse but not on the party, so a new party alone leaves
    // stock untouched.
    const bool moveLines =
        m->switches.Items && !(sameTotals && sameWarehouse(newHeader, storedHeader, m->localWarehouse));
    const bool movePayments = m->switches.Accounts && !(sameTotals && newHeader.AccId == storedHeader.AccId);
    // Rows are looked up under the stored header's key, so they must still be stored under it when
    // this runs.
    const QVariantMap key{{QStringLiteral("RC_ID"), storedHeader.RcId}, {QStringLiteral("RC_POS"), storedHeader.RcPos}};
    if (moveLines) {
        const std::unique_ptr<fb::Query> linesRows = fb::SelectRows(
            m->transaction,
            QStringLiteral("SELECT S.IP_ID, IP.IT_ID, S.IS_QUANT, S.IS_NETVALUE, S.IS_KIND, S.IT_BARCODE "
                           "FROM ITEMSALE S LEFT OUTER JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID "
                           "WHERE S.RC_ID = :RC_ID AND S.IS_POS = :RC_POS ORDER BY S.IS_ID"),
            key);
        fb::Query &lines = *linesRows;
        // Rows are collected first, so the cursor has been read to its end before posting runs
        // queries of its own.
        std::vector<TPostedLine> stored;
        while (lines.next()) {
            TPostedLine line;
            line.IpId = lines.value(0);
            line.ItId = lines.value(1);
            line.Quant = doubleOf(lines, 2);
            line.NetValue = doubleOf(lines, 3);
            line.Kind = intOf(lines, 4);
            line.Barcode = lines.isNull(5) ? QString() : lines.asString(5);
            stored.push_back(line);
        }
        for (const TPostedLine &line : stored)
            PostItemSaleChange(&line, &newHeader, &line, &storedHeader);
    }
    if (movePayments) {
        const std::unique_ptr<fb::Query> paymentsRows =
            fb::SelectRows(m->transaction,
                           QStringLiteral("SELECT ACC_ID, PK_ID, PT_VALUE, PT_DATE FROM PAYMENT "
                                          "WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS ORDER BY PT_ID"),
                           key);
        fb::Query &payments = *paymentsRows;
        std::vector<TPostedPayment> stored;
        while (payments.next())
            stored.push_back({intOf(payments, 0), intOf(payments, 1), doubleOf(payments, 2), payments.asDate(3)});
        for (const TPostedPayment &payment : stored)
            PostPaymentChange(&payment, &newHeader, &payment, &storedHeader);
    }
}

// Gives the stored side for the Post calls, so it must run before the save overwrites the row.
// When there is no such row it returns false and leaves the header as it was.
bool TDocumentPosting::ReadStoredHeader(int rcId, int rcPos, TPostedHeader &header)
{
    fb::Query &read = m->query(
        m->storedHeader,
        QStringLiteral("SELECT RC_DATE, WH_ID, RC_KIND, RC_STATE, ACC_ID, RC_VALUE, COALESCE(RC_TOTNV1, 0) + "
                       "COALESCE(RC_TOTNV2, 0) + COALESCE(RC_TOTNV3, 0) + COALESCE(RC_TOTNV4, 0) + "
                       "COALESCE(RC_TOTNV5, 0) + COALESCE(RC_TOTNV6, 0) + COALESCE(RC_TOTNV7, 0) + "
                       "COALESCE(RC_TOTNV8, 0) FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"));
    read.setParam(QStringLiteral("RC_ID"), rcId);
    read.setParam(QStringLiteral("RC_POS"), rcPos);
    read.execute();
    const bool found = read.next();
    if (found) {
        header.RcId = rcId;
        header.RcPos = rcPos;
        header.Date = read.asDate(0);
        header.WhId = read.value(1);
        header.Kind = intOf(read, 2);
        // A null state becomes -1, not 0, because 0 is rsFinal and would let the header post.
        header.State = read.isNull(3) ? -1 : int(read.asInt64(3));
        header.AccId = intOf(read, 4);
        header.Value = doubleOf(read, 5);
        header.NetTotal = doubleOf(read, 6);
    }
    // The query is shared by later calls, so its cursor is closed before returning.
    read.close();
    return found;
}

// Also returns the key of the line's document, with which the caller can read the matching stored
// header. The outer join keeps lines without a variant; their item is null, and postLine books
// nothing for them.
bool TDocumentPosting::ReadStoredLine(int isId, TPostedLine &line, int &rcId, int &rcPos)
{
    fb::Query &read = m->query(
        m->storedLine,
        QStringLiteral("SELECT S.RC_ID, S.IS_POS, S.IP_ID, IP.IT_ID, S.IS_QUANT, S.IS_NETVALUE, S.IS_KIND, "
                       "S.IT_BARCODE FROM ITEMSALE S LEFT OUTER JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID "
                       "WHERE S.IS_ID = :IS_ID"));
    read.setParam(QStringLiteral("IS_ID"), isId);
    read.execute();
    const bool found = read.next();
    if (found) {
        rcId = intOf(read, 0);
        rcPos = intOf(read, 1);
        line.IpId = read.value(2);
        line.ItId = read.value(3);
        line.Quant = doubleOf(read, 4);
        line.NetValue = doubleOf(read, 5);
        line.Kind = intOf(read, 6);
        line.Barcode = read.isNull(7) ? QString() : read.asString(7);
    }
    read.close();
    return found;
}

// Works as ReadStoredLine does, for a payment. A null account reads as 0, which postPayment
// replaces with the header's account.
bool TDocumentPosting::ReadStoredPayment(int ptId, TPostedPayment &payment, int &rcId, int &rcPos)
{
    fb::Query &read = m->query(m->storedPayment,
                               QStringLiteral("SELECT RC_ID, PT_POS, ACC_ID, PK_ID, PT_VALUE, PT_DATE FROM PAYMENT "
                                              "WHERE PT_ID = :PT_ID"));
    read.setParam(QStringLiteral("PT_ID"), ptId);
    read.execute();
    const bool found = read.next();
    if (found) {
        rcId = intOf(read, 0);
        rcPos = intOf(read, 1);
        payment.AccId = intOf(read, 2);
        payment.PkId = intOf(read, 3);
        payment.Value = doubleOf(read, 4);
        payment.Date = read.asDate(5);
    }
    read.close();
    return found;
}
