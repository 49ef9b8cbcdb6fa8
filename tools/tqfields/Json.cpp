// The JSON output of tqfields.
#include "Json.h"

#include "Text.h"

namespace TqTool {

// Turns JSON values into one-line text and writes them to standard output whole or, through
// JsonObjectWriter, to a stream piece by piece. The writer's constructor puts out the opening
// brace and its destructor the closing one, so the object is complete only once the writer is
// gone. Two flags decide where commas go, and a new name first closes a list still open.
std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void printJson(const Json& value) {
  std::string text = jsonText(value);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
}

Json jsonString(std::wstring_view text) { return Json(utf8(text)); }

JsonObjectWriter::JsonObjectWriter(std::FILE* out) : out_(out) { std::fputc('{', out_); }

JsonObjectWriter::~JsonObjectWriter() {
  endList();
  std::fputs("}\n", out_);
}

void JsonObjectWriter::name(std::string_view name) {
  endList();
  std::string text = firstMember_ ? std::string() : std::string(",");
  text.append(jsonText(Json(std::string(name)))).append(":");
  firstMember_ = false;
  std::fwrite(text.data(), 1, text.size(), out_);
}

void JsonObjectWriter::member(std::string_view name, const Json& value) {
  this->name(name);
  const std::string text = jsonText(value);
  std::fwrite(text.data(), 1, text.size(), out_);
}

void JsonObjectWriter::beginList(std::string_view name) {
  this->name(name);
  std::fputc('[', out_);
  inList_ = true;
  firstElement_ = true;
}

// Belongs after beginList: outside a list the value would have no name before it.
void JsonObjectWriter::element(const Json& value) {
  std::string text = firstElement_ ? std::string() : std::string(",");
  text.append(jsonText(value));
  firstElement_ = false;
  std::fwrite(text.data(), 1, text.size(), out_);
}

void JsonObjectWriter::endList() {
  if (!inList_) return;
  std::fputc(']', out_);
  inList_ = false;
}

}  // namespace TqTool
