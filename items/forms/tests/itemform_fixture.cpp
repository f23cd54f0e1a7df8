/*
 * Gives the item form tests their database rows, their form and short ways to act on it. SetUp()
 * prepares the VAT rows and key generators, open() or edit() builds a form, and run(), set() and
 * get() work on that current form, so one of the two must come first. exec() and value() share the
 * transaction of DataMod, which is why rows inserted by a test can be read back directly.
 * TearDown() destroys the form before the base class takes down what it runs on.
 */
#include "itemform_fixture.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <QApplication>

ItemFormTest::ItemFormTest() = default;
ItemFormTest::~ItemFormTest() = default;

void ItemFormTest::SetUp()
{
    // Comes first because exec() below needs the DataMod transaction.
    DataModTest::SetUp();
    // Each string fills the first three columns. Matching on VAT_ID overwrites a row that is
    // already there, so the tests can count on codes A, B and E for the keys 1, 2 and 3.
    for (const char *vat : {"1, 'A', 24", "2, 'B', 13", "3, 'E', 0"})
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                            "VALUES (%1, 0, 0) MATCHING (VAT_ID)")
                 .arg(QString::fromUtf8(vat)));
    // The generators start well above the keys the tests insert by hand, so keys drawn by the form
    // do not collide with them.
    exec(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100"));
    exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 1000"));
}

void ItemFormTest::TearDown()
{
    delete form.data();
    // Objects released with deleteLater() wait for the event loop; this destroys them now, while
    // the database is still up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answers.Stop();
    DataModTest::TearDown();
}

TItemForm &ItemFormTest::open(int openMode)
{
    // One form exists at a time. A reference returned by an earlier open() or edit() is invalid
    // from here on.
    delete form.data();
    form = new TItemForm;
    // Both modes are set before show(), which is when the form starts to act on them.
    form->SetFormMode(0);
    form->SetFormOpenMode(openMode);
    form->show();
    QApplication::processEvents();
    return *form;
}

TItemForm &ItemFormTest::edit(int itemId)
{
    open(1);
    form->Controller()->SetFilter(QStringLiteral("IT.IT_ID = %1").arg(itemId));
    // The edit action works on the current record, so the filter and the cursor must be on the
    // item before it runs.
    form->ItemFDS->Locate(QStringLiteral("IT_ID"), itemId);
    run(T_GenBase::acEdit);
    return *form;
}

bool ItemFormTest::run(T_GenBase::TAction action)
{
    const bool done = form->Controller()->RunAction(action, T_GenBase::pgRecord);
    QApplication::processEvents();
    return done;
}

bool ItemFormTest::save()
{
    // Keeps the save from asking for confirmation, so that texts() holds just the messages a test
    // is interested in.
    form->SetSaveWithoutQuestion(true);
    return run(T_GenBase::acSave);
}

void ItemFormTest::set(const char *field, const QVariant &value)
{
    form->ItemFDS->FieldByName(QLatin1String(field)).SetValue(value);
}

QVariant ItemFormTest::get(const char *field) const
{
    return form->ItemFDS->FieldByName(QLatin1String(field)).Value();
}

void ItemFormTest::exec(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    // Commits the change but keeps the transaction open, so later statements and the form can go
    // on using it.
    DataMod->IBTransaction.commitRetaining();
}

QVariant ItemFormTest::value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

void ItemFormTest::addItem(int id, const QString &code, const QString &columns, const QString &values)
{
    // The arguments fill the numbered places in turn, and the code is used three times. The texts
    // go into the SQL unquoted, so a code must not contain an apostrophe.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE%1) "
                        "VALUES (%2, '%3', 'Είδος %3', 'Είδος %3', 1, CURRENT_DATE%4)")
             .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
             .arg(id)
             .arg(code)
             .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values));
}

void ItemFormTest::addPrice(int id, int item, const QString &barcode, const QString &columns, const QString &values)
{
    // A row starts today only if no columns are named; a caller who passes columns must include
    // IP_DATEVALID1 to give it a start. Columns and values are tested separately, so pass both or
    // neither.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2%1) "
                        "VALUES (%2, %3, '%4', 2.5, 'Παλιά', 'Παλιά'%5)")
             .arg(columns.isEmpty() ? QStringLiteral(", IP_DATEVALID1") : QStringLiteral(", ") + columns)
             .arg(id)
             .arg(item)
             .arg(barcode)
             .arg(values.isEmpty() ? QStringLiteral(", CURRENT_DATE") : QStringLiteral(", ") + values));
}

void ItemFormTest::addLine(int id, int priceRow)
{
    // The line refers to a price row, not to an item; the item counts as used through that row.
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_DATE, "
                        "IS_TIME, ACC_ID) VALUES (%1, 1, 1, 1, %2, 1, 0, CURRENT_DATE, CURRENT_TIME, 1)")
             .arg(id)
             .arg(priceRow));
}

QStringList ItemFormTest::texts() const
{
    return answers.Texts();
}
