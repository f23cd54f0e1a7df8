/*
 * Builds the window for mass changes of retail and wholesale prices and applies them to the listed
 * items. Two tabs of the same make, one per price, let the user pick a formula, its numbers and
 * the source of the price. The chosen formulas also act on the list itself, since those based on
 * purchase prices need extra columns and a fiscal year parameter. On OK the formulas and the
 * listed values are copied into plain structures and handed to ApplyMassPriceChange, and after a
 * retail change labels can be printed before the window closes.
 */
#include "ChangePriceForm.h"

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberFormat.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <framework/maintenance/SplashFrm.h>
#include <items/forms/LabelPrompt2.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace changepriceform {

// One line of the formula choice. The captions are only marked for translation here and are
// translated when NewTab passes them to tr, whose class context matches the marked one.
struct TOptionDef
{
    TPriceFormulaKind Kind;
    const char *Retail;
    const char *Wholesale;
    // True gives the option its own pair of edits, a and b. Value has none because it gets a
    // single edit of its own.
    bool Fields;
};

// The options in the order they are tested, with the captions of the two tabs.
const TOptionDef Options[] = {
    {TPriceFormulaKind::Value, QT_TRANSLATE_NOOP("TChangePriceForm", "Αξία"), QT_TRANSLATE_NOOP("TChangePriceForm", "Αξία"), false},
    {TPriceFormulaKind::WholesalePrice, QT_TRANSLATE_NOOP("TChangePriceForm", "Χονδρική Τιμή"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Χονδρική Τιμή"), true},
    {TPriceFormulaKind::RetailPrice, QT_TRANSLATE_NOOP("TChangePriceForm", "Λιανική Τιμή"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Λιανική Τιμή"), true},
    {TPriceFormulaKind::AverageBuy, QT_TRANSLATE_NOOP("TChangePriceForm", "Μέση Τιμή Αγοράς"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Μέση Τιμή Αγοράς"), true},
    {TPriceFormulaKind::LastBuy, QT_TRANSLATE_NOOP("TChangePriceForm", "Τελ. Τιμή Αγοράς"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Τελ. Τιμή Αγοράς"), true},
    {TPriceFormulaKind::StandardCost, QT_TRANSLATE_NOOP("TChangePriceForm", "Πρότυπο Κόστος"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Πρότυπο Κόστος"), true},
    {TPriceFormulaKind::AverageBuyMarkup, QT_TRANSLATE_NOOP("TChangePriceForm", "Μέση Τιμή Αγοράς + Markup % + ΦΠΑ%"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Μέση Τιμή Αγοράς + Markup Χονδρικής %"), false},
    {TPriceFormulaKind::LastBuyMarkup, QT_TRANSLATE_NOOP("TChangePriceForm", "Τελ. Τιμή Αγοράς  + Markup % + ΦΠΑ%"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Τελ. Τιμή Αγοράς + Markup Χονδρικής %"), false},
    {TPriceFormulaKind::StandardCostMarkup, QT_TRANSLATE_NOOP("TChangePriceForm", "Πρότυπο Κόστος   + Markup % + ΦΠΑ%"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Πρότυπο Κόστος   + Markup Χονδρικής %"), false},
    {TPriceFormulaKind::SuggestedPrice, QT_TRANSLATE_NOOP("TChangePriceForm", "Ενδεικτική Τιμή"),
     QT_TRANSLATE_NOOP("TChangePriceForm", "Ενδεικτική Τιμή"), true},
};

// Null and missing columns both count as 0, since a lookup of an absent name yields an invalid
// QVariant, which is null too.
double Number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace changepriceform

// Reads the widgets into a plain description, keeping the numbers as typed text. Nothing is parsed
// or rejected here.
TPriceFormula TPriceFormulaTab::Formula() const
{
    TPriceFormula formula;
    formula.WholesaleTab = Wholesale;
    // The button ids are the enum values themselves, so the id converts straight back to a kind;
    // -1 means that no button is checked.
    const int id = Options->checkedId();
    formula.Kind = id < 0 ? TPriceFormulaKind::None : TPriceFormulaKind(id);
    // The lists are indexed by kind and hold null for options without fields. LastBuy therefore
    // yields its two texts, while LastBuyMarkup leaves them at their defaults.
    if (id >= 0 && id < Multipliers.size() && Multipliers[id]) {
        formula.MultiplierText = Multipliers[id]->text();
        formula.AddendText = Addends[id]->text();
    }
    formula.ValueText = Value->text();
    // The current price is the fallback, so SourceCurrent itself need not be asked.
    formula.Source = SourceBase->isChecked()        ? TPriceSource::Base
                     : SourcePriceList->isChecked() ? TPriceSource::PriceList
                                                    : TPriceSource::Current;
    // The blank first entry carries 0, so 0 stands for no price list chosen.
    formula.PriceListId = PriceList->currentData().toInt();
    // The wholesale tab has no such box, hence the null test. A tick survives when the box is
    // disabled by another choice, so the enabled state, kept by UpdateEnabling, must count as
    // well.
    formula.SavePercentage = SavePercentage && SavePercentage->isChecked() && SavePercentage->isEnabled();
    return formula;
}

// Derives the state of the source widgets from the current choices alone, so it can run any number
// of times and in any order of clicks.
void TPriceFormulaTab::UpdateEnabling()
{
    const int id = Options->checkedId();
    // A source can be chosen only for the two selling prices; the cost-based options, the fixed
    // value and the suggested price ignore this group.
    const bool sourced = id == int(TPriceFormulaKind::WholesalePrice) || id == int(TPriceFormulaKind::RetailPrice);
    SourceGroup->setEnabled(sourced);
    PriceList->setEnabled(sourced && SourcePriceList->isChecked());
    if (SavePercentage)
        SavePercentage->setEnabled(sourced && SourceBase->isChecked());
}

TChangePriceForm::TChangePriceForm(QWidget *parent)
    : TMassListForm(parent, false)
{
    setObjectName(QStringLiteral("ChangePriceForm"));
    setWindowTitle(tr("Μαζική αλλαγή τιμών πώλησης"));
    Grid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 90},
                      {QStringLiteral("IT_BARCODE"), tr("Barcode"), 110},
                      {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200},
                      {QStringLiteral("DP_NO"), tr("Τμήμα"), 45},
                      {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 35},
                      {QStringLiteral("IP_PRICE"), tr("Λιανική Τιμή"), 80},
                      {QStringLiteral("IP_DATEVALID2"), tr("Προσφορά"), 80},
                      {QStringLiteral("IP_WHPRICE"), tr("Χ. Τιμή"), 80},
                      {QStringLiteral("IF1_DESC"), tr("Κατηγορία-1"), 90},
                      {QStringLiteral("IF2_DESC"), tr("Κατηγορία-2"), 90},
                      {QStringLiteral("IF3_DESC"), tr("Κατηγορία-3"), 90},
                      {QStringLiteral("IF4_DESC"), tr("Κατηγορία-4"), 90}});
    Grid->SetReadOnly(false);

    auto *boxes = new QHBoxLayout;
    RetailBox = new QCheckBox(tr("Λιανική Τιμή"), PanData);
    // Ticked before the signal is connected, which is fine because a new tab is visible already.
    // The wholesale tab, whose box starts unticked, has to be hidden explicitly below.
    RetailBox->setChecked(true);
    WholesaleBox = new QCheckBox(tr("Χονδρική Τιμή"), PanData);
    boxes->addWidget(RetailBox);
    boxes->addWidget(WholesaleBox);
    boxes->addStretch(1);
    MainLayout->addLayout(boxes);
    Tabs = new QTabWidget(PanData);
    // Tabs must exist by now because NewTab uses it as the parent of the page.
    RetailTab = NewTab(false);
    WholesaleTab = NewTab(true);
    Tabs->addTab(RetailTab.Page, tr("Λιανική Τιμή"));
    Tabs->addTab(WholesaleTab.Page, tr("Χονδρική Τιμή"));
    Tabs->setTabVisible(1, false);
    MainLayout->addWidget(Tabs);
    // The numbers 0 and 1 are the positions given by the addTab calls above; inserting a tab
    // before them would need both changed.
    connect(RetailBox, &QCheckBox::toggled, this, [this](bool on) { Tabs->setTabVisible(0, on); });
    connect(WholesaleBox, &QCheckBox::toggled, this, [this](bool on) { Tabs->setTabVisible(1, on); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    SetClientSize(QSize(695, 560));
}

TChangePriceForm::~TChangePriceForm() = default;

// Creates the widgets of one tab and returns their pointers by value. The widgets belong to the
// page, so the copy stored in RetailTab or WholesaleTab stays usable after this local one is gone.
TPriceFormulaTab TChangePriceForm::NewTab(bool wholesale)
{
    using namespace changepriceform;
    TPriceFormulaTab tab;
    tab.Wholesale = wholesale;
    tab.Page = new QWidget(Tabs);
    auto *layout = new QGridLayout(tab.Page);
    tab.Options = new QButtonGroup(tab.Page);
    const int count = int(std::size(Options));
    // Makes room for direct indexing by kind, including SuggestedPrice. An option with fields
    // whose enum value is higher would write past the end, so the size must follow the enum.
    tab.Multipliers.fill(nullptr, int(TPriceFormulaKind::SuggestedPrice) + 1);
    tab.Addends.fill(nullptr, int(TPriceFormulaKind::SuggestedPrice) + 1);
    layout->addWidget(new QLabel(QStringLiteral("a"), tab.Page), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("b"), tab.Page), 0, 2);
    for (int n = 0; n < count; ++n) {
        const TOptionDef &def = Options[n];
        auto *option = new QRadioButton(tr(wholesale ? def.Wholesale : def.Retail), tab.Page);
        // Using the kind as id is what Formula and UpdateEnabling depend on when they read
        // checkedId.
        tab.Options->addButton(option, int(def.Kind));
        // Row 0 holds the headings a and b, so option n goes to row n + 1.
        layout->addWidget(option, n + 1, 0);
        if (def.Kind == TPriceFormulaKind::Value) {
            tab.Value = new QLineEdit(tab.Page);
            layout->addWidget(tab.Value, n + 1, 1);
        } else if (def.Fields) {
            // As multiplier and addend, 1 and 0 are neutral: 12.50 times 1 plus 0 is still 12.50,
            // so untouched fields do not alter the price.
            auto *a = new QLineEdit(QStringLiteral("1"), tab.Page);
            auto *b = new QLineEdit(QStringLiteral("0"), tab.Page);
            a->setMaximumWidth(80);
            b->setMaximumWidth(80);
            layout->addWidget(a, n + 1, 1);
            layout->addWidget(b, n + 1, 2);
            tab.Multipliers[int(def.Kind)] = a;
            tab.Addends[int(def.Kind)] = b;
        }
        // Each tab starts on its own price, so the usual adjustment needs just a and b.
        if (def.Kind == (wholesale ? TPriceFormulaKind::WholesalePrice : TPriceFormulaKind::RetailPrice))
            option->setChecked(true);
    }
    // Radio buttons with the same parent exclude one another. The separate parent keeps the source
    // choice independent of the formula options on the page.
    tab.SourceGroup = new QWidget(tab.Page);
    auto *source = new QVBoxLayout(tab.SourceGroup);
    tab.SourceCurrent = new QRadioButton(tr("Χρήση Τρέχουσας Τιμής"), tab.SourceGroup);
    tab.SourceBase = new QRadioButton(tr("Χρήση Βασικής Τιμής"), tab.SourceGroup);
    tab.SourcePriceList = new QRadioButton(tr("Χρήση Τιμοκαταλόγου"), tab.SourceGroup);
    tab.SourceCurrent->setChecked(true);
    tab.PriceList = new QComboBox(tab.SourceGroup);
    // Gives the combo a neutral start; the query below takes keys above 0, so no real list shares
    // this value.
    tab.PriceList->addItem(QString(), 0);
    if (DataMod) {
        fb::Query lists(&DataMod->IBTransaction,
                        QStringLiteral("SELECT CP_ID, CP_DESC FROM CUSTOMERPRICE WHERE CP_ID > 0 ORDER BY CP_DESC"));
        lists.execute();
        while (lists.next())
            tab.PriceList->addItem(lists.asString(1), int(lists.asInt64(0)));
    }
    source->addWidget(tab.SourceCurrent);
    source->addWidget(tab.SourceBase);
    source->addWidget(tab.SourcePriceList);
    source->addWidget(tab.PriceList);
    // The wholesale tab keeps no such box, and the code that uses the pointer tests it first.
    if (!wholesale) {
        tab.SavePercentage = new QCheckBox(tr("Αποθήκευση ποσοστού"), tab.SourceGroup);
        source->addWidget(tab.SavePercentage);
    }
    source->addStretch(1);
    // The group spans the rows of all the options, beside them, so its height does not stretch a
    // single row.
    layout->addWidget(tab.SourceGroup, 1, 3, count, 1);
    layout->setColumnStretch(4, 1);
    // Goes through the member rather than capturing the local tab, which no longer exists when a
    // signal arrives.
    const auto update = [this, wholesale] {
        (wholesale ? WholesaleTab : RetailTab).UpdateEnabling();
    };
    // idClicked is emitted for user clicks, not for setChecked, so the preselection above did not
    // and could not trigger an update.
    connect(tab.Options, &QButtonGroup::idClicked, this, update);
    // Switching the source makes one button go off and another on, so the update runs twice; the
    // second run ends in the final state.
    for (QRadioButton *button : {tab.SourceCurrent, tab.SourceBase, tab.SourcePriceList})
        connect(button, &QRadioButton::toggled, this, update);
    // The member has not been assigned yet while this method runs. Queuing the first update delays
    // it until the event loop runs, after the constructor has stored both tabs.
    QMetaObject::invokeMethod(this, update, Qt::QueuedConnection);
    return tab;
}

// Both formulas are filled in whatever the boxes say; Retail and Wholesale tell which of them are
// wanted. Decimals and fiscal year are taken along, so the calculation does not have to ask the
// program's state.
TMassPriceChange TChangePriceForm::Change() const
{
    TMassPriceChange change;
    change.Retail = RetailBox->isChecked();
    change.Wholesale = WholesaleBox->isChecked();
    change.RetailFormula = RetailTab.Formula();
    change.WholesaleFormula = WholesaleTab.Formula();
    change.CurrencyDecimals = ProgramNumberFormat().currencyDecimals;
    change.FiscalYearId = MainState().FiscalYearId;
    return change;
}

// Either tab is enough, even one whose box is unticked. ListSql and SetListParams both ask here,
// so the query text and its parameters follow the same rule.
bool TChangePriceForm::CostFormula() const
{
    return RetailTab.Formula().NeedsPurchasePrices() || WholesaleTab.Formula().NeedsPurchasePrices();
}

QString TChangePriceForm::ListSql() const
{
    return MassPriceListSql(CostFormula());
}

// FYID is set under the same condition that selects the purchase-price form of the query, so the
// two tests must stay identical: a parameter without a value or a value without a parameter would
// break the list.
void TChangePriceForm::SetListParams()
{
    if (CostFormula())
        ItemFDS->ParamByName(QStringLiteral("FYID")).SetValue(MainState().FiscalYearId);
}

void TChangePriceForm::BtnOKClick()
{
    using namespace changepriceform;
    // As a guard against changing prices over an unfiltered list, an empty filter is refused
    // outside list mode.
    if (!ListMode() && Filter().IsEmpty()) {
        ShowMessageKind(tr("Δεν έχουν επιλεχθεί φίλτρα"), QString(), MessageIcon::Error);
        return;
    }
    const TMassPriceChange change = Change();
    if (!change.Retail && !change.Wholesale) {
        ShowMessageKind(tr("Δεν έχουν επιλεχθεί τιμές για αλλαγή"), QString(), MessageIcon::Error);
        return;
    }
    // The full rows are kept besides the typed ones because the label printing at the end works
    // from them.
    const QList<QVariantMap> listed = ListedRows();
    QList<TMassPriceRow> rows;
    for (const QVariantMap &values : listed) {
        TMassPriceRow row;
        // Kept as a QVariant, because a listed item may come without a price row and null must not
        // turn into key 0.
        row.IpId = values.value(QStringLiteral("IP_ID"));
        row.ItId = values.value(QStringLiteral("IT_ID")).toInt();
        row.Barcode = values.value(QStringLiteral("IT_BARCODE")).toString().trimmed();
        row.CommonPrice = values.value(QStringLiteral("IT_COMMONPRICE")).toString() == QLatin1String("T");
        row.Values.Price = Number(values.value(QStringLiteral("IP_PRICE")));
        row.Values.WhPrice = Number(values.value(QStringLiteral("IP_WHPRICE")));
        // The purchase columns are present only if the list's query included them. An absent
        // column leaves the field's own default, while a column holding null gives 0.
        if (values.contains(QStringLiteral("IT_ABUYPRICE")))
            row.Values.AverageBuy = Number(values.value(QStringLiteral("IT_ABUYPRICE")));
        if (values.contains(QStringLiteral("IT_LBUYPRICE")))
            row.Values.LastBuy = Number(values.value(QStringLiteral("IT_LBUYPRICE")));
        row.Values.StandardCost = Number(values.value(QStringLiteral("IT_SUGGCOST")));
        row.Values.SuggestedPrice = Number(values.value(QStringLiteral("IT_SUGGPRICE")));
        row.Values.Markup = Number(values.value(QStringLiteral("IT_MARKUP")));
        row.Values.WhMarkup = Number(values.value(QStringLiteral("IT_WHMARKUP")));
        // The rate comes with the row, so the retail formulas that add VAT use the one belonging
        // to that item.
        row.Values.VatRate = Number(values.value(QStringLiteral("VAT_DATA")));
        rows.append(row);
    }
    {
        auto *splash = new TSplashForm;
        splash->LblTitle->setText(tr("Παρακαλώ Περιμένετε"));
        splash->LblTask->setText(tr("Γίνεται ενημέρωση τιμών στα είδη"));
        ShowSplashForm(splash);
        // The guard lasts to the end of this block, so the normal cursor is back before the
        // question about labels.
        const TCursorGuard wait;
        try {
            ApplyMassPriceChange(Transaction(), rows, change, change.Retail);
        } catch (const std::exception &error) {
            // The splash goes first so that it cannot cover the message; returning here also skips
            // the labels and keeps the window open.
            CloseSplashForm();
            ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
            return;
        }
        CloseSplashForm();
    }
    // Labels follow the retail price only and are offered once the change has succeeded. This
    // comes before CloseWindow because the prompt uses the window as its parent.
    if (change.Retail)
        PrintChangedPriceLabels(listed);
    CloseWindow();
}

void TChangePriceForm::PrintChangedPriceLabels(const QList<QVariantMap> &rows)
{
    // Any answer but yes ends the printing; the prices have already been changed by then and are
    // not affected.
    if (AskQuestion(tr("Εκτύπωση αλλαγών τιμών;"), QString(), mrNo) != mrYes)
        return;
    TPrinterItemForm2 prompt(this);
    // A key of 0 means that no printer or no label form was picked, so an accepted prompt can
    // still be too incomplete to print.
    if (prompt.exec() != mrOk || prompt.PrinterId == 0 || prompt.FormId == 0)
        return;
    for (const QVariantMap &row : rows) {
        const QVariant priceRow = row.value(QStringLiteral("IP_ID"));
        // Labels are printed by price row key, so an item without such a row is passed over and
        // the rest go on.
        if (priceRow.isNull())
            continue;
        // Copies are the inner loop, so the labels of one item come out together: three rows with
        // two copies give six labels in three pairs. The first failed label ends the whole run
        // instead of repeating the failure for the remaining rows.
        for (int copy = 0; copy < prompt.Copies; ++copy)
            if (!TPrinterItemForm2::PrintLabel(2, priceRow.toInt(), prompt.PrinterId, prompt.FormId))
                return;
    }
}
