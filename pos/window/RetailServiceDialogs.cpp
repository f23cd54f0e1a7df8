/*
 * Builds the dialogs a sale opens beside the till: the incoming-call strip, the customer card and
 * the form for an unknown item. A click on the strip sends the engine a request with the line's
 * last number. The customer card is filled by SetCustomer, edited by hand or through the lookup
 * hooks, and read back by Customer; Changed compares that with the snapshot SetCustomer took. The
 * item form loads its VAT and department lists while it is constructed, so SetItem can select
 * among them and Item can read the choice back.
 */
#include "RetailServiceDialogs.h"

#include <pos/engine/T_Retail.h>
#include <pos/services/RetailCards.h>

#include <items/parties/PartyLookupHooks.h>

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/text/greektext.h>

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

namespace {

// A cancel button beside the dialog's "Αποδοχή".
void AddCancelButton(QDialog *dialog, QPushButton *ok)
{
    // The search is for the layout that holds OK directly, as indexOf gives -1 in the others.
    // Cancel goes in at the next position, and if no layout holds OK no button is added.
    for (QBoxLayout *layout : dialog->findChildren<QBoxLayout *>()) {
        const int at = layout->indexOf(ok);
        if (at < 0)
            continue;
        auto *cancel = new QPushButton(QCoreApplication::translate("RetailDialogs", "Ακυρο"), dialog);
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // press Cancel.
        cancel->setAutoDefault(false);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        layout->insertWidget(at + 1, cancel);
        return;
    }
}

void NotAvailable()
{
    RetailShowMessage(nullptr, LookupNotAvailableText(), QString(), MessageIcon::Information);
}

} // namespace

TCallerForm::TCallerForm(T_Retail *engine, QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_engine(engine)
{
    // Together with the window flags and the NoFocus policies here and on the buttons, this keeps
    // typing in the sale when the strip appears or is clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    for (int line = 0; line < 2; ++line) {
        auto *label = new QLabel(line == 0 ? tr("Εισερχόμενη κλήση 1 :  ") : tr("Εισερχόμενη κλήση 2 :  "), this);
        auto *caller = new QPushButton(this);
        caller->setFlat(true);
        caller->setFocusPolicy(Qt::NoFocus);
        caller->setCursor(Qt::PointingHandCursor);
        caller->setStyleSheet(QStringLiteral("text-align: left; font-weight: bold;"));
        // The loop variable is captured by value, so each button keeps its own line. Lines count
        // from 1 for callers while the arrays count from 0.
        connect(caller, &QPushButton::clicked, this, [this, line] { ClickLine(line + 1); });
        layout->addWidget(label, line, 0);
        layout->addWidget(caller, line, 1);
        m_callers[line] = caller;
    }
    layout->setColumnStretch(1, 1);
    resize(492, 77);
}

void TCallerForm::ShowCaller(int line, const QString &text, const QString &number)
{
    if (line < 1 || line > 2)
        return;
    m_callers[line - 1]->setText(text);
    // A call without a number changes the shown text only, and the line keeps the number of the
    // earlier call for LastNumber and ClickLine.
    if (!number.isEmpty())
        m_numbers[line - 1] = number;
}

QString TCallerForm::LineText(int line) const
{
    return line >= 1 && line <= 2 ? m_callers[line - 1]->text() : QString();
}

QString TCallerForm::LastNumber(int line) const
{
    return line >= 1 && line <= 2 ? m_numbers[line - 1] : QString();
}

void TCallerForm::ClearLines()
{
    // Only the texts are emptied. The numbers in m_numbers remain, so LastNumber still answers
    // afterwards.
    for (QPushButton *caller : m_callers)
        caller->setText(QString());
}

void TCallerForm::ClickLine(int line)
{
    if (m_engine && line >= 1 && line <= 2)
        m_engine->Request(RetailRequest::PhoneCall, m_numbers[line - 1]);
}

