/*
 * Paints the weather icons in code, so no picture files are needed. MakeWeatherIcons calls Draw
 * for each number, and Draw puts a picture together from Sun, Cloud and Drops or from lines of its
 * own. The helpers share one painter and leave their pen and brush set, so every shape sets what
 * it needs before drawing. Later shapes cover earlier ones, which makes the order of the calls
 * part of the picture.
 */
#include "WeatherIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace WeatherPictures {

constexpr int Size = 64;

void Sun(QPainter &p, QPointF centre, qreal radius)
{
    p.setPen(QPen(QColor(245, 180, 0), 3));
    for (int ray = 0; ray < 8; ++ray) {
        p.save();
        // The origin moves to the centre before the turn, so the rays circle the sun and not the
        // corner of the picture. With radius 14 a ray runs from 17 to 22 pixels from the centre.
        p.translate(centre);
        p.rotate(ray * 45);
        p.drawLine(QPointF(radius + 3, 0), QPointF(radius + 8, 0));
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 0));
    p.drawEllipse(centre, radius, radius);
}

// The point is an anchor and not a corner: the shape reaches from 14 left to 40 right of it, and
// from 12 above to 18 below. At (18, 30) that is x 4 to 58 and y 18 to 48, inside the 64 pixels.
void Cloud(QPainter &p, QPointF at, const QColor &colour)
{
    QPainterPath path;
    path.addEllipse(at + QPointF(0, 8), 14, 10);
    path.addEllipse(at + QPointF(14, 2), 14, 14);
    path.addEllipse(at + QPointF(28, 8), 12, 10);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawPath(path.simplified());
}

// The drops have fixed places from y 46 to 56, so a cloud drawn with them must end higher. The one
// at (12, 16) ends at y 34.
void Drops(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    for (int x : {18, 30, 42})
        p.drawLine(QPointF(x, 46), QPointF(x - 3, 56));
}

QPixmap Draw(int number)
{
    QPixmap picture(Size, Size);
    // A new pixmap has undefined contents, so it must be filled before painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor white(240, 240, 245);
    const QColor grey(150, 155, 165);
    switch (number) {
    case 1:
        Sun(p, QPointF(32, 32), 14);
        break;
    case 2:
        // The sun comes first so that the cloud hides part of it.
        Sun(p, QPointF(22, 22), 11);
        Cloud(p, QPointF(18, 30), white);
        break;
    case 3:
        Cloud(p, QPointF(12, 22), white);
        break;
    case 4:
        Cloud(p, QPointF(20, 14), grey);
        Cloud(p, QPointF(8, 26), white);
        break;
    case 9:
        Cloud(p, QPointF(12, 16), grey);
        Drops(p, QColor(40, 110, 220));
        break;
    case 10:
        Sun(p, QPointF(22, 18), 10);
        Cloud(p, QPointF(14, 20), white);
        Drops(p, QColor(40, 110, 220));
        break;
    case 11: {
        Cloud(p, QPointF(12, 14), grey.darker(120));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 0));
        const QPointF bolt[] = {{34, 36}, {24, 50}, {31, 50}, {26, 62}, {40, 46}, {33, 46}, {38, 36}};
        p.drawPolygon(bolt, 7);
        break;
    }
    case 13:
        p.setPen(QPen(QColor(90, 160, 230), 3, Qt::SolidLine, Qt::RoundCap));
        // Three lines through the centre, turned by 0, 60 and 120 degrees, make a star of six
        // arms.
        for (int arm = 0; arm < 3; ++arm) {
            p.save();
            p.translate(32, 32);
            p.rotate(arm * 60);
            p.drawLine(QPointF(-20, 0), QPointF(20, 0));
            p.restore();
        }
        break;
    default:
        p.setPen(QPen(grey, 4, Qt::SolidLine, Qt::RoundCap));
        // The lines alternate: at y 20 and 40 they run from x 10 to 54, at y 30 and 50 from x 20
        // to 49. A number without a case of its own, such as 50, gets this picture.
        for (int y : {20, 30, 40, 50})
            p.drawLine(QPointF(10 + (y % 20), y), QPointF(54 - (y % 20) / 2, y));
        break;
    }
    return picture;
}

} // namespace WeatherPictures

std::map<int, QPixmap> MakeWeatherIcons()
{
    std::map<int, QPixmap> icons;
    for (int number : {1, 2, 3, 4, 9, 10, 11, 13, 50})
        icons[number] = WeatherPictures::Draw(number);
    return icons;
}
