/*
 * Imports a delivery file in two passes driven by one OK button. The first pass groups the file's
 * lines into DocMDS, a row per supplier, series and number; the second reads the file again and
 * hands each line to m_posting with the series standing in its row. DocMDS is thus the link
 * between the passes, and what the user chooses there decides where a document goes. m_previewed
 * tells which pass is due, and a change of file name sets it back. The series list and line cap
 * must be loaded by FormCreate before either pass.
 */
#include "SmileDoc.h"
#include "SmileFormParts.h"
#include "SmileLink.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/odbc/OdbcError.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TSmileImportDoc::TSmileImportDoc(QWidget *parent, odbc::Connection *link, TRemoteDbaseDM *files)
    : T_BForm(parent)
    , TrnMDS(new TdxMemData(this))
    , DocMDS(new TdxMemData(this))
    , m_link(link)
    , m_files(files)
    , m_docSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("SmileImportDoc"));
    setWindowTitle(tr("Εισαγωγή παραστατικών από CARREFOUR"));

    TrnMDS->setObjectName(QStringLiteral("TrnMDS"));
    TrnMDS->AddField(QStringLiteral("id"), ftInteger);
    TrnMDS->AddField(QStringLiteral("Code"), ftString, 3);
    TrnMDS->AddField(QStringLiteral("Desc"), ftString, 39);
    TrnMDS->AddField(QStringLiteral("Kind"), ftInteger);

    DocMDS->setObjectName(QStringLiteral("DocMDS"));
    DocMDS->AddField(QStringLiteral("SupplCode"), ftString, 15);
    DocMDS->AddField(QStringLiteral("DocSCode"), ftString, 5);
    DocMDS->AddField(QStringLiteral("DocNumber"), ftString, 9);
    DocMDS->AddField(QStringLiteral("DocDate"), ftDate);
    DocMDS->AddField(QStringLiteral("DocDelivDate"), ftDate);
    DocMDS->AddField(QStringLiteral("DocValue"), ftFloat).SetCurrency(true);
    DocMDS->AddField(QStringLiteral("DocLines"), ftSmallint);
    DocMDS->AddField(QStringLiteral("DocSerID"), ftInteger);
    // The loop covers just the fields added so far, so of these DocSerID alone stays editable. The
    // lookup fields come after it: TrnCode is left writable for choosing a series in the grid,
    // while the other two are made read-only by hand.
    for (TField *field : DocMDS->Fields())
        field->SetReadOnly(field->FieldName() != u"DocSerID");
    // The three lookups take their values from TrnMDS by DocSerID, so setting that one id changes
    // the code, description and kind shown in the row.
    DocMDS->AddLookupField(QStringLiteral("TrnCode"), ftString, 3, QStringLiteral("DocSerID"), TrnMDS,
                           QStringLiteral("id"), QStringLiteral("Code"));
    DocMDS->AddLookupField(QStringLiteral("StrnDesc"), ftString, 39, QStringLiteral("DocSerID"), TrnMDS,
                           QStringLiteral("id"), QStringLiteral("Desc"))
        .SetReadOnly(true);
    DocMDS->AddLookupField(QStringLiteral("TrnKind"), ftInteger, 0, QStringLiteral("DocSerID"), TrnMDS,
                           QStringLiteral("id"), QStringLiteral("Kind"))
        .SetReadOnly(true);
    DocMDS->SetSortedField(QStringLiteral("DocNumber"));
    m_docSource->SetDataSet(DocMDS);

    auto *criteria = SmileSection(tr("Στοιχεία εισαγωγής"), PanMain);
    auto *criteriaForm = new QFormLayout(criteria);
    auto *file = new QHBoxLayout;
    FnEdit = new QLineEdit(criteria);
    FnEdit->setObjectName(QStringLiteral("FnEdit"));
    FnEdit->setMaxLength(63);
    FnEdit->setMinimumWidth(320);
    Button1 = new QPushButton(QStringLiteral("..."), criteria);
    Button1->setObjectName(QStringLiteral("Button1"));
    file->addWidget(FnEdit, 1);
    file->addWidget(Button1);
    criteriaForm->addRow(tr("Αρχείο"), file);
    TrnCombo = new QComboBox(criteria);
    TrnCombo->setObjectName(QStringLiteral("TrnCombo"));
    TrnCombo->setMinimumContentsLength(6);
    criteriaForm->addRow(tr("Προτεινόμενη Σειρά "), TrnCombo);

    DocGrid = new TDBGrid(PanMain);
    DocGrid->setObjectName(QStringLiteral("DocGrid"));
    DocGrid->SetDataSource(m_docSource);
    DocGrid->SetColumns({{QStringLiteral("SupplCode"), tr("Προμηθευτής"), 110, true},
                         {QStringLiteral("DocSCode"), tr("Σειρά"), 50, true},
                         {QStringLiteral("DocNumber"), tr("Αριθμός"), 80, true},
                         {QStringLiteral("DocDate"), tr("Ημερ/νία"), 80, true},
                         {QStringLiteral("DocDelivDate"), tr("Παράδοση"), 80, true},
                         {QStringLiteral("DocValue"), tr("Καθ.Αξία"), 90, true},
                         {QStringLiteral("DocLines"), tr("Είδη (Σειρές)"), 110, true},
                         {QStringLiteral("TrnCode"), tr("Σειρά ΚΕΦΑΛΑΙΟΥ"), 140, true},
                         {QStringLiteral("StrnDesc"), QStringLiteral(" "), 200, true}});
    DocGrid->setMinimumSize(480, 180);
    DocGrid->hide();

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(criteria);
    layout->addWidget(DocGrid, 1);

    ChooseOpenFile = [](QWidget *owner, const QString &caption, const QString &proposed, const QString &filter) {
        return QFileDialog::getOpenFileName(owner, caption, proposed, filter);
    };
    ShowError = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(FnEdit, &QLineEdit::textChanged, this, [this] { FileChanged(); });
    connect(TrnCombo, &QComboBox::currentIndexChanged, this, [this] { ProposedSeriesChanged(); });
    resize(1000, 520);
}

