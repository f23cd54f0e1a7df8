/*
 * Builds the semicolon-separated account, payment and document lines of a date range and writes
 * them to files. Each of the three line builders runs a list query bound to DATE1 and DATE2 and
 * reads its columns by position, so a change to a SELECT list must be matched in the builder.
 * Payments and documents add a header line per row and then detail lines from a second query that
 * is bound again for each row. Retail documents are not listed one by one but summed by day, with
 * header ids made from the site and the date or from one document chosen for the group.
 */
#include "OkAccountingFiles.h"

#include "OkSalesFile.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>

#include <QDir>
#include <QFile>

namespace OkAccountingFiles {

namespace {

// The chain's party type: the account's eighth feature, else "02" for a supplier, "01" for others.
const char *const PartyType = "COALESCE(AF.AF_CODE, CASE WHEN A.ACC_TYPE = 1 THEN '02' ELSE '01' END)";

// Turns a null column into an empty field and trims the padding of fixed-length text, so the
// widths cut later apply to the real content.
QString Text(const fb::Query &query, int column)
{
    return query.isNull(column) ? QString() : query.asString(column).trimmed();
}

QString Join(const QStringList &fields)
{
    return fields.join(u';');
}

QStringList Zeros(int count)
{
    QStringList zeros;
    for (int i = 0; i < count; ++i)
        zeros << QStringLiteral("0");
    return zeros;
}

// A document detail line: the 26 fields from the item code on.
QString DetailLine(const QString &headerId, int lineNo, const QString &code, const QString &quant, double price,
                   double net, double rate, double vat, double value)
{
    // The line has 26 fields counting the DOCDTL tag: the 14 listed here, 11 zeros and the closing
    // value. Positions carry the meaning, so the empty strings and zeros have to stay in their
    // places.
    QStringList fields{QStringLiteral("DOCDTL"),
                       headerId,
                       QString::number(lineNo),
                       code,
                       QStringLiteral("0"),
                       quant,
                       FormatAmount(price),
                       FormatAmount(net),
                       FormatAmount(rate),
                       FormatAmount(vat),
                       QString(),
                       QString(),
                       QString(),
                       QString()};
    fields << Zeros(11) << FormatAmount(value);
    return Join(fields);
}

// Picks the item code of a daily total from its VAT rate. The rate is a percentage and is compared
// in thousandths as an integer, so 13.0 becomes 13000 and small floating-point differences do not
// matter. Department counts at 24 percent alone, where 6 gives ZPT and others Z19. A rate outside
// 0, 6, 13 and 24 gives an empty code.
QString ZCode(double rate, int department)
{
    const int r = qRound(rate * 1000);
    if (r == 0)
        return QStringLiteral("Z36");
    if (r == 6000)
        return QStringLiteral("Z4");
    if (r == 13000)
        return QStringLiteral("Z9");
    if (r == 24000)
        return department == 6 ? QStringLiteral("ZPT") : QStringLiteral("Z19");
    return {};
}

// Maps the account's VAT flag to the exported code: 0 becomes 3, 2 stays 2, and a null or other
// value becomes 1.
QString VatRegime(const fb::Query &query, int column)
{
    if (query.isNull(column))
        return QStringLiteral("1");
    switch (query.asInt64(column)) {
    case 0:
        return QStringLiteral("3");
    case 2:
        return QStringLiteral("2");
    default:
        return QStringLiteral("1");
    }
}

// The keys have to match the :DATE1 and :DATE2 of the list queries. Both days are included, since
// the queries use BETWEEN.
QVariantMap Range(const QDate &from, const QDate &to)
{
    return {{QStringLiteral("DATE1"), from}, {QStringLiteral("DATE2"), to}};
}

// The retail documents of a date: kinds below 20 whose series has the chain's code.
const char *const RetailLines =
    "FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS JOIN DOCSERIES DS ON DS.DS_ID = "
    "R.DS_ID LEFT JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
    "WHERE R.RC_DATE = :D AND DS.DK_ID < 20 AND COALESCE(TRIM(DS.DS_OK_CODE), '') <> '' ";

} // namespace

// The day stands before the month: 5 March 2024 gives 20240503. File names and the date fields of
// the lines share this form.
QString FormatFileDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyddMM"));
}

