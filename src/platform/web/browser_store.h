#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/page_drive.h"

namespace ragy {

// The page's store: its files in memory (page_files.js), kept in the browser's storage, and the
// drive's lock across its tabs (web_drive.js).
class BrowserStore : public PageStore {
 public:
  Kind KindOf(const std::string& path) override;
  std::size_t Read(const std::string& path, std::size_t offset, char* buffer, std::size_t size) override;
  void Write(const std::string& path, std::string_view bytes) override;
  void MakeFolder(const std::string& path) override;
  std::vector<std::string> Names(const std::string& path) override;
  void Remove(const std::string& path) override;
  bool Lock(bool tryOnly) override;
  void Unlock() override;
  bool AwaitStored() override;
};

}  // namespace ragy
