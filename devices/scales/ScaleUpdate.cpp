/*
 * Holds the rules of the scale update apart from its window: which price lines are selected, which
 * of them a scale can take, and how the scales are worked through. BuildScaleItemFilter narrows
 * the query of ScaleItemSelectSql, and DeriveScaleItemFields then judges each row by the same
 * barcode rules. UpdateScales goes through the scales and calls UpdateOneScale, which repeats
 * attempts until one succeeds or the user gives up. Questions, messages and the busy cursor go
 * through TScaleUpdateHost, whose callbacks may be left unset.
 */
#include "ScaleUpdate.h"

#include "ScaleModels.h"
#include "T_ScaleDeviceDM.h"

#include <core/db/fbquery.h>
#include <core/text/sqlconditions.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

namespace {
// The texts are translated in the window's context, so they share its translation entries.
QString tr(const char *text)
{
    return QCoreApplication::translate("TScaleUpdForm", text);
}

// Accepts 0 to 9 and no other Unicode digits. Empty text is refused, which makes an item without a
// barcode invalid.
bool AllDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

// The hourglass and the driver of one attempt: both go at Release, or however the attempt ends.
struct TAttemptGuard
{
    TScaleUpdateHost &Host;
    std::unique_ptr<T_ScaleDeviceDM> Driver;
    // Starts true because the attempt switches the busy state on just before the guard is built.
    bool Busy = true;
    // Can run twice without harm: after the explicit call, the destructor finds no driver and Busy
    // false, so the cursor is restored once.
    void Release()
    {
        Driver.reset();
        if (Busy && Host.SetBusy)
            Host.SetBusy(false);
        Busy = false;
    }
    ~TAttemptGuard() { Release(); }
};
} // namespace

QList<TScaleBarcodeRule> LoadScaleBarcodeRules(fb::Transaction &transaction)
{
    QList<TScaleBarcodeRule> rules;
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM BARCODE WHERE BR_TYPE IN (1,2)"));
    query.execute();
    while (query.next()) {
        TScaleBarcodeRule rule;
        rule.Code = query.value(QStringLiteral("BR_CODE")).toString();
        rule.Type = query.value(QStringLiteral("BR_TYPE")).toInt();
        rules << rule;
    }
    return rules;
}

// Five digits need barcode type 1 or 2, and the type gives the prefix: 12345 with type 1 becomes
// prefix 29, code 12345. Barcodes of 7 to 13 digits ignore the type and need a matching rule:
// 2912345000005 under a rule 29 gives prefix 29, code 12345. Other lengths, or a memory number of
// 0 or less, stay invalid.
TScaleItemFields DeriveScaleItemFields(const QString &barcode, qint32 memoryNumber, qint32 barcodeType,
                                       const QList<TScaleBarcodeRule> &rules, bool fiveDigitsOnly)
{
    TScaleItemFields fields;
    if (memoryNumber <= 0 || !AllDigits(barcode))
        return fields;
    const qsizetype length = barcode.size();
    if (length == 5) {
        if (barcodeType == 1 || barcodeType == 2) {
            fields.Valid = true;
            fields.Prefix = barcodeType == 1 ? QStringLiteral("29") : QStringLiteral("21");
            fields.Code = barcode;
        }
    } else if (length >= 7 && length <= 13 && !fiveDigitsOnly) {
        for (const TScaleBarcodeRule &rule : rules) {
            if (barcode.startsWith(rule.Code)) {
                fields.Valid = true;
                fields.Prefix = rule.Code;
                fields.Code = barcode.mid(2, 5);
                // The first matching rule decides, so the order of the list matters when one code
                // begins with another.
                break;
            }
        }
    }
    return fields;
}

// The aliases have to match the field names the window declares. Since P.IP_ID must not be Null, a
// price line stays only if GETPRICE returns that same line for its barcode.
QString ScaleItemSelectSql()
{
    return QStringLiteral(
        "SELECT ITEM.IT_WGTM, ITEM.IT_CODE, ITEM.IT_DESC, ITEM.IT_SCALEDAYS, ITEM.IT_SCALELABEL, "
        "ITEM.IT_SCALEFLAG, CP.IT_ID, IF1.IF_CODE AS IF1_CODE, IF2.IF_CODE AS IF2_CODE, IF3.IF_CODE AS IF3_CODE, "
        "IF4.IF_CODE AS IF4_CODE, IF12.IF_CODE AS IF12_CODE, IFSCALE.IF_CODE AS IF_SCALECODE, ITEM.BT_ID, "
        "CP.IT_BARCODE, CP.IT_DESC2, CP.IP_PRICE, CP.IP_UPDATETIME\n"
        "FROM ITEMPRICE CP\n"
        "JOIN ITEM ON CP.IT_ID = ITEM.IT_ID\n"
        "LEFT OUTER JOIN GETPRICE(CP.IT_BARCODE,0,0) P ON CP.IP_ID = P.IP_ID\n"
        "LEFT OUTER JOIN ITEMFEATURE IF1 ON ITEM.IF1_ID = IF1.IF_ID\n"
        "LEFT OUTER JOIN ITEMFEATURE IF2 ON ITEM.IF2_ID = IF2.IF_ID\n"
        "LEFT OUTER JOIN ITEMFEATURE IF3 ON ITEM.IF3_ID = IF3.IF_ID\n"
        "LEFT OUTER JOIN ITEMFEATURE IF4 ON ITEM.IF4_ID = IF4.IF_ID\n"
        "LEFT OUTER JOIN ITEMFEATURE IF12 ON ITEM.IF12_ID = IF12.IF_ID\n"
        "LEFT OUTER JOIN ITEMFEATURE IFSCALE ON ITEM.IT_SCALEID = IFSCALE.IF_ID\n"
        "WHERE /*FLT1*/  P.IP_ID IS NOT NULL AND CP.IP_ACTIVE='A'\n"
        "ORDER BY  ITEM.IT_WGTM, ITEM.IT_CODE");
}

