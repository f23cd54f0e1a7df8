#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/schema/ConvScript.h>
#include <core/schema/TConvForm.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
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

// The version markers of the embedded script, in their order.
inline QStringList ScriptVersions()
{
    QStringList versions;
    for (const QString &line : LoadConvData()) {
        if (line.startsWith(QLatin1Char('#')))
            versions.append(line.mid(1));
    }
    return versions;
}

// The script's versions after the given one: the steps an upgrade from it runs.
inline QStringList ScriptVersionsAfter(const QString &version)
{
    const QStringList versions = ScriptVersions();
    const qsizetype at = versions.indexOf(version);
    return at < 0 ? QStringList() : versions.mid(at + 1);
}

// The version a database made or upgraded today stands at.
inline QString LastScriptVersion()
{
    const QStringList versions = ScriptVersions();
    return versions.isEmpty() ? QString() : versions.last();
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

// Starts this test program running only its disabled test Suite.DISABLED_test, with
// the variables added to its environment: a process of its own that a test may kill.
inline std::unique_ptr<QProcess> StartChildTest(const QString &suite, const QString &test,
                                                const QMap<QString, QString> &variables)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    // The child runs its one test whatever shard of the suite the parent runs in.
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"})
        environment.remove(QString::fromLatin1(name));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + suite + QStringLiteral(".DISABLED_") + test,
                    QStringLiteral("--gtest_also_run_disabled_tests")});
    return process;
}
