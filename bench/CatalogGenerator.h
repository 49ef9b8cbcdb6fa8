// Generated catalogs for the benchmarks, in which every record differs from
// the others: each field has its own name, display name, code, format and list
// of categories, drawn from a seeded random sequence, so that the same seed
// and size always give the same file. A size of n fields has n / 100
// categories (1,000 at 100,000 fields) and n / 1000 data types, units and
// format types, each format type with its own help text and formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace TqBench {

// splitmix64: small, fast and good enough to vary texts; the same seed gives
// the same sequence on every machine.
class Random {
public:
  // Seeds that follow each other give sequences that have nothing in common:
  // the state starts from the seed's first output, not from the seed.
  explicit Random(std::uint64_t seed) : state_(seed) { state_ = next(); }
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A number in 0 .. bound - 1 (bound > 0).
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

private:
  std::uint64_t state_;
};

namespace Words {
inline const char* const kNouns[] = {
    "Sheet",   "Drawing", "Layout", "Block",   "Layer",    "Title",    "Revision", "Project", "Client",   "Scale",
    "Plot",    "Paper",   "Device", "Object",  "Area",     "Length",   "Angle",    "Volume",  "Author",   "Subject",
    "Keyword", "Comment", "Phase",  "Package", "Building", "Floor",    "Room",     "Door",    "Window",   "Wall",
    "Beam",    "Column",  "Slab",   "Pipe",    "Duct",     "Cable",    "Panel",    "Valve",   "Pump",     "Tank",
    "Parcel",  "Road",    "Bridge", "Station", "Contract", "Approval", "Checker",  "Issue",   "Viewport", "Detail"};
inline const char* const kQualifiers[] = {"Date",   "Number", "Name",  "Code",  "Count", "Total", "Status", "Owner",
                                          "Label",  "Index",  "Width", "Depth", "Mark",  "Ref",   "Type",   "Class",
                                          "Weight", "Cost",   "Grade", "Zone",  "Level", "Size",  "Group",  "Note"};
inline const char* const kEvaluators[] = {"TqDate",       "TqCreateDate", "TqSaveDate",   "TqPlotDate",
                                          "TqDocProp",    "TqFileName",   "TqFileSize",   "TqObjProp",
                                          "TqFormula",    "TqSheetProp",  "TqLayoutName", "TqPageSetup",
                                          "TqPlotDevice", "TqPaperSize",  "TqText",       "TqSheetSetProp"};
inline const char* const kDialogs[] = {"TqFdDateOptionsDlg",   "TqFdTextOptionsDlg",  "TqFdFileNameOptionsDlg",
                                       "TqFdObjectOptionsDlg", "TqFdSheetOptionsDlg", "TqFdFormulaOptionsDlg"};
inline const char* const kFormatKinds[] = {"Date",   "String", "Filename", "Long",     "LUnits",
                                           "AUnits", "Area",   "Volume",   "Currency", "Percentage"};
inline const char* const kDateParts[] = {"M",    "MM", "d",  "dd", "yy", "yyyy", "MMM", "MMMM",
                                         "dddd", "h",  "hh", "HH", "mm", "ss",   "tt"};
inline const char* const kDateSeparators[] = {"/", "-", ".", " ", ", ", ":"};
inline const char* const kDataTypeWords[] = {"General", "Long",    "Double",   "String", "Date",
                                             "Point",   "3dPoint", "ObjectId", "Buffer", "Resbuf"};
inline const char* const kUnitTypeWords[] = {"Distance", "Angle", "Area", "Volume", "Currency", "Percentage"};
inline const char* const kUnitFormatWords[] = {"Decimal", "Feet", "Inches", "Current", "Scientific"};
}  // namespace Words

// A number written in letters (base 26): distinct numbers give distinct words.
inline std::string letters(int number) {
  std::string word;
  do {
    word.insert(word.begin(), static_cast<char>('a' + number % 26));
    number /= 26;
  } while (number > 0);
  return word;
}

inline int categoryCountOf(int fields) { return fields / 100 > 0 ? fields / 100 : 1; }
inline int typeCountOf(int fields) { return fields / 1000 > 0 ? fields / 1000 : 1; }

// The name of category c: its own words and number.
inline std::string categoryName(int c) {
  Random random(0xC47E6000u + static_cast<unsigned>(c));
  return std::string(random.pick(Words::kNouns)) + random.pick(Words::kQualifiers) + " " + std::to_string(c);
}

// The name of format type t: one of the host's kinds and its number.
inline std::string formatTypeName(int t) {
  return std::string(Words::kFormatKinds[t % 10]) + "Style" + std::to_string(t);
}

