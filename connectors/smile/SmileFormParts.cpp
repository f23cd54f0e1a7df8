/*
 * Holds the building blocks the Smile windows put together: titled sections, from/to input rows, a
 * checkable list of purchase series, a cell style and a listing printout. The series loader and
 * CheckedSeries work as a pair, tied by position: row i of the list belongs to code i of the
 * returned codes, so the list must not be sorted or changed in between.
 */
#include "SmileFormParts.h"
#include "SmileSelection.h"

#include <connectors/odbc/OdbcStatement.h>

#include <reports/engine/PrinterDialog.h>

#include <core/datacontrols/dateedit.h>

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>

QGroupBox *SmileSection(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // Only the title is bold: the style sheet leaves the children's font alone.
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    return box;
}

// Rows are added to whatever the list already holds, so it must be empty on entry for positions
// and codes to agree. An empty offered function lets every code through.
QStringList LoadSmilePurchaseSeries(odbc::Connection &link, QListWidget &list, bool documentSeries,
                                    const std::function<bool(const QString &code)> &offered)
{
    odbc::Statement series(link);
    // The outer joins keep a series that has no description row; its text and flags then come back
    // as NULL.
    series.ExecDirect(QStringLiteral(
        "SELECT trnCode, sTDescr, sTFlags FROM Trnums tn LEFT OUTER JOIN PurchDesc   pd ON tn.trnKind = "
        "pd.PurDFileId LEFT OUTER JOIN StorTrnDesc st ON st.sTrNo   = pd.PurDskind WHERE tn.trnFile = 2"));
    QStringList codes;
    while (series.Next()) {
        const QString code = series.Value(0).toString();
        if (SmileHasFlag2(series.Value(2).toDouble()) != documentSeries || (offered && !offered(code)))
            continue;
        auto *item = new QListWidgetItem(code + u' ' + series.Value(1).toString(), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        codes << code;
    }
    return codes;
}

QStringList CheckedSeries(const QListWidget &list, const QStringList &codes)
{
    QStringList checked;
    // With codes A, B, C and the second row unchecked the result is A, C.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            checked << codes.value(i);
    return checked;
}

void PrintSmileListing(QWidget *parent, TDataSet *data, const QString &title)
{
    T_PrinterDialog dialog(parent);
    dialog.SetDataSet(data);
    dialog.Title = title;
    dialog.exec();
}

void TSmileCellStyle::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills the option from the model, so it must come first or it would overwrite
    // the changes below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (Bold && Bold(index))
        option->font.setBold(true);
    // Both text colours are set so that a struck row stays red when it is selected.
    if (Struck && Struck(index)) {
        option->font.setStrikeOut(true);
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
}

QHBoxLayout *SmileDateRow(QWidget *parent, QDateEdit *&from, QDateEdit *&to, const QString &format)
{
    auto *row = new QHBoxLayout;
    from = new TDateEdit(parent);
    to = new TDateEdit(parent);
    for (QDateEdit *edit : {from, to}) {
        edit->setCalendarPopup(true);
        // The format is set before the width is taken, since the size hint depends on the text the
        // format produces.
        edit->setDisplayFormat(format);
        edit->setMinimumWidth(edit->sizeHint().width() + 16);
        row->addWidget(edit);
    }
    row->addStretch();
    return row;
}

QHBoxLayout *SmileCodeRow(QWidget *parent, QLineEdit *&from, QLineEdit *&to)
{
    auto *row = new QHBoxLayout;
    from = new QLineEdit(parent);
    to = new QLineEdit(parent);
    for (QLineEdit *edit : {from, to}) {
        edit->setMaxLength(15);
        row->addWidget(edit);
    }
    return row;
}
