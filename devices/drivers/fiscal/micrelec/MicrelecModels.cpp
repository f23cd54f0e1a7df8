/*
 * Maps the numeric code of a Micrelec device to its model data and driver factory, and implements
 * the drivers that need little beyond the shared TMicrelecDM protocol. Each driver constructor
 * here applies the row of its own code, directly or through a base, so widths, counts and default
 * settings are in place before the device is opened. OpenDevice overrides run the base open first
 * and attach the register's display only if it succeeded, while StartDevice overrides decide what
 * is sent at start. Report overrides mostly just pick command strings and hand them to the base
 * helpers. A code stands both in the table and in a constructor, so the two must be changed
 * together.
 */
#include "MicrelecModels.h"

#include "ErgoSpeed.h"
#include "ErgoSpeed4.h"
#include "JournalModels.h"
#include "MicrelecDisplays.h"
#include "NormaInfoCarica.h"
#include "ProlineNova.h"
#include "devices/fiscal/PosFormat.h"

#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

namespace {

// One instance per driver class gives the table a plain function pointer with a common signature.
// The driver must be constructible without arguments, which the default null parent allows, and
// the caller owns the result.
template <typename Driver>
std::unique_ptr<TMicrelecDM> make()
{
    return std::make_unique<Driver>();
}

// Code, class, model name, mode, print width, departments, payment kinds,
// payment names, capabilities, baud index, status poll first, payment code style.
const TMicrelecModel Models[] = {
    {7, "TEpson950DM", "EPSON 950 On - Line", 1, 40, 55, 0, 0, 1, 6, false, 0, make<TEpson950DM>},
    {8, "TEpson210DM", "EPSON 210 On - Line", 1, 40, 55, 0, 0, 1, 6, false, 0, make<TEpson210DM>},
    {9, "TDM60CRDM", "DM 60 On - Line", 1, 32, 55, 0, 0, 32, 6, false, 0, make<TDM60CRDM>},
    {10, "TRegina200DM", "REGINA 200", 1, 40, 55, 0, 0, 32, 6, false, 0, make<TRegina200DM>},
    {11, "TOttima200DM", "OTTIMA 200", 1, 40, 55, 0, 0, 32, 6, false, 0, make<TOttima200DM>},
    {12, "TArcadia6010DM", "ARCADIA 6010 On - Line", 1, 32, 55, 0, 0, 32, 6, false, 0, make<TArcadia6010DM>},
    {14, "TProlineCosmosDM", "PROLINE COSMOS On-Line", 1, 32, 55, 0, 0, 32, 6, false, 0,
     make<TProlineCosmosDM>},
    {21, "TTECST52OnlineDM", "TEC ST-52 On-Line", 1, 32, 55, 0, 0, 32, 6, false, 0, make<TTECST52OnlineDM>},
    {22, "TArcadia6010PlusDM", "ARCADIA 6010 Plus On - Line", 1, 32, 55, 0, 0, 32, 6, false, 0,
     make<TArcadia6010PlusDM>},
    {28, "TProline10DM", "PROLINE 10 On-Line", 1, 32, 200, 20, 0, 32, 10, false, 0, make<TProline10DM>},
    {31, "TToshibaDM", "TOSHIBA TRJST-52 On-Line", 1, 32, 55, 0, 0, 32, 6, false, 0, make<TToshibaDM>},
    {32, "TDL80OnLineDM", "DL-80 On-Line", 1, 40, 55, 0, 0, 32, 6, false, 0, make<TDL80OnLineDM>},
    {33, "TEpson220DM", "EPSON 220 On - Line", 1, 40, 55, 0, 0, 32, 6, false, 0, make<TEpson220DM>},
    {34, "TDelmacDR570DM", "DELMAC DR570 On-Line", 1, 32, 55, 0, 0, 32, 6, false, 0, make<TDelmacDR570DM>},
    {38, "THitec458GDM", "HITEC 458G On - Line", 1, 32, 55, 0, 0, 32, 6, false, 0, make<THitec458GDM>},
    {39, "TProlineNovaDM", "PROLINE Nova On-Line", 1, 32, 55, 0, 10, 32, 6, false, 0, make<TProlineNovaDM>},
    {40, "TElioWebDM", "ELIO WEB On-Line", 1, 32, 55, 0, 10, 32, 6, false, 0, make<TElioWebDM>},
    {41, "TICSMirkaDM", "ICS Mirka On-Line", 1, 32, 55, 0, 10, 32, 10, false, 1, make<TICSMirkaDM>},
    {42, "TEpiaMcrDM", "Epia mCR On-Line", 1, 32, 55, 0, 10, 32, 6, false, 0, make<TEpiaMcrDM>},
    {43, "TMercatoNetOnLineDM", "RBS Mercato NET On-Line", 1, 32, 55, 0, 10, 32, 6, false, 0,
     make<TMercatoNetOnLineDM>},
    {44, "TMercatoIIDM", "Mercato II On-Line", 1, 32, 30, 0, 10, 32, 6, false, 0, make<TMercatoIIDM>},
    {103, "TEpsonFiscal950DM", "EPSON 950 Fiscal", 2, 40, 55, 0, 0, 33, 6, false, 0, make<TEpsonFiscal950DM>},
    {105, "TEpsonFiscal210DM", "EPSON 210 Fiscal", 2, 40, 55, 0, 0, 33, 6, false, 0, make<TEpsonFiscal210DM>},
    {113, "TTECST52FiscalDM", "TEC ST-52 Fiscal", 2, 32, 55, 0, 0, 32, 6, false, 0, make<TTECST52FiscalDM>},
    {117, "TPosiFiscalDM", "POSI Fiscal II/C", 2, 40, 5, 0, 0, 32, 10, false, 0, make<TPosiFiscalDM>},
    {118, "TProlineCosmosFDM", "PROLINE COSMOS Fiscal", 2, 32, 55, 0, 0, 32, 6, false, 0,
     make<TProlineCosmosFDM>},
    {119, "TProlineErgoSpeedDM", "PROLINE ErgoSpeed", 2, 42, 5, 0, 0, 32, 10, false, 0,
     make<TProlineErgoSpeedDM>},
    {120, "TDM60FiscalDM", "DM-60 Fiscal", 2, 40, 55, 0, 0, 32, 6, false, 0, make<TDM60FiscalDM>},
    {122, "TArcadia6010FiscalDM", "ARCADIA 6010", 2, 32, 55, 0, 0, 32, 6, false, 0,
     make<TArcadia6010FiscalDM>},
    {123, "TArcadia6010PlusFiscalDM", "ARCADIA 6010 Plus", 2, 32, 55, 0, 0, 32, 6, false, 0,
     make<TArcadia6010PlusFiscalDM>},
    {125, "TSamsungFiscal350DM", "SAMSUNG Fiscal 350", 2, 40, 5, 0, 0, 32, 10, true, 0,
     make<TSamsungFiscal350DM>},
    {129, "TNCR7197FiscalDM", "NCR 7197 Fiscal", 2, 40, 5, 0, 0, 32, 10, false, 0, make<TNCR7197FiscalDM>},
    {130, "TNCR7167FiscalDM", "NCR 7167 Fiscal", 2, 40, 5, 0, 0, 32, 10, false, 0, make<TNCR7167FiscalDM>},
    {131, "TProline10FiscalDM", "PROLINE 10 Fiscal", 2, 32, 200, 20, 0, 32, 10, false, 0,
     make<TProline10FiscalDM>},
    {132, "TReginaFiscalDM", "REGINA Fiscal", 2, 40, 55, 0, 0, 32, 6, false, 0, make<TReginaFiscalDM>},
    {133, "TOttima200FiscalDM", "OTTIMA 200 Fiscal", 2, 40, 55, 0, 0, 32, 6, false, 0,
     make<TOttima200FiscalDM>},
    {136, "TToshibaFiscalDM", "TOSHIBA TRJST-52 Fiscal", 2, 32, 100, 0, 0, 32, 6, false, 0,
     make<TToshibaFiscalDM>},
    {139, "TDL80FiscalDM", "DL-80 Fiscal", 2, 40, 55, 0, 0, 32, 6, true, 0, make<TDL80FiscalDM>},
    {140, "TEpsonFiscal220DM", "EPSON 220 Fiscal", 2, 40, 55, 0, 0, 32, 6, false, 0, make<TEpsonFiscal220DM>},
    {141, "TDelmacDR570FiscalDM", "DELMAC DR570 Fiscal", 2, 32, 100, 0, 0, 32, 6, false, 0,
     make<TDelmacDR570FiscalDM>},
    {142, "TTEpsonFiscalT81FDM", "Epson Fiscal TM-T81F", 2, 40, 5, 0, 0, 32, 10, false, 0,
     make<TTEpsonFiscalT81FDM>},
    {144, "TPosiFiscal3DM", "POSI Fiscal III", 2, 40, 5, 0, 0, 32, 10, false, 0, make<TPosiFiscal3DM>},
    {146, "TEasyFiscalDM", "EasyFiscal", 2, 32, 5, 0, 0, 32, 10, true, 0, make<TEasyFiscalDM>},
    {149, "TKosmoLineDM", "Kosmoline Plus", 2, 40, 55, 0, 0, 32, 6, false, 0, make<TKosmoLineDM>},
    {150, "THitec458GFiscalDM", "HITEC 458G Fiscal", 2, 32, 55, 0, 0, 32, 6, false, 0,
     make<THitec458GFiscalDM>},
    {151, "TProlineNovaFiscalDM", "PROLINE Nova Fiscal", 2, 32, 55, 0, 10, 32, 6, false, 0,
     make<TProlineNovaFiscalDM>},
    {152, "TProlineErgoSpeed3DM", "PROLINE ErgoSpeed 3", 2, 48, 5, 0, 0, 32, 10, false, 0,
     make<TProlineErgoSpeed3DM>},
    {154, "TElioWebFiscalDM", "ELIO WEB Fiscal", 2, 32, 55, 0, 10, 32, 6, false, 0, make<TElioWebFiscalDM>},
    {156, "TNormaEJFiscalDM", "Norma EJ-NET Fiscal", 2, 32, 40, 0, 4, 32, 6, false, 0, make<TNormaEJFiscalDM>},
    {157, "TICSMirkaFiscalDM", "ICS Mirka Fiscal", 2, 32, 55, 0, 10, 32, 6, false, 0,
     make<TICSMirkaFiscalDM>},
    {159, "TEpiaMCRFiscalDM", "Epia mCR Fiscal", 2, 32, 55, 0, 10, 32, 6, false, 0, make<TEpiaMCRFiscalDM>},
    {160, "TCitizenFiscalDM", "ICS Citizen Fiscal", 2, 48, 5, 0, 0, 32, 10, false, 0, make<TCitizenFiscalDM>},
    {161, "TMercatoNetFiscalDM", "RBS Mercato NET Fiscal", 2, 32, 55, 0, 10, 32, 6, false, 0,
     make<TMercatoNetFiscalDM>},
    {163, "TInfoCaricaNetFiscalDM", "Info Carina Net Fiscal", 2, 32, 30, 0, 10, 32, 6, false, 0,
     make<TInfoCaricaNetFiscalDM>},
    {164, "TProlineErgoSpeed4DM", "PROLINE ErgoSpeed 4", 2, 48, 5, 0, 0, 32, 10, false, 0,
     make<TProlineErgoSpeed4DM>},
    {165, "TProlineNovaPlusFiscalDM", "PROLINE Nova+ Fiscal", 2, 32, 55, 0, 10, 32, 6, false, 0,
     make<TProlineNovaPlusFiscalDM>},
    {166, "TICSCitizenIIFiscalDM", "ICS Citizen II Fiscal", 2, 48, 5, 0, 0, 32, 10, false, 0,
     make<TICSCitizenIIFiscalDM>},
    {167, "TProlineErgoplusFiscalDM", "PROLINE ErgoPlus", 2, 48, 5, 0, 0, 32, 10, false, 0,
     make<TProlineErgoplusFiscalDM>},
    {168, "TRBSHydraFiscalDM", "RBS Hydra FP", 2, 48, 5, 0, 0, 32, 10, false, 0, make<TRBSHydraFiscalDM>},
    {169, "TICSCitizen3FiscalDM", "ICS Citizen III Fiscal", 2, 48, 5, 0, 0, 32, 10, false, 0,
     make<TICSCitizen3FiscalDM>},
};

} // namespace

