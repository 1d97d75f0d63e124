// A named channel that carries method calls into the application: a method name and its
// arguments in, a reply out. Transports (a local socket here, the Windows host program's
// messages there) decode a call and hand it to dispatch().
#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

namespace korvane {

struct MethodCall {
  QString method;
  nlohmann::ordered_json arguments;
};

using MethodCallHandler = std::function<nlohmann::ordered_json(const MethodCall&)>;

class MethodChannel {
 public:
  explicit MethodChannel(QString name) : name_(std::move(name)) {}
  virtual ~MethodChannel() = default;
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const QString& name() const { return name_; }

  // Later calls go to this handler; an empty one removes it.
  void setMethodCallHandler(MethodCallHandler handler) { handler_ = std::move(handler); }
  bool hasMethodCallHandler() const { return static_cast<bool>(handler_); }

 protected:
  // The handler's reply; null when no handler is installed (the call is dropped) or when the
  // handler throws, so a faulty handler never takes the transport down.
  nlohmann::ordered_json dispatch(const MethodCall& call) const;

 private:
  QString name_;
  MethodCallHandler handler_;
};

}  // namespace korvane
