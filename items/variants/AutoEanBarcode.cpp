/*
 * Builds EAN-13 codes from a stored prefix and a running number. NewAutoEanBarcode raises the
 * number until AutoEanCode yields a code that no price row holds, then stores that number.
 */
#include "AutoEanBarcode.h"

#include <core/data/dataseterror.h>
#include <core/data/AppInfo.h>
#include <core/ean/ean.h>

#include <QCoreApplication>

#include <limits>

namespace {

const QString PrefixKey = QStringLiteral("AUTOBARCODE_EANPRM_PREFIX");
const QString LastNumberKey = QStringLiteral("AUTOBARCODE_EANPRM_LASTNO");
constexpr int BodyLength = 12;

} // namespace

QString AutoEanCode(const QString &prefix, qint64 number)
{
    const QString digits = QString::number(number);
    if (prefix.size() > BodyLength || digits.size() > BodyLength || number < 0)
        return {};
    // Prefix 200010 and number 7 give the body 200010000007; its check digit 6 makes
    // 2000100000076.
    QString body(BodyLength, QLatin1Char('0'));
    body.replace(0, prefix.size(), prefix);
    body.replace(BodyLength - digits.size(), digits.size(), digits);
    return body + EanCheckDigit(body);
}

QString NewAutoEanBarcode()
{
    const QString prefix = GetAppInfoValue(PrefixKey, QStringLiteral("200010"));
    int number = GetAppInfoInt(LastNumberKey, 0);
    QString code;
    for (;;) {
        // Tested before the increment, because going past the largest int is undefined. The empty
        // code then leads to the same error as one that does not fit.
        if (number == std::numeric_limits<int>::max())
            code.clear();
        else
            code = AutoEanCode(prefix, ++number);
        if (code.isEmpty())
            throw DataSetError(QCoreApplication::translate("AutoEanBarcode",
                "Το πρόθεμα και ο αύξων αριθμός του αυτόματου barcode δεν χωρούν σε 12 ψηφία"));
        QVariant found;
        if (!LookupValue(QStringLiteral("IT_BARCODE"), QStringLiteral("ITEMPRICE"),
                QStringLiteral("IT_BARCODE"), code, found))
            break;
    }
    // Stored once a free code is found: with 41 stored and 42 taken, 43 is saved and 42 is not
    // tried again.
    SetAppInfoInt(LastNumberKey, number);
    return code;
}
