/*
 * Looks up accounts with their opening debit and credit, and turns the lines of a text file into
 * entries for them. ReadAccountOpeningLines parses each line, finds its account and sorts it into
 * accepted or left out, without writing to the database. Writing is a separate step,
 * AddAccountOpening, which hands one entry to the caller's TTotalRows.
 */
#include "OpeningBalances.h"

#include "TotalRows.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/storabletext.h>

#include <QRegularExpression>

bool FindOpeningAccount(fb::Transaction &transaction, int accType, const QString &code, int fpId,
                        TOpeningAccount &account)
{
    if (code.isEmpty() || TextFault(code, 15) != TTextFault::None)
        return false; // no account can have it
    // The type and period tests belong to the join, not to WHERE: an account without an opening
    // row must still be found, with null totals.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT A.ACC_ID, A.ACC_CODE, A.ACC_NAME, T.ATL_V1, T.ATL_V2 FROM ACCOUNT A "
                                   "LEFT OUTER JOIN ACCOUNTTOTAL T ON T.ACC_ID = A.ACC_ID AND T.ATL_TYPE = 0 "
                                   "AND T.FP_ID = :FP_ID WHERE A.ACC_TYPE = :ACC_TYPE AND A.ACC_CODE = :ACC_CODE"));
    query.setParam(QStringLiteral("FP_ID"), fpId);
    query.setParam(QStringLiteral("ACC_TYPE"), accType);
    query.setParam(QStringLiteral("ACC_CODE"), code);
    query.execute();
    if (!query.next())
        return false;
    // The account is filled only once a row is found, so on false the caller's values stay
    // untouched.
    account.AccId = int(query.asInt64(0));
    account.Code = query.asString(1).trimmed();
    account.Name = query.asString(2);
    // Null here means no opening row or no figure in it; both count as 0.
    account.Debit = query.isNull(3) ? 0.0 : query.asDouble(3);
    account.Credit = query.isNull(4) ? 0.0 : query.asDouble(4);
    return true;
}

void AddAccountOpening(TTotalRows &rows, int fpId, int accId, double debit, double credit)
{
    rows.AddAccountRow(trtOpening, fpId, accId, debit, credit);
}

TOpeningLineRead ParseAccountOpeningLine(const QString &text, TAccountOpeningLine &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    // An empty line returns before the output is reset, so line keeps its former content.
    if (words.isEmpty())
        return TOpeningLineRead::Empty;
    line = {};
    line.Code = words.at(0);
    const auto amount = [&words](int index, double &value) {
        // value() gives an empty text for a word that isn't there, where at() would need a valid
        // index. Words after the third are ignored, and a code can't contain blanks.
        const QString word = words.value(index);
        if (!IsSignedNumericText(word, true, true))
            return false;
        value = TextToFloat(word);
        return true;
    };
    // On Unreadable the code, and perhaps the debit, are already set; use the line only after
    // Read.
    if (!amount(1, line.Debit) || !amount(2, line.Credit))
        return TOpeningLineRead::Unreadable;
    return TOpeningLineRead::Read;
}

TAccountOpeningImport ReadAccountOpeningLines(fb::Transaction &transaction, int accType, int fpId,
                                              const QStringList &textLines)
{
    TAccountOpeningImport import;
    for (const QString &text : textLines) {
        TAccountOpeningLine line;
        const TOpeningLineRead read = ParseAccountOpeningLine(text, line);
        if (read == TOpeningLineRead::Empty)
            continue;
        TOpeningAccount account;
        // The parse result is tested first, so an unreadable line costs no query. A code that
        // occurs twice is accepted twice, each time with the figures stored in the database, not
        // raised by the earlier line.
        if (read == TOpeningLineRead::Unreadable || !FindOpeningAccount(transaction, accType, line.Code, fpId, account)) {
            import.LeftOut.append(text.trimmed());
            continue;
        }
        import.Accounts.append(account);
        import.Lines.append(line);
    }
    return import;
}
