/*
 * Builds the SQL that writes the rows of a document and inserts such rows with bound values. Three
 * column lists, one per table, carry marks for the writers; DocumentColumns filters them, and both
 * the dataset statements and TDocumentRowWriter start from its result, so they agree on names and
 * order. The row writer keeps values, flags and server expressions in vectors that share one
 * index, a column's place in that result. Columns left to the server have to be named before the
 * first Insert, because that call fixes the statement's text. Later rows reuse the statement and
 * only bind values again.
 */
#include "DocumentRowWriter.h"

#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QHash>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// A column of a document table and the writers that write it.
struct TColumnMark
{
    // A trailing '*' stands for eight numbered columns, which DocumentColumns writes out; any
    // other name is taken as it is.
    const char *Name;
    TDocumentWriters Writers;
};

// Narrower than its name: the stock count, waiter, partner import, staging, store terminal and
// partner sales marks are not in it. A column that those writers fill too has to add their marks,
// as the RC_ID row does.
constexpr TDocumentWriters Everyone = dwWindow | dwAccount | dwHeadless | dwTill | dwRegister | dwTransfer;
// Everyone without dwAccount and dwTransfer. The line and payment lists build on this one, which
// keeps the account documents out of both; rows that a transfer copies add dwTransfer themselves.
constexpr TDocumentWriters Sales = dwWindow | dwHeadless | dwTill | dwRegister;

