/*
 * Builds SQL fragments and optional field declarations for report windows. The functions keep no
 * state: some return text to be placed in a query, the others add fields to the data set they are
 * given. Origins and joins refer to fixed table aliases such as R, ACC2 or IF1, so the query that
 * uses them must define the same aliases.
 */
#include "AnalysisHelpers.h"

#include "ReportDeclarations.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>
#include <QStringList>

QString PaymentJoins()
{
    // PM is reached through P, so the two joins must keep this order. Being LEFT joins, they keep
    // a document that has no payment row.
    return QStringLiteral("LEFT JOIN PAYMENT P ON P.RC_ID=R.RC_ID AND P.PT_POS=R.RC_POS\n"
                          "LEFT JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID\n");
}

bool PayModeColumnChosen(const TReportColumns &columns)
{
    // A column missing from the list is passed over. A hidden column still counts when it is
    // grouped or ordered.
    for (const char *name : {"PM_CODE", "PM_DESC"})
        if (const TReportColumn *column = FindColumn(columns, QLatin1String(name));
            column && (column->VISIBLE || column->GRP1 > 0 || column->ORD1 > 0))
            return true;
    return false;
}

QString ItemDayDirectives()
{
    // The directives sit inside an SQL comment, so the database ignores them.
    return QStringLiteral("/*\nFIELD:RC_DATE,'Ημερομηνία',12\nFIELD:GEN_COUNTER,'αα',5\n"
                          "GROUP:R.RC_DATE,'Σύνολο ημέρας',T,F,T\nGROUP:IP.IT_BARCODE,'Είδος',F,F,F\n"
                          "ORDER:IP.IT_BARCODE,ASC,\nCHARTSERIES:TOT_QUANT,BAR,RC_DATE\n"
                          "CHARTSERIES:TOT_VALUE,BAR,RC_DATE\n*/");
}

QString HeaderClassSum(const char *column)
{
    QStringList parts;
    for (int n = 1; n <= 8; ++n)
        parts.append(QStringLiteral("R.%1%2").arg(QLatin1String(column)).arg(n));
    // The parentheses let a caller multiply the whole sum. In SQL a single NULL column makes the
    // sum NULL.
    return u'(' + parts.join(u'+') + u')';
}

void AddVatClassFields(TDataSet &data, const TVatClassColumns &columns)
{
    const auto add = [&](const QString &name, const char *label, const char *header) {
        for (int n = 1; n <= 8; ++n) {
            TField &field = data.AddField(name.arg(n), ftBCD, 2);
            field.SetDisplayLabel(QCoreApplication::translate("ReportWindows", label).arg(n));
            // For header RC_TOTNV and n = 3 the inner text is R.RC_TOTNV3; put into
            // "%1*DK.DK_ST_OVF*DK.DK_CANC_F" it gives R.RC_TOTNV3*DK.DK_ST_OVF*DK.DK_CANC_F.
            field.SetOrigin(columns.Value.arg(QStringLiteral("R.%1%2").arg(QLatin1String(header)).arg(n)));
            field.SetVisible(false);
            field.SetDefaultExpression(QStringLiteral("SUM"));
        }
    };
    add(columns.NetName, columns.NetLabel, "RC_TOTNV");
    add(columns.VatName, columns.VatLabel, "RC_TOTFV");
}

void AddItemGroupFields(TDataSet &data)
{
    for (int n = 1; n <= 4; ++n) {
        TField &code = data.AddField(QStringLiteral("IF%1_CODE").arg(n), ftString, 15);
        // The number is filled in after translation, so one translated text serves all four
        // categories.
        code.SetDisplayLabel(QCoreApplication::translate("ReportWindows", "Ομ.%1").arg(n));
        code.SetOrigin(QStringLiteral("IF%1.IF_CODE").arg(n));
        code.SetVisible(false);
        TField &desc = data.AddField(QStringLiteral("IF%1_DESC").arg(n), ftString, 39);
        desc.SetDisplayLabel(QCoreApplication::translate("ReportWindows", "Ομάδα %1").arg(n));
        desc.SetOrigin(QStringLiteral("IF%1.IF_DESC").arg(n));
        desc.SetVisible(false);
    }
}

void AddDocumentPartyFields(TDataSet &data)
{
    // All start hidden, and RC_DISC is the only one that is summed.
    DeclareFields(data, {
        {.Name = "ACC_AFM", .Size = 15, .Label = "ΑΦΜ", .Origin = "ACC.ACC_AFM", .Visible = false},
        {.Name = "ACC_CODE1", .Size = 15, .Label = "Κωδ. Διανομέα", .Origin = "ACC2.ACC_CODE", .Visible = false},
        {.Name = "ACC_NAME1", .Size = 50, .Label = "Διανομέας", .Origin = "ACC2.ACC_NAME", .Visible = false},
        {.Name = "USER_CODE", .Size = 15, .Label = "Χειρ.", .Origin = "U.USER_CODE", .Visible = false},
        {.Name = "USER_NAME", .Size = 39, .Label = "Χειριστής", .Origin = "U.USER_NAME", .Visible = false},
        {.Name = "RC_DISC", .Type = ftBCD, .Size = 2, .Label = "Έκπτωση", .Origin = "R.RC_DISC", .Visible = false,
         .Sum = true},
    });
}
