#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;

// The parameter text of a shortcut to a record window of the given kind of the
// table of openable forms, from the current record of its master: kind 1 the
// item id; kind 2 the header values of a document (DS_ID, ACC_CODE, CA_POS,
// RC_OPERATOR, PA_ID, SL_ID, SD_ID, RC_COMMENT, then WH_ID and WH_ID2 when the
// master has them), each followed by "," and written "&N" when empty, WH_ID2
// last without the comma, a value holding a comma or starting with a double quote
// quoted as JoinShortcutParam does; kind 3 the account id; kind 6 the card code; other
// kinds nothing.
QString ShortcutParamText(const TDataSet &master, int kind);

// The values of a document shortcut's parameter: comma-separated, a value in
// double quotes may hold commas (and doubled quotes).
QStringList SplitShortcutParam(const QString &param);
// The parameter text of values, quoting a value that holds a comma or starts
// with a quote.
QString JoinShortcutParam(const QStringList &values);

// A shortcut that a record window adds to the main window's shortcut list: its
// name, the id of its form in the table of openable forms, its icon and parameter.
struct TShortcutEntry
{
    QString Name;
    int ClassId = 0;
    int ImageId = 0;
    QString Param;
    // The window's Tag when it opens (a report window's report type); 0: its command's right id.
    int Tag = 0;
};

// Appends a shortcut to the main window's list (stored when the program closes);
// filled by the main window. Until then the shortcut button says it is not available.
using TShortcutAdder = std::function<void(const TShortcutEntry &entry)>;
TShortcutAdder &ShortcutAdder();
