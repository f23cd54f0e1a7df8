/*
 * Shows one myDATA invoice as read-only fields, lines and taxes beside its XML, and lets the user
 * send, cancel or confirm it. The window works in two ways: BuildInvoice has the builder make the
 * invoice from a stored document, while ShowInvoice displays one that was fetched and switches
 * every command off. Both pass through FillContent, so the fields look alike. The commands take
 * the marks, keys and texts from the builder's Document, so they need BuildInvoice first. The XML
 * page of a built invoice is filled and validated only when its tab is opened.
 */
#include "MyDataDetailsFrm.h"

#include "MyDataSendFrm.h"
#include "MyDataXmlView.h"

#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/ReceivedInvoices.h>

#include <framework/login/LoginSession.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/text/debugtrace.h>
#include <core/text/greektext.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Uses a fixed translation context, so the helpers and the static tax names are translated along
// with the form's own texts.
QString DetailsTr(const char *text)
{
    return QCoreApplication::translate("TMyDataDetailsForm", text);
}

// Rows are selected whole and cannot be edited. The view does not take over the model; the models
// passed here belong to the form.
QTableView *ReadOnlyTable(QStandardItemModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

// The read-only edits of the content page by their query column.
struct TMyDataDetailsForm::Fields
{
    // One map serves all groups, so a key must be unique in the window. That is why the issuer's
    // and the recipient's keys differ by the prefix I_ or C_.
    QHash<QString, QLineEdit *> edits;
    // Lays out label and edit pairs, each pair taking two grid columns. With columns = 3 the fifth
    // field, i = 4, goes to row 4 / 3 = 1, its label to column (4 % 3) * 2 = 2 and its edit to
    // column 3.
    QGroupBox *Group(QWidget *parent, const QString &title,
                     const std::vector<std::pair<const char *, QString>> &fields, int columns = 2)
    {
        auto *group = new QGroupBox(title, parent);
        auto *grid = new QGridLayout(group);
        int i = 0;
        for (const auto &[key, label] : fields) {
            auto *edit = new QLineEdit(group);
            edit->setReadOnly(true);
            // The event filter recognises a double-clicked edit by this name.
            edit->setObjectName(QLatin1String(key));
            edit->setMinimumWidth(60);
            grid->addWidget(new QLabel(label, group), i / columns, (i % columns) * 2);
            grid->addWidget(edit, i / columns, (i % columns) * 2 + 1);
            edits.insert(QLatin1String(key), edit);
            ++i;
        }
        return group;
    }
    // A key without an edit is passed over silently, so a misspelt key shows up only as a field
    // that stays empty.
    void Set(const char *key, const QString &value)
    {
        if (QLineEdit *edit = edits.value(QLatin1String(key)))
            edit->setText(value);
    }
};

TMyDataDetailsForm::TMyDataDetailsForm(QWidget *parent) : TMyDataDetailsForm(DataMod->IBTransaction, parent) {}

// The schema file and the creator comment are given to the builder here, ahead of any BuildInvoice
// call. The fields' map must exist before BuildWindow, which fills it.
TMyDataDetailsForm::TMyDataDetailsForm(fb::Transaction &transaction, QWidget *parent)
    : T_ModalForm(parent), m_builder(std::make_unique<TMyDataInvoiceBuilder>(transaction)),
      m_fields(std::make_unique<Fields>())
{
    m_builder->XsdFile = MyDataSchemaFile(TMyDataInvoiceBuilder::InvoiceSchemaSetting());
    m_builder->CreatorComment = QStringLiteral("Created by ") + CurrentLoginSession().UserName;
    BuildWindow();
}

TMyDataDetailsForm::~TMyDataDetailsForm() = default;

// The builder belongs to the form, so the reference is good only as long as the window lives.
TMyDataInvoiceBuilder &TMyDataDetailsForm::Builder()
{
    return *m_builder;
}

const TMyDataDocument &TMyDataDetailsForm::Document() const
{
    return m_builder->Document;
}

// This is the text as built; edits made by hand on the XML page are not in it.
QString TMyDataDetailsForm::XmlText() const
{
    return m_builder->XmlText;
}

// Creates both pages once, with empty fields. The groups come before the event filters, which are
// installed on edits that the groups have put into the map.
void TMyDataDetailsForm::BuildWindow()
{
    setObjectName(QStringLiteral("MyDataDetailsFrm"));
    Pages = new QTabWidget(PanClient);

    // The content page scrolls when the window is smaller than its groups.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    scroll->setWidget(content);
    Pages->addTab(scroll, DetailsTr("Περιεχόμενο"));
    auto *contentLayout = new QVBoxLayout(content);
    Fields &f = *m_fields;
    const QString afm = DetailsTr("Α.Φ.Μ."), country = DetailsTr("Κωδικός Χώρας"), branch = DetailsTr("Αρ. Εγκατάστασης"),
                  name = DetailsTr("Επωνυμία"), street = DetailsTr("Οδός"), number = DetailsTr("Αριθμός"), zip = DetailsTr("Τ.Κ."),
                  city = DetailsTr("Πόλη");
    contentLayout->addWidget(f.Group(content, DetailsTr("Στοιχεία Εκδότη"),
                                     {{"I_AFM", afm}, {"I_COUNTRY", country}, {"I_BRANCH", branch}, {"I_NAME", name},
                                      {"I_STREET", street}, {"I_NUMBER", number}, {"I_POSTALCODE", zip},
                                      {"I_CITY", city}},
                                     3));
    contentLayout->addWidget(f.Group(content, DetailsTr("Στοιχεία Λήπτη"),
                                     {{"C_AFM", afm}, {"C_COUNTRY", country}, {"C_BRANCH", branch}, {"C_NAME", name},
                                      {"C_STREET", street}, {"C_NUMBER", number}, {"C_POSTALCODE", zip},
                                      {"C_CITY", city}},
                                     3));
    contentLayout->addWidget(f.Group(content, DetailsTr("Επικεφαλίδα Παραστατικού"),
                                     {{"H_SERIES", DetailsTr("Σειρά")}, {"H_AA", DetailsTr("ΑΑ")}, {"H_ISSUEDATE", DetailsTr("Ημ. έκδοσης")},
                                      {"H_INVOICETYPE", DetailsTr("Είδος")}, {"H_CURRENCY", DetailsTr("Νόμισμα")}},
                                     3));
    auto *linesGroup = new QGroupBox(DetailsTr("Γραμμές Παραστατικού"), content);
    LinesModel = new QStandardItemModel(0, 8, this);
    LinesModel->setHorizontalHeaderLabels({DetailsTr("αα"), DetailsTr("Ποσότητα"), DetailsTr("Καθ. Αξία"), DetailsTr("Κατ. ΦΠΑ"), DetailsTr("ΦΠΑ"),
                                           DetailsTr("Κατ. Εξαίρεσης"), DetailsTr("Τύπος Χαρακτηρισμού"),
                                           DetailsTr("Κατηγορία Χαρακτηρισμού")});
    LinesGrid = ReadOnlyTable(LinesModel, linesGroup);
    LinesGrid->setMinimumHeight(140);
    (new QVBoxLayout(linesGroup))->addWidget(LinesGrid);
    contentLayout->addWidget(linesGroup);

    auto *lower = new QHBoxLayout;
    // Kept in a member because the group is hidden for invoice type 14.1.
    PaymentGroup = f.Group(content, DetailsTr("Τρόποι Πληρωμής"), {{"P_TYPE", DetailsTr("Τύπος")}, {"P_AMOUNT", DetailsTr("Ποσό")}}, 1);
    lower->addWidget(PaymentGroup);
    TaxesGroup = new QGroupBox(DetailsTr("Σύνολα Φόρων"), content);
    TaxesModel = new QStandardItemModel(0, 3, this);
    TaxesModel->setHorizontalHeaderLabels({DetailsTr("Τύπος"), DetailsTr("Κατηγορία"), DetailsTr("Ποσό")});
    TaxesGrid = ReadOnlyTable(TaxesModel, TaxesGroup);
    TaxesGrid->setMinimumHeight(80);
    (new QVBoxLayout(TaxesGroup))->addWidget(TaxesGrid);
    lower->addWidget(TaxesGroup);
    contentLayout->addLayout(lower);
    contentLayout->addWidget(f.Group(content, DetailsTr("Περίληψη Παραστατικού"),
                                     {{"T_TOTALNETVALUE", DetailsTr("Σύνολο Καθ. Αξίας")},
                                      {"T_TOTALVATAMOUNT", DetailsTr("Σύνολο ΦΠΑ")},
                                      {"T_TOTALWITHHELDAMOUNT", DetailsTr("Σύνολο Παρ/σεων")},
                                      {"T_TOTALGROSSVALUE", DetailsTr("Συνολική Αξία")},
                                      {"T_TOTALFEESAMOUNT", DetailsTr("Σύνολο Τελών")},
                                      {"T_TOTALSTAMPAMOUNT", DetailsTr("Σύνολο Χαρτοσήμου")},
                                      {"T_TOTALOTHERAMOUNT", DetailsTr("Σύνολο Λ. Φόρων")},
                                      {"T_TOTALDEDUCTIONAMOUNT", DetailsTr("Σύνολο Κρατήσεων")}},
                                     4));
    auto *commands = new QHBoxLayout;
    BtnSend = new QPushButton(DetailsTr("Αποστολή παραστατικού"), content);
    BtnCancelDoc = new QPushButton(DetailsTr("Ακύρωση παραστατικού"), content);
    BtnOriginal = new QPushButton(DetailsTr("Προβολή αρχικού παραστατικού"), content);
    BtnConfirm = new QPushButton(DetailsTr("Επιβεβαίωση"), content);
    for (QPushButton *button : {BtnSend, BtnCancelDoc, BtnOriginal, BtnConfirm})
        commands->addWidget(button);
    commands->addStretch();
    contentLayout->addLayout(commands);
    contentLayout->addStretch();
    // The flag tells SendClick which text to send: false for the text as built, true for the
    // contents of the XML editor.
    connect(BtnSend, &QPushButton::clicked, this, [this] { SendClick(false); });
    connect(BtnCancelDoc, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(BtnOriginal, &QPushButton::clicked, this, [this] { ShowOriginalClick(); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ConfirmClick(); });
    // These four edits open a record on a double click. Each key must belong to one of the groups
    // above, since the looked-up pointer is used without a test.
    for (const char *key : {"H_SERIES", "H_AA", "C_AFM", "C_NAME"})
        f.edits.value(QLatin1String(key))->installEventFilter(this);

    // The XML page.
    auto *xmlPage = new QWidget;
    Pages->addTab(xmlPage, DetailsTr("Έγγραφο XML"));
    auto *xmlLayout = new QVBoxLayout(xmlPage);
    ValidationPanel = new QGroupBox(DetailsTr("Αποτελέσματα επικύρωσης του εγγράφου XML"), xmlPage);
    ValidationText = new QPlainTextEdit(ValidationPanel);
    ValidationText->setReadOnly(true);
    ValidationText->setMaximumHeight(110);
    (new QVBoxLayout(ValidationPanel))->addWidget(ValidationText);
    // Stays hidden until ShowXmlPage has validation messages to show.
    ValidationPanel->setVisible(false);
    xmlLayout->addWidget(ValidationPanel);
    auto *tools = new QToolBar(xmlPage);
    tools->addAction(DetailsTr("Αποθήκευση"), this, [this] { SaveXml(); });
    tools->addAction(DetailsTr("Αντιγραφή"), this, [this] {
        XmlEdit->selectAll();
        XmlEdit->copy();
    });
    BtnXmlSend = new QPushButton(DetailsTr("Αποστολή παραστατικού"), tools);
    tools->addWidget(BtnXmlSend);
    connect(BtnXmlSend, &QPushButton::clicked, this, [this] { SendClick(true); });
    xmlLayout->addWidget(tools);
    // Hand edits of the XML, and their send, only for "/DEBUG".
    XmlEdit = CreateXmlEditor(xmlPage, !DebugSwitch());
    BtnXmlSend->setVisible(DebugSwitch());
    xmlLayout->addWidget(XmlEdit, 1);
    XmlStatus = new QStatusBar(xmlPage);
    XmlStatus->setSizeGripEnabled(false);
    FollowCaret(XmlEdit, XmlStatus);
    auto *schemaPanel = new QLabel(XmlStatus);
    schemaPanel->setObjectName(QStringLiteral("SchemaPanel"));
    XmlStatus->addWidget(schemaPanel, 1);
    xmlLayout->addWidget(XmlStatus);
    // Index 1 is the XML page, the second tab added above. A tab placed before it would need this
    // number changed.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            ShowXmlPage();
    });

    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
    // Nothing is accepted in this window, so the OK button goes and the cancel button serves to
    // close it.
    BtnOk->setVisible(false);
    BtnCancel->setText(DetailsTr("Κλείσιμο"));
    resize(720, 630);
}

