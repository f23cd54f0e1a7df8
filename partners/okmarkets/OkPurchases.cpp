/*
 * Imports purchase documents from lines of text in two stages. ImportLines splits the lines into
 * fields, stages them in TMP_OK_PURCHASES, removes every document with a refused line or
 * disagreeing headers, and commits. createDocuments then groups the staged rows by document code
 * and stores each group as a receipt with its item lines and, where a pay mode is found, a
 * payment. The staging table links the two stages, so documents are created from whatever codes it
 * holds, not just from those of the current lines. Messages go to Log and Error where these are
 * set.
 */
#include "OkPurchases.h"

#include "OkBarcodes.h"

#include <partners/ordering/PartnerFileFields.h>

#include <documents/model/DocumentClaim.h>
#include <documents/model/DocumentPosting.h>
#include <documents/model/DocumentRowWriter.h>

#include <core/data/dataseterror.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>
#include <core/numbers/Rounding.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace OkPurchases {

namespace {

// The messages are looked up under this context name; under another name their translations would
// no longer be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("TOKImportPurchasesForm", text);
}

// The two-digit format is tried first, then the one that takes single digits, so "05/03/2024" and
// "5/3/2024" give the same day. An empty text fits neither and throws, which stageLine turns into
// a refusal of field 5.
QDate ParseOkDate(const QString &text)
{
    for (const QString &format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate date = QDate::fromString(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    throw EConvertError(tr("Το '%1' δεν είναι έγκυρη ημερομηνία").arg(text));
}

// The header of the grouped documents: code, date, type, number, series, kind,
// pay type, SD_ID, supplier, net and VAT sums of the classes 1 to 3 and 5, value.
const char *const DocumentsSql =
    "SELECT T.TMP_CODE, T.TMP_DATE, T.TMP_TYPE, T.TMP_NO, R.REF_ID, DS.DK_ID, DS.PA_ID, DS.SD_ID, "
    "(SELECT FIRST 1 A.ACC_ID FROM ACCOUNT A WHERE A.ACC_TYPE = 1 AND A.ACC_AFM = T.TMP_BRANCHAFM), T.TMP_VALUE, "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 6), "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 13), "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 24), "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 0), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 6), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 13), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 24), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 0) "
    "FROM TMP_OK_PURCHASES T LEFT JOIN OKREF R ON R.REF_TYPE = 2 AND R.OK_RDATA = T.TMP_TYPE "
    "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.REF_ID "
    "GROUP BY T.TMP_CODE, T.TMP_DATE, T.TMP_TYPE, T.TMP_NO, T.TMP_BRANCHAFM, R.REF_ID, DS.DK_ID, DS.PA_ID, DS.SD_ID, "
    "T.TMP_VALUE";

// SQL gives null for a SUM over no rows, as happens for a document without lines of some VAT rate;
// such a sum counts as 0.
double Sum(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0.0 : query.asDouble(column);
}

void Execute(fb::Transaction &transaction, const QString &sql)
{
    fb::Query statement(&transaction, sql);
    statement.execute();
}

// Tries of a write that meets another run's uncommitted rows: once that run has
// ended the write is tried again on what it committed.
constexpr int LockAttempts = 3;

// Runs write, again after a lock conflict (the other run's transaction has ended by
// then); the last conflict is thrown.
void WithLockRetries(const std::function<void()> &write)
{
    // The loop ends only by the return or the rethrow. An error that is no lock conflict is thrown
    // at once, a conflict at the third try.
    for (int attempt = 1;; ++attempt) {
        try {
            write();
            return;
        } catch (const fb::DatabaseError &error) {
            if (!IsLockConflict(error) || attempt >= LockAttempts)
                throw;
        }
    }
}

// The header fields every staged line of a document code repeats: its number in
// the file and how it reads in a message.
struct THeaderField
{
    const char *Column;
    const char *Field;
};
// The order here is the column order of the SELECT in refuseDisagreeingDocuments, which reads
// entry i from result column i + 1, as column 0 is the document code.
constexpr THeaderField HeaderFields[] = {
    {"TMP_BRANCHAFM", "1"}, {"TMP_DATE", "5"}, {"TMP_TYPE", "6"}, {"TMP_VALUE", "11"}};