TRetailPhoneCallForm::TRetailPhoneCallForm(T_Retail *engine, QWidget *parent, fb::Transaction &transaction)
    : TRetailBaseForm(engine, parent)
    , m_transaction(transaction)
    , m_comments(new QPlainTextEdit(this))
    , m_coordinates(new QLabel(this))
    , m_taxButton(new QPushButton(tr("Μητρώο"), this))
    , m_mapButton(new QPushButton(tr("Χάρτης"), this))
{
    setWindowTitle(tr("Στοιχεία Πελάτη"));
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int row = 0;
    int column = 0;
    // Lays out two label and field pairs per row, with labels in grid columns 0 and 2 and fields
    // in 1 and 3. A span of 3 covers columns 1 to 3 and moves on to the next row, so such a field
    // has to start a row. The 14 single fields placed before the coordinates fill seven rows
    // exactly, which puts the coordinates at the start of row 7.
    const auto place = [&](const QString &label, QWidget *field, int span = 1) {
        grid->addWidget(new QLabel(label, page), row, column * 2);
        grid->addWidget(field, row, column * 2 + 1, 1, span);
        column += span;
        if (column >= 2) {
            column = 0;
            ++row;
        }
    };
    place(tr("Τηλέφωνο 1"), AddField(QStringLiteral("ACC_PHONE1"), 15));
    place(tr("Τηλέφωνο 2"), AddField(QStringLiteral("ACC_PHONE2"), 15));
    place(tr("Κωδικός"), AddField(QStringLiteral("ACC_CODE"), 15));
    // The tax id edit shares its grid cell with the registry button. The layout moves the edit
    // under this inner widget, but Field still finds it because the lookup goes through m_fields
    // and not through the parent.
    auto *taxRow = new QWidget(page);
    auto *taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    taxLayout->addWidget(AddField(QStringLiteral("ACC_AFM"), 15), 1);
    taxLayout->addWidget(m_taxButton);
    place(tr("Α.Φ.Μ."), taxRow);
    place(tr("Επωνυμία"), AddField(QStringLiteral("ACC_NAME"), 39));
    place(tr("Διακριτική Επωνυμία"), AddField(QStringLiteral("ACC_DNAME"), 39));
    place(tr("Επάγγελμα"), AddField(QStringLiteral("ACC_JOB"), 29));
    place(tr("Δ.Ο.Υ."), AddField(QStringLiteral("ACC_DOY"), 19));
    place(tr("Διεύθυνση 1"), AddField(QStringLiteral("ACC_ADDR1"), 50));
    place(tr("Αριθμός Διεύθυνσης"), AddField(QStringLiteral("ACC_ADDR1NO"), 5));
    place(tr("Διεύθυνση 2"), AddField(QStringLiteral("ACC_ADDR2"), 50));
    place(tr("Όροφος"), AddField(QStringLiteral("ACC_FLOOR"), 5));
    place(tr("Περιοχή"), AddField(QStringLiteral("ACC_AREA"), 19));
    place(tr("Ταχ.Κώδικας"), AddField(QStringLiteral("ACC_ZIP"), 7));
    auto *mapRow = new QWidget(page);
    auto *mapLayout = new QHBoxLayout(mapRow);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(m_coordinates, 1);
    mapLayout->addWidget(m_mapButton);
    place(tr("Συντεταγμένες"), mapRow, 3);
    // Without this Tab would write a tab character into the comments instead of moving to the next
    // control.
    m_comments->setTabChangesFocus(true);
    m_comments->setMinimumHeight(60);
    place(tr("Σχόλια"), m_comments, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    AddRow(QString(), scroll);
    AddCancelButton(this, OkButton());
    // Enter in a field must not start a registry lookup or open the map, so neither button may
    // become the dialog's default.
    m_taxButton->setAutoDefault(false);
    m_mapButton->setAutoDefault(false);
    connect(m_taxButton, &QPushButton::clicked, this, &TRetailPhoneCallForm::LookupTaxRegistry);
    connect(m_mapButton, &QPushButton::clicked, this, &TRetailPhoneCallForm::PickMapLocation);
    resize(820, 420);
    Field(QStringLiteral("ACC_PHONE1"))->setFocus();
}

// Registers the edit under its column name, which is how Field, SetCustomer and Customer reach it.
// The length limit also cuts text set by code, not just typed text.
QLineEdit *TRetailPhoneCallForm::AddField(const QString &column, int length)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(column);
    edit->setMaxLength(length);
    m_fields.insert(column, edit);
    return edit;
}

