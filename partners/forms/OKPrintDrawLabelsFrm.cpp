/*
 * Keeps label rows in a memory dataset that feeds both the grid and, through SetLabelSource, the
 * base form's print run. Rows are typed in through the popup menu or come from a workbook:
 * ImportLabelsFromExcel gets text lines, and AddLabelRows parses them and appends one row for each
 * accepted line. A preview, a new row and an import first post a row still being edited, so typed
 * values are in the list by then. The list starts with one blank, zero-priced row, which an import
 * removes if it is current and still blank.
 */
#include "OKPrintDrawLabelsFrm.h"
#include "OKItemDrawLabelFrm.h"

#include <partners/okmarkets/OkPromotionLabels.h>
#include <core/workbook/PartnerWorkbook.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace OKPrintDrawLabelsFrmFile {

// currentRowBlank tests these for empty text and the price fields below for zero. A label field
// left out of both arrays would not stop a filled row from passing as blank.
const char *const TextFields[] = {"IT_CODE", "IT_DESC", "IT_STOCKUNIT", "IT_TEXT", "IT_TEXT1", "IT_TEXT3"};
const char *const PriceFields[] = {"IT_PRICE1", "IT_PRICE2", "IT_PRICE3", "IT_PRICE4"};

} // namespace OKPrintDrawLabelsFrmFile

using namespace OKPrintDrawLabelsFrmFile;

TOKPrintDrawLabelsForm::TOKPrintDrawLabelsForm(QWidget *parent)
    : T_PrintDrawnLabel(10, parent)
    , Labels(new TdxMemData(this))
    , LabelsSource(new TDataSource(this))
    , LabelGrid(new TDBGrid(PanMain))
    , InstoreCheck(new QCheckBox(QStringLiteral("Instore"), PanMain))
    , LeafletCheck(new QCheckBox(tr("Φυλλάδιο"), PanMain))
    , MovedItemsCheck(new QCheckBox(tr("Είδη που έχουν κινηθεί"), PanMain))
    , LabelMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("OKPrintDrawLabelsForm"));
    setWindowTitle(tr("Ετικέτες Περφορέ ΟΚ Markets"));
    Labels->setObjectName(QStringLiteral("Labels"));
    AddOkLabelFields(*Labels, TOkLabelTitles::List);
    LabelsSource->SetDataSet(Labels);
    SetLabelSource(Labels);

    // Precondition: the base has already given PanMain a vertical box layout; the check boxes and
    // then the grid are appended to it.
    auto *layout = qobject_cast<QVBoxLayout *>(PanMain->layout());
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(InstoreCheck);
    boxes->addWidget(LeafletCheck);
    boxes->addWidget(MovedItemsCheck);
    boxes->addStretch();
    layout->addLayout(boxes);
    LabelGrid->setObjectName(QStringLiteral("LabelGrid"));
    LabelGrid->SetDataSource(LabelsSource);
    LabelGrid->setMinimumHeight(200);
    layout->addWidget(LabelGrid, 1);

    LabelMenu->addAction(tr("Νέα εγγραφή"), this, [this] { NewDetailClick(); });
    LabelMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] { MenuDeleteDetailClick(); });
    LabelMenu->addSeparator();
    LabelMenu->addAction(tr("Εισαγωγή μικρών ετικετών από Excel"), this,
                         [this] { ImportLabelsFromExcel(OkPromotionLabels::SmallSize); });
    LabelMenu->addAction(tr("Εισαγωγή μεσαίων ετικετών από Excel"), this,
                         [this] { ImportLabelsFromExcel(OkPromotionLabels::MediumSize); });
    LabelMenu->addAction(tr("Εισαγωγή μεγάλων ετικετών από Excel"), this,
                         [this] { ImportLabelsFromExcel(OkPromotionLabels::LargeSize); });
    LabelMenu->addAction(tr("Εισαγωγή Coop ετικετών από Excel"), this,
                         [this] { ImportLabelsFromExcel(OkPromotionLabels::CoopSize); });
    LabelGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the signal's position is relative to the viewport, so the viewport does
    // the mapping to the screen.
    connect(LabelGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { LabelMenu->popup(LabelGrid->viewport()->mapToGlobal(position)); });

    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*.*)"));
    };
    SetClientSize(QSize(900, 520));
}

TOKPrintDrawLabelsForm::~TOKPrintDrawLabelsForm() = default;

void TOKPrintDrawLabelsForm::FormCreate()
{
    T_PrintDrawnLabel::FormCreate();
    SortButton->hide();
    ListButton->hide();
    appendBlankRow();
}

void TOKPrintDrawLabelsForm::appendBlankRow()
{
    // The prices are written as 0 instead of being left unset, and the row is posted at once, so
    // the list holds a real row before the user types.
    Labels->Append();
    for (const char *name : PriceFields)
        Labels->FieldByName(QLatin1String(name)).SetAsFloat(0);
    Labels->Post();
}