// A document of the grouped staged lines.
struct TOkDocument
{
    QString Code, Type, No;
    QDate Date;
    // Kept as variants so that a null of the lookups stays distinct from 0: a null Series or
    // Supplier rejects the document, a null PayType only leaves its payment out.
    QVariant Series, Kind, PayType, SdId, Supplier;
    double Value = 0;
    // Index 0 to 3 stands for the VAT rates 6, 13, 24 and 0, in the order in which DocumentsSql
    // selects their sums.
    double Nv[4] = {}, Vv[4] = {}; // the classes 1, 2, 3 and 5
};

// A line of a document: its ITEMSALE values by column and what the totals see.
struct TOkLine
{
    QVariantMap Columns;
    TPostedLine Posted;
};

// The header slot of each of the document's four VAT classes.
constexpr int ClassSlots[4] = { 1, 2, 3, 5 };

// The series' first pay mode.
struct TOkPayMode
{
    QVariant PmId, PkId;
};

// Posts and writes the header, the lines and the payment of a document, each
// posted just before its row is written.
void StoreDocument(fb::Transaction &transaction, int site, int user, const TOkDocument &d, int rcId,
    const QList<TOkLine> &lines, const std::optional<TOkPayMode> &payMode, const QTime &now)
{
    // Filled completely before the first posting, because the same header is handed to the
    // postings of the lines and of the payment as well.
    TPostedHeader header;
    header.RcId = rcId;
    header.RcPos = site;
    header.Date = d.Date;
    header.WhId = 1;
    header.Kind = d.Kind.toInt();
    header.State = 0;
    header.AccId = d.Supplier.toInt();
    header.Value = d.Value;
    header.NetTotal = d.Nv[0] + d.Nv[1] + d.Nv[2] + d.Nv[3];
    TDocumentPosting posting(transaction, TPostingSwitches::FromSettings(), LocalWarehouse());
    posting.PostReceiptChange(&header, nullptr);
    TDocumentRowWriter receipt(transaction, TDocumentTable::Receipt, dwPartnerImport);
    // RC_BARCODE is "R", the distance of the site from 1000000000 and the receipt id padded to
    // eight digits: site 1 with id 1234 gives "R99999999900001234".
    receipt.Set(QStringLiteral("RC_ID"), rcId)
        .Set(QStringLiteral("RC_TIME"), now)
        .Set(QStringLiteral("ACC_ID"), d.Supplier)
        .Set(QStringLiteral("RC_POS"), site)
        .Set(QStringLiteral("CA_POS"), site)
        .Set(QStringLiteral("RC_OPERATOR"), user)
        .Set(QStringLiteral("RC_DATE"), d.Date)
        .Set(QStringLiteral("RC_KIND"), d.Kind)
        .Set(QStringLiteral("RC_VALUE"), d.Value)
        .Set(QStringLiteral("RC_NO"), d.No)
        .Set(QStringLiteral("DS_ID"), d.Series)
        .Set(QStringLiteral("PA_ID"), d.PayType)
        .Set(QStringLiteral("RC_PRINTED"), QStringLiteral("F"))
        .Set(QStringLiteral("RC_STATE"), 0)
        .Set(QStringLiteral("SD_ID"), d.SdId)
        .Set(QStringLiteral("RC_VATFLAG"), 1)
        .Set(QStringLiteral("WH_ID"), 1)
        .Set(QStringLiteral("TR_ID"), 1)
        .Set(QStringLiteral("RC_TRANSD"), QStringLiteral("F"))
        .Set(QStringLiteral("RC_PTDEB"), 0)
        .Set(QStringLiteral("RC_PTDEB2"), 0)
        .Set(QStringLiteral("RC_PTCRED"), 0)
        .Set(QStringLiteral("RC_PTCRED2"), 0)
        .Set(QStringLiteral("RC_BARCODE"),
            QStringLiteral("R%1%2").arg(std::abs(1000000000LL - site)).arg(rcId, 8, 10, QChar(u'0')));
    // All eight slots get 0 before the loop below gives the four used ones their sums, so the two
    // loops must keep this order. Slots 4, 6, 7 and 8 stay at 0.
    for (int slot = 1; slot <= 8; ++slot) {
        receipt.Set(QStringLiteral("RC_TOTNV%1").arg(slot), 0);
        receipt.Set(QStringLiteral("RC_TOTFV%1").arg(slot), 0);
    }
    for (int k = 0; k < 4; ++k) {
        receipt.Set(QStringLiteral("RC_TOTNV%1").arg(ClassSlots[k]), d.Nv[k]);
        receipt.Set(QStringLiteral("RC_TOTFV%1").arg(ClassSlots[k]), d.Vv[k]);
    }
    // What the other partner imports write: as the table keeps a column a purchase leaves out.
    receipt.Set(QStringLiteral("RC_DISC"), QVariant())
        .Set(QStringLiteral("RC_MEMO"), QVariant())
        .Set(QStringLiteral("RC_REFDOC"), QVariant())
        .Set(QStringLiteral("WH_ID2"), QVariant())
        .Set(QStringLiteral("ESHOP_ID"), QVariant())
        .Insert();

    // One writer serves all lines: the server key and the null IS_QUANT2 are set once here, and
    // SetRow brings the columns that belong to each line.
    TDocumentRowWriter itemSale(transaction, TDocumentTable::ItemSale, dwPartnerImport);
    itemSale.ByServer(QStringLiteral("IS_ID"), TServerValue::NextKey)
        .Set(QStringLiteral("IS_QUANT2"), QVariant());
    for (const TOkLine &line : lines) {
        posting.PostItemSaleChange(&line.Posted, &header, nullptr, nullptr);
        itemSale.SetRow(line.Columns).Insert();
    }

    if (!payMode)
        return;
    // The payment is for the full value of the document and carries the document's date; only its
    // time is that of the import.
    const TPostedPayment payment { d.Supplier.toInt(), payMode->PkId.toInt(), d.Value, d.Date };
    posting.PostPaymentChange(&payment, &header, nullptr, nullptr);
    TDocumentRowWriter(transaction, TDocumentTable::Payment, dwPartnerImport)
        .ByServer(QStringLiteral("PT_ID"), TServerValue::NextKey)
        .Set(QStringLiteral("PT_DATE"), d.Date)
        .Set(QStringLiteral("PT_TIME"), now)
        .Set(QStringLiteral("PT_POS"), site)
        .Set(QStringLiteral("PT_VALUE"), d.Value)
        .Set(QStringLiteral("PT_CURRVALUE"), d.Value)
        .Set(QStringLiteral("PM_ID"), payMode->PmId)
        .Set(QStringLiteral("PK_ID"), payMode->PkId)
        .Set(QStringLiteral("RC_ID"), rcId)
        .Set(QStringLiteral("ACC_ID"), d.Supplier)
        .Insert();
}

} // namespace

