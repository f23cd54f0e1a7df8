/*
 * Edits the store server settings through a one-row dataset: LoadParams copies the stored
 * application values into its fields, the bound controls change them there, and SaveParams writes
 * them back. The approved terminals and the document counter bypass that row; they are read from
 * and changed in the database at once, so a deletion or a reset does not wait for SaveParams. The
 * window also serves a running store server, which it joins for the log in the constructor and for
 * approvals in FormShow, and leaves in the destructor. The server then calls back into it to add
 * log lines, approve devices and refresh the terminal list.
 */
#include "StoreServerParamForm.h"

#include <exchange/storeserver/StoreServer.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>
#include <core/text/textfiles.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// These names are the storage keys of the settings and differ from the field names of PrmFDS:
// STORE_SERVER_FORM holds VF_ID and STORE_SERVER_PRINTER holds PR_ID. LoadParams and SaveParams
// must use the same pairs, and renaming a key leaves the values already stored under the old name
// unread.
const QString FormKey = QStringLiteral("STORE_SERVER_FORM");
const QString PrinterKey = QStringLiteral("STORE_SERVER_PRINTER");
const QString GroupKey = QStringLiteral("STORE_GL_CODE");
const QString StockUnitKey = QStringLiteral("STORE_STOCK_ID");
const QString PcNameKey = QStringLiteral("STORE_PCNAME");

// A list the combos pick from, read on the window's transaction.
TFIBDataSet *NewList(QObject *owner, const char *name, const QString &sql)
{
    auto *list = new TFIBDataSet(owner);
    list->setObjectName(QLatin1String(name));
    list->SetTag(-1);
    list->SetSelectSQL(sql);
    return list;
}

// Ties two datasets together: the rows to pick from come from list, while the picked key goes into
// a field of the master row. StockUnitCombo, for example, shows SU_DESC and stores the SU_ID of
// the chosen row in STORE_STOCK_ID.
TDBLookupComboBox *NewCombo(QWidget *parent, TDataSource &master, TFIBDataSet *list, const char *name,
                            const char *key, const char *text, const char *field)
{
    auto *source = new TDataSource(parent);
    source->SetDataSet(list);
    auto *combo = new TDBLookupComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->SetListSource(source);
    combo->SetKeyField(QLatin1String(key));
    combo->SetListField(QLatin1String(text));
    combo->SetDataSource(&master);
    combo->SetDataField(QLatin1String(field));
    return combo;
}

} // namespace

