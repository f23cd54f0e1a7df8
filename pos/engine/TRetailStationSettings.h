#pragma once

#include "RetailCodes.h"
#include "TRetailPayments.h"
#include "TRetailTotals.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

// One POS function with its rights, as the station set-up loads it.
struct TRetailRight
{
    qint32 FnId = 0;
    QString FnCode;
    QString Description;
    qint32 FnMode = 0;
    QString FnStatus;
    // The operator groups whose USERRIGHT row denies the function (UR_ON "F").
    std::vector<qint32> DeniedGroups;
    QString FnData;

    bool DeniedTo(qint32 group) const
    {
        return std::find(DeniedGroups.cbegin(), DeniedGroups.cend(), group) != DeniedGroups.cend();
    }
};

// One key of the key table: command code (negative: dead key; 0: the key itself;
// positive: replayed as that code), the loader's value and the key's macro.
struct TRetailKey
{
    qint32 Command = 0;
    qint32 LoaderValue = 0;
    bool HasMacro = false;
    QString Macro;
};

// The station's settings the engine and its parts read, as the station set-up
// fills them when the sales window opens (and the device's receipt rules and
// print width when it connects).
struct TRetailStationSettings
{
    qint32 PosNo = 0;
    qint32 LineWidth = 30;
    quint32 BannerOptions = 0;
    qint32 CurrencyDecimals = 2;
    std::array<TRetailKey, 256> KeyTable{};
    std::array<TVatSlot, 9> VatTable{};
    std::vector<TRetailRight> Rights;
    QString FooterText;
    quint32 DefaultReceiptFlags = 0;
    qint32 DrawerOpenWhen = RetailDrawerOpen::Never;
    qint32 SecondTransaction = -1;
    quint32 DeviceOptions = 0; // RetailDeviceOption bits
    bool ZeroTotalForbidden = false;
    QString StoreCode;
    std::vector<TPosTableEntry> PosTables;
};
