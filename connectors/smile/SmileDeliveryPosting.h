#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

struct TRemoteDocumentLineRecord;
namespace odbc {
class Connection;
}

// A Smile purchase document series (a TrnMDS row): the series the delivery
// documents of a partner chain are posted in.
struct TSmileDocSeries
{
    int id = 0;          // trnFileId
    QString code;        // trnCode
    QString desc;        // PurDesc
    int kind = 0;        // trnKind, the document kind
    int num = 0;         // trnNum
    int stockKind = 0;   // PurDskind
    int accountKind = 0; // PurDckind
};

// The purchase series whose flag word has flag 2 (document series).
QList<TSmileDocSeries> LoadSmileDocumentSeries(odbc::Connection &connection);
// The line slots of a purchase document: the greatest plNum found, 0 without any.
int SmilePurchaseLineCap(odbc::Connection &connection);
// The Smile code of a delivery document: at most two leading zeros of the
// number dropped, the series code in front.
QString SmileDeliveryDocCode(const QString &seriesCode, const QString &docNumber);

// Posts the lines of a partner chain's delivery file into Smile, in file order:
// a PurchDocs header per document (and a new one whenever LineCap lines were
// written), a StockTrans row per line, and on finishing a document its
// SupplTrans row, its totals per VAT class and the links of its line slots.
// Every statement commits on its own.
class TSmileDeliveryPosting final
{
public:
    TSmileDeliveryPosting(odbc::Connection &connection, int lineCap, std::function<void(const QString &)> error);

    // One delivery line; documentKey tells the line's document (its row in the
    // preview), series the Smile series chosen for it. Errors of finishing the
    // previous document are thrown (the line is then not posted).
    void PostLine(const TRemoteDocumentLineRecord &line, int documentKey, const TSmileDocSeries &series);
    // Finishes the last document; its database errors are thrown.
    void Finish();

private:
    int CreateHeader(const TRemoteDocumentLineRecord &line, const TSmileDocSeries &series);
    void PostStockLine(const TRemoteDocumentLineRecord &line);
    void FinishDocument();
    int FirstKey(const QString &sql, const QVariantList &values);

    odbc::Connection &m_connection;
    int m_lineCap;
    std::function<void(const QString &)> m_error;

    int m_lastDocument = 0;
    int m_lineCount = 0;
    int m_supplierId = 0;
    QString m_supplierName;
    QString m_docCode;
    int m_pdFileId = 0;
    QDate m_docDate;
    QDate m_deliveryDate;
    int m_stockKind = 0;
    int m_accountKind = 0;
    QString m_kindText;
    double m_netTotal = 0;
    double m_vatTotal = 0;
    double m_netByVat[11] = {};
    double m_vatByVat[11] = {};
};
