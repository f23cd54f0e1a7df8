/*
 * Shows one document as the provider will get it and runs the commands on it. BuildDocumentJson
 * must come first: it loads m_data, fills the grids and sets JsonText, and FormShow then decides
 * from the header values which buttons and tabs are visible. The send and cancel commands work on
 * a separate send form, show it when the request has been made, and close this window. m_data and
 * JsonText are the state shared by the commands; RequestPayment needs neither and uses the
 * provider alone.
 */
#include "ProviderDetailsFrm.h"

#include "ProviderEntryPoints.h"
#include "ProviderJsonHighlighter.h"
#include "ProviderSendFrm.h"

#include <tax/providers/InvProvider.h>
#include <tax/providers/ProviderDocumentData.h>
#include <tax/providers/ProviderDocumentExchange.h>
#include <tax/providers/ProviderDocumentStore.h>
#include <tax/providers/ProviderFiles.h>
#include <tax/providers/VJsonData.h>

#include <documents/model/IssuerIdentity.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/variantkind.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rows of a data set as an in-memory table for its grid: one column per
// member, numbers as numbers, dates as dates.
void ProviderShowDataSet(TDBGrid *grid, const TJsonDataSet &set)
{
    // The old source is kept until the grid has its new one, because the grid still refers to it
    // while the new table is being filled.
    TDataSource *previous = grid->DataSource();
    auto *table = new TdxMemData(grid);
    QStringList names;
    // Rows may have different members, so the columns are the union over the rows: a row with A
    // and B and another with B and C give A, B and C.
    for (const QVariantHash &row : set.Rows) {
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (!names.contains(it.key()))
                names.append(it.key());
        }
    }
    // A QVariantHash has no defined iteration order; without sorting, the columns could change
    // places from one run to the next.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        // The first non-null value of a member, in row order, fixes the column's type. A member
        // that is null in every row leaves sample invalid and falls to the default branch, a text
        // column of 250.
        QVariant sample;
        for (const QVariantHash &row : set.Rows) {
            if (!row.value(name).isNull()) {
                sample = row.value(name);
                break;
            }
        }
        if (IsIntegerVariant(sample)) {
            table->AddField(name, ftInteger);
            continue;
        }
        switch (sample.typeId()) {
        case QMetaType::Double:
            table->AddField(name, ftFloat);
            break;
        case QMetaType::QDate:
            table->AddField(name, ftDate);
            break;
        case QMetaType::QDateTime:
            table->AddField(name, ftDateTime);
            break;
        default:
            table->AddField(name, ftString, 250);
            break;
        }
    }
    table->Open();
    for (const QVariantHash &row : set.Rows) {
        table->Append();
        for (const QString &name : names) {
            // Null members are skipped, so their field is left as Append made it instead of being
            // given a converted empty value.
            if (!row.value(name).isNull())
                table->FieldByName(name).SetValue(row.value(name));
        }
        table->Post();
    }
    table->First();
    auto *source = new TDataSource(grid);
    source->SetDataSet(table);
    grid->SetDataSource(source);
    grid->resizeColumnsToContents();
    // Keeps the fitted width between 60 and 180 pixels: a column fitted to 400 is cut to 180, one
    // fitted to 25 is widened to 60.
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        grid->setColumnWidth(column, qBound(60, grid->columnWidth(column), 180));
    // The old table and source are children of the grid, so without this delete each refill would
    // leave another pair in memory until the grid goes. The table is deleted first, as it is
    // reached through the source.
    if (previous) {
        delete previous->DataSet();
        delete previous;
    }
}

TDBGrid *ProviderGrid(QWidget *parent, const char *name)
{
    auto *grid = new TDBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->SetReadOnly(true);
    grid->SetRowSelect(true);
    grid->setMinimumHeight(70);
    return grid;
}

QGroupBox *ProviderBox(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    (new QVBoxLayout(box))->addWidget(content);
    return box;
}

// Opens a record window of the registry filtered by condition, modally.
void ProviderRecordWindow(const char *className, const QString &condition, int rightId)
{
    // The window is owned here and destroyed when the modal call returns. When the created object
    // is not a T_GenDbForm, nothing is shown.
    std::unique_ptr<QWidget> window(FormRegistry().Create(QLatin1String(className)));
    if (auto *form = qobject_cast<T_GenDbForm *>(window.get()))
        form->ShowRecordModalAs(condition, rightId);
}

