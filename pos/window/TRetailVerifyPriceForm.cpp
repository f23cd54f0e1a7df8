/*
 * Shows a price check window that takes the engine's typed keys into a barcode edit and displays
 * the item found for them. The constructor hands the requests back to the sales window, so
 * SendKeys and ShowItemPrice are its two inputs. Each prepares the barcode edit for the other: a
 * result leaves the old code selected, and typing leaves the cursor at the end.
 */
#include "TRetailVerifyPriceForm.h"

#include "TRetailGridRules.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/RetailRecords.h>
#include <pos/engine/T_Retail.h>

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TRetailVerifyPriceForm::TRetailVerifyPriceForm(T_Retail *engine, QWidget *parent)
    : TRetailBaseForm(engine, parent)
    , EditBarCode(new QLineEdit(this))
    , EditDesc(new QLineEdit(this))
    , EditPrice(new QLineEdit(this))
{
    setObjectName(QStringLiteral("RetailVerifyPriceForm"));
    setWindowTitle(tr("Έλεγχος Τιμής"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    EditBarCode->setObjectName(QStringLiteral("EditBarCode"));
    EditDesc->setObjectName(QStringLiteral("EditDesc"));
    EditPrice->setObjectName(QStringLiteral("EditPrice"));
    for (QLineEdit *shown : {EditDesc, EditPrice}) {
        // Description and price are display fields; without focus they cannot draw keys away from
        // the barcode edit.
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    EditDesc->setMinimumWidth(300);
    AddRow(QStringLiteral("BarCode"), EditBarCode);
    AddRow(tr("Περιγραφή"), EditDesc);
    AddRow(tr("Τιμή"), EditPrice);
    OkButton()->hide();
    resize(440, 150);
    // Only the key display comes here; the sales window keeps the requests.
    GiveBackRequests();
    EditBarCode->setFocus();
}

// If the focus was elsewhere, the edit may have missed earlier keys or hold an old code, so its
// text is replaced by the engine's whole input line. With the focus already there, the typed keys
// are enough.
bool TRetailVerifyPriceForm::SendKeys(const QString &keys)
{
    const bool hadFocus = focusWidget() == EditBarCode;
    if (!hadFocus)
        EditBarCode->setFocus();
    TypeKeys(keys);
    if (!hadFocus && m_engine)
        EditBarCode->setText(KeyCodesToText(m_engine->TypedKeys()));
    // Moves the cursor to the end without a selection, so the next key appends.
    EditBarCode->end(false);
    return true;
}

qint32 TRetailVerifyPriceForm::ShowItemPrice(const TItemRec &item)
{
    EditBarCode->setText(item.Barcode);
    EditDesc->setText(item.Description);
    // The price as the display shows it: with the currency's decimals.
    if (std::isfinite(item.Price))
        EditPrice->setText(GridAmount(m_engine ? m_engine->Settings().CurrencyDecimals : 2, item.Price));
    // The next typed code replaces this one.
    EditBarCode->selectAll();
    return 1;
}
