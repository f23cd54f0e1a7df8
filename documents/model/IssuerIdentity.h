#pragma once

#include <QString>

#include <functional>

namespace fb {
class Transaction;
}

// The text told when a fiscal document is printed or sent while the company's
// tax number (COMPANY_AFM) is empty: it names the window where it is set.
QString MissingIssuerTaxIdText();

// Whether the document (RC_ID, RC_POS) is a fiscal one: its series carries a tax
// platform invoice type (INV_CODE), or it is a sales document (DK_TYPE 2) other
// than a customer or handheld order.
bool IsFiscalDocument(fb::Transaction &transaction, int rcId, int rcPos);

// Tells MissingIssuerTaxIdText() through tell when the company's tax number is
// empty and the document is fiscal, once for the run of the program on the
// transaction's database: the first fiscal document printed or sent tells, the
// documents after it go without a word. Whether it told.
bool WarnMissingIssuerTaxId(fb::Transaction &transaction, int rcId, int rcPos,
                            const std::function<void(const QString &text)> &tell);

// Forgets the databases already told about (tests).
void ResetIssuerTaxIdWarnings();
