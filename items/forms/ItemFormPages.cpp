/*
 * Builds the choice rows of the item form's first page and its feature, special, catering, device
 * and tax tabs. The edits and combos are bound to MasterSource, so they follow the item record,
 * while the combos take their lines from the list sets made by DeclareLookups, which must exist
 * first. Small tables of field names and captions drive the repeated rows. Labels get object names
 * where they are to be found again later, and the pages are kept in members that serve as anchors
 * for placing further tabs.
 */
#include "ItemForm.h"

#include "ItemFormControls.h"

#include <core/forms/FormOptions.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

#include <functional>

namespace {

// Runs an action on a double click of the widgets it watches.
class TDoubleClickFilter final : public QObject
{
public:
    // The parent owns the filter, so whoever installs it need not delete it; the parent must not
    // outlive what the action captures.
    TDoubleClickFilter(QObject *parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

    // Returning true swallows the double click, so an edit box does not also select a word; other
    // events go on to the widget untouched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

// A feature on a page: its column's code and description names and the label's default caption.
struct TFeatureRow
{
    const char *CodeName;
    const char *DescName;
    // Must have the form FeatureLbl plus the table number, because LoadFeatureCaptions searches
    // for the label by that name.
    const char *LabelName;
    // Shown until LoadFeatureCaptions replaces it, and kept for good where LabelsPage is false for
    // the table.
    const char *Caption;
};

// The table numbers 1 to 4, 9 and 21 to 24 are the ones LabelsPage accepts; a row added here needs
// its number there to receive a caption from the database. These captions are not marked for
// translation, so the page is built with translate false.
constexpr TFeatureRow ClassFeatures[] = {
    {"IF1_CODE", "IF1_DESC", "FeatureLbl1", "Κατηγορία-1"},
    {"IF2_CODE", "IF2_DESC", "FeatureLbl2", "Κατηγορία-2"},
    {"IF3_CODE", "IF3_DESC", "FeatureLbl3", "Κατηγορία-3"},
    {"IF4_CODE", "IF4_DESC", "FeatureLbl4", "Κατηγορία-4"},
    {"IF9_CODE", "IF9_DESC", "FeatureLbl9", "Κατηγορία-9"},
    {"IF21_CODE", "IF21_DESC", "FeatureLbl21", "Κατηγορία-21"},
    {"IF22_CODE", "IF22_DESC", "FeatureLbl22", "Κατηγορία-22"},
    {"IF23_CODE", "IF23_DESC", "FeatureLbl23", "Κατηγορία-23"},
    {"IF24_CODE", "IF24_DESC", "FeatureLbl24", "Κατηγορία-24"},
};

// The macro only marks the text for the translation tools. The translation itself happens when the
// label is built, through TrItemPage, in the same TItemForm context.
constexpr TFeatureRow FoodFeatures[] = {
    {"IF13_CODE", "IF13_DESC", "FeatureLbl13", QT_TRANSLATE_NOOP("TItemForm", "Ομάδα Πρόσθετων")},
    {"IF14_CODE", "IF14_DESC", "FeatureLbl14", QT_TRANSLATE_NOOP("TItemForm", "Τμήμα Προετοιμασίας")},
    {"IF15_CODE", "IF15_DESC", "FeatureLbl15", QT_TRANSLATE_NOOP("TItemForm", "Εναλλακτικό Τμήμα Προετοιμασίας")},
};

// The first row belongs to feature 11 although its field names carry no number. Neither row takes
// a database caption: LoadFeatureCaptions leaves the scale columns out.
constexpr TFeatureRow ScaleFeatures[] = {
    {"IF_SCALECODE", "IF_SCALEDESC", "FeatureLbl11", QT_TRANSLATE_NOOP("TItemForm", "Κατηγορία Ζύγισης")},
    {"IF12_CODE", "IF12_DESC", "FeatureLbl12", QT_TRANSLATE_NOOP("TItemForm", "Ομάδα Ζύγισης")},
};

constexpr TFieldEditDef SpecialEdits[] = {
    {"IT_LINKCODE", QT_TRANSLATE_NOOP("TItemForm", "Κωδικός συσκευασίας")},
    {"IT_LINKCODEQUANT", QT_TRANSLATE_NOOP("TItemForm", "Ποσότητα συσκευασίας")},
    {"IT_FIXQUANT", QT_TRANSLATE_NOOP("TItemForm", "Δοτή ποσότητα")},
    {"IT_STICKERPRICE", QT_TRANSLATE_NOOP("TItemForm", "Αυτόματη Έκπτωση")},
};

// Kept apart from SpecialEdits because the accounting group and its two account labels stand
// between them on the page.
constexpr TFieldEditDef BatchEdits[] = {
    {"IT_LOTNO", QT_TRANSLATE_NOOP("TItemForm", "Παρτίδα")},
    {"IT_ORIGIN", QT_TRANSLATE_NOOP("TItemForm", "Προέλευση")},
    {"IT_VARIETY", QT_TRANSLATE_NOOP("TItemForm", "Ποικιλία")},
};

// Free functions and lambdas over the tables need the TItemForm context to find translations of
// texts marked with it.
QString TrItemPage(const char *text)
{
    return TItemForm::tr(text);
}

// Two controls side by side, as one row of a form.
QHBoxLayout *Pair(QWidget *left, QWidget *right, int leftStretch = 1, int rightStretch = 2)
{
    // Created without a parent; the form layout adopts it when the row is added. By default the
    // right control gets twice the stretch of the left, which suits a short code beside a long
    // name, while the unit rows ask for the reverse.
    auto *row = new QHBoxLayout;
    row->addWidget(left, leftStretch);
    row->addWidget(right, rightStretch);
    return row;
}

} // namespace

// Adds its rows to the form layout handed in and keeps in members the controls used elsewhere. The
// controls are children of PanData, so that panel must already exist.
void TItemForm::BuildFirstPageChoices(QFormLayout *form)
{
    ItemTypeCBox = AddFieldCombo(PanData, form, MasterSource(), QStringLiteral("ITT_ID"), tr("Είδος"), ItemTypeFDS,
                                 QStringLiteral("ITT_ID"), QStringLiteral("ITT_DESC"));
    // The record stores VAT_ID while the box shows VAT_DATA1, the rate with one decimal.
    VatCBox = AddFieldCombo(PanData, form, MasterSource(), QStringLiteral("VAT_ID"), tr("ΦΠΑ"), VatFDS,
                            QStringLiteral("VAT_ID"), QStringLiteral("VAT_DATA1"));
    AddFieldCombo(PanData, form, MasterSource(), QStringLiteral("DP_NO"), tr("Τμήμα (Φορ.)"), DepartmentFDS,
                  QStringLiteral("DP_NO"), QStringLiteral("DP_DESC"));
    BarcodeEdit = AddFieldEdit(PanData, form, MasterSource(), QStringLiteral("IT_BARCODE"), QStringLiteral("BarCode"));
    OriginLbl = new QLabel(PanData);
    form->addRow(tr("Χώρα Προέλ/σης"), OriginLbl);

    // A null form makes the edit without a row of its own, so that it can be paired with another
    // control in one row.
    auto edit = [this](const QString &field) { return AddFieldEdit(PanData, nullptr, MasterSource(), field, {}); };
    SupplierCodeEdit = edit(QStringLiteral("ACC_CODE"));
    SupplierNameEdit = edit(QStringLiteral("ACC_NAME"));
    // One filter object serves both supplier boxes and belongs to the form, as its action calls
    // back into the form.
    auto *supplierClick = new TDoubleClickFilter(this, [this] { SupplierDblClick(); });
    // The casts give the list a single element type, which the braces could not deduce from
    // differing widget classes.
    for (QWidget *supplier : {static_cast<QWidget *>(SupplierCodeEdit), static_cast<QWidget *>(SupplierNameEdit)}) {
        supplier->installEventFilter(supplierClick);
        // A double click opens the supplier: the touch keyboard leaves the box alone.
        supplier->setProperty(ClickActionProperty, true);
    }
    form->addRow(tr("Προμηθευτής"), Pair(SupplierCodeEdit, SupplierNameEdit));
    AddFieldEdit(PanData, form, MasterSource(), QStringLiteral("IT_SUPCODE"), tr("Κωδ/ση Προμ"));
    form->addRow(tr("Κατασκευαστής"), Pair(edit(QStringLiteral("FACT_CODE")), edit(QStringLiteral("FACT_NAME"))));
    AddFieldEdit(PanData, form, MasterSource(), QStringLiteral("IT_FACTORYCODE"), tr("Κωδ/ση Κατασκευαστή"));

    AddFieldCombo(PanData, form, MasterSource(), QStringLiteral("SU_ID"), tr("Μονάδα Μέτρησης 1"), StockUnitFDS,
                  QStringLiteral("SU_ID"), QStringLiteral("SU_DESC"));
    // The number completes the field names: unit 2 binds SU2_ID and IT_STOCKVALUE2. All the unit
    // boxes read the same StockUnitFDS, so they offer the same lines.
    for (int unit = 2; unit <= 4; ++unit) {
        auto *combo = AddFieldCombo(PanData, nullptr, MasterSource(), QStringLiteral("SU%1_ID").arg(unit), {},
                                    StockUnitFDS, QStringLiteral("SU_ID"), QStringLiteral("SU_DESC"));
        form->addRow(tr("Μονάδα Μέτρησης %1").arg(unit),
                     Pair(combo, edit(QStringLiteral("IT_STOCKVALUE%1").arg(unit)), 2, 1));
    }
    auto *volume = AddFieldCombo(PanData, nullptr, MasterSource(), QStringLiteral("IVR_ID"), {}, VolumeRatioFDS,
                                 QStringLiteral("IVR_ID"), QStringLiteral("IVR_CODE"));
    form->addRow(tr("Μονάδα Συσχέτισης"), Pair(volume, edit(QStringLiteral("IT_IVRATIO")), 2, 1));
}

// Creates three tabs in the order of the newPage calls. The lists must have been declared, because
// GlGroupFDS is handed to its combo here.
void TItemForm::BuildFeaturePages()
{
    // The rows parameter is generic so that tables of different lengths can be passed as arrays
    // and still be looped over.
    auto featureRows = [this](QWidget *page, QFormLayout *form, const auto &rows, bool translate) {
        for (const TFeatureRow &row : rows) {
            auto *label = new QLabel(translate ? TrItemPage(row.Caption) : QString::fromUtf8(row.Caption), page);
            // Without this name LoadFeatureCaptions could not find the label and the default
            // caption would stay.
            label->setObjectName(QLatin1String(row.LabelName));
            auto *code = AddFieldEdit(page, nullptr, MasterSource(), QLatin1String(row.CodeName), {});
            auto *desc = AddFieldEdit(page, nullptr, MasterSource(), QLatin1String(row.DescName), {});
            form->addRow(label, Pair(code, desc));
        }
    };
    // The tab widget is the parent of each page, and adding the tab at once fixes its place after
    // the tabs already there.
    auto newPage = [this](const char *name, const QString &caption) {
        auto *page = new QWidget(MainPgCtrl);
        page->setObjectName(QLatin1String(name));
        MainPgCtrl->addTab(page, caption);
        return page;
    };

    TabFeatures = newPage("TabFeatures", tr("Κατηγορίες"));
    auto *features = new QFormLayout(TabFeatures);
    featureRows(TabFeatures, features, ClassFeatures, false);
    AddFieldEdit(TabFeatures, features, MasterSource(), QStringLiteral("IT_PARENT"), tr("Κωδ. Γονικού Είδους"));
    AddFieldEdit(TabFeatures, features, MasterSource(), QStringLiteral("IT_MARKETING"), QStringLiteral("Brand Name"));
    for (int i = 1; i <= 3; ++i) {
        auto *label = new QLabel(TabFeatures);
        // These labels start without text; the names TextLbl1 to TextLbl3 let them be found
        // through the form.
        label->setObjectName(QStringLiteral("TextLbl%1").arg(i));
        features->addRow(label, AddFieldEdit(TabFeatures, nullptr, MasterSource(), QStringLiteral("IT_TEXT%1").arg(i), {}));
    }

    TabSpecial = newPage("TabSpecial", tr("Ειδικά"));
    auto *special = new QFormLayout(TabSpecial);
    AddFieldEdits(TabSpecial, special, MasterSource(), SpecialEdits);
    GlGroupCBox = AddFieldCombo(TabSpecial, special, MasterSource(), QStringLiteral("IGG_ID"), tr("Λογιστική Ομάδα"),
                                GlGroupFDS, QStringLiteral("IGG_ID"), QStringLiteral("IGG_DESC"));
    // Both account labels have to exist before a record change can reach ShowGlCodes, which writes
    // to them without a check. That is why the connection is made after them.
    GlSalesCodeLbl = new QLabel(TabSpecial);
    GlSalesCodeLbl->setObjectName(QStringLiteral("GlSalesCodeLbl"));
    special->addRow(tr("Λογαριασμός Πωλήσεων"), GlSalesCodeLbl);
    GlPurchaseCodeLbl = new QLabel(TabSpecial);
    GlPurchaseCodeLbl->setObjectName(QStringLiteral("GlPurchaseCodeLbl"));
    special->addRow(tr("Λογαριασμός Αγορών"), GlPurchaseCodeLbl);
    AddFieldEdits(TabSpecial, special, MasterSource(), BatchEdits);
    // The signal can come without a field, hence the null test. A change to a field other than
    // IGG_ID cannot alter the account codes and is ignored.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (field && field->FieldName() == QStringLiteral("IGG_ID"))
            ShowGlCodes();
    });