// Makes a quoted SQL text for the conditions of ProviderRecordWindow. Inner quotes are doubled so
// that they do not end the text early: O'Neil becomes 'O''Neil'.
QString ProviderQuoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

TProviderDetailsForm::TProviderDetailsForm(QWidget *parent)
    : TProviderDetailsForm(CreateSiteProvider(), parent)
{
}

// Both constructors end here. The transmission type is read once and given to both the window and
// the provider, so a setting changed later does not affect a window that is already made. A null
// provider is accepted at this point, but BuildDocumentJson and FormShow use it without a test.
TProviderDetailsForm::TProviderDetailsForm(std::unique_ptr<TProvider> provider, QWidget *parent)
    : T_ModalForm(parent)
    , m_provider(std::move(provider))
    , m_data(std::make_unique<TProviderDocumentData>())
{
    setObjectName(QStringLiteral("ProviderDetailsForm"));
    setWindowTitle(tr("Ανάλυση ηλεκτρονικού τιμολογίου"));
    if (m_provider) {
        m_provider->EmailMessages = true;
        m_provider->SmsMessages = true;
        // The default shows warnings to the user. A caller without a user replaces OnWarning
        // before BuildDocumentJson, which passes it on to the issuer check.
        m_provider->OnWarning = [](const QString &text) {
            ShowMessageKind(text, QString(), MessageIcon::Warning);
        };
        TransmissionType = ProviderTransmissionType();
        m_provider->TransmissionType = TransmissionType;
    }
    BuildWindow();
    resize(900, 640);
}

TProviderDetailsForm::~TProviderDetailsForm() = default;

