/*
 * Reads items from the local database and passes them one at a time to the ERP connector, counting
 * the outcome of each. Run builds the statement, has it checked, loads the VAT code pairs for the
 * connector kind, then walks the item cursor and looks up a price for each row. The local reads
 * share one read-only transaction; the sending goes through the connector and is not part of it.
 * ExportItem is called between BeginItemExport and EndItemExport, and a reopened link needs a new
 * BeginItemExport.
 */
#include "KefItemExport.h"

#include <connectors/erp/RdbDM.h>

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QList>

#include <exception>

namespace {

constexpr int ReconnectEvery = 2000;
constexpr int VatEntries = 20;

// One VAT pair: code is already converted by LatinToGreekLookalikes when it is stored, so it must
// be compared with a code converted the same way.
struct VatEntry
{
    QString code;
    QString erpCode;
};

// A null or invalid value gives an invalid QDateTime, so a missing date stays recognisable. A
// plain date gets midnight as its time.
QDateTime DateTimeOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.toDateTime();
}

} // namespace

TKefItemExport::TKefItemExport(fb::Connection &database, TRemoteDbaseDM &connector)
    : m_database(database), m_connector(connector)
{
}

QString TKefItemExport::DefaultCriteria()
{
    // The OR groups sit inside parentheses, so the text can follow the AND that ends ItemSql.
    // IF1.IF_CODE is compared as text: '49' passes, while '6' does not, because '6' sorts after
    // '50'.
    return QStringLiteral(
        "IT_ACTIVE = 'A' /* Ενεργά */ AND ((IF3.IF_CODE = '626' OR IF3.IF_CODE = '646') OR  ((IF1.IF_CODE <'50') AND   "
        "(ACC.ACC_CODE LIKE '0%178' OR ACC.ACC_CODE = '00173' OR   (ACC.ACC_CODE = '00802' AND (IF3.IF_CODE = '285' OR "
        "IF3.IF_CODE = '287' OR IF3.IF_CODE = '301' OR IF3.IF_CODE = '302' OR IF3.IF_CODE = '304' OR IF3.IF_CODE = "
        "'307' OR IF3.IF_CODE = '308' OR IF3.IF_CODE = '313' OR IF3.IF_CODE = '314' OR IF3.IF_CODE = '315' OR "
        "IF3.IF_CODE = '316' OR IF3.IF_CODE = '317' OR IF3.IF_CODE = '322' OR IF3.IF_CODE = '323' OR IF3.IF_CODE = "
        "'326' OR IF3.IF_CODE = '327' OR IF3.IF_CODE = '328' OR IF3.IF_CODE = '329' OR IF3.IF_CODE = '341' OR "
        "IF3.IF_CODE = '342' OR IF3.IF_CODE = '345' OR IF3.IF_CODE = '384')))))");
}

// The outer joins keep items without a VAT, feature or unit row, with nulls in those columns. An
// item without an account still drops out, because ACC_TYPE = 1 is never true for a null. The text
// ends in AND, so the criteria must be a complete condition.
QString TKefItemExport::ItemSql(const QString &criteria)
{
    return QStringLiteral(
               "SELECT I.*, IF1.IF_CODE AS IF1_CODE, IF2.IF_CODE AS IF2_CODE, IF3.IF_CODE AS IF3_CODE, ACC.ACC_CODE, "
               "V.VAT_CODE, SU.SU_CODE FROM ITEM I LEFT OUTER JOIN ACCOUNT ACC ON I.ACC_ID = ACC.ACC_ID LEFT OUTER "
               "JOIN VAT V ON I.VAT_ID = V.VAT_ID LEFT OUTER JOIN ITEMFEATURE IF1 ON IF1.IF_ID = I.IF1_ID LEFT OUTER "
               "JOIN ITEMFEATURE IF2 ON IF2.IF_ID = I.IF2_ID LEFT OUTER JOIN ITEMFEATURE IF3 ON IF3.IF_ID = I.IF3_ID "
               "LEFT OUTER JOIN stockunit SU ON I.SU_ID = SU.SU_ID WHERE ACC.ACC_TYPE = 1 AND ") +
           criteria;
}

