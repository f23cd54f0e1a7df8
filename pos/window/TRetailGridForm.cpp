#include "TRetailGridForm.h"

#include "RetailDialogs.h"
#include "TRetailGridRules.h"
#include "TRetailLineData.h"
#include "TRetailReceiptStore.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetailProduction.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/settings/RegionalSettings.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

using R = RetailRequest;
using S = RetailState;

// Draws the cells of a line grid in the style of their row, and leaves the
// editing to the grid's own delegate.
class TRetailCellDelegate final : public QStyledItemDelegate
{
public:
    using TStyleOf = std::function<TRetailLineStyle(int row, int column)>;

    TRetailCellDelegate(QAbstractItemDelegate *inner, TStyleOf styleOf, QObject *parent)
        : QStyledItemDelegate(parent), m_inner(inner), m_styleOf(std::move(styleOf))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem styled(option);
        const TRetailLineStyle style = m_styleOf(index.row(), index.column());
        styled.font.setBold(style.Bold);
        styled.font.setItalic(style.Italic);
        styled.font.setStrikeOut(style.StrikeOut);
        if (style.Color.isValid()) {
            styled.palette.setColor(QPalette::Text, style.Color);
            styled.palette.setColor(QPalette::HighlightedText, style.Color);
        }
        m_inner->paint(painter, styled, index);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        m_inner->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_inner->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        m_inner->updateEditorGeometry(editor, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate *m_inner;
    TStyleOf m_styleOf;
};

QString Amount(int decimals, double value)
{
    // No "-0,00": a zero amount is shown as zero whatever its sign.
    const double shown = value == 0.0 ? 0.0 : value;
    return QString::number(shown, 'f', decimals).replace(u'.', RegionalDecimalSeparator());
}

TCardRec CardOf(const T_Retail &engine)
{
    TCardRec card;
    std::memcpy(static_cast<void *>(&card), engine.Status.Customer, sizeof card);
    return card;
}

QLabel *NewLabel(QWidget *parent, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The grid's row of its dataset's current record (moving the grid's row would move the record).
int CursorRow(const TFDBGrid *grid)
{
    const TDataSet *dataSet = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    const int row = dataSet && dataSet->Active() ? dataSet->ActiveRow() : -1;
    return row >= 0 ? row : std::max(grid->currentIndex().row(), 0);
}

int FieldColumn(const TFDBGrid *grid, const QString &name)
{
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const TField *field = grid->Model().FieldAt(column);
        if (field && field->FieldName() == name)
            return column;
    }
    return -1;
}

// A row of a sale-line list appended from the engine's line: the columns the
// waiting document and the materials list take over.
void AppendSaleRow(TdxMemData &list, const TSaleLine &saleLine, const QString &kindName)
{
    const TSalesRec &line = saleLine.rec;
    const qint32 count = list.RecordCount();
    if (list.State() == dsInsert || list.State() == dsEdit)
        list.Insert();
    else
        list.Append();
    const auto put = [&list](const char *name, const QVariant &value) {
        list.FieldByName(QLatin1String(name)).SetComputedValue(value);
    };
    const auto orNull = [](double value) { return value == 0.0 ? QVariant() : QVariant(value); };
    put("IT_BARCODE", line.Code.text());
    put("IT_DESC2", line.Description.text());
    put("IP_ID", line.PriceId ? QVariant(line.PriceId) : QVariant());
    put("IT_ID", line.ItemId ? QVariant(line.ItemId) : QVariant());
    put("IS_QUANT", orNull(line.Quantity));
    put("IP_PRICE", orNull(line.Price));
    put("IS_VALUE", orNull(line.Value));
    put("IS_PTVAL", orNull(line.Points));
    put("ITT_ID", line.ItemType);
    put("IS_COLOR", saleLine.color.left(7));
    put("IS_SIZE", saleLine.size.left(5));
    put("IS_KIND", line.Kind);
    put("IK_DESC", kindName);
    put("VAT_CODE", VatCodeText(line.VatCode));
    put("VAT_DATA", line.VatRate);
    put("VOIDQUANT", line.VoidedQuantity);
    put("DP_NO", int(line.Department));
    put("aa", count + 1);
}

} // namespace

TRetailGridForm::TRetailGridForm(QWidget *parent)
    : TRetailDBForm(parent)
    , m_salesMDS2(new TdxMemData(this))
    , m_salesMDS3(new TdxMemData(this))
    , m_salesSrc2(new TDataSource(this))
{
    m_salesMDS2->SetName(QStringLiteral("SalesMDS2"));
    m_salesMDS3->SetName(QStringLiteral("SalesMDS3"));
    TRetailLineData::AddSaleFields(*m_salesMDS2, TRetailLineData::TSaleList::Waiting);
    TRetailLineData::AddSaleFields(*m_salesMDS3, TRetailLineData::TSaleList::Materials);
    m_salesSrc2->SetDataSet(m_salesMDS2);
    m_salesMDS2->Open();
    m_salesMDS3->Open();
    Lines().KindName = [this](qint32 kind) { return LineKindName(kind); };
    m_gridLayer.Handler = [this](const QString &text, RetailRequest code) { return GridRequest(text, code); };
    BuildLayout();
    resize(1024, 768);
}

TRetailGridForm::~TRetailGridForm() = default;

QString TRetailGridForm::LineKindName(qint32 kind) const
{
    static const char *const names[] = {"Λιανική", "Ακύρωση", "Έκπτωση", "Επιστροφή", "Προσαύξηση",
                                        "Έκπτωση (κουπόνι)", "Έκπτωση Συνόλου", "Sticker", "Δώρο", "GIFT",
                                        nullptr, nullptr, "Ακύρ. Έκπτωσης", "Ακύρ. Επιστροφής",
                                        "Ακύρ. Προσαύξησης", "Ακύρ. Έκπτ. Κουπονιού", "Ακύρ. Έκπτ.Συνόλου",
                                        "Ακύρ. Έκπτ.Sticker", "Ακύρ. Έκπτ.Δώρου"};
    if (kind < 0 || kind >= qint32(std::size(names)) || !names[kind])
        return QString();
    return kind == 9 ? QStringLiteral("GIFT") : tr(names[kind]);
}

double TRetailGridForm::ScreenFactorX() const
{
    const QScreen *display = screen();
    return display ? display->geometry().width() / 1024.0 : 1.0;
}

double TRetailGridForm::ScreenFactorY() const
{
    const QScreen *display = screen();
    return display ? display->geometry().height() / 768.0 : 1.0;
}

void TRetailGridForm::BuildLayout()
{
    // The base's own display gives way to the display lines of the log-out panel.
    if (QWidget *display = findChild<QWidget *>(QStringLiteral("RetailDisplay")))
        display->hide();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    PanelStatic = new QWidget;
    PanelStatic->setObjectName(QStringLiteral("PanelStatic"));
    // Below this the window scrolls rather than squeezing its rows.
    PanelStatic->setMinimumSize(760, 500);
    scroll->setWidget(PanelStatic);
    MainLayout()->addWidget(scroll, 1);
    auto *staticLayout = new QVBoxLayout(PanelStatic);
    staticLayout->setContentsMargins(0, 0, 0, 0);
    staticLayout->setSpacing(2);

    PanelHeader = new QWidget(PanelStatic);
    PanelHeader->setFixedHeight(93);
    auto *headerLayout = new QHBoxLayout(PanelHeader);
    headerLayout->setContentsMargins(2, 2, 2, 2);
    PanelHeader2 = new QFrame(PanelHeader);
    static_cast<QFrame *>(PanelHeader2)->setFrameShape(QFrame::StyledPanel);
    auto *header2 = new QGridLayout(PanelHeader2);
    header2->setContentsMargins(6, 2, 6, 2);
    header2->setVerticalSpacing(0);
    LabelDocDesc = NewLabel(PanelHeader2);
    LabelTime = NewLabel(PanelHeader2);
    LabelcAfm = NewLabel(PanelHeader2);
    LabelLoyCode = NewLabel(PanelHeader2);
    LabelSeller = NewLabel(PanelHeader2);
    LabelDocNo = NewLabel(PanelHeader2);
    LabelTrNo = NewLabel(PanelHeader2);
    LabelCname = NewLabel(PanelHeader2);
    LabelDeliver = NewLabel(PanelHeader2);
    QFont bold = LabelDocDesc->font();
    bold.setBold(true);
    LabelDocDesc->setFont(bold);
    LabelDocNo->setFont(bold);
    const QList<QLabel *> left{LabelDocDesc, LabelTime, LabelcAfm, LabelLoyCode, LabelSeller};
    const QList<QLabel *> right{LabelDocNo, LabelTrNo, LabelCname, LabelDeliver};
    for (int i = 0; i < left.size(); ++i)
        header2->addWidget(left[i], i, 0, Qt::AlignLeft);
    for (int i = 0; i < right.size(); ++i)
        header2->addWidget(right[i], i, 1, Qt::AlignRight);
    headerLayout->addWidget(PanelHeader2, 3);
    PanelBigTotal = new QFrame(PanelHeader);
    static_cast<QFrame *>(PanelBigTotal)->setFrameShape(QFrame::StyledPanel);
    auto *bigTotal = new QGridLayout(PanelBigTotal);
    bigTotal->setContentsMargins(6, 0, 6, 0);
    LabelTotal = NewLabel(PanelBigTotal, QStringLiteral("0,00"));
    LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelEuro = NewLabel(PanelBigTotal, QStringLiteral("€"));
    LabelTotal1 = NewLabel(PanelBigTotal);
    LabelTotal1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelTotal1->hide();
    QFont totalFont(QStringLiteral("Tahoma"));
    totalFont.setBold(true);
    LabelTotal->setFont(totalFont);
    QFont euroFont(QStringLiteral("Book Antiqua"));
    euroFont.setBold(true);
    LabelEuro->setFont(euroFont);
    bigTotal->addWidget(LabelTotal, 0, 0);
    bigTotal->addWidget(LabelEuro, 0, 1);
    bigTotal->addWidget(LabelTotal1, 1, 0, 1, 2);
    headerLayout->addWidget(PanelBigTotal, 2);
    staticLayout->addWidget(PanelHeader);
    PanelHeader->hide();

    PanelLogout = new QWidget(PanelStatic);
    auto *logoutLayout = new QVBoxLayout(PanelLogout);
    GroupBoxLogout = new QGroupBox(tr("Logout"), PanelLogout);
    auto *groupLayout = new QVBoxLayout(GroupBoxLogout);
    PanelDisplay2 = new QFrame(GroupBoxLogout);
    PanelDisplay2->setFrameShape(QFrame::Panel);
    PanelDisplay2->setFrameShadow(QFrame::Sunken);
    PanelDisplay2->setFixedSize(420, 80);
    PanelDisplay2->setAutoFillBackground(true);
    QPalette displayPalette = PanelDisplay2->palette();
    displayPalette.setColor(QPalette::Window, ColorFromNumber(14745568));
    displayPalette.setColor(QPalette::WindowText, ColorFromNumber(4227072));
    PanelDisplay2->setPalette(displayPalette);
    auto *displayLayout = new QVBoxLayout(PanelDisplay2);
    DisplayLL1 = NewLabel(PanelDisplay2);
    DisplayLL2 = NewLabel(PanelDisplay2);
    QFont displayFont(QStringLiteral("Courier New"));
    displayFont.setPixelSize(20);
    displayFont.setBold(true);
    for (QLabel *line : {DisplayLL1, DisplayLL2}) {
        line->setFont(displayFont);
        line->setPalette(displayPalette);
        displayLayout->addWidget(line);
    }
    groupLayout->addStretch(1);
    groupLayout->addWidget(PanelDisplay2, 0, Qt::AlignCenter);
    groupLayout->addStretch(1);
    logoutLayout->addWidget(GroupBoxLogout);
    staticLayout->addWidget(PanelLogout, 1);

    PanelSales = new QWidget(PanelStatic);
    auto *salesLayout = new QVBoxLayout(PanelSales);
    salesLayout->setContentsMargins(4, 4, 4, 4);
    m_gridSales = new TFDBGrid(PanelSales);
    m_gridSales->setObjectName(QStringLiteral("GridSales"));
    m_gridSales->SetDataSource(&Lines().SalesSrc());
    m_gridSales->setFont(font());
    salesLayout->addWidget(m_gridSales);
    staticLayout->addWidget(PanelSales, 1);
    PanelSales->hide();

    PanelTransaction = new QWidget(PanelStatic);
    auto *transactionLayout = new QVBoxLayout(PanelTransaction);
    transactionLayout->setContentsMargins(4, 0, 4, 0);
    IdleLbl = NewLabel(PanelTransaction, tr("Παραστατικό σε αναμονή"));
    IdleLbl->setFont(bold);
    m_gridSales2 = new TFDBGrid(PanelTransaction);
    m_gridSales2->setObjectName(QStringLiteral("GridSales2"));
    m_gridSales2->SetDataSource(m_salesSrc2);
    m_gridSales2->SetReadOnly(true);
    m_gridSales2->SetRowSelect(true);
    m_gridSales2->setFixedHeight(150);
    transactionLayout->addWidget(IdleLbl);
    transactionLayout->addWidget(m_gridSales2);
    staticLayout->addWidget(PanelTransaction);
    PanelTransaction->hide();

    PanelPayment = new QWidget(PanelStatic);
    PanelPayment->setFixedHeight(188);
    auto *paymentLayout = new QVBoxLayout(PanelPayment);
    paymentLayout->setContentsMargins(4, 0, 4, 4);
    PaymentGroup = new QGroupBox(tr(" Ανάλυση Πληρωμής "), PanelPayment);
    auto *groupRow = new QHBoxLayout(PaymentGroup);
    m_gridPayments = new TFDBGrid(PaymentGroup);
    m_gridPayments->setObjectName(QStringLiteral("GridPayments"));
    m_gridPayments->SetDataSource(&Lines().PaymentSrc());
    groupRow->addWidget(m_gridPayments, 1);
    PanelMoneyRefund = new QFrame(PaymentGroup);
    static_cast<QFrame *>(PanelMoneyRefund)->setFrameShape(QFrame::StyledPanel);
    auto *refund = new QGridLayout(PanelMoneyRefund);
    LabelPayTotal = NewLabel(PanelMoneyRefund, QStringLiteral("0,00"));
    LabelReceiptTotal = NewLabel(PanelMoneyRefund, QStringLiteral("0,00"));
    LabelMoneyRefund = NewLabel(PanelMoneyRefund, QStringLiteral("0,00"));
    int row = 0;
    for (const auto &[caption, value] : {std::pair{tr("Είσπραξη"), LabelPayTotal},
                                         std::pair{tr("ΣΥΝΟΛΟ"), LabelReceiptTotal}}) {
        refund->addWidget(NewLabel(PanelMoneyRefund, caption), row, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        refund->addWidget(value, row++, 1);
    }
    auto *rule = new QFrame(PanelMoneyRefund);
    rule->setFrameShape(QFrame::HLine);
    refund->addWidget(rule, row++, 0, 1, 2);
    refund->addWidget(NewLabel(PanelMoneyRefund, tr("Ρέστα")), row, 0);
    LabelMoneyRefund->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    refund->addWidget(LabelMoneyRefund, row++, 1);
    LoyaltyPanel = new QWidget(PanelMoneyRefund);
    auto *loyalty = new QGridLayout(LoyaltyPanel);
    loyalty->setContentsMargins(0, 0, 0, 0);
    LabelCardPoints = NewLabel(LoyaltyPanel);
    LabelRecPoints = NewLabel(LoyaltyPanel);
    LabelCardTotPoints = NewLabel(LoyaltyPanel);
    int loyaltyRow = 0;
    for (const auto &[caption, value] : {std::pair{tr("Πόντοι Κάρτας"), LabelCardPoints},
                                         std::pair{tr("Πόντοι Συν/γής"), LabelRecPoints},
                                         std::pair{tr("Υπόλοιπο"), LabelCardTotPoints}}) {
        loyalty->addWidget(NewLabel(LoyaltyPanel, caption), loyaltyRow, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        loyalty->addWidget(value, loyaltyRow++, 1);
    }
    refund->addWidget(LoyaltyPanel, row, 0, 1, 2);
    LoyaltyPanel->hide();
    groupRow->addWidget(PanelMoneyRefund);
    paymentLayout->addWidget(PaymentGroup);
    staticLayout->addWidget(PanelPayment);
    PanelPayment->hide();

    for (TFDBGrid *grid : {m_gridSales, m_gridPayments, m_gridSales2}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStyleSheet(
            grid == m_gridSales2 ? QStringLiteral("QHeaderView::section{background:#800000;color:white;}")
                                 : QStringLiteral("QHeaderView::section{background:#000080;color:white;}"));
    }
    WireGrid(m_gridSales);
    WireGrid(m_gridPayments);
    auto *salesDelegate = new TRetailCellDelegate(
        m_gridSales->itemDelegate(),
        [this](int row, int) {
            TDataSet &sales = Lines().SalesMDS();
            const auto field = [&sales](const char *name) -> const TField & {
                return sales.FieldByName(QLatin1String(name));
            };
            const QVariant voided = sales.ValueAt(row, field("VOIDQUANT"));
            return RetailLineStyle(sales.ValueAt(row, field("IS_KIND")).toInt(), voided.toDouble(),
                                   sales.DisplayTextAt(row, field("IS_QUANT")),
                                   sales.DisplayTextAt(row, field("VOIDQUANT")),
                                   sales.ValueAt(row, field("IS_FISCAL")).toBool(),
                                   sales.ValueAt(row, field("CONVQUANT")).toDouble());
        },
        m_gridSales);
    m_gridSales->setItemDelegate(salesDelegate);
    auto *paymentsDelegate = new TRetailCellDelegate(
        m_gridPayments->itemDelegate(),
        [this](int, int column) {
            TRetailLineStyle style;
            const TField *field = m_gridPayments->Model().FieldAt(column);
            style.Bold = field && field->FieldName() == u"PT_VALUE";
            return style;
        },
        m_gridPayments);
    m_gridPayments->setItemDelegate(paymentsDelegate);
}

void TRetailGridForm::WireGrid(TFDBGrid *grid)
{
    // The window's own cursor decides which columns are passed over.
    grid->ColumnTest = [](int) { return true; };
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, grid](const QModelIndex &current, const QModelIndex &previous) {
                if (!current.isValid() || (previous.isValid() && previous.column() == current.column()))
                    return;
                if (previous.isValid() && !m_navigating && ColumnEditable(grid, previous.column()))
                    m_savedColumn = previous.column();
                ColumnEntered(grid, current.column());
            });
}

bool TRetailGridForm::ColumnEditable(const TFDBGrid *grid, int column)
{
    if (!grid || column < 0 || column >= grid->model()->columnCount() || grid->isColumnHidden(column))
        return false;
    const TField *field = grid->Model().FieldAt(column);
    return field && !field->ReadOnly();
}

void TRetailGridForm::ColumnEntered(TFDBGrid *grid, int column)
{
    if (!m_navigating && !ColumnEditable(grid, column) && column != m_savedColumn
        && ColumnEditable(grid, m_savedColumn)) {
        m_navigating = true;
        grid->setCurrentIndex(grid->model()->index(CursorRow(grid), m_savedColumn));
        m_navigating = false;
    }
    UpdateInputMode();
}

TFDBGrid *TRetailGridForm::StateGrid() const
{
    if (!Activated())
        return nullptr;
    const RetailState state = Engine().State();
    if (state == S::Free || state == S::Sales)
        return m_gridSales;
    if (state == S::Subtotal || state == S::Payment)
        return m_gridPayments;
    return nullptr;
}

void TRetailGridForm::UpdateInputMode()
{
    if (!Activated())
        return;
    T_Retail &engine = Engine();
    engine.InputMode = 0;
    TFDBGrid *grid = StateGrid();
    if (!grid || !grid->currentIndex().isValid())
        return;
    const TField *field = grid->Model().FieldAt(grid->currentIndex().column());
    if (field)
        engine.InputMode = GridInputMode(field->FieldName(), grid == m_gridPayments);
}

bool TRetailGridForm::FocusColumn(const QString &fieldName)
{
    TFDBGrid *grid = StateGrid();
    if (!grid)
        return false;
    bool found = false;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const TField *field = grid->Model().FieldAt(column);
        if (field && field->FieldName() == fieldName && ColumnEditable(grid, column)) {
            m_navigating = true;
            const int row = CursorRow(grid);
            grid->setCurrentIndex(grid->model()->index(row, 0));
            grid->setCurrentIndex(grid->model()->index(row, column));
            m_navigating = false;
            m_savedColumn = column;
            found = true;
            break;
        }
    }
    UpdateInputMode();
    return found;
}

