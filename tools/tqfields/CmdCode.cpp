// tqfields code: how the library reads a field code into items and writes them back.
#include <cstdio>
#include <string>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/DbField.h>
#include "Commands.h"

namespace {

// A text between double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const wchar_t* text) {
  std::string out = "\"";
  for (const wchar_t* c = text; c && *c; ++c) {
    switch (*c) {
      case L'"': out += "\\\""; break;
      case L'\\': out += "\\\\"; break;
      case L'\n': out += "\\n"; break;
      case L'\r': out += "\\r"; break;
      case L'\t': out += "\\t"; break;
      default:
        if (*c < 0x20 || *c == 0x7F) {
          char escaped[16];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(*c));
          out += escaped;
        } else {
          out += TqUt::toUtf8(std::wstring_view(c, 1));
        }
    }
  }
  return out + "\"";
}

void showCode(const std::string& argument) {
  std::wstring code = TqUt::fromUtf8(argument);
  std::printf("code %s\n", argument.c_str());

  // A field in memory made from the code, as the host makes one from a catalog code.
  auto* field = new TqDbField;
  field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
  TqField wrapper;
  wrapper.attach(field);

  TqFieldItemArray items;
  wrapper.getSubFields(items);
  for (const TqFieldItem* item : items) {
    if (item->type == TqFieldItem::kText) {
      std::printf("text %s\n", quoted(item->text()).c_str());
    } else if (TqField* sub = item->field()) {
      std::printf("field %s\n", TqUt::toUtf8(sub->fieldCodeText().c_str()).c_str());
    }
  }

  // Written back unchanged, the items give the code again.
  wrapper.setSubFields(items);
  std::printf("composed %s\n", TqUt::toUtf8(field->getFieldCode(0, nullptr, 0)).c_str());
  std::printf("value %s\n", quoted(wrapper.evaluatedText().c_str()).c_str());

  for (const TqFieldItem* item : items) delete item->field();
  items.clear();
  delete field;
}

}  // namespace

int runCode(const CommandLine& line) {
  if (line.args.empty()) {
    std::fprintf(stderr, "tqfields code: give one or more field codes (sub-fields between << and >>)\n");
    return 2;
  }
  for (std::size_t i = 0; i < line.args.size(); ++i) {
    if (i > 0) std::printf("\n");
    showCode(line.args[i]);
  }
  return 0;
}
