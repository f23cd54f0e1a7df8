/*
 * Imports fixed-column text files: each import opens the file for its kind of data, and readLines
 * decodes it and hands every non-blank line to a handler. The handler fills one of the connector's
 * record members and raises the matching callback, OnItem, OnDocumentLine or OnCustomer. The same
 * record is reused for each line, so a callback must take what it needs before it returns.
 * ImportItems differs in that it first collects the feature rows and writes them to ITEMFEATURE
 * through StoreFeatures, then reads the items.
 */
#include "SmileDM.h"

#include "ExchangeFiles.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QFile>

#include <exception>
#include <map>

using namespace ExchangeFiles;

namespace {

// A number of the file, 0 when it is none.
double NumberOrZero(const QString &text)
{
    double value = 0;
    ReadNumber(text, value);
    return value;
}

QDateTime CompactDateOrZero(const QString &text)
{
    return ReadCompactDate(text);
}

// yymmdd of the years 2000-2099; today when it is no date.
QDateTime ShortDate(const QString &text, const QDate &today)
{
    const QString plain = text.trimmed();
    QDate date;
    // "240315" becomes 15 March 2024. "240230" has six digits but is no real day, so the result is
    // today.
    if (plain.size() == 6)
        date = QDate(2000 + plain.left(2).toInt(), plain.mid(2, 2).toInt(), plain.mid(4, 2).toInt());
    // The digit test is needed because toInt gives 0 for letters: "AB0315" would otherwise pass as
    // 15 March 2000 instead of falling back to today.
    bool digits = plain.size() == 6;
    for (QChar c : plain)
        digits = digits && c.isDigit();
    return QDateTime(digits && date.isValid() ? date : today, QTime(0, 0));
}

} // namespace

TSmileDBaseDM::TSmileDBaseDM(int backOfficeKind, QObject *parent)
    : TRemoteDbaseDM(backOfficeKind, parent)
{
}

TSmileDBaseDM::~TSmileDBaseDM() = default;

// Feeds the file to the handler line by line, so the whole file is not held in memory. A file that
// cannot be opened gives no lines and no error, and the import then ends without raising a
// callback.
template<typename Handler>
void TSmileDBaseDM::readLines(const QString &path, Handler handler)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // readLine keeps the line ending, and both "\n" and "\r\n" must go before the columns are
        // cut. A last line without an ending passes unchanged.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = DecodeLine(bytes, true);
        if (IsBlankLine(line))
            continue;
        // The handler also runs the import's callback, so an exception thrown there skips just
        // this line, leaves a trace, and the import goes on.
        try {
            handler(line);
        } catch (const std::exception &error) {
            AddDebugTrace(QStringLiteral("TSmileDBaseDM"), QStringLiteral("Line skipped: ") + QString::fromUtf8(error.what()));
        }
    }
}

void TSmileDBaseDM::ReadItemLine(const QString &rawLine, TRemoteItemRecord &record)
{
    const QString &line = rawLine;
    record.Code = TextField(line, 7, 18, 25);
    record.Description = ToLookAlikeScript(TextField(line, 19, 53, 39));
    record.Description2 = TextField(line, 54, 78, 39);
    record.Sector = TextField(line, 79, 83, 11);
    record.Rayon = TextField(line, 84, 88, 11);
    record.Family = TextField(line, 89, 93, 11);
    record.Subfamily = TextField(line, 94, 98, 11);
    record.Class5 = TextField(line, 99, 103, 11);
    // Joins the four levels into one code, the same form StoreFeatures writes for table 4: "01",
    // "002", "003" and "004" give "01002003004", 11 characters. It must come after the four fields
    // are read, since Subfamily is both a part and the target.
    record.Subfamily = QString(record.Sector + record.Rayon + record.Family + record.Subfamily).left(11);
    record.SmileText1 = TextField(line, 108, 125, 4);
    record.Revision = TextField(line, 126, 135, 10);
    record.SmileNumber1 = int(NumberOrZero(Columns(line, 136, 144)));
    record.SmileText2 = TextField(line, 145, 168, 24);
    record.SmileText3 = TextField(line, 169, 171, 3);
    record.TypeCode = TextField(line, 172, 174, 3);
    record.SmileText4 = TextField(line, 175, 177, 3);
    record.VatCode = TextField(line, 178, 178, 3);
    record.SupplierCode = TextField(line, 179, 183, 15);
    record.SupplierItemCode = TextField(line, 184, 203, 25);
    record.SmileNumber2 = int(NumberOrZero(Columns(line, 204, 205)));
    record.ParentCode = TextField(line, 206, 217, 12);
    // An item without a parent becomes its own parent, with its code cut to the 12 characters that
    // ParentCode takes.
    if (record.ParentCode.isEmpty())
        record.ParentCode = record.Code.left(12);
    record.SmileText5 = TextField(line, 218, 220, 3);
    record.SmileNumber3 = int(NumberOrZero(Columns(line, 221, 222)));
    record.SmileText6 = TextField(line, 223, 224, 2);
    record.StockUnitCode = TextField(line, 225, 226, 2);
    record.SmileText7 = TextField(line, 227, 228, 2);
    record.LotSize = NumberOrZero(Columns(line, 229, 241));
    record.SmileAmount = NumberOrZero(Columns(line, 242, 254));
    record.SmileText8 = TextField(line, 255, 266, 12);
    record.Active = TextField(line, 267, 267, 1);
    record.InsertDate = CompactDateOrZero(Columns(line, 268, 275));
    // The item line does not carry the fields from here on. They are reset because
    // RemoteItemRecord is shared with the price imports and would otherwise keep values from an
    // earlier line.
    record.PriceDate = QDateTime();
    record.SupplierPriceDate = QDateTime();
    record.RetailPrice = 0;
    record.RetailPrice1 = 0;
    record.Markup = 0;
    record.SupplierPrice = 0;
    record.Points = 0;
    record.WeighMode = 0;
    record.BarcodeType = 0;
    record.ItemType = 0;
}