// Turns a double click on the series or number into the original document, and one on the
// recipient's VAT number or name into the recipient's record. The event then goes on to the base
// class, so the edit still handles it. A fetched invoice opens neither.
bool TMyDataDetailsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && !m_readOnly) {
        const QString key = watched->objectName();
        if (key == u"H_SERIES" || key == u"H_AA")
            ShowOriginalClick();
        else if (key == u"C_AFM" || key == u"C_NAME")
            ShowCounterpart();
    }
    return T_ModalForm::eventFilter(watched, event);
}

// Builds the invoice of a stored document and refreshes the content page from the result. The
// builder must run first, because the title, the fields and the taxes are all read from it. The
// built text is also returned to the caller.
QByteArray TMyDataDetailsForm::BuildInvoice(int rcId, int rcPos)
{
    TCursorGuard hourglass;
    const QByteArray text = m_builder->BuildInvoice(rcId, rcPos);
    const TMyDataDocument &doc = m_builder->Document;
    setWindowTitle(DetailsTr("Ανάλυση παραστατικού (%1)").arg(doc.InvoiceType + u' ' + doc.InvoiceName));
    FillContent(m_builder->Invoice());
    TaxesModel->removeRows(0, TaxesModel->rowCount());
    static const char *const taxNames[] = {"Παρακρατούμενος Φόρος", "Τέλη", "Λοιποί Φόροι", "Χαρτόσημο", "Κρατήσεις"};
    for (const TMyDataTaxRow &tax : m_builder->Taxes) {
        // Types 1 to 5 map to the names at index 0 to 4, so type 2 gives the second name, Τέλη. A
        // type outside that range is shown as its number instead of reading past the array.
        const QString typeName = tax.TaxType >= 1 && tax.TaxType <= 5 ? DetailsTr(taxNames[tax.TaxType - 1])
                                                                        : QString::number(tax.TaxType);
        TaxesModel->appendRow({new QStandardItem(typeName), new QStandardItem(tax.CategoryName),
                               new QStandardItem(FloatToXml(tax.NetValue))});
    }
    TaxesGroup->setVisible(!m_builder->Taxes.empty());
    // The tax totals shown are the summary's (FillContent), the sums of the entries
    // the XML sends, not the builder's running sums, which may be a cent away.
    PaymentGroup->setVisible(doc.InvoiceType != u"14.1");
    // An empty editor is the sign for ShowXmlPage to load the text, so the XML of an earlier
    // document cannot remain after a new build.
    XmlEdit->clear();
    return text;
}

