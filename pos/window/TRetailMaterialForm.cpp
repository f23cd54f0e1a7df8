/*
 * Lets the cashier give each material row of the sale lines a seller, in a modal grid over a data
 * set that belongs to the caller. The seller buttons and the clear button all end in ButtonClick,
 * which looks the seller up, writes three fields into the current row, posts it and steps on.
 * SrcList is the one link to the rows: grid, arrows, row look and buttons go through it and cope
 * with no data set being attached. EditLineMaterials sets the order of calls: line, data set,
 * seller buttons, cursor position, modal loop.
 */
#include "TRetailMaterialForm.h"

#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The grey of the other lines' rows and of the grid's titles (RGB #808080).
const QColor Grey(0x80, 0x80, 0x80);
// The seller buttons' face (RGB #98B694).
const QColor SellerFace(0x98, 0xB6, 0x94);
// In pixels. A seller button is at least 40 less, 196, which leaves room for the 32 pixel scroll
// bar and the 4 pixel margins on both sides.
constexpr int RightPanelWidth = 236;

} // namespace

TRetailMaterialForm::TRetailMaterialForm(QWidget *parent)
    : T_ModalForm(parent)
    , SrcList(new TDataSource(this))
    , GridSales2(new TDBGrid(PanClient))
    , BtnUp(new QPushButton(PanClient))
    , BtnDown(new QPushButton(PanClient))
    , BtnClearSeller(new QPushButton(PanClient))
    , PanelRight(new QWidget(PanClient))
    , ScrollBoxItem(new QScrollArea(PanelRight))
    , PanButtonTouch(new QWidget(this))
    , BtnTouchOk(new QPushButton(tr(" Αποδοχή"), PanButtonTouch))
    , BtnTouchCancel(new QPushButton(tr(" Ακύρωση"), PanButtonTouch))
    , m_sellerBox(new QWidget)
{
    setObjectName(QStringLiteral("RetailMaterialForm"));
    setWindowTitle(tr("Διαχείριση Υλικών"));
    GridSales2->setObjectName(QStringLiteral("GridSales2"));
    GridSales2->SetDataSource(SrcList);
    GridSales2->SetRowSelect(true);
    GridSales2->SetReadOnly(true);
    GridSales2->setShowGrid(true);
    // The rows of the line being edited bold, the others grey.
    auto *bold = new TMarkedCellDelegate(GridSales2->itemDelegate(),
                                         [this](const QModelIndex &index) { return RowLook(index.row()) == TRowLook::Bold; },
                                         QColor(), GridSales2);
    bold->SetMarkedFont(true, false);
    // The grey delegate wraps the bold one, which wraps the grid's own. RowLook gives one answer
    // per row, so the two marks never meet, and it is asked whenever a delegate tests a cell, so a
    // line set later still counts.
    GridSales2->setItemDelegate(new TMarkedCellDelegate(
        bold, [this](const QModelIndex &index) { return RowLook(index.row()) == TRowLook::Grey; }, Grey, GridSales2));

    for (auto [button, name] : {std::pair{BtnUp, "BtnUp"}, std::pair{BtnDown, "BtnDown"},
                                std::pair{BtnClearSeller, "BtnClearSeller"}}) {
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(48, 48);
        QFont font = button->font();
        font.setPointSize(16);
        font.setBold(true);
        button->setFont(font);
    }
    BtnClearSeller->setText(QStringLiteral("✕"));
    connect(BtnUp, &QPushButton::clicked, this, [this] {
        if (SrcList->DataSet())
            SrcList->DataSet()->Prior();
    });
    connect(BtnDown, &QPushButton::clicked, this, [this] {
        if (SrcList->DataSet())
            SrcList->DataSet()->Next();
    });
    // Id 0 takes the same path as a seller: when SELLER has no row with it, ButtonClick goes to
    // its else branch and clears the fields.
    connect(BtnClearSeller, &QPushButton::clicked, this, [this] { ButtonClick(0); });
    auto *left = new QVBoxLayout;
    left->addWidget(BtnUp);
    left->addWidget(BtnDown);
    left->addStretch(1);
    left->addWidget(BtnClearSeller);

    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelRight->setFixedWidth(RightPanelWidth);
    ScrollBoxItem->setObjectName(QStringLiteral("ScrollBoxItem"));
    ScrollBoxItem->setWidgetResizable(true);
    ScrollBoxItem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sellerBox->setObjectName(QStringLiteral("SellerBox"));
    auto *sellers = new QVBoxLayout(m_sellerBox);
    sellers->setContentsMargins(4, 4, 4, 4);
    sellers->setSpacing(2);
    // This stretch must stay the last item: LoadSellerButtons inserts in front of it, which keeps
    // the buttons packed at the top.
    sellers->addStretch(1);
    // The scroll area takes ownership of m_sellerBox here, which was created without a parent.
    ScrollBoxItem->setWidget(m_sellerBox);
    auto *right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(ScrollBoxItem);

    auto *client = new QHBoxLayout(PanClient);
    client->addLayout(left);
    client->addWidget(GridSales2, 1);
    client->addWidget(PanelRight);

    PanButtonTouch->setObjectName(QStringLiteral("PanButtonTouch"));
    for (QPushButton *button : {BtnTouchOk, BtnTouchCancel}) {
        button->setMinimumSize(150, 48);
        // Keeps the Enter key from pressing one of these as the dialog's automatic default button.
        button->setAutoDefault(false);
    }
    connect(BtnTouchOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnTouchCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto *touch = new QHBoxLayout(PanButtonTouch);
    touch->addStretch(1);
    touch->addWidget(BtnTouchOk);
    touch->addWidget(BtnTouchCancel);
    PanButtonTouch->hide();
    // The cast is unchecked and relies on the base form's layout being a QVBoxLayout; the touch
    // bar lands at its lower end.
    static_cast<QVBoxLayout *>(layout())->addWidget(PanButtonTouch);

    resize(820, 400);
}

TRetailMaterialForm::~TRetailMaterialForm() = default;

void TRetailMaterialForm::SetMaterials(TDataSet *materials)
{
    SrcList->SetDataSet(materials);
    if (materials && materials->Active())
        materials->First();
}

void TRetailMaterialForm::UseTouchBar()
{
    PanBottom->hide();
    PanButtonTouch->show();
    // Relative to the present size, so 820x400 from the constructor becomes 820x440, and a second
    // call would add another 40.
    resize(width(), height() + 40);
}

void TRetailMaterialForm::LoadSellerButtons()
{
    ScrollBoxItem->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 32px; }"));
    auto *sellers = static_cast<QVBoxLayout *>(m_sellerBox->layout());
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT * FROM SELLER WHERE SL_ACTIVE='T'"));
    query.execute();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    font.setBold(true);
    while (query.next()) {
        const int id = query.value(QStringLiteral("SL_ID")).toInt();
        auto *button = new QPushButton(query.value(QStringLiteral("SL_DESC")).toString(), m_sellerBox);
        button->setObjectName(QStringLiteral("Seller%1").arg(id));
        button->setProperty("tag", id);
        button->setFont(font);
        button->setFixedHeight(48);
        button->setMinimumWidth(RightPanelWidth - 40);
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #6E8A6A; "
                                             "border-radius: 12px; } QPushButton:pressed { border-width: 3px; }")
                                  .arg(SellerFace.name()));
        connect(button, &QPushButton::clicked, this, [this, id] { ButtonClick(id); });
        // Index count - 1 is the place just before the stretch: with the stretch alone the first
        // button goes to 0, the next one to 1, so the buttons keep the order of the query's rows.
        sellers->insertWidget(sellers->count() - 1, button);
        SellerButtons.append(button);
    }
    PanelRight->setFixedWidth(PanelRight->width() + 4);
}

