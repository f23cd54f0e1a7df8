/*
 * Fills a test database with a fixed set of master data and drives document entry and saving
 * against it. Seed rows and checks go through DataMod's shared transaction, while a document is
 * entered and saved through a Station with its own connection and transaction. The path runs from
 * prepare and the station's datasets to Save(), and then to the readers of the totals, which see a
 * station's work only once it is committed. Several ids inserted here return as constants in the
 * document builder and as defaults in the header, so they have to change together.
 */
#include "documentsfixture.h"

#include <documents/model/DocumentNumbering.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>

#include <algorithm>
#include <utility>

void DocumentsTest::SetUp()
{
    // Has to come first: the inserts below run through DataMod, and the station later copies its
    // connection parameters.
    DataModTest::SetUp();
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (1, '2026', 'Χρήση 2026', '2026-01-01', '2026-12-31')"));
    // One month on and one day back gives the last day whatever the month's length: February runs
    // from 2026-02-01 to 2026-02-28. The period id equals the month number, which monthOf relies
    // on.
    for (int month = 1; month <= 12; ++month) {
        const QDate first(2026, month, 1);
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (%1, 1, 1, %1, 'Μήνας %1', '%2', '%3')")
                 .arg(month)
                 .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
    }
    // Weeks are counted in sevens from 1 January, not as calendar weeks. Fifty-two of them cover
    // 364 days, so the 53rd starts on 31 December and min() cuts it to that single day. weekOf
    // repeats this arithmetic: 10 March is day 69, 101 + 68 / 7 gives 110, the period from 5 to 11
    // March.
    for (int week = 0; week < 53; ++week) {
        const QDate first = QDate(2026, 1, 1).addDays(7 * week);
        const QDate last = std::min(first.addDays(6), QDate(2026, 12, 31));
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (%1, 1, 2, %2, 'Εβδομάδα', '%3', '%4')")
                 .arg(101 + week)
                 .arg(week + 1)
                 .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate)));
    }
    for (int item : {1, 2})
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (%1, 'I%1', 'Είδος %1', 'Είδος %1', 1, CURRENT_DATE)")
                 .arg(item));
    // The barcode is "B" and the variant id, and newDocument builds the same text from a line's
    // IpId. Variants 11 and 12 share item 1, so figures kept per variant can be told from figures
    // per item.
    for (const auto &[variant, item] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{21, 2}})
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                            "VALUES (%1, %2, 'B%1', 10, CURRENT_DATE)")
                 .arg(variant)
                 .arg(item));
    // Id 10 is the party newDocument writes into the header and the lines, and the default party
    // of a Payment.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (10, 2, 'C001', 'Πελάτης')"));
    exec(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID, WH_LOCAL) VALUES (2, '2', 'Β', 1, 'F')"));
    // DK_ID decides the kind of the documents entered in a series, because newDocument reads it
    // back from here into RC_KIND.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                        "DS_PRINTMODE) VALUES (10, 'ΤΠ', 'Τιμολόγιο', 1, 41, 'T', 0, 4)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                        "DS_PRINTMODE) VALUES (11, 'ΠΙΣ', 'Πιστωτικό', 143, 0, 'T', 0, 4)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                        "DS_PRINTMODE) VALUES (12, 'ΧΕΙ', 'Χειρόγραφο', 1, 0, 'F', 0, 4)"));
    station = std::make_unique<Station>(databasePath(), DataMod->IBase.params());
}

void DocumentsTest::TearDown()
{
    // The station lets go of its connection before the base class tears down the database it is
    // connected to.
    station.reset();
    DataModTest::TearDown();
}

DocumentsTest::Station::Station(const QString &path, const QStringList &params)
{
    Connection.setDatabaseName(path);
    Connection.setParams(params);
    Connection.open();
    Transaction.setConnection(&Connection);
    // With record versions a read gets the last committed row even while another station has
    // changed it. Waiting means that a conflicting write blocks until the other transaction ends,
    // so a test that holds a lock in one station and writes the same row from another on the same
    // thread would hang.
    Transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    // The datasets are built on the open transaction and the saver on the datasets, so this order
    // is fixed and the destructor undoes it backwards.
    Sets = std::make_unique<TDocumentDataSets>(Transaction);
    Save = std::make_unique<TDocumentSave>(Sets->Sets(), Transaction);
}