TSmileImportDoc::~TSmileImportDoc() = default;

void TSmileImportDoc::FormCreate()
{
    T_BForm::FormCreate();
    if (!m_link)
        m_link = SmileErpLink();
    // m_ownersFiles records that the module came from the holder, so that closeEvent gives back
    // only what was taken here and leaves a module passed in by the caller alone.
    if (!m_files && ErpConnectors()) {
        m_files = ErpConnectors()->Smile();
        m_ownersFiles = true;
    }
    // The close is put off to the event loop by a zero timer, because the form is still being
    // created at this point.
    if (!m_link || !m_files) {
        // Without the ERP link or the Smile file module the window does not open.
        QTimer::singleShot(0, this, [this] { CloseWindow(); });
        return;
    }
    TrnMDS->Close();
    TrnMDS->Open();
    m_series = LoadSmileDocumentSeries(*m_link);
    // The first item added to an empty combo box becomes the current one and would fire
    // ProposedSeriesChanged. With signals blocked and the index set back to -1 no series is
    // proposed until the user picks one; UpdateOK is therefore called by hand below.
    const QSignalBlocker quiet(TrnCombo);
    for (const TSmileDocSeries &series : m_series) {
        TrnMDS->Append();
        TrnMDS->FieldByName(QStringLiteral("id")).SetAsInteger(series.id);
        TrnMDS->FieldByName(QStringLiteral("Code")).SetAsString(series.code);
        TrnMDS->FieldByName(QStringLiteral("Desc")).SetAsString(series.desc);
        TrnMDS->FieldByName(QStringLiteral("Kind")).SetAsInteger(series.kind);
        TrnMDS->Post();
        TrnCombo->addItem(series.code, series.id);
    }
    TrnCombo->setCurrentIndex(-1);
    m_lineCap = SmilePurchaseLineCap(*m_link);
    UpdateOK();
}

int TSmileImportDoc::ProposedSeries() const
{
    // Each item carries its series id as data. UpdateOK reads 0 as no choice and keeps the OK
    // button disabled.
    return TrnCombo->currentIndex() < 0 ? 0 : TrnCombo->currentData().toInt();
}

