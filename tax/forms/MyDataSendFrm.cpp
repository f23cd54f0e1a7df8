/*
 * Runs sends, cancellations, classifications and fetches through a TMyDataSender and shows the
 * platform's answer in a window. An operation first checks SendAllowed, then calls the sender, and
 * AfterOperation copies the answer into the fields; a fetch fills them only when the status is not
 * a success. ShowResponse reads through m_shown, which is the window's own sender unless
 * ShowFailure points it at a caller's. The free functions at the end give the program's context of
 * dialogs and login to code that sends without this window, and settle what the journal still
 * holds.
 */
#include "MyDataSendFrm.h"

#include "MyDataXmlView.h"

#include <tax/mydata/MyDataLib.h>
#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/MyDataTransmission.h>

#include <framework/login/LoginSession.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The translation context is fixed here because free functions such as MyDataProgramContext use it
// too, and they have no tr() of their own.
QString SendTr(const char *text)
{
    return QCoreApplication::translate("TMyDataSendForm", text);
}

} // namespace

// Delegates to the full constructor with values read at this moment, so a setting changed later
// does not reach a window that is already open.
TMyDataSendForm::TMyDataSendForm(QWidget *parent)
    : TMyDataSendForm(TMyDataSettings::Read(), DataMod->IBase, GetPCName(), CurrentLoginSession().UserId, parent)
{
}

// m_shown must be set before ShowResponse runs, as that dereferences it unchecked. BuildWindow
// creates ErrorList and ErrorPanel, so the no-rights text can only be added after it.
TMyDataSendForm::TMyDataSendForm(const TMyDataSettings &settings, fb::Connection &connection, const QString &pcName,
                                 int loggedUserId, QWidget *parent)
    : T_ModalForm(parent), m_sender(std::make_unique<TMyDataSender>(settings, connection, pcName))
{
    m_sender->LoggedUserId = loggedUserId;
    m_shown = m_sender.get();
    BuildWindow();
    if (!m_sender->SendAllowed()) {
        ErrorList->addItem(MyDataNoRightsText());
        ErrorPanel->setVisible(true);
    }
}

// Defaulted here and not in the header, where TMyDataSender is only declared: unique_ptr needs the
// complete type to delete it.
TMyDataSendForm::~TMyDataSendForm() = default;

void TMyDataSendForm::BuildWindow()
{
    setObjectName(QStringLiteral("MyDataSendFrm"));
    setWindowTitle(SendTr("Αποτελέσματα αποστολής παραστατικού στην ΑΑΔΕ"));
    auto *pages = new QTabWidget(PanClient);
    auto *page = new QWidget;
    pages->addTab(page, QStringLiteral("Response XML"));
    auto *pageLayout = new QVBoxLayout(page);

    auto *tools = new QToolBar(page);
    tools->addAction(SendTr("Αποθήκευση"), this, [this] { SaveAnswer(); });
    tools->addAction(SendTr("Αντιγραφή"), this, [this] {
        // copy() takes only the selected text, so the whole answer is selected first.
        XmlEdit->selectAll();
        XmlEdit->copy();
    });
    pageLayout->addWidget(tools);

    LowerPanel = new QWidget(page);
    auto *fields = new QFormLayout(LowerPanel);
    StatusEdit = new QLineEdit(LowerPanel);
    UidEdit = new QLineEdit(LowerPanel);
    MarkEdit = new QLineEdit(LowerPanel);
    for (QLineEdit *edit : {StatusEdit, UidEdit, MarkEdit})
        edit->setReadOnly(true);
    fields->addRow(SendTr("Κατάσταση"), StatusEdit);
    fields->addRow(QStringLiteral("UID"), UidEdit);
    fields->addRow(QStringLiteral("Mark"), MarkEdit);
    pageLayout->addWidget(LowerPanel);

    auto *errors = new QGroupBox(SendTr("Σφάλματα"), page);
    ErrorPanel = errors;
    auto *errorLayout = new QVBoxLayout(errors);
    ErrorList = new QListWidget(errors);
    ErrorList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, hence viewport() in the mapping below.
    // The menu can live on the stack because exec returns only after it has closed. With no
    // current item, nothing is copied and the clipboard keeps its content.
    connect(ErrorList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(ErrorList);
        menu.addAction(SendTr("Αντιγραφή"), this, [this] {
            if (QListWidgetItem *item = ErrorList->currentItem())
                QApplication::clipboard()->setText(item->text());
        });
        menu.exec(ErrorList->viewport()->mapToGlobal(at));
    });
    errorLayout->addWidget(ErrorList);
    // Hidden until there is something to report: a missing right, a failed answer or a store
    // error.
    ErrorPanel->setVisible(false);
    pageLayout->addWidget(ErrorPanel);

    XmlEdit = CreateXmlEditor(page);
    pageLayout->addWidget(XmlEdit, 1);
    XmlStatus = new QStatusBar(page);
    XmlStatus->setSizeGripEnabled(false);
    FollowCaret(XmlEdit, XmlStatus);
    pageLayout->addWidget(XmlStatus);

    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    BtnCancel->setVisible(false);
    resize(600, 400);
}

