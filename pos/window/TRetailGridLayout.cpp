/*
 * Creates the panels, labels and three line grids of the keyboard sales window and sizes them to
 * the configured font and the screen. BuildLayout has to run first, because the other methods use
 * its widgets without a null check, and the waiting list's data source has to exist by then.
 * ApplyScreenLayout then derives heights and fonts from the font size and ends in FitTotalFonts,
 * which reads the header height just set. The three column fits share FitColumns, which keeps each
 * column's starting width in the Tag of its field, so a fit can be repeated after a model reset or
 * a resize without drifting.
 */
#include "TRetailGridForm.h"

#include "TRetailGridRules.h"
#include "TRetailLineData.h"

#include <framework/recordforms/FDBGrid.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/StyledCellDelegate.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// Draws the cells of a line grid in the style of their row, and leaves the
// editing to the grid's own delegate.
TStyledCellDelegate *NewLineCellDelegate(QAbstractItemDelegate *inner,
                                         std::function<TRetailLineStyle(int row, int column)> styleOf,
                                         QObject *parent)
{
    // The style function is moved into the paint callback, so whatever it captures has to live as
    // long as the delegate. It is asked again for each cell drawn, which lets a changed line show
    // its new style at the next repaint.
    return new TStyledCellDelegate(
        inner,
        [styleOf = std::move(styleOf)](QStyleOptionViewItem &option, const QModelIndex &index) {
            const TRetailLineStyle style = styleOf(index.row(), index.column());
            // All three attributes are set both ways, so a plain style also clears what the
            // option's font brought along.
            option.font.setBold(style.Bold);
            option.font.setItalic(style.Italic);
            option.font.setStrikeOut(style.StrikeOut);
            // An invalid colour means the row has none of its own, and the cell keeps its normal
            // text colour.
            if (style.Color.isValid())
                SetCellTextColor(option, style.Color);
        },
        parent);
}

