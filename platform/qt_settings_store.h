#pragma once
// The settings on QSettings("HZ", "KR3"): on Windows the registry key
// HKEY_CURRENT_USER\SOFTWARE\HZ\KR3, on Linux ~/.config/HZ/KR3.conf (under
// $XDG_CONFIG_HOME when that is set).

#include "platform/settings_store.h"

namespace kr3::platform {

class QtSettingsStore : public SettingsStore {
public:
    std::optional<std::string> value(const std::string& key) const override;
    void setValue(const std::string& key, const std::string& value) override;
};

}  // namespace kr3::platform
