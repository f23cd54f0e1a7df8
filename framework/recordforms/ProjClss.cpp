/*
 * Maps numeric form ids to window classes and opens those windows without knowing their types. A
 * fixed table gives each id its caption, class name, right id and kind, and the lookup functions
 * read from it. The registry is one shared object in which windows put a factory under their class
 * name and the application installs the callbacks that open and show child windows. OpenFormClass
 * joins the two: id to table record, then class name and right id to the registry, then to the
 * installed opener. Factories and opener must therefore be in place before an id can be opened.
 */
#include "ProjClss.h"

#include <QCoreApplication>
#include <QWidget>

#include <array>

namespace {

// Each row holds the id, caption, class name, right id and kind, in the field order of
// TFormClassRec. The ids run from 1 to 83 without gaps, but lookups compare the Id field and do
// not use the position. Captions are not unique: 15 and 36 share one, as do 39 and 50, so a
// caption cannot identify a window. QT_TRANSLATE_NOOP only marks the text for translation and
// stores it untranslated. A new row needs FormClassCount raised with it, since surplus rows do not
// compile and a shortfall leaves blank records at the end.
const std::array<TFormClassRec, FormClassCount> FormClasses = {{
    {1, QT_TRANSLATE_NOOP("ProjClss", "Είδη"), "TItemForm", 10001, fckItem},
    {2, QT_TRANSLATE_NOOP("ProjClss", "Απογραφή ειδών"), "TStockInventoryForm", 10002, fckInventory},
    {3, QT_TRANSLATE_NOOP("ProjClss", "Φυσική Απογραφή"), "TStockDocForm", 10004, fckInventory},
    {4, QT_TRANSLATE_NOOP("ProjClss", "Τελευταίες Αλλαγές Τιμών"), "TReportNewPriceForm", 12001, fckReport},
    {5, QT_TRANSLATE_NOOP("ProjClss", "Άγνωστα Είδη"), "TReportStock1", 12006, fckReport},
    {6, QT_TRANSLATE_NOOP("ProjClss", "Κόστος Προϊόντων"), "TRepItCostForm", 160001, fckReport},
    {7, QT_TRANSLATE_NOOP("ProjClss", "Τιμ/γος βάσει Αγ Μον. Συσχέτισης"), "TReportMetricPriceList", 12016, fckReport},
    {8, QT_TRANSLATE_NOOP("ProjClss", "Λανθασμένα ΦΠΑ Αποθήκης"), "TReportItemVAT", 12017, fckReport},
    {9, QT_TRANSLATE_NOOP("ProjClss", "Ευρετήριο Ειδών"), "TReportItem1Form", 12008, fckReport},
    {10, QT_TRANSLATE_NOOP("ProjClss", "Ισοζύγιο Αποθήκης"), "TReportStockBalance", 12009, fckReport},
    {11, QT_TRANSLATE_NOOP("ProjClss", "Υπόλοιπα Αποθήκης"), "TReportStockRemain", 12010, fckReport},
    {12, QT_TRANSLATE_NOOP("ProjClss", "Ημερολόγιο Αποθήκης"), "TReportItemJournal", 12012, fckReport},
    {13, QT_TRANSLATE_NOOP("ProjClss", "Κατάσταση Απογραφής"), "TReportStockInventory", 12014, fckReport},
    {14, QT_TRANSLATE_NOOP("ProjClss", "Κατάσταση Αναπαραγγελίας"), "TReportStockReorder", 12015, fckReport},
    {15, QT_TRANSLATE_NOOP("ProjClss", "Παραστατικά Πώλησης"), "TSalesDocForm", 40001, fckDocument},
    {16, QT_TRANSLATE_NOOP("ProjClss", "Αποδείξης Εισπραξης"), "TReceiptCustomerForm", 40003, fckDocument},
    {17, QT_TRANSLATE_NOOP("ProjClss", "Παραγγελίες Πελατών"), "TSalesOrderForm", 40004, fckDocument},
    {18, QT_TRANSLATE_NOOP("ProjClss", "Προσφορές / Δώρα (Mix & Match)"), "TGiftForm", 130001, fckPlain},
    {19, QT_TRANSLATE_NOOP("ProjClss", "Ομάδες ειδών"), "TGiftGroupForm", 130002, fckPlain},
    {20, QT_TRANSLATE_NOOP("ProjClss", "Εκπτωτικές Κάρτες"), "TCardForm", 110001, fckLoyaltyCard},
    {21, QT_TRANSLATE_NOOP("ProjClss", "Αυτοτελείς Παροχές"), "TBonusForm", 110002, fckPlain},
    {22, QT_TRANSLATE_NOOP("ProjClss", "Παροχές Επαναληπτικής Παρουσίας"), "TPresentForm", 110003, fckPlain},
    {23, QT_TRANSLATE_NOOP("ProjClss", "Ημερήσιες Πωλήσεις Ταμείου"), "TCashierSalesForm", 42001, fckReport},
    {24, QT_TRANSLATE_NOOP("ProjClss", "Ημερήσιες Πωλήσεις Καταστήματος"), "TSalesForm", 42002, fckReport},
    {25, QT_TRANSLATE_NOOP("ProjClss", "Ανάλυση ΦΠΑ πωλήσεων"), "TRVATDetailSales", 42012, fckReport},
    {26, QT_TRANSLATE_NOOP("ProjClss", "Κατάσταση Πωλήσεων"), "TReportSales1", 42006, fckReport},
    {27, QT_TRANSLATE_NOOP("ProjClss", "Πωλήσεις ανά ημερομηνία"), "TReportSalesDaily", 42004, fckReport},
    {28, QT_TRANSLATE_NOOP("ProjClss", "Πωλήσεις ανά Ταμείο"), "TReportSalesCash", 42003, fckReport},
    {29, QT_TRANSLATE_NOOP("ProjClss", "Στατιστική Πωλήσεων Ειδών"), "TSalesItem", 42009, fckReport},
    {30, QT_TRANSLATE_NOOP("ProjClss", "Πωλήσεων / Κατηγορία Είδους"), "TReportSalesItemGroup", 42010, fckReport},
    {31, QT_TRANSLATE_NOOP("ProjClss", "Πωλήσεις Ειδών ανά Ομάδα Ζύγισης"), "TReportSalesScaleGroup", 42021, fckReport},
    {32, QT_TRANSLATE_NOOP("ProjClss", "Συνοδευτικά πωλήσεων"), "TReportSalewith", 42023, fckReport},
    {33, QT_TRANSLATE_NOOP("ProjClss", "Ανάλυση εισπράξεων / πληρωμών"), "TRCasDetail", 42011, fckReport},
    {34, QT_TRANSLATE_NOOP("ProjClss", "Πωλήσεις / Πωλητή"), "TReportSalesSeller", 42017, fckReport},
    {35, QT_TRANSLATE_NOOP("ProjClss", "Προμήθειες πωλητών"), "TSalesCommition", 42022, fckReport},
    {36, QT_TRANSLATE_NOOP("ProjClss", "Παραστατικά Πώλησης"), "TReportSalesJournal", 42007, fckReport},
    {37, QT_TRANSLATE_NOOP("ProjClss", "Κόστος Πωληθέντων"), "TSalesCost", 42013, fckReport},
    {38, QT_TRANSLATE_NOOP("ProjClss", "Ημερήσιο Φύλλο Συναλλαγών (Εισ.)"), "TRepHFS", 42014, fckReport},
    {39, QT_TRANSLATE_NOOP("ProjClss", "Κατάσταση Παραγγελιών"), "TReportSalesOrder", 42020, fckReport},
    {40, QT_TRANSLATE_NOOP("ProjClss", "Ευρετήριο Καρτών"), "TReportLoycard", 112002, fckReport},
    {41, QT_TRANSLATE_NOOP("ProjClss", "Ημερήσια Κίνηση Καρτών"), "TReportLoyJournal", 112003, fckReport},
    {42, QT_TRANSLATE_NOOP("ProjClss", "Πωλήσεις Ειδών / Κάρτα Μέλους"), "TReportLoyStatement2", 112005, fckReport},
    {43, QT_TRANSLATE_NOOP("ProjClss", "Αγορές"), "TPurchaseDocForm", 50001, fckDocument},
    {44, QT_TRANSLATE_NOOP("ProjClss", "Αποδείξεις"), "TReceiptSupplierForm", 50003, fckDocument},
    {45, QT_TRANSLATE_NOOP("ProjClss", "Παραγγελίες σε Προμηθευτή"), "TPurchaseOrderForm", 50004, fckDocument},
    {46, QT_TRANSLATE_NOOP("ProjClss", "Παραγωγή"), "TProductionDocForm", 160101, fckDocument},
    {47, QT_TRANSLATE_NOOP("ProjClss", "Στατιστική Αγορών Ειδών"), "TPurchaseItem", 52001, fckReport},
    {48, QT_TRANSLATE_NOOP("ProjClss", "Κατάσταση Αγορών"), "TReportPurchase1", 52002, fckReport},
    {49, QT_TRANSLATE_NOOP("ProjClss", "Ημερολόγιο Αγορών"), "TReportPurchaseJournal", 52007, fckReport},
    {50, QT_TRANSLATE_NOOP("ProjClss", "Κατάσταση Παραγγελιών"), "TReportPurchaseOrder", 52008, fckReport},
    {51, QT_TRANSLATE_NOOP("ProjClss", "Markup Τιμολογίου"), "TPurchCost", 52009, fckDocument},
    {52, QT_TRANSLATE_NOOP("ProjClss", "Πελάτες"), "TCustomerForm", 20001, fckAccount},
    {53, QT_TRANSLATE_NOOP("ProjClss", "Απογραφή Πελάτων (έναρξης χρήσης)"), "TCustomerInventoryForm", 20002, fckPlain},
    {54, QT_TRANSLATE_NOOP("ProjClss", "Μαζικές Εισπράξεις"), "TReceiptCustomerForm1", 20003, fckPlain},
    {55, QT_TRANSLATE_NOOP("ProjClss", "Ευρετήριο Πελατών"), "TReportCustomer", 22001, fckReport},
    {56, QT_TRANSLATE_NOOP("ProjClss", "Ισοζύγιο Πελατών"), "TReportCustomerBalance", 22002, fckReport},
    {57, QT_TRANSLATE_NOOP("ProjClss", "Υπόλοιπα Πελατών"), "TReportCustRemain", 22003, fckReport},
    {58, QT_TRANSLATE_NOOP("ProjClss", "Ημερολόγιο Πελατών"), "TReportcustomerJournal", 22004, fckReport},
    {59, QT_TRANSLATE_NOOP("ProjClss", "Προμηθευτές"), "TSupplierForm", 30001, fckAccount},
    {60, QT_TRANSLATE_NOOP("ProjClss", "Απογραφή Προμηθευτών (έναρξη χρ.)"), "TSupplierInventoryForm", 30002, fckPlain},
    {61, QT_TRANSLATE_NOOP("ProjClss", "Μαζικές Πληρωμές"), "TReceiptSupplierForm1", 30003, fckPlain},
    {62, QT_TRANSLATE_NOOP("ProjClss", "Ευρετήριο Προμηθευτών"), "TReportSupplier", 32001, fckReport},
    {63, QT_TRANSLATE_NOOP("ProjClss", "Ισοζύγιο Προμηθευτών"), "TReportSupplierBalance", 32002, fckReport},
    {64, QT_TRANSLATE_NOOP("ProjClss", "Υπόλοιπα Προμηθευτών"), "TReportSuppRemain", 32003, fckReport},
    {65, QT_TRANSLATE_NOOP("ProjClss", "Ημερολόγιο προμηθευτών"), "TReportsuplierJournal", 32004, fckReport},
    {66, QT_TRANSLATE_NOOP("ProjClss", "Έξοδα"), "TExpenseForm", 80001, fckDocument},
    {67, QT_TRANSLATE_NOOP("ProjClss", "Λογαριασμοί Έξόδων"), "TAccountExpForm", 80002, fckAccount},
    {68, QT_TRANSLATE_NOOP("ProjClss", "Έσοδο"), "TIncomeForm", 80003, fckDocument},
    {69, QT_TRANSLATE_NOOP("ProjClss", "Λογαριασμοί Εσόδων"), "TAccountIncForm", 80004, fckAccount},
    {70, QT_TRANSLATE_NOOP("ProjClss", "Ημερήσιο Φύλλο Συν/γών (Δαπάνες)"), "TRep2HFS", 82001, fckReport},
    {71, QT_TRANSLATE_NOOP("ProjClss", "Ισοζύγιο Λογαριασμών"), "TReportAccountBalance", 82002, fckReport},
    {72, QT_TRANSLATE_NOOP("ProjClss", "Άγνωστα είδη"), "TPosItemUnKnownForm", 62002, fckReport},
    {73, QT_TRANSLATE_NOOP("ProjClss", "Ταμεία"), "TCashDeskForm", 60001, fckCashDesk},
    {74, QT_TRANSLATE_NOOP("ProjClss", "Καταστήματα"), "TBranches", 70001, fckBranch},
    {75, QT_TRANSLATE_NOOP("ProjClss", "Χρον/σμός Αυτόματων Ενημέρωσεων"), "TAutoSynchroForm", 71002, fckInventory},
    {76, QT_TRANSLATE_NOOP("ProjClss", "Ημερήσια Αναφορά Καταστημάτων"), "TReportSaleBranch", 72001, fckReport},
    {77, QT_TRANSLATE_NOOP("ProjClss", "Τζίρος Καταστημάτων"), "TDailyZ", 70002, fckBranch},
    {78, QT_TRANSLATE_NOOP("ProjClss", "Απογραφή Εξόδων (έναρξη χρήσης)"), "TExpenseInventoryForm", 80005, fckInventory},
    {79, QT_TRANSLATE_NOOP("ProjClss", "Απογραφή Εσόδων (έναρξη χρήσης)"), "TIncomeInventoryForm", 80006, fckInventory},
    {80, QT_TRANSLATE_NOOP("ProjClss", "Περιοδική Σύγκριση Πελατών"), "TReportCustPeriodBalance", 22007, fckReport},
    {81, QT_TRANSLATE_NOOP("ProjClss", "Περιοδική Σύγκριση Προμηθευτών"), "TReportSuppPeriodBalance", 32007, fckReport},
    {82, QT_TRANSLATE_NOOP("ProjClss", "Οικονομική Εικόνα Καταστήματος"), "TPurchaseSales", 42025, fckReport},
    {83, QT_TRANSLATE_NOOP("ProjClss", "Σχεδιασμός Εκτυπώσεων"), "TReportParam", 991113, fckPlain},
}};

} // namespace

