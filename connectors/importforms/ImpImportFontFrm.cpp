/*
 * Edits import definitions in a master and detail window where most controls are not bound to
 * columns but packed into the single text column IMP_DATA. LoadParams parses that text into the
 * controls and the in-memory field rows, and SaveParams gathers them and writes the text back.
 * m_design holds the chosen table and translates between field rows and their stored lines. User
 * changes go through FieldRowsChanged, which marks the definition as modified, while m_loading and
 * m_showingValue silence it when the program itself changes something. Moving the caret in the
 * preview re-evaluates the current field row against the line under it.
 */
#include "ImpImportFontFrm.h"

#include <connectors/imports/ImportDefinition.h>
#include <connectors/imports/ImportDesign.h>

#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/formula/FormulaEvaluator.h>
#include <core/ui/Dlgs.h>
#include <core/widgets/CaptionToolButton.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace impimportfontfrm {

// A drop-down of "id=caption" lines: the captions shown, the ids as item data.
QComboBox *ChoiceBox(const char *name, const QStringList &lines)
{
    // Created without a parent; the form layout that later receives the box takes care of its
    // ownership.
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    for (const QString &line : lines) {
        // Splits at the first equals sign, so "0=928" gives the id 0 and the caption 928. The ids
        // must be numeric, since toInt turns anything else into 0.
        const qsizetype eq = line.indexOf(u'=');
        box->addItem(line.mid(eq + 1), line.left(eq).toInt());
    }
    return box;
}

// An id that no item carries makes findData return -1, which leaves the box without a selection.
void ChooseId(QComboBox *box, int id)
{
    box->setCurrentIndex(box->findData(id));
}

// No selection reads as 0, the same value as the first choice of the separator and code page
// boxes.
int ChosenId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

QToolButton *ToolButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new TCaptionToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(caption);
    button->setAutoRaise(true);
    // A click leaves the focus in the control being edited, so pressing the button does not by
    // itself end that edit.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A free function has no tr(), so the translation context is named explicitly to match the class.
// The pattern lists both cases because file name matching can be case-sensitive.
QString DefinitionFilter()
{
    return QCoreApplication::translate("TImportFont", "Αρχεία φορμών Import(*.IFN)") + QStringLiteral(" (*.ifn *.IFN)");
}

} // namespace impimportfontfrm

