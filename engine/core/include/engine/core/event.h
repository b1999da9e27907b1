#pragma once
// A change event: a multicast list of callbacks, called synchronously in subscription order.
// A listener added while the event is being raised is first called the next time.

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
  using Listener = std::function<void(Args...)>;

  int Subscribe(Listener listener) {
    int id = m_NextId++;
    m_Listeners.push_back({id, std::move(listener)});
    return id;
  }
  void Unsubscribe(int id) {
    std::erase_if(m_Listeners, [id](const Entry& e) { return e.Id == id; });
  }
  bool Empty() const { return m_Listeners.empty(); }
  std::size_t Count() const { return m_Listeners.size(); }

  void Invoke(Args... args) const {
    const std::size_t n = m_Listeners.size();
    for (std::size_t i = 0; i < n && i < m_Listeners.size(); ++i) {
      Listener copy = m_Listeners[i].Fn;  // the listener may unsubscribe itself
      copy(args...);
    }
  }

private:
  struct Entry {
    int Id;
    Listener Fn;
  };
  std::vector<Entry> m_Listeners;
  int m_NextId = 1;
};

}  // namespace engine
