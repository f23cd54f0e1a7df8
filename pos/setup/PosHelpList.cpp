/*
 * Lets the user pick a line from one of two built-in help tables and returns its syntax text.
 * Choose copies the table into a memory dataset, shows it in a T_ListForm through Exec, and reads
 * the answer from the row the dataset is left on.
 */
#include "PosHelpList.h"

#include <pos/engine/RetailHelpTables.h>

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TPosHelpList", text);
}

} // namespace

TPosHelpList::TPosHelpList()
    : Exec([](T_ListForm &list) { return list.exec(); })
{
}

std::optional<QString> TPosHelpList::Choose(QWidget *parent, TPosHelpKind kind) const
{
    const bool functions = kind == TPosHelpKind::Functions;
    // Declared before the list form, so it is destroyed after it and the form's data source never
    // outlives its rows.
    TdxMemData rows;
    rows.setObjectName(QStringLiteral("HelpMDS"));
    rows.AddField(QStringLiteral("SYNTAX"), ftString, 63);
    rows.AddField(QStringLiteral("DESCRIPTION"), ftString, 255);
    rows.Open();
    for (const TRetailHelpRow &row : functions ? GetMacroFunctionTable() : GetPosKeyTable()) {
        rows.Append();
        rows.FieldByName(QStringLiteral("SYNTAX")).SetAsString(row.Syntax());
        rows.FieldByName(QStringLiteral("DESCRIPTION")).SetAsString(row.Description());
        rows.Post();
    }
    // Appending leaves the cursor on the last row; without this the list would open at its end.
    rows.First();

    T_ListForm list(parent);
    list.setWindowTitle(functions ? Tr("Επιλογή συνάρτησης") : Tr("Επιλογή εντολής"));
    list.SrcList->SetDataSet(&rows);
    list.GrdList->SetColumns({{QStringLiteral("SYNTAX"), functions ? Tr("Συνάρτηση") : Tr("Εντολή"), 160, true},
                              {QStringLiteral("DESCRIPTION"), Tr("Περιγραφή"), 420, true}});
    // The grid moves the cursor of this same dataset, so after mrOk the current row is the chosen
    // one. An empty table gives no choice, whatever the dialog answers.
    if (Exec(list) != mrOk || rows.IsEmpty())
        return std::nullopt;
    return rows.FieldByName(QStringLiteral("SYNTAX")).AsString();
}