// Builds the data sets first, then the controls bound to them, then the connections.
// ResetDefinitionControls comes last because it touches nearly all of them, and m_design must
// already exist when the table choices are listed.
TImportFont::TImportFont(QWidget *parent)
    : T_DualParamForm(parent)
    , ImportFDS(new TFIBDataSet(this))
    , FieldMDS(new TdxMemData(this))
    , FieldList(new TLookupDataSet(this))
    , InsertBox(new QCheckBox(tr("Καταχώρηση νέων εγγραφών")))
    , UpdateBox(new QCheckBox(tr("Ανανέωση τρέχοντων εγγραφών")))
    , InsRefBox(new QCheckBox(tr("Καταχώρηση συνδεδεμένων εγγραφών")))
    , Pages(new QTabWidget)
    , FieldGrid(new TFDBGrid)
    , Preview(new QPlainTextEdit)
    , PosLabel(new QLabel)
    , m_design(std::make_unique<TImportDesign>())
    , m_evaluator(std::make_unique<FormulaEvaluator>())
{
    using namespace impimportfontfrm;
    setObjectName(QStringLiteral("ImportFont"));
    setWindowTitle(tr("Φόρμες Εισαγωγής/Ανανέωσης Εγγραφών"));
    m_evaluator->init(false, false, false, true, 1);

    TFIBDataSet &definitions = *ImportFDS;
    definitions.SetName(QStringLiteral("ImportFDS"));
    definitions.SetTransaction(&IBTransaction());
    definitions.SetSelectSQL(QStringLiteral("SELECT * FROM IMPORT /*FLT1*/ ORDER BY /*ORD1*/ IMP_ID"));
    SetTableStatements(definitions, QStringLiteral("IMPORT"), QStringLiteral("IMP_ID"),
                       {QStringLiteral("IMP_CODE"), QStringLiteral("IMP_DESC"), QStringLiteral("IMP_DATA")},
                       QStringLiteral("IMPORT_SEQ"));
    definitions.AddField(QStringLiteral("IMP_ID"), ftInteger).SetVisible(false);
    definitions.AddField(QStringLiteral("IMP_CODE"), ftString, 15).SetRequired(true);
    definitions.FieldByName(QStringLiteral("IMP_CODE")).SetDisplayLabel(tr("Κωδ"));
    definitions.AddField(QStringLiteral("IMP_DESC"), ftString, 39).SetRequired(true);
    definitions.FieldByName(QStringLiteral("IMP_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    definitions.AddField(QStringLiteral("IMP_DATA"), ftMemo).SetVisible(false);
    // A new definition would otherwise still show the file, table and field rows of the one that
    // was current before it.
    definitions.OnNewRecord = [this](TDataSet &) { ResetDefinitionControls(); };
    definitions.Loaded();
    MasterSource().SetDataSet(ImportFDS);
    MasterGrid->SetColumns({{QStringLiteral("IMP_CODE"), tr("Κωδ"), 90, true},
                            {QStringLiteral("IMP_DESC"), tr("Περιγραφή"), 240, true}});

    TdxMemData &rows = *FieldMDS;
    rows.setObjectName(QStringLiteral("FieldMDS"));
    rows.AddField(QStringLiteral("FIELD"), ftInteger).SetVisible(false);
    // FIELDNAME takes its caption from FieldList by matching FIELD to Key, so replacing that list
    // changes the captions shown without touching the rows.
    rows.AddLookupField(QStringLiteral("FIELDNAME"), ftString, 63, QStringLiteral("FIELD"), FieldList,
                        QStringLiteral("Key"), QStringLiteral("Value"));
    // Evaluates an expression as soon as it changes, except while rows are being loaded, when each
    // row would trigger its own evaluation and possibly its own warning.
    rows.AddField(QStringLiteral("FUNCTION"), ftString, 255).OnChange = [this](TField &) {
        if (!m_loading && !m_showingValue)
            EvaluateFieldRow();
    };
    // Read-only for the user; EvaluateFieldRow fills it through SetComputedValue.
    rows.AddField(QStringLiteral("VALUE"), ftString, 255).SetReadOnly(true);
    rows.OnNewRecord = [](TDataSet &row) {
        row.FieldByName(QStringLiteral("FUNCTION")).SetAsString(QStringLiteral("RECORD(,)"));
    };
    // Posting or deleting a row changes only the in-memory set, so the definition in IMPORT has to
    // be marked as changed from here.
    rows.AfterPost = [this](TDataSet &) { FieldRowsChanged(); };
    rows.AfterDelete = [this](TDataSet &) { FieldRowsChanged(); };
    auto *rowSource = new TDataSource(this);
    rowSource->SetDataSet(FieldMDS);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->SetDataSource(rowSource);
    FieldGrid->SetColumns({{QStringLiteral("FIELDNAME"), tr("Πεδίο"), 170, true},
                           {QStringLiteral("FUNCTION"), tr("Συνάρτηση"), 240, true},
                           {QStringLiteral("VALUE"), tr("Τρέχουσα Τιμή"), 170, true}});
    FieldGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so it is mapped through the viewport and
    // not through the grid itself.
    connect(FieldGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(FieldGrid->viewport()->mapToGlobal(at)); });

    TDataSource *source = &MasterSource();
    EdCode = new TDBEdit(nullptr, source, QStringLiteral("IMP_CODE"), QStringLiteral("EdCode"));
    // Same length as the IMP_CODE field declared above, so the editor stops where the field does;
    // EdDesc matches its field's 39 characters in the same way.
    EdCode->setMaxLength(15);
    EdDesc = new TDBEdit(nullptr, source, QStringLiteral("IMP_DESC"), QStringLiteral("EdDesc"));
    EdDesc->setMaxLength(39);
    EdFile = new QLineEdit;
    EdFile->setObjectName(QStringLiteral("EdFile"));
    EdFile->setMaxLength(255);
    EdFile->setMinimumWidth(240);
    TableBox = ChoiceBox("TableBox", m_design->TableChoices());
    CSBox = ChoiceBox("CSBox", {QStringLiteral("0=") + tr("Σταθερό πλάτος"), QStringLiteral("1=") + tr("Χαρακτήρας (;)")});
    RSBox = ChoiceBox("RSBox", {QStringLiteral("0=") + tr("Αλλαγή γραμμής"), QStringLiteral("1=") + tr("Κενή γραμμή"),
                                QStringLiteral("2=") + tr("Κάθε 2 γραμμές"), QStringLiteral("3=") + tr("Κάθε 3 γραμμές"),
                                QStringLiteral("4=") + tr("Κάθε 4 γραμμές"), QStringLiteral("5=") + tr("Κάθε 5 γραμμές")});
    CPBox = ChoiceBox("CPBox", {QStringLiteral("0=928"), QStringLiteral("1=437"), QStringLiteral("2=851"),
                                QStringLiteral("3=869")});
    // The user cannot change these two, yet LoadParams still sets them and SaveParams writes them
    // back, so the separator ids of a definition travel through the form.
    for (QComboBox *shownOnly : {CSBox, RSBox})
        shownOnly->setEnabled(false);
    InsertBox->setObjectName(QStringLiteral("InsertBox"));
    UpdateBox->setObjectName(QStringLiteral("UpdateBox"));
    InsRefBox->setObjectName(QStringLiteral("InsRefBox"));
    for (QCheckBox *box : {InsertBox, UpdateBox, InsRefBox}) {
        box->setEnabled(false);
        connect(box, &QCheckBox::clicked, this, [this] { FieldRowsChanged(); });
    }

    auto *general = new QWidget;
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(tr("Κωδικός"), EdCode);
    generalForm->addRow(tr("Περιγραφή"), EdDesc);
    auto *file = new QHBoxLayout;
    file->addWidget(EdFile, 1);
    auto *fileButton = new QPushButton(QStringLiteral("..."));
    fileButton->setObjectName(QStringLiteral("FileButton"));
    fileButton->setMaximumWidth(40);
    file->addWidget(fileButton);
    generalForm->addRow(tr("Αρχείο"), file);
    generalForm->addRow(tr("Πίνακας"), TableBox);
    generalForm->addRow(tr("Διαχωρ. στηλών"), CSBox);
    generalForm->addRow(tr("Διαχωρ. εγγραφών"), RSBox);
    generalForm->addRow(tr("Κωδικοσελίδα"), CPBox);
    for (QCheckBox *box : {InsertBox, UpdateBox, InsRefBox})
        generalForm->addRow(QString(), box);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(general);
    Pages->addTab(scroll, tr("Γενικά"));

    auto *fields = new QWidget;
    (new QVBoxLayout(fields))->addWidget(FieldGrid);
    Pages->addTab(fields, tr("Πεδία"));

    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setReadOnly(true);
    Preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    Preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    PosLabel->setObjectName(QStringLiteral("PosLabel"));
    PosLabel->setText(ImportPreviewPosition(0, 0));
    auto *filePage = new QWidget;
    auto *filePageLayout = new QVBoxLayout(filePage);
    filePageLayout->addWidget(Preview, 1);
    filePageLayout->addWidget(PosLabel);
    Pages->addTab(filePage, tr("Αρχείο"));
    (new QVBoxLayout(PanData))->addWidget(Pages);

    ToolRestore = ToolButton(PanelTool, "ToolRestore", tr("Επαναφορά Φόρμας από Αρχείο"));
    ToolSaveFile = ToolButton(PanelTool, "ToolSaveFile", tr("Αποθήκευση Φόρμας σε Αρχείο"));
    if (auto *tools = qobject_cast<QBoxLayout *>(PanelTool->layout())) {
        // Both buttons are inserted at the same index, so the second pushes the first along. With
        // the separator at 4, ToolSaveFile goes to 5 and then moves to 6 when ToolRestore takes 5.
        // If the separator is not in the layout, indexOf gives -1 and they go to the front.
        const int at = tools->indexOf(ToolSeparator) + 1;
        tools->insertWidget(at, ToolSaveFile);
        tools->insertWidget(at, ToolRestore);
    }

    connect(fileButton, &QPushButton::clicked, this, &TImportFont::FileButtonClick);
    // textEdited, like activated below, fires only for user input, so setText and setCurrentIndex
    // during loading do not mark the definition. The preview waits for editingFinished, which
    // avoids reading a file at each keystroke.
    connect(EdFile, &QLineEdit::textEdited, this, [this] { FieldRowsChanged(); });
    connect(EdFile, &QLineEdit::editingFinished, this, &TImportFont::RebuildPreview);
    // The field list is rebuilt for the new table before the change is marked. The existing rows
    // stay, and their FIELD numbers now take captions from the new list.
    connect(TableBox, &QComboBox::activated, this, [this] {
        ChooseTable(ChosenId(TableBox));
        FieldRowsChanged();
    });
    connect(CPBox, &QComboBox::activated, this, [this] {
        RebuildPreview();
        FieldRowsChanged();
    });
    connect(ToolRestore, &QToolButton::clicked, this, &TImportFont::RestoreFromFileClick);
    connect(ToolSaveFile, &QToolButton::clicked, this, &TImportFont::SaveToFileClick);
    connect(Preview, &QPlainTextEdit::cursorPositionChanged, this, &TImportFont::PreviewCaretMoved);

    ChooseSourceFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QFileInfo(EdFile->text()).path(), tr("Όλα τα αρχεία (*)"));
    };
    ChooseDefinitionToRead = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), DefinitionFilter());
    };
    ChooseDefinitionToWrite = [this] {
        QString path = QFileDialog::getSaveFileName(this, QString(), QString(), DefinitionFilter());
        // Adds the extension only when none was typed: "orders" becomes "orders.ifn", while
        // "orders.txt" is kept as it is.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".ifn");
        return path;
    };
    ResetDefinitionControls();
    resize(1000, 580);
}

