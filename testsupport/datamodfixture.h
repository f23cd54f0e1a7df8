#pragma once

#include "testdatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The global DataMod for the lifetime of the object, connected to the database at
// path; it is freed again at the end.
class ScopedDataMod
{
public:
    explicit ScopedDataMod(const QString &path);
    ~ScopedDataMod();
    ScopedDataMod(const ScopedDataMod &) = delete;
    ScopedDataMod &operator=(const ScopedDataMod &) = delete;
};

// Fixture base for tests that work through DataMod: each test gets its own copy of
// the template database with DataMod connected to it (embedded) and its main
// transaction started.
class DataModTest : public DatabaseTest
{
protected:
    explicit DataModTest(TestDatabase::Writes writes = TestDatabase::Asynchronous) : DatabaseTest(writes) {}

    void SetUp() override;
    void TearDown() override;

    // The database DataMod connects to: the copy's path, opened embedded; a test over
    // a server gives the copy's path behind the server's.
    virtual QString databasePath() const { return db.path(); }

    // The first value of a statement, read through a connection of its own (over the
    // server when the test's database is reached through one): what is committed.
    QVariant committed(const QString &sql) const;

private:
    std::unique_ptr<ScopedDataMod> m_dataMod;
};

// Drops the server's users through DataMod's connection (as its administrator);
// one never made is passed over.
void DropServerUsers(const QStringList &users);

// A DataMod fixture Base over the test server when overServer() says so (skipped
// when no server runs), else embedded. The server's users the test made
// (madeUsers(), asked while DataMod lives) are dropped at its end: every test
// that runs against the server shares them.
template <class Base>
class ServerOrEmbeddedTest : public Base
{
protected:
    virtual bool overServer() const = 0;
    virtual QStringList madeUsers() const { return {}; }

    void SetUp() override
    {
        if (overServer() && TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        Base::SetUp();
    }

    void TearDown() override
    {
        if (overServer() && !this->IsSkipped()) {
            try {
                DropServerUsers(madeUsers());
            } catch (const std::exception &) {
                // It made none.
            }
        }
        Base::TearDown();
    }

    QString databasePath() const override
    {
        return overServer() ? TestDatabase::serverPrefix() + u':' + this->db.path() : this->db.path();
    }
};
