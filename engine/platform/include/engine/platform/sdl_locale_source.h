#pragma once
// The device's preferred languages from SDL (the desktop's LANG/LANGUAGE settings, the phone's
// language list on Android), as "language-COUNTRY" names, most wanted first. Application::Start
// installs one as the LocaleSource; SDL must be initialised when it is asked.

#include <string>
#include <vector>

#include "engine/services/device_locale.h"

namespace engine {

class SdlLocaleSource final : public LocaleSource {
public:
  std::vector<std::string> PreferredLocales() const override;
};

}  // namespace engine
