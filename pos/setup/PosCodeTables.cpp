/*
 * Sets up two table-editing windows on top of TSideTableForm, one for the cash-drawer moves and
 * one for the special barcode categories. Each constructor hands the base its SELECT, table, key
 * and column list, declares the grid columns and lookups, calls Finish, and then attaches its own
 * row handling. The first window refuses new and deleted rows; the second gives new rows a
 * starting value.
 */
#include "PosCodeTables.h"

#include <core/data/dataseterror.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>

#include <QAction>
#include <QToolButton>

namespace {

QString Name(const char *text)
{
    return QLatin1String(text);
}

} // namespace

TPosCashTrnForm::TPosCashTrnForm(QWidget *parent)
    : TSideTableForm(QStringLiteral("PosCashTrnForm"), tr("Αναλήψεις / Καταθέσεις Συρταριού"),
                     QStringLiteral("SELECT * FROM POSCASHTRN ORDER BY /*ORD1*/ CT_ID"), QStringLiteral("POSCASHTRN"),
                     QStringLiteral("CT_ID"), {Name("DS_ID"), Name("PM_ID")}, QString())
{
    Q_UNUSED(parent);
    TDataSet *series =
        List(QStringLiteral("SeriesFDS"), QStringLiteral("SELECT DS.DS_ID, DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS "
                                                         "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                                         "WHERE DK.DK_TYPE IN (5, 6) ORDER BY DS.DS_ID"));
    TDataSet *modes =
        List(QStringLiteral("PaymodeFDS"), QStringLiteral("SELECT PM.PM_ID, PM.PM_CODE, PM.PM_DESC FROM PAYMODE PM "
                                                          "JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
                                                          "WHERE PK.PK_TYPE IN (5, 6) ORDER BY PM.PK_ID"));
    // Number and description are shown but locked, which leaves the series and the pay mode, DS_ID
    // and PM_ID, as the values to edit.
    Column(QStringLiteral("CT_ID"), ftInteger, 0, tr("αα")).SetReadOnly(true);
    Column(QStringLiteral("CT_DESC"), ftString, 29, tr("Περιγραφή Κίνησης")).SetReadOnly(true);
    // The hidden id holds the stored value. The code and description lookups below both work
    // through it, so a choice in either one sets the same series; PM_ID and its two lookups work
    // alike.
    Hidden(QStringLiteral("DS_ID"), ftInteger);
    Lookup(QStringLiteral("DS_CODE"), 7, QStringLiteral("DS_ID"), series, QStringLiteral("DS_ID"),
           QStringLiteral("DS_CODE"), tr("Σειρά"));
    Lookup(QStringLiteral("DS_DESC"), 29, QStringLiteral("DS_ID"), series, QStringLiteral("DS_ID"),
           QStringLiteral("DS_DESC"), tr("Σειρά Παραστατικού"));
    Hidden(QStringLiteral("PM_ID"), ftInteger);
    Lookup(QStringLiteral("PM_CODE"), 5, QStringLiteral("PM_ID"), modes, QStringLiteral("PM_ID"),
           QStringLiteral("PM_CODE"), tr("Κωδικός"));
    Lookup(QStringLiteral("PM_DESC"), 29, QStringLiteral("PM_ID"), modes, QStringLiteral("PM_ID"),
           QStringLiteral("PM_DESC"), tr("Περιγραφή"));
    Hidden(QStringLiteral("PK_ID"), ftInteger);
    Finish();
    // The moves come with the database: new rows and deletions are dropped silently.
    DataTable->BeforeInsert = [](TDataSet &) { Abort(); };
    DataTable->BeforeDelete = [](TDataSet &) { Abort(); };
    // The refusal is given at two levels: the dataset events above abort the operation itself, and
    // these hooks answer false to the form's own commands. Both are plain assignments made after
    // Finish, so they replace handlers set earlier.
    FormAction().OnInsert = [](bool &result) { result = false; };
    FormAction().BeforeDelete = [](bool &result) { result = false; };
    for (QAction *item : {RecNew, RecDel, MenuInsert, MenuDelete})
        item->setVisible(false);
}

void TPosCashTrnForm::FormCreate()
{
    TSideTableForm::FormCreate();
    // Hidden after the base FormCreate has run, so nothing it does to the two buttons comes later.
    ToolNew->hide();
    ToolDelete->hide();
}

TBarCodeForm::TBarCodeForm(QWidget *parent)
    : TSideTableForm(QStringLiteral("BarCodeForm"), tr("Ειδικές Κατηγορίες BarCode"),
                     QStringLiteral("SELECT * FROM BARCODE ORDER BY /*ORD1*/ BR_CODE"), QStringLiteral("BARCODE"),
                     QStringLiteral("BR_ID"), {Name("BR_CODE"), Name("BR_TYPE"), Name("BR_DATA")},
                     QStringLiteral("BARCODE_SEQ"))
{
    Q_UNUSED(parent);
    Column(QStringLiteral("BR_CODE"), ftString, 15, tr("Κωδικός"));
    // The number and the text column beside it show the same BR_TYPE, so either can be used to set
    // the type.
    Column(QStringLiteral("BR_TYPE"), ftInteger, 0, tr("Τύπ"));
    // Each entry is split at the equals sign into Key and Value, so choosing the coupon entry
    // stores 3. The first three patterns each add up to 13 characters, for example 2 + 5 + 5 + 1
    // for variable weight.
    Lookup(QStringLiteral("BR_TYPE_TEXT"), 39, QStringLiteral("BR_TYPE"),
           FixedList(QStringLiteral("BarcodeTypeLDS"),
                     {QStringLiteral("1=") + tr("Μεταβλητού Βάρους ( PP ccccc wwwww D)  "),
                      QStringLiteral("2=") + tr("Μεταβλητής Αξίας    ( PP ccccc vvvvv D)"),
                      QStringLiteral("3=") + tr("Εκπτωτικό κουπόνι   ( PPPPP cccc vvv D)"),
                      QStringLiteral("4=") + tr("Loyalty Card (PPP cccc ...)")}),
           QStringLiteral("Key"), QStringLiteral("Value"), tr("Τύπος"));
    Column(QStringLiteral("BR_DATA"), ftFloat, 0, tr("Συντελεστής"));
    Finish();
    // A new row starts with coefficient 1 rather than an empty value.
    OnNewRow([](TDataSet &row) { row.FieldByName(QStringLiteral("BR_DATA")).SetAsFloat(1); });
}
