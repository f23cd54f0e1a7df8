#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>

class TIBData;

// One finding of the database check.
struct TRepairError
{
    int id = 0;
    QString record;
    QString comment;
};

// The ticked checks 1 to 8 of the database check and whether to repair.
struct TRepairOptions
{
    std::array<bool, 8> checks{true, true, true, true, true, true, true, false};
    bool repair = false;
};

// What check 7 reads of one document with its joined series, account and kind.
struct TDocumentFacts
{
    bool kindNull = false;          // RC_KIND empty
    qint64 kind = 0;                // RC_KIND
    bool joinedKindNull = false;    // DOCKIND.DK_ID empty (no such kind)
    qint64 joinedKind = 0;          // DOCKIND.DK_ID
    bool seriesNull = false;        // RECEIPT.DS_ID empty
    bool joinedSeriesNull = false;  // DOCSERIES.DS_ID empty (no such series)
    bool joinedAccountNull = false; // ACCOUNT.ACC_ID empty (no such account)
    int accountType = 0;            // ACC_TYPE
    int kindType = 0;               // DK_TYPE
    double value = 0;               // RC_VALUE
    double linesValue = 0;          // sum of the lines' IS_VALUE (0 without lines)
};

// The database check and repair over items, prices, sales lines, documents and
// customers. Checks run on an own read-committed transaction of the database's
// connection; each repair statement is committed (retaining) on its own and a
// failing one is skipped. A failing check query (other than check 8) ends the
// run by throwing the database error.
class TRepairRun final
{
public:
    explicit TRepairRun(TIBData &database);
    ~TRepairRun();

    void Run(const TRepairOptions &options);
    // Step 9: the empty values of sales lines and documents, always run.
    void FixEmptyValues();

    void AddRepairError(int id, const QString &record, const QString &comment);
    const QList<TRepairError> &Errors() const { return m_errors; }

    // The reasons check 7 finds in one document, in order.
    static QStringList DocumentFaults(const TDocumentFacts &facts);
    // The error type of a number: 1 and 2 have a text, the others none.
    static QString ErrorTypeText(int id);

private:
    struct Impl;
    void runCheck(int number, const TRepairOptions &options);
    void checkDocuments();
    void repair(const QString &sql);

    TIBData &m_database;
    std::unique_ptr<Impl> d;
    QList<TRepairError> m_errors;
};
