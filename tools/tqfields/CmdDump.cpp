// tqfields dump --json FILE: every record of a catalog file as the catalog loads it, as JSON.
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogTool.h"
#include "Commands.h"

namespace {

// Writes one JSON document to standard output: objects and arrays nest, and
// every value but the first of its container is preceded by a comma.
class JsonOut {
public:
  void key(const char* name) {
    beginValue();
    quoted(name);
    std::fputs(": ", stdout);
    afterKey_ = true;
  }
  void string(const std::string& text) {
    beginValue();
    quoted(text);
  }
  void text(const wchar_t* value) { string(TqTool::utf8(value)); }
  void number(long long value) {
    beginValue();
    std::printf("%lld", value);
  }
  void number(double value) {
    beginValue();
    if (!std::isfinite(value)) {
      std::fputs("null", stdout);  // JSON has no infinities and no NaN
      return;
    }
    std::printf("%.17g", value);
  }
  void member(const char* name, const wchar_t* value) {
    key(name);
    text(value);
  }
  void member(const char* name, long long value) {
    key(name);
    number(value);
  }
  void member(const char* name, double value) {
    key(name);
    number(value);
  }
  void open(char bracket) {
    beginValue();
    std::putchar(bracket);
    first_.push_back(true);
  }
  void close(char bracket) {
    std::putchar(bracket);
    if (!first_.empty()) first_.pop_back();
  }

private:
  void beginValue() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) std::fputs(", ", stdout);
    first_.back() = false;
  }
  static void quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
          } else {
            out += static_cast<char>(c);  // UTF-8 passes as it is
          }
      }
    }
    out += '"';
    std::fputs(out.c_str(), stdout);
  }

  std::vector<bool> first_;  // per open container: no value written yet
  bool afterKey_ = false;
};

const wchar_t* resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return text.GetText();
}

void dumpFields(JsonOut& out, CTqFdUiFieldCatalog& catalog) {
  out.key("fields");
  out.open('[');
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* f = catalog.GetFieldAt(i);
    out.open('{');
    out.member("fieldId", static_cast<long long>(f->fieldId));
    out.member("evalId", f->evalId);
    out.member("name", f->name);
    out.member("fieldType", static_cast<long long>(f->fieldType));
    out.member("displayName", resolved(f->displayName));
    out.member("fieldCode", resolved(f->fieldCode));
    out.member("fieldFormatType", f->fieldFormatType);
    out.member("fieldFormat", f->fieldFormat);
    out.member("fieldCategories", f->fieldCategories);
    out.member("optionDialogClass", f->optionDialogClass);
    out.member("evalOption", static_cast<long long>(f->evalOption));
    out.member("visible", static_cast<long long>(f->visible));
    out.close('}');
  }
  out.close(']');
}

void dumpCategories(JsonOut& out, CTqFdUiFieldCatalog& catalog) {
  std::unordered_map<const CTqFdUiField*, int> indexOf;
  for (int i = 0; i < catalog.GetFieldCount(); ++i) indexOf.emplace(catalog.GetFieldAt(i), i);
  out.key("categories");
  out.open('[');
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    out.open('{');
    out.member("catId", static_cast<long long>(c->catId));
    out.member("name", c->name);
    out.member("displayName", resolved(c->displayName));
    out.member("visible", static_cast<long long>(c->visible));
    out.key("members");
    out.open('[');
    for (CTqFdUiField* member : c->fields) {
      auto it = indexOf.find(member);
      if (it != indexOf.end()) out.number(static_cast<long long>(it->second));
    }
    out.close(']');
    out.close('}');
  }
  out.close(']');
}

void dumpDataTypes(JsonOut& out, CTqFdUiFieldCatalog& catalog) {
  out.key("dataTypes");
  out.open('[');
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* d = catalog.GetDataTypeAt(i);
    out.open('{');
    out.member("name", d->name);
    out.member("displayName", resolved(d->displayName));
    out.member("valueType", static_cast<long long>(d->dataType.valueType));
    out.member("unitType", static_cast<long long>(d->dataType.unitType));
    out.member("formatType", d->formatType);
    out.member("format", d->format);
    out.close('}');
  }
  out.close(']');
}

void dumpUnits(JsonOut& out, CTqFdUiFieldCatalog& catalog) {
  out.key("units");
  out.open('[');
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* u = catalog.GetUnitAt(i);
    out.open('{');
    out.member("name", u->name);
    out.member("displayName", u->displayName);
    out.member("position", static_cast<long long>(u->position));
    out.member("unitType", static_cast<long long>(u->unitType));
    out.member("unitFormat", static_cast<long long>(u->unitFormat));
    out.member("conversionFactor", u->conversionFactor);
    out.close('}');
  }
  out.close(']');
}

void dumpFormatTypes(JsonOut& out, CTqFdUiFieldCatalog& catalog) {
  out.key("formatTypes");
  out.open('[');
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    out.open('{');
    out.member("name", t->name);
    out.member("helpText", resolved(t->helpText));
    out.key("formats");
    out.open('[');
    for (const auto& format : t->formats) {
      out.open('{');
      out.member("displayName", resolved(format->displayName));
      out.member("formatString", resolved(format->formatString));
      out.member("version", format->version);
      out.close('}');
    }
    out.close(']');
    out.close('}');
  }
  out.close(']');
}

}  // namespace

int runDump(const CommandLine& line) {
  if (line.args.size() != 2 || line.args[0] != "--json") {
    std::fprintf(stderr, "usage: tqfields dump --json FILE\n");
    return 2;
  }
  const std::string& file = line.args[1];
  TqHostApplication app;  // the library's messages appear on standard error
  CTqFdUiFieldCatalog catalog;
  std::wstring path = TqTool::wide(file);
  if (!catalog.Load(path.c_str())) return TqTool::explainLoadFailure(file);

  JsonOut out;
  out.open('{');
  out.member("path", catalog.GetPath());
  dumpFields(out, catalog);
  dumpCategories(out, catalog);
  dumpDataTypes(out, catalog);
  dumpUnits(out, catalog);
  dumpFormatTypes(out, catalog);
  out.close('}');
  std::putchar('\n');
  return 0;
}
