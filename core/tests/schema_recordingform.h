#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/schema/ConvScript.h>
#include <core/schema/TConvForm.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>

#include <QStringList>

#include <optional>

// The upgrade runner with its script replaceable and its hooks recorded.
class RecordingConvForm final : public TConvForm
{
public:
    void VersionReached(const QString &version) override
    {
        Reached.append(version);
        TConvForm::VersionReached(version);
    }
    void AfterConversion() override { ++AfterConversionCalls; }

    std::optional<QStringList> Script;
    QStringList Reached;
    int AfterConversionCalls = 0;

protected:
    QStringList LoadScript() override { return Script ? *Script : TConvForm::LoadScript(); }
};

// The embedded script cut after the marker of version: running it leaves a database at it.
inline QStringList ScriptUpTo(const QString &version)
{
    QStringList lines = LoadConvData();
    const qsizetype marker = lines.indexOf(QLatin1Char('#') + version);
    return marker < 0 ? QStringList() : lines.mid(0, marker + 1);
}

inline QVariant SelectOne(const QString &sql, const QVariantMap &params = {})
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

inline QString StoredDbVersion()
{
    return SelectOne(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'DBVERSION'")).toString();
}

inline void SetStoredDbVersion(const QString &version)
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    fb::Query update(&DataMod->IBTransaction,
                     QStringLiteral("UPDATE APPINFO SET PRM_VALUE = :V WHERE PRM_NAME = 'DBVERSION'"));
    update.setParam(QStringLiteral("V"), version);
    update.execute();
    DataMod->IBTransaction.commit();
}