// Returns what follows the second dash. The first dash is overwritten so that the next search
// finds the second: "A-12-345" gives "345" and "A-1-2-3" gives "2-3". With a single dash the whole
// text comes back with the dash changed, so "12-345" gives "12#345"; without a dash it comes back
// as it is.
QString DocNumberOf(const QString &code)
{
    QString text = code;
    const qsizetype first = text.indexOf(u'-');
    if (first >= 0)
        text[first] = u'#';
    const qsizetype next = text.indexOf(u'-');
    return next >= 0 ? text.mid(next + 1) : text;
}

// Sets the number rules of the purchase lines, which allow a sign and dots between thousands. The
// field argument is the field's number in the line, which the refusal message names.
double ParseOkNumber(const QString &text, const QString &field)
{
    TPartnerNumberRule rule;
    rule.ThousandsDots = true;
    rule.AllowSign = true;
    return RequirePartnerNumber(text, rule, field);
}

TOkPurchaseImport::TOkPurchaseImport(fb::Transaction &transaction, int site, int user)
    : m_transaction(transaction)
    , m_site(site)
    , m_user(user)
{
}

TOkPurchaseImport::~TOkPurchaseImport() = default;

// Removes the staged lines of all documents. The commit covers the whole transaction, so other
// changes pending on it are committed too.
void TOkPurchaseImport::ClearStaging()
{
    fb::Query clear(&m_transaction, QStringLiteral("DELETE FROM TMP_OK_PURCHASES"));
    clear.execute();
    m_transaction.commitRetaining();
}