TImportFont::~TImportFont()
{
    // Pairs with init in the constructor and must run while the evaluator still exists, before the
    // unique_ptr member destroys it.
    m_evaluator->done();
}

void TImportFont::FormCreate()
{
    // The look-up list and the row set are opened before the base class starts, because a
    // definition becoming current leads to LoadParams, which appends rows.
    FieldList->Open();
    FieldMDS->Open();
    T_DualParamForm::FormCreate();
    // With no definition in IMPORT there is nothing to load, so the preview is drawn here.
    if (ImportFDS->IsEmpty())
        RebuildPreview();
}

// An edit or insert already under way is left as it is. On an empty IMPORT this inserts a record,
// whose OnNewRecord resets the controls. SaveParams therefore gathers its values before calling,
// and RestoreFromFileClick loads the controls afterwards.
bool TImportFont::EditDefinition()
{
    if (!ImportFDS->Active())
        return false;
    if (ImportFDS->State() == dsBrowse) {
        if (ImportFDS->IsEmpty())
            ImportFDS->Insert();
        else
            ImportFDS->Edit();
    }
    return true;
}

void TImportFont::ResetDefinitionControls()
{
    using namespace impimportfontfrm;
    // Emptying the rows and redrawing the preview must neither mark the definition nor evaluate a
    // row. The rollback restores the earlier value, so a call made during another load does not
    // end that load's guard.
    const QScopedValueRollback<bool> loading(m_loading, true);
    EdFile->clear();
    for (QComboBox *box : {CSBox, RSBox, CPBox})
        ChooseId(box, 0);
    for (QCheckBox *box : {InsertBox, UpdateBox, InsRefBox})
        box->setChecked(true);
    ChooseTable(-1);
    // During construction the row set is not open yet and stays closed until FormCreate.
    if (FieldMDS->Active())
        EmptyFieldRows();
    RebuildPreview();
}

