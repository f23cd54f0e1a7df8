#pragma once

#include <QString>

#include <span>

// One row of the help tables the key, touch-key and macro editors show: the
// syntax (empty for a section heading) and its description, untranslated.
struct TRetailHelpRow
{
    const char *syntax;
    const char *description;

    QString Syntax() const { return QString::fromUtf8(syntax); }
    // The description in the user's language.
    QString Description() const;
};

// The 48 formula functions usable in key macros, with their section headings.
std::span<const TRetailHelpRow> GetMacroFunctionTable();
// The 57 POS key commands.
std::span<const TRetailHelpRow> GetPosKeyTable();
