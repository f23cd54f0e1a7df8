#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QListWidget;
class QWidget;
namespace odbc {
class Connection;
}

// A section of a Smile window: its title in bold, its controls in the normal font.
QGroupBox *SmileSection(const QString &title, QWidget *parent);

// Fills a check list with the purchase series (trnCode + " " + sTDescr, all
// checked) whose flag word has flag 2 (documentSeries) or lacks it, and that
// offered accepts; returns their codes, parallel to the list.
QStringList LoadSmilePurchaseSeries(odbc::Connection &link, QListWidget &list, bool documentSeries,
                                    const std::function<bool(const QString &code)> &offered = {});

// The codes of the checked items of a series list.
QStringList CheckedSeries(const QListWidget &list, const QStringList &codes);
