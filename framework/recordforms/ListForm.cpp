/*
 * Runs a modal pick list over a dataset the caller supplies, and holds the title colouring and
 * title sorting used on grids. At each show the form sizes itself to its visible columns and
 * remembers the current row. Every way of closing meets in done(), which moves the dataset back to
 * that row unless the result is mrOk, so the caller reads the choice from the dataset's current
 * row. Hiding the window forgets the remembered row.
 */
#include "ListForm.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <QGuiApplication>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The width of a dialog frame (the Windows dialog-frame metric the width rule was made with).
constexpr int DialogFrameWidth = 3;

} // namespace

// With columns of 400 in total, 3 columns, a main form of 1024, a frame of 3 and a screen of 1920:
// 30 + 400 + 3 = 433, under the limit of 1018, so the result is 437. The lower bound of 200 comes
// last and so wins over both limits.
int ListFormClientWidth(int columnsWidthSum, int columnCount, int mainClientWidth, int frameWidth, int screenWidth)
{
    int width = 30 + columnsWidthSum + columnCount;
    if (mainClientWidth > 0)
        width = std::min(width, mainClientWidth - 2 * frameWidth);
    width += 4;
    if (screenWidth < 1000)
        width = std::min(width, 800);
    return std::max(width, 200);
}

void SetWhiteTitles(TDBGrid &grid)
{
    QPalette titles = grid.horizontalHeader()->palette();
    titles.setColor(QPalette::ButtonText, Qt::white);
    grid.horizontalHeader()->setPalette(titles);
}

QColor GridTitleColor()
{
    return QColor(0x00, 0x80, 0xc0);
}

void SetGridTitleColors(TDBGrid &grid)
{
    const QString style = QStringLiteral("QHeaderView::section { background-color: %1; color: white; }")
                              .arg(GridTitleColor().name());
    grid.horizontalHeader()->setStyleSheet(style);
    grid.verticalHeader()->setStyleSheet(style);
}

void SortByTitle(TDBGrid &grid, int column)
{
    auto *dataSet = qobject_cast<TFIBDataSet *>(grid.DataSource() ? grid.DataSource()->DataSet() : nullptr);
    // A column without a field, or whose field is not of kind fkData, leaves the order as it was,
    // as does a dataset that is not a TFIBDataSet.
    const TField *field = grid.Model().FieldAt(column);
    if (!dataSet || !field || field->FieldKind() != fkData)
        return;
    dataSet->SetOrder(field->Origin().isEmpty() ? field->FieldName() : field->Origin());
}

T_ListForm::T_ListForm(QWidget *parent)
    : T_ModalForm(parent)
    , SrcList(new TDataSource(this))
    , Panel1(new QWidget(PanClient))
    , GrdList(new TDBGrid(Panel1))
{
    setObjectName(QStringLiteral("ListForm"));
    setWindowTitle(tr("Επιλογή Εγγραφής"));
    SrcList->setObjectName(QStringLiteral("SrcList"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    GrdList->setObjectName(QStringLiteral("GrdList"));
    GrdList->SetDataSource(SrcList);
    GrdList->SetReadOnly(true);
    GrdList->SetRowSelect(true);
    GrdList->horizontalHeader()->setSectionsClickable(true);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(GrdList);
    auto *client = new QVBoxLayout(PanClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(Panel1);
    connect(GrdList, &QAbstractItemView::doubleClicked, this, &T_ListForm::GrdListDblClick);
    connect(GrdList->horizontalHeader(), &QHeaderView::sectionClicked, this, &T_ListForm::GrdListTitleBtnClick);
}

T_ListForm::~T_ListForm() = default;

void T_ListForm::FormShow()
{
    SetWhiteTitles(*GrdList);

    const QHeaderView *header = GrdList->horizontalHeader();
    int sum = 0;
    int columns = 0;
    // Hidden columns add neither their width nor the extra pixel per column.
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        sum += header->sectionSize(i);
        ++columns;
    }
    const QWidget *mainForm = ApplicationMainForm();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a main form the 0 switches its limit off; without a screen, 1024 keeps the
    // narrow-screen limit out.
    const int clientWidth = ListFormClientWidth(sum, columns, mainForm ? mainForm->width() : 0, DialogFrameWidth,
                                                screen ? screen->geometry().width() : 1024);
    resize(clientWidth, height());

    const TDataSet *dataSet = SrcList->DataSet();
    // An inactive or empty dataset has no row to return to, so the bookmark stays 0 and a cancel
    // moves nothing.
    m_bookmark = dataSet && dataSet->Active() && !dataSet->IsEmpty() ? dataSet->Bookmark() : 0;
    T_ModalForm::FormShow();
}

void T_ListForm::hideEvent(QHideEvent *event)
{
    FormHide();
    T_ModalForm::hideEvent(event);
}

void T_ListForm::FormHide()
{
    m_bookmark = 0;
}

void T_ListForm::done(int result)
{
    // The row is restored before the base call, because hiding the window clears the bookmark.
    if (result != mrOk)
        BtnCancelClick();
    T_ModalForm::done(result);
}

void T_ListForm::GrdListDblClick()
{
    done(mrOk);
}

void T_ListForm::BtnCancelClick()
{
    TDataSet *dataSet = SrcList->DataSet();
    // The bookmark is checked again, as the dataset may have changed since the show, for example
    // through a sort by title.
    if (m_bookmark && dataSet && dataSet->BookmarkValid(m_bookmark))
        dataSet->GotoBookmark(m_bookmark);
}

void T_ListForm::GrdListTitleBtnClick(int column)
{
    SortByTitle(*GrdList, column);
}

bool T_ListForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    if (event->key() != Qt::Key_Tab)
        return false;
    // The focus may sit on a child of the grid, such as its viewport, so descendants count as the
    // grid too.
    if (focused == GrdList || GrdList->isAncestorOf(focused)) {
        done(mrOk);
        return true;
    }
    return T_ModalForm::CMChildKey(event, focused);
}

bool T_ListForm::FormKeyDown(QKeyEvent *event)
{
    if (T_ModalForm::FormKeyDown(event))
        return true;
    switch (event->key()) {
    // Left and Right switch to single cells so that the current column shows; the vertical keys
    // below bring back whole-row selection. The result stays false, so the key is still passed on
    // as unhandled.
    case Qt::Key_Left:
    case Qt::Key_Right:
        GrdList->SetRowSelect(false);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        GrdList->SetRowSelect(true);
        break;
    default:
        break;
    }
    return false;
}
