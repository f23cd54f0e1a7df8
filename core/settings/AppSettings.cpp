/*
 * Fills one program-wide settings object from the APPINFO parameters and hands it out read-only.
 * LoadAppSettings has to run first: until then AppSettings, and the getters and placeholder
 * replacement built on it, see the defaults of the struct. Loading also writes, because missing
 * parameters get their default and the local branch row overrides the stored company name and shop
 * code. Some getters at the end bypass the object and ask for the parameter at each call, so they
 * can differ from the loaded values after a change.
 */
#include "AppSettings.h"

#include "MainState.h"
#include "RegionalSettings.h"

#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberFormat.h>

namespace {

TAppSettings &cache()
{
    static TAppSettings settings;
    return settings;
}

bool isTrue(const QString &key, const QString &defaultValue)
{
    // Only an exact capital "T" counts as true; an empty value or "t" is false.
    return GetAppInfoValue(key, defaultValue) == u"T";
}

// The company identity keys in the order they are read, with their defaults.
struct IdentityKey
{
    const char *key;
    const char *defaultValue;
    QString TCompanyIdentity::*member;
};

// The member pointers let one loop in LoadAppSettings fill the whole struct; a new identity field
// needs its member and a row here.
const IdentityKey identityKeys[] = {
    {"COMPANY_ADDRESS", "", &TCompanyIdentity::Address},
    {"COMPANY_ADDRESSNO", "", &TCompanyIdentity::AddressNo},
    {"COMPANY_AFM", "", &TCompanyIdentity::Afm},
    {"COMPANY_CITY", "", &TCompanyIdentity::City},
    {"COMPANY_COUNTRY", "GR", &TCompanyIdentity::Country},
    {"COMPANY_DOY", "", &TCompanyIdentity::Doy},
    {"COMPANY_EMAIL", "", &TCompanyIdentity::Email},
    {"COMPANY_JOB", "", &TCompanyIdentity::Job},
    {"COMPANY_PHONE1", "", &TCompanyIdentity::Phone1},
    {"COMPANY_PHONE2", "", &TCompanyIdentity::Phone2},
    {"COMPANY_WEBPAGE", "", &TCompanyIdentity::WebPage},
    {"COMPANY_ZIPCODE", "", &TCompanyIdentity::ZipCode},
    {"COMPANY_BRANCHNAME", "", &TCompanyIdentity::BranchName},
    {"COMPANY_BRANCHDNAME", "", &TCompanyIdentity::BranchDName},
    {"COMPANY_BRANCHNO", "0", &TCompanyIdentity::BranchNo},
    {"COMPANY_BANK1", "", &TCompanyIdentity::Bank1},
    {"COMPANY_BANK2", "", &TCompanyIdentity::Bank2},
    {"COMPANY_BANK3", "", &TCompanyIdentity::Bank3},
    {"COMPANY_IBAN1", "", &TCompanyIdentity::Iban1},
    {"COMPANY_IBAN2", "", &TCompanyIdentity::Iban2},
    {"COMPANY_IBAN3", "", &TCompanyIdentity::Iban3},
    {"COMPANY_GEMI", "", &TCompanyIdentity::Gemi},
    {"COMPANY_TITLE", "", &TCompanyIdentity::Title},
    {"COMPANY_REGION", "", &TCompanyIdentity::Region},
    {"COMPANY_ADDRESS1", "", &TCompanyIdentity::Address1},
    {"COMPANY_ADDRESSNO1", "", &TCompanyIdentity::AddressNo1},
    {"COMPANY_CITY1", "", &TCompanyIdentity::City1},
    {"COMPANY_ZIPCODE1", "", &TCompanyIdentity::ZipCode1},
};

// A field of the local branch row (BR_LOCAL = 'T'); empty when there is none.
QString localBranchValue(const QString &field)
{
    // The empty string also sets the result type: a look-up without a matching row resets the
    // value according to that type.
    QVariant value = QString();
    LookupValue(field, QStringLiteral("BRANCH"), QStringLiteral("BR_LOCAL"), QStringLiteral("T"), value);
    return value.toString();
}

// The local branch is the master of a parameter: its non-blank value replaces a
// different stored one. Returns the parameter as stored afterwards.
QString followLocalBranch(const QString &field, const QString &key, const QString &defaultValue)
{
    const QString branchValue = localBranchValue(field);
    if (!branchValue.trimmed().isEmpty() && branchValue != GetAppInfoValue(key, defaultValue))
        SetAppInfoValue(key, branchValue);
    // Read back instead of returning branchValue, because SetAppInfoValue absorbs a failed store.
    // A branch name too long for the column thus leaves the old parameter in force.
    return GetAppInfoValue(key, defaultValue);
}

void setCurrencyDecimals(int decimals)
{
    // Changes one field of a copy and puts the copy back, so the rest of the number format
    // survives. ProgramFormatSettings keeps its own count, which has to follow.
    NumberFormat numbers = ProgramNumberFormat();
    numbers.currencyDecimals = decimals;
    SetProgramNumberFormat(numbers);
    ProgramFormatSettings().currencyDecimals = decimals;
}

} // namespace

