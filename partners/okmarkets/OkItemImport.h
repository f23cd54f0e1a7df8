#pragma once

#include "OkItemLine.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace fb {
class Query;
class Transaction;
}

// The import of the chain's item file into ITEM, ITEMPRICE and ITEMFEATURE, one
// decoded line at a time: barcode match, else supplier-code match, else a new
// item. New and changed barcodes go to TMP_OK_ITEMS for the label wizard. Every
// write is committed (retaining) at once, so a run that stops keeps what it wrote.
class TOkItemImport final
{
public:
    TOkItemImport(fb::Transaction &transaction, const TOkItemSettings &settings);
    ~TOkItemImport();
    TOkItemImport(const TOkItemImport &) = delete;
    TOkItemImport &operator=(const TOkItemImport &) = delete;

    // Empties TMP_OK_ITEMS and commits: the start of every run.
    void ClearStagingTable();
    // Runs over every line. A database error of a line's matching cascade is
    // reported through Error and the log and the run goes on; an error of the
    // VAT, unit or feature maps stops the run (it is thrown). A line that cannot
    // be decoded is refused, named by FileName, its number and the position, and
    // the run goes on.
    void ImportItemLines(const QStringList &lines);
    // One line (its number from 1 names it when refused); false when it has no
    // final barcode (skipped) or is refused.
    bool ImportItemLine(const QString &line, int lineNumber = 0);

    // The lines of an item file (CR LF or LF ends a line): UTF-8 when the file is
    // valid UTF-8, else the Windows Greek code page; false when it cannot be read.
    static bool ReadItemFile(const QString &fileName, QStringList &lines);

    // The file named in the messages of refused lines.
    QString FileName;

    std::function<void(const QString &)> Log;
    // (chain item code, comment)
    std::function<void(const QString &, const QString &)> Error;
    // (position, last position) after each line
    std::function<void(int, int)> Progress;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    int StagedRows() const { return m_staged; }

private:
    struct TStored;
    void resolveMaps(TOkItemLine &line);
    std::optional<int> resolveFeature(int level, const QString &code, const QString &desc);
    void updateBarcode(const TOkItemLine &line, const TStored &stored);
    void updateItem(const TOkItemLine &line, const TStored &stored);
    int insertItem(const TOkItemLine &line);
    void insertBarcode(const TOkItemLine &line, int itemId);
    void addStagingRow(const TOkItemLine &line, int itemId, int priceId, int type);
    int nextKey(const char *generator);
    fb::Query &statement(int index, const char *sql);
    void log(const QString &text);
    void commit();

    fb::Transaction &m_transaction;
    TOkItemSettings m_settings;
    bool m_mapsLoaded = false;
    QHash<QString, QPair<int, QString>> m_vats;
    QHash<QString, int> m_units;
    QHash<QString, QPair<int, QString>> m_features[3];
    bool m_featuresLoaded = false;
    std::vector<std::unique_ptr<fb::Query>> m_statements;
    int m_staged = 0;
};
