#pragma once

#include "StationPage.h"

#include <QList>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TDisplayLineMirror;

// "Έλεγχος": the device's on-screen display, its status refreshed every second,
// the operator commands and the (hidden) programming page.
class TControlPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TControlPage(TStationPageHost &host);
    ~TControlPage() override;  // the form stops following the device before
    void Showing() override;
    void Entered() override;
    // Following the live device while the dialog is open.
    void StartMonitor();
    void StopMonitor();
    void RefreshStatus();
    void XReport();
    void ZReport();
    void CheckEft();
    void Feed(qint32 lines);
    void Coupon();
    void ProgramVats();
    void ProgramDepartments();
    void ProgramPayments();

private:
    QLineEdit *m_line1;
    QLineEdit *m_line2;
    QTabWidget *m_pages;
    QLabel *m_status;
    QLineEdit *m_date;
    QLineEdit *m_version;
    QLineEdit *m_softVersion;
    QLineEdit *m_receipt;
    QLineEdit *m_fiscalNumber;
    QLineEdit *m_operateTime;
    std::array<QLineEdit *, 7> m_counters{}; // NAK, CHK, SKIP, ERR, No Response, DSR, CTS
    QPlainTextEdit *m_capabilities;
    QList<QPushButton *> m_programming;
    QTimer *m_refresh;
    std::unique_ptr<TDisplayLineMirror> m_mirror;
};
