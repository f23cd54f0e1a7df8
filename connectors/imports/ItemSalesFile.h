#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace fb {
class Connection;
}

// The sales lines as the fixed-width text file "ITEMSALE.ASC" (code page 737,
// CR LF): per receipt a header line, one line per sales line and an empty line;
// the lines written are marked in ITEMSALE.IS_UPDTIME. The file is written aside
// and its marks are committed with the record of it (ExportJournal.h): the file
// takes its name whole with every line it holds marked, or the run leaves the
// earlier file and every mark as they were.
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
    // False when the file cannot be created or written, or its marks cannot be
    // stored ("Πρόβλημα κατά τη δημιουργία του αρχείου"), with the words why in Error.
    bool Write(const QString &path);
    int Documents = 0;
    QString Error;
    // The file an earlier run marked and this one put in place instead of writing a new one.
    QStringList Placed;
    // Each step of a run ("receipt <n>" after each receipt, "recorded",
    // "committed", "published"), for tests that end a run there.
    std::function<void(const QString &step)> Step;

    // The lines of the file, in the program's text (before the code-page conversion).
    static QString HeaderLine(const QDate &date, const QString &desk, int house);
    static QString SalesLine(const QString &itemCode, const QDate &date, double quantity, double value,
                             const QString &vatCode);
    // Α "3", Β "1", Γ "2", Δ "4", Ε "0"; a blank otherwise.
    static QString VatCodeDigit(const QString &vatCode);

private:
    fb::Connection &m_database;
};
