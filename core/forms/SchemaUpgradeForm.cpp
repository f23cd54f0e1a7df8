/*
 * Shows the progress of a conversion run in a small window and reports the run's messages
 * afterwards. RunSchemaUpgrade lends the form to the runner as its progress sink, and the runner
 * then drives the gauge, clock and trace through the TConvProgress methods. The form lives on the
 * stack, so the loan lasts no longer than the call.
 */
#include "SchemaUpgradeForm.h"

#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTime>
#include <QVBoxLayout>

TSchemaUpgradeForm::TSchemaUpgradeForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("T_ConvForm", "Προετοιμασία Αρχείων Εφαρμογής"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(360, 140);

    auto *layout = new QVBoxLayout(this);
    m_textLabel = new QLabel(QCoreApplication::translate("T_ConvForm", "Παρακαλώ περιμένετε ..."), this);
    m_gauge = new QProgressBar(this);
    m_timeLabel = new QLabel(QStringLiteral("00:00:00"), this);
    m_traceSwitch = new QCheckBox(QCoreApplication::translate("T_ConvForm", "Προβολή"), this);
    m_traceMemo = new QPlainTextEdit(this);
    m_traceMemo->setReadOnly(true);
    layout->addWidget(m_textLabel);
    layout->addWidget(m_gauge);
    layout->addWidget(m_timeLabel);
    layout->addWidget(m_traceSwitch);
    layout->addWidget(m_traceMemo);
    m_traceSwitch->hide();
    m_traceMemo->hide();
    connect(m_traceSwitch, &QCheckBox::toggled, m_traceMemo, &QWidget::setVisible);
}

TSchemaUpgradeForm::~TSchemaUpgradeForm() = default;

void TSchemaUpgradeForm::RunShown(int firstLine, int lastLine)
{
    show();
    raise();
    // The gauge counts script line numbers, so LineReached can pass its line on unscaled.
    m_gauge->setRange(firstLine, lastLine);
}

void TSchemaUpgradeForm::LineReached(int line, qint64 elapsedMs)
{
    m_gauge->setValue(line);
    // Adds the elapsed time to midnight: 3,725,000 ms reads 01:02:05. QTime wraps after 24 hours,
    // so 25 hours would read 01:00:00.
    m_timeLabel->setText(QTime(0, 0).addMSecs(int(elapsedMs)).toString(QStringLiteral("hh:mm:ss")));
}

void TSchemaUpgradeForm::RunHidden()
{
    hide();
}

bool TSchemaUpgradeForm::TraceShown() const
{
    return m_traceMemo->isVisible();
}

void TSchemaUpgradeForm::ShowTrace(const QString &text)
{
    m_traceMemo->setPlainText(text);
}

bool RunSchemaUpgrade(T_ConvForm &runner, QWidget *parent)
{
    TSchemaUpgradeForm form(parent);
    runner.Progress = &form;
    const bool result = runner.RunConversion();
    // Cleared before form is destroyed, because the runner belongs to the caller and outlives it.
    runner.Progress = nullptr;
    // Messages are shown whatever the result was, one box after the other.
    for (const QString &message : runner.Messages)
        ShowMessageKind(message, QString(), MessageIcon::Error);
    return result;
}
