/*
 * Edits the flyer templates: a grid of PROSPECTUSEXCEL rows on one side and the bound fields of
 * the current row on the other. The constructor builds the data set, the editors and the record
 * action handlers from the same two name lists, so SQL, fields and edits stay in step. The common
 * price check box is not bound to its field; scrolling and posting load it from the row, and
 * BeforePost writes it back. Picking a workbook puts the row into edit first if needed, then fills
 * in the file name.
 */
#include "FlyerTemplateParamForm.h"

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/TableStatements.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ProspectusParamFormParts {

// Base names of the cell positions. Each stands for two integer columns, so PE_DATE1 becomes
// PE_DATE1_X and PE_DATE1_Y. The order must match cellCaptions in the constructor, which is read
// by the same index.
const QStringList Cells{QStringLiteral("PE_PRCODE"), QStringLiteral("PE_TITLE"), QStringLiteral("PE_DATE1"),
                        QStringLiteral("PE_DATE2")};
// Names used as they are, one integer column each. The order must match columnCaptions in the
// constructor.
const QStringList Columns{QStringLiteral("PE_STARTROW"), QStringLiteral("PE_BARCODE"), QStringLiteral("PE_PRICE"),
                          QStringLiteral("PE_POINTS")};

} // namespace ProspectusParamFormParts

