/*
 * Sends one request to a card terminal while a window shows the wait, then closes that window with
 * the outcome. The first showEvent writes the amount and, unless DisplayOnly is set, queues
 * runOnActivation. Mode picks the request there, run() sends it through a TEDPSNSP made for that
 * one call, and fillOutputs splits a successful reply into the output fields. A failed request
 * stays on screen for its hold time before done() ends the dialog.
 */
#include "EftFrm.h"

#include "WaitingText.h"

#include <devices/drivers/peripherals/EDPSNSP.h>
#include <devices/drivers/peripherals/WorkerThread.h>

#include <core/json/jsontext.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <memory>

namespace eftfrm {

// A card-brand badge drawn in the brand's colours.
QPixmap BrandPicture(const QString &name, const QColor &background, const QColor &foreground)
{
    QPixmap picture(72, 44);
    // A new QPixmap has undefined pixels. Clearing to transparent also lets the window show around
    // the rounded corners.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(background);
    painter.setPen(Qt::NoPen);
    // The inset of one pixel a side, 72x44 down to 70x42, keeps the smoothed edge inside the
    // picture.
    painter.drawRoundedRect(picture.rect().adjusted(1, 1, -1, -1), 5, 5);
    QFont font = painter.font();
    font.setBold(true);
    font.setItalic(true);
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(picture.rect(), Qt::AlignCenter, name);
    return picture;
}

} // namespace eftfrm

TEftForm::TEftForm(QWidget *parent)
    : T_ModalForm(parent),
      ProcessLbl(new QLabel(WaitingText(0), PanClient)),
      Label2(new QLabel(tr("Για να πραγματοποιηθεί η συναλλαγή με το POS περάστε την κάρτα στο τερματικό."),
                        PanClient)),
      ValueLbl(new QLabel(PanClient)),
      Label4(new QLabel(tr("Αξία συναλλαγής :"), PanClient)),
      Label8(new QLabel(QStringLiteral("€"), PanClient)),
      StatusLbl0(new QLabel(tr("Κατάσταση συναλλαγής :"), PanClient)),
      StatusLbl(new QLabel(PanClient)),
      ImageVisa(new QLabel(PanClient)),
      ImageMaestro(new QLabel(PanClient)),
      Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("EftForm"));
    setWindowTitle(tr("Σύνδεση με  EFT/POS"));
    PanBottom->hide();
    TopBevel->hide();

    QFont bold = font();
    bold.setBold(true);
    ProcessLbl->setFont(bold);
    Label2->setWordWrap(true);
    QFont large = bold;
    large.setPointSizeF(bold.pointSizeF() * 1.3);
    for (QLabel *label : {ValueLbl, Label8, StatusLbl})
        label->setFont(large);
    ValueLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for nine characters, measured in the dialog's font and widened by the 1.3 of the large
    // font. The multiplication comes first because this is integer arithmetic: 60 pixels give 78,
    // while 13 / 10 alone would be 1.
    ValueLbl->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) * 13 / 10);
    ImageVisa->setPixmap(eftfrm::BrandPicture(QStringLiteral("VISA"), QColor(26, 31, 113), QColor(247, 182, 0)));
    ImageMaestro->setPixmap(eftfrm::BrandPicture(QStringLiteral("Maestro"), QColor(0, 99, 176), Qt::white));

    auto *grid = new QGridLayout(PanClient);
    grid->addWidget(ProcessLbl, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0, 1, 4);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(ValueLbl, 2, 1);
    grid->addWidget(Label8, 2, 2);
    grid->addWidget(StatusLbl0, 3, 0);
    grid->addWidget(StatusLbl, 3, 1, 1, 3);
    auto *brands = new QHBoxLayout;
    brands->addWidget(ImageVisa);
    brands->addWidget(ImageMaestro);
    grid->addLayout(brands, 0, 4, 4, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(3, 1);

    // With the four steps of AdvanceProcessText the waiting text repeats every 1.2 seconds.
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TEftForm::AdvanceProcessText);
    Timer1->start();
    resize(592, 161);
}

TEftForm::~TEftForm() = default;

void TEftForm::showEvent(QShowEvent *event)
{
    T_ModalForm::showEvent(event);
    if (m_activated)
        return;
    // A window that is hidden and shown again gets another show event; the flag keeps that from
    // sending the request a second time.
    m_activated = true;
    resize(600, 200);
    ValueLbl->setText(QString::asprintf("%2.2f", Amount));
    // Queued, so that showEvent returns before the request starts.
    if (!DisplayOnly)
        QTimer::singleShot(0, this, &TEftForm::runOnActivation);
}

