/*
 * Turns REGEDIT4 text into a flat list of keys with their values and back again. Parse cuts the
 * text into logical lines and hands the pieces of each to a Parser; Format writes the list out
 * through QuoteText and FormatData, whose output Parser has to be able to read. Keys are held by
 * full path, not as a tree, so parents and subkeys are found by comparing path prefixes. Comments
 * are not kept, so a rewritten hive no longer has them.
 */
#include "platform/registry_hive.h"

#include <cstdio>

#include "platform/name_text.h"

namespace corvelle::platform::registry_detail {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";

bool StartsWithName(std::string_view path, std::string_view prefix) {
  return path.size() >= prefix.size() && SameName(path.substr(0, prefix.size()), prefix);
}

// Reads one line's worth of hive text, reporting where a fault lies.
class Parser {
 public:
  Parser(const std::string& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ERegistryError("Invalid registry file " + file_ + ", line " + std::to_string(line_) +
                         ": " + what);
  }

  // A quoted text with \\ and \" escapes; `s` moves past the closing quote.
  std::string Quoted(std::string_view& s) const {
    if (s.empty() || s.front() != '"') Fail("expected a quoted text");
    std::string out;
    size_t i = 1;
    for (;; ++i) {
      if (i >= s.size()) Fail("unterminated quoted text");
      const char c = s[i];
      if (c == '"') break;
      if (c == '\\') {
        if (++i >= s.size() || (s[i] != '\\' && s[i] != '"')) Fail("unknown escape in quoted text");
        out += s[i];
      } else {
        out += c;
      }
    }
    // For "a\"b"= the closing quote is at index 5, so six characters go and "=" is left to the
    // caller.
    s.remove_prefix(i + 1);
    return out;
  }

  std::uint32_t Hex(std::string_view digits, size_t maxDigits) const {
    // Callers allow at most 8 digits, so the result fits 32 bits, and 2 digits for a byte, so the
    // cast in ByteList loses nothing.
    if (digits.empty() || digits.size() > maxDigits) Fail("bad hexadecimal number");
    std::uint32_t v = 0;
    for (const char c : digits) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        Fail("bad hexadecimal number");
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
  }

  std::vector<std::uint8_t> ByteList(std::string_view s) const {
    std::vector<std::uint8_t> bytes;
    s = TrimBlanks(s);
    if (s.empty()) return bytes;
    for (;;) {
      const size_t comma = s.find(',');
      // An empty element reaches Hex and fails there, so "41,,42" and a trailing comma are faults;
      // only a wholly empty list is accepted.
      bytes.push_back(static_cast<std::uint8_t>(Hex(TrimBlanks(s.substr(0, comma)), 2)));
      if (comma == std::string_view::npos) return bytes;
      s.remove_prefix(comma + 1);
    }
  }

  RegistryValue Data(std::string_view s) const {
    s = TrimBlanks(s);
    if (!s.empty() && s.front() == '"') {
      std::string text = Quoted(s);
      if (!TrimBlanks(s).empty()) Fail("text after the value");
      return RegistryValue::String(std::move(text));
    }
    if (s.starts_with("dword:")) return RegistryValue::Dword(Hex(s.substr(6), 8));
    if (s.starts_with("hex:")) return RegistryValue::Binary(ByteList(s.substr(4)));
    if (s.starts_with("hex(")) {
      const size_t close = s.find("):");
      if (close == std::string_view::npos) Fail("bad typed data");
      // In "hex(7):00" close is 5, so the one digit between the brackets gives kind 7 and the
      // bytes start at index 7.
      const std::uint32_t kind = Hex(s.substr(4, close - 4), 8);
      auto bytes = ByteList(s.substr(close + 2));
      if (kind != 1) return RegistryValue::Binary(std::move(bytes), kind);
      // A string held as bytes, as the format writes strings with line breaks.
      if (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
      return RegistryValue::String(std::string(bytes.begin(), bytes.end()));
    }
    Fail("unknown value data");
  }

 private:
  const std::string& file_;
  int line_;
};

std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string HexList(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    if (i) out += ',';
    out += buf;
  }
  return out;
}

std::string FormatData(const RegistryValue& value) {
  char buf[32];
  switch (value.type) {
    case RegistryType::String: {
      // Quoted text has no escape for a line break, which would split the entry, so such text goes
      // out as bytes. The added zero matches the one Data drops: "a" and a line feed become
      // hex(1):61,0a,00.
      if (!HasControlCharacter(value.text)) return QuoteText(value.text);
      std::vector<std::uint8_t> bytes(value.text.begin(), value.text.end());
      bytes.push_back(0);
      return "hex(1):" + HexList(bytes);
    }
    case RegistryType::Dword:
      std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(value.dword));
      return buf;
    case RegistryType::Binary:
      if (value.binaryKind == 3) return "hex:" + HexList(value.bytes);
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(value.binaryKind));
      return buf + HexList(value.bytes);
  }
  return {};
}

}  // namespace

std::optional<std::string> CleanKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  // Checked after the ends are trimmed, so "\A\B\" becomes "A\B" while a doubled separator inside
  // is refused.
  if (path.find("\\\\") != std::string_view::npos) return std::nullopt;
  if (HasControlCharacter(path)) return std::nullopt;
  return std::string(path);
}