// Reads the table back from m_design, so the box shows what the design holds and not what was
// asked for. A value without an item clears the box.
void TImportFont::ChooseTable(int tableIndex)
{
    m_design->SetTable(tableIndex);
    TableBox->setCurrentIndex(TableBox->findData(m_design->Table()));
    RebuildFieldList();
}

// Closing and reopening drops all rows at once, without going through AfterDelete for each. The
// set ends up open even if it was closed before.
void TImportFont::EmptyFieldRows()
{
    if (FieldMDS->Active())
        FieldMDS->Close();
    FieldMDS->Open();
}

void TImportFont::FieldRowsChanged()
{
    if (m_loading || m_showingValue || !ImportFDS->Active())
        return;
    // On an empty IMPORT there is no record to edit, so only the modified flag is set; the record
    // is inserted later, when SaveParams calls EditDefinition.
    if (ImportFDS->State() == dsBrowse && !ImportFDS->IsEmpty())
        ImportFDS->Edit();
    SetModified(true);
}

void TImportFont::LoadParams()
{
    using namespace impimportfontfrm;
    // Resetting first means that a blank definition, or a value missing from the text, does not
    // leave the previous definition's settings on screen.
    ResetDefinitionControls();
    const QScopedValueRollback<bool> loading(m_loading, true);
    const QString text = ImportFDS->FieldByName(QStringLiteral("IMP_DATA")).AsString();
    // Text made only of white space counts as blank. The check strips a copy because remove works
    // in place and the original is still to be parsed.
    if (QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).isEmpty())
        return;
    const TImportDefinition definition = TImportDefinition::Parse(text);
    EdFile->setText(definition.FileName);
    ChooseId(CSBox, definition.CSId);
    ChooseId(RSBox, definition.RSId);
    ChooseId(CPBox, definition.CPId);
    InsertBox->setChecked(definition.Insert);
    UpdateBox->setChecked(definition.Update);
    InsRefBox->setChecked(definition.InsRef);
    // The stored key is turned into an index, and the table is chosen before the rows are appended
    // so that FIELDNAME can find captions for them.
    ChooseTable(m_design->IndexOfTable(definition.Table));
    RebuildPreview();
    for (const TImportFieldRow &row : m_design->FieldRows(definition)) {
        FieldMDS->Append();
        FieldMDS->FieldByName(QStringLiteral("FIELD")).SetValue(row.Field);
        FieldMDS->FieldByName(QStringLiteral("FUNCTION")).SetAsString(row.Function);
        FieldMDS->Post();
    }
    FieldMDS->First();
}