// Creates the three pages and connects the commands. The content and public pages have their own
// copies of the send, document, verify and PDF buttons, connected in pairs to the same handlers.
// The document page has to stay the last tab, because PageChange recognises it by that position.
void TProviderDetailsForm::BuildWindow()
{
    // The window has nothing to confirm, so only the closing button stays. The accepted result
    // comes from SendClick and CancelClick, which call accept themselves.
    BtnOk->setVisible(false);
    BtnCancel->setText(tr("Κλείσιμο"));
    Pages = new QTabWidget(PanClient);

    auto *contentPage = new QWidget(Pages);
    auto *contentArea = new QScrollArea(contentPage);
    contentArea->setWidgetResizable(true);
    auto *content = new QWidget(contentArea);
    IssuerGrid = ProviderGrid(content, "IssuerGrid");
    HeaderGrid = ProviderGrid(content, "HeaderGrid");
    LinesGrid = ProviderGrid(content, "LinesGrid");
    PaymentsGrid = ProviderGrid(content, "PaymentsGrid");
    CounterpartGrid = ProviderGrid(content, "CounterpartGrid");
    LinesGrid->setMinimumHeight(110);
    auto button = [](QWidget *parent, const QString &text, const char *name) {
        auto *created = new QPushButton(text, parent);
        created->setObjectName(QLatin1String(name));
        return created;
    };
    auto *bar = new QWidget(contentPage);
    SendBtn = button(bar, tr("Αποστολή"), "SendBtn");
    DocumentBtn = button(bar, tr("Παραστατικό"), "DocumentBtn");
    VerifyBtn = button(bar, tr("Επιβεβαίωση"), "VerifyBtn");
    PdfBtn = button(bar, tr("Ανοιγμα PDF"), "PdfBtn");
    CancelDocBtn = button(bar, tr("Ακύρωση"), "CancelDocBtn");
    auto *warning = new QLabel(tr("Απώλεια Διασύνδεσης "), bar);
    warning->setObjectName(QStringLiteral("DelayWarning"));
    warning->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c00000; padding: 3px; }"));
    DelayWarning = warning;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : {static_cast<QWidget *>(SendBtn), static_cast<QWidget *>(DocumentBtn),
                            static_cast<QWidget *>(VerifyBtn), static_cast<QWidget *>(PdfBtn),
                            static_cast<QWidget *>(CancelDocBtn)})
        barLayout->addWidget(widget);
    barLayout->addStretch();
    barLayout->addWidget(DelayWarning);
    auto *grid = new QGridLayout(content);
    grid->addWidget(ProviderBox(tr("Στοιχεία Εκδότη"), IssuerGrid, content), 0, 0);
    grid->addWidget(ProviderBox(tr("Στοιχεία Λήπτη"), CounterpartGrid, content), 0, 1);
    grid->addWidget(ProviderBox(tr("Επικεφαλίδα Παραστατικού"), HeaderGrid, content), 1, 0, 1, 2);
    grid->addWidget(ProviderBox(tr("Γραμμές Παραστατικού"), LinesGrid, content), 2, 0, 1, 2);
    grid->addWidget(ProviderBox(tr("Τρόποι Πληρωμής"), PaymentsGrid, content), 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    contentArea->setWidget(content);
    auto *contentLayout = new QVBoxLayout(contentPage);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(contentArea, 1);
    contentLayout->addWidget(bar);
    Pages->addTab(contentPage, tr("Περιεχόμενο"));

    PublicPage = new QWidget(Pages);
    PublishGrid = ProviderGrid(PublicPage, "PublishGrid");
    DeliveryGrid = ProviderGrid(PublicPage, "DeliveryGrid");
    auto *publicBar = new QWidget(PublicPage);
    PublicSendBtn = button(publicBar, tr("Αποστολή"), "PublicSendBtn");
    PublicDocumentBtn = button(publicBar, tr("Παραστατικό"), "PublicDocumentBtn");
    PublicVerifyBtn = button(publicBar, tr("Επιβεβαίωση"), "PublicVerifyBtn");
    PublicPdfBtn = button(publicBar, tr("Ανοιγμα PDF"), "PublicPdfBtn");
    auto *publicBarLayout = new QHBoxLayout(publicBar);
    publicBarLayout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *widget : {PublicSendBtn, PublicDocumentBtn, PublicVerifyBtn, PublicPdfBtn})
        publicBarLayout->addWidget(widget);
    publicBarLayout->addStretch();
    auto *publicLayout = new QVBoxLayout(PublicPage);
    publicLayout->addWidget(ProviderBox(tr("Προϋπολογισμος"), PublishGrid, PublicPage), 1);
    publicLayout->addWidget(ProviderBox(tr("Στοιχεία Παράδοσης"), DeliveryGrid, PublicPage), 1);
    publicLayout->addWidget(publicBar);
    Pages->addTab(PublicPage, tr("Δημόσιο"));

    auto *documentPage = new QWidget(Pages);
    auto *tools = new QToolBar(documentPage);
    QAction *save = tools->addAction(tr("Αποθήκευση παραστατικού XML"));
    QAction *copy = tools->addAction(tr("Αντιγραφή στο πρόχειρο"));
    DebugSendBtn = new QToolButton(tools);
    DebugSendBtn->setObjectName(QStringLiteral("DebugSendBtn"));
    DebugSendBtn->setText(tr("Αποστολή"));
    tools->addWidget(DebugSendBtn);
    JsonMemo = new QPlainTextEdit(documentPage);
    JsonMemo->setObjectName(QStringLiteral("JsonMemo"));
    JsonMemo->setReadOnly(true);
    new TProviderJsonHighlighter(JsonMemo->document());
    JsonStatus = new QStatusBar(documentPage);
    JsonStatus->setSizeGripEnabled(false);
    auto *documentLayout = new QVBoxLayout(documentPage);
    documentLayout->addWidget(tools);
    documentLayout->addWidget(JsonMemo, 1);
    documentLayout->addWidget(JsonStatus);
    Pages->addTab(documentPage, tr("Έγγραφο"));

    (new QVBoxLayout(PanClient))->addWidget(Pages);

    // These commands can raise, and Qt does not support an exception leaving a slot, so send,
    // cancel and debug send go through RunShowingErrors.
    for (QPushButton *send : {SendBtn, PublicSendBtn})
        connect(send, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { SendClick(); }); });
    for (QPushButton *document : {DocumentBtn, PublicDocumentBtn})
        connect(document, &QPushButton::clicked, this, &TProviderDetailsForm::DocumentClick);
    for (QPushButton *verify : {VerifyBtn, PublicVerifyBtn})
        connect(verify, &QPushButton::clicked, this, &TProviderDetailsForm::VerifyClick);
    for (QPushButton *pdf : {PdfBtn, PublicPdfBtn})
        connect(pdf, &QPushButton::clicked, this, &TProviderDetailsForm::OpenPdfClick);
    connect(CancelDocBtn, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { CancelClick(); }); });
    connect(DebugSendBtn, &QToolButton::clicked, this, [this] { RunShowingErrors([this] { DebugSendClick(); }); });
    connect(save, &QAction::triggered, this, &TProviderDetailsForm::SaveJsonClick);
    connect(copy, &QAction::triggered, this, &TProviderDetailsForm::CopyJsonClick);
    connect(Pages, &QTabWidget::currentChanged, this, &TProviderDetailsForm::PageChange);
    connect(JsonMemo, &QPlainTextEdit::cursorPositionChanged, this, &TProviderDetailsForm::ShowCaret);
    connect(HeaderGrid, &QAbstractItemView::doubleClicked, this, &TProviderDetailsForm::DocumentClick);
    // Both grids open the record of the counterpart: the VAT number is read from the first
    // counterpart row, also when the delivery grid was clicked. With no counterpart row the
    // condition compares with an empty text.
    for (TDBGrid *party : {CounterpartGrid, DeliveryGrid}) {
        connect(party, &QAbstractItemView::doubleClicked, this, [this] {
            const QString afm = m_data->Counterpart().IsEmpty()
                                    ? QString()
                                    : m_data->Counterpart().Rows.front().value(QStringLiteral("vatNumber")).toString();
            ProviderRecordWindow("TSupplierForm", QStringLiteral("ACC_AFM = ") + ProviderQuoted(afm), 30001);
        });
    }
    // The grid row serves as index into Lines().Rows, which fits because ProviderShowDataSet
    // appends the rows in that same order. A line without an IP_ID member has no item to open and
    // is ignored.
    connect(LinesGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const auto &rows = m_data->Lines().Rows;
        if (index.row() < 0 || index.row() >= int(rows.size()) || !rows[size_t(index.row())].contains(QStringLiteral("IP_ID")))
            return;
        ProviderRecordWindow("TItemForm",
                         QStringLiteral("IP_ID = ") + ProviderQuoted(rows[size_t(index.row())].value(QStringLiteral("IP_ID")).toString()),
                         10001);
    });
}

