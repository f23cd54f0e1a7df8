#pragma once

#include "ZuvSettings.h"

#include <partners/ordering/PartnerFileFields.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

class TDocumentRowWriter;

namespace fb {
class Query;
class Transaction;
}

// The sales file could not be read (a missing "zuv_sales.txt"); the run ends.
class EZuvFileError final : public std::runtime_error
{
public:
    explicit EZuvFileError(const QString &text);
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// What the item look-up of a sales line finds; PriceId -1 when nothing.
struct TZuvSaleItem
{
    QString Barcode;
    QChar VatCode;
    double VatRate = 0;
    int PriceId = -1;
};

// Reads the partner's sales file into receipts: one RECEIPT per date and till with
// its ITEMSALE lines, numbered in the series ZUV_DSID, each receipt committed on
// its own in the caller's transaction, whole or not at all. A receipt with a line
// that cannot be read is not stored (named in Refused) and the others go on; a
// receipt stored already (by an earlier run over the file, or by another station
// now: the receipt's date, cash desk, series and customer are claimed, DocumentClaim.h)
// is passed by (named in Skipped). A failing header or an unknown item rolls back
// the receipt in progress and stops the import; the receipts written before it stay.
class TZuvSalesImport final
{
public:
    TZuvSalesImport(fb::Transaction &transaction, const TZuvSettings &settings);
    ~TZuvSalesImport();
    TZuvSalesImport(const TZuvSalesImport &) = delete;
    TZuvSalesImport &operator=(const TZuvSalesImport &) = delete;

    // Reads salesPath + "zuv_sales.txt" (code page 1253) and imports it; the file
    // is deleted after a complete import, an empty one is left alone. A missing
    // file throws EZuvFileError; database errors travel on.
    void ImportSales();
    // True when every receipt of the lines is stored (now or before). A line whose
    // quantity or values are not plain decimals refuses its receipt, named in Refused
    // with the line; a date and till whose lines stand in two places of the file
    // refuse both; the other receipts go on, and the answer is false so that the file
    // stays. Refusals and receipts passed by as stored are told through Warn.
    bool ImportLines(const QStringList &lines);
    // The header data of a new receipt for the date and till texts; false when
    // a setting or the date is wrong.
    bool PrepareReceiptHeader(const QString &dateText, const QString &tillText);
    TZuvSaleItem FindSaleItem(const QString &code);

    // A field of decimals: "," and "." are both the decimal mark; anything but
    // digits with at most one mark, within the digits the column holds, is refused.
    static TPartnerNumber ZuvNumber(const QString &text, int integerDigits);
    // "R", |1,000,000,000 - site|, then the receipt id as 8 digits.
    static QString ZuvReceiptBarcode(int siteNumber, int rcId);
    // The log of the runs nobody watches (the task timer's): "ZUVLOG.TXT" in the
    // program folder, each text after its time "dd/mm/yyyy hh:nn:ss.zzz", its lines
    // one a line. False when the file cannot be written.
    static QString LogFileName();
    static bool WriteLog(const QString &text, const QDateTime &at);

    // Shows a warning; empty (or with messages off) nothing is shown.
    std::function<void(const QString &text)> Warn;
    // The file named in the messages of refused lines.
    QString FileName = QStringLiteral("zuv_sales.txt");
    // What the last import refused: each line with its file, line and field, then
    // its receipt.
    QStringList Refused;
    // The receipts the last import passed by as stored already.
    QStringList Skipped;
    // This site's number (SERIALID) and the operator of the program.
    int SiteNumber = 0;
    int OperatorId = 0;
    // The clock of RC_TIME and IS_TIME; tests set another.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    struct THeader
    {
        int RcId = 0;
        int CashDesk = 0;
        QDate Date;
        int DsId = -1;
        int NumberSeries = -1;  // the series the number was taken from
        QString RcNo;
        int WhId = 0;
        int Kind = 0;
        int AccId = 0;
    };

    // lastCut: the last line had no line end where the others had theirs.
    bool importLines(const QStringList &lines, bool lastCut);
    // The quantity, net value and VAT of a line's fields; ERefusedField names the
    // field that refuses the line.
    static void ReadNumbers(const QString (&fields)[6], double (&numbers)[3]);
    void AddSaleLine(const TZuvSaleItem &item, double quantity, double net, double vat);
    void WriteReceiptHeader();
    bool Fail(const QString &message);
    fb::Query &Prepared(std::unique_ptr<fb::Query> &query, const QString &sql);

    fb::Transaction &m_transaction;
    TZuvSettings m_settings;
    THeader m_header;
    // The receipt in progress: net and VAT per VAT slot (VatSlotOf of the item's code).
    std::array<double, 8> m_net{};
    std::array<double, 8> m_vat{};
    double m_gross = 0;
    QHash<QString, TZuvSaleItem> m_items;
    // The last receipt id this run wrote for each other till.
    QHash<int, int> m_lastIds;
    // Statements prepared on first use and kept for the run.
    std::unique_ptr<fb::Query> m_priceQuery, m_codeQuery, m_lastIdQuery, m_seriesQuery, m_accountQuery,
        m_numberUpdate;
    // The rows' writers, prepared at the first row.
    std::unique_ptr<TDocumentRowWriter> m_lineWriter, m_headerWriter;
};
