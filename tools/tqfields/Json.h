// The JSON output of tqfields: one writer for every command's --json.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <string_view>

namespace TqTool {

// A JSON value whose objects keep their members in the order they were set.
using Json = nlohmann::ordered_json;

// The value's JSON text on one line; bytes that are not UTF-8 become U+FFFD.
std::string jsonText(const Json& value);
// Writes the value on one line of standard output.
void printJson(const Json& value);
// A wide text as a JSON string.
Json jsonString(std::wstring_view text);

// Writes one JSON object member by member, the members that are long lists
// an element at a time, so that the document is never held whole. The text is
// what printJson writes for the same object:
//   {"name":VALUE,"list":[ELEMENT,ELEMENT],...}
// A long list alone: {"findings":[ELEMENT,...]} is beginList("findings") and
// its elements.
class JsonObjectWriter {
public:
  explicit JsonObjectWriter(std::FILE* out);
  JsonObjectWriter(const JsonObjectWriter&) = delete;
  JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;
  // Closes an open list and the object, and ends the line.
  ~JsonObjectWriter();
  // A member with its whole value; closes an open list first.
  void member(std::string_view name, const Json& value);
  // Opens a member that is a list; element() adds to it until the next member.
  void beginList(std::string_view name);
  void element(const Json& value);

private:
  void name(std::string_view name);
  void endList();

  std::FILE* out_;
  bool firstMember_ = true;
  bool inList_ = false;
  bool firstElement_ = true;
};

}  // namespace TqTool
