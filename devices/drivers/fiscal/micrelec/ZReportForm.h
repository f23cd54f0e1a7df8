#pragma once

#include <QDialog>

class QLabel;
class QWidget;

// The small window shown while a Z report runs: "Παρακαλώ περιμένετε" in a
// fixed frame without border icons, always on top, centred on the window
// it belongs to. The drivers show it before the report command and free it
// afterwards.
class TZReportForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TZReportForm(QWidget *parent = nullptr);

    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QWidget *Panel2 = nullptr; // hidden until a file transfer names its file in Label2
    QLabel *Label2 = nullptr;
};
