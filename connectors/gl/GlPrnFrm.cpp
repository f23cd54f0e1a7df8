/*
 * Shows the window that turns a date range into accounting export files. FormShow fills the
 * controls from the stored settings. BtnOKClick copies them into a TGlExportRun, has
 * BuildGlArticles read the database in one transaction and hands the built lines and customers to
 * WriteExportFiles. The choices are stored and the window closed once the files are written; an
 * error on the way leaves both undone.
 */
#include "GlPrnFrm.h"

#include "GlArticleQueries.h"
#include "GlExportFiles.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/datacontrols/dateedit.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TArticlePrintForm::TArticlePrintForm(QWidget *parent)
    : T_BForm(parent)
    , DateTimePicker1(new TDateEdit(PanMain))
    , DateTimePicker2(new TDateEdit(PanMain))
    , FileNameEdit(new QLineEdit(PanMain))
    , AccFileNameEdit(new QLineEdit(PanMain))
    , SpeedButton1(new QPushButton(QStringLiteral("..."), PanMain))
    , SpeedButton2(new QPushButton(QStringLiteral("..."), PanMain))
    , FileTypeCbox(new QComboBox(PanMain))
    , ExportSale(new QCheckBox(tr("Εξαγωγή Άρθρων Πωλήσεων / Αγορών"), PanMain))
    , ExportPayment(new QCheckBox(tr("Εξαγωγή Άρθρων Εισπράξεων / Πληρωμών"), PanMain))
{
    setObjectName(QStringLiteral("ArticlePrintForm"));
    setWindowTitle(tr("Εκτύπωση λογιστικών άρθρων"));
    // The order of the entries is part of the logic: FileType() turns the position into the type
    // number, and LAST_GL_INDEX stores the position. An entry inserted in the middle would shift
    // both.
    FileTypeCbox->addItems({tr("Κεφάλαιο"), tr("Atlantis - Έσοδα / Έξοδα"), tr("Αρχείο ASCII"),
                            tr("Epsilon Β' Κατηγορίας (Παραστατικά - Συναλλασσόμενοι)"),
                            tr("Epsilon Γ' Κατηγορίας (Παραστατικά - Συναλλασσόμενοι)"),
                            tr("Epsilon Γ' Κατηγορίας (XML)")});
    for (QDateEdit *picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Ημερομηνία"), PanMain), 0, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(tr("Εως"), PanMain));
    dates->addWidget(DateTimePicker2);
    dates->addStretch();
    grid->addLayout(dates, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Αρχείο Παραστατικών"), PanMain), 1, 0);
    grid->addWidget(FileNameEdit, 1, 1);
    grid->addWidget(SpeedButton1, 1, 2);
    grid->addWidget(new QLabel(tr("Αρχείο Συν/νων"), PanMain), 2, 0);
    grid->addWidget(AccFileNameEdit, 2, 1);
    grid->addWidget(SpeedButton2, 2, 2);
    grid->addWidget(new QLabel(tr("Τύπος Αρχείου"), PanMain), 3, 0);
    grid->addWidget(FileTypeCbox, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *tasks = new QGroupBox(tr(" Εργασίες "), PanMain);
    auto *taskLayout = new QVBoxLayout(tasks);
    ExportSale->setParent(tasks);
    ExportPayment->setParent(tasks);
    taskLayout->addWidget(ExportSale);
    taskLayout->addWidget(ExportPayment);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(grid);
    layout->addWidget(tasks);
    layout->addStretch();
    FileNameEdit->setMinimumWidth(300);

    // An empty result stands for a cancelled dialog; SpeedButtonClick then keeps the path it had.
    AskFileName = [this](const QString &current) {
        QFileDialog dialog(this, tr("Αποθήκευση Αρχείου"), current, QStringLiteral("All Files (*.*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(current);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    OpenDocumentsFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButtonClick(FileNameEdit); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButtonClick(AccFileNameEdit); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

// Positions start at 0 and the types at 1, so the fourth entry, position 3, gives type 4. With
// nothing selected the position is -1 and the result 0, which is no file type, so BtnOKClick tests
// the position first.
TGlFileType TArticlePrintForm::FileType() const
{
    return TGlFileType(FileTypeCbox->currentIndex() + 1);
}

void TArticlePrintForm::FormShow()
{
    T_BForm::FormShow();
    SetClientSize(QSize(555, 320));
    // Both ends start on the working date, so an untouched window exports one day.
    const QDate today = GetWorkingDate().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    // Despite the NO in the key names, T means the box is ticked. With nothing stored, sales start
    // ticked and payments unticked.
    ExportSale->setChecked(GetAppInfoValue(QStringLiteral("EXPORTARTICLE_NOSALE"), QStringLiteral("T")) != u"F");
    ExportPayment->setChecked(GetAppInfoValue(QStringLiteral("EXPORTARTICLE_NOPAYMENT"), QStringLiteral("F")) != u"F");
    FileNameEdit->setText(GetAppInfoValue(QStringLiteral("SAVEGLDEFFILE"), DefaultGlDocumentsFile()));
    AccFileNameEdit->setText(GetAppInfoValue(QStringLiteral("SAVEACCGLDEFFILE"), DefaultGlDocumentsFile()));
    // Read when the window is shown: a later change to GL_OVERALL reaches a run after the next
    // FormShow.
    m_glOverall = FlagValue(GetAppInfoValue(QStringLiteral("GL_OVERALL"), QStringLiteral("F")));
    // -1 leaves the combo without a selection until a successful run has stored one.
    FileTypeCbox->setCurrentIndex(GetAppInfoInt(QStringLiteral("LAST_GL_INDEX"), -1));
}

void TArticlePrintForm::SpeedButtonClick(QLineEdit *edit)
{
    const QString chosen = AskFileName(edit->text());
    if (!chosen.isEmpty())
        edit->setText(chosen);
    const TGlFileType type = FileType();
    if ((type == TGlFileType::EpsilonB || type == TGlFileType::EpsilonC) && !edit->text().endsWith(u'v'))
        edit->setText(edit->text() + QStringLiteral(".csv"));
}

bool TArticlePrintForm::BtnOKClick()
{
    try {
        // Declared inside the try block, so the guard is gone before the handler shows its
        // message.
        TCursorGuard hourglass;
        if (FileTypeCbox->currentIndex() < 0)
            throw TGlFileError(tr("Επιλέξτε τύπο αρχείου"));
        TGlExportRun run;
        run.FileType = FileType();
        run.GlOverall = m_glOverall;
        run.ExportSale = ExportSale->isChecked();
        run.ExportPayment = ExportPayment->isChecked();
        run.From = DateTimePicker1->date();
        run.To = DateTimePicker2->date();
        // The transaction covers the reading alone. The lines and customers are held in built, so
        // it is committed before the work on the files begins.
        fb::Transaction transaction(&DataMod->IBase);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        const TGlArticleBuilder built = BuildGlArticles(transaction, run);
        transaction.commit();
        WriteExportFiles(run.FileType, built.Lines(), built.Customers(), FileNameEdit->text(), AccFileNameEdit->text(),
                         &DataMod->IBase);
    } catch (const std::exception &error) {
        // TGlFileError stores its text with toStdString, which is UTF-8, so Greek messages survive
        // this conversion.
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return false;
    }
    // Reached after a successful run, so a failed attempt leaves the earlier choices stored. The
    // dates and paths are not stored here; TGeneralGLPrmForm keeps the proposed paths.
    SetAppInfoValue(QStringLiteral("EXPORTARTICLE_NOSALE"), ExportSale->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("EXPORTARTICLE_NOPAYMENT"),
                    ExportPayment->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoInt(QStringLiteral("LAST_GL_INDEX"), FileTypeCbox->currentIndex());
    if (DebugSwitch() && OpenDocumentsFile)
        OpenDocumentsFile(FileNameEdit->text());
    close();
    return true;
}

void RegisterArticlePrintForm(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TArticlePrintForm"), [] { return new TArticlePrintForm; });
}
