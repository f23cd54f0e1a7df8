#include "DocImpParams.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

TDocImpParams::TDocImpParams(int accountType, const QString &label, QWidget *parent)
    : T_ModalForm(parent)
    , AccountLbl(new QLabel(label))
    , CodeEdt(new QLineEdit)
    , DescEdt(new QLineEdit)
    , DocSerCBox(new QComboBox)
    , m_accountType(accountType)
{
    setObjectName(QStringLiteral("DocImpParams"));
    setWindowTitle(tr("Επιλογή παραμέτρων για την μαζική εισαγωγή παραστατικών"));
    CodeEdt->setMaxLength(15);
    DescEdt->setMaxLength(39);
    auto *account = new QHBoxLayout;
    account->addWidget(CodeEdt, 1);
    account->addWidget(DescEdt, 3);
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(AccountLbl, account);
    layout->addRow(tr("Σειρά Παρασττικού"), DocSerCBox);
    DocSerCBox->setMaxVisibleItems(15);
    connect(CodeEdt, &QLineEdit::editingFinished, this, [this] { EditExit(false); });
    connect(DescEdt, &QLineEdit::editingFinished, this, [this] { EditExit(true); });
    PickAccount = [this](const QStringList &rows) {
        bool ok = false;
        const QString row = QInputDialog::getItem(this, tr("Επιλογή Εγγραφής"), QString(), rows, 0, false, &ok);
        return ok ? int(rows.indexOf(row)) : -1;
    };
    resize(460, 140);
}

TDocImpParams::~TDocImpParams() = default;

QString TDocImpParams::SeriesCode() const
{
    return DocSerCBox->currentData().toString();
}

void TDocImpParams::FormShow()
{
    T_ModalForm::FormShow();
    CodeEdt->setFocus();
    DocSerCBox->clear();
    DocSerCBox->addItem(QString(), QString());
    try {
        fb::Query series(&DataMod->IBTransaction,
                         QStringLiteral("SELECT DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS LEFT OUTER JOIN DOCKIND DK "
                                        "ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = :DK_TYPE ORDER BY DS.DS_CODE"));
        series.setParam(QStringLiteral("DK_TYPE"), m_accountType);
        series.execute();
        while (series.next())
            DocSerCBox->addItem(series.asString(0).trimmed() + QStringLiteral(" - ") + series.asString(1).trimmed(),
                                series.asString(0).trimmed());
    } catch (const std::exception &) {
    }
}

void TDocImpParams::EditExit(bool byName)
{
    const QString typed = (byName ? DescEdt : CodeEdt)->text().trimmed();
    m_accountCode.clear();
    m_accountId = 0;
    if (typed.isEmpty())
        return;
    struct Row
    {
        int Id;
        QString Code;
        QString Name;
    };
    QList<Row> rows;
    try {
        QString condition;
        BuildLikeCondition(condition, byName ? QStringLiteral("ACC_NAME") : QStringLiteral("ACC_CODE"),
                           QStringLiteral("="), typed);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT ACC_ID, ACC_CODE, ACC_NAME FROM ACCOUNT WHERE ACC_TYPE=:ACC_TYPE AND ") +
                            condition + QStringLiteral("ORDER BY ACC_CODE"));
        query.setParam(QStringLiteral("ACC_TYPE"), m_accountType);
        query.execute();
        while (query.next())
            rows.append({int(query.asInt64(0)), query.asString(1).trimmed(), query.asString(2).trimmed()});
    } catch (const std::exception &) {
        // A failed search chooses nothing and says nothing.
        return;
    }
    CodeEdt->clear();
    DescEdt->clear();
    int chosen = -1;
    if (rows.isEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν σχετικές εγγραφές"), QString(), MessageIcon::Information);
        return;
    }
    if (rows.size() == 1) {
        chosen = 0;
    } else {
        QStringList texts;
        for (const Row &row : rows)
            texts.append(row.Code + QStringLiteral(" - ") + row.Name);
        chosen = PickAccount(texts);
    }
    if (chosen < 0 || chosen >= rows.size())
        return;
    CodeEdt->setText(rows.at(chosen).Code);
    DescEdt->setText(rows.at(chosen).Name);
    m_accountCode = rows.at(chosen).Code;
    m_accountId = rows.at(chosen).Id;
}