const TAppSettings &AppSettings()
{
    return cache();
}

bool LoadAppSettings()
{
    // A second load overwrites the same object, so references obtained from AppSettings stay valid
    // and show the new values.
    TAppSettings &s = cache();

    const QString onlineUpdate = GetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("F"));
    s.OnlineUpdate = onlineUpdate == u"T";
    // The raw text of ONLINE_UPDATE is the default here, so a missing item switch is created with
    // the same state as the general one.
    s.OnlineUpdateItem = isTrue(QStringLiteral("ONLINE_UPDATE_ITEM"), onlineUpdate);
    s.GroupThousands = isTrue(QStringLiteral("THOUSAND_SEP"), QStringLiteral("F"));

    // The int fixes the result type. Without a local warehouse row the look-up resets it to 0,
    // while a failing query ends in the catch block with 1.
    QVariant warehouse = 1;
    try {
        LookupValue(QStringLiteral("WH_ID"), QStringLiteral("WHOUSE"), QStringLiteral("WH_LOCAL"), QStringLiteral("T"),
                    warehouse);
    } catch (const std::exception &) {
        warehouse = 1;
    }
    s.LocalWarehouseId = warehouse.toInt();

    // Comes before the price and cost decimals, which take this count as their default when their
    // own parameter is missing.
    s.MoneyDecimals = GetAppInfoInt(QStringLiteral("CURRENCY_DECIMALS"), RegionalCurrencyDecimals());
    setCurrencyDecimals(s.MoneyDecimals);
    s.PriceDecimals = GetAppInfoInt(QStringLiteral("PRICE_DECIMALS"), s.MoneyDecimals);
    s.QuantDecimals = GetAppInfoInt(QStringLiteral("QUANT_DECIMALS"), 0);
    s.CostDecimals = GetAppInfoInt(QStringLiteral("COST_DECIMALS"), s.MoneyDecimals);
    s.DiscDecimals = GetAppInfoInt(QStringLiteral("DISC_DECIMALS"), 2);
    s.CostMode = GetAppInfoInt(QStringLiteral("COST_MODE"), 0);

    BuildDecimalFormat(s.MoneyDecimals, s.PriceDecimals, s.PriceFormat);
    BuildDecimalFormat(s.MoneyDecimals, s.CostDecimals, s.CostFormat);
    BuildDecimalFormat(0, s.QuantDecimals, s.QuantFormat);
    BuildDecimalFormat(0, s.DiscDecimals, s.DiscFormat);
    // The grouping mask goes in front of the finished format: "0.00##" becomes "###,###,##0.00##".
    // Quantity and discount formats stay ungrouped.
    if (s.GroupThousands) {
        const QString grouping = QStringLiteral("###,###,##");
        s.PriceFormat.prepend(grouping);
        s.CostFormat.prepend(grouping);
    }

    s.CompanyName = followLocalBranch(QStringLiteral("BR_DESC"), QStringLiteral("COMPANY_NAME"),
                                      QStringLiteral("Orvanta Kestrano"));
    for (const IdentityKey &key : identityKeys)
        s.Company.*key.member = GetAppInfoValue(QLatin1String(key.key), QLatin1String(key.defaultValue));
    s.ShopNo = followLocalBranch(QStringLiteral("BR_CODE"), QStringLiteral("SHOP_NO"), QString());

    // The results of these reads are dropped; the calls matter because they create missing
    // parameters. The first reader's default is the one stored, so these values decide what later
    // readers get.
    GetAppInfoInt(QStringLiteral("TRACELOG_DAYS"), 7);
    GetAppInfoInt(QStringLiteral("ZERO_TIME"), 0);
    GetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES"), 0);
    GetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 0);
    GetAppInfoValue(QStringLiteral("POS_BARCODECHECK"), QStringLiteral("000"));
    GetAppInfoInt(QStringLiteral("PURCHASE_RECALCMODE"), 2);
    s.SynchroLocalItems = isTrue(QStringLiteral("SYNCHRO_LOCAL_ITEMS"), QStringLiteral("F"));
    s.SynchroInformBarcode = isTrue(QStringLiteral("SYNCHRO_INFORM_BARCODE"), QStringLiteral("F"));
    return true;
}

