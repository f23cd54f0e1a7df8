/*
 * Builds and drives a frameless customer window that shows one of three panels at a time: receipt
 * lines with a total, a price check, or a picture. ApplySettings stores colours and geometry and
 * applies them, and ShowSaleLine then routes each event by its number n. Receipt rows pass through
 * AppendLine into SalesMDS, which feeds the grid through SalesSrc, while the cell delegate reads
 * IS_KIND back from the same dataset to pick colours. ShowPanel records the visible panel in
 * m_shown, and the return from a price check depends on it. Fonts and bar sizes follow from
 * m_width, so ApplyLayout has to run after a width change.
 */
#include "CDOrvanta2Frm.h"

#include "OrvantaCDisplay.h"

#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/StyledCellDelegate.h>

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace cdorvanta2frm {

// "%.*f" with the currency decimals and the program's decimal separator.
QString Amount(double value)
{
    // QString::number writes a point and no group separators, so the replacement can only touch
    // the decimal point: 1234.5 with two decimals and a comma gives "1234,50".
    const FormatSettings &format = ProgramFormatSettings();
    return QString::number(value, 'f', format.currencyDecimals).replace(u'.', format.decimalSeparator);
}

QLabel *Bar(QWidget *parent, const char *name, const QString &text, Qt::Alignment alignment)
{
    // The parent owns the label. Auto fill makes it paint its own Window colour; without it the
    // parent's background would show through and Colour would change only the text.
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    return label;
}

QFrame *Frame(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setAutoFillBackground(true);
    return frame;
}

// An invalid colour leaves its role untouched, so a caller can set the text or the background
// alone. All three groups are set because this window does not take the focus and would otherwise
// fall back to the inactive or disabled colours.
void Colour(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (text.isValid())
            palette.setColor(group, QPalette::WindowText, text);
        if (background.isValid())
            palette.setColor(group, QPalette::Window, background);
    }
    widget->setPalette(palette);
}

void PointSize(QWidget *widget, int size)
{
    QFont font = widget->font();
    // QFont refuses point sizes of zero or less, hence the floor of 1. Working on a copy of the
    // widget's font keeps its family and weight.
    font.setPointSize(std::max(1, size));
    widget->setFont(font);
}

} // namespace cdorvanta2frm

// The upper bounds are exclusive, and zero or negative widths land in the smallest class. A width
// of 1024 gives s = 17 and k = 3, hence AmountFont 35, CaptionFont 22, BarHeight 66, TotalWidth
// 208, PriceHeight 104, PriceFont 51 and PriceWidth 325.
TCDOrvanta2Layout TCDOrvanta2Layout::ForWidth(int width)
{
    TCDOrvanta2Layout layout;
    if (width < 800) {
        layout.Size = 11;
        layout.Level = 1;
    } else if (width < 1024) {
        layout.Size = 14;
        layout.Level = 2;
    } else if (width < 1280) {
        layout.Size = 17;
        layout.Level = 3;
    } else {
        layout.Size = 20;
        layout.Level = 4;
    }
    const int s = layout.Size;
    const int k = layout.Level;
    // trunc(s x 2.1), trunc(s x 1.3) and trunc((k / 10 + 1) x n) in whole numbers, free of binary fractions.
    layout.AmountFont = s * 21 / 10;
    layout.CaptionFont = s * 13 / 10;
    layout.BarHeight = k * 12 + 30;
    // The product comes before the division: (k + 10) / 10 alone would be 1 at all four levels and
    // the width would stay at 160.
    layout.TotalWidth = (k + 10) * 160 / 10;
    layout.ItemFont = s * 2;
    layout.PriceHeight = (k + 10) * 80 / 10;
    layout.PriceFont = s * 3;
    layout.PriceWidth = (k + 10) * 250 / 10;
    return layout;
}

