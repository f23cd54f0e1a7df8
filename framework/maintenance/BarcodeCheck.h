#pragma once

#include <QList>
#include <QString>

#include <functional>

class TIBData;

// A wrong barcode found by the barcode check.
struct TBarcodeError
{
    QString barcode;
    QString comment;
};

// Tests the check digit and length of every barcode of ITEMPRICE, then of
// ITEMSALE, on the database's main transaction, and can replace a wrong code by
// its corrected one (each correction committed retaining; a failing one skipped).
class TBarcodeCheck final
{
public:
    // The counters the window shows, after every row.
    struct Counters
    {
        qint64 total = 0;     // "Σύνολο": rows of the table under test
        qint64 tested = 0;    // "Ελέχθηκαν"
        qint64 wrong = 0;     // "Λανθασμένα", over both tables
        qint64 corrected = 0; // "Διορθώθηκαν", over both tables
    };
    using Progress = std::function<void(const Counters &)>;

    explicit TBarcodeCheck(TIBData &database);

    void Run(bool correct, const Progress &progress = {});

    void AddBarcodeError(const QString &barcode, const QString &comment);
    const QList<TBarcodeError> &Errors() const { return m_errors; }
    const Counters &Count() const { return m_counters; }

private:
    void pass(const QString &table, const QString &key, bool correct, const Progress &progress);

    TIBData &m_database;
    QList<TBarcodeError> m_errors;
    Counters m_counters;
};
