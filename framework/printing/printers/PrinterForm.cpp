/*
 * Edits one PRINTER row through two channels that are saved apart. The description and default
 * path go through data-bound controls, while the flags, code page, model and escapes live in plain
 * widgets and an in-memory grid around m_record. RecordShown unpacks PR_DATA into m_record and the
 * widgets, and BeforeSave packs them back just before the post. The local path of this computer
 * bypasses that save: it is posted to PRINTERPORT and committed at once on m_portTransaction. Two
 * flags, m_filling for the grid and m_showing for the widgets, keep the window's own loading from
 * being taken for user changes.
 */
#include "PrinterForm.h"

#include "PrinterPath.h"
#include "PrinterPorts.h"

#include <framework/recordforms/ListForm.h>

#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/params.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>
#include <core/text/environment.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString PathField = QStringLiteral("PR_PATH");
const QString DataField = QStringLiteral("PR_DATA");
const QString PortPathField = QStringLiteral("PP_PATH");

// Columns are named from 1: index 0 gives "1" and index 15 gives "16". The same text serves as
// field name and as grid title, so loading, storing and the grid must all get it from here.
QString escapeColumn(int index)
{
    return QString::number(index + 1);
}

} // namespace

T_PrinterForm::T_PrinterForm(QWidget *parent)
    : T_GenDbForm(parent)
    , DataTable(new TFIBDataSet(this))
    , PPortFDS(new TFIBDataSet(this))
    , PPortsFDS(new TFIBDataSet(this))
    , EscMDS(new TdxMemData(this))
    , PrinterLDS(new TLookupDataSet(this))
    , PrinterTypeLDS(new TLookupDataSet({QStringLiteral("F=BitMap"), QStringLiteral("T=Draft")}, this))
    , PrinterSource(new TDataSource(this))
    , PPortsSource(new TDataSource(this))
    , EscSrc(new TDataSource(this))
{
    setObjectName(QStringLiteral("PrinterForm"));
    setWindowTitle(tr("Εκτυπωτές"));
    SetFormMode(2);
    SetFormOpenMode(1);

    DataTable->setObjectName(QStringLiteral("DataTable"));
    DataTable->SetSelectSQL(QStringLiteral("SELECT * FROM PRINTER /*FLT1*/ ORDER BY /*ORD1*/ PR_ID"));
    DataTable->SetInsertSQL(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC, PR_PATH, PR_DATA) "
                                           "VALUES (:PR_ID, :PR_DESC, :PR_PATH, :PR_DATA)"));
    // PR_ID can itself be edited, so the row is looked up by OLD_PR_ID, the key as it was read,
    // while the SET part writes the new one.
    DataTable->SetModifySQL(QStringLiteral("UPDATE PRINTER SET PR_ID = :PR_ID, PR_DESC = :PR_DESC, "
                                           "PR_PATH = :PR_PATH, PR_DATA = :PR_DATA WHERE PR_ID = :OLD_PR_ID"));
    DataTable->SetDeleteSQL(QStringLiteral("DELETE FROM PRINTER WHERE PR_ID = :OLD_PR_ID"));
    DataTable->SetRefreshSQL(QStringLiteral("SELECT * FROM PRINTER WHERE PR_ID = :PR_ID"));
    DataTable->SetNullFilter(QStringLiteral("PR_ID = -1"));
    TField &id = DataTable->AddField(QStringLiteral("PR_ID"), ftInteger);
    id.SetRequired(true);
    id.SetDisplayLabel(tr("α/α"));
    DataTable->AddField(QStringLiteral("PR_DESC"), ftString, 29).SetDisplayLabel(tr("Περιγραφή Εκτυπωτή"));
    // A new default path becomes this computer's path too.
    DataTable->AddField(PathField, ftString, 255).OnChange = [this](TField &field) {
        if (!m_showing)
            SetThisComputerPath(field.AsString());
    };
    DataTable->AddField(DataField, ftBlob);
    DataTable->Loaded();
    MasterSource().SetDataSet(DataTable);

    // This computer's row and every computer's rows are written at once on a
    // transaction of their own, apart from the printer's cached save.
    PPortFDS->setObjectName(QStringLiteral("PPortFDS"));
    PPortFDS->SetTag(-1);
    PPortFDS->SetSelectSQL(
        QStringLiteral("SELECT * FROM PRINTERPORT WHERE PR_ID = :PR_ID AND PP_PCNAME = :PP_PCNAME"));
    PPortsFDS->setObjectName(QStringLiteral("PPortsFDS"));
    PPortsFDS->SetTag(-1);
    PPortsFDS->SetSelectSQL(QStringLiteral("SELECT * FROM PRINTERPORT WHERE PR_ID = :PR_ID ORDER BY PP_PCNAME"));
    for (TFIBDataSet *ports : {PPortFDS, PPortsFDS}) {
        ports->SetInsertSQL(QStringLiteral("INSERT INTO PRINTERPORT (PR_ID, PP_PCNAME, PP_PATH) "
                                           "VALUES (:PR_ID, :PP_PCNAME, :PP_PATH)"));
        ports->SetModifySQL(QStringLiteral("UPDATE PRINTERPORT SET PP_PCNAME = :PP_PCNAME, PP_PATH = :PP_PATH "
                                           "WHERE PR_ID = :OLD_PR_ID AND PP_PCNAME = :OLD_PP_PCNAME"));
        ports->SetDeleteSQL(
            QStringLiteral("DELETE FROM PRINTERPORT WHERE PR_ID = :OLD_PR_ID AND PP_PCNAME = :OLD_PP_PCNAME"));
        ports->AddField(QStringLiteral("PR_ID"), ftInteger);
        ports->AddField(QStringLiteral("PP_PCNAME"), ftString, 39).SetDisplayLabel(tr("Τερματικό"));
        ports->AddField(PortPathField, ftString, 255).SetDisplayLabel(tr("Κανάλι Εκτύπωσης"));
        // Each post is committed straight away, and the retaining commit keeps the transaction
        // open for the next read or write. The pointer is tested because FormCreate creates the
        // transaction only when DataMod exists.
        ports->AfterPost = [this](TDataSet &) {
            if (m_portTransaction)
                m_portTransaction->commitRetaining();
        };
        // Copies the handler just assigned, so deletions commit too. It has to come after the
        // AfterPost assignment, or it would copy an empty handler.
        ports->AfterDelete = ports->AfterPost;
        ports->Loaded();
    }
    // The grid of all computers shows rows of one printer, so a row added there takes that
    // printer's key without the user typing it.
    PPortsFDS->OnNewRecord = [this](TDataSet &ports) {
        ports.FieldByName(QStringLiteral("PR_ID")).SetValue(CurrentPrinterId());
    };
    PPortsSource->SetDataSet(PPortsFDS);

    BuildEscapeGrid();
    BuildControls();

    // Prepares m_record for a printer being added. RecordShown rereads m_record only in browse
    // mode, so these defaults reach the widgets instead of being overwritten by an empty PR_DATA.
    FormAction().OnDefaultValues = [this](TDataSet &dataSet) {
        if (&dataSet == DataTable)
            m_record = PrinterDataRecord::NewPrinter();
    };
    FormAction().OnRecordChanged = [this](TRecordState mode) { RecordShown(mode); };
    FormAction().BeforePost = [this](bool &) { BeforeSave(); };
}

