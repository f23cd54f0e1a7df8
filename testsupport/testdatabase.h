#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A private copy of the template database in a temporary folder, which is also
// made the program folder for the test's lifetime. Every test gets its own.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    // Path of the copied database file (a plain local path: opened embedded).
    QString path() const { return m_path; }
    // The temporary folder holding it.
    QString folder() const { return m_dir.path(); }

    // Path of the template every copy starts from: the base schema brought to the
    // last checkpoint of the upgrade script.
    static QString templatePath();
    // Path of the base template (schema version 1.218) the upgrade starts from.
    static QString baseTemplatePath();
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
    TestDatabase db;
};
