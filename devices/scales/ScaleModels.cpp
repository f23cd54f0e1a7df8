/*
 * Maps the model codes 1 to 12 to their names, their drivers and the texts of the selection lists.
 * The table is indexed by code minus one; ScaleModelLines walks a separate display order and looks
 * the names up there. The port lists number their texts from 0 through Numbered, so a text's
 * position is its key. A new model needs a table row, a wider range in ScaleModel, an entry in the
 * display order and a case in CreateScaleDriver.
 */
#include "ScaleModels.h"

#include "AthenaScale.h"
#include "CasScales.h"
#include "DigiRM40Scale.h"
#include "FileScales.h"

#include <array>

namespace {
constexpr std::array<TScaleModel, 12> Models = { {
    { 1, "PROLINE Athena", true },
    { 2, "BIZERBA Retail Scale BS ", false },
    { 3, "DIBAL Series K", false },
    { 4, "LEON ENGINEERING Athena", true },
    { 5, "DIGI SM Series", false },
    { 6, "DIGI RM 40", true },
    { 7, "CAS LP-15R ", true },
    { 8, "DATA PROCESS DSP500", true },
    { 9, "CAS LP-1.6", true },
    { 10, "EPELSA ECO", false },
    { 11, "ILS 1100", false },
    { 12, "ISHIDA", false },
} };

QStringList Numbered(const QStringList &texts)
{
    QStringList lines;
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines << QString::number(i) + u'=' + texts.at(i);
    return lines;
}
} // namespace

const TScaleModel *ScaleModel(int code)
{
    // The range is checked before the index is formed: code 12 reads entry 11, codes 0 and 13 give
    // nullptr.
    return code >= 1 && code <= 12 ? &Models[size_t(code - 1)] : nullptr;
}

const QList<int> &ScaleModelListOrder()
{
    static const QList<int> order { 2, 7, 8, 3, 6, 5, 4, 1, 9, 10, 11, 12 };
    return order;
}

QStringList ScaleModelLines()
{
    QStringList lines;
    // The result of ScaleModel is used unchecked, so the order may hold only codes the table has.
    for (const int code : ScaleModelListOrder())
        lines << QString::number(code) + u'=' + QLatin1String(ScaleModel(code)->Name);
    return lines;
}

std::unique_ptr<T_ScaleDeviceDM> CreateScaleDriver(int modelCode)
{
    switch (modelCode) {
    case 1:
        return std::make_unique<TProlineScaleDM>();
    case 2:
        return std::make_unique<TBizerbaScaleDM>();
    case 3:
        return std::make_unique<TDiBalScaleDM>();
    case 4:
        return std::make_unique<TLeonScaleDM>();
    case 5:
        return std::make_unique<TDigiSMScaleDM>();
    case 6:
        return std::make_unique<TDIGIRM40DM>();
    case 7:
        return std::make_unique<TCAS_Scale15DM>();
    case 8:
        return std::make_unique<TDataProcess500DM>();
    case 9:
        return std::make_unique<TCas16ScaleDM>();
    case 10:
        return std::make_unique<TEpelsaScaleBatchDM>();
    case 11:
        return std::make_unique<TILS1100ScaleDM>();
    case 12:
        return std::make_unique<TIshidaScaleDM>();
    default:
        return nullptr;
    }
}

QStringList ScalePortLines()
{
    QStringList texts;
    for (int port = 1; port <= 16; ++port)
        texts << QStringLiteral("COM") + QString::number(port);
    return Numbered(texts);
}

QStringList ScaleBaudLines()
{
    // The keys follow the order, 5 for 4800 b/s and 6 for 9600 b/s, so a text put in between would
    // shift the keys after it.
    return Numbered({ QStringLiteral("150 b/s"), QStringLiteral("300 b/s"), QStringLiteral("600 b/s"),
                      QStringLiteral("1200 b/s"), QStringLiteral("2400 b/s"), QStringLiteral("4800 b/s"),
                      QStringLiteral("9600 b/s"), QStringLiteral("19200 b/s"), QStringLiteral("38400 b/s"),
                      QStringLiteral("57600 b/s"), QStringLiteral("11520 0b/s ") });
}

QStringList ScaleParityLines()
{
    return Numbered({ QStringLiteral("No Parity"), QStringLiteral("Odd Parity"), QStringLiteral("Even Parity") });
}

QStringList ScaleDataBitsLines()
{
    // The key is not the number of bits: 0 stands for 7 bits, 1 for 8 bits.
    return Numbered({ QStringLiteral("7 bits"), QStringLiteral("8 bits") });
}

QStringList ScaleStopBitsLines()
{
    return Numbered({ QStringLiteral("0 stop bit"), QStringLiteral("1 stop bit"), QStringLiteral("2 stop bits") });
}
