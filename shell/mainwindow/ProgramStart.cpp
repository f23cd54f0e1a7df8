#include "ProgramStart.h"

#include "HestovaApplication.h"
#include "ParentForm.h"
#include "TerminationSignals.h"
#include "Translation.h"

#include <core/data/DataMod.h>
#include <core/db/fbsignals.h>
#include <core/forms/GlobFrm.h>

#include <QTimer>

#include <sys/resource.h>

int RunProgram(int argc, char **argv, const QString &version, const std::function<void()> &compose)
{
    InstallTerminationSignals();
    fb::LeaveTerminationSignalsToTheProgram();
    RaiseOpenFilesLimit();
    THestovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hestova"));
    QApplication::setApplicationVersion(version);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta Kestrano - Retail NetWork Hestova"));
    ApplyProgramLanguage(EnglishRequested(QCoreApplication::arguments().mid(1)));

    // A signal that came before the program had a window ends it here, before
    // anything holds a database or a port.
    if (TerminationRequested())
        return 0;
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

quint64 RaiseOpenFilesLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

int RunProgramLoop(TParentForm &mainForm)
{
    // The database client would otherwise shut every attachment on these
    // signals and leave the program running without them.
    fb::LeaveTerminationSignalsToTheProgram();
    TTerminationSignals termination;
    bool signalled = false;
    QObject::connect(&termination, &TTerminationSignals::Received, &mainForm, [&mainForm, &signalled] {
        signalled = true;
        mainForm.EndOnSignal();
    });
    const int code = QApplication::exec();
    // A signal ends the program well at every stage: a start-up dialog it
    // closed ends the start-up as a refusal would, whose exit code is not the
    // program's; one that came as the loop ended was not read any more.
    return signalled || TerminationRequested() ? 0 : code;
}