// Writes the header, parties, payment, totals and lines of an invoice into the fields. It leaves
// the tax table alone, because its two callers take the taxes from different sources.
void TMyDataDetailsForm::FillContent(const TInvoice &invoice)
{
    Fields &f = *m_fields;
    // Serves both parties by joining prefix and name: C_ and AFM give C_AFM, the key of the
    // recipient's VAT number.
    const auto party = [&f](const char *prefix, const TParty &p) {
        const QString k = QLatin1String(prefix);
        const std::pair<const char *, QString> values[] = {
            {"AFM", p.vatNumber},     {"COUNTRY", p.country},          {"BRANCH", p.branch},
            {"NAME", p.name},         {"STREET", p.address.street},    {"NUMBER", p.address.number},
            {"POSTALCODE", p.address.postalCode}, {"CITY", p.address.city}};
        for (const auto &[name, value] : values)
            if (QLineEdit *edit = f.edits.value(k + QLatin1String(name)))
                edit->setText(value);
    };
    party("I_", invoice.issuer);
    party("C_", invoice.counterpart);
    const TInvoiceHeader &h = invoice.invoiceHeader;
    f.Set("H_SERIES", h.series);
    f.Set("H_AA", h.aa);
    f.Set("H_ISSUEDATE", XmlDateToDisplay(h.issueDate));
    f.Set("H_INVOICETYPE", h.invoiceType);
    f.Set("H_CURRENCY", h.currency);
    f.Set("P_TYPE", invoice.paymentMethods.type);
    f.Set("P_AMOUNT", invoice.paymentMethods.amount);
    const TInvoiceSummary &s = invoice.invoiceSummary;
    f.Set("T_TOTALNETVALUE", s.totalNetValue);
    f.Set("T_TOTALVATAMOUNT", s.totalVatAmount);
    f.Set("T_TOTALGROSSVALUE", s.totalGrossValue);
    f.Set("T_TOTALWITHHELDAMOUNT", s.totalWithheldAmount);
    f.Set("T_TOTALFEESAMOUNT", s.totalFeesAmount);
    f.Set("T_TOTALSTAMPAMOUNT", s.totalStampDutyAmount);
    f.Set("T_TOTALOTHERAMOUNT", s.totalOtherTaxesAmount);
    f.Set("T_TOTALDEDUCTIONAMOUNT", s.totalDeductionsAmount);
    // The lines are rebuilt from nothing, so a second call does not add to those of the first.
    LinesModel->removeRows(0, LinesModel->rowCount());
    for (const TInvoiceDetails &line : invoice.invoiceDetails) {
        // The grid has room for one classification per line: the first income one, or the first
        // expense one when there is no income. Further classifications of the line are not shown
        // here, and a line with neither leaves both cells empty.
        QString type, category;
        if (!line.incomeClassification.empty()) {
            type = line.incomeClassification.front().classificationType;
            category = line.incomeClassification.front().classificationCategory;
        } else if (!line.expensesClassification.empty()) {
            type = line.expensesClassification.front().classificationType;
            category = line.expensesClassification.front().classificationCategory;
        }
        LinesModel->appendRow({new QStandardItem(line.lineNumber), new QStandardItem(line.quantity),
                               new QStandardItem(line.netValue), new QStandardItem(line.vatCategory),
                               new QStandardItem(line.vatAmount), new QStandardItem(line.vatExemptionCategory),
                               new QStandardItem(type), new QStandardItem(category)});
    }
    LinesGrid->resizeColumnsToContents();
}

