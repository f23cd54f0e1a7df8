/*
 * Reads and writes report layouts as rows of REPORTPROPERTIES, on a transaction that the caller
 * owns and ends. The readers share one column list and one row converter, and differ only in their
 * WHERE and ORDER BY parts. StoreLayout looks a row up by type and code, then updates it or
 * inserts a new one, splitting the text over two columns that ReadRow joins again.
 */
#include "LayoutStore.h"

#include "ReportLayout.h"

#include <core/db/fbquery.h>

#include <QCoreApplication>

namespace {

// ReadRow takes the columns by position, so a change of order here must be made there too. The
// trailing blank lets a WHERE follow directly.
const QString SelectAll = QStringLiteral(
    "SELECT RP_ID, RP_TYPE, RP_CODE, RP_DESC, RP_DATA, RP_DATA2, RP_DEFAULT FROM REPORTPROPERTIES ");

// A null description or text part reads as empty, and a null default mark as false. Blanks around
// the code and the mark are dropped before use.
TStoredLayout ReadRow(const fb::Query &query)
{
    TStoredLayout layout;
    layout.Id = int(query.asInt64(0));
    layout.Type = int(query.asInt64(1));
    layout.Code = query.asString(2).trimmed();
    layout.Desc = query.isNull(3) ? QString() : query.asString(3);
    layout.Text = (query.isNull(4) ? QString() : query.asString(4)) + (query.isNull(5) ? QString() : query.asString(5));
    layout.Default = !query.isNull(6) && query.asString(6).trimmed() == u"T";
    return layout;
}

std::optional<TStoredLayout> First(fb::Query &query)
{
    query.execute();
    if (!query.next())
        return std::nullopt;
    return ReadRow(query);
}

} // namespace

// Several rows of a type may carry the mark, since StoreLayout does not clear it on the others;
// the order by code then decides which one is proposed.
std::optional<TStoredLayout> ProposedLayout(fb::Transaction &transaction, int reportType)
{
    fb::Query query(&transaction, SelectAll + u"WHERE RP_TYPE = :RPTYPE AND RP_DEFAULT = 'T' ORDER BY RP_CODE");
    query.setParam(QStringLiteral("RPTYPE"), reportType);
    return First(query);
}

std::optional<TStoredLayout> LayoutById(fb::Transaction &transaction, int layoutId)
{
    fb::Query query(&transaction, SelectAll + u"WHERE RP_ID = :RPID");
    query.setParam(QStringLiteral("RPID"), layoutId);
    return First(query);
}

QList<TStoredLayout> LayoutsOfType(fb::Transaction &transaction, int reportType)
{
    fb::Query query(&transaction, SelectAll + u"WHERE RP_TYPE = :RPTYPE ORDER BY RP_CODE");
    query.setParam(QStringLiteral("RPTYPE"), reportType);
    query.execute();
    QList<TStoredLayout> layouts;
    while (query.next())
        layouts.append(ReadRow(query));
    return layouts;
}

// The row is found by type and code alone: layout.Id is not read, so a layout saved under a new
// code becomes a new row and the old one stays.
int StoreLayout(fb::Transaction &transaction, const TStoredLayout &layout, QString &errorText)
{
    errorText.clear();
    if (layout.Text.size() > MaxLayoutLength) {
        // Cutting it would lose columns and criteria without a word.
        errorText = QCoreApplication::translate("TReportSaveFrm",
                                                "Η εκτύπωση δεν αποθηκεύτηκε: οι παράμετροί της (%1 χαρακτήρες) "
                                                "ξεπερνούν το όριο των %2 χαρακτήρων.")
                        .arg(layout.Text.size())
                        .arg(MaxLayoutLength);
        return 0;
    }
    fb::Query find(&transaction,
                   QStringLiteral("SELECT RP_ID FROM REPORTPROPERTIES WHERE RP_TYPE = :RPTYPE AND RP_CODE = :RPCODE"));
    find.setParam(QStringLiteral("RPTYPE"), layout.Type);
    find.setParam(QStringLiteral("RPCODE"), layout.Code);
    find.execute();
    // Here 0 means that no row was found; as a return value it means that the text was refused.
    int id = find.next() ? int(find.asInt64(0)) : 0;
    find.close();
    const bool insert = id == 0;
    if (insert)
        id = int(fb::GeneratorValue(transaction, QStringLiteral("REPORTPROPERTIES_SEQ")));
    // Both statements use the same parameter names, so one set of assignments below serves either.
    fb::Query write(&transaction,
                    insert ? QStringLiteral("INSERT INTO REPORTPROPERTIES (RP_ID, RP_TYPE, RP_CODE, RP_DESC, RP_DATA, "
                                            "RP_DATA2, RP_DEFAULT) VALUES (:RPID, :RPTYPE, :RPCODE, :RPDESC, "
                                            ":RPDATA, :RPDATA2, :RPDEFAULT)")
                           : QStringLiteral("UPDATE REPORTPROPERTIES SET RP_TYPE = :RPTYPE, RP_CODE = :RPCODE, "
                                            "RP_DESC = :RPDESC, RP_DATA = :RPDATA, RP_DATA2 = :RPDATA2, "
                                            "RP_DEFAULT = :RPDEFAULT WHERE RP_ID = :RPID"));
    write.setParam(QStringLiteral("RPID"), id);
    write.setParam(QStringLiteral("RPTYPE"), layout.Type);
    write.setParam(QStringLiteral("RPCODE"), layout.Code);
    write.setParam(QStringLiteral("RPDESC"), layout.Desc);
    // The two parts meet without gap or overlap. With a part length of 8190, a text of 10000
    // characters gives 8190 and 1810; one of 100 leaves the second part empty, which also clears
    // an older, longer remainder on update.
    write.setParam(QStringLiteral("RPDATA"), layout.Text.left(LayoutPartLength));
    write.setParam(QStringLiteral("RPDATA2"), layout.Text.mid(LayoutPartLength));
    write.setParam(QStringLiteral("RPDEFAULT"), layout.Default ? QStringLiteral("T") : QStringLiteral("F"));
    write.execute();
    return id;
}
