#pragma once

#include <QCborMap>

#include <optional>

class TdmKelvoClient;

// The row spGetUserDetails gives for a user; nothing when it has none. Throws when the
// request fails.
std::optional<QCborMap> FetchUserDetails(TdmKelvoClient *session, int userId);