void TRetailGridForm::MoveToEditableColumn(bool right, bool wrap)
{
    TFDBGrid *grid = StateGrid();
    if (!grid || grid->model()->rowCount() == 0)
        return;
    QList<bool> editable;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        editable << ColumnEditable(grid, column);
    const QModelIndex current = grid->currentIndex();
    const int from = current.isValid() ? current.column() : 0;
    int row = CursorRow(grid);
    const TField *key = grid->Model().FieldAt(FieldColumn(grid, grid == m_gridSales ? QStringLiteral("IP_ID")
                                                                                      : QStringLiteral("PM_ID")));
    TDataSet *dataSet = grid->DataSource()->DataSet();
    const bool realLine = key && dataSet->ValueAt(row, *key).toInt() > 0;
    bool nextRow = false;
    const int column = NextEditableColumn(editable, from, right, wrap, realLine, nextRow);
    if (nextRow && row + 1 < grid->model()->rowCount())
        ++row;
    m_navigating = true;
    grid->setCurrentIndex(grid->model()->index(row, column));
    m_navigating = false;
    m_savedColumn = column;
    UpdateInputMode();
}

void TRetailGridForm::KeyLeft()
{
    MoveToEditableColumn(false, false);
}

void TRetailGridForm::KeyRight()
{
    MoveToEditableColumn(true, false);
}