void TImportFont::SaveParams()
{
    using namespace impimportfontfrm;
    QList<TImportFieldRow> rows;
    {
        // Posting the pending row fires AfterPost, which would mark the definition as changed in
        // the middle of saving it.
        const QScopedValueRollback<bool> saving(m_loading, true);
        // A row still being typed is not stored until it is posted, so the loop below would
        // otherwise miss the latest edit.
        if (FieldMDS->State() == dsEdit || FieldMDS->State() == dsInsert)
            FieldMDS->Post();
        // The loop moves the current row. Its position is remembered and restored, and the
        // controls are disabled meanwhile so that the grid does not follow; an empty set has no
        // position to restore.
        const int current = FieldMDS->RecNo();
        FieldMDS->DisableControls();
        for (FieldMDS->First(); !FieldMDS->Eof(); FieldMDS->Next()) {
            const TField &field = FieldMDS->FieldByName(QStringLiteral("FIELD"));
            // A row for which no field was chosen is passed on as -1, so it cannot be confused
            // with field 0.
            rows.append({field.IsNull() ? -1 : field.AsInteger(),
                         FieldMDS->FieldByName(QStringLiteral("FUNCTION")).AsString()});
        }
        if (current > 0)
            FieldMDS->SetRecNo(current);
        FieldMDS->EnableControls();
    }
    TImportDefinition definition;
    definition.FileName = EdFile->text();
    definition.CSId = ChosenId(CSBox);
    definition.RSId = ChosenId(RSBox);
    definition.Desc = ImportFDS->FieldByName(QStringLiteral("IMP_DESC")).AsString();
    definition.CPId = ChosenId(CPBox);
    definition.Insert = InsertBox->isChecked();
    definition.Update = UpdateBox->isChecked();
    definition.InsRef = InsRefBox->isChecked();
    // The table is stored by its key and not by its list position; LoadParams converts it back
    // with IndexOfTable.
    definition.Table = m_design->TableKey();
    definition.Fields = m_design->FieldLines(rows);
    // The text is complete before the record enters edit state, because inserting into an empty
    // IMPORT resets the controls it was built from.
    if (EditDefinition())
        ImportFDS->FieldByName(QStringLiteral("IMP_DATA")).SetAsString(definition.Text());
}

void TImportFont::RebuildPreview()
{
    {
        // Replacing the text moves the caret, which would call PreviewCaretMoved. With the signal
        // blocked, the label and the evaluation are handled once below, and the evaluation is left
        // out while loading.
        const QSignalBlocker quiet(Preview);
        Preview->setPlainText(ImportPreviewText(EdFile->text(), impimportfontfrm::ChosenId(CPBox)));
    }
    PosLabel->setText(ImportPreviewPosition(0, 0));
    if (!m_loading)
        EvaluateFieldRow();
}

void TImportFont::RebuildFieldList()
{
    // The list is closed while its data is replaced. The grid is then repainted by hand, since its
    // captions change although no row does.
    if (FieldList->Active())
        FieldList->Close();
    FieldList->SetData(m_design->FieldChoices());
    FieldList->Open();
    FieldGrid->viewport()->update();
}

