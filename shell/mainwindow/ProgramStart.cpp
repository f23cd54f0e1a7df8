#include "ProgramStart.h"

#include "HestovaApplication.h"
#include "ParentForm.h"
#include "Translation.h"

#include <core/data/DataMod.h>
#include <core/forms/GlobFrm.h>

#include <QLocale>
#include <QTimer>

int RunProgram(int argc, char **argv, const QString &version, const std::function<void()> &compose)
{
    THestovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hestova"));
    QApplication::setApplicationVersion(version);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta Kestrano - Retail NetWork Hestova"));
    // The date controls and calendars speak Greek, with the program's decimal comma.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    if (EnglishRequested(QCoreApplication::arguments().mid(1)))
        LoadEnglishTranslation();

    int result = 1;
    {
        compose();
        TParentForm mainForm;
        CreateGlobalForm();
        CreateDataMod();
        mainForm.showMaximized();
        QTimer::singleShot(0, &mainForm, &T_MainForm::ActivateOnce);
        result = QApplication::exec();
    }
    DestroyDataMod();
    DestroyGlobalForm();
    return result;
}
