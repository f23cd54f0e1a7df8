/*
 * Edits the layouts for importing Excel documents, one DOCEXCEL row each, with the file, the
 * column numbers and the settings for creating unknown items. The ColumnFields table drives the
 * number fields throughout: it yields the statement columns, the dataset fields and the edits on
 * the page. The two check boxes are not bound to data, so LoadParams and SaveParams carry them to
 * and from the record. VatFDS holds the VAT mappings of the current layout and follows it through
 * DE_ID. The item import box decides whether the item fields and the VAT tab are visible.
 */
#include "DocImpExcelForm.h"

#include "OrderingControls.h"

#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/TableStatements.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace docimpexcelform {
namespace {

// One number field of a layout: its database column and its caption. The captions are only marked
// for translation here, because the table is built before a translator can be installed; the
// constructor passes them through tr.
struct TColumnField
{
    const char *Name;
    const char *Caption;
    // True puts the field among those hidden while the import of unknown items is off.
    bool ItemCreation;
};

// The column numbers of a layout, in the order the page shows them.
const TColumnField ColumnFields[] = {
    {"DE_SHEET", QT_TRANSLATE_NOOP("TExcelParamForm", "Φύλλο εργασίας"), false},
    {"DE_STARTROW", QT_TRANSLATE_NOOP("TExcelParamForm", "Έναρξη γραμμής"), false},
    {"DE_BARCODE", "Barcode", false},
    {"DE_QUANTITY", QT_TRANSLATE_NOOP("TExcelParamForm", "Ποσότητα"), false},
    {"DE_PRICE", QT_TRANSLATE_NOOP("TExcelParamForm", "Τιμή"), false},
    {"DE_DISCOUNT", QT_TRANSLATE_NOOP("TExcelParamForm", "Έκπτωση"), false},
    {"DE_VALUE", QT_TRANSLATE_NOOP("TExcelParamForm", "Αξία"), false},
    {"DE_SUGGPRICE", QT_TRANSLATE_NOOP("TExcelParamForm", "Πρ.Τιμή"), false},
    {"DE_DESCRIPTION", QT_TRANSLATE_NOOP("TExcelParamForm", "Περιγραφή"), true},
    {"DE_VAT", QT_TRANSLATE_NOOP("TExcelParamForm", "ΦΠΑ"), true},
    {"DE_ITTID", QT_TRANSLATE_NOOP("TExcelParamForm", "Χαρ/κό"), true},
    {"DE_SUPCODE", QT_TRANSLATE_NOOP("TExcelParamForm", "Κ. Προμ/τή"), true},
};

// The columns the layout's statements write. A new entry in ColumnFields is saved, given a field
// and shown without further changes, while a column outside that table has to be added here and to
// the dataset by hand. DE_ID is absent because it is passed separately as the key.
QStringList LayoutColumns()
{
    QStringList columns{QStringLiteral("DE_CODE"),       QStringLiteral("DE_DESC"),       QStringLiteral("DE_TYPE"),
                        QStringLiteral("DE_FILENAME"),   QStringLiteral("DE_COMMENT"),    QStringLiteral("DE_PREVIEW"),
                        QStringLiteral("DE_ITEMIMPORT"), QStringLiteral("DE_CODETYPE"),   QStringLiteral("DE_CODEPREFIX"),
                        QStringLiteral("DE_CHECKFIELD"), QStringLiteral("DE_GLGROUP")};
    for (const TColumnField &field : ColumnFields)
        columns.append(QLatin1String(field.Name));
    return columns;
}

} // namespace
} // namespace docimpexcelform