// With no text interaction a label neither selects text nor takes the focus on a click, so the
// focus stays with the grid being edited.
QLabel *NewLabel(QWidget *parent, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// Stacks header, log-out, sales, waiting document and payment panels from top to bottom and leaves
// only the log-out panel unhidden. Log-out and sales carry the stretch of 1, so whichever of them
// is shown takes the free height. Meant for a single run: another would create a second set of
// widgets and chain the dataset handlers once more.
void TRetailGridForm::BuildLayout()
{
    // The base's own display gives way to the display lines of the log-out panel.
    if (QWidget *display = findChild<QWidget *>(QStringLiteral("RetailDisplay")))
        display->hide();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only lays the panel out: a click on the panel leaves the focus where it is.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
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
    // The member is a plain QWidget pointer, so the frame calls need a cast; the casts here hold
    // only while the object created is a QFrame.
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
    // This bold copy is used again further down for the caption of the waiting document.
    QFont bold = LabelDocDesc->font();
    bold.setBold(true);
    LabelDocDesc->setFont(bold);
    LabelDocNo->setFont(bold);
    const QList<QLabel *> left{LabelDocDesc, LabelTime, LabelcAfm, LabelLoyCode, LabelSeller};
    const QList<QLabel *> right{LabelDocNo, LabelTrNo, LabelCname, LabelDeliver};
    // The list order is the row order. The left side has five labels and the right four, so the
    // last row, the seller's, has nothing opposite it.
    for (int i = 0; i < left.size(); ++i)
        header2->addWidget(left[i], i, 0, Qt::AlignLeft);
    for (int i = 0; i < right.size(); ++i)
        header2->addWidget(right[i], i, 1, Qt::AlignRight);
    // Stretch 3 here against 2 for the amount panel shares the header's width at about 60 to 40.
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
    // Hidden at the start, so FitTotalFonts reserves no height for it and the amount due gets the
    // full header.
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
    // Without this the frame would not paint the palette's window colour, and the panel behind
    // would show through.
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
    // Equal stretches above and below keep the display in the middle of the group box at any
    // height.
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
    // This list is only for viewing: it takes no edits, selects whole rows, and is not passed to
    // WireGrid below as the other two grids are.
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
    // Counts the rows as they are filled: the captions take 0 and 1, the rule 2, the change 3 and
    // the loyalty panel 4.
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
    LabelPBack = NewLabel(PanelMoneyRefund, tr("Ρέστα"));
    // The row is not advanced here because the amount beside the caption shares it; the increment
    // follows with the value.
    refund->addWidget(LabelPBack, row, 0);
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
    // A scroll of either list puts the cursor on the code column of the grid of
    // the state; a dropped payment back on the typed amount. The handlers the
    // grids and the line datasets chained before run after.
    for (TDataSet *lines : {static_cast<TDataSet *>(&Lines().SalesMDS()), static_cast<TDataSet *>(&Lines().PaymentsMDS())}) {
        // The handler set so far is copied into the capture before the assignment replaces it, so
        // it is not lost.
        lines->AfterScroll = [this, next = lines->AfterScroll](TDataSet &dataSet) {
            // Before the window is activated a scroll leaves the cursor alone, but the chained
            // handler still runs.
            if (Activated())
                FocusColumn(QStringLiteral("IT_BARCODE"));
            if (next)
                next(dataSet);
        };
    }
    TDataSet &payments = Lines().PaymentsMDS();
    payments.AfterCancel = [this, next = payments.AfterCancel](TDataSet &dataSet) {
        // Forgotten even when the window is not active, so a later cursor move does not start from
        // the column of the dropped payment.
        m_savedColumn = 0;
        if (Activated())
            FocusColumn(QStringLiteral("PT_CURRVALUE"));
        if (next)
            next(dataSet);
    };
    WireGrid(m_gridSales);
    WireGrid(m_gridPayments);
    // A reset of the lines lays the columns out afresh from their fields: fit them again.
    m_salesReset
        = connect(m_gridSales->model(), &QAbstractItemModel::modelReset, this, [this] { FitSalesColumns(); });
    // Both connections are kept so they can be cut by hand. Qt drops those of a context object
    // only in the QObject destructor, when this class's part is already gone, and a reset arriving
    // in between would call the fit on it.
    m_paymentsReset = connect(
        m_gridPayments->model(), &QAbstractItemModel::modelReset, this, [this] { FitPaymentColumns(); });
    // The grid's present delegate is read here, before it is replaced, and becomes the inner one
    // that still does the editing. The new one is parented to the grid because setItemDelegate
    // takes no ownership.
    auto *salesDelegate = NewLineCellDelegate(
        m_gridSales->itemDelegate(),
        [this](int row, int) {
            // The grid's row number is used directly as the dataset's row, so the two must keep
            // the same order. The fields are looked up by name for each cell and used without a
            // check, so all five must exist in the sales dataset.
            TDataSet &sales = Lines().SalesMDS();
            const auto field = [&sales](const char *name) -> const TField & {
                return sales.FieldByName(QLatin1String(name));
            };
            const QVariant voided = sales.ValueAt(row, field("VOIDQUANT"));
            // The quantities go in as display text as well as the voided one as a number, so the
            // rule in RetailLineStyle sees them as the cashier does.
            return RetailLineStyle(sales.ValueAt(row, field("IS_KIND")).toInt(), voided.toDouble(),
                                   sales.DisplayTextAt(row, field("IS_QUANT")),
                                   sales.DisplayTextAt(row, field("VOIDQUANT")),
                                   sales.ValueAt(row, field("IS_FISCAL")).toBool(),
                                   sales.ValueAt(row, field("CONVQUANT")).toDouble());
        },
        m_gridSales);
    m_gridSales->setItemDelegate(salesDelegate);
    auto *paymentsDelegate = NewLineCellDelegate(
        m_gridPayments->itemDelegate(),
        [this](int, int column) {
            TRetailLineStyle style;
            // A column without a field gives null and is drawn plain. The row plays no part: in
            // this grid the style depends on the column alone.
            const TField *field = m_gridPayments->Model().FieldAt(column);
            style.Bold = field && field->FieldName() == u"PT_VALUE";
            return style;
        },
        m_gridPayments);
    m_gridPayments->setItemDelegate(paymentsDelegate);
}

void TRetailGridForm::ApplyScreenLayout()
{
    // Set first, because child widgets inherit the parts of a font they have not set themselves,
    // and the fonts copied further down should already carry the new size.
    QFont panelFont = PanelStatic->font();
    panelFont.setPointSize(m_fontSize);
    PanelStatic->setFont(panelFont);
    // A row height in pixels derived from the point size: 10 gives 16.67, rounded to 17, and 12
    // gives 20.
    const int a = RoundHalfEven(m_fontSize / 0.6);
    // Integer arithmetic with 93 as the floor: a = 17 gives 87 and stays at 93, a = 20 gives 103.
    // setFixedHeight resizes the panel at once, so height() below already returns the new value.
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
    // Only the part above a constant 120 pixels grows with the font: a = 17 gives 91 + 120 = 211,
    // and a = 12 gives 184, which is raised to 188.
    PanelPayment->setFixedHeight(std::max(188, RoundHalfEven(a * (216 - 120) / 18.0) + 120));
    QFont groupFont = PaymentGroup->font();
    // Bold at every window width except exactly 640.
    groupFont.setBold(width() != 640);
    PaymentGroup->setFont(groupFont);
    const double x = ScreenFactorX();
    const double y = ScreenFactorY();
    // On a 1280 x 1024 screen the factors are 1.25 and 1.33, so the display becomes 525 x 107 with
    // 25 pixel text. The text follows the horizontal factor, like the panel's width, so about the
    // same number of characters fits on a line.
    PanelDisplay2->setFixedSize(RoundHalfEven(420 * x), RoundHalfEven(80 * y));
    QFont displayFont = DisplayLL1->font();
    displayFont.setPixelSize(std::max(8, RoundHalfEven(20 * x)));
    DisplayLL1->setFont(displayFont);
    DisplayLL2->setFont(displayFont);
    ScaleStatusBar(x, y);
    FitTotalFonts();
}

// Sizes the amount and the euro sign to 60 percent of the header height left over by the second
// line. With a header of 93 that is 56 pixels, or 44 when the second line takes 20. Call it again
// whenever that line is shown or hidden or the header height changes.
void TRetailGridForm::FitTotalFonts()
{
    // isVisible is also false while a parent is hidden, so the second line counts for nothing as
    // long as the header itself is not on screen.
    const int h = LabelTotal1->isVisible() ? LabelTotal1->sizeHint().height() : 0;
    const double x = (PanelHeader->height() - h) * 0.6;
    // Each label's own font is copied and changed, which keeps their different families. The floor
    // of 8 keeps the pixel size valid, since QFont accepts only sizes above zero.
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
    // Grids on a hidden panel are skipped, as their viewport width says nothing yet. isVisibleTo
    // asks relative to this window, so a fit also works before the window itself is shown.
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
        // Going back to the starting width undoes the previous stretch, so repeated fits do not
        // add up. The stored width is at least 1 because a Tag of 0 means not measured yet.
        grid->setColumnWidth(column, field->Tag());
        sum += field->Tag();
        ++shown;
        if (field->FieldName() == stretchField)
            stretchColumn = column;
    }
    // With fewer than two visible columns, or the stretch column hidden or absent, the columns
    // stay at their starting widths.
    if (shown < 2 || stretchColumn < 0)
        return;
    // The sum includes the stretch column, so its width is added back. Viewport 900, widths 100,
    // 300 and 200, margin 35: 900 + 300 - 600 - 35 = 565, and the columns then fill 865. In a
    // viewport of 300 the result is -35, and the column keeps its 300.
    const int stretch = grid->viewport()->width() + grid->columnWidth(stretchColumn) - sum - margin;
    if (stretch > 0)
        grid->setColumnWidth(stretchColumn, stretch);
}

// Hidden columns are searched too, so a result other than -1 does not mean that the column can be
// seen. When several columns show the field, the first wins.
int TRetailGridForm::GridFieldColumn(const TFDBGrid *grid, const QString &name)
{
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const TField *field = grid->Model().FieldAt(column);
        if (field && field->FieldName() == name)
            return column;
    }
    return -1;
}

void TRetailGridForm::FitSalesColumns()
{
    FitColumns(m_gridSales, QStringLiteral("IT_DESC2"), 35);
}

void TRetailGridForm::FitPaymentColumns()
{
    FitColumns(m_gridPayments, QStringLiteral("PT_CARDNAME"), 30);
}

// BuildLayout ties the other two fits to a model reset but not this one, so new columns in the
// waiting grid need a call of it.
void TRetailGridForm::FitWaitingColumns()
{
    FitColumns(m_gridSales2, QStringLiteral("IT_DESC2"), 35);
}

// All three fits can be called in any state, since FitColumns returns at once for a grid whose
// panel is hidden.
void TRetailGridForm::resizeEvent(QResizeEvent *event)
{
    TRetailDBForm::resizeEvent(event);
    FitSalesColumns();
    FitWaitingColumns();
    FitPaymentColumns();
}