// Works in two passes because the codes must be known before the first row is staged: the old rows
// of a code are deleted between the passes. Deleting them inside the second loop would also remove
// lines staged a moment before.
void TOkPurchaseImport::ImportLines(const QStringList &lines)
{
    QStringList refused;
    // Sized 26 so that an index is the field's number in the line, 1 to 25; element 0 stays empty.
    QList<std::array<QString, 26>> fields;
    QStringList codes;
    for (const QString &text : lines) {
        std::array<QString, 26> f;
        const QString line = text.trimmed();
        qsizetype pos = 0;
        for (std::size_t i = 1; i <= 25 && !line.isEmpty(); ++i)
            NextCsvToken(pos, line, f[i], QChar(0x1E));
        // A blank line is kept too, with empty fields, so that entry n here remains line n of the
        // input. The second loop relies on this for its blank test and for the line numbers in
        // messages.
        fields << f;
        if (!line.isEmpty() && !codes.contains(f[8]))
            codes << f[8];
    }
    // A code this file holds is the file's document: lines an earlier run of the
    // dialog staged for it go.
    for (const QString &code : std::as_const(codes))
        dropStagedDocument(code);
    int lineNumber = 0;
    for (const std::array<QString, 26> &row : std::as_const(fields)) {
        ++lineNumber;
        if (lines.at(lineNumber - 1).trimmed().isEmpty())
            continue;
        const std::array<QString, 26> &f = row;
        // A refused line does not end the loop: the following lines are still checked, so one run
        // reports the refusals of the whole input.
        try {
            stageLine(f);
        } catch (const ERefusedField &error) {
            const QString message = RefusedLineText(FileName, lineNumber, error.Field, error.Refusal);
            if (Log) {
                Log(message);
                Log(tr("Το παραστατικό ") + f[8] + tr(" δεν καταχωρήθηκε."));
            }
            if (Error)
                Error(f[8], message);
            // Each refused line is reported, but its code is noted once, so the document is
            // dropped once after the loop.
            if (!refused.contains(f[8]))
                refused << f[8];
        }
    }
    // A document is created whole or not at all: the staged lines of a document
    // with a refused line go.
    for (const QString &code : std::as_const(refused))
        dropStagedDocument(code);
    // Comes after the refused documents are gone, so a document already reported for a bad line is
    // not reported again for its header.
    refuseDisagreeingDocuments();
    // Committed before any document is created, so that an error in createDocuments does not undo
    // the staging.
    m_transaction.commitRetaining();
    createDocuments();
}

void TOkPurchaseImport::dropStagedDocument(const QString &code)
{
    // The limit is the width stageLine sets for field 8, so the two must change together.
    if (code.size() > 20)
        return; // never staged
    // Nothing is committed here; ImportLines commits once after its last drop.
    fb::Query drop(&m_transaction, QStringLiteral("DELETE FROM TMP_OK_PURCHASES WHERE TMP_CODE = :CODE"));
    drop.setParam(QStringLiteral("CODE"), code);
    drop.execute();
}

void TOkPurchaseImport::refuseDisagreeingDocuments()
{
    // One document per code: every line of a code repeats its header. A code whose
    // lines disagree on one is no document the import can tell.
    QString columns;
    for (const THeaderField &field : HeaderFields)
        columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(field.Column);
    // DISTINCT leaves a single row for a code whose lines agree on the header, so two or more rows
    // for one code mean a disagreement.
    auto rows = fb::SelectRows(m_transaction, QStringLiteral("SELECT DISTINCT TMP_CODE, %1 FROM TMP_OK_PURCHASES "
                                                             "ORDER BY TMP_CODE").arg(columns));
    QMap<QString, QList<QStringList>> headers;
    while (rows->next()) {
        QStringList values;
        for (int i = 0; i < int(std::size(HeaderFields)); ++i) {
            const QVariant value = rows->value(i + 1);
            // Dates are written the way the input has them, so that the message can be compared
            // with the file.
            values << (value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                          : value.toString().trimmed());
        }
        headers[rows->asString(0).trimmed()] << values;
    }
    // The result is read to its end and closed before the loop below deletes from the same table.
    rows->close();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it->size() < 2)
            continue;
        QStringList differences;
        for (int i = 0; i < int(std::size(HeaderFields)); ++i) {
            // Only fields with more than one distinct value are named, with those values sorted.
            // Lines of one code with the types 101 and 102 and an otherwise equal header give
            // "πεδίο 6 (101, 102)".
            QStringList seen;
            for (const QStringList &values : *it)
                if (!seen.contains(values.at(i)))
                    seen << values.at(i);
            seen.sort();
            if (seen.size() > 1)
                differences << tr("πεδίο %1 (%2)").arg(QString::fromLatin1(HeaderFields[i].Field),
                                                        seen.join(QStringLiteral(", ")));
        }
        if (Error)
            Error(it.key(), tr("Οι γραμμές του παραστατικού διαφέρουν: ") + differences.join(QStringLiteral("; "))
                                + tr(". Το παραστατικό δεν καταχωρήθηκε."));
        if (Log)
            Log(tr("Το παραστατικό ") + it.key() + tr(" δεν καταχωρήθηκε."));
        dropStagedDocument(it.key());
    }
}

