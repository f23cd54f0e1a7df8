#pragma once

#include <QPixmap>

#include <map>

// Small pictures of the weather service's icon numbers 1, 2, 3, 4, 9, 10,
// 11, 13 and 50 (clear, few clouds, clouds, broken clouds, showers, rain,
// thunderstorm, snow, mist).
std::map<int, QPixmap> MakeWeatherIcons();