// Returns the window's own sender even while ShowFailure shows another one's answer. The window
// owns it, so the reference must not be kept after the window is freed.
TMyDataSender &TMyDataSendForm::Sender()
{
    return *m_sender;
}

bool TMyDataSendForm::SendAllowed() const
{
    return m_sender->SendAllowed();
}

bool TMyDataSendForm::HasMore() const
{
    return m_sender->HasMore;
}

QString TMyDataSendForm::SentMark() const
{
    return m_sender->SentMark;
}

QString TMyDataSendForm::SentQrUrl() const
{
    return m_sender->SentQrUrl;
}

void TMyDataSendForm::AfterOperation()
{
    // ShowResponse comes first because it clears both the mark and the error list; a mark or store
    // error set before it would be lost.
    ShowResponse();
    // A mark found for a send whose answer had been lost.
    if (MarkEdit->text().isEmpty() && !m_sender->SentMark.isEmpty())
        MarkEdit->setText(m_sender->SentMark);
    // A store error can accompany a successful answer, for which ShowResponse does not open the
    // panel, so it is opened here.
    if (!m_sender->StoreError.isEmpty()) {
        ErrorList->addItem(m_sender->StoreError);
        ErrorPanel->setVisible(true);
    }
}

void TMyDataSendForm::SendInvoice(const QByteArray &xml, int rcId, int userId, int rcPos)
{
    // Returning before AfterOperation also keeps the constructor's no-rights text on the window,
    // since ShowResponse would clear it.
    if (!SendAllowed())
        return;
    TCursorGuard hourglass;
    m_sender->SendInvoice(xml, rcId, userId, rcPos);
    AfterOperation();
}

void TMyDataSendForm::CancelInvoice(const QString &mark, int rcPos, int rcId)
{
    if (!SendAllowed())
        return;
    TCursorGuard hourglass;
    m_sender->CancelInvoice(mark, rcPos, rcId);
    AfterOperation();
}

QString TMyDataSendForm::SendExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos,
                                                    int rcId)
{
    if (!SendAllowed())
        return {};
    // Stays empty when the sender throws, as the assignment below is then never reached.
    // AfterOperation stands outside the try, so the window is filled on both paths.
    QString mark;
    try {
        mark = m_sender->SendExpensesClassification(xml, invoiceMark, rcPos, rcId);
    } catch (const std::exception &) {
        // The answer's errors are shown below; the caller sees no mark.
    }
    AfterOperation();
    return mark;
}

QString TMyDataSendForm::RejectExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos,
                                                      int rcId)
{
    if (!SendAllowed())
        return {};
    // As in SendExpensesClassification, an exception leaves the mark empty and the answer is still
    // shown.
    QString mark;
    try {
        mark = m_sender->RejectExpensesClassification(xml, invoiceMark, rcPos, rcId);
    } catch (const std::exception &) {
    }
    AfterOperation();
    return mark;
}

namespace {

// A fetch through the window: the answer is shown when it is not a success.
template<typename Result, typename Fetch>
Result FetchShown(TMyDataSendForm &form, Fetch fetch)
{
    // Without the right to send, the caller gets a default-constructed Result and the window stays
    // as it was.
    if (!form.SendAllowed())
        return {};
    // The callers' lambdas capture by reference, which holds because fetch runs here and is not
    // stored. An exception from it passes on to the caller before anything is shown.
    Result result = fetch();
    // A successful fetch leaves the window's fields alone; its data goes back in the result.
    if (form.Sender().Response().Status != MyDataSuccess)
        form.ShowResponse();
    return result;
}

} // namespace

TInvoices TMyDataSendForm::FetchTransmittedInvoices(const QString &mark)
{
    return FetchShown<TInvoices>(*this, [&] { return m_sender->FetchTransmittedInvoices(mark); });
}

TInvoices TMyDataSendForm::FetchInvoices(const QString &mark)
{
    return FetchShown<TInvoices>(*this, [&] { return m_sender->FetchInvoices(mark); });
}

TCancels TMyDataSendForm::FetchCancelledInvoices(const QString &mark)
{
    return FetchShown<TCancels>(*this, [&] { return m_sender->FetchCancelledInvoices(mark); });
}

TInvoiceExpensesClassifications TMyDataSendForm::FetchExpensesClassifications(const QString &mark)
{
    return FetchShown<TInvoiceExpensesClassifications>(*this,
                                                       [&] { return m_sender->FetchExpensesClassifications(mark); });
}

TInvoiceIncomeClassifications TMyDataSendForm::FetchIncomeClassifications(const QString &mark)
{
    return FetchShown<TInvoiceIncomeClassifications>(*this,
                                                     [&] { return m_sender->FetchIncomeClassifications(mark); });
}

