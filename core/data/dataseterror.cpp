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

namespace {

QString RowChangedWords(TRowChangedError::TRefusal refusal, const QStringList &changes)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("TDataSet", text); };
    QStringList lines;
    lines << (refusal == TRowChangedError::RowGone ? tr("Η εγγραφή διαγράφηκε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε.")
                                                : tr("Η εγγραφή άλλαξε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε:"));
    lines << changes;
    if (refusal == TRowChangedError::DeleteRefused)
        lines << tr("Η εγγραφή δεν διαγράφηκε· δείχνει τώρα τα στοιχεία που έχει στη βάση.");
    else if (refusal == TRowChangedError::RowGone)
        lines << tr("Οι μεταβολές σας δεν καταχωρήθηκαν.");
    else
        lines << tr("Οι μεταβολές σας δεν καταχωρήθηκαν. Η εγγραφή δείχνει τώρα τα στοιχεία που έχει στη βάση "
                    "μαζί με όσα αλλάξατε: ελέγξτε τη και καταχωρήστε τη ξανά.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TRowChangedError::TRowChangedError(TRefusal refusal, QStringList changes, std::vector<std::pair<int, QVariant>> current)
    : DataSetError(RowChangedWords(refusal, changes))
    , m_refusal(refusal)
    , m_changes(std::move(changes))
    , m_current(std::move(current))
{
}

TRowChangedError TRowChangedError::Joined(const std::vector<TRowChangedError> &refusals)
{
    if (refusals.size() == 1)
        return refusals.front();
    // A row gone says the most; a delete refused only when every refusal is one.
    TRefusal refusal = DeleteRefused;
    QStringList changes;
    for (const TRowChangedError &each : refusals) {
        if (each.m_refusal == RowGone)
            refusal = RowGone;
        else if (each.m_refusal == RowChanged && refusal == DeleteRefused)
            refusal = RowChanged;
        for (const QString &change : each.m_changes)
            if (!changes.contains(change))
                changes << change;
    }
    return TRowChangedError(refusal, changes, {});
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

namespace {

// The caption of the field that shows column in one of dataSets; empty when none shows it under a
// caption of its own. A statement's "NEW_" or "OLD_" parameter names the same field.
QString FieldCaption(QString column, const QList<TDataSet *> &dataSets)
{
    for (const char *prefix : { "NEW_", "OLD_" }) {
        if (column.startsWith(QLatin1String(prefix)))
            column.remove(0, 4);
    }
    for (const TDataSet *dataSet : dataSets) {
        const TField *field = dataSet && !column.isEmpty() ? dataSet->FindField(column) : nullptr;
        if (field && field->FieldKind() == fkData && field->DisplayName() != field->FieldName())
            return field->DisplayName();
    }
    return {};
}

} // namespace

QString RefusalInWords(const fb::DatabaseError &error, const QList<TDataSet *> &dataSets)
{
    constexpr int missingValue = -625; // a NOT NULL column left empty
    if (error.sqlCode() == missingValue) {
        if (const QString caption = FieldCaption(ExtractErrorFieldName(error.message()), dataSets); !caption.isEmpty())
            return QCoreApplication::translate("TDataSet", "Ανεπαρκή στοιχεία: %1").arg(caption);
    }
    // A number beyond what its column holds, which the server does not name: the client layer
    // names the parameter that carried it.
    if (!error.parameter().isEmpty()) {
        if (const QString caption = FieldCaption(error.parameter(), dataSets); !caption.isEmpty())
            return QCoreApplication::translate("TDataSet", "Αριθμός εκτός ορίων: %1").arg(caption);
    }
    return TranslateIBError(error.message(), error.sqlCode());
}
