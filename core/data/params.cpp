/*
 * Looks parameters up by a linear, case-blind walk, and lets their values be saved by name and
 * given back after the list has been rebuilt.
 */
#include "params.h"

#include "dataseterror.h"

#include <QCoreApplication>

QStringList TParams::Names() const
{
    QStringList names;
    for (const TParam &param : m_items)
        names.append(param.Name());
    return names;
}

TParam *TParams::FindParam(const QString &name)
{
    // The pointer goes into the vector, so it is good only until the next Reset.
    for (TParam &param : m_items)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *param = FindParam(name))
        return *param;
    throw DataSetError(QCoreApplication::translate("TDataSet", "Parameter '%1' not found").arg(name));
}

void TParams::Reset(const QStringList &names)
{
    m_items.clear();
    // A repeated name is added once, in its first spelling: "Code", "CODE" gives one parameter,
    // "Code".
    for (const QString &name : names)
        if (!FindParam(name))
            m_items.emplace_back(name);
}

QList<QPair<QString, QVariant>> TParams::Save() const
{
    QList<QPair<QString, QVariant>> saved;
    for (const TParam &param : m_items)
        saved.append({param.Name(), param.Value()});
    return saved;
}

void TParams::Restore(const QList<QPair<QString, QVariant>> &saved)
{
    for (const auto &[name, value] : saved)
        if (TParam *param = FindParam(name))
            param->SetValue(value);
}