// A Mode other than 1 or 2 sends nothing and ends as a failure. Exceptions stop here, because they
// must not travel through Qt's event loop.
void TEftForm::runOnActivation()
{
    try {
        Succeeded = false;
        NoReply = false;
        Answer.clear();
        if (Mode == 1)
            Succeeded = RunPayment();
        else if (Mode == 2)
            Succeeded = RunTransactionType9();
        if (!Succeeded)
            hold(FailureHoldMs);
    } catch (...) {
        Succeeded = false;
        SetStatus(tr("Σφάλμα στη σύνδεση με το POS"), StatusKind::Error);
        Answer = tr("Σφάλμα στη σύνδεση με το POS");
        hold(ErrorHoldMs);
    }
    // Closing is queued as well; Succeeded is read when the queued call runs, after this handler
    // has returned.
    QTimer::singleShot(0, this, [this] { done(Succeeded ? Accepted : Rejected); });
}

bool TEftForm::RunPayment()
{
    return run(true);
}

bool TEftForm::RunTransactionType9()
{
    return run(false);
}

// Shared by both transaction types. An unknown provider type fails before a provider exists, so
// nothing is sent and NoReply keeps its value.
bool TEftForm::run(bool payment)
{
    ValueLbl->setText(QString::asprintf("%2.2f", Amount));
    if (ProviderType != u"1") {
        Answer = tr("ο τύπος του τερματικού καρτών δεν είναι γνωστός στο ταμείο");
        return false;
    }
    const auto provider = std::make_unique<TEDPSNSP>(Host, ReplyTimeoutSeconds, Port);
    SetStatus(tr("Αναμονή . . ."), StatusKind::Waiting);
    QString reply;
    TPOSErrorRec error;
    bool succeeded = false;
    try {
        succeeded = payment ? provider->Payment(ReferenceNumber, SignatureText, Amount, InputText, reply, error)
                            : provider->TransactionType9(ReferenceNumber, SignatureText, Amount, InputText, reply,
                                                         error);
    } catch (...) {
        // The connection is closed on this path too, before the caller handles the exception.
        provider->Disconnect();
        throw;
    }
    if (succeeded) {
        SetStatus(QStringLiteral("OK"), StatusKind::Success);
        fillOutputs(reply);
    } else {
        // The label shows the raw result, so code "05" with name "X" reads "[05] X", while Answer
        // gets the wording of ResultInWords.
        SetStatus(u'[' + error.ResultCode + QStringLiteral("] ") + error.ResultName, StatusKind::Error);
        Answer = TEDPSNSP::ResultInWords(error.ResultCode, error.ResultName);
        // No reply, or one that names no result: what the terminal did is not known.
        NoReply = provider->RequestSent() && (error.ResultCode == u"999" || error.ResultCode.isEmpty());
    }
    provider->Disconnect();
    return succeeded;
}

// Called only after a success; after a failure these fields keep the values they had.
void TEftForm::fillOutputs(const QString &reply)
{
    const auto value = [&reply](const char *key) { return JsonValue(reply, QLatin1String(key)); };
    TerminalId = value("tid");
    Timestamp = value("ts");
    ReceiptNumber = value("receipt");
    RetrievalReference = value("rrno");
    TerminalReference = TerminalId + u'/';
    // "1015", "7" and "42" give "1015/7/42". The slashes stay when a part is empty, so the
    // positions do not shift.
    TransactionReference = Timestamp + u'/' + ReceiptNumber + u'/' + RetrievalReference;
    Signature = value("signature");
    TransactionId = value("transactionId");
    CardNumber = value("cardNo").replace(u'*', u'#');
}

void TEftForm::SetStatus(const QString &text, StatusKind kind)
{
    QColor colour(0, 98, 187);
    if (kind == StatusKind::Waiting)
        colour = QColor(253, 126, 0);
    else if (kind == StatusKind::Error)
        colour = QColor(196, 0, 0);
    QPalette palette = StatusLbl->palette();
    palette.setColor(QPalette::WindowText, colour);
    StatusLbl->setPalette(palette);
    StatusLbl->setText(text);
    // update() would wait for the event loop, which need not turn before the provider call
    // returns.
    StatusLbl->repaint();
}

void TEftForm::AdvanceProcessText()
{
    // Runs 1, 2, 3, 0; the constructor has already shown step 0.
    m_processStep = (m_processStep + 1) % 4;
    ProcessLbl->setText(WaitingText(m_processStep));
}

// A hold of zero or less skips the wait, so the dialog closes without delay.
void TEftForm::hold(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    ProcessEventsFor(milliseconds);
}
