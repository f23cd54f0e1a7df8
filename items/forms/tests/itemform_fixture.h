#pragma once

#include <items/forms/ItemForm.h>

#include <core/ui/MessageRequest.h>
#include <core/ModalResult.h>
#include <framework/recordcycle/GenBase.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

// DataMod on a private copy of the upgraded schema, the item window driven
// offscreen through its record cycle, and every message box answered from a
// queue (Yes when empty) and logged.
class ItemFormTest : public DataModTest
{
protected:
    ItemFormTest();
    ~ItemFormTest() override;
    void SetUp() override;
    void TearDown() override;

    // The item window in the record layout: openMode 0 starts a new item, 1 browses.
    TItemForm &open(int openMode);
    // The window on the item with this id, in edit.
    TItemForm &edit(int itemId);
    bool run(T_GenBase::TAction action);
    bool save();
    void set(const char *field, const QVariant &value);
    QVariant get(const char *field) const;

    static void exec(const QString &sql);
    static QVariant value(const QString &sql);
    // An item (VAT category 1) and a price row (price 2.5, description "Παλιά",
    // valid from today unless columns and values say otherwise); columns and values
    // are extra column names and SQL values, comma-separated.
    static void addItem(int id, const QString &code, const QString &columns = QString(),
        const QString &values = QString());
    static void addPrice(int id, int item, const QString &barcode, const QString &columns = QString(),
        const QString &values = QString());
    static void addLine(int id, int priceRow);

    QStringList texts() const;

    QPointer<TItemForm> form;
    TScriptedAnswers answers{mrYes};
};