T_PrinterForm::~T_PrinterForm() = default;

void T_PrinterForm::BuildEscapeGrid()
{
    EscMDS->setObjectName(QStringLiteral("EscMDS"));
    EscMDS->AddField(QStringLiteral("ID"), ftInteger);
    EscMDS->AddField(QStringLiteral("DESC"), ftString, 15);
    for (int i = 0; i < PrinterEscapeBytes; ++i)
        EscMDS->AddField(escapeColumn(i), ftInteger);
    // The grid's rows are the twenty escapes: none added, none removed.
    EscMDS->BeforeInsert = [this](TDataSet &) {
        // FormCreate sets m_filling while it appends the twenty rows. At other times an insert,
        // for instance from moving below the last row, is aborted.
        if (!m_filling)
            Abort();
    };
    EscMDS->BeforeDelete = [](TDataSet &) { Abort(); };
    EscSrc->SetDataSet(EscMDS);
    // The grid is not part of DataTable, so its edits have to mark the window as modified by hand.
    // Changes without a field and those made during filling do not count as edits.
    EscSrc->OnDataChange = [this](TField *field) {
        if (field && !m_filling)
            SetModified(true);
    };
}

void T_PrinterForm::BuildControls()
{
    MasterGrid->SetColumns({{QStringLiteral("PR_ID"), tr("α/α"), 40, true},
                            {QStringLiteral("PR_DESC"), tr("Περιγραφή Εκτυπωτή"), 170, true}});
    PrinterSource->SetDataSet(PrinterLDS);

    aa = new TDBEdit(PanData);
    aa->setObjectName(QStringLiteral("aa"));
    aa->SetDataSource(&MasterSource());
    aa->SetDataField(QStringLiteral("PR_ID"));
    Desc = new TDBEdit(PanData);
    Desc->setObjectName(QStringLiteral("Desc"));
    Desc->SetDataSource(&MasterSource());
    Desc->SetDataField(QStringLiteral("PR_DESC"));
    Path = new TDBLookupComboBox(PanData);
    Path->setObjectName(QStringLiteral("Path"));
    Path->SetDataSource(&MasterSource());
    Path->SetDataField(PathField);
    Path->SetListSource(PrinterSource);
    // Key and list field are both the name, so PR_PATH stores the printer's name itself. The
    // number before "=" in the list is just a position and may differ between computers.
    Path->SetKeyField(QStringLiteral("Value"));
    Path->SetListField(QStringLiteral("Value"));
    ChkBoxGraphics = new QCheckBox(tr("Υποστήριξη γραφικών εκτυπώσεων"), PanData);
    ChkBoxGraphics->setObjectName(QStringLiteral("ChkBoxGraphics"));
    ChkBoxDraft = new QCheckBox(tr("Υποστήριξη εκτυπώσεων κειμένου (draft)"), PanData);
    ChkBoxDraft->setObjectName(QStringLiteral("ChkBoxDraft"));
    // Besides being shown, this text is the PP_PCNAME key that OpenThisComputerPort and
    // SetThisComputerPath use. It is read-only so that the window writes the local path for this
    // computer and no other.
    EditPC = new QLineEdit(GetPCName(), PanData);
    EditPC->setObjectName(QStringLiteral("EditPC"));
    EditPC->setReadOnly(true);
    DBLookupComboBox1 = new QComboBox(PanData);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    PrmBtn = new QPushButton(tr("Παράμετροι τερματικών"), PanData);
    PrmBtn->setObjectName(QStringLiteral("PrmBtn"));

    auto *fields = new QFormLayout;
    fields->addRow(tr("α/α"), aa);
    fields->addRow(tr("Περιγραφή Εκτυπωτή"), Desc);
    fields->addRow(tr("Κανάλι"), Path);
    fields->addRow(ChkBoxGraphics);
    fields->addRow(ChkBoxDraft);
    fields->addRow(tr("PC"), EditPC);
    fields->addRow(tr("Τοπικό Κανάλι"), DBLookupComboBox1);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PrmBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    MainPgCtrl->setTabText(MainPgCtrl->indexOf(TabData), tr("Στοιχεία"));

    TabDraft = new QWidget(MainPgCtrl);
    TabDraft->setObjectName(QStringLiteral("TabDraft"));
    ComboBoxCodePage = new QComboBox(TabDraft);
    ComboBoxCodePage->setObjectName(QStringLiteral("ComboBoxCodePage"));
    ComboBoxCodePage->addItems(PrinterCodePageNames());
    ComboBoxEmulation = new QComboBox(TabDraft);
    ComboBoxEmulation->setObjectName(QStringLiteral("ComboBoxEmulation"));
    ComboBoxEmulation->addItems(PrinterModelNames());
    GridEscapes = new TDBGrid(TabDraft);
    GridEscapes->setObjectName(QStringLiteral("GridEscapes"));
    GridEscapes->SetDataSource(EscSrc);
    QList<TDBGrid::TColumn> columns{{QStringLiteral("DESC"), tr("Λειτουργία"), 110, true}};
    for (int i = 0; i < PrinterEscapeBytes; ++i)
        columns.append({escapeColumn(i), escapeColumn(i), 34, true});
    GridEscapes->SetColumns(columns);
    SetGridTitleColors(*GridEscapes);
    auto *draftFields = new QFormLayout;
    draftFields->addRow(tr("Κωδικοσελίδα"), ComboBoxCodePage);
    draftFields->addRow(tr("Emulation mode"), ComboBoxEmulation);
    auto *draftLayout = new QVBoxLayout(TabDraft);
    draftLayout->addLayout(draftFields);
    draftLayout->addWidget(GridEscapes, 1);
    MainPgCtrl->addTab(TabDraft, tr("Εκτυπωτής Κειμένου"));
    // Has to follow addTab, because the page is found by its index in the tab control. It stays
    // hidden until a record with the text flag is shown or the box is ticked.
    ShowDraftPage(false);

    // QCheckBox emits toggled for setChecked as well as for a click, so m_showing is what tells a
    // user's change from RecordShown filling the widgets.
    connect(ChkBoxGraphics, &QCheckBox::toggled, this, [this] {
        if (!m_showing)
            SetModified(true);
    });
    // The page follows the box in both cases, but the window is marked as modified only for a
    // user's click.
    connect(ChkBoxDraft, &QCheckBox::toggled, this, [this](bool on) {
        ShowDraftPage(on);
        if (!m_showing)
            SetModified(true);
    });
    connect(ComboBoxCodePage, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            SetModified(true);
    });
    // Choosing a model replaces the contents of all twenty grid rows with that model's defaults,
    // including sequences typed by hand. While a record is being shown this must not happen, or
    // its stored escapes would be lost from the grid.
    connect(ComboBoxEmulation, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        SetModified(true);
        LoadEscapeGrid(1);
    });
    // The activated signal comes from a user's choice and not from setCurrentIndex. With
    // currentIndexChanged, OpenThisComputerPort would write back the path it had just read, and
    // SetThisComputerPath would call itself again through it.
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            [this](int index) { SetThisComputerPath(DBLookupComboBox1->itemText(index)); });
    connect(PrmBtn, &QPushButton::clicked, this, &T_PrinterForm::PrmBtnClick);
}

