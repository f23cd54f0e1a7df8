#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// One (key, value) pair of an attribute list of the IBM POS library.
struct TPosAttribute
{
    qint32 Key = 0;
    qint32 Value = 0;
};

// The IBM POS library as the object layer calls it: the nine calls of the
// vendor's library, nothing more. The library reports devices and command
// outcomes by posting notifications (PostPosMessage) to the window whose
// handle it was given at initialisation (attribute key 3).
class PosLibrary
{
public:
    virtual ~PosLibrary() = default;
    // 0 success.
    virtual qint32 PosInitializeVB(const QString &application, const QString &resource, qint32 flags,
                                   qint32 *zero, TPosAttribute *list, qint32 count) = 0;
    // A handle >= 0, negative on failure.
    virtual qint32 PosOpenVB(const QString &openName, const QString &className, TPosAttribute *list,
                             qint32 count) = 0;
    // 0 success; the values of "get" requests come back in the list.
    virtual qint32 PosIOCtlVB(qint32 handle, qint32 code, TPosAttribute *list, qint32 count) = 0;
    // The number of bytes read.
    virtual qint32 PosRead(qint32 handle, char *buffer, qint32 count) = 0;
    // -1 on failure.
    virtual qint32 PosWrite(qint32 handle, const char *bytes, qint32 count) = 0;
    virtual qint32 PosErrno() = 0;
    virtual qint32 PosClose(qint32 handle) = 0;
    virtual qint32 PosVersion() = 0;
    virtual qint32 PosTerm() = 0;
};

// The loader of the library: nullptr when the library is not installed. This
// system has no IBM POS library, so the default loader always answers
// nullptr; tests put a fake of their own in place.
using TPosLibraryLoader = std::function<std::unique_ptr<PosLibrary>()>;
TPosLibraryLoader &PosLibraryLoader();

// The library binding's process-wide state.
constexpr qint32 PosAlreadyInitialised = -304;
constexpr qint32 PosLibraryMissing = -337;
constexpr qint32 PosNotEnabled = -315;

// Loads the library and initialises it with the attribute list: 0, -304 when
// already initialised, -337 when the library is missing, else -PosErrno().
qint32 LoadPosLibrary(TPosAttribute *list, qint32 count);
// Terminates and unloads it: PosTerm()'s result, 0 when not loaded.
qint32 UnloadPosLibrary();
// The loaded library, or nullptr.
PosLibrary *LoadedPosLibrary();

// First and last notification numbers of the library.
constexpr quint32 PosMessageFirst = 0x4201;
constexpr quint32 PosMessageLast = 0x4216;

// Posts a notification to the window with that handle; it is handled later,
// as a queued event of the user-interface thread. Unknown handles are dropped.
void PostPosMessage(qint32 window, quint32 message, quint32 wParam, qint32 lParam);
