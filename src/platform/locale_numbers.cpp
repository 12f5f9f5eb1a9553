/*
 * Converts between doubles and text in the default QLocale, with an empty string or nullopt
 * standing for no finite number.
 */
#include "platform/locale_numbers.h"

#include <QLocale>
#include <QString>
#include <cmath>

namespace platform {

std::string LocaleNumberText(double v) {
  if (!std::isfinite(v)) return std::string();
  if (v == 0) v = 0;  // no "-0"
  QLocale loc;
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
  return loc.toString(v, 'g', 15).toStdString();
}

std::optional<double> LocaleNumber(const std::string& text) {
  const QString t = QString::fromStdString(text).trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace platform
