#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class T_ListForm;

// The two help tables of the key editors.
enum class TPosHelpKind {
    // F2: the formula and macro functions, "Επιλογή συνάρτησης".
    Functions,
    // F3: the POS key commands, "Επιλογή εντολής".
    Commands,
};

// The pick list of a help table: the table's rows in their order (section
// headings included) in the program's record pick list, positioned on the
// first row. Shared by the key macro editor and the touch-key editor.
class TPosHelpList
{
public:
    TPosHelpList();

    // The first column of the row the user chose; nothing when the list was cancelled.
    std::optional<QString> Choose(QWidget *parent, TPosHelpKind kind) const;

    // Runs the list and answers its modal result: exec() unless replaced (tests answer it).
    std::function<int(T_ListForm &list)> Exec;
};
