#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <core/db/fbstatementcache.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QDateTime;
class TdxMemData;

namespace fb {
class Query;
class Transaction;
}

// One item record keyed in on a store terminal, as the terminal's items file
// holds it: the description (its last character the VAT letter), the item code,
// the barcode, the price in cents as text, the supplier's code.
struct TTerminalItemRecord
{
    QString Description;
    QString ItemCode;
    QString Barcode;
    QString Price;
    QString SupplierCode;
};

// Reads a store terminal's items file; nullopt stands for a line that could not
// be read. False when the file cannot be read at all (error says why). The
// terminal drivers fill it; until then nothing can be fetched.
using TTerminalItemsFileReader =
    std::function<bool(const QString &path, std::vector<std::optional<TTerminalItemRecord>> &records, QString &error)>;
TTerminalItemsFileReader &ReadTerminalItemsFile();

// The kind of back-office connector of the main window (the RM_ID of the VAT
// letters' mapping); the program's top fills it, 4 until then.
std::function<int()> &TerminalConnectorKind();

// The fields of the fetched list (IT_CODE, IT_BARCODE, IT_DESC2, IP_PRICE,
// VR_DATA and the hidden IT_LOTSIZE, IT_LOTSIZE2, IT_FLAGS, IT_ACTIVE, ACC_CODE)
// and of the error list (BARCODE, COMMENT, kept sorted by BARCODE).
void DefineTerminalItemList(TdxMemData &list);
void DefineImportErrorList(TdxMemData &list);

// The price of a terminal's price text in cents: its value / 100 when it is a
// number, else 0.
double TerminalPrice(const QString &text);

// Empties the (open) list and appends a row per record that could be read: the
// description without its last character, the VAT letter, code, barcode, price
// and supplier code. The number of rows.
int FillTerminalItemList(const std::vector<std::optional<TTerminalItemRecord>> &records, TdxMemData &list);

// The record of one imported row.
struct TSItemRec
{
    QString IT_CODE;
    QString IT_DESC;
    QString IT_DESC2;
    QString IT_BARCODE;
    QString VR_DATA;
    double IP_PRICE = 0.0;
    QString IT_ACTIVE = QStringLiteral("A");
    QVariant IT_ID;
    QVariant VAT_ID;
    QString VAT_CODE;
};

// The highest IP_VERSION of ITEMPRICE and REC_VERSION of ITEM (0 when they
// cannot be read).
struct TItemVersions
{
    qint64 PriceVersion = 0;
    qint64 ItemVersion = 0;
};
TItemVersions ReadItemVersions(fb::Transaction &transaction);

// Brings terminal records into the item master on one transaction: a new item
// code gets an item, a new barcode a price row, an existing barcode the
// terminal's descriptions (as chosen), VAT category and price when any of them
// differs. A failing statement adds an error row (once per key in a row) and
// the import goes on; nothing is committed here. The VAT letters' mapping is read
// once per importer: make one per run.
class TStoreItemImporter
{
public:
    TStoreItemImporter(fb::Transaction &transaction, int connectorKind, bool mainDescription, bool shortDescription);
    ~TStoreItemImporter();
    TStoreItemImporter(const TStoreItemImporter &) = delete;
    TStoreItemImporter &operator=(const TStoreItemImporter &) = delete;

    // The record of a list row (the current row of the list).
    static TSItemRec RecordOfRow(const TdxMemData &list);
    void Import(TSItemRec record);
    // Imports every row of the list in order, as Import does one by one; a row
    // the database cannot take at all is left as it is. The stored rows of the
    // next LookAheadRows records are read in one statement; a record whose item
    // code or barcode an earlier record of that block wrote is read again on its
    // own. afterRow gets the number of rows done so far.
    void ImportList(TdxMemData &list, const std::function<void(int row)> &afterRow = {});
    static constexpr int LookAheadRows = 64;

    struct TError
    {
        QString Key;
        QString Comment;
    };
    const std::vector<TError> &Errors() const { return m_errors; }
    // Copies the errors into an error list.
    void FillErrorList(TdxMemData &list) const;

private:
    // The statement in slot, prepared from text() on first use: a record's statements
    // are picked by slot, their texts not built again.
    template<typename Text>
    fb::Query &held(fb::Query *&slot, Text text);
    // The error comment of a record: the translated what, its description, ")".
    // Built only when a statement fails.
    static QString failure(const char *what, const TSItemRec &record);
    // Runs a statement; a failure becomes an error row (failure(what, record)) and false.
    bool run(fb::Query &query, const QString &key, const char *what, const TSItemRec &record);
    void addError(const QString &key, const QString &comment);
    struct TVat
    {
        QVariant Id;  // 0 for a letter without mapping
        QString Code; // empty then
    };
    const TVat &vatOf(const QString &letter);
    // The price row of a barcode as stored now.
    struct TPriceRow
    {
        bool Found = false;
        QVariant ItemId;
        QString Desc;
        QString Desc2;
        QString VatCode; // trimmed
        double Price = 0.0;
    };
    TPriceRow priceRow(const QString &barcode);
    // The item of a record's code and the price row of its barcode, as stored.
    struct TStored
    {
        bool ItemFound = false;
        QVariant ItemVat;
        QVariant ItemId;
        TPriceRow Price;
    };
    static TStored storedOf(const fb::Query &look);
    TStored lookUp(const TSItemRec &record);
    // The stored rows of records, in their order; empty when the statement failed.
    std::vector<TStored> lookAhead(const std::vector<TSItemRec> &records);
    void importRecord(TSItemRec record, const TStored &stored, const QDateTime &now);
    // The keys written since the last look-ahead, as the database compares them.
    static QString keyOf(const QString &text);
    bool readAgain(const TSItemRec &record) const;
    std::unique_ptr<fb::Query> m_lookAhead;
    QSet<QString> m_writtenCodes;
    QSet<QString> m_writtenBarcodes;
    bool m_aheadStale = false;
    // The new item's key; null when the insert failed.
    QVariant insertItem(const TSItemRec &record, const QDateTime &now);
    void insertPrice(const TSItemRec &record, const QDateTime &now);
    void updatePrice(const TSItemRec &record, double oldPrice, const QDateTime &now);

    fb::Transaction &m_transaction;
    int m_connectorKind;
    bool m_mainDescription;
    bool m_shortDescription;
    fb::StatementCache m_statements;
    fb::Query *m_vat = nullptr;
    fb::Query *m_lookUp = nullptr;
    fb::Query *m_priceRow = nullptr;
    fb::Query *m_insertItem = nullptr;
    fb::Query *m_updateVat = nullptr;
    fb::Query *m_insertPrice[2] = {};  // without and with a price date
    fb::Query *m_updatePrice[2] = {};  // without and with a new price date
    std::map<QString, TVat> m_vats;
    std::vector<TError> m_errors;
};