// Rounds to two decimals first and writes a point as the decimal sign, whatever the locale uses.
QString FormatAmount(double value)
{
    return FloatToStrWithSeparator(RoundDecimals(2, value), u'.');
}

// Accepts a comma or a point, so "1,50" is read as 1.5 and goes through the numeric overload. Text
// that is not a number comes back with its commas turned into points: "1.234,5" becomes "1.234.5",
// and an empty string stays empty.
QString FormatAmount(const QString &text)
{
    const QString normal = QString(text).trimmed().replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok ? FormatAmount(value) : QString(text).replace(u',', u'.');
}

// Joins site, day, month and year without leading zeros, so site 3 on 5 March 2024 gives 3532024.
QString RetailHeaderId(int site, const QDate &date)
{
    return QString::number(site) + QString::number(date.day()) + QString::number(date.month())
           + QString::number(date.year());
}

QString AccountsFileName(const QDate &today)
{
    return QStringLiteral("Marketer-") + FormatFileDate(today) + QStringLiteral(".csv");
}

// For 1 to 31 March 2024 the name is Payment-from-20240103-to-20243103.csv, with the day before
// the month as FormatFileDate writes it.
QString PaymentsFileName(const QDate &from, const QDate &to)
{
    return QStringLiteral("Payment-from-") + FormatFileDate(from) + QStringLiteral("-to-") + FormatFileDate(to)
           + QStringLiteral(".csv");
}

QString DocumentsFileName(const QDate &from, const QDate &to)
{
    return QStringLiteral("Documents-from-") + FormatFileDate(from) + QStringLiteral("-to-") + FormatFileDate(to)
           + QStringLiteral(".csv");
}

// Accounts of types 1 and 2 that appear in a receipt of the period. The same SELECT is used twice,
// once for receipts naming the account in ACC_ID and once for ACC2_ID. UNION ALL does not merge
// the halves, so an account met in both columns gives a row from each.
QString AccountListSql()
{
    const QString select = QStringLiteral(
        "SELECT A.ACC_AFM, A.ACC_NAME, A.ACC_ADDR1, A.ACC_ADDR1NO, A.ACC_ZIP, A.ACC_PHONE1, A.ACC_EMAIL, A.ACC_FAX, "
        "A.ACC_DOY, A.ACC_JOB, A.ACC_VATFLAG, A.CN_CODE, %1 AS PARTY_TYPE FROM ACCOUNT A LEFT JOIN ACCOUNTFEATURE AF ON AF.AF_ID = "
        "A.AF8_ID WHERE A.ACC_TYPE IN (1, 2) AND A.ACC_ID IN (SELECT R.%2 FROM RECEIPT R WHERE R.RC_DATE BETWEEN :DATE1 "
        "AND :DATE2) ");
    const QString party = QString::fromLatin1(PartyType);
    // The two-argument form of arg fills both places in one pass, so the inserted party expression
    // is not itself searched for place markers.
    return select.arg(party, QStringLiteral("ACC_ID")) + QStringLiteral("UNION ALL ")
           + select.arg(party, QStringLiteral("ACC2_ID"));
}

// Lists payment documents one by one. The kinds 0 and 46 are left out here because
// RetailPaymentListSql gathers them by day. The series must have a DS_OK_CODE that is neither null
// nor blank.
QString PaymentListSql()
{
    return QStringLiteral("SELECT R.RC_ID, R.RC_POS, A.ACC_CODE, A.ACC_AFM, %1 AS PARTY_TYPE, DS.DS_OK_CODE, DS.DS_CODE, R.RC_NO, "
                       "R.RC_DATE, R.RC_COMMENT FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID JOIN ACCOUNT A ON "
                       "A.ACC_ID = R.ACC_ID LEFT JOIN ACCOUNTFEATURE AF ON AF.AF_ID = A.AF8_ID WHERE R.RC_DATE BETWEEN "
                       ":DATE1 AND :DATE2 AND COALESCE(TRIM(DS.DS_OK_CODE), '') <> '' AND DS.DK_ID NOT IN (0, 46, 21, "
                       "26, 52, 112) ORDER BY R.RC_DATE, R.RC_POS, R.RC_ID")
            .arg(QString::fromLatin1(PartyType));
}

