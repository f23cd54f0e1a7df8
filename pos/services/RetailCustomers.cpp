/*
 * Reads, searches and stores customers, the ACCOUNT rows of ACC_TYPE 2, and keeps the call log and
 * two card checks beside them. The search and phone lookups select CustomerColumns and read a row
 * by position, while the card reads the whole row by name and sets CardDetails. That flag travels
 * with the customer to SaveCustomerCard, where it decides which columns are compared and written.
 * One table, CardWrittenColumns, drives the comparison, the UPDATE and the INSERT. Callers supply
 * the transaction: LogCall and SaveCustomerCard commit it and keep it open, the lookups never end
 * it.
 */
#include "RetailCustomers.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

#include <vector>

namespace {

// The order is a contract with CustomerOf, which reads ACC_ID as column 0 and ACC_ADDR1NO as
// column 18: a column added in the middle shifts those after it. The comments and map columns are
// left out, so a customer read this way keeps CardDetails false.
const QString CustomerColumns = QStringLiteral(
    " SELECT  ACC_ID, ACC_DISCP, ACC_PRICEID, ACC_CODE, ACC_NAME, ACC_DNAME,  ACC_AFM, ACC_PHONE1, ACC_PHONE2, "
    "ACC_MOBILE, ACC_ADDR1, ACC_ADDR2, ACC_AREA, ACC_ZIP, ACC_JOB, ACC_DOY, ACC_FLOOR, ACC_CITY, ACC_ADDR1NO FROM "
    "ACCOUNT");

// The customer of a row of CustomerColumns, its columns read by position.
TRetailCustomer CustomerOf(const std::function<QVariant(int)> &column)
{
    const auto text = [&column](int index) { return column(index).toString(); };
    TRetailCustomer customer;
    customer.Id = column(0).toInt();
    customer.DiscountPercent = column(1).toDouble();
    // Kept as a QVariant so that a Null price list stays distinct from list 0.
    customer.PriceListId = column(2);
    customer.Code = text(3);
    customer.Name = text(4).left(39);
    customer.SecondName = text(5).left(39);
    customer.TaxId = text(6).left(15);
    customer.Phone1 = text(7).left(15);
    customer.Phone2 = text(8).left(15);
    customer.Mobile = text(9);
    customer.Address1 = text(10).left(50);
    customer.Address2 = text(11).left(50);
    customer.Area = text(12);
    customer.PostCode = text(13);
    customer.Occupation = text(14).left(29);
    customer.TaxOffice = text(15).left(19);
    customer.Floor = text(16).left(5);
    customer.City = text(17).left(50);
    customer.StreetNo = text(18).left(5);
    return customer;
}

TRetailCustomer CustomerOf(const fb::Query &query)
{
    return CustomerOf([&query](int index) { return query.value(index); });
}

} // namespace

void OpenCustomerSearch(TFIBDataSet &rows, fb::Transaction &transaction, const QString &text)
{
    QString pattern = text;
    pattern.replace(u'*', u'%');
    // "Pap*" becomes "Pap%" and is matched with LIKE, where an underscore also stands for any one
    // character; "Pap" is matched with =. Without the CAST Firebird would take the parameter's
    // type and length from the column compared, and a text longer than a short column could be
    // rejected.
    const QString condition = pattern.contains(u'%') ? QStringLiteral(" LIKE CAST(:TEXT AS VARCHAR(255))")
                                                     : QStringLiteral(" = CAST(:TEXT AS VARCHAR(255))");
    QString sql = CustomerColumns + QStringLiteral(" WHERE ( ACC_AFM ") + condition;
    for (const char *column : {"ACC_PHONE1", "ACC_PHONE2", "ACC_MOBILE", "ACC_NAME", "ACC_ADDR1"})
        sql += QStringLiteral(" OR ") + QLatin1String(column) + condition;
    // The bracket closes the ORs before the AND, which binds tighter: without it ACC_TYPE = 2
    // would restrict only the ACC_ADDR1 comparison.
    sql += QStringLiteral(") AND ACC_TYPE = 2 ORDER BY ACC_NAME");
    // Closed first because rows may still be open on an earlier search; the SQL comes before the
    // parameter because it is what names TEXT.
    rows.Close();
    rows.SetTransaction(&transaction);
    rows.SetSelectSQL(sql);
    rows.ParamByName(QStringLiteral("TEXT")).SetValue(pattern);
    rows.Open();
}

