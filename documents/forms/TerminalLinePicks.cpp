/*
 * Turns documents held on a portable terminal or in the store system into text lines for a caller
 * to import. Both functions call a replaceable hook that reports success and may fill an error
 * text, which is shown before returning no value. From the terminal pick, an empty list is a
 * different answer: nothing of the kind to offer, or a cancelled selection.
 */
#include "TerminalLinePicks.h"

#include <framework/recordforms/MultiSelect.h>

#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QRegularExpression>

std::optional<QStringList> PickTerminalLines(QWidget *parent, int kind, TTerminalLineFormat format)
{
    QList<TTerminalOrder> orders;
    QString error;
    if (!ReceiveTerminalOrders() || !ReceiveTerminalOrders()(orders, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return std::nullopt;
    }
    const TTerminalChoice choice = TerminalDocumentChoice(orders, kind);
    if (choice.Texts.isEmpty())
        return QStringList();
    TMultiSelector selector(parent);
    selector.Items = choice.Texts;
    if (selector.exec() != mrOk)
        return QStringList();
    QStringList lines;
    for (const QString &key : selector.Selection.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Keys and Positions both count from 1: key "2" reads Positions[1], and a 3 found there
        // reads orders[2]. Text that is no number becomes -1 and is skipped.
        const int index = key.toInt() - 1;
        if (index < 0 || index >= choice.Positions.size())
            continue;
        for (const TTerminalOrderLine &line : orders[choice.Positions[index] - 1].Lines)
            if (!line.Barcode.trimmed().isEmpty())
                lines.append(TerminalLine(line, format));
    }
    return lines;
}

std::optional<QStringList> PickStoreDocumentLines(int type)
{
    QString text;
    QString error;
    if (!SelectStoreDocumentLines() || !SelectStoreDocumentLines()({ type }, QLatin1Char(' '), text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    return text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}
