/*
 * Stands in for the phone's host: codes 16 and 17 open a simulated advert, and other calls are
 * logged or traced and passed to the forward host if one is set. At most one advert exists at a
 * time; EndFrame counts it down, and it ends by time, by the preset answer or by Choose. A watched
 * rewarded advert is reported from a worker thread while the calling thread waits for the send to
 * finish.
 */
#include "game/host/host_simulator.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/host/host_settings.h"

namespace game {
namespace {

const char* KindName(SimulatedAdvert::Kind kind) {
  return kind == SimulatedAdvert::Kind::Rewarded ? "rewarded" : "interstitial";
}

}  // namespace

// Fills a single shared slot that the next code 16 request takes and empties. A second call before
// that replaces the phrase; code 17 leaves it alone.
void NoteAdvertPurpose(std::string phrase) { HostSimulator::s_NextPurpose = std::move(phrase); }

HostSimulator::HostSimulator(engine::Engine& engine, engine::HostMessages& messages, AdsAnswer answer)
    : RewardedSeconds(HostSettings::Current().RewardedAdvertSeconds),
      InterstitialSeconds(HostSettings::Current().InterstitialSeconds),
      m_Engine(engine),
      m_Messages(messages),
      m_Answer(answer) {
  // Started in the body, once the members are initialised, because ThreadMain uses the mutex and
  // condition variable at once.
  m_Thread = std::thread([this] { ThreadMain(); });
  m_Engine.AddSystem(*this, engine::SystemOrder::Game);
}

// Leaves the engine first, so no further EndFrame can start a report. m_Stop is set under the
// mutex so the worker cannot miss it between testing its condition and going to sleep; join then
// waits for a job already running.
HostSimulator::~HostSimulator() {
  m_Engine.RemoveSystem(*this);
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_all();
  m_Thread.join();
}

// Adverts are handled here and never reach the forward host. The result is true even for a request
// ignored because another advert shows, so true does not mean an advert opened.
bool HostSimulator::ItemInfo(int item) {
  BURRAK_TRACE("host", {{"code", item}});
  if (item != 16 && item != 17) {
    engine::Log::Line("Host: code ", item);
    return m_Forward ? m_Forward->ItemInfo(item) : true;
  }
  // The purpose belongs to this request only, whether it is shown or not.
  std::string purpose = item == 16 ? std::exchange(s_NextPurpose, std::string()) : std::string();
  if (m_Advert) {
    engine::Log::Line("Host: code ", item, " while an advert shows; ignored");
    return true;
  }
  SimulatedAdvert advert;
  if (item == 16) {
    advert.Type = SimulatedAdvert::Kind::Rewarded;
    advert.Purpose = std::move(purpose);
    advert.Seconds = RewardedSeconds;
    advert.Choices = {"watch", "close"};
    // With the Watch answer the advert counts as chosen from the start, so EndFrame rewards it
    // when its time is up without any call to Choose.
    advert.Watching = m_Answer == AdsAnswer::Watch;
  } else {
    advert.Type = SimulatedAdvert::Kind::Interstitial;
    advert.Seconds = InterstitialSeconds;
    advert.Choices = {"close"};
  }
  advert.SecondsLeft = advert.Seconds;
  advert.Number = ++m_AdvertsShown;
  engine::Log::Line("Host: ", KindName(advert.Type), " advert showing");
  if (engine::Trace::Enabled()) {
    nlohmann::json shown = {{"kind", KindName(advert.Type)}, {"result", "shown"}};
    if (!advert.Purpose.empty()) shown["purpose"] = advert.Purpose;
    engine::Trace::Emit("host_advert", std::move(shown));
  }
  m_Advert = std::move(advert);
  return true;
}

bool HostSimulator::StatisticInfo(int first, int second) {
  BURRAK_TRACE("host", {{"code", first}, {"second", second}, {"entry", "statistic"}});
  engine::Log::Line("Host: statistic ", first, " ", second);
  return m_Forward ? m_Forward->StatisticInfo(first, second) : true;
}

void HostSimulator::RequestOrientation(engine::ScreenOrientation orientation) {
  m_Orientation = orientation;
  if (m_Forward) m_Forward->RequestOrientation(orientation);
  BURRAK_TRACE("host_orientation",
               {{"orientation", orientation == engine::ScreenOrientation::LandscapeLeft ? "landscape" : "portrait"}});
}

// False when no advert shows or it does not offer the choice: "watch" is refused for an
// interstitial, which offers only "close". Closing a rewarded advert gives no reward, even after
// "watch" was chosen.
bool HostSimulator::Choose(std::string_view choice) {
  if (!m_Advert) return false;
  if (std::find(m_Advert->Choices.begin(), m_Advert->Choices.end(), choice) == m_Advert->Choices.end()) return false;
  if (choice == "watch") {
    m_Advert->Watching = true;
    // Choosing early only marks the advert; EndFrame then closes and rewards it when the countdown
    // ends.
    if (m_Advert->Collectable()) {
      Close("watched");
      ReportWatched();
    }
  } else {
    Close("closed");
  }
  return true;
}

bool HostSimulator::OpenLink(const std::string& url) {
  const bool web = engine::IsWebLink(url);
  // The link test comes first, so anything else reaches neither the forward host nor the system
  // browser.
  const bool opened = web && (m_Forward ? m_Forward->OpenLink(url) : engine::SystemBrowser::Open(url));
  BURRAK_TRACE("host_link", {{"url", url}, {"opened", opened}});
  if (!web)
    engine::Log::Line("Host: not a web link, not opened: ", url);
  else if (!opened)
    engine::Log::Line("Host: no browser opened ", url);
  return opened;
}

std::string HostSimulator::ApplicationIdentifier() const {
  return m_Forward ? m_Forward->ApplicationIdentifier() : std::string();
}

void HostSimulator::EndFrame() {
  if (!m_Advert) return;
  // Unscaled time keeps the countdown running while game time is slowed or stopped. The clamp ends
  // it at exactly zero: 0.01 s left minus a 0.016 s frame gives 0.
  m_Advert->SecondsLeft = std::max(0.0f, m_Advert->SecondsLeft - m_Engine.Time().UnscaledDeltaTime());
  // Declining does not wait for the countdown: the advert closes at the first EndFrame after it
  // opened. Interstitials ignore this answer.
  if (m_Advert->Type == SimulatedAdvert::Kind::Rewarded && m_Answer == AdsAnswer::Decline) {
    Close("closed");
    return;
  }
  if (m_Advert->SecondsLeft > 0.0f) return;
  if (m_Advert->Type == SimulatedAdvert::Kind::Interstitial) {
    Close("finished");
  } else if (m_Advert->Watching) {
    Close("watched");
    ReportWatched();
  }
  // A rewarded advert the player has not chosen for stays until a choice is made.
}

// The log and trace lines read the advert, so it is cleared last.
void HostSimulator::Close(const char* result) {
  if (!m_Advert) return;
  engine::Log::Line("Host: ", KindName(m_Advert->Type), " advert ", result);
  BURRAK_TRACE("host_advert", {{"kind", KindName(m_Advert->Type)}, {"result", result}});
  m_Advert.reset();
}

// Blocks the caller until the worker has sent the message or the simulator is stopping. Callers
// close the advert first, so none is showing when the report goes out.
void HostSimulator::ReportWatched() {
  ++m_RewardsReported;
  std::unique_lock<std::mutex> lock(m_Mutex);
  // Reset under the lock before the job is visible; a true left from the previous report would end
  // the wait below at once.
  m_JobDone = false;
  m_Job = [this] {
    if (!m_Messages.Send(GateObject, "RewardedSuccessAds", std::string("watched")))
      engine::Log::Line("Host: no ", GateObject, " to report the watched advert to");
  };
  // Both threads wait on this one condition variable for different conditions, hence notify_all
  // and a predicate on each wait.
  m_Wake.notify_all();
  m_Wake.wait(lock, [this] { return m_JobDone || m_Stop; });
}

void HostSimulator::ThreadMain() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_Stop || m_Job; });
    // Stopping wins over a job still queued, which is then dropped.
    if (m_Stop) return;
    std::function<void()> job = std::move(m_Job);
    // A moved-from std::function has an unspecified state, and the wait above tests m_Job, so it
    // is emptied explicitly to keep the job from running twice.
    m_Job = nullptr;
    // The job runs without the mutex, so the send does not hold up code that needs the lock.
    lock.unlock();
    job();
    lock.lock();
    m_JobDone = true;
    m_Wake.notify_all();
  }
}

}  // namespace game
