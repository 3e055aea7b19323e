#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// The game's drive: drive paths such as \basic\ragy map under a host directory, and never
// reach outside it. Failures throw PlatformError with the game's error texts.
class Drive {
 public:
  // `start` is the current directory at start, as folder names below the root.
  Drive(std::filesystem::path root, std::vector<std::string> start);

  // Splits a drive path given on the command line (\ or / between names; empty parts and "."
  // dropped, ".." up one folder); std::nullopt when it climbs above the root.
  static std::optional<std::vector<std::string>> ParseStartDir(std::string_view path);

  // A drive directory that does not exist yet is created with basic/ragy holding a first table.
  void CreateIfMissing();
  // The bytes of that first table: nine records, each a name and a count.
  static std::string FirstTable();

  // Changes the current directory: a path from the root ("\basic"), or one relative to the
  // current directory ("..").
  void ChangeDirectory(std::string_view path);
  // The whole content of a file of the current directory.
  std::string ReadFile(std::string_view name);
  // Replaces the content of a file of the current directory, whole or not at all: the bytes go
  // to a temporary file beside it, flushed, then renamed over it.
  void ReplaceFile(std::string_view name, std::string_view bytes);

  // The tests' probe, which reads the current directory; the program itself never needs to.
  friend struct DriveProbe;

  // The temporary files of a rewrite of `name` are called ".<name>.tmp-XXXXXX"; those left by
  // a run that was killed are removed by the next rewrite.
  static std::string TemporaryPrefix(std::string_view name);

 private:
  std::filesystem::path root_;
  std::vector<std::string> current_;
};

}  // namespace ragy
