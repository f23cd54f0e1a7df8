#pragma once

#include "SmileDeliveryPosting.h"

#include <core/forms/BForm.h>

#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDataSource;
class TdxMemData;
class TRemoteDbaseDM;

// "Εισαγωγή παραστατικών από CARREFOUR": the first OK previews the partner
// chain's delivery file per document, the second posts it into Smile as
// purchase documents in the series chosen per document.
class TSmileImportDoc final : public T_BForm
{
    Q_OBJECT
public:
    // link: the ERP link "odbcdb"; files: the Smile file module that reads the
    // delivery file. nullptr takes the main window's.
    explicit TSmileImportDoc(QWidget *parent = nullptr, odbc::Connection *link = nullptr,
                             TRemoteDbaseDM *files = nullptr);
    ~TSmileImportDoc() override;

    QLineEdit *FnEdit;
    QPushButton *Button1;
    QComboBox *TrnCombo;
    TDBGrid *DocGrid;
    TdxMemData *TrnMDS;
    TdxMemData *DocMDS;

    // The open-file dialog (parent, caption, proposed name, filter): the chosen name, empty when cancelled.
    std::function<QString(QWidget *, const QString &, const QString &, const QString &)> ChooseOpenFile;
    // The error box (error icon).
    std::function<void(const QString &)> ShowError;

    bool Previewed() const { return m_previewed; }
    int LineCap() const { return m_lineCap; }
    void Button1Click();
    void BtnOKClick();

protected:
    void FormCreate() override;
    // Frees the main window's Smile file module when the window took it from there.
    void closeEvent(QCloseEvent *event) override;

private:
    // The series of the proposed-series box (TRNID), 0 when none.
    int ProposedSeries() const;
    void ProposedSeriesChanged();
    void FileChanged();
    void UpdateOK();
    void Preview();
    void Post();
    void PreviewLine(const TRemoteDocumentLineRecord &line);
    void PostDeliveryLine(const TRemoteDocumentLineRecord &line);
    bool LocateDocument(const TRemoteDocumentLineRecord &line);
    void ReadFile(const std::function<void(const TRemoteDocumentLineRecord &)> &perLine);

    odbc::Connection *m_link;
    // Cleared when its owner frees it meanwhile.
    QPointer<TRemoteDbaseDM> m_files;
    bool m_ownersFiles = false;
    TDataSource *m_docSource;
    QList<TSmileDocSeries> m_series;
    int m_lineCap = 0;
    bool m_previewed = false;
    std::unique_ptr<TSmileDeliveryPosting> m_posting;
};
