#pragma once

#include <QChar>
#include <QString>

namespace fb {
class Transaction;
}

// The settings of one line import: what a line holds, how unknown items get
// their codes and how their VAT texts are translated.
struct TInsParam
{
    // Lines in the extended format; unknown items are collected for creation.
    bool ImportItems = false;
    // Retail-chain import: barcode records of weighed items are taken too.
    bool PluItems = false;
    QChar Separator = u' ';
    // Code of a new item when CheckField is 1: 0 the next free code after the
    // prefix, 1 prefix + barcode, 2 prefix + supplier code.
    int CodeComposition = 0;
    // What field 1 of a line is: 1 barcode, 2 item code, 3 supplier code.
    int CheckField = 1;
    QString ItemCodePrefix;
    // RM_ID of VATREF (VatMapTable other than 1) or DE_ID of VATDEREF (1).
    int VatMapId = 0;
    // Code page of a new item's description: 0 "928", 1 "437", 2 "869", 3 "851".
    int DescCodePage = 0;
    int VatMapTable = 0;
    int GlGroup = 0;
    // Field 4 is the line value instead of the discount percent.
    bool FourthIsValue = false;
    // An unknown code is listed with its whole text line, not its code and quantity.
    bool WholeLineErrors = false;
};

// The import sources of the VAT translation table VATREF.
namespace VatRefSource {
constexpr int TextFile = 100;
constexpr int RetailChain = 102;
constexpr int Terminal = 103;
}

// The record separator that the spreadsheet and terminal lines use between fields.
constexpr char16_t RecordSeparator = 30;

// The separator of DOCSEP: 0 blank, 1 tab, 2 ";", 3 ",", 4 the first character
// of the other text (a blank when it is empty); a blank for anything else.
QChar SeparatorOfSetting(int docSep, const QString &other);

// The settings of the text-file and FTP imports (IMPORT_ITEM, CHKFIELD, ...),
// read from APPINFO; the separator is a blank unless ImportItems.
TInsParam TextFileImportParams();
// The settings of the terminal and store-document imports (TERM_*), with the
// record separator.
TInsParam TerminalImportParams();
// The settings of the retail-chain import (MAS_*).
TInsParam ChainImportParams();

// VAT_ID of a VAT text of an import through VATREF (VatMapTable other than 1,
// keyed by RM_ID) or VATDEREF (keyed by DE_ID); 0 when no row translates it.
int TranslateVat(fb::Transaction &transaction, const QString &vatText, const TInsParam &params);

// A new item's description read in the import's code page (DescCodePage) as the
// program's text; "928" (0) and unknown pages leave it as it is.
QString DescriptionFromCodePage(const QString &text, int descCodePage);
