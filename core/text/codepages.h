#pragma once

#include <QByteArray>
#include <QString>

// The Greek alphabets of the devices, files and peers the program talks to.
// Every alphabet is a table of 69 bytes, one for each Greek letter in this order:
// the capitals Α to Ω, the small letters α to ω (σ before ς), Ά Έ Ή Ί Ό Ύ Ώ,
// ά έ ή ί ό ύ ώ, Ϊ Ϋ, ϊ ϋ, ΐ ΰ. Text inside the program is Unicode; these
// routines are the edge where it becomes the bytes of a device alphabet and back.
enum CodePageId : int {
    CodePageDosGreek = 0,          // 737 (DOS Greek): text files, exports, text printers
    CodePageDosCapitals = 1,       // 737 capitals without accents: draft printers
    CodePageWindowsGreek = 2,      // 1253: the program's own text
    CodePageWindowsCapitals = 3,   // 1253 capitals keeping the accents
    CodePageDisplayCd5220 = 4,     // 1253 capitals without accents, Latin look-alikes
    CodePageDisplaySdl216 = 5,     // 1253 capitals without accents
    CodePageDosGreek2 = 6,         // 869 (DOS Greek 2)
    CodePageDosGreek2Capitals = 7, // 869 capitals without accents
    CodePageDosGreek2Alt = 8,      // the table of 6
    CodePageDosGreek2CapitalsAlt = 9, // the table of 7
    CodePageDisplayLd220 = 10,     // 737 capitals without accents, Latin A B X
    CodePageLatinAlphabet = 11,    // A to X by place in the alphabet: DSA4000
    CodePageScaleDp500 = 12,       // Data Process 500 scale
    CodePageDisplayMustek = 13,    // customer display Mustek 2100
    CodePageDisplayPartner = 14,   // customer display Partner 7220
    CodePageDisplayPosiflex = 15,  // customer display Posiflex 303
    CodePageTransliteration = 16,  // Latin transliteration: QT6060
    CodePageNone = 17,             // no table: text passes as code page 1253
    CodePageDisplayLd220Alt = 18,  // the table of 10
    CodePageGreekKeyboard = 19,    // the Latin keys of the Greek keyboard
};

// The 69-byte table of an id; empty for 17 and for ids outside 0 to 19.
QByteArray CodePageTable(int codePageId);

// The text in the alphabet of the target id: each Greek letter becomes the
// table's byte; every other character takes its byte in the code page the
// table rests on (737, 869, else 1253), '?' when that page lacks it.
QByteArray ConvertCodePage(const QString &text, int targetId);
// Bytes of a device alphabet back to text: a byte found in the table (first
// occurrence) gives that letter, any other byte the character of the code page
// the table rests on.
QString ConvertCodePage(const QByteArray &bytes, int sourceId);