void TRetailGridForm::KeyEscape()
{
    if (TFDBGrid *grid = StateGrid())
        grid->setFocus();
}

void TRetailGridForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TRetailDBForm::keyPressEvent(event);
}

void TRetailGridForm::ShowDisplayLine(qint32 n, const QString &text)
{
    TRetailDBForm::ShowDisplayLine(n, text);
    (n == 1 ? DisplayLL1 : DisplayLL2)->setText(DisplayLine(n));
}

void TRetailGridForm::EngineStarted()
{
    TRetailDBForm::EngineStarted();
    T_Retail &engine = Engine();
    auto stateChanged = engine.OnStateChanged;
    engine.OnStateChanged = [this, stateChanged](RetailState old) {
        const bool answer = stateChanged ? stateChanged(old) : true;
        ShowRetailState(old);
        return answer;
    };
    engine.OnShowItemPrice = [this](const QString &code, qint32, const TItemRec &item) {
        return ShowItemPrice(code, item);
    };
    engine.OnSplitDiscount = [this](qint32 line, double percent) { SplitDiscountOverMaterials(line, percent); };
    engine.GridWindow = true;
    Lines().ResetDisplay = [this] { Engine().EchoInput(); };
    FitSalesColumns();
    FitWaitingColumns();
    FitPaymentColumns();
}

