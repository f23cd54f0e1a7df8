/*
 * Runs one exchange with the e-invoicing provider at a time and displays what came of it. Every
 * operation is forwarded to the TProviderDocumentExchange the window owns; ShowView then copies
 * the exchange's View into the widgets, so the window keeps no result of its own. The constructor
 * builds the widgets, hooks the exchange's question to a message box and fills the window once, in
 * that order. The two free functions at the end run one operation through a form and, when it
 * returns false, turn that form into the failure dialog.
 */
#include "ProviderSendFrm.h"

#include "ProviderJsonHighlighter.h"

#include <tax/providers/InvProvider.h>
#include <tax/providers/ProviderDocumentExchange.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

std::unique_ptr<TProvider> CreateSiteProvider()
{
    // 1 is the id asked for when the setting PROVIDER_ID gives none. The result is dereferenced
    // right after, so this relies on the look-up raising rather than returning null for an id it
    // does not know.
    std::unique_ptr<TProvider> provider =
        TProviderManager().GetInvProvider(GetAppInfoInt(QStringLiteral("PROVIDER_ID"), 1));
    LoadProviderAccount(*provider);
    return provider;
}

// Delegates to the constructor below. The arguments are evaluated first, so DataMod has to exist
// by now, and an exception from CreateSiteProvider leaves before a window is built.
TProviderSendForm::TProviderSendForm(QWidget *parent)
    : TProviderSendForm(CreateSiteProvider(), DataMod->IBase, ProviderJournalPath(), parent)
{
}

TProviderSendForm::TProviderSendForm(std::unique_ptr<TProvider> provider, fb::Connection &connection,
                                     const QString &journalPath, QWidget *parent)
    : T_ModalForm(parent)
    , m_exchange(std::make_unique<TProviderDocumentExchange>(std::move(provider), connection, journalPath))
{
    setObjectName(QStringLiteral("ProviderSendForm"));
    setWindowTitle(tr("Αποτελέσματα αποστολής ηλεκτρονικής τιμολόγησης"));
    // Has to come before ShowView: the widget members have no value until BuildWindow sets them.
    BuildWindow();
    // An answer other than Yes counts as a refusal. The lambda may keep this, since the exchange
    // it is stored in belongs to the window.
    m_exchange->AskRecover = [this](const QString &question) {
        return AskQuestion(question, QString(), mrNo) == mrYes;
    };
    resize(600, 400);
    ShowView();
}

// Defined here because unique_ptr needs the complete TProviderDocumentExchange to delete it, and
// the header only declares that class.
TProviderSendForm::~TProviderSendForm() = default;

// Creates the widgets as children of PanClient, so Qt deletes them with the window and the members
// are plain pointers. The signals are connected last, when their senders exist.
void TProviderSendForm::BuildWindow()
{
    BtnCancel->setVisible(false);
    Pages = new QTabWidget(PanClient);
    auto *page = new QWidget(Pages);
    auto *tools = new QToolBar(page);
    QAction *save = tools->addAction(tr("Αποθήκευση παραστατικού XML"));
    save->setObjectName(QStringLiteral("SaveAction"));
    QAction *copy = tools->addAction(tr("Αντιγραφή στο πρόχειρο"));
    copy->setObjectName(QStringLiteral("CopyAction"));
    JsonMemo = new QPlainTextEdit(page);
    JsonMemo->setObjectName(QStringLiteral("JsonMemo"));
    JsonMemo->setReadOnly(true);
    new TProviderJsonHighlighter(JsonMemo->document());
    StatusBar = new QStatusBar(page);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->showMessage(CaretPositionText(1, 1));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addWidget(tools);
    pageLayout->addWidget(JsonMemo, 1);
    pageLayout->addWidget(StatusBar);
    Pages->addTab(page, QStringLiteral("Response JSON"));

    auto *fields = new QWidget(PanClient);
    StatusEdt = new QLineEdit(fields);
    StatusEdt->setObjectName(QStringLiteral("StatusEdt"));
    UIDEdt = new QLineEdit(fields);
    UIDEdt->setObjectName(QStringLiteral("UIDEdt"));
    MarkEdt = new QLineEdit(fields);
    MarkEdt->setObjectName(QStringLiteral("MarkEdt"));
    // Read-only instead of disabled, so the uid or mark can still be selected and copied.
    for (QLineEdit *edit : {StatusEdt, UIDEdt, MarkEdt})
        edit->setReadOnly(true);
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Κατάσταση"), StatusEdt);
    form->addRow(QStringLiteral("UID"), UIDEdt);
    form->addRow(QStringLiteral("Mark"), MarkEdt);

    auto *errors = new QGroupBox(tr("Σφάλματα"), PanClient);
    ErrorPanel = errors;
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    ErrorList = new QListWidget(errors);
    ErrorList->setObjectName(QStringLiteral("ErrorList"));
    ErrorList->setMinimumHeight(60);
    auto *copyLine = new QAction(tr("Αντιγραφή"), ErrorList);
    copyLine->setObjectName(QStringLiteral("CopyLineAction"));
    // With this policy Qt makes the right-click menu from the list's own actions; no menu has to
    // be built or shown here.
    ErrorList->setContextMenuPolicy(Qt::ActionsContextMenu);
    ErrorList->addAction(copyLine);
    (new QVBoxLayout(errors))->addWidget(ErrorList);
    ErrorPanel->setVisible(false);

    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(Pages, 1);
    layout->addWidget(fields);
    layout->addWidget(ErrorPanel);

    connect(save, &QAction::triggered, this, &TProviderSendForm::SaveClick);
    connect(copy, &QAction::triggered, this, &TProviderSendForm::CopyClick);
    connect(copyLine, &QAction::triggered, this, &TProviderSendForm::CopyErrorLine);
}

