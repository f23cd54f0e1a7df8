#pragma once

#include <QString>

#include <functional>

namespace fb {
class Connection;
}

struct TTransferCopyResult
{
    int Sources = 0; // transfers found above the watermark
    int Copied = 0;  // temporary documents created
    int Skipped = 0; // sources this site already holds a copy of
    bool Failed = false;
    QString Error;   // the database's message of a failed run
};

// Copies the documents that move goods to a second warehouse (WH_ID2 set, not
// copies themselves) into temporary documents (state 4) of this site for the
// receiving side: the warehouses change places, the party is the account of the
// branch owning the source's warehouse and RC_REFDOC names the source by series
// code and number. Sources are those whose REC_VERSION is above the stored
// LAST_PENDINGDOCID; a source this site already holds a copy of (same reference,
// warehouses swapped) is skipped, so an edited source is never copied twice.
// One transaction of its own: any failure keeps nothing of the run and leaves the
// watermark as it was.
class TTransferCopy
{
public:
    TTransferCopy(fb::Connection &connection, int siteNumber);

    // Told after each copied document (done, total), to show progress.
    std::function<void(int done, int total)> Progress;

    TTransferCopyResult Run();

private:
    fb::Connection &m_connection;
    int m_site;
};
