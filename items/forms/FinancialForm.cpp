/*
 * Turns the lines of one purchase document into a profitability table with totals and an Excel
 * export. Open() calls ReadFinancialFigures(), which derives the sale value, profit and
 * percentages of each line and sums them, and keeps the result in m_figures. From there every line
 * is written twice: as formatted text into LinesModel for the grid, and as raw values into
 * LinesMDS, which SaveToExcel() hands to the print destination. The FinancialColumns table ties
 * the two together, since it gives both their fields, captions and formats by position.
 */
#include "FinancialForm.h"

#include <framework/maintenance/PrintDestination.h>

#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/ui/GridColumns.h>

#include <QBrush>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Gives part as a percentage of whole: 25 of 125 is 20. A whole of 0 gives 0, so lines and totals
// without value never become infinite or NaN.
double Ratio(double part, double whole)
{
    return whole == 0 ? 0 : part / whole * 100;
}

// The context must stay the same as in the QT_TRANSLATE_NOOP entries of FinancialColumns, because
// Qt finds a translation by context and text together.
QString TrFinancial(const char *text)
{
    return QCoreApplication::translate("TFinancialForm", text);
}

// The columns of the view: field, caption, and whether it is a price, a
// percentage or another number (0 for text).
struct TFinancialColumn
{
    const char *Field;
    const char *Caption;
    int Kind;
};
enum { kText = 0, kPrice = 1, kPercent = 2, kQuant = 3 };

// The order is binding: Open() pairs entry n with value n of LineValues(), so a column must be
// added, moved or removed in both places.
const TFinancialColumn FinancialColumns[] = {
    {"IT_BARCODE", QT_TRANSLATE_NOOP("TFinancialForm", "BarCode"), kText},
    {"IT_DESC", QT_TRANSLATE_NOOP("TFinancialForm", "Περιγραφή"), kText},
    {"IS_QUANT", QT_TRANSLATE_NOOP("TFinancialForm", "Ποσότητα"), kQuant},
    {"IS_PRICE", QT_TRANSLATE_NOOP("TFinancialForm", "Τιμή Αγοράς"), kPrice},
    {"BUY_NET_VALUE", QT_TRANSLATE_NOOP("TFinancialForm", "Καθ. Αξία Αγοράς"), kPrice},
    {"IT_MARKUP", QT_TRANSLATE_NOOP("TFinancialForm", "Markup Είδους"), kPercent},
    {"SALE_NET_VALUE", QT_TRANSLATE_NOOP("TFinancialForm", "Καθ. Αξία Πώλησης"), kPrice},
    {"PROFIT", QT_TRANSLATE_NOOP("TFinancialForm", "Κέρδος"), kPrice},
    {"MARKUP", QT_TRANSLATE_NOOP("TFinancialForm", "Markup"), kPercent},
    {"MARGIN", QT_TRANSLATE_NOOP("TFinancialForm", "Margin"), kPercent},
};

// Returns the values in the order of FinancialColumns. A longer list than that table would make
// Open() read past its end.
QList<QVariant> LineValues(const TFinancialLine &line)
{
    return {line.Barcode,     line.Desc,         line.Quant,  line.Price,  line.BuyNetValue,
            line.ItemMarkup,  line.SaleNetValue, line.Profit, line.Markup, line.Margin};
}

// Only prices follow priceDecimals; percentages and quantities have two decimals whatever the
// settings are. A kind that is not listed falls back to plain text.
QString CellText(const QVariant &value, int kind, int priceDecimals)
{
    switch (kind) {
    case kPrice:
        return FormatDecimals(value.toDouble(), priceDecimals);
    case kPercent:
        return FormatDecimals(value.toDouble(), 2) + u'%';
    case kQuant:
        return FormatDecimals(value.toDouble(), 2);
    default:
        return value.toString();
    }
}

} // namespace

// Computes each line while it is fetched and adds it to the totals in the same pass. A document
// without matching lines returns an empty list and zero totals.
TFinancialFigures ReadFinancialFigures(fb::Transaction &transaction, int rcId, int rcPos)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT P.IT_BARCODE, IT.IT_DESC, I.IS_QUANT, I.IS_PRICE, I.IS_NETVALUE, IT.IT_MARKUP "
                                   "FROM ITEMSALE I JOIN ITEMPRICE P ON P.IP_ID = I.IP_ID "
                                   "JOIN ITEM IT ON IT.IT_ID = P.IT_ID "
                                   "WHERE I.RC_ID = :rcid AND I.IS_POS = :rcpos ORDER BY I.IS_ID"));
    query.setParam(QStringLiteral("rcid"), rcId);
    query.setParam(QStringLiteral("rcpos"), rcPos);
    query.execute();
    TFinancialFigures figures;
    while (query.next()) {
        TFinancialLine line;
        line.Barcode = query.asString(0);
        line.Desc = query.asString(1);
        line.Quant = query.asDouble(2);
        line.Price = query.asDouble(3);
        line.BuyNetValue = query.asDouble(4);
        line.ItemMarkup = query.asDouble(5);
        // The stored markup is a percentage on the buy value: 100 at markup 25 sells for 125, a
        // profit of 25, which is a markup of 25 but a margin of 20.
        line.SaleNetValue = line.BuyNetValue * (1 + line.ItemMarkup / 100);
        line.Profit = line.SaleNetValue - line.BuyNetValue;
        line.Markup = Ratio(line.Profit, line.BuyNetValue);
        line.Margin = Ratio(line.Profit, line.SaleNetValue);
        // With a positive markup the margin stays below it, as 20 against 25, so such a line is
        // not marked. A markup of 0, or a net value of 0, gives 0 for both and marks the line.
        line.Warning = line.Margin >= line.Markup || line.Margin <= 0 || line.Markup <= 0;
        figures.BuyNetValue += line.BuyNetValue;
        figures.SaleNetValue += line.SaleNetValue;
        figures.Profit += line.Profit;
        figures.Lines.append(line);
    }
    // The total percentages come from the summed amounts, not from averaging the lines. Buy values
    // of 100 at 25% and 300 at 10% give a profit of 55 on 400, so 13.75%.
    figures.Markup = Ratio(figures.Profit, figures.BuyNetValue);
    figures.Margin = Ratio(figures.Profit, figures.SaleNetValue);
    return figures;
}

