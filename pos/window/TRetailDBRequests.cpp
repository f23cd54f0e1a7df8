/*
 * Answers a group of the sales window's engine requests by joining database look-ups to the open
 * receipt. The methods read the receipt, call a free function or a replaceable callback, and write
 * back through the engine's line operations rather than into the lines themselves. QueueCommand
 * and ChooseSeller start empty, so the owner fills them first; without them a search queues
 * nothing and a seller is found by code alone. The transaction and the engine are held by
 * reference and must outlive the object.
 */
#include "TRetailDBRequests.h"

#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetailDailyReport.h>
#include <pos/setup/RetailItemSearch.h>

#include <core/data/ReturnSign.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <QApplication>

#include <cstring>

std::optional<TPartyChoice> FindOrChooseSeller(fb::Transaction &transaction, const QString &code,
                                               const std::function<int(const QStringList &texts)> &choose)
{
    // A code that finds no active seller ends here and does not fall back to the chooser, so a
    // mistyped code is refused.
    if (!code.isEmpty())
        return FindActiveSeller(transaction, code);
    const QList<TPartyChoice> sellers = ActiveSellers(transaction);
    if (sellers.isEmpty() || !choose)
        return std::nullopt;
    QStringList texts;
    for (const TPartyChoice &row : sellers)
        texts << row.Code + QStringLiteral("  ") + row.Name;
    const int index = choose(texts);
    // The texts were built in the order of sellers, so one index serves both lists. The test
    // covers a cancelled choice (-1) and an answer beyond the list.
    if (index < 0 || index >= sellers.size())
        return std::nullopt;
    return sellers[index];
}

QByteArray AddOnsText(const TSaleLine &line)
{
    QByteArray text;
    // Works on the unsigned bits so that negative numbers split in the same way: 258 becomes the
    // bytes 02 01 00 00, and a removal with id 5 goes in as -5, the bytes FB FF FF FF.
    const auto append = [&text](qint32 value) {
        char bytes[4];
        const quint32 bits = quint32(value);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((bits >> (8 * i)) & 0xFF);
        text.append(bytes, 4);
    };
    if (line.addOnExtras) {
        for (const TLineAddOn &addOn : *line.addOnExtras) {
            if (addOn.Chosen)
                append(addOn.Id);
        }
    }
    if (line.addOnRemovals) {
        for (const TLineAddOn &addOn : *line.addOnRemovals) {
            if (addOn.Chosen)
                append(-addOn.Id);
        }
    }
    return text;
}

TRequestData PaymentTotalsByKind(fb::Transaction &transaction, const QDate &date)
{
    // Cash paid back on a return counts against the takings of its pay kind.
    fb::Query query(&transaction, QStringLiteral("SELECT PT.PK_ID, PK.PK_DESC, SUM(PT.PT_VALUE * %1) FROM PAYMENT PT "
                                                 "LEFT OUTER JOIN PAYKIND PK ON PT.PK_ID = PK.PK_ID LEFT OUTER JOIN "
                                                 "RECEIPT R ON R.RC_ID = PT.RC_ID AND R.RC_POS = PT.PT_POS LEFT OUTER "
                                                 "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND WHERE PT.PT_DATE = "
                                                 ":PTDATE GROUP BY PT.PK_ID,PK.PK_DESC ")
                                      .arg(PaymentDirectionSql(QStringLiteral("DK"), QStringLiteral("PK"))));
    query.setParam(QStringLiteral("PTDATE"), date);
    query.execute();
    TRequestData data;
    // A kind whose sum is null still gets its row, with 0.
    while (query.next())
        data.append({query.asString(1).left(40), query.isNull(2) ? 0.0 : query.asDouble(2)});
    return data;
}

TRetailDBRequests::TRetailDBRequests(fb::Transaction &transaction, T_Retail &engine)
    : m_transaction(transaction)
    , m_engine(engine)
{
    // The default until the owner replaces it: an answer other than mrOk gives an empty code,
    // which SearchItem takes as cancelled.
    SearchItemCode = [](const QString &text) {
        TRetailItemSearch search(QApplication::activeWindow());
        return search.Open(1, text) == mrOk ? search.Code() : QString();
    };
}

qint32 TRetailDBRequests::SearchItem(const QString &text)
{
    const QString code = SearchItemCode ? SearchItemCode(text.trimmed()) : QString();
    // A cancelled search types nothing: an empty code would only be refused as an unknown item.
    if (!code.isEmpty() && QueueCommand)
        QueueCommand(code + QStringLiteral("[PLU]"));
    return 1;
}

qint32 TRetailDBRequests::EnterHook()
{
    // SaleCount counts from 1 and the index from 0: with three lines the current one is index 2.
    // An empty receipt gives -1, and a kept index may lie past the lines, so both ends are tested
    // below.
    const qint32 index = UseKeptLine ? KeptLineIndex : m_engine.Receipt.Header().SaleCount - 1;
    if (index < 0 || std::size_t(index) >= m_engine.Receipt.Lines().size())
        return 1;
    m_engine.Lines.KeepLineAddOns(std::size_t(index), AddOnsText(m_engine.Receipt.Lines()[std::size_t(index)]));
    return 1;
}

