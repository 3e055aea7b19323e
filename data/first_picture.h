#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/machine/indexed_picture.h"
#include "platform/machine/platform.h"

namespace ragy {

// The first picture that `run` (the program, by default) shows, on a platform with no drive;
// std::nullopt with `error` set when it uses the drive before, or ends without one.
std::optional<IndexedPicture> FirstPictureShown(std::string& error,
                                                const std::function<void(Platform&)>& run = nullptr);

// The picture in the page's form (make_first_picture.cpp says how its bytes stand); empty with
// `error` set when it does not fit that form.
std::string EncodedFirstPicture(const IndexedPicture& picture, std::string& error);

}  // namespace ragy
