#pragma once

#include "PrintFormFile.h"

#include <items/forms/DetailGridForm.h>

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class T_A4ParamsForm;

// The colours of the template text, by the tokens of TemplateTokens.h.
class TTemplateHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TTemplateHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

// The template editor: a plain text editor with line numbers in its gutter.
class TTemplateEditor final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TTemplateEditor(QWidget *parent = nullptr);
    int GutterWidth() const;
    void PaintGutter(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_gutter;
};

// The standard colours of the colour lists, as 0x00BBGGRR numbers.
const QList<int> &PrintFormColours();

// "Σχεδίαση Φορμών": the print forms (VFORM) with their template, their numbered
// formula lines (VFORMDETAIL) checked as they are typed, the graphic-mode settings
// and the export and import of a whole form.
class TVFormDesignForm final : public TDetailGridForm
{
    Q_OBJECT
public:
    explicit TVFormDesignForm(QWidget *parent = nullptr);
    ~TVFormDesignForm() override;

    // The form as an export file; false (with the warning) while it is edited.
    bool ExportForm(TPrintFormFile &file);
    bool ExportToFile(const QString &fileName);
    // Reads a file into the form (nothing is stored until the record is saved);
    // false when a field line was refused (the import stopped there).
    bool ImportFile(const QStringList &lines);
    bool ImportFromFile(const QString &fileName);
    // The pick lists of the formula column: F2 the functions, F4 the form type's fields.
    void PickFunction();
    void PickField();
    // The text a pick list puts into the formula.
    void TypeIntoFormula(const QString &text);
    // The choice of a pick list; replaceable in tests (-1: cancelled).
    std::function<int(const QString &title, const QStringList &first, const QStringList &second)> ChooseRow;

    TTemplateEditor *TemplateEdit = nullptr;
    TTemplateHighlighter *Highlighter = nullptr;
    QComboBox *FormTypeCombo = nullptr;
    QCheckBox *GraphicsCheck = nullptr;
    QCheckBox *AddOnCheck = nullptr;
    QComboBox *OrientationCombo = nullptr;
    QSpinBox *QrSizeEdit = nullptr;
    QComboBox *FontCombo = nullptr;
    QComboBox *FontSizeCombo = nullptr;
    QComboBox *FontColorCombo = nullptr;
    QComboBox *BackColorCombo = nullptr;
    QCheckBox *TextTransparentCheck = nullptr;
    QCheckBox *BoldCheck = nullptr;
    QCheckBox *ItalicCheck = nullptr;
    QLineEdit *BackgroundEdit = nullptr;
    QLineEdit *LogoEdit = nullptr;
    QComboBox *LineSizeCombo = nullptr;
    QComboBox *TopMarginCombo = nullptr;
    QComboBox *LeftMarginCombo = nullptr;
    QSpinBox *PageColorEdit = nullptr;
    QCheckBox *PageTransparentCheck = nullptr;
    QLabel *CaretLabel = nullptr;
    QLabel *Preview = nullptr;

protected:
    void FormCreate() override;
    void DefaultValues(TDataSet &dataSet) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RecordShown();
    void ShowLayout();
    void StoreLayout();
    void CheckFormula(TField &field);
    void PictureNameLeft(QLineEdit *edit, QString &remembered);
    int FormType() const;
    QList<std::pair<QString, QString>> Settings() const;
    void ApplySetting(const QString &key, const QString &value);

    std::unique_ptr<T_A4ParamsForm> m_layout;
    QString m_background;
    QString m_logo;
    bool m_showing = false;
    bool m_evaluator = false;
};
