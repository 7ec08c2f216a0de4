#pragma once

// Switches the C library's LC_NUMERIC to a locale with a decimal comma for the
// life of the object. The installed de_DE.UTF-8 is taken when there is one,
// else the copy the build compiles into VARNEX_TEST_LOCALES. Active() is false
// when neither loads; the caller then skips.

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace varnex::test {

class TCommaLocale {
public:
    TCommaLocale()
    {
        if (const char* old = std::getenv("LOCPATH"))
            FOldLocPath = old;
        FActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (!FActive) {
            setenv("LOCPATH", VARNEX_TEST_LOCALES, 1);
            FActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    ~TCommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (FOldLocPath)
            setenv("LOCPATH", FOldLocPath->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;

    bool Active() const { return FActive; }

private:
    std::optional<std::string> FOldLocPath;
    bool FActive = false;
};

} // namespace varnex::test