// Stages one line, or throws ERefusedField before anything of it is written, since every check
// stands ahead of the insert. The texts are checked first, then the date, then the numbers, so a
// line with several bad fields is refused for the first one in that order.
void TOkPurchaseImport::stageLine(const std::array<QString, 26> &f)
{
    // The staging columns' widths.
    const std::pair<int, int> widths[] = { { 1, 20 }, { 2, 20 }, { 3, 20 }, { 4, 100 }, { 6, 10 }, { 7, 100 },
        { 8, 20 }, { 12, 20 }, { 13, 20 }, { 14, 100 } };
    for (const auto &[i, width] : widths)
        RequirePartnerText(f[i], width, QString::number(i));
    QDate date;
    try {
        date = ParseOkDate(f[5]);
    } catch (const EConvertError &) {
        // ImportLines catches only ERefusedField, so the date error is turned into one; as an
        // EConvertError it would end the whole import.
        throw ERefusedField(QStringLiteral("5"), tr("δεν είναι ημερομηνία «%1»").arg(f[5].trimmed()));
    }
    double numbers[26] = {};
    for (const int i : { 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 })
        numbers[i] = ParseOkNumber(f[i], QString::number(i));
    fb::Query insert(&m_transaction,
                     QStringLiteral(
                         "INSERT INTO TMP_OK_PURCHASES (TMP_BRANCHAFM, TMP_SUPCODE, TMP_AFM, TMP_SUPNAME, TMP_DATE, "
                         "TMP_TYPE, TMP_TYPEDESC, TMP_CODE, TMP_NETVALUE, TMP_VATVALUE, TMP_VALUE, TMP_ITEMCODE, "
                         "TMP_BARCODE, TMP_ITEMDESC, TMP_LINE, TMP_QUANTITY, TMP_PRICE, TMP_BASEVALUE, TMP_DISCPERC, "
                         "TMP_DISCVALUE, TMP_INETVALUE, TMP_VAT, TMP_IVATVALUE, TMP_IVALUE, TMP_RETAILPRICE, TMP_NO, "
                         "TMP_TRIM_BARCODE) VALUES (:F1, :F2, :F3, :F4, :F5, :F6, :F7, :F8, :F9, :F10, :F11, :F12, "
                         ":F13, :F14, :F15, :F16, :F17, :F18, :F19, :F20, :F21, :F22, :F23, :F24, :F25, :NO, :TRIM)"));
    for (const int i : {1, 2, 3, 4, 6, 7, 8, 12, 13, 14})
        insert.setParam(QStringLiteral("F%1").arg(i), f[i]);
    insert.setParam(QStringLiteral("F5"), date);
    for (const int i : {9, 10, 11, 16, 17, 18, 21, 23, 24, 25})
        insert.setParam(QStringLiteral("F%1").arg(i), numbers[i]);
    insert.setParam(QStringLiteral("F19"), RoundDecimals(CurrencyDecimals, numbers[19]));
    insert.setParam(QStringLiteral("F20"), RoundDecimals(CurrencyDecimals, numbers[20]));
    // Line number and VAT rate are stored as whole numbers, halves rounded away from zero.
    // DocumentsSql compares the rate with 6, 13, 24 and 0, so a stored fraction would match none
    // of its sums.
    insert.setParam(QStringLiteral("F15"), static_cast<int>(std::lround(numbers[15])));
    insert.setParam(QStringLiteral("F22"), static_cast<int>(std::lround(numbers[22])));
    // These two values are derived and have no width check above, so they are cut to 10 and 20
    // characters here. The document number becomes RC_NO and is part of what identifies the
    // document.
    insert.setParam(QStringLiteral("NO"), DocNumberOf(f[8]).left(10));
    insert.setParam(QStringLiteral("TRIM"), PurchaseLineBarcode(f[13], f[12]).left(20));
    insert.execute();
}

