#pragma once

#include <QDateTime>
#include <QString>

// The company's identity as the parameter screens keep it (APPINFO COMPANY_*).
struct TCompanyIdentity
{
    QString Address;
    QString AddressNo;
    QString Afm;
    QString City;
    QString Country;
    QString Doy;
    QString Email;
    QString Job;
    QString Phone1;
    QString Phone2;
    QString WebPage;
    QString ZipCode;
    QString BranchName;
    QString BranchDName;
    QString BranchNo;
    QString Bank1;
    QString Bank2;
    QString Bank3;
    QString Iban1;
    QString Iban2;
    QString Iban3;
    QString Gemi;
    QString Title;
    QString Region;
    QString Address1;
    QString AddressNo1;
    QString City1;
    QString ZipCode1;
};

// The settings nearly every window needs, read once from APPINFO by
// LoadAppSettings so that forms and reports do not query them.
struct TAppSettings
{
    bool OnlineUpdate = false;
    bool OnlineUpdateItem = false;
    bool GroupThousands = false;
    int LocalWarehouseId = 0;
    int MoneyDecimals = 2;
    int PriceDecimals = 2;
    int QuantDecimals = 0;
    int CostDecimals = 2;
    int DiscDecimals = 2;
    int CostMode = 0;
    QString PriceFormat = QStringLiteral("0.00");
    QString CostFormat = QStringLiteral("0.00");
    QString QuantFormat = QStringLiteral("0");
    QString DiscFormat = QStringLiteral("0.##");
    QString CompanyName;
    TCompanyIdentity Company;
    QString ShopNo;
    bool SynchroLocalItems = false;
    bool SynchroInformBarcode = false;
};

// The values of the last LoadAppSettings.
const TAppSettings &AppSettings();

// Reads the cache from APPINFO through the main database module, creating the
// missing parameters with their defaults; the local branch row, when there is
// one, is the master of the company name and shop code. Query failures other
// than the local-warehouse look-up are thrown. Always true.
bool LoadAppSettings();

// The display format of a number with at least minDecimals and at most
// maxDecimals decimals: (2, 4) "0.00##", (0, 2) "0.##", (0, 0) "0".
void BuildDecimalFormat(int minDecimals, int maxDecimals, QString &format);

// Fills the placeholders of an exported file's name or folder (case-sensitive,
// in this order): ":DATE" ddmmyyyy, ":TIME" hhnnss, ":SHOPNO", ":COMPANY", ":SN"
// (the site number), ":AFM" (the company tax number).
QString ReplaceFilePlaceholders(const QString &text);
QString ReplaceFilePlaceholders(const QString &text, const QDateTime &now);
// A file name that stays in its folder: path separators and control characters
// become "_", and a name of dots only becomes "_" (a company name may hold "/").
QString PlainFileName(const QString &name);

QString GetCompanyName();
QString GetShopNo();
// APPINFO TRACELOG_DAYS (default 7).
int GetTraceLogDays();
// APPINFO integer LOYALTYCARDS is 1 (default 0).
bool IsLoyaltyCardsEnabled();
// APPINFO COMPANY_BRANCHNO as a number (default 0).
int GetCompanyBranchNo();
// APPINFO COMPANY_AFM (default empty).
QString GetCompanyAfm();
// APPINFO integer CENTRALIZEDKESTRANO is 1 (default 1).
bool IsHeadOfficeLinkEnabled();

// The latest end date of the bonuses of the type; the working date when there is none.
QDateTime GetLastBonusDate(int bonusType);