TStoreServerParamForm::TStoreServerParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , Pages(new QTabWidget(PanData))
{
    setObjectName(QStringLiteral("StoreServerParamForm"));
    setWindowTitle(tr("Παράμετροι Store Server"));
    // A cancelled box gives nullopt, while OK on a blank box gives an empty string. ApproveDevice
    // depends on the difference: the first still adds the device under the default name, the
    // second adds nothing.
    AskDeviceName = [](QWidget *owner) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(owner, tr("Ονομα τερματικού"), tr("Εισάγετε όνομα"),
                                                   QLineEdit::Normal, tr("Τερματικό"), &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };
    AskLogFileName = [](QWidget *owner) {
        return QFileDialog::getSaveFileName(owner, QString(), QStringLiteral("StoreServer.log"));
    };
    // The query only supplies one row of placeholders to bind the controls to; the real values
    // come from LoadParams. The -1 in the integer columns is also the default LoadParams uses for
    // a setting that was never stored.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT D, CAST(-1 AS INTEGER) AS VF_ID, CAST(-1 AS INTEGER) AS PR_ID, CAST('' AS VARCHAR(50)) AS STORE_PCNAME, "
        "CAST(-1 AS INTEGER) AS STORE_GL_CODE, CAST(-1 AS INTEGER) AS STORE_STOCK_ID FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("VF_ID"), ftInteger);
    PrmFDS->AddField(QStringLiteral("PR_ID"), ftInteger);
    // The length of 50 matches the VARCHAR(50) cast in the query above; the two have to change
    // together.
    PrmFDS->AddField(QStringLiteral("STORE_PCNAME"), ftString, 50);
    PrmFDS->AddField(QStringLiteral("STORE_GL_CODE"), ftInteger);
    PrmFDS->AddField(QStringLiteral("STORE_STOCK_ID"), ftInteger);

    FormsFDS = NewList(this, "FormsFDS", QStringLiteral("SELECT VF_ID, VF_DESC FROM VFORM WHERE DK_ID = 2 ORDER BY VF_DESC"));
    PrintersFDS = NewList(this, "PrintersFDS", QStringLiteral("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_DESC"));
    GroupsFDS = NewList(this, "GroupsFDS", QStringLiteral("SELECT * FROM ITEMGLGROUP ORDER BY IGG_ID"));
    StockUnitsFDS = NewList(this, "StockUnitsFDS", QStringLiteral("SELECT * FROM STOCKUNIT ORDER BY SU_CODE"));
    TerminalsFDS = NewList(this, "TerminalsFDS",
                           QStringLiteral("select  * from store_terminals where st_type = 0 order by st_name"));

    auto *settings = new QWidget(Pages);
    EdPcName = new TDBEdit(settings);
    EdPcName->setObjectName(QStringLiteral("EdPcName"));
    EdPcName->SetDataSource(&MasterSource());
    EdPcName->SetDataField(QStringLiteral("STORE_PCNAME"));
    CbCurrentPc = new QCheckBox(tr("Σύνδεση στο τρέχον PC "), settings);
    CbCurrentPc->setObjectName(QStringLiteral("CbCurrentPc"));
    FormCombo = NewCombo(settings, MasterSource(), FormsFDS, "FormCombo", "VF_ID", "VF_DESC", "VF_ID");
    PrinterCombo = NewCombo(settings, MasterSource(), PrintersFDS, "PrinterCombo", "PR_ID", "PR_DESC", "PR_ID");
    GroupCombo = NewCombo(settings, MasterSource(), GroupsFDS, "GroupCombo", "IGG_ID", "IGG_DESC", "STORE_GL_CODE");
    StockUnitCombo =
        NewCombo(settings, MasterSource(), StockUnitsFDS, "StockUnitCombo", "SU_ID", "SU_DESC", "STORE_STOCK_ID");
    LblDocNo = new QLabel(settings);
    LblDocNo->setObjectName(QStringLiteral("LblDocNo"));
    BtnRefreshDocNo = new QPushButton(tr("Ανανέωση"), settings);
    BtnRefreshDocNo->setObjectName(QStringLiteral("BtnRefreshDocNo"));
    BtnResetDocNo = new QPushButton(tr("Μηδενισμός"), settings);
    BtnResetDocNo->setObjectName(QStringLiteral("BtnResetDocNo"));
    auto *pcRow = new QHBoxLayout;
    pcRow->addWidget(EdPcName, 1);
    pcRow->addWidget(CbCurrentPc);
    auto *counterRow = new QHBoxLayout;
    counterRow->addWidget(LblDocNo, 1);
    counterRow->addWidget(BtnRefreshDocNo);
    counterRow->addWidget(BtnResetDocNo);
    auto *form = new QFormLayout(settings);
    form->addRow(tr("Υπολογιστής Store Server"), pcRow);
    form->addRow(tr("Φόρμα εκτύπωσης καρτελακιών"), FormCombo);
    form->addRow(tr("Εκτυπωτής καρτελακιών"), PrinterCombo);
    form->addRow(tr("Λογιστική ομάδα νέων ειδών"), GroupCombo);
    form->addRow(tr("Μονάδα μέτρησης νέων ειδών"), StockUnitCombo);
    form->addRow(tr("Αρίθμηση παραστατικών :"), counterRow);
    Pages->addTab(settings, tr("Παράμετροι"));

    auto *terminals = new QWidget(Pages);
    auto *terminalsSource = new TDataSource(this);
    terminalsSource->SetDataSet(TerminalsFDS);
    TerminalsGrid = new TDBGrid(terminals);
    TerminalsGrid->setObjectName(QStringLiteral("TerminalsGrid"));
    TerminalsGrid->SetDataSource(terminalsSource);
    TerminalsGrid->SetReadOnly(true);
    TerminalsGrid->SetRowSelect(true);
    TerminalsGrid->SetColumns({{QStringLiteral("ST_NAME"), tr("Τερματικό"), 240, true}});
    auto *deleteAction = new QAction(tr("Διαγραφή εγγραφής"), TerminalsGrid);
    deleteAction->setObjectName(QStringLiteral("MenuDeleteTerminal"));
    // With this policy the right-click menu of the grid is built from the actions added to it, so
    // the delete action appears only because of addAction below.
    TerminalsGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    TerminalsGrid->addAction(deleteAction);
    (new QVBoxLayout(terminals))->addWidget(TerminalsGrid);
    Pages->addTab(terminals, tr("Τερματικά"));

    auto *log = new QWidget(Pages);
    LogMemo = new QPlainTextEdit(log);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    // Beyond 10000 lines the oldest ones are dropped from the view. SaveLogClick writes what the
    // view holds, so a saved file has no more than that either.
    LogMemo->setMaximumBlockCount(10000);
    BtnClearLog = new QToolButton(log);
    BtnClearLog->setObjectName(QStringLiteral("BtnClearLog"));
    BtnClearLog->setText(tr("Καθαρισμός Log"));
    BtnSaveLog = new QToolButton(log);
    BtnSaveLog->setObjectName(QStringLiteral("BtnSaveLog"));
    BtnSaveLog->setText(tr("Αποθήκευση log αρχείου "));
    auto *logTools = new QHBoxLayout;
    logTools->addWidget(BtnClearLog);
    logTools->addWidget(BtnSaveLog);
    logTools->addStretch(1);
    auto *logLayout = new QVBoxLayout(log);
    logLayout->addLayout(logTools);
    logLayout->addWidget(LogMemo, 1);
    Pages->addTab(log, tr("Log"));

    (new QVBoxLayout(PanData))->addWidget(Pages);

    // Connected to clicked, which setChecked does not emit, so the tick that LoadParams sets does
    // not run CurrentPcClick and overwrite the name just loaded.
    connect(CbCurrentPc, &QCheckBox::clicked, this, &TStoreServerParamForm::CurrentPcClick);
    connect(BtnRefreshDocNo, &QPushButton::clicked, this, &TStoreServerParamForm::ShowDocumentCounter);
    connect(BtnResetDocNo, &QPushButton::clicked, this, &TStoreServerParamForm::ResetDocumentCounter);
    connect(deleteAction, &QAction::triggered, this, &TStoreServerParamForm::DeleteTerminalClick);
    // Empties the view only; no file or database row is touched.
    connect(BtnClearLog, &QToolButton::clicked, LogMemo, &QPlainTextEdit::clear);
    connect(BtnSaveLog, &QToolButton::clicked, this, &TStoreServerParamForm::SaveLogClick);
    resize(620, 420);
    // Attached last, because the server may hand over log lines from here on and AppendLogLine
    // needs LogMemo to exist.
    if (TStoreServer *server = RunningStoreServer())
        server->AttachLogWindow(this);
}

