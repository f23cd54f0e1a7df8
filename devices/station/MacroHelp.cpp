/*
 * Shows a help table as a modal pick list and returns the Data text of the row chosen.
 * MacroHelpTables holds one shared pair of row sources; Choose copies the rows of one of them into
 * a temporary memory table, runs the list over it and reads whichever row is current afterwards.
 */
#include "MacroHelp.h"

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

namespace {

QString TrMacroHelp(const char *text)
{
    return QCoreApplication::translate("TMacroHelpList", text);
}

} // namespace

TMacroHelpTables &MacroHelpTables()
{
    static TMacroHelpTables tables;
    return tables;
}

TMacroHelpList::TMacroHelpList()
    : Exec([](T_ListForm &list) { return list.exec(); })
{
}

std::optional<QString> TMacroHelpList::Choose(QWidget *parent, bool commands) const
{
    const auto &table = commands ? MacroHelpTables().Commands : MacroHelpTables().Functions;
    if (!table) {
        ShowMessageKind(TrMacroHelp("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                        MessageIcon::Information);
        return std::nullopt;
    }
    // Declared before the list form and so destroyed after it, because the form's data source
    // points at this table.
    TdxMemData rows;
    rows.setObjectName(QStringLiteral("PickListMDS"));
    rows.AddField(QStringLiteral("Data"), ftString, 19);
    rows.AddField(QStringLiteral("Desc"), ftString, 63);
    rows.Open();
    for (const TMacroHelpRow &row : table()) {
        rows.Append();
        rows.FieldByName(QStringLiteral("Data")).SetAsString(row.Data);
        rows.FieldByName(QStringLiteral("Desc")).SetAsString(row.Desc);
        rows.Post();
    }
    rows.First();
    T_ListForm list(parent);
    list.setWindowTitle(commands ? TrMacroHelp("Επιλογή εντολής") : TrMacroHelp("Επιλογή συνάρτησης"));
    list.SrcList->SetDataSet(&rows);
    list.GrdList->SetColumns({{QStringLiteral("Data"), commands ? TrMacroHelp("Εντολή") : TrMacroHelp("Συνάρτηση"), 150, true},
                              {QStringLiteral("Desc"), TrMacroHelp("Περιγραφή"), 420, true}});
    if (Exec(list) != mrOk || rows.IsEmpty())
        return std::nullopt;
    // A heading has empty Data, so choosing one returns an empty string, which callers must tell
    // apart from nullopt.
    return rows.FieldByName(QStringLiteral("Data")).AsString();
}