// One row for each date, account, feature code and series. HEADER_ID takes one document to stand
// for the group, the greatest as text and not as a number: of position 1 with ids 99 and 100 the
// candidates are 1299 and 12100, and 1299 wins.
QString RetailPaymentListSql()
{
    return QStringLiteral("SELECT R.RC_DATE, A.ACC_CODE, AF.AF_CODE, DS.DS_CODE, MAX(CAST(R.RC_POS AS VARCHAR(11)) || '2' "
                       "|| CAST(R.RC_ID AS VARCHAR(11))) AS HEADER_ID FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID JOIN "
                       "ACCOUNT A ON A.ACC_ID = R.ACC_ID LEFT JOIN ACCOUNTFEATURE AF ON AF.AF_ID = A.AF8_ID WHERE "
                       "R.RC_DATE BETWEEN :DATE1 AND :DATE2 AND DS.DK_ID IN (0, 46) GROUP BY R.RC_DATE, A.ACC_CODE, "
                       "AF.AF_CODE, DS.DS_CODE ORDER BY R.RC_DATE, A.ACC_CODE, DS.DS_CODE");
}

// Takes kinds above 19, so it does not overlap with the retail queries, which take those below 20.
// A document kind without a type counts as 0 and is kept. For series code 8206 the ACC_AFM comes
// from the second account when there is one, while the account code still comes from the first.
QString DocumentListSql()
{
    return QStringLiteral("SELECT R.RC_ID, R.RC_POS, A.ACC_CODE, CASE WHEN TRIM(DS.DS_OK_CODE) = '8206' AND A2.ACC_ID IS "
                       "NOT NULL THEN A2.ACC_AFM ELSE A.ACC_AFM END AS ACC_AFM, %1 AS PARTY_TYPE, DS.DS_OK_CODE, DS.DS_CODE, R.RC_NO, R.RC_DATE, "
                       "R.RC_COMMENT FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID JOIN DOCKIND DK ON DK.DK_ID = "
                       "DS.DK_ID JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID LEFT JOIN ACCOUNT A2 ON A2.ACC_ID = R.ACC2_ID "
                       "LEFT JOIN ACCOUNTFEATURE AF ON AF.AF_ID = A.AF8_ID WHERE R.RC_DATE BETWEEN :DATE1 AND :DATE2 "
                       "AND COALESCE(TRIM(DS.DS_OK_CODE), '') <> '' AND DS.DK_ID > 19 AND COALESCE(DK.DK_TYPE, 0) NOT "
                       "IN (3, 4) ORDER BY R.RC_DATE, R.RC_POS, R.RC_ID")
            .arg(QString::fromLatin1(PartyType));
}

namespace {

// Both arguments have to agree: a column selected as the party type must also be grouped, while a
// constant needs no grouping. The grouped text carries its own comma and space, because it is
// placed directly before DS.DS_CODE.
QString RetailDaysSql(const QString &party, const QString &grouped)
{
    return QStringLiteral(
        "SELECT R.RC_DATE, A.ACC_CODE, %1 AS PARTY_TYPE, DS.DS_CODE FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID JOIN "
        "ACCOUNT A ON A.ACC_ID = R.ACC_ID LEFT JOIN ACCOUNTFEATURE AF ON AF.AF_ID = A.AF8_ID WHERE R.RC_DATE BETWEEN "
        ":DATE1 AND :DATE2 AND DS.DK_ID < 20 AND COALESCE(TRIM(DS.DS_OK_CODE), '') <> '' GROUP BY R.RC_DATE, "
        "A.ACC_CODE, %2DS.DS_CODE ORDER BY R.RC_DATE, A.ACC_CODE, DS.DS_CODE").arg(party, grouped);
}

} // namespace

// Groups by the feature code as well, so one account and series yield separate rows for different
// codes.
QString SalesListSql()
{
    return RetailDaysSql(QStringLiteral("AF.AF_CODE"), QStringLiteral("AF.AF_CODE, "));
}