void TRetailPhoneCallForm::SetCustomer(const TRetailCustomer &customer, bool existing)
{
    // The whole record is kept first, because Customer() starts from m_customer and overwrites
    // only what the card edits. The snapshot is then taken again from the edits at the end: a name
    // of 45 characters is cut to 39 by its field, and compared with the uncut name Changed() would
    // report an edit nobody made.
    m_customer = customer;
    m_existing = existing;
    const auto set = [this](const char *column, const QString &value) {
        Field(QLatin1String(column))->setText(value);
    };
    set("ACC_PHONE1", customer.Phone1);
    set("ACC_PHONE2", customer.Phone2);
    set("ACC_CODE", customer.Code);
    set("ACC_AFM", customer.TaxId);
    set("ACC_NAME", customer.Name);
    set("ACC_DNAME", customer.SecondName);
    set("ACC_JOB", customer.Occupation);
    set("ACC_DOY", customer.TaxOffice);
    set("ACC_ADDR1", customer.Address1);
    set("ACC_ADDR1NO", customer.StreetNo);
    set("ACC_ADDR2", customer.Address2);
    set("ACC_FLOOR", customer.Floor);
    set("ACC_AREA", customer.Area);
    set("ACC_ZIP", customer.PostCode);
    m_comments->setPlainText(customer.Comments);
    m_latitude = customer.Latitude;
    m_longitude = customer.Longitude;
    m_map = customer.Map;
    ShowCoordinates();
    // What the edits hold now is what the card started with.
    m_customer = Customer();
    if (!existing)
        Field(QStringLiteral("ACC_AFM"))->setFocus();
}

TRetailCustomer TRetailPhoneCallForm::Customer() const
{
    // Starting from the stored copy carries over the members that have no field on this card.
    TRetailCustomer customer = m_customer;
    const auto get = [this](const char *column) { return Field(QLatin1String(column))->text(); };
    customer.Phone1 = get("ACC_PHONE1");
    customer.Phone2 = get("ACC_PHONE2");
    customer.Code = get("ACC_CODE");
    customer.TaxId = get("ACC_AFM");
    customer.Name = get("ACC_NAME");
    customer.SecondName = get("ACC_DNAME");
    customer.Occupation = get("ACC_JOB");
    customer.TaxOffice = get("ACC_DOY");
    customer.Address1 = get("ACC_ADDR1");
    customer.StreetNo = get("ACC_ADDR1NO");
    customer.Address2 = get("ACC_ADDR2");
    customer.Floor = get("ACC_FLOOR");
    customer.Area = get("ACC_AREA");
    customer.PostCode = get("ACC_ZIP");
    customer.Comments = m_comments->toPlainText();
    customer.Latitude = m_latitude;
    customer.Longitude = m_longitude;
    customer.Map = m_map;
    customer.CardDetails = true;
    return customer;
}

bool TRetailPhoneCallForm::Changed() const
{
    // Compares the edits, the comments and the map data with the snapshot. CardDetails is left
    // out, as Customer() sets it itself and it says nothing about an edit.
    const TRetailCustomer now = Customer();
    const TRetailCustomer &was = m_customer;
    return now.Phone1 != was.Phone1 || now.Phone2 != was.Phone2 || now.Code != was.Code || now.TaxId != was.TaxId
           || now.Name != was.Name || now.SecondName != was.SecondName || now.Occupation != was.Occupation
           || now.TaxOffice != was.TaxOffice || now.Address1 != was.Address1 || now.StreetNo != was.StreetNo
           || now.Address2 != was.Address2 || now.Floor != was.Floor || now.Area != was.Area
           || now.PostCode != was.PostCode || now.Comments != was.Comments || now.Latitude != was.Latitude
           || now.Longitude != was.Longitude || now.Map != was.Map;
}

void TRetailPhoneCallForm::SetCallingNumber(const QString &number)
{
    m_callingNumber = number;
    // The match is exact and made against the text the edits hold now, so SetCustomer has to run
    // first. An empty number turns the bold off in both fields and also keeps done() from looking
    // for loyalty cards.
    for (const char *column : {"ACC_PHONE1", "ACC_PHONE2"}) {
        QLineEdit *edit = Field(QLatin1String(column));
        QFont font = edit->font();
        font.setBold(!number.isEmpty() && edit->text() == number);
        edit->setFont(font);
    }
}

void TRetailPhoneCallForm::ShowCoordinates()
{
    // Only the display is shortened: a latitude of "37.983810000000" shows as "37.983810000",
    // while m_latitude keeps the full text for Customer(). An empty latitude leaves the label
    // blank whatever the longitude holds.
    m_coordinates->setText(m_latitude.isEmpty() ? QString()
                                                : m_latitude.left(12) + QStringLiteral(", ") + m_longitude.left(13));
}