TRetailCustomer CustomerAtCursor(const TDataSet &rows)
{
    return CustomerOf([&rows](int index) { return rows.Field(index)->Value(); });
}

QList<TRetailCustomer> SearchCustomers(fb::Transaction &transaction, const QString &text)
{
    TFIBDataSet rows;
    OpenCustomerSearch(rows, transaction, text);
    QList<TRetailCustomer> customers;
    for (rows.First(); !rows.Eof(); rows.Next())
        customers.append(CustomerAtCursor(rows));
    return customers;
}

int SelectRecord(fb::Transaction &transaction, const QString &text, const TCustomerChooser &chooser,
                 TRetailCustomer &customer)
{
    try {
        TFIBDataSet rows;
        OpenCustomerSearch(rows, transaction, text);
        if (rows.Eof())
            return 2;
        // Steps past the first row to learn whether a second exists, without counting the rest: a
        // single match lands on Eof. First() then goes back, so that the chooser starts at the
        // first row and a single match is read from it.
        rows.Next();
        const bool several = !rows.Eof();
        rows.First();
        // Several matches without a chooser count as cancelled.
        if (several && !(chooser && chooser(rows)))
            return 2;
        customer = CustomerAtCursor(rows);
    } catch (const std::exception &) {
        return 3;
    }
    return 1;
}

int FindCustomerIdByCode(fb::Transaction &transaction, const QString &code)
{
    fb::Query query(&transaction, QStringLiteral("SELECT ACC_ID FROM ACCOUNT  WHERE ACC_CODE=:CODE AND ACC_TYPE=2"));
    query.setParam(QStringLiteral("CODE"), code);
    query.execute();
    return query.next() ? int(query.asInt64(0)) : -1;
}

std::optional<TRetailCustomer> FindCustomerByPhone(fb::Transaction &transaction, const QString &phone)
{
    // One parameter serves both comparisons. When several customers share the number, the first
    // row the server returns is taken, as no order is asked for.
    fb::Query query(&transaction, CustomerColumns
                                      + QStringLiteral(" WHERE (ACC_PHONE1 = :ACC_PHONE1 OR ACC_PHONE2 = :ACC_PHONE1) "
                                                       "AND ACC_TYPE = 2"));
    query.setParam(QStringLiteral("ACC_PHONE1"), phone);
    query.execute();
    if (!query.next())
        return std::nullopt;
    return CustomerOf(query);
}

