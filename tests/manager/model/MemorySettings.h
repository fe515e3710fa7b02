#pragma once

#include "SettingsAccess.h"

#include <QMap>

namespace testsupport {

// Settings-file keys in memory, with a record of what was written.
class MemorySettings : public manager::SettingsAccess {
public:
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) override
    {
        return values.value(section + QLatin1Char('/') + key, defaultValue);
    }
    void WriteString(const QString &section, const QString &key, const QString &value) override
    {
        values.insert(section + QLatin1Char('/') + key, value);
        ++writes;
    }
    QMap<QString, QString> values;
    int writes = 0;
};

}  // namespace testsupport
