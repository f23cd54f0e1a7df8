#pragma once

#include "RemoteStock.h"

#include <core/data/IBData.h>

#include <QString>
#include <QtGlobal>

#include <functional>

class TImpData;
class TFormRegistry;

// The site a store exchanges with: its head office (or the store asked for stock).
struct THeadOfficeSite
{
    qint64 Serial = 0;
    QString Code;
    QString Desc;
    QString Server;
    QString Database;
};

// A store's link to its head office: finds the head office (the BRANCH row whose
// serial starts with 1003, or the HESTOVA* parameters), finds this site's own row
// there and runs single table steps of the transfer engine in either direction.
class THestovaConnectionDM final
{
public:
    THestovaConnectionDM();
    ~THestovaConnectionDM();
    THestovaConnectionDM(const THestovaConnectionDM &) = delete;
    THestovaConnectionDM &operator=(const THestovaConnectionDM &) = delete;

    // Serials 1003000001 to 1003999999 belong to head offices.
    static bool IsHeadOfficeSerial(qint64 serial);

    // Head office to store: the item prices ("ITEMPRICE,1") and the loyalty cards
    // ("CARD,1"). True when the step ran; engine errors pass to the caller.
    bool GetItems();
    bool GetCardPoints();
    // Store to head office, as the caller set the two flags: the day totals ("DAILYZ") and
    // the day's item sales ("DAILYBARCODE"). True when sent; a failure or an engine
    // error shows "Παρουσιάστηκε σφάλμα κατά την αποστολή των δεδομένων." and gives false.
    bool SendDailyZ();
    bool SendDailyBarcode();
    // One supplier order ("ORDERLINE" with "ORD_ID=" + the id as its only condition) to
    // the head office of the HESTOVA* parameters; false when it was not sent.
    bool SendOrder(qint64 orderId);
    // One table step (key, and for ORDERLINE the condition instead of the version rule).
    bool RunTableStep(const QString &key, const QString &filter = QString());

    // The local BRANCH rows less the head office's and this site's own; false when
    // the table has no row or cannot be read.
    bool ListBranches(QList<TStoreBranch> &stores);
    // A store's stock of an item; the rows read, -1 when the store cannot be reached.
    int GetRemoteStock(qint64 serial, const QString &itemCode, QList<TRemoteStockRow> &rows);
    // 1 connected, -1 not reached, -5 incomplete settings (nothing tried).
    int TestConnection(qint64 serial, const QString &code, const QString &desc, const QString &server,
                       const QString &database);

    // The two connections, kept for the module's life and opened around each step.
    TIBData Local;
    TIBData Remote;
    THeadOfficeSite Site;
    int OwnBranchId = 0;
    QString OwnBranchCode;
    QString SyncTableKey;
    // Find the head office from the HESTOVA* parameters instead of BRANCH.
    bool UseParameters = false;
    // The local database is the source and the head office the target.
    bool SendDirection = false;

    // This site's database path and serial; by default the main module's path and
    // the site number of the settings. Tests set their own.
    std::function<QString()> LocalPath;
    std::function<qint64()> OwnSerial;
    // Shows the progress of a step: the table's caption; the returned handler takes the
    // engine's progress, the closer ends the display. Empty: no display.
    std::function<std::function<void(int, int)>(const QString &caption)> ShowProgress;
    std::function<void()> CloseProgress;

private:
    bool SendTable(const QString &key);
    bool Connect(TImpData &engine);
    bool ConnectLocal();
    bool FindHeadOffice();
    int ConnectRemote(qint64 serial);
    bool LoadSite(qint64 serial);
    bool FindOwnBranch();
    int GetSynchroVersion(TIBData &source);
    void SetSynchroVersion(TImpData &engine);
    void DisconnectBoth();
};

// The module of this station, created by the station service when the head-office
// link is on; nullptr otherwise.
THestovaConnectionDM *HestovaConnection();
// Creates the module (once), with the progress window, and registers
// "THestovaConnectionDM" in the registry so that the commands that use it come on.
bool StartHestovaConnection(TFormRegistry &registry);
// The item download of the main menu: false, with "Η εργασία δεν μπορεί να
// εκτελεστεί", when the module does not exist.
bool RunHeadOfficeItems();
// The card-points download of the main menu, likewise.
bool RunHeadOfficePoints();
