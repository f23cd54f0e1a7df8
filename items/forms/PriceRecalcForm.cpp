#include "PriceRecalcForm.h"

#include "FinancialForm.h"

#include <shell/recordforms/ProjClss.h>

#include <core/db/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TReCalcPriceForm", text);
}

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

TReCalcPriceForm::TReCalcPriceForm(QWidget *parent)
    : T_ModalForm(parent)
    , LinesGrid(new QTableView(PanClient))
    , LinesModel(new QStandardItemModel(0, ColCount, this))
    , m_options(TRecalcOptions::Read())
{
    setWindowTitle(Tr("Επανακοστολόγηση Τιμών Λιανικής Πώλησης"));
    LinesModel->setHorizontalHeaderLabels({Tr("αα"), Tr("BarCode"), Tr("Περιγραφή"), Tr("Τιμή Αγοράς"), Tr("Κόστος"),
                                           Tr("Πρ.Τιμή"), Tr("Markup"), Tr("Νέα Τιμή"), Tr("Κόστος Χ."),
                                           Tr("Markup X."), Tr("Νέα Χ.Τιμή"), Tr("Ενδ.Τιμή"), Tr("Margin"),
                                           Tr("Κέρδος")});
    LinesGrid->setModel(LinesModel);
    LinesGrid->verticalHeader()->hide();
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LinesGrid);
    connect(LinesModel, &QStandardItemModel::itemChanged, this, &TReCalcPriceForm::CellChanged);
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TReCalcPriceForm::BtnOkClick);
    SetOptions(m_options);
}

TReCalcPriceForm::~TReCalcPriceForm() = default;

void TReCalcPriceForm::SetOptions(const TRecalcOptions &options)
{
    m_options = options;
    for (int column : {ColMarkup, ColNewPrice})
        LinesGrid->setColumnHidden(column, !m_options.Retail);
    for (int column : {ColCostW, ColWhMarkup, ColNewWhPrice})
        LinesGrid->setColumnHidden(column, !m_options.Wholesale);
    resize(m_options.Wholesale ? 940 : 900, 600);
    if (!m_lines.isEmpty())
        RecalcAllLines();
}

void TReCalcPriceForm::Open(int rcId, int rcPos)
{
    m_rcId = rcId;
    m_rcPos = rcPos;
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral(
                        "SELECT S.IP_ID, S.IS_QUANT, S.IS_PRICE, S.IS_DISCP, S.IS_NETVALUE, P.IT_BARCODE, P.IP_PRICE, "
                        "IT.IT_ID, IT.IT_CODE, IT.IT_DESC, IT.IT_COMMONPRICE, IT.IT_FIXEDCOST, IT.IT_SUGGPRICE, "
                        "IT.IT_MARKUP, IT.IT_WHMARKUP, V.VAT_DATA, "
                        "(SELECT FIRST 1 LV.VAT_DATA FROM VAT LV WHERE LV.VAT_CODE = S.VAT_CODE), "
                        "R.RC_VALUE, R.RC_DISC, P.IP_WHPRICE "
                        "FROM ITEMSALE S JOIN ITEMPRICE P ON P.IP_ID = S.IP_ID JOIN ITEM IT ON IT.IT_ID = P.IT_ID "
                        "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID "
                        "LEFT JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
                        "WHERE S.RC_ID = :RC_ID AND S.IS_POS = :RC_POS ORDER BY S.IS_ID"));
    query.setParam(QStringLiteral("RC_ID"), rcId);
    query.setParam(QStringLiteral("RC_POS"), rcPos);
    query.execute();
    m_lines.clear();
    while (query.next()) {
        TLine line;
        line.Update.IpId = int(query.asInt64(0));
        line.Input.Quant = query.asDouble(1);
        line.Price = query.asDouble(2);
        line.Input.DiscP = query.asDouble(3);
        line.Input.NetValue = query.asDouble(4);
        line.Update.Barcode = query.asString(5).trimmed();
        line.Update.OldPrice = query.asDouble(6);
        line.Update.ItId = int(query.asInt64(7));
        line.Update.ItCode = query.asString(8).trimmed();
        line.Desc = query.asString(9);
        line.Update.CommonPrice = query.asString(10) == u"T";
        line.Input.FixedCost = query.asDouble(11);
        line.Update.SuggPrice = query.value(12);
        line.Input.Markup = query.asDouble(13);
        line.Input.WhMarkup = query.asDouble(14);
        line.Input.ItemVat = query.asDouble(15);
        line.Input.LineVat = query.asDouble(16);
        line.Input.DocValue = query.asDouble(17);
        line.Input.DocDisc = query.asDouble(18);
        line.Update.NewWhPrice = query.asDouble(19);
        m_lines.append(line);
    }
    RecalcAllLines();
}

void TReCalcPriceForm::RecalcRetail(TLine &line)
{
    const TAppSettings &settings = AppSettings();
    const TRecalcPriceResult result =
        CalcRetailPrice(line.Input, m_options.RetailMode, settings.PriceDecimals, settings.CostDecimals);
    line.Cost = result.Cost;
    line.Update.NewPrice = result.Price;
    line.Update.Markup = line.Input.Markup;
    CalcProfitAndMargin(line.Update.NewPrice, line.Cost, line.Input.LineVat, settings.PriceDecimals, line.Profit,
                        line.Margin);
}

