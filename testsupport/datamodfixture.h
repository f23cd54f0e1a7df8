#pragma once

#include "testdatabase.h"

#include <QString>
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

    // The first value of a statement, read through a connection of its own: what is committed.
    QVariant committed(const QString &sql) const;

private:
    std::unique_ptr<ScopedDataMod> m_dataMod;
};