bool TOKPrintDrawLabelsForm::currentRowBlank() const
{
    // An empty list is not a blank row: false here keeps AddLabelRows from deleting where there is
    // nothing to delete.
    if (Labels->IsEmpty())
        return false;
    for (const char *name : TextFields) {
        // Text of spaces alone still counts as blank.
        if (!Labels->FieldByName(QLatin1String(name)).AsString().trimmed().isEmpty())
            return false;
    }
    for (const char *name : PriceFields) {
        if (Labels->FieldByName(QLatin1String(name)).AsFloat() != 0)
            return false;
    }
    return true;
}

void TOKPrintDrawLabelsForm::PreviewButtonClick()
{
    // Without this post, the values of the row being typed would not yet be in the list when the
    // base prints it.
    if (Labels->State() == dsEdit || Labels->State() == dsInsert)
        Labels->Post();
    SetListMode(false);
    T_PrintDrawnLabel::PreviewButtonClick();
}

void TOKPrintDrawLabelsForm::OkButtonClick()
{
    // Leads the base's OK button into this form's preview, so an open row is posted on this way
    // too.
    PreviewButtonClick();
}

void TOKPrintDrawLabelsForm::NewDetailClick()
{
    if (Labels->State() == dsEdit || Labels->State() == dsInsert)
        Labels->Post();
    Labels->Insert();
}

void TOKPrintDrawLabelsForm::MenuDeleteDetailClick()
{
    // A running edit is dropped first, so the delete acts on the stored row. A row just being
    // inserted passes the next test by its state alone, even when the list has no other row.
    if (Labels->State() == dsEdit)
        Labels->Cancel();
    if (Labels->State() == dsInsert || !Labels->IsEmpty())
        Labels->Delete();
}

void TOKPrintDrawLabelsForm::ImportLabelsFromExcel(const QString &size)
{
    // An unset ChooseFile counts as a cancelled dialog: the name is empty and the list stays as it
    // is.
    const QString fileName = ChooseFile ? ChooseFile() : QString();
    if (fileName.isEmpty())
        return;
    QStringList lines;
    QStringList refused;
    try {
        // Being local to the try block, the guard is destroyed before the handler runs, so the
        // error box opens with the normal cursor.
        const TCursorGuard wait;
        lines = OkPromotionLabels::ReadWorkbookLines(fileName, InstoreCheck->isChecked(), LeafletCheck->isChecked(),
                                                     size, refused);
    } catch (const EWorkbookError &error) {
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
        return;
    }
    AddLabelRows(lines);
    // The rows left out are named after the others are in.
    if (!refused.isEmpty())
        ShowMessageKind(refused.join(u'\n'), QString(), MessageIcon::Warning);
}

void TOKPrintDrawLabelsForm::AddLabelRows(const QStringList &lines)
{
    if (Labels->State() == dsEdit || Labels->State() == dsInsert)
        Labels->Post();
    // Only the current row is tested. On a fresh list three accepted lines therefore give three
    // rows, not four, while a blank row elsewhere in the list stays.
    if (currentRowBlank())
        Labels->Delete();
    const TCursorGuard wait;
    // Bound controls are switched off so the grid does not follow each appended row. Both ways
    // out, the normal end and the handler below, have to switch them on again.
    Labels->DisableControls();
    try {
        for (const QString &line : lines) {
            const OkPromotionLabels::TLabel label = OkPromotionLabels::ParseLine(line);
            // The sales lookup runs only when the box is ticked, once per line; a line without a
            // recent sale adds no row and the loop goes on.
            if (MovedItemsCheck->isChecked()
                && !OkPromotionLabels::HasRecentSale(DataMod->IBTransaction, label.Code))
                continue;
            Labels->Append();
            Labels->FieldByName(QStringLiteral("IT_CODE")).SetAsString(label.Code);
            Labels->FieldByName(QStringLiteral("IT_DESC")).SetAsString(label.Desc);
            Labels->FieldByName(QStringLiteral("IT_STOCKUNIT")).SetAsString(label.StockUnit);
            Labels->FieldByName(QStringLiteral("IT_TEXT")).SetAsString(label.OfferText);
            Labels->FieldByName(QStringLiteral("IT_PRICE1")).SetAsFloat(label.Price1);
            Labels->FieldByName(QStringLiteral("IT_PRICE2")).SetAsFloat(label.Price2);
            Labels->FieldByName(QStringLiteral("IT_PRICE3")).SetAsFloat(label.Price3);
            Labels->FieldByName(QStringLiteral("IT_PRICE4")).SetAsFloat(label.Price4);
            Labels->FieldByName(QStringLiteral("IT_TEXT1")).SetAsString(label.Text1);
            Labels->FieldByName(QStringLiteral("IT_TEXT3")).SetAsString(label.Text3);
            Labels->Post();
        }
    } catch (...) {
        // The exception is passed on, but the grid must not stay cut off from the list.
        Labels->EnableControls();
        throw;
    }
    Labels->EnableControls();
}