// A line passes if it has at least one sign of being a scale item and also meets all the user's
// criteria. Both halves are put in brackets, because AND binds tighter than OR and would otherwise
// attach the criteria to the last alternative alone.
TScaleItemFilter BuildScaleItemFilter(const TScaleItemCriteria &criteria, const QList<TScaleBarcodeRule> &rules)
{
    TScaleItemFilter filter;
    QString cond = QStringLiteral("(CP.IP_PRICE > 0)");
    AddRangeCondition(cond, criteria.Barcode1, criteria.Barcode2, QStringLiteral("CP.IT_BARCODE"));
    AddRangeCondition(cond, criteria.Memory1, criteria.Memory2, QStringLiteral("ITEM.IT_WGTM"));
    for (int i = 0; i < 4; ++i)
        if (criteria.Feature[i] > 0)
            AddEqualsCondition(cond, QString::number(criteria.Feature[i]),
                               QStringLiteral("ITEM.IF%1_ID").arg(i + 1));
    if (criteria.ScaleCategory > 0)
        AddEqualsCondition(cond, QString::number(criteria.ScaleCategory), QStringLiteral("ITEM.IT_SCALEID"));
    // The empty end date leaves the range open, so changes up to now are included.
    if (criteria.PriceChangedFrom.isValid())
        AddDateRangeCondition(cond, QStringLiteral("CP.IP_UPDATETIME"), criteria.PriceChangedFrom, QDate());
    QString scale = QStringLiteral(
        "(CP.ITT_ID = 2) OR (ITEM.IT_SCALEID IS NOT NULL) OR (ITEM.BT_ID IN (1,2)) OR (ITEM.IT_WGTM > 0)");
    for (qsizetype i = 0; i < rules.size(); ++i) {
        // Names count from 1: two rules give BR_CODE1 and BR_CODE2. The caller has to bind every
        // entry of Params before opening the query.
        const QString name = QStringLiteral("BR_CODE%1").arg(i + 1);
        scale += QStringLiteral(" OR (CP.IT_BARCODE STARTING WITH :") + name + u')';
        filter.Params.insert(name, rules.at(i).Code);
    }
    filter.Condition = u'(' + scale + QStringLiteral(")  AND (") + cond + u')';
    return filter;
}

bool IsScaleChosen(bool allScales, const QString &chosen, int number)
{
    if (allScales)
        return true;
    QString list = chosen;
    list.remove(u' ');
    // The added commas make whole numbers match: with the list 1,12 the search for ,2, finds
    // nothing, although 12 contains a 2.
    const QString listed = u',' + list + u',';
    return listed.contains(QString(u',' + QString::number(number) + u','));
}

// Returns true once an attempt ends without error, and false when the user declines to repeat or
// nobody can be asked. Each attempt gets a new driver, so no driver state carries over from a
// failed one.
bool UpdateOneScale(const TScaleRow &scale, TScaleItemSet &items, TScaleUpdateHost &host)
{
    for (;;) {
        if (host.SetCaption)
            host.SetCaption(tr("Ενημέρωση Ζυγιστικής - ") + scale.SC_DESC);
        qint32 code = 0;
        {
            if (host.SetBusy)
                host.SetBusy(true);
            TAttemptGuard attempt { host, host.CreateDriver ? host.CreateDriver(scale.SCT_ID)
                                                            : CreateScaleDriver(scale.SCT_ID) };
            if (attempt.Driver && attempt.Driver->ConnectScale(scale)) {
                // The cursor is still where the previous scale or attempt left it, so without this
                // the driver could start at the end of the set.
                items.First();
                if (!attempt.Driver->SendItems(items))
                    code = T_ScaleDeviceDM::CommunicationError;
                // The driver's own error replaces the general one, so a busy scale is reported as
                // busy and not as a communication problem. It also counts when SendItems returned
                // true.
                if (attempt.Driver->ScaleError != T_ScaleDeviceDM::NoError)
                    code = attempt.Driver->ScaleError;
            } else {
                code = T_ScaleDeviceDM::CommunicationError;
            }
            // Ends the busy state and destroys the driver before a message waits for the user.
            attempt.Release();
            if (host.Warn && code == T_ScaleDeviceDM::CommunicationError)
                host.Warn(tr("Πρόβλημα στην επικοινωνία με τη ζυγιστική"));
            else if (host.Warn && code == T_ScaleDeviceDM::ScaleBusy)
                host.Warn(tr("Η ζυγιστική είναι απασχολημένη"));
        }
        if (code == T_ScaleDeviceDM::NoError)
            return true;
        if (!host.Ask || host.Ask(tr("Επανάληψη διαδικασίας ενημέρωσης της ίδιας ζυγιστικής"), mrYes) != mrYes)
            return false;
    }
}

void UpdateScales(const std::vector<TScaleRow> &scales, bool allScales, const QString &chosen, TScaleItemSet &items,
                  TScaleUpdateHost &host)
{
    int number = 0;
    for (const TScaleRow &scale : scales) {
        // Skipped scales are counted too, because the chosen numbers are positions in the full
        // list.
        ++number;
        if (!IsScaleChosen(allScales, chosen, number))
            continue;
        // The question is whether to stop, so Yes ends the run and any other answer goes on to the
        // next scale. Without Ask the run also continues.
        if (!UpdateOneScale(scale, items, host) && host.Ask
            && host.Ask(tr("Να διακοπεί η ενημέρωση και των άλλων ζυγιστικών"), mrNo) == mrYes)
            return;
    }
}