// Sets up the port transaction, the path list and the escape rows before the base class's
// FormCreate. LoadEscapeGrid edits existing rows and adds none, so the rows must be there before
// the first record is shown.
void T_PrinterForm::FormCreate()
{
    if (DataMod) {
        m_portTransaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        // The port transaction takes the parameters of the shared one, so both work with the same
        // isolation settings though they commit separately.
        m_portTransaction->setParams(DataMod->IBTransaction.params());
        PPortFDS->SetTransaction(m_portTransaction.get());
        PPortsFDS->SetTransaction(m_portTransaction.get());
    }
    FillPathList({});
    PrinterTypeLDS->setObjectName(QStringLiteral("PrinterTypeLDS"));
    PrinterTypeLDS->Open();
    EscMDS->Open();
    {
        // Lets the appends past BeforeInsert and keeps them from marking the window as modified.
        // The rollback restores the flag at the end of the block, even if a post throws.
        const QScopedValueRollback<bool> filling(m_filling, true);
        const QStringList names = PrinterEscapeNames();
        for (int i = 0; i < PrinterEscapeCount; ++i) {
            EscMDS->Append();
            // ID is the index into m_record.Escapes and into the model defaults. Loading and
            // storing match rows by it and not by their position in the grid.
            EscMDS->FieldByName(QStringLiteral("ID")).SetAsInteger(i);
            EscMDS->FieldByName(QStringLiteral("DESC")).SetAsString(names.at(i));
            EscMDS->Post();
        }
        EscMDS->First();
    }
    // Locked after the rows have been named, so that the user can edit the byte columns but not
    // the escape names.
    EscMDS->FieldByName(QStringLiteral("DESC")).SetReadOnly(true);
    T_GenDbForm::FormCreate();
    OpenThisComputerPort();
}