void TRetailMaterialForm::ButtonClick(qint32 sellerId)
{
    TDataSet *materials = SrcList->DataSet();
    if (!materials || !materials->Active() || materials->RecordCount() == 0)
        return;
    // A row already being edited or inserted keeps its pending changes and is posted together with
    // the seller.
    if (materials->State() != dsEdit && materials->State() != dsInsert)
        materials->Edit();
    // Only the id is tied to the button; code and description are read again at each press.
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT * FROM SELLER WHERE SL_ID=:SLID"));
    query.setParam(QStringLiteral("SLID"), sellerId);
    query.execute();
    if (query.next()) {
        materials->FieldByName(QStringLiteral("SL_ID")).SetAsInteger(query.value(QStringLiteral("SL_ID")).toInt());
        materials->FieldByName(QStringLiteral("SL_CODE")).SetAsString(query.value(QStringLiteral("SL_CODE")).toString());
        materials->FieldByName(QStringLiteral("SL_DESC")).SetAsString(query.value(QStringLiteral("SL_DESC")).toString());
    } else {
        materials->FieldByName(QStringLiteral("SL_ID")).SetAsInteger(-1);
        materials->FieldByName(QStringLiteral("SL_CODE")).SetAsString(QString());
        materials->FieldByName(QStringLiteral("SL_DESC")).SetAsString(QString());
    }
    // The row is posted before the cursor moves, so repeated presses fill one row after the other.
    materials->Post();
    materials->Next();
}

