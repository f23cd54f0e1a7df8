/*
 * Describes the business menus as constant tables and picks the window of the commands that depend
 * on the back office. Each entry of Menus names its own table of rows, and a row holds its level,
 * number, caption, window class and kind, with a special command or a further string where needed.
 * Callers read it all through BusinessMenus(); the numbers of the rows marked BackOfficeChoice are
 * the ones BackOfficeWindow() resolves to a class name. Numbers repeat between menus, and some
 * rows carry 0 or -1, so a number alone does not identify a row.
 */
#include "BusinessCommands.h"

#include <QCoreApplication>

namespace {

// Rows are positional: a Child row leaves out the trailing fields, and only 10002 spells out a
// special command here. The captions stay plain literals, because QT_TRANSLATE_NOOP merely marks
// them for extraction under the context MainMenus; the lookup has to use that same context, and
// editing a literal detaches it from its existing translation. Row order is not numeric order:
// 10003 stands last, so a search must not assume sorted numbers.
const TMenuCommandDef MenuStockItems[] = {
    {0, 10001, QT_TRANSLATE_NOOP("MainMenus", "Είδη"), "TItemForm", TCommandKind::Child},
    {0, 10002, QT_TRANSLATE_NOOP("MainMenus", "Απογραφή Χρήσης"), "TStockInventoryForm", TCommandKind::Special, TSpecialCommand::StockInventory},
    {0, 10004, QT_TRANSLATE_NOOP("MainMenus", "Φυσική Απογραφή"), "TStockDocForm", TCommandKind::Child},
    {0, 10005, QT_TRANSLATE_NOOP("MainMenus", "Φυσική Απογραφή / Ημερομηνία"), "TStockDoc2Form", TCommandKind::Child},
    {0, 10003, QT_TRANSLATE_NOOP("MainMenus", "Price Checker - Έλεγχος τιμής"), "TPriceCheckForm", TCommandKind::Child},
};
// Three rows are BackOfficeChoice: 11001, 2490001 and 2490005. The class written in them is not
// the whole answer, since BackOfficeWindow() chooses by number and back office kind. For 11001 and
// 2490005 the written class is the fallback; for 2490001 it is the only one. Row 11003 and the
// loyalty row -110004 name the same THestovaConnectionDM, so the special command, not the class,
// tells those two jobs apart. Rows 11013 and 11015 share a caption but open different windows.
const TMenuCommandDef MenuStockJobsItems[] = {
    {0, 11001, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση (Εισαγωγή) Ειδών"), "TRefreshItemForm", TCommandKind::Special, TSpecialCommand::BackOfficeChoice},
    {0, 11002, QT_TRANSLATE_NOOP("MainMenus", "Μαζική μεταβολή τιμών λιανικής"), "TPriceForm", TCommandKind::Child},
    {0, 750003, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση (Εισαγωγή) Ειδών από Φορ. Τερματικά"), "TStoreImpForm", TCommandKind::Child},
    {0, 740001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Ζυγιστικών"), "TScaleUpdForm", TCommandKind::Child},
    {0, 710001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Ταμειακών"), "TCashRegisterUpdate", TCommandKind::Child},
    {0, 750001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Φορ. Τερματικών"), "TStoreUpdForm", TCommandKind::Child},
    {0, 770001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Τερμ. Παραγγελίας"), "TOrderTermUpdForm", TCommandKind::Child},
    {0, 750002, QT_TRANSLATE_NOOP("MainMenus", "Λίστες Τιμών"), "TPricesListForm", TCommandKind::Child},
    {0, 10006, QT_TRANSLATE_NOOP("MainMenus", "Μαζική αλλαγή τιμών πώλησης"), "TChangePriceForm", TCommandKind::Child},
    {0, 10007, QT_TRANSLATE_NOOP("MainMenus", "Μαζική αλλαγή στοιχείων αποθήκης"), "TChangeItemForm", TCommandKind::Child},
    {0, 11003, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση (Εισαγωγή) Ειδών από Κεντρικό"), "THestovaConnectionDM", TCommandKind::Special, TSpecialCommand::HeadOfficeItems},
    {0, 11004, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπο Αποθήκης / Κατάστημα"), "TRemoteRemainForm", TCommandKind::Special, TSpecialCommand::RemoteRemain},
    {0, 2490001, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση (Εξαγωγή ) Ειδών"), "TRefreshItem3Form", TCommandKind::Special, TSpecialCommand::BackOfficeChoice},
    {0, 2490002, QT_TRANSLATE_NOOP("MainMenus", "Μετ/σμός Παραγγελιών"), "TOrderConvForm", TCommandKind::Child},
    {0, 2490003, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή παραγγελίας σε προμηθευτή"), "TOrderConv2Form", TCommandKind::Child},
    {0, 2490006, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή Τριγωνικών Στοιχείων"), "TTrigConvForm", TCommandKind::Child},
    {0, 2490004, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή παραστατικού προμηθευτή"), "TSmileImportDoc", TCommandKind::Child},
    {0, 2490005, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση Προμηθευτών"), "TRefreshSupplierForm", TCommandKind::Special, TSpecialCommand::BackOfficeChoice},
    {0, 11005, QT_TRANSLATE_NOOP("MainMenus", "Αυτόματη Δημιουργία Barcode X/M"), "TAutoCreateItemBarcode", TCommandKind::Child},
    {0, 11010, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Ηλεκτρονικού Καταστήματος"), "TMagentoForm", TCommandKind::Child},
    {0, 11011, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση ειδών Άριστα"), "TAristaForm", TCommandKind::Child},
    {0, 11012, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα ειδών ανά κατάστημα"), "TItemStockForm", TCommandKind::Child},
    {0, 11013, QT_TRANSLATE_NOOP("MainMenus", "Αρχεία τερματικών αποθήκης"), "TStoreInfoForm", TCommandKind::Child},
    {0, 11014, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή ειδών από ΟΚ Markets"), "TOkImportItemForm", TCommandKind::Modal},
    {0, 11015, QT_TRANSLATE_NOOP("MainMenus", "Αρχεία τερματικών αποθήκης"), "TStoreInfo2Form", TCommandKind::Child},
};
// Nesting is expressed by position alone: the Submenu row 122000 has level 0 and no class, the
// level 1 row after it belongs to it, and 12021, back at level 0, closes the group. Moving a level
// 1 row away from its header therefore changes its parent. The -1 row has neither class nor
// command, and the rows after it keep level 0, so it is not their parent.
const TMenuCommandDef MenuStockPrintItems[] = {
    {0, 12001, QT_TRANSLATE_NOOP("MainMenus", "Τελευταίες Αλλαγές Τιμών"), "TReportNewPriceForm", TCommandKind::Child},
    {0, 12002, QT_TRANSLATE_NOOP("MainMenus", "Τιμοκατάλογος Ειδών"), "TReportItem2Form", TCommandKind::Child},
    {0, 12003, QT_TRANSLATE_NOOP("MainMenus", "Ετικέτες Ειδών (Draft / Thermal)"), "TPrlabels1", TCommandKind::Child},
    {0, 12004, QT_TRANSLATE_NOOP("MainMenus", "Ετικέτες Ειδών (InkJet / LaserJet)"), "TItemPrintLabels", TCommandKind::Child},
    {0, 12005, QT_TRANSLATE_NOOP("MainMenus", "Είδη με πολλαπλές Τιμές/BarCode "), "TMultipleItemPrices", TCommandKind::Child},
    {0, 12006, QT_TRANSLATE_NOOP("MainMenus", "Άγνωστα Είδη"), "TReportStock1", TCommandKind::Child},
    {0, 160001, QT_TRANSLATE_NOOP("MainMenus", "Κόστος Προϊόντων"), "TRepItCostForm", TCommandKind::Child},
    {0, 12016, QT_TRANSLATE_NOOP("MainMenus", "Τιμοκατάλογος βάσει Αγορ/κής ΜΜ"), "TReportMetricPriceList", TCommandKind::Child},
    {0, 12017, QT_TRANSLATE_NOOP("MainMenus", "Ασυμφωνίες ΦΠΑ"), "TReportItemVAT", TCommandKind::Child},
    {0, -1, QT_TRANSLATE_NOOP("MainMenus", "Νέα είδη"), nullptr, TCommandKind::None},
    {0, 12008, QT_TRANSLATE_NOOP("MainMenus", "Ευρετήριο Ειδών"), "TReportItem1Form", TCommandKind::Child},
    {0, 12009, QT_TRANSLATE_NOOP("MainMenus", "Ισοζύγιο Αποθήκης"), "TReportStockBalance", TCommandKind::Child},
    {0, 12010, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα Ειδών"), "TReportStockRemain", TCommandKind::Child},
    {0, 12011, QT_TRANSLATE_NOOP("MainMenus", "Ισοζύγιο Αποθήκης / Κωδικό κίνησης"), "TReportStockDBalance", TCommandKind::Child},
    {0, 12012, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο Κίνησης"), "TReportItemJournal", TCommandKind::Child},
    {0, 12013, QT_TRANSLATE_NOOP("MainMenus", "Καρτέλα Είδους"), "TReportItemStatement", TCommandKind::Child},
    {0, 12014, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση Απογραφής"), "TReportStockInventory", TCommandKind::Child},
    {0, 12015, QT_TRANSLATE_NOOP("MainMenus", "Είδη για αναπαραγγελία"), "TReportStockReorder", TCommandKind::Child},
    {0, 122000, QT_TRANSLATE_NOOP("MainMenus", "Χρώμα / Μέγεθος"), nullptr, TCommandKind::Submenu},
    {1, 122001, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα"), "TColorSizeReportRemain", TCommandKind::Child},
    {0, 12021, QT_TRANSLATE_NOOP("MainMenus", "Ετικέτες Περφορέ ΟΚ Market"), "TOKPrintDrawLabelsForm", TCommandKind::Child},
};
// These rows carry the number 0, so they can't be told apart by number, only by class or position.
// Six of the windows also stand in the stock, sales or purchase tables under numbers of their own,
// for example TOkImportItemForm under 11014, and they have the same kind there; a change of kind
// should be made in both places. The last row writes TSpecialCommand::None only because the string
// after it is the seventh positional field and the sixth can't be skipped.
const TMenuCommandDef OK1Items[] = {
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή ειδών"), "TOkImportItemForm", TCommandKind::Modal},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Ετικέτες Περφορέ"), "TOKPrintDrawLabelsForm", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Ετικέτες Ειδών (InkJet / LaserJet)"), "TItemPrintLabels", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση πωλήσεων"), "TOKExportSalesForm", TCommandKind::Modal},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή προσφορών (Mix & Match)"), "TOKMixMatchForm", TCommandKind::Modal},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή παραστατικών"), "TOKImportPurchasesForm", TCommandKind::Modal},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση λογιστικής"), "TOKExportGLForm", TCommandKind::Modal, TSpecialCommand::None, "N19"},
};
// Row 730001 has a null class: its special command RetailSale is all that identifies what to run,
// so code that reads the class must allow for null. The doubled ampersand is Qt's way of writing
// one visible ampersand in a menu text, where a single one would mark a shortcut key. Row 40003
// appears again, with the same window, in the customers' menu.
const TMenuCommandDef MenuSalesItems[] = {
    {0, 40001, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Πώλησης"), "TSalesDocForm", TCommandKind::Child},
    {0, 730002, QT_TRANSLATE_NOOP("MainMenus", "Εκκρεμή Παραστατικά"), "TIdleSaleDocs", TCommandKind::Child},
    {0, 40000, QT_TRANSLATE_NOOP("MainMenus", "Ημερήσια Σύνολα - Ζ"), "TZTotalForm", TCommandKind::Child},
    {0, 40003, QT_TRANSLATE_NOOP("MainMenus", "Αποδείξεις Είσπραξης"), "TReceiptCustomerForm", TCommandKind::Child},
    {0, 40004, QT_TRANSLATE_NOOP("MainMenus", "Παραγγελίες Πελατών"), "TSalesOrderForm", TCommandKind::Child},
    {0, 730001, QT_TRANSLATE_NOOP("MainMenus", "Λιανική Πώληση"), nullptr, TCommandKind::Special, TSpecialCommand::RetailSale},
    {0, 130001, QT_TRANSLATE_NOOP("MainMenus", "Προσφορές - Δώρα (Mix && Match)"), "TGiftForm", TCommandKind::Child},
    {0, 130002, QT_TRANSLATE_NOOP("MainMenus", "Ομάδες ειδών (Mix && Match)"), "TGiftGroupForm", TCommandKind::Child},
    {0, 10004, QT_TRANSLATE_NOOP("MainMenus", "Διαχείριση Φυλλαδίου"), "TProspectusForm", TCommandKind::Child},
    {0, 40005, QT_TRANSLATE_NOOP("MainMenus", "Δωροεπιταγές"), "TGiftVoucherForm", TCommandKind::Child},
};
// Row 41001 is another BackOfficeChoice: TUpdateForm is the fallback, and kind 1 gets a different
// class from BackOfficeWindow(). Row 720001 is the one row in these tables with the kind
// ModalNormal. Row 760001 goes through the special command WaiterTables, while N47Items holds the
// same number and class as a plain Child. The last two rows have level 1 and belong to the Submenu
// row just above them.
const TMenuCommandDef MenuSalesJobsItems[] = {
    {0, 41001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Εμπορικής Εφαρμογής"), "TUpdateForm", TCommandKind::Special, TSpecialCommand::BackOfficeChoice},
    {0, 710002, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Πωλήσεων από Ταμειακές"), "TCashRegisterSalesUpdate", TCommandKind::Child},
    {0, 41002, QT_TRANSLATE_NOOP("MainMenus", "Monitor Ταμειακών Συστημάτων"), "TCaTraceForm", TCommandKind::Child},
    {0, 720001, QT_TRANSLATE_NOOP("MainMenus", "Φορολογικοί Εκτυπωτές"), "TFiscalPrinterControl", TCommandKind::ModalNormal},
    {0, 71003, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή αναφορών στο Hestova"), "TDailyZForm", TCommandKind::Special, TSpecialCommand::SendDailyReports},
    {0, 43501, QT_TRANSLATE_NOOP("MainMenus", "Εξαγωγή Λογιστικών άρθρων"), "TArticlePrintForm", TCommandKind::Child},
    {0, 41003, QT_TRANSLATE_NOOP("MainMenus", "Μαζική εξαγωγή παραστατικών"), "TSend2SalesForm", TCommandKind::Child},
    {0, 760001, QT_TRANSLATE_NOOP("MainMenus", "Κατασταση τραπεζιών"), "TWTableStatuslFrm", TCommandKind::Special, TSpecialCommand::WaiterTables},
    {0, 41004, QT_TRANSLATE_NOOP("MainMenus", "ΜΥΦ"), "TMYFForm", TCommandKind::Child},
    {0, 41005, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση πωλήσεων Άριστα"), "TAristaSaleForm", TCommandKind::Child},
    {0, 41006, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση πωλήσεων ΟΚ"), "TOKExportSalesForm", TCommandKind::Modal},
    {0, 41007, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή προσφορών (Mix & Match) ΟΚ"), "TOKMixMatchForm", TCommandKind::Modal},
    {0, 41007, QT_TRANSLATE_NOOP("MainMenus", "Kestrano Analytics"), nullptr, TCommandKind::Submenu},
    {1, 41008, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή πωλήσεων"), "TCloudUploadSalesForm", TCommandKind::Child},
    {1, 41009, QT_TRANSLATE_NOOP("MainMenus", "Εξαγωγή πωλήσεων"), "TCloudSalesExportForm", TCommandKind::Modal},
};
// Five Submenu rows divide this table, and each owns the level 1 rows up to the next level 0 row:
// the first group runs from 42003 to 42012, five rows in all. Four of the headers have the number
// 0, so they can't be found by number. After the colour and size group the rows return to level 0,
// and 42008 to 42014 stand directly in the menu. TPurchaseSales and TRepHFS are also offered by
// the purchase prints, but under other numbers.
const TMenuCommandDef MenuSalesPrintItems[] = {
    {0, 42001, QT_TRANSLATE_NOOP("MainMenus", "Monitor / Σύνολα Ταμείου "), "TCashierSalesForm", TCommandKind::Child},
    {0, 42002, QT_TRANSLATE_NOOP("MainMenus", "Monitor / Σύνολο Καταστήματος"), "TSalesForm", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεων"), nullptr, TCommandKind::Submenu},
    {1, 42003, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Ταμείο"), "TReportSalesCash", TCommandKind::Child},
    {1, 42004, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Ημερομηνία"), "TReportSalesDaily", TCommandKind::Child},
    {1, 42005, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Ώρα"), "TReportSalesHour2", TCommandKind::Child},
    {1, 42006, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση Πωλήσεων"), "TReportSales1", TCommandKind::Child},
    {1, 42012, QT_TRANSLATE_NOOP("MainMenus", "Ανάλυση ΦΠΑ Πωλήσεων"), "TRVATDetailSales", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεων Ειδών"), nullptr, TCommandKind::Submenu},
    {1, 42009, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις Ειδών / Ημέρα"), "TSalesItem", TCommandKind::Child},
    {1, 42010, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Κατηγορία"), "TReportSalesItemGroup", TCommandKind::Child},
    {1, 42015, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Φορ.Τμήμα"), "TReportSalesDepartment", TCommandKind::Child},
    {1, 42016, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις ειδών / ώρα"), "TReportSalesItemHour", TCommandKind::Child},
    {1, 42017, QT_TRANSLATE_NOOP("MainMenus", "Top πωλήσεων ειδών"), "TSalesReportTop", TCommandKind::Child},
    {1, 42021, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Ομάδα ζύγισης"), "TReportSalesScaleGroup", TCommandKind::Child},
    {1, 42023, QT_TRANSLATE_NOOP("MainMenus", "Συνοδευτικά πωλήσεων"), "TReportSalewith", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Εισπράξεων"), nullptr, TCommandKind::Submenu},
    {1, 42011, QT_TRANSLATE_NOOP("MainMenus", "Ανάλυση Εισπράξεων / Πληρωμών"), "TRCasDetail", TCommandKind::Child},
    {1, 42018, QT_TRANSLATE_NOOP("MainMenus", "Εισπράξεις / Ταμείο"), "TReportPayment01", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Πωλητών"), nullptr, TCommandKind::Submenu},
    {1, 42017, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις / Πωλητή"), "TReportSalesSeller", TCommandKind::Child},
    {1, 42022, QT_TRANSLATE_NOOP("MainMenus", "Προμήθειες Πωλητών"), "TSalesCommition", TCommandKind::Child},
    {0, 122000, QT_TRANSLATE_NOOP("MainMenus", "Χρώμα / Μέγεθος"), nullptr, TCommandKind::Submenu},
    {1, 122002, QT_TRANSLATE_NOOP("MainMenus", "TOP Πωλήσεων"), "TReportSalesColorTop", TCommandKind::Child},
    {0, 42008, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Πώλησης"), "TReportSales2", TCommandKind::Child},
    {0, 42007, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο Πωλήσεων"), "TReportSalesJournal", TCommandKind::Child},
    {0, 42013, QT_TRANSLATE_NOOP("MainMenus", "Κόστος Πωληθέντων"), "TSalesCost", TCommandKind::Child},
    {0, 42020, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση Παραγγελιών"), "TReportSalesOrder", TCommandKind::Child},
    {0, 42025, QT_TRANSLATE_NOOP("MainMenus", "Οικονομική Εικόνα Καταστήματος"), "TPurchaseSales", TCommandKind::Child},
    {0, 42014, QT_TRANSLATE_NOOP("MainMenus", "Ημερήσιο Φύλλο Εισπράξεων / Πληρωμών"), "TRepHFS", TCommandKind::Child},
};
// Plain child windows, numbered straight on from the menu's own 110000.
const TMenuCommandDef MenuLoyaltyItems[] = {
    {0, 110001, QT_TRANSLATE_NOOP("MainMenus", "Κάρτες Πιστότητας"), "TCardForm", TCommandKind::Child},
    {0, 110002, QT_TRANSLATE_NOOP("MainMenus", "Αυτοτελείς Παροχές"), "TBonusForm", TCommandKind::Child},
    {0, 110003, QT_TRANSLATE_NOOP("MainMenus", "Παροχές Επαναληπικής Παρουσίας"), "TPresentForm", TCommandKind::Child},
};
// A negative number does not by itself mean a row without a command: -110004 names a class and the
// special command HeadOfficePoints, whereas the other negative rows in these tables have the kind
// None and a null class. The row with number 0 is likewise a real command with its own window.
const TMenuCommandDef MenuLoyaltyJobsItems[] = {
    {0, 111001, QT_TRANSLATE_NOOP("MainMenus", "Δημιουργία Καρτών"), "TLoyAutoForm", TCommandKind::Child},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Μηδενισμός Πόντων / Κάρτα"), "TZeroPointForm", TCommandKind::Child},
    {0, -110004, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή πόντων απο Hestova"), "THestovaConnectionDM", TCommandKind::Special, TSpecialCommand::HeadOfficePoints},
    {0, 111005, QT_TRANSLATE_NOOP("MainMenus", "Απεικόνιση διευθύνσεων σε χάρτη"), "TCardLocationForm", TCommandKind::Child},
};
// Both card statements are rows of their own: 112004 and 112005 open TReportLoyStatement and
// TReportLoyStatement2, which differ only by the final digit, so copy these names with care.
const TMenuCommandDef MenuLoyaltyPrintItems[] = {
    {0, 112001, QT_TRANSLATE_NOOP("MainMenus", "Εκτύπωση Καρτών"), "TCardPrintLabels", TCommandKind::Child},
    {0, 112002, QT_TRANSLATE_NOOP("MainMenus", "Ευρετήριο Καρτών"), "TReportLoycard", TCommandKind::Child},
    {0, 112003, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο Καρτών"), "TReportLoyJournal", TCommandKind::Child},
    {0, 112004, QT_TRANSLATE_NOOP("MainMenus", "Καρτέλα Κάρτας"), "TReportLoyStatement", TCommandKind::Child},
    {0, 112005, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις Ειδών / Κάρτα"), "TReportLoyStatement2", TCommandKind::Child},
};
// For 50005 BackOfficeWindow() gives TIdlePurchaseForm to kind 3 alone and an empty name to the
// others, so the class written here must not be opened without asking it. Row 160101 is numbered
// outside the menu's own 50000 series, and 50003 returns in the suppliers' menu: a row's menu
// can't be worked out from its number.
const TMenuCommandDef MenuPurchaseItems[] = {
    {0, 50001, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Αγοράς"), "TPurchaseDocForm", TCommandKind::Child},
    {0, 50003, QT_TRANSLATE_NOOP("MainMenus", "Αποδείξεις Πληρωμής"), "TReceiptSupplierForm", TCommandKind::Child},
    {0, 50004, QT_TRANSLATE_NOOP("MainMenus", "Παραγγελίες σε Προμηθευτή"), "TPurchaseOrderForm", TCommandKind::Child},
    {0, 50005, QT_TRANSLATE_NOOP("MainMenus", "Εκκρεμή Παραστατικά"), "TIdlePurchaseForm", TCommandKind::Special, TSpecialCommand::BackOfficeChoice},
    {0, 160101, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Παραγωγής"), "TProductionDocForm", TCommandKind::Child},
};
// The first row has the kind None and a null class. The rows after it are at level 0 like itself,
// so it stands beside them and owns none of them. Row 160103 opens the same modal window as a row
// of OK1Items, there with the number 0.
const TMenuCommandDef MenuPurchaseJobsItems[] = {
    {0, -1, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση από Τερματικά Αποθηκης"), nullptr, TCommandKind::None},
    {0, 51001, QT_TRANSLATE_NOOP("MainMenus", "Μαζική εισαγωγή"), "TDocImport", TCommandKind::Child},
    {0, 51002, QT_TRANSLATE_NOOP("MainMenus", "Μαζική επεξεργασία"), "TInsDocs", TCommandKind::Child},
    {0, 51003, QT_TRANSLATE_NOOP("MainMenus", "Παραγγελιοδοσία"), "TOrderForm", TCommandKind::Child},
    {0, 51004, QT_TRANSLATE_NOOP("MainMenus", "Έλεγχος δελτίων παραλαβής"), "TCompareForm", TCommandKind::Child},
    {0, 160102, QT_TRANSLATE_NOOP("MainMenus", "Μαζική παραγωγή"), "TProductMass", TCommandKind::Child},
    {0, 160103, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή παραστατικών από ΟΚ Markets"), "TOKImportPurchasesForm", TCommandKind::Modal},
};
// Rows 52005 and 52004 open the windows that the sales prints offer as 42025 and 42014. One class
// can thus have several numbers, and a search from class back to number has more than one answer.
const TMenuCommandDef MenuPurchasePrintItems[] = {
    {0, 52001, QT_TRANSLATE_NOOP("MainMenus", "Αγορές Ειδών / Ημέρα"), "TPurchaseItem", TCommandKind::Child},
    {0, 52002, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση Αγορών"), "TReportPurchase1", TCommandKind::Child},
    {0, 52007, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο Αγορών"), "TReportPurchaseJournal", TCommandKind::Child},
    {0, 52008, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση Παραγγελιών"), "TReportPurchaseOrder", TCommandKind::Child},
    {0, 52009, QT_TRANSLATE_NOOP("MainMenus", "Markup τιμολογίου"), "TPurchCost", TCommandKind::Child},
    {0, 52005, QT_TRANSLATE_NOOP("MainMenus", "Οικονομική Εικόνα Καταστήματος"), "TPurchaseSales", TCommandKind::Child},
    {0, 52004, QT_TRANSLATE_NOOP("MainMenus", "Ημερήσιο Φύλλο Εισπράξεων / Πληρωμών"), "TRepHFS", TCommandKind::Child},
};
// Row 40003 is repeated from the sales menu with the same number, caption and window; keep the two
// alike when either changes. The -1 row has no window and only separates the rows by its caption.
// TReceiptCustomerForm1 is a different class from TReceiptCustomerForm, not a variant chosen at
// run time.
const TMenuCommandDef MenuCustomerItems[] = {
    {0, 20001, QT_TRANSLATE_NOOP("MainMenus", "Πελάτες"), "TCustomerForm", TCommandKind::Child},
    {0, 20002, QT_TRANSLATE_NOOP("MainMenus", "Απογραφή Χρήσης"), "TCustomerInventoryForm", TCommandKind::Child},
    {0, -1, QT_TRANSLATE_NOOP("MainMenus", "Κινήσεις Πελατών"), nullptr, TCommandKind::None},
    {0, 40003, QT_TRANSLATE_NOOP("MainMenus", "Αποδείξεις Είσπραξης"), "TReceiptCustomerForm", TCommandKind::Child},
    {0, 20003, QT_TRANSLATE_NOOP("MainMenus", "Μαζικές Εισπράξης"), "TReceiptCustomerForm1", TCommandKind::Child},
};
// Child windows only. The captions of 21003 and 21004 are used again by the suppliers' jobs, so
// each pair shares one source text and one translation under MainMenus, though the windows differ.
const TMenuCommandDef MenuCustomerJobsItems[] = {
    {0, 21001, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση Πελατών"), "TRefreshCustomerForm", TCommandKind::Child},
    {0, 21002, QT_TRANSLATE_NOOP("MainMenus", "Εξαγωγή πελατών"), "TCustomerToRDBForm", TCommandKind::Child},
    {0, 21003, QT_TRANSLATE_NOOP("MainMenus", "Απεικόνιση διευθύνσεων σε χάρτη"), "TCustLocationForm", TCommandKind::Child},
    {0, 21004, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση βασικών στοιχείων από ΑΦΜ"), "TCustomerAfmForm", TCommandKind::Child},
};
// The number 22004 stands on two rows with different windows, TCustomerJurn and
// TReportcustomerJournal, so a search by number that stops at the first match reaches only the
// former. Rows -22005 and -1 have a null class and the kind None. The row numbered 0 does open a
// window, so 0 must not be read as an empty row.
const TMenuCommandDef MenuCustomerPrintItems[] = {
    {0, 22001, QT_TRANSLATE_NOOP("MainMenus", "Ευρετήριο Πελατών"), "TReportCustomer", TCommandKind::Child},
    {0, 22002, QT_TRANSLATE_NOOP("MainMenus", "Ισοζύγιο Πελατών"), "TReportCustomerBalance", TCommandKind::Child},
    {0, 22003, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα Πελατών"), "TReportCustRemain", TCommandKind::Child},
    {0, 22004, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο"), "TCustomerJurn", TCommandKind::Child},
    {0, 22004, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο Κίνησης"), "TReportcustomerJournal", TCommandKind::Child},
    {0, -22005, QT_TRANSLATE_NOOP("MainMenus", "Αναλυτικό Ισοζύγιο"), nullptr, TCommandKind::None},
    {0, 22006, QT_TRANSLATE_NOOP("MainMenus", "Καρτέλα Πελάτη"), "TReportCustomerStatement", TCommandKind::Child},
    {0, -1, QT_TRANSLATE_NOOP("MainMenus", "Ανάλυση Οικονομικών Περιόδων"), nullptr, TCommandKind::None},
    {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Υπολοιπα Πελατών / Ημερομηνία"), "TReportCustomRemain", TCommandKind::Child},
    {0, 22007, QT_TRANSLATE_NOOP("MainMenus", "Στατιστική Τζίρου Πελατών"), "TReportCustPeriodBalance", TCommandKind::Child},
};
// Laid out like the customers' table: the master window, the year's inventory, a -1 row without a
// window, then the receipts. Row 50003 is the purchase menu's row again, with the same window; the
// last two rows have no counterpart among the customers.
const TMenuCommandDef MenuSupplierItems[] = {
    {0, 30001, QT_TRANSLATE_NOOP("MainMenus", "Προμηθευτές"), "TSupplierForm", TCommandKind::Child},
    {0, 30002, QT_TRANSLATE_NOOP("MainMenus", "Απογραφή Χρήσης"), "TSupplierInventoryForm", TCommandKind::Child},
    {0, -1, QT_TRANSLATE_NOOP("MainMenus", "Κινήσεις Προμηθευτών"), nullptr, TCommandKind::None},
    {0, 50003, QT_TRANSLATE_NOOP("MainMenus", "Αποδείξεις Πληρωμής"), "TReceiptSupplierForm", TCommandKind::Child},
    {0, 30003, QT_TRANSLATE_NOOP("MainMenus", "Μαζικές Πληρωμές"), "TReceiptSupplierForm1", TCommandKind::Child},
    {0, 30004, QT_TRANSLATE_NOOP("MainMenus", "Τιμοκατάλογος"), "TPriceListForm", TCommandKind::Child},
    {0, 30005, QT_TRANSLATE_NOOP("MainMenus", "Προσφορές"), "TDiscountForm", TCommandKind::Child},
};
// The suppliers' side of 21003 and 21004: same captions, separate windows.
const TMenuCommandDef MenuSupplierJobsItems[] = {
    {0, 31001, QT_TRANSLATE_NOOP("MainMenus", "Απεικόνιση διευθύνσεων σε χάρτη"), "TSupLocationForm", TCommandKind::Child},
    {0, 31002, QT_TRANSLATE_NOOP("MainMenus", "Ανανέωση βασικών στοιχείων από ΑΦΜ"), "TSupplierAFMForm", TCommandKind::Child},
};
// Follows the customers' prints row by row, with 32004 again on two rows and two rows of kind
// None. The numbers do not run fully parallel: the balance by date is 32008 here but 0 there, so
// one table's numbers can't be derived from the other's by adding 10000. Class names such as
// TReportsuplierJournal are identifiers: a window is registered by class name, and a corrected
// spelling here alone would no longer match it.
const TMenuCommandDef MenuSupplierPrintItems[] = {
    {0, 32001, QT_TRANSLATE_NOOP("MainMenus", "Ευρετήριο Προμηθευτών"), "TReportSupplier", TCommandKind::Child},
    {0, 32002, QT_TRANSLATE_NOOP("MainMenus", "Ισοζύγιο Προμηθευτών"), "TReportSupplierBalance", TCommandKind::Child},
    {0, 32003, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα Προμηθευτών"), "TReportSuppRemain", TCommandKind::Child},
    {0, 32004, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο"), "TSuplierJurn", TCommandKind::Child},
    {0, 32004, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο Κίνησης"), "TReportsuplierJournal", TCommandKind::Child},
    {0, -32005, QT_TRANSLATE_NOOP("MainMenus", "Αναλυτικό Ισοζύγιο"), nullptr, TCommandKind::None},
    {0, 32006, QT_TRANSLATE_NOOP("MainMenus", "Καρτέλα Προμηθευτή"), "TReportSupplierStatement", TCommandKind::Child},
    {0, -1, QT_TRANSLATE_NOOP("MainMenus", "Ανάλυση Οικονομικών Περιόδων"), nullptr, TCommandKind::None},
    {0, 32008, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα Προμηθευτών / Ημερομηνία"), "TReportSupplierRemain", TCommandKind::Child},
    {0, 32007, QT_TRANSLATE_NOOP("MainMenus", "Στατιστική Τζίρου Προμηθευτών"), "TReportSuppPeriodBalance", TCommandKind::Child},
};
// Three rows for expenses, then three for income, in the same order: accounts, documents,
// inventory. The order comes from the position, since the numbers run 80002, 80001, 80005 and then
// 80004, 80003, 80006; sorting by number would mix the two groups.
const TMenuCommandDef MenuAccountsItems[] = {
    {0, 80002, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμοί Εξόδων"), "TAccountExpForm", TCommandKind::Child},
    {0, 80001, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Εξόδων"), "TExpenseForm", TCommandKind::Child},
    {0, 80005, QT_TRANSLATE_NOOP("MainMenus", "Απογραφή Χρήσης Εξόδων"), "TExpenseInventoryForm", TCommandKind::Child},
    {0, 80004, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμοί Εσόδων"), "TAccountIncForm", TCommandKind::Child},
    {0, 80003, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Εσόδων"), "TIncomeForm", TCommandKind::Child},
    {0, 80006, QT_TRANSLATE_NOOP("MainMenus", "Απογραφή Χρήσης Εσόδων"), "TIncomeInventoryForm", TCommandKind::Child},
};
// The number 82002 serves two rows here, with the windows TReportAccountBalance and
// TReportBillRemain; only the class and the caption tell them apart.
const TMenuCommandDef MenuAccountPrintItems[] = {
    {0, 82001, QT_TRANSLATE_NOOP("MainMenus", "Ημερήσιο Φύλλο Λογαριασμών"), "TRep2HFS", TCommandKind::Child},
    {0, 82002, QT_TRANSLATE_NOOP("MainMenus", "Ισοζύγιο"), "TReportAccountBalance", TCommandKind::Child},
    {0, 82002, QT_TRANSLATE_NOOP("MainMenus", "Υπόλοιπα Λογαριασμού"), "TReportBillRemain", TCommandKind::Child},
};
// Position again decides the order, with 60007 standing between 60004 and 60005. The three totals
// windows are separate classes whose names differ only by a final digit: TCashReceiptForm,
// TCashReceiptForm1 and TCashReceiptForm2.
const TMenuCommandDef MenuCashDeskItems[] = {
    {0, 60001, QT_TRANSLATE_NOOP("MainMenus", "Ταμεία"), "TCashDeskForm", TCommandKind::Child},
    {0, 60002, QT_TRANSLATE_NOOP("MainMenus", "Σύνολα Χειριστών"), "TCashReceiptForm", TCommandKind::Child},
    {0, 60004, QT_TRANSLATE_NOOP("MainMenus", "Συνολα Ταμείων"), "TCashReceiptForm1", TCommandKind::Child},
    {0, 60007, QT_TRANSLATE_NOOP("MainMenus", "Σύνολα καταστήματος"), "TCashReceiptForm2", TCommandKind::Child},
    {0, 60005, QT_TRANSLATE_NOOP("MainMenus", "Καταθέσεις Μετρητών (Συρτάρι)"), "TShifrsForm", TCommandKind::Child},
    {0, 60006, QT_TRANSLATE_NOOP("MainMenus", "Αναλήψεις Μετρητών (Συρτάρι)"), "TReceiptForm1", TCommandKind::Child},
};
// The single row has a positive number but the kind None and a null class. Whether a row can be
// run thus follows from its kind and class, not from the sign of its number.
const TMenuCommandDef MenuCashDeskJObsItems[] = {
    {0, 61002, QT_TRANSLATE_NOOP("MainMenus", "Ημερήσιο Κλείσιμο Ταμειακών Συστημάτων"), nullptr, TCommandKind::None},
};
// Both rows have the same caption and differ in window. TReportStock1 is also row 12006 of the
// stock prints, under another caption.
const TMenuCommandDef MenuCashDeskPrintItems[] = {
    {0, 62001, QT_TRANSLATE_NOOP("MainMenus", "Άγνωστα BarCodes"), "TReportStock1", TCommandKind::Child},
    {0, 62002, QT_TRANSLATE_NOOP("MainMenus", "Άγνωστα BarCodes"), "TPosItemUnKnownForm", TCommandKind::Child},
};
// Child windows only; the caption of 70002 is used once more by the report 72001, which is a
// different window.
const TMenuCommandDef MenuBranchItems[] = {
    {0, 70001, QT_TRANSLATE_NOOP("MainMenus", "Καταστήματα"), "TBranches", TCommandKind::Child},
    {0, 70002, QT_TRANSLATE_NOOP("MainMenus", "Τζίρος Καταστημάτων"), "TDailyZ", TCommandKind::Child},
};
// Row 71001 goes through the special command BranchUpdate, although it names a class as well;
// 71002 is a plain child window.
const TMenuCommandDef MenuBranchJobsItems[] = {
    {0, 71001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Υποκαταστημάτων"), "TBrUpdateForm", TCommandKind::Special, TSpecialCommand::BranchUpdate},
    {0, 71002, QT_TRANSLATE_NOOP("MainMenus", "Χρονοπρογραμματισμός Ενημερώσεων"), "TAutoSynchroForm", TCommandKind::Child},
};
// Both reports are plain child windows, so neither needs a special command or a case in
// BackOfficeWindow().
const TMenuCommandDef MenuBranchPrintItems[] = {
    {0, 72001, QT_TRANSLATE_NOOP("MainMenus", "Τζίρος Καταστημάτων"), "TReportSaleBranch", TCommandKind::Child},
    {0, 72002, QT_TRANSLATE_NOOP("MainMenus", "Ανάλυση Πωλήσεων Καταστημάτων"), "TReportBarcodeBranch", TCommandKind::Child},
};
// Same number and class as row 760001 of the sales jobs, but with the kind Child and no special
// command. The captions differ by an accent, which makes them two separate source texts for
// translation.
const TMenuCommandDef N47Items[] = {
    {0, 760001, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση τραπεζιών"), "TWTableStatuslFrm", TCommandKind::Child},
};
// Numbered from 761000, apart from the 760000 series of N47Items.
const TMenuCommandDef N49Items[] = {
    {0, 761001, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή Μηνύματος"), "TWaiterTermMsg", TCommandKind::Child},
};
// 210003 and -210003 are two different rows: the positive one opens TMyDataExpensesForm, the
// negative one has no window. Dropping the sign, for example by taking the absolute value, would
// make them collide.
const TMenuCommandDef MyData3Items[] = {
    {0, 210001, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή παραστατικών"), "TMyDataForm", TCommandKind::Child},
    {0, 210003, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή χαρακτηρισμών εξόδων"), "TMyDataExpensesForm", TCommandKind::Child},
    {0, -210003, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή χαρακτηρισμών εσόδων"), nullptr, TCommandKind::None},
    {0, 210004, QT_TRANSLATE_NOOP("MainMenus", "Αναζήτηση ηλεκτρονικών βιβλίων"), "TMyData2Form", TCommandKind::Child},
    {0, 210005, QT_TRANSLATE_NOOP("MainMenus", "Εργασία αποστολής παραστατικών στην ΑΑΔΕ"), "TMyDataServiceForm", TCommandKind::Child},
};
// A menu with a single child window; its number 270001 follows the menu's own 270000.
const TMenuCommandDef N46Items[] = {
    {0, 270001, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονική τιμολόγηση"), "TProviderForm", TCommandKind::Child},
};

// The list is flat: a menu of jobs or prints is an entry of its own, and nothing here ties it to
// its main menu. The name in the first field is what tells entries apart, since the captions for
// jobs and prints repeat from group to group and MyData3 and N46 share theirs. The number in the
// second field belongs to the whole menu; it can equal a row's number, as 40000 does in
// MenuSalesItems. No lengths are written here, so a row added to a table needs no change in this
// list.
const TMenuDef Menus[] = {
    {"MenuStock", 10000, QT_TRANSLATE_NOOP("MainMenus", "Αποθήκη"), MenuStockItems},
    {"MenuStockJobs", 11000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuStockJobsItems},
    {"MenuStockPrint", 12000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuStockPrintItems},
    {"OK1", 11014, QT_TRANSLATE_NOOP("MainMenus", "OK Markets "), OK1Items},
    {"MenuSales", 40000, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις"), MenuSalesItems},
    {"MenuSalesJobs", 41000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuSalesJobsItems},
    {"MenuSalesPrint", 42000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuSalesPrintItems},
    {"MenuLoyalty", 110000, QT_TRANSLATE_NOOP("MainMenus", "Κάρτες Πιστότητας"), MenuLoyaltyItems},
    {"MenuLoyaltyJobs", 111000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuLoyaltyJobsItems},
    {"MenuLoyaltyPrint", 112000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuLoyaltyPrintItems},
    {"MenuPurchase", 50000, QT_TRANSLATE_NOOP("MainMenus", "Αγορές"), MenuPurchaseItems},
    {"MenuPurchaseJobs", 51000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuPurchaseJobsItems},
    {"MenuPurchasePrint", 52000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuPurchasePrintItems},
    {"MenuCustomer", 20000, QT_TRANSLATE_NOOP("MainMenus", "Πελάτες"), MenuCustomerItems},
    {"MenuCustomerJobs", 21000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuCustomerJobsItems},
    {"MenuCustomerPrint", 22000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuCustomerPrintItems},
    {"MenuSupplier", 30000, QT_TRANSLATE_NOOP("MainMenus", "Προμηθευτές"), MenuSupplierItems},
    {"MenuSupplierJobs", 31000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuSupplierJobsItems},
    {"MenuSupplierPrint", 32000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuSupplierPrintItems},
    {"MenuAccounts", 80000, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμοί"), MenuAccountsItems},
    {"MenuAccountPrint", 82000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuAccountPrintItems},
    {"MenuCashDesk", 60000, QT_TRANSLATE_NOOP("MainMenus", "Ταμεία"), MenuCashDeskItems},
    {"MenuCashDeskJObs", 61000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuCashDeskJObsItems},
    {"MenuCashDeskPrint", 62000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuCashDeskPrintItems},
    {"MenuBranch", 70000, QT_TRANSLATE_NOOP("MainMenus", "Καταστήματα"), MenuBranchItems},
    {"MenuBranchJobs", 71000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), MenuBranchJobsItems},
    {"MenuBranchPrint", 72000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), MenuBranchPrintItems},
    {"N47", 760000, QT_TRANSLATE_NOOP("MainMenus", "Εστίαση"), N47Items},
    {"N49", 761000, QT_TRANSLATE_NOOP("MainMenus", "Εργασίες"), N49Items},
    {"MyData3", 210000, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), MyData3Items},
    {"N46", 270000, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), N46Items},
};

} // namespace

// Gives a view of the tables, not a copy. They are constants with static storage, so the view, and
// the literals it leads to, stay valid for the whole run and need no freeing.
std::span<const TMenuDef> BusinessMenus()
{
    // The array converts to a span that takes its length from the type, so a new entry in Menus is
    // counted without further change.
    return Menus;
}

// Resolves a command number and a back office kind to the class name of the window to open. The
// five cases are exactly the numbers of the rows marked BackOfficeChoice, so a new row of that
// sort needs a case here or it gets no window. An empty string means that this back office has no
// window for the command, and the caller has to test for it. For kind 3, 11001 gives
// TRefreshItemZForm, 41001 gives TUpdateForm and 2490001 gives the empty string.
QString BackOfficeWindow(int rightId, int backOfficeKind)
{
    switch (rightId) {
    case 11001:
        // Kinds 2 and 3 have classes that no menu row mentions, so a search of the tables alone
        // misses them; a rename has to reach this function too.
        if (backOfficeKind == 2)
            return QStringLiteral("TRefreshItem2Form");
        if (backOfficeKind == 3)
            return QStringLiteral("TRefreshItemZForm");
        // Kind 1, and a value not known here such as 0, falls back to the class written in the
        // menu row.
        return QStringLiteral("TRefreshItemForm");
    case 2490001:
        // There is no fallback for this export: kind 2 gets the window, and kinds 1 and 3 get the
        // empty name.
        return backOfficeKind == 2 ? QStringLiteral("TRefreshItem3Form") : QString();
    case 2490005:
        // Unlike the export above, this one always yields a window: 2 gives TRefreshSupplier2Form,
        // while 1 and 3 both give TRefreshSupplierForm.
        return backOfficeKind == 2 ? QStringLiteral("TRefreshSupplier2Form") : QStringLiteral("TRefreshSupplierForm");
    case 41001:
        // Here kind 1 is the exception and kinds 2 and 3 share the common window, the reverse of
        // the supplier case. The kinds can't be grouped once for all commands, so each case keeps
        // its own test.
        return backOfficeKind == 1 ? QStringLiteral("TUpdate2Form") : QStringLiteral("TUpdateForm");
    case 50005:
        // Only kind 3 has this window, so the command yields nothing for kinds 1 and 2 even though
        // its menu row names the class.
        return backOfficeKind == 3 ? QStringLiteral("TIdlePurchaseForm") : QString();
    default:
        // Reached by numbers whose window does not depend on the back office, such as 11002; for
        // those the class in the menu row is the one to use, and the empty result must not replace
        // it.
        return QString();
    }
}
