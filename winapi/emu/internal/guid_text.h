#pragma once

// The braced text form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (internal).
#include <winapi/include/winapi.h>

#include <string>
#include <string_view>

namespace kxemu {

inline constexpr std::size_t kGuidTextLength = 38;

// Upper case as ole32 writes class ids; lower case as the device registry keys name classes.
std::string guidText(const GUID& guid, bool lowerCase = false);
// Exactly the braced form, hexadecimal digits of either case; false for anything else.
bool parseGuidText(std::string_view text, GUID& guid);

} // namespace kxemu
