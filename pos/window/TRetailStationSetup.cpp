/*
 * Fills the sales engine and the station values with the set-up the till works by, from settings,
 * payment modes and rights to keys, transaction types, gifts and bonuses. LoadStationSetup runs
 * the loaders in turn; the station's own POSSETUP row is read on the transaction main, the other
 * tables on own. The order matters where one loader uses what an earlier one stored. Rows are
 * appended to the engine's lists without emptying them, so the load expects an engine that has not
 * been loaded before. The look-ups at the end each answer one question with a single-value query.
 */
#include "TRetailStationSetup.h"

#include <pos/engine/T_Retail.h>
#include <pos/setup/PosTransactionTypes.h>

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>

#include <QStringList>

namespace {

// A row read by column name; a column the statement does not return reads Null.
class TRow
{
public:
    // Keeps only a reference to the query, so one TRow follows each next() and serves a whole
    // loop. The query must outlive it.
    explicit TRow(fb::Query &query) : m_query(query) { }
    QVariant Value(const char *name) const
    {
        const int index = m_query.columnIndex(QLatin1String(name));
        return index < 0 || m_query.isNull(index) ? QVariant() : m_query.value(index);
    }
    // whenNull replaces only a null or missing column, a stored 0 stays 0; callers pass -1 to keep
    // "not set" apart from 0.
    qint32 Int(const char *name, qint32 whenNull = 0) const
    {
        const QVariant v = Value(name);
        return v.isValid() ? v.toInt() : whenNull;
    }
    double Double(const char *name) const { return Value(name).toDouble(); }
    QString Text(const char *name) const { return Value(name).toString(); }
    // Only the text "T" counts as true; null, empty and "F" are all false.
    bool Flag(const char *name) const { return Text(name) == u"T"; }
    QTime Time(const char *name) const { return Value(name).toTime(); }

private:
    fb::Query &m_query;
};

// Gives the first column of the first row. The result is a null QVariant both without a row and
// for a null value, so callers cannot tell the two apart. A null param means the statement takes
// no parameter.
QVariant FirstValue(fb::Transaction &transaction, const char *sql, const char *param, const QVariant &value)
{
    fb::Query query(&transaction, QLatin1String(sql));
    if (param)
        query.setParam(QLatin1String(param), value);
    query.execute();
    QVariant result;
    if (query.next() && !query.isNull(0))
        result = query.value(0);
    query.close();
    return result;
}

void LoadSettings(fb::Transaction &main, T_Retail &engine, TRetailStationValues &values)
{
    // RETAILCLIENT names the station's set-up through PS_ID; only the first row of the join is
    // used.
    fb::Query query(&main, QStringLiteral("SELECT PS.* FROM POSSETUP PS,RETAILCLIENT RC WHERE PS.PS_ID = RC.PS_ID "));
    query.execute();
    const bool found = query.next();
    // Without a row every setting reads as empty text or zero.
    fb::Query none(&main, QStringLiteral("SELECT 1 AS NOTHING FROM RDB$DATABASE"));
    // RDB$DATABASE holds exactly one row, so next() lands on a valid row, and as it has no PS_
    // column each read through TRow gives null.
    none.execute();
    none.next();
    const TRow row(found ? query : none);
    // The column tells whether a zero value is allowed, the engine's field whether it is
    // forbidden, hence the test for "F". A null or missing setting therefore leaves zero values
    // allowed; the zero total below works the same way.
    engine.Lines.SetupLineSettings().ZeroValueForbidden = row.Text("PS_ZEROITEMVALUE") == u"F";
    engine.SetupSettings().ZeroTotalForbidden = row.Text("PS_ZEROTOTALCLOSE") == u"F";
    engine.Lines.SetupLineSettings().LineQuantityLimit = row.Int("PS_LINEQUANTLIMIT");
    engine.Lines.SetupLineSettings().LineValueLimit = row.Int("PS_LINEDEBITLIMIT");
    engine.SetupSettings().FooterText = row.Text("PS_FOOTER");
    engine.Lines.SetupLineSettings().BarcodeCheck = row.Text("PS_BARCODECHECK").left(9);
    // Adding 1 keeps drawer mode 0 apart from "off": with the flag set, modes 0 and 2 give 1 and
    // 3; without it the result is 0 whatever the mode.
    engine.SetupSettings().DrawerOpenWhen = row.Flag("PS_AUTODRAWER") ? 1 + row.Int("PS_DRAWERMODE") : 0;
    values.DailyReport = row.Flag("PS_DAILY") ? 1 : 0;
    // PS_DAILYPRINT 0 gives 1, and the graphic flag does not change that. A stored 1 gives 2, or 3
    // with PS_GRAPHMODE; a stored 2 gives 3 or 4.
    values.DailyPrintMode = row.Int("PS_DAILYPRINT") + 1;
    if (values.DailyPrintMode > 1 && row.Flag("PS_GRAPHMODE"))
        ++values.DailyPrintMode;
    values.CouponPrint = row.Int("PS_COUPONPRINT") == 1;
    values.CouponGraphic = row.Flag("PS_CGRAPHMODE");
    values.DailyPrinterId = row.Int("PS_DAILYPRINTER");
    values.CalcLogin = row.Flag("PS_CALCLOGIN");
    engine.Loyalty.SetupPromotions().AskCustomerDiscount = row.Flag("PS_ASKDISCOUNT");
    engine.SetupSettings().DefaultReceiptFlags = quint32(row.Int("PS_PRINTMODE"));
    engine.SetupSettings().BannerOptions = quint32(row.Int("PS_PRINTFLAG"));
    values.MaxCancel = row.Int("PS_MAXCANCEL");
    engine.Lines.SetupLineSettings().PriceFlags = row.Int("PS_PRICEFLAG");
    engine.Session.SetLogoutReports(row.Flag("PS_OPERXREPORT"), row.Flag("PS_AUTODREPORTPRINT"));
    engine.Lines.SetupLineSettings().ComponentsPopup = row.Flag("PS_AUTOPOPUPMATERIAL");
    values.AutoProductionDoc = row.Flag("PS_AUTOCREATEPRODUCTDOC");
    values.ComponentBuyPrice = row.Flag("PS_ABUYPRICE");
    values.ComponentPacking = row.Flag("PS_MATERIALPACKING");
    values.ReplaceComponentProduct = row.Flag("PS_REPLACEMATERIALPRODUCT");
    engine.Lines.SetupLineSettings().AskSplitDiscount = row.Flag("PS_AUTODISCOUNTMATERIAL");
    // LoadPayModes reads this back through ZeroPay(), so it has to be set before the payment modes
    // are loaded.
    engine.Payments.SetZeroPay(row.Flag("PS_ZEROPAY"));
    engine.Lines.SetupLineSettings().BackToSubtotal = row.Flag("PS_MODESTOTAL");
    engine.Lines.SetupLineSettings().SafetyLimitMode = row.Int("PS_ORDERLIMIT");
    values.CalcVat = row.Flag("PS_CALCVAT");
    values.ShowPoints = row.Flag("PS_SHOWPOINTS");
    values.ShowSeller = row.Flag("PS_SHOWSELLER");
    values.PrinterWidth = row.Int("PS_PRINTERWIDTH");
    values.PrinterEnter = row.Int("PS_PRINTERENTER");
    values.PrinterCommand = row.Text("PS_PRINTERCOMMAND");
    engine.Lines.SetupLineSettings().BeepAfterLine = row.Flag("PS_BEEPONSCAN");
    values.PeriodReport = row.Flag("PS_PERIODREP");
    engine.Loyalty.SetupPromotions().NoLoyaltyFooter = row.Flag("PS_NOLOYONFOOTER2");
    values.WaitOnReceipt = row.Flag("PS_WAITONREC");
}

void LoadPayModes(fb::Transaction &own, T_Retail &engine)
{
    // The outer join keeps payment modes that have no POSPAYMODE row for this station; their PP_
    // columns are then null and read as 0.
    fb::Query query(&own, QStringLiteral(
        "SELECT * FROM PAYMODE PM JOIN CURRENCY CR ON PM.CUR_ID = CR.CUR_ID JOIN PAYKIND PK ON PM.PK_ID = PK.PK_ID "
        "LEFT OUTER JOIN POSPAYMODE PP ON PM.PM_ID = PP.PM_ID AND PP.PS_ID = (SELECT PS_ID FROM RETAILCLIENT) "
        "WHERE PK.PK_TYPE = 2 ORDER BY PM.PM_CODE "));
    query.execute();
    const TRow row(query);
    while (query.next()) {
        TPayModeRec mode;
        mode.Id = row.Int("PM_ID");
        mode.Code = row.Int("PM_CODE");
        mode.Name = row.Text("PM_DESC").left(29);
        mode.Rate = row.Double("CUR_BALANCE");
        const qint32 stationNo = row.Int("PP_NO");
        // A station number of 1 or more wins. Below that the zero-pay setting decides: with PP_NO
        // 0 and PM_NO 3 the result is 0 when it is on and 3 when it is off.
        mode.DeviceNo = stationNo >= 1 || engine.Payments.ZeroPay() ? stationNo : row.Int("PM_NO");
        mode.VoidKind = row.Int("PM_VOID");
        mode.PayKind = row.Int("PK_ID");
        mode.CarrierGroup = row.Int("PL_ID");
        mode.RequestKind = row.Int("PM_REQUEST");
        mode.Flag = row.Int("PM_FLAG");
        mode.EnablePos = row.Flag("PM_ENABLEPOS");
        mode.EftTerminal = row.Int("PP_EFTPOS_ID");
        mode.Preloaded = row.Flag("PM_PRELOADED");
        engine.Payments.AddPayMode(mode);
    }
}

void LoadVat(fb::Transaction &own, T_Retail &engine)
{
    fb::Query query(&own, QStringLiteral("SELECT VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"));
    query.execute();
    // Slots 1 to 8 are filled in the order of the codes. Slot 0 is not touched, and a ninth rate
    // is not taken.
    std::size_t slot = 1;
    while (query.next() && slot <= 8) {
        const QString code = query.asString(0);
        // at(0) needs at least one character, so a row without a code must not get here.
        if (!code.isEmpty())
            engine.SetupSettings().VatTable[slot] = {code.at(0), query.isNull(1) ? 0.0 : query.asDouble(1)};
        // Counts skipped rows too: if the first row has no code, the second one still goes to slot
        // 2.
        ++slot;
    }
}

void LoadRights(fb::Transaction &own, T_Retail &engine)
{
    fb::Query query(&own, QStringLiteral("SELECT * FROM POSFUNCTION WHERE FN_MODE > 0 ORDER BY FN_CODE"));
    // Built once and run again for each function with its own FN_ID.
    fb::Query rights(&own, QStringLiteral("SELECT UG_ID,UR_ON FROM USERRIGHT WHERE JOB_ID = :FN_ID "));
    query.execute();
    const TRow row(query);
    while (query.next()) {
        // A function without data or description is left out altogether, and its group rights are
        // not read.
        if (row.Text("FN_DATA").isEmpty() || row.Text("FN_DESC").isEmpty())
            continue;
        TRetailRight right;
        right.FnId = row.Int("FN_ID");
        right.FnCode = row.Text("FN_CODE").left(3);
        right.Description = row.Text("FN_DESC").left(29);
        right.FnMode = row.Int("FN_MODE");
        right.FnStatus = row.Text("FN_STATUS").left(10);
        right.FnData = row.Text("FN_DATA");
        rights.setParam(QStringLiteral("FN_ID"), right.FnId);
        rights.execute();
        while (rights.next()) {
            // Every group's row counts, the groups the handheld rights window adds too.
            const qint64 group = rights.isNull(0) ? 0 : rights.asInt64(0);
            // Only an explicit "F" denies; a group without a row is not listed as denied. The rows
            // (1, T), (2, F) and (null, F) give just group 2, because the null group was read as
            // 0.
            if (group >= 1 && rights.asString(1) == u"F")
                right.DeniedGroups.push_back(qint32(group));
        }
        // Closes the cursor before the next function runs the same statement with another
        // parameter.
        rights.close();
        engine.SetupSettings().Rights.push_back(right);
    }
}

void LoadBarcodeRules(fb::Transaction &own, T_Retail &engine)
{
    fb::Query query(&own, QStringLiteral("SELECT * FROM BARCODE ORDER BY BR_CODE"));
    query.execute();
    const TRow row(query);
    while (query.next()) {
        const QString code = row.Text("BR_CODE");
        if (code.isEmpty())
            continue;
        engine.Lines.SetupLineSettings().BarcodePatterns.push_back({code.left(15), row.Int("BR_TYPE"), row.Double("BR_DATA")});
    }
}

void LoadKeys(fb::Transaction &own, T_Retail &engine)
{
    fb::Query query(&own, QStringLiteral(
        "SELECT P.PK_ID,P.VK_ID,V.VK_DATA,V.VK_DESC FROM POSKEY P,VKEY V, RETAILCLIENT R "
        "WHERE P.VK_ID = V.VK_ID AND P.PS_ID =R.PS_ID"));
    query.execute();
    while (query.next()) {
        const qint64 key = query.asInt64(0);
        // The key number is the index into KeyTable, so a value outside 0 to 255 has to be dropped
        // before the access.
        if (key < 0 || key > 255)
            continue;
        TRetailKey &entry = engine.SetupSettings().KeyTable[std::size_t(key)];
        const qint32 command = qint32(query.asInt64(1));
        // VK_ID 0 is stored as command -1, while LoaderValue keeps the number as read: 0 gives -1
        // and 0, 96 gives 96 and 96.
        entry.Command = command == 0 ? -1 : command;
        entry.LoaderValue = command;
        const QString macro = query.isNull(2) ? QString() : query.asString(2).left(255);
        if (!macro.isEmpty()) {
            entry.HasMacro = true;
            entry.Macro = macro;
        }
    }
}

void LoadTransactionTypes(fb::Transaction &main, fb::Transaction &own, T_Retail &engine)
{
    // The station's text goes to ReadPosTransactionTypes, so SeriesId may differ from the series
    // in the POSTRANSACTION row. Without a station row the text is empty.
    const QString stationSeries = FirstValue(main, "SELECT PS.PS_TRANSACTION FROM POSSETUP PS,RETAILCLIENT RC "
                                                   "WHERE PS.PS_ID = RC.PS_ID", nullptr, {})
                                      .toString();
    for (const TPosTransactionType &type : ReadPosTransactionTypes(own, stationSeries)) {
        TRetailTransType t;
        // Id takes the type's code, not its key; the key, type.Id, serves as PTR_ID in the series
        // look-up below.
        t.Id = type.Code;
        t.Name = type.Description.left(29);
        t.FiscalMode = ReceiptFiscalMode(type.Operation);
        t.Series = type.SeriesId;
        t.CheckAfm = type.CheckTaxId;
        t.Fiscal = type.Fiscal;
        t.Packing = type.Packing;
        t.EnableInvoice = type.EnableInvoice;
        t.ShowDiscounts = type.ShareDiscount;
        t.Print = type.Print;
        t.ReqCode = type.RequestCode;
        // The kind stays that of the row's own series when the station names another.
        const QVariant ownSeries = FirstValue(own, "SELECT DS_ID FROM POSTRANSACTION WHERE PTR_ID = :ID", "ID", type.Id);
        t.DocKind = RetailLookup::SeriesKind(own, ownSeries.toInt());
        t.ReceiptKind = t.DocKind;
        // The invoice code follows the row's own series as well, although t.Series may hold the
        // station's.
        t.InvoiceCode
            = FirstValue(own, "SELECT INV_CODE FROM DOCSERIES WHERE DS_ID = :DS_ID", "DS_ID", ownSeries)
                  .toString()
                  .trimmed();
        engine.Session.AddTransType(t);
    }
}

void LoadPosTables(fb::Transaction &own, T_Retail &engine)
{
    fb::Query query(&own, QStringLiteral("SELECT * FROM POSTABLE ORDER BY PL_TBNO"));
    query.execute();
    const TRow row(query);
    // The braces fill the record by position, so a change in the order of its fields has to be
    // made here too. The cash series further down are built the same way.
    while (query.next())
        engine.SetupSettings().PosTables.push_back({row.Int("PL_ID"), row.Int("PL_TBNO"), row.Int("PL_TYPE"),
                                    row.Text("PL_CODE").left(3), row.Text("PL_DESC").left(19)});
}

void LoadGifts(fb::Transaction &own, T_Retail &engine)
{
    // Both end dates count, and a gift with a null date is not returned, as the comparison is then
    // not true. CURRENT_DATE is the database's date, not the working date, and it is judged only
    // when the set-up is loaded.
    fb::Query rules(&own, QStringLiteral(
        "SELECT * FROM GIFT G WHERE GF_DATESTART <= CURRENT_DATE AND GF_DATEEND >= CURRENT_DATE"));
    rules.execute();
    const TRow rule(rules);
    while (rules.next()) {
        TGiftRuleRec r;
        r.Id = rule.Int("GF_ID");
        r.Type = rule.Int("GF_TYPE");
        r.GroupId = rule.Int("GG_ID");
        r.Value1 = rule.Double("GF_VAL1");
        r.Value2 = rule.Double("GF_VAL2");
        r.Time1 = rule.Time("GF_TIME1");
        r.Time2 = rule.Time("GF_TIME2");
        engine.Loyalty.SetupPromotions().GiftRules.push_back(r);
    }
    // Repeats the date test of the rules, so that no detail is loaded for a gift whose rule was
    // left out.
    fb::Query details(&own, QStringLiteral(
        "SELECT GD.* FROM GIFTDETAIL GD JOIN GIFT G ON GD.GF_ID = G.GF_ID "
        "WHERE G.GF_DATESTART <= CURRENT_DATE AND G.GF_DATEEND >= CURRENT_DATE "));
    details.execute();
    const TRow detail(details);
    while (details.next()) {
        const TGiftDetailRec d{detail.Int("GF_ID"), detail.Int("GG_ID"), detail.Double("GD_QUANT")};
        engine.Loyalty.SetupPromotions().GiftDetails.Add(&d);
    }
    // A gift group is reached in two ways: through the details of a current gift, or directly
    // through the gift's own GG_ID. UNION drops duplicates, so an item found both ways is added
    // once. ORDER BY 2 sorts by the second column of GIFTITEM.
    fb::Query items(&own, QStringLiteral(
        "SELECT DISTINCT GI.* FROM GIFTITEM GI JOIN GIFTGROUP GG ON GI.GG_ID = GG.GG_ID "
        "JOIN GIFTDETAIL GD ON GG.GG_ID = GD.GG_ID JOIN GIFT G1 ON GD.GF_ID = G1.GF_ID "
        "WHERE G1.GF_DATESTART <= CURRENT_DATE AND G1.GF_DATEEND >= CURRENT_DATE "
        "UNION SELECT GI.* FROM GIFTITEM GI JOIN GIFT G2 ON GI.GG_ID = G2.GG_ID "
        "WHERE G2.GF_DATESTART <= CURRENT_DATE AND G2.GF_DATEEND >= CURRENT_DATE ORDER BY 2"));
    items.execute();
    const TRow item(items);
    while (items.next()) {
        // The braces zero the fields that are not set below.
        TGiftItemRec i{};
        i.GroupId = item.Int("GG_ID");
        i.Code.setText(item.Text("GI_BARCODE").left(17));
        i.Price = item.Double("GI_PRICE");
        i.FeatureId = item.Int("GI_FID", -1);
        engine.Loyalty.SetupPromotions().GiftItems.AddItem(i);
    }
}

void LoadBonuses(fb::Transaction &own, T_Retail &engine)
{
    fb::Query query(&own, QStringLiteral(
        "SELECT * FROM BONUS B WHERE BN_DATE1 <= CURRENT_DATE AND BN_DATE2 >= CURRENT_DATE AND BN_ID>0 "
        "ORDER BY BN_TYPE,BN_MODE,BN_VALUE"));
    fb::Query features(&own, QStringLiteral("SELECT BI_FID FROM BONUSITEM WHERE BN_ID =:BN_ID AND BI_TYPE=3"));
    // BN.BD_ID>0 drops the all-null row that the outer join gives for a bonus without data, so
    // such a bonus gets an empty category list.
    fb::Query categories(&own, QStringLiteral(
        "SELECT BN.BD_DATA, BN.CM_ID FROM BONUS B LEFT OUTER JOIN BONUSDATA BN ON BN.BN_ID=B.BN_ID "
        "WHERE B.BN_ID =:BN_ID AND BN.BD_ID>0"));
    fb::Query barcodes(&own, QStringLiteral("SELECT BI_BARCODE FROM BONUSITEM  WHERE BN_ID=:BN_ID AND BI_TYPE=2"));
    query.execute();
    const TRow row(query);
    while (query.next()) {
        TBonusRec b;
        b.Id = row.Int("BN_ID");
        // Type and mode are cast as stored, without a range check; a mode the switch below does
        // not name leaves value and data as read.
        b.Type = BonusReward(row.Int("BN_TYPE"));
        b.Mode = BonusMode(row.Int("BN_MODE"));
        b.Value = row.Double("BN_VALUE");
        b.Data = row.Double("BN_DATA");
        b.Comment = row.Text("BN_COMMENT").left(255);
        b.Description = row.Text("BN_DESC");
        b.Exception = row.Flag("BN_EXCEPTION");
        b.Time1 = row.Time("BN_TIME1");
        b.Time2 = row.Time("BN_TIME2");
        b.Operator = row.Int("BN_OPERATOR");
        b.ExcludedVatId = row.Int("VAT_ID", -1);
        b.ExcludedItemTypeId = row.Int("ITT_ID", -1);
        const char *const categoryColumns[] = {"IF1_ID", "IF2_ID", "IF3_ID", "IF4_ID"};
        // The loop runs over ExcludedCategories, so that array must not have more entries than the
        // four column names. A null column gives -1.
        for (std::size_t n = 0; n < b.ExcludedCategories.size(); ++n)
            b.ExcludedCategories[n] = row.Int(categoryColumns[n], -1);
        // Digits 1 (Sunday) to 7 name the days; any other character is ignored.
        const QString days = row.Text("BN_DAYS");
        // All days start as off. The text "17" then sets entries 0 and 6, Sunday and Saturday, and
        // a text without valid digits leaves every day off.
        b.Weekdays.fill(false);
        for (const QChar c : days) {
            if (c >= u'1' && c <= u'7')
                b.Weekdays[std::size_t(c.unicode() - u'1')] = true;
        }
        // The three statements share the parameter name BN_ID, which lets one loop start them;
        // each is then read to its end before the next bonus runs it again.
        for (fb::Query *child : {&features, &categories, &barcodes}) {
            child->setParam(QStringLiteral("BN_ID"), b.Id);
            child->execute();
        }
        while (features.next())
            b.Features << (features.isNull(0) ? -1 : qint32(features.asInt64(0)));
        while (categories.next())
            b.CategoryValues.append({categories.isNull(1) ? 0 : qint32(categories.asInt64(1)),
                                     categories.isNull(0) ? 0.0 : categories.asDouble(0)});
        while (barcodes.next())
            b.Barcodes << barcodes.asString(0);
        // Overrides stored numbers the mode does not use. For ItemPoints, Birthday and ListedItems
        // the value becomes 0. In the first four modes named here a coupon counts as 1.0: with
        // BN_DATA 5 and ReceiptTotal, Data becomes 1.0 and Value stays as stored. This has to
        // happen before the rule below copies Data.
        switch (b.Mode) {
        case BonusMode::ItemPoints:
            b.Value = 0;
            if (IsPointsReward(b.Type) || b.Type == BonusReward::Coupon)
                b.Data = 1.0;
            break;
        case BonusMode::ReceiptTotal:
        case BonusMode::EveryAmount:
            if (b.Type == BonusReward::Coupon)
                b.Data = 1.0;
            break;
        case BonusMode::Birthday:
            b.Value = 0;
            if (b.Type == BonusReward::Coupon)
                b.Data = 1.0;
            break;
        case BonusMode::ListedItems: b.Value = 0; break;
        default: break;
        }
        // The same bonus in a second form. Its Value is the bonus's Data, not its Value, and the
        // weekdays stay digits instead of flags: "13x5" becomes "135".
        TRetailBonusRule rule;
        for (const QChar c : days) {
            if (c >= u'1' && c <= u'7')
                rule.Weekdays.append(c);
        }
        rule.From = b.Time1;
        rule.To = b.Time2;
        rule.Kind = b.Mode;
        rule.Families = b.Features;
        rule.Codes = b.Barcodes;
        rule.RewardType = b.Type;
        rule.Value = b.Data;
        rule.Text = b.Comment;
        // Both lists grow by one entry per bonus, in the same order.
        engine.Loyalty.SetupPromotions().BonusRules.push_back(rule);
        engine.Loyalty.SetupPromotions().Bonuses.push_back(b);
    }
}

void LoadPresents(fb::Transaction &own, T_Retail &engine)
{
    // Sorting by type and then by PR_DATA makes the thresholds rise from entry to entry within a
    // collection.
    fb::Query query(&own, QStringLiteral(
        " SELECT * FROM PRESENT P WHERE PR_DATE1 <= CURRENT_DATE AND PR_DATE2 >= CURRENT_DATE ORDER BY PR_TYPE, PR_DATA"));
    query.execute();
    const TRow row(query);
    while (query.next()) {
        TPresentRec p;
        p.Id = row.Int("PR_ID");
        p.Collection = row.Int("PR_TYPE");
        p.Mode = row.Int("PR_MODE");
        p.Value = row.Double("PR_VALUE");
        p.Threshold = row.Double("PR_DATA");
        p.Description = row.Text("PR_DESC").left(29);
        p.Coupon = row.Text("PR_COMMENT").left(255);
        engine.Loyalty.SetupPromotions().Presents.push_back(p);
    }
}

// Reads only the cash series; the coin values are read in LoadStationSetup, which keeps them in
// the station values instead of the engine.
void LoadCoinsAndCash(fb::Transaction &own, T_Retail &engine)
{
    fb::Query cash(&own, QStringLiteral("SELECT * FROM POSCASHTRN"));
    cash.execute();
    const TRow row(cash);
    while (cash.next())
        engine.Payments.AddCashSeries(
            {row.Int("CT_ID"), row.Text("CT_DESC").left(29), row.Int("DS_ID"), row.Int("PK_ID"), row.Int("PM_ID")});
}

} // namespace

