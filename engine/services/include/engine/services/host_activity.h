#pragma once
// The host activity: the program that embeds the game on a phone and owns its adverts, the
// privacy dialog and the store pages. The two directions of talk:
//
//   HostActivity   the game -> the host: the item-info entry point (one integer) and the
//                  statistic-info entry point (two integers). The program installs one at
//                  start-up (the Android bridge of engine/platform, or the desktop host
//                  simulator); with none installed, host calls go nowhere.
//   HostMessages   the host -> the game: the host names a scene object and an operation, with a
//                  string or an integer argument. Components register the operations they accept
//                  under their object's name when they wake.
//
// Free of SDL and of the platform, so game code can include it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace engine {

class MainThreadDispatcher;

enum class ScreenOrientation { Portrait, LandscapeLeft };

class HostActivity {
public:
  virtual ~HostActivity() = default;

  // Main thread. Each returns false when the bridge itself failed (the bridge logs why); the
  // host never reports what it did with a code.
  virtual bool ItemInfo(int item) = 0;
  virtual bool StatisticInfo(int first, int second) = 0;
  // Main thread: the screen orientation the game wants.
  virtual void RequestOrientation(ScreenOrientation /*orientation*/) {}
  // The identifier the application is installed under; empty when the host cannot tell.
  virtual std::string ApplicationIdentifier() const { return {}; }
  // Main thread: opens a web page outside the game (the phone's browser, the desktop's). False
  // when the host cannot or will not (a host takes only http and https links).
  virtual bool OpenLink(const std::string& /*url*/) { return false; }
  // Whether the host plays the adverts the game asks for. One that does not (a web page) gets the
  // game's stand-in advert overlay in front of it, so every reward stays reachable.
  virtual bool ShowsAdverts() const { return true; }

  // Main thread, at start-up and shut-down. Not owned; nullptr uninstalls.
  static void Install(HostActivity* host);
  static HostActivity* Current();
};

// The system's web browser, for hosts that open links on a desktop. The platform layer installs
// it when the program has a display to show a browser on; tests install their own. Main thread.
class SystemBrowser {
public:
  using Opener = std::function<bool(const std::string& url)>;
  static void Install(Opener opener);
  static bool Available();
  // False when none is installed or it could not open the page.
  static bool Open(const std::string& url);
};

// Whether url is an http or https address with something after the scheme (any letter case)
// and no spaces or control characters.
bool IsWebLink(std::string_view url);

using HostArgument = std::variant<std::monostate, std::string, int>;

// The argument as text (an integer in decimal, nothing as empty), for operations that take a string.
std::string HostArgumentText(const HostArgument& argument);
// The argument as an integer (a string of digits converted, anything else 0).
int HostArgumentInt(const HostArgument& argument);

class HostMessages {
public:
  // Where a registered operation runs when the host calls it.
  //   MainThread     queued on the dispatcher; runs at the start of a later frame, and only if
  //                  the operation is still registered then. The default.
  //   CallingThread  at once, on the host's thread. Only for an operation that touches nothing
  //                  but thread-safe things (the dispatcher): its object may be destroyed on
  //                  the main thread meanwhile.
  enum class Delivery { MainThread, CallingThread };
  struct Shared;
  using Handler = std::function<void(const HostArgument& argument)>;

  // Unregisters its operation when destroyed (or on Reset). Movable.
  class Registration {
  public:
    Registration() = default;
    ~Registration() { Reset(); }
    Registration(Registration&& other) noexcept { *this = std::move(other); }
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    void Reset();

  private:
    friend class HostMessages;
    std::weak_ptr<Shared> m_Shared;
    std::string m_Object;
    std::string m_Operation;
    std::uint64_t m_Id = 0;
  };

  // Main thread. Becomes the one TryGet() returns until it is destroyed. The threads that call
  // Send must have stopped before it is destroyed.
  explicit HostMessages(MainThreadDispatcher& dispatcher);
  ~HostMessages();
  HostMessages(const HostMessages&) = delete;
  HostMessages& operator=(const HostMessages&) = delete;

  // Any thread.
  static HostMessages* TryGet();

  // Main thread. A later registration under the same names replaces the earlier one.
  [[nodiscard]] Registration Register(std::string object, std::string operation, Handler handler,
                                      Delivery delivery = Delivery::MainThread);
  // Any thread. False when the object has no operation of that name registered (now).
  bool Send(std::string_view object, std::string_view operation, HostArgument argument = {});

private:
  std::shared_ptr<Shared> m_Shared;
};

}  // namespace engine
