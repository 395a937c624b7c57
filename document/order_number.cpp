#include "document/order_number.h"

#include <cctype>
#include <optional>
#include <string>

namespace {

// The version character; nullopt when the order number has no "731-1" or ends before it.
std::optional<unsigned char> versionCharacter(std::string_view orderNo) {
    std::string upper(orderNo);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t at = upper.find("731-1");
    if (at == std::string::npos || at + 8 >= upper.size()) return std::nullopt;
    return static_cast<unsigned char>(upper[at + 8]);
}

}  // namespace

Cp731Version Cp731VersionOf(std::string_view orderNo) {
    const std::optional<unsigned char> c = versionCharacter(orderNo);
    if (!c) return {};
    return {int(*c) - '0', *c > '1'};
}
