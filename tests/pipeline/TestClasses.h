// Small class files made byte by byte for the class tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::test {

inline std::string U2(unsigned v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}
inline std::string Utf8Constant(std::string_view text) {
  return '\x01' + U2(static_cast<unsigned>(text.size())) + std::string(text);
}

// A class `self` extending `base`, with a constructor call and a repaint call through `base`,
// a long constant (two pool slots), `extra` Utf8 constants (entries 15 on) and one method whose
// Code attribute is opaque bytes.
inline std::string ClassBytes(std::string_view self, std::string_view base,
                              std::string_view extra = {}) {
  std::string pool = Utf8Constant(self) + "\x07" + U2(1) + Utf8Constant(base) + "\x07" + U2(3) +
                     Utf8Constant("<init>") + Utf8Constant("()V") + "\x0C" + U2(5) + U2(6) +
                     "\x0A" + U2(4) + U2(7) + Utf8Constant("repaint") + "\x0C" + U2(9) + U2(6) +
                     "\x0A" + U2(4) + U2(10) + "\x05" + std::string(8, '\x07') +
                     Utf8Constant("Code");
  unsigned count = 15;
  if (!extra.empty()) {
    pool += Utf8Constant(extra);
    ++count;
  }
  return "\xCA\xFE\xBA\xBE" + U2(0) + U2(46) + U2(count) + pool + U2(0x21) + U2(2) + U2(4) + U2(0) +
         U2(0) + U2(1) + U2(1) + U2(5) + U2(6) + U2(1) + U2(14) + U2(0) + U2(3) + "abc" + U2(0);
}

// A class by its names, its methods and what its pool refers to, for the passes and the
// handset check.
struct Shape {
  std::string name;
  std::string super = "java/lang/Object";
  std::vector<std::string> interfaces;
  std::vector<std::string> methods;  // "name descriptor"
  std::vector<std::string> classes;  // Class entries
  std::vector<std::string> calls;    // "owner name descriptor", Methodref entries
  bool added = false;
};

inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1) {
    words.push_back(text.substr(start, space - start));
  }
  words.push_back(text.substr(start));
  return words;
}

// Its class file: every name a Utf8 entry followed by its Class entry.
inline std::string Bytes(const Shape& shape) {
  std::string pool;
  unsigned count = 1;
  const auto utf8 = [&](const std::string& text) { pool += Utf8Constant(text); return count++; };
  const auto cls = [&](const std::string& name) {
    const unsigned index = utf8(name);
    pool += "\x07" + U2(index);
    return count++;
  };
  const unsigned self = cls(shape.name), super = cls(shape.super);
  std::string interfaces = U2(static_cast<unsigned>(shape.interfaces.size()));
  for (const std::string& name : shape.interfaces) interfaces += U2(cls(name));
  for (const std::string& name : shape.classes) cls(name);
  for (const std::string& call : shape.calls) {
    const std::vector<std::string> w = Words(call);
    const unsigned owner = cls(w[0]), name = utf8(w[1]), type = utf8(w[2]);
    pool += "\x0C" + U2(name) + U2(type);
    const unsigned name_and_type = count++;
    pool += "\x0A" + U2(owner) + U2(name_and_type);
    ++count;
  }
  std::string methods = U2(static_cast<unsigned>(shape.methods.size()));
  for (const std::string& method : shape.methods) {
    const std::vector<std::string> w = Words(method);
    methods += U2(1) + U2(utf8(w[0])) + U2(utf8(w[1])) + U2(0);
  }
  return "\xCA\xFE\xBA\xBE" + U2(0) + U2(46) + U2(count) + pool + U2(0x21) + U2(self) +
         U2(super) + interfaces + U2(0) + methods + U2(0);
}

// A shape, the parts it lacks empty.
inline Shape Cls(std::string name, std::string super = "java/lang/Object",
          std::vector<std::string> interfaces = {}, std::vector<std::string> methods = {},
          std::vector<std::string> classes = {}, std::vector<std::string> calls = {},
          bool added = false) {
  return {std::move(name), std::move(super), std::move(interfaces), std::move(methods),
          std::move(classes), std::move(calls), added};
}

}  // namespace korvel::test