namespace {

// The card's customer of a row read with every column of ACCOUNT.
TRetailCustomer CustomerCardOf(fb::Query &query)
{
    // Columns are found by name because SELECT * returns them in the table's order. A column the
    // table lacks (negative index) and a Null both read as an empty text. Unlike in CustomerOf no
    // text is cut, so a save writes back full values.
    const auto text = [&query](const char *name) {
        const int index = query.columnIndex(QLatin1String(name));
        return index < 0 || query.isNull(index) ? QString() : query.asString(index);
    };
    TRetailCustomer customer;
    customer.Id = int(query.value(QStringLiteral("ACC_ID")).toLongLong());
    customer.DiscountPercent = query.value(QStringLiteral("ACC_DISCP")).toDouble();
    customer.PriceListId = query.value(QStringLiteral("ACC_PRICEID"));
    customer.Code = text("ACC_CODE");
    customer.Name = text("ACC_NAME");
    customer.SecondName = text("ACC_DNAME");
    customer.TaxId = text("ACC_AFM");
    customer.Phone1 = text("ACC_PHONE1");
    customer.Phone2 = text("ACC_PHONE2");
    customer.Mobile = text("ACC_MOBILE");
    customer.Address1 = text("ACC_ADDR1");
    customer.Address2 = text("ACC_ADDR2");
    customer.Area = text("ACC_AREA");
    customer.PostCode = text("ACC_ZIP");
    customer.Occupation = text("ACC_JOB");
    customer.TaxOffice = text("ACC_DOY");
    customer.Floor = text("ACC_FLOOR");
    customer.City = text("ACC_CITY");
    customer.StreetNo = text("ACC_ADDR1NO");
    customer.Comments = text("ACC_COMMENTS");
    customer.Latitude = text("ACC_LATITUDE");
    customer.Longitude = text("ACC_LONGITUDE");
    const int map = query.columnIndex(QStringLiteral("ACC_MAP"));
    if (map >= 0 && !query.isNull(map))
        customer.Map = query.asBytes(map);
    // Marks that the comments, coordinates and map were read. Without it SaveCustomerCard leaves
    // those four columns out, so a customer from the search cannot blank them.
    customer.CardDetails = true;
    return customer;
}

// What the card writes of a customer: the column, its caption on the card, the
// value it stores (an empty comment or map as Null), and whether only a card that
// read the comments and map fields writes it.
struct TCardColumn
{
    const char *column;
    const char *caption;
    QVariant (*value)(const TRetailCustomer &);
    bool cardDetail;
};

QVariant TextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A column added here must also be read by CustomerCardOf, otherwise a save puts the field's
// default over the stored value. Discount, mobile and city are read into the customer but have no
// entry: they are not written, and a change of them by someone else does not stop a save.
const TCardColumn CardWrittenColumns[] = {
    {"ACC_CODE", QT_TRANSLATE_NOOP("TRetailDBForm", "Κωδικός"), [](const TRetailCustomer &c) { return QVariant(c.Code); }, false},
    {"ACC_NAME", QT_TRANSLATE_NOOP("TRetailDBForm", "Επωνυμία"), [](const TRetailCustomer &c) { return QVariant(c.Name); }, false},
    {"ACC_DNAME", QT_TRANSLATE_NOOP("TRetailDBForm", "Διακριτική Επωνυμία"),
     [](const TRetailCustomer &c) { return QVariant(c.SecondName); }, false},
    {"ACC_PHONE1", QT_TRANSLATE_NOOP("TRetailDBForm", "Τηλέφωνο 1"), [](const TRetailCustomer &c) { return QVariant(c.Phone1); },
     false},
    {"ACC_PHONE2", QT_TRANSLATE_NOOP("TRetailDBForm", "Τηλέφωνο 2"), [](const TRetailCustomer &c) { return QVariant(c.Phone2); },
     false},
    {"ACC_ADDR1", QT_TRANSLATE_NOOP("TRetailDBForm", "Διεύθυνση 1"),
     [](const TRetailCustomer &c) { return QVariant(c.Address1); }, false},
    {"ACC_ADDR1NO", QT_TRANSLATE_NOOP("TRetailDBForm", "Αριθμός Διεύθυνσης"),
     [](const TRetailCustomer &c) { return QVariant(c.StreetNo); }, false},
    {"ACC_ADDR2", QT_TRANSLATE_NOOP("TRetailDBForm", "Διεύθυνση 2"),
     [](const TRetailCustomer &c) { return QVariant(c.Address2); }, false},
    {"ACC_AREA", QT_TRANSLATE_NOOP("TRetailDBForm", "Περιοχή"), [](const TRetailCustomer &c) { return QVariant(c.Area); }, false},
    {"ACC_ZIP", QT_TRANSLATE_NOOP("TRetailDBForm", "Ταχ.Κώδικας"), [](const TRetailCustomer &c) { return QVariant(c.PostCode); },
     false},
    {"ACC_FLOOR", QT_TRANSLATE_NOOP("TRetailDBForm", "Όροφος"), [](const TRetailCustomer &c) { return QVariant(c.Floor); }, false},
    {"ACC_AFM", QT_TRANSLATE_NOOP("TRetailDBForm", "Α.Φ.Μ."), [](const TRetailCustomer &c) { return QVariant(c.TaxId); }, false},
    {"ACC_PRICEID", QT_TRANSLATE_NOOP("TRetailDBForm", "Τιμοκατάλογος"), [](const TRetailCustomer &c) { return c.PriceListId; },
     false},
    {"ACC_JOB", QT_TRANSLATE_NOOP("TRetailDBForm", "Επάγγελμα"), [](const TRetailCustomer &c) { return QVariant(c.Occupation); },
     false},
    {"ACC_DOY", QT_TRANSLATE_NOOP("TRetailDBForm", "Δ.Ο.Υ."), [](const TRetailCustomer &c) { return QVariant(c.TaxOffice); },
     false},
    {"ACC_COMMENTS", QT_TRANSLATE_NOOP("TRetailDBForm", "Σχόλια"), [](const TRetailCustomer &c) { return TextOrNull(c.Comments); },
     true},
    {"ACC_LATITUDE", QT_TRANSLATE_NOOP("TRetailDBForm", "Συντεταγμένες"),
     [](const TRetailCustomer &c) { return QVariant(c.Latitude); }, true},
    {"ACC_LONGITUDE", QT_TRANSLATE_NOOP("TRetailDBForm", "Συντεταγμένες"),
     [](const TRetailCustomer &c) { return QVariant(c.Longitude); }, true},
    {"ACC_MAP", QT_TRANSLATE_NOOP("TRetailDBForm", "Χάρτης"),
     [](const TRetailCustomer &c) { return c.Map.isEmpty() ? QVariant() : QVariant(c.Map); }, true},
};

// The columns the card writes: the comments and map fields only when it read them.
std::vector<const TCardColumn *> WrittenColumns(bool cardDetails)
{
    // The pointers refer to the static table, so they stay valid after the vector is gone. The
    // result holds 15 columns without the card details and 19 with them.
    std::vector<const TCardColumn *> columns;
    for (const TCardColumn &column : CardWrittenColumns)
        if (cardDetails || !column.cardDetail)
            columns.push_back(&column);
    return columns;
}

// Brings values to one form for comparison: Null and empty text are equal, blanks at the ends drop
// off, and a price list held as the number 3 equals the text "3".
QString CardValueText(const QVariant &value)
{
    return value.toString().trimmed();
}

// Why the card read as asRead may not be written over the customer's row: the
// row deleted, or a column the card writes changed since it was read (named with
// its value then and now). Empty when the row is as read; the row is locked for
// the transaction then.
QString CardChangedSinceRead(fb::Transaction &transaction, const TRetailCustomer &asRead, bool cardDetails)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("TRetailDBForm", text); };
    // WITH LOCK holds the row until the transaction ends, so nobody can change it between this
    // comparison and the UPDATE in SaveCustomerCard.
    fb::Query row(&transaction, QStringLiteral("SELECT * FROM ACCOUNT WHERE ACC_ID = :ACC_ID AND ACC_TYPE = 2 WITH LOCK"));
    row.setParam(QStringLiteral("ACC_ID"), asRead.Id);
    row.execute();
    // Stopping here matters: SaveCustomerCard would otherwise not find the id and would insert the
    // deleted customer anew.
    if (!row.next())
        return tr("Η εγγραφή διαγράφηκε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε.") + u'\n'
               + tr("Οι μεταβολές σας δεν καταχωρήθηκαν.");
    const TRetailCustomer now = CustomerCardOf(row);
    QStringList lines;
    for (const TCardColumn *column : WrittenColumns(cardDetails)) {
        const QVariant was = column->value(asRead);
        const QVariant is = column->value(now);
        // An empty map gives an invalid QVariant, so one side can be bytes and the other Null;
        // both types are tested for that. Bytes are reported only as changed, without their
        // content.
        if (was.typeId() == QMetaType::QByteArray || is.typeId() == QMetaType::QByteArray) {
            if (was.toByteArray() != is.toByteArray())
                lines << QStringLiteral("%1: %2").arg(tr(column->caption), tr("άλλαξε"));
        } else if (CardValueText(was) != CardValueText(is)) {
            // A phone changed from 210 to 211 gives "Τηλέφωνο 1: «210» → «211»". The
            // three-argument arg() fills the places in one pass, so a "%1" inside a value stays as
            // it is.
            lines << QStringLiteral("%1: «%2» → «%3»").arg(tr(column->caption), CardValueText(was), CardValueText(is));
        }
    }
    if (lines.isEmpty())
        return {};
    lines.prepend(tr("Η εγγραφή άλλαξε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε:"));
    lines << tr("Οι μεταβολές σας δεν καταχωρήθηκαν.");
    return lines.join(u'\n');
}

} // namespace

