/*
 * Tidies typed desk addresses, adds missing CASH rows for the POS numbers found on receipts, and
 * reads the VAT rate per category. The two database functions run on the caller's transaction and
 * leave it open, so new desks last only if the caller commits.
 */
#include "CashDesks.h"

#include <core/numbers/VatCode.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QList>

using namespace Qt::StringLiterals;

std::optional<QString> NormaliseDeskAddress(const QString &typed)
{
    QString text = typed;
    text.replace(u',', u'.');
    text.remove(u' ');
    if (text.count(u'.') == 3) {
        const QString digits = QString(text).remove(u'.');
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
    }
    return text;
}

int AddInitialDesks(fb::Transaction &transaction, const QString &prefix, bool withDeskColumn)
{
    QList<qint64> numbers;
    const QString queries[] = {
        u"SELECT DISTINCT(RC_POS) FROM RECEIPT WHERE RC_POS NOT IN (SELECT CA_POS FROM CASH) ORDER BY RC_POS "_s,
        u"SELECT DISTINCT(CA_POS) FROM RECEIPT WHERE CA_POS NOT IN (SELECT CA_POS FROM CASH) ORDER BY CA_POS "_s,
    };
    for (int n = 0; n < (withDeskColumn ? 2 : 1); ++n) {
        fb::Query query(&transaction, queries[n]);
        query.execute();
        while (query.next()) {
            // A POS number found in both RC_POS and CA_POS must give one desk, not two.
            if (!query.isNull(0) && !numbers.contains(query.asInt64(0)))
                numbers.append(query.asInt64(0));
        }
    }
    qint64 next = 0;
    {
        // MAX over an empty CASH is null, so numbering then starts at 1.
        const QVariant highest = fb::SelectValue(transaction, u"SELECT MAX(CA_NO) FROM CASH"_s);
        next = highest.isNull() ? 0 : highest.toLongLong();
    }
    fb::Query insert(&transaction,
                     u"INSERT INTO CASH (CA_ID,CA_NO,CA_DESC,CA_POS,CA_HOUSE,CA_IPADDR,CA_TRACE,CT_ID) "
                     "VALUES(GEN_ID(CASH_SEQ,1),:CA_NO,:CA_DESC,:CA_POS,1,:CA_IPADDR,'F',0)"_s);
    for (const qint64 pos : numbers) {
        ++next;
        insert.setParam(u"CA_NO"_s, next);
        // With a highest CA_NO of 4 and the prefix "Desk " the first new row is "Desk 5"; longer
        // texts are cut to 19 characters.
        insert.setParam(u"CA_DESC"_s, QString(prefix + QString::number(next)).left(19));
        insert.setParam(u"CA_POS"_s, pos);
        insert.setParam(u"CA_IPADDR"_s, withDeskColumn ? QVariant(u"0.0.0.0"_s) : QVariant());
        insert.execute();
    }
    return int(numbers.size());
}

std::array<double, 9> CategoryVatRates(fb::Transaction &transaction)
{
    std::array<double, 9> rates{};
    std::array<bool, 9> seen{};
    fb::Query query(&transaction, u"SELECT VAT_CODE, VAT_DATA FROM VAT\nORDER BY VAT_CODE"_s);
    query.execute();
    while (query.next()) {
        const QString code = query.isNull(0) ? QString() : query.asString(0);
        const int k = code.isEmpty() ? 0 : VatCodeToIndex(code.at(0));
        // Index 0 stays unused, and a row without a code lands there and is skipped. A first row
        // with a null rate still claims its category, with 0.
        if (k < 1 || k > 8 || seen[size_t(k)])
            continue;
        seen[size_t(k)] = true;
        rates[size_t(k)] = query.isNull(1) ? 0.0 : query.asDouble(1);
    }
    return rates;
}