void TRetailPhoneCallForm::LookupTaxRegistry()
{
    const TPartyLookupHooks &hooks = PartyLookupHooks();
    // The hook is a replaceable function, and when none is installed the user gets a message and
    // the card stays as it is.
    if (!hooks.LookupTaxId) {
        NotAvailable();
        return;
    }
    TTaxRegistryRequest request = TaxRegistryRequestFromSettings(Field(QStringLiteral("ACC_AFM"))->text());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TTaxRegistryEntry entry;
    try {
        entry = hooks.LookupTaxId(request);
    } catch (const std::exception &error) {
        // A thrown error becomes an error code, so control still reaches the lines below that
        // restore the cursor and overwrite the password. An override cursor left set would stay on
        // the whole application.
        entry.ErrorCode = QStringLiteral("-1");
        entry.ErrorText = QString::fromUtf8(error.what());
    }
    QApplication::restoreOverrideCursor();
    // Overwrites the password characters in this request as soon as the hook has returned, before
    // the error check can leave the method.
    request.Password.fill(u'0');
    // With an error code the entry is ignored and the fields keep what the user typed.
    if (!entry.ErrorCode.isEmpty())
        return;
    // The columns have to be names registered by AddField, since Field gives nullptr for any
    // other.
    for (const TAccountColumnValue &column : TaxRegistryAddressColumns(entry))
        Field(QLatin1String(column.Column))->setText(column.Value);
}

void TRetailPhoneCallForm::PickMapLocation()
{
    const TPartyLookupHooks &hooks = PartyLookupHooks();
    if (!hooks.PickMapLocation) {
        NotAvailable();
        return;
    }
    // The location goes in with the card's present address and place and comes back with the
    // chosen one. If the hook returns false nothing on the card changes, as the values are copied
    // back only after that test.
    TMapLocation location;
    location.Address = Field(QStringLiteral("ACC_ADDR1"))->text();
    location.Area = Field(QStringLiteral("ACC_AREA"))->text();
    location.PostCode = Field(QStringLiteral("ACC_ZIP"))->text();
    location.Latitude = m_latitude;
    location.Longitude = m_longitude;
    location.Picture = m_map;
    if (!hooks.PickMapLocation(this, location))
        return;
    // Both settings count as on unless they hold exactly "F". With MAP_REPLACET off the typed
    // address, area and postcode stay, but the coordinates and picture below are taken all the
    // same. Upper case applies to the address and area, not to the postcode.
    if (GetAppInfoValue(QStringLiteral("MAP_REPLACET"), QStringLiteral("T")) != u"F") {
        const bool upper = GetAppInfoValue(QStringLiteral("MAP_UPPERCASE"), QStringLiteral("T")) != u"F";
        Field(QStringLiteral("ACC_ADDR1"))->setText(upper ? GreekUpperCase(location.Address) : location.Address);
        Field(QStringLiteral("ACC_AREA"))->setText(upper ? GreekUpperCase(location.Area) : location.Area);
        Field(QStringLiteral("ACC_ZIP"))->setText(location.PostCode);
    }
    m_latitude = location.Latitude;
    m_longitude = location.Longitude;
    m_map = location.Picture;
    ShowCoordinates();
}

void TRetailPhoneCallForm::done(int result)
{
    // Runs for every way the dialog ends, so the loyalty step is limited to OK on a card opened
    // for a call. The search uses the first phone field as it reads now, which may differ from the
    // calling number after an edit.
    if (result == QDialog::Accepted && !m_callingNumber.isEmpty()) {
        const QString phone = Field(QStringLiteral("ACC_PHONE1"))->text();
        QList<TRetailCard> cards;
        try {
            cards = CardsByPhone(m_transaction, phone);
        } catch (const std::exception &) {
            // A failed search counts as no cards found, so it cannot keep the customer card from
            // closing.
            cards.clear();
        }
        if (!cards.isEmpty()) {
            QList<QStringList> rows;
            // Rows are built in the order of cards, which lets the chosen row index cards directly
            // further down.
            for (const TRetailCard &card : cards)
                rows << QStringList{card.Code, card.Name, card.Phone1, card.Phone2, card.Phone3};
            T_RetListForm list(m_engine, this, windowTitle() + tr(" - Εκπτωτική Κάρτα (Loyalty)"),
                               {tr("Κωδικός"), tr("Ονομα"), tr("Τηλ. Οικίας"), tr("Τηλ. Εργασίας"), tr("Κινητό")}, rows);
            QFont font = list.font();
            font.setPointSizeF(font.pointSizeF() + 2);
            list.setFont(font);
            // Leaving the list without a choice keeps m_loyaltyCard as it was, and the customer
            // card is still accepted.
            if (list.exec() == QDialog::Accepted && list.CurrentRow() >= 0)
                m_loyaltyCard = cards.at(list.CurrentRow()).Code;
        }
    }
    // The base call ends the dialog, so it comes last: the list above is a child of this form and
    // runs while the form is still open.
    TRetailBaseForm::done(result);
}