void TSmileDBaseDM::ReadLinkLine(const QString &line, TRemoteItemLinkRecord &record)
{
    record.Code = TextField(line, 7, 18, 25);
    record.LinkedCode = TextField(line, 19, 31, 25);
    record.Flag = TextField(line, 32, 32, 1);
    record.Date = CompactDateOrZero(Columns(line, 33, 40));
}

// Sets just the code, the date and the retail price. Other fields of the shared record keep what
// an earlier import left, so the callback should not rely on them.
void TSmileDBaseDM::ReadPriceLine(const QString &rawLine, TRemoteItemRecord &record)
{
    const QString line = ToLookAlikeScript(rawLine);
    record.Code = TextField(line, 7, 18, 25);
    record.PriceDate = CompactDateOrZero(Columns(line, 19, 26));
    record.RetailPrice = NumberOrZero(Columns(line, 27, 41));
}

void TSmileDBaseDM::ReadSupplierPriceLine(const QString &rawLine, TRemoteItemRecord &record)
{
    const QString line = ToLookAlikeScript(rawLine);
    record.Code = TextField(line, 7, 13, 25);
    // The cost has two implied decimals: 1250 in the file is 12.5. The supplier price further down
    // is taken as it stands.
    record.NetCost = NumberOrZero(Columns(line, 14, 18)) / 100;
    record.SupplierPriceDate = CompactDateOrZero(Columns(line, 19, 26));
    record.SupplierPrice = NumberOrZero(Columns(line, 27, 41));
}

// The day used for missing dates is a parameter, so the result depends on the arguments alone and
// not on the clock.
void TSmileDBaseDM::ReadDocumentLine(const QString &rawLine, TRemoteDocumentLineRecord &record, const QDate &today)
{
    const QString line = ToLookAlikeScript(rawLine);
    record.SupplierCode = TextField(line, 1, 5, 25);
    record.SeriesCode = TextField(line, 7, 7, 5);
    record.DocNumber = TextField(line, 9, 16, 9);
    record.DocDate = ShortDate(Columns(line, 17, 22), today);
    // A blank or invalid delivery date turns into today as well, so the callback cannot tell it
    // from a real one.
    record.DeliveryDate = ShortDate(Columns(line, 23, 28), today);
    record.LineCode = TextField(line, 37, 43, 15);
    // The numbers have implied decimals, three for quantity and amount, two for discount and
    // price. A quantity of 12500 is 12.5, and a price of 1250 is also 12.5.
    record.Quantity = NumberOrZero(Columns(line, 44, 51)) / 1000;
    record.DiscountPercent = NumberOrZero(Columns(line, 52, 56)) / 100;
    record.Price = NumberOrZero(Columns(line, 57, 65)) / 100;
    record.Amount = NumberOrZero(Columns(line, 66, 73)) / 1000;
}

void TSmileDBaseDM::ReadSupplierLine(const QString &line, TRemoteCustomerRecord &record)
{
    record.Code = TextField(line, 7, 11, 15);
    record.Name = ToLookAlikeScript(TextField(line, 12, 41, 39));
    record.Address1 = TextField(line, 44, 73, 23);
    record.Area = TextField(line, 74, 90, 19);
    record.Zip = TextField(line, 91, 95, 7);
    record.TaxId = TextField(line, 96, 104, 15);
    record.Phone1 = TextField(line, 108, 119, 15);
    record.TaxOffice = TextField(line, 120, 135, 19);
    record.Phone2 = TextField(line, 138, 149, 15);
}

