#include "ProgramStart.h"

#include "HestovaApplication.h"
#include "ParentForm.h"
#include "TerminationSignals.h"
#include "Translation.h"

#include <core/data/DataMod.h>
#include <core/db/fbsignals.h>
#include <core/forms/GlobFrm.h>

#include <QTimer>

int RunProgram(int argc, char **argv, const QString &version, const std::function<void()> &compose)
{
    THestovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hestova"));
    QApplication::setApplicationVersion(version);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta Kestrano - Retail NetWork Hestova"));
    ApplyProgramLanguage(EnglishRequested(QCoreApplication::arguments().mid(1)));

    int result = 1;
    {
        compose();
        TParentForm mainForm;
        CreateGlobalForm();
        CreateDataMod();
        mainForm.ShowPlaced();
        QTimer::singleShot(0, &mainForm, &T_MainForm::ActivateOnce);
        result = RunProgramLoop(mainForm);
    }
    DestroyDataMod();
    DestroyGlobalForm();
    return result;
}

int RunProgramLoop(TParentForm &mainForm)
{
    // The database client would otherwise shut every attachment on these
    // signals and leave the program running without them.
    fb::LeaveTerminationSignalsToTheProgram();
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::Received, &mainForm, [&mainForm] { mainForm.EndOnSignal(); });
    return QApplication::exec();
}
