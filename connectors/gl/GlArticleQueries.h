#pragma once

#include "GlArticleBuilder.h"

#include <QDate>

namespace fb {
class Transaction;
}

// What one export run builds: the file type, the range and the two tasks.
struct TGlExportRun
{
    TGlFileType FileType = TGlFileType::Kef;
    bool GlOverall = false;
    bool ExportSale = true;
    bool ExportPayment = true;
    QDate From;
    QDate To;
};

// The texts of the three queries (sales GLTRFDS, payments GLPAYFDS, parties
// CustomerFDS), each holding the date-filter marker "/*DATEFLT*/".
QString GlSalesQueryText();
QString GlPaymentQueryText();
QString GlCustomerQueryText();

// Replaces every date-filter marker (in any case) by the condition on RC.RC_DATE
// between the parameters :GLDATE1 and :GLDATE2, both inclusive.
QString ApplyGlDateFilter(const QString &sql);

// Runs the queries of the range on the transaction and builds the article lines
// and, for types 4 to 6, the trading parties.
TGlArticleBuilder BuildGlArticles(fb::Transaction &transaction, const TGlExportRun &run);
