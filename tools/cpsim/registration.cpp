#include "tools/cpsim/registration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/configuration.h"
#include "online/y5lib.h"

namespace cpsim {
namespace {

const std::string kKey = std::string(online::kAccessPointKey) + online::kDefaultAccessPoint;

// Stations that start and end at the same time take turns at the value: one station's putting
// back never overwrites the registration of another between its look and its write.
class Turn {
public:
    explicit Turn(const std::string& file) : fd_(::open((file + ".cpsim-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~Turn() {
        if (fd_ >= 0) ::close(fd_);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    int fd_;
};

}  // namespace

std::unique_ptr<Registration> Registration::Register(std::uint16_t port, std::string& error) {
    std::unique_ptr<Registration> r(new Registration);
    // the registry the programs beside this one read
    const std::string folder = config::ProgramFolder();
    r->registry_ = std::make_unique<host::IniRegistry>(folder.empty() ? "/" : folder);
    const Turn turn(r->registry_->file(host::Hive::LocalMachine));
    r->before_ = r->registry_->read(host::Hive::LocalMachine, kKey, "Endpoint");
    r->own_ = "127.0.0.1:" + std::to_string(port);
    if (!r->registry_->write(host::Hive::LocalMachine, kKey, "Endpoint", r->own_)) {
        error = "the endpoint cannot be written into " + r->registry_->file(host::Hive::LocalMachine);
        return nullptr;
    }
    return r;
}

Registration::~Registration() {
    const Turn turn(registry_->file(host::Hive::LocalMachine));
    if (registry_->read(host::Hive::LocalMachine, kKey, "Endpoint") != own_) return;
    if (before_)
        registry_->write(host::Hive::LocalMachine, kKey, "Endpoint", *before_);
    else
        registry_->remove(host::Hive::LocalMachine, kKey, "Endpoint");
}

}  // namespace cpsim
