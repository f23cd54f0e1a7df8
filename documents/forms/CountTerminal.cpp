/*
 * Turns the stock documents of a portable terminal, or documents of the store, into text lines for
 * a count. The terminal path receives the orders, narrows them to stock records, lets a chooser
 * callback pick among their texts and formats the picked ones. The store path goes from a
 * selection straight to split lines.
 */
#include "CountTerminal.h"

#include <documents/import/TerminalImport.h>
#include <documents/model/StockCount.h>
#include <framework/recordforms/ImportText.h>

#include <framework/recordforms/MultiSelect.h>

#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

QList<int> ChooseTerminalDocuments(QWidget *parent, const QStringList &texts)
{
    TMultiSelector selector(parent);
    selector.Items = texts;
    QStringList all;
    // The selector's keys count from 1 and the result from 0: three texts start as "1,2,3", and
    // leaving "1,3" ticked returns 0 and 2.
    for (qsizetype i = 1; i <= texts.size(); ++i)
        all.append(QString::number(i));
    selector.Selection = all.join(u',');
    if (selector.exec() != mrOk)
        return {};
    QList<int> chosen;
    for (const QString &key : selector.Selection.split(u',', Qt::SkipEmptyParts))
        chosen.append(key.toInt() - 1);
    return chosen;
}

QStringList ReceiveCountTerminalLines(const TTerminalDocumentChooser &choose)
{
    QList<TTerminalOrder> orders;
    QString error;
    if (!ReceiveTerminalOrders()(orders, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return {};
    }
    const TTerminalChoice choice = TerminalDocumentChoice(orders, TerminalRecordKind::Stock);
    if (choice.Texts.isEmpty())
        return {};
    QList<int> positions;
    // The chooser's indexes refer to the filtered texts; Positions leads back to the received
    // orders, and an index outside it is dropped.
    for (const int index : choose(choice.Texts))
        if (index >= 0 && index < choice.Positions.size())
            positions.append(choice.Positions.at(index));
    return CountTerminalLines(orders, positions);
}

QStringList PickCountStoreLines()
{
    QString text;
    QString error;
    if (!SelectStoreDocumentLines()({7}, u' ', text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Information);
        return {};
    }
    return SplitImportLines(text);
}
