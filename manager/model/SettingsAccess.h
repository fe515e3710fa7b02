#pragma once

#include <QString>

namespace manager {

// The keys of the settings file that the database code reads and writes (DATABASE/Version,
// DATABASE/ConnectionString). The program's settings-file class implements it; tests use a map.
class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    virtual QString ReadString(const QString &section, const QString &key, const QString &defaultValue) = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
};

}  // namespace manager
