#include "ImpRec.h"

#include "DataDef.h"
#include "ImpData.h"
#include "TransferValues.h"

#include <QDate>

#include <limits>

// The store price match of a run towards a store: which of the target's price
// rows of the barcode a source price row updates, or whether it is inserted.
void TImpRec::MatchPriceRow(bool &forceUpdate, bool &forceInsert)
{
    PriceMode = 0;
    forceUpdate = true;
    forceInsert = false;
    const QString dateValid2 = MakeParamName(Alias, QStringLiteral("IP_DATEVALID2"));
    const QString priceList = MakeParamName(Alias, QStringLiteral("ACC_PRICEID"));
    const QString dateValid1 = MakeParamName(Alias, QStringLiteral("IP_DATEVALID1"));
    const QString barcode = MakeParamName(Alias, QStringLiteral("IT_BARCODE"));
    const QString active = MakeParamName(Alias, QStringLiteral("IP_ACTIVE"));
    if (HasSourceColumn(dateValid2) && !SourceValue(dateValid2).isNull())
        PriceMode = 2;
    if (HasSourceColumn(priceList) && SourceValue(priceList).toLongLong() > 0)
        PriceMode = 1;

    const auto sameAsSource = [&](int row, const QString &column) {
        return SameTransferValue(Lookup->value(row, column), SourceValue(column));
    };
    const int rows = Lookup->rowCount();
    if (PriceMode == 1 || PriceMode == 2) {
        forceUpdate = false;
        forceInsert = true;
        for (int row = 0; row < rows; ++row) {
            const bool match = PriceMode == 1
                ? sameAsSource(row, priceList) && sameAsSource(row, barcode)
                : sameAsSource(row, dateValid1) && sameAsSource(row, dateValid2) && sameAsSource(row, barcode);
            if (match) {
                Lookup->moveTo(row);
                forceUpdate = true;
                forceInsert = false;
                return;
            }
        }
        Lookup->moveTo(rows);
        return;
    }

    // A base price goes into the active base row in force that started closest
    // before today; with none, a new base row is inserted.
    forceUpdate = false;
    const QDate today = QDate::currentDate();
    int chosen = -1;
    qint64 chosenDistance = 0;
    for (int row = 0; row < rows; ++row) {
        if (!Lookup->value(row, dateValid2).isNull() || Lookup->value(row, priceList).toLongLong() != 0
            || Lookup->value(row, active).toString() != QLatin1String("A") || !sameAsSource(row, barcode))
            continue;
        const QVariant start = Lookup->value(row, dateValid1);
        const qint64 distance = start.isNull() ? std::numeric_limits<qint64>::max()
                                               : start.toDate().daysTo(today);
        if (distance < 0)
            continue;
        if (chosen < 0 || distance < chosenDistance) {
            chosen = row;
            chosenDistance = distance;
        }
    }
    if (chosen >= 0) {
        Lookup->moveTo(chosen);
        forceUpdate = true;
    } else {
        Lookup->moveTo(rows);
        forceInsert = true;
    }
}