// The party type is a constant empty string here, hence the empty second argument. DocumentLines
// does not read that column from these rows.
QString ZListSql()
{
    return RetailDaysSql(QStringLiteral("''"), QString());
}

// Writes one line of 17 fields per account, with texts cut to fixed lengths. The column numbers
// follow the SELECT in AccountListSql, where 10 is ACC_VATFLAG and 12 the party type. The ACC_AFM,
// cut to 10 characters, fills two fields in a row.
QStringList AccountLines(fb::Transaction &transaction, const QDate &from, const QDate &to, const TSettings &settings)
{
    auto rows = fb::SelectRows(transaction, AccountListSql(), Range(from, to));
    QStringList lines;
    while (rows->next()) {
        const QString afm = Text(*rows, 0).left(10);
        lines << Join({QStringLiteral("Marketers"), settings.ShopNo.left(3), Text(*rows, 12).left(2), afm, afm,
                       Text(*rows, 1).left(35), Text(*rows, 2).left(30), Text(*rows, 3).left(5), Text(*rows, 4).left(5),
                       Text(*rows, 5).left(15), Text(*rows, 6).left(30), Text(*rows, 7).left(15),
                       Text(*rows, 8).left(30), QString(), Text(*rows, 9).left(20), VatRegime(*rows, 10),
                       Text(*rows, 11).left(4)});
    }
    return lines;
}

// Writes the single documents first and the retail groups after them. Each PAYHDR is followed by
// its PAYDTL lines, which repeat the header's id and count from 1.
QStringList PaymentLines(fb::Transaction &transaction, const QDate &from, const QDate &to, const TSettings &settings)
{
    QStringList lines;
    fb::Query details(&transaction,
                      QStringLiteral("SELECT P.PK_ID, M.PM_OK_CODE, P.PT_VALUE FROM PAYMENT P LEFT JOIN PAYMODE M ON "
                                     "M.PM_ID = P.PM_ID WHERE P.RC_ID = :RCID AND P.PT_POS = :RCPOS ORDER BY P.PT_ID"));
    // The kinds 41, 42 and 43 become 1, 2 and 3, and others become 4. The retail query further
    // down does the same mapping in SQL, so the two have to be changed together.
    const auto movement = [](qint64 kind) {
        return kind >= 41 && kind <= 43 ? QString::number(kind - 40) : QStringLiteral("4");
    };
    auto documents = fb::SelectRows(transaction, PaymentListSql(), Range(from, to));
    while (documents->next()) {
        // The digit between position and document number tells the exports apart: position 1 and
        // document 55 give 1255 here and 1155 in DocumentLines.
        const QString id = QString::number(documents->asInt64(1)) + u'2' + QString::number(documents->asInt64(0));
        lines << Join({QStringLiteral("PAYHDR"), settings.CompanyCode, settings.ShopNo, id, Text(*documents, 2),
                       Text(*documents, 3), Text(*documents, 4), Text(*documents, 5), Text(*documents, 6),
                       Text(*documents, 7), FormatFileDate(documents->asDate(8)), Text(*documents, 9)});
        // The detail query is created once, and each document sets both parameters before
        // executing it again.
        details.setParam(QStringLiteral("RCID"), documents->asInt64(0));
        details.setParam(QStringLiteral("RCPOS"), documents->asInt64(1));
        details.execute();
        int n = 0;
        while (details.next())
            lines << Join({QStringLiteral("PAYDTL"), id, QString::number(++n), movement(details.asInt64(0)),
                           Text(details, 1), FormatAmount(details.asDouble(2)), QString(), QString(), QString()});
        // A document without payments still gets one detail line, with movement 4 and no amount,
        // so its header does not stand alone.
        if (n == 0)
            lines << Join({QStringLiteral("PAYDTL"), id, QStringLiteral("1"), QStringLiteral("4"), QString(), QString(),
                           QString(), QString(), QString()});
    }

    // Mapping the kind inside the query lets GROUP BY 1, 2 add up payments with the same movement
    // and payment code, so each combination gives one line.
    fb::Query retailDetails(
        &transaction,
        QStringLiteral("SELECT CASE WHEN P.PK_ID BETWEEN 41 AND 43 THEN P.PK_ID - 40 ELSE 4 END AS MOVE, M.PM_OK_CODE, "
                       "SUM(P.PT_VALUE) FROM PAYMENT P JOIN RECEIPT R ON R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS JOIN "
                       "DOCSERIES DS ON DS.DS_ID = R.DS_ID LEFT JOIN PAYMODE M ON M.PM_ID = P.PM_ID WHERE R.RC_DATE = :D "
                       "AND DS.DK_ID IN (0, 46) GROUP BY 1, 2"));
    auto retail = fb::SelectRows(transaction, RetailPaymentListSql(), Range(from, to));
    while (retail->next()) {
        const QDate date = retail->asDate(0);
        const QString id = Text(*retail, 4);
        // A retail header has no ACC_AFM or comment, and the day number from OkSalesFile takes the
        // place of the document number.
        lines << Join({QStringLiteral("PAYHDR"), settings.CompanyCode, settings.ShopNo, id, Text(*retail, 1), QString(),
                       Text(*retail, 2), QStringLiteral("2702"), Text(*retail, 3),
                       QString::number(OkSalesFile::DayNumber(date)), FormatFileDate(date), QString()});
        retailDetails.setParam(QStringLiteral("D"), date);
        retailDetails.execute();
        int n = 0;
        while (retailDetails.next())
            lines << Join({QStringLiteral("PAYDTL"), id, QString::number(++n), Text(retailDetails, 0),
                           Text(retailDetails, 1), FormatAmount(retailDetails.asDouble(2)), QString(), QString(),
                           QString()});
    }
    return lines;
}

