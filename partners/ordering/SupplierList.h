#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace fb {
class Query;
class Transaction;
}

// The supplier's item list of the order being edited: read from the supplier's
// text or Excel file and kept in the work table ORDERLINETMP, a global temporary
// table (each connection sees only its own list).

// The field separator of the Excel rows handed to the parser (#30).
inline constexpr char16_t SupplierExcelSeparator = 30;

// How a profile's list is read (ORDERPARAM import columns) and the OK Markets filters.
struct TSupplierListOptions
{
    // ORP_IMPSEPINDEX: 0 space, 1 tab, 2 ";", 3 ",", 4 SeparatorChar; other values space.
    int SeparatorIndex = 0;
    QString SeparatorChar;
    // ORP_IMPCODEPAGE: 0 "928" (as it stands), 1 "437", 2 "869", 3 "851".
    int CodePage = 0;
    // The site is an OK Markets store.
    bool OkMarkets = false;
    // The order's profile is the OK order profile (OK_ORDER_PID).
    bool OkProfile = false;
};

// One row of the list.
struct TSupplierItem
{
    QString Barcode;
    QString Description;
    double Price = 0;
    QString Unit1;
    QString Unit2;
    double UnitRatio = 0;
    QString Code;
    int Type = 0;
};

// The separator of a text list by the profile (ORP_IMPSEPINDEX and ORP_IMPSEPCHAR).
QChar SupplierListSeparator(const TSupplierListOptions &options);

// One line of the list (barcode, description, price, unit 1, unit 2, unit ratio,
// code, type, status): nothing for a line without barcode or description and for
// the lines the OK Markets filters drop. The price reads "," and "." as decimal
// mark, the ratio only the program's decimal separator, the type only digits;
// anything else gives 0.
std::optional<TSupplierItem> ParseSupplierLine(const QString &line, QChar separator,
                                               const TSupplierListOptions &options);

// The lines of a text list, its bytes read in the profile's code page
// (TSupplierListOptions::CodePage); failed when the file cannot be read.
QStringList ReadSupplierTextFile(const QString &fileName, int codePage, bool &failed);

// The rows of worksheet 1 of an Excel list from row 1 to its used row count,
// each as six fields joined by #30: columns 1, 2, 4, 5 as text; column 3 as a
// number ("0" when empty or not a number); column 6 as a number (empty when
// empty, "0" when not a number). Throws EWorkbookError.
QStringList ReadSupplierExcelFile(const QString &fileName);

// True for a list that is an Excel workbook (".xls" or ".xlsx").
bool IsSupplierExcelFile(const QString &fileName);

// The local copy of a list fetched by FTP: the program folder + "$$$" + the
// remote name without any folder part, so that it always stays in the program folder.
QString SupplierDownloadPath(const QString &remoteFile);

// Writes rows into ORDERLINETMP through one prepared statement.
class TSupplierListWriter final
{
public:
    explicit TSupplierListWriter(fb::Transaction &transaction);
    ~TSupplierListWriter();

    // Empties the work table.
    void Clear();
    void Add(const TSupplierItem &item);

private:
    fb::Transaction &m_transaction;
    std::unique_ptr<fb::Query> m_insert;
};

// Parses every line and stores the rows that enter the list; the number stored.
// The caller commits.
int StoreSupplierLines(fb::Transaction &transaction, const QStringList &lines, QChar separator,
                       const TSupplierListOptions &options);
