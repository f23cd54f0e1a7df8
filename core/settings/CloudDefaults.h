#pragma once

#include <QString>

// Defaults of the cloud account, key and address of the sales-analytics service;
// an installation may override them (HESTOVA_CLOUD_USER / _KEY / _URL or
// Settings/CloudUser, CloudKey, CloudUrl).
QString DefaultCloudUser();
QString DefaultCloudKey();
QString DefaultCloudUrl();
