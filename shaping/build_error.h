// What `pxr build` and the path editor say when keys and their shaping cannot
// make a track: the message starts with the JSON path of the culprit
// ("/tracks/0/rotation/3/time: ...") or, for text that is not JSON, with its
// line and column.
#pragma once

#include <stdexcept>

namespace pxr {

class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pxr