// Searches from the top and returns the first match, or null for an unknown id. The pointer leads
// into the constant table, so it stays valid while the program runs and the caller must not delete
// it.
const TFormClassRec *FindFormClassRec(int id)
{
    for (const TFormClassRec &rec : FormClasses) {
        if (rec.Id == id)
            return &rec;
    }
    return nullptr;
}

QString FormClassCaption(int id)
{
    const TFormClassRec *rec = FindFormClassRec(id);
    // The translation is looked up at each call, so a translator installed later takes effect. The
    // context must equal the one in the table's QT_TRANSLATE_NOOP marks, or the caption comes back
    // untranslated.
    return rec ? QCoreApplication::translate("ProjClss", rec->Caption) : QString();
}

// The reverse of GetFormClassId for ids in the table: 1 gives "TItemForm", and GetFormClassId
// turns that back into 1. An unknown id gives an empty string.
QString GetFormClassName(int id)
{
    const TFormClassRec *rec = FindFormClassRec(id);
    return rec ? QString::fromLatin1(rec->ClassName) : QString();
}

int GetFormClassId(const QString &className)
{
    for (const TFormClassRec &rec : FormClasses) {
        // The comparison is exact and case-sensitive, so "TItemForm" gives 1 but "titemform" gives
        // 0. As the table has no id 0, that result clearly means not found.
        if (className == QLatin1StringView(rec.ClassName))
            return rec.Id;
    }
    return 0;
}