bool LoyaltyTimeRange(qint32 option, double &value)
{
    static constexpr double Values[] = {0, 16.66, 33.33, 50, 66.66, 83.33, 100, 200, 300, 400, 500, 1200, 2400};
    // The table has 13 entries, so 12 is the last valid option. Option 3 gives 50; option 13
    // answers false and leaves value as the caller had it.
    if (option < 0 || option > 12)
        return false;
    value = Values[option];
    return true;
}

void LoadStationSetup(fb::Transaction &own, fb::Transaction &main, T_Retail &engine, TRetailStationValues &values)
{
    values.SerialId = GetAppInfoInt(QStringLiteral("SERIALID"), 0);
    values.DefaultCustomerId = GetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 0);
    values.DefaultTransactionId = GetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION"), 1);
    // With -1 there is no second series, and the orders panel does not poll.
    values.SecondSeriesId = GetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), -1);
    values.CustomerPrefix = GetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QString());
    values.CashLimit = GetAppInfoInt(QStringLiteral("SHIFTS_CASH_LIMIT"), 0);
    values.ShiftsEnabled = GetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QString()) == u"T";
    engine.Payments.SetDefaultCashOpening(GetAppInfoInt(QStringLiteral("SHIFTS_CASH_OPEN"), 0));
    engine.Payments.SetCashDeskAccount(RetailLookup::CashDeskAccount(own));
    // Once the 1 is stored under this key, later set-ups leave the date alone.
    if (GetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 0) == 0) {
        SetAppInfoValue(QStringLiteral("RETAIL_LASTLOGIN"), GetWorkingDate().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        SetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 1);
    }
    engine.SetupSettings().SecondTransaction = GetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION2"), -1);
    engine.SetupSettings().PosNo = MainState().SiteNumber;
    // The store the station stands in, as its coupons name it.
    engine.SetupSettings().StoreCode = GetShopNo();
    engine.Session.SetDefaultCustomer(values.DefaultCustomerId);
    // Starts from the engine's own interval, which survives only an option outside 0 to 12. An
    // option that was never set reads as 0, which is valid and makes the interval 0.
    double range = engine.Loyalty.SetupPromotions().MinVisitInterval;
    if (LoyaltyTimeRange(GetAppInfoInt(QStringLiteral("LOYALTYCARDS_TIMERANGE"), 0), range))
        engine.Loyalty.SetupPromotions().MinVisitInterval = range;

    // Comes first among the loaders because LoadPayModes depends on the zero-pay setting it
    // stores.
    LoadSettings(main, engine, values);
    LoadPayModes(own, engine);
    LoadVat(own, engine);
    LoadRights(own, engine);
    LoadBarcodeRules(own, engine);
    const QString prefix = GetAppInfoValue(QStringLiteral("LOYALTYCARDS_PREFIX"), QString());
    if (!prefix.isEmpty()) {
        // Joins the list after the patterns of the BARCODE table, with type 4 and no data: a
        // prefix "29" is stored as "29", 4, 0.0.
        engine.Lines.SetupLineSettings().BarcodePatterns.push_back({prefix.left(15), 4, 0.0});
        values.LoyaltyPrefix = true;
    }
    LoadKeys(own, engine);
    LoadTransactionTypes(main, own, engine);
    LoadPosTables(own, engine);
    // Read in rising order, so values.Coins is sorted from the smallest coin to the largest.
    fb::Query coins(&own, QStringLiteral("SELECT CO_VALUE FROM COIN ORDER BY CO_VALUE"));
    coins.execute();
    while (coins.next())
        values.Coins.push_back(coins.asDouble(0));
    LoadGifts(own, engine);
    LoadBonuses(own, engine);
    LoadPresents(own, engine);
    LoadCoinsAndCash(own, engine);
}

