#pragma once

#include <documents/model/DocumentSave.h>

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A day of the fiscal year the fixture sets up.
inline const QDate March(2026, 3, 10);

// A site database with the fiscal year 2026 (months FP_ID 1..12, weeks from FP_ID 101),
// two items with three variants, a customer, a second warehouse and three series:
// 10 "ΤΠ" sales kind 1 numbered automatically at 41, 11 "ΠΙΣ" the cancelling kind 143
// at 0, 12 "ΧΕΙ" kind 1 numbered by hand.
class DocumentsTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    struct Line
    {
        int IpId = 11;
        double Quant = 0;
        double Net = 0;
        int Kind = 1;
    };
    struct Payment
    {
        int PkId = 41;
        double Value = 0;
        // The payment's own party; 0 is a payment without one.
        int AccId = 10;
    };
    // One station: its own connection (with DataMod's parameters) and saving
    // transaction (read committed, record versions, waiting on locks) and its document datasets.
    struct Station
    {
        Station(const QString &path, const QStringList &params);
        ~Station();
        fb::Connection Connection;
        fb::Transaction Transaction;
        std::unique_ptr<TDocumentDataSets> Sets;
        std::unique_ptr<TDocumentSave> Save;
    };

    static void exec(const QString &sql);
    static QVariant value(const QString &sql);
    // Options of a save at this site: every posting on, local warehouse 1, the counter
    // series of the header's series.
    static void prepare(Station &station, int series);
    // A new document in the station's datasets (not saved).
    static void newDocument(Station &station, int series, const QDate &date, const QList<Line> &lines,
                            const QList<Payment> &payments = {}, int state = 0, const QVariant &warehouse = {});
    static TDocumentSaveResult saveNew(Station &station, int series, const QDate &date, const QList<Line> &lines,
                                       const QList<Payment> &payments = {}, int state = 0,
                                       const QVariant &warehouse = {});
    // Opens a stored document for editing in the station.
    static void open(Station &station, int rcId);
    static int lastDocument();

    // The month and the week of a date of 2026.
    static int monthOf(const QDate &date) { return date.month(); }
    static int weekOf(const QDate &date) { return 101 + (date.dayOfYear() - 1) / 7; }

    // "Q1 Q2 V1 V2" of an item total row of type 1; empty when there is none.
    static QString itemTotal(int ipId, int fpId, int warehouse = 1);
    // "V1 V2 TZR" of a party total row of type 1; empty when there is none.
    static QString accountTotal(int accId, int fpId);
    // Every type-1 row of both totals with a figure other than zero, one text each.
    static QStringList totalRows();

protected:
    std::unique_ptr<Station> station;
};
