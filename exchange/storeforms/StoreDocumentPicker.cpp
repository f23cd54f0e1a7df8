/*
 * Lets the operator choose one store document from a modal list and returns its lines as text. The
 * operator's group decides first whether the list is narrowed to the operator's own documents, and
 * the same data set then feeds the list and yields the id of the chosen row.
 */
#include "StoreDocumentPicker.h"

#include <exchange/storeserver/StoreDocuments.h>

#include <framework/login/LoginSession.h>
#include <framework/recordforms/ListForm.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

bool IsGroupZeroOperator()
{
    return IsGroupZeroUser(DataMod->IBTransaction, CurrentLoginSession().UserId);
}

bool PickStoreDocumentLines(const QList<int> &types, QChar separator, QString &text, QString &error,
                            QWidget *parent)
{
    // Cleared first, so that a false answer with an empty error means nothing was chosen.
    error.clear();
    const bool groupZero = IsGroupZeroOperator();
    // Declared before the list form, so it outlives the form that displays it.
    TFIBDataSet documents;
    documents.SetSelectSQL(StoreDocumentListSql(types, groupZero));
    if (!groupZero)
        documents.ParamByName(QStringLiteral("USERID")).SetValue(CurrentLoginSession().UserId);
    documents.Open();

    T_ListForm pick(parent);
    pick.SrcList->SetDataSet(&documents);
    const auto title = [](const char *text) { return QCoreApplication::translate("TStoreDocumentPicker", text); };
    pick.GrdList->SetColumns({{QStringLiteral("SD_NAME"), title("Ονομα"), 25 * 8, true},
                              {QStringLiteral("SD_DATE"), title("Ημερομηνία"), 80, true},
                              {QStringLiteral("SD_TIME"), title("Ωρα"), 70, true},
                              {QStringLiteral("USER_NAME"), title("Χρήστης"), 15 * 8, true},
                              {QStringLiteral("WH_DESC"), title("Απ. Χώρος"), 25 * 8, true},
                              {QStringLiteral("ITEM_COUNT"), title("Πλήθος"), 8 * 8, true}});
    // OK can also be pressed on an empty list, where there is no current row to read an id from.
    if (pick.exec() != mrOk || documents.IsEmpty())
        return false;
    text = StoreDocumentLinesText(DataMod->IBTransaction, documents.FieldByName(QStringLiteral("SD_ID")).AsInteger(),
                                  types, separator);
    return true;
}
