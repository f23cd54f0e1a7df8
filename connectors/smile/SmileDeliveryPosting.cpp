/*
 * Posts delivery lines into the ERP tables over ODBC, one transaction per document. PostLine takes
 * the lines in sequence: a new document key closes the document before it, checks that the new one
 * is not posted yet and creates its header in PurchDocs. Each line then becomes a StockTrans row
 * and adds to the running totals, from which FinishDocument writes the supplier entry, the header
 * sums and the line links. The caller has to end with Finish; a document still open in the
 * destructor is rolled back.
 */
#include "SmileDeliveryPosting.h"
#include "SmileSelection.h"

#include <connectors/erp/RemoteRecords.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/numbers/Rounding.h>

#include <QCoreApplication>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace SmileDeliveryPostingText {

// A free function has no tr() of its own, so the translation context is named here. It is part of
// the lookup: under another context the texts would come back untranslated.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TSmileImportDoc", text);
}

} // namespace SmileDeliveryPostingText

using SmileDeliveryPostingText::Tr;

// Returns the series of trnFile 2 that pass the flag test on sTFlags. The joins are outer ones, so
// a series without a matching description still appears, with 0 for the kinds and an empty text.
// Values are read by position and depend on the column order of the SELECT.
QList<TSmileDocSeries> LoadSmileDocumentSeries(odbc::Connection &connection)
{
    odbc::Statement series(connection);
    series.ExecDirect(QStringLiteral(
        "SELECT trnFileId, trnCode, trnNum, trnKind, sTFlags, PurDskind, PurDckind, PurDesc FROM Trnums tn "
        "LEFT OUTER JOIN PurchDesc   pd ON tn.trnKind = pd.PurDFileId LEFT OUTER JOIN StorTrnDesc st ON "
        "st.sTrNo   = pd.PurDskind WHERE tn.trnFile = 2"));
    QList<TSmileDocSeries> found;
    while (series.Next()) {
        if (!SmileHasFlag2(series.Value(4).toDouble()))
            continue;
        TSmileDocSeries row;
        row.id = series.Value(0).toInt();
        row.code = series.Value(1).toString();
        row.num = series.Value(2).toInt();
        row.kind = series.Value(3).toInt();
        row.stockKind = series.Value(5).toInt();
        row.accountKind = series.Value(6).toInt();
        row.desc = series.Value(7).toString();
        found << row;
    }
    return found;
}

// Gives the highest line number found in the documents, which PostLine uses as the number of lines
// one header can hold. With no line numbers at all the result is 0.
int SmilePurchaseLineCap(odbc::Connection &connection)
{
    odbc::Statement cap(connection);
    cap.ExecDirect(QStringLiteral("SELECT MAX (st.plNum) FROM PurchDocs pd LEFT OUTER JOIN PurchTrans st ON "
                                  "pd.pdFileId = st.pdFileId "));
    return cap.Next() ? cap.Value(0).toInt() : 0;
}

QString SmileDeliveryDocCode(const QString &seriesCode, const QString &docNumber)
{
    QString number = docNumber;
    // Removes at most two leading zeros: with series "DA", "0123" gives "DA123" and "000123" gives
    // "DA0123". The duplicate check compares this code with pdDocum, so another rule here would
    // stop it from recognizing documents already posted.
    for (int zero = 0; zero < 2 && number.startsWith(u'0'); ++zero)
        number.remove(0, 1);
    return seriesCode + number;
}

TSmileDeliveryPosting::TSmileDeliveryPosting(odbc::Connection &connection, int lineCap,
                                             std::function<void(const QString &)> error)
    : m_connection(connection)
    , m_lineCap(lineCap)
    , m_error(std::move(error))
{
}

// Returns the first column of the first row, or 0 when there is no row; the callers read 0 as not
// found.
int TSmileDeliveryPosting::FirstKey(const QString &sql, const QVariantList &values)
{
    odbc::Statement statement(m_connection);
    statement.ExecDirect(sql, values);
    return statement.Next() ? statement.Value(0).toInt() : 0;
}

TSmileDeliveryPosting::~TSmileDeliveryPosting()
{
    // A document left open (the posting stopped before it was finished) goes back whole.
    if (m_inDocument)
        rollbackDocument();
}