void TRetailGridForm::showEvent(QShowEvent *event)
{
    TRetailDBForm::showEvent(event);
    if (!m_layoutApplied) {
        m_layoutApplied = true;
        ApplyScreenLayout();
    }
}

qint32 TRetailGridForm::LowerRequest(const QString &text, RetailRequest code)
{
    return TRetailDBForm::TopLayer().RetailCommand(text, code);
}

qint32 TRetailGridForm::GridRequest(const QString &text, RetailRequest code)
{
    // Requests whose own part follows the layers below.
    const auto after = [&](const std::function<qint32(qint32 lower)> &own) {
        const qint32 lower = LowerRequest(text, code);
        const qint32 mine = own(lower);
        return lower != 0 ? lower : mine;
    };
    const auto before = [&](qint32 own) {
        const qint32 lower = LowerRequest(text, code);
        return lower != 0 ? lower : own;
    };
    switch (code) {
    case R::UnlockPassword: return before(OpenLoginDialog(text));
    case R::ItemCode: {
        if (!text.isEmpty() && m_gridSales->SelectedField()
            && m_gridSales->SelectedField()->FieldName() != u"IT_BARCODE")
            TypeKey(Qt::Key_Escape);
        const bool selected = FocusColumn(QStringLiteral("IT_BARCODE"));
        if (!text.isEmpty() && selected && Engine().OnSendKeys)
            Engine().OnSendKeys(text);
        return before(1);
    }
    case R::StatePushed:
        if (Engine().State() == S::VerifyPrice) {
            OpenPriceCheck();
            return before(1);
        }
        return before(0);
    case R::StatePopped:
        if (Engine().State() == S::VerifyPrice)
            ClosePriceCheck();
        return before(1);
    case R::Function: return before(ChooseFunction());
    case R::WaitingLine: return before(AddWaitingLine(text.toInt()));
    case R::MaterialLine: return before(AddMaterialLine(text.toInt()));
    case R::EditMaterials: {
        bool ok = false;
        const qint32 line = text.toInt(&ok);
        if (!m_salesMDS3->IsEmpty())
            EditMaterials(ok ? line : 0);
        return before(1);
    }
    case R::DeleteMaterials: {
        bool ok = false;
        const qint32 line = text.toInt(&ok);
        return before(DeleteMaterials(ok ? line : -1));
    }
    case R::Left:
    case R::Right:
        if (StateGrid()) {
            if (code == R::Left)
                KeyLeft();
            else
                KeyRight();
            return 1;
        }
        break;
    case R::Enter:
        // Enter in a line grid is the engine's: the line ends or the cursor moves on (request 68).
        if (StateGrid())
            return 1;
        break;
    case R::Cancel: return after([this](qint32) { KeyEscape(); return 0; });
    case R::StatusPanels: return after([this](qint32) { return ShowStationInfoColumns(); });
    case R::ClearReceiptViews: return after([this](qint32) { return ClearViews(); });
    case R::RecoveryKept: return after([this](qint32) { return RefillViews(); });
    case R::MayCommitLine:
    case R::MayCommitPayment: {
        const qint32 lower = LowerRequest(text, code);
        TFDBGrid *grid = code == R::MayCommitLine ? m_gridSales : m_gridPayments;
        if (lower <= 0)
            return lower;
        QList<bool> editable;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            editable << ColumnEditable(grid, column);
        const QModelIndex current = grid->currentIndex();
        if (!EditableColumnRightOf(editable, current.isValid() ? current.column() : 0))
            return lower;
        // Not complete yet: Enter moves on to the next column that takes input.
        if (StateGrid() == grid)
            MoveToEditableColumn(true, false);
        return -1;
    }
    case R::HeaderChanged: return after([this](qint32) { return ShowReceiptHeader(); });
    case R::TransactionChanged: return after([this](qint32) { return ShowReceiptTotal(); });
    case R::TotalsChanged: return after([this](qint32) { return ShowPaymentTotals(); });
    case R::SaveReceipt: return SaveReceiptWithProduction(text);
    default: break;
    }
    return LowerRequest(text, code);
}

