#pragma once

#include <QList>
#include <QString>

// The sales parameters (APPINFO SALES_*, TIMOKATALOGOS_POSOSTO).
struct TSalesParams
{
    int DocSeries = 0;          // SALES_DOCSERIES; -1: none ("-")
    QString Customer;           // SALES_CUSTOMER
    bool NewLine = false;       // SALES_NEWLINE
    bool Quant2 = false;        // SALES_QUANT2, written back as loaded
    bool AltPriceList = false;  // TIMOKATALOGOS_POSOSTO
    bool QuantFromValue = false;  // bit 0 of SALES_LINEFLAGS
    int LineFlags = 0;          // SALES_LINEFLAGS as loaded; its other bits are kept
};

TSalesParams LoadSalesParams();
void SaveSalesParams(const TSalesParams &params);

// One document series offered as a suggested series.
struct TDocSeriesChoice
{
    int id = -1;  // DS_ID; -1 for the empty choice "-"
    QString code;
    QString description;
};

// The empty choice "-" followed by the series whose document kind has DK_TYPE
// kindType (2 sales, 1 purchases), by code.
QList<TDocSeriesChoice> DocSeriesChoices(int kindType);