void TReCalcPriceForm::RecalcWholesale(TLine &line)
{
    const TAppSettings &settings = AppSettings();
    const TRecalcPriceResult result =
        CalcWholesalePrice(line.Input, m_options.WholesaleMode, settings.PriceDecimals, settings.CostDecimals);
    line.CostW = result.Cost;
    line.Update.NewWhPrice = result.Price;
    line.Update.WhMarkup = line.Input.WhMarkup;
}

void TReCalcPriceForm::RecalcAllLines()
{
    LinesModel->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row) {
        RecalcRetail(m_lines[row]);
        if (m_options.Wholesale)
            RecalcWholesale(m_lines[row]);
        ShowLine(row);
    }
}

void TReCalcPriceForm::ShowLine(int row)
{
    const QSignalBlocker blocker(LinesModel);
    const TLine &line = m_lines.at(row);
    const int price = AppSettings().PriceDecimals;
    const int cost = AppSettings().CostDecimals;
    const QStringList texts = {QString::number(row + 1),
                               line.Update.Barcode,
                               line.Desc,
                               Number(line.Price, price),
                               Number(line.Cost, cost),
                               Number(line.Update.OldPrice, price),
                               QString::number(line.Input.Markup, 'g', 6),
                               Number(line.Update.NewPrice, price),
                               Number(line.CostW, cost),
                               QString::number(line.Input.WhMarkup, 'g', 6),
                               Number(line.Update.NewWhPrice, price),
                               Number(line.Update.SuggPrice.toDouble(), price),
                               Number(line.Margin, price),
                               Number(line.Profit, price)};
    for (int column = 0; column < ColCount; ++column) {
        auto *item = new QStandardItem(texts.at(column));
        const bool editable = column == ColMarkup || column == ColNewPrice || column == ColWhMarkup ||
                              column == ColNewWhPrice;
        item->setEditable(editable);
        if (column == ColNewPrice && line.Update.NewPrice != line.Update.OldPrice)
            item->setForeground(line.Update.NewPrice > line.Update.OldPrice ? Qt::darkGreen : Qt::red);
        LinesModel->setItem(row, column, item);
    }
    LinesGrid->viewport()->update();
}

void TReCalcPriceForm::SetMarkup(int row, double markup)
{
    m_lines[row].Input.Markup = markup;
    RecalcRetail(m_lines[row]);
    ShowLine(row);
}

void TReCalcPriceForm::SetNewPrice(int row, double price)
{
    TLine &line = m_lines[row];
    line.Input.Markup = CalcMarkupFromPrice(line.Input, m_options.RetailMode, price);
    line.Update.Markup = line.Input.Markup;
    line.Update.NewPrice = price;
    CalcProfitAndMargin(price, line.Cost, line.Input.LineVat, AppSettings().PriceDecimals, line.Profit, line.Margin);
    ShowLine(row);
}

void TReCalcPriceForm::SetWhMarkup(int row, double markup)
{
    m_lines[row].Input.WhMarkup = markup;
    RecalcWholesale(m_lines[row]);
    ShowLine(row);
}

void TReCalcPriceForm::SetNewWhPrice(int row, double price)
{
    TLine &line = m_lines[row];
    line.Input.WhMarkup = CalcWholesaleMarkupFromPrice(line.Input, m_options.WholesaleMode, price);
    line.Update.WhMarkup = line.Input.WhMarkup;
    line.Update.NewWhPrice = price;
    ShowLine(row);
}

void TReCalcPriceForm::CellChanged(QStandardItem *item)
{
    if (m_showing)
        return;
    m_showing = true;
    bool ok = false;
    const double value = QLocale().toDouble(item->text(), &ok);
    const int row = item->row();
    if (!ok)
        ShowLine(row);
    else if (item->column() == ColMarkup)
        SetMarkup(row, value);
    else if (item->column() == ColNewPrice)
        SetNewPrice(row, value);
    else if (item->column() == ColWhMarkup)
        SetWhMarkup(row, value);
    else if (item->column() == ColNewWhPrice)
        SetNewWhPrice(row, value);
    m_showing = false;
}

bool TReCalcPriceForm::Save()
{
    if (AskQuestion(Tr("Να καταχωρηθούν οι μεταβολές;"), QString(), mrYes) != mrYes)
        return false;
    QList<TPriceLineUpdate> updates;
    for (const TLine &line : std::as_const(m_lines))
        updates.append(line.Update);
    fb::Transaction transaction(&DataMod->IBase);
    transaction.start();
    const QStringList failures =
        WritePriceChanges(transaction, m_options, updates, {}, GetWorkingDate().date());
    if (!failures.isEmpty()) {
        transaction.rollback();
        ShowMessageKind(Tr("Οι τιμές δεν καταχωρήθηκαν:") + u'\n' + failures.join(u'\n'), QString(), 4);
        return false;
    }
    transaction.commit();
    if (m_options.ShowFinancial) {
        TFinancialForm financial(this);
        financial.Open(m_rcId, m_rcPos);
        financial.exec();
    }
    return true;
}

void TReCalcPriceForm::BtnOkClick()
{
    if (Save())
        accept();
}

void RegisterPriceRecalcForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReCalcPriceForm"), [] { return new TReCalcPriceForm; });
    registry.Register(QStringLiteral("TFinancialForm"), [] { return new TFinancialForm; });
}
