/*
 * Fills a one-column list when the dialog is shown, from the data set if one is attached and
 * otherwise from Items, and preselects the first line. Rows keep the order of their source, so the
 * selected index is also the position in the data set or in Items.
 */
#include "SingleSelector.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>

#include <QListWidget>
#include <QVBoxLayout>

TSingleSelector::TSingleSelector(QWidget *parent)
    : T_ModalForm(parent), ListBox(new QListWidget(PanClient)), DataSrc(new TDataSource(this))
{
    setObjectName(QStringLiteral("TSingleSelector"));
    setWindowTitle(tr("Επιλογή"));
    ListBox->setObjectName(QStringLiteral("ListBox"));
    DataSrc->setObjectName(QStringLiteral("DataSrc"));
    auto *client = new QVBoxLayout(PanClient);
    client->addWidget(ListBox, 1);
    resize(320, 400);
}

void TSingleSelector::FormShow()
{
    T_ModalForm::FormShow();
    ListBox->clear();
    if (TDataSet *dataSet = DataSrc->DataSet()) {
        // A missing field gives an empty part: a one-field row "5" is listed as "5-".
        const QList<TField *> fields = dataSet->Fields();
        dataSet->First();
        while (!dataSet->Eof()) {
            const QString first = fields.size() > 0 ? fields.at(0)->AsString() : QString();
            const QString second = fields.size() > 1 ? fields.at(1)->AsString() : QString();
            ListBox->addItem(first + u'-' + second);
            dataSet->Next();
        }
    } else {
        ListBox->addItems(Items);
    }
    if (ListBox->count() > 0)
        ListBox->setCurrentRow(0);
}
