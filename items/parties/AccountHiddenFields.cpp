/*
 * Holds the set of column names hidden from an operator group and writes that choice into SQL
 * fragments. Load or SetHidden fills the set first; SelectItem and UpdateItem then consult it
 * through IsHidden for each column. For a hidden column the database itself decides row by row,
 * from ACC_HIDEFIELDS, whether the mask or the stored value applies.
 */
#include "AccountHiddenFields.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

QString TAccountHiddenFields::Mask()
{
    return QStringLiteral("********");
}

const QStringList &TAccountHiddenFields::FigureNames()
{
    static const QStringList names = {
        QStringLiteral("ACC_DEBIT0"),  QStringLiteral("ACC_CREDIT0"),    QStringLiteral("ACC_DEBIT"),
        QStringLiteral("ACC_CREDIT"),  QStringLiteral("ACC_DEBREMAIN"),  QStringLiteral("ACC_CREDREMAIN"),
        QStringLiteral("ACC_TZIROS"),  QStringLiteral("ACC_DEBITP"),     QStringLiteral("ACC_CREDITP"),
    };
    return names;
}

void TAccountHiddenFields::Load(fb::Transaction &transaction, int jobId, int groupId)
{
    // Cleared before the group check, so a reload for a group outside 1 to 3 drops the earlier
    // names.
    m_hidden.clear();
    if (groupId < 1 || groupId > 3)
        return;
    // The group number becomes part of a column name, which cannot be a bound parameter; group 2
    // reads URF_ENABLED2. The range check above limits which names can arise.
    const QString flag = QStringLiteral("URF_ENABLED") + QString::number(groupId);
    fb::Query query(&transaction, QStringLiteral("SELECT URF_FIELDNAME, ") + flag +
                                      QStringLiteral(" FROM USERRIGHTFIELDS WHERE JOB_ID = :JOB_ID"));
    query.setParam(QStringLiteral("JOB_ID"), jobId);
    query.execute();
    // A flag of "T" hides the field. Names are trimmed and upper-cased because IsHidden looks them
    // up by exact match.
    while (query.next())
        if (query.asString(1).trimmed() == u"T")
            m_hidden.insert(query.asString(0).trimmed().toUpper());
}

bool TAccountHiddenFields::IsHidden(const QString &fieldName) const
{
    if (m_hidden.contains(fieldName))
        return true;
    // For AF3_ID the first three characters give AF3, so hiding AF3_CODE or AF3_DESC hides the key
    // too.
    if (fieldName.size() == 6 && fieldName.startsWith(u"AF") && fieldName.endsWith(u"_ID")) {
        const QString feature = fieldName.left(3);
        return m_hidden.contains(feature + QStringLiteral("_CODE")) || m_hidden.contains(feature + QStringLiteral("_DESC"));
    }
    return false;
}

bool TAccountHiddenFields::AnyFigureHidden() const
{
    for (const QString &name : FigureNames())
        if (IsHidden(name))
            return true;
    return false;
}

QString TAccountHiddenFields::SelectItem(const QString &source, const QString &name, const QString &accountAlias) const
{
    if (!IsHidden(name))
        return source + QStringLiteral(" AS ") + name;
    // Keys ending in _ID get NULL, since the mask is text; other columns get it as a quoted
    // literal.
    const QString mask = name.endsWith(u"_ID") ? QStringLiteral("NULL") : QString(u'\'' + Mask() + u'\'');
    return QStringLiteral("IIF(") + accountAlias + QStringLiteral(".ACC_HIDEFIELDS = 'T', ") + mask + QStringLiteral(", ") +
           source + QStringLiteral(") AS ") + name;
}

QString TAccountHiddenFields::UpdateItem(const QString &name) const
{
    if (!IsHidden(name))
        return name + QStringLiteral(" = :") + name;
    // On the right side the bare column name is the value already stored, so a protected row keeps
    // it. The parameter appears in both forms, so callers bind the same names whether or not a
    // field is hidden.
    return name + QStringLiteral(" = IIF(ACC_HIDEFIELDS = 'T', ") + name + QStringLiteral(", :") + name + u')';
}
