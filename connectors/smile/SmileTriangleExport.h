#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace odbc {
class Connection;
}

// A Smile series code and the document type the triangle file gives it.
using TTriangleDocSeries = QPair<QString, QString>;

// The rows of TRIG_DOCSERIES ("code,type" lines): the first two fields of each
// line, lines without a code left out.
QList<TTriangleDocSeries> ParseTriangleDocSeries(const QString &text);
// The proposed file name "TR" + yymmdd + ".599".
QString TriangleFileName(const QDate &today);
// Raises TRIANGLE_PURCHASES_COUNTER (APPINFO, created with 0) and reads it in
// one statement on the main transaction, committed.
int RaiseTrianglePurchasesCounter();

// What the triangle export window selects.
struct TTriangleSelection
{
    QDate fromDate;
    QDate toDate;
    QString supplierFrom;
    QString supplierTo;
    QStringList series; // checked series codes; none selects every series
    QList<TTriangleDocSeries> docSeries; // as stored; compared through the Greek look-alikes
};

// Builds the triangle purchase file from Smile purchase documents: a header,
// one record per line and one per VAT class with a net value, per document.
// A document without a counter in its comment gets the next one, written
// into its comment as "<nnnnnn>"; counters given stay given.
class TTriangleExport final
{
public:
    TTriangleExport(odbc::Connection &connection, TTriangleSelection selection, std::function<int()> nextCounter);

    // The whole text; false with the database's message when a document's
    // comment could not take its counter (the export then ends, no file).
    // Other database errors are thrown.
    bool Build(QByteArray &text, QString &error);

private:
    void LoadVatCodes();
    QString DocType(const QString &docCode) const;

    odbc::Connection &m_connection;
    TTriangleSelection m_selection;
    std::function<int()> m_nextCounter;
    int m_vatCodes[21] = {};
};
