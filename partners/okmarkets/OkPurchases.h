#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace fb {
class Transaction;
}

// The chain's purchase documents ("ago" + OK_SHOPNO): lines of 25 fields
// separated by 0x1E, staged in the connection's rows of TMP_OK_PURCHASES, then
// one posted purchase document (RECEIPT, ITEMSALE, PAYMENT) per document code.
namespace OkPurchases {

// The number of a document code: the first "-" becomes "#" and the text after
// the next "-" is the number; without a further "-" the whole changed text.
QString DocNumberOf(const QString &code);

// A number of the file: "." thousands separators removed, "," the decimal mark,
// a sign allowed, at most the 9 digits before the mark that the staging columns
// hold; any other text (an empty one too) throws ERefusedField naming the field.
double ParseOkNumber(const QString &text, const QString &field);

// The import of one dialog: its staged rows live as long as its connection.
class TOkPurchaseImport final
{
public:
    // site: RC_POS, CA_POS, IS_POS, PT_POS and the RC_BARCODE base; user: RC_OPERATOR.
    TOkPurchaseImport(fb::Transaction &transaction, int site, int user);
    ~TOkPurchaseImport();

    // Deletes this connection's staged rows (the dialog opening).
    void ClearStaging();
    // Stages every line, commits, then creates the documents, one per document code:
    // a code whose lines disagree on a header field (AFM, date, type, total) is
    // refused whole and named. A line with a number,
    // date or text the staging row cannot take is refused, named by FileName, its
    // number and the field: its whole document is left out and listed (Error), the
    // other documents go on. A database error throws with its own message; documents
    // committed stay, and the document in hand is undone whole, its posting included.
    void ImportLines(const QStringList &lines);

    // The file named in the messages of refused lines.
    QString FileName;

    std::function<void(const QString &)> Log;
    // (document code, comment)
    std::function<void(const QString &, const QString &)> Error;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // The currency decimals of the discount fields; the price decimals of the markup.
    int CurrencyDecimals = 2;
    int PriceDecimals = 2;

private:
    // Throws ERefusedField for a field the staging row cannot take.
    void stageLine(const std::array<QString, 26> &f);
    // Deletes the staged lines of a document code.
    void dropStagedDocument(const QString &code);
    // Refuses, names and drops every staged code whose lines disagree on a field
    // of the document's header (supplier AFM, date, type, total).
    void refuseDisagreeingDocuments();
    void createDocuments();

    fb::Transaction &m_transaction;
    int m_site;
    int m_user;
};

} // namespace OkPurchases
