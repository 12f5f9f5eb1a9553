#include "platform/settings_store.h"

namespace platform {
namespace {
std::shared_ptr<SettingsBackend> g_backend = std::make_shared<MemorySettings>();
}

std::optional<std::string> MemorySettings::Read(const std::string& app, const std::string& section,
                                                const std::string& key) {
  auto it = values.find({app, section, key});
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void MemorySettings::Write(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& value) {
  values[{app, section, key}] = value;
  ++writes;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  if (!g_backend) return defaultValue;
  auto v = g_backend->Read(app, section, key);
  return v ? *v : defaultValue;
}

void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
  if (g_backend) g_backend->Write(app, section, key, value);
}

std::shared_ptr<SettingsBackend> SetSettingsBackend(std::shared_ptr<SettingsBackend> backend) {
  auto old = g_backend;
  g_backend = std::move(backend);
  return old;
}

std::shared_ptr<SettingsBackend> CurrentSettingsBackend() { return g_backend; }

std::shared_ptr<MemorySettings> UseMemorySettings() {
  auto m = std::make_shared<MemorySettings>();
  g_backend = m;
  return m;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// The INI file behind QSettingsBackend.
//
// Qt's own INI format reads an unquoted comma as a list separator and a
// backslash as an escape, so a macro command such as ":MEAS:VPP CHAN1,CHAN2"
// written by a text editor would come back altered. This format keeps every
// unquoted value literally (only the blanks around it are dropped) and uses
// double quotes with backslash escapes only for values that could not
// survive otherwise: surrounding blanks, control characters or a leading
// quote.

#include <QCoreApplication>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>
#include <QStringList>

#include "platform/text.h"

namespace platform {
namespace {

bool NeedsQuotes(const std::string& v) {
  if (v.empty()) return false;
  if (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t') return true;
  if (v.front() == '"') return true;
  for (char c : v)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unescapes a quoted value; nullopt when raw is not exactly one quoted text.
std::optional<std::string> Unquote(const std::string& raw) {
  if (raw.size() < 2 || raw.front() != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  for (; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') break;
    if (c != '\\' || i + 1 >= raw.size()) {
      out.push_back(c);
      continue;
    }
    char e = raw[++i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'x': {
        int hi = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
        int lo = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          out += "\\x";
        } else {
          out.push_back(static_cast<char>(hi * 16 + lo));
          i += 2;
        }
        break;
      }
      default:  // not one of ours: keep it as written
        out.push_back('\\');
        out.push_back(e);
    }
  }
  if (i != raw.size() - 1) return std::nullopt;  // no closing quote, or text after it
  return out;
}

bool ReadIni(QIODevice& device, QSettings::SettingsMap& map) {
  const std::string text = device.readAll().toStdString();
  std::string section;
  size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a byte-order mark of some editors
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (t.front() == '[') {
      size_t close = t.find(']');
      if (close != std::string::npos) section = Trim(t.substr(1, close - 1));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(t.substr(0, eq));
    if (key.empty()) continue;
    std::string value = DecodeIniValue(t.substr(eq + 1));
    QString full = QString::fromStdString(section.empty() ? key : section + "/" + key);
    map.insert(full, QString::fromStdString(value));
  }
  return true;
}

bool WriteIni(QIODevice& device, const QSettings::SettingsMap& map) {
  // Keys come as "Section/Key"; top-level keys (no section) go first.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    std::string full = it.key().toStdString();
    size_t slash = full.find('/');
    std::string section = slash == std::string::npos ? std::string() : full.substr(0, slash);
    std::string key = slash == std::string::npos ? full : full.substr(slash + 1);
    sections[section].emplace_back(key, it.value().toString().toStdString());
  }
  std::string out;
  for (const auto& [section, entries] : sections) {
    if (!section.empty()) {
      if (!out.empty()) out += "\n";
      out += "[" + section + "]\n";
    }
    for (const auto& [key, value] : entries) out += key + "=" + EncodeIniValue(value) + "\n";
  }
  if (device.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size())) return false;
  // The text sits in the file's write buffer: only its flush finds out that
  // the disk is full or the file-size limit reached, and the cut file must
  // not replace the old one.
  auto* file = qobject_cast<QFileDevice*>(&device);
  return !file || file->flush();
}

QSettings::Format IniFormat() {
  static const QSettings::Format format = QSettings::registerFormat("ini", ReadIni, WriteIni);
  return format;
}

}  // namespace

std::string EncodeIniValue(const std::string& value) {
  if (!NeedsQuotes(value)) return value;
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\x";
          out.push_back(hex[u >> 4]);
          out.push_back(hex[u & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string DecodeIniValue(const std::string& raw) {
  std::string t = Trim(raw);
  if (auto q = Unquote(t)) return *q;
  return t;
}

struct QSettingsBackend::Impl {
  std::string file;  // empty: the per-user location of each application
  std::map<std::string, std::unique_ptr<QSettings>> stores;

  std::unique_ptr<QSettings> Make(const std::string& app) const {
    if (file.empty())
      return std::make_unique<QSettings>(IniFormat(), QSettings::UserScope, "Veltrane",
                                         QString::fromStdString(app));
    return std::make_unique<QSettings>(QString::fromStdString(file), IniFormat());
  }
  std::string SlotName(const std::string& app) const { return file.empty() ? app : std::string(); }
  QSettings& For(const std::string& app) {
    auto& s = stores[SlotName(app)];
    if (!s) {
      s = Make(app);
      auto c = carried.find(SlotName(app));
      if (c != carried.end()) {
        for (auto it = c->second.constBegin(); it != c->second.constEnd(); ++it) s->setValue(it.key(), it.value());
        carried.erase(c);
      }
    }
    return *s;
  }
  // QSettings keeps its first error for good. Keep every value and start a
  // fresh one at the next use, so nothing is lost and a later write that
  // lasts is not reported as failed.
  void Renew(const std::string& app) {
    auto& s = stores[SlotName(app)];
    QSettings::SettingsMap values;
    for (const QString& k : s->allKeys()) values.insert(k, s->value(k));
    carried[SlotName(app)] = values;
    s.reset();
  }
  std::map<std::string, QSettings::SettingsMap> carried;
};

QSettingsBackend::QSettingsBackend() : impl_(std::make_unique<Impl>()) {}
QSettingsBackend::QSettingsBackend(const std::string& file) : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
}
QSettingsBackend::~QSettingsBackend() = default;

std::optional<std::string> QSettingsBackend::Read(const std::string& app, const std::string& section,
                                                  const std::string& key) {
  QVariant v = impl_->For(app).value(QString::fromStdString(section + "/" + key));
  if (!v.isValid()) return std::nullopt;
  return v.toString().toStdString();
}

void QSettingsBackend::Write(const std::string& app, const std::string& section, const std::string& key,
                             const std::string& value) {
  QSettings& s = impl_->For(app);
  s.setValue(QString::fromStdString(section + "/" + key), QString::fromStdString(value));
  s.sync();  // written through a temporary file and renamed into place
  if (s.status() == QSettings::NoError) return;
  if (onError) onError("Settings not saved: " + s.fileName().toStdString());
  impl_->Renew(app);
}

std::string QSettingsBackend::FileName(const std::string& app) {
  return impl_->For(app).fileName().toStdString();
}

}  // namespace platform
