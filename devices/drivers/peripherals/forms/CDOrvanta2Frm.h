#pragma once

#include <QColor>
#include <QWidget>

class QFrame;
class QLabel;
class TDataSource;
class TDBGrid;
class TdxMemData;
struct TOrvantaDisplaySettings;

// The sizes of the second screen display's window for a configured width W:
// size s and level k (below 800: 11 and 1; to 1023: 14 and 2; to 1279: 17 and
// 3; from 1280: 20 and 4) and what follows from them.
struct TCDOrvanta2Layout
{
    int Size = 11;
    int Level = 1;
    int AmountFont = 0;   // Panel4, Panel5, Panel9: trunc(s x 2.1)
    int CaptionFont = 0;  // Panel6, Panel1: trunc(s x 1.3)
    int BarHeight = 0;    // Panel6, Panel3, Panel1: k x 12 + 30
    int TotalWidth = 0;   // Panel4: trunc((k / 10 + 1) x 160)
    int ItemFont = 0;     // Panel10: s x 2
    int PriceHeight = 0;  // Panel2, Panel14: trunc((k / 10 + 1) x 80)
    int PriceFont = 0;    // Panel2: s x 3
    int PriceWidth = 0;   // Panel2: trunc((k / 10 + 1) x 250)

    static TCDOrvanta2Layout ForWidth(int width);
};

// The window of the maker's second screen display: the receipt's lines with
// the running total (SalePanel), a price check (PricePanel) and a logo
// (LogoPanel), one of them at a time over the whole window; frameless.
class TCDOrvanta2Form final : public QWidget
{
    Q_OBJECT
public:
    explicit TCDOrvanta2Form(QWidget *parent = nullptr);
    ~TCDOrvanta2Form() override;

    static constexpr int DesignWidth = 800;
    static constexpr int DesignHeight = 600;

    enum class TPanel { Sale, Price, Logo };

    // Colours, picture, position and size from the settings, then the layout (FormShow).
    void ApplySettings(const TOrvantaDisplaySettings &settings);
    // The receipt event: n >= 1 a sale line and the total, -1 a price check, -2
    // back from it, 0 a new receipt, other negative n only a line.
    void ShowSaleLine(qint32 n, qint32 kind, const QString &description, const QString &code, const QString &header,
                      double total, double value, double price, double quantity);
    // The text of the code column for a line kind.
    static QString KindText(qint32 kind, const QString &code);
    TPanel ShownPanel() const { return m_shown; }
    const TCDOrvanta2Layout &Layout() const { return m_layout; }

    QFrame *SalePanel;
    QLabel *Panel6;
    TDBGrid *GridSales;
    QFrame *Panel3;
    QLabel *Panel5;
    QLabel *Panel4;
    QLabel *Panel9;
    QFrame *PricePanel;
    QLabel *Panel1;
    QFrame *Panel10;
    QLabel *Label1;
    QFrame *Panel14;
    QLabel *Panel2;
    QFrame *LogoPanel;
    QLabel *Image1;
    TdxMemData *SalesMDS;
    TDataSource *SalesSrc;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPanel(TPanel panel);
    void AppendLine(qint32 n, qint32 kind, const QString &description, const QString &code, const QString &header,
                    double value, double price, double quantity);
    void ApplyColours();
    void ApplyLayout();
    void FitDescriptionColumn();
    void CentrePriceBox();

    TPanel m_shown = TPanel::Sale;
    TCDOrvanta2Layout m_layout;
    QColor m_textColour;
    QColor m_backgroundColour;
    int m_width = DesignWidth;
    int m_height = DesignHeight;
    int m_left = 0;
    int m_top = 0;
};