// A format of the kind of format type t, with parameters of its own.
inline std::string formatFor(int t, Random& random) {
  switch (t % 10) {
    case 0: {
      std::string picture = random.pick(Words::kDateParts);
      for (int parts = 1 + random.below(4); parts > 0; --parts)
        picture += std::string(random.pick(Words::kDateSeparators)) + random.pick(Words::kDateParts);
      return picture;
    }
    case 1: return "%tc" + std::to_string(1 + random.below(4));
    case 2: return random.below(2) ? "noext" : "path";
    case 3: return "%pr0" + std::string(random.below(2) ? "%th44" : "");
    case 4:
    case 5:
      return std::string(t % 10 == 4 ? "%lu" : "%au") + std::to_string(random.below(6)) + "%pr" +
             std::to_string(random.below(9));
    case 6: return "%lu2%ct4%qf" + std::to_string(1 + random.below(3)) + " SQ. " + (random.below(2) ? "FT." : "M.");
    case 7: return "%lu2%ct5%pr" + std::to_string(random.below(6)) + " CU. FT.";
    case 8: return "%lu2%pr" + std::to_string(random.below(4)) + "%ps[" + (random.below(2) ? "$" : "EUR ") + "|]";
    default: return "%lu2%pr" + std::to_string(random.below(3)) + "%%";
  }
}

// Text with the characters that XML must write as references written so:
// '&' and '<' everywhere, '"' in attribute values only.
inline std::string escaped(const std::string& text, bool attribute = false) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '"' && attribute)
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// What a generated field holds, so that a benchmark can ask for it again.
struct GeneratedField {
  unsigned fieldId = 0;
  std::string name;
  std::string evalId;
  std::string formatType;
  std::string format;
  std::string attributes;  // the optional attributes, written as they stand
  std::string displayName;
  std::string code;        // the FieldCode text
  std::string categories;  // the FieldCategories text
  std::string dialog;      // the option dialog's class; empty for none
};

// Field i of a catalog of `fields` fields made from `seed`. Texts are as read,
// before escaping.
inline GeneratedField generatedField(int i, int fields, std::uint64_t seed) {
  Random random((seed ^ 0x5eed0000ULL) + static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL);
  GeneratedField field;
  field.fieldId = 1000000u + static_cast<unsigned>(i) * 8u + static_cast<unsigned>(random.below(8));
  field.name = std::string(random.pick(Words::kNouns)) + random.pick(Words::kQualifiers) + letters(i);
  if (random.below(3) == 0) field.name += random.pick(Words::kQualifiers);
  field.evalId = random.pick(Words::kEvaluators);
  const int formatType = random.below(typeCountOf(fields));
  field.formatType = formatTypeName(formatType);
  field.format = formatFor(formatType, random);
  if (random.below(8) == 0) field.attributes += " evalOption=\"" + std::to_string(random.below(64)) + "\"";
  if (random.below(16) == 0) field.attributes += " visible=\"0\"";
  field.displayName = std::string(random.pick(Words::kNouns)) + " " + random.pick(Words::kQualifiers);
  if (random.below(4) == 0) field.displayName += std::string(" & ") + random.pick(Words::kNouns);
  field.displayName += " " + std::to_string(i);
  // Every code names its field, so that no two are alike; the format switch
  // comes first, last or not at all.
  const std::string property = " \\p \"" + field.name + "\"";
  const std::string formatSwitch = " \\f \"" + field.format + "\"";
  const int order = random.below(3);
  field.code =
      "\\" + field.evalId + (order == 0 ? formatSwitch + property : property) + (order == 1 ? formatSwitch : "");
  const int categories = categoryCountOf(fields);
  for (int k = 0, count = 1 + random.below(4); k < count; ++k) {
    if (k > 0) field.categories += random.below(2) ? "; " : ",";
    field.categories += categoryName(random.below(categories));
  }
  if (random.below(8) != 0) field.dialog = random.pick(Words::kDialogs);
  return field;
}