TRetailItemForm::TRetailItemForm(T_Retail *engine, QWidget *parent, fb::Transaction &transaction, bool showPoints)
    : TRetailBaseForm(engine, parent)
    , m_code(new QLineEdit(this))
    , m_barcode(new QLineEdit(this))
    , m_description(new QLineEdit(this))
    , m_price(new QLineEdit(this))
    , m_points(new QLineEdit(this))
    , m_comments(new QLineEdit(this))
    , m_vat(new QComboBox(this))
    , m_department(new QComboBox(this))
{
    setWindowTitle(tr("Εισαγωγή άγνωστου είδους"));
    m_code->setMaxLength(24);
    m_barcode->setMaxLength(25);
    m_description->setMaxLength(36);
    // A blank first entry lets the form open with no category chosen. Its data is an invalid
    // QVariant, which Item() passes on as an invalid VatId and an empty VatCode.
    m_vat->addItem(QString(), QVariant());
    m_department->addItem(QString(), QVariant());
    fb::Query vat(&transaction, QStringLiteral("select * from vat"));
    vat.execute();
    while (vat.next()) {
        const QString code = vat.value(QStringLiteral("VAT_CODE")).toString();
        const double rate = vat.value(QStringLiteral("VAT_DATA")).toDouble();
        // Each entry carries both the id and the code, so Item() can return the pair without
        // another query. Code "A" with rate 24 shows as "A  24,00 %" in a Greek locale.
        m_vat->addItem(code + QStringLiteral("  ") + QLocale().toString(rate, 'f', 2) + QStringLiteral(" %"),
                       QVariantList{vat.value(QStringLiteral("VAT_ID")), code});
    }
    fb::Query department(&transaction, QStringLiteral("select * from department"));
    department.execute();
    while (department.next()) {
        const QVariant number = department.value(QStringLiteral("DP_NO"));
        m_department->addItem(number.toString() + QStringLiteral("  ")
                                  + department.value(QStringLiteral("DP_DESC")).toString(),
                              number);
    }
    AddRow(tr("Κωδικός"), m_code);
    AddRow(QStringLiteral("Barcode"), m_barcode);
    AddRow(tr("Περιγραφή"), m_description);
    AddRow(tr("Τιμή"), m_price);
    if (showPoints)
        AddRow(tr("Πόντοι"), m_points);
    else
        m_points->hide();
    AddRow(tr("Φ.Π.Α."), m_vat);
    AddRow(tr("Τμήμα"), m_department);
    AddRow(tr("Σχόλια"), m_comments);
    AddCancelButton(this, OkButton());
    resize(460, showPoints ? 330 : 300);
    m_description->setFocus();
}

void TRetailItemForm::SetItem(const TNewRetailItem &item)
{
    m_code->setText(item.Code);
    m_barcode->setText(item.Barcode);
    m_description->setText(item.Description);
    m_price->setText(item.PriceText);
    // Zero points show as an empty field, and Item() reads an empty field back as 0.
    m_points->setText(item.Points == 0 ? QString() : QString::number(item.Points));
    m_comments->setText(item.Comments);
    // Starts at 1 to skip the blank entry. An id that matches no entry leaves the selection
    // unchanged, as does an unknown department number below.
    for (int n = 1; n < m_vat->count(); ++n)
        if (m_vat->itemData(n).toList().value(0) == item.VatId)
            m_vat->setCurrentIndex(n);
    const int department = m_department->findData(item.DepartmentNo);
    if (department >= 0)
        m_department->setCurrentIndex(department);
}

TNewRetailItem TRetailItemForm::Item() const
{
    TNewRetailItem item;
    item.Code = m_code->text();
    item.Barcode = m_barcode->text();
    item.Description = m_description->text();
    item.PriceText = m_price->text();
    item.Points = QString(m_points->text()).replace(u',', u'.').toDouble();
    item.Comments = m_comments->text();
    // For the blank entry the list is empty, and value() then returns an invalid QVariant where
    // at() would be out of range.
    const QVariantList vat = m_vat->currentData().toList();
    item.VatId = vat.value(0);
    item.VatCode = vat.value(1).toString();
    item.DepartmentNo = m_department->currentData();
    return item;
}
