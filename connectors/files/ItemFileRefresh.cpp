#include "ItemFileRefresh.h"

#include "ExchangeFiles.h"

#include <connectors/erp/RdbDM.h>

#include <core/appfolder.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace {

const QString RefreshTrace = QStringLiteral("TRefreshItem2Form");
constexpr int BatchSize = 1000;

// The code columns whose missing codes the new items create, by their place in
// the items phase's staging insert: supplier, stock unit, features 1-4 and 9.
constexpr int CodeColumns[] = {13, 9, 14, 15, 16, 17, 18};

// A staged text the statements' "<> ''" sees as a code: anything but spaces.
bool HoldsCode(const QVariant &value)
{
    const QString text = value.toString();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' '; });
}

// The file's VAT codes by rate: (10, "3"), (21, "5"), (5, "1"), (0, "7").
constexpr struct
{
    int rate;
    char code;
} VatPairs[] = {{10, '3'}, {21, '5'}, {5, '1'}, {0, '7'}};

QVariant DateOrNull(const QDateTime &value)
{
    return value.isValid() ? QVariant(value.date()) : QVariant();
}

// "a differs from b, or a is empty while b is not": the change test of the update.
QString Differs(const QString &stored, const QString &staged)
{
    return QStringLiteral("(%1 <> %2 OR (%1 IS NULL AND %2 IS NOT NULL))").arg(stored, staged);
}

// As Differs, with a staged empty text or 0 counting as nothing.
QString DiffersText(const QString &stored, const QString &staged)
{
    return QStringLiteral("(%1 <> %2 OR (%1 IS NULL AND COALESCE(%2, '') <> ''))").arg(stored, staged);
}

QString DiffersNumber(const QString &stored, const QString &staged)
{
    return QStringLiteral("(%1 <> %2 OR (%1 IS NULL AND COALESCE(%2, 0) <> 0))").arg(stored, staged);
}

// A stored empty value always counts as different.
QString DiffersOrEmpty(const QString &stored, const QString &staged)
{
    return QStringLiteral("(%1 <> %2 OR %1 IS NULL)").arg(stored, staged);
}

// The looked-up keys of a staged item row T.
const QString StagedKeys = QStringLiteral(
    " LEFT JOIN STOCKUNIT SU ON SU.SU_CODE = T.IT_UNITCODE"
    " LEFT JOIN ACCOUNT ACC ON ACC.ACC_TYPE = 1 AND ACC.ACC_CODE = T.IT_SUPPLIER"
    " LEFT JOIN ITEMFEATURE F1 ON F1.IF_TBNO = 1 AND F1.IF_CODE = T.IT_SECTOR"
    " LEFT JOIN ITEMFEATURE F2 ON F2.IF_TBNO = 2 AND F2.IF_CODE = T.IT_RAYON"
    " LEFT JOIN ITEMFEATURE F3 ON F3.IF_TBNO = 3 AND F3.IF_CODE = T.IT_FAMILY"
    " LEFT JOIN ITEMFEATURE F4 ON F4.IF_TBNO = 4 AND F4.IF_CODE = T.IT_SUBFAMILY"
    " LEFT JOIN ITEMFEATURE F9 ON F9.IF_TBNO = 9 AND F9.IF_CODE = T.IT_TYPE");

// Master data of an existing item I against its staged row T (log kind 20).
QString MasterDataDiffers()
{
    return QStringList{DiffersNumber(QStringLiteral("I.SU_ID"), QStringLiteral("SU.SU_ID")),
                       DiffersNumber(QStringLiteral("I.IT_MARKUP"), QStringLiteral("T.IT_MARKUP")),
                       DiffersText(QStringLiteral("I.IT_SUPCODE"), QStringLiteral("T.IT_SUPCODE")),
                       DiffersText(QStringLiteral("I.IT_DESC"), QStringLiteral("T.IT_DESC")),
                       DiffersNumber(QStringLiteral("I.IF1_ID"), QStringLiteral("F1.IF_ID")),
                       DiffersNumber(QStringLiteral("I.IF2_ID"), QStringLiteral("F2.IF_ID")),
                       DiffersNumber(QStringLiteral("I.IF3_ID"), QStringLiteral("F3.IF_ID")),
                       DiffersNumber(QStringLiteral("I.IF4_ID"), QStringLiteral("F4.IF_ID")),
                       DiffersNumber(QStringLiteral("I.IF9_ID"), QStringLiteral("F9.IF_ID")),
                       QStringLiteral("(T.ITT_ID <> 0 AND I.ITT_ID IS DISTINCT FROM T.ITT_ID)"),
                       QStringLiteral("(T.IT_WGTM <> 0 AND I.IT_WGTM IS DISTINCT FROM T.IT_WGTM)"),
                       QStringLiteral("(T.BT_ID <> 0 AND I.BT_ID IS DISTINCT FROM T.BT_ID)"),
                       DiffersOrEmpty(QStringLiteral("I.IT_REVISION"), QStringLiteral("T.IT_REVISION")),
                       DiffersOrEmpty(QStringLiteral("I.REC_DATE"), QStringLiteral("T.REC_DATE"))}
        .join(QStringLiteral(" OR "));
}