qint32 TRetailGridForm::ShowStationInfoColumns()
{
    TdxMemData &sales = Lines().SalesMDS();
    sales.FieldByName(QStringLiteral("IS_PTVAL")).SetVisible(Station().ShowPoints);
    sales.FieldByName(QStringLiteral("IS_QUANT2")).SetVisible(true);
    sales.FieldByName(QStringLiteral("SL_CODE")).SetVisible(Station().ShowSeller);
    const auto show = [this](const char *name, bool visible) {
        const int column = FieldColumn(m_gridSales, QLatin1String(name));
        if (column >= 0)
            m_gridSales->setColumnHidden(column, !visible);
    };
    show("IS_PTVAL", Station().ShowPoints);
    show("IS_QUANT2", true);
    show("SL_CODE", Station().ShowSeller);
    FitSalesColumns();
    return 0;
}

qint32 TRetailGridForm::ClearViews()
{
    FitSalesColumns();
    FitWaitingColumns();
    FitPaymentColumns();
    LabelTotal1->hide();
    FitTotalFonts();
    m_salesMDS3->Close();
    m_salesMDS3->Open();
    m_recalledRcId = -1;
    m_recalledRcPos = -1;
    m_recreating = false;
    return 0;
}

qint32 TRetailGridForm::RefillViews()
{
    const RetailState state = Engine().State();
    ShowPanelsOf(S::Closed);
    ShowPanelsOf(S::Free);
    ShowPanelsOf(state);
    return 0;
}

void TRetailGridForm::ShowRetailState(RetailState)
{
    ShowPanelsOf(Engine().State());
}

void TRetailGridForm::ShowPanelsOf(RetailState state)
{
    switch (state) {
    case S::Closed:
        PanelLogout->show();
        PanelPayment->hide();
        PanelSales->hide();
        PanelHeader->hide();
        break;
    case S::Free:
        PanelLogout->hide();
        PanelPayment->hide();
        PanelSales->show();
        PanelHeader->show();
        FitSalesColumns();
        FitWaitingColumns();
        FitPaymentColumns();
        m_gridSales->setFocus();
        m_savedColumn = 0;
        FocusColumn(QStringLiteral("IT_BARCODE"));
        if (m_waiting)
            TakeOverWaitingDocument();
        break;
    case S::Sales:
        PanelLogout->hide();
        PanelPayment->hide();
        PanelSales->show();
        m_gridSales->setFocus();
        m_savedColumn = 0;
        FocusColumn(QStringLiteral("IT_BARCODE"));
        PanelTransaction->setVisible(m_waiting);
        break;
    case S::Subtotal:
    case S::Payment:
        PanelPayment->show();
        PanelTransaction->hide();
        FitPaymentColumns();
        m_gridPayments->setFocus();
        m_savedColumn = 0;
        FocusColumn(QStringLiteral("PT_CURRVALUE"));
        ShowLoyaltyPoints();
        break;
    default: break;
    }
}

qint32 TRetailGridForm::ShowItemPrice(const QString &, const TItemRec &)
{
    // The price check window shows the item; without it nothing is shown here.
    return 0;
}

