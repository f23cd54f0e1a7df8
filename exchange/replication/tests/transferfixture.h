#pragma once

#include <exchange/replication/ImpData.h>
#include <exchange/replication/ReplicationDataDef.h>
#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/testdatabase.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Two site databases, each a copy of the template, with a module connected to
// each and an engine between them: slot 1 the source, slot 2 the target. The
// dictionary is the replication dictionary with the full item field sets.
class TransferTest : public ::testing::Test
{
public:
    // Runs statements as they stand and commits.
    static void Exec(TIBData &db, const QString &sql)
    {
        Write(db, sql);
        db.IBTransaction.commitRetaining();
    }

    // Runs statements as they stand in the module's transaction, without committing.
    static void Write(TIBData &db, const QString &sql)
    {
        fb::Transaction &transaction = db.IBTransaction;
        if (!transaction.isActive())
            transaction.start();
        fb::Query query(&transaction);
        query.setParamCheck(false);
        query.setSql(sql);
        query.execute();
        query.close();
    }

protected:
    void SetUp() override
    {
        Connect(source, sourceDb);
        Connect(target, targetDb);
        engine = NewEngine();
    }

    std::unique_ptr<TImpData> NewEngine()
    {
        auto result = std::make_unique<TImpData>();
        result->Dictionary = std::make_unique<TDataDef>(TDParams{}, TItemFieldSelection(QList<TFieldRec>{}));
        result->SetDatabase(1, &source);
        result->SetDatabase(2, &target);
        result->SynchroLocalItems = false;
        result->OnMessage = [this](const QString &text, int level, int kind) {
            messages.append(text);
            levels.append(QStringLiteral("%1/%2").arg(level).arg(kind));
        };
        result->OnCommit = [this](TImpData &e) { commits.append(e.LastVersion); };
        return result;
    }

    // Selects the table and the rows past the version, as the branch update does.
    void Select(const QString &key, int version = 0)
    {
        engine->SelectTable(key);
        engine->VersionField = engine->GetTableName() == QLatin1String("ITEMPRICE") ? QStringLiteral("IP_VERSION")
                                                                                      : QStringLiteral("REC_VERSION");
        engine->LastVersion = version;
        engine->Condition = QStringLiteral("%1>%2").arg(engine->VersionField).arg(version);
    }

    static QVariant Value(TIBData &db, const QString &sql) { return fb::SelectValue(db.IBTransaction, sql); }
    static int Count(TIBData &db, const QString &sql) { return Value(db, sql).toInt(); }

    // Runs the engine; a failure fails the test with the messages sent.
    bool RunOk()
    {
        try {
            return engine->Run();
        } catch (const std::exception &) {
            ADD_FAILURE() << Messages();
            return false;
        }
    }

    // Every message sent so far, one a line.
    std::string Messages() const { return messages.join(u'\n').toStdString(); }
    bool HasMessage(const QString &text) const { return messages.contains(text); }
    bool HasMessageStarting(const QString &text) const
    {
        for (const QString &m : messages)
            if (m.startsWith(text))
                return true;
        return false;
    }

    TestDatabase sourceDb;
    TestDatabase targetDb;
    TIBData source;
    TIBData target;
    std::unique_ptr<TImpData> engine;
    QStringList messages;
    QStringList levels;
    QList<int> commits;

private:
    static void Connect(TIBData &module, const TestDatabase &db)
    {
        module.SetDatabaseName(db.path());
        module.SetConnected(true);
        ASSERT_TRUE(module.GetConnected()) << db.path().toStdString();
    }
};
