#include "display/progress_text.h"

#include <algorithm>
#include <string_view>

namespace lundrove::display {

namespace {

// "Blocks écrits:", 13 spaces, "sur", 11 spaces: 41 characters, then NUL at 41
// and 42. The hex escape is closed before "c", which is a hex digit.
constexpr std::string_view kStartText =
    "Blocks \xE9"
    "crits:             sur           ";
static_assert(kStartText.size() == 41);

constexpr std::size_t kWrittenStart = 15;       // positions 15-21: value's 10^9 … 10^3
constexpr std::size_t kWrittenTotalStart = 22;  // positions 22-24: total's 10^2 … 10^0
constexpr std::size_t kTotalStart = 32;         // positions 32-41: total's 10^9 … 10^0

constexpr std::array<std::uint32_t, kMaxPlaces> kPowersOfTen = {
    1U, 10U, 100U, 1000U, 10000U, 100000U, 1000000U, 10000000U, 100000000U, 1000000000U};

// Writes the places 10^highPower down to 10^lowPower of `value` into
// consecutive positions from `position`, with the leading-blank rule judged on
// the whole value.
void writePlaces(ProgressText::Buffer& buffer, std::size_t position, std::uint32_t value,
                 std::size_t highPower, std::size_t lowPower) {
  const DecimalDigits digits = splitDigits(value, kMaxPlaces);
  for (std::size_t power = highPower + 1; power-- > lowPower; ++position) {
    const std::uint8_t digit = digits.digit[kMaxPlaces - 1 - power];
    buffer[position] = placeIsBlank(value, power) ? ' ' : static_cast<char>('0' + digit);
  }
}

}  // namespace

DecimalDigits splitDigits(std::uint32_t value, std::size_t places) {
  DecimalDigits result;
  result.places = std::min(places, kMaxPlaces);
  for (std::size_t i = result.places; i-- > 0;) {
    result.digit[i] = static_cast<std::uint8_t>(value % 10U);
    value /= 10U;
  }
  return result;
}

bool placeIsBlank(std::uint32_t value, std::size_t power) {
  // 10^10 and above exceed every 32-bit value.
  return power > 0 && (power >= kMaxPlaces || value < kPowersOfTen[power]);
}

ProgressText::ProgressText() {
  std::copy(kStartText.begin(), kStartText.end(), buffer_.begin());
}

void ProgressText::setTotal(std::uint32_t total) {
  stepCounter_ = 0;
  lastValue_ = 0;
  writePlaces(buffer_, kTotalStart, total, 9, 0);
  writePlaces(buffer_, kWrittenTotalStart, total, 2, 0);
}

bool ProgressText::step(std::uint32_t value) {
  lastValue_ = value;
  ++stepCounter_;
  if (stepCounter_ != kRefreshInterval) {
    return false;
  }
  stepCounter_ = 0;
  writeRefresh(value);
  return true;
}

bool ProgressText::stepTo(std::uint32_t value) {
  if (value <= lastValue_) {
    return false;
  }
  const std::uint32_t start = lastValue_;
  const std::uint32_t count = value - start;
  lastValue_ = value;
  // The counter is always 0..1999 between calls, so the first refresh among
  // the steps start+1 .. value is the (2000 - counter)th one.
  const auto interval = static_cast<std::uint32_t>(kRefreshInterval);
  const std::uint32_t firstRefresh = interval - static_cast<std::uint32_t>(stepCounter_);
  if (count < firstRefresh) {
    stepCounter_ += static_cast<std::int32_t>(count);
    return false;
  }
  // Each refresh overwrites the same positions, so only the last one shows.
  const std::uint32_t lastRefresh = count - (count - firstRefresh) % interval;
  stepCounter_ = static_cast<std::int32_t>(count - lastRefresh);
  writeRefresh(start + lastRefresh);
  return true;
}

std::string_view ProgressText::text() const {
  const auto end = std::find(buffer_.begin(), buffer_.end(), '\0');
  return {buffer_.data(), static_cast<std::size_t>(end - buffer_.begin())};
}

void ProgressText::writeRefresh(std::uint32_t value) {
  writePlaces(buffer_, kWrittenStart, value, 9, 3);
}

}  // namespace lundrove::display