DocumentsTest::Station::~Station()
{
    // Resetting by hand, rather than leaving it to member destruction, puts the rollback after the
    // users of the transaction are gone and before the connection closes. Whatever a test entered
    // without committing is dropped here.
    Save.reset();
    Sets.reset();
    if (Transaction.isActive())
        Transaction.rollback();
    Connection.close();
}

void DocumentsTest::exec(const QString &sql)
{
    DataMod->ExecSQL(sql, true);
}

QVariant DocumentsTest::value(const QString &sql)
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    // Commits pending work of the shared transaction but keeps it active, so the select can follow
    // without a new start.
    DataMod->IBTransaction.commitRetaining();
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

void DocumentsTest::prepare(Station &station, int series)
{
    TDocumentSaveOptions &options = station.Save->Options();
    options.Switches = TPostingSwitches::All();
    options.LocalWarehouse = 1;
    // Reuses a running transaction, so prepare can be called repeatedly within one. It must be
    // active before the series is looked up on the next line.
    if (!station.Transaction.isActive())
        station.Transaction.start();
    // Only the counter series is taken from the result; the rest of it is not used here.
    options.CounterSeries = GetNextDocNumber(station.Transaction, series).CounterSeries;
}

// Enters the header, then the lines, then the payments, posting each record before the next is
// appended. Amounts follow from the lines' net values: two lines of 40 and 60 give RC_TOTNV1 100
// and RC_VALUE 124. Payments are written as given and are not checked against that value, so a
// test can pay less or more than the document is worth.
void DocumentsTest::newDocument(Station &station, int series, const QDate &date, const QList<Line> &lines,
                                const QList<Payment> &payments, int state, const QVariant &warehouse)
{
    prepare(station, series);
    station.Sets->OpenNew();
    const TDocumentSets sets = station.Sets->Sets();
    const int kind = fb::SelectValue(station.Transaction, QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_ID = %1")
                                                              .arg(series))
                         .toInt();
    double net = 0;
    for (const Line &line : lines)
        net += line.Net;
    TFIBDataSet &header = *sets.Header;
    header.Append();
    header.FieldByName(QStringLiteral("RC_POS")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("RC_DATE")).SetValue(date);
    header.FieldByName(QStringLiteral("RC_TIME")).SetValue(QTime(10, 0));
    header.FieldByName(QStringLiteral("RC_KIND")).SetAsInteger(kind);
    header.FieldByName(QStringLiteral("DS_ID")).SetAsInteger(series);
    header.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
    header.FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(state);
    header.FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(net * 1.24);
    header.FieldByName(QStringLiteral("RC_TOTNV1")).SetAsFloat(net);
    header.FieldByName(QStringLiteral("RC_VATFLAG")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("RC_PRINTED")).SetAsString(QStringLiteral("F"));
    header.FieldByName(QStringLiteral("PA_ID")).SetAsInteger(0);
    // Without an argument this is an empty variant, so a test that needs a certain warehouse on
    // the header has to pass it.
    header.FieldByName(QStringLiteral("WH_ID")).SetValue(warehouse);
    header.Post();
    for (const Line &line : lines) {
        sets.Lines->Append();
        sets.Lines->FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(line.Kind);
        sets.Lines->FieldByName(QStringLiteral("IP_ID")).SetAsInteger(line.IpId);
        sets.Lines->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("B%1").arg(line.IpId));
        sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(line.Quant);
        sets.Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(line.Net);
        sets.Lines->FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(line.Net * 1.24);
        sets.Lines->FieldByName(QStringLiteral("IS_DATE")).SetValue(date);
        sets.Lines->FieldByName(QStringLiteral("IS_TIME")).SetValue(QTime(10, 0));
        sets.Lines->FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
        sets.Lines->Post();
    }
    for (const Payment &payment : payments) {
        sets.Payments->Append();
        sets.Payments->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(payment.PkId);
        sets.Payments->FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(payment.Value);
        sets.Payments->FieldByName(QStringLiteral("PT_DATE")).SetValue(date);
        sets.Payments->FieldByName(QStringLiteral("PT_TIME")).SetValue(QTime(10, 0));
        // Comes from the payment, not from the header, so a payment can belong to another party
        // or, with 0, to none.
        sets.Payments->FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(payment.AccId);
        sets.Payments->Post();
    }
}