// Returns false for a document to be passed by. Its code goes into AlreadyPosted once, however
// often it turns up.
bool TSmileDeliveryPosting::beginDocument(const TRemoteDocumentLineRecord &line, const TSmileDocSeries &series)
{
    const QString code = SmileDeliveryDocCode(series.code, line.DocNumber);
    // Posted before (the file posted twice, or a run that ended after this document):
    // a second posting would charge the supplier twice.
    if (FirstKey(QStringLiteral("SELECT COUNT(*) FROM PurchDocs WHERE pdDocum = ?"), {code}) > 0) {
        if (!AlreadyPosted.contains(code))
            AlreadyPosted << code;
        return false;
    }
    // The check above still runs outside a transaction. m_inDocument is set after autocommit is
    // off, so that a rollback is attempted only for a transaction that was begun.
    m_connection.SetAutoCommit(false);
    m_inDocument = true;
    return true;
}

// Completes and commits the open document and does nothing when none is open, as after a rollback
// or a document passed by. On failure the document is undone and the same exception goes on to the
// caller.
void TSmileDeliveryPosting::endDocument()
{
    if (!m_inDocument)
        return;
    try {
        if (m_lineCount > 0)
            FinishDocument();
        m_connection.Commit();
    } catch (...) {
        rollbackDocument();
        throw;
    }
    // The document is committed at this point. Clearing the state before autocommit is restored
    // keeps an error in that call from leading to a rollback later.
    m_inDocument = false;
    m_lineCount = 0;
    m_connection.SetAutoCommit(true);
}

// Swallows ODBC errors because it also runs from the destructor and from a catch block, where a
// further exception would end the program or replace the first error. The state is reset in either
// case.
void TSmileDeliveryPosting::rollbackDocument()
{
    try {
        m_connection.Rollback();
        m_connection.SetAutoCommit(true);
    } catch (const odbc::Error &) {
        // The connection is gone: the server has undone the document.
    }
    m_inDocument = false;
    m_lineCount = 0;
    m_pdFileId = 0;
}

// The lines of a document must arrive together. With the keys 5, 5, 7, 5 the last line counts as a
// new document, finds the code committed for the first two and is passed by.
void TSmileDeliveryPosting::PostLine(const TRemoteDocumentLineRecord &line, int documentKey,
                                     const TSmileDocSeries &series)
{
    if (documentKey != m_lastDocument) {
        m_lastDocument = documentKey;
        // A failure here belongs to the previous document, whose code m_docCode still holds. It is
        // reported, and the new document goes ahead.
        try {
            endDocument();
        } catch (const odbc::Error &error) {
            m_error(Tr("Σφάλμα στην καταχώρηση παραστατικού:") + m_docCode + u' ' + error.Text());
        }
        m_passingBy = !beginDocument(line, series);
        if (m_passingBy)
            return;
    } else if (m_passingBy) {
        return;
    } else if (m_lineCount == m_lineCap) {
        // A further header of the same document, in the same transaction.
        try {
            // With a cap of 40, a document of 95 lines gets headers of 40, 40 and 15 lines. The
            // full header is finished first, because CreateHeader resets the totals and the count.
            if (m_lineCount > 0)
                FinishDocument();
        } catch (const odbc::Error &error) {
            rollbackDocument();
            m_passingBy = true;
            m_error(Tr("Σφάλμα στην καταχώρηση παραστατικού:") + m_docCode + u' ' + error.Text());
            return;
        }
    } else {
        PostStockLine(line);
        return;
    }
    // Reached by the first line of a document and by the first line after a full header; other
    // lines are posted above.
    m_pdFileId = CreateHeader(line, series);
    if (m_pdFileId == 0) {
        // A document goes in whole: without this header, none of it.
        m_error(Tr("Σφάλμα στην καταχώρηση παραστατικού:") + line.DocNumber);
        rollbackDocument();
        m_passingBy = true;
        return;
    }
    PostStockLine(line);
}

// A document is otherwise closed only when the next one begins, so the last one needs this call.
// Unlike in PostLine, an error is not reported through m_error but thrown to the caller.
void TSmileDeliveryPosting::Finish()
{
    endDocument();
}

