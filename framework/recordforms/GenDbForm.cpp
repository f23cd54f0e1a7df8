/*
 * Adds an operator's rights, a transaction and user reports to the generic record form. The
 * constructor places a fifth record item and a hidden report button among the inherited tools.
 * ApplyUserRights then works from the form's Tag and report kind, so the Tag has to be in place
 * before the window is shown; that is why the modal helpers settle the right id first. A click on
 * the report button gathers the key values of the current master record and hands them to one
 * opener function shared by the program.
 */
#include "GenDbForm.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/UserRights.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// The key field, the second value and the e-mail field of each report kind.
struct TReportKeys
{
    const char *Key;
    // Null here or in Email means that the kind has no such field; fieldValue then gives an
    // invalid QVariant.
    const char *Pos;
    const char *Email;
};

const TReportKeys *reportKeys(int kind)
{
    // The row order is the kind numbering, since the index is kind - 1: kind 3 takes keys[2], that
    // is RC_ID, RC_POS and ACC_EMAIL.
    static const TReportKeys keys[] = {
        {"IT_ID", nullptr, nullptr},       {"ACC_ID", nullptr, "ACC_EMAIL"}, {"RC_ID", "RC_POS", "ACC_EMAIL"},
        {"CA_POS", nullptr, nullptr},      {"CD_CODE", nullptr, "CD_EMAIL"}, {"BR_SN", nullptr, nullptr},
    };
    // Kind 0 (no reports) and kinds above 6 give null. A new row needs this upper bound raised
    // too.
    return kind >= 1 && kind <= 6 ? &keys[kind - 1] : nullptr;
}

QVariant fieldValue(const TDataSet &dataSet, const char *name)
{
    const TField *field = name ? dataSet.FindField(QLatin1String(name)) : nullptr;
    return field ? field->Value() : QVariant();
}

} // namespace

TReportListOpener &ReportListOpener()
{
    static TReportListOpener opener;
    return opener;
}

T_GenDbForm::T_GenDbForm(QWidget *parent) : T_GenForm(parent)
{
    RecEnable = RecJobs->addAction(tr("Ενεργοποίηση Εγγραφής"));
    RecEnable->setObjectName(QStringLiteral("RecEnable"));
    ToolReport = new QToolButton(PanelTool);
    ToolReport->setObjectName(QStringLiteral("ToolReport"));
    ToolReport->setToolTip(tr("Επιλογή εκτύπωσης"));
    ToolReport->setText(tr("Επιλογή εκτύπωσης"));
    ToolReport->setAutoRaise(true);
    ToolReport->setFocusPolicy(Qt::NoFocus);
    ToolReport->hide();
    auto *tools = static_cast<QHBoxLayout *>(PanelTool->layout());
    // The base constructor has already filled the bar, so this index puts the report button just
    // before ToolShortcut.
    tools->insertWidget(tools->indexOf(ToolShortcut), ToolReport);
    connect(ToolReport, &QToolButton::clicked, this, &T_GenDbForm::ToolReportClick);
    if (DataMod) {
        m_transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        m_transaction->setParams(DataMod->IBTransaction.params());
    } else {
        m_transaction = std::make_unique<fb::Transaction>();
    }
}

// Defined here because the header only forward-declares fb::Transaction, and unique_ptr needs the
// whole type to delete it.
T_GenDbForm::~T_GenDbForm() = default;

void T_GenDbForm::ApplyUserRights()
{
    T_GenForm::ApplyUserRights();
    if (Tag() >= 1 && m_transaction->connection()) {
        const TUserRights rights = ReadUserRights(*m_transaction, Tag(), CurrentLoginSession().UserGroupId);
        // Without a row (or with nothing denied) the items stay as the window made them.
        const bool restricted = !(rights.Window && rights.Insert && rights.Edit && rights.Delete && rights.View);
        // One denied right sets all five items: with only Delete denied, RecDel is disabled and
        // the other four are enabled.
        if (restricted) {
            RecEnable->setEnabled(rights.Window);
            RecNew->setEnabled(rights.Insert);
            RecEdit->setEnabled(rights.Edit);
            RecDel->setEnabled(rights.Delete);
            RecView->setEnabled(rights.View);
        }
    }
    ToolReport->setVisible(m_reportKind != 0);
}

void T_GenDbForm::ShowRecordModalAs(const QString &condition, int rightId)
{
    SetTag(rightId);
    ShowRecordModal(condition);
}

bool OpenRecordWindowModal(const QString &className, const QString &condition, int rightId)
{
    QWidget *window = FormRegistry().Create(className);
    auto *form = qobject_cast<T_GenDbForm *>(window);
    if (!form) {
        // If Create gave null, so does the cast, and deleting null does nothing; a window of
        // another kind is destroyed unshown.
        delete window;
        return false;
    }
    // A window of the table of openable forms takes the right id of its own menu
    // command, whatever window opens it: never the caller's.
    const TFormClassRec *own = FindFormClassRec(GetFormClassId(className));
    // The window may have closed and deleted itself when this returns, so form is not used again.
    form->ShowRecordModalAs(condition, own ? own->RightId : rightId);
    return true;
}

bool T_GenDbForm::CurrentReportRecord(TReportRecord &record) const
{
    const TReportKeys *keys = reportKeys(m_reportKind);
    const TDataSet *master = const_cast<T_GenDbForm *>(this)->MasterSource().DataSet();
    if (!keys || !master || !master->Active() || master->IsEmpty())
        return false;
    // The record is filled even when the key turns out empty, so a caller may read it only after
    // true.
    record.Kind = m_reportKind;
    record.RecordId = fieldValue(*master, keys->Key);
    record.Pos = fieldValue(*master, keys->Pos);
    record.Email = fieldValue(*master, keys->Email).toString();
    return !record.RecordId.isNull() && !record.RecordId.toString().isEmpty();
}

void T_GenDbForm::ToolReportClick()
{
    TReportRecord record;
    if (!CurrentReportRecord(record))
        return;
    // Calling an empty std::function would throw, so the missing opener is answered with a
    // message.
    if (!ReportListOpener()) {
        ShowMessageKind(tr("Οι εκτυπώσεις χρήστη δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"), QString(), MessageIcon::Information);
        return;
    }
    ReportListOpener()(this, record);
}
