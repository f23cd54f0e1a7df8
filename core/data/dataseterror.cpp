#include "dataseterror.h"

#include "dataset.h"
#include "field.h"

#include <core/db/IBError.h>
#include <core/db/fberror.h>

#include <QCoreApplication>

DataSetError::DataSetError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TRowChangedError::TRowChangedError(const QString &message, std::vector<std::pair<int, QVariant>> current)
    : DataSetError(message), m_current(std::move(current))
{
}

void Abort()
{
    throw EAbort();
}

bool IsLockConflict(const fb::DatabaseError &error)
{
    constexpr long lockConflict = 335544345;  // isc_lock_conflict
    constexpr long deadlock = 335544336;      // isc_deadlock
    constexpr long updateConflict = 335544451; // isc_update_conflict
    constexpr long lockTimeout = 335544510;   // isc_lock_timeout
    const long gds = error.gdsCode();
    return error.sqlCode() == -913 || gds == lockConflict || gds == deadlock || gds == updateConflict
        || gds == lockTimeout;
}

QString RefusalInWords(const fb::DatabaseError &error, const QList<TDataSet *> &dataSets)
{
    constexpr int missingValue = -625; // a NOT NULL column left empty
    if (error.sqlCode() == missingValue) {
        const QString column = ExtractErrorFieldName(error.message());
        for (const TDataSet *dataSet : dataSets) {
            const TField *field = dataSet && !column.isEmpty() ? dataSet->FindField(column) : nullptr;
            if (field && field->FieldKind() == fkData && field->DisplayName() != field->FieldName())
                return QCoreApplication::translate("TDataSet", "Ανεπαρκή στοιχεία: %1").arg(field->DisplayName());
        }
    }
    return TranslateIBError(error.message(), error.sqlCode());
}