void TMyDataSendForm::ShowResponse()
{
    // The answer is read by reference from the sender behind m_shown, which must therefore still
    // exist.
    const TResponseXML &response = m_shown->Response();
    XmlEdit->clear();
    ErrorList->clear();
    StatusEdit->clear();
    UidEdit->clear();
    MarkEdit->clear();
    XmlEdit->setPlainText(response.DocumentXml());
    StatusEdit->setText(response.StatusText);
    // A failed answer returns from this branch, so the uid and mark cleared above stay empty,
    // which AfterOperation and SaveAnswer test for. The window grows to a height of 500 to make
    // room for the errors.
    if (response.Status != MyDataSuccess) {
        resize(width(), 500);
        ErrorPanel->setVisible(true);
        for (const TError &error : response.Errors) {
            if (response.Status == MyDataXmlSyntaxError && error.Line >= 0)
                ErrorList->addItem(error.Code + u": (" + QString::number(error.Line) + u",  "
                                   + QString::number(error.Position) + u")  " + error.Message);
            else if (response.Status == MyDataXmlSyntaxError)
                ErrorList->addItem(error.Message);
            else
                ErrorList->addItem(error.Code + u": " + error.Message);
        }
        return;
    }
    UidEdit->setText(response.InvoiceUid);
    // The last mark that is filled wins: with invoice mark 400 and cancellation mark 401 the field
    // shows 401, and a classification mark 402 would replace both.
    QString mark = response.InvoiceMark;
    if (!response.CancellationMark.isEmpty())
        mark = response.CancellationMark;
    if (!response.ClassificationMark.isEmpty())
        mark = response.ClassificationMark;
    MarkEdit->setText(mark);
}

void TMyDataSendForm::MakeFailureDialog()
{
    setWindowTitle(SendTr("Αποτυχία αποστολής παραστατικού στην ΑΑΔΕ"));
    LowerPanel->setVisible(false);
    resize(width(), 270);
}

// The sender is borrowed, not owned; exec blocks until the window closes, so the caller's object
// outlives its use here.
void TMyDataSendForm::ShowFailure(TMyDataSender &sender, QWidget *parent)
{
    TMyDataSendForm form(parent);
    form.m_shown = &sender;
    // ShowResponse would clear a no-rights text that the constructor put in the list, so it is
    // skipped for a sender that may not send.
    if (sender.SendAllowed())
        form.ShowResponse();
    // Runs after ShowResponse, whose height of 500 for a failed answer would otherwise replace the
    // 270 set here.
    form.MakeFailureDialog();
    form.exec();
}

// The callbacks capture nothing, so the context does not depend on any window. Connection only
// points at DataMod's database, which must outlive the context.
TMyDataSendContext MyDataProgramContext()
{
    TMyDataSendContext context;
    context.Connection = &DataMod->IBase;
    context.PcName = GetPCName();
    context.LoggedUserId = CurrentLoginSession().UserId;
    context.UserName = CurrentLoginSession().UserName;
    // Anything but mrYes, such as closing the question, counts as no; yesDefault only chooses
    // which button is handed over as the default.
    context.Ask = [](bool yesDefault) {
        return AskQuestion(SendTr("Να αποσταλεί το παραστατικό στην ΑΑΔΕ;"), QString(), yesDefault ? mrYes : mrNo)
            == mrYes;
    };
    context.ShowFailure = [](TMyDataSender &sender) { TMyDataSendForm::ShowFailure(sender); };
    context.ShowStoreError = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };
    context.ShowMissingSettings = [](const QString &text) {
        ShowMessageKind(text, QString(), MessageIcon::Warning);
    };
    context.ShowRefusal = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Warning); };
    return context;
}

// Hands the waiting journal entries to a temporary sender. The service window calls it with
// network true each time it is shown.
void SettleMyDataJournal(bool network)
{
    // Nothing is read (and no setting created) while the journal holds nothing.
    if (TAnswerJournal(QDir(ProgramFolder()).filePath(TMyDataSender::JournalFileName())).Pending().empty())
        return;
    TMyDataSender sender(TMyDataSettings::Read(), DataMod->IBase, GetPCName());
    sender.LoggedUserId = CurrentLoginSession().UserId;
    TCursorGuard hourglass;
    sender.SettleJournal(QString(), network);
    if (!sender.StoreError.isEmpty()) {
        // The normal cursor is put back before the message, which waits for the user while the
        // guard is still in scope.
        hourglass.Restore();
        ShowMessageKind(sender.StoreError, QString(), MessageIcon::Error);
    }
}

void TMyDataSendForm::SaveAnswer()
{
    if (XmlEdit->toPlainText().isEmpty())
        return;
    // The name carries the mark, or the status text when there is none: mark 401 gives RSP_401.
    const QString shown = MarkEdit->text().isEmpty() ? StatusEdit->text() : MarkEdit->text();
    SaveBytesAs(this, QStringLiteral("RSP_") + shown, SendTr("XML Files (*.xml)"), XmlEdit->toPlainText().toUtf8());
}

