#pragma once

#include <core/schema/T_ConvForm.h>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The window of a schema upgrade run: "Παρακαλώ περιμένετε ...", the gauge over
// the script lines, the running time and the statement trace.
class TSchemaUpgradeForm final : public QDialog, public TConvProgress
{
    Q_OBJECT
public:
    explicit TSchemaUpgradeForm(QWidget *parent = nullptr);
    ~TSchemaUpgradeForm() override;

    void RunShown(int firstLine, int lastLine) override;
    void LineReached(int line, qint64 elapsedMs) override;
    void RunHidden() override;
    bool TraceShown() const override;
    void ShowTrace(const QString &text) override;

private:
    QLabel *m_textLabel = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_timeLabel = nullptr;
    QCheckBox *m_traceSwitch = nullptr;
    QPlainTextEdit *m_traceMemo = nullptr;
};

// Runs the upgrade with its window and then shows, as errors, what the run had
// to tell the user; the run's result.
bool RunSchemaUpgrade(T_ConvForm &runner, QWidget *parent = nullptr);