// Displays an invoice that did not come from the builder. Its XML is passed in by the caller and
// placed in the editor at once.
void TMyDataDetailsForm::ShowInvoice(const TInvoice &invoice, const QString &xmlText)
{
    // Stops the double clicks and the loading in ShowXmlPage, both of which would work from the
    // builder's document rather than this invoice. BuildInvoice does not set it back.
    m_readOnly = true;
    setWindowTitle(DetailsTr("Ανάλυση παραστατικού (%1)").arg(invoice.invoiceHeader.invoiceType));
    FillContent(invoice);
    // A fetched invoice shows each line's VAT category with its letter.
    for (int row = 0; row < LinesModel->rowCount(); ++row) {
        // Column 3 is the VAT category in the order FillContent appends the cells. A category for
        // which no letter comes back keeps its plain text.
        QStandardItem *category = LinesModel->item(row, 3);
        const QString letter = MyDataVatLetter(category->text());
        if (!letter.isEmpty())
            category->setText(category->text() + u' ' + letter);
    }
    TaxesModel->removeRows(0, TaxesModel->rowCount());
    // The tax type and category appear here as they stand in the invoice, without the names that
    // BuildInvoice gives them.
    for (const TTaxesTotals &tax : invoice.taxesTotals)
        TaxesModel->appendRow(
            {new QStandardItem(tax.taxType), new QStandardItem(tax.taxCategory), new QStandardItem(tax.taxAmount)});
    TaxesGroup->setVisible(!invoice.taxesTotals.empty());
    PaymentGroup->setVisible(invoice.invoiceHeader.invoiceType != u"14.1");
    // Every command reads the builder's Document, which ShowInvoice never fills, so all five
    // buttons are hidden.
    for (QPushButton *button : {BtnSend, BtnCancelDoc, BtnOriginal, BtnConfirm, BtnXmlSend})
        button->setVisible(false);
    // Needed even though the editor may already be read-only, since under /DEBUG it is created
    // editable.
    XmlEdit->setReadOnly(true);
    XmlEdit->setPlainText(xmlText);
}

