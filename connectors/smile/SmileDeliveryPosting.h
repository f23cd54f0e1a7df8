#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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
// Each delivery document goes in whole or not at all: its headers, lines,
// account rows and totals in one ODBC transaction, committed when the document
// is finished and rolled back when finishing it fails (a run that dies leaves
// none of it). A document whose code Smile holds already is not posted again: its
// lines are passed by and its code listed in AlreadyPosted.
class TSmileDeliveryPosting final
{
public:
    TSmileDeliveryPosting(odbc::Connection &connection, int lineCap, std::function<void(const QString &)> error);
    ~TSmileDeliveryPosting();

    // One delivery line; documentKey tells the line's document (its row in the
    // preview), series the Smile series chosen for it. A previous document that
    // cannot be finished is rolled back and shown, and this line goes on.
    void PostLine(const TRemoteDocumentLineRecord &line, int documentKey, const TSmileDocSeries &series);
    // Finishes the last document; its database errors are thrown after it was rolled back.
    void Finish();

    // The Smile codes of the documents passed by because Smile holds them already.
    QStringList AlreadyPosted;

private:
    // Starts a delivery document: false when Smile holds its code already.
    bool beginDocument(const TRemoteDocumentLineRecord &line, const TSmileDocSeries &series);
    // Finishes and commits the document in hand; a failure rolls it back and throws.
    void endDocument();
    void rollbackDocument();
    int CreateHeader(const TRemoteDocumentLineRecord &line, const TSmileDocSeries &series);
    void PostStockLine(const TRemoteDocumentLineRecord &line);
    void FinishDocument();
    int FirstKey(const QString &sql, const QVariantList &values);

    odbc::Connection &m_connection;
    int m_lineCap;
    std::function<void(const QString &)> m_error;

    int m_lastDocument = 0;
    bool m_inDocument = false;   // a document's transaction is open
    bool m_passingBy = false;    // the lines of a document Smile holds already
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