// Stores the staged documents one at a time. A document that lacks a mapping, a supplier or an
// item is reported and skipped, and the next one follows. A database error that is thrown ends the
// run, but the documents committed before it remain.
void TOkPurchaseImport::createDocuments()
{
    const auto log = [this](const QString &text) {
        if (Log)
            Log(text);
    };
    const auto error = [this](const QString &code, const QString &comment) {
        if (Error)
            Error(code, comment);
    };
    // Groups by the header fields as well as the code, so codes with differing headers must have
    // been dropped before; each header would otherwise become a document of its own.
    auto documents = fb::SelectRows(m_transaction, QString::fromLatin1(DocumentsSql));
    QList<TOkDocument> docs;
    while (documents->next()) {
        TOkDocument d;
        d.Code = documents->asString(0).trimmed();
        d.Date = documents->asDate(1);
        d.Type = documents->asString(2).trimmed();
        d.No = documents->asString(3).trimmed();
        d.Series = documents->value(4);
        d.Kind = documents->value(5);
        d.PayType = documents->value(6);
        d.SdId = documents->value(7);
        d.Supplier = documents->value(8);
        d.Value = Sum(*documents, 9);
        // For k = 2 this reads columns 12 and 16, the net and VAT sums of rate 24, which
        // StoreDocument writes to slot 3.
        for (int k = 0; k < 4; ++k) {
            d.Nv[k] = Sum(*documents, 10 + k);
            d.Vv[k] = Sum(*documents, 14 + k);
        }
        docs << d;
    }
    documents->close();

    // DISTINCT takes staged rows that are alike in all twelve columns as one line. The column
    // order matters: the code below reads the values by position.
    fb::Query lines(&m_transaction,
                    QStringLiteral("SELECT DISTINCT T.TMP_LINE, T.TMP_ITEMCODE, T.TMP_QUANTITY, T.TMP_PRICE, T.TMP_VAT, "
                                   "T.TMP_IVALUE, T.TMP_INETVALUE, T.TMP_DISCVALUE, T.TMP_DISCPERC, T.TMP_ITEMDESC, "
                                   "T.TMP_TRIM_BARCODE, T.TMP_RETAILPRICE FROM TMP_OK_PURCHASES T WHERE T.TMP_CODE = :CODE "
                                   "ORDER BY T.TMP_LINE"));
    fb::Query byBarcode(&m_transaction, QStringLiteral("SELECT G.IP_ID, P.IT_ID FROM GETPRICE(:BC, 0, 0) G JOIN "
                                                       "ITEMPRICE P ON P.IP_ID = G.IP_ID"));
    // When several price rows fit the supplier code, the one with the highest IP_ID is taken,
    // among those with no end date and with ACC_PRICEID null or 0.
    fb::Query bySupplier(&m_transaction,
                         QStringLiteral("SELECT FIRST 1 P.IP_ID, P.IT_ID FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                        "WHERE I.IT_SUPCODE = :CODE AND P.IP_DATEVALID2 IS NULL AND "
                                        "COALESCE(P.ACC_PRICEID, 0) = 0 ORDER BY P.IP_ID DESC"));
    fb::Query vat(&m_transaction, QStringLiteral("SELECT FIRST 1 VAT_CODE, VAT_DATA FROM VAT WHERE VAT_DATA = :RATE"));
    fb::Query markup(&m_transaction, QStringLiteral("UPDATE ITEM SET IT_MARKUP = :M WHERE IT_CODE = :CODE OR "
                                                    "IT_SUPCODE = :CODE"));
    fb::Query payModes(&m_transaction,
        QStringLiteral("SELECT M.PM_ID, M.PK_ID FROM PAYTYPE T JOIN PAYMODE M ON M.PM_ID = T.PM1_ID WHERE "
                       "T.PA_ID = :PA"));

    for (const TOkDocument &d : std::as_const(docs)) {
        bool failed = false;
        if (d.Series.isNull()) {
            error(d.Code, tr("Δεν υπάρχει αντιστοίχιση του κωδικού ") + d.Type + tr(" με την εφαρμογή."));
            log(tr("Το παραστατικό ") + d.Code + tr(" δεν καταχωρήθηκε."));
            failed = true;
        }
        // Checked even when the series is missing, so that a document lacking both is reported for
        // both in one run.
        if (d.Supplier.isNull()) {
            error(d.Code, tr("Δεν υπάρχει αντιστοιχισμένος προμηθευτής στην εφαρμογή."));
            log(tr("Το παραστατικό ") + d.Code + tr(" δεν καταχωρήθηκε."));
            failed = true;
        }
        if (failed)
            continue;
        // What makes the document one is its date, series, number and supplier.
        const TDocumentClaim identity = OkPurchaseClaim(d.Supplier.toInt(), d.Series.toInt(), d.No, d.Date);
        // Staged lines remain after their document is stored, so a later run meets them again.
        // Such a document is passed over here without a message and before a receipt id is drawn.
        if (ClaimedDocumentStored(m_transaction, identity))
            continue;

        log(d.Date.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + d.Code);
        // Taken once, so that the header, the lines and the payment carry the same time even when
        // storing is tried again.
        const QDateTime now = Now();
        // The id is drawn before the lines are built because each of them carries it. A generator
        // is not rolled back, so a document rejected later leaves a gap in the ids.
        const int rcId = static_cast<int>(fb::GeneratorValue(m_transaction, QStringLiteral("RECEIPT_SEQ")));
        QList<TOkLine> docLines;
        QList<std::tuple<QString, double, double, double>> markups;
        lines.setParam(QStringLiteral("CODE"), d.Code);
        lines.execute();
        QList<QList<QVariant>> staged;
        while (lines.next()) {
            QList<QVariant> row;
            for (int i = 0; i < 12; ++i)
                row << lines.value(i);
            staged << row;
        }
        for (const QList<QVariant> &row : std::as_const(staged)) {
            const QString itemCode = row[1].toString().trimmed();
            const QString desc = row[9].toString().trimmed();
            const QString barcode = row[10].toString().trimmed();
            QVariant ipId, itId;
            byBarcode.setParam(QStringLiteral("BC"), barcode);
            byBarcode.execute();
            if (byBarcode.next()) {
                ipId = byBarcode.value(0);
                itId = byBarcode.value(1);
            }
            byBarcode.close();
            // The supplier's item code is tried only when the barcode has led to no price row.
            if (ipId.isNull()) {
                bySupplier.setParam(QStringLiteral("CODE"), itemCode);
                bySupplier.execute();
                if (bySupplier.next()) {
                    ipId = bySupplier.value(0);
                    itId = bySupplier.value(1);
                }
                bySupplier.close();
            }
            if (ipId.isNull()) {
                error(d.Code, tr("Το είδος ") + desc + tr(" με κωδικό ") + itemCode + tr(" δεν βρέθηκε."));
                log(tr(" Το είδος ") + desc + tr(" με κωδικό ") + itemCode + tr(" δεν βρέθηκε."));
                // The loop goes on after an unknown item, so that all unknown items of the
                // document are reported and the markups of its other lines are still gathered.
                failed = true;
            }
            vat.setParam(QStringLiteral("RATE"), row[4]);
            vat.execute();
            // A rate without a row in the VAT table leaves both values null, and the markup below
            // then reckons with a rate of 0.
            QVariant vatCode, vatData;
            if (vat.next()) {
                vatCode = vat.value(0);
                vatData = vat.value(1);
            }
            vat.close();
            TOkLine line;
            line.Columns = { { QStringLiteral("IS_DATE"), d.Date }, { QStringLiteral("IS_TIME"), now.time() },
                { QStringLiteral("IS_POS"), m_site }, { QStringLiteral("RC_ID"), rcId },
                { QStringLiteral("ACC_ID"), d.Supplier }, { QStringLiteral("IS_KIND"), d.Kind },
                { QStringLiteral("IP_ID"), ipId }, { QStringLiteral("IT_BARCODE"), barcode },
                { QStringLiteral("IS_QUANT"), row[2] }, { QStringLiteral("IS_VALUE"), row[5] },
                { QStringLiteral("IS_NETVALUE"), row[6] }, { QStringLiteral("IS_DISC"), row[7] },
                { QStringLiteral("IS_DISCP"), row[8] }, { QStringLiteral("VAT_CODE"), vatCode },
                { QStringLiteral("VAT_DATA"), vatData }, { QStringLiteral("IS_PRICE"), row[3] } };
            // Filled from the same values as the columns above; if the two came apart, the posted
            // totals would no longer match the stored line.
            line.Posted.IpId = ipId;
            line.Posted.ItId = itId;
            line.Posted.Barcode = barcode;
            line.Posted.Quant = row[2].toDouble();
            line.Posted.NetValue = row[6].toDouble();
            line.Posted.Kind = d.Kind.toInt();
            docLines << line;
            const int kind = d.Kind.toInt();
            // For other kinds the list stays empty and writeMarkups does nothing.
            if (kind == 22 || kind == 23)
                markups << std::make_tuple(itemCode, row[11].toDouble(), row[3].toDouble(), vatData.toDouble());
        }
        // The markup is written at once on the dialog's transaction, even for a rejected document.
        const auto writeMarkups = [&] {
            for (const auto &[code, retail, cost, rate] : std::as_const(markups)) {
                // A cost of 0 would divide by zero, and a retail price of 0 would give a markup of
                // -100, so such lines leave the item's markup as it is.
                if (retail == 0 || cost == 0)
                    continue;
                // The retail price is freed of VAT and compared with the cost. Retail 12.40, rate
                // 24 and cost 8 give 12.40 / 1.24 = 10, then 10 / 8 = 1.25, a markup of 25
                // percent.
                const double value = ((retail / (1 + rate / 100)) / cost - 1) * 100;
                markup.setParam(QStringLiteral("M"), RoundDecimals(PriceDecimals, value));
                markup.setParam(QStringLiteral("CODE"), code);
                // The value is computed beforehand, so running the update again gives the same
                // result.
                WithLockRetries([&markup] { markup.execute(); });
            }
        };
        if (failed) {
            writeMarkups();
            error(d.Code, tr("Το παραστατικό δεν καταχωρήθηκε. Βρέθηκαν άγνωστοι κωδικοί"));
            continue;
        }

        // Stays empty when the series has no pay type or the pay type has no pay mode;
        // StoreDocument then writes no payment.
        std::optional<TOkPayMode> payMode;
        if (!d.PayType.isNull()) {
            payModes.setParam(QStringLiteral("PA"), d.PayType);
            payModes.execute();
            if (payModes.next())
                payMode = TOkPayMode { payModes.value(0), payModes.value(1) };
            payModes.close();
        }
        // The document's identity is claimed first, then its markups, header, lines and
        // payment are posted and stored, whole or not at all. Another run storing the
        // same document is waited for; once it has committed the document is its.
        TClaimResult claimed = TClaimResult::Claimed;
        // Each try sets the savepoint anew and has to claim again, because the rollback also
        // undoes the claim. The receipt id and the time stay those of the first try.
        for (int attempt = 1;; ++attempt) {
            Execute(m_transaction, QStringLiteral("SAVEPOINT OK_DOCUMENT"));
            try {
                claimed = ClaimDocument(m_transaction, identity, rcId, m_site);
                if (claimed == TClaimResult::Claimed) {
                    // A lock conflict on a markup is tried three times inside writeMarkups before
                    // it reaches this loop, which then starts the whole document over; one update
                    // can thus run up to nine times.
                    writeMarkups();
                    StoreDocument(m_transaction, m_site, m_user, d, rcId, docLines, payMode, now.time());
                }
                break;
            } catch (const fb::DatabaseError &failure) {
                // Rolled back before deciding between another try and the rethrow, so that nothing
                // of the document is left in the transaction either way.
                Execute(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT OK_DOCUMENT"));
                // The totals another run was posting meanwhile: stored again on what it committed.
                if (!IsLockConflict(failure) || attempt >= LockAttempts)
                    throw;
            } catch (...) {
                // Errors from elsewhere, such as the posting, undo the document in the same way
                // but are never tried again.
                Execute(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT OK_DOCUMENT"));
                throw;
            }
        }
        // Reached without an exception when the claim was not granted. The savepoint is rolled
        // back, nothing is stored, and only a document taken by another run is logged.
        if (claimed != TClaimResult::Claimed) {
            Execute(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT OK_DOCUMENT"));
            if (claimed == TClaimResult::Taken)
                log(tr("Το παραστατικό ") + d.Code + tr(" καταχωρήθηκε από άλλη εισαγωγή και δεν καταχωρήθηκε ξανά."));
            continue;
        }
        // Each document is committed by itself, so an error in a later one cannot undo it, and
        // another run waiting on its rows can go on.
        m_transaction.commitRetaining();
    }
}

} // namespace OkPurchases
