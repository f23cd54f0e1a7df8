/*
 * Shows one expense document with its classification lines, links it to a receipt found in the
 * application's tables, and sends either its classification or its rejection. SetSources supplies
 * the two datasets first; BuildClassificationXml must then run before a classification is sent or
 * the XML page is opened, since both use the text it leaves in m_documentText. The command
 * handlers check and ask, then hand over to RunSend, which sends and writes the resulting mark
 * back to the document row. PickDocument, ChooseFile and Hooks carry the dialogs, so the handlers
 * only see their results.
 */
#include "MyDataExpensesDetailsForm.h"

#include "MyDataSendFrm.h"

#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/ReceivedInvoices.h>

#include <framework/login/LoginSession.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ListForm.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The translation context is passed explicitly, so free functions and lambdas here share one
// context. Qt returns the source text itself when it finds no translation.
QString ExpTr(const char *text)
{
    return QCoreApplication::translate("TMyDataExpensesDetailsForm", text);
}

// Double-clicks on a widget call back.
class TExpDoubleClickFilter final : public QObject
{
public:
    // The target becomes the QObject parent, so the filter lives exactly as long as the widget it
    // watches and callers need not keep a pointer.
    TExpDoubleClickFilter(QWidget *target, std::function<void()> action)
        : QObject(target)
        , m_action(std::move(action))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The action runs before the widget handles the event. The base class result is then
        // returned, so the double-click is not swallowed and the widget still reacts to it.
        if (event->type() == QEvent::MouseButtonDblClick)
            m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list. A
// container must therefore be declared before the widgets that take it as parent, for example
// MatchPanel before DateEdit1 and StatusBar1 before CaretPanel.
TMyDataExpensesDetailsForm::TMyDataExpensesDetailsForm(QWidget *parent)
    : T_ModalForm(parent)
    , PageControl1(new QTabWidget(PanClient))
    , ContentPage(new QWidget(PageControl1))
    , XmlPage(new QWidget(PageControl1))
    , DBEdit1(new TDBEdit(ContentPage))
    , DBEdit2(new TDBEdit(ContentPage))
    , MatchPanel(new QWidget(ContentPage))
    , DateEdit1(new TDateEdit(MatchPanel))
    , DateEdit2(new TDateEdit(MatchPanel))
    , SpeedButton1(new QPushButton(ExpTr("Αναζήτηση"), MatchPanel))
    , DBGrid1(new TDBGrid(ContentPage))
    , ButtonPanel(new QWidget(ContentPage))
    , SendDocButton(new QPushButton(ExpTr("Αποστολή παραστατικού"), ButtonPanel))
    , CancelDocButton(new QPushButton(ExpTr("Ακύρωση παραστατικού"), ButtonPanel))
    , ShowOriginalButton(new QPushButton(ExpTr("Προβολή αρχικού παραστατικού ΑΑΔΕ"), ButtonPanel))
    , SaveToolButton(new QToolButton(XmlPage))
    , ToolButton1(new QToolButton(XmlPage))
    , Memo1(new QPlainTextEdit(XmlPage))
    , ResultsPanel(new QWidget(XmlPage))
    , Memo2(new QPlainTextEdit(ResultsPanel))
    , StatusBar1(new QStatusBar(XmlPage))
    , CaretPanel(new QLabel(StatusBar1))
    , FilePanel(new QLabel(StatusBar1))
{
    setObjectName(QStringLiteral("MyDataExpensesDetailsForm"));
    setWindowTitle(ExpTr("Ανάλυση εξόδου (τύπος InvoiceExpensesClassificationType)"));
    PanBottom->hide();

    // Only field names are bound here; the edits get their data source later, in SetSources.
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataField(QStringLiteral("MY_MARK"));
    DBEdit1->setReadOnly(true);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataField(QStringLiteral("RC_DOC"));
    DBEdit2->setReadOnly(true);
    new TExpDoubleClickFilter(DBEdit2, [this] { DBEdit2Click(); });
    // Both ends of the period start at today, so an unchanged search covers a single day.
    for (QDateEdit *edit : {DateEdit1, DateEdit2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDate(QDate::currentDate());
    }
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetColumns({{QStringLiteral("D_LINE"), ExpTr("Αρ"), 40, true},
                         {QStringLiteral("D_CLASSIFICATIONTYPE"), ExpTr("Τύπος"), 90, true},
                         {QStringLiteral("D_CLASSIFICATIONTYPENAME"), ExpTr("Περιγραφή"), 170, true},
                         {QStringLiteral("D_CLASSIFICATIONCATEGORY"), ExpTr("Κατηγορία"), 90, true},
                         {QStringLiteral("D_CLASSIFICATIONCATEGORYNAME"), ExpTr("Περιγραφή"), 170, true},
                         {QStringLiteral("D_AMOUNT"), ExpTr("Ποσό"), 80, true}});

    auto *fields = new QFormLayout;
    fields->addRow(ExpTr("Μ.ΑΡ.Κ."), DBEdit1);
    fields->addRow(ExpTr("Παραστατικό"), DBEdit2);
    auto *match = new QHBoxLayout(MatchPanel);
    match->setContentsMargins(0, 0, 0, 0);
    match->addWidget(new QLabel(ExpTr("Ημερομηνία"), MatchPanel));
    match->addWidget(DateEdit1);
    match->addWidget(DateEdit2);
    match->addWidget(SpeedButton1);
    match->addStretch();
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(SendDocButton);
    buttons->addWidget(CancelDocButton);
    buttons->addStretch();
    buttons->addWidget(ShowOriginalButton);
    auto *content = new QVBoxLayout(ContentPage);
    content->addLayout(fields);
    content->addWidget(MatchPanel);
    // The stretch factor gives the grid the spare height, while the rows around it keep their
    // natural size.
    content->addWidget(DBGrid1, 1);
    content->addWidget(ButtonPanel);

    SaveToolButton->setText(ExpTr("Αποθήκευση παραστατικού XML"));
    ToolButton1->setText(ExpTr("Αντιγραφή στο πρόχειρο"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Without wrapping, each text block takes one visible row, so the row number in the status bar
    // matches what the user sees.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setMaximumHeight(90);
    auto *results = new QVBoxLayout(ResultsPanel);
    results->setContentsMargins(0, 0, 0, 0);
    results->addWidget(new QLabel(ExpTr("Αποτελέσματα επικύρωσης του εγγράφου XML"), ResultsPanel));
    results->addWidget(Memo2);
    // Stays hidden until PageControl1Change gets a validation text that is not empty.
    ResultsPanel->hide();
    StatusBar1->addWidget(CaretPanel);
    StatusBar1->addWidget(FilePanel, 1);
    auto *tools = new QHBoxLayout;
    tools->addWidget(SaveToolButton);
    tools->addWidget(ToolButton1);
    tools->addStretch();
    auto *xml = new QVBoxLayout(XmlPage);
    xml->addLayout(tools);
    xml->addWidget(Memo1, 1);
    xml->addWidget(ResultsPanel);
    xml->addWidget(StatusBar1);

    PageControl1->addTab(ContentPage, ExpTr("Περιεχόμενο"));
    PageControl1->addTab(XmlPage, ExpTr("Έγγραφο XML"));
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    // Gives the caret label its first text, since ShowCaretPosition only runs once the cursor
    // moves.
    ShowCaretText(1, 1);

    // The choice comes back through the dataset itself: after a true result, SpeedButton1Click
    // reads the row on which the dataset stands. Any exec result other than 1 counts as no choice.
    PickDocument = [this](TDataSet &documents) {
        T_ListForm list(this);
        list.SrcList->SetDataSet(&documents);
        return list.exec() == 1;
    };
    // Returns an empty string when the dialog is cancelled, which SaveToolButtonClick takes as "do
    // not save". The default suffix completes a name typed without one, so EXP_A12 is saved as
    // EXP_A12.xml.
    ChooseFile = [](QWidget *owner, const QString &proposed) {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.setNameFilter(ExpTr("XML Files (*.xml)"));
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };

    connect(SendDocButton, &QPushButton::clicked, this, [this] { SendDocButtonClick(); });
    connect(CancelDocButton, &QPushButton::clicked, this, [this] { CancelDocButtonClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Connected after the tabs are added, so the page change caused by adding the first tab does
    // not reach the handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(SaveToolButton, &QToolButton::clicked, this, [this] { SaveToolButtonClick(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowCaretPosition(); });
    resize(700, 500);
}

TMyDataExpensesDetailsForm::~TMyDataExpensesDetailsForm() = default;

// Must be called before the XML is built or a command is used. Without a document source the field
// reads give empty strings and RunSend returns at once.
void TMyDataExpensesDetailsForm::SetSources(TDataSource *documentSource, TDataSource *lineSource)
{
    m_documentSource = documentSource;
    m_lineSource = lineSource;
    DBEdit1->SetDataSource(documentSource);
    DBEdit2->SetDataSource(documentSource);
    DBGrid1->SetDataSource(lineSource);
}

// Asks the source each time instead of keeping the dataset, so a dataset changed on the source is
// picked up. Returns null when there is no source or it has no dataset.
TDataSet *TMyDataExpensesDetailsForm::Document() const
{
    return m_documentSource ? m_documentSource->DataSet() : nullptr;
}

// A missing document, a missing field and an empty value all come back as an empty string. Callers
// that test isEmpty() therefore cannot tell these cases apart.
QString TMyDataExpensesDetailsForm::DocumentField(const char *name) const
{
    TDataSet *document = Document();
    const TField *field = document ? document->FindField(QLatin1String(name)) : nullptr;
    return field ? field->AsString() : QString();
}

// Joined without a separator: series "A" and number "12" give "A12". The result appears in the
// questions and in the proposed file name.
QString TMyDataExpensesDetailsForm::SeriesAndNumber() const
{
    return DocumentField("H_SERIES") + DocumentField("H_AA");
}

// MY_METHOD = 1 is the value RunSend stores after a successful rejection. A null or missing field
// counts as not rejected. Sending, rejecting and matching all stop when this is true.
bool TMyDataExpensesDetailsForm::Rejected() const
{
    TDataSet *document = Document();
    const TField *method = document ? document->FindField(QStringLiteral("MY_METHOD")) : nullptr;
    return method && !method->IsNull() && method->AsInteger() == 1;
}

// The MYDATA_EXP_XSD setting can replace the default schema name. Keep and the file label on the
// XML page both come here, so they refer to the same schema.
QString TMyDataExpensesDetailsForm::XsdFile() const
{
    return MyDataSchemaFile(
        GetAppInfoValue(QStringLiteral("MYDATA_EXP_XSD"), QStringLiteral("expensesClassification-v1.0.10.xsd")));
}

// The comment has to be added before GetXML, otherwise the kept text would lack it. m_documentText
// holds only the latest build, so a rejection replaces the classification text. The returned bytes
// are the UTF-8 form of that same text.
QByteArray TMyDataExpensesDetailsForm::Keep(TInvoiceExpensesClassificationXML &xml)
{
    xml.XsdFile = XsdFile();
    xml.AddComment(QStringLiteral("Created by ") + CurrentLoginSession().UserName);
    m_documentText = PrettyPrintXml(xml.GetXML(), 3);
    return m_documentText.toUtf8();
}

// A new object on each call keeps classifications from an earlier build from piling up. It is a
// member because the XML page validates it later, after this method has returned. With no line
// dataset, the XML is made without any classification.
QByteArray TMyDataExpensesDetailsForm::BuildClassificationXml()
{
    m_classificationXml = std::make_unique<TInvoiceExpensesClassificationXML>();
    if (m_lineSource && m_lineSource->DataSet())
        m_classificationXml->Classifications.push_back(
            ClassificationFromRows(*m_lineSource->DataSet(), DocumentField("MY_MARK")));
    return Keep(*m_classificationXml);
}

// The object can be local because only its text is needed afterwards; m_classificationXml is left
// as it was.
QByteArray TMyDataExpensesDetailsForm::BuildRejectionXml()
{
    TInvoiceExpensesClassificationXML rejection;
    rejection.Classifications.push_back(RejectionOf(DocumentField("MY_MARK")));
    return Keep(rejection);
}

// Common path of both commands; the callers have already done the checks and asked the user.
// Without a document it returns before creating the send form, and this window stays open.
void TMyDataExpensesDetailsForm::RunSend(bool reject)
{
    TDataSet *document = Document();
    if (!document)
        return;
    std::unique_ptr<TMyDataSendForm> sendForm = Hooks.CreateSendForm(this);
    {
        // The inner block ends the wait cursor before the send form is shown to the user.
        TCursorGuard hourglass;
        // A rejection is built at this moment, whereas a classification is sent from the text kept
        // earlier, so BuildClassificationXml must have run by now.
        const QByteArray text = reject ? BuildRejectionXml() : m_documentText.toUtf8();
        const QString mark = DocumentField("MY_MARK");
        const int rcPos = document->FieldByName(QStringLiteral("RC_POS")).AsInteger();
        const int rcId = document->FieldByName(QStringLiteral("RC_ID")).AsInteger();
        const QString classificationMark = reject ? sendForm->RejectExpensesClassification(text, mark, rcPos, rcId)
                                                  : sendForm->SendExpensesClassification(text, mark, rcPos, rcId);
        // An empty mark means there is nothing to record, so the row is not put into edit mode at
        // all.
        if (!classificationMark.isEmpty()) {
            document->Edit();
            document->FieldByName(QStringLiteral("MY_CLSMARK")).SetAsString(classificationMark);
            // Only a rejection sets the method; from then on Rejected() blocks further commands on
            // this document.
            if (reject)
                document->FieldByName(QStringLiteral("MY_METHOD")).SetAsInteger(1);
            document->Post();
        }
    }
    // Runs whether or not a mark came back, so the user sees the send form in both cases.
    Hooks.ShowSendForm(*sendForm);
    // The send form was created with this window as its parent, so it is destroyed before the
    // window closes. The window then closes with accept() even when no mark was received.
    sendForm.reset();
    accept();
}

// Only a rejected document stops the command. A missing link and an existing classification each
// give a warning and go on, so a document with both shows two warnings before the question. Any
// answer but mrYes ends it.
void TMyDataExpensesDetailsForm::SendDocButtonClick()
{
    if (Rejected()) {
        ShowMessageKind(ExpTr("Το παραστατικό έχει αποριφθεί."), QString(), MessageIcon::Warning);
        return;
    }
    if (DocumentField("RC_DOC").isEmpty())
        ShowMessageKind(ExpTr("Προσοχή!") + QStringLiteral("\r\n") + ExpTr("Το ") + SeriesAndNumber()
                            + ExpTr(" δεν αντιστοιχεί με παραστατικό στην εφαρμογή. "),
                        QString(), MessageIcon::Warning);
    if (!DocumentField("MY_CLSMARK").isEmpty())
        ShowMessageKind(ExpTr("Προσοχή!") + QStringLiteral("\r\n") + ExpTr("Το παραστατικό ") + SeriesAndNumber()
                            + ExpTr(" έχει χαρακτηριστεί. "),
                        QString(), MessageIcon::Warning);
    if (AskQuestion(ExpTr("Να χαρακτηριστεί το παραστατικό ") + SeriesAndNumber() + u';', QString(), mrNo) != mrYes)
        return;
    RunSend(false);
}

// Sends a rejection through RunSend(true). A document without a linked receipt gets no warning
// here, unlike in SendDocButtonClick, and one already classified can still go on after the
// warning.
void TMyDataExpensesDetailsForm::CancelDocButtonClick()
{
    if (Rejected()) {
        ShowMessageKind(ExpTr("Το παραστατικό έχει αποριφθεί."), QString(), MessageIcon::Warning);
        return;
    }
    if (!DocumentField("MY_CLSMARK").isEmpty())
        ShowMessageKind(ExpTr("Προσοχή!") + QStringLiteral("\r\n") + ExpTr("Το παραστατικό ") + SeriesAndNumber()
                            + ExpTr(" έχει χαρακτηριστεί. "),
                        QString(), MessageIcon::Warning);
    if (AskQuestion(ExpTr("Να ακυρωθεί το παραστατικό ") + SeriesAndNumber() + u';', QString(), mrNo) != mrYes)
        return;
    RunSend(true);
}

// Finds receipts of the same AFM within the chosen dates and links the picked one to the document.
// The row is edited only after the last question, so every earlier return leaves it untouched.
void TMyDataExpensesDetailsForm::SpeedButton1Click()
{
    if (Rejected()) {
        ShowMessageKind(ExpTr("Το παραστατικό έχει αποριφθεί."), QString(), MessageIcon::Warning);
        return;
    }
    TDataSet *document = Document();
    if (!document)
        return;
    TFIBDataSet documents;
    documents.SetTag(-1);
    // Both dates are included in the range. The conditions on DK_TYPE and ACC_AFM drop rows whose
    // joined kind or account is missing, despite the outer joins. MYDATA stays optional, so
    // receipts without such a row are listed with empty marks.
    documents.SetSelectSQL(QStringLiteral(
        "SELECT R.RC_DATE, R.RC_ID, R.RC_POS, DS.DS_CODE || R.RC_NO AS DOC, ACC.ACC_AFM, ACC.ACC_NAME, R.RC_VALUE, "
        "MD.MY_CLASSIFICATIONMARK, MD.MY_MARK FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID "
        "LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID= DS.DK_ID LEFT OUTER JOIN ACCOUNT ACC ON ACC.ACC_ID=R.ACC_ID "
        "LEFT OUTER JOIN MYDATA MD ON MD.RC_ID=R.RC_ID AND MD.RC_POS=R.RC_POS WHERE R.RC_DATE>=:RCDATE1 AND "
        "R.RC_DATE<=:RCDATE2 AND DK.DK_TYPE=1 AND ACC.ACC_AFM=:AFM"));
    {
        // The wait cursor covers only the query and is gone before a message or the list appears.
        TCursorGuard hourglass;
        documents.ParamByName(QStringLiteral("RCDATE1")).SetValue(DateEdit1->date());
        documents.ParamByName(QStringLiteral("RCDATE2")).SetValue(DateEdit2->date());
        documents.ParamByName(QStringLiteral("AFM")).SetValue(DocumentField("I_AFM"));
        documents.Open();
    }
    if (documents.IsEmpty()) {
        ShowMessageKind(ExpTr("Δεν βρέθηκαν παραστατικά."), QString(), MessageIcon::Warning);
        return;
    }
    if (!PickDocument(documents))
        return;
    // Compared as amounts, at two decimals.
    const double value = documents.FieldByName(QStringLiteral("RC_VALUE")).AsFloat();
    const double gross = document->FieldByName(QStringLiteral("T_TOTALGROSSVALUE")).AsFloat();
    // Rounding to whole hundredths avoids false differences from floating point. 124.00 and
    // 124.004 both give 12400 and pass silently; 124.00 and 124.01 give 12400 and 12401, so the
    // question is asked.
    if (std::llround(value * 100) != std::llround(gross * 100)
        && AskQuestion(ExpTr("Προσοχή! Η αξία του παραστατικού δεν συμφωνεί με την αξία του χαρακτηρισμού.")
                           + QStringLiteral("\r\n") + ExpTr("Να συνεχιστεί η εργασία;"),
                       QString(), mrNo)
               != mrYes)
        return;
    // The three fields must change together: RC_DOC is what the user sees and what the link checks
    // test, while RC_ID and RC_POS are the key used for sending and for opening the receipt.
    document->Edit();
    document->FieldByName(QStringLiteral("RC_DOC")).SetAsString(documents.FieldByName(QStringLiteral("DOC")).AsString());
    document->FieldByName(QStringLiteral("RC_ID")).SetValue(documents.FieldByName(QStringLiteral("RC_ID")).Value());
    document->FieldByName(QStringLiteral("RC_POS")).SetValue(documents.FieldByName(QStringLiteral("RC_POS")).Value());
    document->Post();
}

void TMyDataExpensesDetailsForm::DBEdit2Click()
{
    // A non-empty RC_DOC also proves that Document() is not null, which the unchecked calls below
    // rely on.
    if (!DocumentDblClickEnabled || DocumentField("RC_DOC").isEmpty())
        return;
    // With RC_POS 2 and RC_ID 315 the filter becomes "DOC.RC_POS = 2 AND DOC.RC_ID = 315".
    OpenRecordWindowModal(QStringLiteral("TPurchaseDocForm"),
                          QStringLiteral("DOC.RC_POS = %1 AND DOC.RC_ID = %2")
                              .arg(Document()->FieldByName(QStringLiteral("RC_POS")).AsInteger())
                              .arg(Document()->FieldByName(QStringLiteral("RC_ID")).AsInteger()),
                          50001);
}

// The text in Memo1 serves as the "already filled" mark. A later build does not refresh a filled
// page, while an empty document text leaves the page to be tried again on the next visit.
void TMyDataExpensesDetailsForm::PageControl1Change()
{
    if (PageControl1->currentWidget() != XmlPage || !Memo1->toPlainText().isEmpty())
        return;
    Memo1->setPlainText(m_documentText);
    // Validation works on the kept classification object, not on the text shown. If none was
    // built, the result is empty and the results panel stays hidden.
    const QString validation = m_classificationXml ? m_classificationXml->Validate() : QString();
    Memo2->setPlainText(validation);
    FilePanel->setText(ExpTr("Αρχείο : ") + XsdFile());
    ResultsPanel->setVisible(!validation.isEmpty());
}

void TMyDataExpensesDetailsForm::ShowCaretPosition()
{
    const QTextCursor cursor = Memo1->textCursor();
    // blockNumber counts from zero, so one is added to show the first line as 1.
    ShowCaretText(cursor.blockNumber() + 1, cursor.positionInBlock());
}

void TMyDataExpensesDetailsForm::ShowCaretText(int line, int column)
{
    CaretPanel->setText(ExpTr(" Σειρά:%1  Στήλη:%2").arg(line, 4).arg(column, 4));
}

// Saves what the XML page shows, as UTF-8. An empty page or a cancelled dialog ends it without a
// message.
void TMyDataExpensesDetailsForm::SaveToolButtonClick()
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return;
    const QString fileName = ChooseFile(this, QStringLiteral("EXP_") + SeriesAndNumber());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // An existing file is replaced. The write is tried only if the file opened, and errorString()
    // then describes whichever of the two steps failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        ShowMessageKind(file.errorString(), QString(), MessageIcon::Error);
}

void TMyDataExpensesDetailsForm::ToolButton1Click()
{
    QApplication::clipboard()->setText(Memo1->toPlainText());
}
