/*
 * Stores the receipts of a tills' sales file in the database, one commit for each receipt.
 * ImportSales splits the file into records and removes it when importLines returns true.
 * importLines groups and checks all records first; then, for each receipt, it calls
 * PrepareReceiptHeader, claims the document, calls FindSaleItem and AddSaleLine for every line,
 * and ends with WriteReceiptHeader, which commits. m_header and the sums m_gross, m_net and m_vat
 * carry the receipt in progress between these methods, so their order is fixed. Refused and
 * Skipped collect what was left out.
 */
#include "ZuvSalesImport.h"

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentClaim.h>
#include <documents/model/DocumentRowWriter.h>

#include <core/appfolder.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/formula/FormulaText.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/text/textfiles.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <exception>

namespace ZuvSalesImportText {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TAristaSaleForm", text);
}

// The code without its leading zeros; a code of zeros only stays whole.
QString WithoutLeadingZeros(const QString &code)
{
    qsizetype zeros = 0;
    while (zeros < code.size() && code.at(zeros) == u'0')
        ++zeros;
    // "000123" gives "123"; for "000" the count reaches the end and the text is returned as it is.
    return zeros < code.size() ? code.mid(zeros) : code;
}

// Closes a kept statement's cursor however the reading ends.
struct TCursorCloser
{
    // A reference, so the query has to outlive the closer.
    fb::Query &query;
    ~TCursorCloser()
    {
        if (query.isOpen())
            query.close();
    }
};

// The row writer of one table with the columns a receipt of the file names;
// every other column of the partner sales' rows stays null.
std::unique_ptr<TDocumentRowWriter> SalesRowWriter(
    fb::Transaction &transaction, TDocumentTable table, const QStringList &named)
{
    auto writer = std::make_unique<TDocumentRowWriter>(transaction, table, dwPartnerSales);
    // The nulls are set once, when the writer is made. The named columns get no value here and are
    // left to the caller.
    for (const QString &column : DocumentColumns(table, dwPartnerSales)) {
        if (!named.contains(column))
            writer->Set(column, QVariant());
    }
    return writer;
}

} // namespace ZuvSalesImportText

using namespace ZuvSalesImportText;

// what() can only carry the text as UTF-8 bytes, so the QString is kept beside it.
EZuvFileError::EZuvFileError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text)
{
}

TZuvSalesImport::TZuvSalesImport(fb::Transaction &transaction, const TZuvSettings &settings)
    : m_transaction(transaction), m_settings(settings)
{
}

// Defined here, where the types held by the unique_ptr members are complete.
TZuvSalesImport::~TZuvSalesImport() = default;

TPartnerNumber TZuvSalesImport::ZuvNumber(const QString &text, int integerDigits)
{
    TPartnerNumberRule rule;
    rule.IntegerDigits = integerDigits;
    // Does not throw: a text that cannot be read comes back without a Value and with a Refusal,
    // which ReadNumbers turns into an exception.
    return ReadPartnerNumber(text, rule);
}

QString TZuvSalesImport::ZuvReceiptBarcode(int siteNumber, int rcId)
{
    // Site 3 and receipt 42 give 1000000000 - 3 = 999999997 and "00000042", together
    // "R99999999700000042". The long long constant keeps the subtraction from overflowing an int.
    return u'R' + QString::number(qAbs(1000000000LL - siteNumber)) + QString::number(rcId).rightJustified(8, u'0');
}

QString TZuvSalesImport::LogFileName()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("ZUVLOG.TXT"));
}

bool TZuvSalesImport::WriteLog(const QString &text, const QDateTime &at)
{
    const QString time = at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
    QString lines;
    // Every line of a longer message gets the time in front, so each line of the log can be read
    // on its own.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        lines += time + u' ' + line + QStringLiteral("\r\n");
    return WriteTextFile(LogFileName(), lines.toUtf8(), true) == 0;
}

