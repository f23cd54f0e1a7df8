#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace fb {
class Connection;
}

// The sales lines as the fixed-width text file "ITEMSALE.ASC" (code page 737,
// CR LF): per receipt a header line, one line per sales line and an empty line;
// the lines written are marked in ITEMSALE.IS_UPDTIME receipt by receipt.
class TItemSalesTextFile final
{
public:
    explicit TItemSalesTextFile(fb::Connection &database);

    QDate DateFrom;
    QDate DateTo;
    bool IncludeExported = false;
    // The clock of the marks.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The earliest and latest RC_DATE of receipts with lines not yet exported.
    void DefaultPeriod();
    // False when the file cannot be created ("Πρόβλημα κατά τη δημιουργία του αρχείου").
    bool Write(const QString &path);
    int Documents = 0;

    // The lines of the file, in the program's text (before the code-page conversion).
    static QString HeaderLine(const QDate &date, const QString &desk, int house);
    static QString SalesLine(const QString &itemCode, const QDate &date, double quantity, double value,
                             const QString &vatCode);
    // Α "3", Β "1", Γ "2", Δ "4", Ε "0"; a blank otherwise.
    static QString VatCodeDigit(const QString &vatCode);

private:
    fb::Connection &m_database;
};