// Takes ownership of the display in every case: if the first place is already filled, the new
// display is simply destroyed on return and the old one keeps its settings and connection.
void AttachRegisterDisplay(TMicrelecDM &driver, std::unique_ptr<T_CustomerDisplayDM> display)
{
    // A port opened again (after a run of time-outs, perhaps from inside a
    // display write) keeps the display it has.
    if (driver.Displays[0])
        return;
    // Idle text and timers are set before Connect, so the display already has its final settings
    // when it is bound to the driver.
    display->SetIdleMessage(driver.Settings().DisplayIdleText);
    // A zero or negative setting means not configured: the interval the display class came with
    // stays. The same holds for the second timer.
    if (driver.Settings().DisplayTimer1 > 0)
        display->Timer1.setInterval(driver.Settings().DisplayTimer1);
    if (driver.Settings().DisplayTimer2 > 0)
        display->Timer2.setInterval(driver.Settings().DisplayTimer2);
    // After the move the parameter is empty, so Connect has to go through Displays[0].
    driver.Displays[0] = std::move(display);
    driver.Displays[0]->Connect(&driver, QByteArray());
}

namespace {

// Through code page id (capitals), back as the program's text.
QString inCodePage(const QString &text, int codePageId)
{
    // The outer conversion brings the text back from the page of the inner one, so callers go on
    // with a normal QString that carries only the changes made by the trip.
    return ConvertCodePage(ConvertCodePage(text, codePageId), CodePageWindowsGreek);
}

} // namespace