void TZuvSalesImport::ImportSales()
{
    const QString fileName = ZuvSalesFileName(m_settings.SalesPath);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZuvFileError(Tr("Αδύνατο το άνοιγμα του αρχείου ") + fileName + QStringLiteral("\r\n")
                            + file.errorString());
    const QString text = ConvertCodePage(file.readAll(), CodePageWindowsGreek);
    file.close();
    // A file that ends with a line end gives an empty last piece: "a\r\nb\r\n" splits into three
    // pieces and "a\r\nb" into two. The test for a cut last record below rests on this.
    QStringList lines = text.split(QStringLiteral("\n"));
    // A carriage return alone ends a record too.
    if (!lines.isEmpty() && lines.constLast().endsWith(u'\r'))
        lines.append(QString());
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Every record of the tills ends with its line end: a last one without it, after
    // records that have theirs, was cut short while the file was written or copied.
    const bool lastCut = lines.size() > 1 && !lines.constLast().isEmpty();
    // The empty piece after the final line end is no record, and would be read as a line without
    // date and till.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A file that is empty or holds a single line end has nothing to import and stays where it is.
    if (lines.join(QStringLiteral("\r\n")).isEmpty())
        return;
    // Set before the import, as the texts of refused lines name the file.
    FileName = fileName;
    // Receipts that were only skipped as already stored do not keep the file. After a refusal, a
    // failure or an exception it stays; the next run then passes by the receipts this one
    // committed, because their claims are found.
    if (importLines(lines, lastCut))
        QFile::remove(fileName);
}

fb::Query &TZuvSalesImport::Prepared(std::unique_ptr<fb::Query> &query, const QString &sql)
{
    // The SQL is used only on the first call for a member; later calls return the statement
    // prepared then. Each member must therefore go with one fixed text, and what changes between
    // calls has to be a parameter.
    if (!query) {
        query = std::make_unique<fb::Query>(&m_transaction, sql);
        query->prepare();
    }
    return *query;
}

