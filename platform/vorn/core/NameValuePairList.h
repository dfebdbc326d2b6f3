// Named parameters handed to engine factories and windows: name to value text, ordered by name.
#pragma once

#include <map>
#include <string>

namespace VORN {

using NameValuePairList = std::map<std::string, std::string>;

}  // namespace VORN
