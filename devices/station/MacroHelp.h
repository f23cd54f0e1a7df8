#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class T_ListForm;

// One row of the sales engine's help tables: the syntax (empty for a heading)
// and its description.
struct TMacroHelpRow
{
    QString Data;
    QString Desc;
};

// The help tables of the sales engine, which lies above the station set-up:
// the composition root fills them. Until then the pick lists say they are not
// available.
struct TMacroHelpTables
{
    // The 48 rows of the macro functions.
    std::function<QList<TMacroHelpRow>()> Functions;
    // The 57 rows of the POS key commands.
    std::function<QList<TMacroHelpRow>()> Commands;
};
TMacroHelpTables &MacroHelpTables();

// The pick list of a help table ("Επιλογή συνάρτησης" or "Επιλογή εντολής") in
// the record pick list, on its first row.
class TMacroHelpList
{
public:
    TMacroHelpList();
    // The Data text of the chosen row; nothing when cancelled or not available.
    std::optional<QString> Choose(QWidget *parent, bool commands) const;
    // Runs the list and answers its modal result; exec() unless replaced.
    std::function<int(T_ListForm &list)> Exec;
};