// One loop over FinancialColumns creates the export fields and collects the grid captions, which
// keeps the two in the same order.
TFinancialForm::TFinancialForm(QWidget *parent)
    : T_ModalForm(parent)
    , LinesGrid(new QTableView(PanClient))
    , LinesModel(new QStandardItemModel(this))
    , LblTotals(new QLabel(PanClient))
    , BtnExcel(new QPushButton(TrFinancial("Αποθήκευση σε Excel"), PanClient))
    , LinesMDS(new TdxMemData(this))
{
    setWindowTitle(TrFinancial("Ανάλυση κερδοφορίας "));
    QStringList captions;
    for (const TFinancialColumn &column : FinancialColumns) {
        captions.append(TrFinancial(column.Caption));
        const bool text = column.Kind == kText;
        TField &field = LinesMDS->AddField(QLatin1String(column.Field), text ? ftString : ftFloat, text ? 39 : 0);
        field.SetDisplayLabel(TrFinancial(column.Caption));
        if (column.Kind == kPrice)
            field.SetDisplayFormat(AppSettings().PriceFormat);
        else if (!text)
            field.SetDisplayFormat(QStringLiteral("0.00"));
    }
    LinesMDS->Open();
    LinesModel->setHorizontalHeaderLabels(captions);
    LinesGrid->setModel(LinesModel);
    LinesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinesGrid->verticalHeader()->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LblTotals, 1);
    bottom->addWidget(BtnExcel);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LinesGrid);
    layout->addLayout(bottom);
    connect(BtnExcel, &QPushButton::clicked, this, [this] { SaveToExcel(); });
    BtnCancel->hide();
    // The item's code and description get the room they need, the figures their titles'.
    SizeColumnsToTitles(LinesGrid, {{0, 110}, {1, 190}});
    ResizeToShowColumns(LinesGrid, 800, 500);
}

TFinancialForm::~TFinancialForm() = default;

void TFinancialForm::Open(int rcId, int rcPos)
{
    m_figures = ReadFinancialFigures(DataMod->IBTransaction, rcId, rcPos);
    const int price = AppSettings().PriceDecimals;
    // Removing the rows leaves the header labels set in the constructor in place; clearing the
    // whole model would drop them too.
    LinesModel->setRowCount(0);
    LinesMDS->Close();
    LinesMDS->Open();
    for (const TFinancialLine &line : std::as_const(m_figures.Lines)) {
        const QList<QVariant> values = LineValues(line);
        QList<QStandardItem *> row;
        LinesMDS->Append();
        for (int column = 0; column < values.size(); ++column) {
            auto *cell = new QStandardItem(CellText(values.at(column), FinancialColumns[column].Kind, price));
            if (line.Warning)
                cell->setForeground(QBrush(Qt::red));
            row.append(cell);
            // The export set gets the unrounded number, while the cell above holds text already
            // rounded for display.
            LinesMDS->FieldByName(QLatin1String(FinancialColumns[column].Field)).SetValue(values.at(column));
        }
        LinesMDS->Post();
        // The model takes ownership of the cells, so they are not deleted here.
        LinesModel->appendRow(row);
    }
    LinesMDS->First();
    const auto number = FormatDecimals;
    // The figures follow the caption as buy value, sale value, profit, markup and margin.
    LblTotals->setText(TrFinancial("Σύνολα") + QStringLiteral(":  ") + number(m_figures.BuyNetValue, price) +
                       QStringLiteral("  ") + number(m_figures.SaleNetValue, price) + QStringLiteral("  ") +
                       number(m_figures.Profit, price) + QStringLiteral("  ") + number(m_figures.Markup, 2) +
                       QStringLiteral("%  ") + number(m_figures.Margin, 2) + u'%');
}

// Exports what the last Open() loaded, under the window title. Before the first Open() the set is
// open but has no rows.
bool TFinancialForm::SaveToExcel()
{
    return ShowPrintDestination(*LinesMDS, windowTitle(), this, TPrintDestination::Excel);
}