qint32 TRetailDBRequests::SelectLineSeller(const QString &code)
{
    const std::optional<TPartyChoice> seller = FindOrChooseSeller(m_transaction, code, ChooseSeller);
    if (!seller)
        return -1;
    qint32 n = m_engine.Receipt.Header().SaleCount;
    if (n < 1 || std::size_t(n) > m_engine.Receipt.Lines().size())
        return -1;
    // The line being typed has no item yet: the seller goes to the line before it.
    if (m_engine.Receipt.Lines()[std::size_t(n - 1)].rec.PriceId == 0)
        --n;
    // A receipt holding just the empty line has come down from 1 to 0 here: no line can take the
    // seller.
    if (n < 1)
        return -1;
    // This call takes the line number from 1, unlike KeepLineAddOns, which takes the index from 0.
    m_engine.Lines.ApplyLineSeller(n, seller->Id, seller->Code.left(5), seller->Name.left(23));
    return 1;
}

qint32 TRetailDBRequests::PrintReceiptCoupon(const QString &seriesCode, bool couponPrint, bool couponGraphic)
{
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    // The receipt keeps its seller as a code followed by a name.
    ShortString<39> sellerName;
    // The name starts right after the code's short string, and the bytes are copied as they lie.
    // The Seller field must therefore be at least as long as the two short strings together.
    std::memcpy(static_cast<void *>(&sellerName), receipt.Seller + sizeof(ShortString<5>), sizeof sellerName);
    TCouponData data;
    data.SeriesCode = seriesCode;
    data.ReceiptNo = receipt.ReceiptNo.text();
    data.ReceiptTime = TRetailBaseRequests::FromDayNumber(receipt.ReceiptDate);
    data.OperatorName = m_engine.Receipt.StatusRecord().ClerkName.text();
    data.PosNo = m_engine.Settings().PosNo;
    data.SellerName = sellerName.text();
    data.AmountDue = receipt.Total;
    return ::PrintReceiptCoupon(m_transaction, data, couponPrint, couponGraphic);
}

qint32 TRetailDBRequests::RecallReceiptLines(const QString &barcode)
{
    QString reference;
    // The leading :: is needed: inside the class the plain name finds this method, which takes
    // other arguments.
    const QList<TRecalledLine> rows = ::RecallReceiptLines(m_transaction, barcode, reference);
    // Set before the rows are looked at, so the receipt refers to the document even when no row
    // becomes a line.
    m_engine.SetReferenceDocument(reference.left(15));
    for (const TRecalledLine &row : rows) {
        // A row without an item (a document without lines, or a line whose price row is gone)
        // would only enter an empty line.
        if (row.PriceId == 0 && row.Barcode.isEmpty())
            continue;
        const TSaleLine *line = m_engine.Receipt.CurrentLine();
        // A committed line is finished and must not be overwritten, so a new one is begun. A line
        // still open is filled in place, which leaves no blank line before the first recalled one.
        if (!line || line->rec.Committed) {
            m_engine.BeginNewLine();
            line = m_engine.Receipt.CurrentLine();
        }
        if (!line)
            break;
        TSalesRec rec;
        // The fields not set below must not hold stray bytes when the record is handed to the
        // engine.
        ClearRecord(rec);
        rec.Code.setText(row.Barcode);
        rec.Description.setText(row.Description);
        rec.PriceId = row.PriceId;
        rec.Department = quint8(row.DepartmentNo);
        rec.Kind = SaleLineKind(row.Kind);
        rec.ItemId = row.ItemId;
        rec.ItemType = row.ItemTypeId;
        rec.PointsPerUnit = qint32(row.Points);
        rec.Price = row.Price;
        rec.Quantity = row.Quantity;
        rec.VatRate = row.VatRate;
        rec.VatCode = row.VatLetter.isNull() ? char(0) : VatCodeByte(row.VatLetter);
        // Read after a new line may have been begun, so that it numbers the line being filled. The
        // line is filled and recalculated before the host is told of it, and committed last.
        qint32 n = m_engine.Receipt.Header().SaleCount;
        m_engine.Lines.FillEnteredLine(rec);
        m_engine.RecalcSaleLine(n);
        m_engine.Host().SaleLineChanged(n);
        m_engine.Lines.CommitLine(true);
    }
    m_engine.RecalcReceiptTotals();
    m_engine.ShowSubtotal();
    return 1;
}

bool TRetailDBRequests::GetItemAttributes(const QString &barcode, qint32 rule)
{
    if (rule < 0 || std::size_t(rule) >= m_engine.Loyalty.Promotions().Bonuses.size())
        return false;
    const TBonusRec &bonus = m_engine.Loyalty.Promotions().Bonuses[std::size_t(rule)];
    TBonusRuleExclusions exclusions;
    exclusions.RuleId = bonus.Id;
    exclusions.VatId = bonus.ExcludedVatId;
    exclusions.ItemTypeId = bonus.ExcludedItemTypeId;
    // The source list bounds the loop, so Category needs at least as many places.
    for (std::size_t n = 0; n < bonus.ExcludedCategories.size(); ++n)
        exclusions.Category[n] = bonus.ExcludedCategories[n];
    return ::GetItemAttributes(m_transaction, barcode, exclusions);
}