QString TImportFont::CurrentRecord() const
{
    // The caret's line goes through ImportPreviewRecordLine, so a caret in the ruler still picks a
    // data line. If the preview has no such line, the record is an empty string.
    const QTextBlock block =
        Preview->document()->findBlockByNumber(ImportPreviewRecordLine(Preview->textCursor().blockNumber()));
    return block.isValid() ? block.text() : QString();
}

void TImportFont::PreviewCaretMoved()
{
    const QTextCursor caret = Preview->textCursor();
    PosLabel->setText(ImportPreviewPosition(caret.positionInBlock(), caret.blockNumber()));
    EvaluateFieldRow();
}

void TImportFont::EvaluateFieldRow()
{
    // A first row still being inserted leaves the set empty, so the insert state is accepted as
    // well; otherwise its expression could not be tried before posting.
    if (!FieldMDS->Active() || (FieldMDS->IsEmpty() && FieldMDS->State() != dsInsert))
        return;
    const TImportFieldValue value = EvaluateImportField(
        *m_evaluator, FieldMDS->FieldByName(QStringLiteral("FUNCTION")).AsString(), CurrentRecord());
    if (!value.Error.isEmpty()) {
        // The previous VALUE stays in the row when the expression fails.
        ShowMessageKind(value.Error, QString(), MessageIcon::Warning);
        return;
    }
    TField &shown = FieldMDS->FieldByName(QStringLiteral("VALUE"));
    // An unchanged value is not written, which spares an edit and a post at each caret move.
    if (shown.AsString() == value.Value)
        return;
    // Posting the value fires AfterPost, and this flag makes FieldRowsChanged ignore it: looking
    // at another preview line is no change to the definition.
    const QScopedValueRollback<bool> showing(m_showingValue, true);
    // A browsed row is opened and posted just for this value. A row the user is editing stays
    // open, so the unfinished edit is not posted behind their back.
    const bool browsing = FieldMDS->State() == dsBrowse;
    if (browsing)
        FieldMDS->Edit();
    shown.SetComputedValue(value.Value);
    if (browsing)
        FieldMDS->Post();
}

void TImportFont::MenuNewDetailClick()
{
    T_DualParamForm::MenuNewDetailClick();
    if (!FieldMDS->Active())
        return;
    // The new row starts with the RECORD template from OnNewRecord, and the definition counts as
    // changed only once the row is posted.
    FieldMDS->Append();
    FieldGrid->setFocus();
}

void TImportFont::MenuDeleteDetailClick()
{
    T_DualParamForm::MenuDeleteDetailClick();
    // AfterDelete marks the definition as changed, so nothing more is needed here.
    if (FieldMDS->Active() && !FieldMDS->IsEmpty())
        FieldMDS->Delete();
}

void TImportFont::FileButtonClick()
{
    const QString path = ChooseSourceFile ? ChooseSourceFile() : QString();
    if (path.isEmpty())
        return;
    // setText does not emit textEdited, and no editingFinished follows it, so the preview and the
    // change mark are called directly.
    EdFile->setText(path);
    RebuildPreview();
    FieldRowsChanged();
}

void TImportFont::SaveToFileClick()
{
    const QString path = ChooseDefinitionToWrite ? ChooseDefinitionToWrite() : QString();
    // An empty IMPORT is still accepted while its first record is being inserted, because that
    // record can already hold the text to export.
    if (path.isEmpty() || !ImportFDS->Active() || (ImportFDS->IsEmpty() && ImportFDS->State() != dsInsert))
        return;
    // Brings IMP_DATA up to date with the controls, so the file holds what is on screen, unsaved
    // changes included. As a side effect the record enters edit state.
    SaveParams();
    if (!WriteImportDefinitionFile(path, ImportFDS->FieldByName(QStringLiteral("IMP_DATA")).AsString()))
        ShowMessageKind(tr("Το αρχείο δεν γράφτηκε: %1").arg(path), QString(), MessageIcon::Error);
}

void TImportFont::RestoreFromFileClick()
{
    const QString path = ChooseDefinitionToRead ? ChooseDefinitionToRead() : QString();
    QString text;
    // The file is read before EditDefinition, so a cancelled dialog or an unreadable file leaves
    // the record as it was.
    if (path.isEmpty() || !ReadImportDefinitionFile(path, text) || !EditDefinition())
        return;
    ImportFDS->FieldByName(QStringLiteral("IMP_DATA")).SetAsString(text);
    // Loads the controls from the text just stored. Marking is silenced during a load, so the
    // change is flagged explicitly afterwards.
    LoadParams();
    SetModified(true);
}
