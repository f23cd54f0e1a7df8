/*
 * Holds the one library instance of the process and carries its notifications to the right
 * TPosSystem. A load publishes the library only after successful initialisation; an unload clears
 * the state whatever PosTerm answers, so a later load starts afresh.
 */
#include "IbmPosLibrary.h"

#include "IbmPosDevices.h"

#include <QMetaObject>
#include <QPointer>

namespace ibmposlibrary {

struct TBinding
{
    bool Initialised = false;
    std::unique_ptr<PosLibrary> Library;
};

TBinding &binding()
{
    static TBinding state;
    return state;
}

} // namespace ibmposlibrary

TPosLibraryLoader &PosLibraryLoader()
{
    static TPosLibraryLoader loader = []() -> std::unique_ptr<PosLibrary> { return nullptr; };
    return loader;
}

qint32 LoadPosLibrary(TPosAttribute *list, qint32 count)
{
    auto &state = ibmposlibrary::binding();
    if (state.Initialised)
        return PosAlreadyInitialised;
    std::unique_ptr<PosLibrary> library = PosLibraryLoader() ? PosLibraryLoader()() : nullptr;
    if (!library)
        return PosLibraryMissing;
    qint32 zero = 0;
    // On failure the error number is read before the local pointer destroys the library, and the
    // state stays unloaded; error 5 is returned as -5.
    if (library->PosInitializeVB(QStringLiteral("myappl"), QStringLiteral("resrc"), 0, &zero, list, count) != 0)
        return -library->PosErrno();
    state.Library = std::move(library);
    state.Initialised = true;
    return 0;
}

qint32 UnloadPosLibrary()
{
    auto &state = ibmposlibrary::binding();
    if (!state.Initialised)
        return 0;
    const qint32 result = state.Library->PosTerm();
    state.Library.reset();
    state.Initialised = false;
    return result;
}

PosLibrary *LoadedPosLibrary()
{
    return ibmposlibrary::binding().Library.get();
}

void PostPosMessage(qint32 window, quint32 message, quint32 wParam, qint32 lParam)
{
    QPointer<TPosSystem> system = TPosSystem::FromWindow(window);
    if (!system)
        return;
    // Queuing lets the library's own call return first. The system may be destroyed before the
    // event runs, hence the QPointer and the second test.
    QMetaObject::invokeMethod(
        system.data(),
        [system, message, wParam, lParam]() {
            if (system)
                system->HandleWindowMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}
