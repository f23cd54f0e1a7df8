#include "PrintLists.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

namespace {

// Fills list with one entry per row of sql, read by readRow; entries of rows that
// could not be read stay empty at the end.
template<typename Rec, typename Read>
void loadList(QList<Rec> &list, const QString &sql, Read readRow)
{
    list.clear();
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    int unread = 0;
    while (query.next()) {
        try {
            list.append(readRow(query));
        } catch (const std::exception &) {
            ++unread;
        }
    }
    for (int i = 0; i < unread; ++i)
        list.append(Rec());
}

} // namespace

QList<TPrintersRec> &PrintersList()
{
    static QList<TPrintersRec> list;
    return list;
}

QList<TVFormRec> &VFormList()
{
    static QList<TVFormRec> list;
    return list;
}

void LoadPrintersList()
{
    loadList(PrintersList(), QStringLiteral("SELECT * FROM PRINTER"), [](const fb::Query &query) {
        return TPrintersRec{query.value(QStringLiteral("PR_ID")).toInt(), query.value(QStringLiteral("PR_DESC")).toString()};
    });
}

void LoadVFormList()
{
    loadList(VFormList(), QStringLiteral("SELECT * FROM VFORM WHERE DK_ID = 7"), [](const fb::Query &query) {
        return TVFormRec{query.value(QStringLiteral("VF_ID")).toInt(), query.value(QStringLiteral("VF_DESC")).toString()};
    });
}
