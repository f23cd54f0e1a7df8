#include "ProgramStart.h"

#include "HestovaApplication.h"
#include "ParentForm.h"
#include "Translation.h"

#include <core/data/DataMod.h>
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
        result = QApplication::exec();
    }
    DestroyDataMod();
    DestroyGlobalForm();
    return result;
}
