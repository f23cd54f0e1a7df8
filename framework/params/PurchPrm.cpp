/*
 * Edits the purchase parameters: the suggested series and supplier, and how retail and wholesale
 * prices are recalculated from purchases. LoadParams fills the controls from LoadPurchaseParams,
 * and SaveParams checks the supplier and stores the same set through SavePurchaseParams. Each
 * recalculation group has a switch and three mode boxes; ShowRecalcFormula turns their state into
 * enabled controls and a formula text, and has to run after any change to them, by the user or by
 * loading.
 */
#include "PurchPrm.h"

#include "SeriesChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The three mode boxes of one recalculation group.
void addModeBoxes(QGroupBox *group, QCheckBox *&markup, QCheckBox *&totalDisc, QCheckBox *&lineDisc)
{
    // The pointers are references to the form's members, so this call is what sets them. A free
    // function has no tr() of its own, hence the explicit class name, which keeps these texts in
    // the same translation context as the form's others.
    markup = new QCheckBox(QCoreApplication::translate("TPurchasePrmForm",
                                                       "Υπολογισμός κέρδους / Markup στην τιμή πώλησης       "),
                           group);
    totalDisc = new QCheckBox(QCoreApplication::translate("TPurchasePrmForm",
                                                          "Η έκπτωση στο σύνολο επηρεάζει το κόστος αγοράς           "),
                              group);
    lineDisc = new QCheckBox(QCoreApplication::translate(
                                 "TPurchasePrmForm", "Η έκπτωση στη γραμμή είδους επηρεάζει το κόστος αγοράς           "),
                             group);
}

} // namespace

TPurchasePrmForm::TPurchasePrmForm(QWidget *parent) : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("PurchasePrmForm"));
    setWindowTitle(tr("Παράμετροι Αγορών"));
    auto *pages = new QTabWidget(PanData);

    auto *general = new QWidget(pages);
    CbSeriesCode = new QComboBox(general);
    CbSeriesName = new QComboBox(general);
    // The code box and the name box show the same choice of series; SaveParams reads the code box
    // alone.
    LinkSeriesBoxes(CbSeriesCode, CbSeriesName);
    EdSupplier = new QLineEdit(general);
    EdSupplier->setMaxLength(15);
    auto *generalLayout = new QFormLayout(general);
    generalLayout->addRow(tr("Προτεινόμενη σειρά"), CbSeriesCode);
    generalLayout->addRow(QString(), CbSeriesName);
    generalLayout->addRow(tr("Προτεινόμενος προμηθευτής"), EdSupplier);
    pages->addTab(general, tr("Γενικές"));

    auto *recalc = new QWidget(pages);
    auto *retail = new QGroupBox(tr("Επανακοστολόγηση λιανικής τιμής πώλησης"), recalc);
    ChkRetail = new QCheckBox(tr("Επανακοστολόγηση λιανικής τιμής πώλησης"), retail);
    addModeBoxes(retail, ChkRetailMarkup, ChkRetailTotalDisc, ChkRetailLineDisc);
    ChkPrintLabel = new QCheckBox(tr("Εκτύπωση ετικετών ραφιού στο τέλος της επανακοστολόγησης"), retail);
    ChkCustPrices = new QCheckBox(tr("Ενεργοποίηση ειδικών τιμοκαταλόγων πελατών"), retail);
    LblRetailFormula = new QLabel(retail);
    auto *retailLayout = new QVBoxLayout(retail);
    // The element type is spelled out because the list mixes check boxes and a label, from which
    // the compiler can't deduce a common type.
    for (QWidget *widget : std::initializer_list<QWidget *>{ChkRetail, ChkRetailMarkup, ChkRetailTotalDisc,
                                                             ChkRetailLineDisc, ChkPrintLabel, ChkCustPrices,
                                                             LblRetailFormula})
        retailLayout->addWidget(widget);

    auto *wholesale = new QGroupBox(tr("Επανακοστολόγηση χονδρικής τιμής πώλησης"), recalc);
    ChkWholesale = new QCheckBox(tr("Επανακοστολόγηση χονδρικής τιμής πώλησης"), wholesale);
    addModeBoxes(wholesale, ChkWholesaleMarkup, ChkWholesaleTotalDisc, ChkWholesaleLineDisc);
    LblWholesaleFormula = new QLabel(wholesale);
    auto *wholesaleLayout = new QVBoxLayout(wholesale);
    for (QWidget *widget : std::initializer_list<QWidget *>{ChkWholesale, ChkWholesaleMarkup, ChkWholesaleTotalDisc,
                                                             ChkWholesaleLineDisc, LblWholesaleFormula})
        wholesaleLayout->addWidget(widget);

    // Belongs to neither group, so it stays enabled when both recalculations are off.
    ChkShowFinancial = new QCheckBox(tr("Εμφάνιση ανάλυση κερδοφορίας στο τέλος της επανακοστολόγησης"), recalc);
    auto *recalcLayout = new QVBoxLayout(recalc);
    recalcLayout->addWidget(retail);
    recalcLayout->addWidget(wholesale);
    recalcLayout->addWidget(ChkShowFinancial);
    pages->addTab(recalc, tr("Επανακοστολόγηση τιμών πώλησης    "));

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(pages);

    // clicked comes from the user alone. The setChecked calls of LoadParams don't raise it, which
    // is why LoadParams calls ShowRecalcFormula itself.
    for (QCheckBox *box : {ChkShowFinancial, ChkRetail, ChkRetailMarkup, ChkRetailTotalDisc, ChkRetailLineDisc,
                           ChkPrintLabel, ChkCustPrices, ChkWholesale, ChkWholesaleMarkup, ChkWholesaleTotalDisc,
                           ChkWholesaleLineDisc})
        connect(box, &QCheckBox::clicked, this, &TPurchasePrmForm::BoxClicked);
    // activated and textEdited are raised by the user alone, so these three need no Loading()
    // check.
    connect(CbSeriesCode, &QComboBox::activated, this, [this] { SetModified(true); });
    connect(CbSeriesName, &QComboBox::activated, this, [this] { SetModified(true); });
    connect(EdSupplier, &QLineEdit::textEdited, this, [this] { SetModified(true); });
}