    TabFood = newPage("TabFood", tr("Εστίαση"));
    featureRows(TabFood, new QFormLayout(TabFood), FoodFeatures, true);
}

// Lays the scale settings out in a group box on a tab of its own. PieceItemBox is not created here
// and must exist before the call.
void TItemForm::BuildDevicePage()
{
    TabScale = new QWidget(MainPgCtrl);
    TabScale->setObjectName(QStringLiteral("TabScale"));
    auto *scaleBox = new QGroupBox(tr("Στοιχεία Ζύγισης"), TabScale);
    auto *scale = new QFormLayout(scaleBox);
    AddFieldEdit(scaleBox, scale, MasterSource(), QStringLiteral("IT_WGTM"), tr("Μνήμη (PLU)"));
    AddFieldCombo(scaleBox, scale, MasterSource(), QStringLiteral("BT_ID"), QStringLiteral("BarCode"), BarcodeTypeFDS,
                  QStringLiteral("BT_ID"), QStringLiteral("BT_DESC"));
    for (const TFeatureRow &row : ScaleFeatures) {
        auto *label = new QLabel(TrItemPage(row.Caption), scaleBox);
        label->setObjectName(QLatin1String(row.LabelName));
        scale->addRow(label, Pair(AddFieldEdit(scaleBox, nullptr, MasterSource(), QLatin1String(row.CodeName), {}),
                                  AddFieldEdit(scaleBox, nullptr, MasterSource(), QLatin1String(row.DescName), {})));
    }
    AddFieldEdit(scaleBox, scale, MasterSource(), QStringLiteral("IT_SCALEDAYS"), tr("Διάρκεια (ημέρες)"));
    AddFieldEdit(scaleBox, scale, MasterSource(), QStringLiteral("IT_SCALELABEL"), tr("Αρ. Ετικέτας"));
    // Moves the existing box from its former parent into the group, so it appears and is destroyed
    // with this page.
    PieceItemBox->setParent(scaleBox);
    scale->addRow(PieceItemBox);
    auto *layout = new QVBoxLayout(TabScale);
    layout->addWidget(scaleBox);
    // The stretch takes the spare height, keeping the group box at the top of the page.
    layout->addStretch();
    MainPgCtrl->addTab(TabScale, tr("Πληροφ.Συσκευών"));
}

