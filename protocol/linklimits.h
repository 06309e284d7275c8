#pragma once

#include <QtGlobal>

// Every limit of the link, declared once. Lengths are payload bytes as they travel (after
// compression); the decompressed size has its own cap so a small frame cannot expand without
// bound.
namespace LinkLimits {

inline constexpr quint32 kProtocolVersion = 1;

inline constexpr int kHeaderSize = 5;                          // 4-byte length + flags byte
inline constexpr quint32 kMaxPayloadBeforeLogin = 64 * 1024;  // a login fits easily
inline constexpr quint32 kMaxPayloadAfterLogin = 32 * 1024 * 1024;
inline constexpr quint32 kMaxDecompressedPayload = 128 * 1024 * 1024;
inline constexpr int kMaxCborNesting = 64;

inline constexpr int kCompressAbove = 512;                     // smaller payloads go plain

inline constexpr int kReplyWaitMs = 15000;                     // client-side wait for a reply
inline constexpr int kKeepAliveMs = 5000;                      // client sends coded 100 this often

} // namespace LinkLimits
