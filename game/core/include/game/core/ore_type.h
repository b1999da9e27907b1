/*
 * Maps ore kinds to names and back through one array indexed by enum value.
 */
#pragma once
// The eight ore kinds. Their value names build the localisation phrases ("Ore/Gold").

#include <array>
#include <optional>
#include <string_view>

namespace game {

// Saves store these integers and OrePrices is indexed by them, so renumbering would change what
// existing saves mean.
enum class OreType : int { Stone = 0, Coal = 1, Iron = 2, Copper = 3, Silver = 4, Gold = 5, Platinum = 6, Diamond = 7 };

inline constexpr int OreTypeCount = 8;

inline constexpr std::array<std::string_view, OreTypeCount> OreTypeNames{"Stone",  "Coal", "Iron",     "Copper",
                                                                         "Silver", "Gold", "Platinum", "Diamond"};

inline constexpr std::string_view OreTypeName(OreType type) { return OreTypeNames[static_cast<std::size_t>(type)]; }

// Matching is exact and case-sensitive: "Gold" gives value 5, "gold" gives nothing.
inline std::optional<OreType> OreTypeFromName(std::string_view name) {
  for (int i = 0; i < OreTypeCount; ++i)
    if (OreTypeNames[static_cast<std::size_t>(i)] == name) return static_cast<OreType>(i);
  return std::nullopt;
}

// Check raw integers here before casting; OreTypeName does not, and 8 would index past the array.
inline constexpr bool IsValidOreType(int value) { return value >= 0 && value < OreTypeCount; }

}  // namespace game
