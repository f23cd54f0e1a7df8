#pragma once

#include <documents/import/TerminalImport.h>

#include <QStringList>

#include <optional>

class QWidget;

// The lines of the documents of a kind that the station's portable terminal
// brings and the user ticks, one per line with a barcode in the format; nothing
// (after saying why, when there is a reason) when none came.
std::optional<QStringList> PickTerminalLines(QWidget *parent, int kind, TTerminalLineFormat format);

// The lines of the store-terminal document of a type that the user picks, fields
// separated by a blank; nothing (after saying why, when there is a reason) when
// none was picked.
std::optional<QStringList> PickStoreDocumentLines(int type);
