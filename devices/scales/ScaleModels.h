#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class T_ScaleDeviceDM;

// The label-scale models: code 1..12, the name of the model list, whether the
// driver speaks over a serial port.
struct TScaleModel
{
    int Code = 0;
    const char *Name = "";
    bool Serial = false;
};

// The model of a code; nullptr outside 1..12.
const TScaleModel *ScaleModel(int code);
// The model codes in the order the scale list offers them.
const QList<int> &ScaleModelListOrder();
// "code=name" lines of the model list, in that order.
QStringList ScaleModelLines();

// The driver of a model; nullptr for a code outside 1..12.
std::unique_ptr<T_ScaleDeviceDM> CreateScaleDriver(int modelCode);

// "key=text" lines of the port selection lists.
QStringList ScalePortLines();
QStringList ScaleBaudLines();
QStringList ScaleParityLines();
QStringList ScaleDataBitsLines();
QStringList ScaleStopBitsLines();
