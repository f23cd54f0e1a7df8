/*
 * Finds the parameter dialog for a device holder and lists the fiscal models by name. What is
 * known of a fiscal model comes from ProbeFiscalModel, which creates a driver, copies three values
 * and frees it; terminals take the kind from the holder itself. Both registries start empty, so
 * dialogs must be registered before the two Create functions can return one.
 */
#include "ParamForms.h"

#include "DriverFactories.h"
#include "T_TerminalDeviceDM.h"

#include <core/forms/ModlFrm.h>
#include <devices/fiscal/T_PointOfSalesDM.h>

#include <QCollator>

#include <algorithm>
#include <exception>
#include <vector>

TParamFormRegistry &FiscalParamForms()
{
    static TParamFormRegistry registry;
    return registry;
}

TParamFormRegistry &TerminalParamForms()
{
    static TParamFormRegistry registry;
    return registry;
}

namespace {

// What a fiscal model's driver says about itself, from a driver created for
// the moment; empty when the model has no driver or its creation fails.
struct TFiscalModelInfo
{
    // An empty name is the only sign of a failed probe, as 0 is also a valid mode and a valid form
    // kind.
    QString ModelName;
    quint8 Mode = 0;
    quint8 ParamFormKind = 0;
};

TFiscalModelInfo ProbeFiscalModel(qint32 modelCode)
{
    TFiscalModelInfo info;
    try {
        const std::unique_ptr<T_PointOfSalesDM> driver = FiscalDriverFactory().Create(modelCode);
        if (driver) {
            info.ModelName = driver->Status().ModelName;
            info.Mode = driver->Settings().Mode;
            info.ParamFormKind = driver->Status().ParamFormKind;
        }
    } catch (const std::exception &) {
        // The exception may come after some fields were filled, so all are reset rather than
        // returned half set.
        info = TFiscalModelInfo();
    }
    return info;
}

} // namespace

quint8 FiscalParamFormKind(qint32 modelCode)
{
    return ProbeFiscalModel(modelCode).ParamFormKind;
}

std::unique_ptr<T_ModalForm> CreateFiscalParamForm(T_TerminalDeviceDM *holder)
{
    if (!holder)
        return nullptr;
    // A model without a driver gives kind 0 and so gets the dialog registered for 0, if there is
    // one.
    const int kind = FiscalParamFormKind(holder->ModelCode);
    if (kind > 15)
        return nullptr;
    return FiscalParamForms().Create(kind, *holder);
}

std::unique_ptr<T_ModalForm> CreateTerminalParamForm(T_TerminalDeviceDM *holder)
{
    if (!holder)
        return nullptr;
    const int kind = holder->GetInfo().Kind;
    if (kind == 2 || kind == 3 || kind > 6)
        return nullptr;
    return TerminalParamForms().Create(kind, *holder);
}

void BuildModelList(const std::set<int> &deviceKinds, QString &list)
{
    list.clear();
    struct TEntry
    {
        // The code is part of the key and compared as text: of two models with the same name, 10
        // comes before 9.
        QCollatorSortKey Key; // of name "=" code
        QString Name;
        qint32 Code;
    };
    // One collator for the program's locale; each entry's sort key is made once.
    static const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    std::vector<TEntry> entries;
    // Each code with a registered driver has one created and freed here, so the cost of a call
    // grows with the number of drivers.
    for (qint32 code = 0; code <= 255; ++code) {
        const TFiscalModelInfo info = ProbeFiscalModel(code);
        if (info.ModelName.isEmpty() || info.Mode > 7 || deviceKinds.count(info.Mode) == 0)
            continue;
        entries.push_back({collator.sortKey(info.ModelName + u'=' + QString::number(code)), info.ModelName, code});
    }
    // Sorting brings equal keys together, which std::unique needs. The stable sort keeps them in
    // ascending code order, so the lowest code is the one that stays.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry &a, const TEntry &b) { return a.Key.compare(b.Key) < 0; });
    // Entries equal to an earlier one are dropped, as a sorted list ignoring duplicates does.
    const auto last = std::unique(entries.begin(), entries.end(),
                                  [](const TEntry &a, const TEntry &b) { return a.Key.compare(b.Key) == 0; });
    entries.erase(last, entries.end());
    for (const TEntry &entry : entries)
        list += QString::number(entry.Code) + u'=' + entry.Name + QStringLiteral("\r\n");
}
