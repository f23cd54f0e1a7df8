#pragma once

// The control characters of the scale protocols.
namespace ScaleControl {
constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char CR = 0x0D;
constexpr char DC3 = 0x13;
constexpr char NAK = 0x15;
constexpr char ETB = 0x17;
} // namespace ScaleControl