// The span points into the static table, so it stays valid for the whole run and nothing is
// copied.
std::span<const TMicrelecModel> MicrelecModels()
{
    return Models;
}

// A linear search that returns the first match, so codes have to be unique: a second row with the
// same code would never be found. The pointer refers to the static table and must not be deleted.
const TMicrelecModel *FindMicrelecModel(qint32 code)
{
    for (const TMicrelecModel &model : Models) {
        if (model.Code == code)
            return &model;
    }
    return nullptr;
}

// Overwrites the same fields on every call, so it can run more than once on one driver and the
// last known code wins. Derived models rely on this.
void ApplyMicrelecModel(TMicrelecDM &driver, qint32 code)
{
    const TMicrelecModel *model = FindMicrelecModel(code);
    // An unknown code leaves the driver exactly as it was, with no error reported.
    if (!model)
        return;
    driver.ModelName = QString::fromUtf8(model->ModelName);
    driver.m_settings.Mode = model->Mode;
    driver.ParamFormKind = 3;
    driver.PrintWidth = model->PrintWidth;
    driver.DepartmentCount = model->DepartmentCount;
    driver.PaymentKindCount = model->PaymentKindCount;
    driver.PaymentNameCount = model->PaymentNameCount;
    driver.Capabilities = model->Capabilities;
    driver.PaymentCodeStyle = model->PaymentCodeStyle;
    // DefaultParams is counted from zero here, so index 1 is the byte that the model structure
    // calls byte 2.
    driver.DefaultParams[1] = char(model->BaudIndex);
    // The stored flag is the reverse of StatusFirst: a model that polls first, such as code 125,
    // gets 0, and the others get 1.
    driver.DefaultParams[12] = char(model->StatusFirst ? 0 : 1);
}