// Starts a header with empty totals and keeps in members what the later steps need: code, dates,
// kinds and supplier. Returns the new key, or 0 after an error, on which PostLine undoes the whole
// document.
int TSmileDeliveryPosting::CreateHeader(const TRemoteDocumentLineRecord &line, const TSmileDocSeries &series)
{
    m_lineCount = 0;
    m_netTotal = m_vatTotal = 0;
    std::fill(std::begin(m_netByVat), std::end(m_netByVat), 0.0);
    std::fill(std::begin(m_vatByVat), std::end(m_vatByVat), 0.0);

    // Every delivery goes to the Smile supplier "10000"; none is created in the ERP.
    m_supplierId = 0;
    m_supplierName.clear();
    {
        odbc::Statement supplier(m_connection);
        supplier.ExecDirect(QStringLiteral("SELECT pFileId, pName FROM Supplier WHERE pCode = ?"),
                            {QStringLiteral("10000")});
        if (supplier.Next()) {
            m_supplierId = supplier.Value(0).toInt();
            m_supplierName = supplier.Value(1).toString();
        }
    }
    if (m_supplierId == 0)
        m_error(Tr("Σφάλμα στην καταχώρηση του προμηθευτή:") + line.SupplierCode);

    m_docCode = SmileDeliveryDocCode(series.code, line.DocNumber);
    m_docDate = line.DocDate.date();
    m_deliveryDate = line.DeliveryDate.date();
    m_stockKind = series.stockKind;
    m_accountKind = series.accountKind;
    m_kindText = series.desc;
    int key = 0;
    try {
        // The supplier id is the same for every delivery, so the supplier code of the line is kept
        // in pdComment.
        odbc::Statement insert(m_connection);
        insert.ExecDirect(
            QStringLiteral("INSERT INTO PurchDocs (pdUserId,pdStatus,pdCurrncy,pdEECCrncy,pdLocation, pdDocum,pdDate,"
                           "pdInsDate, pdDueDate,pFileId,pdSentToId,pdTransKind,pdTime,pdComment) "
                           "VALUES (1,'-',1,1,1,?,?, ?, ?,?,?,?, ?,?) "),
            {m_docCode, m_docDate, QDate::currentDate(), m_deliveryDate, m_supplierId, m_supplierId, series.kind,
             QTime::currentTime(), line.SupplierCode});
        // A delivery split into several headers gives them one code: the newest is this one.
        key = FirstKey(QStringLiteral("SELECT MAX(pdFileId) FROM PurchDocs WHERE pdDocum = ?"), {m_docCode});
    } catch (const odbc::Error &) {
        key = 0;
    }
    if (key < 1) {
        m_error(Tr("Σφάλμα στην καταχώρηση παραστατικού:") + m_docCode);
        return 0;
    }
    return key;
}

void TSmileDeliveryPosting::PostStockLine(const TRemoteDocumentLineRecord &line)
{
    int item = 0;
    int fpaId = 0;
    double rate = 0;
    double unitsRel = 0;
    try {
        odbc::Statement lookup(m_connection);
        lookup.ExecDirect(QStringLiteral("SELECT sFileId,FpaId, Fpadata, sUnitsRel FROM StockItem LEFT OUTER JOIN VAT "
                                         "ON VAT.FpaCode = StockItem.sVATCode WHERE sCode = ? "),
                          {line.LineCode});
        // The VAT row is joined from outside: an item without one is still found, with VAT id 0
        // and rate 0.
        if (lookup.Next()) {
            item = lookup.Value(0).toInt();
            fpaId = lookup.Value(1).toInt();
            rate = lookup.Value(2).toDouble();
            unitsRel = lookup.Value(3).toDouble();
        }
    } catch (const odbc::Error &) {
        item = 0;
    }
    if (item == 0) {
        m_error(Tr("Δεν βρέθηκε το είδος:") + line.LineCode);
        return;
    }
    const double q = line.Quantity;
    const double p = line.Price;
    // The line discount is not posted.
    const double value = RoundDecimals(2, q * p);
    const double vat = q * p * rate / 100;
    try {
        odbc::Statement insert(m_connection);
        // The values are bound by position and must follow the column list. stQuant2 is the
        // quantity divided by sUnitsRel, so 24 with a ratio of 12 gives 2; a ratio of 0 takes the
        // quantity itself.
        insert.ExecDirect(
            QStringLiteral("INSERT INTO StockTrans (sFileId, stDate, stDoc, stDocOrigin, stFromFile, stQuant, stQuant2, "
                           "stPrice, stDiscount, stVATid, stLocation, stTransKind, stCustSuppl, stValue,  stFCPrice, "
                           "stFCValue, stUserId, stInsDate, stTime, stFpaVal, stComment ) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?, ?,?,?,?,?,?,? ) "),
            {item, m_docDate, m_docCode, m_pdFileId, 2, q, unitsRel != 0 ? q / unitsRel : q, p, 0.0, fpaId, 1,
             m_stockKind, line.SupplierCode, value, p, value, 1, QDate::currentDate(), QTime::currentTime(), vat,
             QString(m_supplierName + u'/')});
    } catch (const odbc::Error &) {
        m_error(Tr("Σφάλμα στην καταχώρηση παραστατικού:") + m_docCode + u' ' + line.LineCode);
        return;
    }
    // Reached only after a successful insert, so the count and the totals cover exactly the rows
    // written for this header.
    ++m_lineCount;
    m_netTotal += value;
    m_vatTotal += vat;
    // The VAT id is used directly as an index, and FinishDocument reads the slots 1 to 10. The
    // test keeps out id 0, which an item without a VAT row has.
    if (fpaId >= 1 && fpaId <= 10) {
        m_netByVat[fpaId] += value;
        m_vatByVat[fpaId] += vat;
    }
}

