#pragma once

#include <core/settings/CloudDefaults.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

// The general parameters as their window edits them: APPINFO keys, the local
// branch row (company name and shop number) and the flags of the settings cache.
struct TGeneralParams
{
    int VDecs = 2;      // CURRENCY_DECIMALS
    int PDecs = 2;      // PRICE_DECIMALS
    int CDecs = 2;      // COST_DECIMALS
    int QDecs = 0;      // QUANT_DECIMALS
    int DDecs = 2;      // DISC_DECIMALS
    int CalcVat = 1;    // DOCUMENT_CALCTOTALS
    QTime ZeroTime;     // ZERO_TIME as a time of day
    QDate LockDate;     // LOCK_DATE; invalid: none
    QString CompanyName;
    QString ShopNo;
    bool OnlineUpdate = false;
    bool OnlineUpdateItem = false;
    bool ThousandSep = false;
    bool Backup = true;  // BCK_SHOWDIALOG
    bool CloudEnabled = false;
    bool CloudCardEnabled = false;
    QString CloudUser;
    QString CloudKey;
    QString CloudUrl;
    QStringList CloudPcs;  // CLOUD_PC, one computer name each
};

// Reads the parameters, creating missing keys with their defaults.
TGeneralParams LoadGeneralParams();
// Stores them in the window's order and reloads the settings cache; a blank company
// name or shop number leaves the branch row as it is.
void SaveGeneralParams(const TGeneralParams &params);

// ZERO_TIME (whole hours) as the time of day it is shown as, and back: the time in
// hours rounded half away from zero (07:40 gives 8, 07:29 gives 7).
QTime ZeroTimeOfHours(int hours);
int ZeroTimeHours(const QTime &time);