// Turns a null header value into an empty text, so the callers need only isEmpty to test for a
// value that is not there.
QString TProviderDetailsForm::Header(const char *name) const
{
    const QVariant value = m_data->HeaderValue(QLatin1String(name));
    return value.isNull() ? QString() : value.toString();
}

// The steps depend on their order. The output and the delayed code are cleared first so that
// nothing of an earlier document remains if a later step raises. The grids are filled before the
// JSON is built, so they show the data even when the build fails. JsonText is set last and
// therefore changes only after a successful build; FormattedJson is the readable layout, while
// json gets the text that BuildDocumentJson returns.
void TProviderDetailsForm::BuildDocumentJson(const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                                             QString &json)
{
    json.clear();
    m_provider->DelayedProcessCode.clear();
    // The issuer check needs a database transaction, so it is left out when there is no data
    // module.
    if (DataMod)
        WarnMissingIssuerTaxId(DataMod->IBTransaction, rcId, rcPos, m_provider->OnWarning);
    m_data->Open(rcId, rcPos);
    FillGrids();
    json = m_data->BuildDocumentJson(*m_provider, externalSystemId);
    JsonText = m_data->FormattedJson();
}

void TProviderDetailsForm::FillGrids()
{
    ProviderShowDataSet(IssuerGrid, m_data->Issuer());
    ProviderShowDataSet(HeaderGrid, m_data->Header());
    ProviderShowDataSet(LinesGrid, m_data->Lines());
    ProviderShowDataSet(PaymentsGrid, m_data->Payments());
    ProviderShowDataSet(CounterpartGrid, m_data->Counterpart());
    ProviderShowDataSet(PublishGrid, m_data->PublishDetails());
    ProviderShowDataSet(DeliveryGrid, m_data->Delivery());
}

