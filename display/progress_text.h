#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lundrove::display {

// Places of the progress line's numbers (10^9 … 10^0) and of the file counter
// (10^3 … 10^0). Ten places hold every unsigned 32-bit value.
inline constexpr std::size_t kProgressPlaces = 10;
inline constexpr std::size_t kCounterPlaces = 4;
inline constexpr std::size_t kMaxPlaces = kProgressPlaces;

// The decimal places of a value, most significant first. Only the first
// `places` digits are meaningful; digit[places - 1] is the units place.
struct DecimalDigits {
  std::array<std::uint8_t, kMaxPlaces> digit{};
  std::size_t places = 0;

  friend bool operator==(const DecimalDigits&, const DecimalDigits&) = default;
};

// Splits `value` into `places` decimal places (10^(places-1) … 10^0), most
// significant first; the value's places above the highest one kept are
// dropped. More than kMaxPlaces places are held as kMaxPlaces, which already
// keeps every digit of a 32-bit value.
[[nodiscard]] DecimalDigits splitDigits(std::uint32_t value, std::size_t places);

// Leading-blank rule: the place for 10^power of `value` is shown blank exactly
// when value < 10^power; the units place (power 0) is never blank.
[[nodiscard]] bool placeIsBlank(std::uint32_t value, std::size_t power);

// The progress line shown during copies: 42 Windows-1252 characters and a NUL,
//   0-13 "Blocks écrits:", 14 space, 15-24 written field, 25-26 spaces,
//   27-29 "sur", 30-31 spaces, 32-41 total field, 42 NUL.
// Positions 15-21 show the thousands and above of the value at the last
// refresh; 22-24 and 32-41 show the total. The buffer is never reset: a new
// operation starts with positions 15-21 as the previous one left them.
class ProgressText {
 public:
  static constexpr std::size_t kLength = 42;
  static constexpr std::int32_t kRefreshInterval = 2000;
  using Buffer = std::array<char, kLength + 1>;

  ProgressText();

  // Writes the total into positions 22-24 and 32-41, restarts the step
  // counter and makes the next stepTo() count from 0.
  void setTotal(std::uint32_t total);

  // One step per copied byte, `value` being the bytes done so far. Every
  // 2000th step since the last setTotal() or refresh is a refresh: it writes
  // positions 15-21 and returns true (the caller shows the text only then).
  [[nodiscard]] bool step(std::uint32_t value);

  // Does exactly what step(v) would do for every v from the last step's value
  // + 1 up to `value`, in constant time; returns whether any of them was a
  // refresh. Does nothing and returns false when value <= lastValue().
  [[nodiscard]] bool stepTo(std::uint32_t value);

  // The text to show: the buffer up to its first NUL (41 characters until a
  // total is first written, 42 afterwards).
  [[nodiscard]] std::string_view text() const;
  [[nodiscard]] const Buffer& buffer() const { return buffer_; }

  [[nodiscard]] std::int32_t stepCounter() const { return stepCounter_; }
  [[nodiscard]] std::uint32_t lastValue() const { return lastValue_; }

 private:
  void writeRefresh(std::uint32_t value);

  Buffer buffer_{};
  std::int32_t stepCounter_ = 0;
  std::uint32_t lastValue_ = 0;
};

}  // namespace lundrove::display
