/*
 * Builds the window for changing attributes of many items at once and carries the change out. A
 * row of check boxes and a set of tabs are created in the same order, and ticking a box reveals
 * the tab at its index. On OK, Changes turns boxes and tabs into one set of optional values, the
 * listed rows are reduced to their keys and barcodes, and both go to ApplyMassItemChanges. Success
 * closes the window, while a failure shows the message and leaves the choices in place.
 */
#include "ChangeItemForm.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <framework/maintenance/SplashFrm.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace changeitemform {

// A tab page with a choice pair under its caption.
QWidget *PairPage(QWidget *parent, const QString &caption, const TChoicePair &pair)
{
    auto *page = new QWidget(parent);
    auto *layout = new QFormLayout(page);
    auto *row = new QHBoxLayout;
    // The combos were created with the tab widget as parent; moving them to the page makes them
    // show, hide and be destroyed with it.
    pair.Code->setParent(page);
    pair.Desc->setParent(page);
    row->addWidget(pair.Code);
    row->addWidget(pair.Desc, 1);
    layout->addRow(caption, row);
    return page;
}

// An empty result means "leave this attribute alone". It is given both for an unticked box and for
// a ticked one with nothing chosen, so a ticked box alone never writes a null key.
std::optional<int> ChosenKey(bool checked, const TChoicePair &pair)
{
    if (!checked || pair.Key().isNull())
        return std::nullopt;
    return pair.Key().toInt();
}

} // namespace changeitemform

