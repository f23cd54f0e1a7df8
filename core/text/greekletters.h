#pragma once

#include <QChar>

#include <string_view>

// The 69 Greek letters of the code-page tables, in table order, and the letter
// rules the tables are built from.
namespace GreekLetters {

inline constexpr std::u16string_view All =
    u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
    u"αβγδεζηθικλμνξοπρσςτυφχψω"
    u"ΆΈΉΊΌΎΏάέήίόύώΪΫϊϋΐΰ";
inline constexpr qsizetype Count = 69;
inline constexpr std::u16string_view Capitals = All.substr(0, 24);
static_assert(All.size() == Count);

// The place of a letter in the table (from 0), -1 for any other character.
qsizetype IndexOf(QChar c);
// The plain capital of a letter: small letters made capitals (σ and ς give Σ),
// accents and dialytika dropped.
QChar PlainCapital(QChar letter);
// The capital of a letter keeping its accent: ά gives Ά, ϊ Ϊ, ΐ Ϊ and ΰ Ϋ.
QChar AccentedCapital(QChar letter);
// An accented or dialytika letter without its marks, keeping its case (ά gives
// α, Ϊ Ι); other letters unchanged.
QChar WithoutAccent(QChar letter);

} // namespace GreekLetters