QString ItemDiffers()
{
    return MasterDataDiffers() + QStringLiteral(" OR ") +
           QStringList{DiffersNumber(QStringLiteral("I.ACC_ID"), QStringLiteral("ACC.ACC_ID")),
                       DiffersOrEmpty(QStringLiteral("I.IT_LOTSIZE"), QStringLiteral("T.IT_LOTSIZE")),
                       DiffersOrEmpty(QStringLiteral("I.IT_PARENT"), QStringLiteral("T.IT_PARENT")),
                       DiffersOrEmpty(QStringLiteral("I.IT_ACTIVE"), QStringLiteral("T.IT_ACTIVE"))}
               .join(QStringLiteral(" OR "));
}

// The statement that selects the staged items existing in ITEM, with their keys.
QString ExistingItems(const QString &columns, const QString &condition)
{
    return QStringLiteral("SELECT ") + columns +
           QStringLiteral(" FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE") + StagedKeys +
           QStringLiteral(" WHERE ") + condition;
}

} // namespace

// One phase: its layout, its staging insert and its batch apply.
struct TItemFileRefresh::Phase
{
    QString name;
    Row row;
    QString createSql;
    // The staged columns, in the order of the record's values.
    QStringList columns;
    std::function<void(TItemFileRefresh &)> applyBatch;
};

TItemFileRefresh::TItemFileRefresh(fb::Connection &database, TRemoteDbaseDM &reader)
    : LogPath(QDir(ProgramFolder()).filePath(QStringLiteral("ITEMLOG.TXT"))), m_database(database), m_reader(reader)
{
}

TItemFileRefresh::~TItemFileRefresh() = default;

QString TItemFileRefresh::ChangesSql()
{
    return QStringLiteral("SELECT IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, ACC_PRICEID FROM ITEMPRICE "
                          "WHERE IP_VERSION BETWEEN :FROM_VERSION AND :TO_VERSION ORDER BY IP_VERSION");
}

namespace {
// The time column of a log line.
QString LogTime(const QDateTime &now)
{
    return now.toString(QStringLiteral("dd-MM-yyyy hh:mm")).rightJustified(15, u' ');
}

QString LogLineAt(const QString &time, const QString &code, const QString &description, int kind,
                  const QString &oldValue, const QString &newValue)
{
    return time + u' ' + code.leftJustified(7, u' ') + u' ' + description.leftJustified(39, u' ') + u' ' +
           QString::asprintf("%2.2d", kind) + u' ' + oldValue.leftJustified(10, u' ') + u' ' +
           newValue.leftJustified(10, u' ');
}
} // namespace

QString TItemFileRefresh::LogLine(const QDateTime &now, const QString &code, const QString &description, int kind,
                                  const QString &oldValue, const QString &newValue)
{
    return LogLineAt(LogTime(now), code, description, kind, oldValue, newValue);
}

void TItemFileRefresh::bump(int &counter, int by)
{
    for (int i = 0; i < by; ++i) {
        ++counter;
        if (counter % 25 == 0 && Progress)
            Progress();
    }
}

qint64 TItemFileRefresh::maxVersion()
{
    try {
        const QVariant value =
            fb::SelectValue(*m_transaction, QStringLiteral("SELECT MAX(IP_VERSION) FROM ITEMPRICE"));
        return value.isNull() ? 0 : value.toLongLong();
    } catch (const std::exception &) {
        return 0;
    }
}

void TItemFileRefresh::recreateTable(const QString &createSql)
{
    m_staging.reset();
    m_statements->clear();
    m_tableFresh = true;
    m_codes.newBatch();
    RecreateStagingTable(*m_transaction, QStringLiteral("TMP_IMPORT"), ConnectionTableSql(createSql));
}

int TItemFileRefresh::step(const QString &name, const std::function<int()> &body)
{
    try {
        return body();
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        AddDebugTrace(RefreshTrace, name + QStringLiteral(": ") + text);
        Errors.append({name, text});
        ++Count.Errors;
        return 0;
    }
}

void TItemFileRefresh::writeLog(int kind, const QString &sql)
{
    try {
        fb::Query &rows = m_statements->select(sql);
        QList<QStringList> lines;
        while (rows.next())
            lines << QStringList{rows.asString(0), rows.asString(1), rows.asString(2), rows.asString(3)};
        writeLogLines(kind, lines);
    } catch (const std::exception &error) {
        AddDebugTrace(RefreshTrace, QStringLiteral("ITEMLOG.TXT: ") + QString::fromUtf8(error.what()));
    }
}

void TItemFileRefresh::writeLogLines(int kind, const QList<QStringList> &lines)
{
    if (lines.isEmpty())
        return;
    QFile file(LogPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) && !file.open(QIODevice::WriteOnly))
        return;
    // The lines of one call are one batch's lines of one kind: they take one time.
    const QString time = LogTime(Now());
    QByteArray text;
    for (const QStringList &line : lines) {
        text += LogLineAt(time, line[0], line[1], kind, line[2], line[3]).toUtf8();
        text += "\r\n";
    }
    file.write(text);
}

