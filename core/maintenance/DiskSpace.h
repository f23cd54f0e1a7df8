#pragma once

// Whether the disk holding the database is running out for a backup: twice the
// database's size is at least the free space (both in MB).
bool DiskIsLow(double databaseMB, double freeMB);

// DiskIsLow for the main database: its real size (allocated pages times page
// size, or the file by its full path) and the free space of the file system
// that holds it, both in MB rounded to 2 decimals. False without a database.
bool IsDatabaseDiskLow();

// The question asked when the disk is low: true when the user answers Yes
// (Cancel has the focus).
bool ConfirmBackupOnLowDisk();
