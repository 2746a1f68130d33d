#pragma once
// Paths and file names travel as the system's bytes, so that names that are
// not UTF-8 survive; the windows show them as QStrings.
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace corvelle::controls {

inline QString FromNative(std::string_view text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

inline std::string ToNative(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace corvelle::controls