qint32 TRetailGridForm::ShowReceiptHeader()
{
    const T_Retail &engine = Engine();
    for (QLabel *label : {LabelDocDesc, LabelTime, LabelcAfm, LabelLoyCode, LabelSeller, LabelDocNo, LabelTrNo,
                          LabelCname, LabelDeliver})
        label->clear();
    const TCardRec card = CardOf(engine);
    const QString cardCode = card.CardNo.text();
    LabelLoyCode->setText(CardHeaderText(cardCode, card.Visits));
    QFont cardFont = LabelLoyCode->font();
    QPalette cardPalette = LabelLoyCode->palette();
    const bool modeColour = card.Category > 0 && !card.Expired;
    cardFont.setBold(modeColour);
    cardPalette.setColor(QPalette::WindowText, modeColour ? ColorFromNumber(card.CardModeColor) : QColor(Qt::black));
    LabelLoyCode->setFont(cardFont);
    LabelLoyCode->setPalette(cardPalette);
    const TReceiptRec &receipt = engine.Status.Receipt;
    // The receipt's seller: its code and then its name.
    ShortString<39> sellerName;
    std::memcpy(static_cast<void *>(&sellerName), receipt.Seller + sizeof(ShortString<5>), sizeof sellerName);
    LabelSeller->setText(sellerName.text());
    LabelDeliver->setText(QString(engine.CourierName + u' ' + engine.Vehicle).trimmed());
    if (engine.State() != S::Free) {
        LabelDocDesc->setText(receipt.TransName.text());
        if (!receipt.ReceiptNo.text().isEmpty())
            LabelDocNo->setText(Store().SeriesCode + receipt.ReceiptNo.text());
        if (receipt.ReceiptDate > 0)
            LabelTime->setText(QLocale().toString(TRetailBaseRequests::FromDayNumber(receipt.ReceiptDate),
                                                  QLocale::ShortFormat));
        const QString taxId = receipt.TransCustomerAfm.text();
        LabelcAfm->setText(taxId);
        if (!taxId.isEmpty() || engine.CustomerId != Station().DefaultCustomerId)
            LabelCname->setText(engine.CustomerName);
    }
    return 1;
}

qint32 TRetailGridForm::ShowReceiptTotal()
{
    const T_Retail &engine = Engine();
    const int d = engine.CurrencyDecimals;
    const double due = engine.Status.Receipt.Total;
    LabelTotal->setText(Amount(d, due));
    LabelReceiptTotal->setText(Amount(d, -due));
    if (m_waiting)
        ShowWaitingSum();
    return 1;
}

qint32 TRetailGridForm::ShowPaymentTotals()
{
    const T_Retail &engine = Engine();
    const int d = engine.CurrencyDecimals;
    const double paid = engine.Status.Receipt.Paid;
    const double change = paid - engine.Status.Receipt.Total;
    LabelPayTotal->setText(Amount(d, paid));
    LabelMoneyRefund->setText(Amount(d, change > 0.0001 ? change : 0.0));
    return 1;
}

void TRetailGridForm::ShowLoyaltyPoints()
{
    const T_Retail &engine = Engine();
    const TCardRec card = CardOf(engine);
    const int d = 2;
    LabelCardPoints->setText(Amount(d, card.Points));
    QString receiptPoints = Amount(d, card.Earned[0]);
    if (card.Spent[0] != 0)
        receiptPoints += QStringLiteral(" - ") + Amount(d, card.Spent[0]);
    LabelRecPoints->setText(receiptPoints);
    LabelCardTotPoints->setText(Amount(d, card.Points + card.Earned[0] - card.Spent[0]));
    LoyaltyPanel->setVisible(!card.CardNo.text().trimmed().isEmpty());
    if (LabelTotal1->isVisible())
        ShowReceiptTotal();
}

void TRetailGridForm::ApplyScreenLayout()
{
    QFont panelFont = PanelStatic->font();
    panelFont.setPointSize(m_fontSize);
    PanelStatic->setFont(panelFont);
    const int a = RoundHalfEven(m_fontSize / 0.6);
    PanelHeader->setFixedHeight(std::max(93, a * 93 / 18));
    QFont totalFont = LabelTotal->font();
    totalFont.setPixelSize(std::max(8, RoundHalfEven(PanelHeader->height() * 0.6)));
    totalFont.setBold(true);
    LabelTotal->setFont(totalFont);
    QFont euroFont = LabelEuro->font();
    euroFont.setPixelSize(totalFont.pixelSize());
    euroFont.setBold(true);
    LabelEuro->setFont(euroFont);
    QFont refundFont = PanelMoneyRefund->font();
    refundFont.setBold(true);
    PanelMoneyRefund->setFont(refundFont);
    LoyaltyPanel->setFont(refundFont);
    PanelPayment->setFixedHeight(std::max(188, RoundHalfEven(a * (216 - 120) / 18.0) + 120));
    QFont groupFont = PaymentGroup->font();
    groupFont.setBold(width() != 640);
    PaymentGroup->setFont(groupFont);
    const double x = ScreenFactorX();
    const double y = ScreenFactorY();
    PanelDisplay2->setFixedSize(RoundHalfEven(420 * x), RoundHalfEven(80 * y));
    QFont displayFont = DisplayLL1->font();
    displayFont.setPixelSize(std::max(8, RoundHalfEven(20 * x)));
    DisplayLL1->setFont(displayFont);
    DisplayLL2->setFont(displayFont);
    FitTotalFonts();
}

void TRetailGridForm::FitTotalFonts()
{
    const int h = LabelTotal1->isVisible() ? LabelTotal1->sizeHint().height() : 0;
    const double x = (PanelHeader->height() - h) * 0.6;
    for (QLabel *label : {LabelTotal, LabelEuro}) {
        QFont font = label->font();
        font.setPixelSize(std::max(8, RoundHalfEven(x)));
        font.setBold(true);
        label->setFont(font);
    }
    QPalette palette = LabelTotal1->palette();
    palette.setColor(QPalette::WindowText, ColorFromNumber(0x8000));
    LabelTotal1->setPalette(palette);
    QFont font = LabelTotal1->font();
    font.setBold(true);
    LabelTotal1->setFont(font);
}

void TRetailGridForm::FitColumns(TFDBGrid *grid, const QString &stretchField, int margin)
{
    if (!grid->parentWidget() || !grid->parentWidget()->isVisibleTo(this))
        return;
    int sum = 0;
    int shown = 0;
    int stretchColumn = -1;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        TField *field = grid->Model().FieldAt(column);
        if (!field)
            continue;
        // The first width a column had is where each fitting starts.
        if (field->Tag() == 0)
            field->SetTag(std::max(grid->columnWidth(column), 1));
        grid->setColumnWidth(column, field->Tag());
        sum += field->Tag();
        ++shown;
        if (field->FieldName() == stretchField)
            stretchColumn = column;
    }
    if (shown < 2 || stretchColumn < 0)
        return;
    const int stretch = grid->viewport()->width() + grid->columnWidth(stretchColumn) - sum - margin;
    if (stretch > 0)
        grid->setColumnWidth(stretchColumn, stretch);
}

