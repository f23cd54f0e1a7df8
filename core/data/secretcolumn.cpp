/*
 * Recognises key, salt and password columns by name, whatever the letter case.
 */
#include "secretcolumn.h"

#include <QString>

bool IsSecretColumn(const QString &name)
{
    // Without a dot lastIndexOf gives -1, so the whole name is kept.
    const QString column = name.mid(name.lastIndexOf(u'.') + 1).toUpper();
    return column == u"USER_KEY" || column == u"SALT" || column.endsWith(u"_SALT") || column.contains(u"PASSW")
        || column.contains(u"PWD");
}