// Loads the XML the first time the page is opened after a build. Text already in the editor is
// kept, so hand edits survive a change of tab; an editor emptied by hand is filled again from the
// builder.
void TMyDataDetailsForm::ShowXmlPage()
{
    if (!XmlEdit->toPlainText().isEmpty() || m_readOnly)
        return;
    TCursorGuard hourglass;
    XmlEdit->setPlainText(m_builder->XmlText);
    // Validation runs on the builder's writer, not on the editor, so the messages describe the
    // invoice as built. They are not renewed after hand edits.
    const QString errors = m_builder->Writer().Validate();
    ValidationText->setPlainText(errors);
    ValidationPanel->setVisible(!errors.isEmpty());
    if (auto *panel = XmlStatus->findChild<QLabel *>(QStringLiteral("SchemaPanel")))
        panel->setText(DetailsTr("Αρχείο : ") + m_builder->XsdFile);
}

// Passes the checks, asks the user and hands the text to the send window. A cancelled document
// stops here whichever page the request came from.
void TMyDataDetailsForm::SendClick(bool fromXmlPage)
{
    const TMyDataDocument &doc = m_builder->Document;
    const QString document = doc.Series + doc.Number;
    if (!doc.CancellationMark.isEmpty()) {
        ShowMessageKind(DetailsTr("Το παραστατικό είναι ακυρωμένο."), QString(), MessageIcon::Warning);
        return;
    }
    // The invoice as built would only be refused by the platform. (The XML page's
    // send, under /DEBUG, sends the text as edited by hand.)
    if (!fromXmlPage && !m_builder->Refusal.isEmpty()) {
        ShowMessageKind(m_builder->Refusal, QString(), MessageIcon::Warning);
        return;
    }
    // A document that already has a mark is not blocked. The user is warned, and the question that
    // follows decides whether it is sent again.
    if (!doc.Mark.isEmpty())
        ShowMessageKind(DetailsTr("Προσοχή!\r\nΤο παραστατικό ") + document + DetailsTr(" έχει αποσταλεί. "), QString(),
                        MessageIcon::Warning);
    // The default answer is no, and anything but an explicit yes leaves without sending.
    if (AskQuestion(DetailsTr("Να αποσταλεί το παραστατικό ") + document + u";", QString(), mrNo) != mrYes)
        return;
    const QString text = fromXmlPage ? XmlEdit->toPlainText() : m_builder->XmlText;
    TMyDataSendForm send(this);
    // The request is handed over before exec. The document's keys go with it, RcId in second place
    // and RcPos last.
    send.SendInvoice(GreekLettersToUtf8(text), doc.RcId, doc.Operator, doc.RcPos);
    send.exec();
    // Copied before the local send window is destroyed, and this is how the caller learns the
    // outcome: reject closes the details with the same result whether or not a mark was obtained.
    SentMarkResult = send.SentMark();
    reject();
}