std::optional<TRetailCustomer> ReadCustomerCard(fb::Transaction &transaction, const QString &phone, int id)
{
    // A phone decides alone, and id is then ignored.
    const bool byPhone = !phone.isEmpty();
    fb::Query query(&transaction,
                    byPhone ? QStringLiteral("SELECT * FROM ACCOUNT WHERE (ACC_PHONE1 = :ACC_PHONE1 OR ACC_PHONE2 = "
                                             ":ACC_PHONE1) AND ACC_TYPE = 2")
                            : QStringLiteral("SELECT * FROM ACCOUNT WHERE ACC_ID = :ACC_ID AND ACC_TYPE = 2"));
    if (byPhone)
        query.setParam(QStringLiteral("ACC_PHONE1"), phone);
    else
        query.setParam(QStringLiteral("ACC_ID"), id);
    query.execute();
    if (!query.next())
        return std::nullopt;
    return CustomerCardOf(query);
}

QString FindCallerName(fb::Transaction &transaction, const QString &number)
{
    const std::optional<TRetailCustomer> customer = FindCustomerByPhone(transaction, number);
    // The name comes from CustomerOf and so has at most 39 characters. A caller known only by
    // mobile stays a number here, though CallHistory finds that customer.
    return customer ? customer->Name : number;
}

