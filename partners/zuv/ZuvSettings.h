#pragma once

#include <QString>

// The ZUV bridge's settings (APPINFO ZUV_*; every read creates a missing key with
// its default).
struct TZuvSettings
{
    QString ItemPath;   // ZUV_ITEM_PATH, the folder with its trailing delimiter
    QString SalesPath;  // ZUV_SALES_PATH
    QString Account;    // ZUV_ACCOUNT: ACC_CODE of the retail customer
    int DsId = -1;      // ZUV_DSID: the series of the imported receipts, -1 none
    QString Pos1;       // ZUV_POS1 / ZUV_RCPOS1: the partner's first till and its cash desk
    int RcPos1 = 0;
    QString Pos2;
    int RcPos2 = 0;
    int Polling = 10;   // ZUV_POLLING, minutes
    bool Items = false; // ZUV_ITEM: the item export on the task timer
    bool Sales = false; // ZUV_SALES: the sales import on the task timer

    static TZuvSettings Load();
    void Save() const;
};

// The item and sales files: the folder text with the file name appended as it stands.
QString ZuvItemFileName(const QString &itemPath);
QString ZuvSalesFileName(const QString &salesPath);
