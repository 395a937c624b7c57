#pragma once
// cpsim --register: while the station serves, the machine value Endpoint of the access point
// Y5ONLINE names it, so that the programs reach this station on whatever port it got.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/registry.h"

namespace cpsim {

class Registration {
public:
    // Writes "127.0.0.1:<port>"; null with `error` when the registry cannot be written.
    static std::unique_ptr<Registration> Register(std::uint16_t port, std::string& error);
    // Puts back the value there was before, unless another station has registered since.
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Registration() = default;
    std::unique_ptr<host::IniRegistry> registry_;
    std::string own_;
    std::optional<std::string> before_;
};

}  // namespace cpsim
