#pragma once

#include <QString>

class TFormRegistry;

// Registers the windows of this folder by class name: TGenPrmForm, TSalesPrmForm,
// TPurchasePrmForm, TFiscalYearForm and the dialogs TFiscalYearDelete and
// TMoveStockCost.
void RegisterParamForms(TFormRegistry &registry);

// Opens a registered window of this folder as a child of the main window with the
// right id; without a main window it is shown on its own.
void OpenParamWindow(const QString &className, int rightId);

// The menu commands of the utilities menu, each with its right id: "Γενικές"
// (991101), "Παράμετροι Πωλήσεων" (49901), "Παράμετροι Αγορών" (59901),
// "Χρήσεις-Περίοδοι" (997001).
void OpenGeneralParamsWindow();
void OpenSalesParamsWindow();
void OpenPurchaseParamsWindow();
void OpenFiscalYearWindow();

// The modal dialogs of the fiscal years, run at once: "Διαγραφή Χρήσης" (997002)
// and "Μεταφορά Κόστους Αποθήκης σε Αξία Απογραφής" (19911).
void OpenFiscalYearDeleteDialog();
void OpenMoveStockCostDialog();
