/*
 * Looks settings up in a map and counts every setValue, even one that stores the value already
 * there.
 */
#include "support/memory_settings_store.h"

namespace kr3::platform {

std::optional<std::string> MemorySettingsStore::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::setValue(const std::string& key, const std::string& value) {
    values_[key] = value;
    ++writes_;
}

}  // namespace kr3::platform