TChangeItemForm::TChangeItemForm(QWidget *parent)
    : TMassListForm(parent, true)
{
    using namespace changeitemform;
    setObjectName(QStringLiteral("ChangeItemForm"));
    setWindowTitle(tr("Μαζική αλλαγή στοιχείων αποθήκης"));
    Grid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 90},
                      {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110},
                      {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200},
                      {QStringLiteral("DP_NO"), tr("Τμήμα"), 45},
                      {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 35},
                      {QStringLiteral("IF1_DESC"), tr("Κατηγορία-1"), 90},
                      {QStringLiteral("IF2_DESC"), tr("Κατηγορία-2"), 90},
                      {QStringLiteral("IF3_DESC"), tr("Κατηγορία-3"), 90},
                      {QStringLiteral("IF4_DESC"), tr("Κατηγορία-4"), 90},
                      {QStringLiteral("ITT_DESC"), tr("Ειδ.Χαρακτηριστικά"), 120}});
    Grid->SetReadOnly(false);

    Tabs = new QTabWidget(PanData);
    auto *boxes = new QGridLayout;
    QList<QCheckBox *> all;
    // Places the boxes four to a row by counting those already made: the sixth sees a size of 5
    // and lands in row 1, column 1. The order of the calls below is also the order the tabs must
    // follow.
    const auto box = [&](const QString &caption) {
        auto *check = new QCheckBox(caption, PanData);
        boxes->addWidget(check, int(all.size()) / 4, int(all.size()) % 4);
        all.append(check);
        return check;
    };
    VatBox = box(tr("ΦΠΑ"));
    DepartmentBox = box(tr("Φορ. Τμήμα"));
    for (int n = 1; n <= 4; ++n)
        FeatureBoxes.append(box(tr("Κατηγορία %1").arg(n)));
    GlGroupBox = box(tr("Λογιστική Ομάδα"));
    MarkupBox = box(tr("Markup"));
    PriceListBox = box(tr("Δημ/γία Τιμοκαταλόγου"));
    BranchBox = box(tr("Ενημ. Υποκαταστημάτων"));
    ItemTypeBox = box(tr("Ειδ. Χαρ/στικά"));
    MainLayout->addLayout(boxes);

    NewVat = NewChoicePair(Tabs, QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT"), false);
    Tabs->addTab(PairPage(Tabs, tr("ΦΠΑ"), NewVat), tr("ΦΠΑ"));
    // DP_NO is selected twice because the department number serves both as key and as visible
    // code.
    NewDepartment = NewChoicePair(Tabs, QStringLiteral("SELECT DP_NO, DP_NO, DP_DESC FROM DEPARTMENT"), false);
    Tabs->addTab(PairPage(Tabs, tr("Τμήμα"), NewDepartment), tr("Φορ. Τμήμα"));
    for (int n = 1; n <= 4; ++n) {
        // The list for category n sits at index n - 1, the same index as its box in FeatureBoxes,
        // and Changes relies on that.
        NewFeatures.append(NewChoicePair(
            Tabs, QStringLiteral("SELECT IF_ID, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = %1").arg(n), false));
        Tabs->addTab(PairPage(Tabs, tr("Κατηγορία %1").arg(n), NewFeatures.last()), tr("Κατηγορία %1").arg(n));
    }
    NewGlGroup = NewChoicePair(Tabs, QStringLiteral("SELECT IGG_ID, IGG_ID, IGG_DESC FROM ITEMGLGROUP"), false);
    QWidget *glPage = PairPage(Tabs, tr("Λογιστική ομάδα"), NewGlGroup);
    GlPurchaseCode = new QLabel(glPage);
    GlSalesCode = new QLabel(glPage);
    // The cast holds because PairPage gives its page a QFormLayout; another layout there would
    // make these two lines invalid.
    static_cast<QFormLayout *>(glPage->layout())->addRow(tr("Κωδ. Αγορών"), GlPurchaseCode);
    static_cast<QFormLayout *>(glPage->layout())->addRow(tr("Κωδ. Πωλήσεων"), GlSalesCode);
    // Looks up the two ledger codes of the chosen group. A null key matches no row in SQL, so the
    // labels are then blanked rather than left with the previous group's codes.
    const auto showGlCodes = [this] {
        const QVariant id = NewGlGroup.Key();
        const auto codes = fb::SelectRows(DataMod->IBTransaction,
                                          QStringLiteral("SELECT IGG_GLPURCODE, IGG_GLSALCODE FROM ITEMGLGROUP "
                                                         "WHERE IGG_ID = :IGG_ID"),
                                          {{QStringLiteral("IGG_ID"), id}});
        const bool found = codes->next();
        GlPurchaseCode->setText(found ? codes->asString(0) : QString());
        GlSalesCode->setText(found ? codes->asString(1) : QString());
    };
    // The lookup dereferences DataMod, so without it neither the connection nor the call is made.
    // The direct call fills the labels for the initial selection, which was made before the signal
    // was connected.
    if (DataMod) {
        connect(NewGlGroup.Code, &QComboBox::currentIndexChanged, this, showGlCodes);
        showGlCodes();
    }
    Tabs->addTab(glPage, tr("Λογιστική ομάδα"));
    auto *markupPage = new QWidget(Tabs);
    auto *markups = new QGridLayout(markupPage);
    RetailMarkupBox = new QCheckBox(tr("Markup Λιανικής"), markupPage);
    WholesaleMarkupBox = new QCheckBox(tr("Markup Χονδρικής"), markupPage);
    RetailMarkup = new QLineEdit(QStringLiteral("0"), markupPage);
    WholesaleMarkup = new QLineEdit(QStringLiteral("0"), markupPage);
    markups->addWidget(RetailMarkupBox, 0, 0);
    markups->addWidget(RetailMarkup, 0, 1);
    markups->addWidget(WholesaleMarkupBox, 1, 0);
    markups->addWidget(WholesaleMarkup, 1, 1);
    markups->setColumnStretch(2, 1);
    Tabs->addTab(markupPage, tr("Markup"));
    // Lists with a key of 0 or below are left out, so the 0 that Changes uses for "nothing chosen"
    // cannot collide with a real list.
    NewPriceList = NewChoicePair(Tabs, QStringLiteral("SELECT CP_ID, CP_ID, CP_DESC FROM CUSTOMERPRICE WHERE CP_ID > 0"));
    Tabs->addTab(PairPage(Tabs, tr("Τιμοκατάλογος"), NewPriceList), tr("Τιμοκαταλογος"));
    auto *branchPage = new QWidget(Tabs);
    InformBranches = new QCheckBox(tr("Ενημέρωση Υποκαταστημάτων"), branchPage);
    (new QVBoxLayout(branchPage))->addWidget(InformBranches);
    Tabs->addTab(branchPage, tr("Ενημ. Υποκ."));
    NewItemType = NewChoicePair(Tabs, QStringLiteral("SELECT ITT_ID, ITT_ID, ITT_DESC FROM ITEMTYPE"), false);
    Tabs->addTab(PairPage(Tabs, tr("Ειδ. Χαρ/στικά"), NewItemType), tr("Ειδ. Χαρ/στικά"));
    // Ties box n to tab n by position alone: box 6, the GL group, opens tab 6. A new attribute
    // needs its box and its tab inserted at the same place, or later boxes open the wrong tabs.
    for (int n = 0; n < all.size(); ++n) {
        Tabs->setTabVisible(n, false);
        connect(all[n], &QCheckBox::toggled, this, [this, n](bool on) { Tabs->setTabVisible(n, on); });
    }
    Tabs->setMinimumHeight(110);
    MainLayout->addWidget(Tabs);
    // DataMod is tested first, so the setting is not read without a database. While hidden, the
    // box cannot be ticked by the user, and an unticked box leaves BranchMark unset.
    BranchBox->setVisible(DataMod && GetAppInfoValue(QStringLiteral("SYNCHRO_INFORM_BARCODE"), QStringLiteral("F"))
                                         == QLatin1String("T"));
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    SetClientSize(QSize(695, 520));
}