// Writes three blocks in turn: the single documents, the retail sales of each day by item, and the
// daily totals by VAT rate and department. The blocks share the DOCHDR and DOCDTL layout and
// differ in their header ids.
QStringList DocumentLines(fb::Transaction &transaction, const QDate &from, const QDate &to, const TSettings &settings)
{
    QStringList lines;
    fb::Query details(&transaction,
                      QStringLiteral("SELECT IT.IT_CODE, S.IS_QUANT, S.IS_PRICE, S.IS_NETVALUE, S.VAT_DATA, S.IS_VALUE "
                                     "FROM ITEMSALE S LEFT JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID LEFT JOIN ITEM IT ON "
                                     "IT.IT_ID = IP.IT_ID WHERE S.RC_ID = :RCID AND S.IS_POS = :RCPOS ORDER BY S.IS_ID"));
    auto documents = fb::SelectRows(transaction, DocumentListSql(), Range(from, to));
    while (documents->next()) {
        const QString id = QString::number(documents->asInt64(1)) + u'1' + QString::number(documents->asInt64(0));
        lines << Join({QStringLiteral("DOCHDR"), settings.CompanyCode, settings.ShopNo, id, QString(),
                       Text(*documents, 2), Text(*documents, 3), Text(*documents, 4), Text(*documents, 5),
                       Text(*documents, 6), Text(*documents, 7), FormatFileDate(documents->asDate(8)),
                       Text(*documents, 9)});
        details.setParam(QStringLiteral("RCID"), documents->asInt64(0));
        details.setParam(QStringLiteral("RCPOS"), documents->asInt64(1));
        details.execute();
        int n = 0;
        while (details.next()) {
            // The VAT amount is the line's value less its net value, so 12.40 with a net of 10.00
            // gives 2.40. The closing field carries the net here, whereas the retail blocks below
            // put the gross there.
            const double net = details.asDouble(3);
            lines << DetailLine(id, ++n, Text(details, 0), FormatAmount(details.asDouble(1)), details.asDouble(2), net,
                                details.asDouble(4), details.asDouble(5) - net, net);
        }
    }

    // RetailLines supplies the joins and the filter on :D, and ends in a space so that GROUP BY
    // can follow. The quantity counts rows of kind 0 alone while the value adds up all of them,
    // and groups whose value is not above zero are dropped. The price is the highest of the day.
    fb::Query salesDetails(&transaction,
                           QStringLiteral("SELECT IT.IT_CODE, S.VAT_DATA, SUM(CASE WHEN S.IS_KIND = 0 THEN S.IS_QUANT "
                                          "ELSE 0 END), MAX(S.IS_PRICE), SUM(S.IS_VALUE) ")
                               + QString::fromLatin1(RetailLines)
                               + QStringLiteral("GROUP BY IT.IT_CODE, S.VAT_DATA HAVING SUM(S.IS_VALUE) > 0 "
                                                "ORDER BY IT.IT_CODE, S.VAT_DATA"));
    auto sales = fb::SelectRows(transaction, SalesListSql(), Range(from, to));
    while (sales->next()) {
        const QDate date = sales->asDate(0);
        const QString id = RetailHeaderId(settings.Site, date);
        lines << Join({QStringLiteral("DOCHDR"), settings.CompanyCode, settings.ShopNo, id, QString(), Text(*sales, 1),
                       QStringLiteral("0000"), Text(*sales, 2), QStringLiteral("270"), Text(*sales, 3),
                       QString::number(OkSalesFile::DayNumber(date)), FormatFileDate(date), QString()});
        salesDetails.setParam(QStringLiteral("D"), date);
        salesDetails.execute();
        int n = 0;
        while (salesDetails.next()) {
            // Retail values include VAT and the rate is a percentage, so the net is worked back:
            // 124.00 at 24 percent gives 124 / 1.24 = 100.00 net and 24.00 VAT.
            const double rate = salesDetails.asDouble(1);
            const double gross = salesDetails.asDouble(4);
            const double net = gross / (1 + rate / 100);
            lines << DetailLine(id, ++n, Text(salesDetails, 0), FormatAmount(salesDetails.asDouble(2)),
                                salesDetails.asDouble(3), net, rate, gross - net, gross);
        }
    }

    // Sums the same retail lines by VAT rate and department instead of by item, since these two
    // values decide the code from ZCode.
    fb::Query zDetails(&transaction, QStringLiteral("SELECT S.VAT_DATA, IP.DP_NO, SUM(S.IS_VALUE) ")
                                         + QString::fromLatin1(RetailLines)
                                         + QStringLiteral("GROUP BY S.VAT_DATA, IP.DP_NO HAVING SUM(S.IS_VALUE) > 0 "
                                                          "ORDER BY S.VAT_DATA, IP.DP_NO"));
    auto z = fb::SelectRows(transaction, ZListSql(), Range(from, to));
    while (z->next()) {
        const QDate date = z->asDate(0);
        // The leading 4 keeps this header apart from the sales header of the same day: 3532024
        // there becomes 43532024 here.
        const QString id = u'4' + RetailHeaderId(settings.Site, date);
        lines << Join({QStringLiteral("DOCHDR"), settings.CompanyCode, settings.ShopNo, id, QString(), Text(*z, 1),
                       Text(*z, 1), QStringLiteral("09"), QStringLiteral("2702"), Text(*z, 3),
                       QString::number(OkSalesFile::DayNumber(date)), FormatFileDate(date), QString()});
        zDetails.setParam(QStringLiteral("D"), date);
        zDetails.execute();
        int n = 0;
        while (zDetails.next()) {
            const double rate = zDetails.asDouble(0);
            const double gross = zDetails.asDouble(2);
            const double net = gross / (1 + rate / 100);
            // Each total is written as one piece whose price is the gross sum. A line without a
            // department is passed to ZCode as department 0, which gets the ordinary code of its
            // rate.
            lines << DetailLine(id, ++n, ZCode(rate, zDetails.isNull(1) ? 0 : int(zDetails.asInt64(1))),
                                QStringLiteral("1"), gross, net, rate, gross - net, gross);
        }
    }
    return lines;
}

// Returns true without creating or changing a file when there are no lines, so true does not mean
// that a file exists. Otherwise the result is that of the write, and the error text is not passed
// on.
bool WriteFile(const QString &folder, const QString &name, const QStringList &lines)
{
    if (lines.isEmpty())
        return true;
    // A CR LF goes after each line, the last one included.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Written beside the file and renamed only when whole (TExportFile).
    QString error;
    return WriteExportFile(QDir(folder).filePath(name), ConvertCodePage(text, CodePageNone), error);
}

} // namespace OkAccountingFiles