void TRetailGridForm::FitSalesColumns()
{
    FitColumns(m_gridSales, QStringLiteral("IT_DESC2"), 35);
}

void TRetailGridForm::FitPaymentColumns()
{
    FitColumns(m_gridPayments, QStringLiteral("PT_CARDNAME"), 30);
}

void TRetailGridForm::FitWaitingColumns()
{
    FitColumns(m_gridSales2, QStringLiteral("IT_DESC2"), 35);
}

qint32 TRetailGridForm::AddWaitingLine(qint32 index)
{
    T_Retail &engine = Engine();
    if (index < 0 || std::size_t(index) >= engine.SaleLines.size())
        return 1;
    m_waiting = true;
    m_keepTaxId = true;
    if (!m_salesMDS2->Active())
        m_salesMDS2->Open();
    PanelTransaction->show();
    FitWaitingColumns();
    m_keptCardCode = CardOf(engine).CardNo.text();
    const TSaleLine &saleLine = *engine.SaleLines[std::size_t(index)];
    TdxMemData &waiting = *m_salesMDS2;
    AppendSaleRow(waiting, saleLine, LineKindName(saleLine.rec.Kind));
    waiting.Post();
    SumWaitingTotal();
    ShowReceiptTotal();
    return 1;
}

void TRetailGridForm::SumWaitingTotal()
{
    TdxMemData &waiting = *m_salesMDS2;
    double sum = 0.0;
    waiting.DisableControls();
    try {
        const TBookmark place = waiting.Bookmark();
        for (waiting.First(); !waiting.Eof(); waiting.Next())
            sum += waiting.FieldByName(QStringLiteral("IS_VALUE")).AsFloat();
        if (waiting.BookmarkValid(place))
            waiting.GotoBookmark(place);
    } catch (const std::exception &) {
        // The sum so far stands.
    }
    waiting.EnableControls();
    m_waitingTotal = sum;
}

void TRetailGridForm::TakeOverWaitingDocument()
{
    T_Retail &engine = Engine();
    engine.BeginNewLine();
    PanelTransaction->hide();
    m_waiting = false;
    m_keepTaxId = false;
    engine.Status.Receipt.TransCustomerAfm.setText(QString());
    m_gridSales->setFocus();
    TdxMemData &waiting = *m_salesMDS2;
    for (waiting.First(); !waiting.Eof(); waiting.Next()) {
        if (engine.SaleLines.empty() || engine.SaleLines.back()->rec.Committed)
            engine.BeginNewLine();
        if (engine.SaleLines.empty())
            break;
        const qint32 n = qint32(engine.SaleLines.size());
        TSaleLine &saleLine = *engine.SaleLines.back();
        const TSalesRec backup = saleLine.rec;
        TSalesRec &line = saleLine.rec;
        ClearRecord(line);
        const auto field = [&waiting](const char *name) -> const TField & {
            return waiting.FieldByName(QLatin1String(name));
        };
        line.Code.setText(field("IT_BARCODE").AsString().left(25));
        line.Description.setText(field("IT_DESC2").AsString().left(39));
        line.PriceId = field("IP_ID").AsInteger();
        line.Department = quint8(field("DP_NO").AsInteger());
        const qint32 kind = field("IS_KIND").AsInteger();
        line.Kind = kind >= 20 ? 0 : kind;
        line.ItemId = field("IT_ID").AsInteger();
        line.ItemType = field("ITT_ID").AsInteger();
        line.Points = qint32(field("IS_PTVAL").AsFloat());
        line.Price = field("IP_PRICE").AsFloat();
        line.Quantity = field("IS_QUANT").AsFloat();
        const QString vat = field("VAT_CODE").AsString();
        line.VatCode = vat.isEmpty() ? char(0) : VatCodeByte(vat.at(0));
        qint32 slot = 0;
        if (!vat.isEmpty() && engine.FindVatSlot(vat.left(1), slot))
            line.VatRate = engine.VatTable[std::size_t(slot)].Rate;
        engine.UpdateSaleLine(n, backup);
        engine.CommitLine(true);
    }
    engine.RecalcReceiptTotals();
    engine.Request(R::TransactionChanged);
    ShowReceiptHeader();
    waiting.Close();
    waiting.Open();
    ShowWaitingSum();
}

void TRetailGridForm::ShowWaitingSum()
{
    const int d = Engine().CurrencyDecimals;
    const double due = Engine().Status.Receipt.Total;
    LabelTotal1->show();
    FitTotalFonts();
    LabelTotal1->setText(Amount(d, due) + QStringLiteral(" + ") + Amount(d, m_waitingTotal) + QStringLiteral(" = ")
                         + Amount(d, due + m_waitingTotal) + QStringLiteral("€"));
}

qint32 TRetailGridForm::AddMaterialLine(qint32 index)
{
    T_Retail &engine = Engine();
    if (index < 0 || std::size_t(index) >= engine.SaleLines.size())
        return 1;
    TdxMemData &materials = *m_salesMDS3;
    if (!materials.Active())
        materials.Open();
    const TSaleLine &saleLine = *engine.SaleLines[std::size_t(index)];
    const qint32 count = materials.RecordCount();
    AppendSaleRow(materials, saleLine, QString());
    const auto put = [&materials](const char *name, const QVariant &value) {
        materials.FieldByName(QLatin1String(name)).SetComputedValue(value);
    };
    put("srec", index);
    if (saleLine.rec.Kind == 0 && m_recalledRcId > 0 && m_recalledRcPos > 0) {
        // The seller of the same line of the recalled receipt; none when the look-up fails.
        try {
            fb::Query sellers(&Transaction(),
                              QStringLiteral(" SELECT SL.SL_ID, SL.SL_CODE, SL.SL_DESC FROM RECEIPT R  JOIN ITEMSALE ITS ON "
                                             "ITS.RC_ID=R.RC_ID AND ITS.IS_POS=R.RC_POS LEFT OUTER JOIN SELLER SL ON "
                                             "SL.SL_ID = ITS.SL_ID  WHERE R.RC_POS=:RC_POS AND R.RC_DATE=:DATE AND "
                                             "R.RC_ID=:RC_ID"));
            sellers.setParam(QStringLiteral("RC_POS"), m_recalledRcPos);
            sellers.setParam(QStringLiteral("DATE"), GetWorkingDate().date());
            sellers.setParam(QStringLiteral("RC_ID"), m_recalledRcId);
            sellers.execute();
            const int wanted = index + count - m_recalledWithoutComponents;
            for (int row = 1; sellers.next(); ++row) {
                if (row != wanted)
                    continue;
                if (!sellers.isNull(1) && !sellers.value(1).toString().isEmpty()) {
                    put("SL_ID", sellers.value(0));
                    put("SL_CODE", sellers.value(1));
                    put("SL_DESC", sellers.value(2));
                }
                break;
            }
        } catch (const std::exception &) {
        }
    }
    materials.Post();
    return 1;
}

