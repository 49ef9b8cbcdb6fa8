// The JSON output of tqfields.
#include "Json.h"

#include "Text.h"

namespace TqTool {

// Turns values into one-line JSON and writes them to stdio streams; jsonText does the conversion
// for both printJson and the array writer.
std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void printJson(const Json& value) {
  std::string text = jsonText(value);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
}

Json jsonString(std::wstring_view text) { return Json(utf8(text)); }

JsonArrayWriter::JsonArrayWriter(std::FILE* out, std::string_view member) : out_(out) {
  std::string head = "{";
  head.append(jsonText(Json(std::string(member)))).append(":[");
  std::fwrite(head.data(), 1, head.size(), out_);
}

JsonArrayWriter::~JsonArrayWriter() { std::fputs("]}\n", out_); }

void JsonArrayWriter::add(const Json& element) {
  // The comma goes before each element but the first, so the array stays valid JSON with no
  // elements, one or many.
  std::string text = first_ ? std::string() : std::string(",");
  text.append(jsonText(element));
  first_ = false;
  std::fwrite(text.data(), 1, text.size(), out_);
}

}  // namespace TqTool