int GetFormClassImageIndex(int id)
{
    const TFormClassRec *rec = FindFormClassRec(id);
    // The image index is the numeric value of the kind, so the order of the enumerators and the
    // order of the images must agree. An unknown id gives 0.
    return rec ? int(rec->Kind) : 0;
}

// The right id is a number of its own, unrelated to the form id: form 15 has right 40001. An
// unknown id gives 0.
int GetFormClassRightId(int id)
{
    const TFormClassRec *rec = FindFormClassRec(id);
    return rec ? rec->RightId : 0;
}

// Id 1, for example, becomes a call of OpenChild with "TItemForm" and 10001. The result is null
// for an unknown id, for a class nobody has registered and while no opener is installed; the
// caller cannot tell these cases apart.
QWidget *OpenFormClass(int id)
{
    const TFormClassRec *rec = FindFormClassRec(id);
    if (!rec)
        return nullptr;
    return FormRegistry().OpenChild(QString::fromLatin1(rec->ClassName), rec->RightId);
}

TFormRegistry::TFormRegistry(QObject *parent)
    : QObject(parent)
{
}

void TFormRegistry::Register(const QString &className, Factory factory)
{
    // A second registration under the same name replaces the first factory.
    m_factories[className] = std::move(factory);
    // Sent after the map has changed, so a receiver that asks IsRegistered gets the new state. A
    // replacement is announced as well.
    Q_EMIT RegistrationChanged(className);
}

