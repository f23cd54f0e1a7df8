/*
 * Turns stored application settings into the TInsParam of an import, with one function for each
 * source: text file, terminal and retail chain. Each reads its own setting keys and sets the
 * VatMapId under which TranslateVat later finds the source's VAT codes. The DescCodePage they read
 * is the value DescriptionFromCodePage expects.
 */
#include "ImportSettings.h"

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/singlebytecodec.h>

// Any number outside 1 to 4 gives a blank. For 4 only the first character of the other text
// counts, so "|#" gives "|", and an empty text gives a blank as well.
QChar SeparatorOfSetting(int docSep, const QString &other)
{
    switch (docSep) {
    case 1:
        return u'\t';
    case 2:
        return u';';
    case 3:
        return u',';
    case 4:
        return other.isEmpty() ? QChar(u' ') : other.at(0);
    default:
        return u' ';
    }
}

TInsParam TextFileImportParams()
{
    TInsParam params;
    params.ImportItems = FlagValue(GetAppInfoValue(QStringLiteral("IMPORT_ITEM"), QStringLiteral("F")));
    params.CheckField = GetAppInfoInt(QStringLiteral("CHKFIELD"), 1);
    params.CodeComposition = GetAppInfoInt(QStringLiteral("ITCODE_PREFIX"), 0);
    params.ItemCodePrefix = GetAppInfoValue(QStringLiteral("ITCODE_PREFIX_OTHER"), QString());
    params.VatMapId = VatRefSource::TextFile;
    params.DescCodePage = GetAppInfoInt(QStringLiteral("IMPDOCCODEPAGE"), 0);
    params.VatMapTable = 0;
    params.GlGroup = GetAppInfoInt(QStringLiteral("IMPGLGROUP"), 0);
    params.FourthIsValue = false;
    params.Separator = u' ';
    // The separator settings are consulted only when items are imported; otherwise the blank set
    // above stays, whatever DOCSEP holds.
    if (params.ImportItems)
        params.Separator = SeparatorOfSetting(GetAppInfoInt(QStringLiteral("DOCSEP"), 0),
                                              GetAppInfoValue(QStringLiteral("DOCSEP_OTHER"), QStringLiteral(" ")));
    return params;
}

TInsParam TerminalImportParams()
{
    TInsParam params;
    params.ImportItems = FlagValue(GetAppInfoValue(QStringLiteral("TERM_IMPORT_ITEM"), QStringLiteral("F")));
    params.GlGroup = GetAppInfoInt(QStringLiteral("TERM_GLGROUP"), 0);
    params.CheckField = GetAppInfoInt(QStringLiteral("TERM_CHKFIELD"), 1);
    params.CodeComposition = GetAppInfoInt(QStringLiteral("TERM_ITCODE_PREFIX"), 0);
    params.ItemCodePrefix = GetAppInfoValue(QStringLiteral("TERM_ITCODE_PREFIX_OTHER"), QString());
    params.DescCodePage = GetAppInfoInt(QStringLiteral("TERM_IMPDOCCODEPAGE"), 0);
    params.Separator = RecordSeparator;
    params.VatMapId = VatRefSource::Terminal;
    params.VatMapTable = 0;
    params.FourthIsValue = false;
    return params;
}

// Unlike the other two, this leaves GlGroup, Separator and FourthIsValue at the defaults of
// TInsParam.
TInsParam ChainImportParams()
{
    TInsParam params;
    params.ImportItems = FlagValue(GetAppInfoValue(QStringLiteral("MAS_IMPORT_ITEM"), QStringLiteral("F")));
    params.PluItems = FlagValue(GetAppInfoValue(QStringLiteral("MAS_IMPORT_PLUITEM"), QStringLiteral("F")));
    params.CheckField = GetAppInfoInt(QStringLiteral("MAS_CHKFIELD"), 1);
    params.CodeComposition = GetAppInfoInt(QStringLiteral("MAS_ITCODE_PREFIX"), 0);
    params.ItemCodePrefix = GetAppInfoValue(QStringLiteral("MAS_ITCODE_PREFIX_OTHER"), QString());
    params.VatMapId = VatRefSource::RetailChain;
    params.DescCodePage = GetAppInfoInt(QStringLiteral("MAS_IMPDOCCODEPAGE"), 0);
    params.VatMapTable = 0;
    return params;
}

// Returns the VAT_ID mapped to the file's VAT text, or 0 when there is none or the text is over 15
// characters. VatMapTable chooses the table and VatMapId is compared with that table's key, so the
// two must be set together: 1 searches VATDEREF by DE_ID, any other value VATREF by RM_ID.
int TranslateVat(fb::Transaction &transaction, const QString &vatText, const TInsParam &params)
{
    const bool layout = params.VatMapTable == 1;
    const QString sql = layout ? QStringLiteral("SELECT V.VAT_ID FROM VAT V JOIN VATDEREF VF ON V.VAT_ID=VF.VAT_ID "
                                                "WHERE VF.VR_DATA=:VR_DATA AND VF.DE_ID=:DE_ID")
                               : QStringLiteral("SELECT V.VAT_ID FROM VAT V JOIN VATREF VF ON V.VAT_ID=VF.VAT_ID "
                                                "WHERE VF.VR_DATA=:VR_DATA AND VF.RM_ID=:RM_ID");
    if (vatText.size() > 15)
        return 0;
    const QVariant id = fb::SelectValue(
        transaction, sql,
        {{QStringLiteral("VR_DATA"), vatText}, {layout ? QStringLiteral("DE_ID") : QStringLiteral("RM_ID"), params.VatMapId}});
    return id.isValid() && !id.isNull() ? id.toInt() : 0;
}

// Undoes the reading of the text as cp1253 and decodes the recovered bytes again from the DOS
// page. Settings 2 and 3 share one page; any value other than 1, 2 or 3 returns the text
// unchanged.
QString DescriptionFromCodePage(const QString &text, int descCodePage)
{
    int source = -1;
    if (descCodePage == 1)
        source = CodePageDosGreek;
    else if (descCodePage == 2 || descCodePage == 3)
        source = CodePageDosGreek2;
    if (source < 0)
        return text;
    // The line was read as the program's page; its bytes are those of the file.
    QByteArray bytes;
    bytes.reserve(text.size());
    const SingleByteCodec &page = SingleByteCodec::cp1253();
    // Each character yields exactly one byte; one that cp1253 cannot express becomes "?", so the
    // positions of the others do not shift.
    for (const QChar c : text)
        bytes.append(page.encode(c.unicode()).value_or('?'));
    return ConvertCodePage(bytes, source);
}
