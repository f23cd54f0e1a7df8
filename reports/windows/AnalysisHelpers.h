#pragma once

#include <reports/forms/ReportColumns.h>

#include <QString>

class TDataSet;

// The joins of a document's payment rows (P) and their pay mode (PM).
QString PaymentJoins();
// A pay-mode column (PM_CODE, PM_DESC) is shown, grouped or ordered: the
// document lists then have a row per payment row. Without one the payment
// rows are left out of the join, so a document paid in two ways counts once.
bool PayModeColumnChosen(const TReportColumns &columns);

// The directives of the item statistics per day: the date and counter
// columns, the day and item groups, the item order and the two chart series.
QString ItemDayDirectives();

// The sum of the eight VAT-class columns of a document header, as
// "(R.<column>1+...+R.<column>8)" (RC_TOTNV: net values, RC_TOTFV: VAT).
QString HeaderClassSum(const char *column);

// The optional per-class columns of a document header: eight net-value
// columns, then eight VAT columns, hidden and summed. Names and labels hold
// "%1" for the class number (labels are Greek source texts of the
// "ReportWindows" context); each value is the net or VAT expression of the
// class, built from its header column (R.RC_TOTNV<n>, R.RC_TOTFV<n>).
struct TVatClassColumns
{
    QString NetName; // "NET_V%1"
    QString VatName; // "VAT_V%1"
    const char *NetLabel; // "Καθ.Αξία(%1)"
    const char *VatLabel; // "Αξία ΦΠΑ(%1)"
    // The expression of a header column, given as %1: "%1*DK.DK_ST_OVF*DK.DK_CANC_F".
    QString Value;
};
void AddVatClassFields(TDataSet &data, const TVatClassColumns &columns);

// The optional tax number of the document's account (ACC), its deliverer
// (ACC2: ACC_CODE1, ACC_NAME1), its operator (U) and its discount.
void AddDocumentPartyFields(TDataSet &data);

// The optional code and description of the item's four categories: IF<n>_CODE
// "Ομ.<n>" and IF<n>_DESC "Ομάδα <n>" over the aliases IF1 .. IF4.
void AddItemGroupFields(TDataSet &data);