// Makes one captioned row per tax choice. TaxPlatformLists must already hold its seven sets,
// because they are fetched by fixed positions.
void TItemForm::BuildTaxPage()
{
    TabTax = new QWidget(MainPgCtrl);
    TabTax->setObjectName(QStringLiteral("TabTax"));
    auto *tax = new QFormLayout(TabTax);
    // Each choice sits in a holder of its own, so that enabling it is independent of the edit state.
    auto choice = [this, tax](const QString &field, const QString &caption, TDataSet *list, const QString &key,
                              const QString &text) {
        // The holder, not the combo inside it, is what is returned and kept in members such as
        // VexCodeEdit; enabling or disabling those members therefore acts on the holder. Its name
        // is the field plus Choice, as in VEX_CODEChoice.
        auto *holder = new QWidget(TabTax);
        holder->setObjectName(field + QStringLiteral("Choice"));
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(AddFieldCombo(holder, nullptr, MasterSource(), field, {}, list, key, text));
        tax->addRow(caption, holder);
        return holder;
    };
    // The field name is used twice, as the item's column and as the list's key column, so both
    // must be spelled alike. The index is the position in TaxLists.
    auto platform = [&](int index, const QString &field, const QString &text, const QString &caption) {
        return choice(field, caption, TaxPlatformLists.at(index), field, text);
    };
    VexCodeEdit = platform(0, QStringLiteral("VEX_CODE"), QStringLiteral("VEX_NAME"), tr("Κατηγορία εξαίρεσης ΦΠΑ"));
    // The kind comes from the fixed list TaxKindLDS, whose columns are called Key and Value, so it
    // cannot go through platform.
    TaxTypeEdit = choice(QStringLiteral("IT_TAXTYPE"), tr("Είδος φόρου"), TaxKindLDS, QStringLiteral("Key"),
                         QStringLiteral("Value"));
    HpcCodeEdit = platform(1, QStringLiteral("HPC_CODE"), QStringLiteral("HPC_NAME"), tr("Παρακρατούμενος Φόρος"));
    FctCodeEdit = platform(2, QStringLiteral("FCT_CODE"), QStringLiteral("FCT_NAME"), tr("Τέλη"));
    TpcCodeEdit = platform(3, QStringLiteral("TPC_CODE"), QStringLiteral("TPC_NAME"), tr("Λοιποί Φόροι"));
    SpcCodeEdit = platform(4, QStringLiteral("SPC_CODE"), QStringLiteral("SPC_NAME"), tr("Χαρτόσημο"));
    // The last two holders are not kept in members, because this page does not need to hand them
    // on.
    platform(5, QStringLiteral("CLS_CODE"), QStringLiteral("CLS_NAME"), tr("Κατηγορία χαρακτηρισμού"));
    platform(6, QStringLiteral("CLT_CODE"), QStringLiteral("CLT_NAME"), tr("Τύπος χαρακτηρισμού"));
    AddFieldEdit(TabTax, tax, MasterSource(), QStringLiteral("CPV_CODE"), QStringLiteral("CPV"));
    MainPgCtrl->addTab(TabTax, tr("Ψηφιακή πλατφόρμα"));
}
