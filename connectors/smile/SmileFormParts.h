#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <QStringList>

#include <functional>

class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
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

// A row of two date edits (from, to) with their calendar, in the given display format.
QHBoxLayout *SmileDateRow(QWidget *parent, QDateEdit *&from, QDateEdit *&to, const QString &format);
// A row of two code edits (from, to) of at most 15 characters.
QHBoxLayout *SmileCodeRow(QWidget *parent, QLineEdit *&from, QLineEdit *&to);

// The codes of the checked items of a series list.
QStringList CheckedSeries(const QListWidget &list, const QStringList &codes);

class QModelIndex;
class TDataSet;

// Shows one of the Smile windows' listings in the print dialog (data, title).
void PrintSmileListing(QWidget *parent, TDataSet *data, const QString &title);
// The print hook of a Smile window: tests replace it.
using TSmileListingPrinter = std::function<void(TDataSet *data, const QString &title)>;

// Cell looks of a read-only Smile grid: struck cells red and struck through, bold cells in bold.
class TSmileCellStyle final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    std::function<bool(const QModelIndex &)> Struck;
    std::function<bool(const QModelIndex &)> Bold;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