void BuildDecimalFormat(int minDecimals, int maxDecimals, QString &format)
{
    format = QStringLiteral("0");
    // A maximum not above the minimum adds nothing: (2, 1) gives "0.00".
    if (minDecimals > 0)
        format = QStringLiteral("0.") + QString(minDecimals, u'0');
    if (maxDecimals > minDecimals) {
        // The point is still missing only when there were no fixed decimals. A negative minimum
        // counts as 0, so (-1, 2) gives "0.##".
        if (minDecimals <= 0)
            format += u'.';
        format += QString(maxDecimals - qMax(minDecimals, 0), u'#');
    }
}

QString ReplaceFilePlaceholders(const QString &text)
{
    // Takes the computer's clock, not the working date.
    return ReplaceFilePlaceholders(text, QDateTime::currentDateTime());
}

QString ReplaceFilePlaceholders(const QString &text, const QDateTime &now)
{
    QString result = text;
    // Date and time come from the same now, so a name built around midnight cannot mix two days.
    result.replace(QLatin1String(":DATE"), FormatDateTime(QStringLiteral("ddmmyyyy"), now));
    result.replace(QLatin1String(":TIME"), FormatDateTime(QStringLiteral("hhnnss"), now));
    result.replace(QLatin1String(":SHOPNO"), AppSettings().ShopNo);
    result.replace(QLatin1String(":COMPANY"), AppSettings().CompanyName);
    result.replace(QLatin1String(":SN"), QString::number(MainState().SiteNumber));
    result.replace(QLatin1String(":AFM"), AppSettings().Company.Afm);
    return result;
}

QString PlainFileName(const QString &name)
{
    QString result = name;
    for (QChar &c : result)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    // Names such as "." and ".." would mean a folder. Dots mixed with other characters stay, and
    // an empty name stays empty.
    if (!result.isEmpty() && result.count(u'.') == result.size())
        result = QStringLiteral("_");
    return result;
}

QString GetCompanyName()
{
    return AppSettings().CompanyName;
}

QString GetShopNo()
{
    return AppSettings().ShopNo;
}

int GetTraceLogDays()
{
    return GetAppInfoInt(QStringLiteral("TRACELOG_DAYS"), 7);
}

bool IsLoyaltyCardsEnabled()
{
    return GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
}

int GetCompanyBranchNo()
{
    // The parameter is text; anything that is not a whole number, such as "A1", gives 0.
    return GetAppInfoValue(QStringLiteral("COMPANY_BRANCHNO"), QStringLiteral("0")).trimmed().toInt();
}

QString GetCompanyAfm()
{
    return GetAppInfoValue(QStringLiteral("COMPANY_AFM"), QString());
}

bool IsHeadOfficeLinkEnabled()
{
    // A missing parameter counts as enabled, but an existing row with a null integer reads as 0
    // and so as disabled.
    return GetAppInfoInt(QStringLiteral("CENTRALIZEDKESTRANO"), 1) == 1;
}

QDateTime GetLastBonusDate(int bonusType)
{
    if (!DataMod)
        return GetWorkingDate();
    const QVariant last = fb::SelectValue(DataMod->IBTransaction,
                                          QStringLiteral("SELECT MAX(BN_DATE2) FROM BONUS WHERE BN_TYPE=:BNTYPE"),
                                          {{QStringLiteral("BNTYPE"), bonusType}});
    // MAX over no rows still returns one row holding null, so a type without bonuses ends here.
    // The working date keeps its time of day, whereas a date found is returned at midnight.
    if (last.isNull() || !last.isValid())
        return GetWorkingDate();
    return QDateTime(last.toDate(), QTime(0, 0));
}
