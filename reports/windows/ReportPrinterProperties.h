#pragma once

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;

// "Ιδιότητες Εκτύπωσης": the output settings of a user report written to a
// file, edited straight in the designer's REPORT row (the row goes into edit
// state at the first change; the designer's save or cancel keeps or drops
// them). The dialog's own button only closes it.
class TReportPrinterProperties final : public QDialog
{
    Q_OBJECT
public:
    TReportPrinterProperties(int printMode, TDataSet &report, QWidget *parent = nullptr);

    // The file name with its placeholders filled, made a plain file name, and
    // the extension of the output kind.
    static QString PreviewFileName(const QString &fileName, int printMode, const QDateTime &now);
    // The extension of an output kind (".xls", ".csv", ".html", ".xml", none).
    static QString Extension(int printMode);
    // The names of the 32 control characters, NUL .. US.
    static const QStringList &ControlCharacterNames();

    void SepComboChange(int index);
    void SpecialComboChange(int index);
    void CodePageComboChange(int index);
    void PlaceholderComboChange(int index);
    void FtpComboChange(int index);
    void FolderButtonClick();
    void RefreshPreview();

    QLabel *PageCaption;
    TDBEdit *PathEdit;
    QToolButton *FolderButton;
    TDBEdit *FileNameEdit;
    QComboBox *PlaceholderCombo;
    QLabel *PreviewLabel;
    QComboBox *CodePageCombo;
    QComboBox *SepCombo;
    TDBEdit *SeparatorEdit;
    QComboBox *SpecialCombo;
    TDBEdit *NullStringEdit;
    TDBEdit *NullNumberEdit;
    TDBEdit *RootNameEdit;
    TDBEdit *ChildNameEdit;
    TDBCheckBox *AutoOpenBox;
    TDBCheckBox *ShowHeaderBox;
    TDBCheckBox *EnableEmailBox;
    TDBCheckBox *EmailPreviewBox;
    TDBEdit *EmailSubjectEdit;
    TDBEdit *EmailReceiverEdit;
    QComboBox *FtpCombo;
    // The date the preview fills in; unset: now.
    QDateTime PreviewTime;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetValue(const QString &field, const QVariant &value);
    void ShowSeparatorControls();
    void LoadFtpList();

    int m_printMode;
    TDataSet &m_report;
    TDataSource *m_source;
    QWidget *m_separatorRow;
    QWidget *m_xmlRow;
    QLabel *m_separatorLabel;
    QLabel *m_xmlLabel;
};
