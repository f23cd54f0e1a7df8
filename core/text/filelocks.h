#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// Who holds a lock on a file, as the kernel lists it in /proc/locks: the tills
// name the till holding their journal, the start-up the program holding the
// database file.

// The process holding a flock or POSIX lock on the file (or folder) of device and
// inode; only an exclusive (write) lock counts when exclusiveOnly is set. 0 when
// the kernel lists none or does not say which process (an open-file lock).
qint64 FileLockHolder(dev_t device, ino_t inode, bool exclusiveOnly);
// The same for the file at path; 0 when it cannot be read.
qint64 FileLockHolder(const QString &path, bool exclusiveOnly);

// "διεργασία <pid> (<name>)" with the name the system gives the process, or
// "διεργασία <pid>" when it gives none.
QString ProcessText(qint64 pid);