// RECEIPT, in the table's order; the VAT slots follow as RC_TOTNV1..8 and RC_TOTFV1..8 (everyone).
const TColumnMark ReceiptColumns[] = {
    {"RC_ID", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_POS", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_DATE", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_TIME", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_KIND", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"DS_ID", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_NO", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"ACC_ID", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"ACC2_ID", dwWindow | dwHeadless | dwTransfer},
    {"ACC3_ID", dwWindow},
    {"RC_OPERATOR", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"RC_STATE", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_VALUE", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_DISC", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"RC_TOTNV*", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"RC_TOTFV*", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"RC_CURRENCY", dwWindow | dwAccount | dwTill | dwRegister | dwTransfer},
    {"RC_CURRVALUE", dwWindow | dwAccount | dwRegister | dwTransfer},
    {"RC_VATFLAG", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_PRINTED", Everyone | dwPartnerImport | dwStoreTerminal | dwPartnerSales},
    {"RC_TRANSD", dwWindow | dwHeadless | dwPartnerImport | dwPartnerSales},
    {"RC_REFDOC", dwWindow | dwHeadless | dwTill | dwTransfer | dwStaging | dwPartnerImport},
    {"RC2_ID", dwWindow},
    {"RC2_POS", dwWindow},
    {"RC_COMMENT", dwWindow | dwAccount | dwHeadless | dwTransfer | dwWaiter | dwStaging},
    {"RC_MEMO", dwWindow | dwTransfer | dwPartnerImport},
    {"RC_CDATA", dwWindow | dwTill | dwTransfer},
    {"CA_POS", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"PA_ID", Everyone | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"SD_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"SL_ID", dwWindow | dwTransfer | dwWaiter},
    {"WH_ID", dwWindow | dwHeadless | dwTill | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"WH_ID2", dwWindow | dwHeadless | dwTransfer | dwStaging | dwPartnerImport},
    {"TR_ID", dwWindow | dwTill | dwTransfer | dwPartnerImport},
    {"DLV_ID", dwWindow | dwTransfer},
    {"RC_DATE2", dwWindow | dwTransfer},
    {"RC_VEHICLE", dwWindow | dwTill | dwTransfer},
    {"RC_BARCODE", dwWindow | dwTill | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"RC_CARDNO", dwWindow | dwAccount | dwTill | dwRegister | dwTransfer},
    {"RC_PTDEB", dwWindow | dwTill | dwRegister | dwTransfer | dwPartnerImport},
    {"RC_PTDEB2", dwWindow | dwTill | dwRegister | dwTransfer | dwPartnerImport},
    {"RC_PTCRED", dwWindow | dwTill | dwRegister | dwTransfer | dwPartnerImport},
    {"RC_PTCRED2", dwWindow | dwTill | dwRegister | dwTransfer | dwPartnerImport},
    {"RC_CARDNUM", dwWindow},
    {"RC_CARDCNT", dwWindow | dwTill | dwRegister},
    {"RC_REFMARK", dwWindow},
    {"RC_AAHT", dwWindow},
    {"RC_ADAM", dwWindow},
    {"RC_BUDGET_TYPE", dwWindow},
    {"RC_BUDGET_ID", dwWindow},
    {"RC_ORGUNIT_NAME", dwWindow},
    {"RC_ORGUNIT_CODE", dwWindow},
    {"RC_UPDTIME", dwWindow | dwAccount | dwRegister | dwTransfer},
    {"RC_UPLOADED", dwWindow},
    {"ESHOP_ID", dwWindow | dwPartnerImport},
};

// No row here is marked dwAccount, so for that writer the list comes out empty and no usable
// statement can be built. IS_STQUANT carries dwStockCount alone, and that mark appears on no other
// column, not even the key: it is of use only combined with another writer, as in dwWindow |
// dwStockCount.
const TColumnMark ItemSaleColumns[] = {
    {"IS_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"RC_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IS_POS", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IS_KIND", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IP_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IT_BARCODE", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IS_QUANT", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IS_QUANT2", dwWindow | dwTill | dwRegister | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"IS_QUANT3", dwWindow | dwTill},
    {"IS_QUANT4", dwWindow},
    {"IS_QUANT5", dwWindow},
    {"IS_STQUANT", dwStockCount},
    {"IS_PRICE", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IS_DISCP", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"IS_DISC", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"IS_TEMPDISCP1", dwWindow},
    {"IS_TEMPDISCP2", dwWindow},
    {"IS_TEMPDISCP3", dwWindow},
    {"IS_TEMPVALUE", dwWindow},
    {"IS_NETVALUE", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwPartnerSales},
    {"IS_VALUE", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"VAT_CODE", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"VAT_DATA", Sales | dwWaiter | dwPartnerImport | dwPartnerSales},
    {"IS_DATE", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"IS_TIME", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"ACC_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport | dwStaging | dwStoreTerminal | dwPartnerSales},
    {"SL_ID", dwWindow | dwHeadless | dwTill},
    {"IS_COMMENT", dwWindow | dwHeadless | dwTransfer},
    {"IS_REFDOC", dwWindow},
    {"IS_PFLAG", dwWindow | dwHeadless | dwRegister | dwTransfer},
    {"IS_ADDONS", dwTill | dwTransfer | dwWaiter},
    {"IS_UPDTIME", dwRegister | dwTransfer},
};

// Only the Sales writers, dwTransfer, dwWaiter and dwPartnerImport have columns here; for the
// other marks the list is empty. A writer that begins to store payments needs its mark on the key
// PT_ID as well as on the values it fills.
const TColumnMark PaymentColumns[] = {
    {"PT_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"RC_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"PT_POS", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"PK_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"PM_ID", dwWindow | dwHeadless | dwTill | dwTransfer | dwWaiter | dwPartnerImport},
    {"PT_VALUE", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"PT_CURRVALUE", dwWindow | dwTill | dwRegister | dwTransfer | dwWaiter | dwPartnerImport},
    {"PT_DATE", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"PT_TIME", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"ACC_ID", Sales | dwTransfer | dwWaiter | dwPartnerImport},
    {"BK_ID", dwWindow | dwTransfer},
    {"PT_CHECKDATE", dwWindow | dwTransfer},
    {"PT_CARDNO", dwWindow | dwTill | dwTransfer | dwWaiter},
    {"PT_CARDNAME", dwWindow | dwTill | dwTransfer | dwWaiter},
    {"PT_INSTALMENT", dwWindow | dwTransfer},
    {"CC_ID", dwWindow | dwTransfer},
    {"PT_TRANSACTIONINFO", dwTill},
    {"PT_TERMINALINFO", dwTill},
    {"PT_PRV_SIGNATURE", dwTill},
    {"PT_PRV_TRANSACTIONID", dwTill},
    {"PT_PRV_TERMINALID", dwTill},
    {"PT_UPDTIME", dwTransfer},
};

// A half-open range over one of the static arrays above. It owns nothing and stays valid for the
// whole run.
struct TTableMarks
{
    const TColumnMark *Begin;
    const TColumnMark *End;
};

TTableMarks MarksOf(TDocumentTable table)
{
    switch (table) {
    case TDocumentTable::Receipt: return {std::begin(ReceiptColumns), std::end(ReceiptColumns)};
    case TDocumentTable::ItemSale: return {std::begin(ItemSaleColumns), std::end(ItemSaleColumns)};
    case TDocumentTable::Payment: return {std::begin(PaymentColumns), std::end(PaymentColumns)};
    }
    // Two null pointers make an empty range, so the loop in DocumentColumns ends at once.
    return {nullptr, nullptr};
}

// The generator behind TServerValue::NextKey. Firebird moves generators outside transaction
// control, so an insert that is rolled back leaves a gap in the numbers.
QString GeneratorOf(TDocumentTable table)
{
    switch (table) {
    case TDocumentTable::Receipt: return QStringLiteral("RECEIPT_SEQ");
    case TDocumentTable::ItemSale: return QStringLiteral("ITEMSALE_SEQ");
    case TDocumentTable::Payment: return QStringLiteral("PAYMENT_SEQ");
    }
    return QString();
}

// For RECEIPT this gives "RC_ID = :OLD_RC_ID AND RC_POS = :OLD_RC_POS". The prefix keeps the
// parameters that find the row apart from those named after the columns, which carry new values.
QString KeyCondition(TDocumentTable table)
{
    QStringList parts;
    for (const QString &key : DocumentKey(table))
        parts << key + QStringLiteral(" = :OLD_") + key;
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

// The order of the result is the order of the table's list, whatever the order of the marks in
// writers. Callers pair names with values by place, so they rely on that order being the same at
// every call.
QStringList DocumentColumns(TDocumentTable table, TDocumentWriters writers)
{
    QStringList columns;
    const TTableMarks marks = MarksOf(table);
    for (const TColumnMark *column = marks.Begin; column != marks.End; ++column) {
        // One shared bit is enough. IS_STQUANT has mark 2: with dwWindow | dwStockCount, which is
        // 3, 2 & 3 leaves 2 and the column stays; with dwWindow alone, 2 & 1 is 0 and it is
        // dropped.
        if (!(column->Writers & writers))
            continue;
        QString name = QLatin1String(column->Name);
        // "RC_TOTNV*" loses its star and becomes RC_TOTNV1 to RC_TOTNV8, all eight under the same
        // marks. A slot cannot be marked for a writer by itself unless it gets a row of its own.
        if (name.endsWith(u'*')) {
            name.chop(1);
            for (int slot = 1; slot <= 8; ++slot)
                columns << name + QString::number(slot);
        } else {
            columns << name;
        }
    }
    return columns;
}

QString DocumentTableName(TDocumentTable table)
{
    switch (table) {
    case TDocumentTable::Receipt: return QStringLiteral("RECEIPT");
    case TDocumentTable::ItemSale: return QStringLiteral("ITEMSALE");
    case TDocumentTable::Payment: return QStringLiteral("PAYMENT");
    }
    return QString();
}

// These names decide two things: which row an update or delete finds, and which columns an update
// leaves unassigned. RECEIPT needs both of its columns, since RC_ID alone does not name a single
// row.
QStringList DocumentKey(TDocumentTable table)
{
    switch (table) {
    case TDocumentTable::Receipt: return {QStringLiteral("RC_ID"), QStringLiteral("RC_POS")};
    case TDocumentTable::ItemSale: return {QStringLiteral("IS_ID")};
    case TDocumentTable::Payment: return {QStringLiteral("PT_ID")};
    }
    return {};
}

// Insert takes every column of the writers, Modify all but the key. The pair of table and writers
// must therefore leave at least one column outside the key, or the UPDATE has nothing after SET.
TDocumentStatements DocumentStatements(TDocumentTable table, TDocumentWriters writers)
{
    const QString name = DocumentTableName(table);
    const QStringList columns = DocumentColumns(table, writers);
    const QStringList key = DocumentKey(table);
    QStringList values;
    QStringList assignments;
    for (const QString &column : columns) {
        values << u':' + column;
        // A key column is never assigned, so a modify cannot move a row to another key; it still
        // goes into the insert's values.
        if (!key.contains(column))
            assignments << column + QStringLiteral(" = :") + column;
    }
    TDocumentStatements statements;
    statements.Insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(name, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    statements.Modify = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(name, assignments.join(QStringLiteral(", ")), KeyCondition(table));
    statements.Delete = QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, KeyCondition(table));
    return statements;
}

void SetDocumentStatements(TFIBDataSet &dataSet, TDocumentTable table, TDocumentWriters writers)
{
    const TDocumentStatements statements = DocumentStatements(table, writers);
    dataSet.SetInsertSQL(statements.Insert);
    dataSet.SetModifySQL(statements.Modify);
    dataSet.SetDeleteSQL(statements.Delete);
}

struct TDocumentRowWriter::Impl
{
    // The vectors are sized once here and never grow, so a place from positions is valid in each
    // of them. The transaction is held by reference and has to outlive the writer.
    Impl(fb::Transaction &transaction, TDocumentTable table, const QStringList &columns)
        : transaction(transaction)
        , table(table)
        , columns(columns)
        , values(std::size_t(columns.size()))
        , given(std::size_t(columns.size()), false)
        , byServer(std::size_t(columns.size()))
    {
        // A name must occur only once among a writer's columns. A second entry would take over the
        // place in the hash, the first place could never be set, and Insert would refuse every
        // row.
        for (qsizetype i = 0; i < columns.size(); ++i)
            positions.insert(columns.at(i), int(i));
    }

    fb::Transaction &transaction;
    TDocumentTable table;
    QStringList columns;
    // Each column's place in columns; the values, whether one was set, and the
    // server's value, by that place.
    QHash<QString, int> positions;
    std::vector<QVariant> values;
    // Kept apart from the values because a null QVariant is a legitimate value: a column set to
    // null counts as given, one never set does not.
    std::vector<bool> given;
    // Empty means that the value is bound by the client.
    std::vector<std::optional<TServerValue>> byServer;
    // Null until the first Insert; ByServer looks at it to tell whether the statement's text is
    // already fixed.
    std::unique_ptr<fb::Query> insert;
    // The insert's parameter of each column by its place; -1 for the server's.
    std::vector<int> parameters;

    // The look-up is case-sensitive, so names have to be written in upper case as in the lists.
    // Set and ByServer both pass through here, which is how a misspelt column or one of another
    // writer is refused.
    int position(const QString &column) const
    {
        const auto found = positions.constFind(column);
        if (found == positions.cend())
            throw std::logic_error("TDocumentRowWriter: " + column.toStdString() + " is not a column of this writer");
        return *found;
    }

    // The result goes into the statement's text, not into a parameter. For a payment NextKey gives
    // "GEN_ID(PAYMENT_SEQ, 1)". The insert does not return the number drawn, so a caller that
    // needs the key for other rows has to set it itself.
    QString serverExpression(TServerValue value) const
    {
        switch (value) {
        case TServerValue::CurrentTimestamp: return QStringLiteral("CURRENT_TIMESTAMP");
        case TServerValue::NextKey: return QStringLiteral("GEN_ID(%1, 1)").arg(GeneratorOf(table));
        }
        return QString();
    }

    // Writes the server's expressions into the text and leaves a parameter for each other column.
    // With PT_ID left to NextKey the values begin "GEN_ID(PAYMENT_SEQ, 1), :RC_ID, :PT_POS"; place
    // 0 keeps -1 in parameters, and place 1 gets the index of RC_ID among the query's parameter
    // names.
    void prepare()
    {
        QStringList expressions;
        for (std::size_t i = 0; i < byServer.size(); ++i)
            expressions << (byServer[i] ? serverExpression(*byServer[i]) : u':' + columns.at(qsizetype(i)));
        insert = std::make_unique<fb::Query>(
            &transaction, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(DocumentTableName(table), columns.join(QStringLiteral(", ")),
                                   expressions.join(QStringLiteral(", "))));
        insert->prepare();
        // Bound by place from then on: the values go in without a look-up of names.
        const QStringList names = insert->paramNames();
        parameters.assign(byServer.size(), -1);
        for (std::size_t i = 0; i < byServer.size(); ++i)
            if (!byServer[i])
                parameters[i] = int(names.indexOf(columns.at(qsizetype(i)).toUpper()));
    }
};

// Takes a single mark, while DocumentColumns accepts a combination: the marks joined with | are a
// plain unsigned, which does not convert back to TDocumentWriter by itself.
TDocumentRowWriter::TDocumentRowWriter(fb::Transaction &transaction, TDocumentTable table, TDocumentWriters writer)
    : m(std::make_unique<Impl>(transaction, table, DocumentColumns(table, writer)))
{
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
TDocumentRowWriter::~TDocumentRowWriter() = default;

TDocumentRowWriter &TDocumentRowWriter::Set(const QString &column, const QVariant &value)
{
    const auto place = std::size_t(m->position(column));
    // A column of the server has no parameter, so a value accepted here would be dropped without a
    // word.
    if (m->byServer[place])
        throw std::logic_error("TDocumentRowWriter: " + column.toStdString() + " is given by the server");
    m->values[place] = value;
    m->given[place] = true;
    return *this;
}

// Columns the row does not name keep what they had. Names are taken in the map's sorted order, and
// if one is refused those before it are already set.
TDocumentRowWriter &TDocumentRowWriter::SetRow(const QVariantMap &row)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        Set(it.key(), it.value());
    return *this;
}

// Leaves out the server's columns because SetRow would throw on them, so ByServer has to be called
// before this. The select must supply the remaining columns by name. A key that is not left to the
// server is copied too, and needs a new value by Set after SetRow.
QVariantMap TDocumentRowWriter::ReadRow(const fb::Query &stored) const
{
    QVariantMap row;
    for (qsizetype i = 0; i < m->columns.size(); ++i) {
        if (!m->byServer[std::size_t(i)])
            row.insert(m->columns.at(i), stored.value(m->columns.at(i)));
    }
    return row;
}

// Clears a value set earlier, so the column counts as the server's alone. Nothing turns it back
// into a bound column.
TDocumentRowWriter &TDocumentRowWriter::ByServer(const QString &column, TServerValue value)
{
    const auto place = std::size_t(m->position(column));
    // After the statement exists its text can no longer change, and the new choice would not reach
    // the database.
    if (m->insert)
        throw std::logic_error("TDocumentRowWriter: the server's columns are named before the first row");
    m->byServer[place] = value;
    m->values[place] = QVariant();
    m->given[place] = false;
    return *this;
}

void TDocumentRowWriter::Insert()
{
    // Checked before anything is prepared or bound, so an incomplete row never reaches the server.
    // The flags are not cleared after a row: from the second row on, a column that is not set
    // again repeats its last value.
    for (std::size_t i = 0; i < m->given.size(); ++i) {
        if (!m->given[i] && !m->byServer[i])
            throw std::logic_error("TDocumentRowWriter: no value for " + m->columns.at(qsizetype(i)).toStdString());
    }
    if (!m->insert)
        m->prepare();
    for (std::size_t i = 0; i < m->parameters.size(); ++i)
        if (m->parameters[i] >= 0)
            m->insert->setParam(m->parameters[i], m->values[i]);
    m->insert->execute();
}
