/*
 * Lists the user's preferred locales as strings, "en-GB" with a country or "en" without, keeping
 * SDL's order.
 */
#include "engine/platform/sdl_locale_source.h"

#include <SDL.h>

namespace engine {

std::vector<std::string> SdlLocaleSource::PreferredLocales() const {
  std::vector<std::string> out;
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return out;
  for (const SDL_Locale* l = locales; l->language; ++l) {
    std::string name = l->language;
    if (l->country) name += std::string("-") + l->country;
    out.push_back(std::move(name));
  }
  // The names are already copied into out.
  SDL_free(locales);
  return out;
}

}  // namespace engine
