#pragma once

#include <shell/ProgramComposition.h>
#include <framework/recordforms/ProjClss.h>

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

// The class names of every window the program registers, in registration order.
inline std::vector<std::string> ProgramWindowClasses()
{
    std::vector<std::string> names;
    TFormRegistry scratch;
    QObject::connect(&scratch, &TFormRegistry::RegistrationChanged, &scratch, [&names](const QString &className) {
        // The sales windows start their till when shown and close when the station's device cannot
        // start, the Smile windows without the ERP link, the map windows start the web engine; their own
        // tests look at their layout.
        static const QStringList skipped{QStringLiteral("TRetailGridForm"), QStringLiteral("TRetailGridTouchForm"),
            QStringLiteral("TSmileImportDoc"), QStringLiteral("TTrigConvForm"), QStringLiteral("TCardLocationForm"),
            QStringLiteral("TCustLocationForm"), QStringLiteral("TSupLocationForm")};
        if (!skipped.contains(className) && !className.startsWith(QStringLiteral("TOrderConv")))
            names.push_back(className.toStdString());
    });
    RegisterProgramForms(scratch);
    return names;
}