// Closes one header, not the whole document: it runs when a header is full and once more before
// the commit. Errors are left to the callers, which roll back everything.
void TSmileDeliveryPosting::FinishDocument()
{
    double net = 0;
    double vat = 0;
    for (int vatClass = 1; vatClass <= 10; ++vatClass) {
        net += m_netByVat[vatClass];
        vat += m_vatByVat[vatClass];
    }
    net = RoundDecimals(2, net);
    vat = RoundDecimals(2, vat);
    const QDate today = QDate::currentDate();
    {
        odbc::Statement account(m_connection);
        account.ExecDirect(
            QStringLiteral("INSERT INTO SupplTrans (pFileId, ptDate, ptDueDate, ptDoc, ptDocOrigin, ptFromFile, "
                           "ptNetValue, ptVATValue, ptFCNetVal, ptFCFPAVal, ptTransKind,  ptUserId, ptInsDate, ptTime, "
                           "ptComment ) VALUES (?,?,?,?,?,?,?,?,?,?,?, ?,?,?,? ) "),
            {m_supplierId, m_docDate, m_deliveryDate, m_docCode, m_pdFileId, 2, net, vat, net, vat, m_accountKind, 1,
             today, QTime::currentTime(), m_kindText});
    }
    // Reads back the key of the entry just inserted by its date and originating header, so that
    // the header can refer to it in pdPayIds01.
    const int payId = FirstKey(QStringLiteral("SELECT ptFileId FROM SupplTrans WHERE ptDate = ? AND ptDocOrigin = ? "
                                              "AND ptFromFile = 2 "),
                               {m_docDate, m_pdFileId});

    // The statement and its values grow side by side and must stay in the same order: four totals,
    // ten VAT amounts, ten net amounts, then the payment key and the header key. The class number
    // is padded to two digits, so class 3 goes to pdVATVl03 and pdVlPrVAT03.
    QString sql = QStringLiteral("UPDATE PurchDocs SET pdGrossVal = ?, pdNetValue = ?, pdTotVal   = ?, pdVATVal   = ?");
    QVariantList values{m_netTotal, m_netTotal, m_netTotal + m_vatTotal, m_vatTotal};
    for (int vatClass = 1; vatClass <= 10; ++vatClass) {
        sql += QStringLiteral(", pdVATVl%1  = ?").arg(vatClass, 2, 10, QChar(u'0'));
        values << m_vatByVat[vatClass];
    }
    for (int vatClass = 1; vatClass <= 10; ++vatClass) {
        sql += QStringLiteral(", pdVlPrVAT%1= ?").arg(vatClass, 2, 10, QChar(u'0'));
        values << m_netByVat[vatClass];
    }
    sql += QStringLiteral(", pdPayIds01 = ?   WHERE pdFileId = ? ");
    values << payId << m_pdFileId;
    {
        odbc::Statement update(m_connection);
        update.ExecDirect(sql, values);
    }

    // Slot n takes the n-th line written into this header.
    odbc::Statement lines(m_connection);
    lines.ExecDirect(QStringLiteral("SELECT stFileId FROM StockTrans WHERE stDate = ? AND stDocOrigin = ? "
                                    "AND stFromFile = 2 ORDER BY stFileId"),
                     {m_docDate, m_pdFileId});
    // All keys are collected before the first update, so no update runs while the result is still
    // being read.
    QList<int> keys;
    while (lines.Next())
        keys << lines.Value(0).toInt();
    // Slots count from 1, so keys[0] goes to plNum 1. The rows of PurchTrans are only updated, not
    // inserted, and an update without a matching row changes nothing; the line cap keeps the
    // numbers within the highest plNum found.
    for (int n = 0; n < keys.size(); ++n) {
        odbc::Statement link(m_connection);
        link.ExecDirect(QStringLiteral("UPDATE PurchTrans SET stFileID  =? WHERE pdFileId = ? AND plNum = ?"),
                        {keys[n], m_pdFileId, n + 1});
    }
}
