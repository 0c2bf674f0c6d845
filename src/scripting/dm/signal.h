// Signals: the event sources of the tree. Handlers are host callables (the runtime wraps script
// functions into them) and run synchronously while Fire walks a snapshot of the connections, so
// handlers may connect, disconnect and fire, the signal being fired included.
//
// Ownership: a signal owns its live connections, a connection owns its handler, and whoever
// holds a connection or signal keeps it readable. A connection knows its signal only weakly, and
// cutting it releases the handler (once no call of it is running), which is what breaks the
// cycles that a handler closing over its own instance would make.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "scripting/dm/value.h"

namespace tarvik::dm {

class Class;
class Signal;

// The script-side object of a signal or an instance, kept by the runtime on the host object.
class Handle {
 public:
  virtual ~Handle() = default;
  // The host object was destroyed: the script object keeps its identity while scripts hold
  // it, but it no longer keeps the host object (and so itself) alive.
  virtual void Weaken() {}
};

using Handler = std::move_only_function<void(std::span<const Value> args)>;

class Connection {
 public:
  bool Connected() const { return connected_; }
  // The signal, while it lives.
  std::shared_ptr<Signal> GetSignal() const { return signal_.lock(); }
  // Cuts the connection; harmless when already cut.
  void Disconnect();

 private:
  friend class Signal;
  std::weak_ptr<Signal> signal_;
  Handler fn_;
  bool once_ = false;
  bool connected_ = true;
  int running_ = 0;  // calls of fn_ in progress; the handler is released after the last one
};
using ConnectionRef = std::shared_ptr<Connection>;

class Signal : public std::enable_shared_from_this<Signal> {
 public:
  static std::shared_ptr<Signal> Make() { return std::shared_ptr<Signal>(new Signal()); }
  ~Signal();

  ConnectionRef Connect(Handler fn);
  // Cut before its first call.
  ConnectionRef Once(Handler fn);
  void DisconnectAll();
  // Calls every handler connected when the firing began and still connected when its turn
  // comes, in connection order, all with the same arguments. A handler that throws ends the
  // firing; the signal stays consistent.
  void Fire(std::span<const Value> args);
  void Fire(std::initializer_list<Value> args) { Fire(std::span<const Value>(args.begin(), args.size())); }
  size_t Handlers() const { return conns_.size(); }

  std::unique_ptr<Handle> ScriptHandle;
  // The class of the instance whose event this is; null for a signal of no instance. Rights
  // that hang on a service reach its signals through it.
  std::shared_ptr<const Class> OwnerClass;
  // Gives the signal a new script object, weakened at once when the signal is retired.
  void SetScriptHandle(std::unique_ptr<Handle> handle) {
    ScriptHandle = std::move(handle);
    if (retired_ && ScriptHandle) ScriptHandle->Weaken();
  }
  // Its instance was destroyed: its script object, now and later ones, no longer keeps it.
  void Retire() {
    retired_ = true;
    if (ScriptHandle) ScriptHandle->Weaken();
  }
  bool Retired() const { return retired_; }

 private:
  friend class Connection;
  Signal() = default;
  void remove(const Connection* connection);
  std::vector<ConnectionRef> conns_;
  bool retired_ = false;
};
using SignalRef = std::shared_ptr<Signal>;

}  // namespace tarvik::dm
