#pragma once

#include <QLocale>

namespace testsupport {

// Makes a locale the default for the scope, then restores the one before.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale &locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved_); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    QLocale saved_;
};

}  // namespace testsupport
