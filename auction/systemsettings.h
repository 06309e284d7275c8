#pragma once

#include <QLatin1StringView>

// Names of the system settings the login and the broadcasts read and keep current.
namespace SystemSetting {
inline constexpr QLatin1StringView kTradePeriodMinutes{"VerhandelPeriode"};
inline constexpr QLatin1StringView kNextMatch{"NextMatch"};            // "dd-mm-yyyy hh:mm:ss"
inline constexpr QLatin1StringView kCatalogDate{"CatalogDate"};        // "dd-mm-yyyy"
inline constexpr QLatin1StringView kNextCatalogDate{"NextCatalogDate"};
inline constexpr QLatin1StringView kServerMode{"ServerMode"};
inline constexpr QLatin1StringView kHelpdeskNumber{"TelNrKelvo"};
inline constexpr QLatin1StringView kSystemActive{"AuctionSystemActive"};  // "0" refuses logins
} // namespace SystemSetting