TPurchasePrmForm::~TPurchasePrmForm() = default;

void TPurchasePrmForm::BoxClicked()
{
    // The formula is refreshed in any case; only the modified mark depends on Loading().
    ShowRecalcFormula();
    if (!Loading())
        SetModified(true);
}

TRecalcMode TPurchasePrmForm::RetailMode() const
{
    // The values are matched by position, so their order must stay that of the members of
    // TRecalcMode: markup, total discount, line discount. WholesaleMode depends on the same order.
    return {ChkRetailMarkup->isChecked(), ChkRetailTotalDisc->isChecked(), ChkRetailLineDisc->isChecked()};
}

TRecalcMode TPurchasePrmForm::WholesaleMode() const
{
    return {ChkWholesaleMarkup->isChecked(), ChkWholesaleTotalDisc->isChecked(), ChkWholesaleLineDisc->isChecked()};
}

// A switch that is off greys out the rest of its group but leaves the ticks alone. With retail off
// and its markup box ticked, the tick is still passed to the formula and still saved, and it is
// there again when retail is switched on. The switches themselves stay enabled, or a group could
// not be turned back on.
void TPurchasePrmForm::ShowRecalcFormula()
{
    const bool retail = ChkRetail->isChecked();
    for (QWidget *widget : std::initializer_list<QWidget *>{ChkRetailMarkup, ChkRetailTotalDisc, ChkRetailLineDisc,
                                                             ChkPrintLabel, ChkCustPrices, LblRetailFormula})
        widget->setEnabled(retail);
    const bool wholesale = ChkWholesale->isChecked();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{ChkWholesaleMarkup, ChkWholesaleTotalDisc, ChkWholesaleLineDisc,
                                          LblWholesaleFormula})
        widget->setEnabled(wholesale);
    LblRetailFormula->setText(RetailRecalcFormula(retail, RetailMode()));
    LblWholesaleFormula->setText(WholesaleRecalcFormula(wholesale, WholesaleMode()));
}

void TPurchasePrmForm::LoadParams()
{
    const TPurchaseParams params = LoadPurchaseParams();
    // Kept for SaveParams, where ChosenSeries gets it together with the box and the list.
    m_loadedSeries = params.DocSeries;
    // The boxes are filled from m_series and the choice is resolved against it on saving, so the
    // list must not change in between without refilling them.
    m_series = DocSeriesChoices(1);
    FillSeriesBoxes(CbSeriesCode, CbSeriesName, m_series, params.DocSeries);
    EdSupplier->setText(params.Supplier);
    ChkShowFinancial->setChecked(params.ShowFinancial);
    ChkRetail->setChecked(params.RetailRecalc);
    ChkRetailMarkup->setChecked(params.Retail.MarkupOnPrice);
    ChkRetailTotalDisc->setChecked(params.Retail.TotalDiscount);
    ChkRetailLineDisc->setChecked(params.Retail.LineDiscount);
    ChkPrintLabel->setChecked(params.PrintLabel);
    ChkCustPrices->setChecked(params.CustPrices);
    ChkWholesale->setChecked(params.WholesaleRecalc);
    ChkWholesaleMarkup->setChecked(params.Wholesale.MarkupOnPrice);
    ChkWholesaleTotalDisc->setChecked(params.Wholesale.TotalDiscount);
    ChkWholesaleLineDisc->setChecked(params.Wholesale.LineDiscount);
    // Needed even when no box changed, since the labels have no text until this first call.
    ShowRecalcFormula();
}

void TPurchasePrmForm::SaveParams()
{
    // Runs before anything is gathered or stored, so an exception from it leaves the stored
    // parameters as they were. It receives the edit box itself, and the supplier text is read only
    // afterwards.
    CheckSuggestedParty(EdSupplier, spSupplier, tr("Προτεινόμενος προμηθευτής"));
    TPurchaseParams params;
    params.DocSeries = ChosenSeries(CbSeriesCode, m_series, m_loadedSeries);
    params.Supplier = EdSupplier->text();
    params.ShowFinancial = ChkShowFinancial->isChecked();
    params.RetailRecalc = ChkRetail->isChecked();
    // Saved whether or not the retail switch is on, so that the chosen mode outlives switching the
    // recalculation off.
    params.Retail = RetailMode();
    params.PrintLabel = ChkPrintLabel->isChecked();
    params.CustPrices = ChkCustPrices->isChecked();
    params.WholesaleRecalc = ChkWholesale->isChecked();
    params.Wholesale = WholesaleMode();
    SavePurchaseParams(params);
}
