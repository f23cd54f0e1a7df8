/*
 * Runs the sales import either from the OK button or directly through ImportSales and ImportLines.
 * Each call builds a new TZuvSalesImport with freshly loaded settings on the form's own
 * transaction, and ShowMessages decides whether its warnings open a box or go to the log. Errors
 * pass through the import methods; only BtnOKClick turns them into messages.
 */
#include "AristaSaleFrm.h"

#include <partners/zuv/ZuvSalesImport.h>

#include <framework/login/LoginSession.h>

#include <core/data/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace AristaSaleFrm {

// The error as the application's handler shows it.
void ShowImportError()
{
    // Rethrows the exception being handled to sort it by type, so this may be called only from
    // inside a catch block; elsewhere the bare throw would end the program. The general handler
    // stays last, as it would otherwise take the more specific errors.
    try {
        throw;
    } catch (const EZuvFileError &error) {
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
    }
}

} // namespace AristaSaleFrm

TAristaSaleForm::TAristaSaleForm(QWidget *parent)
    : T_BForm(parent)
    , FileLabel(new QLabel(PanMain))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("AristaSaleForm"));
    setWindowTitle(tr("Εισαγωγή πωλήσεων από ZUV"));
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    // Only shows the path: the import loads the settings again when it runs. Without a data module
    // the name is built on an empty path.
    FileLabel->setText(ZuvSalesFileName(DataMod ? TZuvSettings::Load().SalesPath : QString()));
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(new QLabel(tr("Εισαγωγή πωλήσεων από ZUV"), PanMain));
    layout->addWidget(FileLabel);
    layout->addStretch();
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(480, 200);
}

TAristaSaleForm::~TAristaSaleForm()
{
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
        if (m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception &) {
    }
}

void TAristaSaleForm::BtnOKClick()
{
    TCursorGuard hourglass;
    try {
        ImportSales();
    } catch (...) {
        // The normal cursor returns before the message box opens, so the user does not answer it
        // under an hourglass.
        hourglass.Restore();
        AristaSaleFrm::ShowImportError();
        return;
    }
    hourglass.Restore();
    CloseWindow();
}

namespace AristaSaleFrm {

std::unique_ptr<TZuvSalesImport> NewImport(fb::Transaction &transaction, const bool &showMessages)
{
    auto import = std::make_unique<TZuvSalesImport>(transaction, TZuvSettings::Load());
    import->SiteNumber = MainState().SiteNumber;
    import->OperatorId = CurrentLoginSession().UserId;
    // Nobody watches the task timer's run: what it refused or passed by goes to its log.
    import->Warn = [&showMessages, now = import->Now](const QString &text) {
        if (showMessages)
            ShowMessageKind(text, QString(), MessageIcon::Warning);
        else
            TZuvSalesImport::WriteLog(text, now());
    };
    return import;
}

} // namespace AristaSaleFrm

void TAristaSaleForm::ImportSales()
{
    // The temporary import lives until the end of this statement, and therefore through the whole
    // run.
    AristaSaleFrm::NewImport(*m_transaction, ShowMessages)->ImportSales();
}

bool TAristaSaleForm::ImportLines(const QStringList &lines)
{
    return AristaSaleFrm::NewImport(*m_transaction, ShowMessages)->ImportLines(lines);
}