// Expects BuildDocumentJson to have run, since nearly every choice below is made from the loaded
// header. An empty value hides the button whose command would have nothing to work on.
void TProviderDetailsForm::FormShow()
{
    T_ModalForm::FormShow();
    Pages->setCurrentIndex(0);
    const bool debug = DebugSwitch();
    DebugSendBtn->setVisible(debug);
    // With the debug switch on, the JSON can be edited and sent with DebugSendClick; otherwise the
    // memo is for reading only.
    JsonMemo->setReadOnly(!debug);
    PdfBtn->setVisible(!Header("PR_MARK").isEmpty());
    PublicPdfBtn->setVisible(!Header("PR_FILENAME").isEmpty());
    VerifyBtn->setVisible(!Header("PR_QRCODE").isEmpty());
    PublicVerifyBtn->setVisible(!Header("PR_QRCODE").isEmpty());
    CancelDocBtn->setVisible(Header("invoiceType") == QLatin1String("9.3"));
    // The warning has two causes: the provider reported a delayed process code during this
    // session, or the stored document has an authentication code but no mark. A document with both
    // a mark and an authentication code does not show it through the second test.
    DelayWarning->setVisible(!m_provider->DelayedProcessCode.isEmpty()
                             || (Header("PR_MARK").isEmpty() && !Header("PR_AUTHENTICATION_CODE").isEmpty()));
    // The tab is hidden, not removed, so the count and the indexes of the pages stay the same for
    // every kind of document.
    Pages->setTabVisible(Pages->indexOf(PublicPage), m_data->Kind() == TProviderDocumentKind::PublicSector);
}

// Fills the memo only when the document page is entered, so a long JSON is not laid out and
// highlighted for a user who never looks at it. With three tabs that page is index 2, also when
// the public tab is hidden. Each entry writes JsonText again, which replaces edits in the memo
// that DebugSendClick has not taken over.
void TProviderDetailsForm::PageChange(int page)
{
    if (JsonText.isEmpty() || page != Pages->count() - 1)
        return;
    TCursorGuard hourglass;
    JsonMemo->setPlainText(JsonText);
}