TCDOrvanta2Form::TCDOrvanta2Form(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_textColour(Qt::white)
    , m_backgroundColour(0, 0, 128)
{
    using namespace cdorvanta2frm;
    setObjectName(QStringLiteral("CDOrvanta2Form"));
    setWindowTitle(QStringLiteral("Orvanta Customer Display"));
    // The customer's window never takes the keyboard from the sales window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The string sizes 25 and 39 are repeated as cuts in AppendLine, so a change to a field size
    // has to be made there too.
    SalesMDS = new TdxMemData(this);
    SalesMDS->setObjectName(QStringLiteral("SalesMDS"));
    SalesMDS->AddField(QStringLiteral("aa"), ftInteger).SetDisplayLabel(tr("αα"));
    SalesMDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(QStringLiteral("Barcode"));
    SalesMDS->AddField(QStringLiteral("IT_DESC2"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    SalesMDS->AddField(QStringLiteral("IS_QUANT"), ftFloat).SetDisplayLabel(tr("Ποσότητα"));
    SalesMDS->AddField(QStringLiteral("IP_PRICE"), ftCurrency).SetDisplayLabel(tr("Τιμή"));
    SalesMDS->AddField(QStringLiteral("IS_VALUE"), ftCurrency).SetDisplayLabel(tr("Αξία"));
    // Carried with each row for the delegate's colouring only; it has no column in the grid.
    SalesMDS->AddField(QStringLiteral("IS_KIND"), ftInteger).SetVisible(false);
    SalesMDS->Open();
    SalesSrc = new TDataSource(this);
    SalesSrc->SetDataSet(SalesMDS);

    SalePanel = Frame(this, "SalePanel");
    auto *saleLayout = new QVBoxLayout(SalePanel);
    saleLayout->setContentsMargins(0, 0, 0, 0);
    saleLayout->setSpacing(0);
    Panel6 = Bar(SalePanel, "Panel6", tr(" Απόδειξη Λιανικής"), Qt::AlignLeft | Qt::AlignVCenter);
    GridSales = new TDBGrid(SalePanel);
    GridSales->setObjectName(QStringLiteral("GridSales"));
    GridSales->SetDataSource(SalesSrc);
    GridSales->SetReadOnly(true);
    GridSales->SetRowSelect(true);
    GridSales->setFocusPolicy(Qt::NoFocus);
    GridSales->verticalHeader()->hide();
    // The customer sees lines, not the grid's current row.
    QPalette gridPalette = GridSales->palette();
    gridPalette.setColor(QPalette::Highlight, gridPalette.color(QPalette::Base));
    gridPalette.setColor(QPalette::HighlightedText, gridPalette.color(QPalette::Text));
    GridSales->setPalette(gridPalette);
    // The zero widths are filled in by ApplyLayout, which pairs its sample texts with these
    // columns by position, and FitDescriptionColumn takes index 2 as the description. Reordering
    // the columns means changing both.
    GridSales->SetColumns({{QStringLiteral("aa"), tr("αα"), 0},
                           {QStringLiteral("IT_BARCODE"), QStringLiteral("Barcode"), 0},
                           {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 0},
                           {QStringLiteral("IS_QUANT"), tr("Ποσότητα"), 0},
                           {QStringLiteral("IP_PRICE"), tr("Τιμή"), 0},
                           {QStringLiteral("IS_VALUE"), tr("Αξία"), 0}});
    // Voids and returns in red, discounts in green, both bold.
    GridSales->setItemDelegate(new TStyledCellDelegate(
        GridSales->itemDelegate(),
        [this](QStyleOptionViewItem &option, const QModelIndex &index) {
            // A row past the last record has no kind to read and keeps the default style.
            if (index.row() >= SalesMDS->RecordCount())
                return;
            const qint32 kind = SalesMDS->ValueAt(index.row(), SalesMDS->FieldByName(QStringLiteral("IS_KIND"))).toInt();
            // The grid row serves as the record index here. Kind 0, negative kinds and kinds above
            // 10 are in neither group and stay plain.
            const bool red = kind == 1 || kind == 3;
            const bool green = kind == 2 || (kind >= 4 && kind <= 10);
            if (!red && !green)
                return;
            option.font.setBold(true);
            SetCellTextColor(option, red ? QColor(Qt::red) : QColor(0, 128, 0));
        },
        GridSales));
    Panel3 = Frame(SalePanel, "Panel3");
    auto *totalLayout = new QHBoxLayout(Panel3);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->setSpacing(0);
    Panel5 = Bar(Panel3, "Panel5", tr("Σύνολο"), Qt::AlignRight | Qt::AlignVCenter);
    Panel4 = Bar(Panel3, "Panel4", QStringLiteral("0,00"), Qt::AlignRight | Qt::AlignVCenter);
    Panel9 = Bar(Panel3, "Panel9", QStringLiteral("€"), Qt::AlignCenter);
    // The caption takes all the spare width; the amount and the currency sign get fixed widths in
    // ApplyLayout.
    totalLayout->addWidget(Panel5, 1);
    totalLayout->addWidget(Panel4);
    totalLayout->addWidget(Panel9);
    saleLayout->addWidget(Panel6);
    saleLayout->addWidget(GridSales, 1);
    saleLayout->addWidget(Panel3);

    PricePanel = Frame(this, "PricePanel");
    auto *priceLayout = new QVBoxLayout(PricePanel);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    priceLayout->setSpacing(0);
    Panel1 = Bar(PricePanel, "Panel1", tr(" Έλεγχος τιμής"), Qt::AlignLeft | Qt::AlignVCenter);
    Panel10 = Frame(PricePanel, "Panel10");
    auto *bodyLayout = new QVBoxLayout(Panel10);
    Label1 = new QLabel(QStringLiteral("-"), Panel10);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    // This frame has no layout of its own, so nothing positions Panel2 automatically. The event
    // filter below catches the frame's resizes and CentrePriceBox does the placing. It is also
    // left without auto fill, so the colour of Panel10 shows around the price box.
    Panel14 = new QFrame(Panel10);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel2 = Bar(Panel14, "Panel2", QStringLiteral("0,00 €"), Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::Box);
    Panel14->installEventFilter(this);
    bodyLayout->addWidget(Label1, 1);
    bodyLayout->addWidget(Panel14);
    bodyLayout->addStretch(1);
    priceLayout->addWidget(Panel1);
    priceLayout->addWidget(Panel10, 1);

    LogoPanel = Frame(this, "LogoPanel");
    auto *logoLayout = new QVBoxLayout(LogoPanel);
    Image1 = new QLabel(LogoPanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    logoLayout->addWidget(Image1);

    layout->addWidget(SalePanel);
    layout->addWidget(PricePanel);
    layout->addWidget(LogoPanel);
    // These calls use the panels and the grid, so they have to follow the creation of all of them.
    // ShowPanel hides two of the three panels, and as hidden widgets take no room in the box
    // layout, the remaining one gets the whole window.
    ApplyColours();
    ApplyLayout();
    ShowPanel(TPanel::Sale);
}

TCDOrvanta2Form::~TCDOrvanta2Form() = default;

// Kind 0 is the only one that shows the code itself. A kind without a case, such as 4 or 11, gives
// an empty string rather than the code.
QString TCDOrvanta2Form::KindText(qint32 kind, const QString &code)
{
    switch (kind) {
    case 0: return code;
    case 1: return QStringLiteral("ΑΚΥΡΩΣΗ");
    case 2:
    case 6:
    case 10: return QStringLiteral("ΕΚΠΤΩΣΗ");
    case 3: return QStringLiteral("ΕΠΙΣΤΡΟΦΗ");
    case 5: return QStringLiteral("ΕΚΠΤΩΣΗ-ΚΟΥΠΟΝΙ");
    case 7: return QStringLiteral("ΕΚΠΤΩΣΗ-STICKER");
    case 8: return QStringLiteral("ΕΚΠΤΩΣΗ-ΔΩΡΟ");
    case 9: return QStringLiteral("ΕΚΠΤΩΣΗ-M&M");
    default: return QString();
    }
}

// Can be called again: invalid colours and a missing picture file keep what is already in use,
// while the size falls back to the design values and the position is taken as given.
void TCDOrvanta2Form::ApplySettings(const TOrvantaDisplaySettings &settings)
{
    if (settings.TextColor.isValid())
        m_textColour = settings.TextColor;
    if (settings.BackgroundColor.isValid())
        m_backgroundColour = settings.BackgroundColor;
    ApplyColours();
    if (!settings.PictureFile.isEmpty() && QFileInfo::exists(settings.PictureFile))
        Image1->setPixmap(QPixmap(settings.PictureFile));
    // A window without a configured size would be no window at all.
    m_width = settings.Width > 0 ? settings.Width : DesignWidth;
    m_height = settings.Height > 0 ? settings.Height : DesignHeight;
    m_left = settings.Left;
    m_top = settings.Top;
    ApplyLayout();
    ShowPanel(TPanel::Sale);
}

// The number n is both a line number and a command. The total is used only for n >= 1, and a price
// check uses only the description, code and price. It leaves the rows and the total alone, so the
// receipt is intact on return.
void TCDOrvanta2Form::ShowSaleLine(qint32 n, qint32 kind, const QString &description, const QString &code,
                                   const QString &header, double total, double value, double price, double quantity)
{
    using cdorvanta2frm::Amount;
    if (n >= 1) {
        ShowPanel(TPanel::Sale);
        Panel4->setText(Amount(total));
        AppendLine(n, kind, description, code, header, value, price, quantity);
    } else if (n == -1) {
        // Reset first, so that a check with an empty code shows a dash and a zero price instead of
        // the previous item.
        Label1->setText(QStringLiteral("-"));
        Panel2->setText(QStringLiteral("0.00 €"));
        if (!code.isEmpty()) {
            Label1->setText(description);
            Panel2->setText(Amount(price) + QStringLiteral(" €"));
        }
        ShowPanel(TPanel::Price);
        // Showing a panel and changing its texts only queue the layout work. Running it here,
        // outer layout before inner, gives Panel10 its size before it places its children, so the
        // repaint below does not draw old positions.
        PricePanel->layout()->activate();
        Panel10->layout()->activate();
        // Painted at once: the sales engine goes on before the window's next turn.
        if (isVisible())
            repaint();
    } else if (n == -2) {
        // Ignored unless a price check is up, so a stray return cannot replace the logo or the
        // receipt. With no lines yet it goes to the logo.
        if (m_shown == TPanel::Price)
            ShowPanel(SalesMDS->IsEmpty() ? TPanel::Logo : TPanel::Sale);
    } else if (n == 0) {
        // Closing the in-memory dataset drops its rows, and reopening makes it ready for the next
        // Append. The header in Panel6 stays until the next line replaces it.
        SalesMDS->Close();
        SalesMDS->Open();
        Panel4->setText(QStringLiteral("0,00"));
        ShowPanel(TPanel::Logo);
    } else {
        // For n of -3 and below neither the total nor the visible panel changes: a line that
        // arrives during a price check is stored and appears once the receipt is shown again.
        AppendLine(n, kind, description, code, header, value, price, quantity);
    }
}

void TCDOrvanta2Form::AppendLine(qint32 n, qint32 kind, const QString &description, const QString &code,
                                 const QString &header, double value, double price, double quantity)
{
    // The field writes up to Post go into this new row. For any kind but 0 the code is not kept,
    // since KindText puts its own text in the barcode field.
    SalesMDS->Append();
    SalesMDS->FieldByName(QStringLiteral("aa")).SetAsInteger(n);
    SalesMDS->FieldByName(QStringLiteral("IT_DESC2")).SetAsString(description.left(39));
    SalesMDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(KindText(kind, code).left(25));
    SalesMDS->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
    SalesMDS->FieldByName(QStringLiteral("IP_PRICE")).SetAsFloat(price);
    SalesMDS->FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(value);
    SalesMDS->FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(kind);
    SalesMDS->Post();
    Panel6->setText(u' ' + header);
}

// The one place that assigns m_shown after construction, which keeps it in step with the panel on
// screen. Changing visibility elsewhere would mislead the return from a price check.
void TCDOrvanta2Form::ShowPanel(TPanel panel)
{
    m_shown = panel;
    SalePanel->setVisible(panel == TPanel::Sale);
    PricePanel->setVisible(panel == TPanel::Price);
    LogoPanel->setVisible(panel == TPanel::Logo);
}

void TCDOrvanta2Form::ApplyColours()
{
    using cdorvanta2frm::Colour;
    for (QWidget *panel : {static_cast<QWidget *>(Panel4), static_cast<QWidget *>(Panel5),
                           static_cast<QWidget *>(Panel9), static_cast<QWidget *>(Panel6),
                           static_cast<QWidget *>(Panel1), static_cast<QWidget *>(Panel10)})
        Colour(panel, m_textColour, m_backgroundColour);
    // Label1 does not fill its background, so only its text colour matters and Panel10 shows
    // behind it.
    Colour(Label1, m_textColour, QColor());
    Colour(Panel3, QColor(), m_backgroundColour);
    // The price box turns the colours round.
    Colour(Panel2, m_backgroundColour, m_textColour);
    // Native styles may ignore the palette for header sections, so a style sheet sets them. name()
    // gives the #rrggbb form, for example #000080 for the default background.
    GridSales->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
            .arg(m_backgroundColour.name(), m_textColour.name()));
}

void TCDOrvanta2Form::ApplyLayout()
{
    using cdorvanta2frm::PointSize;
    // Fonts are set before anything is measured, because the currency width, row height and column
    // widths below come from the metrics of the new fonts.
    m_layout = TCDOrvanta2Layout::ForWidth(m_width);
    PointSize(GridSales, m_layout.Size);
    PointSize(GridSales->horizontalHeader(), m_layout.Size);
    for (QWidget *panel : {static_cast<QWidget *>(Panel4), static_cast<QWidget *>(Panel5),
                           static_cast<QWidget *>(Panel9)})
        PointSize(panel, m_layout.AmountFont);
    PointSize(Panel6, m_layout.CaptionFont);
    PointSize(Panel1, m_layout.CaptionFont);
    PointSize(Panel10, m_layout.ItemFont);
    PointSize(Label1, m_layout.ItemFont);
    PointSize(Panel2, m_layout.PriceFont);
    Panel6->setFixedHeight(m_layout.BarHeight);
    Panel3->setFixedHeight(m_layout.BarHeight);
    Panel1->setFixedHeight(m_layout.BarHeight);
    Panel4->setFixedWidth(m_layout.TotalWidth);
    Panel9->setFixedWidth(QFontMetrics(Panel9->font()).horizontalAdvance(QStringLiteral(" € ")));
    Panel14->setFixedHeight(m_layout.PriceHeight);
    // No layout manages the box, so this width holds; CentrePriceBox reads it back and keeps it.
    Panel2->resize(m_layout.PriceWidth, m_layout.PriceHeight);
    GridSales->verticalHeader()->setDefaultSectionSize(QFontMetrics(GridSales->font()).height() + 8);
    // Columns as wide as their titles or their usual contents, whichever is wider.
    const QFontMetrics metrics(GridSales->font());
    const auto wide = [&metrics](const QString &sample) { return metrics.horizontalAdvance(sample) + 16; };
    QList<TDBGrid::TColumn> columns = GridSales->Columns();
    const QStringList samples{QStringLiteral("999"), QStringLiteral("9999999999999"), QStringLiteral("ΠΕΡΙΓΡΑΦΗ"),
                              QStringLiteral("Ποσότητα"), QStringLiteral("9.999,99"), QStringLiteral("99.999,99")};
    // Both bounds are checked, so a column without a sample keeps its width.
    for (int i = 0; i < columns.size() && i < samples.size(); ++i)
        columns[i].Width = std::max(wide(samples.at(i)), wide(columns.at(i).Title));
    GridSales->SetColumns(columns);
    // The size comes before the column fit, which reads width(), and before the placing on the
    // screen.
    setFixedSize(m_width, m_height);
    FitDescriptionColumn();
    PlaceScreenDisplay(*this, m_left, m_top);
}

// Gives the description column what the others leave, less 30 pixels. With a window of 800, a sum
// of 600 and a description of 100, it becomes 100 + 800 - 600 - 30 = 270. A second run has a sum
// of 770 and gives 270 again, so repeated calls settle and return early. If the other columns need
// too much, the width stops at that of the title.
void TCDOrvanta2Form::FitDescriptionColumn()
{
    QList<TDBGrid::TColumn> columns = GridSales->Columns();
    if (columns.size() < 3)
        return;
    int sum = 0;
    for (const TDBGrid::TColumn &column : columns)
        sum += column.Width;
    // The grid spans the window.
    const int least = QFontMetrics(GridSales->font()).horizontalAdvance(QStringLiteral("ΠΕΡΙΓΡΑΦΗ"));
    const int fitted = std::max(least, columns.at(2).Width + width() - sum - 30);
    if (fitted == columns.at(2).Width)
        return;
    columns[2].Width = fitted;
    GridSales->SetColumns(columns);
}

void TCDOrvanta2Form::CentrePriceBox()
{
    // For a frame 780 wide and a box 275 wide, x is 390 - 137 = 253. The box takes the full height
    // of the frame.
    Panel2->setGeometry(Panel14->width() / 2 - Panel2->width() / 2, 0, Panel2->width(), Panel14->height());
}

void TCDOrvanta2Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitDescriptionColumn();
}

bool TCDOrvanta2Form::eventFilter(QObject *watched, QEvent *event)
{
    // The frame already has its new size when this event arrives, so centring can use it. The
    // event is passed on, not consumed.
    if (watched == Panel14 && event->type() == QEvent::Resize)
        CentrePriceBox();
    return QWidget::eventFilter(watched, event);
}