// The message number alone decides what happens; param is not used. Message 1 adds the fiscal
// printers, and any other message rebuilds the list with the system's printers alone.
void T_PrinterForm::UserMessage(int message, int param)
{
    Q_UNUSED(param);
    QStringList fiscal;
    const QString fiscalType = QStringLiteral("2=Fiscal");
    // The check on the present list keeps a repeated message 1 from adding the fiscal type twice.
    if (message == 1 && !PrinterTypeLDS->Data().contains(fiscalType)) {
        PrinterTypeLDS->Close();
        PrinterTypeLDS->SetData(PrinterTypeLDS->Data() << fiscalType);
        PrinterTypeLDS->Open();
    }
    if (message == 1 && DataMod) {
        // The fiscal printers' table comes with the devices; a database without it offers none.
        try {
            fb::Query query(&DataMod->IBTransaction,
                            QStringLiteral("SELECT FPR_ID, FPR_DESC FROM FISCALPRINTER ORDER BY FPR_ID"));
            query.execute();
            // An id of 3 with the description Till becomes "-3=Till". The minus keeps these
            // entries apart from the system's printers, which FillPathList numbers 0, 1, 2 and so
            // on.
            while (query.next())
                fiscal.append(u'-' + QString::number(query.asInt64(0)) + u'=' + query.asString(1));
        } catch (const fb::DatabaseError &error) {
            // A failed query is traced and otherwise ignored: the path list is still rebuilt
            // below, with the entries read before the error, if there were some.
            AddDebugTrace(QStringLiteral("T_PrinterForm"), error.message());
        }
    }
    FillPathList(fiscal);
}

