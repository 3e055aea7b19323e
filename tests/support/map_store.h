#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/page_drive.h"

namespace ragy::test {

// The page's store in a map: a path's file bytes, or std::nullopt for a folder. It counts its
// lock's turns, and may say that another tab holds the lock for the next `busyTries` tries.
class MapStore : public PageStore {
 public:
  std::map<std::string, std::optional<std::string>> paths{{"/", std::nullopt}, {"/store", std::nullopt}};
  int busyTries = 0;
  int turns = 0;  // locks taken
  int tries = 0;  // locks only tried
  int writesUnlocked = 0;
  int awaited = 0;  // waits for the store, and the turns taken by then
  int turnsWhenAwaited = 0;
  bool storeFails = false;
  bool held = false;

  Kind KindOf(const std::string& path) override {
    const auto found = paths.find(path);
    if (found == paths.end()) return Kind::kNothing;
    return found->second ? Kind::kFile : Kind::kFolder;
  }
  std::size_t Read(const std::string& path, std::size_t offset, char* buffer, std::size_t size) override {
    const std::string& bytes = *paths.at(path);
    return offset >= bytes.size() ? 0 : bytes.copy(buffer, size, offset);
  }
  void Write(const std::string& path, std::string_view bytes) override {
    writesUnlocked += held ? 0 : 1;
    paths[path] = std::string(bytes);
  }
  void MakeFolder(const std::string& path) override {
    writesUnlocked += held ? 0 : 1;
    paths[path] = std::nullopt;
  }
  std::vector<std::string> Names(const std::string& path) override {
    std::vector<std::string> names;
    const std::string prefix = path + "/";
    for (auto it = paths.upper_bound(path); it != paths.end() && it->first.rfind(prefix, 0) == 0; ++it) {
      const std::string rest = it->first.substr(prefix.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
  }
  void Remove(const std::string& path) override {
    writesUnlocked += held ? 0 : 1;
    paths.erase(path);
  }
  bool Lock(bool tryOnly) override {
    if (held) throw std::logic_error("the lock is taken twice");
    if (tryOnly) {
      ++tries;
      if (busyTries > 0) {
        --busyTries;
        return false;
      }
    }
    ++turns;
    held = true;
    return true;
  }
  void Unlock() override {
    if (!held) throw std::logic_error("a lock let go that is not held");
    held = false;
  }
  bool AwaitStored() override {
    if (held) throw std::logic_error("the store awaited under the lock");
    ++awaited;
    turnsWhenAwaited = turns;
    return !storeFails;
  }
};

}  // namespace ragy::test
