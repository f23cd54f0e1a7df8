#pragma once

#include <core/forms/BForm.h>

#include <QElapsedTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TRemoteDbaseDM;

// The window shared by the item refresh from files and the item export to KEF:
// the file row, the counter grid (rows "Είδη", "BarCode", "Τιμές"; columns
// "Προσθήκη", "Ανανέωση", "Σύνολο"; "Σφάλματα" apart), the duration and the
// buttons "Αποδοχή", "Κλείσιμο", "Αλλαγές" and "Σφάλματα". The first
// "Αποδοχή" runs, the next one closes.
class TRefreshItemsWindow : public T_BForm
{
    Q_OBJECT
public:
    enum Column { Added = 0, Updated = 1, Total = 2 };

    explicit TRefreshItemsWindow(QWidget *parent = nullptr);
    ~TRefreshItemsWindow() override;

    // The connector of the kind in force with its link open, re-created once
    // through the holder when it has none; nullptr without a link.
    static TRemoteDbaseDM *ConnectedErp();

    // "Αποδοχή": the run the first time, closing afterwards.
    void BtnOKCLick();
    bool Done() const { return m_done; }
    // The text of a counter box.
    QString CounterText(int row, int column) const;

    QWidget *FileRow;
    QLineEdit *FileEdit;
    QPushButton *FileBtn;
    QTabWidget *Pages;
    QWidget *CountersPage;
    QLineEdit *Counters[3][3];
    QLabel *RowLabels[3];
    QLabel *ColumnLabels[3];
    QLabel *ErrorLabel;
    QLineEdit *ErrorBox;
    QLabel *DurationLabel;
    QPushButton *BtnClose;
    QPushButton *BtnUpdates;
    QPushButton *BtnErrors;

protected:
    // The window's own run.
    virtual void run() = 0;
    void setCounter(int row, int column, int value);
    void setErrors(int value);
    // Lets the window repaint during a run.
    void repaintNow();

private:
    QElapsedTimer m_started;
    bool m_done = false;
    bool m_running = false;
};