TChangeItemForm::~TChangeItemForm() = default;

// The query has to supply IP_ID, IT_ID and IT_BARCODE besides the grid's columns, because
// BtnOKClick reads them by name.
QString TChangeItemForm::ListSql() const
{
    return MassItemListSql();
}

// Fields whose box is not ticked keep their initial state, which lets BtnOKClick recognise an
// empty request through IsEmpty.
TMassItemChanges TChangeItemForm::Changes() const
{
    using namespace changeitemform;
    TMassItemChanges changes;
    // VAT needs the code as well as the key, so it cannot go through ChosenKey, but it follows the
    // same rule of ticked and chosen.
    if (VatBox->isChecked() && !NewVat.Key().isNull())
        changes.Vat = std::make_pair(NewVat.CodeText(), NewVat.Key().toInt());
    changes.Department = ChosenKey(DepartmentBox->isChecked(), NewDepartment);
    for (int n = 0; n < 4; ++n)
        changes.Features[n] = ChosenKey(FeatureBoxes[n]->isChecked(), NewFeatures[n]);
    changes.GlGroup = ChosenKey(GlGroupBox->isChecked(), NewGlGroup);
    // Unlike the other choices, a ticked box with no list chosen gives 0 here instead of an unset
    // field.
    if (PriceListBox->isChecked())
        changes.PriceList = NewPriceList.Key().isNull() ? 0 : NewPriceList.Key().toInt();
    // This has three states: unset when the change is not wanted, otherwise true or false, so the
    // mark can be cleared as well as set.
    if (BranchBox->isChecked())
        changes.BranchMark = InformBranches->isChecked();
    // Carries the state of the group box by itself; the two amounts below depend on their own
    // boxes on the markup tab.
    changes.Markups = MarkupBox->isChecked();
    if (RetailMarkupBox->isChecked())
        changes.RetailMarkup = TextToFloat(RetailMarkup->text());
    if (WholesaleMarkupBox->isChecked())
        changes.WholesaleMarkup = TextToFloat(WholesaleMarkup->text());
    changes.ItemType = ChosenKey(ItemTypeBox->isChecked(), NewItemType);
    return changes;
}

void TChangeItemForm::BtnOKClick()
{
    // Outside list mode an empty filter stops the run, so a change cannot be applied to a
    // selection nobody narrowed.
    if (!ListMode() && Filter().IsEmpty()) {
        ShowMessageKind(tr("Δεν έχουν επιλεχθεί φίλτρα"), QString(), MessageIcon::Error);
        return;
    }
    const TMassItemChanges changes = Changes();
    if (changes.IsEmpty()) {
        ShowMessageKind(tr("Δεν έχουν επιλεχθεί αλλαγές"), QString(), MessageIcon::Error);
        return;
    }
    QList<TMassItemRow> rows;
    // IP_ID stays a QVariant so that a null key remains distinguishable from 0, whereas a null
    // IT_ID would become 0. Barcodes are trimmed so that padding does not travel with them.
    for (const QVariantMap &values : ListedRows())
        rows.append({values.value(QStringLiteral("IP_ID")), values.value(QStringLiteral("IT_ID")).toInt(),
                     values.value(QStringLiteral("IT_BARCODE")).toString().trimmed()});
    auto *splash = new TSplashForm;
    splash->LblTitle->setText(tr("Παρακαλώ Περιμένετε"));
    splash->LblTask->setText(tr("Γίνεται ενημέρωση τιμών στα είδη"));
    ShowSplashForm(splash);
    try {
        // The guard lives inside the try block, so unwinding restores the cursor before the error
        // message is shown.
        const TCursorGuard wait;
        ApplyMassItemChanges(Transaction(), rows, changes, GetWorkingDate().date());
    } catch (const std::exception &error) {
        // The splash is closed before the message appears, and the return skips CloseWindow so the
        // user can adjust the choices and try again.
        CloseSplashForm();
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return;
    }
    CloseSplashForm();
    CloseWindow();
}