bool TKefItemExport::Run(const QString &criteria, int kind)
{
    Read = Added = Updated = Errors = 0;
    ErrorText.clear();
    const QString sql = ItemSql(criteria);
    // The check sees the whole statement, not just the criteria, and runs before a transaction is
    // opened.
    if (!IsSingleSelect || !IsSingleSelect(sql)) {
        ErrorText = QCoreApplication::translate("TRefreshItem3Form", "Τα κριτήρια πρέπει να είναι μία συνθήκη SELECT");
        return false;
    }
    fb::Transaction transaction(&m_database);
    transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                           QStringLiteral("wait")});
    try {
        QList<VatEntry> vats;
        {
            const auto rows = fb::SelectRows(
                transaction,
                QStringLiteral("SELECT V.VAT_CODE, R.VR_DATA FROM VATREF R JOIN VAT V ON V.VAT_ID = R.VAT_ID "
                               "WHERE R.RM_ID = :RM_ID ORDER BY R.VR_ID"),
                {{QStringLiteral("RM_ID"), kind}});
            // Rows come in VR_ID order and reading stops at 20 pairs, so later rows are ignored.
            while (rows->next() && vats.size() < VatEntries)
                vats.append({LatinToGreekLookalikes(rows->asString(0)), rows->asString(1)});
        }
        const auto items = fb::SelectRows(transaction, sql);
        fb::Query prices(&transaction, QStringLiteral("SELECT IP.* FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID AND "
                                                      "IP_ACTIVE = 'A' ORDER BY IP_DATEVALID1 desc "));
        const auto column = [&](const char *name) { return items->value(QString::fromLatin1(name)); };
        const auto text = [&](const char *name, int width) { return column(name).toString().trimmed().left(width); };
        m_connector.BeginItemExport();
        while (items->next()) {
            TRemoteItemRecord record;
            record.Code = text("IT_CODE", 25);
            record.Description = text("IT_DESC", 39);
            const QString vatCode = LatinToGreekLookalikes(column("VAT_CODE").toString().trimmed());
            // Both sides are in the same script here, so codes that differ only in Latin or Greek
            // look-alike letters match. The first pair wins; without a match VatCode keeps its
            // initial value.
            for (const VatEntry &entry : std::as_const(vats))
                if (entry.code == vatCode) {
                    record.VatCode = entry.erpCode.left(3);
                    break;
                }
            record.Sector = text("IF1_CODE", 11);
            record.Rayon = text("IF2_CODE", 11);
            record.Family = text("IF3_CODE", 11);
            record.LotSize = column("IT_LOTSIZE").toDouble();
            record.SupplierItemCode = text("IT_SUPCODE", 25);
            record.SupplierCode = text("ACC_CODE", 15);
            record.SupplierPrice = column("IT_SUPPRICE").toDouble();
            record.NetCost = column("IT_NETCOST").toDouble();
            record.ParentCode = text("IT_PARENT", 12);
            record.SupplierPriceDate = DateTimeOf(column("IT_SUPLDATE"));
            record.Active = text("IT_ACTIVE", 1);
            record.Revision = text("IT_REVISION", 10);
            record.InsertDate = DateTimeOf(column("IT_INSDATE"));
            record.RecordDate = DateTimeOf(column("REC_DATE"));
            record.StockUnitCode = text("SU_CODE", 2);
            ++Read;
            if (Progress)
                Progress();
            // Read has just been raised, so the link is reopened before item 2000, 4000 and so on
            // is sent, and that item already travels over the new link. Items without a price
            // count towards the 2000 as well.
            if (Read % ReconnectEvery == 0) {
                m_connector.Disconnect();
                bool ok = false;
                m_connector.LoadSettings(ok);
                m_connector.BeginItemExport();
            }
            prices.setParam(QStringLiteral("IT_ID"), column("IT_ID"));
            prices.execute();
            // An item without an active price is not sent: it counts in Read but in no other
            // counter. Otherwise the first row is the latest price, as the rows are sorted by date
            // descending.
            if (!prices.next())
                continue;
            record.Barcode = prices.value(QStringLiteral("IT_BARCODE")).toString().trimmed().left(25);
            record.RetailPrice = prices.value(QStringLiteral("IP_PRICE")).toDouble();
            prices.close();
            switch (m_connector.ExportItem(record)) {
            case 0:
                ++Errors;
                break;
            case 1:
                ++Added;
                break;
            case 2:
                ++Updated;
                break;
            // The connector returns -1 when nothing differs, so Read can exceed the sum of Added,
            // Updated and Errors.
            default:
                break;
            }
            if (Progress)
                Progress();
        }
        m_connector.EndItemExport();
        transaction.commit();
    } catch (const std::exception &error) {
        ErrorText = QString::fromUtf8(error.what());
        AddDebugTrace(QStringLiteral("TRefreshItem3Form"), ErrorText);
        // A rollback that fails too is swallowed, so ErrorText keeps the first error.
        try {
            transaction.rollback();
        } catch (const std::exception &) {
        }
        return false;
    }
    return true;
}
