#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class TLookupDataSet;

// The database module as the program sees it: the database path, connecting, the
// server clock, the version checks, maintenance preparation and SQL execution with
// translated errors. The base does no database work; TIBData does it over Firebird.
class T_DataModule : public QObject
{
    Q_OBJECT
public:
    explicit T_DataModule(QObject *parent = nullptr);
    ~T_DataModule() override;

    virtual void SetDatabaseName(const QString &path);
    virtual bool GetConnected() const;
    virtual void SetConnected(bool value);
    virtual QDateTime ServerNow();
    virtual bool DatabaseFileOk();
    virtual bool ServerOk();
    virtual bool PrepareMaintenance();
    virtual void RestartTransaction();
    virtual void ExecSQL(const QString &sql, bool commit);

    QString GetLastError() const { return LastError; }

    // The display words of the one-letter booleans: "F=Όχι", "T=Ναι".
    TLookupDataSet *YesNoLDS = nullptr;

    // The last server error as translated by ExecSQL.
    QString LastError;
    // The database path as last set; SetConnected(true) rewrites it in normalised form.
    QString DatabasePath;
    // Set when a connection failed because the server rejected the file's on-disk
    // structure; never cleared.
    bool OdsRejected = false;
    // Set when the last connection failed because another program holds the
    // database file (the embedded engine opens a file for one program only);
    // cleared by the next attempt.
    bool HeldElsewhere = false;
};