void T_PrinterForm::FillPathList(const QStringList &extra)
{
    QStringList lines;
    QStringList printers = QPrinterInfo::availablePrinterNames();
    // The PDF writer is there without any printer queue.
    if (!printers.contains(PdfPrinterName()))
        printers.append(PdfPrinterName());
    // Lines have the form "0=Name", the position first, as the lookup dataset takes them.
    for (qsizetype i = 0; i < printers.size(); ++i)
        lines.append(QString::number(i) + u'=' + printers.at(i));
    lines += extra;
    PrinterLDS->Close();
    PrinterLDS->SetData(lines);
    PrinterLDS->Open();
    // Read before clear() empties the box, so that the same path can be selected again after the
    // refill. If the new list lacks it, findText gives -1 and nothing is selected.
    const QString current = DBLookupComboBox1->currentText();
    DBLookupComboBox1->clear();
    // Cuts at the first "=", so a printer name that contains one stays whole: "0=A=B" gives "A=B".
    for (const QString &line : std::as_const(lines))
        DBLookupComboBox1->addItem(line.mid(line.indexOf(u'=') + 1));
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(current));
}

// Gives a null value when there is no printer to speak of, which callers take as "do nothing". An
// empty table in insert state still counts as having a record, so the key typed so far is
// returned.
QVariant T_PrinterForm::CurrentPrinterId() const
{
    if (!DataTable->Active() || (DataTable->IsEmpty() && DataTable->State() == dsBrowse))
        return QVariant();
    return DataTable->FieldByName(QStringLiteral("PR_ID")).Value();
}

// Rereads this computer's row for the current printer and shows its path. Without a printer or a
// transaction PPortFDS stays closed, which SetThisComputerPath relies on to know that it cannot
// write.
void T_PrinterForm::OpenThisComputerPort()
{
    PPortFDS->Close();
    const QVariant id = CurrentPrinterId();
    QString path;
    if (!id.isNull() && PPortFDS->Transaction()) {
        PPortFDS->ParamByName(QStringLiteral("PR_ID")).SetValue(id);
        PPortFDS->ParamByName(QStringLiteral("PP_PCNAME")).SetValue(EditPC->text());
        PPortFDS->Open();
        if (!PPortFDS->IsEmpty())
            path = PPortFDS->FieldByName(PortPathField).AsString();
    }
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(path));
    // A stored path may name a printer that this computer's list lacks. It is added as an extra
    // item so that the box shows what is stored instead of appearing empty.
    if (DBLookupComboBox1->currentIndex() < 0 && !path.isEmpty()) {
        DBLookupComboBox1->addItem(path);
        DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->count() - 1);
    }
}

