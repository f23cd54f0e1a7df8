#pragma once

#include "ModlFrm.h"

class QListWidget;
class QToolButton;

// The system information listing: program, workstation, database, regional
// settings and printers, built when the window is shown; it can be saved to a
// text file (Ctrl+S) and a line's value copied to the clipboard.
class TSystemInformation final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TSystemInformation(QWidget *parent = nullptr);
    ~TSystemInformation() override;

    // Writes the listing to fileName (code page 1253, CR LF); a failure shows
    // the warning and gives false.
    bool SaveToFile(const QString &fileName);
    // Copies the value of the selected line (see SystemInformationCopyText).
    void CopySelected();

    QListWidget *ListBox;
    QToolButton *BtnSave;

protected:
    void FormShow() override;

private:
    void save();

    QStringList m_lines;
};
