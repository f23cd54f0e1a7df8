#include "AnalysisHelpers.h"

#include <QStringList>

QString HeaderClassSum(const char *column)
{
    QStringList parts;
    for (int n = 1; n <= 8; ++n)
        parts.append(QStringLiteral("R.%1%2").arg(QLatin1String(column)).arg(n));
    return u'(' + parts.join(u'+') + u')';
}
