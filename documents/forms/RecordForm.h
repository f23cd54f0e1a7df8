#pragma once

#include <core/forms/ModlFrm.h>

class QAction;
class QGroupBox;
class QToolBar;
class TDataSource;

// The small modal record window the document dialogs are built on: a data panel
// headed "Στοιχεία Εγγραφής" over a record data source, and a tool bar with the
// line delete (hidden), cut, copy and paste of the focused edit. Escape closes
// the window once the inherited key handling has run.
class T_RecordForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_RecordForm(QWidget *parent = nullptr);
    ~T_RecordForm() override;

    void DoEscape() override;

    TDataSource *DataSource;
    QToolBar *ToolBar;
    QAction *ToolLineDel;
    QAction *ToolCut;
    QAction *ToolCopy;
    QAction *ToolPaste;
    // The data panel: derived dialogs put their controls here.
    QGroupBox *PanData;

private:
    // Runs the slot "cut", "copy" or "paste" of the focused edit.
    void EditCommand(const char *slot);
};