// Mode command first.

TMicrelecModeFirstDM::TMicrelecModeFirstDM(qint32 code, const QString &modeCommand, QObject *parent)
    : TMicrelecDM(parent), m_modeCommand(modeCommand)
{
    // Only the model data is applied here. The mode command is just kept, and goes out when
    // StartDevice runs.
    ApplyMicrelecModel(*this, code);
}

// Sends the kept command on each start, so a device that is started again is also switched to its
// mode again. Which command fits cannot be derived from the table's Mode: the fiscal Epson 220 has
// mode 2 but uses n/2/, like its on-line sister.
bool TMicrelecModeFirstDM::StartDevice()
{
    return startAfterMode(m_modeCommand);
}

TMicrelecPlainDM::TMicrelecPlainDM(qint32 code, QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, code);
}

// Epson.

TEpson950DM::TEpson950DM(QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, 7);
}

bool TEpson950DM::OpenDevice()
{
    const bool opened = TMicrelecDM::OpenDevice();
    // Set after the base open and whether or not it succeeded, so the driver ends in mode 1
    // whatever the settings held before.
    m_settings.Mode = 1;
    if (opened)
        AttachRegisterDisplay(*this, std::make_unique<TEpson950DisplayDM>());
    return opened;
}

TEpson210DM::TEpson210DM(QObject *parent) : TEpson950DM(parent)
{
    // The base constructor has already applied code 7. This call replaces those values with the
    // row of code 8, while OpenDevice and its display are inherited unchanged.
    ApplyMicrelecModel(*this, 8);
}

TEpsonFiscal950DM::TEpsonFiscal950DM(QObject *parent) : TMicrelecDM(parent)
{
    // Derives from TMicrelecDM and not from the on-line class, because its OpenDevice must end in
    // mode 2 instead of 1.
    ApplyMicrelecModel(*this, 103);
}

bool TEpsonFiscal950DM::OpenDevice()
{
    const bool opened = TMicrelecDM::OpenDevice();
    // Forces the fiscal mode after the base open, also when the open failed.
    m_settings.Mode = 2;
    if (opened)
        AttachRegisterDisplay(*this, std::make_unique<TEpson950DisplayDM>());
    return opened;
}

// Prints a note for an invoice: header lines, two fixed texts, then date, till, tax number and
// customer. The third text has no place on this form.
bool TEpsonFiscal950DM::OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3)
{
    Q_UNUSED(text3);
    // With print mode 0 nothing is sent and the caller sees success.
    if (Settings().PrintMode == 0)
        return true;
    if (PrintHeaderLines() && PrintLine(QStringLiteral("ΓΙΑ ΤΙΜΟΛΟΓΙΟ"), 1, 0)
        && PrintLine(QStringLiteral("ΔΕΝ ΑΠΟΤΕΛΕΙ ΣΥΝΟΔΕΥΤΙΚΟ"), 1, 0) && FeedPaper(1)
        && !PosWrite(QStringLiteral("s/")))
        return false;
    // Fields 10 and 11 are padded to widths 2 and 8 and joined by a blank. They are picked up
    // before the next PrintLine, while the answer to s/ is still the latest one.
    const QString till = PosRightAligned(AnswerField(10), 2, int(AnswerField(10).size())) + u' '
        + PosRightAligned(AnswerField(11), 8, int(AnswerField(11).size()));
    if (!PrintLine(DeviceDateTime.toString(QStringLiteral("dd-MM-yyyy hh:mm")) + QStringLiteral("   - ΤΑΜΕΙΟ ")
                       + till,
                   1, 0))
        return true;
    if (!PrintLine(QStringLiteral("A.Φ.M. : ") + taxNumber, 1, 0)
        || !PrintLine(QStringLiteral("ΠΕΛΑΤΗΣ: ") + customerName, 1, 0))
        return true;
    return FeedPaper(1);
}

// Sends the coupon line by line with 7/2/1/, prints it with m/, then asks whether to print it
// again. The outer loop ends only when the user answers No or Cancel, and the result is that of
// the last m/.
bool TEpsonFiscal950DM::PrintCouponText(const QString &text)
{
    const QString lineEnd = QStringLiteral("\r\n");
    for (;;) {
        // Rebuilt from the text on each pass because the inner loop eats it up. Empty text sends
        // no lines, but m/ and the question still follow.
        QString rest = inCodePage(text, CodePageDisplaySdl216);
        bool sent = true;
        // Stops at the first line that is not accepted. A line counts as sent only if the write
        // succeeded and LastError shows no failure.
        while (sent && !rest.isEmpty()) {
            QString line;
            const qsizetype end = rest.indexOf(lineEnd);
            if (end >= 0) {
                // A line closed by a line end gets 40 blanks in front of a left-aligned part of
                // 40, which makes 80 columns in all.
                line = QString(40, u' ') + PosLeftAligned(rest.left(end), 40, 40);
                // The extra 2 drops the line end itself. For "AB\r\nCD" the end is found at 2,
                // four characters go and "CD" is left; an empty line is found at 0 and is sent as
                // blanks.
                rest.remove(0, end + 2);
            } else {
                // Text after the last line end is sent as one final piece, aligned to the same 80
                // columns. A text that closes with a line end never gets here, so it adds no extra
                // blank line.
                const QString escaped = EscapeField(rest);
                line = PosRightAligned(escaped, 80, int(escaped.size()));
                rest.clear();
            }
            sent = PosWrite(QStringLiteral("7/2/1/") + line + u'/') && LastError.Failed == 0;
        }
        // Gives the device a pause between the last line and the print command.
        DelayTicks(6);
        const bool printed = PosWrite(QStringLiteral("m/")) && LastError.Failed == 0;
        const int answer = AskQuestion(QCoreApplication::translate("TMicrelecDM", "Επανεκτύπωση κουπονιού"),
                                       QString(), mrYes);
        if (answer == mrNo || answer == mrCancel)
            return printed;
    }
}

TEpsonFiscal210DM::TEpsonFiscal210DM(QObject *parent) : TEpsonFiscal950DM(parent)
{
    // Replaces the data of code 103 set by the base constructor; display, invoice note and coupon
    // stay those of the 950.
    ApplyMicrelecModel(*this, 105);
}

TEpson220DM::TEpson220DM(QObject *parent) : TMicrelecModeFirstDM(33, QStringLiteral("n/2/"), parent) {}

TEpsonFiscal220DM::TEpsonFiscal220DM(QObject *parent) : TMicrelecModeFirstDM(140, QStringLiteral("n/2/"), parent)
{
}

bool TEpsonFiscal220DM::PrintXReport()
{
    // The extra parameters are zeros here, where Arcadia 6010 Plus, Proline Cosmos and Hitec send
    // ones, so the report strings are not interchangeable between models.
    return reportThenStatus(QStringLiteral("x/1/0/0/"));
}

bool TEpsonFiscal220DM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/0/0/"));
}

namespace {
// Kind 6 asks for the range 1 to 10 and kind 99 is a different command altogether. Other kinds go
// in as the first parameter, so 5 gives "x/5/0/0/"; there is no range check.
QString numberedXReport(qint32 kind)
{
    if (kind == 6)
        return QStringLiteral("x/6/1/10/");
    if (kind == 99)
        return QStringLiteral("8/2/0/");
    return QStringLiteral("x/%1/0/0/").arg(kind);
}

// One arg call fills both places, since Qt replaces every occurrence of the lowest marker. Clerk 4
// gives "x/6/4/4/", a range that starts and ends at the same clerk.
QString clerkTwice(qint32 clerk)
{
    return QStringLiteral("x/6/%1/%1/").arg(clerk);
}
} // namespace

bool TEpsonFiscal220DM::PrintXReportNo(qint32 kind)
{
    return reportThenStatus(numberedXReport(kind));
}

bool TEpsonFiscal220DM::PrintClerkReport(qint32 clerk)
{
    return reportThenStatus(clerkTwice(clerk));
}

// DM-60 and Arcadia.

TDM60CRDM::TDM60CRDM(QObject *parent) : TMicrelecModeFirstDM(9, QStringLiteral("n/2/"), parent) {}
TDM60FiscalDM::TDM60FiscalDM(QObject *parent) : TMicrelecModeFirstDM(120, QStringLiteral("n/1/"), parent) {}
TArcadia6010DM::TArcadia6010DM(QObject *parent) : TMicrelecModeFirstDM(12, QStringLiteral("n/2/"), parent) {}
TArcadia6010FiscalDM::TArcadia6010FiscalDM(QObject *parent)
    : TMicrelecModeFirstDM(122, QStringLiteral("n/1/"), parent)
{
}
TArcadia6010PlusDM::TArcadia6010PlusDM(QObject *parent) : TMicrelecModeFirstDM(22, QStringLiteral("n/2/"), parent)
{
}
TArcadia6010PlusFiscalDM::TArcadia6010PlusFiscalDM(QObject *parent)
    : TMicrelecModeFirstDM(123, QStringLiteral("n/1/"), parent)
{
}

bool TArcadia6010PlusFiscalDM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/1/1/"));
}

bool TArcadia6010PlusFiscalDM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/1/1/"));
}

// Proline Cosmos.

TProlineCosmosDM::TProlineCosmosDM(QObject *parent) : TMicrelecDM(parent)
{
    // For the fiscal model this runs first with code 14, and the derived constructor then applies
    // 118.
    ApplyMicrelecModel(*this, 14);
}

bool TProlineCosmosDM::StartDevice()
{
    // Cleared on each start and before the mode command goes out, so a value from the settings
    // does not last past the start.
    PollStatusFirst = 0;
    return startAfterMode(QStringLiteral("n/2/"));
}

bool TProlineCosmosDM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/1/1/"));
}

bool TProlineCosmosDM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/1/1/"));
}

TProlineCosmosFDM::TProlineCosmosFDM(QObject *parent) : TProlineCosmosDM(parent)
{
    ApplyMicrelecModel(*this, 118);
}

// Sends two mode commands in a fixed order: n/1/ here, then n/2/ through the base. If the first is
// refused the second is never sent, and the start fails.
bool TProlineCosmosFDM::StartDevice()
{
    if (!PosWrite(QStringLiteral("n/1/")) || LastError.Failed != 0)
        return false;
    return TProlineCosmosDM::StartDevice();
}

// TEC ST-52.

TTECST52OnlineDM::TTECST52OnlineDM(QObject *parent) : TMicrelecModeFirstDM(21, QStringLiteral("n/2/"), parent) {}

bool TTECST52OnlineDM::OpenDevice()
{
    const bool opened = TMicrelecDM::OpenDevice();
    // The display is created only for an open port, so a failed open leaves the display place as
    // it was.
    if (opened)
        AttachRegisterDisplay(*this, std::make_unique<TTECST52DisplayDM>());
    return opened;
}

TTECST52FiscalDM::TTECST52FiscalDM(QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, 113);
}

bool TTECST52FiscalDM::OpenDevice()
{
    const bool opened = TMicrelecDM::OpenDevice();
    if (opened)
        AttachRegisterDisplay(*this, std::make_unique<TTECST52DisplayDM>());
    return opened;
}

// The report carries the driver's current Clerk as its parameter, so Clerk must be set before the
// call.
bool TTECST52FiscalDM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/") + field(Clerk));
}

bool TTECST52FiscalDM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/") + field(Clerk));
}

bool TTECST52FiscalDM::PrintClerkReport(qint32 clerk)
{
    // The command names the driver's own Clerk, whichever number the caller passes. Unlike the X
    // and Z reports it is a plain write with no status step after it.
    Q_UNUSED(clerk);
    return PosWrite(QStringLiteral("x/6/") + field(Clerk));
}

bool TTECST52FiscalDM::CutPaper()
{
    // In print mode 0 there is no paper to cut, so success is returned without a command.
    if (Settings().PrintMode == 0)
        return true;
    return PosWrite(QStringLiteral("k/1/"));
}

// Escaping comes first and the code page second, so the base works on the text as given and the
// capitals are made from its result.
QString TTECST52FiscalDM::EscapeField(const QString &text)
{
    return inCodePage(TMicrelecDM::EscapeField(text), CodePageWindowsCapitals);
}

// Proline 10.

TProline10DM::TProline10DM(QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, 28);
}

bool TProline10DM::StartDevice()
{
    // Set before the base start so that its commands already run without the status poll. The
    // fiscal Proline 10 inherits this.
    PollStatusFirst = 0;
    return TMicrelecDM::StartDevice();
}

bool TProline10DM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/1/1/"));
}

bool TProline10DM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/1/1/"));
}

// Reads one payment record by its number. If the write fails the caller's record is left
// untouched.
bool TProline10DM::FetchPaymentName(TPosPayment &payment)
{
    if (!PosWrite(QStringLiteral("y/") + field(payment.Number)))
        return false;
    // The number must be saved first, because the next line resets the whole record, the number
    // included. After that only number and description are filled; the rest keeps its default
    // values.
    const qint32 number = payment.Number;
    payment = TPosPayment();
    payment.Number = number;
    payment.Description = AnswerField(1);
    return true;
}

// Changes the name with a read and a write: the Y/ command carries further values of the record,
// so they are fetched first and sent back with the new name.
bool TProline10DM::ProgramPaymentName(const TPosPayment &payment)
{
    // This read fills the answer fields used below. No other command may come between it and the
    // loop, or the values of another answer would be written into the record.
    if (!PosWrite(QStringLiteral("y/") + field(payment.Number)))
        return false;
    // The name is fitted to 8 characters, so "CASH" is filled up with four blanks.
    QString command = QStringLiteral("Y/") + field(payment.Number)
        + PosLeftAligned(payment.Description, 8, 8) + u'/';
    // Carries over eight values, answer fields 3 to 10, just as the device returned them.
    for (int n = 3; n <= 10; ++n)
        command += AnswerField(n) + u'/';
    return PosWrite(command);
}

// The base decodes first, and this only adjusts its result: three codes get a text of their own,
// 108 is turned into success, and the others keep what the base set.
void TProline10DM::DecodeStatus()
{
    TMicrelecDM::DecodeStatus();
    switch (StatusCode) {
    case 44:
        LastError.Text = QCoreApplication::translate("TMicrelecDM", "Ανοικτό κάλυμα εκτυπωτή");
        break;
    case 119:
        LastError.Text = QCoreApplication::translate("TMicrelecDM", "Λανθασμένος κωδικός πληρωμής");
        break;
    case 157:
        LastError.Text = QCoreApplication::translate("TMicrelecDM", "Υποχρεωτική έκδοση Z-REPORT");
        break;
    // Code 108 counts as no error on this model, so both code and text are cleared and callers
    // that look at them see a normal status.
    case 108:
        StatusCode = 0;
        LastError.Text.clear();
        break;
    default:
        break;
    }
}

TProline10FiscalDM::TProline10FiscalDM(QObject *parent) : TProline10DM(parent)
{
    ApplyMicrelecModel(*this, 131);
}

// Toshiba, DL-80 and Delmac.

TMicrelecZeroReportsDM::TMicrelecZeroReportsDM(qint32 code, QObject *parent) : TMicrelecDM(parent)
{
    // The code comes from the derived class, so the on-line and fiscal models of this group share
    // the constructor.
    ApplyMicrelecModel(*this, code);
}

bool TMicrelecZeroReportsDM::PrintXReport()
{
    // These strings end without a slash, unlike those of the other models; keep them as they are.
    return reportThenStatus(QStringLiteral("x/1/0/0"));
}

bool TMicrelecZeroReportsDM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/0/0"));
}

TMicrelecZeroFiscalDM::TMicrelecZeroFiscalDM(qint32 code, QObject *parent) : TMicrelecZeroReportsDM(code, parent) {}

// Replaces the single Z command of the base with two, and x/7 has to stay in front of x/2. The X
// report is still the inherited one.
bool TMicrelecZeroFiscalDM::PrintZReport()
{
    return reportInProgress({QStringLiteral("x/7/0/0"), QStringLiteral("x/2/0/0")});
}

bool TMicrelecZeroFiscalDM::PrintXReportNo(qint32 kind)
{
    return reportThenStatus(numberedXReport(kind));
}

bool TMicrelecZeroFiscalDM::PrintClerkReport(qint32 clerk)
{
    return reportThenStatus(clerkTwice(clerk));
}

bool TToshibaFiscalDM::CutPaper()
{
    if (Settings().PrintMode == 0)
        return true;
    return PosWrite(QStringLiteral("w/3/1/"));
}

// With default names the answer is 25 whatever the kind. Otherwise 1 to 25 pass unchanged and the
// rest becomes 1, so 0 and 26 both give 1.
qint32 TToshibaFiscalDM::PaymentCode(qint32 kind, bool useDefaultNames) const
{
    if (useDefaultNames)
        return 25;
    return kind < 1 || kind > 25 ? 1 : kind;
}

// Knows names for codes 1 to 4 only. An empty string for the others, 25 included, tells the caller
// that there is no default name.
QString TToshibaFiscalDM::DefaultPaymentName(qint32 code) const
{
    if (code == 1)
        return QStringLiteral("ΜΕΤΡΗΤΑ");
    if (code >= 2 && code <= 4)
        return QStringLiteral("ΚΑΡΤΑ");
    return QString();
}

// Two steps: with default names some kinds are first moved to another code, then the result is
// checked against 1 to 20.
qint32 TDelmacDR570FiscalDM::PaymentCode(qint32 kind, bool useDefaultNames) const
{
    qint32 code = kind;
    if (useDefaultNames) {
        // Kind 3 becomes 4, and kinds 4, 5 and 6 all become 5; 1 and 2 stay as they are.
        if (kind == 3)
            code = 4;
        else if (kind >= 4 && kind <= 6)
            code = 5;
    }
    // Out of range goes to the last code and not the first as on the Toshiba: 0 and 21 both give
    // 20.
    return code < 1 || code > 20 ? 20 : code;
}

QString TDelmacDR570FiscalDM::DefaultPaymentName(qint32 code) const
{
    Q_UNUSED(code);
    return QString();
}

bool TDelmacDR570FiscalDM::SendCommentLines()
{
    // One column less than the print width: with the 32 of this model, the parts are built for 31.
    return PosWrite(QStringLiteral("j/") + commentParts(3, PrintWidth - 1));
}

TDL80FiscalDM::TDL80FiscalDM(QObject *parent) : TDL80OnLineDM(parent)
{
    // Runs after the on-line constructor and replaces the data of code 32, status poll default
    // included.
    ApplyMicrelecModel(*this, 139);
}

// Sends the same two commands as TMicrelecZeroFiscalDM, repeated here because this class descends
// from the on-line DL-80 instead.
bool TDL80FiscalDM::PrintZReport()
{
    return reportInProgress({QStringLiteral("x/7/0/0"), QStringLiteral("x/2/0/0")});
}

bool TDL80FiscalDM::PrintXReportNo(qint32 kind)
{
    // The kind is sent twice as the parameters of x/6/, so here it does not select the report type
    // as it does in numberedXReport.
    return reportThenStatus(QStringLiteral("x/6/") + field(kind) + field(kind));
}

bool TDL80FiscalDM::ProgramFooterLines()
{
    // The width is a fixed 32, although the print width of code 139 is 40.
    return PosWrite(QStringLiteral("F/") + footerParts(3, 32));
}

// Hitec 458G fiscal.

THitec458GFiscalDM::THitec458GFiscalDM(QObject *parent) : TMicrelecModeFirstDM(150, QStringLiteral("n/1/"), parent)
{
}

bool THitec458GFiscalDM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/1/1/"));
}

bool THitec458GFiscalDM::PrintZReport()
{
    return reportThenStatus(QStringLiteral("x/7/1/1/"));
}

bool THitec458GFiscalDM::SendCommentLines()
{
    // PrintWidth is 32 for code 150, so the parts are made for 31 columns.
    return PosWrite(QStringLiteral("j/") + commentParts(3, PrintWidth - 1));
}

// Kosmoline.

TKosmoLineDM::TKosmoLineDM(QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, 149);
}

bool TKosmoLineDM::StartDevice()
{
    // Nothing is sent at start, not even the steps of the base, and the start cannot fail.
    return true;
}

bool TKosmoLineDM::PrintXReport()
{
    // The parameters are left empty but their slashes stay, so the number of fields is kept.
    return reportThenStatus(QStringLiteral("x/1///"));
}

bool TKosmoLineDM::PrintZReport()
{
    // The second command is x/10 on this model, where the Toshiba and DL-80 fiscal drivers send
    // x/2.
    return reportInProgress({QStringLiteral("x/7///"), QStringLiteral("x/10///")});
}

// Mercato II.

TMercatoIIDM::TMercatoIIDM(QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, 44);
}

bool TMercatoIIDM::StartDevice()
{
    // The firmware version is read only after the fiscal number was read; if either fails, the
    // start fails.
    return ReadFiscalNumber() && ReadFirmwareVersion();
}

bool TMercatoIIDM::ReadDateTime()
{
    return readDateTimeRetried(8);
}

bool TMercatoIIDM::ReadFirmwareVersion()
{
    return readNovaFirmwareVersion();
}

// Uses the Nova helper of the base, as do the firmware version and the Z report, so a change to
// those helpers reaches this model too.
bool TMercatoIIDM::ReadPaymentNames()
{
    return readNovaPaymentName(false);
}

bool TMercatoIIDM::PrintZReport()
{
    return novaZReport();
}