void TProviderSendForm::ShowView()
{
    const TProviderExchangeView &view = m_exchange->View;
    StatusEdt->setText(view.Status);
    QPalette palette = StatusEdt->palette();
    // The normal colour comes from WindowText and not from the Text role, because Text may still
    // be red from an earlier failed operation in the same window.
    palette.setColor(QPalette::Text, view.StatusFailed ? QColor(Qt::red) : palette.color(QPalette::WindowText));
    StatusEdt->setPalette(palette);
    UIDEdt->setText(view.Uid);
    MarkEdt->setText(view.Mark);
    // Setting the same text again would still move the caret back to the start and drop the
    // selection, so an unchanged reply is left alone.
    if (JsonMemo->toPlainText() != view.Memo)
        JsonMemo->setPlainText(view.Memo);
    ErrorList->clear();
    ErrorList->addItems(view.ErrorLines);
    // isVisibleTo, because isVisible is false for every child while the window itself is not yet
    // shown. Once revealed the panel stays, even if a later operation leaves no error lines.
    if (!view.ErrorLines.isEmpty() && !ErrorPanel->isVisibleTo(this)) {
        ErrorPanel->setVisible(true);
        // Makes room for the panel: the initial 400 becomes 500, while a window already taller,
        // say 650, keeps its height.
        resize(width(), qMax(height(), 500));
    }
}

bool TProviderSendForm::SendDocument(const QString &externalSystemId, const QByteArray &json, qint32 userId,
                                     qint32 rcPos, qint32 rcId, qint32 transmissionType)
{
    // The view is shown after a failure as well, so the reply and error lines are there when the
    // caller gets false. The other operations below follow the same pattern.
    const bool sent = m_exchange->SendDocument(externalSystemId, json, userId, rcPos, rcId, transmissionType);
    ShowView();
    return sent;
}

bool TProviderSendForm::RecoverDocument(const QString &externalSystemId, qint32 rcId, qint32 rcPos)
{
    const bool recovered = m_exchange->RecoverDocument(externalSystemId, rcId, rcPos);
    ShowView();
    return recovered;
}

bool TProviderSendForm::RefreshPublishStatus(const QString &externalSystemId, qint32 rcId, qint32 rcPos)
{
    const bool refreshed = m_exchange->RefreshPublishStatus(externalSystemId, rcId, rcPos);
    ShowView();
    return refreshed;
}

bool TProviderSendForm::CancelDocument(const QString &externalSystemId, const QString &mark, qint32 rcPos,
                                       qint32 rcId)
{
    const bool cancelled = m_exchange->CancelDocument(externalSystemId, mark, rcPos, rcId);
    ShowView();
    return cancelled;
}

bool TProviderSendForm::UploadDocumentFile(const QString &name, qint32 rcId, qint32 rcPos)
{
    const bool uploaded = m_exchange->UploadDocumentFile(name, rcId, rcPos);
    ShowView();
    return uploaded;
}

// Call it after the operation: ShowView may have raised the height to 500, and the 270 set here
// has to win. Changing a window flag hides a visible window in Qt, so the dialog must be shown
// afterwards.
void TProviderSendForm::MakeFailureDialog()
{
    setWindowTitle(tr("Αποτυχία αποστολής παραστατικού στον Πάροχο"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    Pages->setVisible(false);
    resize(width(), 270);
}

void TProviderSendForm::SaveClick()
{
    if (JsonMemo->toPlainText().isEmpty())
        return;
    // The suggested name takes the mark, or the status when there is no mark: mark 400001 gives
    // RSP_400001.
    const QString shown = MarkEdt->text().isEmpty() ? StatusEdt->text() : MarkEdt->text();
    SaveJsonText(this, QStringLiteral("RSP_") + shown, JsonMemo->toPlainText());
}

void TProviderSendForm::CopyClick()
{
    // copy takes just the selection, so everything is selected first and stays selected. With an
    // empty reply there is no selection and the clipboard keeps its content.
    JsonMemo->selectAll();
    JsonMemo->copy();
}

void TProviderSendForm::CopyErrorLine()
{
    // No row is current until one is chosen, and then there is nothing to copy.
    if (QListWidgetItem *item = ErrorList->currentItem())
        QApplication::clipboard()->setText(item->text());
}

bool ProviderRefreshPublishStatus(const QString &externalSystemId, qint32 rcId, qint32 rcPos, bool showOnFailure)
{
    TProviderSendForm form;
    if (form.RefreshPublishStatus(externalSystemId, rcId, rcPos))
        return true;
    // The form is local, so with showOnFailure false its error lines are gone when the function
    // returns.
    form.MakeFailureDialog();
    if (showOnFailure)
        form.exec();
    return false;
}

bool ProviderRecoverDocument(TProviderSendForm *form, const QString &externalSystemId, qint32 rcId, qint32 rcPos)
{
    // Declared outside the if so that a form made here lives until the function returns.
    std::unique_ptr<TProviderSendForm> own;
    if (!form) {
        own = std::make_unique<TProviderSendForm>();
        form = own.get();
    }
    if (form->RecoverDocument(externalSystemId, rcId, rcPos))
        return true;
    form->MakeFailureDialog();
    return false;
}