int TItemFileRefresh::newItems()
{
    // Each code is looked up once, after the distinct codes of the batch are taken;
    // a column whose codes all exist since an earlier batch has nothing to create.
    m_insertedAbove = -1;
    const auto staged = [this](int column) { return m_codes.hasNew(column); };
    if (staged(0))
        m_statements->execute(QStringLiteral(
            "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) SELECT GEN_ID(ACCOUNT_SEQ, 1), S.IT_SUPPLIER, 1 FROM "
            "(SELECT DISTINCT T.IT_SUPPLIER FROM TMP_IMPORT T WHERE T.IT_SUPPLIER <> '') S WHERE NOT EXISTS "
            "(SELECT 1 FROM ACCOUNT A WHERE A.ACC_TYPE = 1 AND A.ACC_CODE = S.IT_SUPPLIER)"));
    m_codes.created(0);
    if (staged(1))
        m_statements->execute(QStringLiteral(
            "INSERT INTO STOCKUNIT (SU_ID, SU_CODE) SELECT GEN_ID(STOCKUNIT_SEQ, 1), S.IT_UNITCODE FROM "
            "(SELECT DISTINCT T.IT_UNITCODE FROM TMP_IMPORT T WHERE T.IT_UNITCODE <> '') S WHERE NOT EXISTS "
            "(SELECT 1 FROM STOCKUNIT U WHERE U.SU_CODE = S.IT_UNITCODE)"));
    m_codes.created(1);
    const std::pair<int, const char *> features[] = {
        {1, "IT_SECTOR"}, {2, "IT_RAYON"}, {3, "IT_FAMILY"}, {4, "IT_SUBFAMILY"}, {9, "IT_TYPE"}};
    for (int at = 0; at < int(std::size(features)); ++at) {
        if (staged(2 + at))
            m_statements->execute(QStringLiteral(
                "INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) SELECT GEN_ID(ITEMFEATURE_SEQ, 1), %1, "
                "S.C, '' FROM (SELECT DISTINCT T.%2 AS C FROM TMP_IMPORT T WHERE T.%2 <> '') S WHERE NOT EXISTS "
                "(SELECT 1 FROM ITEMFEATURE F WHERE F.IF_TBNO = %1 AND F.IF_CODE = S.C)")
                                      .arg(features[at].first)
                                      .arg(QString::fromLatin1(features[at].second)));
        m_codes.created(2 + at);
    }
    writeLog(1, QStringLiteral("SELECT T.IT_CODE, T.IT_DESC, '', '' FROM TMP_IMPORT T WHERE T.IT_ACTIVE = 'A' "
                               "AND NOT EXISTS (SELECT 1 FROM ITEM I WHERE I.IT_CODE = T.IT_CODE)"));
    // Every write to ITEM takes the next ITEM_VER: the rows of this transaction
    // above the value before the insert are the items the insert wrote.
    fb::Query &mark = m_statements->select(QStringLiteral("SELECT GEN_ID(ITEM_VER, 0) FROM RDB$DATABASE"));
    const qint64 insertedAbove = mark.next() ? mark.asInt64(0) : 0;
    mark.close();
    const qint64 inserted = m_statements->execute(QStringLiteral(
        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_MARKUP, IT_SUPCODE, IT_PARENT, SU_ID, "
        "ITT_ID, IT_WGTM, BT_ID, IT_ACTIVE, ACC_ID, IF1_ID, IF2_ID, IF3_ID, IF4_ID, IF9_ID, IT_REVISION, IT_LOTSIZE, "
        "IT_INSDATE, REC_DATE) SELECT GEN_ID(ITEM_SEQ, 1), T.IT_CODE, T.IT_DESC, COALESCE(T.IT_DESC, ''), "
        "COALESCE(T.VAT_ID, 0), T.IT_MARKUP, T.IT_SUPCODE, T.IT_PARENT, SU.SU_ID, T.ITT_ID, T.IT_WGTM, T.BT_ID, 'A', "
        "ACC.ACC_ID, F1.IF_ID, F2.IF_ID, F3.IF_ID, F4.IF_ID, F9.IF_ID, T.IT_REVISION, COALESCE(T.IT_LOTSIZE, 0), "
        "T.REC_DATE, COALESCE(T.REC_DATE, CURRENT_DATE) FROM TMP_IMPORT T") + StagedKeys +
        QStringLiteral(" WHERE T.IT_ACTIVE = 'A' AND NOT EXISTS (SELECT 1 FROM ITEM I WHERE I.IT_CODE = T.IT_CODE)"));
    m_insertedAbove = insertedAbove;
    return int(inserted);
}

