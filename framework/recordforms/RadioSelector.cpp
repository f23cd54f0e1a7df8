/*
 * Offers the rows of a dataset as radio buttons and hands back the position of the chosen one. The
 * caller sets the dataset of DataSrc and ItemIndex before the show; FormShow then builds the
 * buttons through FillOptions, and done turns the checked button into ItemIndex as the dialog
 * closes. Button ids equal row positions counted from 0, so preselection, Check and the result
 * share one numbering.
 */
#include "RadioSelector.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/ModalResult.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog's height for count options: 170 plus 60 for every full three, at most 600.
int RadioSelectorHeight(int count)
{
    // The division drops the remainder: 7 options give 170 + 60 * 2 = 290, and from 24 options on
    // the limit of 600 holds.
    return std::min(170 + 60 * (count / 3), 600);
}

} // namespace

TRadioSelector::TRadioSelector(QWidget *parent)
    : T_ModalForm(parent)
    , DataSrc(new TDataSource(this))
    , RadioGroup(new QGroupBox(tr("Επιλογές")))
    , m_buttons(new QButtonGroup(this))
    , m_options(new QVBoxLayout(RadioGroup))
{
    setObjectName(QStringLiteral("TRadioSelector"));
    setWindowTitle(tr("Επιλογή"));
    DataSrc->setObjectName(QStringLiteral("DataSrc"));
    RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
    // Many options scroll inside the group's area rather than squeeze.
    auto *scroll = new QScrollArea(PanClient);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(RadioGroup);
    auto *client = new QVBoxLayout(PanClient);
    client->addWidget(scroll, 1);
    resize(360, RadioSelectorHeight(0));
}

TRadioSelector::~TRadioSelector() = default;

int TRadioSelector::OptionCount() const
{
    return int(m_buttons->buttons().size());
}

void TRadioSelector::FillOptions()
{
    // buttons() returns its list by value, so buttons can be removed and deleted while it is
    // walked.
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    TDataSet *dataSet = DataSrc->DataSet();
    if (!dataSet)
        return;
    if (!dataSet->Active())
        dataSet->Open();
    const QList<TField *> fields = dataSet->Fields();
    if (fields.size() < 2)
        return;
    int index = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        auto *radio = new QRadioButton(fields.at(1)->AsString(), RadioGroup);
        m_buttons->addButton(radio, index++);
        m_options->addWidget(radio);
        radio->show();
    }
    m_options->addStretch(1);
    // The test against index also covers an empty dataset, for which button() would return null.
    if (ItemIndex >= 0 && ItemIndex < index && ItemIndex < 256)
        m_buttons->button(ItemIndex)->setChecked(true);
    resize(width(), RadioSelectorHeight(index));
}

void TRadioSelector::FormShow()
{
    T_ModalForm::FormShow();
    FillOptions();
}

void TRadioSelector::Check(int index)
{
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
}

void TRadioSelector::done(int result)
{
    // checkedId() is -1 when no button is checked, so OK without a choice gives the same -1 as a
    // cancel.
    ItemIndex = result == mrOk ? m_buttons->checkedId() : -1;
    T_ModalForm::done(result);
}

int ChooseRadioOption(const QStringList &texts, QWidget *parent)
{
    QStringList lines;
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines << QString::number(i) + u'=' + texts.at(i);
    // Declared before the selector and so destroyed after it: DataSrc refers to this dataset as
    // long as the selector lives.
    TLookupDataSet options(lines);
    TRadioSelector selector(parent);
    selector.DataSrc->SetDataSet(&options);
    selector.ItemIndex = 0;
    selector.exec();
    return selector.ItemIndex;
}