TRetailMaterialForm::TRowLook TRetailMaterialForm::RowLook(int row) const
{
    if (m_line <= 0)
        return TRowLook::Plain;
    TDataSet *materials = SrcList->DataSet();
    const TField *line = materials ? materials->FindField(QStringLiteral("srec")) : nullptr;
    if (!line)
        return TRowLook::Plain;
    return materials->ValueAt(row, *line).toInt() == m_line ? TRowLook::Bold : TRowLook::Grey;
}

void TRetailMaterialForm::FormShow()
{
    T_ModalForm::FormShow();
    GridSales2->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: white; }").arg(Grey.name()));
    BtnUp->setText(QStringLiteral(" ↑"));
    BtnDown->setText(QStringLiteral(" ↓"));
    FitColumns();
    // Fitted once more when the event loop runs again, because the viewport may get its final
    // width only after the show has been handled.
    QMetaObject::invokeMethod(this, &TRetailMaterialForm::FitColumns, Qt::QueuedConnection);
    GridSales2->setFocus();
}

void TRetailMaterialForm::resizeEvent(QResizeEvent *event)
{
    T_ModalForm::resizeEvent(event);
    // The description column takes the room the grid has once it is laid out.
    if (isVisible())
        FitColumns();
}

void TRetailMaterialForm::FitColumns()
{
    const TDataSetModel &model = GridSales2->Model();
    const QList<TDataSetModel::TColumn> &columns = model.ActiveColumns();
    int sum = 0;
    int visible = 0;
    int stretch = -1;
    for (int c = 0; c < columns.size(); ++c) {
        if (GridSales2->isColumnHidden(c))
            continue;
        // Each column gets back the width it had the first time.
        const QString &name = columns.at(c).FieldName;
        // Remembering the first width gives every fit the same starting point; otherwise a
        // stretched description would be taken as the base of the next fit.
        if (!m_firstWidths.contains(name))
            m_firstWidths.insert(name, GridSales2->columnWidth(c));
        GridSales2->setColumnWidth(c, m_firstWidths.value(name));
        sum += GridSales2->columnWidth(c);
        ++visible;
        if (name.compare(QStringLiteral("IT_DESC2"), Qt::CaseInsensitive) == 0)
            stretch = c;
    }
    if (visible < 2 || stretch < 0)
        return;
    // Gives the description what the other columns leave, less 35 pixels. With a viewport of 600
    // and columns of 40, 100 and 200 (the description), the sum is 340 and the new width 600 + 200
    // - 340 - 35 = 425. A result of zero or less leaves the first width in place.
    const int width = GridSales2->viewport()->width() + GridSales2->columnWidth(stretch) - sum - 35;
    if (width > 0)
        GridSales2->setColumnWidth(stretch, width);
}

qint32 TRetailMaterialForm::EditLineMaterials(QWidget *parent, TDataSet &materials, const QString &lineText,
                                              bool recreating)
{
    TRetailMaterialForm form(parent);
    form.UseTouchBar();
    bool ok = false;
    // " 12 " gives 12; a text that is no number gives 0, and RowLook then draws all rows plain.
    const qint32 line = lineText.trimmed().toInt(&ok);
    form.SetLine(ok ? line : 0);
    form.SetMaterials(&materials);
    form.LoadSellerButtons();
    if (recreating)
        return 1;
    // Has to follow SetMaterials, which puts the cursor on the first row. The result of exec is
    // not looked at, since ButtonClick has posted each row by then.
    materials.Locate(QStringLiteral("srec"), form.Line());
    form.exec();
    return 1;
}