TStoreServerParamForm::~TStoreServerParamForm()
{
    // The server must forget this window before its widgets go, or a later log line or approval
    // would reach a destroyed object. The server is looked up again instead of being remembered,
    // so one that has ended since is not touched.
    if (TStoreServer *server = RunningStoreServer())
        server->DetachWindow(this);
}

void TStoreServerParamForm::FormShow()
{
    T_ParamForm::FormShow();
    if (TStoreServer *server = RunningStoreServer()) {
        server->AttachApprovalWindow(this);
        // The state is written through the server's own log, to which this window has been
        // attached since its constructor. When the server is not active and a reason for the
        // failed start is known, that reason follows as a second line.
        server->Log(server->IsActive() ? QStringLiteral("Server started.") : QStringLiteral("Server stopped."));
        if (!server->IsActive() && !server->StartFailure().isEmpty())
            server->Log(server->StartFailure());
    }
}

void TStoreServerParamForm::FormCreate()
{
    T_ParamForm::FormCreate();
    GroupsFDS->Open();
    StockUnitsFDS->Open();
    FormsFDS->Open();
    PrintersFDS->Open();
    OpenTerminals();
    ShowDocumentCounter();
    Pages->setCurrentIndex(0);
}

// A setting that was never stored arrives as -1, or as an empty computer name, and SaveParams
// writes it back in that form if the user leaves it alone.
void TStoreServerParamForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("VF_ID")).SetAsInteger(GetAppInfoInt(FormKey, -1));
    PrmFDS->FieldByName(QStringLiteral("PR_ID")).SetAsInteger(GetAppInfoInt(PrinterKey, -1));
    PrmFDS->FieldByName(QStringLiteral("STORE_GL_CODE")).SetAsInteger(GetAppInfoInt(GroupKey, -1));
    PrmFDS->FieldByName(QStringLiteral("STORE_STOCK_ID")).SetAsInteger(GetAppInfoInt(StockUnitKey, -1));
    const QString pcName = GetAppInfoValue(PcNameKey, QString());
    PrmFDS->FieldByName(QStringLiteral("STORE_PCNAME")).SetAsString(pcName);
    // The tick is not stored but derived from the name. The comparison is case-sensitive, so a
    // stored "Store1" leaves the box clear on a computer called "STORE1".
    CbCurrentPc->setChecked(pcName == GetPCName());
}

void TStoreServerParamForm::SaveParams()
{
    SetAppInfoInt(FormKey, PrmFDS->FieldByName(QStringLiteral("VF_ID")).AsInteger());
    SetAppInfoInt(PrinterKey, PrmFDS->FieldByName(QStringLiteral("PR_ID")).AsInteger());
    SetAppInfoInt(GroupKey, PrmFDS->FieldByName(QStringLiteral("STORE_GL_CODE")).AsInteger());
    SetAppInfoInt(StockUnitKey, PrmFDS->FieldByName(QStringLiteral("STORE_STOCK_ID")).AsInteger());
    SetAppInfoValue(PcNameKey, PrmFDS->FieldByName(QStringLiteral("STORE_PCNAME")).AsString());
}

