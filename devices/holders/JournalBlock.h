#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

class T_FiscalDeviceDM;

// One electronic-journal block of a fiscal device holder, from the driver's
// begin to its end: the "a" and "b" file names made at the beginning, the
// block's text and the closing data. Every write stores a whole text (a
// temporary file renamed over the target, see JournalFiles.h); an end whose
// names changed during the block (a new Z number or device date) moves the
// pair to the names of that moment; a failed block leaves every file it wrote
// where it is.
//
// Names are made from the device's fiscal number, next Z number and clock at
// the moment. The holder gives the media the files go to and shows the
// failures its own way: a transient message per failed file, a modal one for
// the failed block.
class TJournalBlock
{
    Q_DECLARE_TR_FUNCTIONS(TJournalBlock)
public:
    // A storage medium (1 or 2, as for BuildJournalPath) with the messages of
    // a failed write and of a failed update, "%1" the error number. Medium 1 is
    // always written; another one only when its folder is set.
    struct TMedium
    {
        int Number = 1;
        QString WriteFailure;
        QString UpdateFailure;
    };
    using TShow = std::function<void(const QString &message)>;

    TJournalBlock(
        const T_FiscalDeviceDM &device, QList<TMedium> media, TShow showFileFailure, TShow showBlockFailure);

    // Opens a block under the device's names: empty text, "-" as closing
    // data, the empty "a" file and, only once it is stored, the "b" file
    // holding "-" (an open block on the medium). False after the block message.
    bool Begin();
    // Opens a block in a file the driver names: empty text, the empty file
    // written. False after the block message.
    bool BeginInFile(const QString &fileName);
    // Appends a piece to the text; false, the text as it was, when it cannot grow.
    bool Append(const QString &piece);
    // Appends a line and CR LF; false when the text cannot grow.
    bool AppendLine(const QString &line);
    // Stores the text gathered so far whole under newName, moved from
    // JournalNameA, and takes newName as JournalNameA; false, the name kept,
    // when that fails (no block message).
    bool StoreGathered(const QString &newName);
    // Ends the block under the device's names of this moment: the "b" file gets
    // the closing data, then the "a" file the text, each moved from its name of
    // the beginning. Both are tried; false after the block message when either
    // failed.
    bool End(const QString &closingData);
    // Ends a block in a file the driver names: the file gets the text. False
    // after the block message.
    bool EndInFile(const QString &fileName);

    // Ends the block without storing it (a transfer given up): the text and
    // the names are dropped, the files written so far stay as they are.
    void Abort();

    // The "a" name of the device's values at the moment.
    QString CurrentNameA() const;

    // Writes a file whole on every medium; false when a write failed (each
    // failure shown with its medium's message).
    bool WriteFile(const QString &name, const QString &content);
    // Brings the file of newName to the content on every medium, moving it
    // from oldName (UpdateStoredJournalFile); false when a medium failed.
    bool UpdateFile(const QString &newName, const QString &oldName, const QString &content);

    QString JournalNameA;
    QString JournalNameB;
    QString JournalTextA; // the block's lines, each followed by CR LF
    QString JournalTextB; // "-" while a block is open

private:
    bool stored(int error, const QString &message);
    bool blockFailed();

    const T_FiscalDeviceDM &m_device;
    QList<TMedium> m_media;
    TShow m_showFileFailure;
    TShow m_showBlockFailure;
    int m_lastFileError = 0;
};
