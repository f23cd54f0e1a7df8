/*
 * Shows the sales settings in a form and writes them back. Loading keeps both the settings and the
 * list of series, because saving needs the first for values the user cannot edit and the second to
 * turn a box position into a series id. User edits mark the form as modified through Changed.
 * Saving first checks the customer code and stores nothing if that check throws.
 */
#include "SalesPrm.h"

#include "SeriesChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TSalesPrmForm::TSalesPrmForm(QWidget *parent) : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("SalesPrmForm"));
    setWindowTitle(tr("Παράμετροι Πωλήσεων"));
    CbSeriesCode = new QComboBox(PanData);
    CbSeriesName = new QComboBox(PanData);
    LinkSeriesBoxes(CbSeriesCode, CbSeriesName);
    EdCustomer = new QLineEdit(PanData);
    EdCustomer->setMaxLength(15);
    ChkNewLine = new QCheckBox(tr("Αλλαγή γραμμής μετά την επιλογή είδους "), PanData);
    ChkQuant2 = new QCheckBox(tr("Ποσότητα-2"), PanData);
    // The box is hidden, disabled and left out of the connections below; it displays the loaded
    // value but is not read when saving.
    ChkQuant2->hide();
    ChkQuant2->setEnabled(false);
    ChkAltPriceList = new QCheckBox(tr("Υπολογισμός εναλλακτικού τιμοκαταλόγου με ποσοστό"), PanData);
    ChkQuantFromValue = new QCheckBox(tr("Υπολογισμός ποσότητας από αξία  (πχ Πρατήρια Καυσίμων)"), PanData);

    auto *layout = new QFormLayout(PanData);
    layout->addRow(tr("Προτεινόμενη σειρά"), CbSeriesCode);
    layout->addRow(QString(), CbSeriesName);
    layout->addRow(tr("Προτεινόμενος πελάτης"), EdCustomer);
    layout->addRow(ChkNewLine);
    layout->addRow(ChkQuant2);
    layout->addRow(ChkAltPriceList);
    layout->addRow(ChkQuantFromValue);

    // The signals activated, textEdited and clicked come from user action only, so filling the
    // controls from code does not mark the form as modified.
    connect(CbSeriesCode, &QComboBox::activated, this, &TSalesPrmForm::Changed);
    connect(CbSeriesName, &QComboBox::activated, this, &TSalesPrmForm::Changed);
    connect(EdCustomer, &QLineEdit::textEdited, this, &TSalesPrmForm::Changed);
    for (QCheckBox *box : {ChkNewLine, ChkAltPriceList, ChkQuantFromValue})
        connect(box, &QCheckBox::clicked, this, &TSalesPrmForm::Changed);
}

TSalesPrmForm::~TSalesPrmForm() = default;

void TSalesPrmForm::Changed()
{
    if (!Loading())
        SetModified(true);
}

void TSalesPrmForm::LoadParams()
{
    m_loaded = LoadSalesParams();
    m_series = DocSeriesChoices(2);
    // The boxes must be filled from the same m_series that SaveParams indexes, or a position would
    // give the wrong id.
    FillSeriesBoxes(CbSeriesCode, CbSeriesName, m_series, m_loaded.DocSeries);
    EdCustomer->setText(m_loaded.Customer);
    ChkNewLine->setChecked(m_loaded.NewLine);
    ChkQuant2->setChecked(m_loaded.Quant2);
    ChkAltPriceList->setChecked(m_loaded.AltPriceList);
    ChkQuantFromValue->setChecked(m_loaded.QuantFromValue);
}

void TSalesPrmForm::SaveParams()
{
    CheckSuggestedParty(EdCustomer, spCustomer, tr("Προτεινόμενος πελάτης"));
    // Starting from the loaded values carries Quant2 and the other line flag bits through the save
    // unchanged.
    TSalesParams params = m_loaded;
    // If the stored series is no longer offered and the user picks none, its id is written back as
    // it was.
    params.DocSeries = ChosenSeries(CbSeriesCode, m_series, m_loaded.DocSeries);
    params.Customer = EdCustomer->text();
    params.NewLine = ChkNewLine->isChecked();
    params.AltPriceList = ChkAltPriceList->isChecked();
    params.QuantFromValue = ChkQuantFromValue->isChecked();
    SaveSalesParams(params);
}
