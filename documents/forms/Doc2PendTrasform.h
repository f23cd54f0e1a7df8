#pragma once

#include <documents/model/TransferCopy.h>

#include <QDialog>

class QLabel;
class QProgressBar;

// "Προετοιμασία Εκκρεμών Παραστατικών": copies the transfers between warehouses
// into temporary documents for the receiving side (TTransferCopy), showing its
// progress; it does its work once, on its first show, and closes itself.
class TDoc2PendTrasform final : public QDialog
{
    Q_OBJECT
public:
    explicit TDoc2PendTrasform(QWidget *parent = nullptr);

    const TTransferCopyResult &Result() const { return m_result; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Run();

    QLabel *m_label;
    QProgressBar *m_progress;
    TTransferCopyResult m_result;
    bool m_started = false;
};

// The one entry point of the transfer copy: the branch update (before it transfers
// documents and when its window closes) and the ERP document import call it. It
// shows the window, runs the copy on DataMod's database and tells a failure.
TTransferCopyResult RunTransferCopy(QWidget *parent = nullptr);
