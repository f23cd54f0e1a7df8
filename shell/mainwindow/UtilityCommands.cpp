/*
 * Describes the utilities menu as data, registers the forms this area can create, and runs the
 * rebuild command with the clean-up that precedes it. Menu rows refer to forms by name only, and
 * the form registry turns such a name into a widget, so a spelling has to agree in both places.
 * The rebuild command takes a fixed path: count the rows that would go, ask the user, delete them,
 * then open the rebuild form. The counting and the deleting apply the same conditions in separate
 * SQL texts, which have to be changed together.
 */
#include "UtilityCommands.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/forms/SystemParamForm.h>
#include <core/maintenance/BackUpForm.h>
#include <core/maintenance/CalendarForm.h>
#include <core/widgets/CalculatorDialog.h>
#include <core/maintenance/RebuildForm.h>
#include <core/maintenance/RestoreForm.h>
#include <core/maintenance/UtilFClearForm.h>
#include <core/maintenance/UtilFSizeForm.h>
#include <core/ui/Dlgs.h>
#include <framework/maintenance/Repair1.h>
#include <framework/recordforms/ProjClss.h>

#include <QCoreApplication>
#include <QDialog>

#include <memory>

namespace {

// The tree is written flat: the first number of a row is its depth, and a Submenu row owns the
// deeper rows that follow it, up to the next row of its own depth or less. Moving a row therefore
// can change its parent. Under 991000 at depth 0, for example, 991100 at depth 1 opens the group
// that holds 991101 at depth 2. The second number does not identify a row: 929902 stands both for
// TAFMInfoParamForm and for TReUpdateAccountForm, and 0 and -1 occur several times. A form name
// can repeat as well, as TBranchForm does under 991105 and 999002.
const TMenuCommandDef MenuUtilItems[] = {
    {0, 991000, QT_TRANSLATE_NOOP("MainMenus", "&Παράμετροι"), nullptr, TCommandKind::Submenu},
    {1, 991100, QT_TRANSLATE_NOOP("MainMenus", "Εφαρμογής"), nullptr, TCommandKind::Submenu},
    {2, 991101, QT_TRANSLATE_NOOP("MainMenus", "Γενικές"), "TGenPrmForm", TCommandKind::Child},
    {2, 991102, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες ΦΠΑ"), "TVatForm", TCommandKind::Child},
    {2, 991103, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες BarCode"), "TBarCodeForm", TCommandKind::Child},
    {2, 991104, QT_TRANSLATE_NOOP("MainMenus", "Αποθηκευτικοί Χώροι"), "TWhouseForm", TCommandKind::Child},
    {2, 991105, QT_TRANSLATE_NOOP("MainMenus", "Υποκαταστήματα"), "TBranchForm", TCommandKind::Child},
    {2, 929902, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Α.Α.Δ.Ε."), "TAFMInfoParamForm", TCommandKind::Child},
    {2, 991106, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις λογαριασμού email"), "TMailPararmFrm", TCommandKind::Child},
    {2, 991107, QT_TRANSLATE_NOOP("MainMenus", "Επικοινωνία Skype"), "TSkypeParamForm", TCommandKind::Child},
    {2, 991109, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικό Κατάστημα"), "TEShopForm", TCommandKind::Child},
    {2, 991108, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις Χάρτη"), "TMapsPrmForm", TCommandKind::Child},
    {2, 991110, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις FTP Client"), "TFTPParamForm", TCommandKind::Child},
    {2, 991111, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις παραγγελιοδοσίας"), "TOrderParamForm", TCommandKind::Child},
    {2, 991112, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις Κεντρικού"), "THestPrmForm", TCommandKind::Child},
    {2, 991113, QT_TRANSLATE_NOOP("MainMenus", "Σχεδιασμός Εκτυπώσεων"), "TReportParam", TCommandKind::Child},
    {2, 991114, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις ΜΥΦ"), "TMYFParamForm", TCommandKind::Child},
    {2, 991116, QT_TRANSLATE_NOOP("MainMenus", "Στοιχεία Καταστήματος"), "TBranchInfoParamForm", TCommandKind::Child},
    {1, 991200, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεων"), nullptr, TCommandKind::Submenu},
    {2, 991201, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπωτές"), "T_PrinterForm", TCommandKind::Special, TSpecialCommand::Printers},
    {2, 991202, QT_TRANSLATE_NOOP("MainMenus", "Σχεδίαση Φορμών (Draft / Thermal)"), "TVFormDesignForm", TCommandKind::Child},
    {1, 19900, QT_TRANSLATE_NOOP("MainMenus", "Αποθήκης"), nullptr, TCommandKind::Submenu},
    {2, 19901, QT_TRANSLATE_NOOP("MainMenus", "Ειδικές Παράμετροι"), "TStockPrmForm", TCommandKind::Child},
    {2, 19902, QT_TRANSLATE_NOOP("MainMenus", "Πίνακας Κατηγοριών Ειδών"), "TItemFeatureForm", TCommandKind::Child},
    {2, 19903, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες Ειδών"), "TItemFeatDetailForm", TCommandKind::Child},
    {2, 19904, QT_TRANSLATE_NOOP("MainMenus", "Φορολογικά Τμήματα"), "TDepartMentForm", TCommandKind::Child},
    {2, 19905, QT_TRANSLATE_NOOP("MainMenus", "Μονάδες Μέτρησης"), "TStockUnitsForm", TCommandKind::Child},
    {2, 19906, QT_TRANSLATE_NOOP("MainMenus", "Μονάδες Συσχέτισης"), "TItemVolumeRatioForm", TCommandKind::Child},
    {2, 740002, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες Ζύγισης"), "TItemScaleForm", TCommandKind::Child},
    {2, 740003, QT_TRANSLATE_NOOP("MainMenus", "Ομάδες Ζύγισης"), "TScaleFeatureForm", TCommandKind::Child},
    {2, 19908, QT_TRANSLATE_NOOP("MainMenus", "Σχεδίαση Φορμών (InkJet / LaserJet)"), "TItemDrawLabels", TCommandKind::Child},
    {2, 0, QT_TRANSLATE_NOOP("MainMenus", "Τιμοκατάλογοι Πελατών"), "TCustomerPrice", TCommandKind::Child},
    {2, 19920, QT_TRANSLATE_NOOP("MainMenus", "Σχεδιαση Φορμών ΟΚ Markets"), "TOKItemDrawLabelForm", TCommandKind::Child},
    {2, 19921, QT_TRANSLATE_NOOP("MainMenus", "Κωδικοί CPV"), "TCPVCodesForm", TCommandKind::Child},
    {1, 129900, QT_TRANSLATE_NOOP("MainMenus", "Χρώμα / Μέγεθος"), nullptr, TCommandKind::Submenu},
    {2, 129901, QT_TRANSLATE_NOOP("MainMenus", "Ειδικές Παράμετροι"), "TColorPrmForm", TCommandKind::Child},
    {2, 129902, QT_TRANSLATE_NOOP("MainMenus", "Μεγεθολόγιο"), "TSizesForm", TCommandKind::Child},
    {2, 129903, QT_TRANSLATE_NOOP("MainMenus", "Αντιστοίχιση Μεγεθολογίου - Barcode"), "TSizes2Form", TCommandKind::Child},
    {2, 129904, QT_TRANSLATE_NOOP("MainMenus", "Χρωματολόγιο"), "TColorPalForm", TCommandKind::Child},
    {2, 19907, QT_TRANSLATE_NOOP("MainMenus", "Αυτόματη Δημιουργία Barcode"), "TAutoItemBarcodePrm", TCommandKind::Child},
    {1, 769900, QT_TRANSLATE_NOOP("MainMenus", "Εστίαση"), nullptr, TCommandKind::Submenu},
    {2, 769906, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι"), "TFnbPrmForm", TCommandKind::Child},
    {2, 769902, QT_TRANSLATE_NOOP("MainMenus", "Ομάδες Τερματικών"), "TWaiterSetupForm", TCommandKind::Child},
    {2, 769903, QT_TRANSLATE_NOOP("MainMenus", "Πρόσθετα / Παραλλαγές"), "TWaiterAddOnsForm", TCommandKind::Child},
    {2, 769904, QT_TRANSLATE_NOOP("MainMenus", "Τμήματα Προετοιμασίας"), "TPrepareDepartmentForm", TCommandKind::Child},
    {2, 769905, QT_TRANSLATE_NOOP("MainMenus", "Προετοιμασία / Κατηγορία"), "TPrepareGroupForm", TCommandKind::Child},
    {2, 769907, QT_TRANSLATE_NOOP("MainMenus", "Παραμετροποίηση Παραγγελιοληψίας"), "TFnbUserMatchForm", TCommandKind::Child},
    {1, 929900, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμών"), nullptr, TCommandKind::Submenu},
    {2, 929901, QT_TRANSLATE_NOOP("MainMenus", "Πίνακας Επαγγελμάτων"), "TAccountJobForm", TCommandKind::Child},
    {2, 29901, QT_TRANSLATE_NOOP("MainMenus", "Ειδικές Παράμετροι Πελατών"), "TCustomerPrmForm", TCommandKind::Child},
    {2, 29902, QT_TRANSLATE_NOOP("MainMenus", "Πίνακας Κατηγοριών Πελατών"), "TCustomerFeatForm", TCommandKind::Child},
    {2, 29903, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες Πελατών"), "TCustFeatDetailForm", TCommandKind::Child},
    {2, 39901, QT_TRANSLATE_NOOP("MainMenus", "Ειδικές Παράμετροι Προμηθευτών"), "TSupplierPrmForm", TCommandKind::Child},
    {2, 39902, QT_TRANSLATE_NOOP("MainMenus", "Πίνακας Κατηγοριών Προμηθευτών"), "TSupplierFeatForm", TCommandKind::Child},
    {2, 39903, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες Προμηθευτών"), "TSuppFeatDetailForm", TCommandKind::Child},
    {2, 39904, QT_TRANSLATE_NOOP("MainMenus", "Τιμοκατάλογος Προμηθευτών"), "TPriceListParamForm", TCommandKind::Child},
    {2, 39905, QT_TRANSLATE_NOOP("MainMenus", "Προσφορές Προμηθευτών"), "TDiscountParamForm", TCommandKind::Child},
    {1, 949900, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικών"), nullptr, TCommandKind::Submenu},
    {2, 949901, QT_TRANSLATE_NOOP("MainMenus", "Σειρές Παραστατικών"), "TDocSeriesForm", TCommandKind::Child},
    {2, -1, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Παραστατικών"), nullptr, TCommandKind::None},
    {2, 49901, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Πωλήσεων"), "TSalesPrmForm", TCommandKind::Child},
    {2, 59901, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Αγορών"), "TPurchasePrmForm", TCommandKind::Child},
    {2, 169901, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Παραγωγής"), "TProductPrmFrm", TCommandKind::Child},
    {2, 739906, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Εντατικής Λιανικής"), "TRetailPrmForm", TCommandKind::Child},
    {2, 719902, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Πωλήσεων από Ταμειακές"), "TCashRegisterPrmForm", TCommandKind::Child},
    {2, 949903, QT_TRANSLATE_NOOP("MainMenus", "Τρόπος Πληρωμής"), "TPaytypeForm", TCommandKind::Child},
    {2, 949904, QT_TRANSLATE_NOOP("MainMenus", "Τρόπος Αποστολής"), "TSendTypeForm", TCommandKind::Child},
    {2, 949905, QT_TRANSLATE_NOOP("MainMenus", "Τρόποι (Τύποι) Πληρωμής"), "TPaymodeForm", TCommandKind::Child},
    {2, 949906, QT_TRANSLATE_NOOP("MainMenus", "Τράπεζες"), "TBankForm", TCommandKind::Child},
    {2, 1, QT_TRANSLATE_NOOP("MainMenus", "Τραπεζικές Κάρτες"), "TCreditCardForm", TCommandKind::Child},
    {2, 49903, QT_TRANSLATE_NOOP("MainMenus", "Μεταφορείς/Διανομείς"), "TDeliverForm", TCommandKind::Child},
    {2, 949908, QT_TRANSLATE_NOOP("MainMenus", "Σκοπός Διακίνησης"), "TTransportForm", TCommandKind::Child},
    {2, 0, QT_TRANSLATE_NOOP("MainMenus", "Σχόλια παραστατικών"), "Tcommendform", TCommandKind::Child},
    {2, 949909, QT_TRANSLATE_NOOP("MainMenus", "Κινήσεις συρταριού"), "TPayModeShiftForm", TCommandKind::Child},
    {1, 739900, QT_TRANSLATE_NOOP("MainMenus", "Point Of Sales"), nullptr, TCommandKind::Submenu, TSpecialCommand::None, "MenuPointofSales"},
    {2, 739913, QT_TRANSLATE_NOOP("MainMenus", "Ομάδες POS"), "TPosSetupForm", TCommandKind::ModalCentred},
    {2, 739902, QT_TRANSLATE_NOOP("MainMenus", "Virtual Keys"), "TMacroFunctionForm", TCommandKind::Child},
    {2, 739903, QT_TRANSLATE_NOOP("MainMenus", "Ειδικές Εργασίες POS"), "TPosFunctionForm", TCommandKind::Child},
    {2, 739904, QT_TRANSLATE_NOOP("MainMenus", "Φορολογικά Στοιχεία POS"), "TFiscalHeaderForm", TCommandKind::Child},
    {2, 739905, QT_TRANSLATE_NOOP("MainMenus", "Δικαιώματα Χειριστών POS"), "TPOSRightsForm", TCommandKind::Child},
    {2, -739906, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι POS"), nullptr, TCommandKind::None},
    {2, 739907, QT_TRANSLATE_NOOP("MainMenus", "Τρόποι Είσπραξης POS"), "TPOSPaymodeForm", TCommandKind::Child},
    {2, 739912, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Λιανικής POS"), "TPosAppPrForm", TCommandKind::Child},
    {2, 739914, QT_TRANSLATE_NOOP("MainMenus", "Τύποι Συναλλαγής"), "TPOSDocumentTypeForm", TCommandKind::Child},
    {2, 739920, QT_TRANSLATE_NOOP("MainMenus", "Αναλήψεις/Καταθέσεις Συρταριού"), "TPosCashTrnForm", TCommandKind::Child},
    {2, 739918, QT_TRANSLATE_NOOP("MainMenus", "Φορείς Πληρωμής"), "TPosTable1Form", TCommandKind::Child},
    {2, 739919, QT_TRANSLATE_NOOP("MainMenus", "Εκπτώσεις Συνόλων"), "TPosTable2Form", TCommandKind::Child},
    {2, 739915, QT_TRANSLATE_NOOP("MainMenus", "Νομίσματα - Ισοτιμίες"), "TCurrencyForm", TCommandKind::Child},
    {2, 739916, QT_TRANSLATE_NOOP("MainMenus", "Χαρτονομίσματα - Κέρματα"), "TCoinForm", TCommandKind::Child},
    {1, 49900, QT_TRANSLATE_NOOP("MainMenus", "Πωλητών"), nullptr, TCommandKind::Submenu},
    {2, 49902, QT_TRANSLATE_NOOP("MainMenus", "Πωλητές"), "TSellerForm", TCommandKind::Child},
    {2, 49905, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι"), "TSellerSalesPrmFrm", TCommandKind::Child},
    {2, 49904, QT_TRANSLATE_NOOP("MainMenus", "Προμήθειες πωλητών"), "TSalesCommitionFrm", TCommandKind::Child},
    {1, 719902, QT_TRANSLATE_NOOP("MainMenus", "Ταμιακών"), "TPosSetupForm", TCommandKind::ModalCentred},
    {1, -1, QT_TRANSLATE_NOOP("MainMenus", "Τερματικών Αποθήκης"), nullptr, TCommandKind::None},
    {1, 69900, QT_TRANSLATE_NOOP("MainMenus", "Ταμεία"), "TCashierForm", TCommandKind::Child},
    {1, 119900, QT_TRANSLATE_NOOP("MainMenus", "Κάρτες Πιστότητας"), nullptr, TCommandKind::Submenu},
    {2, 119901, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι "), "TLoyalPrmForm", TCommandKind::Child},
    {2, 119902, QT_TRANSLATE_NOOP("MainMenus", "Φόρμες Καρτών"), "TCardLabels", TCommandKind::Child},
    {2, 0, QT_TRANSLATE_NOOP("MainMenus", "Κατηγορίες καρτών"), "TCardModeForm", TCommandKind::Child},
    {1, 2499901, QT_TRANSLATE_NOOP("MainMenus", "Τριγωνικής Συναλλαγής"), "TSmileTrigPrmForm", TCommandKind::Child},
    {1, 219900, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), nullptr, TCommandKind::Submenu},
    {2, 219901, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις ηλεκτρονικών βιβλίων ΑΑΔΕ"), "TMyDataParamForm", TCommandKind::Child},
    {1, 69010, QT_TRANSLATE_NOOP("MainMenus", "Βάρδιες"), "TShistsParamForm", TCommandKind::Child},
    {1, 279900, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), nullptr, TCommandKind::Submenu},
    {2, 279901, QT_TRANSLATE_NOOP("MainMenus", "Ρυθμίσεις παρόχου"), "TProviderParamForm", TCommandKind::Child},
    {0, 992000, QT_TRANSLATE_NOOP("MainMenus", "Περιφερειακές Συνδέσεις"), nullptr, TCommandKind::Submenu, TSpecialCommand::None, "MenuDevices"},
    {1, 719901, QT_TRANSLATE_NOOP("MainMenus", "Ταμιακές Μηχανές"), "TCashRegisterForm", TCommandKind::Child},
    {1, 729901, QT_TRANSLATE_NOOP("MainMenus", "Φορολογικοί Εκτυπωτές"), "TFiscalPrintersForm", TCommandKind::Child},
    {1, 749901, QT_TRANSLATE_NOOP("MainMenus", "Ζυγιστικές Μηχανές"), "TScaleForm", TCommandKind::Child},
    {1, 739901, QT_TRANSLATE_NOOP("MainMenus", "Point of Sales"), "TPosPrForm", TCommandKind::Child},
    {1, 769901, QT_TRANSLATE_NOOP("MainMenus", "Φορητά Τερματικά Εστίασης"), "TPocketPCPrmForm", TCommandKind::Child},
    {1, 759901, QT_TRANSLATE_NOOP("MainMenus", "Φορητά Τερματικά Αποθήκης"), "TStoreTerminals", TCommandKind::Child},
    {1, 779901, QT_TRANSLATE_NOOP("MainMenus", "Τερματικά Παραγγελιών"), "TOrderTerminals", TCommandKind::Child},
    {1, 789901, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικές Ετικέτες (ESL)"), "TESLTerminals", TCommandKind::Child},
    {1, 149901, QT_TRANSLATE_NOOP("MainMenus", "Τερματικά Δικτύων"), "TNetModTerminal", TCommandKind::Child},
    {1, 159901, QT_TRANSLATE_NOOP("MainMenus", "Τερματικά Eλέγχου Tιμών"), "TPriceCheckers", TCommandKind::Child},
    {1, 159902, QT_TRANSLATE_NOOP("MainMenus", "Kestrano Advertiser"), "TAdvertiserDualParamForm", TCommandKind::Child},
    {1, 159903, QT_TRANSLATE_NOOP("MainMenus", "Kestrano Store Server"), "TStoreServerParamForm", TCommandKind::Child},
    {0, 993000, QT_TRANSLATE_NOOP("MainMenus", "Επικοινωνία"), nullptr, TCommandKind::Submenu},
    {1, 993001, QT_TRANSLATE_NOOP("MainMenus", "Κεντρικό σύστημα (Back Office)"), "TRemoteTypeForm", TCommandKind::Child},
    {1, 993002, QT_TRANSLATE_NOOP("MainMenus", "Αντιστοίχιση Παραστατικών"), "TDocSeriesRefForm", TCommandKind::Child},
    {1, 993003, QT_TRANSLATE_NOOP("MainMenus", "Σχεδίαση Import"), "TImportFont", TCommandKind::Child},
    {1, 993004, QT_TRANSLATE_NOOP("MainMenus", "Ascii Import"), "TAsciiImportForm", TCommandKind::Child},
    {1, 993005, QT_TRANSLATE_NOOP("MainMenus", "Import Γραμμών Παραστατικών / Ascii"), "TDocImpPrmForm", TCommandKind::Child},
    {1, 993006, QT_TRANSLATE_NOOP("MainMenus", "Import Γραμμών Παραστατικών / Excel"), "TExcelParamForm", TCommandKind::Child},
    {1, 949910, QT_TRANSLATE_NOOP("MainMenus", "Import Φυλλαδίου / Excel"), "TExcelProspectusParamForm", TCommandKind::Child},
    {1, 993007, QT_TRANSLATE_NOOP("MainMenus", "Import Γραμμών Παραστατικών / Μασούτη"), "TMasImpPrmForm", TCommandKind::Child},
    {1, 993008, QT_TRANSLATE_NOOP("MainMenus", "Import Γραμμών Παραστατικών / Φορητό τερματικό"), "TTermImpPrmForm", TCommandKind::Child},
    {1, 993009, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Αριστα"), "TAristaParamForm", TCommandKind::Child},
    {1, 993010, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι ΟΚ Markets"), "TOKParamForm", TCommandKind::Child},
    {0, 999000, QT_TRANSLATE_NOOP("MainMenus", "Κεντρικού"), nullptr, TCommandKind::Submenu},
    {1, 999001, QT_TRANSLATE_NOOP("MainMenus", "Γενικές"), "THestovaGenPrmForm", TCommandKind::Child},
    {1, 999002, QT_TRANSLATE_NOOP("MainMenus", "Υποκαταστήματα"), "TBranchForm", TCommandKind::Child},
    {1, 999003, QT_TRANSLATE_NOOP("MainMenus", "Επιλογή Πεδίων Αποθήκης"), "TSynchroItemForm", TCommandKind::Child},
    {0, 993500, QT_TRANSLATE_NOOP("MainMenus", "Συνδέσεις Λογιστικής"), nullptr, TCommandKind::Submenu},
    {1, 993501, QT_TRANSLATE_NOOP("MainMenus", "Γενικές Παράμετροι"), "TGeneralGLPrmForm", TCommandKind::Child},
    {1, 993502, QT_TRANSLATE_NOOP("MainMenus", "Συναλλασσόμενοι"), "TAccountGLPrmForm", TCommandKind::Child},
    {1, 993503, QT_TRANSLATE_NOOP("MainMenus", "Αποθήκη"), "TItemGlGroup", TCommandKind::Child},
    {1, 993504, QT_TRANSLATE_NOOP("MainMenus", "ΦΠΑ"), "TVatGLReference", TCommandKind::Child},
    {0, 994000, QT_TRANSLATE_NOOP("MainMenus", "&Χρήστες"), nullptr, TCommandKind::Submenu},
    {1, 994002, QT_TRANSLATE_NOOP("MainMenus", "Διαχειριστής"), "TSuperVisorForm", TCommandKind::Special, TSpecialCommand::Supervisor},
    {1, 994001, QT_TRANSLATE_NOOP("MainMenus", "&Χρήστες"), "TUserDForm", TCommandKind::Child},
    {1, -1, QT_TRANSLATE_NOOP("MainMenus", "Ομάδες Χρηστών"), nullptr, TCommandKind::None},
    {1, 999999, QT_TRANSLATE_NOOP("MainMenus", "&Δικαιώματα"), "TUserGroupRights", TCommandKind::Child},
    {1, 994003, QT_TRANSLATE_NOOP("MainMenus", "Δεδομένα Συναλλασσoμένων (GDPR)"), "TUserRightFieldsForm", TCommandKind::Child},
    {1, -994002, QT_TRANSLATE_NOOP("MainMenus", "&Ενεργοί Χρήστες"), nullptr, TCommandKind::None},
    {1, 994005, QT_TRANSLATE_NOOP("MainMenus", "Δικαιώματα χρηστών Kestrano Store "), "TStoreUserRightsParamForm", TCommandKind::Child},
    {0, 995000, QT_TRANSLATE_NOOP("MainMenus", "&Εμφάνιση"), nullptr, TCommandKind::Submenu},
    {1, 995001, QT_TRANSLATE_NOOP("MainMenus", "Επιλογές"), "T_SystemParamForm", TCommandKind::Child},
    {1, 995002, QT_TRANSLATE_NOOP("MainMenus", "&Γραμματοσειρά"), nullptr, TCommandKind::Special, TSpecialCommand::Font},
    {1, -995003, QT_TRANSLATE_NOOP("MainMenus", "Χ&ρώματα"), nullptr, TCommandKind::None},
    {0, -996000, QT_TRANSLATE_NOOP("MainMenus", "Εταιρείες"), nullptr, TCommandKind::Submenu},
    {1, 0, QT_TRANSLATE_NOOP("MainMenus", "Στοιχεία Εταιρειών"), nullptr, TCommandKind::None},
    {1, 0, QT_TRANSLATE_NOOP("MainMenus", "Αντιγραφή Εταιρειών"), nullptr, TCommandKind::None},
    {1, 0, QT_TRANSLATE_NOOP("MainMenus", "Αλλαγή Εταιρείας"), nullptr, TCommandKind::None},
    {0, 997000, QT_TRANSLATE_NOOP("MainMenus", "Χρήσεις"), nullptr, TCommandKind::Submenu},
    {1, 997001, QT_TRANSLATE_NOOP("MainMenus", "Χρήσεις-Περίοδοι"), "TFiscalYearForm", TCommandKind::Child},
    {1, 19910, QT_TRANSLATE_NOOP("MainMenus", "Μεταφορά Υπολοίπων Αποθήκης"), "TCloseStockRemain", TCommandKind::ModalNormal},
    {1, 929908, QT_TRANSLATE_NOOP("MainMenus", "Μεταφορά Υπολοίπων Πελατών / Προμηθευτών"), "TCloseCustomerRemain", TCommandKind::ModalNormal},
    {1, -1, QT_TRANSLATE_NOOP("MainMenus", "Μεταφορά Υπολοίπων Προμηθευτών"), nullptr, TCommandKind::None},
    {1, 19911, QT_TRANSLATE_NOOP("MainMenus", "Μεταφορά Κόστους Αποθήκης σε Αξία Απογραφής"), "TMoveStockCost", TCommandKind::ModalNormal},
    {1, 997002, QT_TRANSLATE_NOOP("MainMenus", "Διαγραφή Χρήσης"), "TFiscalYearDelete", TCommandKind::ModalNormal},
    {0, 998000, QT_TRANSLATE_NOOP("MainMenus", "Αρχεία"), nullptr, TCommandKind::Submenu},
    {1, 998001, QT_TRANSLATE_NOOP("MainMenus", "Πληρότητα"), "TUtilFSizeForm", TCommandKind::Child},
    {1, 998002, QT_TRANSLATE_NOOP("MainMenus", "Καθαρισμός Αρχείων"), "TUtilFClearForm", TCommandKind::Child},
    {1, 998003, QT_TRANSLATE_NOOP("MainMenus", "Επανακατασκευή Αρχείων"), "T_RebuildForm", TCommandKind::Special, TSpecialCommand::Rebuild},
    {1, 998004, QT_TRANSLATE_NOOP("MainMenus", "Έλεγχος-Διόρθωση Αρχείων"), "TRepair1Form", TCommandKind::Modal},
    {1, 998005, QT_TRANSLATE_NOOP("MainMenus", "Αντίγραφα Ασφαλείας (Backup)"), "T_BackUpForm", TCommandKind::Modal},
    {1, 998006, QT_TRANSLATE_NOOP("MainMenus", "Ανάκτηση Αντιγράφου Ασφαλείας (Restore)"), "T_RestoreForm", TCommandKind::Modal},
    {1, -998007, QT_TRANSLATE_NOOP("MainMenus", "SQL Monitor"), nullptr, TCommandKind::None},
    {1, 19909, QT_TRANSLATE_NOOP("MainMenus", "Επανενημέρωση Αποθήκης"), "TReUpdateItemForm", TCommandKind::Modal},
    {1, 929902, QT_TRANSLATE_NOOP("MainMenus", "Επανενημέρωση Πελατών / Προμηθευτών"), "TReUpdateAccountForm", TCommandKind::Modal},
    {1, 119901, QT_TRANSLATE_NOOP("MainMenus", "Επανενημέρωση Καρτών"), "TReUpdateCardForm", TCommandKind::Modal},
    // Shown (998008): the start-up warning of a database whose lines lack their VAT sends the user here.
    {1, 998008, QT_TRANSLATE_NOOP("MainMenus", "Επανενημέρωση ΦΠΑ κινήσεων"), "TReUpdateVatForm", TCommandKind::Modal},
    {1, -1, QT_TRANSLATE_NOOP("MainMenus", "Επανενημέρωση Τιμών Αποθήκης"), "TReUpdateItemPriceForm", TCommandKind::Modal},
    {1, -1, QT_TRANSLATE_NOOP("MainMenus", "Μαζική αλλαγή ΦΠΑ Αποθήκης"), "TVATChange", TCommandKind::Child},
    {1, -998007, QT_TRANSLATE_NOOP("MainMenus", "Έλεγχος κωδικών Barcode"), nullptr, TCommandKind::None},
};

// The captions here and in the table are only marked by QT_TRANSLATE_NOOP, which leaves the Greek
// literal as it is. Whoever shows them has to translate them at run time with the same context,
// "MainMenus". The Greek text is also the lookup key, so rewording a caption detaches it from its
// existing English translation until the translation file is updated too.
const TMenuDef Menu = {"MenuUtil", 990000, QT_TRANSLATE_NOOP("MainMenus", "Βοηθητικά"), MenuUtilItems};

// NOT EXISTS also takes in the prices whose VAT_CODE is NULL: the comparison inside the subquery
// is then never true, the subquery finds no row, and the price is deleted. With VAT codes 1, 2 and
// 3 in the VAT table, a price with code 2 stays, while one with code 9 and one without a code go.
// If the VAT table is empty, the condition holds for every price. Count repeats this condition in
// its price query, so the number shown to the user depends on both texts staying alike.
const QString PricesWithoutVat =
    QStringLiteral(" DELETE FROM ITEMPRICE IP WHERE NOT EXISTS (SELECT VAT_ID FROM VAT WHERE VAT.VAT_CODE = IP.VAT_CODE)");
// Items are matched to the VAT table through VAT_ID, whereas prices are matched through VAT_CODE,
// so the two deletes can pick unrelated rows: an item may keep its place while one of its prices
// goes. An item with a NULL VAT_ID counts as unmatched, for the same reason as a price without a
// code.
const QString ItemsWithoutVat =
    QStringLiteral(" DELETE FROM ITEM I WHERE NOT EXISTS (SELECT VAT_ID FROM VAT WHERE VAT.VAT_ID = I.VAT_ID)");
// This looks at the start date alone, whatever the VAT code is. It runs after the delete by VAT
// code, so it finds only dateless prices with a known code, unless that earlier delete was rolled
// back.
const QString PricesWithoutDate = QStringLiteral(" DELETE FROM ITEMPRICE IP WHERE IP_DATEVALID1 IS NULL");

} // namespace

// The reference is to an object of static storage, so callers can keep it for as long as the
// program runs.
const TMenuDef &UtilityMenu()
{
    return Menu;
}

// Each entry pairs a name with a factory that makes a new form at every call and passes it no
// parent, so the one who asks the registry for a form has to see to its lifetime, as
// RunRebuildCommand does with a unique_ptr. Seven of the names are used by rows of the menu above.
// Call this before such a command runs, or the registry has no factory from here for its name. A
// class that is renamed needs its string changed here and in the menu row, since the compiler does
// not compare them.
void RegisterShellForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("T_BackUpForm"), [] { return new T_BackUpForm; });
    registry.Register(QStringLiteral("T_RestoreForm"), [] { return new T_RestoreForm; });
    registry.Register(QStringLiteral("T_RebuildForm"), [] { return new T_RebuildForm; });
    registry.Register(QStringLiteral("TUtilFSizeForm"), [] { return new TUtilFSizeForm; });
    registry.Register(QStringLiteral("TUtilFClearForm"), [] { return new TUtilFClearForm; });
    registry.Register(QStringLiteral("TCalendarForm"), [] { return new TCalendarForm; });
    // This form and TCalendarForm have no row in the menu above; they are registered so that other
    // code can create them by name.
    registry.Register(QStringLiteral("TCalculatorDialog"), [] { return new TCalculatorDialog; });
    registry.Register(QStringLiteral("TRepair1Form"), [] { return new TRepair1Form; });
    registry.Register(QStringLiteral("T_SystemParamForm"), [] { return new T_SystemParamForm; });
}

// Construction does no database work. Count and Run each start their own transactions on this
// connection, so it has to be connected by the time they are called, and neither of them uses the
// transaction that the start-up checks share.
TRebuildCleanup::TRebuildCleanup(fb::Connection &connection)
    : m_connection(connection)
{
}

// The price query joins its two conditions with OR, so a price that fails both is counted once.
// Suppose 4 prices lack a valid VAT code, 3 lack a start date and 1 of these is in both groups:
// the count is 6. Run arrives at the same 6 in two steps, 4 by VAT code and then the 2 dateless
// ones that are left. Adding up two separate counts would have given 7 and overstated the loss in
// the question put to the user.
TRebuildCleanup::TCounts TRebuildCleanup::Count() const
{
    // The counting has a transaction of its own, ended before the function returns, so none stays
    // open on its account while the user thinks about the question or while Run deletes.
    fb::Transaction transaction(&m_connection);
    transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
    transaction.start();
    TCounts counts;
    counts.Prices = fb::SelectValue(transaction,
                                    QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE IP WHERE IP.IP_DATEVALID1 IS NULL"
                                                   " OR NOT EXISTS (SELECT VAT_ID FROM VAT WHERE VAT.VAT_CODE = IP.VAT_CODE)"))
                        .toLongLong();
    // Only rows of ITEM are counted here. Prices that belong to such an item appear in the other
    // number only if they meet one of the price conditions themselves.
    counts.Items = fb::SelectValue(transaction,
                                   QStringLiteral("SELECT COUNT(*) FROM ITEM I"
                                                  " WHERE NOT EXISTS (SELECT VAT_ID FROM VAT WHERE VAT.VAT_ID = I.VAT_ID)"))
                       .toLongLong();
    // Both statements only read, so there is nothing to commit and a rollback loses nothing. The
    // two numbers have already been copied into counts.
    transaction.rollback();
    return counts;
}

// Each delete stands alone: it is committed before the next one begins, and one that fails is
// rolled back without stopping the others. If the database refuses the delete on ITEM, say because
// another table still refers to one of the items, the prices already removed stay removed and the
// dateless prices are still tried. The conditions are evaluated afresh here, so rows that other
// users changed after Count ran can make the deleted number differ from the one shown. Nothing is
// returned, so the caller goes on in the same way whether or not all three went through.
void TRebuildCleanup::Run()
{
    for (const QString &sql : {PricesWithoutVat, ItemsWithoutVat, PricesWithoutDate}) {
        // The transaction is made inside the loop so that each statement gets a new one. With a
        // single transaction around the loop, rolling back after a failure would also undo the
        // deletes that had gone well before it.
        fb::Transaction transaction(&m_connection);
        transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
        try {
            transaction.start();
            fb::Query query(&transaction, sql);
            query.execute();
            // The commit belongs inside the try block: an error raised at this point is handled
            // like one from the delete itself, and the loop moves on to the next statement.
            transaction.commit();
        } catch (const std::exception &) {
            // When start() is what failed, no transaction is active and there is nothing to roll
            // back. The test keeps the handler from calling rollback() then, where an error raised
            // by it would leave the loop and skip the remaining deletes.
            if (transaction.isActive())
                transaction.rollback();
        }
    }
}

// T_RebuildForm has a Special row in the menu, unlike the backup and restore forms with their
// Modal rows, and this function does what a plain modal opening would not: it offers the clean-up
// first. With nothing to delete the form opens at once. Otherwise the user has to agree, and
// refusing gives up the whole command, not just the deletion. The clean-up is committed before the
// form appears, so closing the form without rebuilding does not bring the deleted rows back.
void RunRebuildCommand(QWidget *mainWindow)
{
    // Without the data module there is no connection to count on, so the command ends here with no
    // message and no form.
    if (!DataMod)
        return;
    TRebuildCleanup cleanup(DataMod->IBase);
    const TRebuildCleanup::TCounts counts = cleanup.Count();
    // The question, the deletes and the hourglass are all skipped when the count is zero, so a
    // database with no such rows goes straight to the form.
    if (counts.Total() > 0) {
        // The first arg() fills %1 with the prices and the second fills %2 with the items, so
        // counts of 6 and 2 read as 6 prices and 2 items. A translation may put the markers in
        // another order, but it has to keep both, or a number is lost from the sentence.
        const QString question =
            QCoreApplication::translate("MainMenus",
                                        "Πριν την ανακατασκευή θα διαγραφούν %1 τιμές και %2 είδη χωρίς έγκυρη "
                                        "κατηγορία ΦΠΑ ή ημερομηνία ισχύος. Να συνεχίσει;")
                .arg(counts.Prices)
                .arg(counts.Items);
        // Only an explicit yes goes on. Every other result, including one from a box closed
        // without a choice, returns before anything has been deleted.
        if (AskQuestion(question, QString(), mrNo) != mrYes)
            return;
        // The guard lives until the end of this block, so it is gone before the rebuild form is
        // created and shown.
        const TCursorGuard hourglass;
        cleanup.Run();
    }
    // The unique_ptr owns the form throughout, so it is deleted on return even if it turns out not
    // to be a dialog. For a null result qobject_cast gives null as well, and the command then ends
    // without showing anything. The main window becomes the parent further down, but that does not
    // lead to a second delete: the form goes first, and a QObject takes itself off its parent's
    // list when it is destroyed.
    std::unique_ptr<QWidget> form(FormRegistry().Create(QStringLiteral("T_RebuildForm")));
    if (auto *dialog = qobject_cast<QDialog *>(form.get())) {
        // The flags are passed on because the setParent() overload without them resets the window
        // flags, which would turn the dialog into a widget embedded in the main window. With its
        // own flags kept it remains a separate window that belongs to the main one.
        dialog->setParent(mainWindow, dialog->windowFlags());
        // exec() returns only after the dialog has closed, which is why the form can be owned by a
        // local variable. Opening it with show() would return at once and destroy the form
        // straight away.
        dialog->exec();
    }
}