void TSmileImportDoc::UpdateOK()
{
    BtnOK->setEnabled(!FnEdit->text().isEmpty() && ProposedSeries() != 0);
}

void TSmileImportDoc::ProposedSeriesChanged()
{
    // Once documents are previewed, a newly proposed series goes into each row and replaces
    // choices made row by row. Before a preview DocMDS is closed and just the OK button is brought
    // up to date.
    if (DocMDS->Active()) {
        const int series = ProposedSeries();
        for (DocMDS->First(); !DocMDS->Eof(); DocMDS->Next()) {
            DocMDS->Edit();
            DocMDS->FieldByName(QStringLiteral("DocSerID")).SetAsInteger(series);
            DocMDS->Post();
        }
        DocMDS->First();
    }
    UpdateOK();
}

void TSmileImportDoc::FileChanged()
{
    // Another file is previewed anew before anything is posted.
    if (m_previewed) {
        // This runs on any edit of the name, so typing a character and deleting it again also
        // drops the preview along with the series chosen in it.
        m_previewed = false;
        DocMDS->Close();
        DocGrid->hide();
    }
    UpdateOK();
}

void TSmileImportDoc::closeEvent(QCloseEvent *event)
{
    if (m_ownersFiles && ErpConnectors())
        ErpConnectors()->ReleaseSmile();
    // Clearing the flag keeps a second close event from releasing the module twice, and stops
    // BtnOKClick from fetching it again.
    m_ownersFiles = false;
    T_BForm::closeEvent(event);
}

void TSmileImportDoc::Button1Click()
{
    const QString chosen = ChooseOpenFile(this, windowTitle(), QStringLiteral("bl.dat"),
                                          QStringLiteral("CarreFour  Item Files (*.dat);;All files (*.*)"));
    // A cancelled dialog returns an empty name and leaves the present file and its preview as they
    // are.
    if (!chosen.isEmpty())
        FnEdit->setText(chosen);
}

void TSmileImportDoc::ReadFile(const std::function<void(const TRemoteDocumentLineRecord &)> &perLine)
{
    // The handler holds perLine by reference, which is valid only during this call. It is
    // therefore removed on both ways out, or a later import through the same module would call a
    // function that is gone.
    m_files->OnDocumentLine = [&perLine](TRemoteDbaseDM &module) { perLine(module.RemoteDocumentLineRecord); };
    try {
        m_files->ImportDocuments(FnEdit->text(), 0);
    } catch (...) {
        m_files->OnDocumentLine = nullptr;
        throw;
    }
    m_files->OnDocumentLine = nullptr;
}

void TSmileImportDoc::BtnOKClick()
{
    // Another Smile window that closed meanwhile freed the module: take the one made anew.
    if (!m_files && m_ownersFiles && ErpConnectors())
        m_files = ErpConnectors()->Smile();
    // The method is public and can be called without a click, so the button's state is checked
    // here as well.
    if (!m_link || !m_files || !BtnOK->isEnabled())
        return;
    if (!m_previewed)
        Preview();
    else
        Post();
}

bool TSmileImportDoc::LocateDocument(const TRemoteDocumentLineRecord &line)
{
    // All three values are needed, since two suppliers may use the same document number. A hit
    // also makes the row current, and both callers go on to read or edit that current row.
    return DocMDS->Locate(QStringLiteral("SupplCode;DocSCode;DocNumber"),
                          QVariantList{line.SupplierCode, line.SeriesCode, line.DocNumber});
}