TZuvSaleItem TZuvSalesImport::FindSaleItem(const QString &code)
{
    // The cache and both searches use the code without leading zeros, so "00123" and "123" are one
    // item.
    const QString stripped = WithoutLeadingZeros(code);
    const auto cached = m_items.constFind(stripped);
    if (cached != m_items.cend())
        return *cached;

    TZuvSaleItem item;
    // The code is tried as a barcode first, through GETPRICE, which gives the price row to use.
    // Only when that finds nothing is it tried as an item code.
    fb::Query &price = Prepared(m_priceQuery,
                                QStringLiteral("SELECT GP.IP_ID, V.VAT_CODE, V.VAT_DATA FROM GETPRICE(:BARCODE, 0, 0) GP "
                                               "JOIN ITEMPRICE IP ON IP.IP_ID = GP.IP_ID "
                                               "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                               "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID"));
    price.setParam(QStringLiteral("BARCODE"), stripped);
    price.execute();
    if (price.next()) {
        item.Barcode = stripped;
        item.PriceId = int(price.asInt64(0));
        const QString vat = price.asString(1);
        // at(0) needs a character, so a missing VAT code becomes a null QChar, which AddSaleLine
        // stores as null.
        item.VatCode = vat.isEmpty() ? QChar() : vat.at(0);
        item.VatRate = price.asDouble(2);
        price.close();
    } else {
        fb::Query &byCode = Prepared(m_codeQuery,
                                     QStringLiteral("SELECT FIRST 1 IP.IT_BARCODE, IP.IP_ID, V.VAT_CODE, V.VAT_DATA "
                                                    "FROM ITEM IT JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID "
                                                    "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID WHERE IT.IT_CODE = :CODE"));
        byCode.setParam(QStringLiteral("CODE"), stripped);
        byCode.execute();
        if (byCode.next()) {
            // The sale line gets the barcode of the price row found, not the item code the file
            // holds.
            item.Barcode = byCode.asString(0);
            item.PriceId = int(byCode.asInt64(1));
            const QString vat = byCode.asString(2);
            item.VatCode = vat.isEmpty() ? QChar() : vat.at(0);
            item.VatRate = byCode.asDouble(3);
            byCode.close();
        }
    }
    // Only found items are kept. A code that was not found is returned without a price row, which
    // makes importLines stop the import.
    if (item.PriceId >= 1)
        m_items.insert(stripped, item);
    return item;
}

// Fills m_header for one receipt: till, receipt id, date, series, number, warehouse and customer
// account. It returns false as soon as one of them cannot be settled, and m_header may then be
// half filled, so it must not be used. Apart from drawing an id from RECEIPT_SEQ it only reads;
// the new document number is stored later by WriteReceiptHeader.
bool TZuvSalesImport::PrepareReceiptHeader(const QString &dateText, const QString &tillText)
{
    // Starts empty, so nothing of the receipt before it remains.
    m_header = THeader();
    try {
        int cashDesk = 0;
        if (tillText == m_settings.Pos1)
            cashDesk = m_settings.RcPos1;
        if (tillText == m_settings.Pos2)
            cashDesk = m_settings.RcPos2;
        // 0 means that the file's till is neither of the two in the settings, or that its station
        // is set to 0.
        if (cashDesk == 0)
            return false;
        m_header.CashDesk = cashDesk;

        int rcId = -1;
        // The station's own receipts draw their id from the generator. Firebird generators stand
        // outside transactions, so an id drawn for a receipt that is then skipped or rolled back
        // is not given out again.
        if (cashDesk == SiteNumber) {
            rcId = int(fb::GeneratorValue(m_transaction, QStringLiteral("RECEIPT_SEQ")));
        } else if (const auto written = m_lastIds.constFind(cashDesk); written != m_lastIds.cend()) {
            // This run wrote the till's last receipt itself: no need to look for it again.
            rcId = *written + 1;
        } else {
            fb::Query &last =
                Prepared(m_lastIdQuery, QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT WHERE RC_POS=:RCPOS"));
            last.setParam(QStringLiteral("RCPOS"), cashDesk);
            last.execute();
            // MAX over no rows still returns one row holding null, so the first receipt of a till
            // gets id 1.
            rcId = !last.next() || last.isNull(0) ? 1 : int(last.asInt64(0)) + 1;
            last.close();
        }
        if (rcId == -1)
            return false;
        m_header.RcId = rcId;

        bool dayOk = false, monthOk = false, yearOk = false;
        // Read by position: in "01/03/2017" the day is at 0, the month at 3 and the year at 6. The
        // characters between them are not checked.
        const int day = dateText.mid(0, 2).toInt(&dayOk);
        const int month = dateText.mid(3, 2).toInt(&monthOk);
        const int year = dateText.mid(6, 4).toInt(&yearOk);
        m_header.Date = QDate(year, month, day);
        // QDate also rules out days that do not exist, such as 31/02.
        if (!dayOk || !monthOk || !yearOk || !m_header.Date.isValid())
            return false;

        if (m_settings.DsId == -1)
            return false;
        m_header.DsId = m_settings.DsId;
        fb::Query &series =
            Prepared(m_seriesQuery,
                     QStringLiteral("SELECT DS.DK_ID, DS.DS_NUMBER, DS.DS_FLAG, DS.WH_ID, DS.DS2_ID, DS2.DS_AUTO, "
                                    "DS2.DS_NUMBER FROM DOCSERIES DS JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                    "LEFT JOIN DOCSERIES DS2 ON DS2.DS_ID = DS.DS2_ID WHERE DS.DS_ID = :DSID"));
        series.setParam(QStringLiteral("DSID"), m_settings.DsId);
        series.execute();
        // Several returns follow, and the kept statement is executed again for the next receipt,
        // so its cursor has to be closed on each of these paths.
        const TCursorCloser closeSeries{series};
        if (!series.next())
            return false;
        // With the lowest bit of DS_FLAG set, the number comes from the linked series DS2, which
        // must exist and have DS_AUTO "T". NumberSeries remembers which series lent the number, as
        // WriteReceiptHeader has to advance that same one.
        if (series.asInt64(2) & 1) {
            if (series.isNull(4) || series.asString(5) != u"T")
                return false;
            m_header.NumberSeries = int(series.asInt64(4));
            m_header.RcNo = QString::number(series.asInt64(6) + 1).rightJustified(6, u'0');
        } else {
            m_header.NumberSeries = m_settings.DsId;
            // DS_NUMBER is the last number used: 41 gives "000042".
            m_header.RcNo = QString::number(series.asInt64(1) + 1).rightJustified(6, u'0');
        }
        if (series.isNull(3))
            return false;
        m_header.WhId = int(series.asInt64(3));
        m_header.Kind = int(series.asInt64(0));

        fb::Query &account = Prepared(
            m_accountQuery, QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_TYPE = 2 AND ACC_CODE = :CODE"));
        account.setParam(QStringLiteral("CODE"), m_settings.Account);
        account.execute();
        const bool found = account.next() && !account.isNull(0);
        if (found)
            m_header.AccId = int(account.asInt64(0));
        account.close();
        // The account is the last thing looked up, so finding it means that the header is
        // complete.
        return found;
    } catch (const std::exception &) {
        // A database error counts as a header that cannot be prepared; importLines then calls
        // Fail, which rolls back.
        return false;
    }
}

// Inserts one line of the receipt in progress. It takes the receipt id, till, kind, date and
// account from m_header, so PrepareReceiptHeader must have succeeded first. Nothing is committed
// here: the lines wait for WriteReceiptHeader.
void TZuvSalesImport::AddSaleLine(const TZuvSaleItem &item, double quantity, double net, double vat)
{
    if (!m_lineWriter) {
        m_lineWriter = SalesRowWriter(m_transaction, TDocumentTable::ItemSale,
            { QStringLiteral("IS_ID"), QStringLiteral("RC_ID"), QStringLiteral("IS_POS"),
                QStringLiteral("IP_ID"), QStringLiteral("IT_BARCODE"), QStringLiteral("IS_KIND"),
                QStringLiteral("VAT_CODE"), QStringLiteral("VAT_DATA"), QStringLiteral("IS_QUANT"),
                QStringLiteral("IS_NETVALUE"), QStringLiteral("IS_VALUE"), QStringLiteral("IS_PRICE"),
                QStringLiteral("IS_DISCP"), QStringLiteral("IS_DISC"), QStringLiteral("IS_QUANT2"),
                QStringLiteral("IS_DATE"), QStringLiteral("IS_TIME"), QStringLiteral("ACC_ID") });
        // Set once for all lines, as these values do not change; the columns set further down are
        // given anew for each line. The server supplies the key IS_ID.
        m_lineWriter->ByServer(QStringLiteral("IS_ID"), TServerValue::NextKey)
            .Set(QStringLiteral("IS_DISCP"), 0)
            .Set(QStringLiteral("IS_DISC"), 0)
            .Set(QStringLiteral("IS_QUANT2"), 0);
    }
    // The file gives net and VAT apart. With quantity 2, net 10 and VAT 2.40 the value is 12.40
    // and the unit price 6.20, VAT included. A quantity of 0 stores a price of 0, as there is
    // nothing to divide by.
    const double value = net + vat;
    m_lineWriter->Set(QStringLiteral("RC_ID"), m_header.RcId)
        .Set(QStringLiteral("IS_POS"), m_header.CashDesk)
        .Set(QStringLiteral("IP_ID"), item.PriceId)
        .Set(QStringLiteral("IT_BARCODE"), item.Barcode)
        .Set(QStringLiteral("IS_KIND"), m_header.Kind)
        .Set(QStringLiteral("VAT_CODE"), item.VatCode.isNull() ? QVariant() : QVariant(QString(item.VatCode)))
        .Set(QStringLiteral("VAT_DATA"), item.VatRate)
        .Set(QStringLiteral("IS_QUANT"), quantity)
        .Set(QStringLiteral("IS_NETVALUE"), net)
        .Set(QStringLiteral("IS_VALUE"), value)
        .Set(QStringLiteral("IS_PRICE"), quantity > 0 ? RoundAmount(value / quantity) : 0.0)
        .Set(QStringLiteral("IS_DATE"), m_header.Date)
        .Set(QStringLiteral("IS_TIME"), Now().time())
        .Set(QStringLiteral("ACC_ID"), m_header.AccId)
        .Insert();
}

// Writes the header after the lines, because the sums are known only then, and completes the
// receipt: header, series number and commit. The commit also covers the lines and the claim made
// before it in this transaction, so they are stored together or not at all.
void TZuvSalesImport::WriteReceiptHeader()
{
    if (!m_headerWriter) {
        QStringList named { QStringLiteral("RC_ID"), QStringLiteral("RC_POS"), QStringLiteral("CA_POS"),
            QStringLiteral("RC_DATE"), QStringLiteral("RC_TIME"), QStringLiteral("RC_OPERATOR"),
            QStringLiteral("RC_KIND"), QStringLiteral("DS_ID"), QStringLiteral("RC_NO"),
            QStringLiteral("ACC_ID"), QStringLiteral("WH_ID"), QStringLiteral("RC_VALUE"),
            QStringLiteral("RC_BARCODE"), QStringLiteral("PA_ID"), QStringLiteral("SD_ID"),
            QStringLiteral("RC_STATE"), QStringLiteral("RC_DISC"), QStringLiteral("RC_VATFLAG"),
            QStringLiteral("RC_PRINTED"), QStringLiteral("RC_TRANSD") };
        // Adds RC_TOTNV1 to RC_TOTNV8 and RC_TOTFV1 to RC_TOTFV8. A column left out of this list
        // would be set to null by SalesRowWriter.
        for (int n = 1; n <= 8; ++n)
            named << QStringLiteral("RC_TOTNV%1").arg(n) << QStringLiteral("RC_TOTFV%1").arg(n);
        m_headerWriter = SalesRowWriter(m_transaction, TDocumentTable::Receipt, named);
        // Not printed, not sent: the values the table gives a new row.
        m_headerWriter->Set(QStringLiteral("PA_ID"), 0)
            .Set(QStringLiteral("SD_ID"), 0)
            .Set(QStringLiteral("RC_STATE"), 0)
            .Set(QStringLiteral("RC_DISC"), 0)
            .Set(QStringLiteral("RC_VATFLAG"), 1)
            .Set(QStringLiteral("RC_PRINTED"), QStringLiteral("F"))
            .Set(QStringLiteral("RC_TRANSD"), QStringLiteral("F"));
    }
    TDocumentRowWriter &insert = *m_headerWriter;
    insert.Set(QStringLiteral("RC_ID"), m_header.RcId)
        .Set(QStringLiteral("RC_POS"), m_header.CashDesk)
        .Set(QStringLiteral("CA_POS"), m_header.CashDesk)
        .Set(QStringLiteral("RC_DATE"), m_header.Date)
        .Set(QStringLiteral("RC_TIME"), Now().time())
        .Set(QStringLiteral("RC_OPERATOR"), OperatorId)
        .Set(QStringLiteral("RC_KIND"), m_header.Kind)
        .Set(QStringLiteral("DS_ID"), m_header.DsId)
        .Set(QStringLiteral("RC_NO"), m_header.RcNo)
        .Set(QStringLiteral("ACC_ID"), m_header.AccId)
        .Set(QStringLiteral("WH_ID"), m_header.WhId)
        .Set(QStringLiteral("RC_VALUE"), m_gross)
        .Set(QStringLiteral("RC_BARCODE"), ZuvReceiptBarcode(SiteNumber, m_header.RcId));
    // The columns count from 1 and the arrays from 0. Slots without sales hold 0, as importLines
    // clears the sums for each receipt.
    for (int n = 1; n <= 8; ++n) {
        insert.Set(QStringLiteral("RC_TOTNV%1").arg(n), m_net[std::size_t(n - 1)]);
        insert.Set(QStringLiteral("RC_TOTFV%1").arg(n), m_vat[std::size_t(n - 1)]);
    }
    insert.Insert();
    fb::Query &number =
        Prepared(m_numberUpdate, QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = :DSNUMBER WHERE DS_ID = :DSID"));
    // toInt drops the padding: "000042" is stored as 42, and the next receipt of the series reads
    // it and becomes 43.
    number.setParam(QStringLiteral("DSNUMBER"), m_header.RcNo.toInt());
    number.setParam(QStringLiteral("DSID"), m_header.NumberSeries);
    number.execute();
    // The retaining commit keeps the transaction open for the next receipt. From here on a failure
    // no longer undoes this one.
    m_transaction.commitRetaining();
    // Noted only after the commit, so the next id builds on a stored receipt. The station's own
    // ids come from the generator and need no entry.
    if (m_header.CashDesk != SiteNumber)
        m_lastIds.insert(m_header.CashDesk, m_header.RcId);
}

// Ends the run at a receipt that cannot be stored. Receipts committed before it stay, as the
// rollback reaches back only to the last commit. The result is always false, so the callers can
// return it directly and the file is kept.
bool TZuvSalesImport::Fail(const QString &message)
{
    m_lastIds.clear();
    // The refusals and skips gathered so far are shown together with the failure, since the
    // closing message of importLines is not reached.
    if (Warn)
        Warn((Refused + Skipped + QStringList{message}).join(QStringLiteral("\r\n")));
    m_transaction.rollbackRetaining();
    return false;
}

void TZuvSalesImport::ReadNumbers(const QString (&fields)[6], double (&numbers)[3])
{
    // The quantity column holds 6 digits before the mark, the values far more;
    // the sums of a day must still fit the header's columns.
    const std::pair<const char *, int> columns[] = {
        {QT_TRANSLATE_NOOP("TAristaSaleForm", "4 (ποσότητα)"), 6},
        {QT_TRANSLATE_NOOP("TAristaSaleForm", "5 (καθαρή αξία)"), 12},
        {QT_TRANSLATE_NOOP("TAristaSaleForm", "6 (ΦΠΑ)"), 12}};
    // Fields 4 to 6 of the line, at index 3 to 5, go to numbers 0 to 2. The first one that cannot
    // be read throws with its column's name, and the numbers after it are not set.
    for (int i = 0; i < 3; ++i) {
        const TPartnerNumber number = ZuvNumber(fields[3 + i], columns[i].second);
        if (!number.Value)
            throw ERefusedField(Tr(columns[i].first), number.Refusal);
        numbers[i] = *number.Value;
    }
}

bool TZuvSalesImport::ImportLines(const QStringList &lines)
{
    // A list of lines no longer shows how the last one ended, so none is taken as cut.
    return importLines(lines, false);
}

namespace ZuvSalesImportText {

// The names of the six fields, as a refusal names them.
const char *const FieldNames[6] = {
    QT_TRANSLATE_NOOP("TAristaSaleForm", "1 (ημερομηνία)"), QT_TRANSLATE_NOOP("TAristaSaleForm", "2 (ταμείο)"),
    QT_TRANSLATE_NOOP("TAristaSaleForm", "3 (είδος)"),      QT_TRANSLATE_NOOP("TAristaSaleForm", "4 (ποσότητα)"),
    QT_TRANSLATE_NOOP("TAristaSaleForm", "5 (καθαρή αξία)"), QT_TRANSLATE_NOOP("TAristaSaleForm", "6 (ΦΠΑ)")};

// One line of the file as read: its fields and numbers, or why it is refused.
struct TZuvLine
{
    // The place in the file counted from 1, blank lines included, so a message points to the right
    // line.
    int Number = 0;
    QString Fields[6];
    double Numbers[3] = {};
    QString Refusal;
};

// The lines of one date and till that follow each other: one receipt.
struct TZuvReceipt
{
    QString DateText, TillText;
    QList<TZuvLine> Lines;
    // One entry is enough to keep the whole receipt from being stored.
    QStringList Refusals;
};

} // namespace ZuvSalesImportText

// Works in three passes: it reads and groups all lines, refuses receipts whose lines are split up,
// then stores the rest one by one. Returns true only if nothing was refused. A refused or already
// stored receipt does not stop the others, whereas an unknown item or a header that cannot be
// prepared ends the run through Fail.
bool TZuvSalesImport::importLines(const QStringList &lines, bool lastCut)
{
    if (!m_transaction.isActive())
        m_transaction.start();
    // Prices, VAT and receipt ids may have changed since an earlier run, so both caches start
    // empty.
    m_items.clear();
    m_lastIds.clear();
    m_gross = 0;
    Refused.clear();
    Skipped.clear();

    // The file read whole first: a receipt is stored with every line of it or not at all.
    QList<TZuvReceipt> receipts;
    int lineNumber = 0;
    for (const QString &raw : lines) {
        ++lineNumber;
        TZuvLine line;
        line.Number = lineNumber;
        const QString text = raw.trimmed();
        qsizetype pos = 0;
        int present = 0;
        for (QString &field : line.Fields) {
            // All six fields are read even from a short line; the missing ones stay empty, and
            // present counts the others for the message about a cut line.
            NextCsvToken(pos, text, field, u' ');
            if (!field.isEmpty())
                ++present;
        }
        if (!text.isEmpty()) {
            try {
                // Comes before the test for a cut record, so a line with an unreadable number is
                // refused for that reason. The cut test catches what still reads well: a last
                // amount "2" may be the beginning of "2,40".
                ReadNumbers(line.Fields, line.Numbers);
                // A last record without the line end every other record has was cut
                // short, at a field's boundary or inside one: what it holds may be part
                // of a value.
                if (lastCut && lineNumber == lines.size())
                    throw ERefusedField(Tr(FieldNames[std::max(present, 1) - 1]),
                                        Tr("η γραμμή είναι κομμένη, χωρίς το τέλος γραμμής των άλλων γραμμών"));
            } catch (const ERefusedField &refused) {
                // Kept with the line instead of stopping the run, so one pass over the file
                // reports every bad line.
                line.Refusal = RefusedLineText(FileName, lineNumber, refused.Field, refused.Refusal);
                AddDebugTrace(QStringLiteral("TAristaSaleForm"), line.Refusal);
            }
        }
        // Only neighbouring lines are joined. With tills 1, 1, 2, 1 on one date this gives three
        // receipts: two lines, one line, one line.
        if (receipts.isEmpty() || receipts.constLast().DateText != line.Fields[0]
            || receipts.constLast().TillText != line.Fields[1])
            receipts.append({line.Fields[0], line.Fields[1], {}, {}});
        TZuvReceipt &receipt = receipts.last();
        if (!line.Refusal.isEmpty())
            receipt.Refusals << line.Refusal;
        receipt.Lines << line;
    }
    // A date and till that come back after another till's lines would be two
    // receipts of one day and till, the second never told from the first: neither is
    // stored until the file holds the day's lines together.
    QHash<QString, int> seen;
    // In the example with tills 1, 1, 2, 1 the key of till 1 counts 2, so its two receipts are
    // refused and that of till 2 is stored. The line break keeps date and till apart within the
    // key.
    for (const TZuvReceipt &receipt : std::as_const(receipts))
        ++seen[receipt.DateText + u'\n' + receipt.TillText];
    for (TZuvReceipt &receipt : receipts) {
        if (seen.value(receipt.DateText + u'\n' + receipt.TillText) > 1 && !receipt.DateText.isEmpty())
            receipt.Refusals << Tr("Το παραστατικό με ημερομηνία %1 και ταμείο %2 βρίσκεται σε δύο σημεία του "
                                   "αρχείου.")
                                    .arg(receipt.DateText, receipt.TillText);
    }

    try {
        bool first = true;
        for (const TZuvReceipt &receipt : std::as_const(receipts)) {
            // A first line without date and till belongs to no receipt.
            if (first && receipt.DateText.isEmpty() && receipt.TillText.isEmpty())
                return Fail(Tr("Παρουσιάστηκε σφάλμα κατά την δημιουργία του παραστατικού\r\nμε ημερομηνία ")
                            + receipt.DateText);
            first = false;
            // Tested before the header is prepared, so a refused receipt draws no id and touches
            // nothing in the database.
            if (!receipt.Refusals.isEmpty()) {
                Refused << receipt.Refusals;
                Refused << Tr("Το παραστατικό με ημερομηνία %1 και ταμείο %2 δεν καταχωρήθηκε.")
                               .arg(receipt.DateText, receipt.TillText);
                continue;
            }
            // The sums belong to one receipt and would otherwise run on from the one before.
            m_gross = 0;
            m_net.fill(0);
            m_vat.fill(0);
            // Comes before the claim, which needs the date, till, series, account and receipt id
            // from m_header.
            if (!PrepareReceiptHeader(receipt.DateText, receipt.TillText))
                return Fail(Tr("Παρουσιάστηκε σφάλμα κατά την δημιουργία του παραστατικού\r\nμε ημερομηνία ")
                            + receipt.DateText);
            // Stored by an earlier run (or by another station now): passed by, the rest goes on.
            const TClaimResult claimed =
                ClaimDocument(m_transaction, ZuvReceiptClaim(m_header.Date, m_header.CashDesk, m_header.DsId,
                                                             m_header.AccId),
                              m_header.RcId, m_header.CashDesk);
            if (claimed != TClaimResult::Claimed) {
                // Ends the claim attempt without touching earlier receipts, which are already
                // committed.
                m_transaction.rollbackRetaining();
                Skipped << Tr("Το παραστατικό με ημερονηνία ") + receipt.DateText + Tr(" είναι ήδη καταχωρημένο");
                continue;
            }
            for (const TZuvLine &line : receipt.Lines) {
                const TZuvSaleItem item = FindSaleItem(line.Fields[2]);
                // One unknown item gives up the whole receipt: Fail rolls back the claim and the
                // lines already inserted for it.
                if (item.PriceId < 1)
                    return Fail(Tr("Άγνωστο Barcode: ") + WithoutLeadingZeros(line.Fields[2]));
                const double quantity = line.Numbers[0];
                const double net = line.Numbers[1];
                const double vat = line.Numbers[2];
                AddSaleLine(item, quantity, net, vat);
                // Summed from the same net and VAT that AddSaleLine stores, so the header's value
                // matches its lines.
                m_gross += net + vat;
                // Slot 0 means no VAT slot: the amounts then count in m_gross but in none of the
                // eight totals. Slots count from 1, hence the - 1 for the arrays.
                if (const int slot = item.VatCode.isNull() ? 0 : VatSlotOf(QString(item.VatCode))) {
                    m_net[std::size_t(slot - 1)] += net;
                    m_vat[std::size_t(slot - 1)] += vat;
                }
            }
            WriteReceiptHeader();
        }
    } catch (...) {
        // Never leave lines of the receipt in progress without their header.
        m_lastIds.clear();
        // An error in the rollback is swallowed, so that the caller gets the exception that caused
        // it.
        try {
            m_transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
        throw;
    }
    if (!Refused.isEmpty() || !Skipped.isEmpty()) {
        if (Warn)
            Warn((Refused + Skipped).join(QStringLiteral("\r\n")));
    }
    // Skipped receipts are already in the database and do not count against the file; refused ones
    // need it again.
    return Refused.isEmpty();
}