qint32 TRetailGridForm::DeleteMaterials(qint32 index)
{
    TdxMemData &materials = *m_salesMDS3;
    if (!materials.Active())
        return 1;
    materials.First();
    while (!materials.Eof()) {
        if (materials.FieldByName(QStringLiteral("srec")).AsInteger() == index)
            materials.Delete();
        else
            materials.Next();
    }
    return 1;
}

qint32 TRetailGridForm::SplitDiscountOverMaterials(qint32 line, double percent)
{
    TdxMemData &materials = *m_salesMDS3;
    if (!materials.Active())
        return 0;
    if (line == -1 && !materials.IsEmpty() && Engine().AskSplitDiscount
        && RetailAskYesNo(tr("Να γίνει επιμερισμός της έκπτωσης στα υλικά; "), QString(), mrYes) != mrYes)
        return 0;
    qint32 result = 0;
    for (materials.First(); !materials.Eof(); materials.Next()) {
        if (line != -1 && materials.FieldByName(QStringLiteral("srec")).AsInteger() != line)
            continue;
        materials.Edit();
        TField &value = materials.FieldByName(QStringLiteral("IS_VALUE"));
        TField &discount = materials.FieldByName(QStringLiteral("discount"));
        const TMaterialDiscount spread = ApplyMaterialDiscount(
            std::abs(percent), value.AsFloat(), materials.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(),
            discount.AsFloat());
        discount.SetComputedValue(spread.Discount);
        value.SetComputedValue(spread.Value);
        if (line != -1)
            materials.FieldByName(QStringLiteral("discOK")).SetComputedValue(true);
        materials.Post();
        result = 1;
    }
    return result;
}

qint32 TRetailGridForm::SaveReceiptWithProduction(const QString &text)
{
    T_Retail &engine = Engine();
    const TReceiptRec &receipt = engine.Status.Receipt;
    m_productionSource.RcId = Store().ReceiptId();
    m_productionSource.DateTime = receipt.ReceiptDate;
    m_productionSource.Number = receipt.ReceiptNo.text();
    m_productionSource.PosNo = engine.PosNo;
    m_productionSource.SeriesPrefix = Store().SeriesCode;
    const bool voided = receipt.VoidMark != 0;
    const qint32 answer = LowerRequest(text, R::SaveReceipt);
    if (answer == 1 && Station().AutoProductionDoc && !voided && !m_salesMDS3->IsEmpty()) {
        SetStatusPanel(8, tr("Δημιουργία Δ.Παραγωγής"));
        struct Clear
        {
            TRetailGridForm *form;
            ~Clear() { form->SetStatusPanel(8, QString()); }
        } clear{this};
        try {
            CreateProductionDocument();
        } catch (const std::exception &) {
            // The receipt stands; the production document is not made.
        }
    }
    return answer;
}

qint32 TRetailGridForm::OpenLoginDialog(const QString &)
{
    // The log-in dialog is not part of this window yet: the engine's own prompts ask.
    return 0;
}

void TRetailGridForm::OpenPriceCheck()
{
    // The price check window is not part of this window yet: the display shows the price.
}

void TRetailGridForm::ClosePriceCheck()
{
    if (m_priceCheck) {
        m_priceCheck->close();
        m_priceCheck->deleteLater();
        m_priceCheck = nullptr;
    }
}

void TRetailGridForm::EditMaterials(qint32)
{
    RetailShowMessage(&Engine(), tr("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                      MessageIcon::Information);
}

void TRetailGridForm::CreateProductionDocument()
{
    T_Retail &engine = Engine();
    TProductionRequest request;
    request.OperatorId = engine.Status.UserId;
    request.CustomerId = engine.CustomerId;
    request.UseBuyPrice = Station().ComponentBuyPrice;
    request.GroupPerItem = Station().ComponentPacking;
    request.PerLineSeller = engine.ComponentsPopup;
    request.ReceiptId = m_productionSource.RcId;
    request.ReceiptPos = MainState().SiteNumber;
    request.ReceiptDate = TRetailBaseRequests::FromDayNumber(m_productionSource.DateTime).date();
    request.SeriesPrefix = m_productionSource.SeriesPrefix;
    request.Number = m_productionSource.Number;
    request.FiscalYearId = MainState().FiscalYearId;
    TdxMemData &materials = *m_salesMDS3;
    for (materials.First(); !materials.Eof(); materials.Next()) {
        const TField &seller = materials.FieldByName(QStringLiteral("SL_ID"));
        request.Materials.append({seller.IsNull() ? -1 : seller.AsInteger(),
                                  materials.FieldByName(QStringLiteral("IS_VALUE")).AsFloat()});
    }
    ::CreateProductionDocument(Transaction(), request);
}

qint32 TRetailGridForm::ChooseFunction()
{
    T_Retail &engine = Engine();
    const bool deviceReceipt = engine.Status.DeviceReceiptOpen != 0;
    const bool locked = engine.State() == S::Locked || engine.StateBeforeLock != S::Unknown;
    const bool loggedIn = !engine.NoReceipt;
    QList<TRetailFunctionRow> rows;
    qint32 number = 0;
    for (const TRetailRight &right : engine.Rights) {
        ++number;
        if (right.FnMode <= 0)
            continue;
        const QString &status = right.FnStatus;
        const bool allowed = (status.contains(u'0') && loggedIn && !locked && !deviceReceipt)
                             || (status.contains(u'1') && deviceReceipt && !locked && loggedIn)
                             || (status.contains(u'2') && locked && loggedIn)
                             || (status.contains(u'3') && engine.NoReceipt);
        if (allowed)
            rows.append({number, right.FnCode, right.Description});
    }
    return TRetailFunction::Choose(&engine, this, rows);
}