void TSmileImportDoc::PreviewLine(const TRemoteDocumentLineRecord &line)
{
    // Lines of a document need not follow each other in the file. For three lines worth 10.00,
    // 5.50 and 4.50 the first appends a row with DocLines 1 and DocValue 10.00, and the next two
    // bring it to 2 and 15.50, then 3 and 20.00.
    if (LocateDocument(line)) {
        DocMDS->Edit();
        TField &lines = DocMDS->FieldByName(QStringLiteral("DocLines"));
        lines.SetComputedValue(lines.AsInteger() + 1);
        TField &value = DocMDS->FieldByName(QStringLiteral("DocValue"));
        value.SetComputedValue(value.AsFloat() + line.LineValue());
    } else {
        DocMDS->Append();
        DocMDS->FieldByName(QStringLiteral("SupplCode")).SetComputedValue(line.SupplierCode);
        DocMDS->FieldByName(QStringLiteral("DocSCode")).SetComputedValue(line.SeriesCode);
        DocMDS->FieldByName(QStringLiteral("DocNumber")).SetComputedValue(line.DocNumber);
        // Both dates come from the first line met; later lines of the document add to count and
        // value only.
        DocMDS->FieldByName(QStringLiteral("DocDate")).SetComputedValue(line.DocDate.date());
        DocMDS->FieldByName(QStringLiteral("DocDelivDate")).SetComputedValue(line.DeliveryDate.date());
        DocMDS->FieldByName(QStringLiteral("DocLines")).SetComputedValue(1);
        DocMDS->FieldByName(QStringLiteral("DocValue")).SetComputedValue(line.LineValue());
        DocMDS->FieldByName(QStringLiteral("DocSerID")).SetAsInteger(ProposedSeries());
    }
    DocMDS->Post();
}

void TSmileImportDoc::Preview()
{
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    // Closing and reopening starts from an empty set, so lines left by a failed reading are not
    // counted twice.
    DocMDS->Close();
    DocMDS->Open();
    {
        TCursorGuard hourglass;
        // The grid does not follow each row while the file is read. The call must be matched by
        // EnableControls on the failing path too, or the grid would stay frozen.
        DocMDS->DisableControls();
        try {
            ReadFile([this](const TRemoteDocumentLineRecord &line) { PreviewLine(line); });
        } catch (...) {
            DocMDS->EnableControls();
            BtnOK->setEnabled(true);
            BtnCancel->setEnabled(true);
            throw;
        }
        DocMDS->EnableControls();
    }
    DocMDS->First();
    DocGrid->show();
    // Set only after a complete reading: when ReadFile throws, the next OK previews again instead
    // of posting.
    m_previewed = true;
    BtnOK->setEnabled(true);
    BtnCancel->setEnabled(true);
}

void TSmileImportDoc::PostDeliveryLine(const TRemoteDocumentLineRecord &line)
{
    // A document the preview did not list is not posted unseen.
    if (!LocateDocument(line))
        return;
    const int seriesId = DocMDS->FieldByName(QStringLiteral("DocSerID")).AsInteger();
    TSmileDocSeries series;
    // The row keeps just the series id, while posting needs the whole record, so it is looked up
    // among the loaded series.
    for (const TSmileDocSeries &candidate : m_series)
        if (candidate.id == seriesId)
            series = candidate;
    // RecId is the same for all lines of one row, which lets the posting notice where a new
    // document begins.
    m_posting->PostLine(line, DocMDS->FieldByName(QStringLiteral("RecId")).AsInteger(), series);
}

void TSmileImportDoc::Post()
{
    // A series just chosen in the grid may still be in an unposted edit; it has to be in the row
    // before the lines look it up.
    DocMDS->CheckBrowseMode();
    m_posting = std::make_unique<TSmileDeliveryPosting>(*m_link, m_lineCap,
                                                        [this](const QString &text) { ShowError(text); });
    try {
        TCursorGuard hourglass;
        ReadFile([this](const TRemoteDocumentLineRecord &line) { PostDeliveryLine(line); });
        // A document is otherwise finished when a line of the next one arrives, so the last one
        // needs this call to be committed.
        m_posting->Finish();
    } catch (const odbc::Error &error) {
        // The last document could not be finished: it is rolled back and the window stays open.
        m_posting.reset();
        ShowError(error.Text());
        // m_previewed is still set, so the next OK posts again. Documents committed earlier in
        // this run are then passed by and listed as already held.
        return;
    }
    // The list is copied first because the reset frees the object that holds it.
    const QStringList posted = m_posting->AlreadyPosted;
    m_posting.reset();
    if (!posted.isEmpty())
        ShowError(tr("Τα παραστατικά υπάρχουν ήδη στο Smile και δεν καταχωρήθηκαν ξανά:\r\n")
                  + posted.join(QStringLiteral("\r\n")));
    CloseWindow();
}