// The generated lists of data types and units, `types` of each.
template <class Write>
void writeDataTypesAndUnits(int types, std::uint64_t seed, Write& write) {
  write("    <DataTypes>\n");
  for (int t = 0; t < types; ++t) {
    Random random(seed + 0xDA7AULL * static_cast<std::uint64_t>(t + 1));
    std::string unitTypes;
    for (int b = 0; b < 6; ++b)
      if (random.below(3) == 0) unitTypes += std::string(unitTypes.empty() ? "" : ",") + Words::kUnitTypeWords[b];
    write("      <DataType name=\"Type" + letters(t) + "\" dataType=\"" + random.pick(Words::kDataTypeWords) + "\"" +
          (unitTypes.empty() ? "" : " unitType=\"" + unitTypes + "\"") + " formatType=\"" + formatTypeName(t) +
          "\"><DisplayName>Data type " + std::to_string(t) + "</DisplayName></DataType>\n");
  }
  write("    </DataTypes>\n    <Units>\n");
  for (int u = 0; u < types; ++u) {
    Random random(seed + 0x0417ULL * static_cast<std::uint64_t>(u + 1));
    write("      <Unit name=\"U" + letters(u) + "\" position=\"" + std::to_string(random.below(4)) + "\" unitType=\"" +
          random.pick(Words::kUnitTypeWords) + "\" unitFormat=\"" + random.pick(Words::kUnitFormatWords) +
          "\" conversionFactor=\"" + std::to_string(1 + random.below(1000)) + ".25\"><DisplayName>Unit " +
          std::to_string(u) + "</DisplayName></Unit>\n");
  }
  write("    </Units>\n");
}

// What a benchmark may change in a generated catalog: its own lists of data
// types and units in place of the generated ones.
struct CatalogOptions {
  bool generatedDataTypesAndUnits = true;
  std::string moreLists;  // further list elements of Torquel, written as they stand
};

// Writes the catalog as pieces of text to `write` (a callable taking a
// std::string), so that a large one need not be held whole.
template <class Write>
void writeCatalog(int fields, std::uint64_t seed, Write&& write, const CatalogOptions& options = {}) {
  const int categories = categoryCountOf(fields);
  const int types = typeCountOf(fields);
  write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FieldCatalog>\n  <Torquel>\n    <Fields>\n");
  std::string xml;
  for (int i = 0; i < fields; ++i) {
    const GeneratedField field = generatedField(i, fields, seed);
    xml = "      <Field fieldId=\"" + std::to_string(field.fieldId) + "\" name=\"" + field.name + "\" evalId=\"" +
          field.evalId + "\" fieldFormatType=\"" + field.formatType + "\" fieldFormat=\"" +
          escaped(field.format, true) + "\"" + field.attributes + ">\n        <DisplayName>" +
          escaped(field.displayName) + "</DisplayName>\n        <FieldCode>" + escaped(field.code) +
          "</FieldCode>\n        <FieldCategories>" + field.categories + "</FieldCategories>\n";
    if (!field.dialog.empty()) xml += "        <OptionDialog class=\"" + field.dialog + "\"/>\n";
    xml += "      </Field>\n";
    write(xml);
  }
  write("    </Fields>\n    <Categories>\n");
  for (int c = 0; c < categories; ++c) {
    Random random(seed + 0xCA7ULL * static_cast<std::uint64_t>(c + 1));
    write("      <Category catId=\"" + std::to_string(c + 1) + "\" name=\"" + categoryName(c) + "\"" +
          (random.below(20) == 0 ? " visible=\"0\"" : "") + "><DisplayName>" + random.pick(Words::kNouns) + " " +
          random.pick(Words::kQualifiers) + " group " + std::to_string(c + 1) + "</DisplayName></Category>\n");
  }
  write("    </Categories>\n");
  if (options.generatedDataTypesAndUnits) writeDataTypesAndUnits(types, seed, write);
  write(options.moreLists + "    <FormatTypes>\n");
  for (int t = 0; t < types; ++t) {
    Random random(seed + 0xF0F0ULL * static_cast<std::uint64_t>(t + 1));
    std::string entry = "      <FormatType name=\"" + formatTypeName(t) + "\">\n        <HelpText>How " +
                        random.pick(Words::kNouns) + " " + random.pick(Words::kQualifiers) + " values of style " +
                        std::to_string(t) + " are written.</HelpText>\n        <Formats>\n";
    for (int f = 0, count = 2 + random.below(7); f < count; ++f)
      entry += "          <Format><DisplayName>" + std::string(random.pick(Words::kQualifiers)) + " form " +
               std::to_string(f) + "</DisplayName><FormatString>" + escaped(formatFor(t, random)) +
               "</FormatString></Format>\n";
    write(entry + "        </Formats>\n      </FormatType>\n");
  }
  write("    </FormatTypes>\n  </Torquel>\n</FieldCatalog>\n");
}

// Writes the catalog into a file; false when it cannot be written.
inline bool writeCatalogFile(const std::string& path, int fields, std::uint64_t seed,
                             const CatalogOptions& options = {}) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool written = true;
  writeCatalog(
      fields, seed,
      [&](const std::string& piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
      },
      options);
  return std::fclose(out) == 0 && written;
}

// The seed of every benchmark's catalogs.
inline constexpr std::uint64_t kCatalogSeed = 20270104;

}  // namespace TqBench
