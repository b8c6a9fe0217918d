#include "game/shell/Heartbeat.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/closures/Call.h"
#include "platform/io/Files.h"
#include "platform/io/System.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game {

using platform::Files;
using platform::System;

double Heartbeat::parse(std::string_view text) {
  std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  double t = std::strtod(begin, &end);
  return end == begin ? std::nan("") : t;
}

bool Heartbeat::isFresh(double written, double now) {
  double age = now - written;
  return age >= 0 && age < kFreshFor;
}

namespace {

/// Another instance's heartbeat in the file; a file that cannot be read counts as none.
bool youngHeartbeat(const std::string& file) {
  if (!Files::exists(file)) return false;
  try {
    return Heartbeat::isFresh(Heartbeat::parse(Files::readText(file)), System::time());
  } catch (const rt::Error& e) {
    ORV_TRACE("HEARTBEAT >> " + e.text());
    return false;
  }
}

/// Takes the instance lock in `folder`: its descriptor, -1 when another process holds it, or -2
/// when the lock file cannot be used (then the time test alone decides).
int takeLock(const std::string& folder) {
  std::string path = folder + "/ts.txt.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    ORV_TRACE("HEARTBEAT >> can't open " + path + ": " + std::strerror(errno));
    return -2;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) return -1;
  ORV_TRACE("HEARTBEAT >> can't lock " + path + ": " + std::strerror(err));
  return -2;
}

}  // namespace

std::shared_ptr<Heartbeat> Heartbeat::start(const std::string& folder) {
  std::string file = folder + "/ts.txt";
  if (youngHeartbeat(file)) return nullptr;
  int fd = takeLock(folder);
  if (fd == -1) return nullptr;
  std::shared_ptr<Heartbeat> self(new Heartbeat(folder, fd));
  // At once, not only after the first interval: a start in between must already see this one.
  self->beat();
  std::weak_ptr<Heartbeat> weak = self;
  self->timer_ = closures::Call::recurring(rt::Value(rt::fn([weak] {
                                             if (auto h = weak.lock()) h->beat();
                                           })),
                                           rt::Value(kInterval));
  return self;
}

std::shared_ptr<Heartbeat> Heartbeat::startOrExit(const std::string& folder) {
  auto self = start(folder);
  if (!self) System::exit(0);
  return self;
}

Heartbeat::Heartbeat(std::string folder, int lockFd) : file_(std::move(folder) + "/ts.txt"), lockFd_(lockFd) {}

Heartbeat::~Heartbeat() {
  if (timer_) timer_->drop();
  if (lockFd_ >= 0) ::close(lockFd_);
}

void Heartbeat::beat() {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", System::time());
  try {
    Files::writeText(file_, text);
  } catch (const rt::Error& e) {
    ORV_TRACE("HEARTBEAT >> " + e.text());
  }
}

void Heartbeat::stop() {
  if (timer_) {
    timer_->drop();
    timer_ = nullptr;
  }
  try {
    // Only a heartbeat that a beat could have written goes: a FIFO, socket or device in its place
    // (or where its link leads) refused every beat and is not the game's to remove.
    if (Files::regularFileSize(file_) >= 0) Files::remove(file_);
  } catch (const rt::Error& e) {
    ORV_TRACE("HEARTBEAT >> " + e.text());
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

}  // namespace orv::game
