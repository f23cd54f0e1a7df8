#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The order in which the program looks for its database: the "/DBASE:" path
// (whose failure goes straight to the dialog), the default file in the program
// folder, the same through "LocalHost:", the path of the user's settings, then
// a warning and the location dialog until a path opens or the user cancels. A
// file the server refuses for its on-disk structure stops the search at once.
// A file found held by another program is no missing file: where the search
// would ask for another path it says so instead and ends, offering nothing that
// would change the station's database.
class TDatabaseSearch
{
public:
    virtual ~TDatabaseSearch() = default;

    // Runs the search; true when a database is connected.
    bool Run(const QString &dbaseArgument, const QString &programFolderFile, const QString &settingsPath);
    // The paths tried, in order (for the trace and the tests).
    const QStringList &Attempts() const { return m_attempts; }

protected:
    // Sets the trimmed path and, when it is not empty, connects; true when connected.
    virtual bool Connect(const QString &path) = 0;
    // The last attempt failed because the file's on-disk structure is refused.
    virtual bool OdsRejected() const = 0;
    // The last attempt failed because another program holds the file.
    virtual bool HeldElsewhere() const = 0;
    // Tells that another program holds the database at path, and what several
    // stations on one database need; the program ends after it.
    virtual void TellHeld(const QString &path) = 0;
    // Warning "Δεν βρέθηκε το αρχείο: " with the last path, then the location
    // dialog pre-filled with it: true with the path chosen, false on cancel.
    virtual bool AskPath(QString &path) = 0;
    // An error box that ends the program.
    virtual void ShowError(const QString &text) = 0;
    virtual void ShowStatusText(const QString &) {}

private:
    QStringList m_attempts;
};

// The search over the main database module, with the program's message boxes
// and the database location dialog.
class TDataModSearch : public TDatabaseSearch
{
protected:
    bool Connect(const QString &path) override;
    bool OdsRejected() const override;
    bool HeldElsewhere() const override;
    void TellHeld(const QString &path) override;
    bool AskPath(QString &path) override;
    void ShowError(const QString &text) override;
};
