#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace ardo::testing {

// This process's time zone set to a POSIX TZ value ("<+05>-5" is five hours east of UTC)
// for the life of the object, then put back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

}  // namespace ardo::testing