HiveData HiveData::Parse(std::string_view text, Hive hive, const std::string& file) {
  HiveData data;
  const std::string root = HiveRootName(hive);
  bool headerSeen = false;
  Key* current = nullptr;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    // Faults in a continued entry are reported at the line where it began.
    const int firstLine = lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Long data goes on over lines that end with "\".
    while (!line.empty() && line.back() == '\\' && !line.starts_with("[") && !text.empty() &&
           line.find("=hex") != std::string::npos) {
      line.pop_back();
      const size_t next = text.find('\n');
      std::string more(text.substr(0, next));
      text.remove_prefix(next == std::string_view::npos ? text.size() : next + 1);
      ++lineNumber;
      if (!more.empty() && more.back() == '\r') more.pop_back();
      line += TrimBlanks(more);
    }
    const Parser parser(file, firstLine);
    const std::string_view s = TrimBlanks(line);
    if (s.empty() || s.front() == ';') continue;
    // The header is demanded only of the first line with content, so an empty file or one with
    // just comments parses as an empty hive.
    if (!headerSeen) {
      if (s != kHeader) parser.Fail("not a REGEDIT4 file");
      headerSeen = true;
      continue;
    }
    if (s.front() == '[') {
      if (s.back() != ']') parser.Fail("unterminated key name");
      std::string_view name = s.substr(1, s.size() - 2);
      // The root must end the name or be followed by "\", or else HKEY_CURRENT_USERS would pass as
      // a key below HKEY_CURRENT_USER.
      if (!StartsWithName(name, root) || (name.size() > root.size() && name[root.size()] != '\\'))
        parser.Fail("key outside " + root);
      name.remove_prefix(root.size());
      const auto path = CleanKeyPath(name);
      // An empty path stands for the root, so a name of separators alone after the root is refused
      // instead of being read as the root.
      if (!path || (!name.empty() && path->empty())) parser.Fail("bad key name");
      // A key listed twice is continued, not duplicated. The pointer stays good between sections
      // because keys_ grows only here during parsing.
      current = data.FindKey(*path);
      if (!current) current = &data.keys_.emplace_back(Key{*path, {}});
      continue;
    }
    if (!current) parser.Fail("value before any key");
    std::string_view rest = s;
    std::string name;
    if (rest.front() == '@')
      rest.remove_prefix(1);
    else
      name = parser.Quoted(rest);
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '=') parser.Fail("expected \"=\"");
    rest.remove_prefix(1);
    const RegistryValue value = parser.Data(rest);
    bool replaced = false;
    // A repeated name takes the last value but keeps its first place and spelling.
    for (auto& [n, v] : current->values)
      if (SameName(n, name)) v = value, replaced = true;
    if (!replaced) current->values.emplace_back(std::move(name), value);
  }
  return data;
}

std::string HiveData::Format(Hive hive) const {
  const std::string root = HiveRootName(hive);
  std::string out = std::string(kHeader) + "\n";
  for (const Key& key : keys_) {
    out += "\n[" + root + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
    for (const auto& [name, value] : key.values)
      out += (name.empty() ? std::string("@") : QuoteText(name)) + "=" + FormatData(value) + "\n";
  }
  return out;
}

HiveData::Key* HiveData::FindKey(std::string_view path) {
  for (Key& key : keys_)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

const HiveData::Key* HiveData::FindKey(std::string_view path) const {
  return const_cast<HiveData*>(this)->FindKey(path);
}

bool HiveData::KeyExists(std::string_view path) const {
  if (path.empty()) return true;
  // With "A\B" listed, "A" exists too; the separator check keeps "AB" from making "A" exist.
  for (const Key& key : keys_)
    if (SameName(key.path, path) ||
        (key.path.size() > path.size() && StartsWithName(key.path, path) &&
         key.path[path.size()] == '\\'))
      return true;
  return false;
}

bool HiveData::AddKey(std::string_view path) {
  // False also for a key that exists only through a subkey, which therefore stays unlisted.
  if (KeyExists(path)) return false;
  // Parents first, so the file reads top-down.
  for (size_t pos = path.find('\\'); pos != std::string_view::npos; pos = path.find('\\', pos + 1))
    if (!KeyExists(path.substr(0, pos))) keys_.push_back(Key{std::string(path.substr(0, pos)), {}});
  // Adding "A\B\C" to an empty hive lists "A", "A\B" and then this.
  keys_.push_back(Key{std::string(path), {}});
  return true;
}

const RegistryValue* HiveData::FindValue(std::string_view path, std::string_view name) const {
  const Key* key = FindKey(path);
  if (!key) return nullptr;
  for (const auto& [n, v] : key->values)
    if (SameName(n, name)) return &v;
  return nullptr;
}

bool HiveData::SetValue(std::string_view path, std::string_view name, const RegistryValue& value) {
  // The result can be ignored: a newly listed key has no values, so the loop below finds nothing
  // and the call ends in true.
  AddKey(path);
  Key* key = FindKey(path);
  // The root gets here as well when unlisted, since KeyExists is true for it without a section.
  if (!key) key = &keys_.emplace_back(Key{std::string(path), {}});  // listed only through a subkey
  for (auto& [n, v] : key->values) {
    if (!SameName(n, name)) continue;
    // Reporting no change lets ModifyHive skip the rewrite; as == also compares the type, a switch
    // from text to number is a change.
    if (v == value) return false;
    v = value;
    return true;
  }
  key->values.emplace_back(std::string(name), value);
  return true;
}

}  // namespace corvelle::platform::registry_detail
