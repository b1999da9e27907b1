/*
 * Keeps the process-wide links between the engine and its host: a current host activity, a browser
 * opener and a table that routes messages addressed by object and operation names to handlers.
 * Register puts a handler in the table and returns a Registration that removes it again; Send runs
 * it at once or queues it through the dispatcher, depending on the delivery chosen at
 * registration. The table lives in a Shared block that registrations and queued messages hold
 * weakly, so either may outlast HostMessages. One mutex guards the entries, and handlers run with
 * it released.
 */
#include "engine/services/host_activity.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

#include "engine/services/dispatcher.h"

namespace engine {
namespace {

HostActivity* g_Host = nullptr;
SystemBrowser::Opener g_Browser;
std::atomic<HostMessages*> g_Messages{nullptr};

}  // namespace

void HostActivity::Install(HostActivity* host) { g_Host = host; }
HostActivity* HostActivity::Current() { return g_Host; }

void SystemBrowser::Install(Opener opener) { g_Browser = std::move(opener); }
bool SystemBrowser::Available() { return static_cast<bool>(g_Browser); }
bool SystemBrowser::Open(const std::string& url) { return g_Browser && g_Browser(url); }

bool IsWebLink(std::string_view url) {
  auto startsWith = [url](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // A link goes to another program whole: no spaces or control characters in it.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

std::string HostArgumentText(const HostArgument& argument) {
  if (const auto* text = std::get_if<std::string>(&argument)) return *text;
  if (const auto* number = std::get_if<int>(&argument)) return std::to_string(*number);
  return {};
}

int HostArgumentInt(const HostArgument& argument) {
  if (const auto* number = std::get_if<int>(&argument)) return *number;
  if (const auto* text = std::get_if<std::string>(&argument)) {
    int value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be a number that fits: "12" gives 12, but "12px", "" and "99999999999"
    // give 0.
    if (ec == std::errc() && ptr == end) return value;
  }
  return 0;
}

struct HostMessages::Shared {
  struct Entry {
    // Tells one registration under a key from a later one under the same key; ids count from 1, so
    // 0 stands for none.
    std::uint64_t Id = 0;
    Handler Call;
    Delivery On = Delivery::MainThread;
  };
  using Key = std::pair<std::string, std::string>;

  MainThreadDispatcher* Dispatcher = nullptr;
  std::mutex Mutex;
  std::map<Key, Entry, std::less<>> Entries;
  std::uint64_t NextId = 1;

  // The handler registered under key with that id, if it still is.
  Handler Find(const Key& key, std::uint64_t id) {
    std::lock_guard<std::mutex> lock(Mutex);
    auto it = Entries.find(key);
    if (it == Entries.end() || it->second.Id != id) return {};
    return it->second.Call;
  }
};

HostMessages::Registration& HostMessages::Registration::operator=(Registration&& other) noexcept {
  if (this == &other) return *this;
  // Drops the handler held so far, which would otherwise stay in the table with nothing left to
  // remove it.
  Reset();
  m_Shared = std::move(other.m_Shared);
  m_Object = std::move(other.m_Object);
  m_Operation = std::move(other.m_Operation);
  m_Id = std::exchange(other.m_Id, 0);
  other.m_Shared.reset();
  return *this;
}

void HostMessages::Registration::Reset() {
  if (auto shared = m_Shared.lock()) {
    std::lock_guard<std::mutex> lock(shared->Mutex);
    auto it = shared->Entries.find(Shared::Key{m_Object, m_Operation});
    // If the key was registered again, say with id 7 over id 3, the older registration leaves the
    // newer handler alone.
    if (it != shared->Entries.end() && it->second.Id == m_Id) shared->Entries.erase(it);
  }
  m_Shared.reset();
  m_Id = 0;
}

HostMessages::HostMessages(MainThreadDispatcher& dispatcher) : m_Shared(std::make_shared<Shared>()) {
  m_Shared->Dispatcher = &dispatcher;
  HostMessages* expected = nullptr;
  [[maybe_unused]] bool first = g_Messages.compare_exchange_strong(expected, this);
  assert(first && "one host message table at a time");
}

HostMessages::~HostMessages() {
  // Clears the global pointer only if it still names this table.
  HostMessages* expected = this;
  g_Messages.compare_exchange_strong(expected, nullptr);
}

HostMessages* HostMessages::TryGet() { return g_Messages.load(); }

HostMessages::Registration HostMessages::Register(std::string object, std::string operation, Handler handler,
                                                  Delivery delivery) {
  Registration registration;
  {
    std::lock_guard<std::mutex> lock(m_Shared->Mutex);
    const std::uint64_t id = m_Shared->NextId++;
    m_Shared->Entries[Shared::Key{object, operation}] = Shared::Entry{id, std::move(handler), delivery};
    registration.m_Id = id;
  }
  registration.m_Shared = m_Shared;
  registration.m_Object = std::move(object);
  registration.m_Operation = std::move(operation);
  return registration;
}

// Returns true once a handler is found, which for main-thread delivery is before it has run.
bool HostMessages::Send(std::string_view object, std::string_view operation, HostArgument argument) {
  Shared::Key key{std::string(object), std::string(operation)};
  std::uint64_t id = 0;
  Handler now;
  {
    std::lock_guard<std::mutex> lock(m_Shared->Mutex);
    auto it = m_Shared->Entries.find(key);
    if (it == m_Shared->Entries.end()) return false;
    id = it->second.Id;
    // Copied so the call happens after the lock is released; a handler may then register or reset
    // without deadlocking on the mutex.
    if (it->second.On == Delivery::CallingThread) now = it->second.Call;
  }
  if (now) {
    now(argument);
    return true;
  }
  // Looked up again on the main thread: the object may have gone in between.
  std::weak_ptr<Shared> weak = m_Shared;
  m_Shared->Dispatcher->Enqueue([weak, key = std::move(key), id, argument = std::move(argument)] {
    auto shared = weak.lock();
    if (!shared) return;
    if (Handler call = shared->Find(key, id)) call(argument);
  });
  return true;
}

}  // namespace engine
