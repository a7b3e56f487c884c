#pragma once
// The program's few kept values ("ComPort", the Linux device of each COM port,
// the spline backup file). On Windows QSettings("HZ", "KR3") is the registry key
// HKEY_CURRENT_USER\SOFTWARE\HZ\KR3; on Linux it is ~/.config/HZ/KR3.conf
// (under $XDG_CONFIG_HOME when that is set).

#include <optional>
#include <string>

namespace kr3::platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Nothing when the value is missing.
    virtual std::optional<std::string> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const std::string& value) = 0;
};

inline constexpr const char* kComPortKey = "ComPort";

}  // namespace kr3::platform
