/*
 * Compares the database size with the free disk space before a backup and asks the user whether to
 * go on when space is short.
 */
#include "DiskSpace.h"

#include <core/data/DataMod.h>
#include <core/forms/SysInfo.h>
#include <core/numbers/Rounding.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

bool DiskIsLow(double databaseMB, double freeMB)
{
    // Equality counts as low: 600 MB of data with 1200 MB free gives 1200 >= 1200, true.
    return 2.0 * databaseMB >= freeMB;
}

bool IsDatabaseDiskLow()
{
    if (!DataMod)
        return false;
    qint64 total = -1;
    qint64 free = -1;
    GetDiskSpace(DataMod->DatabasePath, total, free);
    // Still negative means the free space is unknown, which does not hold the backup up.
    if (free < 0)
        return false;
    const double freeMB = RoundDecimals(2, static_cast<double>(free) / 1048576.0);
    return DiskIsLow(GetDatabaseFileSizeMB(), freeMB);
}

bool ConfirmBackupOnLowDisk()
{
    return AskQuestion(QCoreApplication::translate("DiskSpace",
                                                   "Ο χώρος του δίσκου όπου βρίσκεται η βάση εξαντλείται. "
                                                   "Θέλετε να συνεχίσετε με το Backup;"),
                       QString(), mrCancel)
           == mrYes;
}
