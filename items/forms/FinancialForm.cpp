#include "FinancialForm.h"

#include <core/db/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>

#include <QBrush>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

double Ratio(double part, double whole)
{
    return whole == 0 ? 0 : part / whole * 100;
}

} // namespace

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
        line.SaleNetValue = line.BuyNetValue * (1 + line.ItemMarkup / 100);
        line.Profit = line.SaleNetValue - line.BuyNetValue;
        line.Markup = Ratio(line.Profit, line.BuyNetValue);
        line.Margin = Ratio(line.Profit, line.SaleNetValue);
        line.Warning = line.Margin >= line.Markup || line.Margin <= 0 || line.Markup <= 0;
        figures.BuyNetValue += line.BuyNetValue;
        figures.SaleNetValue += line.SaleNetValue;
        figures.Profit += line.Profit;
        figures.Lines.append(line);
    }
    figures.Markup = Ratio(figures.Profit, figures.BuyNetValue);
    figures.Margin = Ratio(figures.Profit, figures.SaleNetValue);
    return figures;
}

TFinancialForm::TFinancialForm(QWidget *parent)
    : T_ModalForm(parent)
    , LinesGrid(new QTableView(PanClient))
    , LinesModel(new QStandardItemModel(this))
    , LblTotals(new QLabel(PanClient))
{
    setWindowTitle(QCoreApplication::translate("TFinancialForm", "Ανάλυση κερδοφορίας "));
    LinesModel->setHorizontalHeaderLabels({QCoreApplication::translate("TFinancialForm", "BarCode"),
                                           QCoreApplication::translate("TFinancialForm", "Περιγραφή"),
                                           QCoreApplication::translate("TFinancialForm", "Ποσότητα"),
                                           QCoreApplication::translate("TFinancialForm", "Τιμή Αγοράς"),
                                           QCoreApplication::translate("TFinancialForm", "Καθ. Αξία Αγοράς"),
                                           QCoreApplication::translate("TFinancialForm", "Markup Είδους"),
                                           QCoreApplication::translate("TFinancialForm", "Καθ. Αξία Πώλησης"),
                                           QCoreApplication::translate("TFinancialForm", "Κέρδος"),
                                           QCoreApplication::translate("TFinancialForm", "Markup"),
                                           QCoreApplication::translate("TFinancialForm", "Margin")});
    LinesGrid->setModel(LinesModel);
    LinesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinesGrid->verticalHeader()->hide();
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LinesGrid);
    layout->addWidget(LblTotals);
    BtnCancel->hide();
    resize(800, 500);
}

TFinancialForm::~TFinancialForm() = default;

void TFinancialForm::Open(int rcId, int rcPos)
{
    m_figures = ReadFinancialFigures(DataMod->IBTransaction, rcId, rcPos);
    const int price = AppSettings().PriceDecimals;
    const auto number = [](double value, int decimals) { return QString::number(value, 'f', decimals); };
    LinesModel->setRowCount(0);
    for (const TFinancialLine &line : std::as_const(m_figures.Lines)) {
        QList<QStandardItem *> row = {new QStandardItem(line.Barcode),
                                      new QStandardItem(line.Desc),
                                      new QStandardItem(number(line.Quant, 2)),
                                      new QStandardItem(number(line.Price, price)),
                                      new QStandardItem(number(line.BuyNetValue, price)),
                                      new QStandardItem(number(line.ItemMarkup, 2) + u'%'),
                                      new QStandardItem(number(line.SaleNetValue, price)),
                                      new QStandardItem(number(line.Profit, price)),
                                      new QStandardItem(number(line.Markup, 2) + u'%'),
                                      new QStandardItem(number(line.Margin, 2) + u'%')};
        if (line.Warning)
            for (QStandardItem *cell : row)
                cell->setForeground(QBrush(Qt::red));
        LinesModel->appendRow(row);
    }
    LblTotals->setText(QCoreApplication::translate("TFinancialForm", "Σύνολα") + QStringLiteral(":  ") +
                       number(m_figures.BuyNetValue, price) + QStringLiteral("  ") +
                       number(m_figures.SaleNetValue, price) + QStringLiteral("  ") +
                       number(m_figures.Profit, price) + QStringLiteral("  ") + number(m_figures.Markup, 2) +
                       QStringLiteral("%  ") + number(m_figures.Margin, 2) + u'%');
}