namespace RetailLookup {

// Turns the key of a transaction type into its code. An unknown key or a null code gives -1, so
// that it cannot pass for code 0.
qint32 TransactionCode(fb::Transaction &t, qint32 ptrId)
{
    const QVariant v = FirstValue(t, "SELECT PTR_CODE FROM POSTRANSACTION WHERE PTR_ID =:PTRID ", "PTRID", ptrId);
    return v.isValid() ? v.toInt() : -1;
}

// This and the next two look-ups accept only accounts with ACC_TYPE 2; for another type or an
// unknown id they give 0 or an empty text.
qint32 CustomerPriceList(fb::Transaction &t, qint32 accId)
{
    return FirstValue(t, "SELECT ACC_PRICEID FROM ACCOUNT WHERE ACC_TYPE = 2 AND ACC_ID =:ACC_ID ", "ACC_ID", accId)
        .toInt();
}

QString CustomerTaxId(fb::Transaction &t, qint32 accId)
{
    return FirstValue(t, "SELECT ACC_AFM FROM ACCOUNT WHERE ACC_TYPE = 2 AND ACC_ID =:ACC_ID ", "ACC_ID", accId)
        .toString();
}

QString CustomerName(fb::Transaction &t, qint32 accId)
{
    return FirstValue(t, "SELECT ACC_NAME FROM ACCOUNT WHERE ACC_TYPE = 2 AND ACC_ID =:ACC_ID ", "ACC_ID", accId)
        .toString();
}

qint32 SeriesSdId(fb::Transaction &t, qint32 dsId)
{
    return FirstValue(t, "SELECT SD_ID FROM DOCSERIES WHERE  DS_ID=:DSID", "DSID", dsId).toInt();
}

// An unknown series gives kind 0, and so does a transaction type without a series of its own when
// no series has the id 0.
qint32 SeriesKind(fb::Transaction &t, qint32 dsId)
{
    return FirstValue(t, "SELECT DK_ID FROM DOCSERIES WHERE DS_ID = :DS_ID ", "DS_ID", dsId).toInt();
}

// Takes the first account of type 6, or -1 when there is none; the set-up passes that number on to
// the payments as it is.
qint32 CashDeskAccount(fb::Transaction &t)
{
    const QVariant v = FirstValue(t, "SELECT ACC_ID FROM ACCOUNT WHERE ACC_TYPE=6", nullptr, {});
    return v.isValid() ? v.toInt() : -1;
}

// An unknown letter gives 0.0, which the caller cannot tell from a real rate of zero.
double VatRateOf(fb::Transaction &t, QChar letter)
{
    return FirstValue(t, "SELECT VAT_DATA FROM VAT WHERE VAT_CODE=:VATCODE", "VATCODE", QString(letter)).toDouble();
}

// The first price row returned for the item decides; an item without one gives an empty text.
QString ItemBarcodeById(fb::Transaction &t, qint32 itId)
{
    return FirstValue(t, "SELECT IT_BARCODE FROM ITEMPRICE WHERE IT_ID = :IT_ID ", "IT_ID", itId).toString();
}

} // namespace RetailLookup
