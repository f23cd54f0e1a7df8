/*
 * Serves store handhelds from a Firebird database: a resource name and name=value lines become a
 * parameterised statement, and its rows become JSON. One object holds one connection and one
 * transaction, which the get, post, put and delete handlers share. A log-in is remembered under
 * the device id given to SetPeer, so SetPeer has to come before the log-in and before document
 * requests. Those look the operator up again and check the document's owner and the operator's
 * rights before their statement runs. Writes commit while keeping the transaction open, and the
 * destructor rolls back what is left. An empty answer means there is nothing to return.
 */
#include "StoreDatabase.h"

#include "StoreConnectionPool.h"
#include "StoreHandheldSessions.h"
#include "StoreJson.h"
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/FailedLogins.h>
#include <core/security/SLib.h>
#include <core/text/greektext.h>

#include <chrono>
#include <stdexcept>

namespace {

// The fiscal year that starts on 1 January of this year.
const QLatin1String ThisYear("(SELECT FIRST 1 FY.FY_ID FROM FISCALYEAR FY WHERE FY.FY_DATE1 = "
                             "CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' AS DATE))");

const QLatin1String UserQry("SELECT USER_ID, USER_NAME FROM USERS ORDER BY USER_ID");

// One flag per UR_DATA bit: 1 when the bit is clear (allowed), 0 when set (denied).
QString LoginQry()
{
    // The position is the bit number, so the order is fixed: UR_DELETE at index 3 stands for value
    // 8, the same 8 that HandleDelete has checked.
    static const char *const flags[] = {"UR_ACTIVE", "UR_INSERT", "UR_UPDATE", "UR_DELETE",
                                        "UR_SELECT", "UR_PRINT",  "UR_FU_1",   "UR_FU_2"};
    // The WHERE clause keeps jobs 201 to 299, so the remainder is 1 to 99: job 205 is reported as
    // 5, the document type to which requireRight adds 200 again.
    QString sql = QStringLiteral("SELECT U.USER_ID, U.USER_NAME, MOD(R.JOB_ID, 200) AS UR_JOB");
    // A null UR_DATA counts as 0, so nothing is denied; handheldUser reads null the same way, and
    // the two have to agree or the handheld would be shown other rights than those enforced. With
    // UR_DATA 12 the flags for 4 and 8 come out 0 and the other six 1.
    for (int bit = 0; bit < 8; ++bit)
        sql += QStringLiteral(", IIF(BIN_AND(COALESCE(R.UR_DATA, 0), %1) = 0, 1, 0) AS %2")
                   .arg(1 << bit)
                   .arg(QLatin1String(flags[bit]));
    // An inactive operator logs in nowhere, as at the back office (a supervisor
    // may, active or not).
    sql += QStringLiteral(" FROM USERS U JOIN USERRIGHT R ON R.UG_ID = U.UG_ID"
                          " WHERE U.USER_ID = :USERID AND U.USER_KEY = :PASSWORD"
                          " AND (U.USER_ACTIVE = 'T' OR U.UG_ID = 0)"
                          " AND R.JOB_ID > 200 AND R.JOB_ID < 300 ORDER BY R.JOB_ID");
    return sql;
}

// The markers are SQL comments, and the statement does not parse until HandleGet has put a value
// in place of each of the three.
const QLatin1String InfoQry("SELECT /*FLD1*/ AS KESTRANO_VERSION, /*FLD2*/ AS OK_MARKET, /*FLD3*/ AS STORE_VERSION "
                            "FROM DUAL");

QString ItemQry()
{
    // GETPRICE with 1 picks the single price row for the barcode, and the call with 2 is
    // left-joined, so an item without such a row still comes back with IP_DISC_PRICE 0.
    // PRICE_PER_UNIT is price * IVR_RATIO / IT_IVRATIO: 3.00 * 1000 / 500 gives 6.00. A null or
    // zero IT_IVRATIO gives an empty text, which also keeps the division from failing. The fiscal
    // year subquery goes into both places marked %1.
    return QStringLiteral(
               "SELECT IT.IT_CODE, IP.IT_BARCODE, IT.IT_DESC, V.VAT_CODE, V.VAT_DATA, IP.IP_PRICE, "
               "IP.IP_DATEVALID1 AS IP_DATE, COALESCE(OFR.IP_PRICE, 0) AS IP_DISC_PRICE, "
               "OFR.IP_DATEVALID1, OFR.IP_DATEVALID2, IP.IP_WHPRICE, IT.IT_SUPCODE, IT.IT_WGTM, SU.SU_DESC, "
               "(SELECT SUM(F.IT_REMAIN) FROM ITEMPRICE P2 CROSS JOIN ITEMPFIN(P2.IP_ID, %1, -1) F "
               " WHERE P2.IT_BARCODE = :BARCODE AND F.IT_REMAIN <> 0) AS IT_REMAIN, "
               "F2.IT_LBUYPRICE, F2.IT_LBUYDATE, IT.IT_MARKUP, ITT.ITT_DESC, IT.IT_SUGGPRICE, IT.IT_COMPOQUANT, "
               "IIF(COALESCE(IT.IT_IVRATIO, 0) = 0, '', "
               " CAST(CAST(IP.IP_PRICE AS NUMERIC(9,2)) * CAST(IVR.IVR_RATIO AS NUMERIC(9,2)) "
               " / CAST(IT.IT_IVRATIO AS NUMERIC(9,2)) AS NUMERIC(9,2)) || '€ / ' || COALESCE(IVR.IVR_DESC, '')) "
               " AS PRICE_PER_UNIT, "
               "(SELECT A.PRM_VALUE FROM APPINFO A WHERE A.PRM_NAME = 'ITEM_CAPTION1') AS FIELD_TEXT1, IT.IT_TEXT1, "
               "(SELECT A.PRM_VALUE FROM APPINFO A WHERE A.PRM_NAME = 'ITEM_CAPTION2') AS FIELD_TEXT2, IT.IT_TEXT2, "
               "(SELECT A.PRM_VALUE FROM APPINFO A WHERE A.PRM_NAME = 'ITEM_CAPTION3') AS FIELD_TEXT3, IT.IT_TEXT3, "
               "IF1.IF_CODE AS IF1_CODE, IF1.IF_DESC AS IF1_DESC, IF2.IF_CODE AS IF2_CODE, IF2.IF_DESC AS IF2_DESC, "
               "IF3.IF_CODE AS IF3_CODE, IF3.IF_DESC AS IF3_DESC, IF4.IF_CODE AS IF4_CODE, IF4.IF_DESC AS IF4_DESC, "
               "SUP.ACC_CODE, SUP.ACC_NAME, FACT.ACC_CODE AS FACT_CODE, FACT.ACC_NAME AS FACT_NAME, "
               "(SELECT F1.IF_DESC FROM ITEMFEATURE F1 WHERE F1.IF_TBNO = 0 AND F1.IF_CODE = '1') AS IF1_FIELD, "
               "(SELECT F1.IF_DESC FROM ITEMFEATURE F1 WHERE F1.IF_TBNO = 0 AND F1.IF_CODE = '2') AS IF2_FIELD, "
               "(SELECT F1.IF_DESC FROM ITEMFEATURE F1 WHERE F1.IF_TBNO = 0 AND F1.IF_CODE = '3') AS IF3_FIELD, "
               "(SELECT F1.IF_DESC FROM ITEMFEATURE F1 WHERE F1.IF_TBNO = 0 AND F1.IF_CODE = '4') AS IF4_FIELD "
               "FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
               "LEFT JOIN VAT V ON V.VAT_CODE = IP.VAT_CODE "
               "LEFT JOIN ITEMPRICE OFR ON OFR.IP_ID = (SELECT G2.IP_ID FROM GETPRICE(IP.IT_BARCODE, 2, 0) G2) "
               "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID "
               "LEFT JOIN ITEMFIN2(IT.IT_ID, %1) F2 ON 1 = 1 "
               "LEFT JOIN ITEMTYPE ITT ON ITT.ITT_ID = IP.ITT_ID "
               "LEFT JOIN ITEMVOLUMERATIO IVR ON IVR.IVR_ID = IT.IVR_ID "
               "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID "
               "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID "
               "LEFT JOIN ACCOUNT SUP ON SUP.ACC_ID = IT.ACC_ID LEFT JOIN ACCOUNT FACT ON FACT.ACC_ID = IT.IT_FACTACCID "
               "WHERE IP.IP_ID = (SELECT G.IP_ID FROM GETPRICE(:BARCODE, 1, 0) G)")
        .arg(ThisYear);
}

// The left join keeps documents without lines, and COUNT over SDI_ID skips the null so they show
// 0. The marker sits where a WHERE clause may stand; left in place it is only a comment, and the
// documents of all operators and types would be listed.
const QLatin1String StoreDocSelect(
    "SELECT SD.SD_ID, SD.SD_NAME, SD.SD_DATE, SD.SD_TIME, SD.SD_STATUS, SD.SD_TYPE, SD.WH_ID, SD.USER_ID, "
    "COUNT(SDI.SDI_ID) AS ITEM_COUNT FROM STORE_DOC SD LEFT JOIN STORE_DOCITEM SDI ON SDI.SD_ID = SD.SD_ID "
    "/*FLD1*/ GROUP BY SD.SD_ID, SD.SD_NAME, SD.SD_DATE, SD.SD_TIME, SD.SD_STATUS, SD.SD_TYPE, SD.WH_ID, SD.USER_ID "
    "ORDER BY SD.SD_DATE DESC, SD.SD_TIME DESC");
// The id comes from the generator and is handed back by RETURNING, which HandlePost reads as
// DOCID. Date and time are the database server's, not the handheld's.
const QLatin1String StoreDocInsert(
    "INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
    "VALUES (GEN_ID(STORE_DOC_SEQ, 1), :SD_NAME, CURRENT_DATE, CURRENT_TIME, :SD_STATUS, :SD_TYPE, :WH_ID, :USER_ID) "
    "RETURNING SD_ID");
const QLatin1String StoreDocModify("UPDATE STORE_DOC SET SD_NAME = :SD_NAME WHERE SD_ID = :DOCID");
const QLatin1String StoreDocDelete("DELETE FROM STORE_DOC WHERE SD_ID = :DOCID");

// SDI_PRICE is the price stored with the line and IP_PRICE the one GETPRICE finds now. The joins
// are inner, so a line whose barcode no longer leads to a price row is left out of the list.
// IT_REMAIN is a constant 0 here, unlike in DocItemQry.
const QLatin1String StoreDocItemSelect(
    "SELECT SDI.SDI_ID, SDI.SD_ID, SDI.SDI_BARCODE, SDI.SDI_PRICE, SDI.SDI_QUANT, IT.IT_CODE, IT.IT_SUPCODE, "
    "0 AS IT_REMAIN, IT.IT_COMPOQUANT, IP.IT_DESC, IP.IP_PRICE FROM STORE_DOCITEM SDI "
    "JOIN ITEMPRICE IP ON IP.IP_ID = (SELECT G.IP_ID FROM GETPRICE(SDI.SDI_BARCODE, 1, 0) G) "
    "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID WHERE SDI.SD_ID = :DOCID ORDER BY SDI.SDI_ID");
const QLatin1String StoreDocItemInsert(
    "INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_PRICE, SDI_QUANT) "
    "VALUES (GEN_ID(STORE_DOCITEM_SEQ, 1), :SD_ID, :SDI_BARCODE, :SDI_PRICE, :SDI_QUANT) RETURNING SDI_ID");
// Only price and quantity change; a line keeps its barcode and its document, so the ownership
// checked through LineOwnerSql still holds after the update.
const QLatin1String StoreDocItemModify(
    "UPDATE STORE_DOCITEM SET SDI_PRICE = :SDI_PRICE, SDI_QUANT = :SDI_QUANT WHERE SDI_ID = :ITEMID");
const QLatin1String StoreDocItemDelete("DELETE FROM STORE_DOCITEM WHERE SDI_ID = :ITEMID");

// The type and the operator of a document, and of a line's document.
const QLatin1String DocumentOwnerSql("SELECT SD.SD_TYPE, SD.USER_ID FROM STORE_DOC SD WHERE SD.SD_ID = :ID");
// Has the same two columns in the same order and the same :ID parameter as DocumentOwnerSql,
// because ownDocumentType runs either one and reads the columns by position.
const QLatin1String LineOwnerSql("SELECT SD.SD_TYPE, SD.USER_ID FROM STORE_DOCITEM SDI "
                                 "JOIN STORE_DOC SD ON SD.SD_ID = SDI.SD_ID WHERE SDI.SDI_ID = :ID");

// With first set, the row may match either the short item code in :BARCODE or the rewritten scale
// barcode in :BARCODE1, and FIRST 1 keeps the answer to one row. The caller must then supply both
// parameters, which PrepareScaleBarcode does when it returns true.
QString DocItemQry(bool first)
{
    return QStringLiteral("SELECT %1IT.IT_CODE, IT.IT_SUPCODE, IP.IT_BARCODE, IP.IT_DESC, IP.IP_PRICE, "
                          "IT.IT_COMPOQUANT, F.IT_REMAIN FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                          "LEFT JOIN ITEMFIN(IT.IT_ID, %2, :WHID) F ON 1 = 1 "
                          "WHERE IP.IP_ID = (SELECT G.IP_ID FROM GETPRICE(IP.IT_BARCODE, 1, 0) G) "
                          "AND (IP.IT_BARCODE = :BARCODE%3)")
        .arg(first ? QStringLiteral("FIRST 1 ") : QString(), ThisYear,
             first ? QStringLiteral(" OR IP.IT_BARCODE = :BARCODE1") : QString());
}

const QLatin1String PrintQry("SELECT G.IP_ID AS ITEMID FROM GETPRICE(:BARCODE, 1, 0) G");
const QLatin1String WarehouseQry("SELECT WH_ID, WH_CODE, WH_DESC, WH_LOCAL FROM WHOUSE ORDER BY WH_ID");
const QLatin1String InsertItemQry(
    "SELECT ITEMID, BARCODEID FROM INSERTITEM(:IT_CODE, :IT_DESC, :IT_BARCODE, :VAT_CODE)");
// Reading this uses the number up: Firebird generators work outside transactions, so the rollback
// in the destructor does not give it back, and gaps in the numbering are normal.
const QLatin1String DocSeqQry("SELECT GEN_ID(STORE_TERMINAL_DOC_SEQ, 1) AS DOC_SEQ FROM DUAL");

// HandleGet compares the output of DataSetToJson with this text exactly. If the layout of an empty
// array changes there, it has to change here too, or an empty result would go out as an array
// instead of an empty answer.
const QString NoRows = QStringLiteral("[\r\n]\r\n");

// "name=value" split at the first "=".
void SplitLine(const QString &line, QString &name, QString &value)
{
    // Later equal signs stay in the value: "sd_name=a=b" gives "sd_name" and "a=b". A line without
    // one is all name, with an empty value.
    const qsizetype eq = line.indexOf(u'=');
    name = eq < 0 ? line : line.left(eq);
    value = eq < 0 ? QString() : line.mid(eq + 1);
}

// The statement's own spelling of a parameter name given in any letter case.
QString StatementParam(const fb::Query &query, const QString &name)
{
    // Works because the statements bound through this function write their parameters in upper
    // case. An empty result means the statement has no such parameter; SetQueryParams then skips
    // the line, while HandlePost refuses the request.
    const QString upper = name.trimmed().toUpper();
    return query.hasParam(upper) ? upper : QString();
}

// Ids are converted strictly: an empty value or "12a" throws before the statement runs, instead of
// turning into 0.
qlonglong IdValue(const QString &name, const QString &value)
{
    bool ok = false;
    const qlonglong number = StripParamQuotes(value).trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value for %2").arg(value, name).toStdString());
    return number;
}

// The value of the first line named exactly key (empty when none is).
QString KeyValue(const QStringList &lines, const QString &key, bool *found = nullptr)
{
    // The comparison here is case-sensitive and does not trim, unlike AgreedValue and
    // StatementParam.
    for (const QString &line : lines) {
        QString name, value;
        SplitLine(line, name, value);
        if (name == key) {
            // The flag tells a key given with an empty value from a key that was not given, since
            // both return an empty text.
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return QString();
}

QStringList BodyLines(const QByteArray &body)
{
    // A JSON body ends up in the same name=value form as the request's parameters, so the same
    // checks and the same binding serve both.
    return JsonToParamLines(Utf8ToGreekLetters(body)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Being noreturn, it lets callers go on without a return of their own, as handheldUser does when
// it dereferences the id right after the test.
[[noreturn]] void Forbidden(const QString &reason)
{
    throw TStoreRefused(403, QString(QStringLiteral("Forbidden: ") + reason).toStdString());
}

// The one value the lines named key (any letter case) give, quotes stripped;
// empty when none does. A statement binds every such line, the last one
// winning: lines that disagree are refused, so that what was checked is what runs.
QString AgreedValue(const QList<const QStringList *> &sources, const QString &key)
{
    // Values are compared as text after quotes and spaces are removed: docid=5 with DOCID='5'
    // agrees, while 5 with 7, or 5 with 05, is refused. An empty value counts as a value too, so
    // "docid=" followed by "docid=5" is also refused.
    QString agreed;
    bool found = false;
    for (const QStringList *lines : sources) {
        for (const QString &line : *lines) {
            QString name, value;
            SplitLine(line, name, value);
            // Trims and ignores case just as StatementParam does. A stricter comparison here would
            // let a line be bound to the statement without having been checked.
            if (name.trimmed().compare(key, Qt::CaseInsensitive) != 0)
                continue;
            value = StripParamQuotes(value).trimmed();
            if (found && value != agreed)
                Forbidden(QStringLiteral("the request names two values of %1").arg(key));
            agreed = value;
            found = true;
        }
    }
    return agreed;
}

// The handheld rights' bits (a set bit denies) and what each lets the operator do.
const char *RightWords(int bit)
{
    // These words only fill in the refusal message; view, bit 16, takes the default.
    switch (bit) {
    case 2: return "enter";
    case 4: return "change";
    case 8: return "delete";
    default: return "view";
    }
}

} // namespace

TStoreDatabase::TStoreDatabase(const TStoreDatabaseSetup &setup)
    : m_setup(setup)
{
    // A connection taken from the pool is owned by this object until the destructor gives it back.
    if (setup.Connections) {
        m_connection = setup.Connections->Take();
    } else {
        m_connection = std::make_unique<fb::Connection>();
        m_connection->setDatabaseName(setup.DatabasePath);
        m_connection->setParams(setup.ConnectionParams);
        // A failed connection is not reported here: the first statement fails.
        try {
            m_connection->open();
        } catch (const std::exception &) {
        }
    }
    // The transaction keeps a plain pointer to the connection, so it is created after the
    // connection and has to be destroyed before the connection is given away or closed.
    m_transaction = std::make_unique<fb::Transaction>(m_connection.get());
    // Read committed lets each statement see what other connections have committed meanwhile,
    // which suits a transaction that stays open over several requests. With wait, a conflicting
    // update waits for the other transaction instead of failing at once.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
}

TStoreDatabase::~TStoreDatabase()
{
    // The transaction ends here; an attachment that cannot end it is not lent again.
    bool ended = true;
    // Nothing may leave a destructor as an exception, or the program would terminate, so a failed
    // rollback is only noted for the pool.
    try {
        if (m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception &) {
        ended = false;
    }
    // Must come before the connection is moved to the pool, or the transaction would still point
    // at a connection that may already be in use elsewhere.
    m_transaction.reset();
    try {
        if (m_setup.Connections)
            m_setup.Connections->Give(std::move(m_connection), ended);
        else
            m_connection->close();
    } catch (const std::exception &) {
    }
}

// The device id is the key under which a log-in is stored and found again; together with the
// address it also selects the counters of failed tries in LoginAnswer.
void TStoreDatabase::SetPeer(const QString &deviceId, const QString &address)
{
    m_deviceId = deviceId;
    m_address = address;
}

// Reads the group and the rights from the database on each call instead of keeping them from the
// log-in, so a deactivated operator or a withdrawn right takes effect at the next document
// request.
TStoreDatabase::THandheldUser TStoreDatabase::handheldUser()
{
    // Without a session store no operator can be known, so the request is refused just as for a
    // handheld that has not logged in.
    const std::optional<int> id = m_setup.Sessions ? m_setup.Sessions->UserOf(m_deviceId) : std::nullopt;
    if (!id)
        Forbidden(QStringLiteral("the handheld has not logged in"));
    fb::Query user(m_transaction.get(),
                   QStringLiteral("SELECT UG_ID FROM USERS WHERE USER_ID = :ID AND (USER_ACTIVE = 'T' OR UG_ID = 0)"));
    user.setParam(QStringLiteral("ID"), *id);
    user.execute();
    if (!user.next())
        Forbidden(QStringLiteral("the operator of the handheld's log-in may no longer log in"));
    THandheldUser found;
    found.UserId = *id;
    // Group 0 is the supervisors', so a null group must not read as 0; -1 keeps such a user out of
    // it.
    found.GroupId = user.isNull(0) ? -1 : int(user.asInt64(0));
    user.close();
    fb::Query rights(m_transaction.get(), QStringLiteral("SELECT JOB_ID, UR_DATA FROM USERRIGHT WHERE UG_ID = :UG_ID "
                                                         "AND JOB_ID > 200 AND JOB_ID < 300"));
    rights.setParam(QStringLiteral("UG_ID"), found.GroupId);
    rights.execute();
    // The key is the full job number, 201 to 299, and not the document type. Null data is stored
    // as 0, which denies nothing.
    while (rights.next())
        found.Rights.insert(int(rights.asInt64(0)), rights.isNull(1) ? 0 : int(rights.asInt64(1)));
    return found;
}

void TStoreDatabase::requireRight(const THandheldUser &user, int documentType, int bit)
{
    // A function without a row is none of the operator's: his log-in never named it.
    const auto right = user.Rights.constFind(200 + documentType);
    // Bit 1 denies the whole function whatever the other bits say. With data 12 for job 205,
    // documents of type 5 may be viewed (16) and entered (2), but not changed (4) or deleted (8).
    // Supervisors get no exemption here: they too need a row for the type.
    if (right == user.Rights.constEnd() || (*right & 1) || (*right & bit))
        Forbidden(QStringLiteral("the operator may not %1 documents of type %2")
                      .arg(QLatin1String(RightWords(bit)))
                      .arg(documentType));
}

// Has three outcomes: no value when nothing is stored under the id, a refusal when the document is
// another operator's, and otherwise the type, which the caller still has to pass to requireRight.
std::optional<int> TStoreDatabase::ownDocumentType(const THandheldUser &user, const QString &sql, const QVariant &id)
{
    fb::Query document(m_transaction.get(), sql);
    document.setParam(QStringLiteral("ID"), id);
    document.execute();
    if (!document.next())
        return std::nullopt;
    // A null type becomes 0, that is job 200, which the rights query leaves out, so requireRight
    // refuses such a document to everyone.
    const int type = document.isNull(0) ? 0 : int(document.asInt64(0));
    // A document without an operator belongs to nobody, and only the supervisors' group gets past
    // the next test.
    const bool own = !document.isNull(1) && document.asInt64(1) == user.UserId;
    if (!own && user.GroupId != 0)
        Forbidden(QStringLiteral("the document is another operator's"));
    return type;
}

// Drops the lines that name the operator and appends a single one with the logged-in id. For
// operator 7, "USERID='7'" and an empty "userid=" are both replaced by "userid=7", while
// "userid=8" is refused. A request that names no operator thus gets the right one.
QStringList TStoreDatabase::withUser(const QStringList &lines, const QString &key, int userId)
{
    const QString own = QString::number(userId);
    QStringList out;
    for (const QString &line : lines) {
        QString name, value;
        SplitLine(line, name, value);
        if (name.trimmed().compare(key, Qt::CaseInsensitive) != 0) {
            out.append(line);
            continue;
        }
        const QString named = StripParamQuotes(value).trimmed();
        if (!named.isEmpty() && named != own)
            Forbidden(QStringLiteral("the request names another operator than the handheld's log-in"));
    }
    out.append(key + u'=' + own);
    return out;
}

void TStoreDatabase::log(const QString &text) const
{
    if (m_setup.Log)
        m_setup.Log(text);
}

// Lines the statement has no parameter for are passed over, so a request may carry extra names.
// When two lines give the same parameter, the later one overwrites the earlier.
void TStoreDatabase::SetQueryParams(fb::Query &query, const QStringList &lines)
{
    for (const QString &line : lines) {
        QString name, value;
        SplitLine(line, name, value);
        const QString param = StatementParam(query, name);
        if (param.isEmpty())
            continue;
        if (IsIdParamName(name))
            query.setParam(param, IdValue(name, value));
        else
            query.setParam(param, StripParamQuotes(value));
    }
}

QString TStoreDatabase::HandleGet(const QString &resource, const QStringList &params)
{
    // A copy, because some branches change the lines before they are bound: documents fixes the
    // operator and documents/item rewrites a scale barcode.
    QStringList lines = params;
    QString sql;
    if (resource == QLatin1String("users")) {
        sql = UserQry;
    } else if (resource == QLatin1String("login")) {
        return LoginAnswer(params);
    } else if (resource == QLatin1String("info")) {
        sql = ReplaceFieldMarker(1, QLatin1Char('\'') + m_setup.ProgramVersion + QLatin1Char('\''), InfoQry);
        // A missing callback counts as no, and the statement then returns '0'.
        const bool okMarkets = m_setup.OkMarketsSite && m_setup.OkMarketsSite();
        sql = ReplaceFieldMarker(2, okMarkets ? QStringLiteral("'1'") : QStringLiteral("'0'"), sql);
        sql = ReplaceFieldMarker(3, QStringLiteral("1.10"), sql);
    } else if (resource == QLatin1String("items")) {
        sql = ItemQry();
    } else if (resource == QLatin1String("documents")) {
        // The documents of the operator the handheld logged in as (every user's
        // for the supervisors' group), of a type his rights let him view.
        const QString typeId = AgreedValue({&params}, QStringLiteral("typeid"));
        // No type: documents of no type, none.
        if (typeId.isEmpty())
            return QString();
        const int type = int(IdValue(QStringLiteral("typeid"), typeId));
        const THandheldUser user = handheldUser();
        requireRight(user, type, 16);
        // The supervisors' WHERE clause has no :USERID, so the appended line is simply skipped for
        // them when the parameters are set.
        lines = withUser(params, QStringLiteral("userid"), user.UserId);
        sql = ReplaceFieldMarker(1,
                                 user.GroupId == 0 ? QStringLiteral("WHERE SD.SD_TYPE=:TYPEID ")
                                                   : QStringLiteral("WHERE SD.USER_ID=:USERID AND SD.SD_TYPE=:TYPEID "),
                                 StoreDocSelect);
    } else if (resource == QLatin1String("documents/items")) {
        const QString docId = AgreedValue({&params}, QStringLiteral("docid"));
        if (docId.isEmpty())
            return QString();
        const qlonglong id = IdValue(QStringLiteral("docid"), docId);
        const THandheldUser user = handheldUser();
        // The type is taken from the stored document and not from the request, so the right that
        // is checked is the one for the document actually read.
        const std::optional<int> type = ownDocumentType(user, DocumentOwnerSql, id);
        if (!type)
            return QString();
        requireRight(user, *type, 16);
        sql = StoreDocItemSelect;
    } else if (resource == QLatin1String("documents/item")) {
        // This call must precede the binding below: it changes the lines, sets m_scaleQuantity for
        // the answer, and its result selects the statement that has the second barcode parameter.
        sql = DocItemQry(PrepareScaleBarcode(lines));
    } else if (resource == QLatin1String("print")) {
        sql = PrintQry;
    } else if (resource == QLatin1String("warehouse")) {
        sql = WarehouseQry;
    } else if (resource == QLatin1String("nextdocno")) {
        sql = DocSeqQry;
    }
    if (sql.isEmpty())
        throw TStoreUnknownResource(
            QStringLiteral("No statement for the resource \"%1\"").arg(resource).toStdString());

    fb::Query query(m_transaction.get(), sql);
    query.prepare();
    SetQueryParams(query, lines);
    query.execute();
    // The print statement only finds the price row; its id goes to PrintItemLabel, which makes the
    // answer. No row means nothing to print.
    if (resource == QLatin1String("print")) {
        if (!query.next() || query.isNull(0))
            return QString();
        return PrintItemLabel(static_cast<int>(query.asInt64(0)));
    }
    QString answer = DataSetToJson(query);
    if (answer == NoRows)
        return QString();
    if (resource == QLatin1String("documents/item")) {
        // Fifteen significant digits hide binary rounding noise, so 1234 * 0.001 goes out as
        // 1.234.
        QString quantity = QString::number(m_scaleQuantity, 'g', 15);
        quantity.replace(u',', u'.');
        // The quantity is not a column, so it is written in before the closing brace of each
        // object. This relies on DataSetToJson ending an object with a line break and a brace. A
        // barcode that is not from a scale reports 0.
        answer.replace(QStringLiteral("\r\n}"), QStringLiteral("\r\n,\"IT_QUANT\": \"") + quantity
                                                  + QStringLiteral("\"\r\n}"));
    }
    return answer;
}

QString TStoreDatabase::LoginAnswer(const QStringList &params)
{
    bool found = false;
    const QString userId = KeyValue(params, QStringLiteral("userid"), &found);
    bool ok = false;
    // The number is read from the raw value, so a quoted or empty userid is refused here.
    const int id = userId.toInt(&ok);
    if (!found || !ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value for userid").arg(userId).toStdString());
    // Guessing is slowed by the failed tries of the operator, of the handheld and
    // of its address: a try that comes before its wait is over is not checked.
    TFailedLogins &failed = m_setup.FailedLogins ? *m_setup.FailedLogins : FailedLogins();
    const QString userKey = OperatorLoginKey(id);
    // Tries are counted under three keys at once. The device id is put in upper case so that
    // another spelling of it does not start a new count.
    const QStringList keys{userKey, QStringLiteral("device:") + m_deviceId.toUpper(),
                           QStringLiteral("address:") + m_address};
    // Rounds up to whole seconds so that the handheld does not come back too early: 1500 ms gives
    // 2 and 1 ms gives 1. The throw comes before the password is looked at, so the answer says
    // nothing about whether it was right.
    if (const std::chrono::milliseconds wait = failed.WaitBefore(keys); wait.count() > 0)
        throw TStoreRefused(503, "Service Unavailable", int((wait.count() + 999) / 1000));
    const QString salt = fb::SelectValue(*m_transaction, QStringLiteral("SELECT USER_SALT FROM USERS WHERE USER_ID=:ID"),
                                         {{QStringLiteral("ID"), id}})
                             .toString();
    QStringList lines;
    for (const QString &line : params) {
        QString name, value;
        SplitLine(line, name, value);
        // The hash is taken over the password followed by the salt, then encoded to the form kept
        // in USER_KEY, so the statement compares hashes and is not given the password itself. The
        // order of the two parts must match how the stored key was made.
        if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            lines.append(name + u'=' + EncodeUserKey(HashSHA256Hex(value + salt)));
        else
            lines.append(line);
    }
    fb::Query query(m_transaction.get(), LoginQry());
    query.prepare();
    SetQueryParams(query, lines);
    query.execute();
    // No row (wrong password, no such user, an inactive one, no handheld rights) is no login.
    const QString answer = LoginRowsToJson(query);
    // Failure is recognised by the exact text LoginRowsToJson writes for an empty rights list. If
    // that layout changes, this test has to change with it, or a failed try would pass for a
    // log-in.
    if (answer.endsWith(QLatin1String("\"USER_RIGHTS\":[]}"))) {
        failed.Failed(keys);
        return QString();
    }
    // Only the operator's count is cleared; the failures of the handheld and of its address stay,
    // so logging in to one account does not wipe out tries made on others.
    failed.Succeeded({userKey});
    // The handheld's requests are this operator's from now on.
    if (m_setup.Sessions)
        m_setup.Sessions->LogIn(m_deviceId, id);
    return answer;
}

bool TStoreDatabase::PrepareScaleBarcode(QStringList &lines)
{
    // Cleared first so that a quantity from an earlier request on this object cannot show up in
    // the answer for an ordinary barcode.
    m_scaleQuantity = 0;
    const QString barcode = StripParamQuotes(KeyValue(lines, QStringLiteral("barcode")));
    const QString rewritten = TranslateScaleBarcode(barcode);
    if (rewritten == barcode)
        return false;
    // For "2112345012349" under the prefix "21", the barcode line becomes "12345" and barcode1
    // becomes "211234500000", so DocItemQry can find the item by either form.
    for (QString &line : lines) {
        QString name, value;
        SplitLine(line, name, value);
        if (name == QLatin1String("barcode"))
            line = QStringLiteral("barcode=") + rewritten.mid(2, 5);
    }
    lines.append(QStringLiteral("barcode1=") + rewritten);
    return true;
}

QString TStoreDatabase::TranslateScaleBarcode(const QString &barcode)
{
    fb::Query rules(m_transaction.get(), QStringLiteral("SELECT BR_CODE, BR_TYPE, BR_DATA FROM BARCODE"));
    rules.execute();
    while (rules.next()) {
        const QString prefix = rules.asString(0);
        if (prefix.isEmpty())
            break;
        // A rule applies only to 13-character barcodes and only when its type is 1. The first
        // matching row wins.
        if (!barcode.startsWith(prefix) || barcode.size() != 13 || rules.asInt64(1) != 1)
            continue;
        const QString code = barcode.mid(2, 5);
        bool ok = false;
        const double value = barcode.mid(7, 5).toDouble(&ok);
        // The five characters from position 7 carry the quantity and BR_DATA scales it: "01234"
        // with 0.001 gives 1.234. Characters that are not a number give 0, but the barcode is
        // still rewritten.
        m_scaleQuantity = ok ? value * rules.asDouble(2) : 0;
        rules.close();
        // Zeros take the place of the quantity and the last digit is dropped, so all labels of one
        // item lead to the same text whatever was weighed.
        return prefix + code + QStringLiteral("00000");
    }
    return barcode;
}

// A null or non-numeric setting converts to 0, which PrintItemLabel treats as not set.
int TStoreDatabase::AppInfoInt(const QString &name)
{
    return fb::SelectValue(*m_transaction, QStringLiteral("SELECT A.PRM_INT FROM APPINFO A WHERE A.PRM_NAME=:name"),
                           {{QStringLiteral("name"), name}})
        .toInt();
}

QString TStoreDatabase::PrintItemLabel(int priceId)
{
    const int formId = AppInfoInt(QStringLiteral("STORE_SERVER_FORM"));
    const int printerId = AppInfoInt(QStringLiteral("STORE_SERVER_PRINTER"));
    // Printing needs a form, a printer and the callback; without any one of them the answer is
    // empty and nothing is logged.
    if (formId <= 0 || printerId <= 0 || !m_setup.PrintLabel)
        return QString();
    // A label that did not print is no success for the handheld.
    if (!m_setup.PrintLabel(m_transaction.get(), priceId, formId, printerId, QStringLiteral("Ετικέτα είδους"))) {
        log(QStringLiteral("*** Label not printed: ITEMID %1").arg(priceId));
        return QString();
    }
    return QStringLiteral("{\"ITEMID\":%1}").arg(priceId);
}

QString TStoreDatabase::HandlePost(const QString &resource, const QByteArray &body)
{
    QStringList lines = BodyLines(body);
    // Started by hand because an unknown resource reaches the commit below without having run a
    // query.
    if (!m_transaction->isActive())
        m_transaction->start();
    if (resource == QLatin1String("documents")) {
        // A new document of the operator the handheld logged in as, of a type his
        // rights let him enter.
        const THandheldUser user = handheldUser();
        bool typed = false;
        // An empty or non-numeric type fails the conversion and is refused, instead of passing as
        // type 0.
        const int type = AgreedValue({&lines}, QStringLiteral("sd_type")).toInt(&typed);
        if (!typed)
            Forbidden(QStringLiteral("the document has no type"));
        requireRight(user, type, 2);
        lines = withUser(lines, QStringLiteral("user_id"), user.UserId);
    } else if (resource == QLatin1String("documents/items")) {
        const QString docId = AgreedValue({&lines}, QStringLiteral("sd_id"));
        // The 0 is only a filler: with no sd_id the document is not looked up, and the request
        // ends with an empty answer.
        const qlonglong id = docId.isEmpty() ? 0 : IdValue(QStringLiteral("sd_id"), docId);
        const THandheldUser user = handheldUser();
        const std::optional<int> type = docId.isEmpty() ? std::nullopt : ownDocumentType(user, DocumentOwnerSql, id);
        // A line of no stored document is stored nowhere.
        if (!type)
            return QString();
        requireRight(user, *type, 2);
    }
    QString sql;
    if (resource == QLatin1String("documents"))
        sql = StoreDocInsert;
    else if (resource == QLatin1String("documents/items"))
        sql = StoreDocItemInsert;
    else if (resource == QLatin1String("item"))
        sql = InsertItemQry;
    // Unlike the other handlers, a post to an unknown resource is not an error here but gets an
    // empty answer.
    if (sql.isEmpty()) {
        m_transaction->commitRetaining();
        return QString();
    }
    fb::Query query(m_transaction.get(), sql);
    query.prepare();
    for (const QString &line : lines) {
        QString name, value;
        SplitLine(line, name, value);
        const QString param = StatementParam(query, name);
        // Stricter than SetQueryParams: a field the insert does not know stops the request, so
        // data is not dropped unnoticed.
        if (param.isEmpty())
            throw std::runtime_error(QStringLiteral("Parameter \"%1\" not found").arg(name).toStdString());
        if (IsIdParamName(name)) {
            query.setParam(param, IdValue(name, value));
        } else {
            const QString text = StripParamQuotes(value);
            // An empty text is stored as null, not as an empty string. Empty ids do not get this
            // far, since IdValue throws for them.
            query.setParam(param, text.isEmpty() ? QVariant() : QVariant(text));
        }
    }
    QString answer;
    try {
        query.execute();
        // INSERTITEM is read with a SELECT, so its row has to be fetched with next(), while the id
        // from an insert's RETURNING can be read straight after execute.
        if (resource == QLatin1String("item")) {
            if (query.next())
                answer = QStringLiteral("{\"ITEMID\":%1,\"BARCODEID\":%2}").arg(query.asInt64(0)).arg(query.asInt64(1));
        } else {
            const QString key = resource == QLatin1String("documents") ? QStringLiteral("DOCID") : QStringLiteral("ITEMID");
            answer = QStringLiteral("{\"%1\":%2}").arg(key).arg(query.asInt64(0));
        }
    } catch (const fb::DatabaseError &) {
        // A database error while executing, such as a broken constraint, reaches the caller as an
        // empty answer and not as an exception.
        answer.clear();
    }
    // Makes the row permanent but keeps the transaction usable for the next request on this
    // object.
    m_transaction->commitRetaining();
    return answer;
}

void TStoreDatabase::HandlePut(const QString &resource, const QStringList &params, const QByteArray &body)
{
    // Chosen first, so an unknown resource throws before the body is parsed or the database is
    // read.
    const QString sql = ChangeStatement(resource, StoreDocModify, StoreDocItemModify);
    // Parsed once, so the lines mayChange checks are the very ones ExecuteChange binds.
    const QStringList bodyLines = BodyLines(body);
    if (mayChange(resource, {&params, &bodyLines}, 4))
        ExecuteChange(sql, params, bodyLines);
}

void TStoreDatabase::HandleDelete(const QString &resource, const QStringList &params)
{
    const QString sql = ChangeStatement(resource, StoreDocDelete, StoreDocItemDelete);
    if (mayChange(resource, {&params}, 8))
        ExecuteChange(sql, params, {});
}

// Returns false when there is nothing to change, and the handler then ends quietly without running
// its statement. A missing log-in, another operator's document or a denied right throws instead.
bool TStoreDatabase::mayChange(const QString &resource, const QList<const QStringList *> &sources, int bit)
{
    // The document, or the line's document, must be the operator's (or he is of
    // the supervisors' group) and of a type his rights let him change or delete.
    const bool lines = resource == QLatin1String("documents/items");
    // These keys are the names the change statements bind as :ITEMID and :DOCID, so the id that is
    // checked is the id that gets changed.
    const QString key = lines ? QStringLiteral("itemid") : QStringLiteral("docid");
    const QString id = AgreedValue(sources, key);
    if (id.isEmpty())
        return false;
    const qlonglong number = IdValue(key, id);
    const THandheldUser user = handheldUser();
    const std::optional<int> type = ownDocumentType(user, lines ? LineOwnerSql : DocumentOwnerSql, number);
    // Nothing stored by that id: there is nothing to change.
    if (!type)
        return false;
    requireRight(user, *type, bit);
    return true;
}

QString TStoreDatabase::ChangeStatement(const QString &resource, const QString &documents, const QString &lines)
{
    if (resource == QLatin1String("documents"))
        return documents;
    if (resource == QLatin1String("documents/items"))
        return lines;
    throw TStoreUnknownResource(
        QStringLiteral("No statement for the resource \"%1\"").arg(resource).toStdString());
}

void TStoreDatabase::ExecuteChange(const QString &sql, const QStringList &params, const QStringList &bodyLines)
{
    fb::Query query(m_transaction.get(), sql);
    query.prepare();
    SetQueryParams(query, params);
    // Body lines are bound after the request's parameters and win where both name the same one.
    // The id cannot differ between them, because mayChange has already refused two values.
    SetQueryParams(query, bodyLines);
    query.execute();
    // Reached only when the statement succeeds; after an exception the change stays uncommitted.
    m_transaction->commitRetaining();
}

QStringList TStoreDatabase::GetDeviceIds()
{
    QStringList ids;
    fb::Query query(m_transaction.get(), QStringLiteral("SELECT ST_GUID FROM STORE_TERMINALS"));
    query.execute();
    while (query.next())
        ids.append(query.asString(0));
    return ids;
}

void TStoreDatabase::AddDevice(const QString &deviceId, const QString &name, int type)
{
    fb::Query query(m_transaction.get(),
                    QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES "
                                   "(GEN_ID(STORE_TERMINALS_SEQ, 1), :ST_NAME, :ST_GUID, :ST_TYPE)"));
    query.setParam(QStringLiteral("ST_NAME"), name);
    query.setParam(QStringLiteral("ST_GUID"), deviceId);
    query.setParam(QStringLiteral("ST_TYPE"), type);
    query.execute();
    // Committed at once, so other connections can see the new terminal without waiting for this
    // object to go away.
    m_transaction->commitRetaining();
}
