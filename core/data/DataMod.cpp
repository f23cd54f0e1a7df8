/*
 * Holds the life cycle of the one global DataMod, whose pointer is cleared however the object is
 * destroyed.
 */
#include "DataMod.h"

TDataMod *DataMod = nullptr;

TDataMod::TDataMod(QObject *parent) : TIBData(parent) {}

TDataMod::~TDataMod()
{
    // Another TDataMod going away must leave the main pointer alone.
    if (DataMod == this)
        DataMod = nullptr;
}

void CreateDataMod()
{
    if (!DataMod)
        DataMod = new TDataMod();
}

void DestroyDataMod()
{
    delete DataMod;
    DataMod = nullptr;
}
