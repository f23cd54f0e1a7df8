#pragma once

#include <QList>
#include <QStringList>

#include <functional>

class QWidget;

// The portable-terminal entries of the two count windows (the opening count and
// the physical inventory): both take the terminal's stock documents as counted
// quantities.

// The documents the user ticks among the texts of a terminal's documents
// (indexes from 0); empty when none or cancelled.
using TTerminalDocumentChooser = std::function<QList<int>(const QStringList &texts)>;

// The check list "Επιλογή" over the texts, every one ticked at the start.
QList<int> ChooseTerminalDocuments(QWidget *parent, const QStringList &texts);

// The lines "%-15s %8.2f" (barcode, counted quantity) of the stock documents that
// the station's order terminal brings and the user ticks; empty when nothing came,
// after telling why when there is a reason.
QStringList ReceiveCountTerminalLines(const TTerminalDocumentChooser &choose);

// The lines of the store documents of type 7 that the user picks, their fields
// separated by a blank; empty when nothing came, after telling why when there is
// a reason.
QStringList PickCountStoreLines();