// Writes the row by insert or edit, and AfterPost commits it before the window's own save. An
// empty path is allowed: EffectivePrinterPath then falls back on PR_PATH.
void T_PrinterForm::SetThisComputerPath(const QString &path)
{
    // Reopened first so that the edit lands on the current printer's row and not on one read for
    // an earlier printer.
    OpenThisComputerPort();
    if (!PPortFDS->Active())
        return;
    // A computer without a row for this printer gets one with both key parts filled in; an
    // existing row keeps its keys and changes just the path.
    if (PPortFDS->IsEmpty()) {
        PPortFDS->Append();
        PPortFDS->FieldByName(QStringLiteral("PR_ID")).SetValue(CurrentPrinterId());
        PPortFDS->FieldByName(QStringLiteral("PP_PCNAME")).SetAsString(EditPC->text());
    } else {
        PPortFDS->Edit();
    }
    PPortFDS->FieldByName(PortPathField).SetAsString(path);
    PPortFDS->Post();
    OpenThisComputerPort();
}

// Runs when the form reports a change of record or mode. Outside browse mode m_record is kept,
// since it then holds a new printer's defaults or the settings being edited.
void T_PrinterForm::RecordShown(TRecordState mode)
{
    if (mode == rsBrowse) {
        const bool current = DataTable->Active() && !DataTable->IsEmpty();
        // With no current row an empty blob is decoded, which clears the widgets instead of
        // leaving the previous printer's settings on view.
        m_record = PrinterDataRecord::FromBytes(current ? DataTable->FieldByName(DataField).AsBytes() : QByteArray());
        LoadEscapeGrid(0);
    }
    {
        const QScopedValueRollback<bool> showing(m_showing, true);
        ChkBoxGraphics->setChecked(m_record.GraphicsPrinter != 0);
        ChkBoxDraft->setChecked(m_record.TextPrinter != 0);
        // A stored index outside the list selects nothing. With three code pages, 2 selects "851",
        // while 3 or a negative number gives -1.
        ComboBoxCodePage->setCurrentIndex(m_record.CodePageIndex >= 0 && m_record.CodePageIndex < ComboBoxCodePage->count()
                                              ? m_record.CodePageIndex
                                              : -1);
        ComboBoxEmulation->setCurrentIndex(
            m_record.EmulationModel >= 0 && m_record.EmulationModel < ComboBoxEmulation->count() ? m_record.EmulationModel
                                                                                                 : -1);
        // Needed besides the toggled handler, because setChecked emits nothing when the box
        // already has that state.
        ShowDraftPage(m_record.TextPrinter != 0);
    }
    OpenThisComputerPort();
}

// Gathers the widgets and the grid into m_record and puts the packed bytes into PR_DATA, so that
// the post which follows carries them. Parts of m_record without a widget, such as Reserved, go
// back as they were read.
void T_PrinterForm::BeforeSave()
{
    if (!DataTable->Active() || (DataTable->IsEmpty() && DataTable->State() == dsBrowse))
        return;
    m_record.GraphicsPrinter = ChkBoxGraphics->isChecked() ? 1 : 0;
    m_record.TextPrinter = ChkBoxDraft->isChecked() ? 1 : 0;
    m_record.CodePageIndex = ComboBoxCodePage->currentIndex();
    m_record.EmulationModel = ComboBoxEmulation->currentIndex();
    StoreEscapeGrid();
    // The widgets are not bound to the dataset, so it can still be in browse state when only they
    // were changed. A field can be set only in edit or insert state.
    if (DataTable->State() != dsInsert && DataTable->State() != dsEdit)
        DataTable->Edit();
    DataTable->FieldByName(DataField).SetValue(m_record.ToBytes());
}

