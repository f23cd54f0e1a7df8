#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A private copy of the template database in a temporary folder, which is also
// made the program folder for the test's lifetime. Every test gets its own.
//
// The copies are made from a template with forced writes off and, where the
// machine has one, in a RAM-backed folder: a test's database lives as long as the
// test, so waiting for the disk buys nothing. A test that proves what survives a
// crash or a backup asks for Synchronous and gets the program's own setting.
class TestDatabase
{
public:
    enum Writes { Asynchronous, Synchronous };

    explicit TestDatabase(Writes writes = Asynchronous);
    ~TestDatabase();

    // Path of the copied database file (a plain local path: opened embedded).
    QString path() const { return m_path; }
    // The temporary folder holding it.
    QString folder() const { return m_dir.path(); }

    // Path of the template every copy starts from: the base schema brought to the
    // last checkpoint of the upgrade script (forced writes on, as a site's).
    static QString templatePath();
    // The same template with forced writes off, which the copies come from.
    static QString asyncTemplatePath();
    // Path of the base template (schema version 1.218) the upgrade starts from.
    static QString baseTemplatePath();
    // The folder the tests' temporary folders are made in: HESTOVA_TEST_TMPDIR,
    // else /dev/shm where it is writable, else the system's temporary folder.
    static QString temporaryRoot();
    // The server part for TCP tests ("localhost/3053"), empty when no server runs.
    static QString serverPrefix();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_previousFolder;
};

// Fixture base for tests that need a database of their own.
class DatabaseTest : public ::testing::Test
{
protected:
    explicit DatabaseTest(TestDatabase::Writes writes = TestDatabase::Asynchronous) : db(writes) {}

    TestDatabase db;
};
