#pragma once

#include <core/forms/ModlFrm.h>

#include <vector>

class QTimer;
class TDBGrid;
class TDataSource;
class TdxMemData;
struct TDeviceListRow;

// "Συνδεμένα Ταμειακά / Τερματικά Συστήματα": the status of every device of the
// registry, closing itself after CloseTimer's interval (10 s) unless the user
// closes it first.
class T_TerminalDeviceListForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_TerminalDeviceListForm(QWidget *parent = nullptr);

    // The rows shown at the next show; the registry's list by default.
    void SetRows(std::vector<TDeviceListRow> rows);
    // The interval new lists close after; tests shorten it.
    static int &CloseInterval();

    TdxMemData *Table;
    TDataSource *Source;
    TDBGrid *Grid;
    QTimer *CloseTimer;

protected:
    void FormShow() override;

private:
    std::vector<TDeviceListRow> m_rows;
    bool m_rowsSet = false;
};
