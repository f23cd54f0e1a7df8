// Building a new database from the base template (1.218) to the last checkpoint of the
// upgrade script: through the upgrade runner against the same statements, checkpoint
// updates and commits sent by isql in one session. Target: the runner costs at most
// 1.5x isql. The base holds no items, or as many as HESTOVA_BENCH_ITEMS says (each
// with one price row), so that the upgrade of a chain's database can be measured.
#include "benchdatabase.h"
#include "benchsize.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/schema/ConvScript.h>
#include <core/schema/TConvForm.h>
#include <core/ui/MessageAnswerer.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "core_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

const int kBaseItems = BenchSize(BenchItems, 0);

// The base the upgrades start from, made once per run: the template, with its items.
const QString &baseDatabase()
{
    static BenchDatabase base(QStringLiteral("BASE.FDB"));
    static const QString path = [] {
        if (kBaseItems > 0) {
            fb::Query fill(&base.transaction);
            fill.setParamCheck(false);
            fill.setSql(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (:I, 'I' || :I, "
                "'Είδος ' || :I, 'Είδος ' || :I, 1); "
                "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES (:I, :I, "
                "'B' || :I, 10, CURRENT_DATE - 1); I = I + 1; END END")
                            .arg(kBaseItems));
            fill.execute();
            base.transaction.commit();
        }
        base.connection.close();
        return base.dir.filePath(QStringLiteral("BASE.FDB"));
    }();
    return path;
}

QString freshDatabase(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("UPGRADE.FDB"));
    QFile::remove(path);
    QFile::copy(baseDatabase(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The script as isql takes it: every section's statement, then the checkpoint's update
// and a commit; "^" ends a statement so PSQL bodies pass as they stand.
QString isqlScript()
{
    QString out = QStringLiteral("SET AUTODDL OFF;\nSET TERM ^ ;\n");
    QString pending;
    bool started = false;
    for (const QString &raw : LoadConvData()) {
        const QString line = TrimScriptLine(raw);
        if (line.startsWith(QLatin1Char(';')))
            continue;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            if (!pending.trimmed().isEmpty())
                out += pending + QStringLiteral("^\n");
            pending.clear();
            if (line.startsWith(QLatin1Char('#'))) {
                if (started)
                    out += QStringLiteral("UPDATE APPINFO SET PRM_VALUE = '") + line.mid(1) +
                           QStringLiteral("' WHERE PRM_NAME = 'DBVERSION'^\nCOMMIT^\n");
                started = true;
            }
            continue;
        }
        pending += line + QLatin1Char('\n');
    }
    return out + QStringLiteral("SET TERM ; ^\n");
}

void BM_UpgradeThroughRunner(benchmark::State &state)
{
    application();
    const MessageAnswerer answerer([](const MessageRequest &) { return mrOk; });
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase(dir);
        CreateDataMod();
        DataMod->SetDatabaseName(path);
        DataMod->SetConnected(true);
        state.ResumeTiming();
        TConvForm form;
        const bool upgraded = form.RunConversion();
        state.PauseTiming();
        DestroyDataMod();
        state.ResumeTiming();
        if (!upgraded) {
            state.SkipWithError("the upgrade failed");
            break;
        }
    }
    ShowSize(state, "items", kBaseItems);
}
BENCHMARK(BM_UpgradeThroughRunner)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_UpgradeThroughIsql(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("upgrade.sql"));
    {
        QFile script(scriptPath);
        script.open(QIODevice::WriteOnly);
        script.write(isqlScript().toUtf8());
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase(dir);
        state.ResumeTiming();
        const int result = QProcess::execute(QStringLiteral("isql-fb"),
                                             {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"),
                                              QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-bail"), QStringLiteral("-i"), scriptPath, path});
        if (result != 0) {
            state.SkipWithError("isql failed");
            break;
        }
    }
    ShowSize(state, "items", kBaseItems);
}
BENCHMARK(BM_UpgradeThroughIsql)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace
