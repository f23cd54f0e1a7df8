/*
 * Holds the tables that tie model codes to driver class names, and the two factories built on
 * them. Class names are plain text here, so this code needs no driver class; makers are supplied
 * at run time through the register functions. A model can thus be listed before its driver exists,
 * and the message functions give the user a text for that case. Fiscal and terminal models have
 * separate tables and factories but share the registration loop.
 */
#include "DriverFactories.h"

#include <QCoreApplication>

namespace {

// Codes 1 to 44 cash registers, 100 the no-device driver, 101 to 169 fiscal
// printers, 254 the test device; 29 and 114 have no model.
constexpr TDriverModel FiscalModels[] = {
    {1, "TProline1000DM"}, {2, "TCasio300TDM"}, {3, "TSaremaFiscalDM"}, {4, "TCasio3000DM"},
    {5, "TEutronCRDM"}, {6, "TDataProcessDSA4000DM"}, {7, "TEpson950DM"}, {8, "TEpson210DM"},
    {9, "TDM60CRDM"}, {10, "TRegina200DM"}, {11, "TOttima200DM"}, {12, "TArcadia6010DM"},
    {13, "TSharpER455BatchDM"}, {14, "TProlineCosmosDM"}, {15, "TCasio4000DM"}, {16, "TCasio5000DM"},
    {17, "TSaremaOnLineDM"}, {18, "TSaremaBatchDM"}, {19, "TDPSS1000OnLineDM"}, {20, "TDPSS1000BatchDM"},
    {21, "TTECST52OnlineDM"}, {22, "TArcadia6010PlusDM"}, {23, "TSerenaCDM"}, {24, "TNationalOpaleOnLineDM"},
    {25, "TNationalOpaleBatchDM"}, {26, "TSamsungER420OnLineDM"}, {27, "TSamsungER420BatchDM"}, {28, "TProline10DM"},
    {30, "TDitron258OnLineDM"}, {31, "TToshibaDM"}, {32, "TDL80OnLineDM"}, {33, "TEpson220DM"},
    {34, "TDelmacDR570DM"}, {35, "TSaremaEJournalDM"}, {36, "TSaremaGrilloEJDM"}, {37, "TCTR400OnLineDM"},
    {38, "THitec458GDM"}, {39, "TProlineNovaDM"}, {40, "TElioWebDM"}, {41, "TICSMirkaDM"},
    {42, "TEpiaMcrDM"}, {43, "TMercatoNetOnLineDM"}, {44, "TMercatoIIDM"}, {100, "TNonePosDM"},
    {101, "TPlatoPos950DM"}, {102, "TIBMSureOneDM"}, {103, "TEpsonFiscal950DM"}, {104, "TDraftPrinterDM"},
    {105, "TEpsonFiscal210DM"}, {106, "TStarSP300DM"}, {107, "TProline1000FiscalDM"}, {108, "TIBMPos4694DM"},
    {109, "TPlatoPos210DM"}, {110, "TEutronFiscalDM"}, {111, "TCamelFiscalDM"}, {112, "TPosiflex7000DM"},
    {113, "TTECST52FiscalDM"}, {115, "TMicroPosDM"}, {116, "TIBMSureMark4610DM"}, {117, "TPosiFiscalDM"},
    {118, "TProlineCosmosFDM"}, {119, "TProlineErgoSpeedDM"}, {120, "TDM60FiscalDM"}, {121, "TDPSS1000FiscalDM"},
    {122, "TArcadia6010FiscalDM"}, {123, "TArcadia6010PlusFiscalDM"}, {124, "TSerenaCFiscalDM"}, {125, "TSamsungFiscal350DM"},
    {126, "TNationalOpaleFiscalDM"}, {127, "TSamsungER420FiscalDM"}, {128, "TSamsungER5240FiscalDM"}, {129, "TNCR7197FiscalDM"},
    {130, "TNCR7167FiscalDM"}, {131, "TProline10FiscalDM"}, {132, "TReginaFiscalDM"}, {133, "TOttima200FiscalDM"},
    {134, "TFasyFPUDM"}, {135, "TSamsungER380FiscalDM"}, {136, "TToshibaFiscalDM"}, {137, "TSamsungER420v3FiscalDM"},
    {138, "TDitron258FiscalDM"}, {139, "TDL80FiscalDM"}, {140, "TEpsonFiscal220DM"}, {141, "TDelmacDR570FiscalDM"},
    {142, "TTEpsonFiscalT81FDM"}, {143, "TEpsonFiscalFP81FDM"}, {144, "TPosiFiscal3DM"}, {145, "TSamsungER380NewFiscalDM"},
    {146, "TEasyFiscalDM"}, {147, "TSaremaFiscalEJournalDM"}, {148, "TCTR400FiscalDM"}, {149, "TKosmoLineDM"},
    {150, "THitec458GFiscalDM"}, {151, "TProlineNovaFiscalDM"}, {152, "TProlineErgoSpeed3DM"}, {153, "TSaremaXSDM"},
    {154, "TElioWebFiscalDM"}, {155, "TSamsungER230EJFiscalDM"}, {156, "TNormaEJFiscalDM"}, {157, "TICSMirkaFiscalDM"},
    {158, "TiPalmFiscalDM"}, {159, "TEpiaMCRFiscalDM"}, {160, "TCitizenFiscalDM"}, {161, "TMercatoNetFiscalDM"},
    {162, "TSaremaFirstFiscalDM"}, {163, "TInfoCaricaNetFiscalDM"}, {164, "TProlineErgoSpeed4DM"}, {165, "TProlineNovaPlusFiscalDM"},
    {166, "TICSCitizenIIFiscalDM"}, {167, "TProlineErgoplusFiscalDM"}, {168, "TRBSHydraFiscalDM"}, {169, "TICSCitizen3FiscalDM"},
    {254, "TTestPosDM"},
};

// The codes start at 1001, above the fiscal ones, so no code appears in both tables. A new
// terminal model needs a row here and a maker registered under the same code.
constexpr TDriverModel TerminalModels[] = {
    {1001, "TCasioDTX5DM"},       // portable store terminal "CASIO DTX5"
    {1011, "TIntrNetModDm"},      // network modem terminal "Intracom NetMod"
    {1101, "TTECH9000DM"},        // order terminal "TEC H-9000 Scale"
    {1110, "TELABELSDM"},         // shelf-label antenna "Antenna Emitter EM-30"
    {1401, "TShuttleSG15DM"},     // price checker "Shuttle SG-15"
    {1701, "TAdvertiserDataModule"}, // advertising display "Kestrano Advertiser"
};

// One loop for both factories; the maker type is deduced from the list. An empty list answers
// true.
template <typename Factory, typename Maker>
bool RegisterAll(Factory &factory, std::initializer_list<std::pair<qint32, Maker>> drivers)
{
    bool all = true;
    // Register stands before the && on purpose: with the operands swapped, the first failure would
    // skip all later drivers. As written every maker is offered, and one refusal makes the final
    // answer false.
    for (const auto &[code, maker] : drivers)
        all = factory.Register(code, maker) && all;
    return all;
}

} // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const TDriverModel> FiscalDriverModels()
{
    return FiscalModels;
}

std::span<const TDriverModel> TerminalDriverModels()
{
    return TerminalModels;
}

// The factory is built on the first call, not at program start. Code that registers drivers while
// other static objects are being initialized therefore finds it ready, whatever the order of the
// source files. Callers all share this one object, so a maker registered once is seen everywhere.
TFiscalDriverFactory &FiscalDriverFactory()
{
    static TFiscalDriverFactory factory(FiscalModels);
    return factory;
}

// Built on first use for the same reason as the fiscal factory, but from the terminal table, so
// makers of the two kinds never mix.
TTerminalDriverFactory &TerminalDriverFactory()
{
    static TTerminalDriverFactory factory(TerminalModels);
    return factory;
}

// Makers must be registered before the factory is asked for their drivers. False means at least
// one code was refused; the others in the list have still been passed on.
bool registerFiscalDrivers(std::initializer_list<std::pair<qint32, TFiscalDriverMaker>> drivers)
{
    return RegisterAll(FiscalDriverFactory(), drivers);
}

bool registerTerminalDrivers(std::initializer_list<std::pair<qint32, TTerminalDriverMaker>> drivers)
{
    return RegisterAll(TerminalDriverFactory(), drivers);
}

// Turns the availability of a model into a sentence for the user. The caller supplies the class
// name, which appears only in the NotAvailable text; the code appears in both.
QString MissingDriverText(TDriverAvailability availability, qint32 code, const QString &className)
{
    switch (availability) {
    case TDriverAvailability::Unknown:
        // Free functions have no tr(), so the translation context is named explicitly; it must
        // match the one in the translation files. Code 29, which has no row, would read as the
        // sentence ending in 29.
        return QCoreApplication::translate("DriverFactories", "Άγνωστος κωδικός μοντέλου συσκευής: %1").arg(code);
    case TDriverAvailability::NotAvailable:
        // The first arg fills %1 with the code and the second %2 with the class name, so the calls
        // must keep this order. For 101 the text names 101 and, in brackets, TPlatoPos950DM if the
        // caller passes the name from the table.
        return QCoreApplication::translate("DriverFactories",
                                           "Ο οδηγός του μοντέλου %1 (%2) δεν είναι ακόμη διαθέσιμος σε αυτή την έκδοση")
            .arg(code)
            .arg(className);
    case TDriverAvailability::Available:
        break;
    }
    // An available driver gives an empty text, which callers can take as nothing to report.
    return QString();
}

// A short fixed status without code or class name, for places where the full sentence is too long.
QString DriverNotAvailableStatus()
{
    return QCoreApplication::translate("DriverFactories", "Μη διαθέσιμος οδηγός");
}
