// The move-only RAII handle behind subscriptions and timers: it names one entry of an owner
// (a listener list, a timer registry) by id and releases it when destroyed. It holds the owner
// weakly, so it may outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace korvane::detail {

// Owner provides release(std::uint64_t id); id 0 means "nothing held".
template <typename Owner>
class IdHandle {
 public:
  IdHandle() = default;
  IdHandle(std::weak_ptr<Owner> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
  IdHandle(const IdHandle&) = delete;
  IdHandle& operator=(const IdHandle&) = delete;
  IdHandle(IdHandle&& o) noexcept : owner_(std::move(o.owner_)), id_(std::exchange(o.id_, 0)) {}
  IdHandle& operator=(IdHandle&& o) noexcept {
    if (this != &o) {
      release();
      owner_ = std::move(o.owner_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  ~IdHandle() { release(); }

 protected:
  void release() {
    if (id_ == 0) return;
    if (auto o = owner_.lock()) o->release(id_);
    id_ = 0;
    owner_.reset();
  }
  // The owner while this handle holds an entry of it, else null.
  std::shared_ptr<Owner> owner() const { return id_ == 0 ? nullptr : owner_.lock(); }
  std::uint64_t id() const { return id_; }

 private:
  std::weak_ptr<Owner> owner_;
  std::uint64_t id_ = 0;
};

}  // namespace korvane::detail