void TProviderDetailsForm::ShowCaret()
{
    const QTextCursor cursor = JsonMemo->textCursor();
    JsonStatus->showMessage(CaretPositionText(cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
}


// The edited text is stored before SendClick asks its question, so it stays in JsonText even when
// the user answers no.
void TProviderDetailsForm::DebugSendClick()
{
    JsonText = JsonMemo->toPlainText();
    SendClick();
}

// Sends the document, or recovers it when the stored authentication code tells of an earlier
// failure. The request runs first and the send form is shown afterwards with its outcome. Only the
// question can end the command early; after that the window always closes unless something raises,
// and then RunShowingErrors reports it and the window stays open.
void TProviderDetailsForm::SendClick()
{
    const QString document = Header("RC_DOC");
    if (AskQuestion(tr("Να αποσταλεί το παραστατικό ") + document + QLatin1Char(';'), QString(), mrNo) != mrYes)
        return;
    std::unique_ptr<TProviderSendForm> created = NewSendForm();
    TProviderSendForm &form = *created;
    {
        // The guard lives only in this block, so the hourglass is gone before the send form is
        // shown and waits for the user.
        TCursorGuard hourglass;
        QString externalId = Header("PR_EXTERNAL_SYSTEMID");
        // A document without a stored id gets one here, before the send. EnsureExternalSystemId is
        // given the JSON and the id together, since both go out in the same call.
        if (externalId.isEmpty())
            EnsureExternalSystemId(JsonText, externalId);
        const qint32 rcId = m_data->RcId();
        const qint32 rcPos = m_data->RcPos();
        const qint32 kind = ProviderFailureKind(Header("PR_AUTHENTICATION_CODE"));
        // Kinds 2 and 3 are recovered instead of sent, because the provider may already hold the
        // document and a plain send would submit it again.
        if (kind == 2 || kind == 3) {
            ProviderRecoverDocument(&form, Header("PR_EXTERNAL_SYSTEMID"), rcId, rcPos);
        } else {
            // The operator is read from the stored receipt, not from the current user. Without a
            // data module the variant is null and toInt gives 0.
            const QVariant user = DataMod ? fb::SelectValue(DataMod->IBTransaction,
                QStringLiteral("SELECT RC_OPERATOR FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}})
                                          : QVariant();
            // SendDocument takes rcPos before rcId, while ProviderRecoverDocument above takes rcId
            // first. Both are qint32, so the compiler does not notice a swap.
            form.SendDocument(externalId, JsonText.toUtf8(), user.toInt(), rcPos, rcId, TransmissionType);
        }
    }
    if (ShowSendForm)
        ShowSendForm(form);
    else
        form.exec();
    // The header values on screen were read before the send and are not reloaded here, so the
    // window closes instead of offering commands based on them.
    accept();
}

void TProviderDetailsForm::CancelClick()
{
    if (AskQuestion(tr("Να ακυρωθεί το δελτίο ") + Header("RC_DOC") + QLatin1Char(';'), QString(), mrNo) != mrYes)
        return;
    std::unique_ptr<TProviderSendForm> created = NewSendForm();
    TProviderSendForm &form = *created;
    const QString externalId = Header("PR_EXTERNAL_SYSTEMID");
    const QString mark = Header("PR_MARK");
    // The request needs both the external id and the mark; with either one empty CancelDocument is
    // not called. As in SendDocument, rcPos comes before rcId.
    if (!externalId.isEmpty() && !mark.isEmpty())
        form.CancelDocument(externalId, mark, m_data->RcPos(), m_data->RcId());
    if (ShowSendForm)
        ShowSendForm(form);
    else
        form.exec();
    accept();
}

// The caller owns the form. The default one also has this window as parent, which is no double
// ownership: the unique_ptr deletes it first, and a deleted QObject leaves its parent's list of
// children.
std::unique_ptr<TProviderSendForm> TProviderDetailsForm::NewSendForm()
{
    if (SendFormFactory)
        return SendFormFactory();
    return std::make_unique<TProviderSendForm>(this);
}

void TProviderDetailsForm::VerifyClick()
{
    // An empty or non-web text opens nothing, and the false result is not reported to the user.
    OpenProviderLink(Header("PR_QRCODE"));
}

void TProviderDetailsForm::OpenPdfClick()
{
    OpenDocumentPdfs(Header("PR_FILENAME"), Header("RC_DOC"));
}

void TProviderDetailsForm::OpenDocumentPdfs(const QString &fileName, const QString &documentCode)
{
    // The two files are independent: either one may be missing and the other still opens.
    OpenProviderPdf(fileName);
    // Without this test an empty code would ask for a file named just ".pdf".
    if (!documentCode.isEmpty())
        OpenProviderPdf(QString::fromLatin1(ConvertCodePage(documentCode, CodePageGreekKeyboard))
                        + QStringLiteral(".pdf"));
}

// Finds the record by RC_POS and RC_ID together. Type 2 opens the sales window and type 1 the
// purchase window; for other types, including a missing one that reads as 0, nothing opens.
void TProviderDetailsForm::DocumentClick()
{
    const QString condition = QStringLiteral("DOC.RC_POS = ") + QString::number(m_data->RcPos())
                              + QStringLiteral(" AND DOC.RC_ID = ") + QString::number(m_data->RcId());
    const int type = m_data->HeaderValue(QStringLiteral("H_DOCTYPE")).toInt();
    if (type == 2)
        ProviderRecordWindow("TSalesDocForm", condition, 40001);
    else if (type == 1)
        ProviderRecordWindow("TPurchaseDocForm", condition, 50001);
}

// Saves what the memo holds, including edits made in debug mode, not JsonText. The memo is filled
// by then, because the command is on the page whose entry fills it.
void TProviderDetailsForm::SaveJsonClick()
{
    SaveJsonText(this, QStringLiteral("INV_") + Header("RC_DOC"), JsonMemo->toPlainText());
}

void TProviderDetailsForm::CopyJsonClick()
{
    QApplication::clipboard()->setText(JsonMemo->toPlainText());
}

// Works without a loaded document, so a window can be made for this call alone and never shown.
// The response is emptied first, so a missing provider or a refused request leaves no signature of
// an earlier payment behind.
void TProviderDetailsForm::RequestPayment(const TProviderPaymentRec &payment, TResponseRec &response)
{
    response = TResponseRec();
    if (!m_provider)
        return;
    QString json;
    m_provider->PaymentJson(payment, json);
    TErrorRec error;
    TResponseRec reply;
    // The error details stay local: the caller learns of a failure only from the empty response.
    if (!m_provider->RequestPayment(json.toUtf8(), error, reply))
        return;
    // Only these four fields are handed over; whatever else the reply holds is dropped.
    response.Signature = reply.Signature;
    response.SignatureClearText = reply.SignatureClearText;
    response.Timestamp = reply.Timestamp;
    response.Uid = reply.Uid;
}