TDocumentSaveResult DocumentsTest::saveNew(Station &station, int series, const QDate &date, const QList<Line> &lines,
                                           const QList<Payment> &payments, int state, const QVariant &warehouse)
{
    newDocument(station, series, date, lines, payments, state, warehouse);
    return station.Save->Save();
}

void DocumentsTest::open(Station &station, int rcId)
{
    if (!station.Transaction.isActive())
        station.Transaction.start();
    // The options outlive a save, so each one is set again in case an earlier prepare on this
    // station left other values. The counter series is -1 here because no series is looked up for
    // a stored document.
    station.Save->Options().Switches = TPostingSwitches::All();
    station.Save->Options().LocalWarehouse = 1;
    station.Save->Options().CounterSeries = -1;
    station.Sets->Open(rcId, 1);
}

// Takes the highest id, which is the newest document as long as ids rise. It reads outside the
// station, so an uncommitted document is not counted.
int DocumentsTest::lastDocument()
{
    return value(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
}

namespace {

// Joins the figures of the first row with blanks. A missing row gives an empty text while a row of
// zeros gives "0 0 0", so a test can tell the two apart.
QString figures(const QString &sql)
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    DataMod->IBTransaction.commitRetaining();
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    if (!query.next())
        return {};
    QStringList values;
    for (int i = 0; i < query.columnCount(); ++i)
        values.append(QString::number(query.asDouble(i)));
    return values.join(u' ');
}

} // namespace

// The period may be a month or a week: for 10 March they are 3 and 110.
QString DocumentsTest::itemTotal(int ipId, int fpId, int warehouse)
{
    return figures(QStringLiteral("SELECT ITL_Q1, ITL_Q2, ITL_V1, ITL_V2 FROM ITEMPTOTAL WHERE ITL_TYPE = 1 AND "
                                  "IP_ID = %1 AND FP_ID = %2 AND WH_ID = %3")
                       .arg(ipId)
                       .arg(fpId)
                       .arg(warehouse));
}

QString DocumentsTest::accountTotal(int accId, int fpId)
{
    return figures(QStringLiteral("SELECT ATL_V1, ATL_V2, ATL_TZR FROM ACCOUNTTOTAL WHERE ATL_TYPE = 1 AND "
                                  "ACC_ID = %1 AND FP_ID = %2")
                       .arg(accId)
                       .arg(fpId));
}

// Gives a snapshot that can be compared as a whole, for instance before and after a document is
// cancelled. Rows whose figures are all zero are left out, so a total brought back to zero equals
// one that was never written. The fixed sort order keeps two lists comparable, with items before
// accounts; a party row reads like "account 10 3 124 0 0".
QStringList DocumentsTest::totalRows()
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    DataMod->IBTransaction.commitRetaining();
    QStringList rows;
    fb::Query items(&DataMod->IBTransaction,
                    QStringLiteral("SELECT IP_ID, IT_ID, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, ITL_NVIQ, "
                                   "ITL_NVOQ FROM ITEMPTOTAL WHERE ITL_TYPE = 1 AND (ITL_Q1 <> 0 OR ITL_Q2 <> 0 OR "
                                   "ITL_V1 <> 0 OR ITL_V2 <> 0 OR ITL_NVIQ <> 0 OR ITL_NVOQ <> 0) "
                                   "ORDER BY IP_ID, FP_ID, WH_ID"));
    items.execute();
    while (items.next()) {
        QStringList row{QStringLiteral("item")};
        for (int i = 0; i < items.columnCount(); ++i)
            row.append(QString::number(items.asDouble(i)));
        rows.append(row.join(u' '));
    }
    fb::Query accounts(&DataMod->IBTransaction,
                       QStringLiteral("SELECT ACC_ID, FP_ID, ATL_V1, ATL_V2, ATL_TZR FROM ACCOUNTTOTAL WHERE "
                                      "ATL_TYPE = 1 AND (ATL_V1 <> 0 OR ATL_V2 <> 0 OR ATL_TZR <> 0) "
                                      "ORDER BY ACC_ID, FP_ID"));
    accounts.execute();
    while (accounts.next()) {
        QStringList row{QStringLiteral("account")};
        for (int i = 0; i < accounts.columnCount(); ++i)
            row.append(QString::number(accounts.asDouble(i)));
        rows.append(row.join(u' '));
    }
    return rows;
}
