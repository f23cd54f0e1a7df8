#pragma once

#include <QString>

// The Greek text the user sees for a server error with this SQL code and message.
QString TranslateIBError(const QString &message, int sqlCode);

// The column or field name a server error message names after "column" or "Field";
// empty when it names none.
QString ExtractErrorFieldName(const QString &message);