// Ticking replaces whatever name was typed, and clearing the tick empties the field without
// bringing the earlier name back. The row is put in edit mode before the field is written, and the
// stored setting changes only with SaveParams.
void TStoreServerParamForm::CurrentPcClick(bool checked)
{
    MasterSource().Edit();
    PrmFDS->FieldByName(QStringLiteral("STORE_PCNAME")).SetAsString(checked ? GetPCName() : QString());
}

void TStoreServerParamForm::ShowDocumentCounter()
{
    // GEN_ID with a step of 0 returns the current value without advancing the generator, so
    // refreshing the label uses up no document number.
    const QVariant number = fb::SelectValue(
        IBTransaction(), QStringLiteral("SELECT GEN_ID(STORE_TERMINAL_DOC_SEQ, 0) AS docno FROM DUAL"));
    LblDocNo->setText(number.toString());
}

void TStoreServerParamForm::ResetDocumentCounter()
{
    fb::Query reset(&IBTransaction(), QStringLiteral("SET GENERATOR STORE_TERMINAL_DOC_SEQ TO 0"));
    reset.execute();
    // The retaining commit keeps the transaction context alive, so the lists read on the same
    // transaction stay usable. The label is then read back from the database instead of being set
    // to 0 here.
    IBTransaction().commitRetaining();
    ShowDocumentCounter();
}

// Closing first makes Open run the query again; on an open dataset the rows already fetched would
// stay. FormCreate, DeleteTerminalClick and DeviceAdded all come through here.
void TStoreServerParamForm::OpenTerminals()
{
    TerminalsFDS->Close();
    TerminalsFDS->Open();
}

void TStoreServerParamForm::DeleteTerminalClick()
{
    try {
        // The question is asked only when there is a current row, since the ST_ID to delete is
        // taken from it. If the delete throws, the commit is skipped.
        if (TerminalsFDS->Active() && !TerminalsFDS->IsEmpty()
            && AskQuestion(tr("Να το τερματικό από τη λίστα;"), QString(), mrYes) == mrYes) {
            fb::Query remove(&IBTransaction(), QStringLiteral("delete from store_terminals where st_id=:st_id"));
            remove.setParam(QStringLiteral("st_id"), TerminalsFDS->FieldByName(QStringLiteral("ST_ID")).Value());
            remove.execute();
            IBTransaction().commitRetaining();
        }
    } catch (const std::exception &) {
        // A device that cannot be deleted stays listed; the list shows what is stored.
    }
    // Stands outside the try block so that the list is read again after a deletion, a refusal and
    // a failure alike.
    OpenTerminals();
}

TStoreDeviceApproval TStoreServerParamForm::ApproveDevice(const QString &deviceId, const QString &address)
{
    // Returned untouched when the operator says no or confirms a blank name; the fields are filled
    // in only once a usable name is known.
    TStoreDeviceApproval answer;
    // The id and the address let the operator tell the device in hand from others asking.
    const QString question = tr("Να προστεθεί το τερματικό;") + QStringLiteral("\n\n")
        + tr("Κωδικός τερματικού: %1").arg(deviceId) + u'\n' + tr("Διεύθυνση: %1").arg(address);
    if (AskQuestion(question, QString(), mrYes) != mrYes)
        return answer;
    // A cancelled name box answers its default text, so the device is added as "Τερματικό".
    const QString name = AskDeviceName(this).value_or(tr("Τερματικό"));
    if (!name.isEmpty()) {
        answer.Approved = true;
        answer.DeviceName = name;
        // Type 0 is also the st_type that the TerminalsFDS query selects, so a different value
        // here would need that filter looked at too.
        answer.DeviceType = 0;
    }
    return answer;
}

// False covers both a cancelled file box and a failed write, but only the failed write shows a
// message.
bool TStoreServerParamForm::SaveLogClick()
{
    const QString fileName = AskLogFileName(this);
    if (fileName.isEmpty())
        return false;
    // The text of the view has no line end after its last line, so one is added to close it. An
    // empty log stays empty and gives a file of zero bytes.
    QString text = LogMemo->toPlainText();
    if (!text.isEmpty())
        text += u'\n';
    // The log names devices, addresses and request parameters: for the program's user only.
    if (WritePrivateTextFile(fileName, text.toUtf8(), false) != 0) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TStoreServerParamForm::DeviceAdded()
{
    OpenTerminals();
}

void TStoreServerParamForm::AppendLogLine(const QString &line)
{
    // Keeps the log from starting with a blank line, for instance right after it was cleared; once
    // there is text, empty lines are kept as separators.
    if (line.isEmpty() && LogMemo->document()->isEmpty())
        return;
    LogMemo->appendPlainText(line);
}