QString WithheldCallerText()
{
    return QStringLiteral("Α.Α.");
}

void LogCall(fb::Transaction &transaction, int posNo, int userId, const QString &number, int line,
             const QDateTime &now)
{
    fb::Query query(&transaction,
                    QStringLiteral(" INSERT INTO CALLLOG (CL_ID,CL_POS,USER_ID,CL_DATE,CL_TIME,CL_PHONE,CL_STATUS) VALUES "
                                   "(GEN_ID(CALLLOG_SEQ,1),:CL_POS,:USER_ID,:CL_DATE,:CL_TIME,:CL_PHONE,:CL_STATUS) "));
    query.setParam(QStringLiteral("CL_POS"), posNo);
    // An id of 0 or below is stored as Null; the outer join in CallHistory still lists such a
    // call, without a user name.
    query.setParam(QStringLiteral("USER_ID"), userId > 0 ? QVariant(userId) : QVariant());
    query.setParam(QStringLiteral("CL_DATE"), now.date());
    query.setParam(QStringLiteral("CL_TIME"), now.time());
    query.setParam(QStringLiteral("CL_PHONE"), number.isEmpty() ? WithheldCallerText() : number.left(15));
    query.setParam(QStringLiteral("CL_STATUS"), line);
    query.execute();
    // Commits whatever else is pending in the caller's transaction too.
    transaction.commitRetaining();
}

QList<TCallHistoryRow> CallHistory(fb::Transaction &transaction)
{
    // The outer joins keep calls from unknown numbers, and ACC_TYPE = 2 stands in the ON clause
    // because in WHERE it would drop them. A number shared by two customers gives two rows for one
    // call. The day is the server's, while LogCall stores the date it is given.
    fb::Query query(&transaction,
                    QStringLiteral(" SELECT ACC.ACC_CODE, ACC.ACC_NAME, CL.CL_PHONE, CL.CL_TIME, CL.CL_STATUS, "
                                   "US.USER_NAME FROM CALLLOG CL LEFT OUTER JOIN ACCOUNT ACC ON (ACC.ACC_PHONE1=CL.CL_PHONE "
                                   "OR ACC.ACC_PHONE2=CL.CL_PHONE OR ACC.ACC_MOBILE=CL.CL_PHONE) AND ACC.ACC_TYPE = 2 LEFT "
                                   "OUTER JOIN USERS US ON US.USER_ID=CL.USER_ID WHERE CL.CL_DATE =CURRENT_DATE  ORDER BY "
                                   "CL.CL_TIME DESC"));
    query.execute();
    QList<TCallHistoryRow> rows;
    while (query.next())
        rows.append({query.asString(0), query.asString(1), query.asString(2), query.asTime(3),
                     int(query.isNull(4) ? 0 : query.asInt64(4)), query.asString(5)});
    return rows;
}

bool CardExpired(const QDateTime &today, const QDateTime &expiry)
{
    // Only the dates are compared, so a card expiring today at 00:00 is still accepted all day.
    return expiry.isValid() && expiry.date() < today.date();
}