void T_PrinterForm::ShowDraftPage(bool on)
{
    MainPgCtrl->setTabVisible(MainPgCtrl->indexOf(TabDraft), on);
}

void T_PrinterForm::LoadEscapeGrid(int source)
{
    if (!EscMDS->Active())
        return;
    // The combo box can have no selection, and its index -1 then yields empty defaults.
    const auto defaults = PrinterModelDefaults(ComboBoxEmulation->currentIndex());
    const QScopedValueRollback<bool> filling(m_filling, true);
    EscMDS->DisableControls();
    // Runs on every way out, including an exception, so the grid is never left disabled. It is
    // declared after the m_filling rollback and so runs before it, which keeps the final move to
    // the first row under the flag.
    const auto enable = qScopeGuard([this] {
        EscMDS->EnableControls();
        EscMDS->First();
    });
    // Settles a row still being edited before the loop starts moving through the dataset.
    EscMDS->CheckBrowseMode();
    for (EscMDS->First(); !EscMDS->Eof(); EscMDS->Next()) {
        const int id = EscMDS->FieldByName(QStringLiteral("ID")).AsInteger();
        if (id < 0 || id >= PrinterEscapeCount)
            continue;
        const QByteArray sequence = source == 0 ? m_record.Escapes[std::size_t(id)].Sequence() : defaults[std::size_t(id)];
        EscMDS->Edit();
        // Bytes beyond the sequence become null and not 0, because 0 is a valid byte to send. The
        // sequence 27, 64 fills columns 1 and 2 and blanks 3 to 16. The quint8 cast keeps high
        // bytes positive: 0xE9 shows as 233, not -23.
        for (int i = 0; i < PrinterEscapeBytes; ++i)
            EscMDS->FieldByName(escapeColumn(i))
                .SetValue(i < sequence.size() ? QVariant(int(quint8(sequence.at(i)))) : QVariant());
        EscMDS->Post();
    }
}

void T_PrinterForm::StoreEscapeGrid()
{
    if (!EscMDS->Active())
        return;
    // Posts a cell the user is still editing, so that its value is part of what gets stored.
    EscMDS->CheckBrowseMode();
    const QScopedValueRollback<bool> filling(m_filling, true);
    EscMDS->DisableControls();
    const auto enable = qScopeGuard([this] {
        EscMDS->EnableControls();
        EscMDS->First();
    });
    for (EscMDS->First(); !EscMDS->Eof(); EscMDS->Next()) {
        const int id = EscMDS->FieldByName(QStringLiteral("ID")).AsInteger();
        if (id < 0 || id >= PrinterEscapeCount)
            continue;
        QByteArray sequence;
        // Blank cells are left out and the rest close up: 27, blank, 64 is stored as the two bytes
        // 27, 64. Only the low byte of a value is kept, so 300 becomes 44 and -1 becomes 255.
        for (int i = 0; i < PrinterEscapeBytes; ++i) {
            const TField &cell = EscMDS->FieldByName(escapeColumn(i));
            if (!cell.IsNull())
                sequence.append(char(cell.AsInteger() & 0xFF));
        }
        m_record.Escapes[std::size_t(id)].SetSequence(sequence);
    }
}

// Leaves PPortsFDS closed when there is no current printer, so rows of an earlier printer do not
// stay in view.
void T_PrinterForm::OpenAllPorts()
{
    PPortsFDS->Close();
    const QVariant id = CurrentPrinterId();
    if (!id.isNull() && PPortsFDS->Transaction()) {
        PPortsFDS->ParamByName(QStringLiteral("PR_ID")).SetValue(id);
        PPortsFDS->Open();
    }
}

void T_PrinterForm::PrmBtnClick()
{
    OpenAllPorts();
    T_PrinterPorts ports(this);
    ports.exec();
    // The list of all computers includes this one's row, so the local path is read again in case
    // it was changed there.
    OpenThisComputerPort();
}
