#include "ProgramStart.h"

#include "FormRegistrations.h"
#include "HestovaApplication.h"
#include "MainMenus.h"
#include "ParentForm.h"
#include "Translation.h"

#include <core/db/DataMod.h>
#include <core/forms/GlobFrm.h>
#include <shell/recordforms/ProjClss.h>

#include <QTimer>

int RunProgram(int argc, char **argv, const QString &version)
{
    THestovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hestova"));
    QApplication::setApplicationVersion(version);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta Kestrano - Retail NetWork Hestova"));
    ApplyProgramLanguage(EnglishRequested(QCoreApplication::arguments().mid(1)));

    int result = 1;
    {
        RegisterProgramForms(FormRegistry());
        MainMenuInstaller() = InstallMainMenus;
        TParentForm mainForm;
        CreateGlobalForm();
        CreateDataMod();
        mainForm.ShowPlaced();
        QTimer::singleShot(0, &mainForm, &T_MainForm::ActivateOnce);
        result = QApplication::exec();
    }
    DestroyDataMod();
    DestroyGlobalForm();
    return result;
}