// The boxes, the pages and the grid start without a parent and get one when a layout or the tab
// widget takes them in, so a control left out of the page would have no owner.
TExcelParamForm::TExcelParamForm(QWidget *parent)
    : T_DualParamForm(parent)
    , ExcelFDS(new TFIBDataSet(this))
    , VatFDS(new TFIBDataSet(this))
    , GlGroupFDS(new TFIBDataSet(this))
    , PreviewBox(new QCheckBox(tr("Προεπισκόπηση αρχείου κατά την εισαγωγή ")))
    , ItemImportBox(new QCheckBox(tr("Έλεγχος / Εισαγωγή αγνώστων ειδών")))
    , Pages(new QTabWidget)
    , VatTab(new QWidget)
    , VatGrid(new TFDBGrid)
    , m_columns(new QFormLayout)
    , m_items(new QFormLayout)
{
    using namespace docimpexcelform;
    setObjectName(QStringLiteral("ExcelParamForm"));
    setWindowTitle(tr("Παράμετροι Excel"));
    for (TFIBDataSet *dataSet : {ExcelFDS, VatFDS, GlGroupFDS})
        dataSet->SetTransaction(&IBTransaction());

    TFIBDataSet &layout = *ExcelFDS;
    layout.setObjectName(QStringLiteral("ExcelFDS"));
    layout.SetSelectSQL(QStringLiteral("SELECT * FROM DOCEXCEL DE /*FLT1*/ ORDER BY /*ORD1*/ DE.DE_CODE"));
    // The table has no generator of its own: new layouts take BONUS_SEQ.
    SetTableStatements(layout, QStringLiteral("DOCEXCEL"), QStringLiteral("DE_ID"), LayoutColumns(),
                       QStringLiteral("BONUS_SEQ"));
    layout.AddField(QStringLiteral("DE_ID"), ftInteger).SetVisible(false);
    layout.AddField(QStringLiteral("DE_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    layout.AddField(QStringLiteral("DE_DESC"), ftString, 50).SetDisplayLabel(tr("Περιγραφή"));
    // Required and without a default, so the user has to choose a type before a new layout can be
    // posted.
    layout.AddField(QStringLiteral("DE_TYPE"), ftInteger).SetRequired(true);
    layout.FieldByName(QStringLiteral("DE_TYPE")).SetDisplayLabel(tr("Τύπος Παραστατικού"));
    layout.AddField(QStringLiteral("DE_FILENAME"), ftString, 250);
    layout.AddField(QStringLiteral("DE_CODEPREFIX"), ftString, 25);
    layout.AddField(QStringLiteral("DE_PREVIEW"), ftString, 1);
    layout.AddField(QStringLiteral("DE_ITEMIMPORT"), ftString, 1);
    for (const char *name : {"DE_COMMENT", "DE_CODETYPE", "DE_CHECKFIELD", "DE_GLGROUP"})
        layout.AddField(QLatin1String(name), ftInteger);
    for (const TColumnField &field : ColumnFields)
        layout.AddField(QLatin1String(field.Name), ftInteger);
    // New layouts start with both flags off, stored as F and not left null. LoadParams takes
    // anything but T as off.
    layout.OnNewRecord = [](TDataSet &row) {
        row.FieldByName(QStringLiteral("DE_PREVIEW")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("DE_ITEMIMPORT")).SetAsString(QStringLiteral("F"));
    };
    layout.Loaded();
    MasterSource().SetDataSet(ExcelFDS);
    MasterGrid->SetColumns({{QStringLiteral("DE_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("DE_DESC"), tr("Περιγραφή"), 200, true}});

    GlGroupFDS->SetSelectSQL(QStringLiteral("SELECT IGG_ID, IGG_DESC FROM ITEMGLGROUP ORDER BY IGG_ID"));
    GlGroupFDS->AddField(QStringLiteral("IGG_ID"), ftInteger);
    GlGroupFDS->AddField(QStringLiteral("IGG_DESC"), ftString, 50);

    VatFDS->setObjectName(QStringLiteral("VatFDS"));
    // The parameter DE_ID is filled from the current layout through the data source set below, so
    // the list changes with the master row. The left join keeps a mapping whose VAT row is
    // missing.
    VatFDS->SetSelectSQL(QStringLiteral("SELECT VR.VR_ID, VR.DE_ID, VR.VAT_ID, VR.VR_DATA, V.VAT_CODE, V.VAT_DATA "
                                        "FROM VATDEREF VR LEFT JOIN VAT V ON V.VAT_ID = VR.VAT_ID "
                                        "WHERE VR.DE_ID = :DE_ID ORDER BY VR.VR_ID"));
    // Only the mapping's own columns are written; VAT_CODE and VAT_DATA belong to VAT and come
    // from the join.
    SetTableStatements(*VatFDS, QStringLiteral("VATDEREF"), QStringLiteral("VR_ID"),
                       {QStringLiteral("DE_ID"), QStringLiteral("VAT_ID"), QStringLiteral("VR_DATA")},
                       QStringLiteral("VATDEREF_SEQ"));
    for (const char *name : {"VR_ID", "DE_ID", "VAT_ID"})
        VatFDS->AddField(QLatin1String(name), ftInteger).SetVisible(false);
    VatFDS->AddField(QStringLiteral("VR_DATA"), ftString, 15);
    auto *vatList = new TFIBDataSet(this);
    vatList->SetTransaction(&IBTransaction());
    vatList->SetSelectSQL(QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT /*FLT1*/ ORDER BY VAT_CODE"));
    vatList->AddField(QStringLiteral("VAT_ID"), ftInteger);
    vatList->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    vatList->AddField(QStringLiteral("VAT_DATA"), ftFloat);
    TField &vatCode = VatFDS->AddField(QStringLiteral("VAT_CODE"), ftString, 1, fkInternalCalc);
    vatCode.SetOrigin(QStringLiteral("V.VAT_CODE"));
    vatCode.SetLookupDataSet(vatList);
    // The percentage is shown for information beside the code and cannot be typed.
    VatFDS->AddField(QStringLiteral("VAT_DATA"), ftFloat, 0, fkInternalCalc).SetReadOnly(true);
    // The key is drawn as soon as the row is created. DE_ID is copied from the layout as it stands
    // at that moment, so the layout must already have its id; a row without it would not be found
    // again by the select above.
    VatFDS->OnNewRecord = [this](TDataSet &row) {
        row.FieldByName(QStringLiteral("VR_ID")).SetValue(fb::GeneratorValue(IBTransaction(), QStringLiteral("VATDEREF_SEQ")));
        row.FieldByName(QStringLiteral("DE_ID")).SetValue(ExcelFDS->FieldByName(QStringLiteral("DE_ID")).Value());
    };
    VatFDS->SetDataSource(&MasterSource());
    VatFDS->Loaded();
    auto *vatSource = new TDataSource(this);
    vatSource->SetDataSet(VatFDS);
    VatGrid->setObjectName(QStringLiteral("VatGrid"));
    VatGrid->SetDataSource(vatSource);
    VatGrid->SetColumns({{QStringLiteral("VAT_CODE"), tr("Κωδ.ΦΠΑ"), 70, true},
                         {QStringLiteral("VAT_DATA"), tr("ΦΠΑ %"), 70, true},
                         {QStringLiteral("VR_DATA"), tr("Κωδ.ΦΠΑ BackOffice"), 150, true}});

    TDataSource *source = &MasterSource();
    // Each entry is a key and a caption: 1=Barcode stores 1 and shows Barcode. Captions may be
    // reworded, but the numbers are kept in saved layouts and must not be reassigned.
    auto *types = new TLookupDataSet({QStringLiteral("1=") + tr("Αγορές"), QStringLiteral("2=") + tr("Πωλήσεις")}, this);
    auto *codeTypes = new TLookupDataSet(
        {QStringLiteral("0=-"), QStringLiteral("1=Barcode"), QStringLiteral("2=") + tr("Κωδ/ση Προμηθευτή")}, this);
    auto *checkFields = new TLookupDataSet({QStringLiteral("1=Barcode"), QStringLiteral("2=") + tr("Κωδικός"),
                                            QStringLiteral("3=") + tr("Κωδ. Προμηθευτή")},
                                           this);
    // Makes an edit bound to a layout field. A length of 0 sets no limit, which is how the column
    // numbers are made.
    const auto edit = [source](const char *field, int maxLength) {
        auto *control = new TDBEdit(nullptr, source, QLatin1String(field), QLatin1String(field));
        if (maxLength > 0)
            control->setMaxLength(maxLength);
        return control;
    };
    auto *general = new QWidget;
    auto *generalForm = new QFormLayout;
    generalForm->addRow(tr("Κωδικός"), edit("DE_CODE", 15));
    generalForm->addRow(tr("Περιγραφή"), edit("DE_DESC", 50));
    generalForm->addRow(tr("Τύπος Παραστατικού"), OrderingListBox(source, "DE_TYPE", types, "Key", "Value", this));
    auto *file = new QHBoxLayout;
    file->addWidget(edit("DE_FILENAME", 250), 1);
    auto *fileButton = new QPushButton(QStringLiteral("..."));
    fileButton->setObjectName(QStringLiteral("FileButton"));
    file->addWidget(fileButton);
    generalForm->addRow(tr("Αρχείο / Φάκελος"), file);
    // The two choices span the caption column too, so that their long texts leave the fields narrow.
    generalForm->addRow(PreviewBox);
    generalForm->addRow(ItemImportBox);
    // All number edits go into m_columns in table order. Those for item creation are also
    // remembered in m_itemFields, so that their rows can be hidden later.
    for (const TColumnField &field : ColumnFields) {
        TDBEdit *control = edit(field.Name, 0);
        control->setMaximumWidth(90);
        m_columns->addRow(tr(field.Caption), control);
        if (field.ItemCreation)
            m_itemFields.append(control);
    }
    auto *prefix = edit("DE_CODEPREFIX", 25);
    TDBLookupComboBox *codeType = OrderingListBox(source, "DE_CODETYPE", codeTypes, "Key", "Value", this);
    TDBLookupComboBox *checkField = OrderingListBox(source, "DE_CHECKFIELD", checkFields, "Key", "Value", this);
    TDBLookupComboBox *glGroup = OrderingListBox(source, "DE_GLGROUP", GlGroupFDS, "IGG_ID", "IGG_DESC", this);
    m_items->addRow(tr("Σύνθεση κωδικού"), codeType);
    m_items->addRow(tr("Πρόθεμα κωδικού"), prefix);
    m_items->addRow(tr("Έλεγχος αγν. ειδών με"), checkField);
    m_items->addRow(tr("Προτεινόμενη Λογ. Ομάδα"), glGroup);
    // The controls of m_items join the item fields of m_columns in one list, so a single loop can
    // switch the rows of both layouts.
    m_itemFields << codeType << prefix << checkField << glGroup;
    // The sheet's columns, then the new items' settings under them: side by side they need a wider window.
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(generalForm);
    generalLayout->addLayout(m_columns);
    generalLayout->addLayout(m_items);
    generalLayout->addStretch(1);
    // The page can grow taller than the window once the item fields are shown, so it scrolls.
    // Being resizable, it still takes the full width of the tab.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(general);
    Pages->addTab(scroll, tr("Γενικά"));
    (new QVBoxLayout(VatTab))->addWidget(VatGrid);
    Pages->addTab(VatTab, tr("Αντιστοίχιση ΦΠΑ"));
    (new QVBoxLayout(PanData))->addWidget(Pages);

    connect(fileButton, &QPushButton::clicked, this, &TExcelParamForm::FileButtonClick);
    // Connected to clicked and not to toggled: setChecked does not emit clicked, so loading a
    // layout does not count as a change by the user.
    for (QCheckBox *box : {PreviewBox, ItemImportBox})
        connect(box, &QCheckBox::clicked, this, &TExcelParamForm::BoxClicked);
    ChooseFile = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder,
                                            tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*)"));
    };
    resize(800, 480);
}

TExcelParamForm::~TExcelParamForm() = default;

// The fixed lists and the groups are opened before the base class goes on, so that the boxes can
// turn stored numbers into captions. The search by type finds each TLookupDataSet that has this
// form as parent, so a new list needs no line here.
void TExcelParamForm::FormCreate()
{
    for (TLookupDataSet *list : findChildren<TLookupDataSet *>())
        if (!list->Active())
            list->Open();
    GlGroupFDS->Open();
    T_DualParamForm::FormCreate();
}

// The boxes have no data binding to report an edit, so the form is marked as modified by hand,
// except while it is loading. For the preview box the visibility call changes nothing.
void TExcelParamForm::BoxClicked()
{
    if (!Loading())
        SetModified(true);
    ApplyItemImportVisibility();
}

void TExcelParamForm::LoadParams()
{
    PreviewBox->setChecked(ExcelFDS->FieldByName(QStringLiteral("DE_PREVIEW")).AsString() == u"T");
    ItemImportBox->setChecked(ExcelFDS->FieldByName(QStringLiteral("DE_ITEMIMPORT")).AsString() == u"T");
    // Needed here because setting a box from code does not reach BoxClicked, and the rows would
    // keep the state of the previous layout.
    ApplyItemImportVisibility();
}

// Copies the boxes into the current record, which must already be in edit or insert state. Posting
// it is left to the caller.
void TExcelParamForm::SaveParams()
{
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    ExcelFDS->FieldByName(QStringLiteral("DE_PREVIEW")).SetAsString(flag(PreviewBox->isChecked()));
    ExcelFDS->FieldByName(QStringLiteral("DE_ITEMIMPORT")).SetAsString(flag(ItemImportBox->isChecked()));
}

// Shows or hides what concerns the creation of items. Only visibility changes: hidden fields keep
// their values in the record.
void TExcelParamForm::ApplyItemImportVisibility()
{
    const bool on = ItemImportBox->isChecked();
    for (QWidget *field : std::as_const(m_itemFields)) {
        // indexOf gives -1 for a widget that is not in the layout, which tells the two forms
        // apart. Hiding the row and not just the field takes the caption away with it.
        if (m_columns->indexOf(field) >= 0)
            m_columns->setRowVisible(field, on);
        else
            m_items->setRowVisible(field, on);
    }
    // The tab is found by its widget, so the pages can be reordered without a change here.
    Pages->setTabVisible(Pages->indexOf(VatTab), on);
}

void TExcelParamForm::FileButtonClick()
{
    TDataSet &layout = *ExcelFDS;
    if (!layout.Active())
        return;
    // The dialog starts in the folder last used, or in the program's folder when none has been
    // stored.
    const QString fileName = ChooseFile(GetAppInfoValue(QStringLiteral("LAST_PATH"), ProgramFolder()));
    if (fileName.isEmpty())
        return;
    // A field can be assigned only in edit or insert state. A record already in one of them is
    // left alone, so that changes made so far stay with it.
    if (layout.State() != dsEdit && layout.State() != dsInsert)
        layout.Edit();
    layout.FieldByName(QStringLiteral("DE_FILENAME")).SetAsString(fileName);
    SetModified(true);
    // Only the folder is remembered, and only after a choice: picking C:/in/list.xlsx stores
    // C:/in.
    SetAppInfoValue(QStringLiteral("LAST_PATH"), QFileInfo(fileName).absolutePath());
}
