/*
 * Connects the store windows to the rest of the program, by class name through the registry and by
 * a hook for picking document lines.
 */
#include "StoreFormsRegistration.h"

#include "ItemStockForm.h"
#include "StoreDocumentPicker.h"
#include "StoreInfo2Form.h"
#include "StoreInfoForm.h"
#include "StoreServerParamForm.h"
#include "StoreUserRightsParamForm.h"

#include <documents/import/TerminalImport.h>

#include <framework/recordforms/ProjClss.h>

#include <QApplication>

void RegisterStoreForms(TFormRegistry &registry)
{
    // Each name is the key the window is looked up by; its function builds a new window without a
    // parent.
    registry.Register(QStringLiteral("TStoreInfo2Form"), [] { return new TStoreInfo2Form; });
    registry.Register(QStringLiteral("TItemStockForm"), [] { return new TItemStockForm; });
    registry.Register(QStringLiteral("TStoreInfoForm"), [] { return new TStoreInfoForm; });
    registry.Register(QStringLiteral("TStoreServerParamForm"), [] { return new TStoreServerParamForm; });
    registry.Register(QStringLiteral("TStoreUserRightsParamForm"), [] { return new TStoreUserRightsParamForm; });
}

void InstallStoreFormsHooks()
{
    SelectStoreDocumentLines() = [](const QList<int> &types, QChar separator, QString &text, QString &error) {
        // The active window is read at the moment of the call, so the pick list opens over the
        // window then in use.
        return PickStoreDocumentLines(types, separator, text, error, QApplication::activeWindow());
    };
}