int TItemFileRefresh::changedItems()
{
    // One select gives every staged item that exists and has a change of any log
    // kind or of the update, with a flag per condition; the log lines are then
    // written kind by kind in the order 20, 21, 23, 22, 25, and the items of the
    // update are updated.
    const QString supplier =
        QStringLiteral("(SELECT FIRST 1 A.ACC_CODE FROM ACCOUNT A WHERE A.ACC_ID = I.ACC_ID AND A.ACC_TYPE = 1)");
    const QString logged[] = {
        MasterDataDiffers(),
        DiffersText(QStringLiteral("I.IT_ACTIVE"), QStringLiteral("T.IT_ACTIVE")),
        DiffersText(QStringLiteral("I.IT_PARENT"), QStringLiteral("T.IT_PARENT")),
        QStringLiteral("COALESCE(%1, '') <> COALESCE(T.IT_SUPPLIER, '')").arg(supplier),
        DiffersNumber(QStringLiteral("I.IT_LOTSIZE"), QStringLiteral("T.IT_LOTSIZE")),
        ItemDiffers()};
    const int kinds[] = {20, 21, 23, 22, 25};
    QStringList flags;
    for (int at = 0; at < int(std::size(logged)); ++at)
        flags << QStringLiteral("IIF(%1, 1, 0) AS CHANGED%2").arg(logged[at], QString::number(at));
    // A row is selected when any condition holds. The update's condition holds
    // whenever the master data, active flag, parent or lot size conditions do, so
    // those need not be tested again: the supplier's and the update's suffice.
    const QStringList any{u'(' + logged[3] + u')', u'(' + logged[5] + u')'};
    // An item the batch has just inserted holds its staged row's values and
    // looked-up keys, so against the row it came from (the batch's one active row
    // of its code) no condition holds unless the row has no revision or parent
    // (a stored empty value counts as a change) or names a supplier with no
    // account: other rows are tested as they stand, the rest need not be.
    const QString insertedFrom = QStringLiteral(
        "I.RDB$RECORD_VERSION = CURRENT_TRANSACTION AND I.REC_VERSION > CAST(:INSERTED_ABOVE AS BIGINT) AND "
        "T.IT_ACTIVE IS NOT DISTINCT FROM 'A' AND T.IT_REVISION IS NOT NULL AND T.IT_PARENT IS NOT NULL AND (I.ACC_ID IS NOT NULL "
        "OR COALESCE(T.IT_SUPPLIER, '') = '')");
    // The columns are taken by name: the staged and looked-up values under the
    // names of the update's parameters, the stored values of the logged kinds as
    // OLD_..., and the flag of condition n as CHANGEDn.
    fb::Query &changed = m_statements->statement(ExistingItems(
        QStringLiteral(
            "T.IT_CODE, T.IT_DESC, I.IT_ACTIVE AS OLD_ACTIVE, T.IT_ACTIVE, I.IT_PARENT AS OLD_PARENT, "
            "T.IT_PARENT, ")
            + supplier
            + QStringLiteral(
                " AS OLD_SUPPLIER, T.IT_SUPPLIER, I.IT_LOTSIZE AS OLD_LOTSIZE, T.IT_LOTSIZE, SU.SU_ID, "
                "T.VAT_ID, T.IT_MARKUP, T.IT_SUPCODE, ACC.ACC_ID, F1.IF_ID AS IF1_ID, F2.IF_ID AS IF2_ID, "
                "F3.IF_ID AS IF3_ID, F4.IF_ID AS IF4_ID, F9.IF_ID AS IF9_ID, T.IT_REVISION, T.REC_DATE, ")
            + flags.join(QStringLiteral(", ")),
        QStringLiteral("NOT (") + insertedFrom + QStringLiteral(") AND (") + any.join(QStringLiteral(" OR ")) + u')'));
    changed.setParam(QStringLiteral("INSERTED_ABOVE"),
        m_insertedAbove < 0 ? std::numeric_limits<qint64>::max() : m_insertedAbove);
    changed.execute();
    const auto column
        = [&changed](const QString &name) { return name.isEmpty() ? -1 : changed.columnIndex(name); };
    // The stored and staged value of each log kind (none for kind 20), and the
    // update's values in the order of its parameters below.
    const QString loggedValues[5][2] = { {}, { QStringLiteral("OLD_ACTIVE"), QStringLiteral("IT_ACTIVE") },
        { QStringLiteral("OLD_PARENT"), QStringLiteral("IT_PARENT") },
        { QStringLiteral("OLD_SUPPLIER"), QStringLiteral("IT_SUPPLIER") },
        { QStringLiteral("OLD_LOTSIZE"), QStringLiteral("IT_LOTSIZE") } };
    static const char *const names[] = { "IT_CODE", "SU_ID", "IT_DESC", "VAT_ID", "IT_MARKUP", "IT_SUPCODE",
        "IT_PARENT", "IT_ACTIVE", "ACC_ID", "IF1_ID", "IF2_ID", "IF3_ID", "IF4_ID", "IF9_ID", "IT_REVISION",
        "IT_LOTSIZE", "REC_DATE" };
    const int code = column(QStringLiteral("IT_CODE"));
    const int description = column(QStringLiteral("IT_DESC"));
    int flagAt[6];
    int oldAt[5];
    int newAt[5];
    for (int at = 0; at < 6; ++at)
        flagAt[at] = column(QStringLiteral("CHANGED%1").arg(at));
    for (int at = 0; at < 5; ++at) {
        oldAt[at] = column(loggedValues[at][0]);
        newAt[at] = column(loggedValues[at][1]);
    }
    QList<int> updateAt;
    for (const char *name : names)
        updateAt << column(QString::fromLatin1(name));
    const auto text = [&changed](int at) { return at < 0 ? QString() : changed.asString(at); };
    QList<QStringList> lines[5];
    QList<QVariantList> rows;
    while (changed.next()) {
        for (int at = 0; at < 5; ++at)
            if (changed.asInt64(flagAt[at]) == 1)
                lines[at] << QStringList { changed.asString(code), changed.asString(description),
                    text(oldAt[at]), text(newAt[at]) };
        if (changed.asInt64(flagAt[5]) == 1) {
            QVariantList row;
            for (int at : std::as_const(updateAt))
                row << changed.value(at);
            rows << row;
        }
    }
    for (int at = 0; at < 5; ++at)
        writeLogLines(kinds[at], lines[at]);
    fb::Query &update = m_statements->statement(QStringLiteral(
        "UPDATE ITEM SET SU_ID = :SU_ID, IT_DESC = :IT_DESC, VAT_ID = COALESCE(:VAT_ID, VAT_ID), IT_MARKUP = "
        ":IT_MARKUP, IT_SUPCODE = :IT_SUPCODE, IT_PARENT = :IT_PARENT, IT_ACTIVE = :IT_ACTIVE, ACC_ID = :ACC_ID, "
        "IF1_ID = :IF1_ID, IF2_ID = :IF2_ID, IF3_ID = :IF3_ID, IF4_ID = :IF4_ID, IF9_ID = :IF9_ID, IT_REVISION = "
        ":IT_REVISION, IT_LOTSIZE = COALESCE(:IT_LOTSIZE, IT_LOTSIZE), REC_DATE = COALESCE(:REC_DATE, REC_DATE) "
        "WHERE IT_CODE = :IT_CODE"));
    for (const QVariantList &row : std::as_const(rows)) {
        try {
            for (int at = 0; at < row.size(); ++at)
                update.setParam(QString::fromLatin1(names[at]), row[at]);
            update.execute();
        } catch (const std::exception &error) {
            AddDebugTrace(RefreshTrace, row.value(0).toString() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }
    return int(rows.size());
}

namespace {
// An open regular price row P of a barcode.
const QString OpenRegularRow =
    QStringLiteral("P.IP_DATEVALID1 <= CURRENT_DATE AND P.IP_DATEVALID2 IS NULL AND P.ACC_PRICEID = 0");

// A table StagedUpdate updates: its name, and its key as the staged rows reach it.
struct StagedTarget
{
    QString table;
    QString key;
    QString reached;
};
const StagedTarget StagedItems { QStringLiteral("ITEM"), QStringLiteral("IT_ID"), QStringLiteral("I.IT_ID") };
const StagedTarget StagedPriceRows { QStringLiteral("ITEMPRICE"), QStringLiteral("IP_ID"),
    QStringLiteral("P.IP_ID") };

// "UPDATE <target> SET <column> = (SELECT FIRST 1 <value> FROM the staged rows
// reaching it) ... WHERE <filter> AND EXISTS (a staged row reaching it for which
// <changed> holds)", with the staged rows read once. Each staged row T joins its
// item I (and, through reach, the rows P it reaches); filter and changed see the
// row reached as it stood before the statement. Per row reached, its staged rows
// are taken in the order a SELECT FIRST 1 reads them (the table's natural order,
// numbered before any join), and the first gives the values; the row is updated,
// once, through its key, when any of them meets changed. So a batch costs what its
// rows reach, and each staged row is visited once, whatever the batch size. As
// with the UPDATE, the row count is the number of rows updated.
QString StagedUpdate(const StagedTarget &target, const QString &reach, const QString &filter,
    const QList<std::pair<QString, QString>> &values, const QString &changed, const QString &alsoSet = QString())
{
    QStringList picked, set;
    for (int at = 0; at < int(values.size()); ++at) {
        picked << QStringLiteral("%1 AS V%2").arg(values[at].second).arg(at);
        set << QStringLiteral("%1 = S.V%2").arg(values[at].first).arg(at);
    }
    if (!alsoSet.isEmpty())
        set << alsoSet;
    return QStringLiteral(
        "MERGE INTO %1 USING (SELECT * FROM (SELECT %2 AS K, %3, ROW_NUMBER() OVER (PARTITION BY %2 ORDER BY "
        "T.STAGED_AT) AS FIRST_STAGED, MAX(CASE WHEN %4 THEN 1 ELSE 0 END) OVER (PARTITION BY %2) AS CHANGED "
        "FROM (SELECT X.*, ROW_NUMBER() OVER () AS STAGED_AT FROM TMP_IMPORT X) T JOIN ITEM I ON I.IT_CODE = "
        "T.IT_CODE%5%6) WHERE FIRST_STAGED = 1 AND CHANGED = 1) S ON %1.%7 = S.K WHEN MATCHED THEN UPDATE SET %8")
        .arg(target.table, target.reached, picked.join(QStringLiteral(", ")), changed, reach,
            filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter, target.key,
            set.join(QStringLiteral(", ")));
}

const QString OpenActiveRegularRow
    = QStringLiteral("P.IP_DATEVALID2 IS NULL AND P.ACC_PRICEID = 0 AND P.IP_ACTIVE = 'A'");
const QString NewVersion = QStringLiteral("IP_VERSION = GEN_ID(PRICEVER_SEQ, 1)");
} // namespace

QString TItemFileRefresh::StepSql(Step step)
{
    switch (step) {
    case Step::ChangedBarcodes:
        // The price row is found by barcode alone: it keeps its item.
        return StagedUpdate(StagedPriceRows, QStringLiteral(" JOIN ITEMPRICE P ON P.IT_BARCODE = T.IB_BARCODE"),
            OpenRegularRow,
            { { QStringLiteral("IP_DATEVALID1"), QStringLiteral("T.IB_DATE") },
                { QStringLiteral("IP_ACTIVE"), QStringLiteral("T.IB_ACTIVE") } },
            DiffersText(QStringLiteral("P.IP_ACTIVE"), QStringLiteral("T.IB_ACTIVE"))
                + QStringLiteral(" OR P.IP_DATEVALID1 IS DISTINCT FROM T.IB_DATE"),
            NewVersion);
    case Step::SupplierCosts:
        return StagedUpdate(StagedItems, QString(), QString(),
            { { QStringLiteral("IT_SUPLDATE"), QStringLiteral("T.IP_DATE") },
                { QStringLiteral("IT_SUPPRICE"), QStringLiteral("COALESCE(T.IP_PRICE, 0)") },
                { QStringLiteral("IT_NETCOST"), QStringLiteral("T.IT_NETCOST") } },
            DiffersNumber(QStringLiteral("I.IT_SUPPRICE"), QStringLiteral("T.IP_PRICE")) + QStringLiteral(" OR ")
                + DiffersNumber(QStringLiteral("I.IT_NETCOST"), QStringLiteral("T.IT_NETCOST"))
                + QStringLiteral(" OR ") + Differs(QStringLiteral("I.IT_SUPLDATE"), QStringLiteral("T.IP_DATE")));
    case Step::SellingPrices:
        // Every open active regular row of the item gets the price.
        return StagedUpdate(StagedPriceRows, QStringLiteral(" JOIN ITEMPRICE P ON P.IT_ID = I.IT_ID"),
            OpenActiveRegularRow,
            { { QStringLiteral("IP_PRICE"), QStringLiteral("T.IP_PRICE") },
                { QStringLiteral("IP_DATEVALID1"), QStringLiteral("T.IP_DATE") } },
            DiffersNumber(QStringLiteral("P.IP_PRICE"), QStringLiteral("T.IP_PRICE")), NewVersion);
    case Step::SuggestedPrices:
        return StagedUpdate(StagedItems, QString(),
            QStringLiteral("EXISTS (SELECT 1 FROM ITEMPRICE P WHERE P.IT_ID = I.IT_ID AND ") + OpenActiveRegularRow
                + u')',
            { { QStringLiteral("IT_SUGGPRICE"), QStringLiteral("T.IP_PRICE") } },
            QStringLiteral("I.IT_SUGGPRICE IS DISTINCT FROM T.IP_PRICE"));
    }
    return QString();
}

int TItemFileRefresh::newBarcodes()
{
    const qint64 inserted = m_statements->execute(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, ITT_ID, IP_PRICE, IP_POINT, "
        "ACC_PRICEID, IP_VERSION, IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, IP_ACTIVE) SELECT "
        "GEN_ID(ITEMPRICE_SEQ, 1), T.IB_BARCODE, I.IT_DESC, I.IT_DESC, V.VAT_CODE, 0, 0, 0, 0, "
        "GEN_ID(PRICEVER_SEQ, 1), T.IB_DATE, CURRENT_TIMESTAMP, 1, I.IT_ID, T.IB_ACTIVE FROM TMP_IMPORT T "
        "JOIN ITEM I ON I.IT_CODE = T.IT_CODE LEFT JOIN VAT V ON V.VAT_ID = I.VAT_ID WHERE T.IB_ACTIVE = 'A' "
        "AND NOT EXISTS (SELECT 1 FROM ITEMPRICE P WHERE P.IT_BARCODE = T.IB_BARCODE AND ") + OpenRegularRow +
        u')');
    return int(inserted);
}

int TItemFileRefresh::changedBarcodes()
{
    return int(m_statements->execute(StepSql(Step::ChangedBarcodes)));
}

int TItemFileRefresh::supplierCosts()
{
    writeLog(24, QStringLiteral("SELECT T.IT_CODE, I.IT_DESC, I.IT_SUPPRICE, T.IP_PRICE FROM TMP_IMPORT T JOIN ITEM I "
                                "ON I.IT_CODE = T.IT_CODE WHERE ") +
                     DiffersNumber(QStringLiteral("I.IT_SUPPRICE"), QStringLiteral("T.IP_PRICE")) +
                     QStringLiteral(" OR ") +
                     DiffersNumber(QStringLiteral("I.IT_NETCOST"), QStringLiteral("T.IT_NETCOST")));
    return int(m_statements->execute(StepSql(Step::SupplierCosts)));
}

int TItemFileRefresh::sellingPrices()
{
    const qint64 updated = m_statements->execute(StepSql(Step::SellingPrices));
    m_statements->execute(StepSql(Step::SuggestedPrices));
    return int(updated);
}

void TItemFileRefresh::newBatch()
{
    m_statements->execute(QStringLiteral("DELETE FROM TMP_IMPORT"));
    m_tableFresh = false;
    m_codes.newBatch();
}

void TItemFileRefresh::apply(const Phase &phase)
{
    m_stagedSinceApply = false;
    writeStaged(phase);
    phase.applyBatch(*this);
    // A hard commit, so that the rows deleted from TMP_IMPORT between batches can
    // be collected as garbage.
    step(phase.name, [this] {
        m_transaction->commit();
        m_codes.committed();
        m_transaction->start();
        return 0;
    });
}

void TItemFileRefresh::stage(const Phase &phase, const QVariantList &values)
{
    int &read = *m_readCounter;
    if (read % BatchSize == 0 && !m_tableFresh)
        newBatch();
    m_stagedSinceApply = true;
    if (!values.value(0).toString().isEmpty()) {
        m_tableFresh = false;
        if (!m_staging)
            m_staging = std::make_unique<StagingRows>(*m_transaction, QStringLiteral("TMP_IMPORT"), phase.columns);
        m_staging->add(values);
    }
    // The record counts now; an item record whose row the table refuses is taken
    // back when its block is written, before any batch is applied.
    bump(read);
    if (m_staging && (m_staging->held() == StagingRows::RowsPerBlock || read % BatchSize == 0))
        writeStaged(phase);
    if (read > 0 && read % BatchSize == 0)
        apply(phase);
}

void TItemFileRefresh::writeStaged(const Phase &phase)
{
    if (!m_staging)
        return;
    m_staging->flush([&](const QVariantList &values, const QString &error) {
        if (!error.isEmpty()) {
            AddDebugTrace(RefreshTrace, phase.name + QStringLiteral(" staging: ") + error);
            // An item record that cannot be staged is abandoned: it does not count.
            if (phase.row == Items)
                --*m_readCounter;
            return;
        }
        if (phase.row == Items)
            for (int column = 0; column < int(std::size(CodeColumns)); ++column)
                if (HoldsCode(values.value(CodeColumns[column])))
                    m_codes.stage(column, values.value(CodeColumns[column]).toString());
    });
}

void TItemFileRefresh::runPhase(const Phase &phase, const std::function<void()> &import)
{
    if (m_stopped)
        return;
    try {
        recreateTable(phase.createSql);
        m_stagedSinceApply = false;
        import();
        // A phase whose last record completed a batch has had that batch applied:
        // applying the same rows again would insert what the first pass left
        // outside its own conditions (a barcode row not yet valid) a second time.
        if (m_stagedSinceApply)
            apply(phase);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        AddDebugTrace(RefreshTrace, phase.name + QStringLiteral(": ") + text);
        Errors.append({phase.name, text});
        ++Count.Errors;
        // A work table another connection holds stops the run: every phase would
        // meet it again.
        m_stopped = dynamic_cast<const StagingTableError *>(&error) != nullptr;
        try {
            m_transaction->rollback();
        } catch (const std::exception &) {
        }
    }
    m_staging.reset();
}

void TItemFileRefresh::Run(const QString &itemsFile)
{
    Count = Counters();
    Errors.clear();
    m_stopped = false;
    m_transaction = std::make_unique<fb::Transaction>(&m_database);
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_statements = std::make_unique<fb::StatementCache>(m_transaction.get());
    m_codes.clearRun();

    for (int at = 0; at < 4; ++at) {
        m_vatIds[at] = 0;
        m_vatCodes[at].clear();
        try {
            const auto vat = fb::SelectRows(*m_transaction,
                                            QStringLiteral("SELECT FIRST 1 VAT_ID, VAT_CODE FROM VAT WHERE VAT_DATA = "
                                                           ":RATE ORDER BY VAT_ID"),
                                            {{QStringLiteral("RATE"), VatPairs[at].rate}});
            if (vat->next()) {
                m_vatIds[at] = int(vat->asInt64(0));
                m_vatCodes[at] = vat->asString(1);
            }
        } catch (const std::exception &error) {
            AddDebugTrace(RefreshTrace, QString::fromUtf8(error.what()));
        }
    }
    VersionBefore = maxVersion();

    const Phase items{
        QStringLiteral("Είδη"), Items,
        QStringLiteral("CREATE TABLE TMP_IMPORT ( IT_CODE VARCHAR(25), IT_DESC VARCHAR(39), VAT_ID INTEGER, VAT_CODE "
                       "CHAR(1), IP_PRICE NUMERIC(12,4), IP_POINT INTEGER, IT_MARKUP NUMERIC(12,3), IT_SUPCODE "
                       "VARCHAR(25), IT_PARENT VARCHAR(25),  IP_PRICE1 NUMERIC(12,4), IT_UNITCODE VARCHAR(3), ITT_ID "
                       "INTEGER,IT_WGTM INTEGER, BT_ID INTEGER, IT_SUPPLIER VARCHAR(15), IT_SECTOR VARCHAR(11), "
                       "IT_RAYON VARCHAR(11), IT_FAMILY VARCHAR(11), IT_SUBFAMILY VARCHAR(11), IT_TYPE VARCHAR(5), "
                       "IT_REVISION VARCHAR(11), IT_LOTSIZE INTEGER,  REC_DATE DATE, IT_ACTIVE VARCHAR(1) ) "),
        // IP_PRICE stays empty.
        QStringLiteral("IT_CODE IT_DESC VAT_ID VAT_CODE IP_POINT IT_MARKUP IT_SUPCODE IT_PARENT IP_PRICE1 IT_UNITCODE "
                       "ITT_ID IT_WGTM BT_ID IT_SUPPLIER IT_SECTOR IT_RAYON IT_FAMILY IT_SUBFAMILY IT_TYPE IT_REVISION "
                       "IT_LOTSIZE REC_DATE IT_ACTIVE").split(u' '),
        [](TItemFileRefresh &run) {
            run.bump(run.Count.Added[Items], run.step(QStringLiteral("Είδη: νέα"), [&] { return run.newItems(); }));
            run.bump(run.Count.Updated[Items],
                     run.step(QStringLiteral("Είδη: μεταβολές"), [&] { return run.changedItems(); }));
        }};
    m_readCounter = &Count.Read[Items];
    runPhase(items, [&] {
        m_reader.OnItem = [&](TRemoteDbaseDM &reader) {
            const TRemoteItemRecord &r = reader.RemoteItemRecord;
            int vatId = 0;
            QString vatCode;
            for (int at = 0; at < 4; ++at)
                if (m_vatIds[at] != 0 && r.VatCode == QChar::fromLatin1(VatPairs[at].code)) {
                    vatId = m_vatIds[at];
                    vatCode = m_vatCodes[at];
                    break;
                }
            stage(items, {r.Code, r.Description, vatId, vatCode.left(1), r.Points, r.Markup, r.SupplierItemCode,
                          r.ParentCode, r.RetailPrice1, r.StockUnitCode, r.ItemType, r.WeighMode, r.BarcodeType,
                          r.SupplierCode, r.Sector, r.Rayon, r.Family, r.Subfamily, r.TypeCode, r.Revision,
                          int(std::lround(r.LotSize)), DateOrNull(r.InsertDate), r.Active});
        };
        m_reader.ImportItems(itemsFile, 0);
    });

    const Phase barcodes{
        QStringLiteral("BarCode"), Barcodes,
        QStringLiteral("CREATE TABLE TMP_IMPORT (  IT_CODE     VARCHAR(25),   IB_DATE     DATE,          IB_BARCODE  "
                       "VARCHAR(13),   IB_ACTIVE   VARCHAR(1))  "),
        QStringLiteral("IT_CODE IB_DATE IB_BARCODE IB_ACTIVE").split(u' '),
        [](TItemFileRefresh &run) {
            run.bump(run.Count.Added[Barcodes],
                     run.step(QStringLiteral("BarCode: νέα"), [&] { return run.newBarcodes(); }));
            run.bump(run.Count.Updated[Barcodes],
                     run.step(QStringLiteral("BarCode: μεταβολές"), [&] { return run.changedBarcodes(); }));
        }};
    m_readCounter = &Count.Read[Barcodes];
    runPhase(barcodes, [&] {
        m_reader.OnItem = [&](TRemoteDbaseDM &reader) {
            const TRemoteItemLinkRecord &r = reader.RemoteItemLinkRecord;
            const QString status = r.Flag == u"2" ? QStringLiteral("A") : r.Flag == u"Z" ? QStringLiteral("C") : r.Flag;
            stage(barcodes, {r.Code, DateOrNull(r.Date), r.LinkedCode, status});
        };
        m_reader.ImportItemLinks(itemsFile, 0);
    });

    const Phase costs{
        QStringLiteral("Τιμές προμηθευτή"), Prices,
        QStringLiteral("CREATE TABLE tmp_import (  IT_CODE     VARCHAR(25),   IP_DATE     DATE,          IT_NETCOST  "
                       "NUMERIC(12,3), IP_PRICE    NUMERIC(12,3)) "),
        QStringLiteral("IT_CODE IP_DATE IT_NETCOST IP_PRICE").split(u' '),
        [](TItemFileRefresh &run) {
            run.bump(run.Count.Updated[Prices],
                     run.step(QStringLiteral("Τιμές προμηθευτή"), [&] { return run.supplierCosts(); }));
        }};
    m_readCounter = &Count.Read[Prices];
    runPhase(costs, [&] {
        m_reader.OnItem = [&](TRemoteDbaseDM &reader) {
            const TRemoteItemRecord &r = reader.RemoteItemRecord;
            stage(costs, {r.Code, DateOrNull(r.SupplierPriceDate), r.NetCost, r.SupplierPrice});
        };
        m_reader.ImportSupplierPrices(itemsFile, 0);
    });

    const Phase prices{
        QStringLiteral("Τιμές"), Prices,
        QStringLiteral("CREATE TABLE TMP_IMPORT (  IT_CODE     VARCHAR(25),   IP_DATE     DATE,          IP_PRICE    "
                       "NUMERIC(9,4)) "),
        QStringLiteral("IT_CODE IP_DATE IP_PRICE").split(u' '),
        [](TItemFileRefresh &run) {
            run.bump(run.Count.Updated[Prices], run.step(QStringLiteral("Τιμές"), [&] { return run.sellingPrices(); }));
        }};
    runPhase(prices, [&] {
        m_reader.OnItem = [&](TRemoteDbaseDM &reader) {
            const TRemoteItemRecord &r = reader.RemoteItemRecord;
            stage(prices, {r.Code, DateOrNull(r.PriceDate), r.RetailPrice});
        };
        m_reader.ImportPrices(itemsFile, 0);
    });
    m_reader.OnItem = nullptr;
    m_statements->clear();
    VersionAfter = maxVersion();
    try {
        m_transaction->commit();
    } catch (const std::exception &) {
    }
}
