// Windows-1252 <-> UTF-16 for the Qt backend.
#include "platform/qt/qt_text.h"

#include <QList>

#include "system/win1252.h"

namespace lundrove::platform::qt {

// Converts between Windows-1252 bytes, Qt's UTF-16 strings and UTF-8 paths. Text survives the way
// to Qt and back because toQString and fromQString agree on the undefined bytes. Paths are refused
// when they cannot be converted exactly, while shownInWin1252 puts up with losses; handedPath uses
// both, so a refused path still has a text to show.
QString toQString(std::string_view win1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(win1252.size()));
  for (const char c : win1252) {
    const auto byte = static_cast<unsigned char>(c);
    // An undefined byte stands for itself: 0x81 becomes U+0081.
    const char32_t cp = system::win1252ToCodePoint(byte).value_or(byte);
    // Every Windows-1252 character lies in the Basic Multilingual Plane.
    out.append(QChar(static_cast<char16_t>(cp)));
  }
  return out;
}

std::optional<std::string> fromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar ch : text) {
    const char16_t unit = ch.unicode();
    if (const auto byte = system::codePointToWin1252(unit)) {
      out.push_back(static_cast<char>(*byte));
    } else if (unit >= 0x80 && unit < 0xA0 &&
               !system::win1252ToCodePoint(static_cast<unsigned char>(unit))) {
      out.push_back(static_cast<char>(unit));  // an undefined byte shown as itself
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<std::string> pathFromQString(const QString& path) {
  // Qt reads a name that is no UTF-8 with the replacement character: that
  // name would be another file's.
  if (path.contains(QChar::ReplacementCharacter)) {
    return std::nullopt;
  }
  return system::utf16ToUtf8(path.toStdU16String());
}

std::string shownInWin1252(const QString& text) {
  std::string shown;
  // Whole code points are used so that a surrogate pair gives one "?" and not two.
  for (const char32_t cp : text.toUcs4()) {
    shown.push_back(static_cast<char>(
        system::codePointToWin1252(cp).value_or(static_cast<unsigned char>('?'))));
  }
  return shown;
}

HandedPath handedPath(const QString& absolutePath) {
  const std::string shown = shownInWin1252(absolutePath);
  const std::optional<std::string> path = pathFromQString(absolutePath);
  if (!path) {
    return {PathStatus::NotRepresentable, {}, shown};
  }
  // The limit counts UTF-16 units, not UTF-8 bytes: 259 times "é" passes although it takes 518
  // bytes.
  if (static_cast<std::size_t>(absolutePath.size()) > kMaxTextLength) {
    return {PathStatus::TooLong, {}, shown};
  }
  return {PathStatus::Ok, *path, shown};
}

std::optional<QString> pathToQString(std::string_view path) {
  const std::optional<std::u16string> units = system::utf8ToUtf16(path);
  if (!units || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return QString::fromStdU16String(*units);
}

QString withoutMnemonics(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the mark and copies what follows unseen, so "A&&B" gives "A&B" and "&Open" gives
    // "Open". A lone "&" at the end stays.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
    }
    out.append(text[i]);
  }
  return out;
}

}  // namespace lundrove::platform::qt
