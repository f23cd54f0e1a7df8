/*
 * Shows a check list and turns its ticks into a comma list of keys. Each show rebuilds the rows
 * from the dataset if there is one, else from Items, and ticks those found in Selection. The list
 * rows and m_keys run in parallel, so a row number finds its key when OK collects the answer.
 * Closing with another result leaves Selection and AllSelected untouched.
 */
#include "MultiSelect.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/ModalResult.h>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TMultiSelector::TMultiSelector(QWidget *parent)
    : T_ModalForm(parent)
    , CheckListBox(new QListWidget(PanClient))
    , DataSrc(new TDataSource(this))
    , SelectAllBtn(new QPushButton(QStringLiteral("*"), PanClient))
    , UnSelectAllBtn(new QPushButton(QStringLiteral("-"), PanClient))
{
    setObjectName(QStringLiteral("TMultiSelector"));
    setWindowTitle(tr("Επιλογή"));
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    DataSrc->setObjectName(QStringLiteral("DataSrc"));
    SelectAllBtn->setObjectName(QStringLiteral("SelectAllBtn"));
    SelectAllBtn->setToolTip(tr("Επιλογή Όλων"));
    UnSelectAllBtn->setObjectName(QStringLiteral("UnSelectAllBtn"));
    // Disabled as well as hidden, so the button cannot be triggered by other means.
    BtnCancel->hide();
    BtnCancel->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SelectAllBtn);
    buttons->addWidget(UnSelectAllBtn);
    buttons->addStretch(1);
    auto *client = new QVBoxLayout(PanClient);
    client->addWidget(CheckListBox, 1);
    client->addLayout(buttons);
    resize(320, 400);

    connect(SelectAllBtn, &QPushButton::clicked, this, &TMultiSelector::SelectAllBtnClick);
    connect(UnSelectAllBtn, &QPushButton::clicked, this, &TMultiSelector::UnSelectAllBtnClick);
}

TMultiSelector::~TMultiSelector() = default;

int TMultiSelector::ItemCount() const
{
    return CheckListBox->count();
}

void TMultiSelector::FillItems()
{
    CheckListBox->clear();
    m_keys.clear();
    // Commas around both the list and the key make only whole keys match: in ",1,12," the key 12
    // is found, but 2 is not.
    const QString selection = u',' + Selection + u',';
    const auto addItem = [&](const QString &key, const QString &text) {
        auto *item = new QListWidgetItem(text, CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(selection.contains(u',' + key + u',') ? Qt::Checked : Qt::Unchecked);
        // One key is added per row, in the same order, which BtnOkClick relies on.
        m_keys << key;
    };
    if (TDataSet *dataSet = DataSrc->DataSet()) {
        const QList<TField *> fields = dataSet->Fields();
        // A field position out of range leaves the list empty; Items is not used instead.
        if (KeyFieldIndex < 0 || KeyFieldIndex >= fields.size() || TextFieldIndex < 0
            || TextFieldIndex >= fields.size())
            return;
        const TField *keyField = fields.at(KeyFieldIndex);
        const TField *textField = fields.at(TextFieldIndex);
        // The walk moves the dataset's own cursor and leaves it at the end. The two field pointers
        // stay the same and read whichever row is current.
        dataSet->First();
        while (!dataSet->Eof()) {
            const QString key = keyField->AsString();
            addItem(key, key + u'-' + textField->AsString());
            dataSet->Next();
        }
        return;
    }
    for (qsizetype i = 0; i < Items.size(); ++i)
        addItem(QString::number(i + 1), Items.at(i));
}

void TMultiSelector::FormShow()
{
    T_ModalForm::FormShow();
    FillItems();
}

void TMultiSelector::setAllChecked(bool on)
{
    for (int i = 0; i < CheckListBox->count(); ++i)
        CheckListBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TMultiSelector::SelectAllBtnClick()
{
    setAllChecked(true);
}

void TMultiSelector::UnSelectAllBtnClick()
{
    setAllChecked(false);
}

void TMultiSelector::BtnOkClick()
{
    QStringList chosen;
    for (int i = 0; i < CheckListBox->count(); ++i) {
        if (CheckListBox->item(i)->checkState() == Qt::Checked)
            chosen << m_keys.at(i);
    }
    Selection = chosen.join(u',');
    // With no items both counts are 0, so AllSelected becomes true.
    AllSelected = chosen.size() == CheckListBox->count();
}

void TMultiSelector::done(int result)
{
    // The answer is stored before the base closes the window, so it is ready when the caller
    // continues.
    if (result == mrOk)
        BtnOkClick();
    T_ModalForm::done(result);
}
