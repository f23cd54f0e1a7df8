#pragma once

#include "LabelDesign.h"

#include <framework/recordforms/GenDbForm.h>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTableWidget;
class TDataSet;
class TFIBDataSet;

// The mouse work of the label designer: an event filter on the objects it serves
// that moves them and resizes them by their edges and corners (grip zones of
// Borders pixels, never smaller than MinWidth x MinHeight), sets the resize
// cursors and shows the object menu on a right click. It acts only while Active.
class TDrawingControls final : public QObject
{
    Q_OBJECT
public:
    explicit TDrawingControls(QObject *parent = nullptr);
    ~TDrawingControls() override;

    int Borders = 5;
    int MinWidth = 15;
    int MinHeight = 15;
    QMenu *PopUpMenu = nullptr;

    bool Active() const { return m_active; }
    void SetActive(bool on) { m_active = on; }
    void Add(QWidget *control);
    void Remove(QWidget *control);
    void Clear();
    // Set by every move or resize.
    bool Moved() const { return m_moved; }
    void SetMoved(bool on) { m_moved = on; }
    // The control under the last right click or being dragged.
    QWidget *Control() const { return m_control; }

    // Told when a control is pressed or released (the designer selects it).
    std::function<void(QWidget *control)> OnSelect;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_controls;
    bool m_active = false;
    QPointer<QWidget> m_control;
    bool m_dragging = false;
    int m_zones = 0;
    QPoint m_last;
    bool m_moved = false;
};

// One object of the design on the label area.
class TLabelObjectWidget final : public QWidget
{
    Q_OBJECT
public:
    TLabelObjectWidget(const TLabelObject &object, QWidget *parent);
    // The object with the widget's geometry; bindings as the designer shows them.
    TLabelObject Object() const;
    void SetObject(const TLabelObject &object);
    QString DisplayName;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TLabelObject m_object;
};

// "Σχεδίαση Ετικεττών": the record form of the label designs of one kind (LABEL),
// with the page settings and the drawing page of the current design.
class T_DrawLabels : public T_GenDbForm
{
    Q_OBJECT
public:
    T_DrawLabels(int labelKind, TDataSet *labelsData, QWidget *parent = nullptr);
    ~T_DrawLabels() override;

    int LabelKind() const { return m_labelKind; }
    // The design as the page settings and objects stand now (bindings as field names).
    TLabelDesign CurrentDesign() const;
    // Replaces the page settings and objects with those of a design text.
    void ReadDesign(const QString &text);
    QList<TLabelObjectWidget *> Objects() const { return m_objects; }
    TLabelObjectWidget *Selected() const { return m_selected; }
    void Select(TLabelObjectWidget *object);

    // Adds an object as dropped from the tool box at a point of the label area.
    TLabelObjectWidget *DropObject(TLabelObjectKind kind, const QPoint &at);
    void DeleteSelected(bool ask = true);
    void ClearLabel(bool ask = true);
    void CopySelected();
    void SnapToGridObject(TLabelObjectWidget *object);
    void BringToFront(TLabelObjectWidget *object);
    void SendToBack(TLabelObjectWidget *object);
    void CenterVertically();
    void CenterHorizontally();
    void EditProperties(TLabelObjectWidget *object);
    // Turns the page to the orientation (0 portrait, 1 landscape).
    void SetOrientation(int orientation);
    void ChoosePaper(int paper);
    void LoadFile(const QString &fileName);
    bool SaveFile(const QString &fileName);

    TFIBDataSet *Master = nullptr;
    TDrawingControls *Drawing = nullptr;
    QWidget *LabelArea = nullptr;
    QTableWidget *PropertyGrid = nullptr;
    QComboBox *PaperCombo = nullptr;
    QComboBox *OrientationCombo = nullptr;
    QDoubleSpinBox *RowGapEdit = nullptr;
    QDoubleSpinBox *ColumnGapEdit = nullptr;
    QDoubleSpinBox *WidthEdit = nullptr;
    QDoubleSpinBox *LengthEdit = nullptr;
    QSpinBox *ColumnsEdit = nullptr;
    QDoubleSpinBox *TopEdit = nullptr;
    QDoubleSpinBox *BottomEdit = nullptr;
    QDoubleSpinBox *LeftEdit = nullptr;
    QDoubleSpinBox *RightEdit = nullptr;
    QDoubleSpinBox *LabelHeightEdit = nullptr;
    QCheckBox *FrameCheck = nullptr;
    QLabel *PerPageLabel = nullptr;
    QWidget *PhotoTool = nullptr;
    QMenu *ObjectMenu = nullptr;

protected:
    void FormCreate() override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLabelPage PageSettings() const;
    void ShowPageSettings(const TLabelPage &page);
    void PageChanged();
    void ResizeLabelArea();
    void RemoveObjects();
    TLabelObjectWidget *AddObject(const TLabelObject &object, const QString &name);
    void ShowProperties();
    void MarkChanged();
    QString DisplayLabelOf(const QString &fieldName) const;
    QString FieldNameOf(const QString &displayLabel) const;

    int m_labelKind;
    TDataSet *m_labelsData;
    QList<TLabelObjectWidget *> m_objects;
    QPointer<TLabelObjectWidget> m_selected;
    QString m_keptText;
    bool m_rotating = false;
    bool m_loading = false;
};

// "Σχεδίαση Ετικεττών Αποθήκης" (kind 1) and "Σχεδίαση Καρτών (Loyalty Cards)" (kind 2).
class TItemDrawLabels final : public T_DrawLabels
{
    Q_OBJECT
public:
    explicit TItemDrawLabels(QWidget *parent = nullptr);
};

class TCardLabels final : public T_DrawLabels
{
    Q_OBJECT
public:
    explicit TCardLabels(QWidget *parent = nullptr);
};

// The fields item and card designs bind to, with their display labels.
TDataSet *NewItemLabelFields(QObject *parent);
TDataSet *NewCardLabelFields(QObject *parent);