// Only a document that has a mark and is not yet cancelled can be cancelled. One without a mark
// was not registered, so the click does nothing.
void TMyDataDetailsForm::CancelClick()
{
    const TMyDataDocument &doc = m_builder->Document;
    if (!doc.CancellationMark.isEmpty()) {
        ShowMessageKind(DetailsTr("Το παραστατικό είναι ακυρωμένο."), QString(), MessageIcon::Warning);
        return;
    }
    if (doc.Mark.isEmpty())
        return;
    if (AskQuestion(DetailsTr("Να ακυρωθεί το παραστατικό ") + doc.Series + doc.Number + DetailsTr(" με Μ.ΑΡ.Κ. ") + doc.Mark + u";",
                    QString(), mrNo)
        != mrYes)
        return;
    TMyDataSendForm send(this);
    // The keys come in the order RcPos, RcId, the reverse of SendInvoice. Swapping them could pass
    // unnoticed if both are plain integers.
    send.CancelInvoice(doc.Mark, doc.RcPos, doc.RcId);
    send.exec();
    // Closes the details whatever came of the request, as they were built before it and their
    // marks may be out of date.
    reject();
}

// Without a confirmation address in the document the click has no effect.
void TMyDataDetailsForm::ConfirmClick()
{
    if (!m_builder->Document.QrUrl.isEmpty())
        OpenConfirmationAddress(m_builder->Document.QrUrl);
}

