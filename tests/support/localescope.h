#pragma once
// The user's locale for the length of a test, as QLocale::system() would give it.
#include <QLocale>

namespace tarvo::test {

class LocaleScope {
public:
    explicit LocaleScope(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace tarvo::test
