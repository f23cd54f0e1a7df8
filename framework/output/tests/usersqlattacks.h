#pragma once

#include <QString>
#include <QStringList>

// Fifty UNION ALL branches over the items, each looking up thirty keys, whose
// access plan runs past the 64 KB of plan text the server gives out, and then the
// operators' hash and salt through a derived table: the plan text never names the
// last branch's table.
inline QString LongPlanAttackText()
{
    QStringList keys;
    for (int key = 1; key <= 30; ++key)
        keys << QString::number(key);
    QStringList branches;
    for (int i = 0; i < 50; ++i)
        branches << QStringLiteral("SELECT IT_CODE AS C FROM ITEM WHERE IT_ID IN (") + keys.join(QStringLiteral(", "))
                        + u')';
    branches << QStringLiteral(
        "SELECT C3 || ':' || C4 FROM (SELECT * FROM USERS) T(C0, C1, C2, C3, C4, C5, C6, C7, C8, C9)");
    return branches.join(QStringLiteral(" UNION ALL "));
}