bool CheckCardLastUse(fb::Transaction &transaction, const QString &code, int days, const QDate &workingDate)
{
    // With a workingDate of 31 March and 30 days, receipts after 1 March count. The upper bound is
    // the server's date, not workingDate.
    fb::Query query(&transaction,
                    QStringLiteral(" SELECT MAX(R.RC_DATE) FROM RECEIPT R  JOIN CARD C ON C.CD_CODE = R.RC_CARDNO  WHERE "
                                   "C.CD_CODE =:CODE  AND R.RC_DATE > :DATE AND R.RC_DATE <=CURRENT_DATE"));
    query.setParam(QStringLiteral("CODE"), code);
    query.setParam(QStringLiteral("DATE"), workingDate.addDays(-days));
    query.execute();
    // MAX without GROUP BY returns one row even when nothing matches, so the Null test, not
    // next(), tells whether there was a receipt.
    return query.next() && !query.isNull(0);
}

QString MissingCustomerDataMessage()
{
    return QCoreApplication::translate("TRetailDBForm", "Ελλειπή στοιχεία πελάτη\r\nΗ εγγραφή δεν θα καταχωρηθεί");
}

bool CustomerDataComplete(const TRetailCustomer &customer)
{
    // The phones are joined, so either one is enough; a mobile alone is not.
    return !customer.Name.trimmed().isEmpty() && !customer.Code.trimmed().isEmpty()
           && !QString(customer.Phone1 + customer.Phone2).trimmed().isEmpty();
}

bool SaveCustomerCard(fb::Transaction &transaction, TRetailCustomer &customer, QString &errorText,
                      const TRetailCustomer *asRead)
{
    if (!CustomerDataComplete(customer)) {
        errorText = MissingCustomerDataMessage();
        return false;
    }
    try {
        // The check runs in the same transaction as the write, so its lock lasts until the commit;
        // a refusal rolls back to release it. Without asRead the row is overwritten whatever it
        // holds now.
        if (asRead) {
            errorText = CardChangedSinceRead(transaction, *asRead, customer.CardDetails);
            if (!errorText.isEmpty()) {
                transaction.rollbackRetaining();
                return false;
            }
        }
        const QVariant existing = fb::SelectValue(
            transaction, QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_ID = :ACC_ID AND ACC_TYPE = 2"),
            {{QStringLiteral("ACC_ID"), customer.Id}});
        QStringList names;
        QStringList sets;
        // For code and name, sets joins to "ACC_CODE=:ACC_CODE,ACC_NAME=:ACC_NAME". The INSERT
        // starts its values with a colon and joins the names with ",:", giving
        // ":ACC_CODE,:ACC_NAME".
        for (const TCardColumn *column : WrittenColumns(customer.CardDetails)) {
            names << QLatin1String(column->column);
            sets << QLatin1String(column->column) + QStringLiteral("=:") + QLatin1String(column->column);
        }
        const QString sql =
            existing.isValid()
                ? QStringLiteral("UPDATE ACCOUNT SET %1 WHERE ACC_ID=:ACC_ID").arg(sets.join(u','))
                : QStringLiteral("INSERT INTO ACCOUNT (ACC_ID,ACC_TYPE,%1,CN_CODE) VALUES (GEN_ID(ACCOUNT_SEQ,1),2,:%2,'GR')")
                      .arg(names.join(u','), names.join(QStringLiteral(",:")));
        fb::Query query(&transaction, sql);
        for (const TCardColumn *column : WrittenColumns(customer.CardDetails))
            query.setParam(QLatin1String(column->column), column->value(customer));
        // Only the UPDATE names :ACC_ID; the INSERT takes its id from the generator.
        if (query.hasParam(QStringLiteral("ACC_ID")))
            query.setParam(QStringLiteral("ACC_ID"), customer.Id);
        query.execute();
        transaction.commitRetaining();
        // The server made a new row's id, so it is looked up by the code just stored.
        customer.Id = FindCustomerIdByCode(transaction, customer.Code);
    } catch (const std::exception &error) {
        // Undoes the failed write and keeps the transaction open; other uncommitted work in it is
        // undone too.
        transaction.rollbackRetaining();
        errorText = QCoreApplication::translate("TRetailDBForm",
                                                "Σφάλμα στην καταχώρηση στοιχείων πελάτη\r\nΗ εγγραφή δεν θα καταχωρηθεί");
        Q_UNUSED(error);
        return false;
    }
    return true;
}
