/*
 * Converts document lines to and from fixed-width Greek text, checks a file against the database
 * and groups its lines into documents to import. Writing goes through FormatDocumentFileLine and
 * then EncodeDocumentFile; reading starts with DecodeDocumentFile, whose lines go to
 * CheckDocumentFile and PlanDocumentFileImport. Both split a line with ReadDocumentFileLine, so
 * its columns must match those the writer lays out. The check collects errors and the plan decides
 * dates and what to save; neither stores a document.
 */
#include "DocumentFile.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TDocumentForm", text);
}

// "%-w.ws": left-aligned, padded with blanks, cut to w.
QString TextColumn(const QString &text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

// "%-w.3f" with the decimal comma: left-aligned, padded, never cut.
QString NumberColumn(double value, int width)
{
    // 12.5 in a width of 10 becomes "12,500" and four blanks. The value has to fit its width for
    // the columns after it to keep their places.
    return QString::number(value, 'f', 3).replace(u'.', u',').leftJustified(width, u' ');
}

// The field at a 1-based column, trimmed and cut to its width.
QString Field(const QString &line, int column, int width)
{
    // Column 10 with width 6 reads the characters at indexes 9 to 14. A line that ends before the
    // column gives an empty field, so short lines can be read too.
    return line.mid(column - 1, width).trimmed().left(width);
}

struct TSeriesRow
{
    bool Found = false;
    int Id = 0;
    // Stays -1 when the series is not found or has no DOCKIND type; the left join in FindSeries
    // keeps such a series found.
    int DocType = -1;
    bool HasAccount = false;
    bool Unique = false;
};

TSeriesRow FindSeries(fb::Transaction &transaction, const QString &code)
{
    TSeriesRow row;
    fb::Query query(&transaction, QStringLiteral("SELECT DS.DS_ID, DK.DK_TYPE, DS.DS_ACCCODE, DS.DS_DOCUNIQUE "
                                                 "FROM DOCSERIES DS LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                                 "WHERE DS.DS_CODE = :DS_CODE"));
    query.setParam(QStringLiteral("DS_CODE"), code);
    query.execute();
    if (query.next()) {
        row.Found = true;
        row.Id = query.value(0).toInt();
        row.DocType = query.value(1).isNull() ? -1 : query.value(1).toInt();
        row.HasAccount = !query.value(2).isNull();
        row.Unique = query.value(3).toString() == u"T";
    }
    return row;
}

} // namespace

QString FormatDocumentFileDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yy")) : QString();
}

QDate ParseDocumentFileDate(const QString &text)
{
    const QString date = text.trimmed();
    if (date.size() != 8 || date.at(2) != u'/' || date.at(5) != u'/')
        return {};
    bool day = false, month = false, year = false;
    const int d = date.mid(0, 2).toInt(&day);
    const int m = date.mid(3, 2).toInt(&month);
    const int y = date.mid(6, 2).toInt(&year);
    // toInt() accepts a sign, so "01/02/-5" would pass as the year 1995 without the digit test on
    // the first character of the year.
    if (!day || !month || !year || !date.mid(6, 2).at(0).isDigit())
        return {};
    // "09/05/24" gives 9 May 2024; a day that does not exist, such as "31/02/24", gives an invalid
    // date.
    return QDate(2000 + y, m, d);
}

QString FormatDocumentFileLine(const TDocumentFileLine &line)
{
    const QChar blank(u' ');
    return TextColumn(FormatDocumentFileDate(line.Date), 8) + blank + TextColumn(line.SeriesCode, 6) + blank
           + TextColumn(line.Number, 6) + blank + TextColumn(line.AccountCode, 15) + blank
           + NumberColumn(line.DocDiscount, 12) + blank + TextColumn(line.Barcode, 15) + blank
           + NumberColumn(line.Quantity, 10) + blank + NumberColumn(line.Price, 12) + blank
           + NumberColumn(line.LineDiscount, 12) + blank + NumberColumn(line.SuggPrice, 12) + blank
           + TextColumn(line.SellerCode, 5) + blank + TextColumn(line.LineComment, 39) + blank
           + TextColumn(line.DocComment, 39) + blank + TextColumn(line.Description, 39);
}

QByteArray EncodeDocumentFile(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ConvertCodePage(line, CodePageWindowsGreek) + QByteArrayLiteral("\r\n");
    return bytes;
}

QStringList DecodeDocumentFile(const QByteArray &bytes)
{
    QString text = ConvertCodePage(bytes, CodePageWindowsGreek);
    // CR LF must be reduced before single CRs are replaced, or each pair would become two line
    // ends and the empty line between them would end the document.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // The last line end leaves one empty piece after the split. One piece is dropped, so an empty
    // separator line at the end of the file is kept, and an empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TDocumentFileRecord ReadDocumentFileLine(const QString &line)
{
    TDocumentFileRecord record;
    // Each start is the previous start plus its width and one blank: 1 + 8 + 1 = 10, 10 + 6 + 1 =
    // 17, up to 205. A width changed here or in FormatDocumentFileLine has to be changed in both,
    // and the later starts moved.
    record.Date = Field(line, 1, 8);
    record.SeriesCode = Field(line, 10, 6);
    record.Number = Field(line, 17, 6);
    record.AccountCode = Field(line, 24, 15);
    record.DocDiscount = Field(line, 40, 12);
    record.Barcode = Field(line, 53, 15);
    record.Quantity = Field(line, 69, 10);
    record.Price = Field(line, 80, 12);
    record.LineDiscount = Field(line, 93, 12);
    record.SuggPrice = Field(line, 106, 12);
    record.SellerCode = Field(line, 119, 5);
    record.LineComment = Field(line, 125, 39);
    record.DocComment = Field(line, 165, 39);
    record.Description = Field(line, 205, 39);
    return record;
}

bool IsDocumentFileNumber(const QString &text)
{
    QString number = text;
    // Both separators are brought to the comma so that one rule covers them; "1.234,5" becomes
    // "1,234,5", with two separators, and is no number of the file.
    number.replace(u'.', u',');
    return IsNumericTextWithSeparator(number, true, u',');
}

double DocumentFileNumber(const QString &text)
{
    if (!IsDocumentFileNumber(text))
        return 0;
    QString number = text;
    number.replace(u',', u'.');
    return number.toDouble();
}

TDocumentFileCheck CheckDocumentFile(fb::Transaction &transaction, const QStringList &lines,
                                     const TDocumentFileCheckParams &params)
{
    TDocumentFileCheck check;
    const bool fixedSeries = !params.FixedSeriesCode.isEmpty();
    const bool fixedAccount = !params.FixedAccountCode.isEmpty();
    // A series chosen for the whole file is read once and replaces the code of the lines, so the
    // two series errors below are not raised for it.
    const TSeriesRow fixedRow = fixedSeries ? FindSeries(transaction, params.FixedSeriesCode) : TSeriesRow();
    for (int i = 0; i < lines.size(); ++i) {
        const int n = i + 1;
        const QString at = QString::number(n);
        if (lines.at(i).trimmed().isEmpty()) {
            // The count starts at 1 and a blank line adds one unless it is the last line: a line,
            // a blank and a line make 2, a line and a closing blank make 1.
            if (i != lines.size() - 1)
                ++check.DocumentCount;
            continue;
        }
        const TDocumentFileRecord record = ReadDocumentFileLine(lines.at(i));
        QStringList &errors = check.Errors;
        if (!record.Barcode.isEmpty()
            && fb::SelectValue(transaction, QStringLiteral("SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)"),
                               {{QStringLiteral("BARCODE"), record.Barcode}})
                   .isNull())
            errors.append(record.Barcode + u' ' + record.Description + tr(" - Άγνωστο barcode, γραμμή: ") + at);
        TSeriesRow series = fixedRow;
        if (!fixedSeries) {
            series = record.SeriesCode.isEmpty() ? TSeriesRow() : FindSeries(transaction, record.SeriesCode);
            if (!record.SeriesCode.isEmpty() && !series.Found)
                errors.append(record.SeriesCode + tr(" - H σειρά παραστατικού δεν υπάρχει, γραμμή: ") + at);
            // An unknown code has DocType -1, so it gets this error as well as the one above when
            // the window's type is another value.
            if (!record.SeriesCode.isEmpty() && series.DocType != params.DocType)
                errors.append(record.SeriesCode + tr(" - Το παραστατικό δεν μπορεί να εισαχθεί, γραμμή: ") + at);
        }
        const QString accountCode = fixedAccount ? params.FixedAccountCode : record.AccountCode;
        // Looked up even when the account is fixed, because the duplicate test below needs its
        // ACC_ID.
        const QVariant account =
            fb::SelectValue(transaction, QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_CODE = :ACC_CODE "
                                                        "AND ACC_TYPE = :ACC_TYPE"),
                            {{QStringLiteral("ACC_CODE"), accountCode}, {QStringLiteral("ACC_TYPE"), params.DocType}});
        if (!fixedAccount) {
            if (account.isNull())
                errors.append(accountCode + tr(" - Άγνωστος ") + params.AccountLabel + tr(", γραμμή: ") + at);
            if (series.Found && record.AccountCode.isEmpty() && !series.HasAccount)
                errors.append(tr(" - Δεν έχει ορισθεί ") + params.AccountLabel + tr(" στο παραστατικό, γραμμή: ") + at);
            if (!params.CurrentHasAccount && record.AccountCode.isEmpty())
                errors.append(tr("Δεν έχει ορισθεί ") + params.AccountLabel);
        }
        if (!params.CurrentHasNumber && record.Number.isEmpty())
            errors.append(tr("Δεν έχει ορισθεί αριθμός παραστατικού"));
        // Empty fields pass; the messages stay untranslated here and go through tr() when an error
        // is added.
        const std::pair<const QString *, const char *> numbers[] = {
            {&record.Quantity, " - Λανθασμένη ποσότητα, γραμμή: "},
            {&record.Price, " - Λανθασμένη τιμή, γραμμή: "},
            {&record.LineDiscount, " - Λανθασμένη εκπτωση, γραμμή: "},
            {&record.DocDiscount, " - Λανθασμένη εκπτωση, στο παραστατικό: "},
            {&record.SuggPrice, " - Λανθασμένη προτεινόμενη τιμή, γραμμή: "}};
        for (const auto &[text, message] : numbers)
            if (!text->isEmpty() && !IsDocumentFileNumber(*text))
                errors.append(*text + tr(message) + at);
        const QDate date = ParseDocumentFileDate(record.Date);
        if (date.isValid() && params.LockDate.isValid() && date <= params.LockDate)
            check.LockNotice = true;
        if (!account.isNull() && series.Found && series.Unique) {
            // The year searched is that of the working date, not of the line: a working date of 9
            // May 2024 searches from 1 January to 31 December 2024, both included.
            const QDate first(params.WorkingDate.year(), 1, 1);
            const QVariant duplicate = fb::SelectValue(
                transaction,
                QStringLiteral("SELECT FIRST 1 RC_ID FROM RECEIPT WHERE ACC_ID = :ACC_ID AND DS_ID = :DS_ID "
                               "AND RC_NO = :RC_NO AND RC_STATE = 0 AND RC_DATE >= :DATE1 AND RC_DATE <= :DATE2"),
                {{QStringLiteral("ACC_ID"), account},
                 {QStringLiteral("DS_ID"), series.Id},
                 {QStringLiteral("RC_NO"), record.Number},
                 {QStringLiteral("DATE1"), first},
                 {QStringLiteral("DATE2"), QDate(first.year(), 12, 31)}});
            if (!duplicate.isNull())
                errors.append(tr("To παραστατικό(") + record.Number
                              + tr(") υπάρχει με κοινά στοιχεία (Συναλλασόμενος / Σειρά / Αρίθμηση)"));
        }
    }
    return check;
}

QList<TDocumentFileDocument> PlanDocumentFileImport(const QStringList &lines, const QDate &lockDate,
                                                    const QDate &today)
{
    QList<TDocumentFileDocument> documents;
    TDocumentFileDocument current;
    bool holding = false;
    QDate lastDate;
    // Ends the current document and starts a blank one. Without a line read since the last end it
    // adds nothing, so repeated blank lines make no empty documents.
    const auto close = [&] {
        if (holding) {
            // The date tested is that of the last line. With a lock date of 31 March, lines of 30
            // March and 2 April keep the second line and are saved; in the reverse order the line
            // of 2 April is kept, but Save is false.
            current.Save = !current.Lines.isEmpty() && (!lockDate.isValid() || current.Date > lockDate);
            documents.append(current);
        }
        current = TDocumentFileDocument();
        holding = false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty()) {
            close();
            continue;
        }
        TDocumentFilePlanLine line;
        line.LineNumber = i + 1;
        line.Record = ReadDocumentFileLine(lines.at(i));
        if (line.Record.Date.isEmpty()) {
            // lastDate is not reset between documents, so an undated first line takes the date of
            // the document before it.
            line.Date = lastDate.isValid() ? lastDate : today;
        } else {
            const QDate parsed = ParseDocumentFileDate(line.Record.Date);
            line.Date = parsed.isValid() ? parsed : today;
        }
        // Today's date used for an unreadable one is remembered too, and undated lines after it
        // inherit it.
        lastDate = line.Date;
        current.Date = line.Date;
        // Set for locked lines as well, so a document whose lines are all locked still appears in
        // the plan, with no lines and Save false.
        holding = true;
        if (!lockDate.isValid() || line.Date > lockDate)
            current.Lines.append(line);
    }
    // The file need not end in a blank line, so the last document is ended here.
    close();
    return documents;
}
