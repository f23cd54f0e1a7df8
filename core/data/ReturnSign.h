#pragma once

#include <QString>

#include <initializer_list>

// The sign rule of the document and payment kinds, in one place for every reader
// of the documents: the posting, the rebuild, the statements, the reports and the
// exports.
//
// A kind gives back what a sale or a purchase takes when none of its factors is
// positive and one is negative: the returns and credit notes and their
// cancellations (DOCKIND), the pay kind of cash paid back (PAYKIND). A line or a
// payment moves the totals by its own kind's factors, signed by its document
// kind's DK_CANC_F, and negated once more when the document's kind gives back and
// its own kind does not: the lines of a till return carry the till's sale kinds, its
// cash paid back the cash pay kind.

// Whether the factors give back: none positive, one negative.
bool GivesBack(std::initializer_list<int> factors);

// The same in SQL: whether the DOCKIND row of alias kind gives back (a condition).
QString ReturningKindSql(const QString &kind);
// The return's sign of a line, -1 or 1, over the DOCKIND rows of its document
// (alias documentKind) and of its own kind (alias lineKind).
QString ReturnSignSql(const QString &documentKind, const QString &lineKind);
// The return's sign of a payment over the DOCKIND row of its document (alias
// documentKind) and the PAYKIND row of its pay kind (alias payKind).
QString PaymentReturnSignSql(const QString &documentKind, const QString &payKind);
// The whole sign of a line: its document kind's DK_CANC_F times the return's sign.
QString LineSignSql(const QString &documentKind, const QString &lineKind);
// The whole sign of a payment: its document kind's DK_CANC_F times the return's sign.
QString PaymentSignSql(const QString &documentKind, const QString &payKind);

// The same rule for a sum that reads none of the own kind's factors (a file that
// names no kind, the takings per pay mode): the direction of the line or payment,
// its document kind's DK_CANC_F (1 for a kind DOCKIND lacks), negated when the
// document's kind or its own kind gives back. A till return's line and a credit
// note's line, cash paid back under the receiving kind and under the paying one,
// all count against the sales and the takings alike.
QString LineDirectionSql(const QString &documentKind, const QString &lineKind);
QString PaymentDirectionSql(const QString &documentKind, const QString &payKind);