void TFormRegistry::Unregister(const QString &className)
{
    // erase returns the number of entries removed, so removing an unknown name sends no signal.
    if (m_factories.erase(className) > 0)
        Q_EMIT RegistrationChanged(className);
}

// Looks only for the name and does not run the factory, so asking creates no window.
bool TFormRegistry::IsRegistered(const QString &className) const
{
    return m_factories.find(className) != m_factories.end();
}

QWidget *TFormRegistry::Create(const QString &className) const
{
    const auto it = m_factories.find(className);
    // Each call runs the factory again, and its result is returned as it comes. The factory is
    // called without a check, so an empty one must not be registered. An unknown name gives null.
    return it == m_factories.end() ? nullptr : it->second();
}

// Replaces the previous opener. Setting an empty one turns opening off, and OpenChild then returns
// null.
void TFormRegistry::SetChildOpener(ChildOpener opener)
{
    m_childOpener = std::move(opener);
}

QWidget *TFormRegistry::OpenChild(const QString &className, int rightId) const
{
    // Both conditions are tested before the opener runs, so it is called only with names that have
    // a factory. The factory itself is not run here, and the right id is passed on without being
    // checked.
    if (!m_childOpener || !IsRegistered(className))
        return nullptr;
    return m_childOpener(className, rightId);
}

// Independent of the opener: this one serves windows that already exist, which ShowChild hands
// over as pointers.
void TFormRegistry::SetChildShower(ChildShower shower)
{
    m_childShower = std::move(shower);
}

bool TFormRegistry::ShowChild(QWidget *form, int rightId) const
{
    // False means either that no shower is installed or that the shower itself returned false. The
    // form pointer goes through unchecked.
    return m_childShower && m_childShower(form, rightId);
}

TFormRegistry &FormRegistry()
{
    // Created at the first call, so code that runs during static initialisation can already
    // register its windows. Every caller gets the same object and must not delete it.
    static TFormRegistry registry;
    return registry;
}