// Brings ITEMFEATURE in line with the rows in FeatureMDS, one table number per pass, upper levels
// first. Rows already stored with the same description are not written, and rows missing from the
// file are left alone.
void TSmileDBaseDM::StoreFeatures()
{
    auto &transaction = DataMod->IBTransaction;
    for (int table = 1; table <= 4; ++table) {
        std::map<QString, QString> stored;
        {
            const auto rows = fb::SelectRows(
                transaction, QStringLiteral("SELECT IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = :TBNO"),
                {{QStringLiteral("TBNO"), table}});
            while (rows->next())
                stored[rows->asString(0)] = rows->asString(1);
        }
        for (const FeatureRow &row : std::as_const(FeatureMDS)) {
            const QString joined = row.c1 + row.c2 + row.c3 + row.c4;
            const qsizetype length = joined.size();
            // The length of the joined parts tells the level, as the parts are 2, 3, 3 and 3
            // characters: "01" and "002" join to 5 characters, so the row belongs to table 2. Any
            // other length gives 0, which matches no pass, and the row is skipped.
            const int rowTable = length == 2 ? 1 : length == 5 ? 2 : length == 8 ? 3 : length == 11 ? 4 : 0;
            if (rowTable != table)
                continue;
            // Tables 1 to 3 store just their own part, so "01" with "002" is stored as "002" in
            // table 2. Table 4 stores the full joined code.
            const QString code = table == 1 ? row.c1 : table == 2 ? row.c2 : table == 3 ? row.c3 : joined;
            const auto found = stored.find(code);
            if (found != stored.end() && found->second == row.desc)
                continue;
            try {
                const QVariantMap params{{QStringLiteral("IF_CODE"), code}, {QStringLiteral("IF_DESC"), row.desc},
                                         {QStringLiteral("TBNO"), table}};
                if (found != stored.end())
                    fb::ExecuteWrite(transaction,
                                   QStringLiteral("UPDATE ITEMFEATURE SET IF_DESC = :IF_DESC WHERE IF_CODE = :IF_CODE "
                                                  "AND IF_TBNO = :TBNO"),
                                   params);
                else
                    fb::ExecuteWrite(transaction,
                                   QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_CODE, IF_TBNO, IF_DESC) "
                                                  "VALUES (GEN_ID(ITEMFEATURE_SEQ, 1), :IF_CODE, :TBNO, :IF_DESC)"),
                                   params);
                // Keeps the map in step with the table, so a code repeated in the file is updated
                // or skipped and not inserted twice. After a failed write the map stays as it was.
                stored[code] = row.desc;
            } catch (const std::exception &) {
                // A row that fails is reported with its joined code, and the remaining rows are
                // still tried.
                warn(QStringLiteral("Error ") + joined);
            }
        }
        // Commits this level but keeps the transaction usable for the next pass. The transaction
        // is DataMod's shared one, so changes a caller left pending in it are committed too.
        transaction.commitRetaining();
    }
}

void TSmileDBaseDM::ImportItems(const QString &source, int)
{
    // FeatureMDS is a member, so without this the rows of an earlier import would be stored again.
    FeatureMDS.clear();
    readLines(WithExtension(source, QStringLiteral(".iig")), [this](const QString &line) {
        // Text in columns 28 to 30 marks a row below the fourth level, for which StoreFeatures has
        // no table.
        if (!TextField(line, 28, 30, 3).isEmpty())
            return;
        FeatureMDS.append({TextField(line, 8, 9, 2), TextField(line, 13, 15, 3), TextField(line, 18, 20, 3),
                           TextField(line, 23, 25, 4), TextField(line, 33, 47, 25)});
    });
    // Features are stored before the first item line is read, so the OnItem callback can already
    // find them in ITEMFEATURE.
    StoreFeatures();
    readLines(WithExtension(source, QStringLiteral(".iim")), [this](const QString &line) {
        ReadItemLine(line, RemoteItemRecord);
        if (OnItem)
            OnItem(*this);
    });
}

void TSmileDBaseDM::ImportItemLinks(const QString &source, int)
{
    readLines(WithExtension(source, QStringLiteral(".ILF")), [this](const QString &line) {
        ReadLinkLine(line, RemoteItemLinkRecord);
        if (OnItem)
            OnItem(*this);
    });
}

void TSmileDBaseDM::ImportPrices(const QString &source, int)
{
    readLines(WithExtension(source, QStringLiteral(".ESP")), [this](const QString &line) {
        ReadPriceLine(line, RemoteItemRecord);
        if (OnItem)
            OnItem(*this);
    });
}

void TSmileDBaseDM::ImportSupplierPrices(const QString &source, int)
{
    readLines(WithExtension(source, QStringLiteral(".HQT")), [this](const QString &line) {
        ReadSupplierPriceLine(line, RemoteItemRecord);
        if (OnItem)
            OnItem(*this);
    });
}

void TSmileDBaseDM::ImportDocuments(const QString &source, int)
{
    // Here the source is the document file itself, so it is looked up by folder and name and no
    // extension is put on it.
    const QFileInfo info(source);
    readLines(FindFile(info.path(), info.fileName()), [this](const QString &line) {
        ReadDocumentLine(line, RemoteDocumentLineRecord, QDate::currentDate());
        if (OnDocumentLine)
            OnDocumentLine(*this);
    });
}

void TSmileDBaseDM::ImportSuppliers(const QString &source, int)
{
    // Suppliers arrive in the customer record and through OnCustomer, so a callback serving both
    // has to know which import is running.
    readLines(WithExtension(source, QStringLiteral(".avm")), [this](const QString &line) {
        ReadSupplierLine(line, RemoteCustomerRecord);
        if (OnCustomer)
            OnCustomer(*this);
    });
}