namespace {

// Opens a record window of the registry modally on one record; false when it is not there.
bool ShowRecordOf(const char *className, const QString &condition, int rightId)
{
    // The window is created by class name. If the cast fails, because nothing was created or it is
    // of another kind, the unique_ptr disposes of whatever there is and the function reports
    // false.
    std::unique_ptr<QWidget> window(FormRegistry().Create(QLatin1String(className)));
    auto *form = qobject_cast<T_GenDbForm *>(window.get());
    if (!form)
        return false;
    // Ownership is given up before the modal call; otherwise the pointer would delete a window
    // that has already deleted itself.
    window.release();
    // The window deletes itself when it closes.
    form->ShowRecordModalAs(condition, rightId);
    return true;
}

} // namespace

// Opens the document the invoice was built from, found by its two keys RC_POS and RC_ID. DocType 2
// leads to the sales window and 1 to the purchase window; any other type opens nothing. A document
// that was not found has no record to show.
void TMyDataDetailsForm::ShowOriginalClick()
{
    const TMyDataDocument &doc = m_builder->Document;
    if (!doc.Found || m_readOnly)
        return;
    const QString condition = QStringLiteral("DOC.RC_POS = %1 AND DOC.RC_ID = %2").arg(doc.RcPos).arg(doc.RcId);
    if (doc.DocType == 2)
        ShowRecordOf("TSalesDocForm", condition, 40001);
    else if (doc.DocType == 1)
        ShowRecordOf("TPurchaseDocForm", condition, 50001);
}

// Finds the other party by VAT number, as a customer for DocType 2 and as a supplier for 1. An
// empty number is turned away, since the condition would then match on a blank ACC_AFM.
void TMyDataDetailsForm::ShowCounterpart()
{
    const TMyDataDocument &doc = m_builder->Document;
    if (doc.CounterpartAfm.isEmpty())
        return;
    // The number is text inside an SQL condition, so it has to be quoted, unlike the integer keys
    // in ShowOriginalClick.
    const QString condition = QStringLiteral("ACC_AFM = ") + SqlQuoted(doc.CounterpartAfm);
    if (doc.DocType == 2)
        ShowRecordOf("TCustomerForm", condition, 20001);
    else if (doc.DocType == 1)
        ShowRecordOf("TSupplierForm", condition, 30001);
}

// Saves what the editor holds, hand edits included, under a suggested name of INV_ followed by
// series and number. For a built invoice there is nothing to save until the XML page has been
// loaded.
void TMyDataDetailsForm::SaveXml()
{
    if (XmlEdit->toPlainText().isEmpty())
        return;
    const TMyDataDocument &doc = m_builder->Document;
    SaveBytesAs(this, QStringLiteral("INV_") + doc.Series + doc.Number, DetailsTr("XML Files (*.xml)"),
                GreekLettersToUtf8(XmlEdit->toPlainText()));
}
