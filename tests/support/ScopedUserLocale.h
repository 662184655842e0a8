#pragma once

#include <unicode/locid.h>

namespace tavlen::testing {

// Makes `name` (ICU's form, "en_US", "ja_JP") the user's locale while the object lives:
// the default locale of ICU, which the program takes from the environment (LC_ALL,
// LC_MESSAGES, LANG) and writes the user's dates in (LocaleDateFormat). A test of a text
// in the user's locale names the locale it expects, since the run may have any
// (LANG=ja_JP.UTF-8 scripts/test). The locale before it comes back afterwards.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const char* name);
    ~ScopedUserLocale();
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

private:
    icu::Locale previous_;
};

}  // namespace tavlen::testing
