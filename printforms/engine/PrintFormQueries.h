#pragma once

#include <QString>

// The statements that bind each record kind of a print form to its data. All
// take the record as :ID and :RC_POS; the document and receipt statements also
// the fiscal year as :FY_ID.

// The main statement of a kind (empty for an unknown kind).
QString PrintFormMainSql(int kind);
// The payments of a document (kinds 1, 3 and 5; empty for the others).
QString PrintFormPaymentSql(int kind);
