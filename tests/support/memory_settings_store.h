#pragma once
// Settings kept in memory, for tests: nothing reaches the user's own settings
// file, and the write count tells a test whether something was stored.

#include <map>
#include <optional>
#include <string>

#include "platform/settings_store.h"

namespace kr3::platform {

class MemorySettingsStore : public SettingsStore {
public:
    std::optional<std::string> value(const std::string& key) const override;
    void setValue(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) { values_.erase(key); }
    int writeCount() const { return writes_; }

private:
    std::map<std::string, std::string> values_;
    int writes_ = 0;
};

}  // namespace kr3::platform