// Order matters here: the statements and fields are set up before Loaded, and the data set is
// complete before it is attached to the master source and the editors are bound to it.
TExcelProspectusParamForm::TExcelProspectusParamForm(QWidget *parent)
    : T_DualParamForm(parent)
    , ProspectusExcelFDS(new TFIBDataSet(this))
    , CommonPriceCBox(new QCheckBox(tr("Ενιαία Τιμή σε όλα τα Barcode"), PanData))
    , OpenDialog(new QPushButton(QStringLiteral("..."), PanData))
{
    using namespace ProspectusParamFormParts;
    setObjectName(QStringLiteral("ExcelProspectusParamForm"));
    setWindowTitle(tr("Παράμετροι φυλλαδίου excel"));
    ProspectusExcelFDS->setObjectName(QStringLiteral("ProspectusExcelFDS"));
    ProspectusExcelFDS->SetSelectSQL(QStringLiteral("SELECT PE.* FROM  PROSPECTUSEXCEL PE /*FLT1*/ ORDER BY PE.PE_CODE"));
    QStringList columns{QStringLiteral("PE_CODE"), QStringLiteral("PE_DESC"), QStringLiteral("PE_TYPE"),
                        QStringLiteral("PE_FILENAME"), QStringLiteral("PE_SHEET"), QStringLiteral("PE_COMMONPRICE")};
    // Adds 8 names for the 4 cells. With the 6 above and the 4 of Columns the statements cover 18
    // columns besides the key PE_ID.
    for (const QString &cell : Cells)
        columns << cell + u"_X" << cell + u"_Y";
    columns << Columns;
    // A column missing from this list would be displayed, since the query selects PE.*, but it
    // would not be among the columns given for saving.
    SetTableStatements(*ProspectusExcelFDS, QStringLiteral("PROSPECTUSEXCEL"), QStringLiteral("PE_ID"), columns,
                       QStringLiteral("PROSPECTUSEXCEL_SEQ"));
    ProspectusExcelFDS->AddField(QStringLiteral("PE_ID"), ftInteger).SetVisible(false);
    ProspectusExcelFDS->AddField(QStringLiteral("PE_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    ProspectusExcelFDS->AddField(QStringLiteral("PE_DESC"), ftString, 50).SetDisplayLabel(tr("Περιγραφή"));
    ProspectusExcelFDS->AddField(QStringLiteral("PE_TYPE"), ftInteger).SetVisible(false);
    ProspectusExcelFDS->AddField(QStringLiteral("PE_FILENAME"), ftString, 250).SetDisplayLabel(tr("Αρχείο / Φάκελος"));
    ProspectusExcelFDS->AddField(QStringLiteral("PE_SHEET"), ftInteger).SetDisplayLabel(tr("Φύλλο εργασίας"));
    // Hidden, and a one-character text: "T" or "F", carried by the check box instead of an editor.
    ProspectusExcelFDS->AddField(QStringLiteral("PE_COMMONPRICE"), ftString, 1).SetVisible(false);
    for (const QString &cell : Cells) {
        ProspectusExcelFDS->AddField(cell + u"_X", ftInteger);
        ProspectusExcelFDS->AddField(cell + u"_Y", ftInteger);
    }
    for (const QString &column : Columns)
        ProspectusExcelFDS->AddField(column, ftInteger);
    ProspectusExcelFDS->Loaded();
    // Each move to another row reloads the check box, which has no binding to follow the row by
    // itself.
    ProspectusExcelFDS->AfterScroll = [this](TDataSet &) { ProspectusExcelFDSAfterScroll(); };
    MasterSource().SetDataSet(ProspectusExcelFDS);
    MasterGrid->SetColumns({{QStringLiteral("PE_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("PE_DESC"), tr("Περιγραφή"), 220, true}});

    CommonPriceCBox->setObjectName(QStringLiteral("CommonPriceCBox"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(BoundEdit(MasterSource(), QStringLiteral("PE_FILENAME"), PanData), 1);
    fileRow->addWidget(OpenDialog);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(BoundEdit(MasterSource(), QStringLiteral("PE_CODE"), PanData));
    codeRow->addWidget(BoundEdit(MasterSource(), QStringLiteral("PE_DESC"), PanData), 1);
    auto *top = new QFormLayout;
    top->addRow(tr("Κωδικός"), codeRow);
    top->addRow(tr("Αρχείο / Φάκελος"), fileRow);
    top->addRow(tr("Φύλλο εργασίας"), BoundEdit(MasterSource(), QStringLiteral("PE_SHEET"), PanData));

    auto *cellBox = new QGroupBox(tr("Κελιά"), PanData);
    auto *cellGrid = new QGridLayout(cellBox);
    const QStringList cellCaptions{tr("Κωδικός"), tr("Περιγραφή"), tr("Ημερομηνία Εναρξης"), tr("Ημερομηνία Λήξης")};
    // Row i pairs caption i with the two fields of cell i: row 2 edits PE_DATE1_X in column 1 and
    // PE_DATE1_Y in column 2.
    for (int i = 0; i < Cells.size(); ++i) {
        cellGrid->addWidget(new QLabel(cellCaptions.at(i), cellBox), i, 0);
        cellGrid->addWidget(BoundEdit(MasterSource(), Cells.at(i) + u"_X", cellBox), i, 1);
        cellGrid->addWidget(BoundEdit(MasterSource(), Cells.at(i) + u"_Y", cellBox), i, 2);
    }
    auto *columnBox = new QGroupBox(tr("Στήλες"), PanData);
    auto *columnForm = new QFormLayout(columnBox);
    const QStringList columnCaptions{tr("Έναρξη γραμμής"), tr("Barcode"), tr("Τιμή"), tr("Πόντοι")};
    for (int i = 0; i < Columns.size(); ++i)
        columnForm->addRow(columnCaptions.at(i), BoundEdit(MasterSource(), Columns.at(i), columnBox));
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cellBox, 1);
    boxes->addWidget(columnBox, 1);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addWidget(CommonPriceCBox);
    layout->addStretch();

    connect(OpenDialog, &QPushButton::clicked, this, &TExcelProspectusParamForm::OpenDialogClick);
    connect(CommonPriceCBox, &QCheckBox::clicked, this, &TExcelProspectusParamForm::CommonPriceCBoxClick);
    TFormAction &action = FormAction();
    // The capture copies the handler already in place before the assignment replaces it, so the
    // inherited step still runs first. The two handlers below are chained in the same way.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        // The handler is passed the row's data set, and the default applies only to the templates.
        // PE_TYPE has no editor on this form, so a new row keeps the 0 unless other code sets it.
        if (&row == ProspectusExcelFDS)
            row.FieldByName(QStringLiteral("PE_TYPE")).SetAsInteger(0);
    };
    // Last chance to move the check box into the row. Without it a changed check mark would never
    // reach PE_COMMONPRICE.
    action.BeforePost = [this, inherited = action.BeforePost](bool &result) {
        if (inherited)
            inherited(result);
        ProspectusExcelFDS->FieldByName(QStringLiteral("PE_COMMONPRICE"))
            .SetAsString(CommonPriceCBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    };
    action.AfterPost = [this, inherited = action.AfterPost]() {
        if (inherited)
            inherited();
        // Posting need not move the cursor, so the check box is read again from the row as it now
        // stands.
        ProspectusExcelFDSAfterScroll();
    };
    AskWorkbook = [this](QWidget *parent, const QString &folder) {
        return QFileDialog::getOpenFileName(parent, windowTitle(), folder,
                                            tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*)"));
    };
}

TExcelProspectusParamForm::~TExcelProspectusParamForm() = default;

void TExcelProspectusParamForm::FormShow()
{
    T_DualParamForm::FormShow();
    SetClientSize(QSize(800, 460));
}

// Sets the check box from the current row. A closed or empty data set, or any value but "T",
// leaves it unchecked.
void TExcelProspectusParamForm::ProspectusExcelFDSAfterScroll()
{
    // While this is true CommonPriceCBoxClick does nothing, so loading a row cannot mark it as
    // modified.
    m_loading = true;
    CommonPriceCBox->setChecked(ProspectusExcelFDS->Active() && !ProspectusExcelFDS->IsEmpty()
                                && ProspectusExcelFDS->FieldByName(QStringLiteral("PE_COMMONPRICE")).AsString() == u"T");
    m_loading = false;
}

// Only marks the form as modified; the field itself is left alone until BeforePost.
void TExcelProspectusParamForm::CommonPriceCBoxClick()
{
    if (!m_loading)
        SetModified(true);
}

// Takes the file name through AskWorkbook and changes nothing if it comes back empty.
void TExcelProspectusParamForm::OpenDialogClick()
{
    // The program's folder is the starting point as long as no LAST_PATH has been stored.
    const QString start = GetAppInfoValue(QStringLiteral("LAST_PATH"), ProgramFolder());
    const QString chosen = AskWorkbook(this, start);
    if (chosen.isEmpty())
        return;
    // A field can be set only while its row is being edited or inserted. A row already in one of
    // those states is left as it is, so a new template keeps its other entries.
    if (ProspectusExcelFDS->State() == dsBrowse)
        Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgKeep);
    ProspectusExcelFDS->FieldByName(QStringLiteral("PE_FILENAME")).SetAsString(QFileInfo(chosen).absoluteFilePath());
    SetAppInfoValue(QStringLiteral("LAST_PATH"), QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()) + QDir::separator());
}
